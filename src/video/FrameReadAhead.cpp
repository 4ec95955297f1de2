#include "video/FrameReadAhead.h"

#include <pthread.h>

#include <cstring>

namespace
{

// A consumer that has to sleep is woken once this many frames wait (or the decoding ended): one
// wake-up for a batch of frames, and room left so the decoder never waits for it.
constexpr int kWakeConsumerAt = CFrameReadAhead::kAhead - 1;
// A decoder that found the queue full sleeps until no more than this many frames wait.
constexpr int kWakeProducerAt = 1;

// FFmpeg's reader takes over once this many frames changed from the one before while both readers
// gave the same bytes: frames that change pin the two readers to the same position. A file whose
// first frames never change that often stays with VideoCapture.
constexpr int kChangesToTrust = 2;
constexpr int kMostChecked = 30;

bool SameBytes(const cv::Mat& a, const cv::Mat& b)
{
    if (a.size() != b.size() || a.type() != b.type() || !a.isContinuous() || !b.isContinuous())
        return false;
    return std::memcmp(a.data, b.data, a.total() * a.elemSize()) == 0;
}

// Only a buffer nobody else sees may be written into again.
bool IsOwnBuffer(const cv::Mat& m)
{
    return m.u != nullptr && m.u->refcount == 1 && m.isContinuous();
}

} // namespace

void CFrameReadAhead::Start(cv::VideoCapture& reader, int maxFrames, const std::string& path, int next,
                            ReadAt readAt, MakeReader make, bool byStamps)
{
    Stop();
    m_pReader = &reader;
    m_strPath = path;
    m_nNext = next;
    m_bByStamps = byStamps;
    m_bHeld = m_bHeldFailed = false;
    m_readAt = std::move(readAt);
    m_make = std::move(make);
    m_nFastFailedAt = -1;
    m_strFastError.clear();
    m_source = Source::Capture;
    m_nCaptureRead = m_nChecked = m_nChanges = 0;
    m_bFastUsed = false;
    m_nHead = m_nCount = m_nRead = m_nTaken = 0;
    m_nMaxFrames = maxFrames;
    m_bEnd = maxFrames <= 0;
    m_bStop = false;
    m_bConsumerAsleep = m_bProducerAsleep = false;
    m_strError.clear();
    if (!m_bEnd)
        m_thread = std::thread(&CFrameReadAhead::Run, this);
}

void CFrameReadAhead::Run()
{
    pthread_setname_np(pthread_self(), "read-ahead");
    if (!m_strPath.empty())
    {
        m_fast = m_make ? m_make() : std::make_unique<platform::CFfmpegReader>();
        if (m_fast != nullptr &&
            m_fast->Open(m_strPath, m_threads.m_nConversion, m_threads.m_nDecoder, m_threads.m_nStretches,
                         m_threads.m_nStretchBytes) &&
            m_fast->SeekToIndex(m_nNext))
            m_source = Source::Checking;
        else
            m_fast.reset();
    }
    cv::Mat buffer;
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_bStop && m_nCount >= kAhead)
            {
                m_bProducerAsleep = true;
                m_freed.wait(lock, [this] { return m_bStop || m_nCount <= kWakeProducerAt; });
                m_bProducerAsleep = false;
            }
            if (m_bStop)
                return;
            if (m_nFree > 0)
                buffer = std::move(m_free[static_cast<size_t>(--m_nFree)]);
        }
        bool ok = false;
        int lost = 0;
        try
        {
            ok = ReadFrame(buffer, lost);
        }
        catch (const cv::Exception& e)
        {
            m_strError = wxString::FromUTF8(e.what());
        }
        // A frame numbered past the last one is not handed out.
        ok = ok && m_nRead + lost < m_nMaxFrames;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (ok)
        {
            const auto slot = static_cast<size_t>((m_nHead + m_nCount) % kAhead);
            m_queue[slot] = std::move(buffer);
            m_lost[slot] = lost;
            m_nRead += 1 + lost;
            ++m_nCount;
        }
        if (!ok || m_nRead >= m_nMaxFrames)
            m_bEnd = true;
        if (m_bConsumerAsleep && (m_bEnd || m_nCount >= kWakeConsumerAt))
            m_filled.notify_one();
        if (m_bEnd)
            return;
    }
}

bool CFrameReadAhead::ReadFrame(cv::Mat& buffer, int& lost)
{
    lost = 0;
    if (m_source == Source::Fast)
        return ReadFastFrame(buffer, lost);
    if (!m_pReader->read(buffer) || buffer.empty())
        return false;
    ++m_nCaptureRead;
    if (m_source == Source::Checking && !CheckFastFrame(buffer))
    {
        m_fast.reset();
        m_source = Source::Capture;
    }
    return true;
}

