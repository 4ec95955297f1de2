#pragma once

// The chart of the results page apart from its window: the rows of a results model drawn as
// curves, clustered bars or stacked bars, with a value axis in nice steps, a zoom by powers of two
// on each axis with small scroll strips and -/+ buttons, panning, hit tests for the tooltip and a
// settings text kept with the report. It draws on any platform::Canvas, so the window, the saved
// picture and the tests share one drawing. User-interface thread.

#include "platform/Canvas.h"
#include "platform/PixelRect.h"

#include <wx/string.h>

#include <array>
#include <vector>

class CInfosTestContext;
class CResultProperties;
class CResultTest;
struct tResultsModel;

inline constexpr int kChartCurves = 0;
inline constexpr int kChartBars = 1;
inline constexpr int kChartStacked = 2;
inline constexpr int kChartMaxZoom = 128;

// What a chart's value axis shows; None: nothing to scale.
enum class ChartValue
{
    None,
    Speed,
    Duration,
    Distance,
    Percent,
    Plain
};
ChartValue GetChartValueKind(const CResultProperties& definition);
// The tick step of the value axis over range at a vertical zoom; 0 when none fits.
double GetChartYStep(ChartValue kind, int timeFormat, int zoomY, double range);

struct tChartSerie
{
    CResultTest* m_pRow = nullptr;
    // Pixel height of each value; -1 where a curve has no point.
    std::vector<int> m_Heights;
};

class CChartView
{
public:
    // The row's series, kept in the order of the rows' chart order; nothing when already shown.
    void AddSerie(CResultTest* row);
    void RemoveSerie(const CResultTest* row);
    void RemoveAllSeries();
    bool HasSerie(const CResultTest* row) const;

    // The heights of every series for a client size; the canvas measures the labels.
    void RecalcScales(platform::Canvas& canvas, int width, int height);
    platform::PixelRect GetPlotRect(platform::Canvas& canvas, int width, int height);
    // The whole chart on a canvas of the client size.
    void Draw(platform::Canvas& canvas, int width, int height);

    // "0|type|zoomX|offsetX|zoomY|offsetY".
    wxString GetSettingsText() const;
    void SetSettingsText(const wxString& text);

    // The commands of the chart's menu; false when nothing changed.
    bool SetChartType(int type);
    bool ZoomFull(bool horizontal);
    bool ZoomOut(bool horizontal);
    bool ZoomIn(bool horizontal);

    // A press: true when it changed the view (the corner resets the zoom, a button zooms);
    // otherwise a drag starts.
    bool OnLeftDown(int x, int y);
    // While dragging: true when an offset changed.
    bool OnDrag(int x, int y);
    void OnLeftUp() { m_bDragging = false; }
    bool IsDragging() const { return m_bDragging; }
    // 0 horizontal strip, 1 vertical strip, 2 panning.
    int GetDragMode() const { return m_nDragMode; }

    struct tHit
    {
        int m_nSerie = -1;
        int m_nColumn = -1;
        bool IsHit() const { return m_nSerie >= 0; }
    };
    tHit HitTest(int x, int y) const;
    // The value under the mouse with its unit, its period (or range) and its zone (or behaviour).
    wxString GetHitText(const tHit& hit) const;

    tResultsModel* m_pModel = nullptr;
    // Names tests and animals in the stacked labels; may be null.
    const CInfosTestContext* m_pExperiment = nullptr;
    std::vector<tChartSerie> m_Series;
    int m_nZoomX = 1;
    int m_nOffsetX = 0;
    int m_nZoomY = 1;
    int m_nOffsetY = 0;
    int m_nChartType = kChartCurves;
    bool m_bLiveUpdate = false;
    ChartValue m_ValueKind = ChartValue::Speed;
    int m_nMaxCount = 0;
    double m_dYMax = 0;
    double m_dYMin = 0;
    double m_dYScale = 0;
    double m_dYStep = 0;
    int m_nSlotWidth = 0;
    int m_nBarWidth = 20;
    int m_nBarGap = 10;
    int m_nGroupMargin = 0;
    int m_nLabelLines = 1;
    platform::PixelRect m_PlotRect{};
    // The labels' font; the window gives its own.
    platform::CanvasFont m_Font{"DejaVu Sans", 12};

    // Hit areas of the last drawing: horizontal -, horizontal +, vertical -, vertical +.
    std::array<platform::PixelRect, 4> m_Buttons{};
    platform::PixelRect m_VStrip{};
    platform::PixelRect m_HStrip{};

private:
    void MeasureLabels(platform::Canvas& canvas);
    void LayoutBars();
    void ClampOffset(int& offset, int zoom, int length) const;
    int PlotLength(bool horizontal) const;
    wxString FormatAxisValue(double value) const;
    wxString FormatSample(double value) const;
    wxString GetAxisUnit() const;
    wxString GetStackLabel(const CResultTest& row) const;
    void DrawBar(platform::Canvas& canvas, int left, int top, int right, int bottom, platform::Colour colour);
    void DrawStrip(platform::Canvas& canvas, const platform::PixelRect& strip, bool horizontal);
    void DrawButton(platform::Canvas& canvas, platform::PixelRect& rect, int x, int y, bool plus, bool shown);

    int m_nLabelHeight = 0;
    int m_nHundredWidth = 0;
    int m_nZeroWidth = 0;
    bool m_bDragging = false;
    int m_nDragMode = 2;
    int m_nDragX = 0;
    int m_nDragY = 0;
    int m_nDragOffsetX = 0;
    int m_nDragOffsetY = 0;
};
