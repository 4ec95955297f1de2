/*
 * Turns a test's track into pictures: a grey heat map and a path drawing for storage, and a
 * coloured heat map for display. The arena's bounds, clamped to the frame, give the picture
 * rectangle; samples are placed relative to its corner, and what lies outside the arena is painted
 * white after the drawing. The stored pictures let the definition's events choose the samples that
 * count and are brought to a bounded storage size, while the display picture uses the whole track.
 * The event gate keeps state, so a picture needs a fresh gate fed with samples in track order.
 */
#include "results/ResultImage.h"

#include "experiment/TestRecord.h"
#include "platform/MatCanvas.h"
#include "protocol/ResultProperties.h"
#include "results/ColorScheme.h"
#include "results/HeatMap.h"
#include "results/ResultCompute.h"
#include "zones/AdjustArena.h"
#include "zones/DrawObj.h"
#include "zones/LstZones.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// The display enlargement stops where a picture side would pass this.
constexpr int kMaxDisplaySide = 4096;

// The arena's bounds as the test sees it: turned with the adjustment, about the adjustment's
// centre when it has a rectangle, else about the arena's own.
CRect ArenaBounds(const CDrawObj& arena, const CAdjustArena* adjust)
{
    if (adjust && adjust->GetAngle() != 0)
    {
        // The pivot must be chosen as in OutsideMask; otherwise the turned bounds and the turned
        // mask would not line up.
        const CPoint centre =
            adjust->GetCurrentRect().IsRectEmpty() ? arena.GetCenter() : adjust->GetCenter();
        return arena.GetRotatedBounds(adjust->GetAngle(), centre);
    }
    CRect r;
    arena.GetPosition(r);
    return r;
}

// Normalised, negative sides to 0, and inside the frame when its size is known.
CRect ClampRect(CRect r, cv::Size frame)
{
    // Clamping needs ordered sides, so this comes first. A rectangle beyond the frame ends up
    // reversed: 700..800 in a frame 640 wide becomes 700..640, which is why callers test for an
    // empty rectangle afterwards.
    r.NormalizeRect();
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    if (frame.width > 0 && frame.height > 0)
    {
        r.right = std::min(r.right, frame.width);
        r.bottom = std::min(r.bottom, frame.height);
    }
    return r;
}

// Scale factor from the picture to its storage size.
void StorageScale(int width, int height, cv::Size& size, float& factor)
{
    size = {width, height};
    factor = 1.0f;
    // An empty picture would divide by zero below, so it keeps its size and a factor of 1.
    if (width <= 0 || height <= 0)
        return;
    const int smaller = std::min(width, height);
    // The smaller side goes to 200, by enlarging as well as by shrinking: 1280 x 720 gets f =
    // 0.278 and becomes 355 x 200. The target side is set outright because truncating the float
    // product could lose a pixel.
    if (smaller != 200)
    {
        const float f = 200.0f / static_cast<float>(smaller);
        factor *= f;
        if (width == smaller)
        {
            size.width = 200;
            size.height = static_cast<int>(static_cast<float>(height) * f);
        }
        else
        {
            size.height = 200;
            size.width = static_cast<int>(static_cast<float>(width) * f);
        }
    }
    const int larger = std::max(size.width, size.height);
    // The second limit wins over the first: 1000 x 200 skips the step above, then gets f = 0.4 and
    // becomes 400 x 80. The factor gathers both steps, so it still maps source pixels to stored
    // ones.
    if (larger > 400)
    {
        const float f = 400.0f / static_cast<float>(larger);
        factor *= f;
        if (size.width == larger)
        {
            size.height = static_cast<int>(static_cast<float>(size.height) * f);
            size.width = 400;
        }
        else
        {
            size.width = static_cast<int>(static_cast<float>(size.width) * f);
            size.height = 400;
        }
    }
    // A sliver can truncate to nothing: 10 x 8000 becomes 200 x 160000, then 0 x 400. OpenCV
    // cannot resize to an empty size.
    size.width = std::max(size.width, 1);
    size.height = std::max(size.height, 1);
}

