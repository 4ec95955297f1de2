// The recording thread's loop: what it shows, writes and analyses of each camera frame.

#include "video/Recorder.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/LangFormat.h"

#include "LangIds.h"

namespace
{

// Bounds how long the loop can go without looking at its stop conditions when no frame arrives.
constexpr int kFrameWaitMs = 50;

} // namespace

// Runs from the start of the live view to the end of one recording or analysis. Each frame taken
// from the host goes one of four ways: analysed and written, written under an open request, held
// back while a request waits for its delay or flow, or only shown. The loop sets stop itself when
// the recording is over, and the writer is closed after the loop.
void CRecorder::RunThread(IRecordingHost& host, tRecordTiming timing)
{
    const wxString countdown = LangString(IDS_START_RECORDING_IN);
    const wxString liveRate = LangString(IDS_LIVE_RATE_FMT);
    const wxString waitingFlow = LangString(IDS_WAITING_FOR_PROTOCOL_RECORDING);
    // Taken again when a request begins: the owner sets it, then raises the request.
    // A recording the protocol's flow starts and stops runs it on every frame from the request on.
    bool byFlow = false;
    double flowOrigin = 0;
    bool stopAfterFrame = false;
    CVideoSource& source = host.Source();
    host.ResetSnapshot();
    source.Times().Free();
    Begin();
    // 0 means that no request has begun. That is why a request beginning at time 0 stores 0.001
    // instead.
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
        if (source.GetCurrentFrame() > 0 && t - start > 0)
            estimated = source.GetCurrentFrame() * 1000.0 / (t - start);
    };
    // A writer that does not open drops the request, and the owner is told.
    const auto openWriter = [&](double t)
    {
        // Without a set rate the file gets the rate measured from the camera so far.
        const double rate = timing.m_nRate > 0 ? timing.m_nRate : estimated;
        if (!Open(rate, cv::Size(source.GetWidth(), source.GetHeight()), source.Times()))
        {
            host.DropRequest();
            host.RecordingFailed();
            return false;
        }
        // Replaces the time at which the request began, so that frame times and the maximum
        // duration count from the first written frame and not from the delay before it.
        start = t > 0 ? t : 0.001;
        source.SetCurrentFrame(0);
        host.PostState();
        return true;
    };
    const auto runFlow = [&](double t, int frameNumber)
    { return host.RunFlow(frame, frameNumber, static_cast<int>(t - flowOrigin)); };
    const auto writeFrame = [&](double t)
    {
        // The frame that opens the file gets 0: t equals start, or, for t = 0, the difference of
        // -0.001 is cut to 0.
        const auto ms = static_cast<std::uint32_t>(t - start);
        Write(frame, ms);
        return ms;
    };
    // Large frames written fast are shown one in two or three, so display never slows writing.
    const auto showWritten = [&]
    {
        if (timing.m_nRate < 20)
            return true;
        if (source.GetWidth() >= 1920 || source.GetHeight() >= 1920)
            return source.GetCurrentFrame() % 3 == 0;
        if (source.GetWidth() >= 1024 || source.GetHeight() >= 1024)
            return source.GetCurrentFrame() % 2 == 0;
        return true;
    };
    const auto beginAnalysis = [&](double t)
    {
        // Set before the writer is opened, so that a failure to open still ends in AnalysisEnded
        // after the loop.
        analysisBegun = true;
        timing = GetTiming();
        host.BeginFlowRun(true);
        return openWriter(t);
    };
    while (!host.StopAsked() && !stop && host.CaptureLasts())
    {
        if (!host.WaitFrames(kFrameWaitMs))
            continue;
        double r = 0, t = 0;
        int dropped = 0;
        while (!host.StopAsked() && !stop && host.PopFrame(frame, r, t, dropped))
        {
            if (frame.empty() || t < 0)
            {
                // The camera is lost: a recording ends with what it holds; the live view waits
                // for the camera to come back.
                if (IsWriting())
                {
                    stop = true;
                    break;
                }
                host.CameraLost();
                continue;
            }
            // Dropped frames count as received, so this is the camera's rate and not the loop's:
            // 60 frames by t = 2000 ms give 30 a second.
            received += dropped + 1;
            if (t > 0)
                estimated = received * 1000.0 / t;
            if (host.IsAnalysing())
            {
                // A live analysis: the flow drives tracking, and its stop of the recording or its
                // maximum duration ends the run on that frame.
                if (!analysisBegun && !beginAnalysis(t))
                {
                    stop = true;
                    break;
                }
                // Written before it is analysed, so the frame on which the flow ends the run is in
                // the file, and its stored time and its analysed time are the same number.
                const std::uint32_t ms = writeFrame(t);
                const tFlowStep step =
                    host.AnalyseFrame(frame, ms, dropped, r, FormatMsTime(ms), showWritten());
                // Advanced only after the analysis and showWritten have used the number of the
                // frame just written.
                source.SetCurrentFrame(source.GetCurrentFrame() + 1);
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
            if (host.IsRequested() && IsWriting() && byFlow)
            {
                // The frame that stops the recording is its last.
                const tFlowStep step = runFlow(t, source.GetCurrentFrame());
                stopAfterFrame = step.m_bStopRecording || step.m_bEnd;
                write = true;
            }
            else if (host.IsRequested() && IsWriting())
            {
                // A negative duration means no limit. With 10000 ms, a frame at exactly 10000 is
                // still written; the first one beyond it ends the recording unwritten.
                if (!host.IsUntimed() && timing.m_nDurationMs >= 0 && t - start > timing.m_nDurationMs)
                {
                    estimate(t);
                    stop = true;
                    break;
                }
                write = true;
            }
            else if (host.IsRequested())
            {
                // The first frame of a request: its time starts the delay, and the timing settings
                // are read again here.
                if (start == 0)
                {
                    start = t > 0 ? t : 0.001;
                    host.PostState();
                    timing = GetTiming();
                    byFlow = !host.IsUntimed() && timing.m_bByFlow && host.HasFlow();
                    if (byFlow)
                    {
                        flowOrigin = t;
                        host.BeginFlowRun(false);
                    }
                }
                if (byFlow)
                {
                    // Nothing is written yet, so the flow gets -1 as the frame number. The frame
                    // on which it asks for the recording becomes the file's first.
                    const tFlowStep step = runFlow(t, -1);
                    if (step.m_bEnd || step.m_bStopRecording)
                        // Ended before it started: the request goes, and no file is made.
                        host.DropRequest();
                    else if (!step.m_bStartRecording)
                        caption = waitingFlow;
                    else if (openWriter(t))
                    {
                        write = true;
                        stopAfterFrame = false;
                    }
                }
                else if (!host.IsUntimed() && timing.m_nDelayMs > 0 && t - start <= timing.m_nDelayMs)
                {
                    // Whole seconds, cut down: with a delay of 3000 ms and 1200 ms gone, 1800 ms
                    // are left and the caption says 1.
                    const int left = (timing.m_nDelayMs - static_cast<int>(t - start)) / 1000;
                    caption = FormatChecked(countdown, BuiltinLangString(IDS_START_RECORDING_IN),
                                            AppCore().m_Settings.FormatDuration(left, true));
                }
                else if (openWriter(t))
                    write = true;
            }
            else
            {
                // The rate shown is renewed at most every 250 ms, so that the caption stays
                // readable.
                if (shownAt < 0 || t >= shownAt + 250)
                {
                    shownAt = t;
                    shownRate = r;
                }
                if (shownRate > 0)
                {
                    caption = FormatChecked(liveRate, BuiltinLangString(IDS_LIVE_RATE_FMT), shownRate);
                    // Grades the measured rate against the set one. For 30 a second, up to 15
                    // gives the first level, up to 22.5 the second and more the third.
                    if (timing.m_nRate > 0)
                        level = timing.m_nRate * 0.5 >= shownRate          ? 0x10000
                                : timing.m_nRate * 3.0 * 0.25 >= shownRate ? 0x10001
                                                                           : 0x10002;
                }
                if (start > 0)
                {
                    // A recording was asked for and the request was withdrawn.
                    estimate(t);
                    // With the writer open the recording is closed normally below; otherwise the
                    // owner is told that it ended without a file.
                    endedWithoutFile = !IsWriting();
                    stop = true;
                    break;
                }
            }
            if (write)
            {
                const std::uint32_t ms = writeFrame(t);
                caption = !host.IsUntimed() && timing.m_nDurationMs >= 0
                              ? FormatMsTime(ms) + " / " +
                                    FormatMsTime(static_cast<std::uint32_t>(timing.m_nDurationMs))
                              : FormatMsTime(ms);
            }
            tMyPoint sample;
            // -1 marks a frame that is not part of a recording. Its time then counts from the
            // request, or from the camera's own clock when there is none.
            sample.NumFrame = IsWriting() ? source.GetCurrentFrame() : -1;
            sample.MilliSec = static_cast<int>(start > 0 ? t - start : t);
            // Only written frames are thinned out for display; a live or waiting view shows each
            // one.
            if (!write || showWritten())
            {
                host.ShowFrame(frame, sample, dropped, caption, r, level);
            }
            if (IsWriting())
                source.SetCurrentFrame(source.GetCurrentFrame() + 1);
            if (stopAfterFrame)
            {
                estimate(t);
                stop = true;
                break;
            }
        }
    }
    const bool analysed = analysisBegun || host.IsAnalysing();
    if (IsWriting())
    {
        // Closed before the owner hears of the end, so that the finished recording is there for
        // Take.
        Close(cv::Size(source.GetWidth(), source.GetHeight()));
        if (!analysed)
            host.RecordingEnded(true);
    }
    else if (endedWithoutFile && !analysed)
        host.RecordingEnded(false);
    // The analysis's end takes the recording with the track.
    if (analysed)
        host.AnalysisEnded();
    host.ThreadEnded();
}
