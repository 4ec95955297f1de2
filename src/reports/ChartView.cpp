/*
 * Draws result rows as curves, grouped bars or stacked bars, with zoom, scrolling and a text for
 * the value under the mouse. RecalcScales turns the values into pixel heights; Draw lays out the
 * slots and bars and paints those heights. The heights depend on chart type, vertical zoom and
 * size, so RecalcScales must run again after one of these changes: Draw calls it only when no
 * value count is known. The mouse methods work on the rectangles and slots that the last Draw
 * left. The rows must outlive their series.
 */
#include "reports/ChartView.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "core/DisplayUnits.h"
#include "experiment/Experiment.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"
#include "results/UnitLabels.h"

#include "LangIds.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::Canvas;
using platform::Colour;
using platform::MakeColour;
using platform::PixelRect;

namespace
{

constexpr Colour kWhite = MakeColour(255, 255, 255);
constexpr Colour kBlack = MakeColour(0, 0, 0);
constexpr Colour kGridLine = MakeColour(150, 150, 150);
constexpr Colour kStrip = MakeColour(200, 200, 200);
constexpr Colour kThumb = MakeColour(72, 95, 150);
constexpr Colour kBarEdge = MakeColour(100, 100, 100);
// Width of the corner square, the strips and their buttons.
constexpr int kCorner = 18;
// Also the thickness of the strips, which run from pixel 4 to kCorner.
constexpr int kButton = 14;

// The right and bottom edges are outside, so touching rectangles never both claim a point. An
// empty rectangle, such as that of a hidden button, is never hit.
bool Inside(const PixelRect& r, int x, int y)
{
    return !r.IsEmpty() && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// A title wider than its slot would run into its neighbours': it keeps what fits before an
// ellipsis, and is left out when not even its first letter fits.
wxString FitLabel(Canvas& canvas, const wxString& text, double width)
{
    if (canvas.GetTextExtent(text).width <= width)
        return text;
    const wxString ellipsis(wxUniChar(0x2026));
    auto shortened = [&](std::size_t n)
    {
        // "10 - 11 min" reads "10…", not "10 -…".
        wxString head = text.Left(n);
        while (!head.empty() && (head.Last() == ' ' || head.Last() == '-'))
            head.RemoveLast();
        return head + ellipsis;
    };
    // A binary search for the longest head that fits. fits is a length known to fit, or 0, and
    // over one known to be too long; the whole text was measured above. With 11 letters it tries
    // 5, then 2 or 8. A single letter that is too wide skips the loop and gives an empty label.
    std::size_t fits = 0;
    std::size_t over = text.length();
    while (over - fits > 1)
    {
        const std::size_t mid = (fits + over) / 2;
        if (canvas.GetTextExtent(shortened(mid)).width <= width)
            fits = mid;
        else
            over = mid;
    }
    return fits == 0 ? wxString() : shortened(fits);
}

// Blends each channel on its own: t = 0 gives a, t = 1 gives b, and 255 to 0 at 0.5 rounds to 128.
Colour Mix(Colour a, Colour b, double t)
{
    auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return MakeColour(lerp(platform::ColourRed(a), platform::ColourRed(b)),
                      lerp(platform::ColourGreen(a), platform::ColourGreen(b)),
                      lerp(platform::ColourBlue(a), platform::ColourBlue(b)));
}

} // namespace

// Chooses how values are scaled, labelled and printed. Measures 1 and 2 turn durations and
// distances into percentages; they have no effect on the other kinds.
ChartValue GetChartValueKind(const CResultProperties& d)
{
    const bool percent = d.m_Measure == 1 || d.m_Measure == 2;
    switch (GetResultValueKind(d.m_Type))
    {
    case ResultValueKind::Speed:
        return ChartValue::Speed;
    case ResultValueKind::SpeedShares:
        return ChartValue::Percent;
    case ResultValueKind::Duration:
    case ResultValueKind::ActivityDuration:
        return percent ? ChartValue::Percent : IsDurationValue(d) ? ChartValue::Duration : ChartValue::Plain;
    case ResultValueKind::Distance:
        return percent ? ChartValue::Percent : ChartValue::Distance;
    case ResultValueKind::Latency:
        return ChartValue::Duration;
    case ResultValueKind::ZoneSequence:
        return ChartValue::None;
    case ResultValueKind::ZoneDistance:
        return ChartValue::Distance;
    case ResultValueKind::None:
    case ResultValueKind::Count:
    case ResultValueKind::Image:
        return ChartValue::Plain;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is not handled.
    return ChartValue::Plain;
}

// Returns the smallest step of a fixed series with which 5 * zoomY steps cover the range, or 0
// when even the largest is too small. Draw shows no value axis for a step of 0.
double GetChartYStep(ChartValue kind, int timeFormat, int zoomY, double range)
{
    // The range is always 100 here, so the step follows from the zoom alone: 20 gives five lines
    // at zoom 1, and 10 gives ten at zoom 2.
    if (kind == ChartValue::Percent)
        return zoomY == 1 ? 20 : zoomY == 2 ? 10 : zoomY == 4 ? 5 : zoomY == 8 ? 2 : 1;
    const auto format = TimeFormatOf(timeFormat);
    const ClockStyle style = format ? Traits(*format).m_Style : ClockStyle::Seconds;
    const bool clock = style == ClockStyle::Hms || style == ClockStyle::HmsMs;
    if (kind == ChartValue::Duration && clock)
    {
        // Steps that look round on a clock. A range of 200 at zoom 1 takes 60, as 30 * 5 = 150 is
        // too short and 60 * 5 = 300 is enough.
        for (const int s : {1, 10, 30, 60, 120, 300, 600, 1800, 3600, 7200, 21600, 43200, 86400})
            if (static_cast<double>(s) * zoomY * 5 >= range)
                return s;
        return 0;
    }
    // Steps of 1, 2 and 5 times a power of ten, from 0.1 up. A range of 37 at zoom 1 rejects 5,
    // which covers 25, and takes 10, which covers 50.
    const double m = 5.0 * zoomY;
    double p = 1;
    for (int k = 0; k <= 9; ++k, p *= 10)
        for (const double f : {0.1, 0.2, 0.5})
            if (f * p * m >= range)
                return f * p;
    return 0;
}

// Series

void CChartView::AddSerie(CResultTest* row)
{
    if (!row || HasSerie(row))
        return;
    // Keeps the series sorted by m_ChartOrder, the order in which bars stand side by side. A row
    // goes before those of equal order: 3 added to 1, 3, 5 lands at index 1.
    auto at =
        std::find_if(m_Series.begin(), m_Series.end(),
                     [row](const tChartSerie& s) { return s.m_pRow->m_ChartOrder >= row->m_ChartOrder; });
    // The heights stay empty until RecalcScales runs, and Draw passes over a series without
    // heights.
    m_Series.insert(at, tChartSerie{row, {}});
}

// Leaves the scales and the other series' heights as they were; they follow the remaining rows
// only after RecalcScales.
void CChartView::RemoveSerie(const CResultTest* row)
{
    std::erase_if(m_Series, [row](const tChartSerie& s) { return s.m_pRow == row; });
}

void CChartView::RemoveAllSeries()
{
    m_Series.clear();
    // Any count below 1 makes Draw call RecalcScales once series are added again.
    m_nMaxCount = -1;
    m_dYMax = m_dYMin = 0;
}

bool CChartView::HasSerie(const CResultTest* row) const
{
    return std::any_of(m_Series.begin(), m_Series.end(),
                       [row](const tChartSerie& s) { return s.m_pRow == row; });
}

// Scales

void CChartView::MeasureLabels(Canvas& canvas)
{
    // The font must be set first, as the measured sizes are those of the canvas's current font.
    canvas.SetFont(m_Font);
    m_nLabelHeight = static_cast<int>(1.5 * canvas.GetTextExtent("Wpfj012A").height);
    m_nHundredWidth = static_cast<int>(canvas.GetTextExtent("100").width);
    m_nZeroWidth = static_cast<int>(canvas.GetTextExtent("0").width);
}

// Needs a model. The kinds that give an empty text are formatted by the callers themselves.
wxString CChartView::FormatSample(double value) const
{
    const CResultProperties& d = m_pModel->m_Definition;
    switch (m_ValueKind)
    {
    case ChartValue::Speed:
        // The precision is passed as unsigned, where a negative one would turn into a huge number
        // of decimals.
        return CAppSettings::FormatLengthValue(value, d.m_SpeedUnit,
                                               static_cast<unsigned>(std::max(0, d.m_Precision)));
    case ChartValue::Duration:
        return CAppSettings::FormatTime(value, d.m_TimeFormat);
    case ChartValue::Distance:
        return CAppSettings::FormatUnitValue(value, d.m_DistanceUnit,
                                             static_cast<unsigned>(std::max(0, d.m_Precision)));
    case ChartValue::None:
    case ChartValue::Percent:
    case ChartValue::Plain:
        return wxString();
    }
    return wxString();
}

// Depends on m_ValueKind, so RecalcScales sets the kind before it calls this. It also stores the
// label sizes and the number of label lines that Draw uses later.
PixelRect CChartView::GetPlotRect(Canvas& canvas, int width, int height)
{
    MeasureLabels(canvas);
    int left = 0;
    switch (m_ValueKind)
    {
    case ChartValue::Speed:
    case ChartValue::Duration:
    case ChartValue::Distance:
        // A fixed wide sample sets the margin, so the plot does not shift when the values change.
        // The 22 pixels hold the strip, which ends at 18, and the 3 pixels between label and axis.
        if (m_pModel)
            left = static_cast<int>(canvas.GetTextExtent(FormatSample(10000.9990234375)).width) + 22;
        break;
    case ChartValue::Percent:
        left = m_nHundredWidth + 22;
        break;
    case ChartValue::Plain:
        left = 4 * m_nZeroWidth + 22;
        break;
    case ChartValue::None:
        break;
    }
    m_nLabelLines = 1;
    int bottom = m_nLabelHeight;
    // One title of two parts is enough to make room for two lines under all columns. Stacks are
    // labelled by series instead, so they keep a single line.
    if (m_pModel && m_nChartType != kChartStacked &&
        std::any_of(m_pModel->m_Columns.begin(), m_pModel->m_Columns.end(),
                    [](const CResultColumns& c) { return c.m_Title.Contains("\n"); }))
    {
        m_nLabelLines = 2;
        // Just below 1.6, as it always was: a label height of 20 gives 31.
        bottom = static_cast<int>(m_nLabelHeight * 1.5999999999999999);
    }
    return {left, 32, width - 10, height - bottom};
}

void CChartView::RecalcScales(Canvas& canvas, int width, int height)
{
    if (!m_pModel)
        return;
    const CResultProperties& d = m_pModel->m_Definition;
    m_ValueKind = GetChartValueKind(d);
    m_dYMin = 0;
    if (m_Series.empty())
    {
        m_dYMax = m_dYMin = m_dYStep = m_dYScale = 0;
        return;
    }
    // This is the smallest positive double, not the lowest one. Rows of zeros thus leave a maximum
    // above zero, and the scale that the heights are divided by does not become 0.
    m_dYMax = std::numeric_limits<double>::min();
    m_nMaxCount = 0;
    for (const tChartSerie& s : m_Series)
    {
        const CResultTest& row = *s.m_pRow;
        // A stack is as high as the sum of its values, while curves and bars need only the row's
        // largest, read from m_Max. Negative values mark missing ones and do not count.
        if (m_nChartType == kChartStacked)
        {
            double sum = 0;
            for (const double v : row.m_Values)
                if (v >= 0)
                    sum += v;
            m_dYMax = std::max(m_dYMax, sum);
        }
        else
        {
            m_dYMax = std::max(m_dYMax, row.m_Max);
        }
        m_nMaxCount = std::max(m_nMaxCount, row.GetCount());
    }
    if (m_ValueKind == ChartValue::Percent)
        m_dYMax = 100;
    if (m_ValueKind != ChartValue::None)
        m_dYStep = GetChartYStep(m_ValueKind, d.m_TimeFormat, m_nZoomY, m_dYMax - m_dYMin);

    m_PlotRect = GetPlotRect(canvas, width, height);
    const int plotHeight = m_PlotRect.bottom - m_PlotRect.top;
    // Value per pixel, with 5 % of headroom above the maximum. A maximum of 100 on 420 pixels
    // gives 105 / 420 = 0.25, so 50 is 200 pixels high; zoom 2 halves the scale and makes it 400.
    m_dYScale = plotHeight > 0 ? m_dYMax * 1.05 / (static_cast<double>(plotHeight) * m_nZoomY) : 0;
    for (tChartSerie& s : m_Series)
    {
        const std::vector<double>& values = s.m_pRow->m_Values;
        // Filled before the test of the scale, so there is one height per value even when the plot
        // has no height.
        s.m_Heights.assign(values.size(), 0);
        if (m_dYScale == 0)
            continue;
        double below = 0;
        int previous = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            const double v = values[i];
            int h = 0;
            // A missing value is -1 in a curve, which leaves out its point, and 0 in bars. In a
            // stack it repeats the height below it: at 0.25 per pixel the values 10, -1, 5 give
            // 40, 40, 60, and the second segment has no thickness.
            if (v < 0)
                h = m_nChartType == kChartCurves ? -1 : m_nChartType == kChartStacked ? previous : 0;
            else if (m_nChartType == kChartStacked)
                h = static_cast<int>((v + below) / m_dYScale);
            else
                h = static_cast<int>(v / m_dYScale);
            if (v >= 0)
                below += v;
            s.m_Heights[i] = h;
            previous = h;
        }
    }
}

// Needs m_PlotRect, the zoom and m_nMaxCount up to date. A slot holds one column with a bar of
// each series; for stacks the whole zoomed width is a single slot.
void CChartView::LayoutBars()
{
    const int plotWidth = m_PlotRect.right - m_PlotRect.left;
    const int n = static_cast<int>(m_Series.size());
    if (m_nChartType == kChartStacked)
        m_nSlotWidth = plotWidth * m_nZoomX;
    else
        m_nSlotWidth = m_nMaxCount > 0 ? plotWidth * m_nZoomX / m_nMaxCount : 0;
    m_nBarWidth = 20;
    if (m_nChartType == kChartStacked)
        m_nBarGap = n > 0 ? std::max((plotWidth * m_nZoomX - n * 20) / n, 1) : 1;
    else
        m_nBarGap = 10;
    // Shrinks the gap to 1 first, then the bars to 8 pixels, then lets them overlap by up to 7, so
    // that one pixel of each still shows. Six series in a slot of 120 start at 30 * 6 = 180 and
    // end with a gap of 1 and bars of 19. If that is still too wide, the bars run over their slot.
    while (n > 0 && (m_nBarWidth + m_nBarGap) * n > m_nSlotWidth)
    {
        if (m_nBarGap > 1)
            --m_nBarGap;
        else if (m_nBarWidth >= 9)
            --m_nBarWidth;
        else if (m_nBarGap > -7)
            --m_nBarGap;
        else
            break;
    }
    // Centres the group in its slot: two bars of 20 with a gap of 10 in a slot of 120 leave 35 on
    // each side.
    m_nGroupMargin = (m_nSlotWidth - (n - 1) * m_nBarGap - n * m_nBarWidth) / 2;
}

int CChartView::PlotLength(bool horizontal) const
{
    return horizontal ? m_PlotRect.right - m_PlotRect.left : m_PlotRect.bottom - m_PlotRect.top;
}

// The offset counts the zoomed pixels hidden left of the plot, or below it for the vertical axis.
// Zoom 1 allows only 0; zoom 4 on 500 pixels allows up to 1500.
void CChartView::ClampOffset(int& offset, int zoom, int length) const
{
    offset = std::clamp(offset, 0, std::max(0, length * (zoom - 1)));
}

// Drawing

void CChartView::DrawBar(Canvas& canvas, int left, int top, int right, int bottom, Colour colour)
{
    // Also drops the stack segments without thickness and the bars scrolled out below the plot.
    if (right <= left || bottom <= top)
        return;
    // Colour at the edges, white in the middle.
    const int width = right - left;
    for (int x = left; x < right; ++x)
    {
        // Distance from the middle, from 0 to 1: a width of 5 gives 1, 0.5, 0, 0.5, 1. A width of
        // 1 would divide by zero and takes the full colour.
        const double middle =
            width > 1 ? std::abs((x - left) - (width - 1) / 2.0) / ((width - 1) / 2.0) : 1.0;
        canvas.SetPen(Mix(kWhite, colour, middle), 1);
        canvas.DrawLine(x, top, x, bottom - 1);
    }
    canvas.SetPen(kBarEdge, 1);
    // The outline stays open at the bottom, where the bar meets the axis or the segment below it.
    canvas.DrawPolyline({{double(left), double(bottom - 1)},
                         {double(left), double(top)},
                         {double(right - 1), double(top)},
                         {double(right - 1), double(bottom - 1)}});
}

wxString CChartView::FormatAxisValue(double value) const
{
    const CResultProperties& d = m_pModel->m_Definition;
    switch (m_ValueKind)
    {
    case ChartValue::Speed:
    {
        const double v = MillimetresToStoredUnit(value, d.m_SpeedUnit);
        // The decimals follow the distance between the axis lines, not the precision set for the
        // samples.
        if (m_dYStep < 0.1)
            return wxString::Format("%.2f", v);
        if (m_dYStep < 1)
            return wxString::Format("%.1f", v);
        return wxString::Format("%d", static_cast<int>(v));
    }
    // Times and distances read on the axis as the samples do.
    case ChartValue::Duration:
    case ChartValue::Distance:
        return FormatSample(value);
    case ChartValue::None:
    case ChartValue::Percent:
    case ChartValue::Plain:
        return wxString::Format("%d", static_cast<int>(value));
    }
    return wxString();
}

wxString CChartView::GetAxisUnit() const
{
    const CResultProperties& d = m_pModel->m_Definition;
    switch (m_ValueKind)
    {
    case ChartValue::Speed:
        return GetResultUnitText(d, false);
    case ChartValue::Duration:
        return GetDurationUnitText(d.m_TimeFormat, false);
    case ChartValue::Distance:
        return FormatUnitLabel(d.m_DistanceUnit, false);
    case ChartValue::Percent:
        return "%";
    case ChartValue::None:
    case ChartValue::Plain:
        return wxString();
    }
    return wxString();
}

// Names a stack by its test's title or its animal's name. Without an experiment, for another kind
// of row or for an id that is not found, the row's own caption serves.
wxString CChartView::GetStackLabel(const CResultTest& row) const
{
    if (m_pExperiment && row.m_Kind == ResultRowKind::Values)
    {
        if (const CInfosTest* test = m_pExperiment->FindTest(row.m_Id))
            return test->GetTitle(*m_pExperiment, false);
    }
    if (m_pExperiment && row.m_Kind == ResultRowKind::AnimalGroup)
    {
        if (const CAnimal* animal = m_pExperiment->FindAnimal(row.m_Id))
            return animal->m_Name;
    }
    return row.m_Caption;
}

void CChartView::DrawStrip(Canvas& canvas, const PixelRect& strip, bool horizontal)
{
    canvas.SetPen(kStrip, 1, platform::PS_NULL);
    canvas.SetSolidBrush(kStrip);
    canvas.DrawRectangle(strip.left, strip.top, strip.right, strip.bottom);
    const int zoom = horizontal ? m_nZoomX : m_nZoomY;
    const int offset = horizontal ? m_nOffsetX : m_nOffsetY;
    // Keeps the divisions below valid when the window is too narrow or too low for a plot.
    const int plot = std::max(1, PlotLength(horizontal));
    canvas.SetSolidBrush(kThumb);
    canvas.SetPen(kThumb, 1, platform::PS_NULL);
    if (horizontal)
    {
        const int length = strip.right - strip.left;
        // The strip stands for the whole zoomed plot. With a strip of 400, a plot of 500, zoom 4
        // and offset 500, the thumb starts at 500 * 400 / 2000 = 100 and is 100 long. The product
        // is taken in 64 bits so that it cannot overflow.
        const int start = strip.left + static_cast<int>(static_cast<long long>(offset) * length /
                                                        (static_cast<long long>(plot) * zoom));
        canvas.DrawRectangle(start, strip.top + 2, start + length / zoom, strip.top + 12);
    }
    else
    {
        const int length = strip.bottom - strip.top;
        // Measured from the bottom, because the vertical offset grows upwards from the axis.
        const int end = strip.bottom - static_cast<int>(static_cast<long long>(offset) * length /
                                                        (static_cast<long long>(plot) * zoom));
        canvas.DrawRectangle(strip.left + 2, end - length / zoom, strip.left + 12, end);
    }
}

void CChartView::DrawButton(Canvas& canvas, PixelRect& rect, int x, int y, bool plus, bool shown)
{
    if (!shown)
    {
        // An emptied rectangle keeps OnLeftDown from finding a button that is not shown.
        rect = {};
        return;
    }
    rect = {x, y, x + kButton, y + kButton};
    canvas.SetPen(kWhite, 1);
    canvas.SetSolidBrush(kThumb);
    canvas.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom);
    platform::CanvasFont bold = m_Font;
    bold.weight = 700;
    // The bold font and white text stay set on the canvas, so the buttons are drawn after all
    // other text.
    canvas.SetFont(bold);
    canvas.SetTextColour(kWhite);
    const wxString sign = plus ? "+" : "-";
    const platform::SizeD size = canvas.GetTextExtent(sign);
    canvas.DrawText(x + (kButton - size.width) / 2, y + (kButton - size.height) / 2, sign);
}

