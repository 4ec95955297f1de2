#pragma once

#include "platform/HttpClient.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace platform
{
class SettingsStore;
}

// Result codes of a check and of a download.
enum eUpdateResult : int
{
    // Check: a newer version exists. Download: the installer was saved.
    UPDATE_NEWER = 0,
    UPDATE_NO_CONNECTION = 1,
    UPDATE_CANNOT_OPEN = 2,
    // The version file was empty, or held no version number.
    UPDATE_EMPTY = 3,
    UPDATE_DOWNLOAD_FAILED = 4,
    UPDATE_NO_OWN_VERSION = 5,
    UPDATE_UP_TO_DATE = 6
};

// The web site's addresses and what a transfer from it may take.
struct tUpdateSite
{
    // The site's home page, ending in "/".
    wxString strHome;
    platform::HttpLimits versionFile{15000, 30000, 4096, true};
    platform::HttpLimits installer{15000, 30 * 60 * 1000, 512u << 20, false};

    // The home page from the settings ("Misc", "WebSite").
    static tUpdateSite FromSettings(const platform::SettingsStore& store);
    wxString VersionFileAddress() const;
    wxString InstallerAddress() const;
};

// One internet session of the program, closed with the object. A set cancel flag stops its
// transfer soon.
class CAutoUpdater
{
public:
    explicit CAutoUpdater(const std::atomic<bool>* cancel = nullptr);
    virtual ~CAutoUpdater() = default;
    CAutoUpdater(const CAutoUpdater&) = delete;
    CAutoUpdater& operator=(const CAutoUpdater&) = delete;

    platform::HttpSession& Session() { return m_Session; }

private:
    platform::HttpSession m_Session;
};

// What a check found.
struct tUpdateCheck
{
    int nCode = UPDATE_CANNOT_OPEN;
    // The version file as the user reads it (without its sum line); empty unless code 0.
    wxString strVersionText;
    // The SHA-256 the site publishes for the installer, lower-case hexadecimal; empty when none.
    std::string strSha256;
    // Why the check failed, in plain words.
    wxString strReason;
};

// Version numbers as one value: (major << 48) | (minor << 32) | (build << 16) | revision.
// Up to four decimal numbers separated by "."; each is read as far as it is a number (leading
// blanks and a sign allowed), missing ones are 0, and each keeps 16 bits.
std::uint64_t ParseVersionText(const wxString& text);
// The file starts with a version: one to four numbers below 65536 separated by ".", then the end
// of the line. Anything else is not taken for a version.
bool IsVersionText(const wxString& text);
// The program's own version in that layout; 0 when the build carries none.
std::uint64_t GetModuleVersion();
// The major number of a version value.
inline int MajorVersion(std::uint64_t version)
{
    return static_cast<int>(version >> 48);
}

// The sum line of a version file: "sha256: " followed by 64 hexadecimal digits, on a line of its
// own. Returned in lower case; empty when there is none.
std::string PublishedSha256(const wxString& versionFile);

// Reads the site's version file: code 0 with its text and sum, else 1, 2 or 3 with the reason.
tUpdateCheck ReadVersionFile(CAutoUpdater& updater, const tUpdateSite& site);
// Reads the site's version file and compares it with ownVersion: 0 newer, 6 not, else the failure.
tUpdateCheck CheckForUpdate(CAutoUpdater& updater, const tUpdateSite& site,
                            std::uint64_t ownVersion = GetModuleVersion());

// The percentage shown while the installer comes: a fixed scale of 34,000,000 bytes.
int DownloadPercent(std::uint64_t received);

// Fetches the installer and keeps it at destination only when its SHA-256 is sha256: written
// through a temporary renamed into place, an earlier file left whole on any failure. Returns 0,
// 1, 2 or 4 with the reason; percent(n) false cancels.
int DownloadUpdateFile(CAutoUpdater& updater, const wxString& address, const platform::HttpLimits& limits,
                       const std::string& sha256, const wxString& destination,
                       const std::function<bool(int percent)>& percent, wxString& reason);
