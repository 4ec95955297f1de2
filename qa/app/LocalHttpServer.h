#pragma once

// A small HTTP/1.0 server on 127.0.0.1 for the update check's tests: each path answers with what
// the test set, as soon as asked or after a delay, and every request is recorded. One connection
// at a time; nothing leaves the machine.

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testlib
{

class LocalHttpServer
{
public:
    struct Answer
    {
        Answer(int status_ = 200, std::string body_ = {}, std::string headers_ = {},
               std::chrono::milliseconds delay_ = {})
            : status(status_), body(std::move(body_)), headers(std::move(headers_)), delay(delay_)
        {
        }
        int status = 200;
        std::string body;
        // Extra header lines, each ending in "\r\n" (a Location, say).
        std::string headers;
        // Before anything is sent.
        std::chrono::milliseconds delay{0};
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // False when no socket could be had: the test then says so.
    bool IsListening() const { return m_listen >= 0; }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string Home() const;

    // path: as requested, "/updates/Morvena.txt" or with its query. Unknown paths answer 404.
    void Set(const std::string& path, Answer answer);
    // The paths asked for so far, in order.
    std::vector<std::string> Requests() const;

private:
    void Run();
    void Serve(int client);

    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace testlib
