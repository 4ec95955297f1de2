/*
 * Lets a second start of the program pass a request to the running one over a Unix domain socket.
 * The sender formats one line, connects and waits for "ok" or "refused"; the server's thread polls
 * its connections, checks the peer's user, parses the line, answers and then calls the handler.
 * InstanceFolder finds a private folder for the socket. Start and Stop frame the thread's life:
 * the handler is set before it begins, and the descriptors are closed after it has ended.
 */
#include "app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
const char kRaise[] = "raise";
const char kOpen[] = "open ";
const char kAccepted[] = "ok\n";
const char kRefused[] = "refused\n";

// Per-connection limit, so that a silent peer is let go.
constexpr int kReadTimeoutMs = 1000;
// Connections read at once; a new one beyond it ends the oldest.
constexpr std::size_t kMaxWaitingClients = 64;

// Resetting the descriptor to -1 makes a second call harmless, which the clean-up paths and Stop
// rely on.
void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The path must be shorter than sun_path because its terminating NUL is copied too. An empty path
// is refused as well.
bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE that would end the program.
bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Never negative, because poll takes a negative time-out as "wait for ever".
int RemainingMs(std::chrono::steady_clock::time_point end)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads until the peer closes its side or a line feed arrives; false on time-out or when the
// text grows past limit.
bool ReadMessage(int fd, std::string& text, std::size_t limit, int timeoutMs)
{
    // The end is fixed once for the whole message, so a peer sending byte by byte cannot stretch
    // the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[512];
    for (;;)
    {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(end));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > limit)
            return false;
        if (text.back() == '\n')
            return true;
    }
}
} // namespace

bool ParseInstanceRequest(const std::string& message, tInstanceRequest& request)
{
    // The extra byte leaves room for the trailing line feed: 4101 for the request and 1 more.
    if (message.size() > kMaxInstanceRequest + 1)
        return false;
    std::string text = message;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // Only one line feed was removed above, so "raise\n\n" still holds one here and is refused.
    if (text.size() > kMaxInstanceRequest || text.find('\0') != std::string::npos ||
        text.find('\n') != std::string::npos)
        return false;
    if (text == kRaise)
    {
        request = tInstanceRequest{};
        return true;
    }
    if (text.compare(0, sizeof kOpen - 1, kOpen) != 0)
        return false;
    const std::string raw = text.substr(sizeof kOpen - 1);
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, and the test below
    // refuses that.
    const wxString decoded = wxString::FromUTF8(raw.c_str(), raw.size());
    if (raw.empty() || raw[0] != '/' || decoded.empty())
        return false;
    // Symbolic links and ".." are resolved so that the path names the file actually opened.
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(raw), ec);
    if (ec || !canonical.is_absolute())
        return false;
    request.kind = tInstanceRequest::Open;
    request.path = wxString::FromUTF8(canonical.string());
    return !request.path.empty();
}

// The line feed marks the end of the request, so the server can answer without waiting for the
// connection to close.
std::string FormatInstanceRequest(const tInstanceRequest& request)
{
    if (request.kind == tInstanceRequest::Raise)
        return std::string(kRaise) + "\n";
    return std::string(kOpen) + request.path.utf8_string() + "\n";
}

bool IsPeerAllowed(uid_t peer, uid_t self)
{
    return peer == self;
}

// Uses lstat so that a symbolic link is judged itself and not followed. The folder must belong to
// the effective user with no group or other bits: mode 0700 passes, 0750 does not.
bool CheckPrivateFolder(const std::string& folder, bool create, wxString& error)
{
    struct stat info
    {
    };
    if (::lstat(folder.c_str(), &info) != 0)
    {
        if (errno != ENOENT || !create)
        {
            error = wxString::Format("cannot read %s: %s", folder, std::strerror(errno));
            return false;
        }
        // EEXIST is no failure here, since another start may have made the folder in between. The
        // second lstat and the checks below then judge it, whoever made it.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        {
            error = wxString::Format("cannot create %s: %s", folder, std::strerror(errno));
            return false;
        }
        if (::lstat(folder.c_str(), &info) != 0)
        {
            error = wxString::Format("cannot read %s: %s", folder, std::strerror(errno));
            return false;
        }
    }
    // A symbolic link or a folder another user made could hand our socket to that user.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
    {
        error = wxString::Format("%s is not a private folder of this user", folder);
        return false;
    }
    return true;
}