bool CFrameReadAhead::TakeFastFrame(cv::Mat& buffer, int& at)
{
    if (m_bHeld)
    {
        m_bHeld = false;
        cv::swap(buffer, m_held);
        at = m_nHeldAt;
        return true;
    }
    if (m_bHeldFailed)
    {
        m_bHeldFailed = false;
        return false;
    }
    if (!m_fast->Read(buffer))
        return false;
    at = m_fast->GetIndex() - m_nNext;
    return true;
}

bool CFrameReadAhead::ReadFastFrame(cv::Mat& buffer, int& lost)
{
    for (;;)
    {
        int at = 0;
        if (!TakeFastFrame(buffer, at))
        {
            // The end of the file, or an error that must not end the run where VideoCapture reads on.
            if (m_fast->GetLastError().empty())
                return false;
            return ReadAfterFastFailure(buffer);
        }
        if (!m_bByStamps)
            return true;
        // A stamp that does not move on belongs to a damaged stretch: its number is taken.
        if (at < m_nRead)
            continue;
        // A jump is a gap only when the frame after it goes on from it; otherwise the stamp itself
        // is damaged, and the frame goes with it. At the end nothing can tell: the jump stands.
        if (at > m_nRead)
        {
            if (m_fast->Read(m_held))
            {
                m_nHeldAt = m_fast->GetIndex() - m_nNext;
                m_bHeld = true;
                if (m_nHeldAt <= at)
                    continue;
            }
            else
                m_bHeldFailed = !m_fast->GetLastError().empty();
        }
        lost = at - m_nRead;
        return true;
    }
}

bool CFrameReadAhead::ReadAfterFastFailure(cv::Mat& buffer)
{
    m_nFastFailedAt = m_nNext + m_nRead;
    m_strFastError = m_fast->GetLastError();
    m_fast.reset();
    m_source = Source::Capture;
    if (!m_readAt || !m_readAt(m_nFastFailedAt, buffer))
    {
        m_strError = wxString::FromUTF8(m_strFastError);
        return false;
    }
    // VideoCapture now stands right after this frame.
    m_nCaptureRead = m_nRead + 1;
    return true;
}

bool CFrameReadAhead::CheckFastFrame(const cv::Mat& frame)
{
    if (!m_fast->Read(m_check) || !SameBytes(frame, m_check))
        return false;
    if (m_nChecked > 0 && !SameBytes(frame, m_previous))
        ++m_nChanges;
    ++m_nChecked;
    if (m_nChanges >= kChangesToTrust)
    {
        m_source = Source::Fast;
        m_bFastUsed = true;
        m_check.release();
        m_previous.release();
        return true;
    }
    if (m_nChecked >= kMostChecked)
        return false;
    cv::swap(m_check, m_previous);
    return true;
}

bool CFrameReadAhead::Next(cv::Mat& frame, int* lost)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_bStop && !m_bEnd && m_nCount == 0)
    {
        m_bConsumerAsleep = true;
        m_filled.wait(lock, [this] { return m_bStop || m_bEnd || m_nCount >= kWakeConsumerAt; });
        m_bConsumerAsleep = false;
    }
    if (m_bStop || m_nCount == 0)
        return false;
    cv::Mat& slot = m_queue[static_cast<size_t>(m_nHead)];
    cv::swap(frame, slot);
    const int skipped = m_lost[static_cast<size_t>(m_nHead)];
    if (lost != nullptr)
        *lost = skipped;
    if (IsOwnBuffer(slot) && m_nFree < static_cast<int>(m_free.size()))
        m_free[static_cast<size_t>(m_nFree++)] = std::move(slot);
    slot.release();
    m_nHead = (m_nHead + 1) % kAhead;
    --m_nCount;
    m_nTaken += 1 + skipped;
    if (m_bProducerAsleep && m_nCount <= kWakeProducerAt)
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
    m_fast.reset();
    m_check.release();
    m_previous.release();
    m_held.release();
    m_bHeld = m_bHeldFailed = false;
    // An owner that keeps the read-ahead between runs keeps no frames of a run that ended.
    for (cv::Mat& m : m_queue)
        m.release();
    for (cv::Mat& m : m_free)
        m.release();
    m_nCount = m_nFree = 0;
    return m_nCaptureRead - m_nTaken;
}
