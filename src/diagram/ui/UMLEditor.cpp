/*
 * Extends the diagram editor with UML packages and with links drawn as chains of straight
 * segments. Painting, selecting all and finding link targets are limited to the container's
 * current package. A link grows over several mouse gestures: a press on a node's side begins a
 * segment, a release on a fitting side of another node closes the link, and a release elsewhere
 * adds a further segment from that bend, with m_drawingLink marking the unfinished state between
 * events. The mouse and key handlers read the mode and selection before calling the base handler,
 * which may change them, and correct the result afterwards.
 */
#include "diagram/ui/UMLEditor.h"

#include "diagram/UMLLineSegment.h"
#include "diagram/ui/DiagramDraw.h"
#include "diagram/ui/DiagramMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::Canvas;
using platform::PixelPoint;
using platform::PixelRect;

namespace
{
constexpr int kCursorNoLink = 136;
constexpr int kCursorLink = 137;
constexpr int kCursorPackage = 138;
constexpr int kCmdOpenPackage = 199;

bool FitsAxis(int side, bool horizontal)
{
    // A horizontal segment can meet only the left or right side of a node, a vertical one only the
    // top or bottom.
    return horizontal ? side == LINK_LEFT || side == LINK_RIGHT : side == LINK_TOP || side == LINK_BOTTOM;
}

bool HasLength(const CUMLLineSegment& segment)
{
    // A segment just begun has both ends on the same point. It has no direction yet, so the
    // drawing code treats it apart from the others.
    return segment.GetLeft() != segment.GetRight() || segment.GetTop() != segment.GetBottom();
}
} // namespace

CUMLEditor::CUMLEditor()
    : m_cursorNoLink(wxCURSOR_NO_ENTRY), m_cursorLink(wxCURSOR_BULLSEYE), m_cursorPackage(wxCURSOR_POINT_LEFT)
{
    m_bkgndCol = 0xE6FAFA;
    m_snap = true;
    m_grid = false;
    m_restraint = 2;
    m_marginColor = 0x808080;
    m_popupMenu = std::make_unique<CUMLMenu>();
}

bool CUMLEditor::Create(long style, const wxRect& rect, wxWindow* parent, CDiagramEntityContainer* container)
{
    // A container passed in is used as it is, and m_ownContainer stays untouched. Without one the
    // editor makes its own.
    if (container != nullptr)
        return CDiagramEditor::Create(style, rect, parent, container);
    auto own = std::make_unique<CUMLEntityContainer>();
    own->SetUndoDepth(10);
    CUMLEntityContainer* raw = own.get();
    const bool created = CDiagramEditor::Create(style, rect, parent, raw);
    // Taken over only after the base call has been handed the new container, because the
    // assignment destroys any container held here before. It also happens when creation failed, so
    // a pointer the base may have kept stays valid.
    m_ownContainer = std::move(own);
    return created;
}

CUMLEntityContainer* CUMLEditor::GetUMLContainer() const
{
    // Null when there is no container or it is of another kind; the handlers below then fall back
    // to the base class or do nothing.
    return dynamic_cast<CUMLEntityContainer*>(m_objs);
}

bool CUMLEditor::Holds(const CDiagramEntity* object) const
{
    if (m_objs == nullptr || object == nullptr)
        return false;
    // Compares addresses and never reads through the argument, so it can be asked about an object
    // that a base handler may have deleted.
    for (int i = 0; i < m_objs->GetSize(); ++i)
        if (m_objs->GetAt(i) == object)
            return true;
    return false;
}

bool CUMLEditor::InCurrentPackage(const CDiagramEntity* object) const
{
    const CUMLEntityContainer* objs = GetUMLContainer();
    const auto* uml = dynamic_cast<const CUMLEntity*>(object);
    if (objs == nullptr || uml == nullptr || dynamic_cast<const CUMLEntityDummy*>(uml) != nullptr)
        return false;
    // The package name "all" lets every UML object through, while an empty name stands for the top
    // level. Placeholders and objects that aren't UML entities were turned away above.
    return objs->GetPackage() == "all" || uml->GetPackage() == objs->GetPackage();
}

// ---- Drawing ----

