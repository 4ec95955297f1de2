// Starts the program twice, as a user would, each run with its own runtime and settings folders.
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty string. The whole file is read anew at each call,
// so polling a log sees what was added since.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program with stderr to a file; the environment is the test's, which the fixture set.
pid_t Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    // The pointers borrow the strings in arguments, which outlive the spawn call. The cast is
    // there because posix_spawn takes char* although it leaves the texts unchanged.
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the return value, and pid is put back to -1 so that a caller can
    // test for a positive number. argv[0] is used as a path, with no search through PATH.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Exit status, or -1 when it has not ended in time.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end)
    {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs. A death by signal is reported as a
        // shell does it, SIGTERM (15) as 143, so an ended child never gives -1.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

template <class F> bool WaitUntil(F done, std::chrono::milliseconds timeout)
{
    // The condition is tested before the clock, so it runs at least once and once more after the
    // last sleep.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

class SecondInstanceTest : public ::testing::Test
{
protected:
    SecondInstanceTest()
        : m_runtime(m_dir.File("run")), m_config(m_dir.File("config")),
          m_runtimeEnv("XDG_RUNTIME_DIR", m_runtime.string()),
          m_configEnv("MORVENA_CONFIG_DIR", m_config.string())
    {
        // create_directory leaves the mode to the umask, so the runtime folder is narrowed to its
        // owner afterwards, as XDG_RUNTIME_DIR requires.
        std::filesystem::create_directory(m_runtime);
        ::chmod(m_runtime.c_str(), 0700);
        std::filesystem::create_directory(m_config);
        // Already answered, so that no question waits for a user.
        std::ofstream(m_config / "settings.ini") << "[Config/Misc]\nCheckForUpdatesAtStartup=0\n";
        m_program = (testlib::BinDir() / "morvena").string();
    }

    ~SecondInstanceTest() override
    {
        for (pid_t pid : m_started)
        {
            if (WaitExit(pid, 0ms) < 0)
            {
                ::kill(pid, SIGTERM);
                WaitExit(pid, 5000ms);
            }
        }
    }

    pid_t Start(std::vector<std::string> arguments, const std::string& logName)
    {
        arguments.insert(arguments.begin(), m_program);
        const pid_t pid = Spawn(arguments, m_dir.File(logName));
        // A failed start is not recorded: its pid is -1, and kill with -1 would signal every
        // process the user may signal. The caller still gets the -1.
        if (pid > 0)
            m_started.push_back(pid);
        return pid;
    }

    bool FirstIsListening()
    {
        // The runtime folder is made new for each test, so a socket in it comes from a program
        // started here.
        for (const auto& entry : std::filesystem::directory_iterator(m_runtime))
        {
            if (entry.is_socket())
                return true;
        }
        return false;
    }

    // The order of declaration matters: the paths are built from m_dir, and the environment
    // entries from the paths. The destructor's body ends the programs before these members, and
    // the folder with them, go.
    testlib::TempDir m_dir;
    std::filesystem::path m_runtime;
    std::filesystem::path m_config;
    testlib::ScopedEnv m_runtimeEnv;
    testlib::ScopedEnv m_configEnv;
    std::string m_program;
    std::vector<pid_t> m_started;
};

TEST_F(SecondInstanceTest, SecondStartHandsItsFileToTheFirstAndEnds)
{
    ASSERT_TRUE(std::filesystem::exists(m_program)) << m_program;
    const pid_t first = Start({}, "first.log");
    ASSERT_GT(first, 0);
    // The second start waits for the socket, since the test is about a start that finds the first
    // one already there.
    ASSERT_TRUE(WaitUntil([this] { return FirstIsListening(); }, 20s)) << ReadFile(m_dir.File("first.log"));

    const auto experiment = m_dir.Write("x.mvdb", "");
    const pid_t second = Start({experiment.string()}, "second.log");
    ASSERT_GT(second, 0);
    // Whatever exit status the second start gives will do; running past the ten seconds, reported
    // as -1, fails.
    EXPECT_GE(WaitExit(second, 10s), 0) << "the second start must end by itself";
    EXPECT_LT(WaitExit(first, 0ms), 0) << "the first keeps running";

    // canonical resolves symbolic links and needs an existing file, which is why the empty
    // experiment is written first.
    const std::string expected = "experiment to open: " + std::filesystem::canonical(experiment).string();
    EXPECT_TRUE(
        WaitUntil([&] { return ReadFile(m_dir.File("first.log")).find(expected) != std::string::npos; }, 10s))
        << ReadFile(m_dir.File("first.log"));
    // The socket and the lock stay private.
    for (const auto& entry : std::filesystem::directory_iterator(m_runtime))
    {
        SCOPED_TRACE(entry.path().string());
        // The mask is 0077: a mode of 0600 or 0700 leaves nothing, while 0644 would leave 0044 and
        // fail.
        EXPECT_EQ(entry.status().permissions() &
                      (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
    }
    EXPECT_EQ(ReadFile(m_dir.File("second.log")).find("experiment to open"), std::string::npos);
}

} // namespace
