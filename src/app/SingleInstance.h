#pragma once

#include <wx/string.h>

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

// What a second start of the program may ask of the running one: come to the front, or come
// to the front and open an experiment file.
struct tInstanceRequest
{
    enum Kind
    {
        Raise,
        Open
    };
    Kind kind = Raise;
    // Absolute and canonical; empty for Raise.
    wxString path;
};

// Longest request accepted: "open " and a path of PATH_MAX bytes.
inline constexpr std::size_t kMaxInstanceRequest = 5 + 4096;

// Accepts exactly "raise" or "open <absolute path>" (one trailing line feed allowed); refuses
// anything longer than kMaxInstanceRequest, with a NUL, not UTF-8, or with a relative path.
bool ParseInstanceRequest(const std::string& message, tInstanceRequest& request);
std::string FormatInstanceRequest(const tInstanceRequest& request);

// Only the same user may talk to the running program.
bool IsPeerAllowed(uid_t peer, uid_t self);

// The private folder of the socket and the lock: $XDG_RUNTIME_DIR when it is set and ours,
// else /tmp/morvena-<uid> made with mode 0700. Refuses (empty result, reason in error) a
// folder that is not a real directory owned by us with no access for others.
wxString InstanceFolder(wxString& error);
// Checks the folder as InstanceFolder does; creates it when create is set and it is missing.
bool CheckPrivateFolder(const std::string& folder, bool create, wxString& error);

// The socket of the running program. Requests are read on a thread of the server; the handler
// runs there and must hand the request to the user-interface thread itself.
class CInstanceServer
{
public:
    using Handler = std::function<void(const tInstanceRequest&)>;

    CInstanceServer() = default;
    ~CInstanceServer();
    CInstanceServer(const CInstanceServer&) = delete;
    CInstanceServer& operator=(const CInstanceServer&) = delete;

    // Binds socketPath (a stale socket left there is replaced: the caller holds the lock).
    bool Start(const wxString& socketPath, Handler handler, wxString& error);
    // Ends the thread by its flag and joins it; removes the socket. Safe to call twice.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    // Number of connections refused (wrong user, bad request); for the log and the tests.
    int RefusedCount() const { return m_refused.load(); }

private:
    void Run();
    static bool IsPeerOfThisUser(int client);
    // Parses one request, answers it, and hands an accepted one to the handler.
    void Answer(int client, const std::string& text);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::string m_path;
    Handler m_handler;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_refused{0};
    std::thread m_thread;
};

enum class tSendResult
{
    // Nothing reached the running program: the request may be sent again.
    NotConnected,
    // Sent, but no answer came in time: the running program may act on it still.
    NoAnswer,
    Refused,
    Accepted
};

// Sends a request to the running program and waits up to timeoutMs for its answer.
tSendResult SendInstanceRequest(const wxString& socketPath, const tInstanceRequest& request, int timeoutMs);
// Sends it until one connection was made (the running program may not listen yet), tries times
// retryMs apart; a request that was sent is never sent again.
tSendResult HandOverToRunningInstance(const wxString& socketPath, const tInstanceRequest& request, int tries,
                                      int retryMs, int answerMs);