// The order of painting matters: series first, then white over what they spill into the margins,
// then grid, axes and labels, and the strips and buttons last.
void CChartView::Draw(Canvas& canvas, int width, int height)
{
    if (!m_pModel || width <= 0 || height <= 0)
        return;
    m_PlotRect = GetPlotRect(canvas, width, height);
    canvas.SetPen(kWhite, 1, platform::PS_NULL);
    canvas.SetSolidBrush(kWhite);
    canvas.DrawRectangle(0, 0, width, height);

    const PixelRect& plot = m_PlotRect;
    const int plotWidth = plot.right - plot.left;
    // SetSettingsText stores the numbers it reads without a range check, so zooms and offsets are
    // brought into range here, before the layout uses them.
    m_nZoomX = std::clamp(m_nZoomX, 1, kChartMaxZoom);
    ClampOffset(m_nOffsetX, m_nZoomX, plotWidth);
    // The vertical axis too: a full view kept its offset, which would push the plot out of sight.
    m_nZoomY = std::clamp(m_nZoomY, 1, kChartMaxZoom);
    ClampOffset(m_nOffsetY, m_nZoomY, plot.bottom - plot.top);
    if (!m_Series.empty() && m_nMaxCount < 1)
        RecalcScales(canvas, width, height);
    LayoutBars();
    // x0 is the left edge of column 0 and yb the level of value 0, both moved by the scroll
    // offsets. HitTest computes them in the same way, and the two must stay alike.
    const int x0 = plot.left - m_nOffsetX;
    const int yb = plot.bottom + m_nOffsetY;
    const int n = static_cast<int>(m_Series.size());

    for (int s = 0; s < n; ++s)
    {
        const tChartSerie& serie = m_Series[static_cast<std::size_t>(s)];
        const CResultTest& row = *serie.m_pRow;
        const int count = static_cast<int>(serie.m_Heights.size());
        if (count == 0)
            continue;
        if (m_nChartType == kChartCurves)
        {
            Canvas::Ring points;
            for (int i = 0; i < count; ++i)
            {
                const int h = serie.m_Heights[static_cast<std::size_t>(i)];
                // A missing value gets no marker, and the line joins its neighbours directly.
                if (h < 0)
                    continue;
                points.push_back({double(x0 + m_nSlotWidth * i + m_nSlotWidth / 2), double(yb - h)});
            }
            canvas.SetPen(row.m_Color, 2);
            // A single point has no line to draw and shows as its marker alone.
            if (points.size() > 1)
                canvas.DrawPolyline(points);
            canvas.SetPen(kBlack, 1, platform::PS_NULL);
            canvas.SetSolidBrush(kBlack);
            for (const platform::PointD& p : points)
                canvas.DrawRectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        }
        else if (m_nChartType == kChartBars)
        {
            for (int i = 0; i < count; ++i)
            {
                const int left = x0 + m_nGroupMargin + (m_nBarWidth + m_nBarGap) * s + m_nSlotWidth * i;
                // The bar ends at the plot's bottom, not at yb, which lies below the plot when the
                // view is scrolled up.
                DrawBar(canvas, left, yb - serie.m_Heights[static_cast<std::size_t>(i)], left + m_nBarWidth,
                        plot.bottom, row.m_Color);
            }
        }
        else
        {
            const int left = x0 + m_nGroupMargin + (m_nBarWidth + m_nBarGap) * s;
            for (int i = 0; i < count; ++i)
            {
                // Each segment runs from the height below it to its own, since stacked heights are
                // running sums: 40 and 60 give a second segment of 20 pixels.
                const int bottom =
                    i == 0 ? plot.bottom : yb - serie.m_Heights[static_cast<std::size_t>(i - 1)];
                const int top = yb - serie.m_Heights[static_cast<std::size_t>(i)];
                // Segments take their column's colour. The row's colour is used only for values
                // beyond the model's columns.
                const Colour colour = static_cast<std::size_t>(i) < m_pModel->m_Columns.size()
                                          ? m_pModel->m_Columns[static_cast<std::size_t>(i)].m_Color
                                          : row.m_Color;
                DrawBar(canvas, left, top, left + m_nBarWidth, bottom, colour);
            }
        }
    }

    // What overflows the plot is covered.
    canvas.SetPen(kWhite, 1, platform::PS_NULL);
    canvas.SetSolidBrush(kWhite);
    canvas.DrawRectangle(0, 0, width, plot.top);
    canvas.DrawRectangle(0, plot.bottom, width, height);
    canvas.DrawRectangle(0, plot.top, plot.left, plot.bottom);
    canvas.DrawRectangle(plot.right, plot.top, width, plot.bottom);
    // Lines separate neighbouring columns, so they need at least two. A stack has no columns
    // across the plot.
    if (n > 0 && m_nMaxCount >= 2 && m_nChartType != kChartStacked)
    {
        canvas.SetPen(kGridLine, 1, platform::PS_DOT);
        for (int k = 1; k < m_nMaxCount; ++k)
        {
            const int x = x0 + k * m_nSlotWidth;
            if (x > plot.left && x < plot.right)
                canvas.DrawLine(x, plot.top, x, plot.bottom - 1);
        }
    }
    canvas.SetPen(kBlack, 2);
    canvas.DrawLine(plot.left, plot.top, plot.left, plot.bottom);
    canvas.DrawLine(plot.left, plot.bottom, plot.right, plot.bottom);

    // Column labels.
    canvas.SetFont(m_Font);
    canvas.SetTextColour(kBlack);
    auto centred = [&](const wxString& title, int left, int w, int top, int h)
    {
        // A pixel either side keeps neighbouring titles apart.
        const wxString text = FitLabel(canvas, title, w - 2);
        if (text.empty())
            return;
        const platform::SizeD size = canvas.GetTextExtent(text);
        const double x = left + (w - size.width) / 2;
        // Titles scrolled out of the plot are left out. One may still begin in the 10 pixels of
        // margin on the right.
        if (x + size.width > plot.left && x < plot.right + 10)
            canvas.DrawText(x, top + (h - size.height) / 2, text);
    };
    const int band = height - plot.bottom;
    // Without a series there are no slots: every title would be drawn at the origin.
    if (m_nChartType != kChartStacked && m_nSlotWidth > 0)
    {
        for (std::size_t k = 0; k < m_pModel->m_Columns.size(); ++k)
        {
            const wxString& title = m_pModel->m_Columns[k].m_Title;
            const int left = x0 + static_cast<int>(k) * m_nSlotWidth;
            if (m_nLabelLines == 2)
            {
                centred(title.BeforeFirst('\n'), left, m_nSlotWidth, plot.bottom, band / 2);
                centred(title.AfterFirst('\n'), left, m_nSlotWidth, plot.bottom + band / 2, band / 2);
            }
            else
            {
                centred(title, left, m_nSlotWidth, plot.bottom, band);
            }
        }
    }
    else
    {
        for (int s = 0; s < n; ++s)
            centred(GetStackLabel(*m_Series[static_cast<std::size_t>(s)].m_pRow),
                    x0 + m_nGroupMargin + (m_nBarWidth + m_nBarGap) * s - m_nBarGap / 2,
                    m_nBarWidth + m_nBarGap, plot.bottom, band);
    }

    // Value axis.
    if (m_dYStep > 0 && m_dYScale > 0 && m_dYMax > m_dYMin)
    {
        // Begins at the first multiple above the minimum, so 0 gets no line of its own. The small
        // tolerance keeps the top line when repeated addition of the step ends slightly above the
        // maximum.
        for (double v = (std::floor(m_dYMin / m_dYStep) + 1) * m_dYStep; v <= m_dYMax + 1e-9; v += m_dYStep)
        {
            const int y = yb - static_cast<int>(v / m_dYScale);
            // Near the top a label would run into the unit written there, and below the plot it
            // would fall among the column labels.
            if (y <= plot.top + m_nLabelHeight / 2 || y > plot.bottom)
                continue;
            canvas.SetPen(kGridLine, 1, platform::PS_DOT);
            canvas.DrawLine(plot.left + 1, y, plot.right - 1, y);
            const wxString label = FormatAxisValue(v);
            const platform::SizeD size = canvas.GetTextExtent(label);
            canvas.DrawText(plot.left - 3 - size.width, y - size.height / 2, label);
        }
        const wxString unit = GetAxisUnit();
        if (!unit.empty())
        {
            const platform::SizeD size = canvas.GetTextExtent(unit);
            int left = kCorner + 1;
            const int right = plot.left - 3;
            // A unit wider than the margin is written over a white box that hides what lies
            // beneath. The strips are painted later and cover any part that reaches them.
            if (size.width > right - left)
            {
                left = right - static_cast<int>(size.width) - 5;
                canvas.SetPen(kWhite, 1, platform::PS_NULL);
                canvas.SetSolidBrush(kWhite);
                canvas.DrawRectangle(left, plot.top, right, plot.top + static_cast<int>(size.height));
            }
            canvas.DrawText(right - size.width, plot.top, unit);
        }
    }

    // Strips, their buttons, and the corner that resets both zooms.
    m_HStrip = {kCorner + kButton, 4, width - 4 - kButton, kCorner};
    m_VStrip = {4, kCorner + kButton, kCorner, height - 4 - kButton};
    DrawStrip(canvas, m_HStrip, true);
    DrawStrip(canvas, m_VStrip, false);
    // The indexes are fixed, as OnLeftDown relies on them: 0 and 1 zoom the horizontal axis out
    // and in, 2 and 3 the vertical one.
    DrawButton(canvas, m_Buttons[0], kCorner, 4, false, m_nZoomX > 1);
    DrawButton(canvas, m_Buttons[1], width - 4 - kButton, 4, true, m_nZoomX < kChartMaxZoom);
    DrawButton(canvas, m_Buttons[2], 4, height - 4 - kButton, false, m_nZoomY > 1);
    DrawButton(canvas, m_Buttons[3], 4, kCorner, true, m_nZoomY < kChartMaxZoom);
}

