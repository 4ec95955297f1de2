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
#include "video/AnalysisRun.h"
#include "video/CameraSession.h"
#include "video/EngineListener.h"
#include "video/EngineThread.h"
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

// What the engine shows of the frames outside an analysis: the windows' switches.
struct tFrameDisplay
{
    // The detection view's preview: the pass on every frame, a grey frame in the grey mode.
    bool m_bDetectionPreview = false;
    // An analysed test: its stored samples are drawn instead of a detection.
    bool m_bShowStoredTrack = false;
    // The diagnostic caption, when the debug file allows it.
    bool m_bShowFrameCaption = false;
};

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
    // The position text of the open file at ms.
    wxString FormatPositionText(std::uint32_t ms) const;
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
    // Whether a seek or a change of the settings runs the pass again on the frame shown.
    bool IsProcessOnChange() const { return m_bProcessOnChange; }
    void SetProcessOnChange(bool process) { m_bProcessOnChange = process; }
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
    // Fills image with 0 and paints the sample's outline filled.
    void DrawBlobContours(cv::Mat& image, const tMyPoint& sample) const;
    // The diagnostic caption at the bottom left of the frame.
    void DrawFrameCaption(cv::Mat& image, int frame, int ms);

    // The writer of the recordings, the recording left to take and its settings.
    CRecorder& Recorder() { return m_recorder; }
    const CRecorder& Recorder() const { return m_recorder; }
    bool IsRecordThreadAlive() const { return m_bRecordThreadAlive; }
    // Closes the source and removes the recording's own files. Always true.
    bool DiscardRecording(tRecording& recording);

    // Threads. Start and stop from the user-interface thread. A stop sets the flags and waits; a
    // thread that takes longer than 2 s is reported and still waited for, never killed.
    void StartPlayback();
    void StartPlaybackAtSpeed(int speed, bool faster);
    // N times faster (faster) or slower: the playback's speed.
    int GetSpeed() const { return m_nSpeed; }
    bool IsFaster() const { return m_bFaster; }
    void SetSpeed(int speed, bool faster)
    {
        m_nSpeed = speed;
        m_bFaster = faster;
    }
    // Rewinds and analyses the file on the playback/analysis thread, unpaced, through the run's
    // flow. Sends the owner AnalysisStarting first (synchronously: it may open the source again), and
    // the thread tells it AnalysisEnded at the end, however the run ends. On a camera the recording
    // thread runs the analysis live instead: it records from the first frame on, so that the track's
    // frames and times are the recording's, and leaves the recording with the track. Always true.
    bool StartAnalysis();
    void StopThreads();

    // Analyses the open file from its first frame in the calling thread (the batch worker), with
    // the same per-frame step as the thread: the snapshot's track then holds the run and
    // m_nCurFrame the last frame reached. No pacing, no drawing, no messages but the progress
    // text; the cancel flag is polled between frames. The caller prepares the engine (settings,
    // arena, reference, empty track, tracking state) and keeps every other thread off it.
    void AnalyseVideoSync(const tAnalysisTest& test, IFlowRunner& flow, IAnalysisProgress& context)
    {
        m_run.AnalyseSync(test, flow, context, m_pView != nullptr);
    }
    // The analysis run: its flags, flow, reading and detection pass.
    CAnalysisRun& Run() { return m_run; }
    const CAnalysisRun& Run() const { return m_run; }
    // The playback, analysis or capture thread has ended (or none was started).
    bool IsThreadDone() const { return m_run.IsThreadDone() && m_captureThread.IsDone(); }

    std::atomic<bool> m_bRunning{false};

    tFrameDisplay& Display() { return m_display; }
    const tFrameDisplay& Display() const { return m_display; }
    // The engine lock, which guards the working detection settings.
    CRecursiveLock& GetLock() { return m_lock; }
    CDetectionSettings& Detection() { return m_detect; }
    const CDetectionSettings& Detection() const { return m_detect; }
    // The frame shown and its detection, for the windows that draw it.
    CFrameSnapshot& Snapshot() { return m_snapshot; }
    const CFrameSnapshot& Snapshot() const { return m_snapshot; }
    // The view painted the last frame an analysis gave it: the thread may give the next.
    bool IsFrameShown() const { return m_bFrameShown; }
    void SetFrameShown(bool shown) { m_bFrameShown = shown; }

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
    CEngineThread m_captureThread{true};
    CEngineThread m_recordThread{false};
    // The capture thread (camera) or the playback/analysis thread (file) runs.
    std::atomic<bool> m_bMainThreadAlive{false};
    // Manual-reset event from the capture thread to the recording thread.
    std::mutex m_frameEventMutex;
    std::condition_variable m_frameEvent;
    bool m_bFrameEventSet = false;
    CFrameQueue m_queue;
    std::atomic<bool> m_bRecordThreadAlive{false};
    double m_dMeasuredFps = 0.0;
    wxString m_strPosFormat;
    std::atomic<std::int64_t> m_nPostedState{-1};

    IEnginePicture* m_pPicture = nullptr;
    IEngineListener* m_pBar = nullptr;
    IEngineListener* m_pView = nullptr;
    IEngineListener* m_pOwner = nullptr;

    // No frame shown: the picture's snapshot and the position are cleared.
    void ResetDisplay();
    // The picture's blob-area flag and repaint, and the pass again when the settings changed.
    void DetectionSettingsChanged(bool showBlobArea);

    // Capture and recording threads on the open camera (OpenCamera starts them).
    void StartCameraThreads();
    void CaptureThreadProc();
    void PlaybackThreadProc();
    // One camera frame of a live analysis, written as frame m_nCurFrame at ms of the recording.
    tFlowStep AnalyseCameraFrame(CAnalysisRun::tFrameState& run, const cv::Mat& frame, std::uint32_t ms,
                                 int dropped, double fps, const wxString& caption, bool show);
    void RunAnalysisLoop(CAnalysisRun::tFrameState& run);
    void RunPlaybackLoop(CAnalysisRun::tFrameState& run);
    // The source on frame without the detection pass on it (a thread runs, or the change pass is
    // held off).
    void SeekQuietly(int frame);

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

    tFrameDisplay m_display;
    CRecursiveLock m_lock;
    // Guarded by m_lock.
    CDetectionSettings m_detect;
    CFrameSnapshot m_snapshot;
    bool m_bProcessOnChange = true;
    std::atomic<bool> m_bFrameShown{true};
    int m_nSpeed = 1;
    bool m_bFaster = false;

    CEngineDetectionLock m_detectLock{m_lock};
    CVideoSource m_source;
    CAnalysisRun m_run;
};
