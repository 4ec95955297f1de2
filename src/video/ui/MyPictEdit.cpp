/*
 * Turns mouse, keyboard and menu input on the picture into work on its zones, arena and drawn
 * rectangle. m_nMode decides the path: in the tool modes, events go to the current CDrawTool,
 * which calls back into the picture for coordinates, capture, cursor and rubber band, while other
 * modes report picked points or label hits to m_pTarget or m_pLabels. Edits act on m_selection, a
 * list of raw zone pointers whose first entry counts as the chosen zone. In the arena modes an
 * edit passes through FollowArenaEdit into the CAdjustArena and then through RedetectAfterEdit
 * into the engine. Changes are announced to the owner through PostToParent.
 */
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "platform/ui/MenuIds.h"
#include "video/ui/MyPict.h"

#include "video/ui/PictCursors.h"
#include "zones/AdjustArena.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/DrawShape.h"
#include "zones/DrawTool.h"

#include "LangIds.h"

#include <wx/listctrl.h>

#include <algorithm>
#include <cmath>

namespace
{

// Modes whose mouse moves and releases are handed to the draw tool. kPictDrawRect belongs here but
// not in IsAdjustMode, because its rectangle is not part of the arena adjustment.
bool IsToolMode(int mode)
{
    return mode == kPictZones || mode == kPictArenaAdjust || mode == kPictDrawRect ||
           mode == kPictArenaOther || mode == kPictMovableZones;
}

// A subset of IsToolMode: edits in these modes must also update the CAdjustArena and lead to a new
// detection, which callers do through FollowArenaEdit and RedetectAfterEdit.
bool IsAdjustMode(int mode)
{
    return mode == kPictArenaAdjust || mode == kPictArenaOther || mode == kPictMovableZones;
}

CPoint ToCPoint(wxPoint p)
{
    return {p.x, p.y};
}

} // namespace

// Takes a wxMouseState because wxMouseEvent derives from it, so the same conversion serves mouse
// events and the result of wxGetMouseState() in the key handlers.
unsigned CMyPict::KeyFlags(const wxMouseState& state)
{
    return (state.ShiftDown() ? kToolShift : 0u) | (state.ControlDown() ? kToolControl : 0u);
}

// Every notice travels under the one message kMsgZoneAdded; wParam tells the receiver what
// happened. m_pNotify, when set, replaces the parent window as receiver.
void CMyPict::PostToParent(int wParam, int lParam, bool send)
{
    wxEvtHandler* target = m_pNotify ? m_pNotify : GetParent();
    if (send)
        platform::SendAppMessage(target, kMsgZoneAdded, wParam, lParam);
    else
        platform::PostAppMessage(target, kMsgZoneAdded, wParam, lParam);
}

// --- Selection ---------------------------------------------------------------------------------

void CMyPict::Select(CDrawObj* zone, bool add)
{
    if (!add)
    {
        // Must run before the clear: with hint 2 and no list, OnUpdate looks at m_selection and
        // repaints only if it still holds something.
        OnUpdate(2, nullptr);
        m_selection.clear();
    }
    if (zone != nullptr && !IsSelected(zone))
    {
        m_selection.push_back(zone);
        Refresh(false);
        if (auto* parent = dynamic_cast<IPictCompanion*>(GetParent()))
            parent->OnPictSelectionChanged(*this);
    }
}

