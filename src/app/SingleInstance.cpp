#include "app/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace
{
const char kRaise[] = "raise";
const char kOpen[] = "open ";
const char kAccepted[] = "ok\n";
const char kRefused[] = "refused\n";

// Per-connection limit, so that a silent peer cannot hold the server.
constexpr int kReadTimeoutMs = 1000;

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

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
    if (message.size() > kMaxInstanceRequest + 1)
        return false;
    std::string text = message;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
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

wxString InstanceFolder(wxString& error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/' && CheckPrivateFolder(runtime, false, error))
        return wxString::FromUTF8(runtime);
    const std::string fallback = "/tmp/morvena-" + std::to_string(::geteuid());
    if (!CheckPrivateFolder(fallback, true, error))
        return wxString();
    error.clear();
    return wxString::FromUTF8(fallback);
}

CInstanceServer::~CInstanceServer()
{
    Stop();
}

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
    m_handler = std::move(handler);
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CInstanceServer::Stop()
{
    if (m_thread.joinable())
    {
        m_stop = true;
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
        m_thread.join();
    }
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
    while (!m_stop)
    {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            break;
        if (fds[0].revents & POLLIN)
        {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
            {
                Serve(client);
                ::close(client);
            }
        }
    }
}

void CInstanceServer::Serve(int client)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        !IsPeerAllowed(peer.uid, ::geteuid()))
    {
        ++m_refused;
        return;
    }
    std::string text;
    tInstanceRequest request;
    if (!ReadMessage(client, text, kMaxInstanceRequest + 1, kReadTimeoutMs) ||
        !ParseInstanceRequest(text, request))
    {
        ++m_refused;
        WriteAll(client, kRefused, sizeof kRefused - 1);
        return;
    }
    WriteAll(client, kAccepted, sizeof kAccepted - 1);
    if (m_handler)
        m_handler(request);
}

bool SendInstanceRequest(const wxString& socketPath, const tInstanceRequest& request, int timeoutMs)
{
    sockaddr_un address{};
    if (!FillAddress(socketPath.utf8_string(), address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool accepted = false;
    const std::string message = FormatInstanceRequest(request);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        WriteAll(fd, message.data(), message.size()))
    {
        ::shutdown(fd, SHUT_WR);
        std::string answer;
        accepted = ReadMessage(fd, answer, 64, timeoutMs) && answer == kAccepted;
    }
    ::close(fd);
    return accepted;
}
