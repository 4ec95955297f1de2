/*
 * Turns mouse messages on the picture into zone edits: picking, moving, resizing and drawing new
 * zones. The tools share one drag state, DrawToolState(): a press stores the select mode, the
 * dragged handle and the start points there, and the moves that follow read them. The rectangle
 * and polygon tools create a zone, select it and name a handle to pull; the pulling itself is done
 * by the select tool's OnMouseMove, which works on whatever is selected. The layer owns the zones,
 * so the tools hold plain pointers that they drop when a gesture or drawing ends.
 */
#include "zones/DrawTools.h"

#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/DrawShape.h"
#include "zones/LstZones.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace
{

// Picture modes the tools tell apart.
enum : int
{
    kModeZones = 1,
    kModeArenaAdjust = 3,
    kModeDrawRect = 4,
    kModeArenaOther = 6,
    kModeMovableZones = 7
};

int Mode(CToolPicture& picture)
{
    return picture.GetZonePicture().GetMode();
}

bool IsInsideImage(CToolPicture& picture, CPoint p)
{
    const CZonePicture& zp = picture.GetZonePicture();
    // The far edges are outside: at width 640, x may be 0 to 639.
    return p.x >= 0 && p.x < zp.GetImageWidth() && p.y >= 0 && p.y < zp.GetImageHeight();
}

CRect PointRect(CPoint p, int size = 1)
{
    return CRect{p.x, p.y, p.x + size, p.y + size};
}

CRect Band(CPoint a, CPoint b)
{
    // Normalized because a drag may run up or left: from (50, 40) to (10, 60) the band is 10, 40,
    // 50, 60.
    return CRect{a.x, a.y, b.x, b.y}.Normalized();
}

bool IsIn(const std::vector<CDrawObj*>& zones, const CDrawObj* zone)
{
    return std::find(zones.begin(), zones.end(), zone) != zones.end();
}

// Takes one zone out of the picture's selection, keeping the order of the others.
void Deselect(CToolPicture& picture, const CDrawObj* zone)
{
    // A copy, since ClearSelection below empties the list that GetSelectedZones refers to.
    const std::vector<CDrawObj*> selected = picture.GetSelectedZones();
    if (!IsIn(selected, zone))
        return;
    CZoneSelection& selection = picture.GetZoneSelection();
    selection.ClearSelection();
    for (CDrawObj* other : selected)
        if (other != zone)
            selection.Select(other, true);
}

// Out of the layer and the selection, and freed.
void DeleteZone(CToolPicture* picture, CDrawObj* zone)
{
    if (zone == nullptr)
        return;
    // The selection must let go of the zone before it is freed, or it would keep a dangling
    // pointer. The picture is null when it is itself going away.
    if (picture != nullptr)
        Deselect(*picture, zone);
    if (zone->m_pOwner != nullptr)
    {
        // Held in a local because the zone, and m_pOwner with it, no longer exists when
        // SetModified is called.
        CLstZones* layer = zone->m_pOwner;
        // TakeZone hands the zone back: it is freed here.
        layer->TakeZone(zone);
        layer->SetModified();
    }
}

// Small pictures get thin outlines.
void ApplySmallImagePen(CToolPicture& picture, CDrawObj& zone)
{
    const CZonePicture& zp = picture.GetZonePicture();
    // Both sides must be under 640: a 600 by 700 image keeps its pen width.
    if (zp.GetImageWidth() < 640 && zp.GetImageHeight() < 640 && zone.m_bPen)
        zone.m_LogPen.Width.x = 1;
}

void BeginDrag(CToolPicture& picture, CPoint point)
{
    // Both points are client coordinates. The image-coordinate start, m_LastImage, is set by the
    // callers, and the first move measures its step from it.
    tDrawToolState& s = DrawToolState();
    picture.CaptureToolMouse();
    s.m_Down = point;
    s.m_Last = point;
}

// Move of the rectangle and polygon tools: the cross over the image, then the select tool's drag.
void DrawingCursorMove(CToolPicture& picture, unsigned flags, CPoint point)
{
    // The cross set here survives the call below, because the select tool leaves the cursor alone
    // in its hover and resize branches while another shape is current.
    const CPoint image = picture.ClientToToolImage(point);
    picture.SetToolCursor(IsInsideImage(picture, image) ? ToolCursor::Cross : ToolCursor::Arrow);
    TheSelectTool().OnMouseMove(picture, flags, point);
}

} // namespace

