/*
 * Implements the diagram window: it paints the objects and lets the user select, move, resize,
 * draw and edit them. Input handlers turn client pixels into paper units, change the objects in
 * the container and request a repaint, which OnPaint builds off screen. m_interactMode and
 * m_subMode carry a gesture: the button press chooses mode and handle, mouse moves apply them, the
 * release finishes and clears them. A container snapshot is taken before a drag or a deletion, so
 * that undo has a state to return to. Scroll positions are in zoomed pixels, object rectangles in
 * unzoomed paper units.
 */
#include "diagram/ui/DiagramEditor.h"

#include "diagram/UMLLineSegment.h"
#include "diagram/ui/DiagramDraw.h"
#include "diagram/ui/DiagramMenu.h"
#include "platform/AppMessage.h"
#include "platform/ui/GcCanvas.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

using platform::Canvas;
using platform::PixelPoint;
using platform::PixelRect;

namespace
{
constexpr int kPanTimerId = 100;
constexpr int kPanInterval = 10;
// The pointer's distance from the starting point divided by this is the scroll of one timer tick:
// 160 pixels away scrolls 10. Below 16 pixels the integer division gives 0 and the view rests.
constexpr int kPanDivisor = 16;
// Affects just the choice of cursor, not the scrolling itself.
constexpr int kPanDeadZone = 16;
constexpr int kWheelDelta = 120;

// Shared by every editor of the program, as the system's wheel is.
int g_wheelAccumulator = 0;

platform::Colour ToColour(const wxColour& colour)
{
    return platform::MakeColour(colour.Red(), colour.Green(), colour.Blue());
}

// The left and top edges belong to the rectangle, the right and bottom ones do not, so an empty
// rectangle contains no point.
bool Contains(const PixelRect& r, wxPoint p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
} // namespace

// First half of a two-step construction: it sets up the state without a window, and Create makes
// the window and binds the events.
CDiagramEditor::CDiagramEditor()
    : m_bkgndCol(ToColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW))),
      m_nonClientBkgndCol(ToColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW))),
      m_panTimer(this, kPanTimerId)
{
    // The order matters, because GetCursorForPoint picks by index: 0 is vertical, 1 the rising
    // diagonal, 2 horizontal, 3 the falling diagonal.
    m_panCursors = {wxCursor(wxCURSOR_SIZENS),   wxCursor(wxCURSOR_SIZENESW), wxCursor(wxCURSOR_SIZEWE),
                    wxCursor(wxCURSOR_SIZENWSE), wxCursor(wxCURSOR_SIZENS),   wxCursor(wxCURSOR_SIZENESW),
                    wxCursor(wxCURSOR_SIZEWE),   wxCursor(wxCURSOR_SIZENWSE)};
    ResetState();
}

CDiagramEditor::~CDiagramEditor()
{
    // Stopped first, so that no further tick is sent to a window that is going away.
    m_panTimer.Stop();
    // The objects' dialogs may point at this window: hide them before it goes.
    if (m_objs != nullptr)
        for (int i = 0; i < m_objs->GetSize(); ++i)
            if (CDiagramEntity* object = m_objs->GetAt(i))
                if (CDiagramPropertyView* dialog = object->GetPropertyDialog())
                    dialog->Hide();
}

// Uses the container passed in, or makes one of its own when given null. A container passed in
// stays the caller's and has to outlive the editor, whose destructor still walks through its
// objects. On failure it returns false before events are bound.
bool CDiagramEditor::Create(long style, const wxRect& rect, wxWindow* parent,
                            CDiagramEntityContainer* container)
{
    if (container != nullptr)
    {
        m_ownContainer.reset();
        m_objs = container;
    }
    else
    {
        m_ownContainer = std::make_unique<CDiagramEntityContainer>();
        m_objs = m_ownContainer.get();
    }
    // OnPaint covers the whole client area itself; letting the system erase it first would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxWANTS_CHARS lets keys such as the arrows and Enter reach OnKeyDown instead of being used
    // for moving between controls.
    if (!wxWindow::Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(),
                          style | wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE))
        return false;
    BindEvents();
    const tDiagramSize size = GetVirtualSize();
    if (size.cx == 0 && size.cy == 0)
        SetVirtualSize({rect.width, rect.height});
    SetupScrollbars();
    return true;
}

// Connects the window's events to the handlers. It must run once per window: a second run would
// bind the handlers again and each event would be handled twice.
void CDiagramEditor::BindEvents()
{
    Bind(wxEVT_PAINT, &CDiagramEditor::OnPaint, this);
    // An empty handler that does not skip the event keeps the default erasing from happening.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_SET_CURSOR, [this](wxSetCursorEvent& event) { OnSetCursor(event); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { OnSize(event); });
    // One handler serves the eight scroll events; the orientation tells which bar sent them, and
    // ScrollTarget later sorts them by type.
    const auto scroll = [this](wxScrollWinEvent& event)
    {
        if (event.GetOrientation() == wxHORIZONTAL)
            OnHScroll(event);
        else
            OnVScroll(event);
    };
    Bind(wxEVT_SCROLLWIN_TOP, scroll);
    Bind(wxEVT_SCROLLWIN_BOTTOM, scroll);
    Bind(wxEVT_SCROLLWIN_LINEUP, scroll);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, scroll);
    Bind(wxEVT_SCROLLWIN_PAGEUP, scroll);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, scroll);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, scroll);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, scroll);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { OnLButtonDown(event); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) { OnLButtonUp(event); });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) { OnLButtonDblClk(event); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) { OnRButtonDown(event); });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& event) { OnRButtonUp(event); });
    Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent& event) { OnMButtonDown(event); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) { OnMouseMove(event); });
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) { OnMouseWheel(event); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { OnKeyDown(event); });
    // Panning goes on without a button held, so it must end when the user turns to another window.
    // Skipping leaves the default focus handling in place.
    Bind(wxEVT_KILL_FOCUS,
         [this](wxFocusEvent& event)
         {
             StopPanning();
             event.Skip();
         });
    Bind(
        wxEVT_TIMER, [this](wxTimerEvent&) { OnPanningTimer(); }, kPanTimerId);
    Bind(wxEVT_MENU, &CDiagramEditor::OnCommand, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CDiagramEditor::OnCaptureLost, this);
}

// wxWidgets requires a window that captures the mouse to handle this event. Drawing mode is kept,
// so the chosen drawing tool stays ready for the next press.
void CDiagramEditor::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: the gesture ends where it was.
    if (m_interactMode != MODE_DRAWING)
        m_interactMode = MODE_NONE;
    // The band is painted only in its own mode, so this repaint also removes one that was being
    // drawn.
    RedrawWindow();
}

// Receives the choices from the popup menus. Menu ids are first turned into command ids; those
// from 100 to 200 are meant for the selected objects and the others for the editor.
void CDiagramEditor::OnCommand(wxCommandEvent& event)
{
    const int id = CommandOfMenuItem(event.GetId());
    if (id >= 100 && id <= 200)
    {
        OnObjectCommand(id);
        return;
    }
    switch (id)
    {
    case ID_DIAGRAM_CUT:
        Cut();
        break;
    case ID_DIAGRAM_COPY:
        Copy();
        break;
    case ID_DIAGRAM_PASTE:
        Paste();
        break;
    case ID_DIAGRAM_GROUP:
        OnEditGroup();
        break;
    case ID_DIAGRAM_UNGROUP:
        OnEditUngroup();
        break;
    case ID_DIAGRAM_PASTE_POSITION:
        // Uses the place where the right button went down, already in paper units; by now the
        // pointer is somewhere on the menu.
        PasteToPosition(m_rightPress);
        break;
    default:
        // An id that is not known here goes on to the parent windows.
        event.Skip();
        break;
    }
}

// ---- State ----

void CDiagramEditor::ResetState()
{
    m_selectionRect = wxRect();
    m_interactMode = MODE_NONE;
    m_zoom = 1.0;
    m_deltaPoint = wxPoint();
    m_bgResizeSelected = false;
    m_multiSelObj = nullptr;
    m_resizeObj = nullptr;
    m_subMode = 0;
    m_drawing = false;
    NotifyParent();
    m_leftPress = wxPoint();
    m_rightPress = {};
    StopPanning();
    // The object that new ones are cloned from is dropped too, so drawing has to be started anew
    // with StartDrawingObject.
    m_drawObject.reset();
    // The constructor comes through here before there is a window, so scroll bars and repaint wait
    // for a handle.
    if (GetHandle() != nullptr)
    {
        m_scrollPos = {0, 0};
        SetupScrollbars();
        RedrawWindow();
    }
}

// Empties the diagram together with its undo and redo history, so clearing cannot be undone, and
// leaves it marked as unmodified.
void CDiagramEditor::Clear()
{
    SetRedraw(false);
    // Runs before RemoveAll because the editor keeps plain pointers to objects of a gesture, which
    // must not outlast the objects.
    ResetState();
    if (m_objs != nullptr)
    {
        m_objs->RemoveAll();
        m_objs->ClearUndo();
        m_objs->ClearRedo();
        m_objs->SetModified(false);
    }
    SetRedraw(true);
    RedrawWindow();
}

// Drops what a gesture remembers about particular objects. It is called after steps that can
// remove or replace objects, such as delete, cut, undo and redo, when the pointers kept for moving
// or resizing may no longer be valid. Drawing and rubber-band modes stay, as they refer to no
// object in the container.
void CDiagramEditor::ForgetGesture()
{
    m_resizeObj = nullptr;
    m_multiSelObj = nullptr;
    m_subMode = DEHT_NONE;
    if (m_interactMode == MODE_MOVING || m_interactMode == MODE_RESIZING || m_interactMode == MODE_BGRESIZING)
        m_interactMode = MODE_NONE;
}

void CDiagramEditor::NotifyParent()
{
    // There is no parent until Create has run, and ResetState already calls this from the
    // constructor.
    if (wxWindow* parent = GetParent())
        platform::PostAppMessage(parent, kMsgDiagramChanged);
}

// Counts nested requests: after false, false, true the drawing is still held back, and one more
// true releases it. The count stops at zero, so a surplus true does no harm. Releasing does not
// repaint; the caller follows with RedrawWindow.
void CDiagramEditor::SetRedraw(bool redraw)
{
    m_redrawOff += redraw ? -1 : 1;
    m_redrawOff = std::max(0, m_redrawOff);
}

// Asks for a repaint, which comes later as a paint event. A request made while drawing is held
// back is dropped, not remembered.
void CDiagramEditor::RedrawWindow()
{
    if (GetHandle() != nullptr && m_redrawOff == 0)
        Refresh(false);
}

