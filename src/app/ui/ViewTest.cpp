/*
 * Shows the current test as a picture with its command bar above a speed chart, with a movable
 * splitter between them. CViewSpeed gathers its input from the experiment and the engine through
 * hooks, draws the chart into a bitmap, and on a paint copies that bitmap and lays the cursor over
 * it. New data, sizes and zooms set a flag that has the bitmap drawn again; a cursor move that
 * leaves the view in place reuses it. During a run the times arrive through SetCurrentTime, which
 * spaces the drawings out. CViewTest derives the visible parts from the display options, then
 * sizes them. CWndColorScheme paints the heat map legend.
 */
#include "app/ui/ViewTest.h"

#include "LangIds.h"
#include "app/ui/PlaceholderPage.h"
#include "controls/SaveImageFile.h"
#include "controls/SplitterControl.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "platform/AppMessage.h"
#include "platform/Settings.h"
#include "platform/ui/GcCanvas.h"
#include "platform/ui/ImageConvert.h"
#include "platform/ui/MenuIds.h"
#include "results/TestHeatmap.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictMenu.h"
#include "video/ui/ViewCmdBar.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{

const char* const kSplitterKey = "SpeedView";
const char* const kSplitterValue = "Pos Splitter";
// The order is that of the four numbers in the chart's GetViewSettings and SetViewSettings. The
// names are also the keys in the database and the history, so reordering or renaming them would
// mix up or lose stored views.
const std::vector<wxString> kViewNames = {"ZoomSpeed", "PosSpeed", "ZoomTime", "PosTime"};

// The face comes from the system's GUI font but the height from the window's own character height,
// so the text follows the window it is drawn in.
platform::CanvasFont GuiFont(const wxWindow* window, bool bold)
{
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    platform::CanvasFont out;
    out.face = font.GetFaceName();
    out.pixelHeight = window->GetCharHeight();
    out.bold = bold;
    out.weight = bold ? 700 : 400;
    return out;
}

// A hook that is not set counts as false, so the chart works without a run or a recording to ask
// about.
bool Call(const std::function<bool()>& f)
{
    return f && f();
}

// The frame of a time: the nearest entry of the table (the later one on a tie), else from the rate.
int FrameOfTime(const CVideoEngine& engine, std::uint32_t ms)
{
    const int count = engine.Source().Times().GetCount();
    if (count > 0)
    {
        int best = 0;
        // Widened to signed 64 bits before subtracting: a time before the entry would otherwise
        // wrap to a huge unsigned distance.
        std::int64_t distance = std::llabs(std::int64_t(engine.Source().Times()[0]) - ms);
        for (int i = 1; i < count; ++i)
        {
            const std::int64_t d = std::llabs(std::int64_t(engine.Source().Times()[i]) - ms);
            // Relies on ascending times: once the distance grows, no later entry can be nearer. An
            // equal distance goes on, so with entries 0 and 40 a time of 20 gives index 1.
            if (d > distance)
                break;
            best = i;
            distance = d;
        }
        return best;
    }
    // Without a table the rate decides, rounded to the nearest frame: at 25 frames per second,
    // 1030 ms is 25.75 and gives frame 26.
    if (engine.Source().GetFps() > 0 && engine.Source().GetLastFrame() >= engine.Source().GetFirstFrame())
        return static_cast<int>(ms * engine.Source().GetFps() / 1000.0 + 0.5);
    return 0;
}

} // namespace

// --- Speed chart ------------------------------------------------------------------------------

CViewSpeed::CViewSpeed(wxWindow* parent, tSpeedViewHooks hooks)
    : wxWindow(parent, kId, wxPoint(0, 0), wxSize(10, 10), wxFULL_REPAINT_ON_RESIZE),
      m_hooks(std::move(hooks)), m_blink(this, 2514), m_liveTimer(this, 2515)
{
    // Only repaints: the cached chart is kept, and OnPaint passes the current clock to
    // DrawBlinking for the blinking parts.
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { Refresh(false); }, 2514);
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { DrawLive(); }, 2515);
    // wxAutoBufferedPaintDC needs this style; it also keeps the background from being erased
    // before each paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CViewSpeed::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { event.Skip(), ForceRedraw(); });
    Bind(wxEVT_LEFT_DOWN, &CViewSpeed::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CViewSpeed::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CViewSpeed::OnLeftUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CViewSpeed::OnWheel, this);
    Bind(wxEVT_CONTEXT_MENU, &CViewSpeed::OnContextMenu, this);
    // wxWidgets requires a window that captures the mouse to handle the loss of the capture. The
    // drag ends here without the seek that a button release may bring.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_Chart.EndDrag(), SetDragCursor(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { RunCommand(platform::FromMenuId(event.GetId())); });
}