// 255 outside the arena, 0 inside, over the picture rectangle, at size when given (nearest cell).
// Empty without a mask to draw.
cv::Mat OutsideMask(const CDrawObj& arena, const CAdjustArena* adjust, const CRect& rect, cv::Size frame,
                    cv::Size size = {})
{
    // The mask covers the frame and the rectangle, so the cut-out below fits even when the frame
    // size is unknown (0 x 0).
    const int w = std::max(frame.width, rect.right);
    const int h = std::max(frame.height, rect.bottom);
    // The product is taken in 64 bits, so large sides cannot overflow before the comparison.
    if (w <= 0 || h <= 0 || static_cast<std::uint64_t>(w) * h > kHeatmapMaxCells)
        return {};
    cv::Mat mask(h, w, CV_8UC1, cv::Scalar(0));
    const double angle = adjust ? adjust->GetAngle() : 0.0;
    const CPoint centre =
        adjust && !adjust->GetCurrentRect().IsRectEmpty() ? adjust->GetCenter() : arena.GetCenter();
    arena.DrawMask(mask, angle, centre, true);
    const cv::Mat inside = mask(cv::Rect(rect.left, rect.top, rect.Width(), rect.Height()));
    // The copy keeps only the cut-out; a plain view would hold the mask of the whole frame in
    // memory.
    if (size.empty() || size == inside.size())
        return inside.clone();
    cv::Mat scaled;
    // Nearest cell keeps the mask at its two values; blended edge values would count as outside,
    // since setTo takes any non-zero mask value.
    cv::resize(inside, scaled, size, 0, 0, cv::INTER_NEAREST);
    return scaled;
}

// The automatic radius is half the side of a square with the mean body area: a mean of 400 pixels
// gives 20 * 0.5 + 0.5, so 10. A setting of 20 on a 640 x 480 picture gives 480 / 20 = 24.
int StampRadius(const CTestTrack& track, int setting, int width, int height)
{
    const int smaller = std::min(width, height);
    if (setting <= 0)
    {
        const int n = track.GetPointCount();
        if (n <= 0)
            return 0;
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const tMyPoint* p = track.GetPointAt(i);
            // Fewer than three points enclose no area. Such samples still count in n and so lower
            // the mean.
            if (p->Contour.size() >= 3)
                sum += cv::contourArea(p->Contour);
        }
        return static_cast<int>(std::sqrt(sum / n) * 0.5 + 0.5);
    }
    if (setting >= 10 && setting <= 50)
        return smaller / setting;
    return smaller / 20;
}

// The samples a period of events lets through: every one without events.
class CEventGate
{
public:
    CEventGate(CTestRecord& test, CResultProperties& definition)
        : m_Test(test), m_Def(definition), m_Active(definition.m_PeriodMode == 1)
    {
        if (!m_Active)
            return;
        // Only the start event is restarted here; the end event waits until the start event has
        // fired. Both belong to the definition, so their run state outlives the gate.
        m_Def.m_StartEvent.InitForTest(&test.m_Protocol);
        m_Def.m_StartEvent.Restart(0);
        m_Def.m_EndEvent.InitForTest(&test.m_Protocol);
        m_Start = TrackMs(test.GetStartTime());
    }