// ---- Geometry ----

tDiagramSize CDiagramEditor::GetVirtualSize() const
{
    tDiagramSize size = m_objs != nullptr ? m_objs->GetVirtualSize() : tDiagramSize{};
    // Each missing dimension is filled in from the client area by itself: a paper of 0 by 500 in a
    // window of 800 by 600 counts as 800 by 500.
    if (size.cx == 0 || size.cy == 0)
    {
        const wxSize client = GetHandle() != nullptr ? GetClientSize() : wxSize(0, 0);
        if (size.cx == 0)
            size.cx = client.x;
        if (size.cy == 0)
            size.cy = client.y;
    }
    return size;
}

// Does nothing when the size stays the same, so a drag that does not change the paper costs no new
// scroll bars and no repaint here.
void CDiagramEditor::SetVirtualSize(tDiagramSize size)
{
    if (m_objs == nullptr || size == GetVirtualSize())
        return;
    m_objs->SetVirtualSize(size);
    SetupScrollbars();
    RedrawWindow();
}

// Converts a client position to paper units: the scroll position is added first, as it is in
// zoomed pixels, and then the zoom divided out. Client x 100, scrolled by 50 at zoom 2, is paper x
// 75.
PixelPoint CDiagramEditor::ScreenToVirtual(wxPoint client) const
{
    return {TruncateToInt((client.x + m_scrollPos[0]) / m_zoom + 0.5),
            TruncateToInt((client.y + m_scrollPos[1]) / m_zoom + 0.5)};
}

// The reverse of ScreenToVirtual: paper x 75 at zoom 2, scrolled by 50, is client x 100. The
// result has its edges in order, so it suits boxes but not line segments.
PixelRect CDiagramEditor::VirtualToScreen(const PixelRect& rect) const
{
    const PixelRect r = rect.Normalized();
    return {TruncateToInt(r.left * m_zoom - m_scrollPos[0] + 0.5),
            TruncateToInt(r.top * m_zoom - m_scrollPos[1] + 0.5),
            TruncateToInt(r.right * m_zoom - m_scrollPos[0] + 0.5),
            TruncateToInt(r.bottom * m_zoom - m_scrollPos[1] + 0.5)};
}

// The rectangle that handles and hit tests work with on screen. Putting a segment's edges in order
// would turn it onto the other diagonal: a line from (50, 10) to (10, 40) would become one from
// (10, 10) to (50, 40), and its handles would be looked for at the wrong corners.
PixelRect CDiagramEditor::ObjectClientRect(const CDiagramEntity& object) const
{
    const PixelRect r = object.GetRect();
    if (dynamic_cast<const CUMLLineSegment*>(&object) == nullptr)
        return VirtualToScreen(r);
    // A segment's rectangle runs from its start to its end.
    return {TruncateToInt(r.left * m_zoom - m_scrollPos[0] + 0.5),
            TruncateToInt(r.top * m_zoom - m_scrollPos[1] + 0.5),
            TruncateToInt(r.right * m_zoom - m_scrollPos[0] + 0.5),
            TruncateToInt(r.bottom * m_zoom - m_scrollPos[1] + 0.5)};
}

// ScreenToVirtual divides by the zoom, so the minimum is itself kept from falling below
// kMinimumZoom. The current zoom is not adjusted until the next SetZoom.
void CDiagramEditor::SetZoomMin(double zoom)
{
    m_zoomMin = std::max(kMinimumZoom, zoom);
}

// Holds the zoom within its limits: with a minimum of 0.5 and a maximum of 4, asking for 0.1 gives
// 0.5 and asking for 9 gives 4.
void CDiagramEditor::SetZoom(double zoom)
{
    m_zoom = std::max(m_zoomMin, zoom);
    if (m_zoom != m_zoomMin)
        m_zoom = std::min(m_zoomMax, zoom);
    // The zoomed paper may now need bars, or no longer need them.
    if (GetHandle() != nullptr)
        SetupScrollbars();
    RedrawWindow();
}

// ---- Scroll bars ----

void CDiagramEditor::SetupScrollbars()
{
    if (GetHandle() == nullptr)
        return;
    // A bar shown or hidden changes the client area, and so the other bar: twice settles it.
    for (int pass = 0; pass < 2; ++pass)
    {
        const wxSize before = GetClientSize();
        SetupScrollbarsOnce();
        // When the first pass left the client area as it was, the other bar is right already and
        // the second pass is not needed.
        if (GetClientSize() == before)
            break;
    }
}

// Works out both bars, 0 being horizontal and 1 vertical. A paper 1000 wide at zoom 1.5 is 1500
// pixels; in a client area of 800 the range is 1500, the page 800 and the position may go from 0
// to 700. A range of 0 means the paper fits, and other methods test for that to see whether there
// is anything to scroll.
void CDiagramEditor::SetupScrollbarsOnce()
{
    const tDiagramSize size = GetVirtualSize();
    const wxSize client = GetClientSize();
    const int zoomed[2] = {ZoomLength(size.cx, m_zoom), ZoomLength(size.cy, m_zoom)};
    const int page[2] = {client.x, client.y};
    for (int bar = 0; bar < 2; ++bar)
    {
        const bool needed = zoomed[bar] > page[bar];
        m_scrollRange[bar] = needed ? zoomed[bar] : 0;
        m_scrollPage[bar] = needed ? page[bar] : 0;
        // Zooming out or enlarging the window lowers the greatest position, so the old one is
        // brought back within it.
        m_scrollPos[bar] =
            std::clamp(m_scrollPos[bar], 0, std::max(0, m_scrollRange[bar] - m_scrollPage[bar]));
        SetScrollbar(bar == 0 ? wxHORIZONTAL : wxVERTICAL, m_scrollPos[bar], m_scrollPage[bar],
                     m_scrollRange[bar]);
    }
}

// Stores a position within the limits and moves the bar to it, without repainting; callers do
// that. The inner maximum keeps the upper bound from falling below 0, as std::clamp requires its
// bounds in order.
void CDiagramEditor::ClampScroll(int bar, int position)
{
    m_scrollPos[bar] = std::clamp(position, 0, std::max(0, m_scrollRange[bar] - m_scrollPage[bar]));
    if (GetHandle() != nullptr)
        SetScrollPos(bar == 0 ? wxHORIZONTAL : wxVERTICAL, m_scrollPos[bar]);
}

void CDiagramEditor::SetHScroll(int position)
{
    ClampScroll(0, position);
}

void CDiagramEditor::SetVScroll(int position)
{
    ClampScroll(1, position);
}

// A new client size changes the page of both bars. The event is skipped so that wxWidgets' own
// size handling still runs.
void CDiagramEditor::OnSize(wxSizeEvent& event)
{
    event.Skip();
    SetupScrollbars();
    RedrawWindow();
}

namespace
{
// Turns a scroll event into the wanted position. The upper bound here is the full range, which is
// one page too far; ClampScroll cuts it back. With range 1500, page 800 and position 600, a page
// down asks for 1400 and ends at 700.
int ScrollTarget(const wxScrollWinEvent& event, int position, int page, int range)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLLWIN_LINEUP)
        return std::max(0, position - 1);
    if (type == wxEVT_SCROLLWIN_LINEDOWN)
        return std::min(range, position + 1);
    if (type == wxEVT_SCROLLWIN_PAGEUP)
        return std::max(0, position - page);
    if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        return std::min(range, position + page);
    // While the thumb is dragged the event carries the target position itself.
    if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE)
        return event.GetPosition();
    if (type == wxEVT_SCROLLWIN_TOP)
        return 0;
    if (type == wxEVT_SCROLLWIN_BOTTOM)
        return range;
    return position;
}
} // namespace

void CDiagramEditor::OnHScroll(wxScrollWinEvent& event)
{
    SetHScroll(ScrollTarget(event, m_scrollPos[0], m_scrollPage[0], m_scrollRange[0]));
    RedrawWindow();
}

void CDiagramEditor::OnVScroll(wxScrollWinEvent& event)
{
    SetVScroll(ScrollTarget(event, m_scrollPos[1], m_scrollPage[1], m_scrollRange[1]));
    RedrawWindow();
}

// Scrolls one bar and returns how far it really went, which is less than asked for near the end:
// from 695 with a limit of 700, a step of 10 returns 5. Callers need the true distance to correct
// positions kept in client pixels.
int CDiagramEditor::ScrollBy(int bar, int delta)
{
    const wxSize client = GetClientSize();
    const tDiagramSize size = GetVirtualSize();
    if ((bar == 0 ? client.x >= size.cx : client.y >= size.cy) || m_scrollRange[bar] == 0)
        return 0;
    const int before = m_scrollPos[bar];
    if (bar == 0)
        SetHScroll(before + delta);
    else
        SetVScroll(before + delta);
    if (m_scrollPos[bar] != before)
        RedrawWindow();
    return m_scrollPos[bar] - before;
}

// Scrolls by 10 pixels per call in the direction in which the pointer has left the client area.
// During a drag the mouse is captured, so moves outside the window still arrive and drive this.
wxPoint CDiagramEditor::ScrollIfOutside(wxPoint client)
{
    const wxSize size = GetClientSize();
    wxPoint moved;
    if (client.x > size.x)
        moved.x = ScrollBy(0, 10);
    else if (client.x < 0)
        moved.x = ScrollBy(0, -10);
    if (client.y > size.y)
        moved.y = ScrollBy(1, 10);
    else if (client.y < 0)
        moved.y = ScrollBy(1, -10);
    return moved;
}

// Depending on the wheel mode, either zooms by one step per event, turning toward the user to zoom
// in, or scrolls vertically.
void CDiagramEditor::OnMouseWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelRotation();
    if (m_wheelMode == 1)
    {
        SetZoom(delta < 0 ? m_zoom + m_zoomStep : m_zoom - m_zoomStep);
        return;
    }
    // Fine wheels report parts of a notch, which are collected until a whole one is reached: three
    // turns of 40 make 120 and so one notch.
    g_wheelAccumulator += delta;
    const int notches = g_wheelAccumulator / kWheelDelta;
    if (m_scrollRange[1] != 0)
    {
        // A turn away from the user is positive and moves the view up, hence the minus; one notch
        // is one pixel.
        SetVScroll(m_scrollPos[1] - notches);
        // Takes off whole notches and keeps the rest for the next event.
        g_wheelAccumulator -= notches * kWheelDelta;
        RedrawWindow();
    }
}

int CDiagramEditor::GetWheelAccumulator()
{
    return g_wheelAccumulator;
}

