#pragma once

// The analysis run of an engine: the thread that plays or analyses the open file, the detection pass
// with its tracking state, the read-ahead of the file's frames and its reader's choice, the protocol's
// flow the run evaluates, and the flags a run raises (analysing, tracking) and leaves (stopped by the
// user, run on the camera, the reader used, its length). The engine owns it and lends it the source,
// the snapshot and the detection settings; the engine's own procedure runs on the thread.

#include "detect/DetectionPass.h"
#include "detect/DetectionSettings.h"
#include "detect/Segmentation.h"
#include "detect/TestTrack.h"
#include "video/EngineThread.h"
#include "video/FlowRunner.h"
#include "video/FrameReadAhead.h"
#include "video/FrameSnapshot.h"
#include "video/FrameSource.h"
#include "video/SyncAnalysis.h"
#include "video/VideoSource.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

using CFrameSnapshot = CFrameSnapshotOf<tMyPoint, CTestTrack, CBlobArray>;

// How an analysis of a file reads it. The owner's, set while no run lasts.
struct tRunReading
{
    // Analyses read through FFmpeg's libraries when their first frames match VideoCapture's; off,
    // VideoCapture alone (the two give the same tracks).
    bool m_bFastFrameReader = true;
    // An analysis of a file finds the head and outline of a frame on a thread of its own while the
    // next frame is segmented; off, all on the analysis thread (the two give the same tracks).
    bool m_bPipelinedHead = true;
    // Frames of more bytes than this (BGR) are held as few times as an analysis allows: the head step
    // stays on the analysis thread, whose second slot would hold a frame and its masks more, and
    // the buffer the snapshot gives back is freed instead of waiting for the decoder to reuse it.
    size_t m_nLargeFrameBytes = size_t(64) << 20;
    // The threads of an analysis' FFmpeg reader; fewer when several engines share the cores.
    tReadThreads m_readThreads;
    // Makes the reader of FFmpeg's libraries for an analysis; empty: the usual one.
    CFrameReadAhead::MakeReader m_makeFastReader;
};

class CAnalysisRun
{
public:
    // The state one run carries from frame to frame, and its per-frame scratch.
    struct tFrameState
    {
        IFlowRunner* m_pFlow = nullptr;
        bool m_bDetectHead = false;
        std::uint32_t m_nPreviousMs = 0;
        std::uint32_t m_nMs = 0;
        // The sample came from the run's track.
        bool m_bStored = false;
        tMyPoint m_sample;
        tSampleMark m_mark = kNoSampleMark;
        cv::Mat m_processed;
        CBlobArray m_blobs;
        CFlowCommands m_commands;
        // m_frame went to the snapshot and holds a stale buffer until the next frame is read.
        bool m_bFrameTaken = false;
        // Frames handed out by the read-ahead after the last one analysed: segmented, then dropped
        // because the frame before them ended the run.
        int m_nDropped = 0;
    };

    // What the analysis on the thread and the batch's synchronous one do differently.
    class IRunHooks
    {
    public:
        virtual ~IRunHooks() = default;
        virtual bool Cancelled() = 0;
        // After each frame is numbered; go: it is analysed. text: the position shown with it.
        virtual void Numbered(bool go, wxString& text) = 0;
        virtual void Stored(const tMyPoint& sample) = 0;
    };

    // Nothing is used before the first call. seekQuietly puts the source back on a frame without the
    // engine's detection pass on it.
    CAnalysisRun(CVideoSource& source, CFrameSnapshot& snapshot, CDetectionSettings& settings,
                 CDetectionLock* lock, std::function<void(int frame)> seekQuietly);
    CAnalysisRun(const CAnalysisRun&) = delete;
    CAnalysisRun& operator=(const CAnalysisRun&) = delete;

    // The playback/analysis thread; its stop flag also ends the synchronous run.
    CEngineThread& Thread() { return m_thread; }
    bool IsThreadDone() const { return m_thread.IsDone(); }

    bool IsAnalysing() const { return m_bAnalysing; }
    void SetAnalysing(bool analysing) { m_bAnalysing = analysing; }
    // The flow started tracking and has not stopped it.
    bool IsTracking() const { return m_bTracking; }
    void SetTracking(bool tracking) { m_bTracking = tracking; }
    // The analysis' length: its start's tick until the thread ends it, then its milliseconds.
    void StartClock();
    void StopClock(int start);
    int GetClock() const { return m_nAnalysisMs; }
    // What the last analysis leaves for its record: stopped by the user, run on the camera.
    void SetStoppedByUser(bool stopped) { m_bStoppedByUser = stopped; }
    bool IsStoppedByUser() const { return m_bStoppedByUser; }
    void SetCameraAnalysis(bool camera) { m_bCameraAnalysis = camera; }
    bool IsCameraAnalysis() const { return m_bCameraAnalysis; }