    // False once the end event fired: nothing after it counts.
    bool Counts(const tMyPoint& sample, bool& stop)
    {
        stop = false;
        if (!m_Active)
            return true;
        const std::uint32_t t = TrackMs(sample.MilliSec) - m_Start;
        if (!m_Started)
        {
            // The sample that fires the start event counts itself, and the end event is not asked
            // about it.
            if (!m_Def.m_StartEvent.Evaluate(sample, t, &m_Test.m_Protocol, &m_Test.m_EffectiveAdjust,
                                             &m_Test, false))
                return false;
            m_Started = true;
            // The end event starts from the moment the start event fired, on the same clock that
            // counts from the test's start.
            m_Def.m_EndEvent.Restart(t);
            return true;
        }
        if (m_Def.m_EndEvent.Evaluate(sample, t, &m_Test.m_Protocol, &m_Test.m_EffectiveAdjust, &m_Test,
                                      false))
        {
            stop = true;
            return false;
        }
        return true;
    }

private:
    CTestRecord& m_Test;
    CResultProperties& m_Def;
    bool m_Active;
    bool m_Started = false;
    std::uint32_t m_Start = 0;
};

// The grid's size for the rectangle at that scale (1: a cell a pixel).
cv::Size ScaledGridSize(const CRect& rect, double scale)
{
    // Rounding up gives the last pixels a cell: 1001 pixels at 0.25 need 251 cells, as pixel 1000
    // falls in cell 250. The minimum of 1 keeps the grid from being empty.
    if (scale >= 1.0)
        return {rect.Width(), rect.Height()};
    return {std::max(1, static_cast<int>(std::ceil(rect.Width() * scale))),
            std::max(1, static_cast<int>(std::ceil(rect.Height() * scale)))};
}

// Grid of the time spent about each pixel of the rectangle; null when it cannot be made. Below a
// scale of 1 a cell covers 1 / scale pixels a side, and the stamp shrinks with it.
std::unique_ptr<tHeatmap> AccumulateHeatmap(const CTestTrack& track, const CRect& rect, int stampSetting,
                                            CEventGate* gate, double scale = 1.0)
{
    const bool scaled = scale < 1.0;
    const cv::Size size = ScaledGridSize(rect, scale);
    auto grid =
        HeatmapCreate(static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height));
    if (!grid)
        return nullptr;
    int r = StampRadius(track, stampSetting, rect.Width(), rect.Height());
    if (scaled)
        r = static_cast<int>(std::lround(r * scale));
    const auto stamp = HeatmapStampCreate(static_cast<std::uint32_t>(std::max(r, 0)));
    if (!stamp)
        return nullptr;
    const int n = track.GetPointCount();
    // A sample's time lasts until the next one, so the last sample has none and is left out. A
    // track of one sample gives a grid without any time.
    for (int i = 0; i + 1 < n; ++i)
    {
        const tMyPoint& p = *track.GetPointAt(i);
        if (gate)
        {
            // The gate is asked before the position is checked, because undetected samples must
            // also reach the events.
            bool stop = false;
            const bool counts = gate->Counts(p, stop);
            if (stop)
                break;
            if (!counts)
                continue;
        }
        // The whole interval goes to the position at its start, in seconds: samples 40 ms apart
        // add a weight of 0.04.
        const float weight =
            static_cast<float>(TrackMs(track.GetPointAt(i + 1)->MilliSec) - TrackMs(p.MilliSec)) / 1000.0f;
        if (p.ImgX < 0 || p.ImgY < 0)
            continue;
        std::int64_t dx = static_cast<std::int64_t>(p.ImgX) - rect.left;
        std::int64_t dy = static_cast<std::int64_t>(p.ImgY) - rect.top;
        if (scaled)
        {
            // Rounding down matters left of and above the rectangle: an offset of -1 at 0.25 gives
            // -0.25, which truncation would put in cell 0 and floor puts at -1.
            dx = static_cast<std::int64_t>(std::floor(static_cast<double>(dx) * scale));
            dy = static_cast<std::int64_t>(std::floor(static_cast<double>(dy) * scale));
        }
        // A negative offset becomes a huge unsigned number, -1 turning into 4294967295, so it lies
        // past the far edge and cannot be mistaken for a cell.
        const auto x = static_cast<std::uint32_t>(dx);
        const auto y = static_cast<std::uint32_t>(dy);
        HeatmapAddWeightedStamp(*grid, x, y, weight, *stamp);
    }
    return grid;
}

