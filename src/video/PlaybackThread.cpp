// The playback/analysis thread and the per-frame analysis step it shares with the synchronous
// analysis of a video.

#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "core/DebugFile.h"
#include "core/Helpers.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr double kMaxShownFps = 25.0;
constexpr auto kStopTimeout = std::chrono::milliseconds(2000);
// Waits shorter than this are spun for frame-accurate pacing; longer ones sleep first.
constexpr double kSpinMs = 2.0;

int TickMs()
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One detection thread is faster than OpenCV's pool on frames this size, and the decoder runs
// beside it.
void UseOneImageThread()
{
    static std::once_flag once;
    std::call_once(once, [] { cv::setNumThreads(1); });
}

} // namespace

tPlaybackSpeed DerivePlaybackSpeed(int speed, bool faster, double fps)
{
    tPlaybackSpeed s;
    if (speed <= 1)
        return s;
    if (!faster)
    {
        s.m_nSlower = speed;
        return s;
    }
    s.m_nGrab = speed;
    if (fps < kMaxShownFps)
    {
        for (int k = 1; k < speed; ++k)
            if (static_cast<double>(speed) / k * fps <= kMaxShownFps)
            {
                s.m_nGrab = k;
                break;
            }
        if (s.m_nGrab < speed)
            s.m_dIntervalFactor = static_cast<double>(s.m_nGrab) / speed;
    }
    return s;
}

int CVideoEngine::PlaybackThreadEntry(CVideoEngine* engine)
{
    engine->PlaybackThreadProc();
    return 0;
}

void CVideoEngine::StartPlayback()
{
    StopThreads();
    // Cleared here and not by the thread, so a stop that comes before the thread runs still counts.
    m_bStopMain = false;
    m_bMainThreadDone = false;
    m_mainThread = std::thread(&CVideoEngine::PlaybackThreadEntry, this);
}

void CVideoEngine::StartPlaybackAtSpeed(int speed, bool faster)
{
    StopThreads();
    m_nSpeed = speed;
    m_bFaster = faster;
    StartPlayback();
}

bool CVideoEngine::StartAnalysis()
{
    m_nAnalysisMs = TickMs();
    m_snapshot.Reset();
    m_bStoppedByUser = false;
    if (m_pOwner != nullptr)
        m_pOwner->AnalysisStarting();
    m_bCameraAnalysis = m_source.Camera().GetIndex() >= 0;
    if (m_bCameraAnalysis)
    {
        m_recorder.ResetFramesWritten();
        m_bTracking = false;
        m_bAnalysing = true;
        return true;
    }
    if (m_bRunning)
    {
        SetPositionText(nullptr, 0.0);
        StopThreads();
    }
    GotoFrame(-1);
    m_bTracking = false;
    m_bAnalysing = true;
    StopThreads();
    m_nSpeed = 1;
    m_bFaster = true;
    StartPlayback();
    return true;
}

void CVideoEngine::StopThreads()
{
    const auto stop = [](std::thread& thread, std::atomic<bool>& flag, const std::atomic<bool>* done)
    {
        if (!thread.joinable())
            return;
        flag = true;
        if (done != nullptr)
        {
            const auto start = Clock::now();
            while (!*done && Clock::now() - start < kStopTimeout)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!*done)
                wxLogWarning("The video thread did not stop within %d ms; still waiting for it.",
                             static_cast<int>(kStopTimeout.count()));
        }
        thread.join();
    };
    stop(m_mainThread, m_bStopMain, &m_bMainThreadDone);
    stop(m_recordThread, m_bStopRecord, nullptr);
    m_queue.Clear();
}

void CVideoEngine::BeginAnalysisRun(tAnalysisRun& run)
{
    UseOneImageThread();
    run.m_nPreviousMs = 0;
    m_pass.m_bAnalysing = true;
    if (run.m_pFlow != nullptr)
        run.m_pFlow->InitForRun();
}

