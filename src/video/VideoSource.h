#pragma once

// What an engine reads: a video file with its time base, frame range and seeks, a still image, or a
// camera, and the current frame they give. The engine opens, closes and seeks it on the
// user-interface thread with its threads stopped; a running thread is then its only user.

#include "db/FrameTimeTable.h"
#include "detect/InfosAnalyse.h"
#include "platform/FileCapture.h"
#include "video/CameraSession.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <cstdint>
#include <functional>

// Results of OpenVideoFile.
enum : int
{
    kOpenDone = 0,
    kOpenFailed = 1,
    kOpenNoFile = 2,
};

// Results of the seeks.
enum : int
{
    kSeekDone = 0,
    kSeekClosed = 1,
    kSeekException = 3,
};

// What an open takes from the record of the video being opened.
struct tVideoOpenInfo
{
    // Negative: not stored yet (a recording to keep or discard).
    int m_nId = -1;
    // The frame times stored with the record, or a recording's own; not owned, may be null. A
    // recording's serve only when the file opened is the temporary recording.
    const CFrameTimeTable* m_pTimes = nullptr;
};

class CVideoSource
{
public:
    CVideoSource();
    CVideoSource(const CVideoSource&) = delete;
    CVideoSource& operator=(const CVideoSource&) = delete;

    // Heard after a seek landed on a frame of the file (not before the first): the engine runs its
    // detection there. always: whatever the engine's change switch says.
    void SetLandedHandler(std::function<void(bool always)> landed) { m_landed = std::move(landed); }

    bool IsOpened() const { return m_capFile.isOpened() || m_camera.IsOpened(); }
    bool IsFileOpen() const { return m_capFile.isOpened(); }
    bool IsCameraOpened() const { return m_camera.IsOpened(); }

    // The reader of the file itself, for the debug dialog's and the analysis' direct reads.
    platform::CFileCapture& Capture() { return m_capFile; }
    const platform::CFileCapture& Capture() const { return m_capFile; }
    CCameraSession& Camera() { return m_camera; }
    const CCameraSession& Camera() const { return m_camera; }

    // Opens the file's reader, finds its time base, first and last frames and size; the frame times
    // of video serve when it is stored or the temporary recording. kOpenDone, kOpenFailed once the
    // reader had opened (the engine then closes), or kReaderRefused, the file and times then cleared.
    static constexpr int kReaderRefused = -1;
    int OpenFile(const wxString& file, const tVideoOpenInfo* video);
    // 0 when the image was read into the current frame, 1 otherwise.
    int OpenImageFile(const wxString& path);
    // The reader, the file, its times and the camera released.
    void Close();
    // No frame: the current frame empty, and the position before the first.
    void ClearFrame();
    void ForgetSize() { m_nWidth = m_nHeight = 0; }
    void ForgetRange()
    {
        m_nFirstFrame = m_nLastFrame = 0;
        m_nOpenError = 0;
    }

    const wxString& GetFile() const { return m_strFile; }
    void ForgetFile() { m_strFile.clear(); }
    // The temporary recording, opened with the program's own time stamps; set by its keeper.
    const wxString& GetTempVideoPath() const { return m_strTempVideoPath; }
    void SetTempVideoPath(const wxString& path) { m_strTempVideoPath = path; }