void CUMLEditor::DrawObjects(Canvas& canvas, double zoom)
{
    CUMLEntityContainer* objs = GetUMLContainer();
    if (objs == nullptr)
    {
        CDiagramEditor::DrawObjects(canvas, zoom);
        return;
    }
    const wxString package = objs->GetPackage();
    if (!package.empty())
    {
        const int m = ZoomLength(4, zoom);
        const int size = ZoomLength(32, zoom);
        // The way out of the package: an arrow pointing up and left.
        canvas.SetPen(0x000000);
        canvas.SetSolidBrush(0xFFFFFF);
        canvas.DrawPolygon({{static_cast<double>(m), static_cast<double>(m)},
                            {static_cast<double>(m + size), static_cast<double>(m + size / 2)},
                            {static_cast<double>(m + size / 2), static_cast<double>(m + size)}});
        wxString path;
        wxString current = package;
        const wxString saved = objs->GetPackage();
        // The enclosing packages lie outside the current one, where the container may hand out
        // placeholders instead of the real objects. The search therefore runs with "all" set, and
        // the saved name must be put back before the objects are drawn.
        objs->SetPackage("all");
        // Walks outwards and puts each title in front. For a package titled Inner within one
        // titled Outer, path grows from "Inner:" to "Outer:Inner:", and the last colon is cut off
        // below. The guard ends the walk after 64 levels should packages contain each other in a
        // circle.
        for (int guard = 0; !current.empty() && guard < 64; ++guard)
        {
            CUMLEntity* owner = nullptr;
            for (int i = 0; i < objs->GetSize() && owner == nullptr; ++i)
                if (auto* uml = dynamic_cast<CUMLEntity*>(objs->GetAt(i));
                    uml != nullptr && uml->GetType() == "uml_package" && uml->GetName() == current)
                    owner = uml;
            // With no package object of that name, the titles gathered so far are shown.
            if (owner == nullptr)
                break;
            path = owner->GetTitle() + ":" + path;
            current = owner->GetPackage();
        }
        objs->SetPackage(saved);
        if (!path.empty())
            path.RemoveLast();
        canvas.SetFont(DiagramFontFace(), ZoomLength(12, zoom));
        canvas.SetTextColour(0x000000);
        canvas.DrawText(7 * m, m, path);
    }
    for (int i = 0; i < objs->GetSize(); ++i)
        if (CDiagramEntity* object = objs->GetAt(i); InCurrentPackage(object))
            DrawEntityZoomed(canvas, *object, zoom);
    // Hops erase parts of lines and paint over them, so they have to come after the objects.
    DrawHops(canvas, zoom);
}

// Where two visible segments cross, the one later in the container gets a half circle that leads
// it over the other. Each pair is examined once, so the work grows with the square of the number
// of segments. The caller must have checked that there is a UML container.
void CUMLEditor::DrawHops(Canvas& canvas, double zoom)
{
    CUMLEntityContainer* objs = GetUMLContainer();
    std::vector<CUMLLineSegment*> segments;
    for (int i = 0; i < objs->GetSize(); ++i)
        if (auto* segment = dynamic_cast<CUMLLineSegment*>(objs->GetAt(i));
            segment != nullptr && InCurrentPackage(segment) && HasLength(*segment) &&
            (segment->GetStyle() & STYLE_INVISIBLE) == 0)
            segments.push_back(segment);
    const platform::Colour eraser = m_grid ? m_gridCol : m_bkgndCol;
    const double boxX = m_markerSize.cx * zoom, boxY = m_markerSize.cy * zoom;
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j)
        {
            CUMLLineSegment* first = segments[i];
            CUMLLineSegment* second = segments[j];
            // Parallel segments have no single crossing point; past this test one of the pair is
            // horizontal and the other vertical.
            if (first->IsHorizontal() == second->IsHorizontal())
                continue;
            const CUMLLineSegment* h = first->IsHorizontal() ? first : second;
            const CUMLLineSegment* v = first->IsHorizontal() ? second : first;
            const double x = v->GetLeft(), y = h->GetTop();
            // The comparisons are strict, so segments that merely touch, as at a bend, get no hop.
            // With a horizontal line from x 10 to 50, a vertical one at x 30 can cross it, but one
            // at x 50 can't.
            const bool crosses =
                x > std::min(h->GetLeft(), h->GetRight()) && x < std::max(h->GetLeft(), h->GetRight()) &&
                y > std::min(v->GetTop(), v->GetBottom()) && y < std::max(v->GetTop(), v->GetBottom());
            if (!crosses)
                continue;
            const double cx = ZoomLength(x, zoom), cy = ZoomLength(y, zoom);
            // The box is one pixel smaller on each side than the scaled marker size. With boxX at
            // 8 and the crossing at x 100, it reaches from 93 to 107.
            const platform::RectD box{cx - boxX + 1, cy - boxY + 1, cx + boxX - 1, cy + boxY - 1};
            canvas.SetPen(eraser, 4);
            // The later line is wiped out on both sides of the crossing, from the box edge to 2
            // pixels before the centre, which leaves the other line standing. In the example
            // above, a horizontal line is erased from 93 to 98 and from 102 to 107.
            if (second->IsHorizontal())
            {
                canvas.DrawLine(box.left, cy, cx - 2, cy);
                canvas.DrawLine(cx + 2, cy, box.right, cy);
                canvas.SetPen(0x000000, 2);
                canvas.DrawArc(box, 180, 180);
            }
            else
            {
                canvas.DrawLine(cx, box.top, cx, cy - 2);
                canvas.DrawLine(cx, cy + 2, cx, box.bottom);
                canvas.SetPen(0x000000, 2);
                canvas.DrawArc(box, 90, 180);
            }
        }
}

