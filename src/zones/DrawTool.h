#pragma once

// The mouse tools that create and edit zones on the picture control. One tool stands for each
// drawing shape (zones/DrawShape.h); the picture finds the tool of the current shape with
// FindDrawTool and hands it its mouse messages. Tools register themselves in one list for the
// whole program before the main window exists. User-interface thread only.

#include "zones/Geometry.h"

#include <vector>

class CDrawObj;
class CLstZones;
class CZonePicture;
class CZoneSelection;
enum class ZoneCursor;

// Key flags of a mouse message, as the tools read them.
enum : unsigned
{
    kToolShift = 4,
    kToolControl = 8
};

// Cursors a tool shows besides the zones' handle cursors.
enum class ToolCursor
{
    Arrow,
    Cross,
    Move,
    InsertVertex,
    Rotate
};

// What a tool may ask of the picture it works on; the picture control implements it.
class CToolPicture
{
public:
    virtual ~CToolPicture() = default;
    // Mode, image size, zoom, arena angle, repaint.
    virtual CZonePicture& GetZonePicture() = 0;
    // The selection, in selection order, and its changes.
    virtual CZoneSelection& GetZoneSelection() = 0;
    virtual const std::vector<CDrawObj*>& GetSelectedZones() const = 0;
    // The zone layer shown; null when none.
    virtual CLstZones* GetToolZones() const = 0;
    // The single rectangle of the rectangle mode; null in other modes.
    virtual CDrawObj* GetDrawnZone() const = 0;
    // A client point in image coordinates, turned back about the arena centre.
    virtual CPoint ClientToToolImage(CPoint client) const = 0;
    virtual bool CanModifySelection() const = 0;
    virtual bool IsArenaAdjustMode() const = 0;
    // A drag point in client coordinates turns the arena.
    virtual void RotateArenaByDrag(CPoint client) = 0;
    virtual void ClearDrawnRect() = 0;
    virtual void CaptureToolMouse() = 0;
    virtual void ReleaseToolMouse() = 0;
    virtual bool HasToolCapture() const = 0;
    virtual void SetToolCursor(ToolCursor cursor) = 0;
    virtual void SetZoneCursor(ZoneCursor cursor) = 0;
    // The rubber band in client coordinates; an empty rectangle hides it.
    virtual void SetRubberBand(const CRect& band) = 0;
    // WM_APP+5 with this wParam to the picture's parent.
    virtual void PostToParent(int wParam) = 0;
};

class CDrawTool
{
public:
    explicit CDrawTool(int shape) : m_nShape(shape) {}
    virtual ~CDrawTool() = default;
    CDrawTool(const CDrawTool&) = delete;
    CDrawTool& operator=(const CDrawTool&) = delete;

    int GetShape() const { return m_nShape; }

    // The point is in the picture's client coordinates; flags are kToolShift and kToolControl.
    virtual void OnLButtonDown(CToolPicture& picture, unsigned flags, CPoint point) = 0;
    virtual void OnLButtonDblClk(CToolPicture& picture, unsigned flags, CPoint point) = 0;
    virtual void OnLButtonUp(CToolPicture& picture, unsigned flags, CPoint point) = 0;
    virtual void OnMouseMove(CToolPicture& picture, unsigned flags, CPoint point) = 0;
    // Drops what the tool holds (a polygon being drawn) and gives the select shape back.
    virtual void OnCancel() = 0;

private:
    int m_nShape;
};

// The registered tools, in registration order. Not owned: tools live for the whole run.
std::vector<CDrawTool*>& DrawTools();
// Appends a tool to the list; a tool registered twice stays once.
void RegisterDrawTool(CDrawTool* tool);
// Takes a tool out of the list (tests that register their own).
void UnregisterDrawTool(CDrawTool* tool);
// The first tool whose shape is the current drawing shape; null when none.
CDrawTool* FindDrawTool();