// The counter is common to the editors, so this clears a part-turned notch for them all.
void CDiagramEditor::ResetWheelAccumulator()
{
    g_wheelAccumulator = 0;
}

// ---- Panning ----

void CDiagramEditor::OnMButtonDown(wxMouseEvent& event)
{
    // The middle button works as a switch: one press starts panning, the next ends it, and it
    // starts only when at least one bar can scroll.
    if (m_panning)
        StopPanning();
    else if (m_scrollRange[0] != 0 || m_scrollRange[1] != 0)
        StartPanning(event.GetPosition());
    RedrawWindow();
}

// The origin stays in client pixels, since the speed depends on the pointer's distance from it
// within the window. The timer fires once; OnPanningTimer starts it again as long as panning
// lasts.
void CDiagramEditor::StartPanning(wxPoint origin)
{
    m_panOrigin = origin;
    m_panning = true;
    m_panTimer.StartOnce(kPanInterval);
}

// Many handlers call this first, whether or not panning is on, so it returns at once, without a
// repaint, when there is nothing to stop.
void CDiagramEditor::StopPanning()
{
    if (!m_panning)
        return;
    m_panning = false;
    m_panTimer.Stop();
    RedrawWindow();
}

void CDiagramEditor::OnPanningTimer()
{
    // A tick already on its way when panning stopped must not scroll, nor start the timer again.
    if (!m_panning)
        return;
    // A timer event carries no mouse position, so the pointer is read from the screen.
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    SetHScroll(m_scrollPos[0] + (mouse.x - m_panOrigin.x) / kPanDivisor);
    SetVScroll(m_scrollPos[1] + (mouse.y - m_panOrigin.y) / kPanDivisor);
    RedrawWindow();
    // Started again after the work is done, so slow painting cannot make ticks pile up.
    m_panTimer.StartOnce(kPanInterval);
}

// ---- Painting ----

void CDiagramEditor::OnPaint(wxPaintEvent&)
{
    // Must be created even when nothing is painted: without it the window's area stays invalid and
    // Windows keeps sending paint events.
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    // A bitmap cannot be made without a width and a height.
    if (client.x <= 0 || client.y <= 0)
        return;
    const tDiagramSize size = GetVirtualSize();
    // One pixel larger than the scaled paper; DrawGrid and DrawMargins take that pixel off again
    // to find the last line's coordinate.
    const PixelRect total{0, 0, ZoomLength(size.cx, m_zoom) + 1, ZoomLength(size.cy, m_zoom) + 1};
    wxBitmap bitmap(client.x, client.y, 24);
    wxMemoryDC memory(bitmap);
    {
        // The inner block ends the canvas before the finished bitmap is copied to the window.
        platform::GcCanvas canvas(memory);
        EraseBackground(canvas, {0, 0, client.x, client.y});
        canvas.PushTransform();
        // From here on, drawing is in zoomed paper pixels, and the shift brings the visible part
        // into the bitmap.
        canvas.Translate(-m_scrollPos[0], -m_scrollPos[1]);
        Draw(canvas, total);
        canvas.PopTransform();
        // The band is kept in client pixels, so it is drawn after the scroll shift has been taken
        // back.
        if (m_interactMode == MODE_RUBBERBANDING)
            DrawRubberBand(canvas);
    }
    dc.Blit(0, 0, client.x, client.y, &memory, 0, 0);
}

// Paints from back to front: paper, grid, margins, objects, then the paper's handles and the
// panning mark, which must stay visible above the objects.
void CDiagramEditor::Draw(Canvas& canvas, const PixelRect& rect)
{
    DrawBackground(canvas, rect, m_zoom);
    if (m_grid)
        DrawGrid(canvas, rect, m_zoom);
    if (m_margin)
        DrawMargins(canvas, rect, m_zoom);
    DrawObjects(canvas, m_zoom);
    if (m_bgResize && m_bgResizeSelected)
        DrawPaperMarkers(canvas);
    if (m_panning)
        DrawPanningMarker(canvas);
}

// Draws paper and objects without grid, margins or handles. Selected objects would be drawn with
// their markers, so the selection is cleared, and it stays cleared afterwards. The zoom given is
// stored on the objects until the next drawing sets another.
void CDiagramEditor::Print(Canvas& canvas, const PixelRect& rect, double zoom)
{
    UnselectAll();
    DrawBackground(canvas, rect, zoom);
    DrawObjects(canvas, zoom);
}

void CDiagramEditor::EraseBackground(Canvas& canvas, const PixelRect& rect)
{
    canvas.SetPen(m_nonClientBkgndCol, 1, platform::PS_NULL);
    canvas.SetSolidBrush(m_nonClientBkgndCol);
    canvas.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom);
}

// The rectangle arrives already scaled, so the zoom has no part in the fill.
void CDiagramEditor::DrawBackground(Canvas& canvas, const PixelRect& rect, double)
{
    canvas.SetPen(m_bkgndCol, 1, platform::PS_NULL);
    canvas.SetSolidBrush(m_bkgndCol);
    canvas.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom);
}

void CDiagramEditor::DrawGrid(Canvas& canvas, const PixelRect& rect, double zoom)
{
    canvas.SetPen(m_gridCol, 1, m_gridStyle);
    const tDiagramSize size = GetVirtualSize();
    const int height = rect.bottom - rect.top;
    const int width = rect.right - rect.left;
    // A spacing of zero or less means no lines in this direction, and the test also keeps the
    // division below from dividing by zero.
    if (m_gridSize.cx > 0)
        for (int i = 0; i <= size.cx / m_gridSize.cx; ++i)
        {
            // Scaled from the line's own number and not by adding up steps, so rounding errors do
            // not grow: a spacing of 10 at zoom 1.25 gives 0, 13, 25, 38.
            const int x = ZoomLength(static_cast<double>(i) * m_gridSize.cx, zoom);
            canvas.DrawLine(x, 0, x, height - 1);
        }
    if (m_gridSize.cy > 0)
        for (int j = 0; j <= size.cy / m_gridSize.cy; ++j)
        {
            const int y = ZoomLength(static_cast<double>(j) * m_gridSize.cy, zoom);
            canvas.DrawLine(0, y, width - 1, y);
        }
    canvas.SetPen(0x000000);
}

// Draws a line for each margin that is not zero. Where two margins meet, their lines end at the
// same corner; a side without a margin uses the paper's edge as its limit.
void CDiagramEditor::DrawMargins(Canvas& canvas, const PixelRect& rect, double zoom)
{
    canvas.SetPen(m_marginColor);
    const int left = rect.left + ZoomLength(m_leftMargin, zoom);
    const int top = rect.top + ZoomLength(m_topMargin, zoom);
    const int right = rect.right - ZoomLength(m_rightMargin, zoom) - 1;
    const int bottom = rect.bottom - ZoomLength(m_bottomMargin, zoom) - 1;
    if (m_leftMargin != 0)
        canvas.DrawLine(left, top, left, bottom);
    if (m_topMargin != 0)
        canvas.DrawLine(left, top, right, top);
    if (m_rightMargin != 0)
        canvas.DrawLine(right, top, right, bottom);
    if (m_bottomMargin != 0)
        canvas.DrawLine(left, bottom, right, bottom);
}

// Objects are drawn in container order, so a later one lies above an earlier one. OnLButtonDown
// searches from the other end to find the topmost first.
void CDiagramEditor::DrawObjects(Canvas& canvas, double zoom)
{
    if (m_objs == nullptr)
        return;
    for (int i = 0; i < m_objs->GetSize(); ++i)
        if (CDiagramEntity* object = m_objs->GetAt(i))
            DrawEntityZoomed(canvas, *object, zoom);
}

void CDiagramEditor::DrawPaperMarkers(Canvas& canvas)
{
    for (int handle : {DEHT_TOPLEFT, DEHT_TOPMIDDLE, DEHT_TOPRIGHT, DEHT_BOTTOMLEFT, DEHT_BOTTOMMIDDLE,
                       DEHT_BOTTOMRIGHT, DEHT_RIGHTMIDDLE, DEHT_LEFTMIDDLE})
        DrawMarkerSquare(canvas, GetPaperMarkerRect(handle));
}

void CDiagramEditor::DrawPanningMarker(Canvas& canvas)
{
    // The canvas is shifted by the scroll position, so adding it back keeps the mark at the same
    // place in the window while the paper moves beneath.
    const double x = m_panOrigin.x + m_scrollPos[0];
    const double y = m_panOrigin.y + m_scrollPos[1];
    canvas.SetPen(0x808080);
    canvas.SetSolidBrush(0xFFFFFF);
    canvas.DrawEllipse({x - 16, y - 16, x + 16, y + 16});
    canvas.SetSolidBrush(0xC0C0C0);
    canvas.DrawEllipse({x - 4, y - 4, x + 4, y + 4});
    canvas.SetPen(0x000000);
}

void CDiagramEditor::DrawRubberBand(Canvas& canvas)
{
    const wxRect band = m_selectionRect;
    // Dragging up or left gives a negative width or height, so the edges are sorted: x 100 with
    // width -40 runs from 60 to 100.
    const int l = std::min(band.x, band.x + band.width), r = std::max(band.x, band.x + band.width);
    const int t = std::min(band.y, band.y + band.height), b = std::max(band.y, band.y + band.height);
    if (r == l && b == t)
        return;
    canvas.SetPen(0x000000, 1, platform::PS_DOT);
    canvas.SetNullBrush();
    canvas.DrawRectangle(l, t, r + 1, b + 1);
}

// ---- Paper handles ----

PixelRect CDiagramEditor::GetPaperMarkerRect(int handle) const
{
    // The handles are placed in zoomed paper pixels without the scroll position, which fits the
    // shifted canvas they are drawn on.
    const tDiagramSize size = GetVirtualSize();
    const int w = ZoomLength(size.cx, m_zoom), h = ZoomLength(size.cy, m_zoom);
    int x = 0, y = 0;
    switch (handle)
    {
    case DEHT_TOPLEFT:
        break;
    case DEHT_TOPMIDDLE:
        x = w / 2;
        break;
    case DEHT_TOPRIGHT:
        x = w;
        break;
    case DEHT_BOTTOMLEFT:
        y = h;
        break;
    case DEHT_BOTTOMMIDDLE:
        x = w / 2;
        y = h;
        break;
    case DEHT_BOTTOMRIGHT:
        x = w;
        y = h;
        break;
    case DEHT_LEFTMIDDLE:
        y = h / 2;
        break;
    case DEHT_RIGHTMIDDLE:
        x = w;
        y = h / 2;
        break;
    default:
        // An unknown handle gets an empty rectangle, which Contains does not find any point in.
        return {};
    }
    // The handle is centred on its point and keeps its size at every zoom, so half of it lies
    // outside the paper.
    const int hw = m_markerSize.cx / 2, hh = m_markerSize.cy / 2;
    return {x - hw, y - hh, x + hw, y + hh};
}

