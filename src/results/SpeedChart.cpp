/*
 * Draws one test's time chart on a canvas: speed curves, activity band, zone rows, behaviour rows
 * and detection gaps over a shared time axis, and answers the mouse on that picture. Draw fixes
 * the left edge and time scale first, because nearly every later step places times through
 * XOfTime. Stays and gaps are kept between draws and extended as samples arrive, while curve
 * points are rebuilt whenever the curves are drawn. Zoom, drag and click methods work on the
 * scale, scroll positions and button rectangles left by the last Draw, so a Draw has to come
 * first; after a zoom change another one is needed to recompute the scale.
 */
#include "results/SpeedChart.h"

#include "core/AppSettings.h"
#include "experiment/DisplayOptions.h"
#include "experiment/TestRecord.h"
#include "protocol/Protocol.h"
#include "protocol/RecBehavior.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawObj.h"
#include "zones/LstZones.h"

#include <algorithm>
#include <cmath>

namespace
{

using platform::Canvas;
using platform::MakeColour;
using platform::RectD;

constexpr platform::Colour kBlack = 0;
constexpr platform::Colour kWhite = 0xFFFFFF;
constexpr platform::Colour kGrid = MakeColour(150, 150, 150);
constexpr platform::Colour kThumb = MakeColour(72, 95, 150);
constexpr platform::Colour kTrack = MakeColour(200, 200, 200);
constexpr platform::Colour kGround = MakeColour(240, 240, 240);
constexpr platform::Colour kBand = MakeColour(230, 230, 240);

std::uint32_t Ms(const tMyPoint& p)
{
    return TrackMs(p.MilliSec);
}

// An empty or inverted rectangle draws nothing. Callers count on this: in Draw, the white analysed
// range gets its right side before its left once it is scrolled out of view. The null pen keeps an
// outline from being added around the fill.
void FillRect(Canvas& canvas, double l, double t, double r, double b, platform::Colour colour)
{
    if (r <= l || b <= t)
        return;
    canvas.SetPen(colour, 1, platform::PS_NULL);
    canvas.SetSolidBrush(colour);
    canvas.DrawRectangle(l, t, r, b);
}

void Line(Canvas& canvas, double x0, double y0, double x1, double y1, platform::Colour colour,
          int style = platform::PS_SOLID)
{
    canvas.SetPen(colour, 1, style);
    canvas.DrawLine(x0, y0, x1, y1);
}

enum class Align
{
    Left,
    Centre,
    Right
};

// On one line, vertically centred in the rectangle.
void Text(Canvas& canvas, const wxString& text, const RectD& r, Align align)
{
    // The text is placed by its measured size and is not cut to the rectangle. In a rectangle from
    // 100 to 160, a text 40 wide starts at 100, 120 or 110 for left, right and centre. Flooring
    // puts it on whole pixels.
    const platform::SizeD size = canvas.GetTextExtent(text);
    double x = r.left;
    if (align == Align::Right)
        x = r.right - size.width;
    else if (align == Align::Centre)
        x = (r.left + r.right - size.width) / 2;
    canvas.DrawText(std::floor(x), std::floor((r.top + r.bottom - size.height) / 2), text);
}

// A scroll strip's "-" or "+"; the speed strip's are rounded.
void StripButton(Canvas& canvas, const RectD& r, const wxString& label, bool rounded)
{
    canvas.SetPen(kWhite, 1);
    canvas.SetSolidBrush(kThumb);
    if (rounded)
        canvas.DrawRoundedRectangle(r, 4, 4);
    else
        canvas.DrawRectangle(r);
    canvas.SetTextColour(kWhite);
    Text(canvas, label, r, Align::Centre);
}

// The zones a row is drawn for: surfaces shown in the chart, in layer order.
std::vector<CDrawObj*> ListedZones(const tSpeedChartInput& in)
{
    std::vector<CDrawObj*> zones;
    if (!in.m_pTest || !in.m_pOptions || !in.m_pOptions->m_bShowZonesCurve)
        return zones;
    const CLstZones& layer = in.m_pTest->m_Protocol.m_Zones;
    for (int i = 0; i < layer.GetZoneCount(); ++i)
    {
        CDrawObj* zone = layer.GetZone(i);
        if (!zone->IsArena() && !zone->IsRuler() && zone->HasInside() && zone->m_bShow2)
            zones.push_back(zone);
    }
    return zones;
}

// Looks in the experiment by the id stored in the test and gives null without an experiment or a
// match. Behaviour rows and the inactivity delay depend on this lookup, whereas zones are read
// from the test's own m_Protocol.
const CProtocol* ProtocolOf(const tSpeedChartInput& in)
{
    if (!in.m_pTest)
        return nullptr;
    if (in.m_pExperiment)
        if (const CProtocol* protocol = in.m_pExperiment->FindProtocol(in.m_pTest->m_IdProtocol))
            return protocol;
    return nullptr;
}

std::vector<const CBehavior*> ChartBehaviors(const tSpeedChartInput& in)
{
    std::vector<const CBehavior*> behaviors;
    if (!in.m_pOptions || !in.m_pOptions->m_bShowBehaviorsCurves)
        return behaviors;
    if (const CProtocol* protocol = ProtocolOf(in))
        for (const auto& b : protocol->m_Behaviors.m_Items)
            if (b->m_Visible)
                behaviors.push_back(b.get());
    return behaviors;
}

bool CurveOption(const tDisplayOptions* options)
{
    return options && (options->m_bShowSpeedCurve || options->m_bShowRawSpeedCurve);
}

// A combined zone's colour is its brush's; a choice the test resolves takes its member's.
platform::Colour ZoneRowColour(const CDrawObj& zone, const CTestRecord* test)
{
    const CDrawObj* shown = &zone;
    // The cast is valid only as long as IsChoiceZone is true for CDrawBoolean objects alone. When
    // no member is resolved, the choice zone's own colour is used.
    if (zone.IsChoiceZone())
        if (const CDrawObj* member = static_cast<const CDrawBoolean&>(zone).ResolveChoiceZone(test))
            shown = member;
    return platform::Colour(shown->IsCombined() ? shown->m_LogBrush.BkgColor : shown->m_LogPen.LineColor);
}

} // namespace

// m_bShowCurves is a master switch: with it off the result is false whatever the separate curve
// options say.
bool SpeedChartHasContent(const tDisplayOptions& o)
{
    return o.m_bShowCurves && (o.m_bShowSpeedCurve || o.m_bShowRawSpeedCurve || o.m_bShowZonesCurve ||
                               o.m_bShowActivity || o.m_bShowDetection || o.m_bShowBehaviorsCurves);
}