    // The flow of the protocol an analysis on the thread evaluates; null: no protocol, so nothing is
    // tracked. Installed by the owner while no thread runs, or for a recording the flow drives before
    // the request is raised (the recorder takes it once it sees the request); used by the thread
    // alone while it runs.
    void SetFlow(std::unique_ptr<IFlowRunner> flow) { m_pFlow = std::move(flow); }
    IFlowRunner* GetFlow() const { return m_pFlow.get(); }
    // Which protocol the owner's flow comes from: the test's or the video's.
    void SetUseTestProtocol(bool use) { m_bUseTestProtocol = use; }
    void SetUseVideoProtocol(bool use) { m_bUseVideoProtocol = use; }
    bool UsesTestProtocol() const { return m_bUseTestProtocol; }
    bool UsesVideoProtocol() const { return m_bUseVideoProtocol; }

    tRunReading& Reading() { return m_reading; }
    const tRunReading& Reading() const { return m_reading; }
    // Whether the last analysis read most of its frames through FFmpeg's libraries.
    bool UsedFastReader() const { return m_bFastReaderUsed; }

    // The detection pass, forgetting what earlier frames taught it.
    void ResetTrackingState();
    // frame: BGR; processed: made frame-sized. sample comes in with its frame number and time. An
    // image error goes to the source's last error.
    void DetectInFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample, CBlobArray& blobs,
                       bool detectHead);
    // The pass on the frame shown outside a run; only a step to the next frame keeps the tracking.
    void DetectShownFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample, CBlobArray& blobs,
                          bool detectHead);
    // The pass picks blobs as an analysis does, from BeginRun to here.
    void EndRun() { m_pass.m_bAnalysing = false; }

    // A new run of the flow on state; its pass picks blobs as an analysis does.
    void BeginRun(tFrameState& state);
    // False for a repeated time stamp: the frame is skipped.
    bool PrepareSample(tFrameState& state) { return PrepareSample(state, state.m_sample); }
    bool PrepareSample(tFrameState& state, tMyPoint& sample);
    // The detection pass and the flow on one frame, shared by the analysis of a file and the
    // recording the flow drives, so that both see the same samples and commands.
    tFlowStep DetectAndRunFlow(tFrameState& state, const cv::Mat& frame);
    // The frames of the open file from the current one to the end, a stop or a cancel, the head
    // step on a thread of its own when the reading asks for it. viewed: a view shows the snapshot.
    void AnalyseFile(tFrameState& state, IRunHooks& hooks, bool viewed);
    // The engine's AnalyseVideoSync.
    void AnalyseSync(const tAnalysisTest& test, IFlowRunner& flow, IAnalysisProgress& context, bool viewed);

private:
    // One frame on its way through the analysis of a file, from its segmentation to its storing.
    struct tFrameSlot;

    // The flow and the snapshot for an analysed frame; true when the flow ended the run on it.
    bool StoreAnalysedFrame(tFrameState& state, tFrameSlot& slot, IRunHooks& hooks);
    // The analysis step, one frame, shared by the thread and the synchronous run so both give the
    // same track. haveFrame: a frame was read into the source's frame; lost: frames lost to damage
    // before it. False when the run ends here.
    bool NumberAnalysisFrame(tFrameState& state, bool haveFrame, int lost = 0);
    // The flow's part of it, on a detected sample; mark receives the sample's tracking mark.
    tFlowStep RunFlowOnSample(tFrameState& state, const tMyPoint& sample, tSampleMark& mark);
    // Opens the frame source on the file from the frame after the current one to the last, with the
    // reader choice and thread budget, and starts it; convertOnTake: frames converted only when
    // taken.
    void StartFrameSource(bool convertOnTake = false);
    // Stops the frame source and puts the reader back after the current frame when it had read
    // further or was left behind; the source's frame is the last frame read again.
    void EndFrameSource(tFrameState& state);

    CVideoSource& m_source;
    CFrameSnapshot& m_snapshot;
    std::function<void(int)> m_seekQuietly;
    CEngineThread m_thread{true};
    std::atomic<bool> m_bAnalysing{false};
    std::atomic<bool> m_bTracking{false};
    bool m_bStoppedByUser = false;
    bool m_bCameraAnalysis = false;
    bool m_bUseTestProtocol = false;
    bool m_bUseVideoProtocol = false;
    int m_nAnalysisMs = 0;
    std::unique_ptr<IFlowRunner> m_pFlow;
    tRunReading m_reading;
    bool m_bFastReaderUsed = false;
    // The detection pass with its tracking state (consecutive detections, last sample, head memory).
    CDetectionPass m_pass;
    int m_nLastProcessedFrame = 0;
    // The frames of the open file for an analysis; reads the source's reader while it runs.
    CFrameSource m_frameSource;
};