// Mirrors the selected rows of a list control, whose item data hold the zone pointers; rows with
// null data are skipped. The order of the rows becomes the order of the selection, so the topmost
// selected zone ends up first. The highlight is dropped as well, and OnPictSelectionChanged is not
// called, unlike in Select.
void CMyPict::SelectListItems(const wxListCtrl& list)
{
    OnUpdate(2, nullptr);
    m_selection.clear();
    for (long item = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item != -1;
         item = list.GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        if (auto* zone = reinterpret_cast<CDrawObj*>(list.GetItemData(item)))
            m_selection.push_back(zone);
    m_pHighlightObj = nullptr;
    m_bHighlightFlag = false;
    Refresh(false);
}

bool CMyPict::IsSelected(const CDrawObj* zone) const
{
    return std::find(m_selection.begin(), m_selection.end(), zone) != m_selection.end();
}

void CMyPict::ClearSelection()
{
    m_selection.clear();
    Refresh(false);
}

// Governs resizing, not moving: MoveSelectionByKey asks it before Shift with an arrow may change a
// size. An empty selection passes in kPictZones, since no zone in it can be an arena.
bool CMyPict::CanModifySelection() const
{
    if (m_nMode == kPictArenaOther || m_nMode == kPictMovableZones || m_nMode == kPictMovableDisplay)
        return false;
    if (m_nMode != kPictZones)
        return true;
    const CLstZones* zones = GetZones();
    // The arena of a layer with secondary arenas stays where they were placed.
    if (zones != nullptr && !zones->m_SecondaryArenas.empty())
        for (const CDrawObj* zone : m_selection)
            if (zone->IsArena())
                return false;
    return true;
}

// Hints 0 and 1 always repaint, 2 repaints only if there are objects concerned, and 3 takes the
// objects out of the selection. A null list stands for the current selection, so hint 3 with null
// empties it.
void CMyPict::OnUpdate(int hint, const std::vector<CDrawObj*>* objects)
{
    if (hint == 0 || hint == 1)
    {
        Refresh(false);
        return;
    }
    // A copy, because the erase under hint 3 changes m_selection while this list is being walked.
    const std::vector<CDrawObj*> list = objects ? *objects : m_selection;
    if (hint == 2)
    {
        if (!list.empty())
            Refresh(false);
        return;
    }
    // Passing the selection itself by address is the exception: it is then left as it is.
    if (hint == 3 && objects != &m_selection)
    {
        for (CDrawObj* zone : list)
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), zone), m_selection.end());
        Refresh(false);
    }
}

// --- Coordinates of the tools ------------------------------------------------------------------

void CMyPict::UnrotateArenaPoint(CPoint& point) const
{
    if (!IsMainPicture() || m_nMode == kPictDrawRect)
        return;
    CTestRecord* test = PictCurrentTest();
    const CAdjustArena* adjust = GetAdjustArena();
    if (test == nullptr || adjust == nullptr || adjust->GetAngle() == 0)
        return;
    const CRect arena = adjust->GetCurrentRect();
    const CPoint centre = arena.IsRectEmpty()
                              ? CPoint{0, 0}
                              : CPoint{(arena.left + arena.right) / 2, (arena.top + arena.bottom) / 2};
    // The minus sign undoes the turn. With centre (100, 100), angle 30 and point (200, 100), dx is
    // 100 and dy 0, which gives about (186.6, 50) and, after the cast drops the fraction, (186,
    // 50).
    const double t = -adjust->GetAngle() * 3.1415926 / 180;
    const double dx = point.x - centre.x, dy = point.y - centre.y;
    point.x = static_cast<int>(centre.x + dx * std::cos(t) - dy * std::sin(t));
    point.y = static_cast<int>(centre.y + dx * std::sin(t) + dy * std::cos(t));
}

CPoint CMyPict::ToUnrotatedImage(wxPoint point) const
{
    const cv::Point image = ClientToImage(point);
    CPoint p{image.x, image.y};
    UnrotateArenaPoint(p);
    return p;
}

CPoint CMyPict::ClientToToolImage(CPoint client) const
{
    return ToUnrotatedImage({client.x, client.y});
}

