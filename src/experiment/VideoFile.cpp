/*
 * Keeps the record of one video: its file or stored copy, its size and timing, and the tests that
 * use it. InitFromFile fills a record from a file through a video engine, if needed with a scan of
 * the frame times; the format and parse pairs carry fields to database text and back. GetFilePath
 * decides where the video lies, and the existence checks and descriptive texts build on it. The
 * uses stay sorted by protocol and arena as long as they are added through SetSourceArenaTest. The
 * labels and the scan runner are shared by all records, each behind its own mutex.
 */
#include "experiment/VideoFile.h"

#include "core/HtmlEscape.h"

#include "core/AppCore.h"
#include "core/LangFormat.h"
#include "core/StringTokenizer.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentRows.h"
#include "platform/FileTimes.h"
#include "platform/Version.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <wx/filename.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <mutex>

namespace
{

constexpr int kTextNoSize = IDS_VIDEO_NO_SIZE;
constexpr int kTextRecordedOn = IDS_RECORDED_ON;
constexpr int kTextRecordedVideo = IDS_RECORDED_VIDEO;
constexpr int kTextImportedFrom = IDS_IMPORTED_FROM_FILE;
constexpr int kTextVideo = IDS_VIDEO;
constexpr int kTextNotFound = IDS_HTML_NOT_FOUND;
constexpr int kTextDuration = IDS_VIDEO_DURATION_FMT;
constexpr int kTextImageSize = IDS_IMAGE_SIZE;
constexpr int kTextTestsHeading = IDS_VIDEO_TESTS_HEADING;
constexpr int kTextTestLine = IDS_VIDEO_TEST_LINE;
constexpr int kTextTestLineShort = IDS_VIDEO_TEST_LINE_SHORT;

constexpr int kBmpNotFound = 357;
constexpr int kBmpHeadingLink = 328;
constexpr int kBmpHeadingLinkAlt = 327;
constexpr int kBmpTestLink = 329;
constexpr int kBmpTestLinkAlt = 389;
constexpr int kImageListStatus = 175;

constexpr int kLinkTests = 20;
constexpr int kLinkTestBase = 500;
constexpr int kLinkTestAltBase = 1000;

const char* const kStoredVideoExtension = "mvf";
const char* const kBreak = "<br>";

bool IsSeparator(wxUniChar c)
{
    return c == '\\' || c == '/';
}

// Stored paths may hold either separator.
size_t LastSeparator(const wxString& path)
{
    // The index is unsigned, so it is tested before it is lowered; an empty path makes no pass and
    // gives npos.
    for (size_t i = path.length(); i-- > 0;)
    {
        if (IsSeparator(path[i]))
            return i;
    }
    return wxString::npos;
}

wxString ExperimentPath()
{
    const CExperimentFileHost* host = GetExperimentFileHost();
    return host ? host->GetExperimentPath() : wxString();
}

// "<experiment without extension>_files/", empty without an open experiment.
wxString SideFolder()
{
    wxString path = ExperimentPath();
    if (path.empty())
        return wxString();
    const size_t dot = path.rfind('.');
    const size_t sep = LastSeparator(path);
    // A dot counts as the start of the extension only after the last separator. "/data/mice.db"
    // gives "/data/mice_files", while "/data.v2/mice" keeps its folder's dot and gives
    // "/data.v2/mice_files".
    if (dot != wxString::npos && dot > 0 && (sep == wxString::npos || dot > sep))
        path.Truncate(dot);
    return path + "_files" + wxFILE_SEP_PATH;
}

// Local time as the C library writes it; empty when the time cannot be converted.
wxString ImportedFromText(const tVideoLabels& labels, const wxString& source)
{
    return FormatChecked(labels.m_ImportedFrom, BuiltinLangString(kTextImportedFrom), source);
}

std::mutex g_scanRunnerMutex;
VideoScanRunner g_scanRunner;

VideoScanRunner CurrentScanRunner()
{
    // A copy is handed out, so the runner is later called without the lock held and may itself be
    // replaced meanwhile.
    std::lock_guard lock(g_scanRunnerMutex);
    return g_scanRunner;
}

// The file's creation time as the acquisition date; now when the file cannot be looked at.
std::int64_t AcquisitionDate(const wxString& path)
{
    const std::optional<std::int64_t> created = platform::GetFileCreationTime(path);
    const std::time_t t = created ? static_cast<std::time_t>(*created) : std::time(nullptr);
    std::tm tm{};
    // tm_year counts from 1900, so an earlier date is treated like one that cannot be converted
    // and gives 0, which BuildInfosHtml takes as no date.
    if (!localtime_r(&t, &tm) || tm.tm_year < 0)
        return 0;
    return static_cast<std::int64_t>(t);
}

// A protocol of -1 matches any protocol, but any arena is -2, because -1 is an arena of its own
// beside the secondary ones numbered from 0 (see GetFreeArenasText).
bool Matches(const tSourceArenaTest& use, int idProtocol, int idArena)
{
    return (idProtocol == -1 || use.m_IdProtocol == idProtocol) &&
           (idArena == -2 || use.m_IdArena == idArena);
}

} // namespace