// ---- Selection and insertion ----

void CUMLEditor::StartDrawingObject(std::unique_ptr<CDiagramEntity> object)
{
    UnselectAll();
    RedrawWindow();
    // The new object takes on the current package before it is armed, because InCurrentPackage
    // would otherwise keep it from being drawn or selected once it is inserted.
    if (auto* uml = dynamic_cast<CUMLEntity*>(object.get()))
        if (CUMLEntityContainer* objs = GetUMLContainer())
        {
            uml->SetPackage(objs->GetPackage());
            uml->SetDisplayOptions(objs->GetDisplayOptions());
            uml->UpdateSizeLimits();
        }
    // Passing null also gives up a link that is still unfinished.
    if (object == nullptr)
        CancelLink();
    CDiagramEditor::StartDrawingObject(std::move(object));
}

void CUMLEditor::SelectAll()
{
    if (m_objs == nullptr)
        return;
    // Objects of other packages are left out, so that a command on the selection doesn't reach
    // what the user can't see.
    for (int i = 0; i < m_objs->GetSize(); ++i)
        if (CDiagramEntity* object = m_objs->GetAt(i); InCurrentPackage(object))
            SelectObject(object, true);
    RedrawWindow();
}

// Tells whether moving the selection would tear a link apart: several objects but not all are
// selected, and a selected segment has an end node or a fellow segment of its chain that isn't.
// The mouse move handler then ignores the move, and the key handler lets only the delete keys
// through.
bool CUMLEditor::IsSplitSelection() const
{
    CUMLEntityContainer* objs = GetUMLContainer();
    if (objs == nullptr)
        return false;
    int selected = 0, total = 0;
    for (int i = 0; i < objs->GetSize(); ++i)
        if (CDiagramEntity* object = objs->GetAt(i); InCurrentPackage(object))
        {
            ++total;
            if (object->IsSelected())
                ++selected;
        }
    // A single object has its links adjusted after the move, and a complete selection moves as
    // one. With five objects in the package, only two to four selected ones need the closer look
    // below.
    if (selected < 2 || selected == total)
        return false;
    for (int i = 0; i < objs->GetSize(); ++i)
    {
        auto* segment = dynamic_cast<CUMLLineSegment*>(objs->GetAt(i));
        if (segment == nullptr || !segment->IsSelected())
            continue;
        CUMLEntity* start = objs->GetStartNode(segment);
        CUMLEntity* end = objs->GetEndNode(segment);
        // A missing end node counts as split as well.
        if (start == nullptr || end == nullptr || !start->IsSelected() || !end->IsSelected())
            return true;
        for (CUMLLineSegment* member : objs->GetChain(segment))
            if (!member->IsSelected())
                return true;
    }
    return false;
}

// ---- Links ----