// Picks between grabbing the drawn rectangle and starting a new one. A band of 5 pixels on both
// sides of the border selects; the interior and everything farther out draw. For a rectangle from
// 100 to 200 on both axes, (103, 150) selects and (150, 150) draws. A rectangle 10 pixels wide has
// no interior left, so all of it selects.
void CMyPict::ChooseDrawRectShape(CPoint p)
{
    int shape = kShapeRectangle;
    if (m_pDrawnObj)
    {
        const CRect r = m_pDrawnObj->m_Position.Normalized();
        const bool nearBorder =
            p.x >= r.left - 5 && p.x <= r.right + 5 && p.y >= r.top - 5 && p.y <= r.bottom + 5;
        const bool inside = p.x > r.left + 5 && p.x < r.right - 5 && p.y > r.top + 5 && p.y < r.bottom - 5;
        if (nearBorder && !inside)
            shape = kShapeSelect;
    }
    SetCurrentDrawShape(shape);
}

// --- CToolPicture ------------------------------------------------------------------------------

void CMyPict::RotateArenaByDrag(CPoint client)
{
    RotateArenaByDrag(wxPoint(client.x, client.y));
}

// wxWidgets stacks captures, and each needs its own release. The check keeps this window at one
// capture even if a tool asks repeatedly.
void CMyPict::CaptureToolMouse()
{
    if (!HasCapture())
        CaptureMouse();
}

// wxWidgets asserts when a window releases a mouse it has not captured, so a tool may call this
// without knowing whether its capture still exists.
void CMyPict::ReleaseToolMouse()
{
    if (HasCapture())
        ReleaseMouse();
}

bool CMyPict::HasToolCapture() const
{
    return HasCapture();
}

// A mode without a cursor of its own gives null here, and wxNullCursor then brings back the
// window's default.
void CMyPict::RestoreModeCursor()
{
    const wxCursor* cursor = ModeCursor();
    SetCursor(cursor != nullptr ? *cursor : wxNullCursor);
}

void CMyPict::SetToolCursor(ToolCursor cursor)
{
    // While analysing the picture keeps the default cursor, whatever a tool would show.
    if (PictHost().IsAnalysing())
        cursor = ToolCursor::Arrow;
    switch (cursor)
    {
    case ToolCursor::Cross:
        SetCursor(wxCursor(wxCURSOR_CROSS));
        break;
    case ToolCursor::Move:
        SetCursor(wxCursor(wxCURSOR_SIZING));
        break;
    case ToolCursor::InsertVertex:
        SetCursor(PictCursor(kCursorInsertVertex));
        break;
    case ToolCursor::Rotate:
        SetCursor(PictCursor(kCursorRotate));
        break;
    default:
        SetCursor(wxNullCursor);
        break;
    }
}

void CMyPict::SetZoneCursor(ZoneCursor cursor)
{
    if (PictHost().IsAnalysing())
    {
        SetCursor(wxNullCursor);
        return;
    }
    // A polygon's own handles, past the rectangle's: its vertices, and one Control would delete.
    if (cursor == kZoneCursorVertex || cursor == kZoneCursorDeleteVertex)
    {
        SetCursor(cursor == kZoneCursorVertex ? wxCursor(wxCURSOR_HAND) : PictCursor(kCursorDeleteVertex));
        return;
    }
    switch (cursor)
    {
    case ZoneCursor::SizeNS:
        SetCursor(wxCursor(wxCURSOR_SIZENS));
        break;
    case ZoneCursor::SizeNESW:
        SetCursor(wxCursor(wxCURSOR_SIZENESW));
        break;
    case ZoneCursor::SizeWE:
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
        break;
    case ZoneCursor::SizeAll:
        SetCursor(wxCursor(wxCURSOR_SIZING));
        break;
    // Any value without a case above ends up with the NWSE arrow, so a new ZoneCursor value needs
    // its own case to look different.
    default:
        SetCursor(wxCursor(wxCURSOR_SIZENWSE));
        break;
    }
}

void CMyPict::SetRubberBand(const CRect& band)
{
    m_rcRubberBand = band;
    Refresh(false);
}

// --- Mouse -------------------------------------------------------------------------------------