// Takes a point in paper units and returns the handle there, or whether it is on the paper at all.
// Handles are tested after the paper and override it, as they reach beyond its edges.
int CDiagramEditor::PaperHitTest(PixelPoint point) const
{
    const tDiagramSize size = GetVirtualSize();
    int result =
        point.x >= 0 && point.x < size.cx && point.y >= 0 && point.y < size.cy ? DEHT_BODY : DEHT_NONE;
    // The handle rectangles are in zoomed pixels, so the point is scaled to match.
    const wxPoint zoomed(ZoomLength(point.x, m_zoom), ZoomLength(point.y, m_zoom));
    // Relies on the handle constants being consecutive from DEHT_TOPLEFT to DEHT_RIGHTMIDDLE.
    for (int handle = DEHT_TOPLEFT; handle <= DEHT_RIGHTMIDDLE; ++handle)
        if (Contains(GetPaperMarkerRect(handle), zoomed))
            result = handle;
    return result;
}

// The top-left, top-middle and left-middle handles get the plain arrow: the paper starts at (0,
// 0), and dragging those handles changes neither its width nor its height.
wxCursor CDiagramEditor::GetPaperCursor(int handle) const
{
    switch (handle)
    {
    case DEHT_TOPRIGHT:
    case DEHT_BOTTOMLEFT:
        return wxCursor(wxCURSOR_SIZENESW);
    case DEHT_BOTTOMMIDDLE:
        return wxCursor(wxCURSOR_SIZENS);
    case DEHT_BOTTOMRIGHT:
        return wxCursor(wxCURSOR_SIZENWSE);
    case DEHT_RIGHTMIDDLE:
        return wxCursor(wxCURSOR_SIZEWE);
    default:
        return wxCursor(wxCURSOR_ARROW);
    }
}

// ---- Objects and commands ----

void CDiagramEditor::AddObject(std::unique_ptr<CDiagramEntity> object)
{
    // Ownership passes to the container; a null object is ignored.
    if (m_objs != nullptr && object != nullptr)
        m_objs->Add(std::move(object));
}

void CDiagramEditor::SetObjectRect(CDiagramEntity* object, const PixelRect& rect)
{
    if (object != nullptr)
        object->SetRect(rect);
}

void CDiagramEditor::SelectObject(CDiagramEntity* object, bool selected)
{
    if (m_objs != nullptr && object != nullptr)
        m_objs->Select(object, selected);
}

// Takes an object as the pattern for drawing; each press on the paper then adds a clone of it.
// Passing null leaves drawing mode.
void CDiagramEditor::StartDrawingObject(std::unique_ptr<CDiagramEntity> object)
{
    m_drawObject = std::move(object);
    if (m_drawObject == nullptr)
    {
        m_drawing = false;
        m_interactMode = MODE_NONE;
        SetCursor(wxCursor(wxCURSOR_ARROW));
        NotifyParent();
        return;
    }
    m_drawing = true;
    m_interactMode = MODE_DRAWING;
    SetCursor(wxCursor(wxCURSOR_CROSS));
}

int CDiagramEditor::GetSelectCount() const
{
    int count = 0;
    if (m_objs != nullptr)
        for (int i = 0; i < m_objs->GetSize(); ++i)
            if (CDiagramEntity* object = m_objs->GetAt(i); object != nullptr && object->IsSelected())
                ++count;
    return count;
}

// Returns the first selected object in container order, that is the lowest one; with a single
// selection it is simply that object.
CDiagramEntity* CDiagramEditor::GetSelectedObject() const
{
    if (m_objs != nullptr)
        for (int i = 0; i < m_objs->GetSize(); ++i)
            if (CDiagramEntity* object = m_objs->GetAt(i); object != nullptr && object->IsSelected())
                return object;
    return nullptr;
}

// Searches from the end, so of several selected objects it returns the one drawn on top.
CDiagramEntity* CDiagramEditor::GetTopSelected() const
{
    if (m_objs != nullptr)
        for (int i = m_objs->GetSize() - 1; i >= 0; --i)
            if (CDiagramEntity* object = m_objs->GetAt(i); object != nullptr && object->IsSelected())
                return object;
    return nullptr;
}

void CDiagramEditor::SelectAll()
{
    if (m_objs == nullptr)
        return;
    for (int i = 0; i < m_objs->GetSize(); ++i)
        SelectObject(m_objs->GetAt(i), true);
    RedrawWindow();
}

// Does not repaint, so a caller that changes nothing else has to ask for that.
void CDiagramEditor::UnselectAll()
{
    if (m_objs == nullptr)
        return;
    for (int i = 0; i < m_objs->GetSize(); ++i)
        SelectObject(m_objs->GetAt(i), false);
}

void CDiagramEditor::DeleteAllSelected()
{
    if (m_objs == nullptr)
        return;
    // Taken before anything changes, so that undo brings the objects back.
    m_objs->Snapshot();
    // A removed object's dialog must not stay on screen over nothing.
    for (int i = 0; i < m_objs->GetSize(); ++i)
        if (CDiagramEntity* object = m_objs->GetAt(i); object != nullptr && object->IsSelected())
            object->ShowPropertyDialog(this, false);
    m_objs->RemoveAllSelected();
    // A gesture may still point at one of the objects just removed.
    ForgetGesture();
    RedrawWindow();
    NotifyParent();
}

namespace
{
using eAlign = CDiagramEditor::eAlign;

// Aligns the selected objects with a reference object or gives them its size. The reference is the
// last selected one in container order, so the topmost and not the one clicked last. Left, right,
// top and bottom keep each object's own size.
void AlignObjects(CDiagramEntityContainer* objs, eAlign align)
{
    if (objs == nullptr)
        return;
    std::vector<CDiagramEntity*> selected;
    for (int i = 0; i < objs->GetSize(); ++i)
        if (CDiagramEntity* object = objs->GetAt(i); object != nullptr && object->IsSelected())
            selected.push_back(object);
    // One object has nothing to align with. Leaving before the snapshot also keeps an empty step
    // out of the undo history.
    if (selected.size() < 2)
        return;
    objs->Snapshot();
    const CDiagramEntity* reference = selected.back();
    const double refLeft = reference->GetLeft(), refTop = reference->GetTop();
    const double refRight = reference->GetRight(), refBottom = reference->GetBottom();
    for (CDiagramEntity* object : selected)
    {
        const double w = object->GetRight() - object->GetLeft();
        const double h = object->GetBottom() - object->GetTop();
        const double l = object->GetLeft(), t = object->GetTop();
        switch (align)
        {
        case eAlign::Left:
            // With the reference's left edge at 40, an object from 100 to 130 moves to 40 to 70.
            object->SetRect(refLeft, t, refLeft + w, t + h);
            break;
        case eAlign::Right:
            object->SetRect(refRight - w, t, refRight, t + h);
            break;
        case eAlign::Top:
            object->SetRect(l, refTop, l + w, refTop + h);
            break;
        case eAlign::Bottom:
            object->SetRect(l, refBottom - h, l + w, refBottom);
            break;
        case eAlign::Size:
            // Position stays at the upper left corner; width and height are taken from the
            // reference.
            object->SetRect(l, t, l + (refRight - refLeft), t + (refBottom - refTop));
            break;
        }
    }
    objs->SetModified(true);
}
} // namespace

void CDiagramEditor::AlignSelected(eAlign align)
{
    AlignObjects(m_objs, align);
    RedrawWindow();
}

bool CDiagramEditor::CopySelected()
{
    if (m_objs == nullptr)
        return false;
    m_objs->Snapshot();
    m_objs->CopyAllSelected();
    return true;
}

void CDiagramEditor::Cut()
{
    if (CopySelected())
        DeleteAllSelected();
}

void CDiagramEditor::Copy()
{
    if (CopySelected())
        NotifyParent();
}

void CDiagramEditor::Paste()
{
    if (m_objs == nullptr)
        return;
    // Drawing is held back so that a repaint in between does not show the diagram half changed.
    SetRedraw(false);
    m_objs->Snapshot();
    UnselectAll();
    m_objs->Paste();
    SetRedraw(true);
    RedrawWindow();
    NotifyParent();
}

// Common part of undo and redo; the argument is the container's method to run. A step can replace
// objects, so the gesture's pointers are dropped afterwards.
void CDiagramEditor::StepHistory(void (CDiagramEntityContainer::*step)())
{
    if (m_objs == nullptr)
        return;
    (m_objs->*step)();
    ForgetGesture();
    RedrawWindow();
}

void CDiagramEditor::Undo()
{
    StepHistory(&CDiagramEntityContainer::Undo);
}

void CDiagramEditor::Redo()
{
    StepHistory(&CDiagramEntityContainer::Redo);
}

// The point is in paper units, not client pixels.
void CDiagramEditor::PasteToPosition(PixelPoint point)
{
    if (m_objs == nullptr)
        return;
    UnselectAll();
    m_objs->PasteAt(point);
    RedrawWindow();
}

// Common part of grouping and ungrouping: the snapshot comes first, then the container's method
// given as the argument.
void CDiagramEditor::Regroup(void (CDiagramEntityContainer::*change)())
{
    if (m_objs == nullptr)
        return;
    SetRedraw(false);
    m_objs->Snapshot();
    (m_objs->*change)();
    SetRedraw(true);
    RedrawWindow();
}

void CDiagramEditor::OnEditGroup()
{
    Regroup(&CDiagramEntityContainer::Group);
}

void CDiagramEditor::OnEditUngroup()
{
    Regroup(&CDiagramEntityContainer::Ungroup);
}

// Appends the container's own line and then one line per object, without emptying the list first,
// and marks the diagram as saved.
void CDiagramEditor::Save(std::vector<wxString>& lines)
{
    if (m_objs == nullptr)
        return;
    lines.push_back(m_objs->GetString());
    SaveObjects(lines);
    m_objs->SetModified(false);
}

// Hands one line of text to the container and reports whether it accepted it; without a container
// the answer is false.
bool CDiagramEditor::FromString(const wxString& text)
{
    return m_objs != nullptr && m_objs->FromString(text);
}