tDrawToolState& DrawToolState()
{
    static tDrawToolState state;
    return state;
}

// --- Select tool --------------------------------------------------------------------------------

void CSelectTool::OnLButtonDown(CToolPicture& picture, unsigned flags, CPoint point)
{
    // A press is resolved in two stages. A handle or edge of a single selected zone is tried
    // first; if that claims nothing, the picture mode decides which zone is hit. The outcome is
    // the select mode that OnMouseMove and OnLButtonUp act on.
    tDrawToolState& s = DrawToolState();
    CZonePicture& zp = picture.GetZonePicture();
    CZoneSelection& selection = picture.GetZoneSelection();
    const int mode = zp.GetMode();
    const bool shift = (flags & kToolShift) != 0;
    const bool control = (flags & kToolControl) != 0;
    const CPoint image = picture.ClientToToolImage(point);
    m_pLastHit = nullptr;
    s.m_nSelectMode = kSelectNone;
    CLstZones* layer = picture.GetToolZones();

    bool handled = false;
    if (picture.GetSelectedZones().size() == 1)
    {
        CDrawObj* zone = picture.GetSelectedZones().front();
        // Zero means no handle was hit; real handles count from 1.
        s.m_nDragHandle = zone->HitTest(image, &zp, true);
        if (s.m_nDragHandle != 0)
        {
            // Without the right to modify, a press on a handle drags the zone as a whole instead
            // of reshaping it.
            if (!picture.CanModifySelection())
                s.m_nSelectMode = kSelectMove;
            else
            {
                if (zone->IsPolygon() && control && mode == kModeZones)
                {
                    // Control on a vertex deletes it. The handle goes back to 0 so that the rest
                    // of the drag does not pull the vertex that has taken over the deleted one's
                    // number.
                    zone->DeleteVertex(s.m_nDragHandle, &zp);
                    s.m_nDragHandle = 0;
                }
                s.m_nSelectMode = kSelectResize;
            }
            handled = true;
        }
        else if (zone->IsPolygon() && control && mode == kModeZones)
        {
            auto* poly = static_cast<CDrawPoly*>(zone);
            // Control on an edge, away from the vertices, inserts a vertex there and grabs it, so
            // the same drag can place it. If the insertion yields no handle, m_nDragHandle stays 0
            // and the drag pulls nothing.
            const int edge = poly->HitTestEdge(image, &zp);
            if (edge > 0)
            {
                const int handle = poly->InsertVertex(edge, image, &zp);
                if (handle > 0)
                    s.m_nDragHandle = handle;
                s.m_nSelectMode = kSelectResize;
                handled = true;
            }
        }
    }

    if (!handled)
    {
        const CRect at = PointRect(image);
        // In this mode the press need not hit anything: the drag moves the current selection from
        // wherever it starts.
        if (mode == kModeMovableZones)
            s.m_nSelectMode = kSelectMove;
        else if (mode == kModeArenaAdjust || mode == kModeArenaOther)
        {
            // In the arena modes nothing but the arena can be picked. A press beside it leaves
            // kSelectNone, with which OnMouseMove can turn a selected arena.
            CDrawObj* arena = layer ? layer->FindArenaObject() : nullptr;
            if (arena != nullptr && arena->Intersects(at))
            {
                selection.Select(arena, false);
                s.m_nSelectMode = kSelectMove;
            }
        }
        else if (mode == kModeDrawRect)
        {
            CDrawObj* drawn = picture.GetDrawnZone();
            if (drawn != nullptr && drawn->Intersects(at))
            {
                selection.Select(drawn, false);
                s.m_nSelectMode = kSelectMove;
            }
        }
        else if (layer != nullptr)
        {
            const std::vector<CDrawObj*> selected = picture.GetSelectedZones();
            if (shift)
            {
                // Shift adds one zone per press: the first one under the point, in layer order,
                // that is not selected yet. With A and B stacked, the first press adds A and the
                // second adds B. The arena is added when no other zone was.
                CDrawObj* arenaHit = nullptr;
                bool added = false;
                for (const auto& held : layer->GetZones())
                {
                    CDrawObj* zone = held.get();
                    if (!zone->Intersects(at))
                        continue;
                    s.m_nSelectMode = kSelectMove;
                    if (zone->IsArena())
                    {
                        arenaHit = zone;
                        continue;
                    }
                    if (!IsIn(selected, zone))
                    {
                        selection.Select(zone, true);
                        added = true;
                        break;
                    }
                }
                if (!added && arenaHit != nullptr && !IsIn(selected, arenaHit))
                    selection.Select(arenaHit, true);
            }
            else if (!selected.empty())
            {
                // With a selection present, a hit does not change it yet, so a drag moves what is
                // already selected. The zone to switch to is parked in m_pLastHit, and OnLButtonUp
                // selects it if the pointer has not moved.
                int hits = 0;
                CDrawObj* arenaHit = nullptr;
                bool selectedHit = false;
                CDrawObj* afterSelected = nullptr;
                CDrawObj* beforeSelected = nullptr;
                for (const auto& held : layer->GetZones())
                {
                    CDrawObj* zone = held.get();
                    if (!zone->Intersects(at))
                        continue;
                    ++hits;
                    if (zone->IsArena())
                    {
                        arenaHit = zone;
                        continue;
                    }
                    // Repeated clicks cycle through stacked zones. With A, B and C under the point
                    // and B selected, the next is C; with C selected nothing follows it, so the
                    // choice wraps round to A.
                    if (IsIn(selected, zone))
                        selectedHit = true;
                    else if (selectedHit)
                    {
                        if (afterSelected == nullptr)
                            afterSelected = zone;
                    }
                    else if (beforeSelected == nullptr)
                        beforeSelected = zone;
                }
                if (hits == 0)
                    selection.ClearSelection();
                else
                {
                    s.m_nSelectMode = kSelectMove;
                    // The arena is a candidate when it is the sole hit; otherwise it would get in
                    // the way of the zones lying inside it.
                    if (hits == 1 && arenaHit != nullptr)
                        m_pLastHit = IsIn(selected, arenaHit) ? nullptr : arenaHit;
                    else
                        m_pLastHit = afterSelected != nullptr ? afterSelected : beforeSelected;
                }
            }
            else
            {
                // Nothing is selected, so the first zone hit is selected at once and the same drag
                // can move it. The arena gives way to other zones here too.
                int hits = 0;
                CDrawObj* arenaHit = nullptr;
                bool chosen = false;
                for (const auto& held : layer->GetZones())
                {
                    CDrawObj* zone = held.get();
                    if (!zone->Intersects(at))
                        continue;
                    ++hits;
                    s.m_nSelectMode = kSelectMove;
                    if (zone->IsArena())
                    {
                        arenaHit = zone;
                        continue;
                    }
                    selection.Select(zone, false);
                    chosen = true;
                    break;
                }
                if (!chosen && hits == 1 && arenaHit != nullptr)
                    selection.Select(arenaHit, false);
            }
        }

        // The press hit nothing: start a rubber band. The arena and movable modes are left out, as
        // a drag on empty ground has its own meaning there.
        if (s.m_nSelectMode == kSelectNone && mode != kModeArenaAdjust && mode != kModeArenaOther &&
            mode != kModeMovableZones)
        {
            // With Shift the old selection stays and the band adds to it.
            if (!shift)
                selection.ClearSelection();
            s.m_nSelectMode = kSelectRubberBand;
            picture.SetRubberBand(CRect{point.x, point.y, point.x, point.y});
        }
    }

    s.m_LastImage = image;
    BeginDrag(picture, point);
}

