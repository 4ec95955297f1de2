#pragma once

// One row of Videos: a video file used by the experiment's tests, recorded by the program or
// added from the disk, with its timing description, its per-frame times and the tests that use
// it. User-interface thread; a worker building the frame times works on its own copy.

#include "db/FrameTimeTable.h"
#include "experiment/TestStatus.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CVideoEngine;

// The labels of the video texts in the interface language, read again when the language changes.
// A copy for each caller: any thread may ask.
struct tVideoLabels
{
    wxString m_NoSize;
    wxString m_RecordedOn;
    wxString m_RecordedVideo;
    wxString m_ImportedFrom;
    wxString m_Video;
};
tVideoLabels LoadVideoLabels();

class CVideoFile;
// Runs the frame-time scan of a video record on a worker under the progress window and returns
// once it has ended: the record's m_pWorkerEngine, set meanwhile, fills its m_FrameTimes
// (CVideoEngine::BuildFrameTimestamps). The application installs one; without it a scan runs in
// the calling thread.
using VideoScanRunner = std::function<void(CVideoFile& video)>;
// Returns the previous runner.
VideoScanRunner SetVideoScanRunner(VideoScanRunner runner);

// One use of a video: -1 as arena is the protocol's main arena, n its secondary arena n.
struct tSourceArenaTest
{
    int m_IdProtocol = -1;
    int m_IdArena = -1;
    int m_IdTest = -1;
    bool operator==(const tSourceArenaTest&) const = default;
};

// What the video texts show of a test that uses the video.
struct tVideoTestInfo
{
    wxString m_Title;
    int m_IdProtocol = -1;
    int m_IdArena = -1;
    // Empty without protocol.
    wxString m_ProtocolName;
    wxString m_ArenaName;
    TestStatus m_Status = TestStatus::Pending;
};
// None when the experiment holds no such test.
using VideoTestLookup = std::function<std::optional<tVideoTestInfo>(int idTest)>;

// What the free-arena offer needs of a protocol.
struct tVideoProtocol
{
    int m_Id = -1;
    int m_Width = 0;
    int m_Height = 0;
    // The first Params flag: videos of any size are offered.
    bool m_bAnySize = false;
    int m_nSecondaryArenas = 0;
};

class CVideoFile
{
public:
    // Status flags.
    static constexpr std::uint16_t kRecorded = 1;
    // A copy in the side folder; File then holds the path it was copied from.
    static constexpr std::uint16_t kStoredCopy = 2;
    static constexpr std::uint16_t kTestVideo = 4;
    // A finished recording not stored yet.
    static constexpr std::uint16_t kPendingRecording = 8;

    // Capture back-ends and time bases of the timing fields.
    static constexpr int kApiDShow = 700;
    static constexpr int kApiMsmf = 1400;
    static constexpr int kApiFfmpeg = 1900;

    CVideoFile() { Reset(0); }
    // The worker engine is not copied: null in a copy, unchanged by an assignment.
    CVideoFile(const CVideoFile& other) { CopyFields(other); }
    CVideoFile& operator=(const CVideoFile& other)
    {
        if (this != &other)
            CopyFields(other);
        return *this;
    }

    // Every stored field to its default; the frame times, the recording test and the worker
    // engine stay.
    void Reset(std::uint16_t status);
    // The frame times and the worker engine are not compared.
    bool operator==(const CVideoFile& other) const;

    bool IsNotAcquired() const { return m_DateAcq == 0; }
    int GetDurationSeconds() const { return static_cast<int>((std::int64_t(m_Duration) + 500) / 1000); }