// Settings and commands

wxString CChartView::GetSettingsText() const
{
    // The first field is always 0, and SetSettingsText skips it. The other five must keep the
    // order of its targets.
    return wxString::Format("%d|%d|%d|%d|%d|%d", 0, m_nChartType, m_nZoomX, m_nOffsetX, m_nZoomY, m_nOffsetY);
}

void CChartView::SetSettingsText(const wxString& text)
{
    // Only the type and the horizontal axis go back to their defaults. An empty text leaves the
    // vertical zoom and offset as they are.
    m_nChartType = kChartCurves;
    m_nZoomX = 1;
    m_nOffsetX = 0;
    if (text.empty())
        return;
    // The null escape character turns escaping off, so a backslash is an ordinary character.
    const wxArrayString fields = wxSplit(text, '|', '\0');
    std::array<int*, 5> targets{&m_nChartType, &m_nZoomX, &m_nOffsetX, &m_nZoomY, &m_nOffsetY};
    for (std::size_t i = 0; i < targets.size(); ++i)
    {
        long value = 0;
        if (i + 1 >= fields.size() || !fields[i + 1].ToLong(&value))
        {
            // A short text keeps what it gave for the vertical axis only.
            m_nChartType = kChartCurves;
            m_nZoomX = 1;
            m_nOffsetX = 0;
            return;
        }
        *targets[i] = static_cast<int>(value);
    }
}

