/*
 * Answers HTTP requests on a loopback socket from one background thread, so a test can set answers
 * and read back what was asked. The constructor opens the socket and starts Run, which accepts a
 * connection, hands it to Serve and closes it before taking the next. m_mutex guards the answers
 * and the recorded paths, which the test's thread and the server's share. The byte the destructor
 * writes to m_stop is never read, so it stays visible to every later poll.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace testlib
{
namespace
{

void SendAll(int fd, const std::string& data)
{
    // send may take part of the data, so go on from what was taken. MSG_NOSIGNAL turns a vanished
    // client into an error instead of a SIGPIPE that would end the test program.
    for (std::size_t done = 0; done < data.size();)
    {
        const ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

const char* StatusText(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

LocalHttpServer::LocalHttpServer()
{
    if (pipe(m_stop) != 0)
        return;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so the system picks a free one; getsockname reads it back.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        close(fd);
        return;
    }
    m_listen = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer()
{
    if (m_stop[1] >= 0)
    {
        const char stop = 1;
        (void)!write(m_stop[1], &stop, 1);
    }
    // Join before closing: the thread still polls these descriptors.
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listen, m_stop[0], m_stop[1]})
        if (fd >= 0)
            close(fd);
}

std::string LocalHttpServer::Home() const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void LocalHttpServer::Set(const std::string& path, Answer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers[path] = std::move(answer);
}

std::vector<std::string> LocalHttpServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::Run()
{
    for (;;)
    {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN))
            return;
        if (fds[0].revents & POLLIN)
        {
            const int client = accept(m_listen, nullptr, nullptr);
            if (client >= 0)
            {
                Serve(client);
                close(client);
            }
        }
    }
}

void LocalHttpServer::Serve(int client)
{
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536)
    {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        if (poll(fds, 2, 5000) <= 0 || (fds[1].revents & POLLIN))
            return;
        const ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /a?b=1 HTTP/1.0" gives start 4 and a second space at 10, so the path is "/a?b=1", query
    // included.
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    Answer answer{404, "not here", "", std::chrono::milliseconds(0)};
    {
        // Copy the answer under the lock, so that the delay and the sending don't hold up Set or
        // Requests.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(path);
        if (const auto found = m_answers.find(path); found != m_answers.end())
            answer = found->second;
    }
    // A delay ends early when the server stops.
    pollfd stop{m_stop[0], POLLIN, 0};
    // 0 means the delay ran out; anything else means stop or an error.
    if (answer.delay.count() > 0 && poll(&stop, 1, static_cast<int>(answer.delay.count())) != 0)
        return;
    SendAll(client, "HTTP/1.0 " + std::to_string(answer.status) + " " + StatusText(answer.status) +
                        "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n" +
                        answer.headers + "\r\n" + answer.body);
}

} // namespace testlib