bool CViewSpeed::HasTest() const
{
    const CExperiment* e = m_hooks.m_experiment ? m_hooks.m_experiment() : nullptr;
    return e && e->IsOpen() && e->m_CurrentTest.m_Id >= 0;
}

// Keeps the part of the input that costs a file check, settings and language lookups, so that
// paints can reuse it. It is rebuilt when the experiment, test, source or language differs. The
// speed unit is not part of that key: after such a change ForgetSteadyInput must be called.
const tSpeedChartInput& CViewSpeed::SteadyInput(const CExperiment& e) const
{
    const CTestRecord& test = e.m_CurrentTest;
    const int language = AppCore().m_Language.GetInterfaceLanguage();
    if (m_steady && m_steady->m_pExperiment == &e && m_steady->m_nTest == test.m_Id &&
        m_steady->m_nSource == test.m_Source && m_steady->m_nLanguage == language)
        return m_steady->m_in;
    tSteadyInput steady{&e, test.m_Id, test.m_Source, language, {}};
    tSpeedChartInput& in = steady.m_in;
    in.m_bVideoFile = test.VideoFileExists(e);
    const CAppSettings& settings = AppCore().m_Settings;
    in.m_nSpeedUnit = settings.GetSpeedUnit();
    const CAppSettings::UnitText names[] = {CAppSettings::TXT_SPEED_MM, CAppSettings::TXT_SPEED_CM,
                                            CAppSettings::TXT_SPEED_M};
    // The unit's text holds the value's place ("%s cm/s"): the name alone is wanted here.
    in.m_strSpeedUnit = settings.GetUnitText(names[std::clamp(in.m_nSpeedUnit, 0, 2)]);
    // Taking the place out of "%s cm/s" leaves " cm/s", so the trimming has to follow.
    in.m_strSpeedUnit.Replace("%s", wxString());
    in.m_strSpeedUnit.Trim(true).Trim(false);
    in.m_strTimeLabel = LangString(IDS_TIME_H_MM_SS);
    in.m_strActivity = LangString(IDS_ACTIVITY);
    in.m_strSpeed = LangString(IDS_SPEED_AXIS);
    in.m_Font = GuiFont(this, false);
    const wxSize ppi = wxGetDisplayPPI();
    // Display resolution in pixels per inch over 2.54: 96 gives about 37.8 pixels per centimetre.
    // A display that reports no resolution is taken as 96.
    in.m_dPixelsPerCm = (ppi.y > 0 ? ppi.y : 96) / 2.54;
    m_steady = std::move(steady);
    return m_steady->m_in;
}

// Copies the steady part and adds what can change between two paints. Without an open experiment
// and a current test the result is a default input, so callers not guarded by HasTest must check
// m_pTest. The pointers refer to the experiment's own data: use the input at once and do not store
// it.
tSpeedChartInput CViewSpeed::MakeInput() const
{
    CExperiment* e = m_hooks.m_experiment ? m_hooks.m_experiment() : nullptr;
    if (!e || !e->IsOpen() || e->m_CurrentTest.m_Id < 0)
        return {};
    tSpeedChartInput in = SteadyInput(*e);
    CTestRecord& test = e->m_CurrentTest;
    in.m_pTest = &test;
    in.m_pExperiment = e;
    in.m_pOptions = &e->m_DisplayOptions;
    // A negative duration becomes 0 before the cast; as an unsigned number, -1 would be over four
    // billion milliseconds.
    if (const CVideoFile* video = e->FindVideo(test.m_Source))
        in.m_nDurationMs = static_cast<std::uint32_t>(std::max(0, video->m_Duration));
    in.m_bAnalysing = Call(m_hooks.m_isAnalysing);
    in.m_bRecording = Call(m_hooks.m_isRecording);
    // A run's thread moves the engine's frame: the chart takes the time the frames brought.
    if (in.m_bAnalysing)
        in.m_nEngineMs = m_nRunMs;
    else if (const CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr)
        in.m_nEngineMs = static_cast<std::uint32_t>(std::max(0, engine->Source().FrameToMs(-1)));
    return in;
}

void CViewSpeed::ResetData(bool redraw)
{
    ForgetSteadyInput();
    m_Chart.ResetData();
    if (redraw)
        ForceRedraw();
}

// A plain Refresh may just copy the cached bitmap again. The flag makes the next OnPaint draw the
// chart itself anew.
void CViewSpeed::ForceRedraw()
{
    m_bFullRedraw = true;
    Refresh(false);
}

int CViewSpeed::GetMinimumHeight() const
{
    return m_Chart.GetMinimumHeight(MakeInput());
}

