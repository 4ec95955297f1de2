// Moving the file reader to a frame and loading it into the current frame. The reader's frame numbers are
// exact for a constant rate and its time readings are not, so such files are sought by frame
// number; with a frame-time table they are sought by time and identified through the table.
// User-interface thread, engine threads stopped.

#include "video/VideoSource.h"

#include <algorithm>

int CVideoSource::NextReaderIndex()
{
    return static_cast<int>(m_capFile.get(cv::CAP_PROP_POS_FRAMES)) - m_nFirstFrame;
}

void CVideoSource::SetReaderNext(int index)
{
    m_capFile.set(cv::CAP_PROP_POS_FRAMES, index <= 0 ? 0 : m_nFirstFrame + index);
}

void CVideoSource::ShowBlackFrame()
{
    // Zeros are written into a buffer of the same size.
    DetachFrame();
    m_frame = cv::Mat::zeros(std::max(0, m_nHeight), std::max(0, m_nWidth), CV_8UC3);
}

void CVideoSource::AfterSeek()
{
    if (m_frame.empty())
        ShowBlackFrame();
    if (m_nCurFrame >= 0)
        Landed(false);
}

int CVideoSource::GetFrameCount() const
{
    return m_nLastFrame < m_nFirstFrame ? 0 : m_nLastFrame - m_nFirstFrame + 1;
}

int CVideoSource::TableIndexNearMs(int ms) const
{
    const auto values = m_times.Values();
    if (values.empty())
        return -1;
    const auto it = std::lower_bound(values.begin(), values.end(), ms);
    const int k = static_cast<int>(it - values.begin());
    if (k == 0)
        return 0;
    if (it == values.end())
        return static_cast<int>(values.size()) - 1;
    // Half-way goes to the later frame.
    return ms - values[k - 1] < values[k] - ms ? k - 1 : k;
}

// -1: go on with target; otherwise the result of the seek.
int CVideoSource::SeekCommonStart(int index, int& target)
{
    if (!m_capFile.isOpened())
        return kSeekClosed;
    target = index < 0 ? -1 : std::min(index, m_nLastFrame - m_nFirstFrame);
    if (target == m_nCurFrame)
        return kSeekDone;
    if (target == -1)
    {
        SetReaderNext(0);
        m_nCurFrame = -1;
        ShowBlackFrame();
        return kSeekDone;
    }
    return -1;
}

// One rule for every caller. The table seek copes with frames whose time reads 0 (the last frames
// of MP4 files) by counting grabs from a frame it could identify.
int CVideoSource::Seek(int index)
{
    if (UsesTimeTableSeek())
        return SeekFrameByTimeTable(index);
    return SeekFrameDefault(index);
}

CVideoSource::tGrab CVideoSource::GrabByFrameNumber(int target, int current)
{
    int next = NextReaderIndex();
    // Short forward moves grab on from where the reader stands, provided it still stands after the
    // current frame.
    const bool near = current >= 0 && current <= target && target <= current + 10 && next == current + 1;
    if (!near)
    {
        int s = std::max(0, target - 5);
        SetReaderNext(s);
        next = NextReaderIndex();
        while (s > 0 && next >= target)
        {
            s = std::max(0, s - 5);
            SetReaderNext(s);
            next = NextReaderIndex();
        }
    }
    bool ok = true;
    while (next <= target)
    {
        if (!m_capFile.grab())
        {
            ok = false;
            break;
        }
        const int moved = NextReaderIndex();
        if (moved <= next)
        {
            ok = false;
            break;
        }
        next = moved;
    }
    return {ok, NextReaderIndex() - 1};
}

CVideoSource::tGrab CVideoSource::GrabByTimeTable(int target, int current)
{
    // Frames are counted from where the reader landed, identified by its time and the table:
    // sequential grabs are exact, and a frame without a time stamp can still be counted.
    int landed = -1;
    const bool near = current >= 0 && current <= target && target <= current + 10;
    if (near)
        landed = current;
    else
    {
        int s = std::max(0, target - 5);
        for (;;)
        {
            if (s == 0)
            {
                SetReaderNext(0);
                landed = -1;
                break;
            }
            m_capFile.set(cv::CAP_PROP_POS_MSEC, FrameToMs(s));
            if (m_capFile.grab())
            {
                const int p = ReaderMs();
                if (p > 0)
                {
                    landed = TableIndexNearMs(p);
                    if (landed < target)
                        break;
                }
            }
            s = std::max(0, s - 5);
        }
    }
    while (landed < target)
    {
        if (!m_capFile.grab())
            return {false, landed};
        ++landed;
    }
    return {true, landed};
}

bool CVideoSource::UsesTimeTableSeek() const
{
    return m_nTimeBase != kTimeBaseOwn && !m_times.IsEmpty();
}

int CVideoSource::SeekFrameDefault(int index)
{
    return SeekFrame(index, false);
}

int CVideoSource::SeekFrameByTimeTable(int index)
{
    return SeekFrame(index, true);
}