CUMLEntity* CUMLEditor::LinkableObjectAt(PixelPoint point, const CDiagramEntity* except, bool horizontal,
                                         bool anySide, int& side) const
{
    // Gives the first object in container order that has a usable side at the point, and reports
    // that side. A link may begin on any node side, so anySide is set for that; when it ends, the
    // side must fit the axis of the segment. When nothing fits, the result is null and side is 0.
    CUMLEntityContainer* objs = GetUMLContainer();
    side = 0;
    if (objs == nullptr)
        return nullptr;
    for (int i = 0; i < objs->GetSize(); ++i)
    {
        auto* uml = dynamic_cast<CUMLEntity*>(objs->GetAt(i));
        // Segments are passed over, so a link is attached to nodes and never to another line.
        if (uml == nullptr || uml == except || !InCurrentPackage(uml) || dynamic_cast<CUMLLineSegment*>(uml))
            continue;
        const int found = uml->GetLinkSideAt(point);
        if (anySide ? IsNodeSide(found) : FitsAxis(found, horizontal))
        {
            side = found;
            return uml;
        }
    }
    return nullptr;
}

int CUMLEditor::LinkOffset(const CUMLEntity& node, int side, PixelPoint point) const
{
    // The offset is measured from the node's left or top edge, not from the canvas, and so stays
    // valid when the node moves.
    const PixelRect r = node.GetRect();
    const bool alongX = side == LINK_TOP || side == LINK_BOTTOM;
    int offset = alongX ? point.x - r.left : point.y - r.top;
    const int step = alongX ? m_gridSize.cx : m_gridSize.cy;
    // Rounds to the nearest grid step: with a step of 8, an offset of 21 gives 21 / 8 + 0.5 =
    // 3.125, cut to 3, and so 24.
    if (m_snap && step > 0)
        offset = TruncateToInt(offset / static_cast<double>(step) + 0.5) * step;
    return offset;
}

void CUMLEditor::RaiseMinimumFor(CUMLEntity& node, int side, int offset)
{
    // Keeps the node from being made so small that the attachment point would lie beyond its side.
    // The minimum only grows: with a minimum width of 40, an offset of 24 changes nothing, while
    // one of 56 raises it to 56.
    tDiagramSize minimum = node.GetMinimumSize();
    if (side == LINK_TOP || side == LINK_BOTTOM)
        minimum.cx = std::max(minimum.cx, offset);
    else
        minimum.cy = std::max(minimum.cy, offset);
    node.SetMinimumSize(minimum);
}

void CUMLEditor::ForgetGesture()
{
    CDiagramEditor::ForgetGesture();
    // The line being drawn may be gone; what is left of it goes at the next release.
    m_drawingLink = false;
}

void CUMLEditor::CancelLink()
{
    if (!m_drawingLink)
        return;
    m_drawingLink = false;
    if (CUMLEntityContainer* objs = GetUMLContainer())
        objs->RemoveDanglingSegments();
    RedrawWindow();
}

