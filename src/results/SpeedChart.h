#pragma once

// The speed chart of the current test apart from its window: its layout, the curves, the time and
// speed axes, the activity band, the zone and behaviour rows and the detection gaps, drawn on a
// canvas; the time and speed zooms, the scroll positions and what a click or a drag does to them.
// The zone stays and the gaps are kept between drawings and extended with the samples added since.
// User-interface thread.

#include "platform/Canvas.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

class CTestRecord;
class CInfosTestContext;
class CDrawObj;
class CListRecBehavior;
struct tDisplayOptions;

// A period in ms; one whose start is after its end is never drawn.
struct tSegmentInZone
{
    std::uint32_t m_Start = 0;
    std::uint32_t m_End = 0;
};

// The stays of one zone, with the presence settings they were computed with.
struct tInZone
{
    int m_Id = -1;
    int m_DetectInZone = 0;
    std::uint8_t m_PercentEntry = 70;
    std::uint8_t m_PercentExit = 50;
    bool m_bHidden = false;
    int m_HiddenDistance = 5;
    int m_HiddenUnit = 0;
    // The last sample examined, -1 before the first.
    int m_nLastIndex = -1;
    std::uint32_t m_nLastMs = 0;
    // The last stay runs on: its end is the last sample's time until the animal leaves.
    bool m_bOpen = false;
    std::vector<tSegmentInZone> m_Stays;
};

// What one drawing reads. The test and the context are not owned.
struct tSpeedChartInput
{
    // Null: no current test.
    CTestRecord* m_pTest = nullptr;
    const CInfosTestContext* m_pExperiment = nullptr;
    const tDisplayOptions* m_pOptions = nullptr;
    // The video's duration, 0 without one.
    std::uint32_t m_nDurationMs = 0;
    bool m_bAnalysing = false;
    bool m_bRecording = false;
    // The followed engine's current frame time.
    std::uint32_t m_nEngineMs = 0;
    bool m_bVideoFile = false;
    // 0 mm/s, 1 cm/s, 2 m/s, with its name.
    int m_nSpeedUnit = 0;
    wxString m_strSpeedUnit = "mm/s";
    wxString m_strTimeLabel = "Time : ( h:mm:ss ) ";
    wxString m_strActivity = "Activity";
    wxString m_strSpeed = "Speed";
    platform::CanvasFont m_Font{"DejaVu Sans", 12};
    // Logical pixels per centimetre of the screen.
    double m_dPixelsPerCm = 96 / 2.54;
};

class CSpeedChart
{
public:
    // mm/s per centimetre of screen; index 0 is automatic (stored as -1).
    static constexpr std::array<int, 12> kSpeedZooms = {-1,  5,   10,   20,   50,   100,
                                                        200, 500, 1000, 2000, 5000, 10000};
    static constexpr int kStripHeight = 14;

    enum eHit
    {
        kHitNone,
        kHitSpeedMinus,
        kHitSpeedPlus,
        kHitTimeMinus,
        kHitTimePlus,
        kHitSpeedTrack,
        kHitTimeTrack,
    };

    void ResetData();
    void FreeZoneSegments() { m_Zones.clear(); }
    void ClearDetectionGaps();

    // The whole chart into the canvas's (0, 0, width, height).
    void Draw(platform::Canvas& canvas, int width, int height, const tSpeedChartInput& in);
    int GetMinimumHeight(const tSpeedChartInput& in) const;

    // The column of a time.
    int XOfTime(std::uint32_t ms) const;
    // The cursor follows the engine; true when the view was recentred (a full redraw is due).
    bool SyncCursorToEngine(const tSpeedChartInput& in, int width, bool dragging);

    // Zooms: each returns whether anything changed (then a full drawing is due).
    bool TimeZoomIn(int width, bool analysing);
    bool TimeZoomOut(int width, bool analysing);
    bool TimeFullScreen(bool analysing);
    bool ChangeSpeedZoom(int step);
    bool SetSpeedZoomIndex(int index);