void CSelectTool::OnLButtonDblClk(CToolPicture&, unsigned, CPoint) {}

void CSelectTool::OnMouseMove(CToolPicture& picture, unsigned flags, CPoint point)
{
    tDrawToolState& s = DrawToolState();
    // Without the capture no drag is running, so the move just updates the cursor.
    if (!picture.HasToolCapture())
    {
        Hover(picture, flags, point);
        return;
    }
    if (s.m_nSelectMode == kSelectRubberBand)
    {
        picture.SetRubberBand(Band(s.m_Down, point));
        s.m_Last = point;
        picture.SetToolCursor(ToolCursor::Arrow);
        return;
    }
    CZonePicture& zp = picture.GetZonePicture();
    const CPoint image = picture.ClientToToolImage(point);
    // The step since the previous move, in image pixels: from (100, 50) to (103, 48) it is 3, -2.
    // Moves add up these steps, while a handle is set straight to the pointer's position.
    const int dx = image.x - s.m_LastImage.x, dy = image.y - s.m_LastImage.y;
    // A copy, so a change of the selection during the loop cannot invalidate the iteration.
    const std::vector<CDrawObj*> selected = picture.GetSelectedZones();
    for (CDrawObj* zone : selected)
    {
        if (s.m_nSelectMode == kSelectMove)
        {
            // A combined zone's shape follows its members.
            if (zone->IsCombined())
                continue;
            CRect r;
            zone->GetPosition(r);
            r.OffsetRect(dx, dy);
            zone->MoveTo(r, &zp);
        }
        else if (s.m_nDragHandle != 0)
            zone->MoveHandleTo(s.m_nDragHandle, image, &zp);
        else if (picture.IsArenaAdjustMode() && zone->IsArena())
            picture.RotateArenaByDrag(point);
    }
    s.m_LastImage = image;
    s.m_Last = point;
    // Drawing tools route their drags through here as well; the shape test keeps their cross from
    // being replaced by a handle cursor.
    if (s.m_nSelectMode == kSelectResize && GetCurrentDrawShape() == kShapeSelect && !selected.empty() &&
        s.m_nDragHandle != 0)
        picture.SetZoneCursor(
            selected.front()->GetHandleCursor(s.m_nDragHandle, flags, zp.GetMode() == kModeArenaAdjust));
}

