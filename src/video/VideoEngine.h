#pragma once

// The one object through which the program reads video: its source (a file, a still image or a
// camera, with the current frame and the file's times), the working detection settings, the
// threads that play, analyse and record, and the frame snapshot for the display. Windows that show
// video hold one by value.
//
// Opening, closing and seeking run on the user-interface thread with the engine's threads stopped;
// no lock guards the readers. The engine never draws and reaches its windows only through their
// listeners.

#include "db/FrameTimeTable.h"
#include "detect/DetectionPass.h"
#include "detect/DetectionSettings.h"
#include "detect/InfosAnalyse.h"
#include "detect/Segmentation.h"
#include "detect/TestTrack.h"
#include "video/CameraSession.h"
#include "video/EngineListener.h"
#include "video/FlowRunner.h"
#include "video/FrameQueue.h"
#include "video/FrameReadAhead.h"
#include "video/FrameSnapshot.h"
#include "video/FrameSource.h"
#include "video/Recorder.h"
#include "video/Recording.h"
#include "video/RecursiveLock.h"
#include "video/SourceSettings.h"
#include "video/SyncAnalysis.h"
#include "video/VideoExport.h"
#include "video/VideoSource.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CAdjustArena;
class CLstZones;
class CParamsDetection;

// What the engine tells the picture that shows its frames when the detection settings change.
// User-interface thread only.
class IEnginePicture
{
public:
    virtual ~IEnginePicture() = default;
    // Write the area of each blob in the detection view.
    virtual void SetShowBlobArea(bool show) = 0;
    virtual void InvalidatePicture() = 0;
};

using CFrameSnapshot = CFrameSnapshotOf<tMyPoint, CTestTrack, CBlobArray>;

// Bits of the source state posted to the command bar.
enum : std::int64_t
{
    kStateFileOpen = 1,
    kStateAtFirst = 2,
    kStateAtLast = 4,
    kStateRunning = 8,
    kStateAnalysing = 16,
    kStateCameraOpen = 32,
    kStateRecordRequested = 64,
};

// How a playback speed is played: frames grabbed per shown frame, the factor on the frame interval,
// and how many intervals each shown frame lasts when playing slower.
struct tPlaybackSpeed
{
    int m_nGrab = 1;
    double m_dIntervalFactor = 1.0;
    int m_nSlower = 1;
};
// speed: N of "N times faster" or "N times slower". Never more than 25 shown frames a second when
// the file is slower than that.
tPlaybackSpeed DerivePlaybackSpeed(int speed, bool faster, double fps);

class CVideoEngine
{
public:
    CVideoEngine();
    ~CVideoEngine();
    CVideoEngine(const CVideoEngine&) = delete;
    CVideoEngine& operator=(const CVideoEngine&) = delete;

    void LoadCaptionText();
    bool IsOpened() const { return m_source.IsOpened(); }
    bool IsCameraOpened() const { return m_source.IsCameraOpened(); }
    // The file, image or camera read, its current frame, time base and frame range.
    CVideoSource& Source() { return m_source; }
    const CVideoSource& Source() const { return m_source; }

    // kOpenDone, kOpenFailed (the file would not open or read: the engine is left closed) or
    // kOpenNoFile (no path or no such file). A null path is the current test's video, which the
    // engine cannot find by itself: give the path.
    int OpenVideoFile(const wxString* path, const tVideoOpenInfo* video = nullptr,
                      bool imagesAllowed = false);
    // The reader of the open file and how the last analysis ended, for the test's analysis record.
    tVideoRunSummary GetRunSummary() const;
    // Closes the source, then opens the camera by name or the file (still images allowed).
    bool OpenSource(const tSourceSettings& source);
    // The camera by device name at that rate (0 the default) and size, in MJPG. m_nOpenError says
    // why it failed: kCameraNotFound, or kCameraRefusedSize (the camera is then released).
    bool OpenCamera(const wxString& name, int rate, int width, int height);
    // The camera of that index at 640 x 480, without threads, for probing its sizes.
    bool OpenCameraIndex(int index);
    // The positions among the camera session's standard sizes that the named camera (of that index)
    // takes: from the settings' cache, or, when probe is asked or the cache has none, by trying
    // each size on the camera and caching the answer.
    std::vector<int> GetCameraSizes(const wxString& name, int index, bool probe);
    // The chosen camera, its provider and the sizes cameras take.
    CCameraSession& Camera() { return m_source.Camera(); }
    const CCameraSession& Camera() const { return m_source.Camera(); }
    // With false the last frame and the snapshot's images stay on screen. Always true.
    bool CloseSource(bool resetDisplay);