void CMyPict::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    if (PictHost().IsAnalysing())
        return;
    SetFocus();
    const wxPoint p = event.GetPosition();
    m_bLButtonDown = true;
    // The pointer's coordinates are for the hover: a drag, however short, takes them away.
    HideTip();
    const CPoint image = ToUnrotatedImage(p);
    // Each press starts a rotation afresh: no fraction of a degree left from an earlier drag may
    // carry over.
    m_ptRotateLast = p;
    m_dRotateRest = 0;
    CLstZones* zones = GetZones();
    if (const CDrawObj* arena = zones ? zones->FindArenaObject() : nullptr)
    {
        const CAdjustArena* adjust = GetAdjustArena();
        const CRect r =
            adjust && adjust->IsResized() ? adjust->GetCurrentRect() : arena->m_Position.Normalized();
        // The pivot is fixed at the press, in client coordinates like the mouse positions
        // RotateArenaByDrag compares with it. A resized adjustment takes its own current rectangle
        // instead of the arena zone's stored one.
        m_ptRotateCenter = ImageToClient({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }
    const unsigned flags = KeyFlags(event);
    switch (m_nMode)
    {
    case kPictZones:
    case kPictArenaAdjust:
    case kPictArenaOther:
    case kPictMovableZones:
    {
        // Remembered before the tool runs, since the tool may change the selection. Comparing it
        // with the first zone afterwards lets the target hear only of a real change, including one
        // to no zone at all (null).
        CDrawObj* first = m_selection.empty() ? nullptr : m_selection.front();
        // Arena modes only edit what exists, so the select tool is forced before FindDrawTool is
        // asked.
        if (m_nMode != kPictZones)
            SetCurrentDrawShape(kShapeSelect);
        if (CDrawTool* tool = FindDrawTool())
            tool->OnLButtonDown(*this, flags, ToCPoint(p));
        CDrawObj* now = m_selection.empty() ? nullptr : m_selection.front();
        if (m_nMode == kPictMovableZones && now != first && m_pTarget != nullptr)
            m_pTarget->OnPictMovableZoneChosen(*this, now);
        break;
    }
    case kPictPickPoint:
        if (m_pTarget != nullptr)
            m_pTarget->OnPictPointPicked(*this, ClientToImage(p));
        break;
    case kPictDrawRect:
        ChooseDrawRectShape(image);
        if (CDrawTool* tool = FindDrawTool())
            tool->OnLButtonDown(*this, flags, ToCPoint(p));
        break;
    case kPictVideoUsesEdit:
        if (m_pLabels != nullptr)
            m_pLabels->OnLabelsClick(*this, {image.x, image.y});
        break;
    default:
        break;
    }
}

// Feeds hover and drag. A repeated position is ignored, as is the main picture without a test.
// Panning is checked first, so that a right button released elsewhere ends the pan at the next
// move.
void CMyPict::OnMotion(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if ((IsMainPicture() && PictCurrentTest() == nullptr) || m_nMode == kPictTestAnalysis ||
        p == m_ptLastMouse)
        return;
    if (m_bPanning && !event.RightIsDown())
    {
        m_bPanning = false;
        RestoreModeCursor();
        event.Skip();
    }
    else if (!m_bPanning && ModeCursor() != nullptr)
        RestoreModeCursor();
    m_ptLastMouse = p;
    if (IsToolMode(m_nMode))
    {
        const wxSize client = GetClientSize();
        // Tools see a position kept inside the client area even when a captured drag leaves it. In
        // a window 640 wide, x = 700 becomes 639 and x = -20 becomes 0. The inner max keeps the
        // upper bound from falling below 0 in an empty window, which std::clamp requires.
        const wxPoint clamped(std::clamp(p.x, 0, std::max(0, client.x - 1)),
                              std::clamp(p.y, 0, std::max(0, client.y - 1)));
        const cv::Point point = ClientToImage(clamped);
        if (!event.LeftIsDown() && !m_bPanning && m_szImage.x > 0)
            ShowTip(wxString(), wxString::Format("%d * %d", point.x, point.y), p);
        else
            HideTip();
        CPoint image{point.x, point.y};
        UnrotateArenaPoint(image);
        // The choice follows the pointer only while no drag holds the capture; otherwise crossing
        // the border in mid-drag would switch the shape.
        if (m_nMode == kPictDrawRect && !HasCapture())
            ChooseDrawRectShape(image);
        if (CDrawTool* tool = FindDrawTool())
            tool->OnMouseMove(*this, KeyFlags(event), ToCPoint(clamped));
        // Both tests are needed: the button must be down now and the press must have been seen by
        // OnLeftDown, so a button pressed elsewhere and dragged in does not edit the arena.
        if (event.LeftIsDown() && m_bLButtonDown && IsAdjustMode(m_nMode))
        {
            FollowArenaEdit(true);
            Refresh(false);
        }
    }
    else if (m_nMode == kPictVideoUses || m_nMode == kPictVideoUsesEdit)
    {
        if (m_pLabels != nullptr)
        {
            const CPoint image = ToUnrotatedImage(p);
            m_pLabels->OnLabelsHover(*this, {image.x, image.y});
        }
    }
    else
        HideTip();
    if (m_bPanning)
        PanTo(p);
    if (event.LeftIsDown() && m_bLButtonDown)
        PostToParent(kPictZonesMoved, 0);
}

// Ends a drag. The tool finishes first, because the following steps read the positions it leaves
// behind. Zone and rectangle modes then just report the end, while the arena modes also update the
// adjustment, detect again and tell the target.
void CMyPict::OnLeftUp(wxMouseEvent& event)
{
    const bool wasDown = m_bLButtonDown;
    m_bLButtonDown = false;
    HideTip();
    if (!IsToolMode(m_nMode))
    {
        SetFocus();
        event.Skip();
        return;
    }
    if (CDrawTool* tool = FindDrawTool())
        tool->OnLButtonUp(*this, KeyFlags(event), ToCPoint(event.GetPosition()));
    if (m_nMode == kPictDrawRect && m_pDrawnObj)
    {
        const CRect r = m_pDrawnObj->m_Position.Normalized();
        // Both sides must be under 5 for the rectangle to be dropped as a mere click: 4 by 4 goes,
        // 4 by 30 stays.
        if (r.Width() < 5 && r.Height() < 5)
            ClearDrawnRect();
    }
    if (m_nMode == kPictZones || m_nMode == kPictDrawRect)
    {
        PostToParent(kPictEditDone, 0);
        SetFocus();
        return;
    }
    // The detection is run only for a press that began on this picture.
    if (wasDown)
    {
        FollowArenaEdit(false);
        RedetectAfterEdit();
    }
    Refresh(false);
    if (m_pTarget != nullptr)
        m_pTarget->OnPictArenaChanged(*this, false);
    PostToParent(kPictEditDone, 0);
    SetFocus();
}

void CMyPict::OnLeftDClick(wxMouseEvent& event)
{
    if (CDrawTool* tool = FindDrawTool())
        tool->OnLButtonDblClk(*this, KeyFlags(event), ToCPoint(event.GetPosition()));
}

// Forgetting the button here means that moves after the pointer returns no longer count as a drag,
// even if it is still held.
void CMyPict::OnLeave(wxMouseEvent& event)
{
    event.Skip();
    m_bTrackingMouse = false;
    m_bPanning = false;
    m_bLButtonDown = false;
    HideTip();
    SetCursor(wxNullCursor);
}

void CMyPict::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The tool's drag ends with the capture.
    m_bLButtonDown = false;
}

