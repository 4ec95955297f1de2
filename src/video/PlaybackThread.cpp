// The playback/analysis thread and the per-frame analysis step it shares with the synchronous
// analysis of a video.

#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "core/DebugFile.h"
#include "core/Helpers.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;

// Above this display rate a speed-up skips frames instead of shortening the wait further.
constexpr double kMaxShownFps = 25.0;
// Waits shorter than this are spun for frame-accurate pacing; longer ones sleep first.
constexpr double kSpinMs = 2.0;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

// Splits a speed into frames grabbed per shown frame and a factor on the wait. The smallest k that
// keeps the display at 25 frames a second or less is taken: speed 5 at 10 fps gives 50 for k = 1
// and 25 for k = 2, so two frames are grabbed and the wait is 2/5 of 100 ms, 40 ms. When no k
// fits, or the file itself runs at 25 fps or more, speed frames are grabbed and the wait keeps its
// default factor.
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

void CVideoEngine::StartPlayback()
{
    StopThreads();
    m_run.Thread().Start([this] { PlaybackThreadProc(); });
}

void CVideoEngine::StartPlaybackAtSpeed(int speed, bool faster)
{
    // Stopped before the speed changes, because the playback loop reads both members anew for each
    // frame.
    StopThreads();
    m_nSpeed = speed;
    m_bFaster = faster;
    StartPlayback();
}

bool CVideoEngine::StartAnalysis()
{
    m_run.StartClock();
    m_snapshot.Reset();
    m_run.SetStoppedByUser(false);
    if (m_pOwner != nullptr)
        m_pOwner->AnalysisStarting();
    // For a camera only the state is set here and no playback thread is started; the recording
    // thread's loop sees the analysis and begins it with its next frame.
    m_run.SetCameraAnalysis(m_source.Camera().GetIndex() >= 0);
    if (m_run.IsCameraAnalysis())
    {
        m_recorder.ResetFramesWritten();
        m_run.SetTracking(false);
        m_run.SetAnalysing(true);
        return true;
    }
    if (m_bRunning)
    {
        SetPositionText(nullptr, 0.0);
        StopThreads();
    }
    GotoFrame(-1);
    m_run.SetTracking(false);
    // Has to be set before StartPlayback: PlaybackThreadProc reads it once, at its start, to
    // choose between the analysis loop and the playback loop.
    m_run.SetAnalysing(true);
    StopThreads();
    m_nSpeed = 1;
    m_bFaster = true;
    StartPlayback();
    return true;
}

void CVideoEngine::StopThreads()
{
    m_run.Thread().Stop();
    m_captureThread.Stop();
    m_recordThread.Stop();
    // Cleared last, after the capture and recording threads were stopped.
    m_queue.Clear();
}

