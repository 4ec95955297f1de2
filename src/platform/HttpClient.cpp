/*
 * Fetches a web address into memory with libcurl, under limits on size, time and redirects, and
 * computes SHA-256 digests of byte ranges. Get checks the address, then performs one request per
 * loop turn and follows redirects itself, so that every new target passes the same address check
 * before it is contacted. The callbacks share a tTransfer with Get: they fill the body and note
 * why they stopped, and Get combines those flags with curl's code and the HTTP status into an
 * outcome and a reason. The session's one curl handle is used for all its requests, so calls to
 * Get must not overlap.
 */
#include "platform/HttpClient.h"

#include <curl/curl.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace platform
{
namespace
{

// Redirects followed, not requests made: the sixth redirect in a row is refused, after six
// requests.
constexpr int kMaxRedirects = 5;

void InitCurlOnce()
{
    static std::once_flag once;
    // Sessions may be constructed on several threads at once, while curl's global setup should run
    // a single time before any handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct UrlDeleter
{
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlText
{
    // curl_url_get allocates the text and the caller owns it. Freeing a null one is harmless, so
    // the early returns of ParseUrl need no cleanup.
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

struct tParsedUrl
{
    std::string scheme;
    std::string host;
    std::string port;
};

bool ParseUrl(const std::string& url, tParsedUrl& parsed)
{
    // No flags are passed to the parser, so an address without a scheme is refused rather than
    // guessed at.
    UrlPtr handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    CurlText scheme, host, port;
    if (curl_url_get(handle.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK)
        return false;
    parsed.scheme = scheme.text;
    parsed.host = host.text;
    if (curl_url_get(handle.get(), CURLUPART_PORT, &port.text, CURLU_DEFAULT_PORT) == CURLUE_OK)
        parsed.port = port.text;
    // Lower case lets callers compare scheme and host with plain ==. The ASCII function does not
    // depend on the locale.
    for (char& c : parsed.scheme)
        c = static_cast<char>(g_ascii_tolower(c));
    for (char& c : parsed.host)
        c = static_cast<char>(g_ascii_tolower(c));
    return true;
}

// Expects the lower-case host from ParseUrl, where curl leaves an IPv6 address in its brackets.
bool IsLoopbackHost(const std::string& host)
{
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

struct tTransfer
{
    std::vector<std::uint8_t>* body = nullptr;
    std::size_t maxBytes = 0;
    bool truncate = false;
    bool reachedLimit = false;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
    const HttpSession::Progress* progress = nullptr;
};

std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& t = *static_cast<tTransfer*>(user);
    const std::size_t n = size * count;
    // Taking the smaller of the two keeps the unsigned subtraction from wrapping. With a limit of
    // 100 and 90 bytes held, room is 10: a block of 30 adds 10 bytes and stops the transfer, while
    // a block of exactly 10 still fits and sets no flag.
    const std::size_t room = t.maxBytes - std::min(t.maxBytes, t.body->size());
    if (n > room)
    {
        t.body->insert(t.body->end(), data, data + room);
        (t.truncate ? t.reachedLimit : t.tooLarge) = true;
        // A short count ends the transfer.
        return room;
    }
    t.body->insert(t.body->end(), data, data + n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    // A non-zero result makes curl end with CURLE_ABORTED_BY_CALLBACK, which Get reports as
    // Cancelled, whether the flag or the caller's progress function asked for it. curl also calls
    // this while no data arrives, so a stalled transfer can be cancelled.
    auto& t = *static_cast<tTransfer*>(user);
    if (t.cancel && t.cancel->load())
        return 1;
    if (t.progress && *t.progress && !(*t.progress)(static_cast<std::uint64_t>(now)))
        return 1;
    return 0;
}

wxString CurlReason(CURLcode code, const char* detail)
{
    // The error buffer says more than the generic text, but may be empty. FromUTF8 gives an empty
    // string for invalid UTF-8, and then the number stands in.
    const wxString text = wxString::FromUTF8(detail && *detail ? detail : curl_easy_strerror(code));
    return text.empty() ? wxString::Format("error %d", static_cast<int>(code)) : text;
}

} // namespace

bool IsAllowedAddress(const wxString& url, wxString& reason)
{
    tParsedUrl parsed;
    if (!ParseUrl(url.utf8_string(), parsed) || parsed.host.empty())
    {
        reason = wxString::Format("'%s' is not a web address", url);
        return false;
    }
    if (parsed.scheme == "https" || (parsed.scheme == "http" && IsLoopbackHost(parsed.host)))
        return true;
    reason = wxString::Format("'%s' is not a secure (https) address", url);
    return false;
}

HttpSession::HttpSession(const std::string& agent) : m_strAgent(agent)
{
    InitCurlOnce();
    m_pCurl = curl_easy_init();
}

HttpSession::~HttpSession()
{
    if (m_pCurl)
        curl_easy_cleanup(static_cast<CURL*>(m_pCurl));
}

HttpResponse HttpSession::Get(const wxString& address, const HttpLimits& limits, const Progress& progress)
{
    HttpResponse response;
    CURL* curl = static_cast<CURL*>(m_pCurl);
    if (!curl)
    {
        response.outcome = HttpOutcome::NoConnection;
        response.reason = "no internet session";
        return response;
    }
    std::string url = address.utf8_string();
    tParsedUrl first;
    // Only the reason is filled here; the outcome stays as HttpResponse was constructed, as it
    // does for the timeout, redirect and status refusals below. The first host is kept to compare
    // redirects with.
    if (!IsAllowedAddress(address, response.reason) || !ParseUrl(url, first))
        return response;

    // One deadline covers the whole chain of redirects: of 30000 ms, a first request that took
    // 12000 leaves 18000 for the next. The steady clock ignores changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limits.totalTimeoutMs);
    tTransfer transfer;
    transfer.body = &response.body;
    transfer.maxBytes = limits.maxBytes;
    transfer.truncate = limits.truncate;
    transfer.cancel = m_pCancel;
    transfer.progress = &progress;
    char detail[CURL_ERROR_SIZE];

    for (int redirects = 0;; ++redirects)
    {
        const long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count());
        // Must come before the options are set, since curl reads a timeout of 0 as no limit at
        // all.
        if (left <= 0)
        {
            response.reason = "the web site did not answer in time";
            return response;
        }
        // The reset drops every option but keeps open connections, so a redirect on the same host
        // may reuse one. All options therefore have to be set again in each turn.
        curl_easy_reset(curl);
        detail[0] = '\0';
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, m_strAgent.c_str());
        // Worker threads: no signal may interrupt the resolver.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // curl must hand redirects back, or it would go to the new address before the checks
        // below.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // The loopback never goes through the user's proxy; everything else may.
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(limits.connectTimeoutMs, left));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, left);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWrite);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

        // A redirect's own page must neither count against the limit nor end up in the final body.
        response.body.clear();
        transfer.reachedLimit = transfer.tooLarge = false;
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

        // Deliberately goes on to the status checks: a cut-off error page is still refused, and a
        // cut-off success gives Ok with exactly maxBytes bytes.
        if (code == CURLE_WRITE_ERROR && transfer.reachedLimit)
        {
            // As much as the caller reads; the rest is not wanted.
        }
        else if (code == CURLE_WRITE_ERROR && transfer.tooLarge)
        {
            response.outcome = HttpOutcome::TooLarge;
            response.reason = wxString::Format("the file is larger than %zu bytes", limits.maxBytes);
            response.body.clear();
            return response;
        }
        else if (code == CURLE_ABORTED_BY_CALLBACK)
        {
            response.outcome = HttpOutcome::Cancelled;
            response.reason = "cancelled";
            response.body.clear();
            return response;
        }
        else if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY)
        {
            response.outcome = HttpOutcome::NoConnection;
            response.reason = CurlReason(code, detail);
            return response;
        }
        else if (code != CURLE_OK)
        {
            // Judged before the body is cleared: bytes already received mean that the transfer
            // broke off midway. Timeouts reported by curl end up here too.
            response.outcome = response.body.empty() ? HttpOutcome::CannotOpen : HttpOutcome::ReadFailed;
            response.reason = CurlReason(code, detail);
            response.body.clear();
            return response;
        }

        if (status >= 300 && status < 400)
        {
            // curl resolves a relative Location against the current address, so this is absolute.
            // The text belongs to the handle and has to be copied into url before the next reset.
            char* location = nullptr;
            curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
            tParsedUrl next;
            wxString why;
            const wxString target = wxString::FromUTF8(location ? location : "");
            if (!location || !ParseUrl(location, next))
                response.reason = "the web site's redirect names no address";
            else if (next.host != first.host)
                response.reason = wxString::Format("the web site redirects to another host (%s)", next.host);
            else if (!IsAllowedAddress(target, why))
                response.reason = why;
            else if (redirects >= kMaxRedirects)
                response.reason = "the web site redirects too many times";
            else
            {
                url = location;
                continue;
            }
            response.body.clear();
            return response;
        }
        if (status < 200 || status >= 300)
        {
            response.reason = wxString::Format("the web site answers with status %ld", status);
            response.body.clear();
            return response;
        }
        response.outcome = HttpOutcome::Ok;
        return response;
    }
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes)
{
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    // Fed in pieces: the length's type is signed.
    for (std::size_t done = 0; done < bytes.size();)
    {
        // A negative length would make GLib treat the data as a zero-terminated string. Pieces of
        // at most 1 GiB fit even a 32-bit gssize: 2.5 GiB goes in as 1, 1 and 0.5. Empty input
        // skips the loop and gives the digest of no bytes.
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        g_checksum_update(sum, bytes.data() + done, static_cast<gssize>(piece));
        done += piece;
    }
    // The returned text belongs to the checksum, so it is copied before the free.
    std::string hex = g_checksum_get_string(sum);
    g_checksum_free(sum);
    return hex;
}

} // namespace platform
