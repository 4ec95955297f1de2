#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform
{

// What one transfer may take. The site is outside input: every transfer is bounded in time and
// in bytes.
struct HttpLimits
{
    long connectTimeoutMs = 15000;
    // The whole transfer, redirects included.
    long totalTimeoutMs = 60000;
    std::size_t maxBytes = 4096;
    // Past maxBytes: keep the first maxBytes and stop (true), or fail with TooLarge (false).
    bool truncate = false;
};

enum class HttpOutcome
{
    Ok,
    // The host's name could not be resolved: no network, or none that reaches it.
    NoConnection,
    // Refused address, no answer, an HTTP error status, a redirect elsewhere, or a time-out before
    // anything came.
    CannotOpen,
    // The answer broke off or timed out part-way.
    ReadFailed,
    TooLarge,
    Cancelled
};

struct HttpResponse
{
    HttpOutcome outcome = HttpOutcome::CannotOpen;
    std::vector<std::uint8_t> body;
    // In plain words, for the user; empty on success.
    wxString reason;
};

// The addresses the program fetches from: HTTPS anywhere; plain HTTP only on the loopback, where
// nothing crosses a network. False with the reason for anything else.
bool IsAllowedAddress(const wxString& url, wxString& reason);

// One internet session: the user-agent it presents and its own connection, used by one thread at
// a time. Redirects are followed only within the same host, and each address must be allowed.
// Certificates are always checked.
class HttpSession
{
public:
    explicit HttpSession(const std::string& agent);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    bool IsOpen() const { return m_pCurl != nullptr; }
    // Set, the running transfer stops soon with Cancelled. The flag outlives the session's use.
    void SetCancelFlag(const std::atomic<bool>* cancel) { m_pCancel = cancel; }

    // received: the bytes so far. A progress that returns false cancels the transfer.
    using Progress = std::function<bool(std::uint64_t received)>;
    HttpResponse Get(const wxString& url, const HttpLimits& limits, const Progress& progress = {});

private:
    void* m_pCurl = nullptr;
    std::string m_strAgent;
    const std::atomic<bool>* m_pCancel = nullptr;
};

// Lower-case hexadecimal SHA-256 of the bytes.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace platform