void CViewSpeed::RenderCache()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (!m_cache.IsOk() || m_cache.GetSize() != size)
        m_cache = wxBitmap(size, 24);
    wxMemoryDC dc(m_cache);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    {
        // The block ends the canvas before the bitmap leaves the DC below; the canvas draws
        // through that DC and must not outlive the selection.
        platform::GcCanvas canvas(dc);
        const tSpeedChartInput in = MakeInput();
        m_Chart.Draw(canvas, size.x, size.y, in);
        m_nDrawnRunMs = in.m_bAnalysing ? in.m_nEngineMs : 0;
    }
    // A bitmap still selected into a memory DC cannot be relied on for drawing or conversion
    // elsewhere, and OnPaint draws it right after this.
    dc.SelectObject(wxNullBitmap);
    m_bFullRedraw = false;
}

// The image is the chart without the cursor, and empty before the first drawing.
cv::Mat CViewSpeed::GetCachedImage() const
{
    return m_cache.IsOk() ? platform::ImageToMat(m_cache.ConvertToImage()) : cv::Mat();
}

void CViewSpeed::OnPaint(wxPaintEvent&)
{
    // Created before any return: a paint handler that makes no paint DC leaves the area invalid on
    // Windows, and paint events would keep coming.
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (!HasTest())
    {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        return;
    }
    if (size.x <= 0 || size.y <= 0)
        return;
    const tSpeedChartInput in = MakeInput();
    if (in.m_pTest->m_Id != m_nTestId)
    {
        // Another test's zone ids may be the same: its stays start from nothing.
        m_Chart.ResetData();
        m_nTestId = in.m_pTest->m_Id;
        m_bFullRedraw = true;
    }
    if (!m_cache.IsOk() || m_cache.GetSize() != size)
        m_bFullRedraw = true;
    // Fewer tracked points than the chart's count mean that the track was started again, so the
    // cursor returns to the start and the old drawing is dropped. An empty track does not count as
    // such a restart.
    if (in.m_pTest->m_Track.GetPointCount() > 0 &&
        (in.m_pTest->m_Track.GetTrackedPointCount() < m_Chart.m_nPointCount))
    {
        m_Chart.m_nCursorMs = 0;
        m_bFullRedraw = true;
    }
    // Asked only when no full drawing is due yet. A true result means that the cached bitmap no
    // longer fits the view.
    if (!m_bFullRedraw && m_Chart.SyncCursorToEngine(in, size.x, m_Chart.IsDragging()))
        m_bFullRedraw = true;
    if (m_bFullRedraw)
        RenderCache();
    if (m_cache.IsOk())
        dc.DrawBitmap(m_cache, 0, 0);
    // The cursor is drawn on the screen only, never into the cache.
    if (m_Chart.m_dScaleX > 0 && m_Chart.m_nCursorMs != 0 && !in.m_bAnalysing)
    {
        const int x = m_Chart.XOfTime(m_Chart.m_nCursorMs);
        // A cursor scrolled out of the view, or lying on the plot's left edge, is not drawn.
        if (x > m_Chart.m_nPlotLeft && x < size.x)
        {
            dc.SetPen(wxPen(wxColour(255, 0, 0), 1));
            dc.DrawLine(x, CSpeedChart::kStripHeight, x, size.y);
        }
        bool blinking = false;
        {
            platform::GcCanvas canvas(dc);
            blinking = m_Chart.DrawBlinking(canvas, size.x,
                                            static_cast<std::uint64_t>(wxGetLocalTimeMillis().GetValue()));
        }
        // The timer runs only while something blinks: each tick repaints and comes back here to
        // decide again. A running timer is left alone, since restarting it at every paint could
        // put its tick off.
        if (blinking && !m_blink.IsRunning())
            m_blink.Start(500);
        else if (!blinking)
            m_blink.Stop();
    }
    else
        m_blink.Stop();
}

