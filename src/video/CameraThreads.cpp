#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kFrameWaitMs = 50;
constexpr auto kReopenInterval = std::chrono::milliseconds(200);
constexpr double kRateStartMs = 2000.0;
constexpr size_t kRateStamps = 10;
constexpr size_t kRateMinStamps = 5;

double MsSince(Clock::time_point origin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - origin).count();
}

} // namespace

void CVideoEngine::SignalFrame()
{
    {
        std::lock_guard<std::mutex> hold(m_frameEventMutex);
        m_bFrameEventSet = true;
    }
    m_frameEvent.notify_all();
}

bool CVideoEngine::WaitFrame(int ms)
{
    std::unique_lock<std::mutex> hold(m_frameEventMutex);
    const bool set =
        m_frameEvent.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_bFrameEventSet; });
    m_bFrameEventSet = false;
    return set;
}

void CVideoEngine::StartCameraThreads()
{
    if (m_source.Camera().GetIndex() == -1 || m_source.GetWidth() <= 0 || m_source.GetHeight() <= 0)
        return;
    // Raised before either thread runs, so the recording thread never sees a capture not yet begun.
    m_bStopMain = false;
    m_bStopRecord = false;
    m_recorder.ResetFramesWritten();
    m_bMainThreadDone = false;
    m_bMainThreadAlive = true;
    m_bRecordThreadAlive = true;
    m_mainThread = std::thread([this] { CaptureThreadProc(); });
    // Copied here: the owner may set the next recording's timing while the thread starts.
    m_recordThread = std::thread([this, timing = m_recorder.GetTiming()] { RecordThreadProc(timing); });
}

void CVideoEngine::CaptureThreadProc()
{
    m_bRunning = true;
    m_dMeasuredFps = 0;
    bool lostSent = false;
    int skipped = 0;
    bool haveOrigin = false;
    Clock::time_point origin;
    std::deque<double> stamps;
    cv::Mat frame;
    while (!m_bStopMain)
    {
        bool read = false;
        try
        {
            read = m_source.Camera().Read(frame);
        }
        catch (const cv::Exception&)
        {
            read = false;
        }
        if (!read)
        {
            // One marker for the loss, then the camera is tried again now and then: a camera
            // plugged back in resumes.
            if (!lostSent)
            {
                m_queue.Push(cv::Mat(), -1.0, -1.0);
                SignalFrame();
                lostSent = true;
            }
            const Clock::time_point until = Clock::now() + kReopenInterval;
            while (!m_bStopMain && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_bStopMain)
                break;
            m_source.Camera().Reopen(m_source.GetWidth(), m_source.GetHeight());
            continue;
        }
        lostSent = false;
        if (m_source.Camera().GetFrameSkip() > 0)
        {
            if (++skipped < m_source.Camera().GetFrameSkip())
                continue;
            skipped = 0;
        }
        // Stamped at capture, so that a late recording thread does not change the frames' times.
        if (!haveOrigin)
        {
            origin = Clock::now();
            haveOrigin = true;
        }
        const double t = MsSince(origin);
        if (t >= kRateStartMs)
        {
            if (stamps.size() >= kRateMinStamps && t > stamps.front())
                m_dMeasuredFps = stamps.size() * 1000.0 / (t - stamps.front());
            if (stamps.size() >= kRateStamps)
                stamps.pop_front();
            stamps.push_back(t);
        }
        m_queue.Push(frame, m_dMeasuredFps, t);
        SignalFrame();
    }
    SetPositionText(nullptr, 0.0);
    m_source.Camera().CloseDevice();
    m_bRunning = false;
    m_bMainThreadAlive = false;
    m_bMainThreadDone = true;
    // The recording thread wakes to see the capture end.
    SignalFrame();
}

bool CVideoEngine::DiscardRecording(tRecording& recording)
{
    CloseSource(true);
    DeleteRecordingFiles(recording);
    if (m_pOwner != nullptr && !m_bAnalysing)
        m_pOwner->RecordingEnded(false);
    m_source.Times().Free();
    return true;
}

CVideoEngine::tFlowStep CVideoEngine::AnalyseCameraFrame(tAnalysisRun& run, const cv::Mat& frame,
                                                         std::uint32_t ms, int dropped, double fps,
                                                         const wxString& caption, bool show)
{
    tMyPoint& sample = run.m_sample;
    sample.Reset();
    sample.NumFrame = m_source.GetCurrentFrame();
    sample.MilliSec = static_cast<int>(ms);
    run.m_nMs = ms;
    const tFlowStep step = DetectAndRunFlow(run, frame);
    const bool tracking = m_bTracking;
    // Every sample goes to the track; only the display is thinned.
    m_snapshot.Store(frame, run.m_processed, run.m_blobs, sample, dropped, tracking, caption, fps, 0,
                     tracking ? &run.m_mark : nullptr);
    if (show && m_pView != nullptr)
        m_pView->FrameShown(tracking, true);
    if (step.m_bEnd || step.m_bStopTracking)
        m_bTracking = false;
    run.m_nPreviousMs = ms;
    return step;
}

