// The derived values of a track: minimum-move filter, smoothed positions, cumulative distances,
// and the gap figures of its detection.
#include "detect/TestTrack.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// Integer linear step from p toward q over a frame distance, truncated toward zero. A distance
// that is not positive (a frame repeated in a damaged track) takes q itself instead of dividing.
std::int64_t Toward(std::int64_t p, std::int64_t q, std::int64_t frames, std::int64_t times)
{
    if (frames <= 0)
        return q;
    // The multiplication comes before the division, so two steps suffer a single truncation: from
    // 10 to 15 over 3 frames, one step gives 10 + 5 / 3 = 11 and two give 10 + 10 / 3 = 13, not
    // 12.
    return p + times * (q - p) / frames;
}

// Filtered positions at the frames f(i) - 2 .. f(i) + 2, on one side: dir -1 before, +1 after.
void FramePositions(const tMyPoint& p0, const tMyPoint& p1, const tMyPoint& p2, int dir, std::int64_t& x1,
                    std::int64_t& y1, std::int64_t& x2, std::int64_t& y2)
{
    // p0 is the sample being smoothed, p1 and p2 the next two samples on the side given by dir.
    const std::int64_t f0 = p0.NumFrame;
    const std::int64_t f1 = p1.NumFrame;
    const std::int64_t f2 = p2.NumFrame;
    // Frame distances measured outward from i, so that both sides read alike.
    const std::int64_t d01 = (f1 - f0) * dir;
    const std::int64_t d12 = (f2 - f1) * dir;
    // With a sample on the adjacent frame, position 1 is that sample's own and position 2 lies
    // toward p2: frames 10, 11 and 14 give d12 = 3, so position 2 is a third of the way from p1 to
    // p2.
    if (d01 == 1)
    {
        x1 = p1.FiltX;
        y1 = p1.FiltY;
        if (d12 == 1)
        {
            x2 = p2.FiltX;
            y2 = p2.FiltY;
        }
        else
        {
            x2 = Toward(p1.FiltX, p2.FiltX, d12, 1);
            y2 = Toward(p1.FiltY, p2.FiltY, d12, 1);
        }
        return;
    }
    x1 = Toward(p0.FiltX, p1.FiltX, d01, 1);
    y1 = Toward(p0.FiltY, p1.FiltY, d01, 1);
    if (d01 == 2)
    {
        x2 = p1.FiltX;
        y2 = p1.FiltY;
        return;
    }
    // With p1 three or more frames away both positions lie between p0 and p1: frames 10 and 14
    // give a quarter and half of the way. For a repeated frame, Toward makes both equal to p1.
    x2 = Toward(p0.FiltX, p1.FiltX, d01, 2);
    y2 = Toward(p0.FiltY, p1.FiltY, d01, 2);
}

} // namespace

// Holds a sample at its predecessor's filtered position while the move stays below the minimum on
// both axes. Because the comparison is with the filtered position, a slow drift adds up until it
// counts: with a minimum of 3 pixels, raw x of 0, 1, 2, 3 becomes 0, 0, 0, 3.
void CTestTrack::FilterSmallMove(tMyPoint& sample, const tMyPoint* previous) const
{
    const int m = m_smoothing.m_nMinMove;
    bool small = false;
    if (previous && m >= 1)
    {
        const double dx = std::fabs(static_cast<double>(sample.ImgX) - previous->FiltX);
        const double dy = std::fabs(static_cast<double>(sample.ImgY) - previous->FiltY);
        const auto unit = static_cast<MinMoveUnit>(m_smoothing.m_nMinMoveUnit);
        switch (unit)
        {
        case MinMoveUnit::Pixels:
            small = dx < m && dy < m;
            break;
        case MinMoveUnit::Millimetres:
        case MinMoveUnit::Centimetres:
        {
            const double mm = unit == MinMoveUnit::Centimetres ? m * 10.0 : m;
            small = dx * m_dScale < mm && dy * m_dScale < mm;
            break;
        }
        }
    }
    if (small)
    {
        sample.FiltX = previous->FiltX;
        sample.FiltY = previous->FiltY;
        return;
    }
    // The raw position also passes through when there is no predecessor, when the minimum is below
    // 1, or when the unit is not one the switch lists.
    sample.FiltX = sample.ImgX;
    sample.FiltY = sample.ImgY;
}