bool CVideoEngine::NumberAnalysisFrame(tAnalysisRun& run, bool haveFrame, int lost)
{
    // A new frame is in m_frame: the snapshot no longer holds the latest one.
    if (haveFrame)
    {
        run.m_bFrameTaken = false;
        m_source.SetCurrentFrame(m_source.GetCurrentFrame() + lost);
    }
    return m_source.StepToNextFrame(haveFrame, run.m_nPreviousMs, run.m_nMs);
}

bool CVideoEngine::PrepareSample(tAnalysisRun& run, tMyPoint& sample)
{
    run.m_bStored = m_snapshot.GetTrackPoint(m_source.GetCurrentFrame(), sample);
    if (!run.m_bStored)
    {
        sample.Reset();
        sample.NumFrame = m_source.GetCurrentFrame();
        sample.MilliSec = static_cast<int>(run.m_nMs);
    }
    return !(run.m_nPreviousMs != 0 && run.m_nPreviousMs == run.m_nMs);
}

tFlowStep CVideoEngine::DetectAndRunFlow(tAnalysisRun& run, const cv::Mat& frame)
{
    DetectInFrame(frame, run.m_processed, run.m_sample, run.m_blobs, run.m_bDetectHead);
    return RunFlowOnSample(run, run.m_sample, run.m_mark);
}

tFlowStep CVideoEngine::RunFlowOnSample(tAnalysisRun& run, const tMyPoint& sample, tSampleMark& mark)
{
    mark = {sample.NumFrame, sample.MilliSec, 0, -1};
    tFlowStep step;
    if (run.m_pFlow != nullptr)
    {
        run.m_commands.clear();
        if (run.m_pFlow->OnSample(sample, TrackMs(sample.MilliSec), run.m_commands))
            for (const tFlowCommand& command : run.m_commands)
            {
                if (command.m_nKind == kFlowStartTracking)
                {
                    mark[2] = 1;
                    mark[3] = command.m_nId;
                    m_bTracking = true;
                }
                else if (command.m_nKind == kFlowStopTracking)
                {
                    // A stop of the flow only ends tracking; the stop of the maximum duration ends
                    // the run, and its frame is tracked with reason 2.
                    const bool end = command.m_nId == kFlowMaxDurationId;
                    mark[2] = end ? 2 : 1;
                    mark[3] = command.m_nId;
                    if (end)
                        step.m_bEnd = true;
                    else
                        step.m_bStopTracking = true;
                }
                else if (command.m_nKind == kFlowStartRecording)
                    step.m_bStartRecording = true;
                else if (command.m_nKind == kFlowStopRecording)
                    step.m_bStopRecording = true;
            }
        run.m_commands.clear();
    }
    return step;
}

void CVideoEngine::EndFrameSource(tAnalysisRun& run)
{
    const int ahead = m_frameSource.Stop() + run.m_nDropped;
    m_bFastReaderUsed = m_frameSource.UsedFastReader();
    if (!m_frameSource.GetLastError().empty())
        m_source.SetLastError(m_frameSource.GetLastError());
    const bool shown = run.m_bFrameTaken;
    if (run.m_bFrameTaken)
    {
        // The last frame read was analysed: the snapshot holds it.
        CRecursiveLockGuard guard(m_snapshot.m_lock, INFINITE);
        m_snapshot.m_source.copyTo(m_source.Frame());
        run.m_bFrameTaken = false;
    }
    // Before the first frame (-1) too: a stop before any frame was analysed still leaves the
    // decoder ahead, and the rewind of the next analysis takes -1 for where it already stands.
    if (ahead == 0 || !m_source.Capture().isOpened() || m_source.GetCurrentFrame() < -1)
        return;
    // The frame is shown already: the reader is put back only once it is used again, most often
    // never (the file is closed or rewound next).
    if (shown && m_source.GetCurrentFrame() >= 0)
    {
        m_source.PlaceReaderAfterCurrent();
        return;
    }
    // The decoder ran ahead, or FFmpeg's reader left it behind: seek the current frame again from
    // afar so that the reader stands right after it, as the short seeks expect. Nothing is detected
    // meanwhile: either a thread runs (m_bRunning) or the change pass is held off.
    const bool process = m_bProcessOnChange;
    if (!m_bRunning)
        m_bProcessOnChange = false;
    const int current = m_source.GetCurrentFrame();
    m_source.SetCurrentFrame(-2);
    m_source.Seek(current);
    m_bProcessOnChange = process;
}