void CDiagramEditor::SaveObjects(std::vector<wxString>& lines) const
{
    if (m_objs == nullptr)
        return;
    // Written from bottom to top, so the order of the lines keeps which object lies above which.
    for (int i = 0; i < m_objs->GetSize(); ++i)
        if (CDiagramEntity* object = m_objs->GetAt(i))
            lines.push_back(object->GetString());
}

void CDiagramEditor::SetInteractMode(int mode, int handle)
{
    m_interactMode = mode;
    m_subMode = handle;
}

void CDiagramEditor::ShowObjectProperties(CDiagramEntity* object)
{
    if (object == nullptr)
        return;
    // The dialog is made when it is first needed, through the callback the editor was given; an
    // object that already has one keeps it.
    if (object->GetPropertyDialog() == nullptr && m_attachDialog)
        m_attachDialog(*object);
    object->ShowPropertyDialog(this, true);
}

// Acts only when exactly one object is selected, since the dialog belongs to a single object.
void CDiagramEditor::ShowProperties()
{
    if (GetSelectCount() == 1)
        ShowObjectProperties(GetSelectedObject());
}

// The general menu is created at first use and kept; it is asked for its contents with the editor
// at hand each time. The point arrives in screen coordinates, while PopupMenu expects client ones.
void CDiagramEditor::ShowPopup(wxPoint screenPoint)
{
    if (m_popupMenu == nullptr)
        m_popupMenu = std::make_unique<CDiagramMenu>();
    if (wxMenu* menu = m_popupMenu->GetPopupMenu(*this))
        PopupMenu(menu, ScreenToClient(screenPoint));
}

void CDiagramEditor::OpenObjectPopupMenu(CDiagramEntity* object, wxPoint screenPoint)
{
    if (object == nullptr)
        return;
    // The menu lives for this call alone, which is enough because PopupMenu returns only after the
    // menu has closed.
    std::unique_ptr<wxMenu> menu = CreateObjectMenu(ObjectMenuId(*object));
    PopupMenu(menu.get(), ScreenToClient(screenPoint));
}

// ---- Settings ----

void CDiagramEditor::SetBackgroundColor(platform::Colour colour)
{
    m_bkgndCol = colour;
    RedrawWindow();
}

void CDiagramEditor::SetNonClientColor(platform::Colour colour)
{
    m_nonClientBkgndCol = colour;
    RedrawWindow();
}

void CDiagramEditor::SetGridColor(platform::Colour colour)
{
    m_gridCol = colour;
    RedrawWindow();
}

void CDiagramEditor::SetMarginColor(platform::Colour colour)
{
    m_marginColor = colour;
    RedrawWindow();
}

void CDiagramEditor::ShowGrid(bool visible)
{
    m_grid = visible;
    RedrawWindow();
}

// A dimension of zero or less switches off both the grid lines and the snapping in that direction.
void CDiagramEditor::SetGridSize(tDiagramSize size)
{
    m_gridSize = size;
    RedrawWindow();
}

void CDiagramEditor::SetGridPenStyle(int style)
{
    m_gridStyle = style;
    RedrawWindow();
}

void CDiagramEditor::ShowMargin(bool visible)
{
    m_margin = visible;
    RedrawWindow();
}

// Margins are in paper units. They are drawn by DrawMargins and also bound the allowed area when
// the restraint is 2.
void CDiagramEditor::SetMargins(int left, int top, int right, int bottom)
{
    m_leftMargin = left;
    m_topMargin = top;
    m_rightMargin = right;
    m_bottomMargin = bottom;
    RedrawWindow();
}

void CDiagramEditor::GetMargins(int& left, int& top, int& right, int& bottom) const
{
    left = m_leftMargin;
    top = m_topMargin;
    right = m_rightMargin;
    bottom = m_bottomMargin;
}

void CDiagramEditor::SetSnapToGrid(bool snap)
{
    m_snap = snap;
    RedrawWindow();
}

// 0 sets no limit, 2 keeps objects within the margins, and other values keep them on the paper;
// GetRestraintArea turns this into coordinates.
void CDiagramEditor::SetRestraints(int restraint)
{
    m_restraint = restraint;
    RedrawWindow();
}

// ---- Snapping and restraints ----

double CDiagramEditor::SnapX(double coordinate) const
{
    // Without a spacing there is nothing to snap to, and dividing by it would fail.
    if (m_gridSize.cx <= 0)
        return coordinate;
    // Goes to the nearest multiple of the spacing after cutting off the fraction: with a spacing
    // of 10, 14.9 becomes 14 and then 10, while 15 becomes 20. The cast to double keeps the
    // division from dropping the part that decides the rounding.
    return static_cast<double>(
               TruncateToInt(TruncateToInt(coordinate) / static_cast<double>(m_gridSize.cx) + 0.5)) *
           m_gridSize.cx;
}

// Same rule as SnapX, with the vertical spacing.
double CDiagramEditor::SnapY(double coordinate) const
{
    if (m_gridSize.cy <= 0)
        return coordinate;
    return static_cast<double>(
               TruncateToInt(TruncateToInt(coordinate) / static_cast<double>(m_gridSize.cy) + 0.5)) *
           m_gridSize.cy;
}

// Gives the area objects must stay in, in paper units. False means there is no limit, and the
// arguments are then left as they were. A paper of 800 by 600 with margins of 20 and restraint 2
// gives 20 to 780 and 20 to 580.
bool CDiagramEditor::GetRestraintArea(double& left, double& top, double& right, double& bottom) const
{
    if (m_restraint == 0)
        return false;
    const tDiagramSize size = GetVirtualSize();
    left = 0;
    top = 0;
    right = size.cx;
    bottom = size.cy;
    if (m_restraint == 2)
    {
        left = m_leftMargin;
        top = m_topMargin;
        right -= m_rightMargin;
        bottom -= m_bottomMargin;
    }
    return true;
}

// Shortens a movement so that the selection as a whole stays in the allowed area. One common box
// around the selected objects is tested, so they are all held back by the same amount and keep
// their distances. With an area from 0 and a selection starting at 10, a movement of -25 becomes
// -10.
void CDiagramEditor::AdjustDeltaToRestraints(double& dx, double& dy) const
{
    double l = 0, t = 0, r = 0, b = 0;
    if (m_objs == nullptr || !GetRestraintArea(l, t, r, b))
        return;
    bool any = false;
    double bl = 0, bt = 0, br = 0, bb = 0;
    for (int i = 0; i < m_objs->GetSize(); ++i)
    {
        const CDiagramEntity* object = m_objs->GetAt(i);
        if (object == nullptr || !object->IsSelected())
            continue;
        // A segment may run right to left or upward, so its edges are sorted first.
        const double ol = std::min(object->GetLeft(), object->GetRight());
        const double orr = std::max(object->GetLeft(), object->GetRight());
        const double ot = std::min(object->GetTop(), object->GetBottom());
        const double ob = std::max(object->GetTop(), object->GetBottom());
        bl = any ? std::min(bl, ol) : ol;
        br = any ? std::max(br, orr) : orr;
        bt = any ? std::min(bt, ot) : ot;
        bb = any ? std::max(bb, ob) : ob;
        any = true;
    }
    if (!any)
        return;
    if (bl + dx < l)
        dx = l - bl;
    // Tested last, so for a selection wider than the area the right edge is kept inside and the
    // left one sticks out; the same holds for the bottom.
    if (br + dx > r)
        dx = r - br;
    if (bt + dy < t)
        dy = t - bt;
    if (bb + dy > b)
        dy = b - bb;
}

// Shifts a single rectangle into the allowed area without changing its size: in an area of 0 to
// 100, one from 90 to 120 moves to 70 to 100. Its edges may be in either order.
void CDiagramEditor::AdjustRectToRestraints(double& left, double& top, double& right, double& bottom) const
{
    double l = 0, t = 0, r = 0, b = 0;
    if (!GetRestraintArea(l, t, r, b))
        return;
    // Moved, not resized: past the low end first, then past the high one.
    const auto shiftInto = [](double& a, double& z, double low, double high)
    {
        if (std::min(a, z) < low)
        {
            const double shift = low - std::min(a, z);
            a += shift;
            z += shift;
        }
        if (std::max(a, z) > high)
        {
            const double shift = std::max(a, z) - high;
            a -= shift;
            z -= shift;
        }
    };
    shiftInto(left, right, l, r);
    shiftInto(top, bottom, t, b);
}

void CDiagramEditor::AdjustPointToRestraints(double& x, double& y) const
{
    double l = 0, t = 0, r = 0, b = 0;
    if (!GetRestraintArea(l, t, r, b))
        return;
    // Margins larger than the paper would put the upper bound below the lower one, which
    // std::clamp does not permit; the maximum prevents that.
    x = std::clamp(x, l, std::max(l, r));
    y = std::clamp(y, t, std::max(t, b));
}

// Points on the border count as inside, and without a restraint every point does.
bool CDiagramEditor::InsideRestraints(PixelPoint point) const
{
    double l = 0, t = 0, r = 0, b = 0;
    if (!GetRestraintArea(l, t, r, b))
        return true;
    return point.x >= l && point.x <= r && point.y >= t && point.y <= b;
}

// ---- Cursors ----

wxCursor CDiagramEditor::GetHandleCursor(const CDiagramEntity& object, int handle) const
{
    // A segment can be held by its body and its two ends; the other handles do not exist for it
    // and give a null cursor, which callers test with IsOk.
    if (dynamic_cast<const CUMLLineSegment*>(&object) != nullptr)
        return handle == DEHT_BODY || handle == DEHT_TOPLEFT || handle == DEHT_BOTTOMRIGHT
                   ? wxCursor(wxCURSOR_SIZING)
                   : wxNullCursor;
    switch (handle)
    {
    case DEHT_BODY:
        return wxCursor(wxCURSOR_SIZING);
    case DEHT_TOPLEFT:
    case DEHT_BOTTOMRIGHT:
        return wxCursor(wxCURSOR_SIZENWSE);
    case DEHT_TOPMIDDLE:
    case DEHT_BOTTOMMIDDLE:
        return wxCursor(wxCURSOR_SIZENS);
    case DEHT_TOPRIGHT:
    case DEHT_BOTTOMLEFT:
        return wxCursor(wxCURSOR_SIZENESW);
    case DEHT_LEFTMIDDLE:
    case DEHT_RIGHTMIDDLE:
        return wxCursor(wxCURSOR_SIZEWE);
    default:
        return wxNullCursor;
    }
}

