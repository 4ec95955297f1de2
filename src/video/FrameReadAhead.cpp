#include "video/FrameReadAhead.h"

void CFrameReadAhead::Start(cv::VideoCapture& reader, int maxFrames)
{
    Stop();
    m_pReader = &reader;
    m_nHead = m_nCount = m_nRead = m_nTaken = 0;
    m_nMaxFrames = maxFrames;
    m_bEnd = maxFrames <= 0;
    m_bStop = false;
    m_strError.clear();
    if (!m_bEnd)
        m_thread = std::thread(&CFrameReadAhead::Run, this);
}

void CFrameReadAhead::Run()
{
    for (;;)
    {
        int slot = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_freed.wait(lock, [this] { return m_bStop || m_nCount < kSlots; });
            if (m_bStop)
                return;
            slot = (m_nHead + m_nCount) % kSlots;
        }
        bool ok = false;
        try
        {
            ok = m_pReader->read(m_slots[slot]) && !m_slots[slot].empty();
        }
        catch (const cv::Exception& e)
        {
            m_strError = wxString::FromUTF8(e.what());
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ok)
        {
            ++m_nRead;
            ++m_nCount;
        }
        if (!ok || m_nRead >= m_nMaxFrames)
            m_bEnd = true;
        m_filled.notify_one();
        if (m_bEnd)
            return;
    }
}

bool CFrameReadAhead::Next(cv::Mat& frame)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_filled.wait(lock, [this] { return m_bStop || m_bEnd || m_nCount > 0; });
    if (m_bStop || m_nCount == 0)
        return false;
    cv::swap(frame, m_slots[m_nHead]);
    m_nHead = (m_nHead + 1) % kSlots;
    --m_nCount;
    ++m_nTaken;
    m_freed.notify_one();
    return true;
}

int CFrameReadAhead::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_freed.notify_all();
    m_filled.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    m_pReader = nullptr;
    return m_nRead - m_nTaken;
}