// Returns true only for a real change. The stored heights belong to the old type, so the scales
// must be computed again before the next drawing.
bool CChartView::SetChartType(int type)
{
    if (type < kChartCurves || type > kChartStacked || type == m_nChartType)
        return false;
    m_nChartType = type;
    return true;
}

bool CChartView::ZoomFull(bool horizontal)
{
    int& zoom = horizontal ? m_nZoomX : m_nZoomY;
    if (zoom == 1)
        return false;
    // The offset is left alone here; Draw brings it to 0, the only value that zoom 1 allows.
    zoom = 1;
    return true;
}

bool CChartView::ZoomOut(bool horizontal)
{
    int& zoom = horizontal ? m_nZoomX : m_nZoomY;
    int& offset = horizontal ? m_nOffsetX : m_nOffsetY;
    if (zoom < 2)
        return false;
    zoom /= 2;
    const int length = PlotLength(horizontal);
    // Undoes ZoomIn around the centre. On 400 pixels, offset 600 at zoom 4 has its centre at 800;
    // at zoom 2 the offset becomes 300 - 100 = 200, with the centre at 400, the same place in the
    // data.
    offset = zoom == 1 ? 0 : offset / 2 - length / 4;
    ClampOffset(offset, zoom, length);
    return true;
}

bool CChartView::ZoomIn(bool horizontal)
{
    int& zoom = horizontal ? m_nZoomX : m_nZoomY;
    int& offset = horizontal ? m_nOffsetX : m_nOffsetY;
    if (zoom >= kChartMaxZoom)
        return false;
    zoom *= 2;
    const int length = PlotLength(horizontal);
    // The centre stays in place.
    offset = length / 2 + offset * 2;
    // Doubling around the centre stays within range by itself, unless the offset was already out
    // of range, as after a change of size.
    ClampOffset(offset, zoom, length);
    return true;
}