// Zone records are matched by zone id and settings and hold nothing that tells which test they
// were computed from. They must therefore be dropped here before the chart is used for other data,
// or old stays could be taken as already up to date.
void CSpeedChart::ResetData()
{
    m_Smooth.clear();
    m_Raw.clear();
    m_nPointCount = 0;
    FreeZoneSegments();
    ClearDetectionGaps();
}

// Index -1 makes the next update begin at sample 0. The placeholder key differs from a real track
// key, so that update also starts from an empty list.
void CSpeedChart::ClearDetectionGaps()
{
    m_Gaps.clear();
    m_nGapLastIndex = -1;
    m_bTrailingGap = false;
    m_strGapKey = "Dummy";
}

// Turns a time into a canvas column, scroll included. With the plot at 100, 0.04 pixels per ms and
// a scroll of 300, 10000 ms falls at 100 + 400 - 300 = 200. The result may lie outside the plot,
// so callers have to clip it.
int CSpeedChart::XOfTime(std::uint32_t ms) const
{
    return m_nPlotLeft + static_cast<int>(double(ms) * m_dScaleX) - m_nTimePos;
}

int CSpeedChart::GetMinimumHeight(const tSpeedChartInput& in) const
{
    const bool activity = in.m_pOptions && in.m_pOptions->m_bShowActivity;
    // The 39 is the fixed part and the activity band adds 25, the same amounts that Draw
    // subtracts. With activity, a speed curve, two zones and one behaviour the result is 64 + 100
    // + 40 + 20 = 224.
    int height = activity ? 64 : 39;
    if (CurveOption(in.m_pOptions))
        height += 100;
    height += 20 * static_cast<int>(ListedZones(in).size());
    height += 20 * static_cast<int>(ChartBehaviors(in).size());
    return height;
}

// Only the tail is trimmed: of 100 samples whose last three have a negative RealX, 97 are counted,
// but samples without a position further inside stay in the count. Zero means that no sample has a
// position.
int CSpeedChart::CountCurveSamples(const CTestRecord& test)
{
    // Trailing samples without a position add no point.
    const CTestTrack& track = test.m_Track;
    for (int i = track.GetPointCount() - 1; i >= 0; --i)
        if (track.GetPointAt(i)->RealX >= 0)
            return i + 1;
    return 0;
}

// Sets three values that must agree: pixels per ms, the visible share of the recording and the
// scroll in pixels. With 600 pixels for 60000 ms and zoom 2, the scale is 600 * 4 / 60000 = 0.04,
// the share is 0.25 and the whole recording is 2400 pixels wide.
void CSpeedChart::ComputeTimeScale(int plotWidth, int width, const tSpeedChartInput& in)
{
    const double d = m_nDurationMs;
    // Without a duration the scale is 0, which the drawing code and TimeOfClick take as "no time
    // can be placed". It also avoids the divisions by d below.
    if (d <= 0)
    {
        m_dScaleX = 0;
        m_dZoomFactor = 1;
        m_nTimePos = 0;
        return;
    }
    if (!in.m_bAnalysing)
    {
        m_dZoomFactor = 1.0 / std::ldexp(1.0, m_nTimeZoom);
        if (m_nTimeZoom == 0)
            m_nTimePos = 0;
        m_dScaleX = plotWidth * std::ldexp(1.0, m_nTimeZoom) / d;
        ClampTimePos(width);
        return;
    }
    // A window of 60 s, the frame analysed 42 s from the left edge.
    m_dZoomFactor = d <= 60000 ? 1.0 : 60000.0 / d;
    m_dScaleX = plotWidth / (d * m_dZoomFactor);
    // For 300000 ms on 600 pixels the scale is 0.01 pixels per ms. At 100000 ms the scroll is
    // 58000 * 0.01 = 580, which puts that frame 420 pixels into the plot. Up to 42 s the scroll
    // stays at 0 and the picture stands still.
    m_nTimePos = std::max(0, static_cast<int>((double(in.m_nEngineMs) - 42000.0) * m_dScaleX));
}

void CSpeedChart::ClampTimePos(int width)
{
    if (m_nTimePos < 0)
        m_nTimePos = 0;
    // If the end of the recording falls left of the canvas edge, the scroll is pulled back until
    // the two meet, so no blank space opens after the end. The outer max covers a recording
    // narrower than the plot.
    if (m_nPlotLeft - m_nTimePos + m_dScaleX * m_nDurationMs < width)
        m_nTimePos = std::max(0, static_cast<int>(m_dScaleX * m_nDurationMs) - width + m_nPlotLeft);
}

void CSpeedChart::ClampSpeedPos()
{
    if (m_nSpeedPos < 0)
        m_nSpeedPos = 0;
    // The scroll range is the part of the speed range that does not fit the axis, in pixels. With
    // a largest speed of 100, an axis of 50 and 4 pixels per unit it is 200; when everything fits
    // it is 0.
    const int most = std::max(0, static_cast<int>((m_dLargest - m_dAxisMax) * m_dScaleY));
    if (m_nSpeedPos > most)
        m_nSpeedPos = most;
}

// Moves the cursor to the engine's time, held to the duration, and scrolls the view along if
// needed. The result tells whether the scroll changed, not whether the cursor did. It needs the
// plot edge and time scale, so Draw calls it after ComputeTimeScale.
bool CSpeedChart::SyncCursorToEngine(const tSpeedChartInput& in, int width, bool dragging)
{
    if (!in.m_pTest || !in.m_bVideoFile)
        return false;
    if (in.m_nEngineMs != m_nCursorMs)
        m_nCursorMs = m_nDurationMs > 0 ? std::min(in.m_nEngineMs, m_nDurationMs) : 0;
    bool redraw = false;
    const int x = XOfTime(m_nCursorMs);
    const int quarter = (width - m_nPlotLeft) / 4;
    // The view scrolls only once the cursor leaves the middle half of the plot, and then centres
    // it, so that playback does not shift the picture at every frame. On a plot from 100 to 900
    // the cursor is free between 300 and 700 and is brought back to 500.
    if (!dragging && m_bFollow && m_nTimeZoom != 0 &&
        (x < m_nPlotLeft + quarter || x > m_nPlotLeft + 3 * (width - m_nPlotLeft) / 4))
    {
        int pos = static_cast<int>(double(m_nCursorMs) * m_dScaleX) - (m_nPlotLeft + width) / 2 + m_nPlotLeft;
        if (pos < 0)
            pos = 0;
        if (m_nPlotLeft - pos + m_dScaleX * m_nDurationMs < width)
            pos = static_cast<int>(m_nDurationMs * m_dScaleX) - width + m_nPlotLeft;
        redraw = pos != m_nTimePos;
        m_nTimePos = pos;
    }
    // A cleared m_bFollow holds the view still for one call only; following resumes with the next.
    m_bFollow = true;
    return redraw;
}