// The grid through a colour table as a BGR picture, blurred when asked.
cv::Mat RenderHeatmap(const tHeatmap& grid, const tColorTable& table, int blur)
{
    // The renderer writes one 32-bit value a cell straight into this buffer, which relies on a
    // newly created Mat having no gaps between its rows.
    cv::Mat rgba(static_cast<int>(grid.m_Height), static_cast<int>(grid.m_Width), CV_8UC4);
    if (!HeatmapRenderSaturated(grid, table.data(), table.size(),
                                reinterpret_cast<std::uint32_t*>(rgba.data)))
        return {};
    cv::Mat bgr;
    cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
    if (blur > 0)
    {
        // The setting divides the smaller side, so a larger one blurs less: 480 / 40 gives a
        // 12-pixel box, and a setting above 480 gives 0 and no blur.
        const int side = std::min(bgr.cols, bgr.rows) / blur;
        if (side >= 1)
            cv::blur(bgr, bgr, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    }
    return bgr;
}

cv::Size FrameOf(const tResultContext& context)
{
    return {context.m_FrameWidth, context.m_FrameHeight};
}

} // namespace

// Gives the sides ComputeTrackImage also draws at, so both stored pictures of one rectangle have
// the same size.
cv::Size GetResultImageStorageSize(int width, int height)
{
    cv::Size size;
    float factor = 1.0f;
    StorageScale(width, height, size, factor);
    return size;
}

// Without an arena the picture is the whole frame. False means an empty rectangle, as with no
// arena and an unknown frame size.
bool GetResultPictureRect(const CTestRecord& test, const tResultContext& context, CRect& rect)
{
    const CDrawObj* arena = test.m_Protocol.m_Zones.FindArenaObject();
    if (arena)
        rect = ArenaBounds(*arena, &test.m_EffectiveAdjust);
    else
        rect = CRect{0, 0, context.m_FrameWidth, context.m_FrameHeight};
    rect = ClampRect(rect, FrameOf(context));
    return !rect.IsRectEmpty();
}

bool ComputeHeatmapImage(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                         cv::Mat& picture, int& maximumMs)
{
    picture.release();
    maximumMs = 0;
    const CTestTrack& track = test.m_Track;
    if (track.GetPointCount() < 1)
        return false;
    CEventGate gate(test, definition);
    CRect rect;
    if (!GetResultPictureRect(test, context, rect))
        return false;
    const auto grid = AccumulateHeatmap(track, rect, context.m_HeatmapStamp, &gate);
    if (!grid)
        return false;
    // Seconds to rounded milliseconds, 2.5 becoming 2500. The cap is the largest int, since
    // converting a larger double would be undefined.
    maximumMs = static_cast<int>(std::min(static_cast<double>(grid->m_Max) * 1000.0 + 0.5, 2147483647.0));
    cv::Mat bgr = RenderHeatmap(*grid, GetGreyRamp(), context.m_HeatmapBlur);
    if (bgr.empty())
        return false;
    if (const CDrawObj* arena = test.m_Protocol.m_Zones.FindArenaObject())
    {
        // Painted after the blur, so the white does not smear into the arena, and before the
        // shrinking, which picks nearest pixels and so mixes no white into the edge.
        const cv::Mat outside = OutsideMask(*arena, &test.m_EffectiveAdjust, rect, FrameOf(context));
        if (!outside.empty())
            bgr.setTo(cv::Scalar(255, 255, 255), outside);
    }
    cv::Mat scaled;
    cv::resize(bgr, scaled, GetResultImageStorageSize(rect.Width(), rect.Height()), 0, 0, cv::INTER_NEAREST);
    cv::cvtColor(scaled, picture, cv::COLOR_BGR2GRAY);
    return true;
}

