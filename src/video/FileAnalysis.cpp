// The analysis of a file, shared by the analysis thread and the batch's synchronous run: frames come
// from the run's frame source, read ahead on one thread, segmented on the analysis thread, and their head
// and outline found on a third while the next frame is segmented; the flow and the snapshot then take them in
// frame order.

#include "video/AnalysisRun.h"
#include "video/FrameStepThread.h"

#include "platform/SoleBuffer.h"

#include <algorithm>
#include <utility>

struct CAnalysisRun::tFrameSlot
{
    cv::Mat m_frame;
    int m_nFrame = 0;
    tMyPoint m_sample;
    cv::Mat m_processed;
    CBlobArray m_blobs;
    tBlobScratch m_scratch;
    wxString m_strText;
};

namespace
{

// The threads of one analysis of a file, its own from start to end: whatever way the run ends, all
// are joined before the engine is told.
struct tFileAnalysisRun
{
    // The segmenting's helpers one fewer than the frame source's conversion threads: the budget of
    // one engine's per-frame work.
    tFileAnalysisRun(CDetectionPass& pass, CFrameSource& source)
        : m_pass(pass), m_source(source), m_slices(std::max(source.GetBudget().m_nConversion, 1) - 1)
    {
        m_pass.SetPixelSlices(&m_slices);
    }
    ~tFileAnalysisRun()
    {
        m_head.Stop();
        m_source.Stop();
        m_pass.SetPixelSlices(nullptr);
    }
    tFileAnalysisRun(const tFileAnalysisRun&) = delete;
    tFileAnalysisRun& operator=(const tFileAnalysisRun&) = delete;

    CDetectionPass& m_pass;
    // The run's: its decoding thread is started with the run and joined at its end.
    CFrameSource& m_source;
    CPixelSlices m_slices;
    CFrameStepThread m_head;
};

} // namespace

bool CAnalysisRun::StoreAnalysedFrame(tFrameState& state, tFrameSlot& slot, IRunHooks& hooks)
{
    if (!slot.m_scratch.m_strError.empty())
        m_source.SetLastError(slot.m_scratch.m_strError);
    tMyPoint& sample = slot.m_sample;
    const tFlowStep step = RunFlowOnSample(state, sample, state.m_mark);
    const bool tracking = m_bTracking;
    // The frame changes hands with the snapshot's previous one, which goes back to the read-ahead
    // through the slot: no copy per frame.
    m_snapshot.StoreSwapping(slot.m_frame, slot.m_processed, slot.m_blobs, sample, 0, tracking,
                             slot.m_strText, -1.0, 0, tracking ? &state.m_mark : nullptr);
    if (step.m_bEnd)
        m_thread.AskStop();
    if (step.m_bEnd || step.m_bStopTracking)
        m_bTracking = false;
    hooks.Stored(sample);
    return step.m_bEnd;
}

