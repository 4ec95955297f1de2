/*
 * Keeps a zone as a closed ring of integer vertices and edits, draws, stores and measures it. The
 * vertex list is the real shape; the bounding box and the cached pixel region are derived from it,
 * so an edit changes vertices first, then brings the box up to date and invalidates the region,
 * which the next inside test rebuilds. Edge and vertex handles are numbered from 1 in ring order.
 * In arena adjustment (picture mode 3) the whole polygon is scaled from a saved copy of its
 * vertices; otherwise its box can only be moved and its shape changes vertex by vertex.
 */
#include "zones/DrawPoly.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"
#include "zones/ZoneCanvas.h"

#include <opencv2/imgproc.hpp>
#include <polyclipping/clipper.hpp>

#include <climits>
#include <cmath>

namespace
{

constexpr unsigned kKeyControl = 8; // MK_CONTROL

// Drops the fraction towards zero (2.9 gives 2, -2.9 gives -2) and saturates at the int limits,
// because casting a double outside int's range is undefined behaviour.
int TruncToInt(double v)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // here as INT_MIN instead of reaching the cast.
    if (!(v > INT_MIN))
        return INT_MIN;
    if (!(v < INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

// Callers do their sums in long long first, so an overflow is caught here by clamping instead of
// wrapping in int.
int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The next field that is not empty, or false at the end of the text.
bool NextNonEmpty(CStringTokenizer& tok, wxString& field)
{
    while (tok.HasMore())
    {
        field = tok.NextString();
        if (!field.empty())
            return true;
    }
    return false;
}

// A decimal integer read from the start of a field that is not empty.
int FieldToInt(const wxString& field)
{
    CStringTokenizer tok(field, "|");
    bool end = false;
    return tok.NextInt(end);
}

// The shift is added to each vertex, so a caller that wants mask-local coordinates passes the
// negative of the mask's origin.
std::vector<cv::Point> ToCv(const std::vector<CPoint>& points, int dx = 0, int dy = 0)
{
    std::vector<cv::Point> out;
    out.reserve(points.size());
    for (const CPoint& p : points)
        out.emplace_back(p.x + dx, p.y + dy);
    return out;
}

// Builds a new region on each call and leaves the zone's cached m_Region alone, which lets const
// methods use it.
platform::PixelRegion RegionOf(const std::vector<CPoint>& points)
{
    std::vector<platform::PixelPoint> pixels;
    pixels.reserve(points.size());
    for (const CPoint& p : points)
        pixels.push_back({p.x, p.y});
    return platform::PixelRegion::FromPolygon(pixels);
}

platform::Canvas::Ring RingOf(const std::vector<CPoint>& points)
{
    platform::Canvas::Ring ring;
    ring.reserve(points.size());
    for (const CPoint& p : points)
        ring.push_back({double(p.x), double(p.y)});
    return ring;
}

// 1.0 when the widths match or the original has none, so a flat polygon is moved, not blown up.
double ScaleOf(int to, int from)
{
    if (from == 0 || to == from)
        return 1.0;
    return static_cast<double>(to) / from;
}

// OpenCV colour images keep their channels in blue, green, red order, the reverse of COLORREF's
// accessor names.
cv::Scalar ToBgr(COLORREF c)
{
    return cv::Scalar(GetBValue(c), GetGValue(c), GetRValue(c));
}

} // namespace

// Turns the point back into the unrotated picture instead of turning the zone, so one cached
// region serves every adjustment angle. The zone is not const because the region may be rebuilt
// here on demand.
bool ContainsPointInRegion(CDrawObj& zone, int x, int y, const CAdjustArena* adjust)
{
    if (adjust)
        adjust->UnrotatePoint(x, y);
    // An empty region is rebuilt even when it is marked valid, so a zone without pixels pays for a
    // rebuild on each test.
    if (!zone.m_bRegionValid || zone.m_Region.IsEmpty())
        zone.RebuildRegion();
    return zone.m_Region.Contains(x, y);
}

// Gives a polygon without vertices and with a zero box; AddVertex or SetFromPointsText fills it
// afterwards.
std::unique_ptr<CDrawPoly> CDrawPoly::CreateObject()
{
    return std::unique_ptr<CDrawPoly>(new CDrawPoly(CRect{}));
}

CDrawPoly::CDrawPoly(const CRect& position) : CDrawObj(position) {}

// The last step of a vertex edit, given the result of RecalcBounds. That call has already
// repainted if the box changed, so a repaint is needed here only when the box stayed the same, as
// when an inner vertex is added.
void CDrawPoly::GeometryChanged(bool boundsChanged, CZonePicture* picture)
{
    if (!boundsChanged && picture)
        picture->Repaint();
    InvalidateRegion();
    SetModified();
}

// Returns true only if the box really changed, and then repaints both before and after storing it.
// A polygon without vertices keeps its old box.
bool CDrawPoly::RecalcBounds(CZonePicture* picture)
{
    if (m_Points.empty())
        return false;
    const CRect r = PointsBounds(m_Points);
    if (r == m_Position)
        return false;
    if (picture)
        picture->Repaint();
    m_Position = r;
    if (picture)
        picture->Repaint();
    return true;
}

// A point equal to the last vertex is dropped, so repeated clicks on one spot add no zero-length
// edge. The first vertex is not compared.
void CDrawPoly::AddVertex(CPoint point, CZonePicture* picture)
{
    if (!m_Points.empty() && m_Points.back() == point)
        return;
    m_Points.push_back(point);
    GeometryChanged(RecalcBounds(picture), picture);
}

// The index is an edge number as HitTestEdge returns it. Edge 2 of a square joins handles 2 and 3;
// inserting at offset 2 puts the new vertex between them, and the result 3 is its handle number.
// The last edge closes the ring, so its new vertex goes at the end. An invalid index returns -1
// and changes nothing.
int CDrawPoly::InsertVertex(int index, CPoint point, CZonePicture* picture)
{
    if (index < 1 || index > GetVertexCount())
        return -1;
    m_Points.insert(m_Points.begin() + index, point);
    GeometryChanged(RecalcBounds(picture), picture);
    return index + 1;
}

// Refuses to go below three vertices, so a triangle stays a triangle. Handles after the deleted
// one move down by one.
void CDrawPoly::DeleteVertex(int handle, CZonePicture* picture)
{
    if (handle < 1 || handle > GetVertexCount() || GetVertexCount() < 4)
        return;
    m_Points.erase(m_Points.begin() + (handle - 1));
    GeometryChanged(RecalcBounds(picture), picture);
}

// Returns the number of the first edge within a handle's half-size of the point, counted from 1,
// or 0 for none. Fewer than three vertices have no edge to hit.
int CDrawPoly::HitTestEdge(CPoint point, CZonePicture* picture) const
{
    const int count = GetVertexCount();
    if (count < 3)
        return 0;
    const int s = GetHandleHalfSize(picture ? picture->GetZoomFactor() : 1.0);
    for (int i = 0; i < count; ++i)
    {
        const CPoint a = m_Points[static_cast<size_t>(i)];
        const CPoint b = m_Points[static_cast<size_t>((i + 1) % count)];
        // Skips edges whose box, widened by the tolerance, misses the point. Without this the line
        // formula below would also hit the edge's extension beyond its ends.
        if (point.x < std::min(a.x, b.x) - s || point.x > std::max(a.x, b.x) + s ||
            point.y < std::min(a.y, b.y) - s || point.y > std::max(a.y, b.y) + s)
            continue;
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        CPoint onEdge;
        // Follows the axis along which the edge is longer, so the slope never exceeds 1 and a
        // steep edge causes no huge quotient. For an edge from (0, 0) to (10, 5) and the point (4,
        // 3), y is 0.5 * 4 + 0.5 = 2.5, cut to 2, so the point is 1 pixel off.
        if (std::abs(dy) < std::abs(dx))
            onEdge = {point.x, a.y + TruncToInt(dy / dx * (point.x - a.x) + 0.5)};
        else if (dy == 0)
            return 0; // a zero-length edge: the point lies on its vertex's handle
        else
            onEdge = {a.x + TruncToInt(dx / dy * (point.y - a.y) + 0.5), point.y};
        if (std::abs(point.x - onEdge.x) <= s && std::abs(point.y - onEdge.y) <= s)
            return i + 1;
    }
    return 0;
}

int CDrawPoly::GetHandleCount(bool asRectangle) const
{
    return asRectangle ? CDrawObj::GetHandleCount(true) : GetVertexCount();
}

CPoint CDrawPoly::GetHandle(int handle, bool asRectangle) const
{
    // A number outside the vertex range falls back to the box's handles, so the vertex list is
    // never indexed out of bounds.
    if (asRectangle || handle < 1 || handle > GetVertexCount())
        return CDrawObj::GetHandle(handle, true);
    return m_Points[static_cast<size_t>(handle - 1)];
}

ZoneCursor CDrawPoly::GetHandleCursor(int handle, unsigned keyFlags, bool asRectangle) const
{
    if (asRectangle)
        return CDrawObj::GetHandleCursor(handle, keyFlags, asRectangle);
    // The delete cursor needs the same four vertices as DeleteVertex, so it is not offered where
    // the deletion would be refused.
    if ((keyFlags & kKeyControl) && GetVertexCount() >= 4)
        return kZoneCursorDeleteVertex;
    return kZoneCursorVertex;
}

void CDrawPoly::DrawOnImage(cv::Mat& image) const
{
    if (m_Points.empty())
        return;
    // The width comes from the application's path style, not from the zone's own pen, and is
    // raised to at least 1 because OpenCV rejects a zero thickness.
    const int thickness = std::max(1, AppCore().m_Settings.m_PathStyle.nWidth);
    cv::polylines(image, std::vector<std::vector<cv::Point>>{ToCv(m_Points)}, true, ToBgr(m_LogPen.LineColor),
                  thickness, cv::LINE_8);
}

void CDrawPoly::Draw(platform::Canvas& canvas, const CTestRecord*)
{
    if (m_Points.empty())
        return;
    SelectZoneBrush(canvas, *this);
    SelectZonePen(canvas, *this);
    const platform::Canvas::Ring ring = RingOf(m_Points);
    if (!m_bArena)
    {
        canvas.DrawPolygon(ring);
        return;
    }
    // The picture outside the arena is covered, the arena itself stays clear.
    const platform::CanvasPen pen = canvas.GetPen();
    const platform::RectD box = canvas.GetClipBox();
    // Without a pen the covering shape gets no line along the edge of the clip box. The zone's
    // pen, saved above, is put back for the outline.
    canvas.SetPen(0, 1, platform::PS_NULL);
    const platform::Canvas::Ring all{
        {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    canvas.DrawPolyPolygon({all, ring});
    canvas.SetPen(pen.colour, pen.width, pen.style);
    // The arena's outline is drawn hollow, or this second polygon would fill the area just left
    // clear.
    canvas.SetNullBrush();
    canvas.DrawPolygon(ring);
}

// Overwrites the whole mask, so a polygon without vertices gives a plain background: 0, or 255
// when inverted. The vertices are turned one by one and the fill is done afterwards, which leaves
// no holes from turning pixels.
void CDrawPoly::DrawMask(cv::Mat& mask, double angle, CPoint centre, bool inverted) const
{
    mask.setTo(cv::Scalar(inverted ? 255 : 0));
    if (m_Points.empty())
        return;
    std::vector<cv::Point> polygon;
    polygon.reserve(m_Points.size());
    for (const CPoint& p : m_Points)
    {
        const CPoint q = angle != 0 ? RotatePointAbout(p, angle, centre) : p;
        polygon.emplace_back(q.x, q.y);
    }
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, cv::Scalar(inverted ? 0 : 255),
                 cv::LINE_8);
}

// Clears the polygon's pixels to 0 and leaves the others as they were. With offsets (100, 50) the
// vertex (120, 80) lands on mask pixel (20, 30).
bool CDrawPoly::DrawPresenceShape(cv::Mat& mask, int offsetX, int offsetY) const
{
    if (m_Points.size() < 3)
        return false;
    cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{ToCv(m_Points, -offsetX, -offsetY)}, cv::Scalar(0),
                 cv::LINE_8);
    return true;
}

// Outside mode 3, or without a picture, only the top left corner of rect counts: vertices and box
// shift together and a different size is ignored. In mode 3 the polygon is stretched to fill rect.
void CDrawPoly::MoveTo(const CRect& rect, CZonePicture* picture)
{
    if (rect == m_Position)
        return;
    if (!picture || picture->GetMode() != 3)
    {
        // Only a move: outside the arena adjustment a polygon is resized by its vertices.
        if (rect.left != m_Position.left || rect.top != m_Position.top)
        {
            const int dx = rect.left - m_Position.left, dy = rect.top - m_Position.top;
            for (CPoint& p : m_Points)
                p = {p.x + dx, p.y + dy};
            m_Position.OffsetRect(dx, dy);
            InvalidateRegion();
            if (picture)
                picture->Repaint();
        }
        SetModified();
        return;
    }
    // The shape is saved once and later steps of the adjustment scale from it. Scaling the current
    // vertices each time would add up the truncation and slowly distort the polygon.
    if (m_SavedPoints.empty())
    {
        m_SavedPoints = m_Points;
        m_SavedRect = m_Position;
    }
    // A rectangle that would push a turned vertex out of the picture is refused and the shape
    // stays, though the layer is still marked modified.
    if (!FitsInImage(rect, picture->GetAdjustAngle(), picture->GetImageWidth(), picture->GetImageHeight()))
    {
        SetModified();
        return;
    }
    const double sx = ScaleOf(rect.Width(), m_SavedRect.Width());
    const double sy = ScaleOf(rect.Height(), m_SavedRect.Height());
    picture->Repaint();
    m_Points.resize(m_SavedPoints.size());
    // Scales the distance from the saved box's corner, then adds the new corner. With a saved left
    // of 10 and width of 100, and a new left of 20 and width of 150, x = 50 becomes 40 * 1.5 + 20
    // = 80.
    for (size_t i = 0; i < m_SavedPoints.size(); ++i)
        m_Points[i] = {TruncToInt((m_SavedPoints[i].x - m_SavedRect.left) * sx + rect.left),
                       TruncToInt((m_SavedPoints[i].y - m_SavedRect.top) * sy + rect.top)};
    m_Position = rect;
    InvalidateRegion();
    picture->Repaint();
    SetModified();
}

// The rectangle is normalized first, as one dragged up or to the left has swapped edges.
bool CDrawPoly::Intersects(const CRect& rect)
{
    const CRect q = rect.Normalized();
    return RegionOf(m_Points).IntersectsRect({q.left, q.top, q.right, q.bottom});
}

bool CDrawPoly::ContainsPoint(int x, int y, const CAdjustArena* adjust)
{
    return ContainsPointInRegion(*this, x, y, adjust);
}

void CDrawPoly::MoveHandleTo(int handle, CPoint point, CZonePicture* picture)
{
    // In arena adjustment the handles are those of the box, so the base class interprets the
    // number; below this point it is a vertex number.
    if (picture && picture->GetMode() == 3)
    {
        CDrawObj::MoveHandleTo(handle, point, picture);
        return;
    }
    if (handle < 1 || handle > GetVertexCount())
        return;
    CPoint& vertex = m_Points[static_cast<size_t>(handle - 1)];
    if (vertex == point)
        return;
    // A turned arena may carry zones past the picture's edge.
    if (picture && picture->GetAdjustAngle() == 0)
    {
        // The inner max keeps the upper bound at 0 or more for a picture without size, since
        // std::clamp needs its bounds in order.
        point.x = std::clamp(point.x, 0, std::max(0, picture->GetImageWidth() - 1));
        point.y = std::clamp(point.y, 0, std::max(0, picture->GetImageHeight() - 1));
    }
    vertex = point;
    RecalcBounds(picture);
    if (picture)
        picture->Repaint();
    InvalidateRegion();
    SetModified();
}

std::unique_ptr<CDrawObj> CDrawPoly::Clone() const
{
    auto copy = std::make_unique<CDrawPoly>(m_Position);
    copy->m_Points = m_Points;
    return FinishClone(std::move(copy));
}

// From a zone of another kind only the common fields are taken; the vertices stay as they are.
void CDrawPoly::CopyFrom(const CDrawObj& other)
{
    CopyBaseFrom(other);
    if (const auto* poly = dynamic_cast<const CDrawPoly*>(&other))
        m_Points = poly->m_Points;
}

bool CDrawPoly::CanRotate(int, bool& becomesPolygon, bool) const
{
    becomesPolygon = false;
    return true;
}

bool CDrawPoly::IsRotatable(bool& quarterTurnsOnly) const
{
    quarterTurnsOnly = false;
    return true;
}

bool CDrawPoly::IsMirrorable() const
{
    return true;
}

bool CDrawPoly::Rotate(int angle)
{
    if (angle == 0)
        return true;
    // The centre is read once before the loop, so every vertex turns about the same point while
    // the outline changes.
    const CPoint c = GetCenter();
    for (CPoint& p : m_Points)
        p = RotatePointAbout(p, angle, c);
    RecalcBounds(nullptr);
    InvalidateRegion();
    SetModified();
    return true;
}

bool CDrawPoly::Mirror(bool horizontal)
{
    const CPoint c = GetCenter();
    for (CPoint& p : m_Points)
    {
        // Horizontal mirroring changes x only: about a centre of 50, x = 30 goes to 2 * 50 - 30 =
        // 70. The doubling is done in long long so that it cannot overflow.
        if (horizontal)
            p.x = ClampToInt(2LL * c.x - p.x);
        else
            p.y = ClampToInt(2LL * c.y - p.y);
    }
    RecalcBounds(nullptr);
    InvalidateRegion();
    SetModified();
    return true;
}

bool CDrawPoly::HasInside() const
{
    return true;
}

bool CDrawPoly::IsPolygon() const
{
    return true;
}

ZoneKind CDrawPoly::GetTypeRect() const
{
    return ZoneKind::Polygon;
}

// Writes "left;top;right;bottom|count|x;y|x;y|", the form SetFromPointsText reads back.
wxString CDrawPoly::GetPointsText() const
{
    wxString text = wxString::Format("%d;%d;%d;%d|%d|", m_Position.left, m_Position.top, m_Position.right,
                                     m_Position.bottom, GetVertexCount());
    for (const CPoint& p : m_Points)
        text << wxString::Format("%d;%d|", p.x, p.y);
    return text;
}

// The box is taken from the text, not computed from the vertices, and an edge missing there keeps
// its old value. The old vertices are dropped before the count is read, so a missing or
// non-positive count leaves an empty polygon. The layer is not marked modified.
void CDrawPoly::SetFromPointsText(const wxString& text, int, int)
{
    CStringTokenizer fields(text, "|");
    wxString field;
    if (NextNonEmpty(fields, field))
    {
        CStringTokenizer parts(field, ";");
        int* const edges[] = {&m_Position.left, &m_Position.top, &m_Position.right, &m_Position.bottom};
        wxString part;
        for (int* edge : edges)
        {
            if (!NextNonEmpty(parts, part))
                break;
            *edge = ClampZoneCoordinate(FieldToInt(part));
        }
    }
    m_Points.clear();
    // The saved shape belongs to the old vertices; if it stayed, the next arena adjustment would
    // bring them back.
    m_SavedPoints.clear();
    InvalidateRegion();

    int count = 0;
    if (NextNonEmpty(fields, field))
        count = FieldToInt(field);
    if (count <= 0)
        return;
    std::vector<wxString> vertexFields;
    // Stops at the announced count, so surplus fields are ignored.
    while (static_cast<int>(vertexFields.size()) < count && NextNonEmpty(fields, field))
        vertexFields.push_back(field);
    // Missing vertices stay at (0, 0); but a count no text of this length can carry is damaged, and
    // only the vertices present are kept rather than allocating for it.
    if (static_cast<size_t>(count) > text.length())
        count = static_cast<int>(vertexFields.size());
    m_Points.assign(static_cast<size_t>(count), CPoint{});
    for (size_t i = 0; i < vertexFields.size(); ++i)
    {
        CStringTokenizer xy(vertexFields[i], ";");
        bool noX = false, noY = false;
        const int x = xy.NextInt(noX);
        const int y = xy.NextInt(noY);
        // A coordinate missing from its field stays 0 from the assign above.
        if (!noX)
            m_Points[i].x = ClampZoneCoordinate(x);
        if (!noY)
            m_Points[i].y = ClampZoneCoordinate(y);
    }
}

// Places the source's outline, or this zone's own if the source is no polygon, at rect with the
// given factors. The previous shape is kept as the saved one. If rect already equals the box,
// nothing happens, whatever the factors are.
void CDrawPoly::AdjustGeometry(const CDrawObj* source, const CRect& rect, double scaleX, double scaleY)
{
    if (rect == m_Position)
        return;
    const auto* src = dynamic_cast<const CDrawPoly*>(source);
    if (!src)
        src = this;
    // A copy is needed because the source may be this very zone, whose vertices are overwritten in
    // the loop.
    const std::vector<CPoint> from = src->m_Points;
    const CRect fromRect = src->m_Position;
    const CRect r = rect.Normalized();
    m_SavedPoints = m_Points;
    m_SavedRect = m_Position;
    m_Points.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i)
        m_Points[i] = {ClampToInt(TruncToInt((from[i].x - fromRect.left) * scaleX) + (long long)r.left),
                       ClampToInt(TruncToInt((from[i].y - fromRect.top) * scaleY) + (long long)r.top)};
    m_Position = r;
    InvalidateRegion();
}

// Any difference in the vertices counts as affecting the analysis; only with equal vertices do the
// common fields decide. Vertices are compared in order, so the same outline started at another
// vertex counts as different.
bool CDrawPoly::IsDifferent(bool& affectsAnalysis, const CDrawObj& other) const
{
    affectsAnalysis = true;
    const auto* poly = dynamic_cast<const CDrawPoly*>(&other);
    if (!poly || poly->m_Points != m_Points)
        return true;
    return IsDifferentBase(affectsAnalysis, other);
}

// Tries the move without changing the zone: each vertex is scaled from the current box into rect,
// turned about rect's centre and checked. Coordinates equal to width or height still pass, and a
// polygon without vertices fits anywhere.
bool CDrawPoly::FitsInImage(const CRect& rect, double angle, int width, int height) const
{
    const double sx = ScaleOf(rect.right - rect.left, m_Position.right - m_Position.left);
    const double sy = ScaleOf(rect.bottom - rect.top, m_Position.bottom - m_Position.top);
    const CPoint c{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    for (const CPoint& v : m_Points)
    {
        CPoint p{TruncToInt((v.x - m_Position.left) * sx + rect.left),
                 TruncToInt((v.y - m_Position.top) * sy + rect.top)};
        if (angle != 0)
            p = RotatePointAbout(p, angle, c);
        if (p.x < 0 || p.x > width || p.y < 0 || p.y > height)
            return false;
    }
    return true;
}

// Bounds the turned vertices rather than the turned box, which would usually come out larger.
CRect CDrawPoly::GetRotatedBounds(double angle, CPoint centre) const
{
    if (m_Points.empty())
        return {};
    if (angle == 0)
        return m_Position;
    std::vector<CPoint> turned;
    turned.reserve(m_Points.size());
    for (const CPoint& v : m_Points)
        turned.push_back(RotatePointAbout(v, angle, centre));
    return PointsBounds(turned);
}

CRect CDrawPoly::GetRotatedBoundsAtCenter(double angle) const
{
    return GetRotatedBounds(angle, GetCenter());
}

// Counts the region's pixels instead of computing a geometric area. Being const, it uses a
// temporary region when the cached one is stale and does not store it.
int CDrawPoly::GetArea() const
{
    const platform::PixelRegion region = m_bRegionValid ? m_Region : RegionOf(m_Points);
    return ClampToInt(region.PixelCount());
}

void CDrawPoly::RebuildRegion()
{
    m_Region = RegionOf(m_Points);
    m_bRegionValid = true;
}

// A positive delta grows the outline, a negative one shrinks it. The result may hold several
// outlines, when shrinking cuts a narrow waist, or none, when nothing is left: a 10 by 10 square
// shrunk by 2 becomes 6 by 6, and by 5 it vanishes. Callers must check the count.
std::vector<std::vector<CPoint>> CDrawPoly::OffsetOutline(double delta, bool roundJoins) const
{
    ClipperLib::Path path;
    path.reserve(m_Points.size());
    for (const CPoint& p : m_Points)
        path.emplace_back(p.x, p.y);
    // The mitre limit of 2 cuts off sharp corners that would otherwise reach out far; 0.25 is how
    // far, in pixels, a rounded join may deviate from a true arc.
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, roundJoins ? ClipperLib::jtRound : ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths solution;
    offset.Execute(solution, delta);
    std::vector<std::vector<CPoint>> outlines;
    for (const ClipperLib::Path& outline : solution)
    {
        std::vector<CPoint>& points = outlines.emplace_back();
        for (const ClipperLib::IntPoint& p : outline)
            points.push_back({ClampToInt(p.X), ClampToInt(p.Y)});
    }
    return outlines;
}

// The old margin is dropped first, so no outdated one survives. Without vertices, or when growing
// gives anything but a single outline, m_MarginRegion stays unset.
void CDrawPoly::BuildMarginRegion(int margin)
{
    m_MarginRegion.reset();
    if (m_Points.empty())
        return;
    if (margin <= 0)
    {
        m_MarginRegion = RegionOf(m_Points);
        return;
    }
    const auto outlines = OffsetOutline(margin, true);
    if (outlines.size() == 1)
        m_MarginRegion = RegionOf(outlines.front());
}

// Box and vertices are scaled separately, each coordinate truncated: 15 at a factor of 0.5 becomes
// 7.
void CDrawPoly::Scale(double scaleX, double scaleY, int, int)
{
    m_Position = {TruncToInt(m_Position.left * scaleX), TruncToInt(m_Position.top * scaleY),
                  TruncToInt(m_Position.right * scaleX), TruncToInt(m_Position.bottom * scaleY)};
    for (CPoint& p : m_Points)
        p = {TruncToInt(p.x * scaleX), TruncToInt(p.y * scaleY)};
    InvalidateRegion();
    SetModified();
}

// Lists id, kind number, vertex count, the vertices and the hiding place text. A triangle with id
// 3 begins "3,6,3,". The box is left out, as are name and colours.
wxString CDrawPoly::GetKeyText() const
{
    wxString text = wxString::Format("%d,%d,%d", m_Id, StoredZoneKind(ZoneKind::Polygon), GetVertexCount());
    for (const CPoint& p : m_Points)
        text << wxString::Format(",%d,%d", p.x, p.y);
    return text + "," + GetHiddenZoneText();
}

// Tries the offset without changing the zone. Triangles are refused, as is a result that splits,
// vanishes or has fewer than three vertices.
bool CDrawPoly::CanInflate(bool grow, int pixels) const
{
    if (GetVertexCount() < 4)
        return false;
    const auto outlines = OffsetOutline(grow ? pixels : -static_cast<double>(pixels), false);
    return outlines.size() == 1 && outlines.front().size() >= 3;
}

bool CDrawPoly::Inflate(bool grow, int pixels)
{
    if (GetVertexCount() < 3 || !CanInflate(grow, pixels))
        return false;
    // CanInflate has just checked the same offset, so front() exists. Joins are mitred here to
    // keep corners angular, while the margin uses round ones. The number of vertices may change,
    // so earlier handle numbers no longer hold.
    m_Points = OffsetOutline(grow ? pixels : -static_cast<double>(pixels), false).front();
    RecalcBounds(nullptr);
    InvalidateRegion();
    SetModified();
    return true;
}

// The shortest distance to any edge, the closing one included. It has no sign, so it does not tell
// inside from outside.
double CDrawPoly::GetOutlineDistance(CPoint point) const
{
    if (m_Points.empty())
        return 0.0;
    double best = INFINITY;
    for (size_t i = 0; i < m_Points.size(); ++i)
    {
        const CPoint a = m_Points[i], b = m_Points[(i + 1) % m_Points.size()];
        best = std::min(best, DistancePointToSegment(a.x, a.y, b.x, b.y, point.x, point.y));
    }
    return best;
}
