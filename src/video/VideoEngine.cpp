#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <opencv2/imgcodecs.hpp>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kPositionFormatId = IDS_VIDEO_POSITION;
// A reader rate outside (0, 200) is not a video we can pace or index.
constexpr double kMaxFps = 200.0;
constexpr int kTimeBaseMaxFrames = 80;
constexpr int kTimeBaseGoodSteps = 20;
constexpr int kTimeBaseMinSteps = 10;

} // namespace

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

CVideoEngine::CVideoEngine() : m_pass(m_detect, &m_detectLock)
{
    m_detect.Reset();
}

CVideoEngine::~CVideoEngine()
{
    CloseSource(true);
    m_pBar = nullptr;
    m_pPicture = nullptr;
    m_times.Free();
    m_frame.release();
    ResetTrackingState();
}

void CVideoEngine::LoadCaptionText()
{
    m_strPosFormat = LangString(kPositionFormatId);
}

bool CVideoEngine::IsOpened() const
{
    return m_capFile.isOpened() || IsCameraOpened();
}

bool CVideoEngine::IsCameraOpened() const
{
    return m_camera.IsOpened();
}

void CVideoEngine::ResetTrackingState()
{
    m_pass.ResetTrackingState();
    m_nLastProcessedFrame = 0;
}

bool CVideoEngine::CloseSource(bool resetDisplay)
{
    const wxString empty;
    SetPositionText(&empty, 0.0);
    // The recording thread writes the frame times until it has stopped.
    StopThreads();
    m_times.Free();
    m_capFile.release();
    m_strFile.clear();
    // No capture thread is left to release the camera.
    m_camera.Release();
    if (resetDisplay)
    {
        ResetDisplay();
        m_nWidth = m_nHeight = 0;
        SetPositionText(&empty, 0.0);
        PostSourceState();
    }
    m_nFirstFrame = m_nLastFrame = 0;
    m_nOpenError = 0;
    return true;
}