// Chooses the cursor by priority: panning, then drawing, then a handle of a selected object, then
// a handle of the paper. A null cursor means none applies and the default one is used.
wxCursor CDiagramEditor::GetCursorForPoint()
{
    const wxPoint mouse = ScreenToClient(wxGetMousePosition());
    if (m_panning)
    {
        const int dx = mouse.x - m_panOrigin.x, dy = mouse.y - m_panOrigin.y;
        const bool right = dx > kPanDeadZone, left = dx < -kPanDeadZone;
        const bool below = dy > kPanDeadZone, above = dy < -kPanDeadZone;
        // The y axis points down, so right and below is the falling diagonal, right and above the
        // rising one.
        if (right)
            return below ? m_panCursors[3] : above ? m_panCursors[1] : m_panCursors[2];
        if (left)
            return below ? m_panCursors[1] : above ? m_panCursors[3] : m_panCursors[2];
        // Also the cursor at rest: within the dead zone sideways the vertical arrow is shown,
        // however far up or down the pointer is.
        return m_panCursors[0];
    }
    if (m_interactMode == MODE_DRAWING)
        return wxCursor(wxCURSOR_CROSS);
    wxCursor found;
    if (m_objs != nullptr)
        for (int i = 0; i < m_objs->GetSize(); ++i)
        {
            const CDiagramEntity* object = m_objs->GetAt(i);
            if (object == nullptr || !object->IsSelected())
                continue;
            const int hit = object->HitTest({mouse.x, mouse.y}, ObjectClientRect(*object));
            // Handles are numbered above DEHT_BODY. The search goes on after a find, so the handle
            // of the object lying on top wins.
            if (hit > DEHT_BODY)
                if (wxCursor cursor = GetHandleCursor(*object, hit); cursor.IsOk())
                    found = cursor;
        }
    if (found.IsOk())
        return found;
    if (m_bgResizeSelected)
        if (const int hit = PaperHitTest(ScreenToVirtual(mouse)); hit > DEHT_BODY)
            return GetPaperCursor(hit);
    return wxNullCursor;
}

void CDiagramEditor::OnSetCursor(wxSetCursorEvent& event)
{
    const wxCursor cursor = GetCursorForPoint();
    if (cursor.IsOk())
        event.SetCursor(cursor);
    else
        event.Skip();
}

// ---- Mouse ----

void CDiagramEditor::OnLButtonDown(wxMouseEvent& event)
{
    // The press decides what the drag will do. The possibilities are tried in this order: moving
    // several selected objects, placing a new one, resizing by a handle, selecting and moving what
    // lies under the pointer, resizing the paper, and at last drawing a selection band. Each step
    // runs only if the earlier ones left the mode free.
    StopPanning();
    const wxPoint point = event.GetPosition();
    m_leftPress = point;
    const PixelPoint virt = ScreenToVirtual(point);
    // Without the focus the window would receive no keys after a click.
    SetFocus();
    // Capturing keeps moves and the release coming when the pointer leaves the window. The test
    // avoids a second capture, as OnLButtonUp releases just one.
    if (!HasCapture())
        CaptureMouse();
    if (m_objs == nullptr)
        return;
    // Drawing mode was set before this press by StartDrawingObject and must survive; leftovers of
    // other gestures are cleared.
    if (m_interactMode != MODE_DRAWING)
    {
        m_interactMode = MODE_NONE;
        m_subMode = DEHT_NONE;
        m_resizeObj = nullptr;
    }
    m_bgResizeSelected = false;
    m_multiSelObj = nullptr;
    const bool ctrl = event.ControlDown();
    // A Ctrl press that toggled an object starts no band: the band would select it again.
    bool toggled = false;

    // A press on one of several selected objects moves them all. It is handled first because the
    // ordinary path below would clear the selection.
    if (GetSelectCount() > 1 && !ctrl)
    {
        for (int i = 0; i < m_objs->GetSize(); ++i)
        {
            CDiagramEntity* object = m_objs->GetAt(i);
            if (object == nullptr || !object->IsSelected() || object->HitTest(virt) != DEHT_BODY)
                continue;
            m_interactMode = MODE_MOVING;
            // The loop goes on to the end, so of overlapping objects the topmost becomes the
            // anchor whose position leads the movement.
            m_multiSelObj = object;
            const PixelRect r = ObjectClientRect(*object).Normalized();
            // Where the object was gripped, in client pixels from its upper left corner;
            // OnMouseMove subtracts it so the object does not jump to the pointer.
            m_deltaPoint = point - wxPoint(r.left, r.top);
        }
        if (m_interactMode == MODE_MOVING)
        {
            SetCursor(GetHandleCursor(*m_multiSelObj, DEHT_BODY));
            m_objs->Snapshot();
        }
    }

    if (m_interactMode == MODE_DRAWING)
    {
        // A press outside the allowed area places nothing and leaves drawing mode.
        if (!InsideRestraints(virt) || m_drawObject == nullptr)
        {
            m_interactMode = MODE_NONE;
            RedrawWindow();
            return;
        }
        // Taken before the new object exists, so undo removes it again.
        m_objs->Snapshot();
        UnselectAll();
        // The pattern stays untouched, ready for further objects when several are drawn in a row.
        std::unique_ptr<CDiagramEntity> clone = m_drawObject->Clone();
        double x = virt.x, y = virt.y;
        if (m_snap)
        {
            x = SnapX(x);
            y = SnapY(y);
        }
        // The new object starts without size at the press point and is then pulled open by its
        // lower right handle, so drawing uses the same path as resizing.
        clone->SetRect(x, y, x, y);
        CDiagramEntity* added = clone.get();
        SelectObject(added, true);
        AddObject(std::move(clone));
        m_interactMode = MODE_RESIZING;
        m_subMode = DEHT_BOTTOMRIGHT;
        m_resizeObj = added;
    }
    else if (m_interactMode == MODE_NONE)
    {
        // The handles of a single selected object are tried before anything else, so they can be
        // gripped even where another object covers them.
        if (GetSelectCount() == 1)
        {
            CDiagramEntity* object = GetSelectedObject();
            const int hit = object->HitTest({point.x, point.y}, ObjectClientRect(*object));
            if (hit > DEHT_BODY)
            {
                m_interactMode = MODE_RESIZING;
                m_subMode = hit;
                m_resizeObj = object;
            }
        }
        if (m_interactMode == MODE_NONE)
        {
            if (!ctrl)
                UnselectAll();
            CDiagramEntity* hitObject = nullptr;
            int hit = DEHT_NONE;
            // From the top of the stack downward, stopping at the first hit, so the object the
            // user sees is the one selected.
            for (int i = m_objs->GetSize() - 1; i >= 0 && hitObject == nullptr; --i)
            {
                CDiagramEntity* object = m_objs->GetAt(i);
                if (object == nullptr)
                    continue;
                hit = object->HitTest({point.x, point.y}, ObjectClientRect(*object));
                if (hit != DEHT_NONE)
                    hitObject = object;
            }
            if (hitObject != nullptr)
            {
                if (ctrl)
                {
                    // With Ctrl an object is added to or taken from the selection and no drag
                    // begins.
                    SelectObject(hitObject, !hitObject->IsSelected());
                    toggled = true;
                }
                else
                {
                    UnselectAll();
                    SelectObject(hitObject, true);
                    // An object that was not selected can be gripped at a handle right away,
                    // without a click to select it first.
                    if (hit > DEHT_BODY)
                    {
                        m_interactMode = MODE_RESIZING;
                        m_subMode = hit;
                        m_resizeObj = hitObject;
                    }
                    else
                    {
                        SetCursor(GetHandleCursor(*hitObject, DEHT_BODY));
                        m_interactMode = MODE_MOVING;
                        const PixelRect r = ObjectClientRect(*hitObject).Normalized();
                        m_deltaPoint = point - wxPoint(r.left, r.top);
                        // If selecting this object left more than one selected, they move together
                        // with this one as the anchor.
                        if (GetSelectCount() > 1)
                            m_multiSelObj = hitObject;
                    }
                }
            }
        }
        // Taken once at the press and not during the moves, so a whole drag is undone in one step.
        if (m_interactMode != MODE_NONE)
            m_objs->Snapshot();
    }

    if (GetSelectCount() == 0)
    {
        if (m_bgResize)
        {
            const tDiagramSize size = GetVirtualSize();
            // A press near the right or bottom edge brings up the paper's handles: with a width of
            // 800 and a zone of 10, x from 790 to 800.
            if ((virt.x >= size.cx - m_bgResizeZone && virt.x <= size.cx) ||
                (virt.y >= size.cy - m_bgResizeZone && virt.y <= size.cy))
                m_bgResizeSelected = true;
            if (const int hit = PaperHitTest(virt); hit > DEHT_BODY)
            {
                m_interactMode = MODE_BGRESIZING;
                m_subMode = hit;
                m_objs->Snapshot();
            }
            RedrawWindow();
        }
        if (m_interactMode == MODE_NONE && !toggled)
        {
            // The band starts without size, in client pixels; OnMouseMove stretches it.
            m_selectionRect = wxRect(point, wxSize(0, 0));
            m_interactMode = MODE_RUBBERBANDING;
        }
    }

    // Dialogs of objects that are no longer selected are hidden, so what is on screen belongs to
    // the selection.
    for (int i = 0; i < m_objs->GetSize(); ++i)
        if (CDiagramEntity* object = m_objs->GetAt(i); object != nullptr && !object->IsSelected())
            object->ShowPropertyDialog(this, false);

    if (m_interactMode != MODE_NONE)
        RedrawWindow();
}

