/*
 * Runs a camera on two threads: capture reads frames, stamps them and pushes them to the queue,
 * and recording pops them through CRecordingHost, which forwards the recorder's calls to the
 * engine's parts. One flag under a mutex, m_bFrameEventSet, wakes the recording side after each
 * push and at the end of the capture. Both alive flags are raised before either thread starts;
 * capture lowers its own on leaving, and ThreadEnded lowers the other. An analysed frame goes
 * through the flow, then into the snapshot, and only then is the view told.
 */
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

constexpr auto kReopenInterval = std::chrono::milliseconds(200);
// Frames of the first 2 s stay out of the measured rate.
constexpr double kRateStartMs = 2000.0;
constexpr size_t kRateStamps = 10;
// With fewer stamps than this no rate is computed, and m_dMeasuredFps keeps its starting 0.
constexpr size_t kRateMinStamps = 5;

double MsSince(Clock::time_point origin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - origin).count();
}

} // namespace

// The flag is set under the mutex so that a waiter between its check and its sleep cannot miss it.
// Several signals before one wait merge into one.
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
    // Consumed by the wait that saw it, so the next wait needs a new signal.
    m_bFrameEventSet = false;
    return set;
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
    while (!m_captureThread.StopAsked())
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
                // The marker is an empty frame with a time of -1, which no captured frame has,
                // since their times start at 0.
                m_queue.Push(cv::Mat(), -1.0, -1.0);
                SignalFrame();
                lostSent = true;
            }
            // The pause is cut into 10 ms sleeps so that a stop asked meanwhile is noticed soon.
            const Clock::time_point until = Clock::now() + kReopenInterval;
            while (!m_captureThread.StopAsked() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_captureThread.StopAsked())
                break;
            m_source.Camera().Reopen(m_source.GetWidth(), m_source.GetHeight());
            continue;
        }
        lostSent = false;
        if (m_source.Camera().GetFrameSkip() > 0)
        {
            // Only the last of each group of reads goes on: with a skip of 3, reads 1 and 2 are
            // dropped and 3 is kept; a skip of 1 keeps every frame.
            if (++skipped < m_source.Camera().GetFrameSkip())
                continue;
            skipped = 0;
        }
        // Stamped at capture, so that a late recording thread does not change the frames' times.
        if (!haveOrigin)
        {
            // Set once per thread run, at the first frame kept. A lost camera does not reset it,
            // so times go on rising across the gap.
            origin = Clock::now();
            haveOrigin = true;
        }
        const double t = MsSince(origin);
        if (t >= kRateStartMs)
        {
            // The new time is not in the deque yet, so n stamps and t span n intervals: ten stamps
            // from 2000 ms and t = 2400 give 10 * 1000 / 400 = 25 frames per second. The
            // comparison with the front keeps the divisor above zero.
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
    // Lowered before the final signal, so that the woken recording thread finds CaptureLasts false
    // once the queue is empty.
    m_bMainThreadAlive = false;
    m_captureThread.Ended();
    // The recording thread wakes to see the capture end.
    SignalFrame();
}

bool CVideoEngine::DiscardRecording(tRecording& recording)
{
    CloseSource(true);
    DeleteRecordingFiles(recording);
    // Outside an analysis the owner hears that there is no recording to take.
    if (m_pOwner != nullptr && !m_run.IsAnalysing())
        m_pOwner->RecordingEnded(false);
    m_source.Times().Free();
    return true;
}

tFlowStep CVideoEngine::AnalyseCameraFrame(CAnalysisRun::tFrameState& run, const cv::Mat& frame,
                                           std::uint32_t ms, int dropped, double fps, const wxString& caption,
                                           bool show)
{
    tMyPoint& sample = run.m_sample;
    // The run's sample is reused from frame to frame, so it is cleared before the new number and
    // time go in.
    sample.Reset();
    sample.NumFrame = m_source.GetCurrentFrame();
    sample.MilliSec = static_cast<int>(ms);
    run.m_nMs = ms;
    const tFlowStep step = m_run.DetectAndRunFlow(run, frame);
    // Read after the flow has run but before a stop is applied below, so the frame that brings the
    // stop is stored and shown with the state the flow left.
    const bool tracking = m_run.IsTracking();
    // Every sample goes to the track; only the display is thinned.
    m_snapshot.Store(frame, run.m_processed, run.m_blobs, sample, dropped, tracking, caption, fps, 0,
                     tracking ? &run.m_mark : nullptr);
    if (show && m_pView != nullptr)
        m_pView->FrameShown(tracking, true);
    if (step.m_bEnd || step.m_bStopTracking)
        m_run.SetTracking(false);
    run.m_nPreviousMs = ms;
    return step;
}

// The recording thread's view of the engine.
class CVideoEngine::CRecordingHost : public IRecordingHost
{
public:
    explicit CRecordingHost(CVideoEngine& engine) : m_engine(engine) {}