// Keeps one record per zone and examines only the samples added since the last call. A record is
// thrown away and rebuilt from the start when a compared setting of the zone differs or the track
// has become shorter than what was already read. Any new setting that affects whether the animal
// counts as inside must be both stored and compared here.
void CSpeedChart::UpdateZoneSegments(const tSpeedChartInput& in, const std::vector<CDrawObj*>& zones)
{
    if (!in.m_pTest || zones.empty())
        return;
    CTestRecord& test = *in.m_pTest;
    const CTestTrack& track = test.m_Track;
    const double ruler = test.m_Protocol.m_Zones.GetRulerScale();
    const int n = track.GetTrackedPointCount();
    for (CDrawObj* zone : zones)
    {
        auto it = std::find_if(m_Zones.begin(), m_Zones.end(),
                               [zone](const tInZone& z) { return z.m_Id == zone->GetId(); });
        if (it != m_Zones.end() &&
            (it->m_DetectInZone != zone->m_DetectInZone || it->m_PercentEntry != zone->m_PercentEntry ||
             it->m_PercentExit != zone->m_PercentExit || it->m_bHidden != zone->m_bHidden ||
             it->m_HiddenDistance != zone->m_HiddenDistance || it->m_HiddenUnit != zone->m_HiddenUnit ||
             n - 1 < it->m_nLastIndex))
        {
            m_Zones.erase(it);
            it = m_Zones.end();
        }
        if (it == m_Zones.end())
        {
            tInZone record;
            record.m_Id = zone->GetId();
            record.m_DetectInZone = zone->m_DetectInZone;
            record.m_PercentEntry = zone->m_PercentEntry;
            record.m_PercentExit = zone->m_PercentExit;
            record.m_bHidden = zone->m_bHidden;
            record.m_HiddenDistance = zone->m_HiddenDistance;
            record.m_HiddenUnit = zone->m_HiddenUnit;
            m_Zones.push_back(std::move(record));
            it = std::prev(m_Zones.end());
        }
        tInZone& z = *it;
        if (z.m_nLastIndex >= n - 1)
            continue;
        // The open state is carried over from the previous call, so a stay that spans two updates
        // remains one segment.
        bool open = z.m_bOpen;
        for (int i = z.m_nLastIndex + 1; i < n; ++i)
        {
            const tMyPoint& p = *track.GetPointAt(i);
            // Hidden in the zone across missing frames: the stay starts one frame after the earlier
            // sample. One missing frame is enough, as for the detection gaps and the results.
            if (i > 0 && zone->m_bHidden && !open)
            {
                const tMyPoint& q = *track.GetPointAt(i - 1);
                if (q.NumFrame + 1 < p.NumFrame &&
                    zone->IsHiddenAcross(CPoint{q.ImgX, q.ImgY}, CPoint{p.ImgX, p.ImgY},
                                         &test.m_EffectiveAdjust, &test, ruler))
                {
                    // The time between the samples is shared out over the frames. From frame 10 at
                    // 1000 ms to frame 20 at 1400 ms a step is 40 ms, so the stay starts at 1040
                    // ms. The frame test above guarantees a difference of at least 2, so there is
                    // no division by zero.
                    const std::uint32_t step = (Ms(p) - Ms(q)) / std::uint32_t(p.NumFrame - q.NumFrame);
                    z.m_Stays.push_back({Ms(q) + step, 0});
                    open = true;
                }
            }
            // This runs even after a hidden stay was opened just above: if the animal is located
            // outside at this sample, that stay ends here. Results other than 0 and 1 leave the
            // state as it was.
            const int where = zone->LocateAnimal(p.ImgX, p.ImgY, p.HeadX, p.HeadY, p.Contour,
                                                 &test.m_EffectiveAdjust, &test);
            if (where == 0 && !open)
            {
                z.m_Stays.push_back({Ms(p), 0});
                open = true;
            }
            else if (where == 1 && open)
            {
                z.m_Stays.back().m_End = Ms(p);
                open = false;
            }
        }
        z.m_nLastIndex = n - 1;
        z.m_nLastMs = Ms(*track.GetPointAt(n - 1));
        z.m_bOpen = open;
        // An open stay gets the last sample's time as a provisional end so that it can be drawn.
        // Later calls overwrite it, either when the stay closes or when more samples have been
        // read.
        if (open)
            z.m_Stays.back().m_End = z.m_nLastMs;
    }
}

// Lists the time spans in which the animal was not detected, reading only new samples while the
// track's key stays the same. Spans explained by a hiding place are left out.
void CSpeedChart::UpdateDetectionGaps(const tSpeedChartInput& in)
{
    if (!in.m_pTest)
    {
        ClearDetectionGaps();
        return;
    }
    CTestRecord& test = *in.m_pTest;
    const CTestTrack& track = test.m_Track;
    const std::uint32_t start = TrackMs(test.m_InfosAnalyse.m_first[1]);
    const std::uint32_t end = TrackMs(test.m_InfosAnalyse.m_last[1]);
    const int count = track.GetTrackedPointCount();
    // With no samples the whole analysed range is a gap. The key is left at its placeholder, so
    // this gap is discarded as soon as the first sample arrives.
    if (count == 0)
    {
        ClearDetectionGaps();
        if (start < end)
            m_Gaps.push_back({start, end});
        return;
    }
    const tGapContext context = test.BuildGapContext();
    wxString key;
    track.GetZonesKey(key, &context);
    // The track's key starts with its sample count: new samples extend the gaps, they do not
    // start them over.
    key = key.AfterFirst('|');
    if (key != m_strGapKey || count - 1 < m_nGapLastIndex)
    {
        ClearDetectionGaps();
        m_strGapKey = key;
    }
    // The gap after the last sample was provisional and must go before new samples are read, or it
    // would overlap the gaps found now. This has to follow the key check: clearing empties the
    // list and resets the flag together, so pop_back never meets an empty list.
    if (m_bTrailingGap)
    {
        m_Gaps.pop_back();
        m_bTrailingGap = false;
    }
    for (int i = m_nGapLastIndex + 1; i < count; ++i)
    {
        const tMyPoint& p = *track.GetPointAt(i);
        if (i == 0)
        {
            if (start < Ms(p))
                m_Gaps.push_back({start, Ms(p)});
            continue;
        }
        const tMyPoint& q = *track.GetPointAt(i - 1);
        // Consecutive frame numbers leave no gap. From frame 10 to frame 12 one frame is missing,
        // and the gap runs from the time of sample 10 to that of sample 12.
        if (q.NumFrame + 1 < p.NumFrame)
        {
            const bool hidden = std::any_of(
                context.m_hidingPlaces.begin(), context.m_hidingPlaces.end(),
                [&](const tHidingPlace& h) {
                    return h.m_isHiddenAcross && h.m_isHiddenAcross({q.ImgX, q.ImgY}, {p.ImgX, p.ImgY});
                });
            if (!hidden)
                m_Gaps.push_back({Ms(q), Ms(p)});
        }
    }
    m_nGapLastIndex = count - 1;
    const std::uint32_t last = Ms(*track.GetPointAt(count - 1));
    // During analysis the remaining time has simply not been reached yet, so it is not shown as a
    // gap.
    if (!in.m_bAnalysing && last < end)
    {
        m_Gaps.push_back({last, end});
        m_bTrailingGap = true;
    }
}