bool ComputeTrackImage(CTestRecord& test, CResultProperties& definition, const tResultContext& context,
                       bool head, cv::Mat& picture)
{
    picture.release();
    const CTestTrack& track = test.m_Track;
    const int n = track.GetPointCount();
    if (n < 1)
        return false;
    CRect rect;
    if (!GetResultPictureRect(test, context, rect))
        return false;
    CEventGate gate(test, definition);
    cv::Size size;
    float factor = 1.0f;
    StorageScale(rect.Width(), rect.Height(), size, factor);
    cv::Mat image(size, CV_8UC1, cv::Scalar(100));

    const auto map = [&](int x, int y)
    {
        // Adding a half rounds to the nearest pixel: x = 370 with the left side at 100 and a
        // factor of 0.5 gives 135.
        return cv::Point(static_cast<int>((x - rect.left) * factor + 0.5f),
                         static_cast<int>((y - rect.top) * factor + 0.5f));
    };
    // Steps drawn one after the other go as one polyline: the same segments and end caps as a line
    // each, at a fraction of the cost, and a point that repeats the one before adds no pixel.
    std::vector<cv::Point> run;
    const auto drawRun = [&]
    {
        // Only steps of no length: the dot a line of no length makes.
        if (run.size() == 1)
            run.push_back(run.front());
        if (run.size() >= 2)
            cv::polylines(image, run, false, cv::Scalar(0), 2, cv::LINE_8);
        run.clear();
    };
    bool havePrevious = false;
    cv::Point previous;
    for (int i = 0; i < n; ++i)
    {
        const tMyPoint& p = *track.GetPointAt(i);
        bool stop = false;
        const bool counts = gate.Counts(p, stop);
        const int x = head ? p.HeadX : p.ImgX;
        const int y = head ? p.HeadY : p.ImgY;
        // An undetected sample leaves the run and the previous position alone, so the path crosses
        // the gap in a straight line.
        if (x < 0 || y < 0)
            continue;
        const cv::Point current = map(x, y);
        if (havePrevious && counts)
        {
            // A run opens at the position before the first counted sample, so the step into the
            // period is drawn too.
            if (run.empty())
                run.push_back(previous);
            if (current != run.back())
                run.push_back(current);
        }
        else
            drawRun();
        // The position moves on for samples that do not count as well; otherwise the first line of
        // a period would start from a stale place.
        previous = current;
        havePrevious = true;
        if (stop)
            break;
    }
    drawRun();

    if (const CDrawObj* arena = test.m_Protocol.m_Zones.FindArenaObject())
    {
        const cv::Mat outside = OutsideMask(*arena, &test.m_EffectiveAdjust, rect, FrameOf(context));
        if (!outside.empty())
        {
            cv::Mat resized;
            // Any blended value counts as outside here, so edge pixels only partly in the arena
            // turn white, covering the path there.
            cv::resize(outside, resized, size, 0, 0, cv::INTER_LINEAR);
            image.setTo(cv::Scalar(255), resized != 0);
        }
    }
    picture = image;
    return true;
}