tVideoLabels LoadVideoLabels()
{
    static std::mutex mutex;
    static tVideoLabels labels;
    static wxString loadedFor;
    const CAppLanguage& language = AppCore().m_Language;
    // The key joins the language and its database path, so a change of either makes the labels
    // load again.
    const wxString key =
        wxString::Format("%u|", unsigned(language.GetInterfaceLanguage())) + language.GetDatabasePath();
    std::lock_guard lock(mutex);
    // The test for an empty label repeats the loading at the next call when the text could not be
    // had the first time.
    if (loadedFor != key || labels.m_Video.empty())
    {
        labels.m_NoSize = LangString(kTextNoSize);
        labels.m_RecordedOn = LangString(kTextRecordedOn);
        labels.m_RecordedVideo = LangString(kTextRecordedVideo);
        labels.m_ImportedFrom = LangString(kTextImportedFrom);
        labels.m_Video = LangString(kTextVideo);
        loadedFor = key;
    }
    // Returned by value while the lock is held, so a later reload cannot change the labels a
    // caller is using.
    return labels;
}

VideoScanRunner SetVideoScanRunner(VideoScanRunner runner)
{
    std::lock_guard lock(g_scanRunnerMutex);
    // After the swap the parameter holds the former runner, which is returned so that the caller
    // can put it back.
    std::swap(g_scanRunner, runner);
    return runner;
}

// Copies field by field, so a new member has to be added here by hand. m_pWorkerEngine is left out
// on purpose of its lifetime: it points to an engine local to one call of InitFromFile.
void CVideoFile::CopyFields(const CVideoFile& other)
{
    m_nRecordingTestId = other.m_nRecordingTestId;
    m_FrameTimes = other.m_FrameTimes;
    m_nTimingStamp = other.m_nTimingStamp;
    m_nCaptureApi = other.m_nCaptureApi;
    m_nFirstFrame = other.m_nFirstFrame;
    m_nLastFrame = other.m_nLastFrame;
    m_nTimeBase = other.m_nTimeBase;
    m_Id = other.m_Id;
    m_Name = other.m_Name;
    m_Notes = other.m_Notes;
    m_File = other.m_File;
    m_IdProtocol = other.m_IdProtocol;
    m_Status = other.m_Status;
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_DateAcq = other.m_DateAcq;
    m_NbFrames = other.m_NbFrames;
    m_Duration = other.m_Duration;
    m_nPart = other.m_nPart;
    m_Uses = other.m_Uses;
}

// Leaves m_FrameTimes and m_nRecordingTestId as they are; a caller that wants the times gone frees
// them itself, as InitFromFile does.
void CVideoFile::Reset(std::uint16_t status)
{
    m_nTimingStamp = 0;
    m_nCaptureApi = 0;
    m_nFirstFrame = -1;
    m_nLastFrame = -1;
    m_nTimeBase = -1;
    m_Id = -1;
    m_Name.clear();
    m_Notes.clear();
    m_File.clear();
    m_IdProtocol = -1;
    m_Status = status;
    m_Width = 0;
    m_Height = 0;
    m_DateAcq = 0;
    m_NbFrames = 0;
    m_Duration = 0;
    m_nPart = 0;
    m_Uses.clear();
}