// Takes a new time in one of three ways. Without a video file the cursor is set here; during a run
// the chart is redrawn at intervals; otherwise a repaint lets OnPaint take the cursor from the
// engine's frame.
void CViewSpeed::SetCurrentTime(std::uint32_t ms)
{
    if (ms == m_Chart.m_nCursorMs)
        return;
    const tSpeedChartInput in = MakeInput();
    if (!in.m_pTest || !in.m_bVideoFile)
    {
        // No engine frame will move the cursor, so it is set directly and held within the
        // duration: 65000 in a test of 60000 ms gives 60000. An unknown duration gives 0.
        m_Chart.m_nCursorMs = in.m_nDurationMs > 0 ? std::min(ms, in.m_nDurationMs) : 0;
        Refresh(false);
        return;
    }
    // Stored before the returns below, so a drawing that happens for another reason still gets the
    // latest time of the analysis.
    m_nRunMs = in.m_bAnalysing ? ms : 0;
    if (in.m_bAnalysing || in.m_bRecording)
    {
        // At most one full drawing per 500 ms of video while the run goes on; a time before the
        // last drawing's is another run's.
        if (ms < m_nLastLiveMs)
            m_nLastLiveMs = 0;
        // After a drawing at 2000 ms, a time of 2500 is still dropped and 2501 goes on.
        if (ms <= m_nLastLiveMs + 500)
            return;
        m_nPendingLiveMs = ms;
        // And at most kRunDrawIntervalMs apart: a fast analysis would have it redrawn at every
        // frame shown. The latest time waits for the timer.
        const auto since = std::chrono::steady_clock::now() - m_lastLiveDraw;
        const auto waitMs =
            kRunDrawIntervalMs - std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        // A timer already waiting is not restarted, or a steady stream of frames would put the
        // drawing off again and again. It uses m_nPendingLiveMs, which each accepted time
        // overwrites.
        if (waitMs <= 0)
            DrawLive();
        else if (!m_liveTimer.IsRunning())
            m_liveTimer.StartOnce(static_cast<int>(waitMs));
        return;
    }
    // No run is going on: a waiting live drawing is dropped, and the next run counts its intervals
    // from 0.
    m_liveTimer.Stop();
    m_nLastLiveMs = 0;
    // The smaller time is taken from the larger because both are unsigned. A jump of at least 500
    // ms is painted at once, while small steps, as in playback, wait for the next paint event.
    const bool far = (ms > m_Chart.m_nCursorMs ? ms - m_Chart.m_nCursorMs : m_Chart.m_nCursorMs - ms) >= 500;
    Refresh(false);
    if (far)
        Update();
}

// Reached directly from SetCurrentTime or later from the timer. The run may have ended in the
// meantime, so that is asked again before drawing. The time is recorded here and not when it was
// requested, so the 500 ms count from what was drawn.
void CViewSpeed::DrawLive()
{
    m_liveTimer.Stop();
    if (!Call(m_hooks.m_isAnalysing) && !Call(m_hooks.m_isRecording))
        return;
    m_nLastLiveMs = m_nPendingLiveMs;
    m_lastLiveDraw = std::chrono::steady_clock::now();
    m_bFullRedraw = true;
    Refresh(false);
    Update();
}

// The cursor shows the directions in which the view can move: sideways when only part of the time
// is visible, up and down when the largest speed exceeds the axis. Drag modes 0 and 1 allow one
// direction, the other mode both. It reads the drag state, so call it after BeginDrag or EndDrag.
void CViewSpeed::SetDragCursor()
{
    wxStockCursor cursor = wxCURSOR_ARROW;
    if (m_Chart.IsDragging())
    {
        const bool zoomed = m_Chart.m_dZoomFactor < 1;
        const bool taller = m_Chart.m_dLargest > m_Chart.m_dAxisMax;
        switch (m_Chart.GetDragMode())
        {
        case 0:
            cursor = zoomed ? wxCURSOR_SIZEWE : wxCURSOR_ARROW;
            break;
        case 1:
            cursor = taller ? wxCURSOR_SIZENS : wxCURSOR_ARROW;
            break;
        default:
            cursor = zoomed ? (taller ? wxCURSOR_SIZING : wxCURSOR_SIZEWE)
                            : (taller ? wxCURSOR_SIZENS : wxCURSOR_ARROW);
            break;
        }
    }
    SetCursor(wxCursor(cursor));
}

// The zoom buttons act on the press. Any other place starts a drag, and OnLeftUp turns it into a
// seek if the mouse did not move.
void CViewSpeed::OnLeftDown(wxMouseEvent& event)
{
    if (!HasTest())
        return;
    const bool analysing = Call(m_hooks.m_isAnalysing);
    const int width = GetClientSize().x;
    switch (m_Chart.HitTest(event.GetX(), event.GetY()))
    {
    case CSpeedChart::kHitTimeMinus:
        if (m_Chart.TimeZoomOut(width, analysing))
            ForceRedraw();
        return;
    case CSpeedChart::kHitTimePlus:
        if (m_Chart.TimeZoomIn(width, analysing))
            ForceRedraw();
        return;
    case CSpeedChart::kHitSpeedMinus:
        if (m_Chart.ChangeSpeedZoom(+1))
            ForceRedraw();
        return;
    case CSpeedChart::kHitSpeedPlus:
        if (m_Chart.ChangeSpeedZoom(-1))
            ForceRedraw();
        return;
    case CSpeedChart::kHitTimeTrack:
        m_Chart.BeginDrag(event.GetX(), event.GetY(), 0);
        break;
    case CSpeedChart::kHitSpeedTrack:
        m_Chart.BeginDrag(event.GetX(), event.GetY(), 1);
        break;
    default:
        m_Chart.BeginDrag(event.GetX(), event.GetY(), 2);
        break;
    }
    // With the capture, the moves and the release still arrive when the mouse leaves the window;
    // otherwise the drag could stay open.
    if (!HasCapture())
        CaptureMouse();
    SetDragCursor();
}

