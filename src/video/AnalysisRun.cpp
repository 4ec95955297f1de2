// The analysis run's state and its per-frame step, shared by the playback/analysis thread, the
// synchronous analysis of a video and the camera's live analysis.

#include "video/AnalysisRun.h"

#include <opencv2/core/utility.hpp>

#include <chrono>
#include <mutex>

namespace
{

int TickMs()
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count());
}

// One detection thread is faster than OpenCV's pool on frames this size, and the decoder runs
// beside it.
void UseOneImageThread()
{
    static std::once_flag once;
    std::call_once(once, [] { cv::setNumThreads(1); });
}

} // namespace

CAnalysisRun::CAnalysisRun(CVideoSource& source, CFrameSnapshot& snapshot, CDetectionSettings& settings,
                           CDetectionLock* lock, std::function<void(int frame)> seekQuietly)
    : m_source(source), m_snapshot(snapshot), m_seekQuietly(std::move(seekQuietly)), m_pass(settings, lock)
{
}

void CAnalysisRun::StartClock()
{
    m_nAnalysisMs = TickMs();
}

void CAnalysisRun::StopClock(int start)
{
    m_nAnalysisMs = TickMs() - start;
}

void CAnalysisRun::ResetTrackingState()
{
    m_pass.ResetTrackingState();
    m_nLastProcessedFrame = 0;
}

void CAnalysisRun::DetectInFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample,
                                 CBlobArray& blobs, bool detectHead)
{
    m_pass.DetectInFrame(frame, processed, sample, blobs, detectHead);
    if (!m_pass.m_strLastError.empty())
    {
        m_source.SetLastError(m_pass.m_strLastError);
        m_pass.m_strLastError.clear();
    }
}

void CAnalysisRun::DetectShownFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample,
                                    CBlobArray& blobs, bool detectHead)
{
    if (sample.NumFrame == 0 || sample.NumFrame != m_nLastProcessedFrame + 1)
        ResetTrackingState();
    m_pass.m_bAnalysing = false;
    DetectInFrame(frame, processed, sample, blobs, detectHead);
    m_nLastProcessedFrame = sample.NumFrame;
}

void CAnalysisRun::BeginRun(tFrameState& state)
{
    UseOneImageThread();
    state.m_nPreviousMs = 0;
    m_pass.m_bAnalysing = true;
    if (state.m_pFlow != nullptr)
        state.m_pFlow->InitForRun();
}

bool CAnalysisRun::NumberAnalysisFrame(tFrameState& state, bool haveFrame, int lost)
{
    // A new frame is in m_frame: the snapshot no longer holds the latest one.
    if (haveFrame)
    {
        state.m_bFrameTaken = false;
        m_source.SetCurrentFrame(m_source.GetCurrentFrame() + lost);
    }
    return m_source.StepToNextFrame(haveFrame, state.m_nPreviousMs, state.m_nMs);
}

bool CAnalysisRun::PrepareSample(tFrameState& state, tMyPoint& sample)
{
    state.m_bStored = m_snapshot.GetTrackPoint(m_source.GetCurrentFrame(), sample);
    if (!state.m_bStored)
    {
        sample.Reset();
        sample.NumFrame = m_source.GetCurrentFrame();
        sample.MilliSec = static_cast<int>(state.m_nMs);
    }
    return !(state.m_nPreviousMs != 0 && state.m_nPreviousMs == state.m_nMs);
}

tFlowStep CAnalysisRun::DetectAndRunFlow(tFrameState& state, const cv::Mat& frame)
{
    DetectInFrame(frame, state.m_processed, state.m_sample, state.m_blobs, state.m_bDetectHead);
    return RunFlowOnSample(state, state.m_sample, state.m_mark);
}

tFlowStep CAnalysisRun::RunFlowOnSample(tFrameState& state, const tMyPoint& sample, tSampleMark& mark)
{
    mark = {sample.NumFrame, sample.MilliSec, 0, -1};
    tFlowStep step;
    if (state.m_pFlow != nullptr)
    {
        state.m_commands.clear();
        if (state.m_pFlow->OnSample(sample, TrackMs(sample.MilliSec), state.m_commands))
            for (const tFlowCommand& command : state.m_commands)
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
        state.m_commands.clear();
    }
    return step;
}

void CAnalysisRun::EndFrameSource(tFrameState& state)
{
    const int ahead = m_frameSource.Stop() + state.m_nDropped;
    m_bFastReaderUsed = m_frameSource.UsedFastReader();
    if (!m_frameSource.GetLastError().empty())
        m_source.SetLastError(m_frameSource.GetLastError());
    const bool shown = state.m_bFrameTaken;
    if (state.m_bFrameTaken)
    {
        // The last frame read was analysed: the snapshot holds it.
        CRecursiveLockGuard guard(m_snapshot.m_lock, INFINITE);
        // A large one is shared rather than copied: the source lets it go before it reads on.
        if (m_snapshot.m_source.total() * m_snapshot.m_source.elemSize() > m_reading.m_nLargeFrameBytes)
            m_source.Frame() = m_snapshot.m_source;
        else
            m_snapshot.m_source.copyTo(m_source.Frame());
        state.m_bFrameTaken = false;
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
    // afar so that the reader stands right after it, as the short seeks expect.
    const int current = m_source.GetCurrentFrame();
    m_source.SetCurrentFrame(-2);
    m_seekQuietly(current);
}

void CAnalysisRun::StartFrameSource(bool convertOnTake)
{
    tFrameSourceFile file;
    file.m_pCapture = &m_source.Capture();
    if (m_reading.m_bFastFrameReader && !m_source.GetFile().empty())
    {
        file.m_strPath = std::string(m_source.GetFile().utf8_str());
        file.m_readAt = [this](int index, cv::Mat& frame) { return m_source.ReadFrameAt(index, frame); };
        file.m_make = m_reading.m_makeFastReader;
        file.m_bByStamps = m_source.GetTimeBase() == kTimeBaseFixedRate;
    }
    // The frames handed out are numbered on from the current one, as the analysis numbers them.
    m_frameSource.Open(std::move(file), m_source.GetCurrentFrame() + 1, m_reading.m_readThreads);
    m_frameSource.Start(m_source.GetLastFrame() - m_source.GetFirstFrame() - m_source.GetCurrentFrame(),
                        convertOnTake);
}
