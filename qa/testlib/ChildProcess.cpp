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
    if (pid < 0)
    {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

bool WaitForByte(int fd, char expected, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return false;
    char c = 0;
    return ::read(fd, &c, 1) == 1 && c == expected;
}

void RemoveChildHome(const std::string& home)
{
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

int KillChildrenAtRandom(const std::string& testFilter,
                         const std::vector<std::pair<std::string, std::string>>& variables,
                         const std::string& fdVariable, char ready, int rounds, long spanUs, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, spanUs);
    int killed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const tChildProcess child = StartSelfAsChild(testFilter, variables, fdVariable);
        if (child.pid < 0)
            return -1;
        const std::string home = ReadLine(child.fd);
        const bool started = WaitForByte(child.fd, ready);
        if (started)
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ::close(child.fd);
        RemoveChildHome(home);
        if (!started)
            return -1;
        killed += WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 1 : 0;
    }
    return killed;
}

} // namespace testlib
