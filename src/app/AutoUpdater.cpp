/*
 * Checks a small version file on the web site against the program's own version and downloads an
 * installer. ReadVersionFile fetches and validates the text, and CheckForUpdate then packs both
 * versions into integers and compares them. The SHA-256 sum found in the same text has to be
 * passed on to DownloadUpdateFile, which refuses to work without it. Failures come back as a code
 * plus a translated reason, and the requests go through the session held by CAutoUpdater.
 */
#include "app/AutoUpdater.h"

#include "core/AppCore.h"
#include "platform/AtomicFile.h"
#include "platform/Settings.h"
#include "platform/Version.h"

#include "LangIds.h"

#include <wx/tokenzr.h>

#include <cctype>
#include <cstdlib>

namespace
{

constexpr char kAgent[] = "AutoUpdateMorvena";
constexpr char kDefaultHome[] = "https://morvena.example/";
constexpr std::uint64_t kDownloadScale = 34000000;

// Adding the slash only when it is missing makes repeated calls harmless: FromSettings applies it,
// and the address methods apply it again for a strHome set directly.
wxString WithSlash(wxString home)
{
    if (!home.EndsWith("/"))
        home += "/";
    return home;
}

// The version file's bytes as text: UTF-8 when they are, else Latin-1, so that no byte is lost.
wxString DecodeText(const std::vector<std::uint8_t>& bytes)
{
    // A UTF-8 character has at most four bytes, so a cut one leaves at most three to drop. If the
    // text ends after the first of the two bytes of "é", the full length fails to convert and one
    // byte less succeeds.
    const char* data = reinterpret_cast<const char*>(bytes.data());
    // The read stops at a byte count, perhaps inside a character.
    for (std::size_t cut = 0; cut < 4 && cut < bytes.size(); ++cut)
        if (const wxString text = wxString::FromUTF8(data, bytes.size() - cut); !text.empty())
            return text;
    return wxString(data, wxConvISO8859_1, bytes.size());
}

// Accepts "sha256:" in any case followed by exactly 64 hex digits. The ASCII test comes before
// isxdigit because the cast to unsigned char would fold a higher code point onto an unrelated
// character. The sum is returned in lower case.
bool IsSumLine(const wxString& line, std::string* hex)
{
    wxString rest;
    if (!line.Lower().StartsWith("sha256:", &rest))
        return false;
    rest.Trim(true).Trim(false);
    if (rest.length() != 64)
        return false;
    for (const wxUniChar c : rest)
        if (!c.IsAscii() || !std::isxdigit(static_cast<unsigned char>(c.GetValue())))
            return false;
    if (hex)
        *hex = rest.Lower().ToStdString();
    return true;
}

// The version file without its sum line, as the user reads it.
wxString ShownText(const wxString& file)
{
    wxString shown;
    wxStringTokenizer lines(file, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens())
    {
        const wxString line = lines.GetNextToken();
        // A trimmed copy is tested, while the line itself is kept with its indentation. Blank
        // lines survive too, except at the end.
        if (!IsSumLine(wxString(line).Trim(true).Trim(false), nullptr))
            shown += line + "\n";
    }
    return shown.Trim(true);
}

wxString OutcomeReason(const platform::HttpResponse& response)
{
    switch (response.outcome)
    {
    case platform::HttpOutcome::NoConnection:
        return FormatLang(IDS_UPDATE_NO_CONNECTION_FMT, response.reason);
    case platform::HttpOutcome::ReadFailed:
        return FormatLang(IDS_UPDATE_READ_FAILED_FMT, response.reason);
    case platform::HttpOutcome::TooLarge:
        return LangString(IDS_UPDATE_TOO_LARGE);
    case platform::HttpOutcome::Ok:
    case platform::HttpOutcome::Cancelled:
        return wxString();
    // Leaves the switch for the general message below, which also serves an outcome the switch
    // does not list.
    case platform::HttpOutcome::CannotOpen:
        break;
    }
    return FormatLang(IDS_UPDATE_CANNOT_OPEN_FMT, response.reason);
}

} // namespace

