/*
 * Keeps the samples of a track and answers questions about them: lookup by frame or time,
 * distances, speeds, immobility and detection gaps. New samples pass through AddSample, which with
 * derive filters the newest one and smooths the one ten places back, so the last ten wait for
 * RecalcPath. Distance and speed queries read these derived values and are complete only after
 * that call. A change of scale or smoothing derives the whole track again. The still run, the two
 * search cursors and the time-order flag are kept between calls to make walks over successive
 * samples cheap.
 */
#include "detect/TestTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

const wxString kNoGapKey = "Dummy";

// Walks from the cursor toward the frame; samples are in increasing frame order.
int SearchFrame(const CTrackSamples& points, int frame, std::atomic<int>& cursor)
{
    const int count = points.size();
    if (count == 0)
        return -1;
    // Relaxed order is enough: the cursor is only a starting point, and a value stored by another
    // thread costs extra steps but does not change the result.
    int c = cursor.load(std::memory_order_relaxed);
    // A walk that ran off either end stored -1 or the count, and a shortened track can leave the
    // cursor past its end.
    if (c < 0 || c >= count)
        c = count / 2;
    int found = -1;
    if (points[c].NumFrame == frame)
        found = c;
    else if (points[c].NumFrame > frame)
    {
        // Stops at the first sample at or before the frame, so a missing frame ends the walk
        // early. With frames 10, 12, 15 and the cursor on 15, a search for 11 stops at 10 and
        // finds nothing.
        while (--c >= 0 && points[c].NumFrame > frame)
        {
        }
        if (c >= 0 && points[c].NumFrame == frame)
            found = c;
    }
    else
    {
        while (++c < count && points[c].NumFrame < frame)
        {
        }
        if (c < count && points[c].NumFrame == frame)
            found = c;
    }
    // Stored after a miss too: the search for the next frame then starts beside the hole.
    cursor.store(c, std::memory_order_relaxed);
    return found;
}