    // 8-bit BGR: what the seeks, the reads and the runs leave, and what the detection takes.
    cv::Mat& Frame() { return m_frame; }
    const cv::Mat& Frame() const { return m_frame; }
    // Before writing a new frame into Frame(): a buffer another holds (the snapshot's large frame) is
    // let go rather than written into.
    void DetachFrame();
    // Index counted from the first frame, -1 before it.
    int GetCurrentFrame() const { return m_nCurFrame; }
    void SetCurrentFrame(int index) { m_nCurFrame = index; }
    // The reader's frame numbers of the file's first and last frames.
    int GetFirstFrame() const { return m_nFirstFrame; }
    void SetFirstFrame(int frame) { m_nFirstFrame = frame; }
    int GetFirstFrameMs() const { return m_nFirstFrameMs; }
    int GetLastFrame() const { return m_nLastFrame; }
    void SetLastFrame(int frame) { m_nLastFrame = frame; }
    int GetFrameCount() const;
    double GetFps() const { return m_dFps; }
    void SetFps(double fps) { m_dFps = fps; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetSize(int width, int height)
    {
        m_nWidth = width;
        m_nHeight = height;
    }
    // kTimeBaseOwn, kTimeBaseFixedRate or kTimeBaseFrameTimes.
    int GetTimeBase() const { return m_nTimeBase; }
    void SetTimeBase(int timeBase) { m_nTimeBase = timeBase; }
    // The time of each frame, when known; empty otherwise.
    CFrameTimeTable& Times() { return m_times; }
    const CFrameTimeTable& Times() const { return m_times; }
    // The reader's back end, and the codec it reads.
    int GetReaderApi() const { return m_nReaderApi; }
    void SetReaderApi(int api) { m_nReaderApi = api; }
    int GetFourcc() const { return m_nFourcc; }
    int GetMsmfFormat() const { return m_nMsmfFormat; }
    void SetMsmfFormat(int format) { m_nMsmfFormat = format; }
    // The back end the debug dialog chose for the next open (0: the usual one).
    int GetReaderApiChoice() const { return m_nReaderApiChoice; }
    void SetReaderApiChoice(int api) { m_nReaderApiChoice = api; }
    // The text of the last reader or detection error.
    const wxString& GetLastError() const { return m_strLastError; }
    void SetLastError(const wxString& error) { m_strLastError = error; }
    void ClearLastError() { m_strLastError.clear(); }
    int GetExtraFrames() const { return m_nExtraFrames; }
    void SetExtraFrames(int frames) { m_nExtraFrames = frames; }
    // Why the last camera open failed: kCameraNotFound or kCameraRefusedSize; 0 otherwise.
    int GetOpenError() const { return m_nOpenError; }
    void SetOpenError(int error) { m_nOpenError = error; }

    // Reads the whole file: the time of every frame, and the true last frame. Leaves the reader on the
    // frame that was current. progress, when given, hears the share read (0 to 100) now and then; a
    // false answer stops the scan with an empty table.
    void BuildFrameTimestamps(const std::function<bool(int percent)>* progress, CFrameTimeTable* table);
    // -1 = the current frame; 0 outside the file.
    int FrameToMs(int frame) const;
    // The time of the file's last frame.
    std::uint32_t GetDurationMs() const
    {
        return static_cast<std::uint32_t>(FrameToMs(m_nLastFrame - m_nFirstFrame));
    }
    // The rate the current frame is shown at: from the time between it and the frame before when the
    // table has both, else the file's.
    double GetShownFps() const;
    // On the first frame or before it; on the last or past it.
    bool IsAtFirst() const { return m_nCurFrame < 1; }
    bool IsAtLast() const { return m_nFirstFrame + m_nCurFrame >= m_nLastFrame; }
    // Counts the frame just read into the current frame as the next one and gives its time: false
    // when the run ends there (no frame, past the last, a time not after previousMs outside time
    // base 2, past the table).
    bool StepToNextFrame(bool haveFrame, std::uint32_t previousMs, std::uint32_t& ms);
    // One technical line on the open file: codec, reader, time base, table, rate, frames; empty
    // without a file.
    wxString GetSourceInfoText() const;

    // Navigation; index counted from the first frame, -1 before it.
    int Seek(int index);
    int NextFrame();
    int PreviousFrame();
    int SeekFrameDefault(int index);
    int SeekFrameByTimeTable(int index);
    // Diagnostics of the debug dialog.
    int SeekToMs(double ms, double& positionMs, int& frame);
    int ReadFrames(int count, bool skipDetection);
    // The frame of that index read into frame by the seek's own rule, from afar: where the
    // read-ahead goes back to VideoCapture. Only the reader is touched, so the read-ahead's thread
    // may call it while the reader is its own. False unless the reader stood exactly on it.
    bool ReadFrameAt(int index, cv::Mat& frame);
    // After a run that read the current frame, and shows it, through a reader of its own: the file's
    // reader is put right after that frame, as the short seeks expect, by the same seek from afar as
    // Seek's, but only once the reader is next used (platform::CFileCapture::Later), so that a file
    // closed or sought from afar next costs no decoding. Only the reader is touched.
    void PlaceReaderAfterCurrent();
    // The current frame allocated at the reader's size, BGR, unless it already is.
    void MakeFrameBuffer();

private:
    bool OpenReader(const wxString& path);
    // -1 when the reader cannot read a single frame.
    int FindLastFrame(int claimedLast);
    void DetectTimeBase(int& result);
    bool IsOwnTimeStampFile(const wxString& path) const;

    // Index of the frame the reader decodes next.
    int NextReaderIndex();
    void SetReaderNext(int index);
    int ReaderMs();
    int TableIndexNearMs(int ms) const;
    int SeekCommonStart(int index, int& target);
    // The reader's frame of index target grabbed, on from current (the frame it gave last) when that
    // is close before it, else from a few frames before; only the reader is touched. m_nLanded: the
    // frame grabbed last.
    struct tGrab
    {
        bool m_bOk = false;
        int m_nLanded = -1;
    };
    tGrab GrabByFrameNumber(int target, int current);
    tGrab GrabByTimeTable(int target, int current);
    // The seek by one of the two rules.
    int SeekFrame(int index, bool byTable);
    bool UsesTimeTableSeek() const;
    void ShowBlackFrame();
    void AfterSeek();
    void Landed(bool always)
    {
        if (m_landed)
            m_landed(always);
    }

    platform::CFileCapture m_capFile;
    // What the open measured of the file, or the camera's rate and size.
    int m_nTimeBase = kTimeBaseFixedRate;
    int m_nFirstFrame = 0;
    int m_nFirstFrameMs = 0;
    // The open camera; its capture thread is its only user while it runs.
    CCameraSession m_camera;
    int m_nLastFrame = 0;
    double m_dFps = 0.0;
    wxString m_strFile;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CFrameTimeTable m_times;
    // Where the seeks and the runs left it.
    int m_nCurFrame = 0;
    cv::Mat m_frame;
    // The file's first frame as its reader gave it, for the rewinds; none of larger frames.
    static constexpr size_t kFirstFrameKeptBytes = size_t(16) << 20;
    cv::Mat m_firstFrame;
    // The reader's back end and codec, and the back end chosen for the next open.
    int m_nReaderApi = -1;
    int m_nFourcc = 0;
    wxString m_strTempVideoPath;
    int m_nMsmfFormat = 0;
    int m_nReaderApiChoice = 0;
    std::function<void(bool)> m_landed;
    int m_nExtraFrames = 0;
    // Why the last open or run failed.
    int m_nOpenError = 0;
    wxString m_strLastError;
};
