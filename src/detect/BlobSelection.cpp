// The detection run of CDetectionPass on one window: segmentation, clean-up, the choice of the blob,
// its head and its outline.

#include "detect/DetectionPass.h"

#include "detect/BlobMeasures.h"

#include "platform/ZeroPages.h"

#include "zones/Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <optional>

namespace
{

constexpr int kMaxOutlinePoints = 40;
constexpr int kMaxDetectCount = 100;
constexpr int kSearchCount = 10;

// The closing's image for a window of that size: a view of the store, all 0.
cv::Mat ClearClosing(tBlobScratch& s, cv::Size size)
{
    cv::Mat& store = s.m_closedStore;
    if (store.rows < size.height || store.cols < size.width)
    {
        store = cv::Mat::zeros(std::max(store.rows, size.height), std::max(store.cols, size.width), CV_8UC1);
        s.m_closedSet = cv::Rect();
    }
    else if (!s.m_closedSet.empty())
    {
        cv::Mat set = store(s.m_closedSet);
        set.setTo(0);
    }
    // Until the clean-up tells what it wrote, all of the view may be set.
    s.m_closedSet = cv::Rect(0, 0, size.width, size.height);
    return store(s.m_closedSet);
}

// A window-sized image of fresh zero pages, owned by pages; a kept buffer when the system has none.
void FreshStore(cv::Mat& store, std::shared_ptr<unsigned char>& pages, cv::Size size)
{
    store.release();
    pages = platform::MapZeroPages(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
    store = pages != nullptr ? cv::Mat(size, CV_8UC1, pages.get()) : cv::Mat::zeros(size, CV_8UC1);
}

} // namespace

void tBlobScratch::ReleaseStores()
{
    m_mask.release();
    m_closed.release();
    m_maskStore.release();
    m_closedStore.release();
    m_closedSet = cv::Rect();
    m_maskPages.reset();
    m_closedPages.reset();
}

void CDetectionPass::SegmentAndSelectBlobs(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample,
                                           CBlobArray& blobs, const cv::Rect& window, tBlobScratch& s)
{
    s.m_bChosen = false;
    CDetectionLockHold hold(m_pLock);
    try
    {
        // An empty window (a search window that left the picture) has nothing to find.
        if (window.width < 1 || window.height < 1)
            return;
        const double speed = m_detect.m_dScale > 0 ? 1000 / m_detect.m_dScale : 0;
        const cv::Mat view = frame(window);
        // The raw mask goes straight into the frame's, whose lines are not in this thread's cache,
        // while the segmenter works; a failure leaves the window to the caller's clearing.
        cv::Mat maskInFrame = processed(window);
        const uchar* const inFrame = maskInFrame.data;
        if (!SegmentAnimalMask(SegmenterForMode(m_detect.m_nMode), m_detect, view, maskInFrame, window,
                               &s.m_strError, m_pSlices) ||
            maskInFrame.empty())
            return;
        const tSizeFilter filter = m_detect.GetSizeFilter();
        hold.Release();

        if (maskInFrame.data != inFrame)
        {
            cv::Mat own = processed(window);
            CopyImage(maskInFrame, own, m_pSlices);
        }
        // Fresh stores: the box of the set pixels, found in the frame's mask, so that the pages of
        // the window's own outside it are never touched.
        cv::Rect set;
        if (s.m_bFreshStores)
        {
            FreshStore(s.m_maskStore, s.m_maskPages, window.size());
            s.m_mask = s.m_maskStore;
            const cv::Mat raw = processed(window);
            set = SetPixelsBox(raw, m_pSlices);
            if (!set.empty())
            {
                cv::Mat to = s.m_mask(set);
                CopyImage(raw(set), to, m_pSlices);
            }
        }
        else
        {
            // Stores over pages of a large frame's run would be gone once those are.
            if (s.m_maskPages != nullptr || s.m_closedPages != nullptr)
                s.ReleaseStores();
            s.m_mask = ScratchImage(s.m_maskStore, window.size());
            CopyImage(processed(window), s.m_mask, m_pSlices);
        }

        if (!m_bKernel || m_dKernelScale != filter.m_dScale)
        {
            m_bKernel = MakeMorphologyKernel(filter.m_dScale, m_kernel);
            m_dKernelScale = filter.m_dScale;
        }
        if (!m_bKernel)
            m_kernel.release();
        // Nothing is set outside the band, so the contours are found in it alone, in the same order.
        if (s.m_bFreshStores)
        {
            FreshStore(s.m_closedStore, s.m_closedPages, window.size());
            s.m_closed = s.m_closedStore;
        }
        else
            s.m_closed = ClearClosing(s, window.size());
        const cv::Rect band = CleanAnimalMask(s.m_mask, m_kernel, s.m_closed, m_pSlices, true,
                                              s.m_bFreshStores ? &set : nullptr);
        s.m_closedSet = s.m_closed.empty() ? cv::Rect() : band;
        s.m_contours.clear();
        if (!band.empty())
            cv::findContours(s.m_mask(band), s.m_contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE,
                             band.tl());
        // Fills the holes inside the animal.
        cv::drawContours(s.m_mask, s.m_contours, -1, cv::Scalar(255), cv::FILLED, cv::LINE_8);

        const cv::Rect inWindow(0, 0, window.width, window.height);
        const cv::Point origin = window.tl();
        cv::Point centre(-1, -1);
        int chosen = -1;
        if (m_bAnalysing)
        {
            const double elapsed = (TrackMs(sample.MilliSec) - TrackMs(m_lastSample.MilliSec)) / 1000.0;
            const bool near = m_nDetectCount >= kSearchCount && speed > 0 && elapsed > 0;
            int kept = 0;
            for (int i = static_cast<int>(s.m_contours.size()) - 1; i >= 0; --i)
            {
                const auto& c = s.m_contours[static_cast<size_t>(i)];
                // Both tests must pass; the distance is far cheaper than the size test's fit.
                bool accept = true;
                if (near)
                {
                    const cv::Rect box = cv::boundingRect(c) + origin;
                    const float cx = box.x + 0.5f * box.width, cy = box.y + 0.5f * box.height;
                    const float dx = cx - m_lastSample.ImgX, dy = cy - m_lastSample.ImgY;
                    const float distance = std::sqrt(dx * dx + dy * dy);
                    accept = !(elapsed * speed < distance);
                }
                // The size test's border allowance is for the window the contour was found in.
                // The fit is left to the head step where the shape alone passes the test.
                std::optional<cv::RotatedRect> fitted;
                if (accept)
                    accept = IsBlobSizeAcceptable(filter, c, window, fitted, false);
                if (accept)
                {
                    // A second plausible blob fails the frame whatever the others are.
                    if (++kept > 1)
                        break;
                    chosen = i;
                    s.m_chosenFit = fitted;
                }
            }
            if (kept != 1)
            {
                if (m_nDetectCount > 0)
                    --m_nDetectCount;
                return;
            }
            s.m_chosen = s.m_contours[static_cast<size_t>(chosen)];
            s.m_nChosen = chosen;
            m_measures.ErodeBlobCore(s.m_chosen, filter.m_dScale);
            // The cut only removes points: a contour of the same length is the one fitted.
            s.m_bChosenFit = s.m_chosen.size() == s.m_contours[static_cast<size_t>(chosen)].size();
            const cv::Rect box = cv::boundingRect(s.m_chosen) + origin;
            CentreOfBox(processed, box, centre);
            AddBlob(blobs, box.x, box.y, box.x + box.width, box.y + box.height, centre.x, centre.y,
                    cv::contourArea(s.m_chosen), true);
            sample.ImgX = centre.x;
            sample.ImgY = centre.y;
            sample.BlobLeft = box.x;
            sample.BlobTop = box.y;
            sample.BlobRight = box.x + box.width;
            sample.BlobBottom = box.y + box.height;
            if (m_nDetectCount < kMaxDetectCount)
                ++m_nDetectCount;
            m_lastSample = sample;
        }
        else
        {
            bool ambiguous = false;
            size_t chosenBlob = 0;
            // After the loop: the fit of the first contour, when its test needed one.
            std::optional<cv::RotatedRect> fitted;
            for (int i = static_cast<int>(s.m_contours.size()) - 1; i >= 0; --i)
            {
                const auto& c = s.m_contours[static_cast<size_t>(i)];
                const cv::Rect box = cv::boundingRect(c) + origin;
                fitted.reset();
                const bool accept = IsBlobSizeAcceptable(filter, c, window, fitted);
                if (accept)
                {
                    if (chosen < 0 && !ambiguous)
                    {
                        chosen = i;
                        chosenBlob = blobs.size();
                        s.m_chosenFit = *fitted;
                    }
                    else
                        ambiguous = true;
                }
                AddBlob(blobs, box.x, box.y, box.x + box.width, box.y + box.height, -1, -1,
                        cv::contourArea(c), accept);
            }
            if (s.m_contours.size() == 1 && !filter.HasRange())
            {
                if (chosen < 0)
                    s.m_chosenFit = fitted ? *fitted : FitContourOrientedRect(s.m_contours[0]);
                chosen = 0;
                chosenBlob = blobs.size() - 1;
                ambiguous = false;
            }
            if (chosen < 0 || ambiguous)
                return;
            s.m_chosen = s.m_contours[static_cast<size_t>(chosen)];
            s.m_nChosen = chosen;
            m_measures.ErodeBlobCore(s.m_chosen, filter.m_dScale);
            // The cut only removes points: a contour of the same length is the one fitted.
            s.m_bChosenFit = s.m_chosen.size() == s.m_contours[static_cast<size_t>(chosen)].size();
            const cv::Rect box = cv::boundingRect(s.m_chosen) + origin;
            CentreOfBox(processed, box, centre);
            blobs[chosenBlob].X = centre.x;
            blobs[chosenBlob].Y = centre.y;
            sample.ImgX = centre.x;
            sample.ImgY = centre.y;
            sample.BlobLeft = box.x;
            sample.BlobTop = box.y;
            sample.BlobRight = box.x + box.width;
            sample.BlobBottom = box.y + box.height;
        }

        s.m_window = window;
        s.m_filter = filter;
        s.m_bChosen = true;
    }
    catch (const std::exception& e)
    {
        s.m_strError = wxString::FromUTF8(e.what());
    }
}

void CDetectionPass::CentreOfBox(const cv::Mat& processed, const cv::Rect& box, cv::Point& centre) const
{
    const cv::Rect inside = box & cv::Rect(0, 0, processed.cols, processed.rows);
    if (inside.area() > 0 && CBlobMeasures::GetMaskCentroid(processed(inside), centre))
        centre += inside.tl();
    else
        centre = cv::Point(box.x + box.width / 2, box.y + box.height / 2);
}

void CDetectionPass::FinishFrame(tBlobScratch& s, tMyPoint& sample)
{
    ClearUsedMask(s);
    if (!s.m_bChosen)
        return;
    try
    {
        if (s.m_bDetectHead)
            FindHead(s, sample);
        StoreOutline(s.m_chosen, s.m_window, sample);
    }
    catch (const std::exception& e)
    {
        s.m_strError = wxString::FromUTF8(e.what());
    }
}

void CDetectionPass::FindHead(tBlobScratch& s, tMyPoint& sample)
{
    const std::vector<cv::Point>& contour = s.m_chosen;
    const cv::Rect& window = s.m_window;
    const tSizeFilter& filter = s.m_filter;
    const cv::Rect box = cv::boundingRect(contour);
    const int x0 = std::max(0, box.x - box.width / 5);
    const int y0 = std::max(0, box.y - box.height / 5);
    int w1 = static_cast<int>(box.width * 1.4);
    int h1 = static_cast<int>(box.height * 1.4);
    if (x0 + w1 >= s.m_closed.cols)
        w1 = s.m_closed.cols - x0 - 1;
    if (y0 + h1 >= s.m_closed.rows)
        h1 = s.m_closed.rows - y0 - 1;
    w1 = std::max(w1, 0);
    h1 = std::max(h1, 0);

    // The blob as the closing alone left it: parts too thin for the opening are still on it.
    bool extended = false;
    if (w1 > 0 && h1 > 0)
    {
        // The contours are found in the widened box alone, and the head step fills the one kept.
        const cv::Rect widened(x0, y0, w1, h1);
        cv::findContours(s.m_closed(widened), m_extContours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE,
                         widened.tl());
        size_t kept = 0;
        const std::vector<cv::Point>& uncut = s.m_contours[static_cast<size_t>(s.m_nChosen)];
        // A second plausible contour already rules the manner out, so the fits stop there.
        for (size_t i = 0; i < m_extContours.size() && kept < 2; ++i)
        {
            std::optional<cv::RotatedRect> fitted;
            // Where the opening took nothing off, the closing's contour is the chosen one, maybe fitted.
            if (m_extContours[i] == uncut)
                fitted = s.m_chosenFit;
            if (!IsBlobSizeAcceptable(filter, m_extContours[i], cv::Rect(), fitted))
                continue;
            if (kept != i)
                m_extContours[kept] = std::move(m_extContours[i]);
            m_extendedFit = *fitted;
            ++kept;
        }
        m_extContours.resize(kept);
        extended = kept == 1;
    }

    const cv::Point centre(sample.ImgX, sample.ImgY);
    const cv::Size size = s.m_mask.size();
    cv::Point head(-1, -1);
    if (extended)
        head = m_head.FindHeadAndTail(s.m_mask, size, m_extContours[0], contour, centre, window.tl(), true,
                                      s.m_strError, &m_extendedFit);
    if (!extended || head.x < 0 || head.y < 0)
        head =
            m_head.FindHeadAndTail(s.m_mask, size, contour, contour, centre, window.tl(), false, s.m_strError,
                                   s.m_bChosenFit && s.m_chosenFit ? &*s.m_chosenFit : nullptr);
    sample.HeadX = head.x < 0 ? -1 : std::clamp(head.x, sample.BlobLeft, sample.BlobRight);
    sample.HeadY = head.y < 0 ? -1 : std::clamp(head.y, sample.BlobTop, sample.BlobBottom);
}

void CDetectionPass::StoreOutline(std::vector<cv::Point>& contour, const cv::Rect& window, tMyPoint& sample)
{
    if (window.x > 0 || window.y > 0)
        for (cv::Point& p : contour)
            p += window.tl();
    if (contour.size() <= kMaxOutlinePoints)
    {
        sample.Contour = contour;
        return;
    }
    std::vector<cv::Point>& out = sample.Contour;
    // A still animal gives the same contour frame after frame.
    if (m_bLastOutline && contour == m_lastContour)
    {
        out = m_lastOutline;
        return;
    }
    SimplifyOutline(contour, out);
    m_lastContour = contour;
    m_lastOutline = out;
    m_bLastOutline = true;
}

void CDetectionPass::SimplifyOutline(const std::vector<cv::Point>& contour, std::vector<cv::Point>& out)
{
    m_outline.Set(contour);
    int eps = 4;
    m_outline.Simplify(eps, out);
    if (out.size() > kMaxOutlinePoints)
        return;
    // The finest simplification, on a grid of about 0.1 pixel, that keeps at most 40 points.
    while (eps > 1 && out.size() <= kMaxOutlinePoints)
    {
        --eps;
        m_outline.Simplify(eps, out);
    }
    if (eps == 1 && out.size() <= kMaxOutlinePoints)
        eps = 0;
    double d = eps + 0.1;
    m_outline.Simplify(d, out);
    while (d < eps + 1 && out.size() > kMaxOutlinePoints)
    {
        d += static_cast<double>(0.1f);
        m_outline.Simplify(d, out);
    }
}
