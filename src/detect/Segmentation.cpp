#include "detect/Segmentation.h"

#include "detect/BitMorphology.h"
#include "detect/GreyDifference.h"

#include "zones/Geometry.h"

#include <opencv2/imgproc.hpp>

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>

void FreeBlobArray(CBlobArray& blobs)
{
    blobs.clear();
}

void AddBlob(CBlobArray& blobs, int left, int top, int right, int bottom, int x, int y, double area,
             bool selected)
{
    blobs.push_back({left, top, right, bottom, x, y, area, selected});
}

void CopyBlobArray(CBlobArray& destination, const CBlobArray& source)
{
    destination = source;
}

namespace
{

// Otsu below this finds a threshold in pure noise: there is no animal.
constexpr double kMinOtsuThreshold = 5.0;

// Frame-wide grey is taken as if the frame were RGB: the stored thresholds were all chosen on it.
void ToGrey(const cv::Mat& bgr, cv::Mat& grey)
{
    if (bgr.channels() == 1)
        bgr.copyTo(grey);
    else
        cv::cvtColor(bgr, grey, cv::COLOR_RGB2GRAY);
}

// Binary threshold of diff into mask; false (mask empty) when Otsu's finds only noise.
bool ThresholdDifference(const cv::Mat& diff, cv::Mat& mask, bool otsu, int threshold)
{
    if (otsu)
    {
        const double found = cv::threshold(diff, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
        if (found < kMinOtsuThreshold)
        {
            mask.release();
            return false;
        }
        return true;
    }
    cv::threshold(diff, mask, threshold, 255, cv::THRESH_BINARY);
    return true;
}

cv::Rect MovedByArena(const cv::Rect& rect, const CDetectionSettings& settings)
{
    return rect - cv::Point(settings.m_rcArena.left, settings.m_rcArena.top);
}

cv::Mat ArenaOf(const CDetectionSettings& settings, const cv::Rect& rect)
{
    return settings.m_mskArena.empty() ? cv::Mat() : settings.m_mskArena(MovedByArena(rect, settings));
}

void AndArena(const CDetectionSettings& settings, const cv::Rect& rect, cv::Mat& diff)
{
    if (!settings.m_mskArena.empty())
        cv::bitwise_and(diff, ArenaOf(settings, rect), diff);
}

// The grey difference in one pass where the processor and the images allow it.
bool OnePass(const cv::Mat& window, const cv::Mat& ref)
{
    return HasGreyDifferencePass() && window.type() == CV_8UC3 && ref.size() == window.size() &&
           (ref.type() == CV_8UC1 || ref.type() == CV_8UC3);
}

// Mode 1: a range of grey.
class CGreyRangeSegmenter : public ISegmenter
{
public:
    bool Segment(const CDetectionSettings& s, const cv::Mat& window, cv::Mat& mask, const cv::Rect&,
                 CPixelSlices*) const override
    {
        tSegmentBuffers& b = s.m_buffers;
        ToGrey(window, b.m_grey);
        cv::inRange(b.m_grey, s.m_nGrayMin, s.m_nGrayMax, mask);
        return true;
    }
};

// Mode 2: a hue and a saturation, with a tolerance around both.
class CHueSegmenter : public ISegmenter
{
public:
    bool Segment(const CDetectionSettings& s, const cv::Mat& window, cv::Mat& mask, const cv::Rect&,
                 CPixelSlices*) const override
    {
        tSegmentBuffers& b = s.m_buffers;
        cv::cvtColor(window, b.m_hsv, cv::COLOR_BGR2HSV);
        const double f = s.m_nTolerance / 50.0;
        const int hueStep = static_cast<int>(20 * f);
        const int satStep = static_cast<int>(50 * f);
        int hueLow = s.m_nHue - hueStep;
        if (hueLow < 0)
            hueLow += 180;
        int hueHigh = s.m_nHue + hueStep;
        if (hueHigh >= 180)
            hueHigh -= 180;
        const int satLow = std::max(0, s.m_nSaturation - satStep);
        const int satHigh = std::min(255, s.m_nSaturation + satStep);
        if (hueLow > hueHigh)
        {
            cv::inRange(b.m_hsv, cv::Scalar(hueLow, satLow, 0), cv::Scalar(179, satHigh, 255), mask);
            cv::inRange(b.m_hsv, cv::Scalar(0, satLow, 0), cv::Scalar(hueHigh, satHigh, 255), b.m_range);
            cv::bitwise_or(mask, b.m_range, mask);
        }
        else
            cv::inRange(b.m_hsv, cv::Scalar(hueLow, satLow, 0), cv::Scalar(hueHigh, satHigh, 255), mask);
        return true;
    }
};

// Mode 3: ranges of hue, saturation and value.
class CHsvRangeSegmenter : public ISegmenter
{
public:
    bool Segment(const CDetectionSettings& s, const cv::Mat& window, cv::Mat& mask, const cv::Rect&,
                 CPixelSlices*) const override
    {
        tSegmentBuffers& b = s.m_buffers;
        cv::cvtColor(window, b.m_hsv, cv::COLOR_BGR2HSV);
        if (s.m_nHueMin > s.m_nHueMax)
        {
            cv::inRange(b.m_hsv, cv::Scalar(s.m_nHueMin, s.m_nSatMin, s.m_nValMin),
                        cv::Scalar(179, s.m_nSatMax, s.m_nValMax), mask);
            cv::inRange(b.m_hsv, cv::Scalar(0, s.m_nSatMin, s.m_nValMin),
                        cv::Scalar(s.m_nHueMax, s.m_nSatMax, s.m_nValMax), b.m_range);
            cv::bitwise_or(mask, b.m_range, mask);
        }
        else
            cv::inRange(b.m_hsv, cv::Scalar(s.m_nHueMin, s.m_nSatMin, s.m_nValMin),
                        cv::Scalar(s.m_nHueMax, s.m_nSatMax, s.m_nValMax), mask);
        return true;
    }
};

// Modes 4 and 5: the difference to the reference image, in grey or in one colour channel.
class CDifferenceSegmenter : public ISegmenter
{
public:
    bool Segment(const CDetectionSettings& s, const cv::Mat& window, cv::Mat& mask, const cv::Rect& rect,
                 CPixelSlices* slices) const override;
};

bool CDifferenceSegmenter::Segment(const CDetectionSettings& s, const cv::Mat& window, cv::Mat& mask,
                                   const cv::Rect& rect, CPixelSlices* slices) const
{
    tSegmentBuffers& b = s.m_buffers;
    if (s.m_imgRef.empty())
    {
        mask.release();
        return false;
    }
    const cv::Mat ref = s.m_imgRef(rect);
    bool otsu = s.m_bAutoThreshold;
    if (ref.channels() == 3 && s.m_nChannel >= 2 && s.m_nChannel <= 4)
    {
        // BGR order: red is index 2.
        const int index = 4 - s.m_nChannel;
        cv::extractChannel(window, b.m_channel, index);
        cv::extractChannel(ref, b.m_refChannel, index);
        cv::absdiff(b.m_channel, b.m_refChannel, b.m_diff);
        otsu = s.m_nThreshold < 0;
    }
    else if (OnePass(window, ref))
    {
        const cv::Mat arena = ArenaOf(s, rect);
        if (!otsu && s.m_nThreshold >= 0 && s.m_nThreshold <= 254)
        {
            GreyDifferenceAbove(window, ref, arena, s.m_nThreshold, mask, slices);
            return true;
        }
        GreyDifference(window, ref, arena, b.m_diff, slices);
        return ThresholdDifference(b.m_diff, mask, otsu, s.m_nThreshold);
    }
    else
    {
        ToGrey(window, b.m_grey);
        if (ref.channels() == 3)
        {
            ToGrey(ref, b.m_refGrey);
            cv::absdiff(b.m_grey, b.m_refGrey, b.m_diff);
        }
        else
            cv::absdiff(b.m_grey, ref, b.m_diff);
    }
    AndArena(s, rect, b.m_diff);
    return ThresholdDifference(b.m_diff, mask, otsu, s.m_nThreshold);
}

// Mode 0: the grey difference to the reference with Otsu's threshold.
class CAutomaticSegmenter : public ISegmenter
{
public:
    bool Segment(const CDetectionSettings& s, const cv::Mat& window, cv::Mat& mask, const cv::Rect& rect,
                 CPixelSlices* slices) const override;
};

bool CAutomaticSegmenter::Segment(const CDetectionSettings& settings, const cv::Mat& window, cv::Mat& mask,
                                  const cv::Rect& rect, CPixelSlices* slices) const
{
    tSegmentBuffers& b = settings.m_buffers;
    if (settings.m_imgRef.empty())
    {
        mask.release();
        return false;
    }
    const cv::Mat ref = settings.m_imgRef(settings.m_bAutoReference ? MovedByArena(rect, settings) : rect);
    if (OnePass(window, ref))
    {
        GreyDifference(window, ref, ArenaOf(settings, rect), b.m_diff, slices);
        return ThresholdDifference(b.m_diff, mask, true, 0);
    }
    ToGrey(window, b.m_grey);
    if (ref.channels() == 3)
    {
        ToGrey(ref, b.m_refGrey);
        cv::absdiff(b.m_refGrey, b.m_grey, b.m_diff);
    }
    else
        cv::absdiff(ref, b.m_grey, b.m_diff);
    AndArena(settings, rect, b.m_diff);
    return ThresholdDifference(b.m_diff, mask, true, 0);
}

// None and anything unknown: the mask stays as it is.
class CNoSegmenter : public ISegmenter
{
public:
    bool Segment(const CDetectionSettings&, const cv::Mat&, cv::Mat&, const cv::Rect&,
                 CPixelSlices*) const override
    {
        return true;
    }
};

} // namespace

const ISegmenter& SegmenterForMode(DetectionMode mode)
{
    static const CAutomaticSegmenter automatic;
    static const CGreyRangeSegmenter grey;
    static const CHueSegmenter hue;
    static const CHsvRangeSegmenter hsv;
    static const CDifferenceSegmenter difference;
    static const CNoSegmenter none;
    // Indexed by mode.
    static const ISegmenter* const modes[] = {&automatic, &grey, &hue, &hsv, &difference, &difference, &none};
    static_assert(std::size(modes) == static_cast<std::size_t>(DetectionMode::None) + 1);
    const auto index = static_cast<std::size_t>(mode);
    return index < std::size(modes) ? *modes[index] : none;
}

bool SegmentAutomaticMask(const CDetectionSettings& settings, const cv::Mat& window, cv::Mat& mask,
                          const cv::Rect& rect, wxString* error)
{
    return SegmentAnimalMask(SegmenterForMode(DetectionMode::Automatic), settings, window, mask, rect, error);
}

bool SegmentAnimalMask(const CDetectionSettings& settings, const cv::Mat& window, cv::Mat& mask,
                       const cv::Rect& rect, wxString* error)
{
    return SegmentAnimalMask(SegmenterForMode(settings.m_nMode), settings, window, mask, rect, error);
}

bool SegmentAnimalMask(const ISegmenter& segmenter, const CDetectionSettings& settings, const cv::Mat& window,
                       cv::Mat& mask, const cv::Rect& rect, wxString* error, CPixelSlices* slices)
{
    try
    {
        return segmenter.Segment(settings, window, mask, rect, slices);
    }
    catch (const cv::Exception& e)
    {
        if (error != nullptr)
            *error = wxString::FromUTF8(e.what());
        mask.release();
        return false;
    }
}

bool MakeMorphologyKernel(double scale, cv::Mat& kernel)
{
    // Bounds as the stored settings were tuned with them: single precision.
    constexpr double kFine = static_cast<double>(2.3f);
    constexpr double kCoarse = static_cast<double>(4.6f);
    int side = 0;
    if (scale <= 1.0)
        side = 7;
    else if (scale <= kFine)
        side = 5;
    else if (scale <= kCoarse)
        side = 3;
    else if (scale <= 5.0)
        side = 2;
    else
        return false;
    kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
    return true;
}

namespace
{

// Rows from to end of mask: column receives the OR of each column's bytes, top and bottom the first
// and last rows with a set pixel (unchanged when none is).
void ScanSetPixels(const cv::Mat& mask, int from, int end, uchar* column, int& top, int& bottom)
{
    // Sixteen pixels a step: the compiler does not vectorise the byte loop at our optimisation
    // level, and this scan runs over the whole detection window every frame.
    const int full = mask.cols / 16 * 16;
    const __m128i zero = _mm_setzero_si128();
    for (int y = from; y < end; ++y)
    {
        const uchar* row = mask.ptr<uchar>(y);
        __m128i any = zero;
        for (int x = 0; x < full; x += 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            __m128i* c = reinterpret_cast<__m128i*>(column + x);
            _mm_storeu_si128(c, _mm_or_si128(_mm_loadu_si128(c), v));
            any = _mm_or_si128(any, v);
        }
        uchar tail = 0;
        for (int x = full; x < mask.cols; ++x)
        {
            column[x] |= row[x];
            tail |= row[x];
        }
        if (tail != 0 || _mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF)
        {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
}

} // namespace

cv::Rect SetPixelsBox(const cv::Mat& mask, CPixelSlices* slices)
{
    thread_local std::vector<uchar> columns;
    columns.assign(static_cast<size_t>(mask.cols), 0);
    uchar* column = columns.data();
    int top = -1, bottom = -1;
    if (slices == nullptr)
        ScanSetPixels(mask, 0, mask.rows, column, top, bottom);
    else
    {
        std::mutex merging;
        ForRows(slices, mask.rows, mask.cols,
                [&](int from, int end)
                {
                    thread_local std::vector<uchar> own;
                    own.assign(static_cast<size_t>(mask.cols), 0);
                    int first = -1, last = -1;
                    ScanSetPixels(mask, from, end, own.data(), first, last);
                    if (first < 0)
                        return;
                    const std::lock_guard<std::mutex> lock(merging);
                    for (int x = 0; x < mask.cols; ++x)
                        column[x] |= own[static_cast<size_t>(x)];
                    top = top < 0 ? first : std::min(top, first);
                    bottom = std::max(bottom, last);
                });
    }
    if (top < 0)
        return cv::Rect();
    // Some pixel is set, so both scans stop inside the mask.
    int left = 0;
    while (column[left] == 0)
        ++left;
    int right = mask.cols - 1;
    while (column[right] == 0)
        --right;
    return cv::Rect(left, top, right - left + 1, bottom - top + 1);
}

cv::Rect CleanAnimalMask(cv::Mat& mask, const cv::Mat& kernel, cv::Mat& closed, CPixelSlices* slices,
                         bool closedClear, const cv::Rect* known)
{
    const cv::Rect whole(0, 0, mask.cols, mask.rows);
    const cv::Rect set = known != nullptr ? *known & whole : SetPixelsBox(mask, slices);
    // The closing reaches a kernel's reach beyond the set pixels; the erosions must not take the
    // band's edge for set pixels, so the band reaches twice as far and one pixel more.
    int margin = 1;
    if (!kernel.empty())
    {
        const cv::Point anchor(kernel.cols / 2, kernel.rows / 2);
        margin =
            2 * std::max({anchor.x, anchor.y, kernel.cols - 1 - anchor.x, kernel.rows - 1 - anchor.y}) + 1;
    }
    const cv::Rect band = set.empty() ? cv::Rect()
                                      : cv::Rect(set.x - margin, set.y - margin, set.width + 2 * margin,
                                                 set.height + 2 * margin) &
                                            whole;
    if (kernel.empty())
    {
        closed.release();
        return band;
    }
    CV_Assert(!closedClear || (closed.size() == mask.size() && closed.type() == CV_8UC1));
    closed.create(mask.size(), CV_8UC1);
    if (band != whole && !closedClear)
        ClearImage(closed, slices);
    if (band.empty())
        return band;
    cv::Mat in = mask(band);
    cv::Mat out = closed(band);
    // The band alone, as if it were the whole mask.
    thread_local CBitMorphology bits;
    if (bits.SetKernel(kernel) && bits.IsQuickerFor(band.width))
    {
        bits.CloseThenOpen(in, out);
        return band;
    }
    constexpr int kBorder = cv::BORDER_CONSTANT | cv::BORDER_ISOLATED;
    cv::morphologyEx(in, out, cv::MORPH_CLOSE, kernel, cv::Point(-1, -1), 1, kBorder);
    cv::morphologyEx(out, in, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 1, kBorder);
    return band;
}

bool IsBlobSizeAcceptable(const tSizeFilter& filter, const std::vector<cv::Point>& contour,
                          const cv::Rect& frameRect)
{
    std::optional<cv::RotatedRect> fitted;
    return IsBlobSizeAcceptable(filter, contour, frameRect, fitted);
}

bool PassesAspectAtAnyAngle(const std::vector<cv::Point>& contour)
{
    // The rectangle's sides are the contour's extents across and along the fitted axis, each between
    // the convex hull's least width and its diameter; the fit adds a pad of at least 1 to both sides
    // of a contour of 5 points or more, none below.
    thread_local std::vector<cv::Point> hull;
    if (contour.size() < 3)
        return false;
    cv::convexHull(contour, hull);
    const size_t n = hull.size();
    if (n < 3)
        return false;
    std::int64_t diameter2 = 0;
    double width = -1.0;
    for (size_t i = 0; i < n; ++i)
    {
        const cv::Point a = hull[i];
        const cv::Point b = hull[(i + 1) % n];
        const std::int64_t ex = b.x - a.x, ey = b.y - a.y;
        if (ex == 0 && ey == 0)
            continue;
        std::int64_t farthest = 0;
        for (size_t k = 0; k < n; ++k)
        {
            const std::int64_t dx = hull[k].x - a.x, dy = hull[k].y - a.y;
            farthest = std::max(farthest, std::abs(ex * dy - ey * dx));
            diameter2 = std::max(diameter2, dx * dx + dy * dy);
        }
        const double across =
            static_cast<double>(farthest) / std::sqrt(static_cast<double>(ex * ex + ey * ey));
        width = width < 0 ? across : std::min(width, across);
    }
    // Rejected only when larger + pad > 5 (smaller + pad), that is larger - 5 smaller > 4 pad; half a
    // pixel covers the single-precision rounding of the fit's extents many times over.
    if (width < 0)
        return false;
    const double allowance = (contour.size() >= 5 ? 4.0 : 0.0) - 0.5;
    return std::sqrt(static_cast<double>(diameter2)) - 5 * width <= allowance;
}

bool IsBlobSizeAcceptable(const tSizeFilter& filter, const std::vector<cv::Point>& contour,
                          const cv::Rect& frameRect, std::optional<cv::RotatedRect>& fitted, bool alwaysFit)
{
    // Both tests must pass; the area is far cheaper than the fit, so it goes first.
    if (filter.HasRange())
    {
        const double margin = filter.m_nKind == 2 ? 0.0 : static_cast<double>(0.1f);
        double low = (1 - margin) * filter.m_dMin;
        if (frameRect.width > 0 && frameRect.height > 0)
        {
            const cv::Rect box = cv::boundingRect(contour);
            if (box.x <= 0 || box.y <= 0 || box.x + box.width >= frameRect.width ||
                box.y + box.height >= frameRect.height)
                low = 0.5 * filter.m_dMin;
        }
        const double high = (1 + margin) * filter.m_dMax;
        const double area = cv::contourArea(contour) * filter.m_dScale * filter.m_dScale / 100;
        if (!(low <= area && area <= high))
            return false;
    }
    if (!fitted && !alwaysFit && PassesAspectAtAnyAngle(contour))
        return true;
    if (!fitted)
        fitted = FitContourOrientedRect(contour);
    const float w = fitted->size.width;
    const float h = fitted->size.height;
    return !(h > 5 * w || w > 5 * h);
}
