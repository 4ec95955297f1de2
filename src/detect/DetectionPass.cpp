#include "detect/DetectionPass.h"

#include "platform/SoleBuffer.h"

#include <algorithm>
#include <cstdint>

CDetectionPass::CDetectionPass(CDetectionSettings& settings, CDetectionLock* lock)
    : m_detect(settings), m_pLock(lock)
{
    ResetTrackingState();
}

void CDetectionPass::ResetTrackingState()
{
    m_nDetectCount = 0;
    m_lastSample = tMyPoint();
    m_head.Reset();
}

void CDetectionPass::RestoreTrackingState(const tTrackingState& state)
{
    m_nDetectCount = state.m_nDetectCount;
    m_lastSample = state.m_lastSample;
}

void CHandedMasks::Note(const cv::Mat& mask, const cv::Rect& set)
{
    for (tNote& note : m_notes)
        if (note.data == mask.data)
            note = tNote();
    m_notes[m_nNext] = {mask.data, mask.size(), set};
    m_nNext = (m_nNext + 1) % m_notes.size();
}

cv::Rect CHandedMasks::Take(const cv::Mat& mask)
{
    const cv::Rect whole(0, 0, mask.cols, mask.rows);
    for (tNote& note : m_notes)
        if (note.data != nullptr && note.data == mask.data)
        {
            const cv::Rect set = note.size == mask.size() ? note.set & whole : whole;
            note = tNote();
            return set;
        }
    return whole;
}

namespace
{

// The part set of image cleared, the whole image in one call when that is all of it.
void ClearSet(cv::Mat& image, const cv::Rect& set, CPixelSlices* slices)
{
    const cv::Rect inside = set & cv::Rect(0, 0, image.cols, image.rows);
    if (inside.empty())
        return;
    if (inside.width == image.cols && inside.height == image.rows)
    {
        ClearImage(image, slices);
        return;
    }
    cv::Mat part = image(inside);
    ClearImage(part, slices);
}

void ClearWritten(cv::Mat& processed, const cv::Rect& window, CPixelSlices* slices)
{
    const cv::Rect inside = window & cv::Rect(0, 0, processed.cols, processed.rows);
    if (!inside.empty())
    {
        cv::Mat written = processed(inside);
        ClearImage(written, slices);
    }
}

// processed becomes a clear image of that size from the scratch, and the caller's buffer, when
// nobody else references it, goes to the scratch to be cleared by the second step. False when
// processed is the caller's own buffer, to be cleared.
bool SwapInClearMask(cv::Mat& processed, cv::Size size, tBlobScratch& s, CPixelSlices* slices)
{
    // The second step of the frame that last had this scratch never ran.
    if (!s.m_usedMask.empty())
    {
        ClearSet(s.m_usedMask, s.m_usedSet, slices);
        s.m_clearMask = std::move(s.m_usedMask);
    }
    if (s.m_bClearInPlace)
    {
        s.m_clearMask.release();
        return false;
    }
    // A buffer someone else sees changes only here, on the caller's thread, as it always did.
    if (!processed.empty() && !platform::IsSoleBuffer(processed))
        return false;
    if (s.m_clearMask.size() != size || s.m_clearMask.type() != CV_8UC1 ||
        !platform::IsSoleBuffer(s.m_clearMask))
        s.m_clearMask = cv::Mat::zeros(size, CV_8UC1);
    cv::swap(processed, s.m_clearMask);
    // Taken even from a buffer let go: its note would outlive it.
    s.m_usedSet = s.m_pHanded != nullptr ? s.m_pHanded->Take(s.m_clearMask)
                                         : cv::Rect(0, 0, s.m_clearMask.cols, s.m_clearMask.rows);
    if (s.m_clearMask.size() == size && s.m_clearMask.type() == CV_8UC1)
        s.m_usedMask = std::move(s.m_clearMask);
    s.m_clearMask.release();
    return true;
}

} // namespace

void CDetectionPass::ClearUsedMask(tBlobScratch& s)
{
    if (s.m_usedMask.empty())
        return;
    // The first step's slices are not this thread's to use.
    ClearSet(s.m_usedMask, s.m_usedSet, nullptr);
    s.m_clearMask = std::move(s.m_usedMask);
}