void CVideoEngine::ResetDisplay()
{
    m_frame = cv::Mat(0, 0, CV_8UC3);
    {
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
    m_nCurFrame = -1;
}

int CVideoEngine::RewindFile()
{
    StopThreads();
    if (!m_capFile.isOpened() || m_strFile.empty())
        return kSeekClosed;
    // The steps that end the opening of a file, from where it stands.
    ResetDisplay();
    SetPositionText(nullptr, m_dFps);
    const int result = GotoFrame(0);
    PostSourceState();
    return result;
}

int CVideoEngine::OpenImageFile(const wxString& path)
{
    m_frame = cv::imread(std::string(path.utf8_str()), cv::IMREAD_COLOR);
    if (m_frame.empty() || m_frame.total() == 0)
    {
        m_frame.release();
        return 1;
    }
    m_nWidth = m_frame.cols;
    m_nHeight = m_frame.rows;
    return 0;
}

bool CVideoEngine::IsOwnTimeStampFile(const wxString& path) const
{
    if (path.Right(4).Lower() == ".mvf")
        return true;
    return !m_strTempVideoPath.empty() && path == m_strTempVideoPath;
}

bool CVideoEngine::OpenReader(const wxString& path)
{
    // FFmpeg probes the content, so a recording named .mvf opens whatever container it holds.
    try
    {
        return m_capFile.open(std::string(path.utf8_str()), cv::CAP_FFMPEG);
    }
    catch (const cv::Exception& e)
    {
        m_strLastError = wxString::FromUTF8(e.what());
        m_capFile.release();
        return false;
    }
}

void CVideoEngine::FailOpen()
{
    CloseSource(true);
}

int CVideoEngine::ReaderMs()
{
    return static_cast<int>(std::floor(m_capFile.get(cv::CAP_PROP_POS_MSEC)));
}

void CVideoEngine::DetectTimeBase(int& result)
{
    // Rounded steps between time stamps: a constant rate repeats one step. A frame without a time
    // stamp (the decoder's last frames of some files read 0) ends the test instead of counting as
    // time going backwards.
    int good = 0, step = -1, run = 0, longest = 0, lastIndex = 0;
    double previous = 0.0, reference = 0.0;
    result = kOpenDone;
    for (int read = 0; good < kTimeBaseGoodSteps && read < kTimeBaseMaxFrames; ++read)
    {
        if (!m_capFile.grab())
            break;
        const double t = m_capFile.get(cv::CAP_PROP_POS_MSEC);
        if (read > 0 && t <= 0.0 && previous > 0.0)
            break;
        const int idx = static_cast<int>(t * m_dFps / 1000.0 + 0.5);
        if (read == 0)
            reference = t;
        else if (t < previous)
        {
            result = kOpenFailed;
            return;
        }
        else if (idx > lastIndex + 1)
        {
            good = 0;
            step = -1;
            run = 0;
            reference = t;
        }
        else
        {
            ++good;
            const int d = static_cast<int>(t - previous + 0.5);
            if (step < 0)
                step = d;
            else if (d == step)
                longest = std::max(longest, ++run);
            else
            {
                step = static_cast<int>(t - previous);
                run = 0;
            }
        }
        lastIndex = idx;
        previous = t;
    }
    if (good < kTimeBaseMinSteps)
    {
        m_nTimeBase = kTimeBaseFrameTimes;
        return;
    }
    m_nTimeBase = longest >= 0.75 * good ? kTimeBaseFixedRate : kTimeBaseFrameTimes;
    const double t2 = previous;
    if (t2 > reference)
    {
        const double rate = good * 1000.0 / (t2 - reference);
        if (rate < m_dFps / 2 || rate > m_dFps * 2)
            result = kOpenFailed;
    }
}

int CVideoEngine::FindLastFrame(int claimedLast)
{
    // The container's count may be wrong either way (a damaged index, a truncated file): read to the
    // real end from near the claimed one, stepping back further while nothing can be read there.
    int probe = std::max(0, claimedLast - 1);
    int back = 2;
    for (;;)
    {
        SetReaderNext(probe);
        if (m_capFile.grab())
            break;
        if (probe == 0)
            return -1;
        probe = std::max(0, probe - back);
        back *= 2;
    }
    int last = NextReaderIndex() - 1;
    while (m_capFile.grab())
    {
        const int index = NextReaderIndex() - 1;
        if (index <= last)
            break;
        last = index;
    }
    return last;
}

tVideoRunSummary CVideoEngine::GetRunSummary() const
{
    tVideoRunSummary run;
    run.m_nReaderApi = m_nReaderApi;
    run.m_nTimeBase = m_nTimeBase;
    run.m_nFirstFrame = m_nFirstFrame;
    run.m_nFirstFrameMs = static_cast<unsigned>(m_nFirstFrameMs);
    run.m_nLastFrame = m_nLastFrame;
    run.m_nExtraFrames = m_nExtraFrames;
    run.m_bStoppedByUser = m_bStoppedByUser;
    if (m_bCameraAnalysis)
    {
        // The run read its own recording: the program's stamps, one a frame.
        run.m_nReaderApi = kWriterFfmpeg;
        run.m_nTimeBase = kTimeBaseOwn;
        run.m_nFirstFrame = 0;
        run.m_nFirstFrameMs = 0;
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
    if (imagesAllowed && OpenImageFile(file) == 0)
        return kOpenDone;

    m_nReaderApi = -1;
    m_nTimeBase = IsOwnTimeStampFile(file) ? kTimeBaseOwn : kTimeBaseFixedRate;
    m_times.Free();
    if (video != nullptr && video->m_pTimes != nullptr &&
        (video->m_nId >= 0 || (!m_strTempVideoPath.empty() && file == m_strTempVideoPath)))
        m_times.Copy(*video->m_pTimes);

    if (!OpenReader(file))
    {
        m_times.Free();
        m_strFile.clear();
        PostSourceState();
        return kOpenFailed;
    }
    m_strFile = file;
    m_nReaderApi = static_cast<int>(m_capFile.get(cv::CAP_PROP_BACKEND));
    m_nCurFrame = -1;
    m_dFps = m_capFile.get(cv::CAP_PROP_FPS);
    if (!(m_dFps > 0.0) || m_dFps >= kMaxFps)
    {
        FailOpen();
        return kOpenFailed;
    }
    if (m_nReaderApi == kReaderFfmpeg && m_nTimeBase != kTimeBaseOwn)
    {
        // Only rounding up: 29.97 reads as 30.0, 25.04 stays.
        const double rounded = std::floor(m_dFps * 10 + 0.5) / 10;
        if (rounded > m_dFps)
            m_dFps = rounded;
    }

    // The reader's frame numbers are exact; its time readings are not (late by two frames for H.264
    // in AVI), so the first frame comes from the frame number alone.
    m_nFirstFrame = static_cast<int>(std::max(0.0, m_capFile.get(cv::CAP_PROP_POS_FRAMES)));
    m_nFirstFrameMs = static_cast<int>(std::max(0.0, m_capFile.get(cv::CAP_PROP_POS_MSEC)));
    if (!m_capFile.grab() || m_capFile.get(cv::CAP_PROP_POS_MSEC) < 0)
    {
        FailOpen();
        return kOpenFailed;
    }
    if (m_nTimeBase != kTimeBaseOwn)
    {
        int result = kOpenDone;
        DetectTimeBase(result);
        if (result != kOpenDone)
        {
            FailOpen();
            return kOpenFailed;
        }
    }

    const int claimed = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_COUNT)) - 1;
    const int last = FindLastFrame(std::max(0, claimed));
    if (last < 0)
    {
        FailOpen();
        return kOpenFailed;
    }
    m_nLastFrame = m_nFirstFrame + last;
    m_nWidth = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_WIDTH));
    m_nHeight = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_HEIGHT));
    m_nFourcc = static_cast<int>(m_capFile.get(cv::CAP_PROP_FOURCC));
    m_nExtraFrames = 0;

    SetPositionText(nullptr, m_dFps);
    GotoFrame(0);
    PostSourceState();
    return m_capFile.isOpened() ? kOpenDone : kOpenFailed;
}

