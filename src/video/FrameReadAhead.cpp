#include "video/FrameReadAhead.h"

#include "platform/SoleBuffer.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace
{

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
    return platform::IsSoleBuffer(m) && m.isContinuous();
}

} // namespace

int CFrameReadAhead::AheadFor(size_t frameBytes)
{
    if (frameBytes == 0)
        return kAhead;
    return static_cast<int>(std::clamp<size_t>(kAheadBytes / frameBytes, 1, kAhead));
}

tReadThreads CFrameReadAhead::ThreadsFor(const tReadThreads& threads, int width, int height, unsigned cores)
{
    tReadThreads bounded = threads;
    const size_t frame =
        static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 3;
    // Each conversion thread holds a frame and its picture, one more waits for the caller.
    if (frame > 0 && bounded.m_nConversion > 1)
    {
        const size_t fits = kConversionBytes / (frame + frame / 2);
        bounded.m_nConversion = static_cast<int>(
            std::clamp<size_t>(fits > 0 ? fits - 1 : 0, 1, static_cast<size_t>(bounded.m_nConversion)));
    }
    // FFmpeg's reader decodes beside VideoCapture, which keeps its pictures: half the budget each,
    // which binds frames larger than HD (HD itself only beyond 18 cores).
    const size_t budget = platform::CFileCapture::kDecoderBytes / 2;
    const int decoder = platform::CFileCapture::DecoderThreadsWithin(width, height, cores, budget);
    if (decoder < static_cast<int>(cores))
    {
        bounded.m_nDecoder = bounded.m_nDecoder > 0 ? std::min(bounded.m_nDecoder, decoder) : decoder;
        // Each stretch's decoder keeps its own pictures: no more of them than one decoder's threads.
        bounded.m_nStretches = std::min(bounded.m_nStretches, decoder);
        bounded.m_nStretchBytes = std::min(bounded.m_nStretchBytes, budget);
    }
    return bounded;
}

void CFrameReadAhead::Start(platform::CFileCapture& reader, int maxFrames, const std::string& path, int next,
                            ReadAt readAt, MakeReader make, bool byStamps)
{
    Stop();
    m_pReader = &reader;
    const int width = static_cast<int>(reader.get(cv::CAP_PROP_FRAME_WIDTH));
    const int height = static_cast<int>(reader.get(cv::CAP_PROP_FRAME_HEIGHT));
    m_nAhead = m_bConvertOnTake ? 1
                                : AheadFor(static_cast<size_t>(std::max(0, width)) *
                                           static_cast<size_t>(std::max(0, height)) * 3);
    // A consumer that has to sleep is woken once this many frames wait (or the decoding ended): one
    // wake-up for a batch of frames, and room left so the decoder never waits for it. A decoder
    // that found the queue full sleeps until no more than this many frames wait.
    m_nWakeConsumerAt = std::max(1, m_nAhead - 1);
    m_nWakeProducerAt = std::min(1, m_nAhead - 1);
    m_bounded = ThreadsFor(m_threads, width, height, std::max(1u, std::thread::hardware_concurrency()));
    // A file the capture already reads through FFmpeg's libraries has nothing to prove.
    m_strPath = reader.IsOwnReader() ? std::string() : path;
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
            m_fast->Open(m_strPath, m_bounded.m_nConversion, m_bounded.m_nDecoder, m_bounded.m_nStretches,
                         m_bounded.m_nStretchBytes) &&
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
            if (!m_bStop && m_nCount >= m_nAhead)
            {
                m_bProducerAsleep = true;
                m_freed.wait(lock, [this] { return m_bStop || m_nCount <= m_nWakeProducerAt; });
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
            ok = m_bConvertOnTake && m_source == Source::Capture ? ReadFrameOnTake(buffer)
                                                                 : ReadFrame(buffer, lost);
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
        if (m_bConsumerAsleep && (m_bEnd || m_nCount >= m_nWakeConsumerAt))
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

bool CFrameReadAhead::ReadFrameOnTake(cv::Mat& buffer)
{
    if (!m_pReader->grab())
        return false;
    ++m_nCaptureRead;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_bProducerAsleep = true;
        m_freed.wait(lock, [this] { return m_bStop || m_bConsumerAsleep; });
        m_bProducerAsleep = false;
        if (m_bStop)
            return false;
    }
    return m_pReader->retrieve(buffer) && !buffer.empty();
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
        // A decoder converting on take waits for this.
        if (m_bProducerAsleep)
            m_freed.notify_one();
        m_filled.wait(lock, [this] { return m_bStop || m_bEnd || m_nCount >= m_nWakeConsumerAt; });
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
    if (m_bProducerAsleep && m_nCount <= m_nWakeProducerAt)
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