tUpdateSite tUpdateSite::FromSettings(const platform::SettingsStore& store)
{
    tUpdateSite site;
    site.strHome = WithSlash(store.ReadString("Misc", "WebSite", kDefaultHome));
    return site;
}

wxString tUpdateSite::VersionFileAddress() const
{
    return WithSlash(strHome) + "updates/Morvena.txt";
}

wxString tUpdateSite::InstallerAddress() const
{
    return WithSlash(strHome) + "fr/component/phocadownload/category/1-morvena?download=6:update-morvena";
}

CAutoUpdater::CAutoUpdater(const std::atomic<bool>* cancel) : m_Session(kAgent)
{
    m_Session.SetCancelFlag(cancel);
}

// Packs up to four parts into 16 bits each, the first one highest, so that versions compare as
// plain integers: "2.5.1" becomes 0x0002000500010000. Missing parts count as zero, which puts
// "2.5" below "2.5.1".
std::uint64_t ParseVersionText(const wxString& text)
{
    std::uint64_t version = 0;
    wxStringTokenizer parts(text, ".", wxTOKEN_RET_EMPTY_ALL);
    for (int shift = 48; shift >= 0 && parts.HasMoreTokens(); shift -= 16)
    {
        const long number = std::strtol(parts.GetNextToken().utf8_string().c_str(), nullptr, 10);
        version |= (static_cast<std::uint64_t>(number) & 0xFFFF) << shift;
    }
    return version;
}

bool IsVersionText(const wxString& text)
{
    // Only the first line has to be a version: one to four parts of digits, each at most 65535 so
    // that it fits its 16 bits. "2.5.1" passes; "2..1" fails because empty parts are kept by the
    // tokenizer, and "70000" fails on its size.
    const wxString line = text.BeforeFirst('\n').Trim(true).Trim(false);
    wxStringTokenizer parts(line, ".", wxTOKEN_RET_EMPTY_ALL);
    int count = 0;
    while (parts.HasMoreTokens())
    {
        const wxString part = parts.GetNextToken();
        unsigned long number = 0;
        if (++count > 4 || part.empty() || part.length() > 5 || !part.ToCULong(&number) || number > 0xFFFF ||
            !part.IsNumber() || part[0] == '+' || part[0] == '-')
            return false;
    }
    return count > 0;
}

std::uint64_t GetModuleVersion()
{
    const platform::ProgramVersion own = platform::GetProgramVersion();
    return ParseVersionText(wxString::Format("%d.%d.%d", own.major, own.minor, own.patch));
}

std::string PublishedSha256(const wxString& versionFile)
{
    wxStringTokenizer lines(versionFile, "\n");
    while (lines.HasMoreTokens())
    {
        std::string hex;
        if (IsSumLine(lines.GetNextToken().Trim(true).Trim(false), &hex))
            return hex;
    }
    // Without a valid sum line the result is empty, and DownloadUpdateFile then refuses the
    // download.
    return {};
}

tUpdateCheck ReadVersionFile(CAutoUpdater& updater, const tUpdateSite& site)
{
    tUpdateCheck check;
    if (!updater.Session().IsOpen())
    {
        check.nCode = UPDATE_NO_CONNECTION;
        check.strReason = FormatLang(IDS_UPDATE_NO_CONNECTION_FMT, "no internet session");
        return check;
    }
    const platform::HttpResponse response =
        updater.Session().Get(site.VersionFileAddress(), site.versionFile);
    if (response.outcome != platform::HttpOutcome::Ok)
    {
        // Every failure other than a missing connection shares one code; the reason text keeps
        // them apart.
        check.nCode = response.outcome == platform::HttpOutcome::NoConnection ? UPDATE_NO_CONNECTION
                                                                              : UPDATE_CANNOT_OPEN;
        check.strReason = OutcomeReason(response);
        return check;
    }
    if (response.body.empty())
    {
        check.nCode = UPDATE_EMPTY;
        check.strReason = LangString(IDS_UPDATE_EMPTY_FILE);
        return check;
    }
    const wxString file = DecodeText(response.body);
    // Garbage or a page of the site instead of the file must not pass for a version.
    if (!IsVersionText(file))
    {
        check.nCode = UPDATE_EMPTY;
        check.strReason = LangString(IDS_UPDATE_NOT_VERSION_FILE);
        return check;
    }
    // Here the code means only that a valid version file was read; CheckForUpdate makes the
    // comparison.
    check.nCode = UPDATE_NEWER;
    check.strVersionText = ShownText(file);
    check.strSha256 = PublishedSha256(file);
    return check;
}