// Chooses the speed scale and turns each sample into a point. The stored x leaves out the time
// scroll and the stored y counts down from the largest speed; DrawSpeedCurves adds both scrolls.
// The caller must have checked the test and options, since both are used here directly.
void CSpeedChart::ComputeSpeedCurve(const tSpeedChartInput& in, const RectD& area, int n)
{
    const CTestTrack& track = in.m_pTest->m_Track;
    double smoothed = 0;
    double raw = 0;
    track.GetMaxSpeeds(smoothed, raw, 0);
    m_dLargest = std::max(in.m_pOptions->m_bShowSpeedCurve ? smoothed : 0.0,
                          in.m_pOptions->m_bShowRawSpeedCurve ? raw : 0.0);
    const double height = area.bottom - area.top;
    const double top =
        m_nSpeedZoom == 0 ? m_dLargest : kSpeedZooms[std::size_t(m_nSpeedZoom)] * height / in.m_dPixelsPerCm;
    // The axis covers at least 1.05 and leaves 5 % above the top speed. A largest speed of 40 at
    // zoom 0 gives an axis of 42, and on a height of 210 pixels that is 5 pixels per unit.
    m_dAxisMax = std::max(1.0, top) * 1.05;
    m_dScaleY = m_nDurationMs == 0 ? 0 : height / m_dAxisMax;
    // The largest speed or the zoom may have changed since the scroll was set, so it is brought
    // back into the new range before anything is drawn.
    if (m_dLargest <= m_dAxisMax)
        m_nSpeedPos = 0;
    else
        m_nSpeedPos = std::min(m_nSpeedPos, static_cast<int>((m_dLargest - m_dAxisMax) * m_dScaleY));
    m_Smooth.clear();
    m_Raw.clear();
    m_Smooth.reserve(std::size_t(n / 10 + 1) * 10);
    m_Raw.reserve(std::size_t(n / 10 + 1) * 10);
    const double largest = std::max(m_dLargest, m_dAxisMax);
    for (int i = 0; i < n; ++i)
    {
        const tMyPoint& p = *track.GetPointAt(i);
        // Two samples at the same time give -1: drawn as 0.
        const double s = std::max(0.0, track.GetSpeedAt(i, false));
        const double r = std::max(0.0, track.GetSpeedAt(i, true));
        const double x = std::floor(double(Ms(p)) * m_dScaleX);
        m_Smooth.push_back({x, std::floor((largest - s) * m_dScaleY)});
        m_Raw.push_back({x, std::floor((largest - r) * m_dScaleY)});
    }
    m_nPointCount = n;
}

void CSpeedChart::DrawSpeedCurves(Canvas& canvas, const tSpeedChartInput& in, const RectD& area,
                                  double textHeight)
{
    if (m_dAxisMax <= 0)
        return;
    const double L = area.left, T = area.top, R = area.right, B = area.bottom;
    const double mid = T + std::floor((B - T) / 2);
    canvas.SetTextColour(kBlack);
    Text(canvas, in.m_strSpeed, {19, mid - textHeight - 1, L, mid - 1}, Align::Left);
    Text(canvas, "( " + in.m_strSpeedUnit + " )", {19, mid + 1, L, mid + 1 + textHeight}, Align::Left);
    const double sw = textHeight;
    if (m_nPointCount == 0)
    {
        Text(canvas, "0", {0, B - sw, L - 7, B + sw}, Align::Right);
        Line(canvas, L - 5, B, R, B, kBlack);
        return;
    }
    // The whole speed range is laid out from the top of the largest speed; the band shown starts
    // where speed 0 meets the bottom, raised by the scroll position.
    const double largest = std::max(m_dLargest, m_dAxisMax);
    // A point at speed 0 has y = largest * m_dScaleY, so this offset puts it exactly on B when the
    // scroll is 0 and lower as the scroll grows, which brings higher speeds into view.
    const double offset = (B - T) - largest * m_dScaleY + m_nSpeedPos;
    canvas.PushTransform();
    canvas.Clip({int(L), int(T), int(R), int(B) + 1});
    const auto draw = [&](const std::vector<platform::PointD>& points, const tStyle& style)
    {
        Canvas::Ring ring;
        for (const platform::PointD& p : points)
        {
            const double x = p.x - m_nTimePos;
            // Samples outside the visible columns are dropped rather than clipped, so the line
            // begins and ends at visible samples. With fewer than two left there is no line to
            // draw.
            if (x >= 0 && x < R - L)
                ring.push_back({L + x, T + p.y + offset});
        }
        if (ring.size() < 2)
            return;
        canvas.SetPen(platform::Colour(style.nColor), std::max(1, style.nWidth), style.nStyle);
        canvas.DrawPolyline(ring);
    };
    if (in.m_pOptions->m_bShowRawSpeedCurve)
        draw(m_Raw, in.m_pOptions->m_Styles[tDisplayOptions::kRawSpeedCurve]);
    if (in.m_pOptions->m_bShowSpeedCurve)
        draw(m_Smooth, in.m_pOptions->m_Styles[tDisplayOptions::kSpeedCurve]);
    canvas.ResetClip();
    canvas.PopTransform();
    static constexpr double kSteps[] = {0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000};
    // At most one grid line per 50 pixels is wanted. With 210 pixels and an axis of 42 that is 4
    // lines: a step of 10 would need 4.2, so 20 is taken and the lines fall at 0, 20 and 40.
    const int lines = static_cast<int>(B - T) / 50;
    std::size_t k = std::size(kSteps) - 1;
    for (std::size_t i = 0; i < std::size(kSteps); ++i)
        if (m_dAxisMax / kSteps[i] <= lines)
        {
            k = i;
            break;
        }
    // On a low chart the step found, or the last one kept when none fits, can exceed the axis and
    // would leave only the zero line. Stepping back gives one inside the range: for an axis of 42,
    // 50 becomes 20.
    while (k > 1 && kSteps[k] > m_dAxisMax)
        --k;
    const double step = kSteps[k];
    for (double v = 0;; v += step)
    {
        // Values rise from 0, so y moves up the canvas. Lines scrolled below the area are passed
        // over and the first one at or above its top ends the loop. If m_dScaleY is 0, y equals T
        // at once, so the loop still ends.
        const double y = T + std::floor((m_dAxisMax - v) * m_dScaleY) + m_nSpeedPos;
        if (y <= T)
            break;
        if (y > B)
            continue;
        const int shown = in.m_nSpeedUnit == 1 ? int(v / 10) : in.m_nSpeedUnit == 2 ? int(v / 1000) : int(v);
        Text(canvas, wxString::Format("%d", shown), {0, y - sw, L - 7, y + sw}, Align::Right);
        Line(canvas, L - 5, y, L, y, kBlack);
        Line(canvas, L, y, R, y, kGrid, platform::PS_DASHDOT);
    }
    Line(canvas, L - 5, B, R, B, kBlack);
}