void CMyPict::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_CONTROL && m_nMode == kPictZones)
    {
        // Pressing Control changes what the tool would do without any mouse movement, so a move at
        // the current pointer position is simulated. The flag is set by hand so it does not depend
        // on the state read at that moment; OnKeyUp clears it in the same way.
        if (CDrawTool* tool = FindDrawTool())
            tool->OnMouseMove(*this, KeyFlags(wxGetMouseState()) | kToolControl,
                              ToCPoint(ScreenToClient(wxGetMousePosition())));
        return;
    }
    if ((key == WXK_LEFT || key == WXK_RIGHT || key == WXK_UP || key == WXK_DOWN) &&
        MoveSelectionByKey(key, event.ShiftDown()))
        return;
    if (key == WXK_ESCAPE && m_nMode == kPictZones)
    {
        CancelCurrentTool();
        return;
    }
    event.Skip();
}

void CMyPict::OnKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_CONTROL && m_nMode == kPictZones)
        if (CDrawTool* tool = FindDrawTool())
            tool->OnMouseMove(*this, KeyFlags(wxGetMouseState()) & ~kToolControl,
                              ToCPoint(ScreenToClient(wxGetMousePosition())));
    event.Skip();
}

// Zoom commands get the first chance, and an id handled nowhere here is skipped so that other
// handlers can take it.
void CMyPict::OnMenuCommand(wxCommandEvent& event)
{
    const int id = platform::FromMenuId(event.GetId());
    if (OnZoomCommand(id))
        return;
    if (id == kIdDelete)
        DeleteSelection();
    else if (id == kIdCancelTool)
        CancelCurrentTool();
    else
        event.Skip();
}