// The meaning of a press is settled before the base handler runs, because that handler changes the
// mode and the selection. It is the way up out of a package, the start of a link, the next step of
// an unfinished link, or an ordinary press. Once the base handler is done, the segment is tied to
// its node or taken up again.
void CUMLEditor::OnLButtonDown(wxMouseEvent& event)
{
    CUMLEntityContainer* objs = GetUMLContainer();
    if (objs == nullptr)
    {
        CDiagramEditor::OnLButtonDown(event);
        return;
    }
    const wxPoint point = event.GetPosition();
    const PixelPoint virt = ScreenToVirtual(point);
    // ChooseCursor tests the same zoomed corner for the package cursor, so the two conditions must
    // change together.
    if (!objs->GetPackage().empty() && point.x < ZoomLength(20, m_zoom) && point.y < ZoomLength(20, m_zoom))
    {
        // Up to the package that holds the current one.
        const wxString current = objs->GetPackage();
        // The object of the current package belongs to the package around it, so it is looked up
        // with "all" set. If that object is missing or isn't a package, the empty name leads to
        // the top level.
        objs->SetPackage("all");
        CUMLEntity* owner = objs->FindObjectByName(current);
        const wxString up =
            owner != nullptr && owner->GetType() == "uml_package" ? owner->GetPackage() : wxString();
        objs->SetPackage(up);
        RedrawWindow();
        return;
    }

    CUMLEntity* startObject = nullptr;
    int startSide = 0;
    if (m_interactMode == MODE_DRAWING && dynamic_cast<CUMLLineSegment*>(GetDrawingObject()) != nullptr)
    {
        // A link has to begin on a node. A press elsewhere leaves drawing mode before the base
        // handler runs, so that no loose segment is inserted.
        startObject = LinkableObjectAt(virt, nullptr, false, true, startSide);
        if (startObject == nullptr)
            SetInteractMode(MODE_NONE);
        else
            m_drawingLink = true;
    }
    // After a bend the new segment stays selected in resizing mode with the button up. This press
    // belongs to it unless the base handler finds another object.
    CUMLLineSegment* continued = nullptr;
    if (startObject == nullptr && m_drawingLink && m_interactMode == MODE_RESIZING && GetSelectCount() == 1)
        continued = dynamic_cast<CUMLLineSegment*>(GetSelectedObject());

    CDiagramEditor::OnLButtonDown(event);

    // Resizing mode shows that the base handler has inserted the new segment and is now dragging
    // its end.
    if (startObject != nullptr && m_interactMode == MODE_RESIZING)
    {
        if (auto* segment = dynamic_cast<CUMLLineSegment*>(m_resizeObj))
        {
            segment->SetEndLink(LINK_START, startObject->GetName());
            segment->SetEndSide(LINK_START, startSide);
            // Must be set before the attachment point is asked for, which depends on it.
            segment->m_offsetStart = LinkOffset(*startObject, startSide, virt);
            RaiseMinimumFor(*startObject, startSide, segment->m_offsetStart);
            // The line starts on the node's side, where its offset says.
            const PixelPoint attach = objs->GetAttachPoint(startObject, segment);
            // Both ends share one point, so the direction remains open until the pointer moves.
            segment->SetRect(static_cast<double>(attach.x), attach.y, attach.x, attach.y);
        }
    }
    else if (continued != nullptr && Holds(continued))
    {
        // A press on empty canvas made the base handler begin a rubber band. That is undone here:
        // the segment is stretched to the pressed point, selected again and returned to resizing,
        // so that the release can close the link or add a bend.
        if (m_interactMode == MODE_RUBBERBANDING)
        {
            double x = virt.x, y = virt.y;
            if (m_snap)
            {
                x = SnapX(x);
                y = SnapY(y);
            }
            bool horizontal = continued->IsHorizontal();
            // Without a direction yet, the longer distance decides, and a tie gives horizontal.
            // From 100,100 to a press at 140,130 the distances are 40 and 30, so the segment ends
            // at 140,100.
            if (!HasLength(*continued))
                horizontal = std::abs(x - continued->GetLeft()) >= std::abs(y - continued->GetTop());
            if (horizontal)
            {
                continued->SetRight(x);
                continued->SetBottom(continued->GetTop());
            }
            else
            {
                continued->SetBottom(y);
                continued->SetRight(continued->GetLeft());
            }
            SelectObject(continued, true);
            m_selectionRect = wxRect();
            m_interactMode = MODE_RESIZING;
            m_subMode = DEHT_BOTTOMRIGHT;
            m_resizeObj = continued;
        }
        else if (m_resizeObj != continued)
            // A press on another object leaves the unfinished line; the release removes it.
            m_drawingLink = false;
    }
    else if (startObject == nullptr && continued == nullptr)
        m_drawingLink = false;
    ChooseCursor(point);
    RedrawWindow();
}