    // Writes the range of the open file, each frame drawn on by composer and cut to the crop, to
    // path through a temporary file beside it that takes the path's name only when every frame
    // was written; no file is left otherwise. settings is normalised in place. fps 0 or less:
    // from the frame-time table, else the reader's rate. progress may be null.
    tExportResult ExportTrackedVideo(const wxString& path, int fourcc, tExportVideoSettings& settings,
                                     double fps, IExportComposer& composer, IExportProgress* progress);

    // Null text keeps the bar's previous one. The rate is the bar's to ignore.
    void SetPositionText(const wxString* text, double fps);
    void PostSourceState();
    std::int64_t ComputeSourceState() const;
    void FormatTimePosition(wxString& text, double& fps) const;
    void ResetTrackingState();

    // Navigation; index counted from the first frame, -1 before it.
    int GotoFrame(int index) { return m_source.Seek(index); }
    // The open file back on its first frame after a run, its threads stopped: what opening it
    // again shows, without measuring the file again.
    int RewindFile();
    int NextFrame() { return m_source.NextFrame(); }
    int PreviousFrame() { return m_source.PreviousFrame(); }

    // The detection pass on the current frame, after a seek or a change of the settings; shows the
    // stored sample instead for an analysed test. User-interface thread; nothing while a thread runs.
    void ProcessCurrentFrame();
    // The setters change the working settings under the engine lock and, with m_bProcessOnChange,
    // run the pass again on the frame shown while they still hold it, so a detecting thread never
    // sees half-changed settings. User-interface thread; safe while an engine thread runs.
    // Null parameters reset the settings. animal: the area of the current test's animal's size
    // class, or of the experiment's default. The head switch stays.
    void SetDetectionParams(const CParamsDetection* params, const tAnimalArea& animal);
    // The parameters, animal area and head switch of the current test; null parameters reset the
    // settings.
    void SetTestDetection(const tTestDetection& detection);
    // A copy of its own; shows with the next redraw.
    void SetReferenceImage(const cv::Mat& image);
    // The arena rectangle and mask, and the ruler's scale for the run's track. Null zones reset the
    // settings (no protocol, no detection).
    void SetArena(const CLstZones* zones, const CAdjustArena* adjust);
    // A copy into the run's track; null empties it and forgets the run's first and last samples.
    void SetTrackData(const CTestTrack* track);