void CSpeedChart::DrawTimeAxis(Canvas& canvas, const tSpeedChartInput& in, double L, double R, double A,
                               double G, double ch)
{
    if (R <= L)
        return;
    Line(canvas, L, A, R, A, kBlack);
    canvas.SetTextColour(kBlack);
    Text(canvas, in.m_strTimeLabel, {5, A - ch - 10, L, A - 5}, Align::Left);
    if (m_dScaleX <= 0)
        return;
    const double lw =
        canvas.GetTextExtent(CAppSettings::FormatHMS((std::int64_t(m_nDurationMs) + 500) / 1000)).width;
    const std::int64_t S = m_nDurationMs / 1000;
    if (S < 1 || lw <= 0)
        return;
    // This is how many labels fit along the whole recording at its zoomed width, each given one
    // and a half times its own width. With 600 pixels, labels 40 wide and a share of 1 it is 10,
    // so 300 s gets a step of 30 s; at a share of 0.5 it is 20 and the step stays 30 s, because 10
    // * 20 is too short.
    const int fit = static_cast<int>((R - L) / (m_dZoomFactor * 1.5 * lw));
    static constexpr int kSteps[] = {1,   2,    5,    10,   30,    60,    120,  300,
                                     600, 1800, 3600, 7200, 21600, 43200, 86400};
    std::int64_t step = 0;
    for (int s : kSteps)
        if (S <= std::int64_t(s) * fit)
        {
            step = s;
            break;
        }
    if (step == 0)
        step = std::max<std::int64_t>(1, static_cast<std::int64_t>(lw * double(S) / (R - L)));
    // The loop ends because the scale was checked to be above 0, so x keeps growing. A tick near
    // the left edge keeps its line but loses its label if the text would reach over the plot's
    // edge.
    for (std::int64_t s = step;; s += step)
    {
        const int x = XOfTime(static_cast<std::uint32_t>(s * 1000));
        if (x >= R)
            break;
        if (x <= L)
            continue;
        if (x - lw / 2 > L)
            Text(canvas, CAppSettings::FormatHMS(s), {x - lw / 2, A - ch - 10, x + lw / 2, A - 5},
                 Align::Centre);
        Line(canvas, x, A - 5, x, A, kBlack);
        Line(canvas, x, A, x, G, kGrid, platform::PS_DASHDOT);
    }
}

void CSpeedChart::DrawTimeStrip(Canvas& canvas, double L, double R)
{
    const double width = R - L;
    const double ratio = width > 28 ? (width - 28) / width : 1;
    const RectD track{L + 14, 0, R - 14, kStripHeight};
    m_Rects[5] = track;
    FillRect(canvas, track.left, track.top, track.right, track.bottom, kTrack);
    // The scroll is in zoomed pixels: the share converts it to the unzoomed plot and the ratio to
    // the track, which is 28 pixels shorter for the two buttons. On a width of 628 with a share of
    // 0.25, a scroll of 1256 gives 314, then 300 along a track of 600, and the thumb is 150 wide.
    const double thumbLeft = track.left + std::floor(m_nTimePos * ratio * m_dZoomFactor);
    const double thumbWidth = std::floor((track.right - track.left) * m_dZoomFactor);
    FillRect(canvas, thumbLeft, track.top + 2, thumbLeft + thumbWidth, track.top + 12, kThumb);
    const auto button = [&](const RectD& r, const wxString& label) { StripButton(canvas, r, label, false); };
    // An empty rectangle cannot be hit, so clearing it removes the button for HitTest as well as
    // from the picture.
    m_Rects[2] = m_dZoomFactor < 1 ? RectD{L, 0, L + 14, 14} : RectD{};
    if (m_dZoomFactor < 1)
        button(m_Rects[2], "-");
    m_Rects[3] = {R - 14, 0, R, 14};
    button(m_Rects[3], "+");
}

void CSpeedChart::DrawSpeedStrip(Canvas& canvas, const RectD& area)
{
    m_Rects[0] = m_Rects[1] = m_Rects[4] = {};
    if (m_dLargest <= 0)
        return;
    const RectD track{0, area.top + 4, 14, area.bottom - 4};
    m_Rects[4] = track;
    FillRect(canvas, track.left, track.top, track.right, track.bottom, kTrack);
    // The thumb shows the part of the speed range in view and rises as the scroll grows. On a
    // track of 200 with an axis of 50 and a largest speed of 100 it is 100 high, and a scroll of
    // 40 lifts it by 20. When the axis exceeds the largest speed it is cut at the top of the
    // track.
    const double h = std::floor((track.bottom - track.top) * m_dAxisMax / m_dLargest);
    const double bottom = track.bottom - (m_dAxisMax / m_dLargest) * m_nSpeedPos;
    const double top = std::max(bottom - h, track.top);
    if (bottom - top > 0)
        FillRect(canvas, 2, top, 12, bottom, kThumb);
    const auto button = [&](const RectD& r, const wxString& label) { StripButton(canvas, r, label, true); };
    // The limits match the range 1 to 11 that ChangeSpeedZoom allows, so a button is left out
    // where its step would change nothing.
    if (m_nSpeedZoom < 11)
    {
        m_Rects[0] = {0, track.bottom, 14, track.bottom + 14};
        button(m_Rects[0], "-");
    }
    if (m_nSpeedZoom >= 2)
    {
        m_Rects[1] = {0, track.top - 14, 14, track.top};
        button(m_Rects[1], "+");
    }
}

// Uses the pen and brush already set on the canvas, so the caller must choose the colour first.
// Both ends are cut to the plot's left edge to keep bars out of the names column.
void CSpeedChart::DrawBar(Canvas& canvas, std::uint32_t start, std::uint32_t end, double top, double height,
                          double right) const
{
    if (start > end)
        return;
    const int x1 = XOfTime(start);
    const int x2 = XOfTime(end);
    if (x1 > right || x2 < m_nPlotLeft)
        return;
    // A stay shorter than a column still shows as one.
    canvas.DrawRectangle(std::max(x1, m_nPlotLeft), top, std::max(x2, std::max(x1, m_nPlotLeft) + 1),
                         top + height);
}