void CUMLEditor::OnLButtonUp(wxMouseEvent& event)
{
    CDiagramEditor::OnLButtonUp(event);
    CUMLEntityContainer* objs = GetUMLContainer();
    if (objs == nullptr)
        return;
    auto* segment = GetSelectCount() == 1 ? dynamic_cast<CUMLLineSegment*>(GetSelectedObject()) : nullptr;
    if (m_drawingLink && segment != nullptr)
    {
        // A real segment either closes the link or ends in a bend; one without length stays in
        // hand and waits for the next move.
        if (HasLength(*segment))
        {
            UnselectAll();
            const PixelPoint end = segment->GetLinkPoint(LINK_END);
            int side = 0;
            CUMLEntity* target = LinkableObjectAt(end, segment, segment->IsHorizontal(), false, side);
            // Keeps a line from going straight back to the node it started on. After a bend the
            // start link holds the name of the previous segment, so the same node can then be
            // reached.
            if (target != nullptr && target->GetName() != segment->GetEndLink(LINK_START))
            {
                segment->SetEndLink(LINK_END, target->GetName());
                segment->SetEndSide(LINK_END, side);
                segment->SetLineStyle(STYLE_ARROWHEAD);
                segment->m_offsetEnd = LinkOffset(*target, side, end);
                RaiseMinimumFor(*target, side, segment->m_offsetEnd);
                const PixelPoint attach = objs->GetAttachPoint(target, segment);
                // Only the coordinate along the segment is moved to the attachment point; changing
                // the other one would make the line slant.
                if (segment->IsHorizontal())
                    segment->SetRight(attach.x);
                else
                    segment->SetBottom(attach.y);
                objs->JoinWithPreviousSegment(segment);
                objs->ApplyNodeLinkStyle(segment);
                m_drawingLink = false;
                m_interactMode = MODE_NONE;
                objs->SetModified(true);
                NotifyParent();
            }
            else
            {
                // A bend: the line goes on from here.
                auto clone = std::unique_ptr<CUMLLineSegment>(dynamic_cast<CUMLLineSegment*>(
                    GetDrawingObject() != nullptr ? GetDrawingObject()->Clone().release()
                                                  : segment->Clone().release()));
                // The copy begins without length at the bend. Its links, style and offsets are
                // replaced as well, since those it was copied with don't describe this segment.
                clone->SetRect(static_cast<double>(end.x), end.y, end.x, end.y);
                clone->SetEndLink(LINK_START, segment->GetName());
                // Between segments the side field tells which end of the neighbour is met. The new
                // start points to the old end, and further down the old end points to the new
                // start, so the chain can be followed both ways.
                clone->SetEndSide(LINK_START, LINK_END);
                clone->SetEndLink(LINK_END, wxString());
                clone->SetEndSide(LINK_END, 0);
                clone->SetStyle(0);
                clone->m_offsetStart = 0;
                clone->m_offsetEnd = 0;
                segment->SetEndLink(LINK_END, clone->GetName());
                segment->SetEndSide(LINK_END, LINK_START);
                objs->JoinWithPreviousSegment(segment);
                // The raw pointer is taken first, because moving clone into AddObject leaves it
                // empty.
                CUMLLineSegment* added = clone.get();
                added->Select(true);
                AddObject(std::move(clone));
                // Resizing goes on although the button is up: the next moves stretch the new
                // segment, and the next press finds it as the continued one.
                m_interactMode = MODE_RESIZING;
                m_subMode = DEHT_BOTTOMRIGHT;
                m_resizeObj = added;
            }
        }
        else
        {
            m_interactMode = MODE_RESIZING;
            m_subMode = DEHT_BOTTOMRIGHT;
            m_resizeObj = segment;
        }
    }
    else if (m_drawingLink && segment == nullptr)
        m_drawingLink = false;
    // Only when no link is in hand may unfinished segments be cleared away; in resizing mode this
    // would take the line being drawn. The resize pointer is reset because its object may be among
    // those removed.
    if (m_interactMode == MODE_NONE || m_interactMode == MODE_RUBBERBANDING)
    {
        objs->RemoveDanglingSegments();
        m_resizeObj = nullptr;
    }
    ChooseCursor(event.GetPosition());
    RedrawWindow();
}

void CUMLEditor::OnRButtonDown(wxMouseEvent& event)
{
    StopPanning();
    // The last segment of an unfinished line goes with its whole line.
    if (CUMLEntityContainer* objs = GetUMLContainer(); objs != nullptr && GetSelectCount() == 1)
        if (auto* segment = dynamic_cast<CUMLLineSegment*>(GetSelectedObject());
            segment != nullptr &&
            (segment->GetEndLink(LINK_START).empty() || segment->GetEndLink(LINK_END).empty()))
        {
            objs->Remove(segment);
            // The link flag stays until the release, which then opens no menu.
            CDiagramEditor::ForgetGesture();
        }
    // Objects of other packages stand behind the placeholder, which nothing hits.
    CDiagramEditor::OnRButtonDown(event);
}

void CUMLEditor::OnRButtonUp(wxMouseEvent& event)
{
    if (m_drawingLink)
    {
        m_drawingLink = false;
        return;
    }
    CDiagramEditor::OnRButtonUp(event);
}

