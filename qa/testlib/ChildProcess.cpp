/*
 * Runs the current test binary again as a child process and follows it over a pipe, so that a test
 * can kill real work part way through. RunChild is the full cycle: StartSelfAsChild forks,
 * ReadLine takes the folder sent by SendChildHome, WaitForByte takes the ready byte, then come the
 * kill, the reaping and RemoveChildHome. The child must write in that order, home line first.
 * KillChildrenAtRandom repeats the cycle with random delays.
 */
#include "testlib/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace testlib
{

tChildProcess StartSelfAsChild(const std::string& testFilter,
                               const std::vector<std::pair<std::string, std::string>>& variables,
                               const std::string& fdVariable)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        // Set after the fork, so the parent's environment stays as it was; fdVariable comes last
        // and wins over an entry of the same name.
        for (const auto& [name, value] : variables)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv(fdVariable.c_str(), std::to_string(fds[1]).c_str(), 1);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=" + testFilter;
        std::string disabled = "--gtest_also_run_disabled_tests";
        char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
        ::execv(self.c_str(), argv);
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's copy of the writing end is closed by now; left open, it would keep ReadLine
    // waiting on a dead child.
    if (pid < 0)
    {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

std::string ReadLine(int fd)
{
    // Read byte by byte, because a larger read could swallow the ready byte that follows the
    // newline.
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

bool WaitForByte(int fd, char expected, int timeoutMs)
{
    // poll also returns 1 when the writing end has closed; the read then gets 0 bytes and the
    // result is false.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return false;
    char c = 0;
    return ::read(fd, &c, 1) == 1 && c == expected;
}

void RemoveChildHome(const std::string& home)
{
    // An empty home, as from a child that died early, has an empty file name and fails the prefix
    // test.
    const std::filesystem::path dir(home);
    if (dir.filename().string().rfind("morvena-test-", 0) == 0)
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

bool SendChildHome(int fd)
{
    const char* config = std::getenv("MORVENA_CONFIG_DIR");
    if (!config)
        return false;
    const std::string home = std::filesystem::path(config).parent_path().string() + "\n";
    return ::write(fd, home.data(), home.size()) == static_cast<ssize_t>(home.size());
}

pid_t EndedProcessId()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

tChildRun RunChild(const std::string& testFilter,
                   const std::vector<std::pair<std::string, std::string>>& variables,
                   const std::string& fdVariable, char ready, long killAfterUs)
{
    tChildRun run;
    const tChildProcess child = StartSelfAsChild(testFilter, variables, fdVariable);
    if (child.pid < 0)
        return run;
    const std::string home = ReadLine(child.fd);
    run.started = WaitForByte(child.fd, ready);
    const auto start = std::chrono::steady_clock::now();
    // A child that did not get ready is killed at once, whatever killAfterUs says, or waitpid
    // could block for good.
    if (!run.started || killAfterUs >= 0)
    {
        if (run.started)
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs));
        ::kill(child.pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    run.elapsedUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    ::close(child.fd);
    RemoveChildHome(home);
    // A child that finishes first keeps its own exit status: ended with 0 after 3000 us and a kill
    // due at 5000, it counts as succeeded, not killed.
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

int KillChildrenAtRandom(const std::string& testFilter,
                         const std::vector<std::pair<std::string, std::string>>& variables,
                         const std::string& fdVariable, char ready, int rounds, long spanUs, unsigned seed)
{
    std::mt19937 random(seed);
    // Both ends are included and no delay is negative, so RunChild does not take one as "let it
    // end".
    std::uniform_int_distribution<long> delay(0, spanUs);
    int killed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const tChildRun run = RunChild(testFilter, variables, fdVariable, ready, delay(random));
        if (!run.started)
            return -1;
        killed += run.killed ? 1 : 0;
    }
    return killed;
}

} // namespace testlib
