#include "video/VideoSource.h"

#include "core/Helpers.h"
#include "platform/SoleBuffer.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <malloc.h>

#include <algorithm>
#include <cmath>

CVideoSource::CVideoSource()
{
    // Frame-size buffers of 4K and more are mapped on their own and go back to the system once
    // freed. The allocator's own threshold rises to the largest block freed, after which such
    // frames come from its heaps, where freed ones stay resident: a 4K analysis in the window
    // peaked 270 MiB higher. Smaller frames keep the heaps' reuse. The whole process's, set once.
    static const bool set = mallopt(M_MMAP_THRESHOLD, 16 << 20) == 1;
    (void)set;
}

void CVideoSource::Close()
{
    m_times.Free();
    m_capFile.release();
    m_firstFrame.release();
    m_strFile.clear();
    // No capture thread is left to release the camera.
    m_camera.Release();
}

void CVideoSource::ClearFrame()
{
    m_frame = cv::Mat(0, 0, CV_8UC3);
    m_nCurFrame = -1;
}

int CVideoSource::OpenFile(const wxString& file, const tVideoOpenInfo* video)
{
    // A reader rate outside (0, 200) is not a video we can pace or index.
    constexpr double kMaxFps = 200.0;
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
        return kReaderRefused;
    }
    m_strFile = file;
    m_nReaderApi = static_cast<int>(m_capFile.get(cv::CAP_PROP_BACKEND));
    m_nCurFrame = -1;
    m_dFps = m_capFile.get(cv::CAP_PROP_FPS);
    if (!(m_dFps > 0.0) || m_dFps >= kMaxFps)
        return kOpenFailed;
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
        return kOpenFailed;
    if (m_nTimeBase != kTimeBaseOwn)
    {
        int result = kOpenDone;
        DetectTimeBase(result);
        if (result != kOpenDone)
            return kOpenFailed;
    }

    const int claimed = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_COUNT)) - 1;
    const int last = FindLastFrame(std::max(0, claimed));
    if (last < 0)
        return kOpenFailed;
    m_nLastFrame = m_nFirstFrame + last;
    m_nWidth = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_WIDTH));
    m_nHeight = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_HEIGHT));
    m_nFourcc = static_cast<int>(m_capFile.get(cv::CAP_PROP_FOURCC));
    m_nExtraFrames = 0;
    return kOpenDone;
}

int CVideoSource::OpenImageFile(const wxString& path)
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

bool CVideoSource::IsOwnTimeStampFile(const wxString& path) const
{
    if (path.Right(4).Lower() == ".mvf")
        return true;
    return !m_strTempVideoPath.empty() && path == m_strTempVideoPath;
}

bool CVideoSource::OpenReader(const wxString& path)
{
    // FFmpeg probes the content, so a recording named .mvf opens whatever container it holds.
    m_firstFrame.release();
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

int CVideoSource::ReaderMs()
{
    return static_cast<int>(std::floor(m_capFile.get(cv::CAP_PROP_POS_MSEC)));
}

void CVideoSource::DetectTimeBase(int& result)
{
    constexpr int kTimeBaseMaxFrames = 80;
    constexpr int kTimeBaseGoodSteps = 20;
    constexpr int kTimeBaseMinSteps = 10;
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

int CVideoSource::FindLastFrame(int claimedLast)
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

void CVideoSource::BuildFrameTimestamps(const std::function<bool(int percent)>* progress,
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
        Seek(current);
}

int CVideoSource::FrameToMs(int frame) const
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

double CVideoSource::GetShownFps() const
{
    if (m_nCurFrame > 1 && m_nCurFrame - 1 < m_times.GetCount())
    {
        const auto ms = static_cast<std::uint32_t>(FrameToMs(-1));
        const auto previous = static_cast<std::uint32_t>(m_times[m_nCurFrame - 1]);
        if (previous < ms)
            return 1000.0 / (ms - previous);
    }
    return m_dFps;
}

bool CVideoSource::StepToNextFrame(bool haveFrame, std::uint32_t previousMs, std::uint32_t& ms)
{
    // Frames are counted from the rewind: the reader's own times are not exact.
    const int last = m_nLastFrame - m_nFirstFrame;
    if (!haveFrame || m_frame.empty())
    {
        m_nCurFrame = last;
        return false;
    }
    ++m_nCurFrame;
    if (m_nCurFrame > last)
    {
        m_nCurFrame = last;
        return false;
    }
    ms = static_cast<std::uint32_t>(FrameToMs(m_nCurFrame));
    if (m_nTimeBase != kTimeBaseFrameTimes && previousMs != 0 && ms <= previousMs)
        return false;
    if (!m_times.IsEmpty() && m_nCurFrame >= m_times.GetCount())
        return false;
    return true;
}

void CVideoSource::DetachFrame()
{
    // The snapshot may share the frame: the next one goes into a buffer of its own.
    if (m_frame.u != nullptr && !platform::IsSoleBuffer(m_frame))
        m_frame.release();
}

void CVideoSource::MakeFrameBuffer()
{
    DetachFrame();
    const int width = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_WIDTH));
    const int height = static_cast<int>(m_capFile.get(cv::CAP_PROP_FRAME_HEIGHT));
    if (m_frame.type() != CV_8UC3 || m_frame.dims != 2 || m_frame.cols != width || m_frame.rows != height ||
        m_frame.data == nullptr)
        m_frame.create(height, width, CV_8UC3);
}

wxString CVideoSource::GetSourceInfoText() const
{
    if (!m_capFile.isOpened())
        return wxString();
    wxString text = FourccToString(static_cast<std::uint32_t>(m_nFourcc)) + " : ";
    switch (m_nReaderApi)
    {
    case 700:
        text += "DSHOW";
        break;
    case 1400:
        text += wxString::Format("MSMF (%s)", FourccToString(static_cast<std::uint32_t>(m_nMsmfFormat)));
        break;
    case 1900:
        text += "FFMPEG";
        break;
    default:
        text += wxString::Format("%d", m_nReaderApi);
        break;
    }
    text += ", ";
    static const char* const kTimeBases[] = {"Morv", "Fps", "mSec"};
    text += m_nTimeBase >= 0 && m_nTimeBase <= 2 ? kTimeBases[m_nTimeBase] : "Unknown";
    text += ", ";
    if (m_times.GetCount() > 0)
        text += wxString::Format("%d pts, ", m_times.GetCount());
    text += wxString::Format("%.2f fps,", m_dFps);
    text += wxString::Format("%d -> %d, ", m_nFirstFrame, m_nLastFrame);
    text += wxString::Format("C : %d", m_nExtraFrames);
    return text;
}