void CSelectTool::Hover(CToolPicture& picture, unsigned flags, CPoint point)
{
    tDrawToolState& s = DrawToolState();
    if (GetCurrentDrawShape() != kShapeSelect)
        return;
    const std::vector<CDrawObj*>& selected = picture.GetSelectedZones();
    if (selected.size() != 1)
    {
        picture.SetToolCursor(ToolCursor::Arrow);
        s.m_Last = point;
        return;
    }
    // From here on the cursor foretells what a press would do, testing in the same order as
    // OnLButtonDown: handle, then polygon edge with Control, then the zone's body.
    CZonePicture& zp = picture.GetZonePicture();
    CDrawObj* zone = selected.front();
    const CPoint image = picture.ClientToToolImage(point);
    const bool asRectangle = zp.GetMode() == kModeArenaAdjust;
    const int handle = zone->HitTest(image, &zp, true);
    if (handle != 0)
    {
        if (picture.CanModifySelection())
            picture.SetZoneCursor(zone->GetHandleCursor(handle, flags, asRectangle));
        else
            picture.SetToolCursor(ToolCursor::Move);
    }
    else if (zone->IsPolygon() && zp.GetMode() == kModeZones && (flags & kToolControl))
        picture.SetToolCursor(static_cast<CDrawPoly*>(zone)->HitTestEdge(image, &zp) > 0
                                  ? ToolCursor::InsertVertex
                                  : ToolCursor::Move);
    else if (zone->Intersects(PointRect(image, 2)))
        picture.SetToolCursor(ToolCursor::Move);
    else
        picture.SetToolCursor(picture.IsArenaAdjustMode() ? ToolCursor::Rotate : ToolCursor::Arrow);
}