void CVideoEngine::StartFrameSource(bool convertOnTake)
{
    tFrameSourceFile file;
    file.m_pCapture = &m_source.Capture();
    if (m_bFastFrameReader && !m_source.GetFile().empty())
    {
        file.m_strPath = std::string(m_source.GetFile().utf8_str());
        file.m_readAt = [this](int index, cv::Mat& frame) { return m_source.ReadFrameAt(index, frame); };
        file.m_make = m_makeFastReader;
        file.m_bByStamps = m_source.GetTimeBase() == kTimeBaseFixedRate;
    }
    // The frames handed out are numbered on from the current one, as the analysis numbers them.
    m_frameSource.Open(std::move(file), m_source.GetCurrentFrame() + 1, m_readThreads);
    m_frameSource.Start(m_source.GetLastFrame() - m_source.GetFirstFrame() - m_source.GetCurrentFrame(),
                        convertOnTake);
}

void CVideoEngine::RunPlaybackLoop(tAnalysisRun& run)
{
    const double f = 1000.0 / m_source.GetFps();
    const int last = m_source.GetLastFrame() - m_source.GetFirstFrame();
    Clock::time_point reference = Clock::now();
    bool first = true;
    wxString text;
    double fps = -1.0;
    cv::Mat grey;
    const bool caption = m_bShowFrameCaption && ReadDebugFile(DebugFilePath()).bDebugPictMenu;
    while (!m_bStopMain)
    {
        const tPlaybackSpeed speed = DerivePlaybackSpeed(m_nSpeed, m_bFaster, m_source.GetFps());
        double base = 0.0;
        if (m_source.GetCurrentFrame() >= 0)
            base = m_source.GetCurrentFrame() + 1 < m_source.Times().GetCount()
                       ? m_source.Times()[m_source.GetCurrentFrame() + 1] -
                             m_source.Times()[m_source.GetCurrentFrame()]
                       : f;
        double interval = base * speed.m_dIntervalFactor;
        if (interval <= 0.0)
            interval = 1.0;
        interval *= speed.m_nSlower;
        if (!first)
        {
            // The reference is the previous frame: a slow frame delays the next ones.
            const bool longWait = interval >= 5 * f;
            double lastUpdate = 0.0;
            for (double elapsed = MsSince(reference); elapsed < interval && !m_bStopMain;
                 elapsed = MsSince(reference))
            {
                if (longWait && elapsed - lastUpdate >= f && interval - elapsed > f)
                {
                    lastUpdate = elapsed;
                    const auto now =
                        static_cast<std::uint32_t>(m_source.FrameToMs(m_source.GetCurrentFrame()) + elapsed);
                    const wxString position = FormatChecked(
                        m_strPosFormat, BuiltinLangString(IDS_VIDEO_POSITION), FormatMsTime(now),
                        FormatMsTime(static_cast<std::uint32_t>(m_source.FrameToMs(last))));
                    SetPositionText(&position, fps);
                    PostSourceState();
                }
                if (interval - elapsed > kSpinMs)
                    std::this_thread::sleep_for(
                        std::chrono::duration<double, std::milli>(std::min(interval - elapsed - kSpinMs, f)));
            }
        }
        reference = Clock::now();
        first = false;
        if (m_bStopMain)
            break;

        // Never past the last frame; standing on it ends the run.
        if (m_source.GetCurrentFrame() >= last)
            break;
        int grabs = 0;
        bool ok = true;
        while (grabs < speed.m_nGrab && m_source.GetCurrentFrame() + grabs < last)
        {
            if (!m_source.Capture().grab())
            {
                ok = false;
                break;
            }
            ++grabs;
        }
        if (!ok || !m_source.Capture().retrieve(m_source.Frame()) || m_source.Frame().empty())
            break;
        m_source.SetCurrentFrame(m_source.GetCurrentFrame() + grabs);
        run.m_nMs = static_cast<std::uint32_t>(m_source.FrameToMs(m_source.GetCurrentFrame()));
        if (m_source.GetTimeBase() != kTimeBaseFrameTimes && run.m_nPreviousMs != 0 &&
            run.m_nMs <= run.m_nPreviousMs)
            break;
        if (!m_source.Times().IsEmpty() && m_source.GetCurrentFrame() >= m_source.Times().GetCount())
            break;
        FormatTimePosition(text, fps);
        PostSourceState();
        if (!PrepareSample(run))
            continue;

        tMyPoint& sample = run.m_sample;
        const cv::Mat* shown = &m_source.Frame();
        if (m_bShowStoredTrack && !m_bDetectionPreview)
        {
            run.m_blobs.clear();
            if (run.m_bStored)
                AddBlob(run.m_blobs, sample.BlobLeft, sample.BlobTop, sample.BlobRight, sample.BlobBottom,
                        sample.ImgX, sample.ImgY, 0, true);
            run.m_processed.create(m_source.Frame().rows, m_source.Frame().cols, CV_8UC1);
            DrawBlobContours(run.m_processed, sample);
        }
        else
        {
            DetectInFrame(m_source.Frame(), run.m_processed, sample, run.m_blobs, run.m_bDetectHead);
            bool greyPreview = false;
            if (m_bDetectionPreview)
            {
                CRecursiveLockGuard guard(m_lock, INFINITE);
                greyPreview = m_detect.m_nMode == DetectionMode::Grey;
            }
            if (greyPreview)
            {
                cv::cvtColor(m_source.Frame(), grey, cv::COLOR_RGB2GRAY);
                shown = &grey;
            }
        }
        if (caption)
            DrawFrameCaption(m_source.Frame(), m_source.GetCurrentFrame(),
                             m_source.FrameToMs(m_source.GetCurrentFrame()));
        m_snapshot.Store(*shown, run.m_processed, run.m_blobs, sample, 0, false, text, fps, 0, nullptr);
        if (m_pView != nullptr)
            m_pView->FrameShown(false, false);
        run.m_nPreviousMs = run.m_nMs;
    }
}

