#pragma once

// This test program started again as a child that runs one (disabled) test, for tests that kill
// a process in the middle of its work and look at what it leaves.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testlib
{

struct tChildProcess
{
    pid_t pid = -1;
    // The reading end of a pipe whose writing end the child finds in fdVariable.
    int fd = -1;
};

// Runs only the test the filter names (disabled tests included), with the variables set; a
// failed pipe or fork gives a pid of -1.
tChildProcess StartSelfAsChild(const std::string& testFilter,
                               const std::vector<std::pair<std::string, std::string>>& variables,
                               const std::string& fdVariable);
// Up to the end of a line or of the pipe.
std::string ReadLine(int fd);
// False when nothing came within the time or another byte came.
bool WaitForByte(int fd, char expected, int timeoutMs = 20000);
// The child's settings folder, which a killed child cannot remove itself; only a folder of the
// test programs' own ("morvena-test-...") is removed.
void RemoveChildHome(const std::string& home);
// In the child: tells the parent its settings folder, the first line it reads.
bool SendChildHome(int fd);
// A process id that no process holds any more: a child that has ended and been reaped.
pid_t EndedProcessId();

struct tChildRun
{
    // The child sent the byte it was waited for.
    bool started = false;
    bool killed = false;
    // It ended by itself with status 0.
    bool succeeded = false;
    // From the byte to the child's end.
    long elapsedUs = 0;
};

// Starts the child the filter names and, once it has sent the byte ready, kills it (SIGKILL)
// after killAfterUs, or lets it end when that is negative. The child sends its home first
// (SendChildHome); it is removed once the child has ended.
tChildRun RunChild(const std::string& testFilter,
                   const std::vector<std::pair<std::string, std::string>>& variables,
                   const std::string& fdVariable, char ready, long killAfterUs);

// Starts the child the filter names rounds times and kills it (SIGKILL) at a random moment up to
// spanUs after it has sent the byte ready. The child sends its home first (SendChildHome). The
// number of children that were killed rather than ended; -1 when one did not start or send.
int KillChildrenAtRandom(const std::string& testFilter,
                         const std::vector<std::pair<std::string, std::string>>& variables,
                         const std::string& fdVariable, char ready, int rounds, long spanUs, unsigned seed);

} // namespace testlib