// The frame times, timing stamp, reader, first and last frame and time base are not compared, so
// two records that differ only in these are equal.
bool CVideoFile::operator==(const CVideoFile& other) const
{
    return m_Id == other.m_Id && m_Name == other.m_Name && m_Notes == other.m_Notes &&
           m_File == other.m_File && m_IdProtocol == other.m_IdProtocol && m_Status == other.m_Status &&
           m_Width == other.m_Width && m_Height == other.m_Height && m_DateAcq == other.m_DateAcq &&
           m_NbFrames == other.m_NbFrames && m_Duration == other.m_Duration && m_nPart == other.m_nPart &&
           m_nRecordingTestId == other.m_nRecordingTestId && m_Uses == other.m_Uses;
}

void CVideoFile::SetSourceArenaTest(const tSourceArenaTest& use)
{
    // An arena has one test per video: an earlier use of the same protocol and arena is replaced,
    // not joined.
    std::erase_if(m_Uses, [&](const tSourceArenaTest& u)
                  { return u.m_IdProtocol == use.m_IdProtocol && u.m_IdArena == use.m_IdArena; });
    // Finds the first use that sorts after the new one. With (1,-1), (1,1) and (2,-1) in the list,
    // (1,0) goes before (1,1); without a later one it goes to the end.
    const auto at =
        std::find_if(m_Uses.begin(), m_Uses.end(),
                     [&](const tSourceArenaTest& u)
                     {
                         return u.m_IdProtocol > use.m_IdProtocol ||
                                (u.m_IdProtocol == use.m_IdProtocol && u.m_IdArena > use.m_IdArena);
                     });
    m_Uses.insert(at, use);
}

// Takes out the first use with this test id; the order of the rest is kept, and an unknown id
// changes nothing.
void CVideoFile::RemoveTest(int idTest)
{
    const auto it = std::find_if(m_Uses.begin(), m_Uses.end(),
                                 [idTest](const tSourceArenaTest& u) { return u.m_IdTest == idTest; });
    if (it != m_Uses.end())
        m_Uses.erase(it);
}

// Here only the arena has a wildcard, -2; the protocol is compared as it is, unlike in Matches.
bool CVideoFile::IsArenaUsed(int idProtocol, int idArena) const
{
    return std::any_of(m_Uses.begin(), m_Uses.end(),
                       [&](const tSourceArenaTest& u)
                       { return u.m_IdProtocol == idProtocol && (idArena == -2 || u.m_IdArena == idArena); });
}

int CVideoFile::CountTestsForArena(int idProtocol, int idArena) const
{
    return static_cast<int>(std::count_if(
        m_Uses.begin(), m_Uses.end(),
        [&](const tSourceArenaTest& u) { return u.m_IdProtocol == idProtocol && u.m_IdArena == idArena; }));
}

int CVideoFile::FindTestForArena(int idProtocol, int idArena) const
{
    for (const tSourceArenaTest& u : m_Uses)
    {
        if (u.m_IdProtocol == idProtocol && u.m_IdArena == idArena)
            return u.m_IdTest;
    }
    return -1;
}

wxString CVideoFile::GetTestIdList(int idProtocol, int idArena) const
{
    wxString list;
    for (const tSourceArenaTest& u : m_Uses)
    {
        if (Matches(u, idProtocol, idArena))
            list += wxString::Format(",%d", u.m_IdTest);
    }
    // The list has a comma at both ends, as in ",4,14,", so a search for ",4," cannot hit 14.
    // Without a match it stays empty.
    if (!list.empty())
        list += ",";
    return list;
}

wxString CVideoFile::GetTestTitles(int idProtocol, int idArena, const VideoTestLookup& tests) const
{
    wxString titles;
    // A flag is used instead of testing titles for empty, because a first test with an empty title
    // must still take its own line.
    bool first = true;
    for (const tSourceArenaTest& u : m_Uses)
    {
        if (!Matches(u, idProtocol, idArena) || !tests)
            continue;
        const std::optional<tVideoTestInfo> test = tests(u.m_IdTest);
        if (!test)
            continue;
        if (!first)
            titles += "\n";
        titles += test->m_Title;
        first = false;
    }
    return titles;
}

wxString CVideoFile::GetFreeArenasText(const std::vector<tVideoProtocol>& protocols, int& count) const
{
    count = 0;
    wxString text;
    for (const tVideoProtocol& p : protocols)
    {
        // A video of unknown size fits every protocol.
        const bool fits =
            m_Width == 0 || m_Height == 0 || p.m_bAnySize || (m_Width == p.m_Width && m_Height == p.m_Height);
        if (!fits)
            continue;
        // Counts the protocols that fit, even those with no free arena. A protocol 3 with two
        // secondary arenas, of which 0 is used, adds 1 here and gives the text "|3;-1|3;1|".
        ++count;
        if (!IsArenaUsed(p.m_Id, -1))
            text += wxString::Format("|%d;%d", p.m_Id, -1);
        for (int arena = 0; arena < p.m_nSecondaryArenas; ++arena)
        {
            if (!IsArenaUsed(p.m_Id, arena))
                text += wxString::Format("|%d;%d", p.m_Id, arena);
        }
    }
    if (!text.empty())
        text += "|";
    return text;
}