void CViewSpeed::OnMotion(wxMouseEvent& event)
{
    if (m_Chart.IsDragging() && m_Chart.DragTo(event.GetX(), event.GetY(), GetClientSize().x))
        ForceRedraw();
}

void CViewSpeed::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    // Both are read before EndDrag, which closes the drag they describe.
    const bool wasDragging = m_Chart.IsDragging();
    const bool moved = m_Chart.HasMoved();
    m_Chart.EndDrag();
    SetDragCursor();
    if (wasDragging && !moved)
        SeekAt(event.GetX(), event.GetY());
}

// Moves to the time under a click. With a video and an engine the engine goes to the frame;
// otherwise the cursor goes to the nearest track sample, or to the clicked time if there is none.
// The row of that sample is shown in both cases.
void CViewSpeed::SeekAt(int x, int y)
{
    CExperiment* e = m_hooks.m_experiment ? m_hooks.m_experiment() : nullptr;
    CVideoEngine* engine = m_hooks.m_engine ? m_hooks.m_engine() : nullptr;
    // HasTest also guarantees that the experiment pointer is set for its use below. The engine may
    // still be null.
    if (!HasTest() || Call(m_hooks.m_isAnalysing) || Call(m_hooks.m_isRecording) ||
        (engine && engine->m_bRunning))
        return;
    std::uint32_t t = 0;
    if (!m_Chart.TimeOfClick(x, y, t))
        return;
    wxBusyCursor wait;
    CTestRecord& test = e->m_CurrentTest;
    int index = -1;
    const tMyPoint* sample = test.m_Track.FindPointNearTime(t, index);
    if (!test.VideoFileExists(*e) || !engine)
    {
        m_Chart.m_bFollow = false;
        if (sample && m_hooks.m_showPointRow)
            m_hooks.m_showPointRow(index, true);
        SetCurrentTime(sample ? TrackMs(sample->MilliSec) : t);
        return;
    }
    const int frame = FrameOfTime(*engine, t);
    if (frame < 0)
        return;
    // Following is switched off before the engine moves, so that the view is not in follow mode
    // when the new frame's time arrives.
    m_Chart.m_bFollow = false;
    engine->GotoFrame(frame);
    // The sample nearest in time can belong to another frame than the one reached; the second
    // argument tells whether they match.
    if (sample && m_hooks.m_showPointRow)
        m_hooks.m_showPointRow(index, sample->NumFrame == frame);
}

void CViewSpeed::OnWheel(wxMouseEvent& event)
{
    if (!HasTest() || Call(m_hooks.m_isAnalysing))
        return;
    RunCommand(event.GetWheelRotation() > 0 ? kTimeZoomIn : kTimeZoomOut);
}

std::unique_ptr<wxMenu> CViewSpeed::BuildMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    const auto add = [&menu](int id, const wxString& text, wxItemKind kind = wxITEM_NORMAL)
    { menu->Append(platform::ToMenuId(id), text, wxString(), kind); };
    add(kTimeFullScreen, "Time Full screen", wxITEM_CHECK);
    add(kTimeZoomOut, "Time -");
    add(kTimeZoomIn, "Time +");
    menu->AppendSeparator();
    add(kSpeedAuto, "Speed Auto", wxITEM_CHECK);
    menu->AppendSeparator();
    add(kSaveAsBitmap, "Save as bitmap");
    // Translated before the speed scales go in, because their labels are already built in the
    // interface language.
    TranslateMenu(AppCore().m_LangDb, menu.get(), kMenuId);
    // The fixed speed scales, before the last two items.
    for (int index = 1; index < static_cast<int>(CSpeedChart::kSpeedZooms.size()); ++index)
    {
        // The scales are in millimetres, and the label takes the unit that suits the size: 5 stays
        // 5 mm, 50 becomes 5 cm and 2000 becomes 2 m. Index 0 is the automatic scale added above,
        // so the loop starts at 1.
        const int value = CSpeedChart::kSpeedZooms[std::size_t(index)];
        wxString label;
        if (value < 10)
            label = FormatLang(IDS_UNIT_SPEED_MM_FMT, wxString::Format("%d", value));
        else if (value < 1000)
            label = FormatLang(IDS_UNIT_SPEED_CM_FMT, wxString::Format("%d", value / 10));
        else
            label = FormatLang(IDS_UNIT_SPEED_M_FMT, wxString::Format("%d", value / 1000));
        // The menu starts with 7 items, so the first scale lands at position 5, after the
        // automatic entry and before the last separator. The count grows with each insertion,
        // which keeps the scales in order.
        menu->Insert(menu->GetMenuItemCount() - 2, platform::ToMenuId(kSpeedAuto + index), label, wxString(),
                     wxITEM_CHECK);
    }
    // Has to follow the loop: the checked item may be one of the scales just inserted.
    menu->Check(platform::ToMenuId(kSpeedAuto + m_Chart.m_nSpeedZoom), true);
    const bool whole = m_Chart.m_dZoomFactor >= 1;
    menu->Check(platform::ToMenuId(kTimeFullScreen), whole);
    menu->Enable(platform::ToMenuId(kTimeZoomOut), !whole);
    menu->Enable(platform::ToMenuId(kTimeZoomIn),
                 HasTest() && !Call(m_hooks.m_isAnalysing) && m_Chart.m_dScaleX < 1);
    return menu;
}

