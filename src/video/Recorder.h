#pragma once

// The writing side of an engine's camera recordings: the writer on a temporary file of its own,
// the frame times beside it, the recording it leaves to be taken, and the writer's choice of codec.
// Its settings are the owner's, set while no recording is written; the recording thread alone
// writes, and Take and GetFramesWritten are safe from any thread.

#include "db/FrameTimeTable.h"
#include "detect/TestTrack.h"
#include "video/FlowRunner.h"
#include "video/Recording.h"
#include "video/VideoSource.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <wx/string.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

// What the recording thread asks of the engine it runs in: the camera frames the capture thread
// queues, the owner's request and switches, the flow's run on the frames, and the display and
// owner it tells. Called on the recording thread alone.
class IRecordingHost
{
public:
    virtual ~IRecordingHost() = default;
    // Its size, its frame counter (the frame written next) and the table of the times written.
    virtual CVideoSource& Source() = 0;
    virtual bool StopAsked() = 0;
    // The capture thread still runs, or left frames in the queue.
    virtual bool CaptureLasts() = 0;
    // True when the capture thread signalled a frame within ms, or one is queued.
    virtual bool WaitFrames(int ms) = 0;
    virtual bool PopFrame(cv::Mat& frame, double& rate, double& ms, int& dropped) = 0;
    virtual bool IsAnalysing() = 0;
    virtual bool IsRequested() = 0;
    // The request withdrawn: the writer would not open, or the flow ended before recording.
    virtual void DropRequest() = 0;
    virtual bool IsUntimed() = 0;
    virtual bool HasFlow() = 0;
    // A new run of the flow: for a live analysis (tracking state reset), or for a recording the
    // flow starts and stops.
    virtual void BeginFlowRun(bool analysis) = 0;
    // The flow on a frame of a recording it drives; what it says of tracking is not kept.
    virtual tFlowStep RunFlow(const cv::Mat& frame, int frameNumber, int ms) = 0;
    // One frame of a live analysis, written as the counter's frame at ms of the recording.
    virtual tFlowStep AnalyseFrame(const cv::Mat& frame, std::uint32_t ms, int dropped, double rate,
                                   const wxString& caption, bool show) = 0;
    virtual void ShowFrame(const cv::Mat& frame, const tMyPoint& sample, int dropped, const wxString& caption,
                           double rate, int level) = 0;
    virtual void ResetSnapshot() = 0;
    virtual void CameraLost() = 0;
    virtual void RecordingFailed() = 0;
    virtual void RecordingEnded(bool withFile) = 0;
    virtual void AnalysisEnded() = 0;
    virtual void PostState() = 0;
    // The thread's last act: the request and switches back for the next one, the state posted.
    virtual void ThreadEnded() = 0;
};

class CRecorder
{
public:
    CRecorder() = default;
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;

    // The folder a recording is written into (the experiment's side folder), with its separator.
    const wxString& GetFolder() const { return m_strFolder; }
    void SetFolder(const wxString& folder) { m_strFolder = folder; }
    // The protocol's timing of the next recording; the recording thread copies it as it starts and
    // as a request begins.
    const tRecordTiming& GetTiming() const { return m_timing; }
    void SetTiming(const tRecordTiming& timing) { m_timing = timing; }

    // The owner's request of a recording, raised last once the timing is set; untimed: the owner's own
    // start and stop, without the protocol's delay, duration or flow.
    bool IsRequested() const { return m_bRequested; }
    void SetRequested(bool requested) { m_bRequested = requested; }
    bool IsUntimed() const { return m_bUntimed; }
    void SetUntimed(bool untimed) { m_bUntimed = untimed; }

    // Chooses the codec once: MPEG-4 Part 2, else uncompressed.
    void ProbeWriterBackend();
    int GetFourcc() const { return m_bWriterMp4 ? kRecordFourccMpeg4 : kRecordFourccRaw; }
    // The writer's back end (0: not chosen yet) and whether it writes MPEG-4.
    int GetWriterApi() const { return m_nWriterApi; }
    bool IsWriterMp4() const { return m_bWriterMp4; }
    void SetWriter(int api, bool mp4)
    {
        m_nWriterApi = api;
        m_bWriterMp4 = mp4;
    }

    // Opens the writer at that rate (0 or less: 25) and size; times is emptied and receives the
    // time of each frame written until Close. False when the file does not open.
    bool Open(double rate, cv::Size size, CFrameTimeTable& times);
    bool IsWriting() const { return m_writer.isOpened(); }
    // The frame at ms of the recording, its time in the table and the side file.
    void Write(const cv::Mat& frame, std::uint32_t ms);
    // Closes the files and leaves the recording, of that frame size, to be taken.
    void Close(cv::Size size);
    // The recording left, taken once; false when there is none.
    bool Take(tRecording& out);

    // The recording thread: the camera's frames shown, written while a recording is asked for (after
    // its delay, up to its duration, or as the flow starts and stops it) or analysed live, until a
    // stop, the capture's end, the camera lost while writing or the recording's end. timing: the
    // owner's, copied as the thread was started.
    void RunThread(IRecordingHost& host, tRecordTiming timing);

    // Frames written to the recording under way (or the last one).
    int GetFramesWritten() const { return m_nFramesWritten; }
    void ResetFramesWritten() { m_nFramesWritten = 0; }
    // The recording thread's start: no frame written yet, and the side file's flushes timed from now.
    void Begin()
    {
        m_nFramesWritten = 0;
        m_lastFlush = std::chrono::steady_clock::now();
    }

private:
    wxString m_strFolder;
    tRecordTiming m_timing;
    std::atomic<bool> m_bRequested{false};
    std::atomic<bool> m_bUntimed{true};
    int m_nWriterApi = 0;
    bool m_bWriterMp4 = true;

    cv::VideoWriter m_writer;
    // The table Open was given, until Close.
    CFrameTimeTable* m_pTimes = nullptr;
    // The recording being written.
    tRecording m_recording;
    int m_nTimesFd = -1;
    std::chrono::steady_clock::time_point m_lastFlush;
    std::atomic<int> m_nFramesWritten{0};

    std::mutex m_recordedMutex;
    // Guarded by m_recordedMutex: the finished recording, until taken.
    tRecording m_recorded;
};