bool CVideoFile::InitFromFile(const wxString& path, bool withProgress)
{
    Reset(0);
    // A record used again must not keep the times of the video it held before.
    m_FrameTimes.Free();
    m_File = path;
    // A failure may come after the scan has filled the times, so everything is cleared again.
    // Reset also empties m_File, which is set anew so that the record still names the file that
    // was tried.
    const auto fail = [this, &path]
    {
        Reset(0);
        m_FrameTimes.Free();
        m_File = path;
        return false;
    };
    if (path.empty() || !wxFileName::FileExists(path))
        return fail();
    CVideoEngine engine;
    // At least two frames are needed; a source with a single frame or an empty range is refused.
    if (engine.OpenVideoFile(&path) != kOpenDone ||
        engine.Source().GetFirstFrame() > engine.Source().GetLastFrame() ||
        engine.Source().GetLastFrame() - engine.Source().GetFirstFrame() + 1 <= 1)
        return fail();
    if (engine.Source().GetTimeBase() == kTimeBaseFrameTimes)
    {
        // The scan reads to the end of the file and corrects the last frame with what it read.
        const auto scan = [this, &engine] { engine.Source().BuildFrameTimestamps(nullptr, &m_FrameTimes); };
        // Without the wish for progress, or with no runner set, the scan runs directly in this
        // call.
        const VideoScanRunner runner = withProgress ? CurrentScanRunner() : VideoScanRunner();
        if (runner)
        {
            // The engine is a local variable, so the runner has to finish the scan before it
            // returns; the pointer is valid only during that call.
            m_pWorkerEngine = &engine;
            runner(*this);
            m_pWorkerEngine = nullptr;
        }
        else
            scan();
        // The frame count is tested a second time because the scan may have lowered the last
        // frame.
        if (m_FrameTimes.GetCount() == 0 ||
            engine.Source().GetLastFrame() - engine.Source().GetFirstFrame() + 1 <= 1)
        {
            engine.CloseSource(true);
            return fail();
        }
        // The engine must hold the scanned times before the first time and the duration are read
        // from it below.
        engine.Source().Times().Copy(m_FrameTimes);
    }
    const int frames = engine.Source().GetLastFrame() - engine.Source().GetFirstFrame() + 1;
    m_NbFrames = frames;
    const int first = engine.Source().Times().GetCount() > 0 ? engine.Source().Times()[0] : 0;
    // The time of the last frame less that of the first: a first frame at 40 ms and a last at
    // 10040 ms give 10000. The sum is done in 64 bits, and a result that is not positive or does
    // not fit an int is stored as 0, meaning unknown.
    const std::int64_t duration = std::int64_t(engine.Source().FrameToMs(frames - 1)) - first;
    m_Duration = duration > 0 && duration <= INT_MAX ? static_cast<int>(duration) : 0;
    m_Width = engine.Source().GetWidth();
    m_Height = engine.Source().GetHeight();
    m_nCaptureApi = engine.Source().GetReaderApi();
    m_nFirstFrame = engine.Source().GetFirstFrame();
    m_nLastFrame = engine.Source().GetLastFrame();
    m_nTimeBase = engine.Source().GetTimeBase();
    // A stamp other than 0 marks the timing fields as filled; GetTimingInfosText gives no details
    // for 0.
    m_nTimingStamp = platform::GetProgramVersionNumber();
    engine.CloseSource(true);
    m_DateAcq = AcquisitionDate(path);
    return true;
}

