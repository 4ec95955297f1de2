/*
 * Opens, closes, seeks and rewinds the source and keeps the bar, the picture's snapshot and the
 * run summary in step with it. Opening first closes what was open, then positions on frame 0 and
 * posts the state. Landing on a frame calls back into the engine, which runs the detection pass
 * unless the change flag holds it off. Closing and rewinding stop the threads before they touch
 * the source or the display.
 */
#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>

namespace
{

// Used both to load the caption and to pick the built-in text passed beside it, so the two stay
// the same string.
constexpr int kPositionFormatId = IDS_VIDEO_POSITION;

} // namespace

// Lock and Unlock pair up as a stack: each Lock pushes whether it got the lock, and the matching
// Unlock pops that answer, so nested calls release only what was really acquired.
void CVideoEngine::CEngineDetectionLock::Lock()
{
    bool acquired = false;
    m_lock.Lock(acquired, INFINITE);
    m_acquired.push_back(acquired);
}

void CVideoEngine::CEngineDetectionLock::Unlock()
{
    if (m_acquired.empty())
        return;
    const bool acquired = m_acquired.back();
    m_acquired.pop_back();
    if (acquired)
        m_lock.Release();
}

// m_run is declared last in the class, so the members handed to it here are built before it and
// destroyed after it.
CVideoEngine::CVideoEngine()
    : m_run(m_source, m_snapshot, m_detect, &m_detectLock, [this](int frame) { SeekQuietly(frame); })
{
    m_detect.Reset();
    // A landing with always set runs the pass whatever the flag says; the others obey
    // m_bProcessOnChange, which is what SeekQuietly relies on.
    m_source.SetLandedHandler(
        [this](bool always)
        {
            if (always || m_bProcessOnChange)
                ProcessCurrentFrame();
        });
}

CVideoEngine::~CVideoEngine()
{
    // This still notifies the bar, so a bar listener that is set must be alive here; the pointers
    // are cleared only afterwards.
    CloseSource(true);
    m_pBar = nullptr;
    m_pPicture = nullptr;
    m_source.Times().Free();
    m_source.Frame().release();
    ResetTrackingState();
}

void CVideoEngine::LoadCaptionText()
{
    m_strPosFormat = LangString(kPositionFormatId);
}

void CVideoEngine::ResetTrackingState()
{
    m_run.ResetTrackingState();
}

void CVideoEngine::SeekQuietly(int frame)
{
    // The flag is lowered just for the seek and then put back, so the caller's choice survives.
    // While m_bRunning is set it is left as it is.
    const bool process = m_bProcessOnChange;
    if (!m_bRunning)
        m_bProcessOnChange = false;
    m_source.Seek(frame);
    m_bProcessOnChange = process;
}

bool CVideoEngine::CloseSource(bool resetDisplay)
{
    const wxString empty;
    SetPositionText(&empty, 0.0);
    // The recording thread writes the frame times until it has stopped.
    StopThreads();
    m_source.Close();
    if (resetDisplay)
    {
        ResetDisplay();
        m_source.ForgetSize();
        SetPositionText(&empty, 0.0);
        PostSourceState();
    }
    // The frame range is dropped even when the last picture stays on screen.
    m_source.ForgetRange();
    return true;
}

void CVideoEngine::ResetDisplay()
{
    m_source.ClearFrame();
    {
        // The fields are cleared under the snapshot's lock, so code that takes it sees the old
        // frame or none, not a mixture.
        CRecursiveLockGuard guard(m_snapshot.m_lock, INFINITE);
        m_snapshot.m_source.release();
        m_snapshot.m_processed.release();
        m_snapshot.m_blobs.clear();
        m_snapshot.m_strText.clear();
        m_snapshot.m_dFps = -1.0;
        m_snapshot.m_nFrame = -1;
        m_snapshot.m_nTimeMs = 0;
        m_snapshot.m_ptHead = cv::Point(-1, -1);
    }
}

int CVideoEngine::RewindFile()
{
    // Threads stop even when the call then returns kSeekClosed; the display is cleared only once a
    // file is known to be open.
    StopThreads();
    if (!m_source.Capture().isOpened() || m_source.GetFile().empty())
        return kSeekClosed;
    // The steps that end the opening of a file, from where it stands.
    ResetDisplay();
    SetPositionText(nullptr, m_source.GetFps());
    const int result = GotoFrame(0);
    // A seek that threw leaves the black frame unshown, and a picture painting a large frame from
    // the snapshot would show nothing: it shows the black frame, as any other failed seek does.
    if (result == kSeekException && m_bProcessOnChange &&
        m_source.Frame().total() * m_source.Frame().elemSize() > m_run.Reading().m_nLargeFrameBytes)
        ProcessCurrentFrame();
    PostSourceState();
    return result;
}