void CSelectTool::OnLButtonUp(CToolPicture& picture, unsigned, CPoint point)
{
    tDrawToolState& s = DrawToolState();
    if (!picture.HasToolCapture())
    {
        picture.ReleaseToolMouse();
        return;
    }
    picture.ReleaseToolMouse();
    switch (s.m_nSelectMode)
    {
    case kSelectMove:
    case kSelectResize:
        // Completes a click begun on an existing selection. The test is exact: a release one pixel
        // away counts as a drag and leaves the selection as it was.
        if (m_pLastHit != nullptr && point == s.m_Down)
            picture.GetZoneSelection().Select(m_pLastHit, false);
        break;
    case kSelectRubberBand:
    {
        // Uses the last point seen by OnMouseMove, so the zones picked match the band that was
        // shown.
        const CRect band = Band(s.m_Down, s.m_Last);
        picture.SetRubberBand(CRect{});
        // The conversion can turn the points about the arena centre and so swap their order; Band
        // sorts the two converted corners again. The result is the upright box they span, not the
        // turned band itself.
        const CPoint a = picture.ClientToToolImage({band.left, band.top});
        const CPoint b = picture.ClientToToolImage({band.right, band.bottom});
        const CRect imageBand = Band(a, b);
        if (CLstZones* layer = picture.GetToolZones())
        {
            const std::vector<CDrawObj*> selected = picture.GetSelectedZones();
            for (const auto& held : layer->GetZones())
                if (held->Intersects(imageBand) && !IsIn(selected, held.get()))
                    picture.GetZoneSelection().Select(held.get(), true);
        }
        picture.GetZonePicture().Repaint();
        break;
    }
    default:
        break;
    }
    // The pointer is good for one press; the zone may be deleted before the next.
    m_pLastHit = nullptr;
}

void CSelectTool::OnCancel()
{
    SetCurrentDrawShape(kShapeSelect);
}

// --- Rectangle tool -----------------------------------------------------------------------------

namespace
{
// A quick drag moves the pointer a pixel or two: such a zone is a slip, not a zone to keep.
constexpr int kMinDrawnExtent = 3;

bool TooSmallToKeep(const CDrawObj& zone)
{
    // A line is judged by its longer side, since a level one has no height: 40 by 0 stays. Other
    // shapes are judged by the shorter side: 40 by 2 goes.
    const CRect r = zone.m_Position.Normalized();
    const ZoneKind kind = zone.GetTypeRect();
    if (kind == ZoneKind::Line || kind == ZoneKind::Ruler)
        return std::max(r.Width(), r.Height()) < kMinDrawnExtent;
    return std::min(r.Width(), r.Height()) < kMinDrawnExtent;
}
} // namespace

void CRectTool::OnLButtonDown(CToolPicture& picture, unsigned, CPoint point)
{
    tDrawToolState& s = DrawToolState();
    m_pCreated = nullptr;
    m_bPressed = true;
    // The release ends in the select tool's OnLButtonUp, which would otherwise select a zone left
    // over from an earlier press.
    TheSelectTool().m_pLastHit = nullptr;
    BeginDrag(picture, point);
    const CPoint image = picture.ClientToToolImage(point);
    if (!IsInsideImage(picture, image))
    {
        // Nothing drawn: the drag that follows moves nothing.
        s.m_nSelectMode = kSelectNone;
        s.m_nDragHandle = 0;
        return;
    }
    // The zone starts with no extent at the pressed point and grows as the drag pulls its handle.
    const CRect at{image.x, image.y, image.x, image.y};
    CDrawObj* zone = nullptr;
    if (Mode(picture) == kModeDrawRect)
    {
        // This mode reuses the picture's single rectangle. m_pCreated stays null, so a release
        // never deletes that zone from a layer.
        zone = picture.GetDrawnZone();
        if (zone == nullptr)
            return;
        zone->SetPosition(at);
    }
    else
    {
        CLstZones* layer = picture.GetToolZones();
        if (layer == nullptr)
            return;
        auto rect = std::make_unique<CDrawRect>(at);
        ZoneKind kind = ZoneKind::Rectangle;
        switch (GetShape())
        {
        case kShapeLine:
            kind = ZoneKind::Line;
            break;
        case kShapeRoundRect:
            kind = ZoneKind::RoundRect;
            break;
        case kShapeEllipse:
            kind = ZoneKind::Ellipse;
            break;
        case kShapeRuler:
            kind = ZoneKind::Ruler;
            break;
        default:
            break;
        }
        rect->SetTypeRect(kind);
        rect->m_RoundCorners = {16, 16};
        ApplySmallImagePen(picture, *rect);
        // The layer takes ownership; the pointer it returns lets the release delete the zone if it
        // proves too small.
        zone = layer->AddZone(std::move(rect));
        m_pCreated = zone;
    }
    // The select tool's resize acts on the selected zones, so the new zone has to be selected for
    // the drag to reach it.
    picture.GetZoneSelection().Select(zone, false);
    s.m_nSelectMode = kSelectResize;
    s.m_nDragHandle = 5;
    s.m_LastImage = image;
}