void CSpeedChart::DrawActivityBand(Canvas& canvas, const tSpeedChartInput& in, double top, double width,
                                   int n)
{
    FillRect(canvas, 0, top, width, top + 25, kBand);
    Line(canvas, 0, top, width, top, kBlack);
    Line(canvas, 0, top + 24, width, top + 24, kBlack);
    canvas.SetTextColour(kBlack);
    Text(canvas, in.m_strActivity, {5, top, double(m_nPlotLeft + 10), top + 25}, Align::Left);
    if (n <= 0 || m_dScaleX <= 0)
        return;
    CTestRecord& test = *in.m_pTest;
    CTestTrack& track = test.m_Track;
    const CProtocol* protocol = ProtocolOf(in);
    // Must be set before IsImmobileAt is asked below, because the delay belongs to the protocol
    // and not to the track. It is written into the test's track and stays there after drawing.
    track.m_nMinImmobileMs = protocol ? static_cast<int>(protocol->GetInactivityDelayMs()) : 0;
    const platform::Colour colour = platform::Colour(in.m_pOptions->m_nActivityColor);
    const auto draw = [&](std::uint32_t start, std::uint32_t end)
    {
        int x = XOfTime(start);
        const int w = std::max(1, static_cast<int>(double(end - start) * m_dScaleX));
        if (x > width || x + w < m_nPlotLeft)
            return;
        const int right = x + w;
        x = std::max(x, m_nPlotLeft);
        FillRect(canvas, x, top + 6, std::max(right, x + 1), top + 18, colour);
    };
    bool running = false;
    std::uint32_t start = 0;
    // Each sample is judged together with the one before it, so the loop starts at 1 and both the
    // start and the end of a period use the earlier sample's time. If sample 5 is the first mobile
    // one and sample 9 the next immobile one, the bar runs from sample 4 to sample 8.
    for (int i = 1; i < n; ++i)
    {
        const bool immobile = track.IsImmobileAt(i);
        const std::uint32_t previous = Ms(*track.GetPointAt(i - 1));
        if (!immobile && !running)
        {
            running = true;
            // A period that is already running at the second sample is taken back to the start of
            // the test.
            start = i == 1 ? TrackMs(test.GetStartTime()) : previous;
        }
        else if (immobile && running)
        {
            running = false;
            draw(start, previous);
        }
    }
    // The last period runs to the last sample.
    if (running)
        draw(start, Ms(*track.GetPointAt(n - 1)));
}