// Takes the runtime folder only if it is an absolute path and passes the check; it is never
// created here. Otherwise the folder under /tmp is used, and made if missing.
wxString InstanceFolder(wxString& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && CheckPrivateFolder(runtime, false, error))
        return wxString::FromUTF8(runtime);
    const std::string fallback = "/tmp/morvena-" + std::to_string(::geteuid());
    if (!CheckPrivateFolder(fallback, true, error))
        return wxString();
    // A refused runtime folder may have left its reason in error, which no longer matters once the
    // fallback is accepted.
    error.clear();
    return wxString::FromUTF8(fallback);
}

CInstanceServer::~CInstanceServer()
{
    Stop();
}

// Stops an earlier run first, so the object can be started again. On failure no thread runs, and
// error holds the reason.
bool CInstanceServer::Start(const wxString& socketPath, Handler handler, wxString& error)
{
    Stop();
    m_path = socketPath.utf8_string();
    sockaddr_un address{};
    if (!FillAddress(m_path, address))
    {
        error = "socket path too long: " + socketPath;
        return false;
    }
    struct stat info
    {
    };
    if (::lstat(m_path.c_str(), &info) == 0)
    {
        // Only a socket is removed to make way; a file of another kind at this path is left
        // untouched.
        if (!S_ISSOCK(info.st_mode))
        {
            error = socketPath + " exists and is not a socket";
            return false;
        }
        ::unlink(m_path.c_str());
    }
    m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        error = wxString::Format("cannot create the socket: %s", std::strerror(errno));
        CloseFd(m_listen);
        return false;
    }
    // Owner-only from the moment it exists.
    const mode_t oldMask = ::umask(077);
    // The umask belongs to the whole process, so it is narrowed for the bind alone and put back at
    // once.
    const int bound = ::bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::umask(oldMask);
    if (bound != 0 || ::chmod(m_path.c_str(), 0700) != 0 || ::listen(m_listen, 8) != 0)
    {
        error = wxString::Format("cannot listen on %s: %s", socketPath, std::strerror(errno));
        CloseFd(m_listen);
        CloseFd(m_wake[0]);
        CloseFd(m_wake[1]);
        return false;
    }
    // The handler and the flag are set before the thread exists, so Run sees both without a lock.
    m_handler = std::move(handler);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// Must not be called from the handler, which runs on the very thread that is joined here.