tUpdateCheck CheckForUpdate(CAutoUpdater& updater, const tUpdateSite& site, std::uint64_t ownVersion)
{
    tUpdateCheck check = ReadVersionFile(updater, site);
    if (check.nCode != UPDATE_NEWER)
        return check;
    // Zero stands for an unknown own version; compared as a number, it would make almost any
    // published version look newer.
    if (ownVersion == 0)
    {
        check = {UPDATE_NO_OWN_VERSION, {}, {}, LangString(IDS_UPDATE_NO_OWN_VERSION)};
        return check;
    }
    // An equal version counts as up to date, and the text and the sum are cleared with it.
    if (ParseVersionText(check.strVersionText) <= ownVersion)
        check = {UPDATE_UP_TO_DATE, {}, {}, {}};
    return check;
}

int DownloadPercent(std::uint64_t received)
{
    // The percentage assumes a download of 34,000,000 bytes, not the real size: 17,000,000 bytes
    // give 50. Below the scale the result stays under 100, and from there on it is held at 100.
    return received < kDownloadScale ? static_cast<int>(received * 100 / kDownloadScale) : 100;
}

int DownloadUpdateFile(CAutoUpdater& updater, const wxString& address, const platform::HttpLimits& limits,
                       const std::string& sha256, const wxString& destination,
                       const std::function<bool(int percent)>& percent, wxString& reason)
{
    if (!updater.Session().IsOpen())
    {
        reason = FormatLang(IDS_UPDATE_NO_CONNECTION_FMT, "no internet session");
        return UPDATE_NO_CONNECTION;
    }
    // Nothing that cannot be checked is kept.
    if (sha256.empty())
    {
        reason = LangString(IDS_UPDATE_NO_SUM);
        return UPDATE_DOWNLOAD_FAILED;
    }
    const platform::HttpResponse response = updater.Session().Get(
        address, limits,
        [&percent](std::uint64_t received) { return !percent || percent(DownloadPercent(received)); });
    switch (response.outcome)
    {
    case platform::HttpOutcome::Ok:
        break;
    case platform::HttpOutcome::NoConnection:
        reason = OutcomeReason(response);
        return UPDATE_NO_CONNECTION;
    case platform::HttpOutcome::CannotOpen:
        reason = OutcomeReason(response);
        return UPDATE_CANNOT_OPEN;
    case platform::HttpOutcome::ReadFailed:
    case platform::HttpOutcome::TooLarge:
    case platform::HttpOutcome::Cancelled:
        reason = OutcomeReason(response);
        return UPDATE_DOWNLOAD_FAILED;
    }
    // The sum is checked on the bytes in memory before anything is written, so a mismatch leaves
    // the destination untouched. The comparison is exact, so sha256 must have the letter case that
    // Sha256Hex produces.
    if (platform::Sha256Hex(response.body) != sha256)
    {
        reason = LangString(IDS_UPDATE_SUM_MISMATCH);
        return UPDATE_DOWNLOAD_FAILED;
    }
    wxString error;
    if (!platform::WriteFileAtomically(destination, response.body, error))
    {
        reason = FormatLang(IDS_UPDATE_CANNOT_WRITE_FMT, error);
        return UPDATE_DOWNLOAD_FAILED;
    }
    // The estimate may have stopped short: a file of 30,000,000 bytes ends at 88. The answer is
    // ignored, since the file is already written.
    if (percent)
        percent(100);
    // For a download this code means success: the checked file is at the destination.
    return UPDATE_NEWER;
}