// ---- Moves and keys ----

CUMLLineSegment* CUMLEditor::RememberLinkedSegment(PixelRect& rect) const
{
    // Notes where a single selected segment with both ends linked lies before the base handler
    // moves it. In all other cases the result is null and rect isn't filled.
    if (GetSelectCount() != 1)
        return nullptr;
    auto* segment = dynamic_cast<CUMLLineSegment*>(GetSelectedObject());
    if (segment == nullptr || segment->GetEndLink(LINK_START).empty() ||
        segment->GetEndLink(LINK_END).empty())
        return nullptr;
    rect = {TruncateToInt(segment->GetLeft()), TruncateToInt(segment->GetTop()),
            TruncateToInt(segment->GetRight()), TruncateToInt(segment->GetBottom())};
    return segment;
}

void CUMLEditor::KeepAxisAndLinks(CUMLLineSegment* remembered, const PixelRect& rect)
{
    CUMLEntityContainer* objs = GetUMLContainer();
    // The segment may move only across its own axis, since its ends are held by its links. If a
    // horizontal one from 10,20 to 50,20 is dragged by 5 and 8, its x values return to 10 and 50
    // while y stays at 28. Holds comes first because a key may have deleted it.
    if (remembered != nullptr && Holds(remembered))
    {
        if (remembered->IsHorizontal())
        {
            remembered->SetLeft(rect.left);
            remembered->SetRight(rect.right);
        }
        else
        {
            remembered->SetTop(rect.top);
            remembered->SetBottom(rect.bottom);
        }
    }
    // With the selection in its final place, the segments attached to it are brought along. Both
    // callers have checked the container.
    for (int i = 0; i < objs->GetSize(); ++i)
        if (auto* uml = dynamic_cast<CUMLEntity*>(objs->GetAt(i));
            uml != nullptr && uml->IsSelected() && InCurrentPackage(uml))
            objs->AdjustLinkedSegments(uml, nullptr);
}

void CUMLEditor::OnMouseMove(wxMouseEvent& event)
{
    CUMLEntityContainer* objs = GetUMLContainer();
    if (objs == nullptr)
    {
        CDiagramEditor::OnMouseMove(event);
        return;
    }
    if (IsSplitSelection())
        return;
    if (m_interactMode == MODE_MOVING || m_interactMode == MODE_RESIZING)
    {
        // Painting is held back until the corrections are made, or the line would be seen briefly
        // at the place the base handler gave it. It has to be switched on again before the
        // repaint.
        SetRedraw(false);
        PixelRect rect;
        CUMLLineSegment* remembered = RememberLinkedSegment(rect);
        auto* drawn = dynamic_cast<CUMLLineSegment*>(m_resizeObj);
        // Must be asked before the base handler moves the end, since afterwards the segment has a
        // length.
        const bool fresh = drawn != nullptr && !HasLength(*drawn);
        CDiagramEditor::OnMouseMove(event);
        // A line leaves its start along the axis the pointer moved most along.
        if (fresh && HasLength(*drawn) && drawn->GetLeft() != drawn->GetRight() &&
            drawn->GetTop() != drawn->GetBottom())
        {
            // From 100,100 to 130,110 the distances are 30 and 10, so the bottom returns to 100
            // and the line is horizontal. Equal distances give horizontal too.
            if (std::abs(drawn->GetRight() - drawn->GetLeft()) >=
                std::abs(drawn->GetBottom() - drawn->GetTop()))
                drawn->SetBottom(drawn->GetTop());
            else
                drawn->SetRight(drawn->GetLeft());
        }
        KeepAxisAndLinks(remembered, rect);
        SetRedraw(true);
        RedrawWindow();
    }
    else
        CDiagramEditor::OnMouseMove(event);
    ChooseCursor(event.GetPosition());
}