// The rectangle goes both ways: without an arena it names the area to map, and on success it
// returns the enlarged picture size at 0, 0, legend strip not included.
bool BuildTestHeatmapImage(const CTestTrack& track, const CDrawObj* arena, CRect& rect,
                           const CAdjustArena* adjust, cv::Size frameSize, cv::Mat& picture,
                           double& maximumSeconds, int scheme, int stampSetting, int blurSetting, bool legend,
                           bool secondsOnly, int maxSide)
{
    maximumSeconds = 0.0;
    if (track.GetPointCount() < 1)
        return false;
    CRect area = arena ? ArenaBounds(*arena, adjust) : rect;
    area = ClampRect(area, frameSize);
    if (arena)
        rect = area;
    if (area.IsRectEmpty())
        return false;
    const int longer = std::max(area.Width(), area.Height());
    // A limit of 0 means full resolution. An area 1600 long with a limit of 800 gets 0.5, so a
    // cell covers 2 x 2 pixels.
    const double scale = maxSide > 0 && longer > maxSide ? static_cast<double>(maxSide) / longer : 1.0;
    const auto grid = AccumulateHeatmap(track, area, stampSetting, nullptr, scale);
    if (!grid)
        return false;
    maximumSeconds = grid->m_Max;
    cv::Mat map = RenderHeatmap(*grid, GetColorScheme(scheme), blurSetting);
    if (map.empty())
        return false;
    if (arena)
    {
        // The mask is brought to the map's size, as the grid may be coarser than the area.
        const cv::Mat outside = OutsideMask(*arena, adjust, area, frameSize, map.size());
        if (!outside.empty())
            map.setTo(cv::Scalar(255, 255, 255), outside);
    }

    const int w = map.cols;
    const int h = map.rows;
    // Whole-number enlargement to at least 700 rows: 300 rows give 700 / 300 + 1 = 3, so 900. The
    // side limit can cut this back: 2000 x 100 asks for 8 but gets 4096 / 2000 = 2.
    int factor = h < 700 ? 700 / h + 1 : 1;
    // A sliver of an arena would otherwise ask for a picture of hundreds of megabytes.
    factor = std::max(1, std::min(factor, kMaxDisplaySide / std::max(w, h)));
    const int W = w * factor;
    const int H = h * factor;
    rect = CRect{0, 0, W, H};
    if (!legend)
    {
        // The map is handed over at grid size, while the rectangle already holds the enlarged
        // size; they differ when the factor is above 1.
        picture = map;
        return true;
    }

    // With H = 960 the bar is 57 high and the margin 19, so the map starts at row 95.
    const int bar = static_cast<int>(H * 0.06);
    const int m = static_cast<int>(H * 0.02);
    const int top = 2 * m + bar;
    picture.create(H + top, W, CV_8UC3);
    picture.setTo(cv::Scalar(255, 255, 255));
    // A view into the picture: its size and type match what is written below, so OpenCV fills it
    // in place instead of allocating a new one.
    cv::Mat place = picture(cv::Rect(0, top, W, H));
    if (factor != 1)
        cv::resize(map, place, cv::Size(W, H), 0, 0, cv::INTER_LINEAR);
    else
        map.copyTo(place);

    // Below 17 rows the bar truncates to 0, leaving no room for a legend.
    if (bar > 0)
    {
        platform::MatCanvas canvas(picture);
        DrawColorSchemeBar(scheme, canvas, platform::PixelRect{0, m, W, m + bar});
        const double scale = cv::getFontScaleFromHeight(cv::FONT_HERSHEY_DUPLEX, std::max(bar / 2, 1), 2);
        int baseline = 0;
        const std::string high = FormatDurationApprox(maximumSeconds, secondsOnly).ToStdString();
        const std::string low = FormatDurationApprox(0.0, secondsOnly).ToStdString();
        const cv::Size highSize = cv::getTextSize(high, cv::FONT_HERSHEY_DUPLEX, scale, 2, &baseline);
        const cv::Size lowSize = cv::getTextSize(low, cv::FONT_HERSHEY_DUPLEX, scale, 2, &baseline);
        // Text is placed by its baseline, so half the text height is added to centre it: margin
        // 19, bar 57 and text 28 give 19 + 42 = 61.
        const int y = m + (bar + highSize.height) / 2;
        const int lowY = m + (bar + lowSize.height) / 2;
        const cv::Scalar white(255, 255, 255);
        // An index out of range is treated as scheme 0, so its low label is black too.
        const int valid = scheme >= 0 && scheme < kColorSchemeCount ? scheme : 0;
        cv::putText(picture, high, cv::Point(W - m - highSize.width, y), cv::FONT_HERSHEY_DUPLEX, scale,
                    white, 2, cv::LINE_8);
        cv::putText(picture, low, cv::Point(m, lowY), cv::FONT_HERSHEY_DUPLEX, scale,
                    valid == 0 ? cv::Scalar(0, 0, 0) : white, 2, cv::LINE_8);
    }
    return true;
}