// value + (int)(difference * fraction + 0.5), saturated rather than undefined for absurd inputs.
int InterpolateToward(int value, int neighbour, double fraction)
{
    // Computed in double because the difference of two ints can overflow. From 10 toward 13 by 0.5
    // the step is 1.5 + 0.5 = 2, giving 12.
    const double step = (static_cast<double>(neighbour) - value) * fraction + 0.5;
    // A fraction that makes the step infinite or NaN leaves the value where it is; clamp could not
    // repair a NaN.
    const double sum = value + std::trunc(std::isfinite(step) ? step : 0.0);
    return static_cast<int>(
        std::clamp(sum, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

void tMyPoint::Reset()
{
    const int frame = NumFrame;
    *this = tMyPoint();
    NumFrame = frame;
}

CTestTrack::CTestTrack() : m_strGapKey(kNoGapKey) {}

CTestTrack::~CTestTrack() = default;

void CTestTrack::RemoveAll()
{
    m_points.clear();
    m_strGapKey = kNoGapKey;
    m_nVideoMs = 0;
    m_nVideoFrames = 0;
    // With no samples left the order is intact again, and AddSample judges the next ones afresh.
    m_bTimesSorted = true;
    ForgetRun();
}

void CTestTrack::RemovePointAt(int index)
{
    if (index < 0 || index >= m_points.size())
        return;
    // The time-order flag can stay as it is: taking a sample out of an ordered track leaves it
    // ordered.
    m_points.erase(index);
    m_strGapKey = kNoGapKey;
    m_nPointCursor = 0;
    m_nIndexCursor = 0;
    ForgetRun();
}

void CTestTrack::ForgetRun()
{
    // The blank run spans -1 to -1, which no index from 1 up falls into, so the next immobility
    // query measures again.
    m_Run = {};
}

void CTestTrack::AddPoint(const tMyPoint& sample, bool derive)
{
    std::vector<cv::Point> contour = sample.Contour;
    AddSample(sample, std::move(contour), derive);
}

void CTestTrack::AddPoint(tMyPoint&& sample, bool derive)
{
    // Both arguments refer to the same sample. The outline leaves it only at the assignment inside
    // AddSample, which therefore takes the contour from its second parameter and never from the
    // sample.
    AddSample(sample, std::move(sample.Contour), derive);
}

void CTestTrack::AddSample(const tMyPoint& sample, std::vector<cv::Point>&& contour, bool derive)
{
    // A run that ends at the last sample may go on in this one.
    ForgetRun();
    // Checked before Append, while back() is still the previous sample. Equal times count as
    // ordered.
    if (!m_points.empty() && TrackMs(sample.MilliSec) < TrackMs(m_points.back().MilliSec))
        m_bTimesSorted = false;
    // The filtered positions are derived here, never taken from the sample.
    tMyPoint& point = m_points.Append();
    point.NumFrame = sample.NumFrame;
    point.MilliSec = sample.MilliSec;
    point.ImgX = sample.ImgX;
    point.ImgY = sample.ImgY;
    point.HeadX = sample.HeadX;
    point.HeadY = sample.HeadY;
    point.RealX = sample.RealX;
    point.RealY = sample.RealY;
    point.Distance = sample.Distance;
    // Copied too, so that the ten samples still waiting for smoothing keep a defined raw distance.
    point.RawDistance = sample.RawDistance;
    point.BlobLeft = sample.BlobLeft;
    point.BlobTop = sample.BlobTop;
    point.BlobRight = sample.BlobRight;
    point.BlobBottom = sample.BlobBottom;
    point.Contour = std::move(contour);
    if (!derive)
        return;

    const int n = m_points.size();
    FilterSmallMove(m_points[n - 1], n > 1 ? &m_points[n - 2] : nullptr);
    // The eleventh sample (n = 11) is the first to give k = 0. The position is smoothed before the
    // distances, which are measured from it.
    const int k = n - 11;
    if (k < 0)
        return;
    SmoothPoint(k);
    UpdateDistances(k);
}

void CTestTrack::Copy(const CTestTrack& source)
{
    // RemoveAll below would empty the source before it is read.
    if (&source == this)
        return;
    RemoveAll();
    // Set before the samples go in, since AddPoint filters and smooths by these settings.
    m_smoothing = source.m_smoothing;
    for (int i = 0; i < source.m_points.size(); ++i)
        AddPoint(source.m_points[i], true);
    m_strGapKey = kNoGapKey;
    m_dScale = source.m_dScale;
}

void CTestTrack::CopyTo(CTestTrack& destination) const
{
    if (&destination == this)
        return;
    destination.RemoveAll();
    destination.m_smoothing = m_smoothing;
    // Assigned directly: the destination is empty here, so SetScale would have nothing to
    // recompute.
    destination.m_dScale = m_dScale;
    for (int i = 0; i < m_points.size(); ++i)
        destination.AddPoint(m_points[i], true);
    destination.m_strGapKey = kNoGapKey;
}

void CTestTrack::SetScale(double mmPerPixel)
{
    if (mmPerPixel == m_dScale)
        return;
    m_dScale = mmPerPixel;
    if (m_points.empty())
        return;
    // A minimum move in millimetres covers a different number of pixels at another scale, so the
    // filter runs again, and it runs before RecalcPath, which builds on the filtered positions.
    FilterSmallMoves();
    RecalcPath(0);
}

void CTestTrack::SetSmoothing(const tTrackSmoothing& settings)
{
    if (settings == m_smoothing)
        return;
    const bool filterChanged = settings.m_nMinMove != m_smoothing.m_nMinMove ||
                               settings.m_nMinMoveUnit != m_smoothing.m_nMinMoveUnit;
    m_smoothing = settings;
    if (m_points.empty())
        return;
    // A change of method alone leaves the filtered positions valid; only the smoothing on top of
    // them is redone.
    if (filterChanged)
        FilterSmallMoves();
    RecalcPath(0);
}

int CTestTrack::GetPointCount(bool withoutTrailing) const
{
    int count = m_points.size();
    // Stops at the last sample with a position, so holes inside the track still count. Of five
    // samples with positions at 0 and 2 only, three are counted.
    if (withoutTrailing)
        while (count > 0 && m_points[count - 1].RealX < 0)
            --count;
    return count;
}

int CTestTrack::CountDetectedPoints() const
{
    int count = 0;
    for (int i = 0; i < m_points.size(); ++i)
        count += m_points[i].HeadX >= 0 && m_points[i].HeadY >= 0;
    return count;
}

int CTestTrack::GetFrameSpan() const
{
    if (m_points.empty())
        return 0;
    // Counts the missing frames as well: frames 5 to 9 span 5, however many samples lie between
    // them.
    return static_cast<int>(static_cast<std::int64_t>(m_points.back().NumFrame) - m_points.front().NumFrame +
                            1);
}

tMyPoint* CTestTrack::GetPointAt(int index)
{
    if (index < 0 || index >= m_points.size())
        return nullptr;
    return &m_points[index];
}

const tMyPoint* CTestTrack::GetPointAt(int index) const
{
    // The other overload only checks the index and returns an address, so nothing is modified
    // through the cast.
    return const_cast<CTestTrack*>(this)->GetPointAt(index);
}

const tMyPoint* CTestTrack::FindPointByFrame(int frame) const
{
    // Uses a cursor of its own, apart from FindIndexByFrame, so that two walks at different places
    // do not pull each other's start away.
    const int i = SearchFrame(m_points, frame, m_nPointCursor);
    return i < 0 ? nullptr : &m_points[i];
}

int CTestTrack::FindIndexByFrame(int frame) const
{
    return SearchFrame(m_points, frame, m_nIndexCursor);
}

const tMyPoint* CTestTrack::FindPointNearTime(std::uint32_t ms, int& index) const
{
    index = -1;
    const auto later = [&](int j) { return TrackMs(m_points[j].MilliSec) < ms; };
    // A track in time order is halved; the scan gives the same first sample at or after the time
    // on any order.
    const int count = m_points.size();
    int i = 0;
    if (m_bTimesSorted)
    {
        // Samples before i are earlier than the time, and those from i + length on are not; the
        // loop ends when nothing lies between.
        for (int length = count; length > 0;)
        {
            const int half = length / 2;
            if (later(i + half))
            {
                i += half + 1;
                length -= half + 1;
            }
            else
                length = half;
        }
    }
    else
        while (i < count && later(i))
            ++i;
    // A time after the last sample finds nothing, while one before the first sample finds the
    // first.
    if (i == count)
        return nullptr;
    if (i > 0)
    {
        // Neither difference can wrap, as sample i - 1 lies before the time and sample i does not.
        // With samples at 0 and 40 ms, 19 gives the first and 20 the second.
        const std::uint32_t before = ms - TrackMs(m_points[i - 1].MilliSec);
        const std::uint32_t after = TrackMs(m_points[i].MilliSec) - ms;
        if (before < after)
            --i;
    }
    index = i;
    return &m_points[i];
}

void CTestTrack::GetInterpolatedPosition(int index, bool forward, double fraction, bool head, int& x,
                                         int& y) const
{
    x = -1;
    y = -1;
    const tMyPoint* p = GetPointAt(index);
    if (!p)
        return;
    const tMyPoint* q = GetPointAt(forward ? index + 1 : index - 1);
    if (!head)
    {
        if (!q)
        {
            x = p->ImgX;
            y = p->ImgY;
            return;
        }
        x = InterpolateToward(p->ImgX, q->ImgX, fraction);
        y = InterpolateToward(p->ImgY, q->ImgY, fraction);
        return;
    }
    const bool own = p->HeadX >= 0 && p->HeadY >= 0;
    // A head is not moved toward a neighbour that has none, since its -1 would pull the position
    // off the animal.
    if (!q || (own && !(q->HeadX >= 0 && q->HeadY >= 0)))
    {
        x = p->HeadX;
        y = p->HeadY;
        return;
    }
    if (own)
    {
        x = InterpolateToward(p->HeadX, q->HeadX, fraction);
        y = InterpolateToward(p->HeadY, q->HeadY, fraction);
        return;
    }
    // Without a head of its own the sample borrows the neighbour's unchanged, including -1 when
    // that has none either.
    x = q->HeadX;
    y = q->HeadY;
}

int CTestTrack::GetDuration(bool inSeconds) const
{
    if (m_points.empty())
        return 0;
    const std::uint32_t ms = TrackMs(m_points.back().MilliSec) - TrackMs(m_points.front().MilliSec);
    // Widened to 64 bits so that adding 500 cannot wrap. 1499 ms gives 1 second, 1500 gives 2.
    if (inSeconds)
        return static_cast<int>((std::uint64_t(ms) + 500) / 1000);
    return static_cast<int>(ms);
}

double CTestTrack::GetTotalDistance() const
{
    if (m_points.size() < 2)
        return 0.0;
    return m_points.back().Distance;
}

double CTestTrack::GetStepDistance(int index, bool raw) const
{
    if (index < 1 || index >= m_points.size())
        return 0.0;
    const tMyPoint& a = m_points[index - 1];
    const tMyPoint& b = m_points[index];
    // With neither a method nor a minimum move in force, the raw step is read from the cumulative
    // distance like the smoothed one. Otherwise it is measured in pixels and scaled: 3 across and
    // 4 down at 0.5 mm per pixel is 2.5 mm.
    if (raw && (m_smoothing.m_nMethod != 0 || m_smoothing.m_nMinMove > 0))
    {
        if (a.ImgX < 0 || b.ImgX < 0)
            return 0.0;
        const double dx = static_cast<double>(a.ImgX) - b.ImgX;
        const double dy = static_cast<double>(a.ImgY) - b.ImgY;
        return std::sqrt(dx * dx + dy * dy) * m_dScale;
    }
    return b.Distance - a.Distance;
}

double CTestTrack::GetSpeedAt(int index, bool raw) const
{
    if (index < 1 || index >= m_points.size())
        return 0.0;
    const std::uint32_t t0 = TrackMs(m_points[index - 1].MilliSec);
    const std::uint32_t t1 = TrackMs(m_points[index].MilliSec);
    if (t0 >= t1)
        return -1.0;
    // The factor turns mm per ms into mm/s: 5 mm in 40 ms is 125 mm/s.
    return GetStepDistance(index, raw) * 1000.0 / (t1 - t0);
}

double CTestTrack::GetMaxSpeed(bool raw) const
{
    // Starting from 0 keeps the -1 of a step without time from ever being the result.
    double best = 0.0;
    for (int i = 1; i < m_points.size(); ++i)
        best = std::max(best, GetSpeedAt(i, raw));
    return best;
}

void CTestTrack::GetMaxSpeeds(double& smoothed, double& raw, int start) const
{
    smoothed = 0.0;
    raw = 0.0;
    // Sample 0 has no step before it. The step that leads into start is included.
    for (int i = std::max(start, 1); i < m_points.size(); ++i)
    {
        smoothed = std::max(smoothed, GetSpeedAt(i, false));
        raw = std::max(raw, GetSpeedAt(i, true));
    }
}

void CTestTrack::GetAccelerationStats(double& average, double& maximum) const
{
    average = 0.0;
    maximum = 0.0;
    const int count = m_points.size();
    if (count < 3)
        return;
    double sum = 0.0;
    for (int k = 1; k <= count - 2; ++k)
    {
        const std::uint32_t t0 = TrackMs(m_points[k].MilliSec);
        const std::uint32_t t1 = TrackMs(m_points[k + 1].MilliSec);
        double a = 0.0;
        // A step without time adds 0 but still counts in the average's divisor. A speed going from
        // 100 to 140 mm/s over 40 ms gives 1.
        if (t1 > t0)
            a = std::fabs(GetSpeedAt(k + 1, false) - GetSpeedAt(k, false)) / (t1 - t0);
        maximum = std::max(maximum, a);
        sum += a;
    }
    average = sum / (count - 2);
}

bool CTestTrack::IsImmobileAt(int index)
{
    // The run stores its length and not a verdict, so m_nMinImmobileMs may change between calls
    // without a new measurement. Three still steps of 40 ms last 120 ms: all three samples are
    // immobile at a minimum of 100, none at 150.
    return IsImmobileInRun(
        index, m_points.size(), m_nMinImmobileMs, m_Run,
        [this](int j)
        { return m_points[j].FiltX == m_points[j - 1].FiltX && m_points[j].FiltY == m_points[j - 1].FiltY; },
        [this](int j) { return TrackMs(m_points[j].MilliSec) - TrackMs(m_points[j - 1].MilliSec); });
}

int CTestTrack::GetImmobileSeconds(int minimumMs)
{
    const int count = m_points.size();
    if (count < 2)
        return 0;
    std::uint64_t ms = 0;
    for (int i = 1; i < count; ++i)
    {
        // The minimum stays set after the call, so later IsImmobileAt calls use it too.
        m_nMinImmobileMs = minimumMs;
        if (IsImmobileAt(i))
            ms += TrackMs(m_points[i].MilliSec) - TrackMs(m_points[i - 1].MilliSec);
    }
    return static_cast<int>(ms / 1000);
}

int CTestTrack::GetLongestDetectionGap(const tInfosAnalyse* infos) const
{
    const std::uint32_t t0 = infos ? TrackMs(infos->m_first[1]) : 0;
    const std::uint32_t t1 = infos ? TrackMs(infos->m_last[1]) : 0;
    // The whole analysed span, returned when no sample has a head; reversed times give 0 instead
    // of wrapping.
    const std::uint32_t fallback = t1 < t0 ? 0 : t1 - t0;
    if (m_points.empty())
        return static_cast<int>(fallback);

    std::uint32_t gap = TrackMs(m_nMaxGapMs);
    std::uint32_t last = t0;
    // The time before the first head counts as a gap, measured from the analysed start.
    bool inGap = true;
    bool found = false;
    const auto hasHead = [](const tMyPoint& p) { return p.HeadX >= 0 && p.HeadY >= 0; };
    if (hasHead(m_points[0]))
    {
        found = true;
        inGap = false;
        const std::uint32_t t = TrackMs(m_points[0].MilliSec);
        if (t >= t0)
            gap = t - t0;
    }
    for (int k = 1; k < m_points.size(); ++k)
    {
        const tMyPoint& p = m_points[k];
        // Missing frames open a gap even when the samples on both sides have a head. In 64 bits
        // the + 1 cannot overflow.
        if (static_cast<std::int64_t>(p.NumFrame) > static_cast<std::int64_t>(m_points[k - 1].NumFrame) + 1)
            inGap = true;
        if (hasHead(p))
        {
            found = true;
            if (inGap)
            {
                inGap = false;
                gap = std::max(gap, TrackMs(p.MilliSec) - last);
            }
            last = TrackMs(p.MilliSec);
        }
        else
            inGap = true;
    }
    // Measured from last and not from the final sample, which may itself have no head.
    if (t1 > TrackMs(m_points.back().MilliSec))
        gap = std::max(gap, t1 - last);
    return static_cast<int>(found ? gap : fallback);
}