wxString CVideoFile::GetFilePath(bool forceStored, bool relative, const wxString& folder) const
{
    wxString path;
    // For a stored copy, m_File is the place it was imported from, so it is passed over unless
    // forceStored asks for it, as the "imported from" texts do.
    if (!m_File.empty() && (!(m_Status & kStoredCopy) || forceStored))
        path = m_File;
    else if (m_Id == -1)
    {
        if (const CExperimentFileHost* host = GetExperimentFileHost())
            path = host->GetTempRecordingPath();
    }
    else if (m_Id >= 0)
    {
        // The folder is put before the name as it is, so a caller's folder must end with a
        // separator, as SideFolder does.
        const wxString base = folder.empty() ? SideFolder() : folder;
        // Id 12 with part 2 gives "Test_12_2.mvf", with part 0 "Test_12.mvf", and without the
        // kTestVideo flag "Video_12.mvf". Changing a pattern would lose touch with files already
        // stored.
        if ((m_Status & kTestVideo) && m_nPart > 0)
            path = wxString::Format("%sTest_%d_%d.%s", base, m_Id, m_nPart, kStoredVideoExtension);
        else if (m_Status & kTestVideo)
            path = wxString::Format("%sTest_%d.%s", base, m_Id, kStoredVideoExtension);
        else
            path = wxString::Format("%sVideo_%d.%s", base, m_Id, kStoredVideoExtension);
    }
    if (relative)
    {
        const wxString experiment = ExperimentPath();
        const size_t sep = LastSeparator(experiment);
        if (sep != wxString::npos && sep > 0)
        {
            // The separator is kept in the prefix, so "/data/exp/" does not match a path in
            // "/data/exp2/". A path outside the experiment's folder is returned in full.
            const wxString experimentFolder = experiment.Left(sep + 1);
            if (path.StartsWith(experimentFolder))
                path.Remove(0, experimentFolder.length());
        }
    }
    return path;
}

bool CVideoFile::FileExists() const
{
    const wxString path = GetFilePath();
    return !path.empty() && wxFileName::FileExists(path);
}

bool CVideoFile::HasStoredCopy() const
{
    return (m_Status & kStoredCopy) && FileExists();
}

wxString CVideoFile::FormatFileColumn() const
{
    // A recorded test video without a file name stores its part number in the file column instead,
    // for example "[[2]]"; ParseFileColumn reads it back.
    if (m_File.empty() && (m_Status & kRecorded) && (m_Status & kTestVideo) && m_nPart >= 1)
        return wxString::Format("[[%d]]", m_nPart);
    return m_File;
}

void CVideoFile::ParseFileColumn(const wxString& text)
{
    m_nPart = 0;
    // In "[[3]]" the two brackets at each end are cut off and 3 is left. A part that is no number,
    // or does not fit an int, leaves 0, and the file name is empty in either case.
    if (text.length() >= 4 && text.StartsWith("[[") && text.EndsWith("]]"))
    {
        m_File.clear();
        long part = 0;
        if (text.Mid(2, text.length() - 4).ToLong(&part) && part >= INT_MIN && part <= INT_MAX)
            m_nPart = static_cast<int>(part);
        return;
    }
    m_File = text;
}

wxString CVideoFile::FormatInfos() const
{
    // ParseInfos reads the six values in this same order and skips the leading 0.
    return wxString::Format("%d|%d|%d|%d|%d|%d", 0, m_nCaptureApi, m_nTimingStamp, m_nFirstFrame,
                            m_nLastFrame, m_nTimeBase);
}

void CVideoFile::ParseInfos(const wxString& text)
{
    const auto clear = [this]
    {
        m_nTimingStamp = 0;
        m_nCaptureApi = 0;
        m_nFirstFrame = -1;
        m_nLastFrame = -1;
        m_nTimeBase = -1;
    };
    clear();
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    if (trimmed.empty())
        return;
    CStringTokenizer t(trimmed, "|");
    bool end = false;
    // The first value is read only to step over it.
    t.NextInt(end);
    const int api = t.NextInt(end);
    const int stamp = t.NextInt(end);
    const int first = t.NextInt(end);
    const int last = t.NextInt(end);
    const int timeBase = t.NextInt(end);
    // The fields are set only after all six values have been read, so a text that ends early
    // leaves the cleared values and not a mixture.
    if (end)
        return;
    m_nCaptureApi = api;
    m_nTimingStamp = stamp;
    m_nFirstFrame = first;
    m_nLastFrame = last;
    // A time base outside 0 to 2 becomes -1, which GetTimingInfosText shows as "Unknown".
    m_nTimeBase = timeBase >= 0 && timeBase <= 2 ? timeBase : -1;
}