// Mouse

bool CChartView::OnLeftDown(int x, int y)
{
    // The corner counts from the window's edge, so it also takes clicks just outside the drawn
    // strips.
    if (x >= 0 && x < kCorner && y >= 0 && y < kCorner)
    {
        m_nZoomX = m_nZoomY = 1;
        m_nOffsetX = m_nOffsetY = 0;
        return true;
    }
    if (Inside(m_Buttons[0], x, y))
        return ZoomOut(true);
    if (Inside(m_Buttons[1], x, y))
        return ZoomIn(true);
    if (Inside(m_Buttons[2], x, y))
        return ZoomOut(false);
    if (Inside(m_Buttons[3], x, y))
        return ZoomIn(false);
    // 0 drags the horizontal strip, 1 the vertical strip and 2 the plot itself. The point and both
    // offsets are kept as the anchor from which OnDrag measures.
    m_nDragMode = Inside(m_HStrip, x, y) ? 0 : Inside(m_VStrip, x, y) ? 1 : 2;
    m_bDragging = true;
    m_nDragX = x;
    m_nDragY = y;
    m_nDragOffsetX = m_nOffsetX;
    m_nDragOffsetY = m_nOffsetY;
    // Nothing has moved yet; OnDrag reports the first change.
    return false;
}

// Works out the offset from the anchor each time rather than adding small steps, so rounding does
// not build up during a long drag.
bool CChartView::OnDrag(int x, int y)
{
    if (!m_bDragging)
        return false;
    const int oldX = m_nOffsetX;
    const int oldY = m_nOffsetY;
    const int plotW = PlotLength(true);
    const int plotH = PlotLength(false);
    auto apply = [&](int& offset, int start, long long moved, int zoom, int length)
    {
        offset = static_cast<int>(start + moved);
        const int wanted = offset;
        ClampOffset(offset, zoom, length);
        // Without the new anchor, a mouse pulled 50 pixels past the stop would have to come back
        // all 50 before the view moved again.
        if (offset != wanted)
        {
            // Against a stop the drag starts again from here.
            m_nDragX = x;
            m_nDragY = y;
            m_nDragOffsetX = m_nOffsetX;
            m_nDragOffsetY = m_nOffsetY;
        }
    };
    const int hLength = std::max(1, m_HStrip.right - m_HStrip.left);
    const int vLength = std::max(1, m_VStrip.bottom - m_VStrip.top);
    // A pixel on the strip is worth more than one in the plot: with a plot of 500, zoom 4 and a
    // strip of 400, 10 pixels scroll by 500 * 10 * 4 / 400 = 50. The vertical strip counts
    // upwards, so its difference is reversed.
    if (m_nDragMode == 0 && m_nZoomX >= 2)
        apply(m_nOffsetX, m_nDragOffsetX, static_cast<long long>(plotW) * (x - m_nDragX) * m_nZoomX / hLength,
              m_nZoomX, plotW);
    else if (m_nDragMode == 1 && m_nZoomY >= 2)
        apply(m_nOffsetY, m_nDragOffsetY, static_cast<long long>(plotH) * (m_nDragY - y) * m_nZoomY / vLength,
              m_nZoomY, plotH);
    else if (m_nDragMode == 2)
    {
        // Taken before the horizontal step, which may move the anchor to the current point; dy
        // read after that would be 0.
        const int startY = m_nDragOffsetY;
        const int dy = y - m_nDragY;
        if (m_nZoomX > 1)
            apply(m_nOffsetX, m_nDragOffsetX, m_nDragX - x, m_nZoomX, plotW);
        if (m_nZoomY > 1)
            apply(m_nOffsetY, startY, dy, m_nZoomY, plotH);
    }
    return m_nOffsetX != oldX || m_nOffsetY != oldY;
}