// Each pass waits until the next frame is due, grabs and retrieves it, works out its time, then
// detects the animal or draws the stored track, and stores the result in the snapshot before the
// view is told. A stop request, the last frame, a failed read or a time that no longer advances
// ends it.
void CVideoEngine::RunPlaybackLoop(CAnalysisRun::tFrameState& run)
{
    const double f = 1000.0 / m_source.GetFps();
    const int last = m_source.GetLastFrame() - m_source.GetFirstFrame();
    Clock::time_point reference = Clock::now();
    bool first = true;
    wxString text;
    double fps = -1.0;
    cv::Mat grey;
    const bool caption = m_display.m_bShowFrameCaption && ReadDebugFile(DebugFilePath()).bDebugPictMenu;
    while (!m_run.Thread().StopAsked())
    {
        const tPlaybackSpeed speed = DerivePlaybackSpeed(m_nSpeed, m_bFaster, m_source.GetFps());
        // The wait is the gap between the current frame and the next in the time table, or the
        // nominal period f where the table has no next entry. Before the first frame it stays 0.
        double base = 0.0;
        if (m_source.GetCurrentFrame() >= 0)
            base = m_source.GetCurrentFrame() + 1 < m_source.Times().GetCount()
                       ? m_source.Times()[m_source.GetCurrentFrame() + 1] -
                             m_source.Times()[m_source.GetCurrentFrame()]
                       : f;
        double interval = base * speed.m_dIntervalFactor;
        // Equal or falling time stamps would give no wait at all; 1 ms is the least, before the
        // slow-down multiplies it.
        if (interval <= 0.0)
            interval = 1.0;
        interval *= speed.m_nSlower;
        if (!first)
        {
            // The reference is the previous frame: a slow frame delays the next ones.
            const bool longWait = interval >= 5 * f;
            double lastUpdate = 0.0;
            for (double elapsed = MsSince(reference); elapsed < interval && !m_run.Thread().StopAsked();
                 elapsed = MsSince(reference))
            {
                // In a slow playback the position text runs on between two frames, about once per
                // frame period. At 25 fps and ÷5 the wait is 200 ms and the text moves every 40
                // ms, except in the last period, when the new frame is about to bring its own.
                if (longWait && elapsed - lastUpdate >= f && interval - elapsed > f)
                {
                    lastUpdate = elapsed;
                    const auto now =
                        static_cast<std::uint32_t>(m_source.FrameToMs(m_source.GetCurrentFrame()) + elapsed);
                    const wxString position = FormatPositionText(now);
                    SetPositionText(&position, fps);
                    PostSourceState();
                }
                // Sleeps to 2 ms before the due time and spins the rest: a 40 ms wait sleeps 38.
                // One sleep lasts no longer than about a frame period, so that a stop request is
                // noticed during a long wait.
                if (interval - elapsed > kSpinMs)
                    std::this_thread::sleep_for(
                        std::chrono::duration<double, std::milli>(std::min(interval - elapsed - kSpinMs, f)));
            }
        }
        reference = Clock::now();
        first = false;
        if (m_run.Thread().StopAsked())
            break;

        // Never past the last frame; standing on it ends the run.
        if (m_source.GetCurrentFrame() >= last)
            break;
        int grabs = 0;
        bool ok = true;
        // Frames passed over are grabbed but not retrieved. The second condition shortens the last
        // jump: at frame 97 with last 99, a jump of five grabs two.
        while (grabs < speed.m_nGrab && m_source.GetCurrentFrame() + grabs < last)
        {
            if (!m_source.Capture().grab())
            {
                ok = false;
                break;
            }
            ++grabs;
        }
        m_source.DetachFrame();
        if (!ok || !m_source.Capture().retrieve(m_source.Frame()) || m_source.Frame().empty())
            break;
        m_source.SetCurrentFrame(m_source.GetCurrentFrame() + grabs);
        run.m_nMs = static_cast<std::uint32_t>(m_source.FrameToMs(m_source.GetCurrentFrame()));
        // Past its end a reader may answer 0 or repeat a position, so a time that does not advance
        // ends the run. Times taken from the frame table are exempt, and a previous time of 0
        // counts as none yet.
        if (m_source.GetTimeBase() != kTimeBaseFrameTimes && run.m_nPreviousMs != 0 &&
            run.m_nMs <= run.m_nPreviousMs)
            break;
        if (!m_source.Times().IsEmpty() && m_source.GetCurrentFrame() >= m_source.Times().GetCount())
            break;
        FormatTimePosition(text, fps);
        PostSourceState();
        if (!m_run.PrepareSample(run))
            continue;

        tMyPoint& sample = run.m_sample;
        const cv::Mat* shown = &m_source.Frame();
        if (m_display.m_bShowStoredTrack && !m_display.m_bDetectionPreview)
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
            m_run.DetectInFrame(m_source.Frame(), run.m_processed, sample, run.m_blobs, run.m_bDetectHead);
            bool greyPreview = false;
            if (m_display.m_bDetectionPreview)
            {
                // The lock is held only to copy the mode, not during the conversion.
                CRecursiveLockGuard guard(m_lock, INFINITE);
                greyPreview = m_detect.m_nMode == DetectionMode::Grey;
            }
            if (greyPreview)
            {
                cv::cvtColor(m_source.Frame(), grey, cv::COLOR_RGB2GRAY);
                shown = &grey;
            }
        }
        // Drawn after the detection, so that the caption's pixels cannot be taken for part of the
        // scene.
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
    const bool analysing = m_run.IsAnalysing();
    const int start = m_run.GetClock();
    if (m_source.Capture().isOpened())
    {
        m_bMainThreadAlive = true;
        m_bFrameShown = true;
        // The loop divides by the frame rate, so a file that reports none is played at one frame a
        // second.
        if (m_source.GetFps() <= 0)
            m_source.SetFps(1.0);
        m_source.MakeFrameBuffer();
        m_bRunning = true;

        CAnalysisRun::tFrameState run;
        {
            CRecursiveLockGuard guard(m_lock, INFINITE);
            run.m_bDetectHead = m_detect.m_bDetectHead;
        }
        ResetTrackingState();
        m_run.SetTracking(false);
        try
        {
            if (analysing)
            {
                run.m_pFlow = m_run.GetFlow();
                m_run.BeginRun(run);
                RunAnalysisLoop(run);
            }
            else
            {
                m_run.EndRun();
                RunPlaybackLoop(run);
            }
        }
        catch (const cv::Exception& e)
        {
            // A reader or drawing error ends the run like the end of the file.
            m_source.SetLastError(wxString::FromUTF8(e.what()));
        }
        m_run.EndRun();
    }
    // Every end of an analysis tells the main frame, even one that could not start.
    if (analysing)
    {
        if (m_pView != nullptr)
            m_pView->FrameShown(m_run.IsTracking(), true);
        // The owner is told while the analysing and running flags are still set; they are cleared
        // below, after AnalysisEnded returns.
        m_run.StopClock(start);
        if (m_pOwner != nullptr)
            m_pOwner->AnalysisEnded();
    }
    m_bRunning = false;
    m_run.SetAnalysing(false);
    m_run.SetTracking(false);
    PostSourceState();
    m_bMainThreadAlive = false;
    m_run.Thread().Ended();
}

// Lets CAnalysisRun do the whole analysis and connects it to the engine through hooks: Numbered
// brings the position text up to date, Stored tells the view of new samples.
void CVideoEngine::RunAnalysisLoop(CAnalysisRun::tFrameState& run)
{
    class CThreadHooks : public CAnalysisRun::IRunHooks
    {
    public:
        explicit CThreadHooks(CVideoEngine& engine) : m_engine(engine) {}
        bool Cancelled() override { return false; }
        void Numbered(bool go, wxString& text) override
        {
            if (!go)
                return;
            m_engine.FormatTimePosition(text, m_dFps);
            m_engine.PostSourceState();
        }
        void Stored(const tMyPoint& sample) override
        {
            // At most every fifth frame number notifies the view, and only while m_bFrameShown is
            // set. Clearing it first holds back further notices until it is set again.
            if (m_engine.m_pView != nullptr && sample.NumFrame % 5 == 0 && m_engine.m_bFrameShown)
            {
                m_engine.m_bFrameShown = false;
                m_engine.m_pView->FrameShown(m_engine.m_run.IsTracking(), true);
            }
        }

    private:
        CVideoEngine& m_engine;
        double m_dFps = -1.0;
    };
    CThreadHooks hooks(*this);
    m_run.AnalyseFile(run, hooks, m_pView != nullptr);
}