// The pass has to run forward, since a sample is compared with the filtered result of the one
// before it.
void CTestTrack::FilterSmallMoves()
{
    for (int i = 0; i < m_points.size(); ++i)
        FilterSmallMove(m_points[i], i > 0 ? &m_points[i - 1] : nullptr);
}

// Takes a five-point weighted mean on a grid of single frames. FramePositions fills in missed
// frames, so the weights still fit when neighbours are several frames away. It reads filtered
// positions, so later samples need no smoothing first.
void CTestTrack::SmoothPointWeighted(int index, bool savitzkyGolay)
{
    const int count = m_points.size();
    if (index < 0 || index >= count)
        return;
    tMyPoint& p = m_points[index];
    // Two samples are needed on either side: of 10 samples, indices 2 to 7 are smoothed and the
    // rest keep their scaled filtered position.
    if (index < 2 || index > count - 3)
    {
        p.RealX = p.FiltX * m_dScale;
        p.RealY = p.FiltY * m_dScale;
        return;
    }
    // Weights at a distance of 0, 1 and 2 frames; sum must stay their total over the five places
    // (17 + 2 * 12 - 2 * 3 = 35, or 3 + 2 * 2 + 2 * 1 = 9), or a constant position would change.
    // On 0, 1, 4, 9, 16 the Savitzky-Golay set gives 140 / 35 = 4, the middle value itself; the
    // other gives 48 / 9, about 5.33.
    const double w0 = savitzkyGolay ? 17 : 3;
    const double w1 = savitzkyGolay ? 12 : 2;
    const double w2 = savitzkyGolay ? -3 : 1;
    const double sum = savitzkyGolay ? 35 : 9;
    std::int64_t bx1, by1, bx2, by2, ax1, ay1, ax2, ay2;
    FramePositions(p, m_points[index - 1], m_points[index - 2], -1, bx1, by1, bx2, by2);
    FramePositions(p, m_points[index + 1], m_points[index + 2], 1, ax1, ay1, ax2, ay2);
    const auto weigh = [&](std::int64_t m2, std::int64_t m1, int c, std::int64_t p1, std::int64_t p2) {
        return m_dScale * (w2 * double(m2) + w1 * double(m1) + w0 * c + w1 * double(p1) + w2 * double(p2)) /
               sum;
    };
    p.RealX = weigh(bx2, bx1, p.FiltX, ax1, ax2);
    p.RealY = weigh(by2, by1, p.FiltY, ay1, ay2);
}