void CDetectionPass::DetectInFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample,
                                   CBlobArray& blobs, bool detectHead)
{
    SegmentFrame(frame, processed, sample, blobs, detectHead, m_scratch);
    FinishFrame(m_scratch, sample);
    if (!m_scratch.m_strError.empty())
        m_strLastError = m_scratch.m_strError;
}

void CDetectionPass::SegmentFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample,
                                  CBlobArray& blobs, bool detectHead, tBlobScratch& scratch)
{
    scratch.m_bChosen = false;
    scratch.m_bDetectHead = detectHead;
    scratch.m_strError.clear();
    FreeBlobArray(blobs);
    sample.ImgX = sample.ImgY = -1;
    sample.HeadX = sample.HeadY = -1;
    sample.RealX = sample.RealY = -1.0;
    sample.Distance = 0;
    sample.BlobLeft = sample.BlobTop = sample.BlobRight = sample.BlobBottom = -1;
    sample.Contour.clear();
    if (frame.empty())
    {
        processed.create(frame.rows, frame.cols, CV_8UC1);
        return;
    }
    const bool clear = SwapInClearMask(processed, frame.size(), scratch, m_pSlices);
    if (!clear)
        processed.create(frame.rows, frame.cols, CV_8UC1);

    CDetectionLockHold hold(m_pLock);
    if (!ModeTraits(m_detect.m_nMode).m_bDetects)
    {
        hold.Release();
        if (!clear)
            ClearImage(processed, m_pSlices);
        else if (scratch.m_pHanded != nullptr)
            scratch.m_pHanded->Note(processed, cv::Rect());
        return;
    }
    const double speed = m_detect.m_dScale > 0 ? 1000 / m_detect.m_dScale : 0;
    cv::Rect roi(0, 0, frame.cols, frame.rows);
    const CRect& arena = m_detect.m_rcArena;
    if (!arena.IsRectEmpty())
    {
        const int x = std::max(arena.left, 0);
        const int y = std::max(arena.top, 0);
        const cv::Rect clipped(x, y, std::min(arena.right, frame.cols) - x,
                               std::min(arena.bottom, frame.rows) - y);
        if (clipped.width >= 1 && clipped.height >= 1)
            roi = clipped;
    }
    hold.Release();

    const double elapsed = (TrackMs(sample.MilliSec) - TrackMs(m_lastSample.MilliSec)) / 1000.0;
    // The window searched last: nothing of processed is set outside it.
    cv::Rect written = roi;
    if (m_nDetectCount >= 10 && speed > 0 && elapsed > 0)
    {
        // 64 bits and a cap: a sample far older than the last detection grows the box past any
        // frame, which the clipping then brings back to the region of interest.
        const std::int64_t g = static_cast<std::int64_t>(std::min(elapsed * speed, 1e9));
        const std::int64_t left = m_lastSample.BlobLeft, top = m_lastSample.BlobTop;
        const std::int64_t right = m_lastSample.BlobRight, bottom = m_lastSample.BlobBottom;
        const std::int64_t x = std::max<std::int64_t>(left - g, roi.x);
        const std::int64_t y = std::max<std::int64_t>(top - g, roi.y);
        const std::int64_t w = std::min<std::int64_t>(roi.x + roi.width, right + g) - x;
        const std::int64_t h = std::min<std::int64_t>(roi.y + roi.height, bottom + g) - y;
        cv::Rect search;
        if (w >= 1 && h >= 1)
            search =
                cv::Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h));
        // processed comes in with anything in it: what the window does not cover is cleared here,
        // the window is written by the search or cleared after it.
        if (!clear)
            ClearImageAround(processed, search, m_pSlices);
        SegmentAndSelectBlobs(frame, processed, sample, blobs, search, scratch);
        written = search;
        if (sample.ImgX < 0 && search != roi)
        {
            ClearWritten(processed, search, m_pSlices);
            SegmentAndSelectBlobs(frame, processed, sample, blobs, roi, scratch);
            written = roi;
        }
    }
    else
    {
        if (!clear)
            ClearImageAround(processed, roi, m_pSlices);
        SegmentAndSelectBlobs(frame, processed, sample, blobs, roi, scratch);
    }

    if (sample.ImgX < 0)
        ClearWritten(processed, written, m_pSlices);
    // Nothing of the clear mask handed out is set outside the window written last.
    if (clear && scratch.m_pHanded != nullptr)
        scratch.m_pHanded->Note(processed, sample.ImgX < 0 ? cv::Rect() : written);
}