    // Uses: at most one per (protocol, arena), sorted by protocol, then arena.
    void SetSourceArenaTest(const tSourceArenaTest& use);
    void RemoveTest(int idTest);
    // Arena -2 matches any arena.
    bool IsArenaUsed(int idProtocol, int idArena) const;
    int CountTestsForArena(int idProtocol, int idArena) const;
    int FindTestForArena(int idProtocol, int idArena) const;
    // ",12,15," for the matching uses (protocol -1 and arena -2 match any); empty for none.
    wxString GetTestIdList(int idProtocol, int idArena) const;
    // Titles of the matching uses whose test exists, one a line.
    wxString GetTestTitles(int idProtocol, int idArena, const VideoTestLookup& tests) const;
    // "|%d;%d" for every arena of a protocol of the video's size that the video does not use yet,
    // closed with "|"; count receives the number of protocols of that size.
    wxString GetFreeArenasText(const std::vector<tVideoProtocol>& protocols, int& count) const;

    // Measures the file with an engine of its own: frames counted to the real end, duration, size
    // and timing as the engine reads them, the frame-time table for per-frame times (scanned
    // through the installed runner when progress is asked for), the file's creation time. False,
    // with the record reset to the path, for a missing or unreadable file, fewer than two frames
    // or per-frame times that cannot be read. Any thread when progress is not asked for.
    bool InitFromFile(const wxString& path, bool withProgress);

    // The stored path, or the computed one in the side folder of the open experiment (or in
    // folder when given); relative drops the experiment's folder.
    wxString GetFilePath(bool forceStored = false, bool relative = false,
                         const wxString& folder = wxString()) const;
    bool FileExists() const;
    bool HasStoredCopy() const;
    // The File column: the path, or "[[%d]]" with the part number of a recorded test video that
    // has no path.
    wxString FormatFileColumn() const;
    void ParseFileColumn(const wxString& text);
    // The Infos column: "0|back-end|stamp|first|last|time base".
    wxString FormatInfos() const;
    // A text that ends early gives no timing at all.
    void ParseInfos(const wxString& text);

    wxString GetDisplayName() const;
    wxString GetSizeText() const;
    wxString GetSourceText() const;
    wxString GetOriginText(bool quotePath) const;
    wxString GetTimingInfosText() const;

    // Option bits of BuildInfosHtml.
    static constexpr int kHtmlOrigin = 1;
    static constexpr int kHtmlFrames = 2;
    static constexpr int kHtmlTestsHeading = 4;
    static constexpr int kHtmlHeadingLink = 8;
    static constexpr int kHtmlHeadingLinkAlt = 16;
    static constexpr int kHtmlTests = 32;
    static constexpr int kHtmlTestLinks = 64;
    static constexpr int kHtmlShortLines = 128;
    static constexpr int kHtmlTestLinksAlt = 256;
    static constexpr int kHtmlStatusIcons = 512;
    // The video's description in the HTML subset; every name in it is escaped.
    wxString BuildInfosHtml(int options, int idProtocol, int idArena, const VideoTestLookup& tests) const;

    // The test a pending recording was made for.
    int m_nRecordingTestId = -1;
    // Set only while the frame times are built under a progress dialog; not owned.
    CVideoEngine* m_pWorkerEngine = nullptr;
    CFrameTimeTable m_FrameTimes;
    // The program's version when the timing was measured; 0 = no timing.
    int m_nTimingStamp = 0;
    int m_nCaptureApi = 0;
    int m_nFirstFrame = -1;
    int m_nLastFrame = -1;
    // 0 own time stamps, 1 fixed frame rate, 2 per-frame times in ms, -1 none.
    int m_nTimeBase = -1;
    int m_Id = -1;
    wxString m_Name;
    wxString m_Notes;
    wxString m_File;
    int m_IdProtocol = -1;
    std::uint16_t m_Status = 0;
    int m_Width = 0;
    int m_Height = 0;
    std::int64_t m_DateAcq = 0;
    int m_NbFrames = 0;
    // ms.
    int m_Duration = 0;
    // Sub-index of a multi-part test recording; 0 = none.
    int m_nPart = 0;
    std::vector<tSourceArenaTest> m_Uses;

private:
    void CopyFields(const CVideoFile& other);
    bool IsRecording() const { return (m_Status & (kRecorded | kPendingRecording)) != 0; }
};
