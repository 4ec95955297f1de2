/*
 * Reads a video file in runs through a read-ahead and tracks the index of the frame the capture
 * gives next. Open sets that position, Seek moves it, Next counts the frames handed out and Stop
 * works the position out anew. Open, Seek and Start stop a running read first, because the
 * decoding thread owns the capture until then.
 */
#include "video/FrameSource.h"

bool CFrameSource::Open(tFrameSourceFile file, int next, const tReadThreads& budget)
{
    Stop();
    m_file = std::move(file);
    m_budget = budget;
    m_nAt = next;
    m_strError.clear();
    if (m_file.m_pCapture == nullptr || !m_file.m_pCapture->isOpened())
    {
        m_file.m_pCapture = nullptr;
        m_strError = "the video file is not open";
        return false;
    }
    return true;
}

bool CFrameSource::Seek(int index)
{
    Stop();
    m_strError.clear();
    if (m_file.m_pCapture == nullptr)
    {
        m_strError = "the video file is not open";
        return false;
    }
    if (index == m_nAt)
        return true;
    bool ok = false;
    try
    {
        // Reading frame index - 1 leaves the capture right before index: for 40, frame 39 is read
        // into m_scratch and dropped. Frame 0 has no predecessor, so it is sought directly.
        if (index == 0)
            ok = m_file.m_pCapture->set(cv::CAP_PROP_POS_FRAMES, 0);
        else
            ok = index > 0 && m_file.m_readAt && m_file.m_readAt(index - 1, m_scratch);
    }
    catch (const cv::Exception& e)
    {
        m_strError = wxString::FromUTF8(e.what());
    }
    m_scratch.release();
    if (!ok)
    {
        if (m_strError.empty())
            m_strError = wxString::Format("the video has no frame %d", index);
        // Wherever a failed seek left VideoCapture, only another seek can tell.
        m_nAt = -1;
        return false;
    }
    m_nAt = index;
    return true;
}

void CFrameSource::Start(int count, bool convertOnTake)
{
    Stop();
    m_strError.clear();
    m_nTaken = 0;
    if (m_file.m_pCapture == nullptr || m_nAt < 0)
    {
        m_strError =
            m_file.m_pCapture == nullptr ? "the video file is not open" : "the video file has no position";
        return;
    }
    platform::CFileCapture& capture = *m_file.m_pCapture;
    m_ahead.SetThreads(m_budget);
    m_ahead.SetConvertOnTake(convertOnTake);
    m_bStarted = true;
    if (m_file.m_strPath.empty())
    {
        m_ahead.Start(capture, count);
        return;
    }
    // FFmpeg's reader counts from the stream's first frame, as VideoCapture's position does; the way
    // back counts as the file does.
    const int next = static_cast<int>(capture.get(cv::CAP_PROP_POS_FRAMES));
    // With first 100 and next 102, a failure at index 105 asks m_readAt for frame 103.
    const int first = m_nAt;
    CFrameReadAhead::ReadAt readAt;
    if (m_file.m_readAt)
        readAt = [this, first, next](int index, cv::Mat& frame)
        { return m_file.m_readAt(first + index - next, frame); };
    m_ahead.Start(capture, count, m_file.m_strPath, next, std::move(readAt), m_file.m_make,
                  m_file.m_bByStamps);
}

bool CFrameSource::Next(cv::Mat& frame, int* lost)
{
    int skipped = 0;
    // Never started, nothing would ever come.
    if (!m_bStarted || !m_ahead.Next(frame, &skipped))
        return false;
    m_nTaken += 1 + skipped;
    if (lost != nullptr)
        *lost = skipped;
    return true;
}

int CFrameSource::Stop()
{
    const int ahead = m_ahead.Stop();
    // Stopping an ended run again returns its old difference, which must not be added twice.
    if (!m_bStarted)
        return 0;
    m_bStarted = false;
    // The sum is what the capture itself read: from 10, with 7 taken and 9 read, ahead is 2 and
    // the position 19. Had FFmpeg's reader taken over after 3, ahead would be -4 and the position
    // 13.
    m_nAt += m_nTaken + ahead;
    m_nTaken = 0;
    return ahead;
}