CChartView::tHit CChartView::HitTest(int x, int y) const
{
    tHit hit;
    const PixelRect& plot = m_PlotRect;
    // The layout fields come from the last drawing. Without slots the division below would be by
    // zero.
    if (!Inside(plot, x, y) || m_Series.empty() || m_nMaxCount <= 0 || m_nSlotWidth <= 0)
        return hit;
    const int x0 = plot.left - m_nOffsetX;
    const int yb = plot.bottom + m_nOffsetY;
    // x is inside the plot and the offset is not negative, so this cannot fall below 0: with x0 =
    // 60 and slots of 120, x = 310 lies in column 250 / 120 = 2.
    const int column = (x - x0) / m_nSlotWidth;
    for (std::size_t s = 0; s < m_Series.size(); ++s)
    {
        const std::vector<int>& heights = m_Series[s].m_Heights;
        if (m_nChartType == kChartCurves)
        {
            // Rows may have fewer values than the longest one, and a height of -1 has no point to
            // hit.
            if (column < 0 || column >= static_cast<int>(heights.size()) ||
                heights[static_cast<std::size_t>(column)] < 0)
                continue;
            const int cx = x0 + m_nSlotWidth * column + m_nSlotWidth / 2;
            const int cy = yb - heights[static_cast<std::size_t>(column)];
            // The same 3 pixels around the point as the marker that Draw paints.
            if (std::abs(x - cx) <= 3 && std::abs(y - cy) <= 3)
                return {static_cast<int>(s), column};
        }
        else if (m_nChartType == kChartBars)
        {
            if (column < 0 || column >= static_cast<int>(heights.size()) ||
                heights[static_cast<std::size_t>(column)] < 0)
                continue;
            const int left =
                x0 + m_nGroupMargin + (m_nBarWidth + m_nBarGap) * static_cast<int>(s) + m_nSlotWidth * column;
            if (x >= left && x < left + m_nBarWidth && y >= yb - heights[static_cast<std::size_t>(column)] &&
                y < plot.bottom)
                return {static_cast<int>(s), column};
        }
        else
        {
            const int left = x0 + m_nGroupMargin + (m_nBarWidth + m_nBarGap) * static_cast<int>(s);
            // Heights never fall within a stack, so the last one is its top, and a point above it
            // can be rejected at once.
            if (heights.empty() || x < left || x >= left + m_nBarWidth || y < yb - heights.back() ||
                y >= plot.bottom)
                continue;
            for (std::size_t i = 0; i < heights.size(); ++i)
            {
                const int bottom = i == 0 ? plot.bottom : yb - heights[i - 1];
                // A segment without thickness has equal limits and cannot be hit, so a missing
                // value is never reported.
                if (y >= yb - heights[i] && y < bottom)
                    return {static_cast<int>(s), static_cast<int>(i)};
            }
        }
    }
    return hit;
}