void CVideoEngine::BuildFrameTimestamps(const std::function<bool(int percent)>* progress,
                                        CFrameTimeTable* table)
{
    if (table == nullptr)
        return;
    table->Free();
    if (!m_capFile.isOpened() || m_nLastFrame < 1)
        return;
    const int current = m_nCurFrame;
    try
    {
        SetReaderNext(0);
        bool complete = true;
        const int claimed = std::max(1, m_nLastFrame - m_nFirstFrame + 1);
        // Every frame to the end of the file, whatever the container claims. A frame without a time
        // stamp ends the table: the rate serves the frames past it.
        while (m_capFile.grab())
        {
            const double t = m_capFile.get(cv::CAP_PROP_POS_MSEC);
            if (table->GetCount() > 0 && t <= 0.0)
            {
                complete = false;
                break;
            }
            const auto ms =
                static_cast<std::int32_t>(static_cast<std::uint32_t>(std::floor(std::max(0.0, t))));
            if (table->GetCount() > 0 && ms < (*table)[table->GetCount() - 1])
            {
                table->Free();
                complete = false;
                break;
            }
            if (!table->Add(ms))
                break;
            if (progress && *progress && table->GetCount() % 100 == 0 &&
                !(*progress)(std::min(100, table->GetCount() * 100 / claimed)))
            {
                table->Free();
                complete = false;
                break;
            }
        }
        if (complete && table->GetCount() > 0)
            m_nLastFrame = m_nFirstFrame + table->GetCount() - 1;
    }
    catch (const cv::Exception& e)
    {
        m_strLastError = wxString::FromUTF8(e.what());
        table->Free();
    }
    // The scan moved the reader: stand on the frame that was current again.
    m_nCurFrame = -1;
    if (current >= 0)
        GotoFrame(current);
}

int CVideoEngine::FrameToMs(int frame) const
{
    const int i = frame == -1 ? m_nCurFrame : frame;
    if (i < 0 || m_nFirstFrame + i > m_nLastFrame)
        return 0;
    if (i < m_times.GetCount())
        return m_times[i];
    if (m_dFps > 0)
        return static_cast<int>(i * 1000.0 / m_dFps + 0.5);
    return 0;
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
    if (m_capFile.isOpened())
        mask |= kStateFileOpen;
    if (m_nCurFrame < 1)
        mask |= kStateAtFirst;
    if (m_nFirstFrame + m_nCurFrame >= m_nLastFrame)
        mask |= kStateAtLast;
    if (m_bRunning)
        mask |= kStateRunning;
    if (m_bAnalysing)
        mask |= kStateAnalysing;
    if (IsCameraOpened())
        mask |= kStateCameraOpen;
    if (m_bRecordRequested)
        mask |= kStateRecordRequested;
    return mask;
}

void CVideoEngine::PostSourceState()
{
    if (m_pBar == nullptr)
        return;
    const std::int64_t mask = ComputeSourceState();
    if (m_nPostedState.exchange(mask) != mask)
        m_pBar->SourceStateChanged(mask);
}

void CVideoEngine::FormatTimePosition(wxString& text, double& fps) const
{
    std::uint32_t t = 0;
    if (m_nCurFrame >= 0 && m_nFirstFrame + m_nCurFrame <= m_nLastFrame)
    {
        if (m_nCurFrame < m_times.GetCount())
            t = static_cast<std::uint32_t>(m_times[m_nCurFrame]);
        else if (m_dFps > 0)
            t = static_cast<std::uint32_t>(m_nCurFrame * 1000.0 / m_dFps + 0.5);
    }
    const wxString now = FormatMsTime(t);
    const wxString total = FormatMsTime(static_cast<std::uint32_t>(FrameToMs(m_nLastFrame - m_nFirstFrame)));
    text = FormatChecked(m_strPosFormat, BuiltinLangString(kPositionFormatId), now, total);
    if (m_bAnalysing)
    {
        fps = -1.0;
        return;
    }
    fps = m_dFps;
    if (m_nCurFrame > 1 && m_nCurFrame - 1 < m_times.GetCount())
    {
        const auto previous = static_cast<std::uint32_t>(m_times[m_nCurFrame - 1]);
        if (previous < t)
            fps = 1000.0 / (t - previous);
    }
}