// Lays the chart out from both ends: time strip and labels from the top, then behaviours, zones
// and activity stacked up from the bottom, with the speed curve in what remains. Painting order
// matters too: ground, analysed range and detection gaps come first because they cover the full
// height, and rows, curves and grid go over them.
void CSpeedChart::Draw(Canvas& canvas, int W, int H, const tSpeedChartInput& in)
{
    m_nWidth = W;
    FillRect(canvas, 0, 0, W, H, kWhite);
    if (!in.m_pTest || !in.m_pOptions || W <= 0 || H <= 0)
        return;
    CTestRecord& test = *in.m_pTest;
    const tDisplayOptions& o = *in.m_pOptions;
    canvas.SetFont(in.m_Font);
    const platform::SizeD label = canvas.GetTextExtent(in.m_strTimeLabel);
    const double ch = label.height;
    m_nDurationMs = in.m_nDurationMs;
    double top = ch + 10;
    const std::vector<CDrawObj*> zones = ListedZones(in);
    double widest = label.width;
    for (const CDrawObj* zone : zones)
        widest = std::max(widest, canvas.GetTextExtent(zone->m_Name).width);
    if (o.m_bShowActivity)
        widest = std::max(widest, canvas.GetTextExtent(in.m_strActivity).width);
    // This must be known before the time scale is computed, since the plot's width and every
    // column depend on it.
    m_nPlotLeft = 10 + static_cast<int>(std::ceil(widest));
    const std::vector<const CBehavior*> behaviors = ChartBehaviors(in);
    const int rows = static_cast<int>(zones.size() + behaviors.size());
    const bool curves = CurveOption(&o);
    // What is left after the fixed parts is shared among the rows. With H 400, a top of 24,
    // activity and curves, 212 pixels remain; five rows would get 42 each but are held to 20 so
    // that the curve gains the rest. The floor of 10 keeps rows readable even when the canvas is
    // too low for them.
    int available = H - static_cast<int>(top) - (o.m_bShowActivity ? 64 : 39) - (curves ? 100 : 0);
    if (rows > 0)
        m_nRowHeight = available / rows;
    if (curves)
        m_nRowHeight = std::min(m_nRowHeight, 20);
    m_nRowHeight = std::max(m_nRowHeight, 10);
    ComputeTimeScale(W - m_nPlotLeft, W, in);
    SyncCursorToEngine(in, W, m_bDragging);
    const double strip = in.m_bAnalysing ? 0 : kStripHeight;
    FillRect(canvas, m_nPlotLeft, top + strip, W, H, kGround);
    const int n = CountCurveSamples(test);
    if (test.IsAnalysed() || in.m_bAnalysing)
    {
        const std::uint32_t s = TrackMs(test.GetStartTime());
        std::uint32_t e = 0;
        if (test.IsAnalysed())
        {
            const tInfosAnalyse& a = test.m_InfosAnalyse;
            // The recorded analysis limits give the length when they are present and in order;
            // otherwise the track's own duration is used. While the analysis is still running, the
            // white range grows with the last sample.
            if (a.m_first[0] >= 0 && TrackMs(a.m_last[1]) > TrackMs(a.m_first[1]))
                e = s + (TrackMs(a.m_last[1]) - TrackMs(a.m_first[1]));
            else
                e = s + TrackMs(test.m_Track.GetDuration(false));
        }
        else if (test.m_Track.GetPointCount() > 0)
            e = Ms(*test.m_Track.GetPointAt(test.m_Track.GetPointCount() - 1));
        if (e != 0 && e > s && m_dScaleX > 0)
        {
            const int x1 = std::max(m_nPlotLeft, XOfTime(s));
            const int x2 = std::min(W, XOfTime(e));
            FillRect(canvas, x1, top + strip, x2, H, kWhite);
        }
    }
    if (o.m_bShowDetection)
    {
        UpdateDetectionGaps(in);
        canvas.SetPen(platform::Colour(o.m_nDetectionColor), 1, platform::PS_NULL);
        canvas.SetSolidBrush(platform::Colour(o.m_nDetectionColor));
        if (m_dScaleX > 0)
            for (const tSegmentInZone& gap : m_Gaps)
                DrawBar(canvas, gap.m_Start, gap.m_End, top + strip, H - top - strip, W);
    }
    double bottom = H;
    canvas.SetTextColour(kBlack);
    m_InProgress.clear();
    if (!behaviors.empty())
    {
        const double rowsTop = bottom - double(m_nRowHeight) * double(behaviors.size());
        for (std::size_t i = 0; i < behaviors.size(); ++i)
        {
            const double rowTop = rowsTop + double(i) * m_nRowHeight;
            const CBehavior& b = *behaviors[i];
            canvas.SetTextColour(kBlack);
            Text(canvas, b.m_Name, {5, rowTop, double(m_nPlotLeft), rowTop + m_nRowHeight}, Align::Left);
            const CListRecBehavior* list = FindRecBehavior(test.m_RecBehaviors, b.m_Id);
            if (!list || m_dScaleX <= 0)
                continue;
            // Each entry keeps a bare pointer to the test's list plus the row's place, which
            // DrawBlinking uses between draws. The list must therefore stay alive until the next
            // Draw refills these rows.
            m_InProgress.push_back({list, rowTop + 2, double(m_nRowHeight - 4), platform::Colour(b.m_Color)});
            canvas.SetPen(platform::Colour(b.m_Color), 1, platform::PS_NULL);
            canvas.SetSolidBrush(platform::Colour(b.m_Color));
            for (const tRecBehavior& occurrence : list->GetOccurrences())
                DrawBar(canvas, occurrence.m_Start, occurrence.m_End, rowTop + 2, m_nRowHeight - 4, W);
        }
        bottom = rowsTop;
    }
    if (o.m_bShowZonesCurve)
    {
        UpdateZoneSegments(in, zones);
        const double rowsTop = bottom - double(m_nRowHeight) * double(zones.size());
        for (std::size_t i = 0; i < zones.size(); ++i)
        {
            const double rowTop = rowsTop + double(i) * m_nRowHeight;
            const CDrawObj& zone = *zones[i];
            canvas.SetTextColour(kBlack);
            Text(canvas, zone.m_Name, {5, rowTop, double(m_nPlotLeft), rowTop + m_nRowHeight}, Align::Left);
            const auto it = std::find_if(m_Zones.begin(), m_Zones.end(),
                                         [&zone](const tInZone& z) { return z.m_Id == zone.GetId(); });
            if (it == m_Zones.end() || m_dScaleX <= 0)
                continue;
            const platform::Colour colour = ZoneRowColour(zone, in.m_pTest);
            canvas.SetPen(colour, 1, platform::PS_NULL);
            canvas.SetSolidBrush(colour);
            for (const tSegmentInZone& stay : it->m_Stays)
                DrawBar(canvas, stay.m_Start, stay.m_End, rowTop + 2, m_nRowHeight - 4, W);
        }
        bottom = rowsTop;
    }
    top += strip;
    if (o.m_bShowActivity)
    {
        DrawActivityBand(canvas, in, bottom - 25, W, n);
        bottom -= 25;
    }
    const RectD area{double(m_nPlotLeft), top + 10, double(W), bottom - 10};
    m_nCurveHeight = static_cast<int>(area.bottom - area.top);
    if (curves && area.bottom > area.top)
    {
        ComputeSpeedCurve(in, area, n);
        DrawSpeedCurves(canvas, in, area, ch);
        m_nCurveBottom = static_cast<int>(area.bottom);
        if (m_nSpeedZoom != 0)
            DrawSpeedStrip(canvas, area);
        else
            m_Rects[0] = m_Rects[1] = m_Rects[4] = {};
    }
    else
    {
        // With no curve shown, the bottom is -1 and the speed rectangles are emptied, so that
        // neither a stale position nor a stale button survives from an earlier draw.
        m_nCurveBottom = -1;
        m_nPointCount = 0;
        m_Rects[0] = m_Rects[1] = m_Rects[4] = {};
    }
    DrawTimeAxis(canvas, in, m_nPlotLeft, W, top, H, ch);
    Line(canvas, m_nPlotLeft, 0, m_nPlotLeft, H, kBlack);
    if (!in.m_bAnalysing)
        DrawTimeStrip(canvas, m_nPlotLeft, W);
    else
        m_Rects[2] = m_Rects[3] = m_Rects[5] = {};
}

// Paints the behaviours still in progress, from their pending start to the cursor, over the
// picture left by Draw. The colour alternates with white every 500 ms: tick 1200 falls in an "on"
// half and tick 1700 in an "off" one. The result is true only if some bar was within the visible
// columns.
bool CSpeedChart::DrawBlinking(Canvas& canvas, int width, std::uint64_t tickMs) const
{
    bool drawn = false;
    const bool on = (tickMs / 500) % 2 == 0;
    for (const tBehaviorRow& row : m_InProgress)
    {
        const std::optional<std::uint32_t> start = row.m_pList->GetPendingStart();
        if (!start || *start >= m_nCursorMs)
            continue;
        const platform::Colour colour = on ? row.m_Colour : kWhite;
        canvas.SetPen(colour, 1, platform::PS_NULL);
        canvas.SetSolidBrush(colour);
        const int x1 = XOfTime(*start);
        const int x2 = XOfTime(m_nCursorMs);
        if (x1 > width || x2 < m_nPlotLeft)
            continue;
        DrawBar(canvas, *start, m_nCursorMs, row.m_dTop, row.m_dHeight, width);
        drawn = true;
    }
    return drawn;
}

bool CSpeedChart::TimeZoomIn(int width, bool analysing)
{
    if (analysing || m_dScaleX >= 1)
        return false;
    const int half = (width - m_nPlotLeft) / 2;
    // Doubling the distance from the start of the recording to the middle of the plot keeps the
    // same time in the middle. With half at 300 and a scroll of 100, (100 + 300) * 2 - 300 = 500.
    // The scale itself changes only at the next Draw.
    m_nTimePos = static_cast<int>((m_nTimePos + half) * 2.0 - half);
    ++m_nTimeZoom;
    return true;
}

bool CSpeedChart::TimeZoomOut(int width, bool analysing)
{
    if (analysing || m_nTimeZoom <= 0)
        return false;
    const int half = (width - m_nPlotLeft) / 2;
    // The reverse of zooming in. Near the start this can go negative, as 0 becomes -150 with half
    // at 300; ComputeTimeScale brings it back into range at the next Draw.
    m_nTimePos = static_cast<int>((m_nTimePos + half) / 2.0 - half);
    --m_nTimeZoom;
    return true;
}

bool CSpeedChart::TimeFullScreen(bool analysing)
{
    if (analysing)
        return false;
    // The scroll is not touched here, because ComputeTimeScale sets it to 0 whenever the zoom is
    // 0.
    m_nTimeZoom = 0;
    return true;
}

