#pragma once

#include "zones/DrawObj.h"

#include <vector>

// Cursors over a polygon's vertex handles, beyond the resize cursors; the picture control maps them.
inline constexpr ZoneCursor kZoneCursorVertex = static_cast<ZoneCursor>(5);       // the hand
inline constexpr ZoneCursor kZoneCursorDeleteVertex = static_cast<ZoneCursor>(6); // Control held: deletes

// A zone bounded by a closed polygon (the last vertex joins the first), filled even-odd. Position is
// the bounds of the vertices, both ends included. Once drawn it keeps at least 3 vertices.
class CDrawPoly : public CDrawObj
{
public:
    // The run-time creation's zone: no vertices.
    static std::unique_ptr<CDrawPoly> CreateObject();
    explicit CDrawPoly(const CRect& position);

    // Appends the point unless it repeats the last vertex.
    void AddVertex(CPoint point, CZonePicture* picture);
    // The point becomes vertex index (1 to the count); the new vertex's handle number, or -1.
    int InsertVertex(int index, CPoint point, CZonePicture* picture);
    // True when Position changed.
    bool RecalcBounds(CZonePicture* picture);
    // 1 + the index of the first vertex of the edge under the point, or 0.
    int HitTestEdge(CPoint point, CZonePicture* picture) const;
    int GetVertexCount() const { return static_cast<int>(m_Points.size()); }
    const std::vector<CPoint>& GetVertices() const { return m_Points; }

    void DeleteVertex(int handle, CZonePicture* picture) override;
    int GetHandleCount(bool asRectangle) const override;
    CPoint GetHandle(int handle, bool asRectangle) const override;
    ZoneCursor GetHandleCursor(int handle, unsigned keyFlags, bool asRectangle) const override;
    void DrawOnImage(cv::Mat& image) const override;
    void Draw(platform::Canvas& canvas, const CTestRecord* test) override;
    void DrawMask(cv::Mat& mask, double angle, CPoint centre, bool inverted) const override;
    void MoveTo(const CRect& rect, CZonePicture* picture) override;
    bool Intersects(const CRect& rect) override;
    bool ContainsPoint(int x, int y, const CAdjustArena* adjust) override;
    void MoveHandleTo(int handle, CPoint point, CZonePicture* picture) override;
    std::unique_ptr<CDrawObj> Clone() const override;
    void CopyFrom(const CDrawObj& other) override;
    bool CanRotate(int angle, bool& becomesPolygon, bool clockwise) const override;
    bool IsRotatable(bool& quarterTurnsOnly) const override;
    bool IsMirrorable() const override;
    bool Rotate(int angle) override;
    bool Mirror(bool horizontal) override;
    bool HasInside() const override;
    bool IsPolygon() const override;
    ZoneKind GetTypeRect() const override;
    wxString GetPointsText() const override;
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

    std::vector<CPoint> m_Points;
    // The vertices and Position when the arena adjustment last placed the polygon; scaling from them
    // keeps repeated drags from accumulating rounding. Empty until then.
    std::vector<CPoint> m_SavedPoints;
    CRect m_SavedRect;

protected:
    bool DrawPresenceShape(cv::Mat& mask, int offsetX, int offsetY) const override;
    double GetOutlineDistance(CPoint point) const override;

private:
    // The vertices offset by delta with Clipper; the outlines it gives.
    std::vector<std::vector<CPoint>> OffsetOutline(double delta, bool roundJoins) const;
    void GeometryChanged(bool boundsChanged, CZonePicture* picture);
};

// The inside test the polygon and the combined zone share: the point turned back with the adjustment,
// then looked up in the zone's region, rebuilt first when it is empty or out of date.
bool ContainsPointInRegion(CDrawObj& zone, int x, int y, const CAdjustArena* adjust);