void CRectTool::OnLButtonDblClk(CToolPicture&, unsigned, CPoint) {}

void CRectTool::OnLButtonUp(CToolPicture& picture, unsigned flags, CPoint point)
{
    const tDrawToolState& s = DrawToolState();
    // A release without a press, for instance after OnCancel ended the drawing midway, must not
    // discard or select anything.
    if (!m_bPressed)
    {
        picture.ReleaseToolMouse();
        return;
    }
    m_bPressed = false;
    const bool drawing = Mode(picture) == kModeDrawRect;
    // A plain click always drops the result. The minimum size applies to zones created in a layer;
    // the rectangle mode keeps even a very thin rectangle.
    if (point == s.m_Down || (!drawing && m_pCreated != nullptr && TooSmallToKeep(*m_pCreated)))
    {
        if (drawing)
            picture.ClearDrawnRect();
        else
            DeleteZone(&picture, m_pCreated);
        m_pCreated = nullptr;
        picture.ReleaseToolMouse();
        return;
    }
    m_pCreated = nullptr;
    TheSelectTool().OnLButtonUp(picture, flags, point);
}

void CRectTool::OnMouseMove(CToolPicture& picture, unsigned flags, CPoint point)
{
    DrawingCursorMove(picture, flags, point);
}

void CRectTool::OnCancel()
{
    // Forgets the zone without deleting it: what was drawn so far stays in the layer.
    m_pCreated = nullptr;
    m_bPressed = false;
    SetCurrentDrawShape(kShapeSelect);
}

// --- Polygon tool -------------------------------------------------------------------------------

void CPolyTool::OnLButtonDown(CToolPicture& picture, unsigned flags, CPoint point)
{
    // While a polygon is being drawn, its last point is a loose vertex that follows the pointer.
    // Each click leaves it where it is and appends a new loose one. Clicks at (10, 10) and (50,
    // 10) give (10, 10), (50, 10) and the loose (51, 10).
    tDrawToolState& s = DrawToolState();
    BeginDrag(picture, point);
    const CPoint image = picture.ClientToToolImage(point);
    if (!IsInsideImage(picture, image))
        return;
    CZonePicture& zp = picture.GetZonePicture();
    if (m_pPoly == nullptr)
    {
        CLstZones* layer = picture.GetToolZones();
        if (layer == nullptr)
            return;
        auto poly = std::make_unique<CDrawPoly>(CRect{image.x, image.y, image.x, image.y});
        poly->m_bPen = 1;
        poly->m_bBrush = 1;
        ApplySmallImagePen(picture, *poly);
        m_pPoly = layer->AddZone(std::move(poly));
        // Remembered because the drawing spans many messages: Finish needs the picture to
        // deselect, and ForgetPicture to tell whose polygon this is.
        m_pPicture = &picture;
        picture.GetZoneSelection().Select(m_pPoly, false);
        m_pPoly->AddVertex(image, &zp);
    }
    else if (flags & kToolControl)
    {
        // Control deletes the vertex under the pointer, if there is one; either way a new loose
        // vertex is appended below.
        s.m_nDragHandle = m_pPoly->HitTest(image, &zp, true);
        if (s.m_nDragHandle != 0)
            m_pPoly->DeleteVertex(s.m_nDragHandle, &zp);
    }
    else if (!m_pPoly->m_Points.empty() && image == m_pPoly->m_Points.front())
    {
        // A click exactly on the first vertex closes the shape. The loose vertex is dropped, as it
        // would repeat the first: (10, 10), (50, 10), (50, 40) and a loose (10, 10) become a
        // triangle.
        picture.ReleaseToolMouse();
        m_pPoly->m_Points.pop_back();
        // m_Points was changed directly, so the bounds and the region have to be renewed by hand.
        m_pPoly->RecalcBounds(&zp);
        m_pPoly->InvalidateRegion();
        zp.Repaint();
        Finish();
        SetCurrentDrawShape(kShapeSelect);
        return;
    }
    // One pixel to the right, so the loose vertex does not coincide with the one just placed.
    m_pPoly->AddVertex({image.x + 1, image.y}, &zp);
    s.m_nSelectMode = kSelectResize;
    // Handles count from 1, so the count is also the number of the last vertex, the loose one.
    s.m_nDragHandle = m_pPoly->GetHandleCount(false);
    s.m_LastImage = image;
}