wxString CChartView::GetHitText(const tHit& hit) const
{
    if (!m_pModel || !hit.IsHit() || hit.m_nSerie >= static_cast<int>(m_Series.size()))
        return wxString();
    const CResultTest& row = *m_Series[static_cast<std::size_t>(hit.m_nSerie)].m_pRow;
    // A hit may be older than the row's present values, so its column is checked again.
    if (hit.m_nColumn < 0 || hit.m_nColumn >= row.GetCount())
        return wxString();
    const double value = row.m_Values[static_cast<std::size_t>(hit.m_nColumn)];
    const CResultProperties& d = m_pModel->m_Definition;
    wxString text;
    switch (m_ValueKind)
    {
    case ChartValue::Speed:
    case ChartValue::Duration:
    case ChartValue::Distance:
        text = FormatSample(value) + " " + GetResultUnitText(d, false);
        break;
    case ChartValue::Percent:
        text = wxString::Format("%.2f %%", value);
        break;
    case ChartValue::None:
    case ChartValue::Plain:
        text = wxString::Format("%d", static_cast<int>(value));
        break;
    }
    // A title may hold two parts split by a line break: the first is named as a range or period,
    // the second as a behaviour or zone, depending on the result type. Values beyond the model's
    // columns show without a title.
    if (static_cast<std::size_t>(hit.m_nColumn) < m_pModel->m_Columns.size())
    {
        const wxString& title = m_pModel->m_Columns[static_cast<std::size_t>(hit.m_nColumn)].m_Title;
        const wxString first = title.BeforeFirst('\n');
        const wxString second = title.AfterFirst('\n');
        if (!first.empty())
            text += wxString::Format("\n%s : %s",
                                     LangString(d.m_Type == 1 ? IDS_CHART_RANGE : IDS_CHART_PERIOD), first);
        if (!second.empty())
            text += wxString::Format(
                "\n%s : %s",
                LangString(d.m_Type >= 20 && d.m_Type <= 25 ? IDS_CHART_BEHAVIOR : IDS_CHART_ZONE), second);
    }
    return text;
}
