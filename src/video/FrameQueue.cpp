#include "video/FrameQueue.h"

#include <utility>

CFrameQueue::~CFrameQueue()
{
    Clear();
}

bool CFrameQueue::Push(const cv::Mat& frame, double fps, double timeMs)
{
    CRecursiveLockGuard guard(m_lock, kLockTimeoutMs);
    if (!guard.m_bLocked)
        return false;
    if (static_cast<int>(m_elements.size()) >= kCapacity)
    {
        ++m_nDropped;
        return false;
    }
    tFifoElement element;
    element.m_frame = frame.clone();
    element.m_dFps = fps;
    element.m_dTimeMs = timeMs;
    m_elements.push_back(std::move(element));
    return true;
}

bool CFrameQueue::Pop(cv::Mat& frame, double& fps, double& timeMs, int& dropped)
{
    CRecursiveLockGuard guard(m_lock, kLockTimeoutMs);
    if (!guard.m_bLocked)
        return false;
    if (m_elements.empty())
    {
        dropped = 0;
        return false;
    }
    dropped = m_nDropped;
    m_nDropped = 0;
    tFifoElement& oldest = m_elements.front();
    // The element's buffer is its own and the element goes now: handing the buffer over gives the
    // caller pixels nobody else sees, where copying into the caller's matrix would write into any
    // buffer that matrix still shares.
    frame = std::move(oldest.m_frame);
    fps = oldest.m_dFps;
    timeMs = oldest.m_dTimeMs;
    m_elements.pop_front();
    return true;
}

void CFrameQueue::Clear()
{
    CRecursiveLockGuard guard(m_lock, INFINITE);
    m_elements.clear();
    m_nDropped = 0;
}

int CFrameQueue::GetCount()
{
    CRecursiveLockGuard guard(m_lock, INFINITE);
    return static_cast<int>(m_elements.size());
}