// Fits a weighted straight line of position against time through the samples nearest in time, and
// takes its value at the sample's own time.
void CTestTrack::SmoothPointMovingAverage(int index, int n)
{
    const int count = m_points.size();
    if (index < 0 || index >= count)
        return;
    tMyPoint& p = m_points[index];
    // One sample has no line to fit: it keeps its own position rather than none.
    if (count < 2)
    {
        p.RealX = p.FiltX * m_dScale;
        p.RealY = p.FiltY * m_dScale;
        return;
    }
    const double ti = TrackMs(p.MilliSec);
    int first = std::max(index - n - 1, 0);
    int last = std::min(index + n + 1, count - 1);
    // Every candidate's distance in time read at once: the ends then move without waiting for a
    // load at each step.
    constexpr int kWindow = 2 * 10 + 3;
    double near[kWindow];
    std::vector<double> far;
    const int candidates = last - first + 1;
    double* away = near;
    // The stack array fits the 23 candidates of n = 10, the largest n SmoothPoint passes; a larger
    // window goes to the heap.
    if (candidates > kWindow)
    {
        far.resize(static_cast<std::size_t>(candidates));
        away = far.data();
    }
    const int base = first;
    for (int j = first; j <= last; ++j)
        away[j - base] = std::fabs(double(TrackMs(m_points[j].MilliSec)) - ti);
    double a = away[first - base];
    double b = away[last - base];
    // Without branches on which end goes: with uneven frame times either may, at random.
    while (last - first + 1 > n)
    {
        // The end further away in time goes, and on a tie both go. Well inside a track with evenly
        // spaced times and n = 10, 23 candidates shrink in pairs to 9, four on either side of the
        // sample.
        const bool dropFirst = a >= b;
        const bool dropLast = b >= a;
        first += dropFirst;
        last -= dropLast;
        // The ends can cross only for n below 2; the distances must not be read after that.
        if (first > last)
            break;
        a = dropFirst ? away[first - base] : a;
        b = dropLast ? away[last - base] : b;
    }
    double h = first <= last ? std::max(a, b) : 0.0;
    // When the kept samples share one time, h would be 0 and u would be 0 / 0. With this floor u
    // is 0 and they weigh 1.
    if (!(h >= DBL_MIN))
        h = DBL_MIN;
    // Times are taken relative to the sample's own: the same line, without the cancellation of
    // squared absolute times of a long video.
    double s = 0, st = 0, stt = 0, sx = 0, stx = 0, sy = 0, sty = 0;
    for (int j = first; j <= last; ++j)
    {
        const tMyPoint& q = m_points[j];
        const double t = double(TrackMs(q.MilliSec)) - ti;
        // u is the distance as a fraction of h, and w the tricube weight: 1 at the sample's own
        // time, about 0.67 at half of h, and 0 at h itself.
        const double u = std::fabs(t) / h;
        const double v = 1.0 - u * u * u;
        const double w = v * v * v;
        s += w;
        st += w * t;
        stt += w * t * t;
        sx += w * q.FiltX;
        stx += w * t * q.FiltX;
        sy += w * q.FiltY;
        sty += w * t * q.FiltY;
    }
    const double d = stt * s - st * st;
    // d is the divisor of the least-squares solution. It is zero when the weight rests on a single
    // time, where no slope exists, so the sample keeps its own position.
    if (d == 0.0)
    {
        p.RealX = p.FiltX * m_dScale;
        p.RealY = p.FiltY * m_dScale;
        return;
    }
    // The fitted line at t = 0, the sample's own time, is its intercept.
    p.RealX = (sx * stt - stx * st) / d * m_dScale;
    p.RealY = (sy * stt - sty * st) / d * m_dScale;
}

// The index must be valid here, as the sample is fetched before a method checks its range. A
// method value outside the list leaves RealX and RealY as they were.
void CTestTrack::SmoothPoint(int index)
{
    tMyPoint& p = m_points[index];
    switch (static_cast<SmoothingMethod>(m_smoothing.m_nMethod))
    {
    case SmoothingMethod::None:
        p.RealX = p.FiltX * m_dScale;
        p.RealY = p.FiltY * m_dScale;
        break;
    case SmoothingMethod::Regression10:
        SmoothPointMovingAverage(index, 10);
        break;
    case SmoothingMethod::Regression4:
        SmoothPointMovingAverage(index, 4);
        break;
    case SmoothingMethod::Weighted:
        SmoothPointWeighted(index, false);
        break;
    case SmoothingMethod::SavitzkyGolay:
        SmoothPointWeighted(index, true);
        break;
    }
}

// Extends the running totals of the sample before, which must be up to date, with both smoothed
// positions already set.
void CTestTrack::UpdateDistances(int index)
{
    tMyPoint& k = m_points[index];
    if (index == 0)
    {
        k.Distance = 0.0;
        k.RawDistance = 0.0;
        return;
    }
    const tMyPoint& p = m_points[index - 1];
    // An undetected sample has no position: a step to or from one covers no distance.
    if (p.ImgX < 0 || k.ImgX < 0)
    {
        k.Distance = p.Distance;
        k.RawDistance = p.RawDistance;
        return;
    }
    const double rx = p.RealX - k.RealX;
    const double ry = p.RealY - k.RealY;
    k.Distance = p.Distance + std::sqrt(rx * rx + ry * ry);
    // Integer pixel steps, squared exactly.
    const double dx = static_cast<double>(p.ImgX) - k.ImgX;
    const double dy = static_cast<double>(p.ImgY) - k.ImgY;
    // RawDistance ignores filter and smoothing: a step of 3 and 4 pixels at a scale of 2 adds 10.
    k.RawDistance = p.RawDistance + std::sqrt(dx * dx + dy * dy) * m_dScale;
}