void CPolyTool::OnLButtonDblClk(CToolPicture& picture, unsigned, CPoint)
{
    picture.ReleaseToolMouse();
    if (m_pPoly == nullptr)
        return;
    const std::vector<CPoint>& points = m_pPoly->m_Points;
    const size_t n = points.size();
    // The press before the double-click has appended a loose vertex beside the clicked one, as in
    // (50, 40), (51, 40). A last pair less than 3 pixels apart on both axes is taken as such and
    // loses its last point; a loose vertex farther off is kept.
    if (n > 2 && std::abs(points[n - 1].x - points[n - 2].x) < 3 &&
        std::abs(points[n - 1].y - points[n - 2].y) < 3)
    {
        m_pPoly->m_Points.pop_back();
        m_pPoly->RecalcBounds(&picture.GetZonePicture());
        m_pPoly->InvalidateRegion();
        picture.GetZonePicture().Repaint();
    }
    Finish();
    SetCurrentDrawShape(kShapeSelect);
    picture.PostToParent(3);
}

// The capture is deliberately not released here: moves between clicks must keep dragging the loose
// vertex.
void CPolyTool::OnLButtonUp(CToolPicture&, unsigned, CPoint) {}

void CPolyTool::OnMouseMove(CToolPicture& picture, unsigned flags, CPoint point)
{
    DrawingCursorMove(picture, flags, point);
}

void CPolyTool::OnCancel()
{
    SetCurrentDrawShape(kShapeSelect);
    if (m_pPoly != nullptr && m_pPoly->GetVertexCount() > 2)
    {
        // Drops the loose vertex, which was never clicked. Three clicked points plus the loose one
        // leave a triangle; two plus the loose one leave 2, and Finish then deletes the polygon.
        m_pPoly->m_Points.pop_back();
        m_pPoly->RecalcBounds(nullptr);
        m_pPoly->InvalidateRegion();
    }
    Finish();
}

// Every way of ending a drawing comes through here. The pointers are cleared last, because
// DeleteZone still needs both.
void CPolyTool::Finish()
{
    // Fewer than 3 vertices bound nothing: such a polygon does not stay.
    if (m_pPoly != nullptr && m_pPoly->GetVertexCount() < 3)
        DeleteZone(m_pPicture, m_pPoly);
    else if (m_pPoly != nullptr)
        m_pPoly->SetModified();
    m_pPoly = nullptr;
    m_pPicture = nullptr;
}

void CPolyTool::ForgetPicture(const CToolPicture* picture)
{
    // Another picture going away must not end a drawing on this one.
    if (m_pPicture == nullptr || m_pPicture != picture)
        return;
    // The selection goes with the picture.
    m_pPicture = nullptr;
    // With m_pPicture already null, DeleteZone skips the deselection and the departing picture is
    // not touched.
    OnCancel();
}

// --- The tool list ------------------------------------------------------------------------------

CSelectTool& TheSelectTool()
{
    static CSelectTool tool;
    return tool;
}

CPolyTool& ThePolyTool()
{
    static CPolyTool tool;
    return tool;
}

void RegisterStandardDrawTools()
{
    // Five instances of one class, told apart by their shape. They are static because the tool
    // list stores bare pointers.
    static CRectTool line(kShapeLine), rect(kShapeRectangle), round(kShapeRoundRect), ellipse(kShapeEllipse),
        ruler(kShapeRuler);
    RegisterDrawTool(&TheSelectTool());
    RegisterDrawTool(&line);
    RegisterDrawTool(&rect);
    RegisterDrawTool(&round);
    RegisterDrawTool(&ellipse);
    RegisterDrawTool(&ThePolyTool());
    RegisterDrawTool(&ruler);
}

void DrawToolsForgetPicture(const CToolPicture* picture)
{
    // To be called while the polygon's layer still exists, since ending the drawing writes to the
    // polygon and may take it out of the layer.
    ThePolyTool().ForgetPicture(picture);
}