bool CSpeedChart::SetSpeedZoomIndex(int index)
{
    if (index < 0 || index > 11 || index == m_nSpeedZoom)
        return false;
    const double before = kSpeedZooms[std::size_t(m_nSpeedZoom)];
    const double after = kSpeedZooms[std::size_t(index)];
    // The scroll is in pixels and has to follow the new scale so that the same speeds stay in
    // view: going from a zoom value of 10 to 20 turns a scroll of 80 into 40. Index 0 fits the
    // whole range and has no scroll to convert.
    if (m_nSpeedZoom != 0 && index != 0)
        m_nSpeedPos = static_cast<int>(m_nSpeedPos * before / after);
    m_nSpeedZoom = index;
    return true;
}

bool CSpeedChart::ChangeSpeedZoom(int step)
{
    // Stepping never reaches index 0, the fitted view: from 0, either direction leads to 1. At the
    // ends the clamped index equals the current one, so the result is false and no redraw is asked
    // for.
    return SetSpeedZoomIndex(std::clamp(m_nSpeedZoom + step, 1, 11));
}

// Slots 0 and 1 hold the speed buttons, 2 and 3 the time buttons, 4 the speed track and 5 the time
// track, as last set by Draw. Buttons are tested before tracks, and an emptied slot never matches.
CSpeedChart::eHit CSpeedChart::HitTest(int x, int y) const
{
    const auto inside = [x, y](const RectD& r)
    { return r.right > r.left && x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (inside(m_Rects[2]))
        return kHitTimeMinus;
    if (inside(m_Rects[3]))
        return kHitTimePlus;
    if (inside(m_Rects[0]))
        return kHitSpeedMinus;
    if (inside(m_Rects[1]))
        return kHitSpeedPlus;
    if (inside(m_Rects[5]))
        return kHitTimeTrack;
    if (inside(m_Rects[4]))
        return kHitSpeedTrack;
    return kHitNone;
}

void CSpeedChart::BeginDrag(int x, int y, int mode)
{
    m_nStartX = x;
    m_nStartY = y;
    m_nStartTimePos = m_nTimePos;
    m_nStartSpeedPos = m_nSpeedPos;
    m_nDragMode = mode;
    m_bDragging = true;
    m_bMoved = false;
}

bool CSpeedChart::DragTo(int x, int y, int width)
{
    if (!m_bDragging)
        return false;
    // Movement of a single pixel does not count as a drag, so a slightly unsteady click stays a
    // click. Once the limit is passed, m_bMoved keeps later small moves from being ignored.
    if (!m_bMoved && std::abs(x - m_nStartX) <= 1 && std::abs(y - m_nStartY) <= 1)
        return false;
    m_bMoved = true;
    const auto clampTime = [&]
    {
        if (m_nTimePos < 0)
        {
            m_nTimePos = 0;
            // Moving the anchor to the mouse at a limit makes the view respond as soon as the
            // mouse turns back. Without it the user would first have to undo the whole distance
            // dragged past the end.
            m_nStartX = x;
            m_nStartTimePos = 0;
        }
        else if (m_nPlotLeft - m_nTimePos + m_dScaleX * m_nDurationMs < width)
        {
            m_nTimePos = std::max(0, static_cast<int>(m_nPlotLeft + m_nDurationMs * m_dScaleX - width));
            m_nStartX = x + 1;
            m_nStartTimePos = m_nTimePos;
        }
    };
    const auto clampSpeed = [&]
    {
        const int most = std::max(0, static_cast<int>((m_dLargest - m_dAxisMax) * m_dScaleY));
        if (m_nSpeedPos < 0)
        {
            m_nSpeedPos = 0;
            m_nStartY = y;
            m_nStartSpeedPos = 0;
        }
        else if (m_nSpeedPos > most)
        {
            m_nSpeedPos = most;
            m_nStartY = y + 1;
            m_nStartSpeedPos = most;
        }
    };
    if (m_nDragMode == 0)
    {
        if (x != m_nStartX && m_dZoomFactor > 0)
        {
            // A pixel on the strip stands for more than one in the plot: at a share of 0.25,
            // moving the thumb by 10 scrolls by 40.
            m_nTimePos = static_cast<int>((x - m_nStartX) / m_dZoomFactor + m_nStartTimePos);
            clampTime();
        }
    }
    else if (m_nDragMode == 1)
    {
        if (m_dAxisMax > 0)
        {
            // The mouse's y grows downwards, so the difference is reversed: dragging the thumb up
            // raises the scroll. With a largest speed of 100 and an axis of 50, 10 pixels of thumb
            // scroll by 20.
            m_nSpeedPos = static_cast<int>((m_nStartY - y) * (m_dLargest / m_dAxisMax) + m_nStartSpeedPos);
            clampSpeed();
        }
    }
    else
    {
        // The content follows the mouse.
        m_nTimePos = m_nStartX - x + m_nStartTimePos;
        clampTime();
        m_nSpeedPos = y - m_nStartY + m_nStartSpeedPos;
        clampSpeed();
    }
    return true;
}

bool CSpeedChart::TimeOfClick(int x, int y, std::uint32_t& ms) const
{
    if (y < kStripHeight || m_dScaleX <= 0)
        return false;
    // The inverse of XOfTime: 100 pixels into the plot with a scroll of 300 and a scale of 0.04
    // gives 400 / 0.04 = 10000 ms. Results below 1 ms are refused, and ms is written only on
    // success.
    const int t = static_cast<int>((x - m_nPlotLeft + m_nTimePos) / m_dScaleX);
    if (t < 1)
        return false;
    ms = static_cast<std::uint32_t>(t);
    return true;
}

std::array<int, 4> CSpeedChart::GetViewSettings() const
{
    // The speed zoom is handed out as its table value and not as its index, and SetViewSettings
    // searches for that value again.
    return {kSpeedZooms[std::size_t(m_nSpeedZoom)], m_nSpeedPos, m_nTimeZoom, m_nTimePos};
}

void CSpeedChart::SetViewSettings(const std::array<int, 4>& values)
{
    // A value not found in the table leaves the fitted view, index 0. Only negative numbers are
    // corrected below; upper limits depend on the canvas size and the data, so they are applied at
    // the next Draw.
    m_nSpeedZoom = 0;
    for (std::size_t i = 0; i < kSpeedZooms.size(); ++i)
        if (kSpeedZooms[i] == values[0])
            m_nSpeedZoom = static_cast<int>(i);
    m_nSpeedPos = std::max(0, values[1]);
    m_nTimeZoom = std::max(0, values[2]);
    m_nTimePos = std::max(0, values[3]);
}