// One pass is enough: smoothing reads filtered positions only, and the distance needs RealX and
// RealY of this sample and the previous one. Samples before first keep their values, although the
// five-point methods read two samples ahead and so let a change reach back.
void CTestTrack::RecalcPath(int first)
{
    for (int i = std::max(first, 0); i < m_points.size(); ++i)
    {
        SmoothPoint(i);
        UpdateDistances(i);
    }
    ForgetRun();
}

void CTestTrack::GetZonesKey(wxString& key, const tGapContext* context,
                             std::vector<const tHidingPlace*>* hidden) const
{
    key = wxString::Format("%d|", m_points.size());
    if (!context)
        return;
    for (const tHidingPlace& place : context->m_hidingPlaces)
    {
        key += place.m_strKey + "|";
        // These point into the context's own list and hold only while that list stays unchanged.
        if (hidden)
            hidden->push_back(&place);
    }
    key += context->m_strAdjustText + "|";
    key += wxString::Format("%f|", context->m_dRulerScale);
}

void CTestTrack::UpdateGapStatistics(const tGapContext* context, bool /*unused*/)
{
    wxString key;
    GetZonesKey(key, context, nullptr);
    // An equal key means the figures from the earlier call stay in place.
    if (key == m_strGapKey)
        return;
    m_strGapKey = key;

    const std::uint32_t s = context ? context->m_nStartMs : 0;
    const std::uint32_t e = context ? context->m_nEndMs : 0;
    // The count starts from the samples and gains the frames missed in explained gaps: 100 samples
    // and a hidden gap from frame 40 to 45 give 104.
    std::int64_t lost = static_cast<std::int64_t>(m_points.size());
    std::uint32_t longest = 0;
    std::uint32_t unexplained = 0;
    if (m_points.empty())
    {
        if (e > s)
            longest = unexplained = e - s;
    }
    else
    {
        const std::uint32_t first = TrackMs(m_points.front().MilliSec);
        if (first > s)
            longest = unexplained = first - s;
        for (int i = 1; i < m_points.size(); ++i)
        {
            if (!HasFrameGapBefore(i))
                continue;
            const tMyPoint& a = m_points[i - 1];
            const tMyPoint& b = m_points[i];
            const std::uint32_t g = TrackMs(b.MilliSec) - TrackMs(a.MilliSec);
            longest = std::max(longest, g);
            bool hidden = false;
            if (context)
                for (const tHidingPlace& place : context->m_hidingPlaces)
                    if (place.m_isHiddenAcross &&
                        place.m_isHiddenAcross(cv::Point(a.ImgX, a.ImgY), cv::Point(b.ImgX, b.ImgY)))
                    {
                        hidden = true;
                        break;
                    }
            // A gap that some hiding place covers still counts toward longest, but not toward
            // unexplained. The waits before the first and after the last sample count toward both.
            if (hidden)
                lost += static_cast<std::int64_t>(b.NumFrame) - a.NumFrame - 1;
            else
                unexplained = std::max(unexplained, g);
        }
        const std::uint32_t end = TrackMs(m_points.back().MilliSec);
        if (e > end)
        {
            longest = std::max(longest, e - end);
            unexplained = std::max(unexplained, e - end);
        }
    }
    m_nGapLostFrames = static_cast<int>(std::clamp<std::int64_t>(lost, 0, INT32_MAX));
    m_nMaxGapMs = static_cast<int>(longest);
    m_nMaxGapInZoneMs = static_cast<int>(unexplained);
}

// Frames 7 and 8 leave no gap, 7 and 9 do. The first sample has no predecessor, and the last is
// not tested either.
bool CTestTrack::HasFrameGapBefore(int index) const
{
    if (index < 1 || index >= m_points.size() - 1)
        return false;
    return static_cast<std::int64_t>(m_points[index].NumFrame) >=
           static_cast<std::int64_t>(m_points[index - 1].NumFrame) + 2;
}