void CDiagramEditor::OnMouseMove(wxMouseEvent& event)
{
    // Drawing mode has nothing to follow until a press has turned it into resizing.
    if (m_interactMode == MODE_NONE || m_interactMode == MODE_DRAWING || m_objs == nullptr)
        return;
    const wxPoint point = event.GetPosition();
    const PixelPoint virt = ScreenToVirtual(point);
    switch (m_interactMode)
    {
    case MODE_BGRESIZING:
    {
        double x = virt.x, y = virt.y;
        if (m_snap)
        {
            x = SnapX(x);
            y = SnapY(y);
        }
        // At least 1, because GetVirtualSize reads a zero as no size set and would put the client
        // area's size in its place.
        x = std::max(1.0, x);
        y = std::max(1.0, y);
        tDiagramSize size = GetVirtualSize();
        int width = size.cx, height = size.cy;
        // The paper's origin is fixed, so only handles on the right change the width and only
        // those at the bottom change the height.
        if (m_subMode == DEHT_TOPRIGHT || m_subMode == DEHT_RIGHTMIDDLE || m_subMode == DEHT_BOTTOMRIGHT)
            width = TruncateToInt(x);
        if (m_subMode == DEHT_BOTTOMLEFT || m_subMode == DEHT_BOTTOMMIDDLE || m_subMode == DEHT_BOTTOMRIGHT)
            height = TruncateToInt(y);
        // Under a restraint the paper cannot shrink past its objects. If the rightmost one ends at
        // 300 and the right margin is 20, the width stays at 320 or more with restraint 2, and at
        // 300 or more otherwise.
        if (m_restraint != 0)
        {
            int extentX = 0, extentY = 0;
            for (int i = 0; i < m_objs->GetSize(); ++i)
                if (const CDiagramEntity* object = m_objs->GetAt(i))
                {
                    extentX = std::max(extentX,
                                       TruncateToInt(std::max(object->GetLeft(), object->GetRight()) + 0.5));
                    extentY = std::max(extentY,
                                       TruncateToInt(std::max(object->GetTop(), object->GetBottom()) + 0.5));
                }
            if (m_restraint == 2)
            {
                extentX += m_rightMargin;
                extentY += m_bottomMargin;
                // Even an empty paper keeps room for its two opposite margins.
                extentX = std::max(extentX, m_leftMargin + m_rightMargin);
                extentY = std::max(extentY, m_topMargin + m_bottomMargin);
            }
            width = std::max(width, extentX);
            height = std::max(height, extentY);
        }
        SetVirtualSize({width, height});
        m_objs->SetModified(true);
        break;
    }
    case MODE_MOVING:
    {
        // The grip offset was stored in client pixels and is brought to paper units: 30 pixels at
        // zoom 2 are 15 units, so with the pointer at 200 the left edge goes to 185.
        const int offX = TruncateToInt(m_deltaPoint.x / m_zoom + 0.5);
        const int offY = TruncateToInt(m_deltaPoint.y / m_zoom + 0.5);
        double left = virt.x - offX, top = virt.y - offY;
        if (m_snap)
        {
            left = SnapX(left);
            top = SnapY(top);
        }
        // Without an anchor a single object is moved: it keeps its size and is pushed back into
        // the allowed area as a whole.
        if (m_multiSelObj == nullptr)
        {
            CDiagramEntity* object = GetTopSelected();
            if (object == nullptr)
                break;
            const double w = object->GetRight() - object->GetLeft();
            const double h = object->GetBottom() - object->GetTop();
            double l = left, t = top, r = left + w, b = top + h;
            AdjustRectToRestraints(l, t, r, b);
            object->SetRect(l, t, r, b);
        }
        else
        {
            CDiagramEntity* anchor = m_multiSelObj;
            // The way still to go is measured from where the anchor is now, not from the start of
            // the drag, so a movement held back earlier is caught up once there is room.
            double dx = left - std::min(anchor->GetLeft(), anchor->GetRight());
            double dy = top - std::min(anchor->GetTop(), anchor->GetBottom());
            // Limited once for the whole selection before it is applied, so the objects keep their
            // places relative to each other.
            AdjustDeltaToRestraints(dx, dy);
            for (int i = 0; i < m_objs->GetSize(); ++i)
            {
                CDiagramEntity* object = m_objs->GetAt(i);
                if (object == nullptr || !object->IsSelected())
                    continue;
                if (object == anchor)
                    object->SetRect(object->GetLeft() + dx, object->GetTop() + dy, object->GetRight() + dx,
                                    object->GetBottom() + dy);
                else
                    object->MoveRect(dx, dy);
            }
        }
        break;
    }
    case MODE_RESIZING:
    {
        CDiagramEntity* object = m_resizeObj != nullptr ? m_resizeObj : GetTopSelected();
        if (object == nullptr)
            break;
        // The pointer is snapped first and limited to the allowed area second, so the limit has
        // the last word.
        double x = virt.x, y = virt.y;
        if (m_snap)
        {
            x = SnapX(x);
            y = SnapY(y);
        }
        AdjustPointToRestraints(x, y);
        const PixelRect before = object->GetRect();
        const double oldL = object->GetLeft(), oldT = object->GetTop();
        const double oldR = object->GetRight(), oldB = object->GetBottom();
        double l = oldL, t = oldT, r = oldR, b = oldB;
        const int handle = m_subMode;
        // Each handle moves one or two edges, and never two opposite ones, so an edge's
        // counterpart can serve as the fixed side.
        const bool movesLeft =
            handle == DEHT_TOPLEFT || handle == DEHT_BOTTOMLEFT || handle == DEHT_LEFTMIDDLE;
        const bool movesRight =
            handle == DEHT_TOPRIGHT || handle == DEHT_BOTTOMRIGHT || handle == DEHT_RIGHTMIDDLE;
        const bool movesTop = handle == DEHT_TOPLEFT || handle == DEHT_TOPMIDDLE || handle == DEHT_TOPRIGHT;
        const bool movesBottom =
            handle == DEHT_BOTTOMLEFT || handle == DEHT_BOTTOMMIDDLE || handle == DEHT_BOTTOMRIGHT;
        const tDiagramSize minimum = object->GetMinimumSize();
        const tDiagramSize maximum = object->GetMaximumSize();
        // The dragged edge goes to the point, held where the size from the other edge stays
        // within the object's limits (-1: none).
        const auto drag = [](double to, double fixed, double sign, int minimum, int maximum)
        {
            // The sign tells on which side of the fixed edge the dragged one lies, -1 for left and
            // top. With the fixed edge at 100, a minimum of 20 and the pointer at 90, the size
            // would be 10, so the edge is held at 80.
            double edge = to;
            if (minimum != -1 && (edge - fixed) * sign < minimum)
                edge = fixed + sign * minimum;
            if (maximum != -1 && (edge - fixed) * sign > maximum)
                edge = fixed + sign * maximum;
            return edge;
        };
        if (movesLeft)
            l = drag(x, r, -1, minimum.cx, maximum.cx);
        if (movesRight)
            r = drag(x, l, 1, minimum.cx, maximum.cx);
        if (movesTop)
            t = drag(y, b, -1, minimum.cy, maximum.cy);
        if (movesBottom)
            b = drag(y, t, 1, minimum.cy, maximum.cy);
        object->SetRect(l, t, r, b);
        // The other selected objects get the same changes at their edges. These are read back from
        // the object after SetRect, so they reflect the rectangle it really took.
        if (object->GetRect() != before)
        {
            const double dl = object->GetLeft() - oldL, dt = object->GetTop() - oldT;
            const double dr = object->GetRight() - oldR, db = object->GetBottom() - oldB;
            for (int i = 0; i < m_objs->GetSize(); ++i)
            {
                CDiagramEntity* other = m_objs->GetAt(i);
                if (other == nullptr || other == object || !other->IsSelected())
                    continue;
                other->SetRect(other->GetLeft() + dl, other->GetTop() + dt, other->GetRight() + dr,
                               other->GetBottom() + db);
            }
        }
        break;
    }
    case MODE_RUBBERBANDING:
    {
        const wxPoint scrolled = ScrollIfOutside(point);
        // When the view scrolls, the band's starting point moves the other way in the window, so
        // it stays on the same spot of the paper: a scroll of 10 to the right lowers x by 10.
        m_selectionRect.x -= scrolled.x;
        m_selectionRect.y -= scrolled.y;
        // May become negative when the pointer is left of the start; drawing and the release sort
        // the edges.
        m_selectionRect.width = point.x - m_selectionRect.x;
        m_selectionRect.height = point.y - m_selectionRect.y;
        RedrawWindow();
        // Scrolling and repainting are done already; going on to the end would scroll a second
        // time.
        return;
    }
    default:
        return;
    }
    ScrollIfOutside(point);
    RedrawWindow();
}

void CDiagramEditor::OnLButtonUp(wxMouseEvent& event)
{
    // The capture may have been lost in between, and releasing a mouse that is not held is an
    // error in wxWidgets.
    if (HasCapture())
        ReleaseMouse();
    const wxPoint point = event.GetPosition();
    if (m_objs != nullptr)
    {
        // A click without movement must not pull an object onto the grid.
        const bool moved = point != m_leftPress;
        if (m_interactMode == MODE_MOVING)
        {
            for (int i = 0; i < m_objs->GetSize(); ++i)
            {
                CDiagramEntity* object = m_objs->GetAt(i);
                if (object == nullptr || !object->IsSelected())
                    continue;
                PixelRect r = object->GetRect();
                if (m_snap && moved)
                {
                    // The size is kept and only the upper left corner snapped; snapping both
                    // corners could change the size.
                    const int w = r.right - r.left, h = r.bottom - r.top;
                    r.left = TruncateToInt(SnapX(r.left));
                    r.top = TruncateToInt(SnapY(r.top));
                    r.right = r.left + w;
                    r.bottom = r.top + h;
                }
                SetObjectRect(object, r);
            }
            m_objs->SetModified(true);
        }
        else if (m_interactMode == MODE_RESIZING)
        {
            for (int i = 0; i < m_objs->GetSize(); ++i)
            {
                CDiagramEntity* object = m_objs->GetAt(i);
                if (object == nullptr || !object->IsSelected())
                    continue;
                PixelRect r = object->GetRect();
                if (m_snap && moved)
                {
                    const int handle = m_subMode;
                    // Only the edges the handle moved are snapped; the opposite ones stay where
                    // they were, even off the grid.
                    if (handle == DEHT_TOPLEFT || handle == DEHT_BOTTOMLEFT || handle == DEHT_LEFTMIDDLE)
                        r.left = TruncateToInt(SnapX(r.left));
                    if (handle == DEHT_TOPRIGHT || handle == DEHT_BOTTOMRIGHT || handle == DEHT_RIGHTMIDDLE)
                        r.right = TruncateToInt(SnapX(r.right));
                    if (handle == DEHT_TOPLEFT || handle == DEHT_TOPMIDDLE || handle == DEHT_TOPRIGHT)
                        r.top = TruncateToInt(SnapY(r.top));
                    if (handle == DEHT_BOTTOMLEFT || handle == DEHT_BOTTOMMIDDLE ||
                        handle == DEHT_BOTTOMRIGHT)
                        r.bottom = TruncateToInt(SnapY(r.bottom));
                }
                object->SetRect(static_cast<double>(r.left), r.top, r.right, r.bottom);
            }
            m_objs->SetModified(true);
        }
        else if (m_interactMode == MODE_RUBBERBANDING)
        {
            // The band replaces the earlier selection and does not add to it.
            UnselectAll();
            const wxRect band = m_selectionRect;
            const PixelPoint a = ScreenToVirtual(
                wxPoint(std::min(band.x, band.x + band.width), std::min(band.y, band.y + band.height)));
            const PixelPoint b = ScreenToVirtual(
                wxPoint(std::max(band.x, band.x + band.width), std::max(band.y, band.y + band.height)));
            PixelRect paper{a.x, a.y, b.x, b.y};
            // A click without a drag becomes a small square, 3 units to each side, so a thin
            // object close by is still caught: a click at 50 covers 47 to 53.
            if (paper.left == paper.right && paper.top == paper.bottom)
                paper = {paper.left - 3, paper.top - 3, paper.right + 3, paper.bottom + 3};
            for (int i = 0; i < m_objs->GetSize(); ++i)
            {
                CDiagramEntity* object = m_objs->GetAt(i);
                PixelRect test = paper;
                if (object != nullptr && object->IntersectsRect(test))
                    SelectObject(object, true);
            }
            m_selectionRect = wxRect();
        }
    }
    RedrawWindow();
    // With multiple drawing on, the mode returns to drawing for the next object; otherwise one
    // object ends it. The parent is notified after this is settled.
    if (m_multiDraw && m_drawing && m_drawObject != nullptr)
        m_interactMode = MODE_DRAWING;
    else
    {
        m_drawing = false;
        m_interactMode = MODE_NONE;
    }
    NotifyParent();
    m_subMode = DEHT_NONE;
    m_resizeObj = nullptr;
}