wxString CVideoFile::GetDisplayName() const
{
    if (!m_Name.empty())
        return m_Name;
    if (!IsRecording() && !m_File.empty())
    {
        // "C:\clips\mouse.1.avi" gives "mouse.1": the folder goes first, then the text from the
        // last dot, so a dot in a folder name cannot cut the name.
        const size_t sep = LastSeparator(m_File);
        wxString name = sep == wxString::npos ? m_File : m_File.Mid(sep + 1);
        // A path without separator is taken whole.
        if (sep != wxString::npos)
        {
            const size_t dot = name.rfind('.');
            if (dot != wxString::npos)
                name.Truncate(dot);
        }
        return name;
    }
    const tVideoLabels labels = LoadVideoLabels();
    if (m_Id >= 0)
        return wxString::Format("%s %d", labels.m_Video, m_Id);
    // Not stored yet: the id the next stored video will get.
    int next = -1;
    SQLite::Database db;
    // If the database cannot be opened, next keeps its -1.
    if (OpenExperimentDb(db, nullptr, true, false, false))
        next = ReadNextRowId(db, "Videos");
    return wxString::Format("%s %d", labels.m_Video, next);
}

wxString CVideoFile::GetSizeText() const
{
    if (m_Width > 0 && m_Height > 0)
        return wxString::Format("%d * %d", m_Width, m_Height);
    return LoadVideoLabels().m_NoSize;
}

wxString CVideoFile::GetSourceText() const
{
    const tVideoLabels labels = LoadVideoLabels();
    // Recorded is tested before the stored copy here; GetOriginText tests the stored copy first,
    // so the two can describe the same video differently.
    if (m_Status & kRecorded)
        return labels.m_RecordedVideo;
    if (HasStoredCopy())
        return ImportedFromText(labels, GetFilePath(true));
    return GetFilePath(false, true);
}

wxString CVideoFile::GetOriginText(bool quotePath) const
{
    const tVideoLabels labels = LoadVideoLabels();
    if (HasStoredCopy())
        return ImportedFromText(labels, GetFilePath(true));
    if (IsRecording())
        return FormatChecked(labels.m_RecordedOn, BuiltinLangString(kTextRecordedOn),
                             FormatDateTime(m_DateAcq, true));
    // The path goes in unescaped; BuildInfosHtml escapes the whole text before it is used as HTML.
    return wxString::Format(quotePath ? "'%s'" : "%s", GetFilePath());
}

wxString CVideoFile::GetTimingInfosText() const
{
    if (m_nTimingStamp == 0)
        return "Unknown";
    wxString text;
    switch (m_nCaptureApi)
    {
    case kApiDShow:
        text = "DSHOW";
        break;
    case kApiMsmf:
        text = "MSMF";
        break;
    case kApiFfmpeg:
        text = "FFMPEG";
        break;
    default:
        text = "Unknown";
    }
    text += ", ";
    switch (m_nTimeBase)
    {
    case 0:
        text += "Morv";
        break;
    case 1:
        text += "Fps";
        break;
    case 2:
        text += "mSec";
        break;
    default:
        text += "Unknown";
    }
    text += ", ";
    if (m_FrameTimes.GetCount() > 0)
        text += wxString::Format("%d pts, ", m_FrameTimes.GetCount());
    // The text keeps a trailing comma and space, for example "FFMPEG, mSec, 250 pts, 0 -> 249, ".
    text += wxString::Format("%d -> %d, ", m_nFirstFrame, m_nLastFrame);
    return text;
}