    CVideoSource& Source() override { return m_engine.m_source; }
    bool StopAsked() override { return m_engine.m_recordThread.StopAsked(); }
    // Stays true after the capture thread has gone while frames are queued, so the last ones are
    // still taken.
    bool CaptureLasts() override { return m_engine.m_bMainThreadAlive || m_engine.m_queue.GetCount() > 0; }
    // The queue is checked as well because several pushes may have left a single signal: after a
    // wait that times out, a frame still queued counts.
    bool WaitFrames(int ms) override { return m_engine.WaitFrame(ms) || m_engine.m_queue.GetCount() > 0; }
    bool PopFrame(cv::Mat& frame, double& rate, double& ms, int& dropped) override
    {
        return m_engine.m_queue.Pop(frame, rate, ms, dropped);
    }
    bool IsAnalysing() override { return m_engine.m_run.IsAnalysing(); }
    bool IsRequested() override { return m_engine.m_recorder.IsRequested(); }
    void DropRequest() override { m_engine.m_recorder.SetRequested(false); }
    bool IsUntimed() override { return m_engine.m_recorder.IsUntimed(); }
    bool HasFlow() override { return m_engine.m_run.GetFlow() != nullptr; }
    void BeginFlowRun(bool analysis) override
    {
        // A fresh state, so that no time, sample or mark of an earlier run leaks into this one.
        m_state = CAnalysisRun::tFrameState();
        m_state.m_pFlow = m_engine.m_run.GetFlow();
        if (analysis)
        {
            {
                // The setting is copied once under the engine's lock and holds for the whole run,
                // whatever is changed meanwhile.
                CRecursiveLockGuard guard(m_engine.m_lock, INFINITE);
                m_state.m_bDetectHead = m_engine.m_detect.m_bDetectHead;
            }
            m_engine.ResetTrackingState();
            m_engine.m_run.SetTracking(false);
        }
        m_engine.m_run.BeginRun(m_state);
    }
    tFlowStep RunFlow(const cv::Mat& frame, int frameNumber, int ms) override
    {
        m_state.m_sample.Reset();
        m_state.m_sample.NumFrame = frameNumber;
        m_state.m_sample.MilliSec = ms;
        m_state.m_nMs = static_cast<std::uint32_t>(ms);
        const tFlowStep step = m_engine.m_run.DetectAndRunFlow(m_state, frame);
        // The flow may have started tracking on this frame; outside an analysis that must not
        // outlast the call, and the caller acts on the returned step alone.
        m_engine.m_run.SetTracking(false);
        return step;
    }
    tFlowStep AnalyseFrame(const cv::Mat& frame, std::uint32_t ms, int dropped, double rate,
                           const wxString& caption, bool show) override
    {
        return m_engine.AnalyseCameraFrame(m_state, frame, ms, dropped, rate, caption, show);
    }
    void ShowFrame(const cv::Mat& frame, const tMyPoint& sample, int dropped, const wxString& caption,
                   double rate, int level) override
    {
        // No mask, blobs or mark go with a frame that was not analysed. It is stored before the
        // view is told, so the view finds it there.
        m_engine.m_snapshot.Store(frame, cv::Mat(), CBlobArray(), sample, dropped, false, caption, rate,
                                  level, nullptr);
        if (m_engine.m_pView != nullptr)
            m_engine.m_pView->FrameShown(false, false);
    }
    void ResetSnapshot() override { m_engine.m_snapshot.Reset(); }
    void CameraLost() override
    {
        // An engine may have no view or owner; the notice is then dropped.
        if (m_engine.m_pView != nullptr)
            m_engine.m_pView->CameraLost();
    }
    void RecordingFailed() override
    {
        if (m_engine.m_pOwner != nullptr)
            m_engine.m_pOwner->RecordingFailed();
    }
    void RecordingEnded(bool withFile) override
    {
        if (m_engine.m_pOwner != nullptr)
            m_engine.m_pOwner->RecordingEnded(withFile);
    }
    void AnalysisEnded() override
    {
        if (m_engine.m_pOwner != nullptr)
            m_engine.m_pOwner->AnalysisEnded();
    }
    void PostState() override { m_engine.PostSourceState(); }
    void ThreadEnded() override
    {
        // The run's flags and the recording request are cleared and the run closed before the
        // thread counts as gone, and the state is posted last so that it reflects all of this.
        m_engine.m_run.SetAnalysing(false);
        m_engine.m_run.SetTracking(false);
        m_engine.m_recorder.SetRequested(false);
        m_engine.m_recorder.SetUntimed(true);
        m_engine.m_run.EndRun();
        m_engine.m_bRecordThreadAlive = false;
        m_engine.PostSourceState();
    }

private:
    CVideoEngine& m_engine;
    // The flow's run on the frames, from the request or the analysis on.
    CAnalysisRun::tFrameState m_state;
};

void CVideoEngine::StartCameraThreads()
{
    // Without a camera or a known size nothing starts, and neither alive flag is raised.
    if (m_source.Camera().GetIndex() == -1 || m_source.GetWidth() <= 0 || m_source.GetHeight() <= 0)
        return;
    m_recorder.ResetFramesWritten();
    // Raised before either thread runs, so the recording thread never sees a capture not yet begun.
    m_bMainThreadAlive = true;
    m_bRecordThreadAlive = true;
    m_captureThread.Start([this] { CaptureThreadProc(); });
    // Copied here: the owner may set the next recording's timing while the thread starts.
    m_recordThread.Start(
        [this, timing = m_recorder.GetTiming()]
        {
            // The host lives on this thread's stack, so its flow state lasts exactly as long as
            // the thread's run.
            CRecordingHost host(*this);
            m_recorder.RunThread(host, timing);
        });
}
