#pragma once

// The program's drawing tools: selecting and editing zones, drawing lines, rectangles, rounded
// rectangles, ellipses, ruler lines and polygons. One instance per drawing shape; the drag state is
// shared by all of them, since only the picture that holds the mouse capture changes it.

#include "zones/DrawTool.h"

class CDrawPoly;

// Select modes of the drag.
enum : int
{
    kSelectNone = 0,
    kSelectRubberBand = 1,
    kSelectMove = 2,
    kSelectResize = 3
};

// The drag state every tool shares.
struct tDrawToolState
{
    CPoint m_Down;      // client
    CPoint m_Last;      // client
    CPoint m_LastImage; // image, the reference of the next move step
    int m_nDragHandle = 0;
    int m_nSelectMode = kSelectNone;
};
tDrawToolState& DrawToolState();

class CSelectTool : public CDrawTool
{
public:
    CSelectTool() : CDrawTool(0) {}

    void OnLButtonDown(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnLButtonDblClk(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnLButtonUp(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnMouseMove(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnCancel() override;

    // The zone a click without movement selects on release (overlapping zones step through).
    CDrawObj* m_pLastHit = nullptr;

private:
    void Hover(CToolPicture& picture, unsigned flags, CPoint point);
};

// Lines, rectangles, rounded rectangles, ellipses and ruler lines.
class CRectTool : public CDrawTool
{
public:
    explicit CRectTool(int shape) : CDrawTool(shape) {}

    void OnLButtonDown(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnLButtonDblClk(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnLButtonUp(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnMouseMove(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnCancel() override;

private:
    // The zone this press drew; a click without drag deletes that one, never another.
    CDrawObj* m_pCreated = nullptr;
    bool m_bPressed = false;
};

class CPolyTool : public CDrawTool
{
public:
    CPolyTool() : CDrawTool(5) {}

    void OnLButtonDown(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnLButtonDblClk(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnLButtonUp(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnMouseMove(CToolPicture& picture, unsigned flags, CPoint point) override;
    void OnCancel() override;

    CDrawPoly* GetPolygon() const { return m_pPoly; }
    // The picture is going: the polygon is dropped as a cancel would.
    void ForgetPicture(const CToolPicture* picture);

private:
    // The polygon is no longer drawn; one of fewer than 3 vertices leaves the layer.
    void Finish();

    CDrawPoly* m_pPoly = nullptr;
    CToolPicture* m_pPicture = nullptr;
};

// Registers the seven tools in the order select, shapes 1 to 6 (once; a second call adds nothing).
void RegisterStandardDrawTools();
CSelectTool& TheSelectTool();
CPolyTool& ThePolyTool();
// Lets go of what the tools hold for a picture that is being destroyed.
void DrawToolsForgetPicture(const CToolPicture* picture);