    eHit HitTest(int x, int y) const;
    // The drag modes: 0 time strip, 1 speed strip, 2 plot.
    void BeginDrag(int x, int y, int mode);
    // False until the mouse left the 3 x 3 square of the press; then the positions follow it.
    bool DragTo(int x, int y, int width);
    bool HasMoved() const { return m_bMoved; }
    void EndDrag() { m_bDragging = false; }
    bool IsDragging() const { return m_bDragging; }
    int GetDragMode() const { return m_nDragMode; }
    // The time a click at (x, y) asks for; false where a click does not seek (above the bottom of
    // the time strip, no scale, before 1 ms).
    bool TimeOfClick(int x, int y, std::uint32_t& ms) const;

    // The occurrences held open (a key still down) that started before the cursor, as bars to
    // the cursor: in their colour while tick / 500 is even, white while odd. False when none shows.
    bool DrawBlinking(platform::Canvas& canvas, int width, std::uint64_t tickMs) const;

    // The four values kept with the experiment: ZoomSpeed (table value), PosSpeed, ZoomTime, PosTime.
    std::array<int, 4> GetViewSettings() const;
    // A ZoomSpeed outside the table gives automatic zoom.
    void SetViewSettings(const std::array<int, 4>& values);

    // State of the last drawing, for the window and for tests.
    std::uint32_t m_nCursorMs = 0;
    bool m_bFollow = true;
    double m_dScaleX = 0;
    double m_dScaleY = 0;
    int m_nPlotLeft = 0;
    int m_nCurveBottom = -1;
    int m_nCurveHeight = 0;
    int m_nRowHeight = 10;
    std::uint32_t m_nDurationMs = 0;
    double m_dAxisMax = 0;
    double m_dLargest = 0;
    int m_nSpeedZoom = 0;
    int m_nSpeedPos = 0;
    int m_nTimeZoom = 0;
    int m_nTimePos = 0;
    double m_dZoomFactor = 1;
    int m_nPointCount = 0;
    std::vector<tInZone> m_Zones;
    std::vector<tSegmentInZone> m_Gaps;
    // The last sample examined, -1 before the first.
    int m_nGapLastIndex = -1;
    // The last gap runs from the last sample to the analysed end: it moves as samples come.
    bool m_bTrailingGap = false;
    wxString m_strGapKey = "Dummy";
    // Speed -, speed +, time -, time +, speed track, time track.
    std::array<platform::RectD, 6> m_Rects{};

private:
    void ComputeTimeScale(int plotWidth, int width, const tSpeedChartInput& in);
    void UpdateZoneSegments(const tSpeedChartInput& in, const std::vector<CDrawObj*>& zones);
    void UpdateDetectionGaps(const tSpeedChartInput& in);
    // The curve points of the samples that count; n the number of them.
    void ComputeSpeedCurve(const tSpeedChartInput& in, const platform::RectD& area, int n);
    void DrawSpeedCurves(platform::Canvas& canvas, const tSpeedChartInput& in, const platform::RectD& area,
                         double textHeight);
    void DrawTimeAxis(platform::Canvas& canvas, const tSpeedChartInput& in, double left, double right,
                      double axis, double gridBottom, double textHeight);
    void DrawTimeStrip(platform::Canvas& canvas, double left, double right);
    void DrawSpeedStrip(platform::Canvas& canvas, const platform::RectD& area);
    void DrawBar(platform::Canvas& canvas, std::uint32_t start, std::uint32_t end, double top, double height,
                 double right) const;
    void DrawActivityBand(platform::Canvas& canvas, const tSpeedChartInput& in, double top, double width,
                          int n);
    // How many leading samples have a position.
    static int CountCurveSamples(const CTestRecord& test);
    void ClampTimePos(int width);
    void ClampSpeedPos();

    // The chart behaviours' rows of the last drawing, for the blinking.
    struct tBehaviorRow
    {
        const CListRecBehavior* m_pList = nullptr;
        double m_dTop = 0;
        double m_dHeight = 0;
        platform::Colour m_Colour = 0;
    };
    std::vector<tBehaviorRow> m_InProgress;
    std::vector<platform::PointD> m_Smooth;
    std::vector<platform::PointD> m_Raw;
    // Drag.
    int m_nStartX = 0;
    int m_nStartY = 0;
    int m_nStartTimePos = 0;
    int m_nStartSpeedPos = 0;
    bool m_bDragging = false;
    bool m_bMoved = false;
    int m_nDragMode = 2;
    int m_nWidth = 0;
};

// Whether the current-test page's chart has anything to show by the display options.
bool SpeedChartHasContent(const tDisplayOptions& options);