void CVideoEngine::PlaybackThreadProc()
{
    const bool analysing = m_bAnalysing;
    const int start = m_nAnalysisMs;
    if (m_source.Capture().isOpened())
    {
        m_bMainThreadAlive = true;
        m_bFrameShown = true;
        if (m_source.GetFps() <= 0)
            m_source.SetFps(1.0);
        m_source.MakeFrameBuffer();
        m_bRunning = true;

        tAnalysisRun run;
        {
            CRecursiveLockGuard guard(m_lock, INFINITE);
            run.m_bDetectHead = m_detect.m_bDetectHead;
        }
        ResetTrackingState();
        m_bTracking = false;
        try
        {
            if (analysing)
            {
                run.m_pFlow = m_pFlow.get();
                BeginAnalysisRun(run);
                RunAnalysisLoop(run);
            }
            else
            {
                m_pass.m_bAnalysing = false;
                RunPlaybackLoop(run);
            }
        }
        catch (const cv::Exception& e)
        {
            // A reader or drawing error ends the run like the end of the file.
            m_source.SetLastError(wxString::FromUTF8(e.what()));
        }
        m_pass.m_bAnalysing = false;
    }
    // Every end of an analysis tells the main frame, even one that could not start.
    if (analysing)
    {
        if (m_pView != nullptr)
            m_pView->FrameShown(m_bTracking, true);
        m_nAnalysisMs = TickMs() - start;
        if (m_pOwner != nullptr)
            m_pOwner->AnalysisEnded();
    }
    m_bRunning = false;
    m_bAnalysing = false;
    m_bTracking = false;
    PostSourceState();
    m_bMainThreadAlive = false;
    m_bMainThreadDone = true;
}