    // Rebuilds a reference image from its recipe (ReferenceRecipe.h) on the open file: grey (as the
    // detection converts frames) or BGR. arena gives the mask the fills paint into; without it
    // fills paint nothing. False with out empty when any step fails, a rectangle leaves the frame
    // included; out untouched when no file is open. The engine stays on the last frame sought.
    bool ComputeReferenceImage(cv::Mat& out, const wxString& recipe, bool grey,
                               const CDetectionSettings* arena);
    // The reference image of mode 0's automatic set-up: the floor of the arena rectangle found from
    // frames where the animal moves, patched where it stood; the second method when the first finds
    // nothing. out covers m_rcArena (0 off the frame), or the whole frame without an arena. The
    // frame shown and m_bProcessOnChange are as before on every path. False, out empty, when neither
    // method finds a floor, with a video of one frame, without a file or zones.
    bool AutoDetectSetup(cv::Mat& out, const CDetectionSettings* settings, const CLstZones* zones);
    bool AutoDetectSetupFallback(cv::Mat& out, const CDetectionSettings* settings, const CLstZones* zones);
    // The base frames the first method samples, in order, for a video of frameCount frames.
    static std::vector<int> AutoSetupBaseFrames(int frameCount);
    // The mean of the rectangle cut to the 8-bit grey image; 0 when nothing of it is inside.
    static float MeanGreyInRect(const cv::Mat& image, const cv::Rect& rect);
    // Over the pixels where mask is 255 when it has the image's size, else over every pixel. With
    // no pixel counted: mean 0, min 255, max 0.
    static void GreyStatsUnderMask(const cv::Mat& image, const cv::Mat& mask, float* mean, float* min,
                                   float* max);
    // frame: BGR; processed: made frame-sized. sample comes in with its frame number and time.
    void DetectInFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample, CBlobArray& blobs,
                       bool detectHead);
    // Fills image with 0 and paints the sample's outline filled.
    void DrawBlobContours(cv::Mat& image, const tMyPoint& sample) const;
    // The diagnostic caption at the bottom left of the frame.
    void DrawFrameCaption(cv::Mat& image, int frame, int ms);

    // Capture and recording threads on the open camera (OpenCamera starts them).
    void StartCameraThreads();
    void CaptureThreadProc();
    // timing: the owner's, copied as the thread was started.
    void RecordThreadProc(tRecordTiming timing);
    // The writer of the recordings, the recording left to take and its settings.
    CRecorder& Recorder() { return m_recorder; }
    const CRecorder& Recorder() const { return m_recorder; }
    // Closes the source and removes the recording's own files. Always true.
    bool DiscardRecording(tRecording& recording);

    // Threads. Start and stop from the user-interface thread. A stop sets the flags and waits; a
    // thread that takes longer than 2 s is reported and still waited for, never killed.
    void StartPlayback();
    void StartPlaybackAtSpeed(int speed, bool faster);
    // Rewinds and analyses the file on the playback/analysis thread, unpaced, through m_pFlow. Sends
    // the owner AnalysisStarting first (synchronously: it may open the source again), and the
    // thread tells it AnalysisEnded at the end, however the run ends. On a camera the recording thread runs
    // the analysis live instead: it records from the first frame on, so that the track's frames and
    // times are the recording's, and leaves the recording with the track. Always true.
    bool StartAnalysis();
    void StopThreads();
    void PlaybackThreadProc();
    static int PlaybackThreadEntry(CVideoEngine* engine);

    // Analyses the open file from its first frame in the calling thread (the batch worker), with
    // the same per-frame step as the thread: the snapshot's track then holds the run and
    // m_nCurFrame the last frame reached. No pacing, no drawing, no messages but the progress
    // text; the cancel flag is polled between frames. The caller prepares the engine (settings,
    // arena, reference, empty track, tracking state) and keeps every other thread off it.
    void AnalyseVideoSync(const tAnalysisTest& test, IFlowRunner& flow, IAnalysisProgress& context);

    std::atomic<bool> m_bRunning{false};
    bool m_bUseTestProtocol = false;
    bool m_bUseVideoProtocol = false;
    std::atomic<bool> m_bAnalysing{false};
    std::atomic<bool> m_bTracking{false};
    bool m_bDetectionPreview = false;
    bool m_bShowStoredTrack = false;
    std::atomic<bool> m_bRecordRequested{false};
    std::atomic<bool> m_bRecordUntimed{true};
    CRecursiveLock m_lock;
    // Guarded by m_lock.
    CDetectionSettings m_detect;
    // Set by the thread as its very last act, so a stop can time its wait.
    std::atomic<bool> m_bMainThreadDone{true};
    // The flow of the protocol an analysis on the thread evaluates (the one m_bUseTestProtocol or
    // m_bUseVideoProtocol chooses); null: no protocol, so nothing is tracked. Installed by the
    // owner while no thread runs, or for a recording the flow drives before the request is raised
    // (the recorder takes it once it sees the request); used by the thread alone while it runs.
    std::unique_ptr<IFlowRunner> m_pFlow;
    std::atomic<bool> m_bRecordThreadAlive{false};
    CFrameSnapshot m_snapshot;
    bool m_bProcessOnChange = true;
    // Analyses read through FFmpeg's libraries when their first frames match VideoCapture's; off,
    // VideoCapture alone (the two give the same tracks).
    bool m_bFastFrameReader = true;
    // Whether the last analysis read most of its frames through FFmpeg's libraries.
    bool m_bFastReaderUsed = false;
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
    std::atomic<bool> m_bFrameShown{true};
    int m_nSpeed = 1;
    bool m_bFaster = false;
    bool m_bStoppedByUser = false;
    // The last analysis started ran on the camera.
    bool m_bCameraAnalysis = false;
    bool m_bShowFrameCaption = false;

    // The windows that follow the engine: set and cleared by their owners, never deleted here. The
    // bar hears the source state and position text, the view the frames shown and the camera lost,
    // the owner the ends of recordings and analyses.
    void SetBarListener(IEngineListener* bar) { m_pBar = bar; }
    void SetViewListener(IEngineListener* view) { m_pView = view; }
    void SetOwnerListener(IEngineListener* owner) { m_pOwner = owner; }
    IEngineListener* GetBarListener() const { return m_pBar; }
    IEngineListener* GetViewListener() const { return m_pView; }
    IEngineListener* GetOwnerListener() const { return m_pOwner; }
    void SetPicture(IEnginePicture* picture) { m_pPicture = picture; }
    IEnginePicture* GetPicture() const { return m_pPicture; }

