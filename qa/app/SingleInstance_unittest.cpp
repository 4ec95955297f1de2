/*
 * Tests how a second start of the program hands its request to the one already running, over a
 * Unix socket. The first tests take the parts alone: the request text, the user check and the
 * private folder. InstanceServerTest then runs a real server in a temporary folder, with the test
 * as its client. The server's callback stores requests in m_received under m_mutex and signals
 * m_changed, so a test calls WaitFor before it looks at them.
 */
#include "app/SingleInstance.h"

#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace
{

TEST(InstanceRequest, ParsesOnlyRaiseAndAbsoluteOpen)
{
    testlib::TempDir dir;
    const auto file = dir.Write("x.mvdb", "");
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_symlink(file, dir.File("link.mvdb"));
    // The expected path is made canonical too, since the temporary folder may itself be reached
    // through a link.
    const std::string canonical = std::filesystem::canonical(file).string();

    struct Case
    {
        std::string message;
        bool ok;
        tInstanceRequest::Kind kind;
        std::string path;
    };
    // The explicit lengths 18 and 6 keep the NUL bytes in the message. Without them the first text
    // would end at "open /tmp/a", which is a valid request for a file that need not exist. The
    // last case is six bytes over kMaxInstanceRequest, "open /" being added to a run that already
    // fills it.
    const Case cases[] = {
        {"raise", true, tInstanceRequest::Raise, ""},
        {"raise\n", true, tInstanceRequest::Raise, ""},
        {"open " + file.string() + "\n", true, tInstanceRequest::Open, canonical},
        {"open " + dir.File("sub").string() + "/../x.mvdb", true, tInstanceRequest::Open, canonical},
        {"open " + dir.File("link.mvdb").string(), true, tInstanceRequest::Open, canonical},
        // A file that does not exist yet still names one place.
        {"open /nonexistent-morvena/a.mvdb", true, tInstanceRequest::Open, "/nonexistent-morvena/a.mvdb"},
        {"", false, {}, ""},
        {"Raise", false, {}, ""},
        {"raise now", false, {}, ""},
        {"raise\n\n", false, {}, ""},
        {"quit", false, {}, ""},
        {"open", false, {}, ""},
        {"open ", false, {}, ""},
        {"open x.mvdb", false, {}, ""},
        {"open ../x.mvdb", false, {}, ""},
        {"open ~/x.mvdb", false, {}, ""},
        {std::string("open /tmp/a\0b.mvdb", 18), false, {}, ""},
        {std::string("raise\0", 6), false, {}, ""},
        {"open /tmp/a\nopen /tmp/b", false, {}, ""},
        {"open /tmp/\xff\xfe.mvdb", false, {}, ""},
        {"open /" + std::string(kMaxInstanceRequest, 'a'), false, {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message.substr(0, 80));
        tInstanceRequest request;
        // Raise cases expect an empty path, so the parser has to clear what the request held
        // before.
        request.path = "untouched";
        ASSERT_EQ(ParseInstanceRequest(c.message, request), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.path.utf8_string(), c.path);
    }
}

TEST(InstanceRequest, FormattedRequestsParseBack)
{
    // The path holds a space, the same character that follows "open", and a letter outside ASCII;
    // both must survive the round trip.
    for (const tInstanceRequest& request : {tInstanceRequest{tInstanceRequest::Raise, ""},
                                            tInstanceRequest{tInstanceRequest::Open, "/a b/é.mvdb"}})
    {
        tInstanceRequest parsed;
        ASSERT_TRUE(ParseInstanceRequest(FormatInstanceRequest(request), parsed));
        EXPECT_EQ(parsed.kind, request.kind);
        EXPECT_EQ(parsed.path, request.path);
    }
}

TEST(InstanceRequest, OnlyTheSameUserIsHeard)
{
    const uid_t self = ::geteuid();
    EXPECT_TRUE(IsPeerAllowed(self, self));
    EXPECT_FALSE(IsPeerAllowed(self + 1, self));
    // Root gets no exception, neither as the caller nor as the owner.
    EXPECT_FALSE(IsPeerAllowed(0, 1000));
    EXPECT_FALSE(IsPeerAllowed(1000, 0));
}

TEST(InstanceFolder, RefusesFoldersOthersCouldUse)
{
    testlib::TempDir dir;
    wxString error;
    const std::string fresh = dir.File("fresh").string();
    // With false a missing folder is refused; with true it is made, and must come out as 0700.
    EXPECT_FALSE(CheckPrivateFolder(fresh, false, error));
    ASSERT_TRUE(CheckPrivateFolder(fresh, true, error)) << error;
    struct stat info
    {
    };
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string open = dir.File("open").string();
    ::mkdir(open.c_str(), 0700);
    ::chmod(open.c_str(), 0755);
    // Asking for creation does not excuse a folder that is already there: 0755 lets others in, so
    // it is refused.
    EXPECT_FALSE(CheckPrivateFolder(open, true, error));

    const std::string link = dir.File("link").string();
    // The link leads to the folder that has just passed, so a refusal can come from nothing but
    // the link itself.
    std::filesystem::create_directory_symlink(fresh, link);
    EXPECT_FALSE(CheckPrivateFolder(link, true, error));

    const auto file = dir.Write("file", "");
    EXPECT_FALSE(CheckPrivateFolder(file.string(), true, error));
}

TEST(InstanceFolder, FallsBackWhenTheRuntimeFolderIsNotPrivate)
{
    testlib::TempDir dir;
    const std::string runtime = dir.File("run").string();
    ::mkdir(runtime.c_str(), 0700);
    wxString error;
    {
        testlib::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(InstanceFolder(error).utf8_string(), runtime);
    }
    ::chmod(runtime.c_str(), 0777);
    testlib::ScopedEnv env("XDG_RUNTIME_DIR", runtime);
    // With the runtime folder now at 0777 the answer moves to /tmp, where the effective user id in
    // the name keeps users apart.
    const wxString folder = InstanceFolder(error);
    EXPECT_EQ(folder.utf8_string(), "/tmp/morvena-" + std::to_string(::geteuid()));
}

class InstanceServerTest : public ::testing::Test
{
protected:
    InstanceServerTest()
    {
        ::chmod(m_dir.Path().c_str(), 0700);
        m_socket = m_dir.FileW("instance.sock");
    }

    bool Start()
    {
        wxString error;
        // The callback runs while the test's thread may be waiting for an answer, hence the lock
        // around m_received.
        return m_server.Start(
            m_socket,
            [this](const tInstanceRequest& request)
            {
                std::lock_guard lock(m_mutex);
                m_received.push_back(request);
                m_changed.notify_all();
            },
            error);
    }

    // Returns false if fewer than count requests have arrived after five seconds. The condition is
    // tested before the first sleep, so requests that came earlier are counted and no signal can
    // be missed.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_received.size() >= count; });
    }

    // Sends raw bytes as a client and returns the server's answer.
    std::string SendRaw(const std::string& bytes)
    {
        // Closing the sending side marks the end of the request even when the bytes have no
        // newline. The answer is then read until the server closes its end. A failed connect gives
        // an empty string, which matches neither answer.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, m_socket.utf8_string().c_str());
        std::string answer;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        {
            [[maybe_unused]] ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            char buffer[64];
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return answer;
    }

    // Declared before m_server, so the folder is destroyed after the server that has its socket
    // there.
    testlib::TempDir m_dir;
    wxString m_socket;
    CInstanceServer m_server;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<tInstanceRequest> m_received;
};

TEST_F(InstanceServerTest, HandsRequestsOverAndRefusesBadOnes)
{
    ASSERT_TRUE(Start());
    struct stat info
    {
    };
    ASSERT_EQ(::stat(m_socket.utf8_string().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto file = m_dir.Write("x.mvdb", "");
    EXPECT_EQ(
        tSendResult::Accepted,
        SendInstanceRequest(m_socket, {tInstanceRequest::Open, wxString::FromUTF8(file.string())}, 2000));
    EXPECT_EQ(SendRaw("open relative.mvdb\n"), "refused\n");
    // Ten bytes over the limit must still get a proper refusal, not just a closed connection.
    EXPECT_EQ(SendRaw(std::string(kMaxInstanceRequest + 10, 'x')), "refused\n");
    // An empty request is a Raise, as the second entry in m_received confirms below.
    EXPECT_EQ(tSendResult::Accepted, SendInstanceRequest(m_socket, {}, 2000));
    // Two of the four requests are good, so two reach the callback and the other two show up in
    // RefusedCount.
    ASSERT_TRUE(WaitFor(2));

    std::lock_guard lock(m_mutex);
    ASSERT_EQ(m_received.size(), 2u);
    EXPECT_EQ(m_received[0].kind, tInstanceRequest::Open);
    EXPECT_EQ(m_received[0].path.utf8_string(), std::filesystem::canonical(file).string());
    EXPECT_EQ(m_received[1].kind, tInstanceRequest::Raise);
    EXPECT_EQ(m_server.RefusedCount(), 2);
}

TEST_F(InstanceServerTest, SilentClientsDoNotHoldTheServer)
{
    ASSERT_TRUE(Start());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, m_socket.utf8_string().c_str());
    // These connections stay open and send nothing until the real request has been answered.
    // Served strictly one after another, at a second each, they would hold it up for about twenty
    // seconds.
    std::vector<int> silent;
    for (int i = 0; i < 20; ++i)
    {
        silent.push_back(::socket(AF_UNIX, SOCK_STREAM, 0));
        ASSERT_EQ(::connect(silent.back(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    // Twenty peers that say nothing, each allowed a second: a real request is still answered
    // within one.
    EXPECT_EQ(tSendResult::Accepted, SendInstanceRequest(m_socket, {}, 1000));
    ASSERT_TRUE(WaitFor(1));
    for (int fd : silent)
        ::close(fd);
}

TEST_F(InstanceServerTest, RequestIsSentOnceEvenWhenNoAnswerComes)
{
    // A program that takes requests and never answers, counting what it was sent.
    const std::string path = m_dir.File("mute.sock").string();
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Connections complete in the backlog without an accept, so the sender can connect and write
    // but gets no reply. Room for 16 lets repeated attempts queue up, where the count below would
    // show them.
    ASSERT_EQ(::listen(listening, 16), 0);
    const tInstanceRequest request{tInstanceRequest::Open, "/data/x.mvdb"};
    EXPECT_EQ(tSendResult::NoAnswer,
              HandOverToRunningInstance(wxString::FromUTF8(path), request, 10, 10, 100));
    int taken = 0;
    // A zero timeout makes poll return 1 while a connection is queued and 0 once the queue is
    // empty, so the loop never blocks in accept.
    pollfd p{listening, POLLIN, 0};
    while (::poll(&p, 1, 0) == 1)
    {
        const int fd = ::accept(listening, nullptr, nullptr);
        ++taken;
        ::close(fd);
    }
    // Once a request may have been delivered it must not go out again, or the file could be opened
    // twice.
    EXPECT_EQ(taken, 1);
    ::close(listening);

    // Nobody listening: tried again, since nothing was sent.
    const auto none = m_dir.File("none.sock").string();
    EXPECT_EQ(tSendResult::NotConnected,
              HandOverToRunningInstance(wxString::FromUTF8(none), request, 3, 10, 100));
}

TEST_F(InstanceServerTest, StopJoinsAndRemovesTheSocketAndAStaleOneIsReplaced)
{
    ASSERT_TRUE(Start());
    m_server.Stop();
    EXPECT_FALSE(m_server.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(m_socket.utf8_string()));
    EXPECT_EQ(tSendResult::NotConnected, SendInstanceRequest(m_socket, {}, 200));

    // A socket left by a program that died is taken over.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, m_socket.utf8_string().c_str());
    // bind creates the socket file and close leaves it behind, so there is now a file at that
    // place with nobody listening.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    // This also shows that the same server object can start again after Stop.
    ASSERT_TRUE(Start());
    EXPECT_EQ(tSendResult::Accepted, SendInstanceRequest(m_socket, {}, 2000));
    m_server.Stop();

    // Anything else at that place is left alone.
    m_dir.Write("instance.sock", "data");
    // A plain file may be somebody's data, so Start has to fail and the file has to stay.
    EXPECT_FALSE(Start());
    EXPECT_TRUE(std::filesystem::exists(m_socket.utf8_string()));
}

} // namespace