void CViewSpeed::OnContextMenu(wxContextMenuEvent& event)
{
    if (!HasTest() || Call(m_hooks.m_isAnalysing))
        return;
    std::unique_ptr<wxMenu> menu = BuildMenu();
    if (m_popup)
        m_popup(*menu);
    else
        PopupMenu(menu.get(), ScreenToClient(event.GetPosition()));
}

// Shared by the menu and the wheel. The ids from kSpeedAuto upwards stand for scale indexes, so
// the other commands must lie outside that range.
void CViewSpeed::RunCommand(int id)
{
    if (!HasTest())
        return;
    const bool analysing = Call(m_hooks.m_isAnalysing);
    const int width = GetClientSize().x;
    bool changed = false;
    if (id == kTimeFullScreen)
        changed = m_Chart.TimeFullScreen(analysing);
    else if (id == kTimeZoomOut)
        changed = m_Chart.TimeZoomOut(width, analysing);
    else if (id == kTimeZoomIn)
        changed = m_Chart.TimeZoomIn(width, analysing);
    else if (id >= kSpeedAuto && id < kSpeedAuto + static_cast<int>(CSpeedChart::kSpeedZooms.size()))
        changed = m_Chart.SetSpeedZoomIndex(id - kSpeedAuto);
    else if (id == kSaveAsBitmap)
        SaveAsImage();
    if (changed)
        ForceRedraw();
}

void CViewSpeed::SaveAsImage()
{
    if (!HasTest())
        return;
    // A redraw still waiting for its paint event is done now, so the saved image matches the
    // current view.
    if (!m_cache.IsOk() || m_bFullRedraw)
        RenderCache();
    const cv::Mat image = GetCachedImage();
    if (!image.empty())
        SaveImageFile(image, this);
}

void CViewSpeed::LoadViewSettings()
{
    // Reset first, so that the view of an earlier experiment does not stay when none is open.
    m_Chart.SetViewSettings({0, 0, 0, 0});
    CExperiment* e = m_hooks.m_experiment ? m_hooks.m_experiment() : nullptr;
    if (!e || !e->IsOpen())
        return;
    std::vector<wxString> values(kViewNames.size());
    int found = 0;
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            found = GetInfoValues(db, kViewNames, values);
    }
    // Values of the history override those of the database, but only if the database held at least
    // one. An empty text or "_" leaves the database value in place.
    if (found > 0 && !e->IsNew() && e->m_Shell.m_ReadHistoryString)
        for (std::size_t i = 0; i < kViewNames.size(); ++i)
        {
            const wxString history = e->m_Shell.m_ReadHistoryString(kViewNames[i]);
            if (history != "_" && !history.empty())
                values[i] = history;
        }
    // Defaults for texts that are missing or not whole numbers: "12a" is refused and leaves the
    // default. The first one is -1, not 0.
    std::array<int, 4> numbers = {-1, 0, 0, 0};
    for (std::size_t i = 0; i < numbers.size(); ++i)
    {
        long value = 0;
        if (!values[i].empty() && values[i].ToLong(&value))
            numbers[i] = static_cast<int>(value);
    }
    m_Chart.SetViewSettings(numbers);
    ForgetSteadyInput();
    ForceRedraw();
}