private:
    // The capture thread (camera) or the playback/analysis thread (file).
    std::thread m_mainThread;
    std::atomic<bool> m_bStopMain{false};
    std::atomic<bool> m_bMainThreadAlive{false};
    std::thread m_recordThread;
    std::atomic<bool> m_bStopRecord{false};
    // Manual-reset event from the capture thread to the recording thread.
    std::mutex m_frameEventMutex;
    std::condition_variable m_frameEvent;
    bool m_bFrameEventSet = false;
    CFrameQueue m_queue;
    int m_nAnalysisMs = 0;
    double m_dMeasuredFps = 0.0;
    wxString m_strPosFormat;
    std::atomic<std::int64_t> m_nPostedState{-1};
    // The detection pass with its tracking state (consecutive detections, last sample, head memory).
    CDetectionPass m_pass;
    int m_nLastProcessedFrame = 0;

    IEnginePicture* m_pPicture = nullptr;
    IEngineListener* m_pBar = nullptr;
    IEngineListener* m_pView = nullptr;
    IEngineListener* m_pOwner = nullptr;

    // No frame shown: the picture's snapshot and the position are cleared.
    void ResetDisplay();
    // The picture's blob-area flag and repaint, and the pass again when the settings changed.
    void DetectionSettingsChanged(bool showBlobArea);

    // The state one analysis run carries from frame to frame, and its per-frame scratch.
    struct tAnalysisRun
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
    // One frame on its way through the analysis of a file, from its segmentation to its storing.
    struct tFrameSlot;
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
    // The frames of the open file from the current one to the end, a stop or a cancel, the head
    // step on a thread of its own when m_bPipelinedHead.
    void RunFileAnalysis(tAnalysisRun& run, IRunHooks& hooks);
    // The flow and the snapshot for an analysed frame; true when the flow ended the run on it.
    bool StoreAnalysedFrame(tAnalysisRun& run, tFrameSlot& slot, IRunHooks& hooks);

    // The analysis step, one frame, shared by the thread and the synchronous run so both give the
    // same track. haveFrame: a frame was read into m_frame; lost: frames lost to damage before it.
    // False when the run ends here.
    bool NumberAnalysisFrame(tAnalysisRun& run, bool haveFrame, int lost = 0);
    // False for a repeated time stamp: the frame is skipped.
    bool PrepareSample(tAnalysisRun& run) { return PrepareSample(run, run.m_sample); }
    bool PrepareSample(tAnalysisRun& run, tMyPoint& sample);
    // The detection pass and the flow on one frame, shared by the analysis of a file and the
    // recording the flow drives, so that both see the same samples and commands.
    tFlowStep DetectAndRunFlow(tAnalysisRun& run, const cv::Mat& frame);
    // The flow's part of it, on a detected sample; mark receives the sample's tracking mark.
    tFlowStep RunFlowOnSample(tAnalysisRun& run, const tMyPoint& sample, tSampleMark& mark);
    // One camera frame of a live analysis, written as frame m_nCurFrame at ms of the recording.
    tFlowStep AnalyseCameraFrame(tAnalysisRun& run, const cv::Mat& frame, std::uint32_t ms, int dropped,
                                 double fps, const wxString& caption, bool show);
    void BeginAnalysisRun(tAnalysisRun& run);
    // Opens the frame source on the file from the frame after the current one to the last, with the
    // engine's reader choice and thread budget, and starts it; convertOnTake: frames converted only
    // when taken.
    void StartFrameSource(bool convertOnTake = false);
    // Stops the frame source and puts the reader back after m_nCurFrame when it had read further or
    // was left behind; m_frame is the last frame read again.
    void EndFrameSource(tAnalysisRun& run);
    void RunAnalysisLoop(tAnalysisRun& run);
    void RunPlaybackLoop(tAnalysisRun& run);

    // Adapts the engine lock to the detection pass. Only the owning thread touches m_acquired.
    class CEngineDetectionLock : public CDetectionLock
    {
    public:
        explicit CEngineDetectionLock(CRecursiveLock& lock) : m_lock(lock) {}
        void Lock() override;
        void Unlock() override;

    private:
        CRecursiveLock& m_lock;
        std::vector<bool> m_acquired;
    };

    // What the recording thread's loop, in the recorder, asks of the engine.
    class CRecordingHost;

    void SignalFrame();
    bool WaitFrame(int ms);

    // Written by the recording thread alone while it runs.
    CRecorder m_recorder;

    CEngineDetectionLock m_detectLock{m_lock};
    CVideoSource m_source;
    // The frames of the open file for an analysis; reads the source's reader while it runs.
    CFrameSource m_frameSource;
};