// --- Arena edits -------------------------------------------------------------------------------

void CMyPict::FollowArenaEdit(bool drag)
{
    CLstZones* zones = GetZones();
    CAdjustArena* adjust = GetAdjustArena();
    if (zones == nullptr || adjust == nullptr)
        return;
    if (m_nMode == kPictArenaAdjust || m_nMode == kPictArenaOther)
    {
        if (const CDrawObj* arena = zones->FindArenaObject())
            adjust->ComputeAdjustScale(arena->m_Position.Normalized());
    }
    else if (m_nMode == kPictMovableZones && !m_selection.empty())
    {
        const CRect r = m_selection.front()->m_Position.Normalized();
        adjust->SetMovableZonePos(m_selection.front()->GetId(), {r.left, r.top});
    }
    adjust->ApplyToZones(*zones, true);
    if (drag && m_pTarget != nullptr)
        m_pTarget->OnPictArenaChanged(*this, true);
}

// Hands the edited arena to the engine and detects on the current frame again. Processing on
// change must be switched back on before leaving, or later setting changes would no longer trigger
// a detection.
void CMyPict::RedetectAfterEdit()
{
    CVideoEngine* engine = GetEngine();
    if (engine == nullptr)
        return;
    // Each setting change would detect again: one detection at the end.
    engine->SetProcessOnChange(false);
    engine->SetArena(GetZones(), GetAdjustArena());
    CTestViewContext* experiment = PictHost().GetTestView();
    CTestRecord* test = PictCurrentTest();
    if (experiment != nullptr && test != nullptr && test->m_ParamsDetection.m_nSizeFilter == 1)
        engine->SetTestDetection(ResolveTestDetection(test, *experiment, experiment->GetDefaultAnimalSize()));
    engine->SetProcessOnChange(true);
    engine->ProcessCurrentFrame();
}

