#pragma once

#include "zones/DrawObj.h"

// A zone whose geometry is one rectangle: rectangle, rounded rectangle, inscribed ellipse, line from
// (left, top) to (right, bottom), or the ruler line. The area shapes include both edges.
class CDrawRect : public CDrawObj
{
public:
    // The run-time creation's zone: shape 0, corners 0 by 0.
    static std::unique_ptr<CDrawRect> CreateObject();
    explicit CDrawRect(const CRect& position);

    bool IsInclusiveRect() const override;
    void GetNormalizedRect(CRect& rect) const override;
    int GetHandleCount(bool asRectangle) const override;
    CPoint GetHandle(int handle, bool asRectangle) const override;
    ZoneCursor GetHandleCursor(int handle, unsigned keyFlags, bool asRectangle) const override;
    void DrawOnImage(cv::Mat& image) const override;
    void Draw(platform::Canvas& canvas, const CTestRecord* test) override;
    void DrawMask(cv::Mat& mask, double angle, CPoint centre, bool inverted) const override;
    bool Intersects(const CRect& rect) override;
    bool ContainsPoint(int x, int y, const CAdjustArena* adjust) override;
    void MoveHandleTo(int handle, CPoint point, CZonePicture* picture) override;
    std::unique_ptr<CDrawObj> Clone() const override;
    void CopyFrom(const CDrawObj& other) override;
    bool CanRotate(int angle, bool& becomesPolygon, bool clockwise) const override;
    bool IsRotatable(bool& quarterTurnsOnly) const override;
    bool Rotate(int angle) override;
    bool Mirror(bool horizontal) override;
    bool HasInside() const override;
    ZoneKind GetTypeRect() const override;
    wxString GetPointsText() const override;
    void SetTypeRect(ZoneKind type) override;
    void SetFromPointsText(const wxString& text, int width, int height) override;
    void AdjustGeometry(const CDrawObj* source, const CRect& rect, double scaleX, double scaleY) override;
    bool IsDifferent(bool& affectsAnalysis, const CDrawObj& other) const override;
    bool FitsInImage(const CRect& rect, double angle, int width, int height) const override;
    CRect GetRotatedBounds(double angle, CPoint centre) const override;
    CRect GetRotatedBoundsAtCenter(double angle) const override;
    int GetArea() const override;
    void RebuildRegion() override;
    void BuildMarginRegion(int margin) override;
    void Scale(double scaleX, double scaleY, int width, int height) override;
    wxString GetKeyText() const override;
    bool Inflate(bool grow, int pixels) override;
    bool CanInflate(bool grow, int pixels) const override;

    bool IsLineShape() const { return m_nShape == ZoneKind::Line || m_nShape == ZoneKind::Ruler; }

    ZoneKind m_nShape = ZoneKind::Rectangle;
    CPoint m_RoundCorners{16, 16}; // width and height of the ellipse that rounds shape 1's corners

protected:
    bool DrawPresenceShape(cv::Mat& mask, int offsetX, int offsetY) const override;
    double GetOutlineDistance(CPoint point) const override;

private:
    // Half-extents of the ellipse over rect turned by angle.
    static void TurnedEllipseHalfExtents(const CRect& rect, double angle, int& hx, int& hy);
};