int CVideoSource::SeekFrame(int index, bool byTable)
{
    int target = -1;
    if (const int result = SeekCommonStart(index, target); result >= 0)
        return result;
    // The first frame as decoded before spares a rewind the seek and the decoder's refill; the
    // reader is put back behind it only once it is used again.
    if (target == 0 && !m_firstFrame.empty())
    {
        DetachFrame();
        m_firstFrame.copyTo(m_frame);
        m_nCurFrame = 0;
        PlaceReaderAfterCurrent();
        AfterSeek();
        return kSeekDone;
    }
    try
    {
        const tGrab grab =
            byTable ? GrabByTimeTable(target, m_nCurFrame) : GrabByFrameNumber(target, m_nCurFrame);
        DetachFrame();
        const bool retrieved = grab.m_bOk && m_capFile.retrieve(m_frame) && !m_frame.empty();
        if (!retrieved)
            ShowBlackFrame();
        // A table seek that failed from the start stands before the first frame: it shows the first.
        m_nCurFrame = byTable ? std::max(0, grab.m_nLanded) : grab.m_nLanded;
        if (retrieved && m_nCurFrame == 0 && m_frame.total() * m_frame.elemSize() <= kFirstFrameKeptBytes)
            m_frame.copyTo(m_firstFrame);
        AfterSeek();
        return kSeekDone;
    }
    catch (const cv::Exception& e)
    {
        m_strLastError = wxString::FromUTF8(e.what());
        ShowBlackFrame();
        return kSeekException;
    }
}

void CVideoSource::PlaceReaderAfterCurrent()
{
    if (!m_capFile.isOpened() || m_nCurFrame < 0)
        return;
    const int target = std::min(m_nCurFrame, m_nLastFrame - m_nFirstFrame);
    const bool byTable = UsesTimeTableSeek();
    m_capFile.Later(
        [this, target, byTable]
        {
            // From afar, whatever the reader's place says.
            try
            {
                if (byTable)
                    GrabByTimeTable(target, -2);
                else
                    GrabByFrameNumber(target, -2);
            }
            catch (const cv::Exception& e)
            {
                m_strLastError = wxString::FromUTF8(e.what());
            }
        });
}

bool CVideoSource::ReadFrameAt(int index, cv::Mat& frame)
{
    if (index < 0 || index > m_nLastFrame - m_nFirstFrame)
        return false;
    const tGrab grab = UsesTimeTableSeek() ? GrabByTimeTable(index, -1) : GrabByFrameNumber(index, -1);
    return grab.m_bOk && grab.m_nLanded == index && m_capFile.retrieve(frame) && !frame.empty();
}

int CVideoSource::NextFrame()
{
    if (m_nTimeBase == kTimeBaseFrameTimes && !m_times.IsEmpty())
    {
        const int last = m_nLastFrame - m_nFirstFrame;
        // After a rewind the next frame is the first, whatever its time.
        if (m_nCurFrame < 0)
            return SeekFrameByTimeTable(0);
        const int count = m_times.GetCount();
        const int now = m_nCurFrame < count ? m_times[m_nCurFrame] : 0;
        for (int i = m_nCurFrame + 1; i <= last && i < count; ++i)
            if (m_times[i] > now)
                return SeekFrameByTimeTable(i);
        return SeekFrameByTimeTable(last);
    }
    if (m_nFirstFrame + m_nCurFrame >= m_nLastFrame)
        return kSeekDone;
    return Seek(m_nCurFrame + 1);
}

int CVideoSource::PreviousFrame()
{
    if (m_nTimeBase == kTimeBaseFrameTimes && !m_times.IsEmpty())
    {
        if (m_nCurFrame < 0)
            return m_capFile.isOpened() ? kSeekDone : kSeekClosed;
        const int count = m_times.GetCount();
        const int now = FrameToMs(m_nCurFrame);
        for (int i = std::min(m_nCurFrame - 1, count - 1); i >= 0; --i)
            if (m_times[i] < now)
                return SeekFrameByTimeTable(i);
        return SeekFrameByTimeTable(-1);
    }
    if (m_nCurFrame <= 0)
        return kSeekDone;
    // A reader that lands on a later frame is asked for one further back on each try.
    const int start = m_nCurFrame;
    int result = kSeekDone;
    for (int k = 1; k <= 9; ++k)
    {
        result = Seek(m_nCurFrame - k);
        if (result != kSeekDone || m_nCurFrame < start || m_nCurFrame <= 0)
            break;
    }
    return result;
}

int CVideoSource::SeekToMs(double ms, double& positionMs, int& frame)
{
    if (!m_capFile.isOpened())
        return kSeekException;
    try
    {
        m_capFile.set(cv::CAP_PROP_POS_MSEC, ms);
        positionMs = m_capFile.get(cv::CAP_PROP_POS_MSEC);
        frame = NextReaderIndex();
        m_nCurFrame = frame;
        DetachFrame();
        if (!m_capFile.read(m_frame) || m_frame.empty())
            ShowBlackFrame();
        if (frame >= 0)
            Landed(false);
        return kSeekDone;
    }
    catch (const cv::Exception& e)
    {
        m_strLastError = wxString::FromUTF8(e.what());
        ShowBlackFrame();
        return kSeekException;
    }
}

int CVideoSource::ReadFrames(int count, bool skipDetection)
{
    if (!m_capFile.isOpened())
        return kSeekException;
    try
    {
        DetachFrame();
        for (int i = 0; i < count; ++i)
        {
            if (!m_capFile.read(m_frame))
                m_frame.release();
            ++m_nCurFrame;
        }
        if (!skipDetection)
            Landed(true);
        return m_frame.empty() ? kSeekException : kSeekDone;
    }
    catch (const cv::Exception& e)
    {
        m_strLastError = wxString::FromUTF8(e.what());
        ShowBlackFrame();
        return kSeekException;
    }
}