void CInstanceServer::Stop()
{
    if (m_thread.joinable())
    {
        m_stop = true;
        const char byte = 1;
        // Run may be blocked in poll with no time-out, where the flag alone would go unseen; a
        // byte in the pipe wakes it.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    // Run polls these descriptors, so they are closed only after the join. A listening descriptor
    // also means that the socket file is ours to remove.
    if (m_listen >= 0)
    {
        CloseFd(m_listen);
        ::unlink(m_path.c_str());
    }
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
}

void CInstanceServer::Run()
{
    // Every connection is served side by side, each with its own deadline: a peer that
    // connects and says nothing delays no one else.
    struct tClient
    {
        int fd = -1;
        std::string text;
        std::chrono::steady_clock::time_point deadline;
    };
    std::vector<tClient> clients;
    auto finish = [](tClient& client) { CloseFd(client.fd); };
    while (!m_stop)
    {
        // The listening socket is entry 0, the wake pipe entry 1, and client i is entry i + 2. The
        // client list must keep its order and size until the loop over the clients is done.
        std::vector<pollfd> fds = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const tClient& client : clients)
            fds.push_back({client.fd, POLLIN, 0});
        auto next = std::chrono::steady_clock::time_point::max();
        for (const tClient& client : clients)
            next = std::min(next, client.deadline);
        // Sleeps until the earliest deadline, or without limit when no client is waiting.
        const int timeout = clients.empty() ? -1 : RemainingMs(next);
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            break;
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < clients.size(); ++i)
        {
            tClient& client = clients[i];
            const short revents = fds[i + 2].revents;
            if (revents == 0)
            {
                // A peer that let its time pass is closed without an answer and counted as
                // refused.
                if (now >= client.deadline)
                {
                    ++m_refused;
                    finish(client);
                }
                continue;
            }
            char buffer[512];
            const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // Nothing to read yet is not an end of the request, so the client stays for the next
            // round.
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n > 0)
                client.text.append(buffer, static_cast<std::size_t>(n));
            if (client.text.size() > kMaxInstanceRequest + 1)
            {
                ++m_refused;
                WriteAll(client.fd, kRefused, sizeof kRefused - 1);
                finish(client);
            }
            else if (n <= 0 || client.text.back() == '\n')
            {
                // The peer closing its side ends a request just as a line feed does, so "raise"
                // without one is still accepted.
                Answer(client.fd, client.text);
                finish(client);
            }
        }
        // Finished clients were only marked by fd -1, because erasing them inside the loop would
        // shift the others against their poll entries.
        std::erase_if(clients, [](const tClient& client) { return client.fd < 0; });
        if (fds[0].revents & POLLIN)
        {
            // Accepted after the loop, as a new client has no poll entry in this round. Being
            // non-blocking, the call returns -1 if the peer has already gone.
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0 && !IsPeerOfThisUser(fd))
            {
                ++m_refused;
                ::close(fd);
            }
            else if (fd >= 0)
            {
                // Past the limit the oldest waiting peer makes room: a flood cannot keep the
                // server's descriptors.
                if (clients.size() >= kMaxWaitingClients)
                {
                    ++m_refused;
                    // New clients are added at the back, so the front one has waited longest.
                    finish(clients.front());
                    clients.erase(clients.begin());
                }
                clients.push_back({fd, std::string(), now + std::chrono::milliseconds(kReadTimeoutMs)});
            }
        }
    }
    for (tClient& client : clients)
        finish(client);
}

// The kernel supplies these credentials, so the peer cannot choose them. If they cannot be read,
// the peer counts as not allowed.
bool CInstanceServer::IsPeerOfThisUser(int client)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           IsPeerAllowed(peer.uid, ::geteuid());
}

void CInstanceServer::Answer(int client, const std::string& text)
{
    tInstanceRequest request;
    if (!ParseInstanceRequest(text, request))
    {
        ++m_refused;
        WriteAll(client, kRefused, sizeof kRefused - 1);
        return;
    }
    // The answer goes before the handler runs: the peer must learn at once that it was taken.
    WriteAll(client, kAccepted, sizeof kAccepted - 1);
    // Runs on the server's thread, so no other connection is served until the handler returns.
    if (m_handler)
        m_handler(request);
}

// The result follows how far the exchange got: NotConnected until connect succeeds, NoAnswer from
// then on, and Accepted or Refused once an answer was read.
tSendResult SendInstanceRequest(const wxString& socketPath, const tInstanceRequest& request, int timeoutMs)
{
    sockaddr_un address{};
    if (!FillAddress(socketPath.utf8_string(), address))
        return tSendResult::NotConnected;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return tSendResult::NotConnected;
    tSendResult result = tSendResult::NotConnected;
    const std::string message = FormatInstanceRequest(request);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    {
        // From the first byte on the request may have been taken: it is never sent again.
        result = tSendResult::NoAnswer;
        if (WriteAll(fd, message.data(), message.size()))
        {
            ::shutdown(fd, SHUT_WR);
            std::string answer;
            // Anything but "ok\n" counts as Refused, including an empty answer when the server
            // closes the connection without a word.
            if (ReadMessage(fd, answer, 64, timeoutMs))
                result = answer == kAccepted ? tSendResult::Accepted : tSendResult::Refused;
        }
    }
    ::close(fd);
    return result;
}

// Only NotConnected leads to another try, with a pause of retryMs after each. With tries 3 and
// retryMs 100, a program that never listens costs about 300 ms of pauses. With tries 0 nothing is
// sent.
tSendResult HandOverToRunningInstance(const wxString& socketPath, const tInstanceRequest& request, int tries,
                                      int retryMs, int answerMs)
{
    tSendResult result = tSendResult::NotConnected;
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        result = SendInstanceRequest(socketPath, request, answerMs);
        if (result != tSendResult::NotConnected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(retryMs));
    }
    return result;
}