// Turns the arena by whole degrees as the pointer circles the pivot set in OnLeftDown, keeping the
// angle within -45 to 45. The target gets the first chance to apply the turn.
void CMyPict::RotateArenaByDrag(wxPoint p)
{
    if (!IsArenaAdjustMode())
        return;
    CAdjustArena* adjust = GetAdjustArena();
    if (adjust == nullptr)
        return;
    const wxPoint c = m_ptRotateCenter;
    const double ax = m_ptRotateLast.x - c.x, ay = m_ptRotateLast.y - c.y;
    const double bx = p.x - c.x, by = p.y - c.y;
    // The cross and dot products of the old and new arms give the signed angle between them. From
    // (100, 0) to (100, 3) they are 300 and 10000, about 1.72 degrees: d becomes 1 and 0.72 is
    // kept for the next move.
    const double angle = std::atan2(by * ax - bx * ay, by * ay + bx * ax);
    const double degrees = angle * 360 / 6.28318 + m_dRotateRest;
    int d = static_cast<int>(degrees);
    // Neither the last point nor the rest is updated here, so slow movement adds up from the same
    // start until it reaches a full degree.
    if (d == 0)
        return;
    const int a0 = adjust->GetAngle();
    // Cuts the step at the limit: at 44, a step of 3 becomes 1.
    if (a0 + d >= 46)
        d = 45 - a0;
    else if (a0 + d < -45)
        d = -45 - a0;
    // A single selected zone that would leave the image at the new angle blocks the turn.
    if (m_selection.size() == 1 &&
        !m_selection.front()->FitsInImage(m_selection.front()->m_Position.Normalized(), a0 + d, m_szImage.x,
                                          m_szImage.y))
        return;
    // Also keeps what the limit cut off. At 44 with 3.4 degrees, d is 1 and the rest 2.4, so the
    // pointer has to come back over that excess before the arena turns the other way.
    m_dRotateRest = degrees - d;
    if (d != 0 && !(m_pTarget != nullptr && m_pTarget->OnPictArenaTurned(*this, d)))
    {
        // No page keeps the angle: the adjustment turns here.
        adjust->SetAngle(std::clamp(a0 + d, -45, 45));
        if (CLstZones* zones = GetZones())
            adjust->ApplyToZones(*zones, true);
        Refresh(false);
    }
    m_ptRotateLast = p;
}

// --- Commands on the selection -----------------------------------------------------------------

bool CMyPict::MoveSelectionByKey(int key, bool shift)
{
    if (key != WXK_LEFT && key != WXK_RIGHT && key != WXK_UP && key != WXK_DOWN)
        return false;
    if (m_selection.empty())
    {
        const int step = shift ? m_scroll[1].page : 1;
        if (key == WXK_LEFT || key == WXK_RIGHT)
            ApplyScroll(wxHORIZONTAL, m_scroll[0].pos + (key == WXK_LEFT ? -step : step), true);
        else
            ApplyScroll(wxVERTICAL, m_scroll[1].pos + (key == WXK_UP ? -step : step), true);
        Refresh(false);
        return true;
    }
    const bool resize = CanModifySelection() && shift;
    for (CDrawObj* zone : m_selection)
    {
        if (zone->IsCombined())
            continue;
        // Polygons are moved even with Shift, as they have no plain right and bottom edge to
        // shift.
        const bool resizeThis = resize && !zone->IsPolygon();
        CRect r;
        zone->GetPosition(r);
        switch (key)
        {
        case WXK_LEFT:
            if (resizeThis)
            {
                // Resizing moves only the right or bottom edge. Shrinking stops at a width of 1:
                // with left 10, right goes down to 11 and stays there. Growing stops at the last
                // pixel of the image.
                if (r.right > r.left + 1)
                    r.right -= 1;
            }
            else
                r.OffsetRect(-1, 0);
            break;
        case WXK_UP:
            if (resizeThis)
            {
                if (r.bottom > r.top + 1)
                    r.bottom -= 1;
            }
            else
                r.OffsetRect(0, -1);
            break;
        case WXK_RIGHT:
            if (resizeThis)
            {
                if (r.right < m_szImage.x - 1)
                    r.right += 1;
            }
            else
                r.OffsetRect(1, 0);
            break;
        default:
            if (resizeThis)
            {
                if (r.bottom < m_szImage.y - 1)
                    r.bottom += 1;
            }
            else
                r.OffsetRect(0, 1);
            break;
        }
        // In this mode the zones keep their positions, yet the notice after the loop is still
        // sent.
        if (m_nMode == kPictMovableDisplay)
            continue;
        if (resizeThis)
            zone->SetPosition(r);
        else
            // Keys move without the picture's bounds; a polygon's vertices go with it.
            zone->MoveTo(r, nullptr);
        zone->InvalidateRegion();
        zone->SetModified();
    }
    if (IsAdjustMode(m_nMode))
    {
        FollowArenaEdit(false);
        RedetectAfterEdit();
        if (m_pTarget != nullptr)
            m_pTarget->OnPictArenaChanged(*this, false);
    }
    PostToParent(kPictZonesMoved, 1);
    Refresh(false);
    return true;
}