tVideoRunSummary CVideoEngine::GetRunSummary() const
{
    tVideoRunSummary run;
    run.m_nReaderApi = m_source.GetReaderApi();
    run.m_nTimeBase = m_source.GetTimeBase();
    run.m_nFirstFrame = m_source.GetFirstFrame();
    run.m_nFirstFrameMs = static_cast<unsigned>(m_source.GetFirstFrameMs());
    run.m_nLastFrame = m_source.GetLastFrame();
    run.m_nExtraFrames = m_source.GetExtraFrames();
    run.m_bStoppedByUser = m_run.IsStoppedByUser();
    if (m_run.IsCameraAnalysis())
    {
        // The run read its own recording: the program's stamps, one a frame.
        run.m_nReaderApi = kWriterFfmpeg;
        run.m_nTimeBase = kTimeBaseOwn;
        run.m_nFirstFrame = 0;
        run.m_nFirstFrameMs = 0;
        // Turns a count into a last index: 250 frames written give 249, and none written gives 0
        // rather than -1.
        run.m_nLastFrame = std::max(0, m_recorder.GetFramesWritten() - 1);
        run.m_nExtraFrames = 0;
    }
    return run;
}

int CVideoEngine::OpenVideoFile(const wxString* path, const tVideoOpenInfo* video, bool imagesAllowed)
{
    CloseSource(true);
    const wxString file = path != nullptr ? *path : wxString();
    if (file.empty() || !wxFileName::FileExists(file))
    {
        PostSourceState();
        return kOpenNoFile;
    }
    if (imagesAllowed && m_source.OpenImageFile(file) == 0)
        return kOpenDone;

    const int opened = m_source.OpenFile(file, video);
    if (opened == CVideoSource::kReaderRefused)
    {
        PostSourceState();
        return kOpenFailed;
    }
    if (opened != kOpenDone)
    {
        // Unlike a refused reader, this failure closes the source again, which also resets the
        // display and posts the state.
        CloseSource(true);
        return kOpenFailed;
    }

    SetPositionText(nullptr, m_source.GetFps());
    GotoFrame(0);
    PostSourceState();
    // The result of the seek is not used: what counts is whether the file is still open after it.
    return m_source.IsFileOpen() ? kOpenDone : kOpenFailed;
}

void CVideoEngine::SetPositionText(const wxString* text, double fps)
{
    (void)fps;
    if (m_pBar != nullptr)
        m_pBar->PositionTextChanged(text);
}

std::int64_t CVideoEngine::ComputeSourceState() const
{
    std::int64_t mask = 0;
    if (m_source.IsFileOpen())
        mask |= kStateFileOpen;
    if (m_source.IsAtFirst())
        mask |= kStateAtFirst;
    if (m_source.IsAtLast())
        mask |= kStateAtLast;
    if (m_bRunning)
        mask |= kStateRunning;
    if (m_run.IsAnalysing())
        mask |= kStateAnalysing;
    if (IsCameraOpened())
        mask |= kStateCameraOpen;
    if (m_recorder.IsRequested())
        mask |= kStateRecordRequested;
    return mask;
}

void CVideoEngine::PostSourceState()
{
    if (m_pBar == nullptr)
        return;
    const std::int64_t mask = ComputeSourceState();
    // Only a changed mask reaches the bar. An open file on its first frame gives 1 + 2 = 3, and
    // posting 3 again sends nothing. The initial -1 matches no mask, so the first post always goes
    // out.
    if (m_nPostedState.exchange(mask) != mask)
        m_pBar->SourceStateChanged(mask);
}

wxString CVideoEngine::FormatPositionText(std::uint32_t ms) const
{
    return FormatChecked(m_strPosFormat, BuiltinLangString(kPositionFormatId), FormatMsTime(ms),
                         FormatMsTime(m_source.GetDurationMs()));
}

void CVideoEngine::FormatTimePosition(wxString& text, double& fps) const
{
    text = FormatPositionText(static_cast<std::uint32_t>(m_source.FrameToMs(-1)));
    // An analysis runs unpaced: its rate says nothing.
    fps = m_run.IsAnalysing() ? -1.0 : m_source.GetShownFps();
}