wxString CVideoFile::BuildInfosHtml(int options, int idProtocol, int idArena,
                                    const VideoTestLookup& tests) const
{
    // A recorded video without a date, or one with neither a recording nor a file, has nothing to
    // show, whatever the options.
    if (((m_Status & kRecorded) && m_DateAcq == 0) || (!IsRecording() && m_File.empty()))
        return wxString();
    wxString html;
    if (options & kHtmlOrigin)
    {
        html += EscapeHtmlText(GetOriginText(true));
        if (!FileExists())
            html += "  " + FormatLang(kTextNotFound, kBmpNotFound);
        html += kBreak;
    }
    if (options & kHtmlFrames)
    {
        html += kBreak;
        if (m_NbFrames > 0)
        {
            const wxString duration = AppCore().m_Settings.FormatDuration(GetDurationSeconds(), true);
            // n frames span n - 1 intervals: 251 frames over 10000 ms give 250 * 1000 / 10000 = 25
            // frames per second. An unknown duration gives 0 instead of a division by zero.
            const double rate = m_Duration != 0 ? (m_NbFrames - 1) * 1000.0 / m_Duration : 0.0;
            const wxString format = LangString(kTextDuration);
            // Texts without the frame rate take the other three values.
            if (langfmt::Matches<wxString, wxString, int, double>(format))
                html += wxString::Format(format, duration, wxString(), m_NbFrames, rate);
            else
                html += FormatLang(kTextDuration, duration, wxString(), m_NbFrames);
            html += kBreak;
            html += kBreak;
        }
        // The label ends with its own colon.
        html += LangString(kTextImageSize) + GetSizeText();
        html += kBreak;
    }
    if (options & kHtmlTestsHeading)
    {
        html += kBreak;
        const wxString heading = LangString(kTextTestsHeading);
        if (options & kHtmlHeadingLink)
            html += wxString::Format("<b>%s</b>   <a msg=\"%d\"><bmp idres=%d></a><br><br>", heading,
                                     kLinkTests, kBmpHeadingLink);
        else if (options & kHtmlHeadingLinkAlt)
            html += wxString::Format("<b>%s</b>   <a msg=\"%d\"><bmp idres=%d></a><br><br>", heading,
                                     kLinkTests, kBmpHeadingLinkAlt);
        else
            html += wxString::Format("<b>%s</b><br><br>", heading);
    }
    if (options & kHtmlTests)
    {
        // Works on a copy, so that the test of a pending recording, which has no use yet, can be
        // listed without entering m_Uses.
        std::vector<tSourceArenaTest> uses = m_Uses;
        if (uses.empty() && (m_Status & kPendingRecording) && m_nRecordingTestId >= 0)
            uses.push_back({-1, -1, m_nRecordingTestId});
        bool shown = false;
        for (std::size_t k = 0; k < uses.size(); ++k)
        {
            const std::optional<tVideoTestInfo> test = tests ? tests(uses[k].m_IdTest) : std::nullopt;
            if (!test)
                continue;
            // Compares the protocol and arena of the test that was looked up, not those of the
            // use, because the entry added for a pending recording holds -1 for both. A negative
            // idProtocol lets all tests through, whatever the arena.
            if (idProtocol >= 0 &&
                (test->m_IdProtocol != idProtocol || (idArena != -2 && test->m_IdArena != idArena)))
                continue;
            // Set before the title is tested, so a matching test without a title adds no line but
            // still counts as found.
            shown = true;
            if (test->m_Title.empty())
                continue;
            wxString line;
            if (options & kHtmlStatusIcons)
            {
                // Image 3 serves pending tests and acquired ones whose file is there; an acquired
                // test whose file is missing gets 4.
                int index = 3;
                switch (test->m_Status)
                {
                case TestStatus::Pending:
                    break;
                case TestStatus::Acquired:
                    index = FileExists() ? 3 : 4;
                    break;
                case TestStatus::Analysed:
                    index = 5;
                    break;
                case TestStatus::Excluded:
                    index = 9;
                    break;
                }
                line += wxString::Format("<ilst idres=%d cx=16 cy=15 index=%d>  ", kImageListStatus, index);
            }
            const wxString title = EscapeHtmlText(test->m_Title);
            const wxString arena = EscapeHtmlText(test->m_ArenaName);
            if (options & kHtmlShortLines)
                line += FormatLang(kTextTestLineShort, title, arena);
            else
                line += FormatLang(kTextTestLine, title, arena, EscapeHtmlText(test->m_ProtocolName));
            // The link number comes from the place in uses, not from the lines shown: if the first
            // use is skipped, the next one still links to 501, so the number leads back to its
            // use.
            const int k32 = static_cast<int>(k);
            if (options & kHtmlTestLinks)
                line = wxString::Format("%s  <a msg=\"%d\"><bmp idres=%d></a>", line, kLinkTestBase + k32,
                                        kBmpTestLink);
            else if (options & kHtmlTestLinksAlt)
                line = wxString::Format("%s  <a msg=\"%d\"><bmp idres=%d></a>", line, kLinkTestAltBase + k32,
                                        kBmpTestLinkAlt);
            html += line;
            html += kBreak;
        }
        // When no test matches, one break stands in place of the list.
        if (!shown)
            html += kBreak;
    }
    return html;
}