void CUMLEditor::OnKeyDown(wxKeyEvent& event)
{
    CUMLEntityContainer* objs = GetUMLContainer();
    if (objs == nullptr)
    {
        CDiagramEditor::OnKeyDown(event);
        return;
    }
    const int key = event.GetKeyCode();
    const bool isDelete = key == WXK_DELETE || key == WXK_NUMPAD_DELETE;
    // Deleting moves nothing, so it is allowed even when the selection cuts through a link.
    if (IsSplitSelection() && !isDelete)
        return;
    // The unfinished link is dropped before the base handler deals with the key, and only if the
    // editor is set to react to Escape.
    if (key == WXK_ESCAPE && (m_keyInterface & KEY_ESCAPE) != 0)
        CancelLink();
    SetRedraw(false);
    PixelRect rect;
    // A delete leaves no position to restore.
    CUMLLineSegment* remembered = isDelete ? nullptr : RememberLinkedSegment(rect);
    CDiagramEditor::OnKeyDown(event);
    KeepAxisAndLinks(remembered, rect);
    SetRedraw(true);
    RedrawWindow();
}

void CUMLEditor::OnObjectCommand(int id)
{
    CUMLEntityContainer* objs = GetUMLContainer();
    if (id == kCmdOpenPackage && objs != nullptr)
    {
        if (auto* package = dynamic_cast<CUMLEntity*>(GetSelectCount() == 1 ? GetSelectedObject() : nullptr);
            package != nullptr && package->GetType() == "uml_package")
        {
            // The selection is cleared while the package object is still in the current package;
            // after the switch it would remain selected out of sight.
            UnselectAll();
            objs->SetPackage(package->GetName());
            RedrawWindow();
        }
        return;
    }
    CDiagramEditor::OnObjectCommand(id);
}

// ---- Cursors ----

void CUMLEditor::ChooseCursor(wxPoint client)
{
    // Zero means that no special cursor applies. The id is kept because OnSetCursor reads it
    // later.
    m_cursorInUseId = 0;
    CUMLEntityContainer* objs = GetUMLContainer();
    if (objs == nullptr)
        return;
    const PixelPoint virt = ScreenToVirtual(client);
    int side = 0;
    if (m_interactMode == MODE_RESIZING)
    {
        // The end of the segment is tested, not the pointer, because the end is held to the axis
        // and can lie elsewhere. OnLButtonUp tests the same point, so the cursor shows whether a
        // release would find a side to link to.
        if (auto* segment =
                GetSelectCount() == 1 ? dynamic_cast<CUMLLineSegment*>(GetSelectedObject()) : nullptr)
            m_cursorInUseId = LinkableObjectAt(segment->GetLinkPoint(LINK_END), segment,
                                               segment->IsHorizontal(), false, side) != nullptr
                                  ? kCursorLink
                                  : kCursorNoLink;
    }
    else if (m_interactMode == MODE_DRAWING && dynamic_cast<CUMLLineSegment*>(GetDrawingObject()) != nullptr)
    {
        if (LinkableObjectAt(virt, nullptr, false, true, side) != nullptr)
            m_cursorInUseId = kCursorLink;
    }
    else if ((m_interactMode == MODE_NONE || m_interactMode == MODE_RUBBERBANDING) &&
             !objs->GetPackage().empty() && client.x < ZoomLength(20, m_zoom) &&
             client.y < ZoomLength(20, m_zoom))
        m_cursorInUseId = kCursorPackage;
    switch (m_cursorInUseId)
    {
    case kCursorLink:
        SetCursor(m_cursorLink);
        break;
    case kCursorNoLink:
        SetCursor(m_cursorNoLink);
        break;
    case kCursorPackage:
        SetCursor(m_cursorPackage);
        break;
    default:
        // Arming a link shows the arrow until a side is under the pointer.
        if (m_interactMode == MODE_DRAWING)
            SetCursor(wxCursor(dynamic_cast<CUMLLineSegment*>(GetDrawingObject()) != nullptr
                                   ? wxCURSOR_ARROW
                                   : wxCURSOR_CROSS));
        else
            SetCursor(wxNullCursor);
        break;
    }
}

void CUMLEditor::OnSetCursor(wxSetCursorEvent& event)
{
    // The toolkit asks for the cursor again as the pointer moves, so the one picked by
    // ChooseCursor is given again here; otherwise the base handler's choice would replace it.
    switch (m_cursorInUseId)
    {
    case kCursorLink:
        event.SetCursor(m_cursorLink);
        return;
    case kCursorNoLink:
        event.SetCursor(m_cursorNoLink);
        return;
    case kCursorPackage:
        event.SetCursor(m_cursorPackage);
        return;
    default:
        CDiagramEditor::OnSetCursor(event);
        return;
    }
}