void CViewSpeed::SaveViewSettings()
{
    CExperiment* e = m_hooks.m_experiment ? m_hooks.m_experiment() : nullptr;
    if (!e || !e->IsOpen())
        return;
    const std::array<int, 4> numbers = m_Chart.GetViewSettings();
    std::vector<wxString> values;
    for (const int n : numbers)
        values.push_back(wxString::Format("%d", n));
    // With temporary files in use, a read-only or unmodified experiment does not get the view
    // written to its database. The history below receives it in either case.
    if (!(AppCore().m_Settings.UseTempFile && (e->IsReadOnly() || !e->IsModified())))
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            SetInfoValues(db, kViewNames, values);
    }
    if (e->m_Shell.m_WriteHistoryString)
        for (std::size_t i = 0; i < kViewNames.size(); ++i)
            e->m_Shell.m_WriteHistoryString(kViewNames[i], values[i]);
}

// --- Legend -----------------------------------------------------------------------------------

CWndColorScheme::CWndColorScheme(wxWindow* parent) : wxWindow(parent, kId, wxPoint(0, 0), wxSize(10, 10))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CWndColorScheme::OnPaint, this);
}

// Measured once, on the first call, since it needs a DC and a canvas; a negative value means not
// yet measured.
int CWndColorScheme::GetLegendHeight()
{
    if (m_nLegendHeight >= 0)
        return m_nLegendHeight;
    wxClientDC dc(this);
    platform::GcCanvas canvas(dc);
    m_nLegendHeight = GetHeatmapLegendHeight(canvas, GuiFont(this, true));
    return m_nLegendHeight;
}

void CWndColorScheme::Set(int scheme, double maximumSeconds, bool secondsOnly)
{
    // An exact comparison of the maximum is enough: its only purpose is to skip the repaint when
    // nothing was changed.
    if (scheme == m_nScheme && maximumSeconds == m_dMaximum && secondsOnly == m_bSecondsOnly)
        return;
    m_nScheme = scheme;
    m_dMaximum = maximumSeconds;
    m_bSecondsOnly = secondsOnly;
    Refresh(false);
}

// The canvas is built from a memory or a window DC, so the actual type is looked up, which lets
// the legend go to a bitmap as well as the screen. Any other DC gets nothing.
void CWndColorScheme::DrawLegend(wxDC& dc, const wxRect& rect)
{
    auto* memory = dynamic_cast<wxMemoryDC*>(&dc);
    auto* window = dynamic_cast<wxWindowDC*>(&dc);
    // GetRight and GetBottom are the last pixels inside, and the edges wanted here lie one past
    // them: x 0 with width 100 gives 99, then 100.
    const platform::PixelRect r{rect.x, rect.y, rect.GetRight() + 1, rect.GetBottom() + 1};
    if (memory)
    {
        platform::GcCanvas canvas(*memory);
        DrawHeatmapLegend(canvas, r, m_nScheme, m_dMaximum, m_bSecondsOnly, GuiFont(this, true));
    }
    else if (window)
    {
        platform::GcCanvas canvas(*window);
        DrawHeatmapLegend(canvas, r, m_nScheme, m_dMaximum, m_bSecondsOnly, GuiFont(this, true));
    }
}

void CWndColorScheme::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x > 0 && size.y > 0)
        DrawLegend(dc, wxRect(wxPoint(0, 0), size));
}

// --- Page -------------------------------------------------------------------------------------

CViewTest::CViewTest(wxWindow* parent, wxWindowID id, tSpeedViewHooks hooks)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    m_placeholder = new CViewDummy(this);
    m_placeholder->Hide();
    m_pict = new CMyPict(this, 2317);
    m_pict->m_nOwnerKind = 0;
    InstallPictMenu(*m_pict);
    m_bar = new CViewCmdBar(this);
    m_bar->SetFocusWindow(m_pict);
    m_bar->LoadImages();
    m_speed = new CViewSpeed(this, std::move(hooks));
    m_splitter = new CSplitterControl(this, wxRect(0, 0, 100, 6));
    m_splitter->m_nMin = 200;
    const int stored = platform::SettingsStore::Get().ReadInt(kSplitterKey, kSplitterValue, 50);
    // Stored as a percentage; anything outside 0 to 100 falls back to the middle.
    m_dSplitRatio = stored > 100 || stored < 0 ? 0.5 : stored / 100.0;
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { event.Skip(), RecalcLayout(); });
    Bind(platform::EVT_APP_MESSAGE, &CViewTest::OnSplitterMoved, this);
}

CViewTest::~CViewTest()
{
    platform::SettingsStore::Get().WriteInt(kSplitterKey, kSplitterValue,
                                            static_cast<int>(m_dSplitRatio * 100));
    // The child windows are destroyed by the base class after this body, so the bar still exists
    // here and can let go of the engine.
    m_bar->SetEngine(nullptr);
}

wxWindow* CViewTest::GetPlaceholder() const
{
    return m_placeholder;
}

void CViewTest::SetEngine(CVideoEngine* engine)
{
    m_bar->SetEngine(engine);
}