void CAnalysisRun::AnalyseFile(tFrameState& state, IRunHooks& hooks, bool viewed)
{
    const bool large = static_cast<size_t>(std::max(m_source.GetWidth(), 0)) *
                           static_cast<size_t>(std::max(m_source.GetHeight(), 0)) * 3 >
                       m_reading.m_nLargeFrameBytes;
    // A large frame is converted while the analysis waits for it rather than beside the one analysed.
    StartFrameSource(large);
    tFileAnalysisRun threads(m_pass, m_frameSource);
    tFrameSlot slots[2];
    // The masks go round the slots and the snapshot, and nobody writes into them meanwhile.
    CHandedMasks handed;
    for (tFrameSlot& slot : slots)
    {
        slot.m_scratch.m_bClearInPlace = slot.m_scratch.m_bFreshStores = large;
        slot.m_scratch.m_pHanded = large ? nullptr : &handed;
    }
    // The preview's detection left a whole mask there.
    if (large)
        m_pass.ReleaseOwnScratch();
    // Nobody looks at the snapshot's images while a run without a view lasts: a large frame's lets
    // the stored frame go once the next frame is taken, and writes the next mask into the stored one.
    const bool unseen = large && !viewed;
    const auto takeStored = [this](tFrameSlot& slot)
    {
        CRecursiveLockGuard guard(m_snapshot.m_lock, INFINITE);
        m_snapshot.m_source.release();
        if (platform::IsSoleBuffer(m_snapshot.m_processed))
            slot.m_processed = std::move(m_snapshot.m_processed);
        m_snapshot.m_processed.release();
    };
    if (m_reading.m_bPipelinedHead && !large)
        threads.m_head.Start("head step", [this, &slots](int i)
                             { m_pass.FinishFrame(slots[i].m_scratch, slots[i].m_sample); });
    // The slot whose head step runs, -1 when none does.
    int pending = -1;
    int current = 0;
    wxString text;
    const auto finishPending = [&]
    {
        const int slot = std::exchange(pending, -1);
        threads.m_head.Wait();
        return StoreAnalysedFrame(state, slots[slot], hooks);
    };
    try
    {
        while (!m_thread.StopAsked() && !hooks.Cancelled())
        {
            int lost = 0;
            // The snapshot's stale buffers and the window's would be one frame and three masks more
            // while the next is converted; the masks are made again as it is segmented.
            if (large)
            {
                slots[current].m_frame.release();
                slots[current].m_processed.release();
                slots[current].m_scratch.ReleaseStores();
            }
            const bool have = m_frameSource.Next(m_source.Frame(), &lost);
            const bool go = NumberAnalysisFrame(state, have, lost);
            hooks.Numbered(go, text);
            if (!go)
                break;
            tFrameSlot& slot = slots[current];
            if (!PrepareSample(state, slot.m_sample))
                continue;
            // m_frame now holds the buffer the slot had: stale until the next frame is read.
            std::swap(m_source.Frame(), slot.m_frame);
            if (large)
                m_source.Frame().release();
            if (unseen)
                takeStored(slot);
            state.m_bFrameTaken = true;
            slot.m_nFrame = m_source.GetCurrentFrame();
            slot.m_strText = text;
            const CDetectionPass::tTrackingState before = m_pass.SaveTrackingState();
            m_pass.SegmentFrame(slot.m_frame, slot.m_processed, slot.m_sample, slot.m_blobs,
                                state.m_bDetectHead, slot.m_scratch);
            state.m_nPreviousMs = state.m_nMs;
            if (!threads.m_head.IsRunning())
            {
                m_pass.FinishFrame(slot.m_scratch, slot.m_sample);
                StoreAnalysedFrame(state, slot, hooks);
                continue;
            }
            if (pending >= 0)
            {
                const int previous = slots[pending].m_nFrame;
                const bool ended = finishPending();
                if (ended || m_thread.StopAsked() || hooks.Cancelled())
                {
                    // The run ended while the frame before was analysed: this one never was.
                    m_pass.RestoreTrackingState(before);
                    m_source.SetCurrentFrame(previous);
                    state.m_nDropped = 1;
                    break;
                }
            }
            threads.m_head.Post(current);
            pending = current;
            current = 1 - current;
        }
    }
    catch (const cv::Exception& e)
    {
        // A reader or drawing error ends the run like the end of the file.
        m_source.SetLastError(wxString::FromUTF8(e.what()));
        // The frame it failed on stands in for the stored one this run let go.
        if (unseen)
        {
            CRecursiveLockGuard guard(m_snapshot.m_lock, INFINITE);
            if (m_snapshot.m_source.empty())
                m_snapshot.m_source = slots[current].m_frame;
        }
    }
    try
    {
        if (pending >= 0)
            finishPending();
    }
    catch (const cv::Exception& e)
    {
        m_source.SetLastError(wxString::FromUTF8(e.what()));
    }
    threads.m_head.Stop();
    EndFrameSource(state);
}