// Moves the selected zones by a given distance, leaving combined ones alone. MoveTo receives this
// picture here, whereas the arrow keys pass null.
void CMyPict::MoveSelection(int dx, int dy)
{
    for (CDrawObj* zone : m_selection)
    {
        if (zone->IsCombined())
            continue;
        CRect r;
        zone->GetPosition(r);
        r.OffsetRect(dx, dy);
        zone->MoveTo(r, this);
    }
    if (IsAdjustMode(m_nMode))
    {
        FollowArenaEdit(false);
        RedetectAfterEdit();
    }
    PostToParent(kPictZonesMoved, 0);
    Refresh(false);
}

// Appends a shifted copy of each selected zone under a new id and name. Rulers, arenas and
// combined zones are not duplicated.
void CMyPict::DuplicateSelection(int offset)
{
    CLstZones* zones = GetZones();
    if (zones == nullptr)
        return;
    // Select inside the loop replaces m_selection, so the originals are walked from a copy. Each
    // new zone displaces the one before, leaving the last copy selected.
    const std::vector<CDrawObj*> sources = m_selection;
    for (const CDrawObj* source : sources)
    {
        if (source->IsRuler() || source->IsArena() || source->IsCombined())
            continue;
        std::unique_ptr<CDrawObj> clone = source->Clone();
        CRect r;
        source->GetPosition(r);
        r.left += offset;
        r.top += offset;
        r.right += offset;
        r.bottom += offset;
        clone->SetPosition(r);
        clone->SetId(zones->GetNewZoneId());
        clone->SetName(FormatLangString(AppCore().m_LangDb, IDS_NAME_COPY_FMT, source->GetDisplayName()));
        // Taken before the move into the list, after which clone is empty; the list owns the zone
        // from then on.
        CDrawObj* held = clone.get();
        zones->AppendZone(std::move(clone));
        zones->SetModified();
        Select(held, false);
    }
    PostToParent(kPictZonesDuplicated, 0);
    Refresh(false);
}

void CMyPict::DeleteSelection()
{
    // The tool may hold the polygon being drawn: it lets go before the polygon goes.
    if (CDrawTool* tool = FindDrawTool())
        tool->OnCancel();
    SetCurrentDrawShape(kShapeSelect);
    CLstZones* zones = GetZones();
    // Copied after the tool has cancelled, since OnCancel may alter the selection, and because the
    // loop erases from it.
    const std::vector<CDrawObj*> selected = m_selection;
    for (CDrawObj* zone : selected)
    {
        if (zone->IsRuler())
            continue;
        // The selection and the highlight let go of the pointer before the zone leaves the list,
        // as neither owns it and both would otherwise point at a zone that may be gone. Rulers are
        // passed over and stay selected.
        m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), zone), m_selection.end());
        if (m_pHighlightObj == zone)
            m_pHighlightObj = nullptr;
        if (zones != nullptr)
            zones->TakeZone(zone);
    }
    PostToParent(kPictEditDone, 0, true);
    Refresh(false);
}

void CMyPict::CancelCurrentTool()
{
    if (HasCapture())
        ReleaseMouse();
    // Read before the shape is reset to kShapeSelect below; afterwards it could no longer be told
    // whether a polygon was being drawn and the owner needs kPictPolygonCancelled.
    const int shape = GetCurrentDrawShape();
    if (CDrawTool* tool = FindDrawTool())
        tool->OnCancel();
    if (shape == kShapePolygon && m_nMode == kPictZones)
        PostToParent(kPictPolygonCancelled, 0);
    SetCurrentDrawShape(kShapeSelect);
    Refresh(false);
}