void CVideoEngine::RecordThreadProc(tRecordTiming timing)
{
    const wxString countdown = LangString(IDS_START_RECORDING_IN);
    const wxString liveRate = LangString(IDS_LIVE_RATE_FMT);
    const wxString waitingFlow = LangString(IDS_WAITING_FOR_PROTOCOL_RECORDING);
    // Taken again when a request begins: the owner sets it, then raises the request.
    // A recording the protocol's flow starts and stops runs it on every frame from the request on.
    bool byFlow = false;
    double flowOrigin = 0;
    bool stopAfterFrame = false;
    tAnalysisRun run;
    m_snapshot.Reset();
    m_source.Times().Free();
    m_recorder.Begin();
    double start = 0;
    int received = 0;
    double estimated = 0;
    double shownAt = -1;
    double shownRate = 0;
    bool endedWithoutFile = false;
    bool stop = false;
    bool analysisBegun = false;
    cv::Mat frame;
    const auto estimate = [&](double t)
    {
        if (m_source.GetCurrentFrame() > 0 && t - start > 0)
            estimated = m_source.GetCurrentFrame() * 1000.0 / (t - start);
    };
    // A writer that does not open drops the request, and the owner is told.
    const auto openWriter = [&](double t)
    {
        const double rate = timing.m_nRate > 0 ? timing.m_nRate : estimated;
        if (!m_recorder.Open(rate, cv::Size(m_source.GetWidth(), m_source.GetHeight()), m_source.Times()))
        {
            m_bRecordRequested = false;
            if (m_pOwner != nullptr)
                m_pOwner->RecordingFailed();
            return false;
        }
        start = t > 0 ? t : 0.001;
        m_source.SetCurrentFrame(0);
        PostSourceState();
        return true;
    };
    const auto runFlow = [&](double t, int frameNumber)
    {
        run.m_sample.Reset();
        run.m_sample.NumFrame = frameNumber;
        run.m_sample.MilliSec = static_cast<int>(t - flowOrigin);
        run.m_nMs = static_cast<std::uint32_t>(run.m_sample.MilliSec);
        const tFlowStep step = DetectAndRunFlow(run, frame);
        // No analysis runs: what the flow says of tracking is not kept.
        m_bTracking = false;
        return step;
    };
    const auto writeFrame = [&](double t)
    {
        const auto ms = static_cast<std::uint32_t>(t - start);
        m_recorder.Write(frame, ms);
        return ms;
    };
    // Large frames written fast are shown one in two or three, so display never slows writing.
    const auto showWritten = [&]
    {
        if (timing.m_nRate < 20)
            return true;
        if (m_source.GetWidth() >= 1920 || m_source.GetHeight() >= 1920)
            return m_source.GetCurrentFrame() % 3 == 0;
        if (m_source.GetWidth() >= 1024 || m_source.GetHeight() >= 1024)
            return m_source.GetCurrentFrame() % 2 == 0;
        return true;
    };
    const auto beginAnalysis = [&](double t)
    {
        analysisBegun = true;
        timing = m_recorder.GetTiming();
        run = tAnalysisRun();
        run.m_pFlow = m_pFlow.get();
        {
            CRecursiveLockGuard guard(m_lock, INFINITE);
            run.m_bDetectHead = m_detect.m_bDetectHead;
        }
        ResetTrackingState();
        m_bTracking = false;
        BeginAnalysisRun(run);
        return openWriter(t);
    };
    while (!m_bStopRecord && !stop && (m_bMainThreadAlive || m_queue.GetCount() > 0))
    {
        if (!WaitFrame(kFrameWaitMs) && m_queue.GetCount() == 0)
            continue;
        double r = 0, t = 0;
        int dropped = 0;
        while (!m_bStopRecord && !stop && m_queue.Pop(frame, r, t, dropped))
        {
            if (frame.empty() || t < 0)
            {
                // The camera is lost: a recording ends with what it holds; the live view waits
                // for the camera to come back.
                if (m_recorder.IsWriting())
                {
                    stop = true;
                    break;
                }
                if (m_pView != nullptr)
                    m_pView->CameraLost();
                continue;
            }
            received += dropped + 1;
            if (t > 0)
                estimated = received * 1000.0 / t;
            if (m_bAnalysing)
            {
                // A live analysis: the flow drives tracking, and its stop of the recording or its
                // maximum duration ends the run on that frame.
                if (!analysisBegun && !beginAnalysis(t))
                {
                    stop = true;
                    break;
                }
                const std::uint32_t ms = writeFrame(t);
                const tFlowStep step =
                    AnalyseCameraFrame(run, frame, ms, dropped, r, FormatMsTime(ms), showWritten());
                m_source.SetCurrentFrame(m_source.GetCurrentFrame() + 1);
                if (step.m_bEnd || step.m_bStopRecording)
                {
                    estimate(t);
                    stop = true;
                    break;
                }
                continue;
            }
            wxString caption;
            int level = 0;
            bool write = false;
            if (m_bRecordRequested && m_recorder.IsWriting() && byFlow)
            {
                // The frame that stops the recording is its last.
                const tFlowStep step = runFlow(t, m_source.GetCurrentFrame());
                stopAfterFrame = step.m_bStopRecording || step.m_bEnd;
                write = true;
            }
            else if (m_bRecordRequested && m_recorder.IsWriting())
            {
                if (!m_bRecordUntimed && timing.m_nDurationMs >= 0 && t - start > timing.m_nDurationMs)
                {
                    estimate(t);
                    stop = true;
                    break;
                }
                write = true;
            }
            else if (m_bRecordRequested)
            {
                if (start == 0)
                {
                    start = t > 0 ? t : 0.001;
                    PostSourceState();
                    timing = m_recorder.GetTiming();
                    byFlow = !m_bRecordUntimed && timing.m_bByFlow && m_pFlow;
                    if (byFlow)
                    {
                        flowOrigin = t;
                        run = tAnalysisRun();
                        run.m_pFlow = m_pFlow.get();
                        BeginAnalysisRun(run);
                    }
                }
                if (byFlow)
                {
                    const tFlowStep step = runFlow(t, -1);
                    if (step.m_bEnd || step.m_bStopRecording)
                        // Ended before it started: the request goes, and no file is made.
                        m_bRecordRequested = false;
                    else if (!step.m_bStartRecording)
                        caption = waitingFlow;
                    else if (openWriter(t))
                    {
                        write = true;
                        stopAfterFrame = false;
                    }
                }
                else if (!m_bRecordUntimed && timing.m_nDelayMs > 0 && t - start <= timing.m_nDelayMs)
                {
                    const int left = (timing.m_nDelayMs - static_cast<int>(t - start)) / 1000;
                    caption = FormatChecked(countdown, BuiltinLangString(IDS_START_RECORDING_IN),
                                            AppCore().m_Settings.FormatDuration(left, true));
                }
                else if (openWriter(t))
                    write = true;
            }
            else
            {
                if (shownAt < 0 || t >= shownAt + 250)
                {
                    shownAt = t;
                    shownRate = r;
                }
                if (shownRate > 0)
                {
                    caption = FormatChecked(liveRate, BuiltinLangString(IDS_LIVE_RATE_FMT), shownRate);
                    if (timing.m_nRate > 0)
                        level = timing.m_nRate * 0.5 >= shownRate          ? 0x10000
                                : timing.m_nRate * 3.0 * 0.25 >= shownRate ? 0x10001
                                                                           : 0x10002;
                }
                if (start > 0)
                {
                    // A recording was asked for and the request was withdrawn.
                    estimate(t);
                    endedWithoutFile = !m_recorder.IsWriting();
                    stop = true;
                    break;
                }
            }
            if (write)
            {
                const std::uint32_t ms = writeFrame(t);
                caption = !m_bRecordUntimed && timing.m_nDurationMs >= 0
                              ? FormatMsTime(ms) + " / " +
                                    FormatMsTime(static_cast<std::uint32_t>(timing.m_nDurationMs))
                              : FormatMsTime(ms);
            }
            tMyPoint sample;
            sample.NumFrame = m_recorder.IsWriting() ? m_source.GetCurrentFrame() : -1;
            sample.MilliSec = static_cast<int>(start > 0 ? t - start : t);
            if (!write || showWritten())
            {
                m_snapshot.Store(frame, cv::Mat(), CBlobArray(), sample, dropped, false, caption, r, level,
                                 nullptr);
                if (m_pView != nullptr)
                    m_pView->FrameShown(false, false);
            }
            if (m_recorder.IsWriting())
                m_source.SetCurrentFrame(m_source.GetCurrentFrame() + 1);
            if (stopAfterFrame)
            {
                estimate(t);
                stop = true;
                break;
            }
        }
    }
    const bool analysed = analysisBegun || m_bAnalysing;
    if (m_recorder.IsWriting())
    {
        m_recorder.Close(cv::Size(m_source.GetWidth(), m_source.GetHeight()));
        if (m_pOwner != nullptr && !analysed)
            m_pOwner->RecordingEnded(true);
    }
    else if (endedWithoutFile && m_pOwner != nullptr && !analysed)
        m_pOwner->RecordingEnded(false);
    // The analysis's end takes the recording with the track.
    if (analysed && m_pOwner != nullptr)
        m_pOwner->AnalysisEnded();
    m_bAnalysing = false;
    m_bTracking = false;
    m_bRecordRequested = false;
    m_bRecordUntimed = true;
    m_bStopRecord = false;
    m_pass.m_bAnalysing = false;
    m_bRecordThreadAlive = false;
    PostSourceState();
}