// The first click of the pair has already selected the object under the pointer, so the selection
// tells whose properties to show.
void CDiagramEditor::OnLButtonDblClk(wxMouseEvent& event)
{
    if (GetSelectCount() == 1)
        ShowObjectProperties(GetSelectedObject());
    event.Skip();
}

// Prepares the selection for the menu that OnRButtonUp opens. An unselected object under the
// pointer becomes the only selected one, while a press on empty paper keeps the selection.
void CDiagramEditor::OnRButtonDown(wxMouseEvent& event)
{
    StopPanning();
    if (m_objs != nullptr)
    {
        const PixelPoint virt = ScreenToVirtual(event.GetPosition());
        // Kept in paper units for pasting at this position from the menu.
        m_rightPress = virt;
        for (int i = 0; i < m_objs->GetSize(); ++i)
        {
            CDiagramEntity* object = m_objs->GetAt(i);
            // Runs from bottom to top without stopping, so where unselected objects overlap, the
            // topmost ends up selected.
            if (object != nullptr && !object->IsSelected() && object->HitTest(virt) == DEHT_BODY)
            {
                UnselectAll();
                SelectObject(object, true);
            }
        }
        RedrawWindow();
    }
    // A right press also ends drawing mode; the parent is told so it can follow.
    m_interactMode = MODE_NONE;
    m_drawing = false;
    NotifyParent();
}

// With one object selected and the pointer on its body, that object's own menu opens; in other
// cases the general one does.
void CDiagramEditor::OnRButtonUp(wxMouseEvent& event)
{
    const wxPoint screen = ClientToScreen(event.GetPosition());
    const PixelPoint virt = ScreenToVirtual(event.GetPosition());
    if (GetSelectCount() == 1)
        if (CDiagramEntity* object = GetSelectedObject(); object->HitTest(virt) == DEHT_BODY)
        {
            OpenObjectPopupMenu(object, screen);
            return;
        }
    ShowPopup(screen);
}

void CDiagramEditor::OnObjectCommand(int id)
{
    if (m_objs == nullptr)
        return;
    m_objs->Snapshot();
    // Objects without a dialog get one before the command is sent, so it is there when the command
    // reaches them.
    if (id == CMD_PROPERTIES && m_attachDialog)
        for (int i = 0; i < m_objs->GetSize(); ++i)
            if (CDiagramEntity* object = m_objs->GetAt(i);
                object != nullptr && object->IsSelected() && object->GetPropertyDialog() == nullptr)
                m_attachDialog(*object);
    // Copying, showing properties and selecting a group leave the diagram unchanged, and the
    // container is told so along with the command.
    const bool modifies = id != CMD_COPY && id != CMD_PROPERTIES && id != CMD_SELECT_GROUP;
    m_objs->SendCommandToObjects(id, true, nullptr, this, modifies);
    // Cut removes the object it was sent to.
    if (id == CMD_CUT)
        ForgetGesture();
    RedrawWindow();
}

// ---- Keys ----

void CDiagramEditor::OnKeyDown(wxKeyEvent& event)
{
    StopPanning();
    // A set of bits, one for each group of keys the editor may handle; zero leaves the whole
    // keyboard to others.
    if (m_keyInterface == 0)
    {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    const bool shift = event.ShiftDown();
    const bool ctrl = event.ControlDown();
    bool handled = false;
    if (m_objs != nullptr)
    {
        const bool arrow = key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN;
        if (arrow && (m_keyInterface & KEY_ARROW) != 0)
        {
            // One step is one screen pixel, or one grid spacing when snapping, converted to paper
            // units and at least 1: without snapping, zoom 0.5 gives a step of 2 and zoom 2 still
            // gives 1.
            const double stepX = std::max(1.0, (m_snap ? m_gridSize.cx : 1) / m_zoom);
            const double stepY = std::max(1.0, (m_snap ? m_gridSize.cy : 1) / m_zoom);
            double dx = key == WXK_RIGHT ? stepX : key == WXK_LEFT ? -stepX : 0;
            double dy = key == WXK_DOWN ? stepY : key == WXK_UP ? -stepY : 0;
            // Shift with an arrow moves just the right and bottom edges, so it resizes; without
            // Shift the object moves.
            if (shift)
            {
                m_objs->Snapshot();
                AdjustDeltaToRestraints(dx, dy);
                for (int i = 0; i < m_objs->GetSize(); ++i)
                {
                    CDiagramEntity* object = m_objs->GetAt(i);
                    if (object == nullptr || !object->IsSelected())
                        continue;
                    double r = object->GetRight() + dx, b = object->GetBottom() + dy;
                    if (m_snap)
                    {
                        r = SnapX(r);
                        b = SnapY(b);
                    }
                    object->SetRect(object->GetLeft(), object->GetTop(), r, b);
                }
            }
            else
            {
                // Limits the step for the selection as a whole; the rectangles are checked again
                // one by one below.
                AdjustDeltaToRestraints(dx, dy);
                m_objs->Snapshot();
                for (int i = 0; i < m_objs->GetSize(); ++i)
                {
                    CDiagramEntity* object = m_objs->GetAt(i);
                    if (object == nullptr || !object->IsSelected())
                        continue;
                    const double w = object->GetRight() - object->GetLeft();
                    const double h = object->GetBottom() - object->GetTop();
                    double l = object->GetLeft() + dx, t = object->GetTop() + dy;
                    if (m_snap)
                    {
                        l = SnapX(l);
                        t = SnapY(t);
                    }
                    double r = l + w, b = t + h;
                    // Snapping can carry an object past the limit again after the step was
                    // shortened, so it is pushed back here.
                    AdjustRectToRestraints(l, t, r, b);
                    SetObjectRect(object, {TruncateToInt(l + 0.5), TruncateToInt(t + 0.5),
                                           TruncateToInt(r + 0.5), TruncateToInt(b + 0.5)});
                }
            }
            m_objs->SetModified(true);
            handled = true;
        }
        else if ((key == WXK_DELETE || key == WXK_NUMPAD_DELETE) && (m_keyInterface & KEY_DELETE) != 0)
        {
            // Shift with Delete cuts and Shift with Insert pastes, the older key pairs beside
            // Ctrl+X and Ctrl+V.
            if (shift)
                Cut();
            else
                DeleteAllSelected();
            handled = true;
        }
        else if ((key == WXK_INSERT || key == WXK_NUMPAD_INSERT) && (m_keyInterface & KEY_INSERT) != 0)
        {
            if (shift)
                Paste();
            else if (GetSelectCount() == 1)
            {
                CDiagramEntity* object = GetSelectedObject();
                m_objs->Snapshot();
                m_objs->Duplicate(object);
                // Later keys act on the selected objects, so the original is deselected and stays
                // out of them.
                object->Select(false);
            }
            handled = true;
        }
        else if (ctrl && (m_keyInterface & KEY_CTRL) != 0 &&
                 (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == 'A' || key == 'X' || key == 'V' ||
                  key == 'C' || key == 'Z' || key == 'Y'))
        {
            // Key-down events report letters in upper case whatever Shift is. The default case is
            // Enter, on either part of the keyboard, since the condition above lets no other key
            // in.
            switch (key)
            {
            case 'A':
                SelectAll();
                break;
            case 'X':
                Cut();
                break;
            case 'V':
                Paste();
                break;
            case 'C':
                Copy();
                break;
            case 'Z':
                Undo();
                break;
            case 'Y':
                Redo();
                break;
            default:
                ShowProperties();
                break;
            }
            handled = true;
        }
        else if ((key == WXK_PAGEUP || key == WXK_PAGEDOWN) && (m_keyInterface & KEY_PGUPDOWN) != 0)
        {
            if (GetSelectCount() == 1)
            {
                CDiagramEntity* object = GetSelectedObject();
                // Page Down moves the object one place down the stack and Page Up one place up;
                // with Ctrl it goes all the way to the back or front.
                if (ctrl && key == WXK_PAGEDOWN)
                    m_objs->SendToBack(object);
                else if (ctrl)
                    m_objs->BringToFront(object);
                else if (key == WXK_PAGEDOWN)
                    m_objs->MoveDown(object);
                else
                    m_objs->MoveUp(object);
            }
            handled = true;
        }
        if (handled)
            RedrawWindow();
    }
    // Stands outside the test for a container, as do the zoom keys: they change the editor and not
    // the objects. Escape ends the gesture but does not take back what a drag has already moved.
    if (key == WXK_ESCAPE && (m_keyInterface & KEY_ESCAPE) != 0)
    {
        m_interactMode = MODE_NONE;
        m_drawing = false;
        NotifyParent();
        handled = true;
    }
    else if (key == WXK_NUMPAD_ADD && (m_keyInterface & KEY_PLUSMINUS) != 0)
    {
        // The step may pass the limits, as SetZoom holds the result within them and repaints.
        SetZoom(m_zoom + m_zoomStep);
        handled = true;
    }
    else if (key == WXK_NUMPAD_SUBTRACT && (m_keyInterface & KEY_PLUSMINUS) != 0)
    {
        SetZoom(m_zoom - m_zoomStep);
        handled = true;
    }
    // Keys that were not used go on to wxWidgets and the parent windows.
    if (!handled)
        event.Skip();
}