// Gives 0 for the picture alone, 1 for the chart alone, 2 for both and 3 for neither, which shows
// the placeholder. Without an experiment it is the picture.
int CViewTest::ComputeLayoutMode() const
{
    if (!m_pExperiment)
        return 0;
    const tDisplayOptions& o = m_pExperiment->m_DisplayOptions;
    const bool head =
        o.m_bShowHead && m_pExperiment->m_CurrentTest.m_Id >= 0 && m_pExperiment->IsHeadDetectionEnabled();
    // The tracking group's switch overrides its items: with it off, checked video or arena boxes
    // do not bring up the picture.
    const bool picture =
        o.m_bShowTracking && (o.m_bShowVideo || o.m_bShowArena || o.m_bShowCenterTrace ||
                              o.m_bShowCenterTmpTrace || o.m_bShowCenter || o.m_bShowBlobs || head);
    const bool chart = SpeedChartHasContent(o);
    return picture && chart ? 2 : picture ? 0 : chart ? 1 : 3;
}

void CViewTest::UpdateLayoutMode()
{
    m_nMode = ComputeLayoutMode();
    ApplyLayoutMode();
}

void CViewTest::ApplyLayoutMode()
{
    const bool picture = m_nMode == 0 || m_nMode == 2;
    m_bar->Show(picture);
    m_pict->Show(picture);
    m_splitter->Show(m_nMode == 2);
    m_speed->Show(m_nMode == 1 || m_nMode == 2);
    m_placeholder->Show(m_nMode == 3);
    RecalcLayout();
    Refresh();
    Update();
}

// Called after a change of options. A new mode rebuilds everything whatever the arguments; in the
// same mode, force repaints the picture and resetZoneRows drops the chart's zone segments. The
// chart is redrawn with fresh settings either way.
void CViewTest::RefreshLayout(bool resetZoneRows, bool force)
{
    const int mode = ComputeLayoutMode();
    if (mode != m_nMode)
    {
        m_nMode = mode;
        ApplyLayoutMode();
        m_pict->Refresh(false);
        m_speed->GetChart().FreeZoneSegments();
        m_speed->ForgetSteadyInput();
        m_speed->ForceRedraw();
        return;
    }
    if (force)
        m_pict->Refresh(false);
    if (resetZoneRows)
        m_speed->GetChart().FreeZoneSegments();
    m_speed->ForgetSteadyInput();
    m_speed->ForceRedraw();
}

// Sizes only the windows that the current mode shows; the hidden ones keep their old place, so a
// change of mode has to come through here again.
void CViewTest::RecalcLayout()
{
    if (!m_pict)
        return;
    const wxSize client = GetClientSize();
    const int W = client.x;
    const int H = client.y;
    const int c = m_bar->GetSize().y;
    switch (m_nMode)
    {
    case 0:
        m_bar->SetSize(0, 0, W, c);
        m_pict->SetSize(0, c, W, std::max(0, H - c));
        break;
    case 1:
        m_speed->SetSize(0, 0, W, H);
        break;
    case 2:
    {
        // The split is the middle of the 6 pixel bar. With a height of 1000 and a ratio of 0.5 it
        // is 500: the bar covers 497 to 502, the picture ends above it and the chart starts at
        // 503.
        int p = static_cast<int>(H * m_dSplitRatio);
        const int most = H - m_speed->GetMinimumHeight() - 6;
        m_splitter->m_nMin = 200;
        m_splitter->m_nMax = most;
        // The upper limit is applied last, so in a low window the chart's minimum height wins over
        // the 200 pixels above it. The ratio itself is not changed, and the old split returns when
        // the window grows.
        p = std::min(std::max(p, 200), most);
        m_splitter->SetSize(0, p - 3, W, 6);
        m_bar->SetSize(0, 0, W, c);
        m_pict->SetSize(0, c, W, std::max(0, p - c - 3));
        m_speed->SetSize(0, p + 3, W, std::max(0, H - p - 3));
        break;
    }
    default:
        m_placeholder->SetSize(0, 0, W, H);
        break;
    }
}

void CViewTest::OnSplitterMoved(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    if (message.message != CSplitterControl::kMessage)
    {
        event.Skip();
        return;
    }
    const int height = GetClientSize().y;
    if (height == 0)
        return;
    const wxRect bar = m_splitter->GetRect();
    // The inverse of the layout above: a bar from 497 to 502 in a height of 1000 gives 1000 /
    // 2000, which is 0.5. The ratio, not the position, is kept so that the split scales with the
    // window.
    m_dSplitRatio = (bar.GetTop() + bar.GetBottom() + 1) / (2.0 * height);
    RecalcLayout();
}
