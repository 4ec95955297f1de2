/*
 * Implements the zone shapes that a single rectangle, m_Position, can describe: rectangle, rounded
 * rectangle, ellipse, line and ruler, told apart by m_nShape. The closed shapes count both edges
 * of m_Position as inside, so code that needs an exclusive right or bottom adds one. The line
 * shapes read left/top as the start and right/bottom as the end, so the order of the edges carries
 * the direction and must not be normalized away. Hit tests use the cached m_Region, which
 * resizing, turning and scaling drop with InvalidateRegion and RebuildRegion fills again from the
 * unturned shape.
 */
#include "zones/DrawRect.h"

#include "core/StringTokenizer.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"
#include "zones/ZoneCanvas.h"

#include <opencv2/imgproc.hpp>

#include <climits>
#include <cmath>

namespace
{

// The pi of the area figures (the single-precision value of the turning pi).
constexpr double kAreaPi = 3.141592502593994;

// Adds one to right and bottom because PixelRect excludes them: a span of 10 to 19 becomes 10 to
// 20, ten pixels. The margin pushes out all four sides, so with margin 2 the same span becomes 8
// to 22. The rect must be normalized, or the extra pixel lands on the wrong side.
platform::PixelRect InclusiveToPixels(const CRect& r, int margin = 0)
{
    return {r.left - margin, r.top - margin, r.right + 1 + margin, r.bottom + 1 + margin};
}

// Saturates at the int limits where a plain narrowing would wrap.
int ClampToInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Drops the fraction towards zero, 7.9 to 7 and -7.9 to -7, and saturates out of range, where the
// bare cast would be undefined.
int TruncToInt(double v)
{
    // The negated comparison also catches NaN, which compares false with everything and so gives
    // INT_MIN.
    if (!(v > INT_MIN))
        return INT_MIN;
    if (!(v < INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

// OpenCV orders the channels blue, green, red.
cv::Scalar ToBgr(COLORREF c)
{
    return cv::Scalar(GetBValue(c), GetGValue(c), GetRValue(c));
}

} // namespace

// Starts with a default rect and zeroed corner sizes; SetTypeRect and SetFromPointsText can then
// give it a shape and a place.
std::unique_ptr<CDrawRect> CDrawRect::CreateObject()
{
    auto zone = std::unique_ptr<CDrawRect>(new CDrawRect(CRect{}));
    zone->m_RoundCorners = {0, 0};
    return zone;
}

CDrawRect::CDrawRect(const CRect& position) : CDrawObj(position) {}

// A range test on the enum's values, so it depends on their order: a kind inserted between
// Rectangle and Ellipse would count as a closed shape too.
bool CDrawRect::IsInclusiveRect() const
{
    return m_nShape >= ZoneKind::Rectangle && m_nShape <= ZoneKind::Ellipse;
}

// For the closed shapes the result has exclusive right and bottom, so right minus left counts the
// pixels covered. Lines get their end coordinates sorted, without the extra pixel, and so lose
// their direction here.
void CDrawRect::GetNormalizedRect(CRect& rect) const
{
    rect = m_Position.Normalized();
    if (IsInclusiveRect())
    {
        ++rect.right;
        ++rect.bottom;
    }
}

// A line has just its two ends. The rounded rectangle's nine make room for the corner-size handle
// beside the box handles, which still come from the base class.
int CDrawRect::GetHandleCount(bool asRectangle) const
{
    if (IsLineShape())
        return 2;
    if (m_nShape == ZoneKind::RoundRect)
        return 9;
    return CDrawObj::GetHandleCount(asRectangle);
}

// The corner-size handle sits half the corner size in from the bottom right: with right 100,
// bottom 80 and corners of 20 by 10 it is at (90, 75). MoveHandleTo does the reverse when it is
// dragged, so the two must change together.
CPoint CDrawRect::GetHandle(int handle, bool asRectangle) const
{
    if (IsLineShape() && handle == kLineEndHandle)
        return {m_Position.right, m_Position.bottom};
    if (m_nShape == ZoneKind::RoundRect && handle == kRoundCornersHandle)
        return {std::max(m_Position.left, m_Position.right) - m_RoundCorners.x / 2,
                std::max(m_Position.top, m_Position.bottom) - m_RoundCorners.y / 2};
    return CDrawObj::GetHandle(handle, asRectangle);
}

// The line's end has a handle number of its own, so it is mapped to the bottom-right box handle to
// obtain a cursor.
ZoneCursor CDrawRect::GetHandleCursor(int handle, unsigned keyFlags, bool asRectangle) const
{
    if (IsLineShape() && handle == kLineEndHandle)
        return CDrawObj::GetHandleCursor(HandleNumber(BoxHandle::BottomRight), keyFlags, asRectangle);
    if (m_nShape == ZoneKind::RoundRect && handle == kRoundCornersHandle)
        return ZoneCursor::SizeAll;
    return CDrawObj::GetHandleCursor(handle, keyFlags, asRectangle);
}

// Draws the outline into an image. OpenCV includes both corner points, so m_Position goes in
// without the extra pixel that Draw adds. The width is held to at least 1, since a negative
// thickness makes OpenCV fill the shape. A rounded rectangle gets square corners here.
void CDrawRect::DrawOnImage(cv::Mat& image) const
{
    const cv::Scalar colour = ToBgr(m_LogPen.LineColor);
    const int thickness = std::max(1, m_LogPen.Width.x);
    const CRect& p = m_Position;
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
    case ZoneKind::RoundRect:
        cv::rectangle(image, {p.left, p.top}, {p.right, p.bottom}, colour, thickness, cv::LINE_8);
        break;
    case ZoneKind::Ellipse:
        // The centre is halved in floating point: edges 10 and 15 give 12.5, where integer
        // division would shift the ellipse to 12. The absolute values keep the axes positive when
        // the edges are swapped.
        cv::ellipse(image,
                    cv::RotatedRect({(p.left + p.right) / 2.0f, (p.top + p.bottom) / 2.0f},
                                    cv::Size2f(std::abs(p.right - p.left), std::abs(p.bottom - p.top)), 0),
                    colour, thickness, cv::LINE_8);
        break;
    case ZoneKind::Line:
        cv::line(image, {p.left, p.top}, {p.right, p.bottom}, colour, thickness, cv::LINE_8);
        break;
    // The ruler stays off the frames, with what is no plain zone's shape and any number no version
    // writes.
    case ZoneKind::Ruler:
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
}

void CDrawRect::Draw(platform::Canvas& canvas, const CTestRecord*)
{
    SelectZoneBrush(canvas, *this);
    SelectZonePen(canvas, *this);
    const CRect& p = m_Position;
    platform::RectD rect{double(p.left), double(p.top), double(p.right), double(p.bottom)};
    // The extra pixel takes the outline around the last included row and column; the line shapes
    // keep their exact end points.
    if (IsInclusiveRect())
    {
        rect.right += 1;
        rect.bottom += 1;
    }
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
        // For the arena the fill goes outside the region, so the outline is drawn separately as a
        // polyline, its first corner repeated to close it.
        if (m_bArena)
        {
            RebuildRegion();
            FillOutsideRegion(canvas, m_Region);
            canvas.DrawPolyline({{rect.left, rect.top},
                                 {rect.right, rect.top},
                                 {rect.right, rect.bottom},
                                 {rect.left, rect.bottom},
                                 {rect.left, rect.top}});
        }
        else
        {
            canvas.DrawRectangle(rect);
        }
        break;
    case ZoneKind::RoundRect:
        canvas.DrawRoundedRectangle(rect, m_RoundCorners.x, m_RoundCorners.y);
        break;
    case ZoneKind::Ellipse:
        // The fill comes from the region and the outline follows with a null brush, so that
        // drawing the ellipse does not paint over the fill. The region is rebuilt on every draw,
        // whatever m_bRegionValid says.
        RebuildRegion();
        if (m_bArena)
            FillOutsideRegion(canvas, m_Region);
        else
            FillZoneRegion(canvas, m_Region);
        canvas.SetNullBrush();
        canvas.DrawEllipse(rect);
        break;
    case ZoneKind::Line:
        canvas.DrawLine(p.left, p.top, p.right, p.bottom);
        break;
    case ZoneKind::Ruler:
    {
        canvas.DrawLine(p.left, p.top, p.right, p.bottom);
        const double dx = p.right - p.left, dy = p.bottom - p.top;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Coinciding ends have no direction, and going on would divide by zero.
        if (length <= 0)
            break;
        const double ux = dx / length, uy = dy / length;
        // The ticks are one unit wide whatever the zone's pen, so the pen is kept here and put
        // back after the loop.
        const platform::CanvasPen pen = canvas.GetPen();
        canvas.SetPen(pen.colour, 1, pen.style);
        // A tick 5 long every 20 units, none at either end: a ruler of length 100 gets four, at
        // 20, 40, 60 and 80. (uy, -ux) is the direction turned by a quarter, so the ticks of a
        // ruler running right point up.
        for (int d = 20; d < length; d += 20)
        {
            const int x0 = static_cast<int>(p.left + d * ux), y0 = static_cast<int>(p.top + d * uy);
            const int x1 = static_cast<int>(p.left + d * ux + 5 * uy);
            const int y1 = static_cast<int>(p.top + d * uy - 5 * ux);
            canvas.DrawLine(x0, y0, x1, y1);
        }
        canvas.SetPen(pen.colour, pen.width, pen.style);
        break;
    }
    // No plain zone's shape, nor any number no version writes.
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
}

// Overwrites the whole mask with the background, then paints the shape over it: 255 on 0, or 0 on
// 255 when inverted. Line shapes leave just the background. The angle is in degrees.
void CDrawRect::DrawMask(cv::Mat& mask, double angle, CPoint centre, bool inverted) const
{
    mask.setTo(cv::Scalar(inverted ? 255 : 0));
    const cv::Scalar value(inverted ? 0 : 255);
    const CRect n = m_Position.Normalized();
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
    case ZoneKind::RoundRect:
        // The rounded rectangle's mask is its rectangle, turned with the arena like the plain one.
        if (angle == 0)
        {
            cv::rectangle(mask, {n.left, n.top}, {n.right, n.bottom}, value, cv::FILLED, cv::LINE_8);
        }
        else
        {
            // The corners go round the perimeter, so the polygon does not cross itself; swapped
            // edges in m_Position merely change where it starts or which way it winds.
            const CPoint corners[] = {RotatePointAbout({m_Position.left, m_Position.top}, angle, centre),
                                      RotatePointAbout({m_Position.right, m_Position.top}, angle, centre),
                                      RotatePointAbout({m_Position.right, m_Position.bottom}, angle, centre),
                                      RotatePointAbout({m_Position.left, m_Position.bottom}, angle, centre)};
            std::vector<cv::Point> polygon;
            for (const auto& c : corners)
                polygon.emplace_back(c.x, c.y);
            cv::fillPoly(mask, std::vector<std::vector<cv::Point>>{polygon}, value, cv::LINE_8);
        }
        break;
    case ZoneKind::Ellipse:
    {
        // The centre turns about the arena's centre with the other zones; for the arena itself the two
        // centres coincide.
        const CPoint own{(n.left + n.right) / 2, (n.top + n.bottom) / 2};
        // The integer centre above serves only for the comparison, while c keeps the half pixel.
        // Edges 10 and 15 give 12 there but 12.5 here, and turning 12.5 about 12 would make the
        // ellipse drift.
        cv::Point2f c((n.left + n.right) / 2.0f, (n.top + n.bottom) / 2.0f);
        if (angle != 0 && !(own == centre))
        {
            const double theta = angle / 180 * kZonePi;
            const double dx = c.x - centre.x, dy = c.y - centre.y;
            c = {static_cast<float>(dx * std::cos(theta) - dy * std::sin(theta) + centre.x),
                 static_cast<float>(dy * std::cos(theta) + dx * std::sin(theta) + centre.y)};
        }
        cv::ellipse(mask,
                    cv::RotatedRect(c, cv::Size2f(float(n.right - n.left), float(n.bottom - n.top)),
                                    static_cast<float>(angle)),
                    value, cv::FILLED, cv::LINE_8);
        break;
    }
    // No inside; and what is no plain zone's shape, nor any number no version writes.
    case ZoneKind::Line:
    case ZoneKind::Ruler:
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
}

// Compares the bounding boxes first, which settles the plain rectangle, then tests the exact
// region of the other shapes. That region is built for the call, so m_Region is left alone.
bool CDrawRect::Intersects(const CRect& rect)
{
    CRect r = m_Position.Normalized();
    const CRect q = rect.Normalized();
    // A horizontal or vertical line has an empty box, which would intersect nothing; two pixels on
    // each side let it reach the band test below.
    if (r.IsRectEmpty())
        r.InflateRect(2, 2);
    if (CRect::Intersection(r, q).IsRectEmpty())
        return false;
    const platform::PixelRect pq{q.left, q.top, q.right, q.bottom};
    const CRect n = m_Position.Normalized();
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
        return true;
    case ZoneKind::RoundRect:
        return platform::PixelRegion::FromRoundRect(InclusiveToPixels(n), m_RoundCorners.x, m_RoundCorners.y)
            .IntersectsRect(pq);
    case ZoneKind::Ellipse:
        return platform::PixelRegion::FromEllipse(InclusiveToPixels(n)).IntersectsRect(pq);
    case ZoneKind::Line:
    case ZoneKind::Ruler:
    {
        // A band along the line as drawn, so a rising line is met where it runs.
        const int hx = (m_LogPen.Width.x + 5) / 2, hy = (m_LogPen.Width.y + 5) / 2;
        const CRect& p = m_Position;
        // The offset must run across the line, as one along it would give a band without width. A
        // falling line, whose differences share a sign, is offset up-right and down-left, a rising
        // one down-right and up-left. With pen width 1 the offset is 3, so (0,0) to (10,10) gives
        // the corners (3,-3), (13,7), (7,13) and (-3,3). The 64-bit product keeps the sign test
        // from overflowing.
        const bool falling = (long long)(p.right - p.left) * (p.bottom - p.top) >= 0;
        const int ox = hx, oy = falling ? -hy : hy;
        const platform::PixelPoint band[] = {{p.left + ox, p.top + oy},
                                             {p.right + ox, p.bottom + oy},
                                             {p.right - ox, p.bottom - oy},
                                             {p.left - ox, p.top - oy}};
        return platform::PixelRegion::FromPolygon(band).IntersectsRect(pq);
    }
    // No plain zone's shape, nor any number no version writes.
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
    return false;
}

bool CDrawRect::ContainsPoint(int x, int y, const CAdjustArena* adjust)
{
    // The point is turned back rather than the zone turned, because m_Position and m_Region
    // describe the unturned shape.
    if (adjust)
        adjust->UnrotatePoint(x, y);
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
    {
        const CRect n = m_Position.Normalized();
        // Both ends count, so a rectangle with left and right at 10 still contains column 10.
        return n.left <= x && x <= n.right && n.top <= y && y <= n.bottom;
    }
    case ZoneKind::RoundRect:
    case ZoneKind::Ellipse:
        // The emptiness check also rebuilds a region that is marked valid but holds nothing.
        if (!m_bRegionValid || m_Region.IsEmpty())
            RebuildRegion();
        return m_Region.Contains(x, y);
    // No inside; and what is no plain zone's shape, nor any number no version writes.
    case ZoneKind::Line:
    case ZoneKind::Ruler:
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
    return false;
}

// Handles the corner-size handle and the two line ends itself and leaves the box handles to the
// base class.
void CDrawRect::MoveHandleTo(int handle, CPoint point, CZonePicture* picture)
{
    int w = 0, h = 0;
    GetPictureSize(picture, w, h);
    if (m_nShape == ZoneKind::RoundRect && handle == kRoundCornersHandle)
    {
        const CRect n = m_Position.Normalized();
        // The point is held between the centre and one pixel short of the far edge. With left 0
        // and right 100, x stays within 50 to 99, so the corner width runs from 2 to 100 and the
        // two corners on a side never overlap.
        const int cx = n.left + (n.right - n.left) / 2, cy = n.top + (n.bottom - n.top) / 2;
        const int x = point.x > n.right - 1 ? n.right - 1 : std::max(point.x, cx);
        const int y = point.y > n.bottom - 1 ? n.bottom - 1 : std::max(point.y, cy);
        m_RoundCorners = {(n.right - x) * 2, (n.bottom - y) * 2};
        InvalidateRegion();
        SetModified();
        if (picture)
            picture->Repaint();
        return;
    }
    if (IsLineShape() && (handle == kLineStartHandle || handle == kLineEndHandle))
    {
        // Just the dragged end is replaced and the rect is not normalized, so a line may be pulled
        // past its other end and change direction.
        CRect r = m_Position;
        if (handle == kLineEndHandle)
        {
            // The end may reach the picture's width and height, while the start stops one short.
            // The inner max keeps the upper bound from falling below the lower one when the
            // picture size is 0, which std::clamp does not allow.
            r.right = std::clamp(point.x, 1, std::max(1, w));
            r.bottom = std::clamp(point.y, 1, std::max(1, h));
        }
        else
        {
            r.left = std::clamp(point.x, 0, std::max(0, w - 1));
            r.top = std::clamp(point.y, 0, std::max(0, h - 1));
        }
        MoveTo(r, picture);
        return;
    }
    CDrawObj::MoveHandleTo(handle, point, picture);
}

// Sets position, shape and corner sizes, then hands ownership of the copy to FinishClone, which
// returns it as the base type.
std::unique_ptr<CDrawObj> CDrawRect::Clone() const
{
    auto copy = std::make_unique<CDrawRect>(m_Position);
    copy->m_nShape = m_nShape;
    copy->m_RoundCorners = m_RoundCorners;
    return FinishClone(std::move(copy));
}

// The source may be a zone of another class; then only the base part is taken over, and shape and
// corner sizes stay as they are.
void CDrawRect::CopyFrom(const CDrawObj& other)
{
    CopyBaseFrom(other);
    if (const auto* rect = dynamic_cast<const CDrawRect*>(&other))
    {
        m_nShape = rect->m_nShape;
        m_RoundCorners = rect->m_RoundCorners;
    }
}

// An upright rect can hold a quarter turn of a closed shape but no angle between. Just the plain
// rectangle has a way out, reported through becomesPolygon: 135 leaves 45 and needs a polygon, 270
// leaves 0 and does not. The line shapes turn by any angle, since only their ends move.
bool CDrawRect::CanRotate(int angle, bool& becomesPolygon, bool) const
{
    const int b = angle % 90;
    becomesPolygon = false;
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
        becomesPolygon = b != 0;
        return true;
    case ZoneKind::RoundRect:
    case ZoneKind::Ellipse:
        return b == 0;
    case ZoneKind::Line:
    case ZoneKind::Ruler:
        return true;
    // No plain zone's shape, nor any number no version writes.
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
    return false;
}

bool CDrawRect::IsRotatable(bool& quarterTurnsOnly) const
{
    quarterTurnsOnly = m_nShape == ZoneKind::Ellipse;
    return true;
}

// Returns false, changing nothing, when the result would not fit in m_Position, such as a
// rectangle turned by 45 degrees.
bool CDrawRect::Rotate(int angle)
{
    const int a = angle % 360;
    if (IsInclusiveRect())
    {
        // The remainder keeps the sign of the angle, hence the test for -180. A half turn maps
        // these shapes onto themselves, so the zone is not marked as modified.
        if (a == 0 || a == 180 || a == -180)
            return true;
        if (a % 90 != 0)
            return false;
        // A quarter turn swaps width and height about the centre; the size stays exact (the turned
        // corner bounds would grow it by the truncation and the one-pixel margin).
        const CRect n = m_Position.Normalized();
        const int w = n.Width(), h = n.Height();
        // The centre is kept doubled so that a half pixel survives until the floor. A rect of 10,0
        // to 30,10 has w 20, h 10, cx2 40 and cy2 10, which gives left 15 and top -5, so it
        // becomes 15,-5 to 25,15.
        const long long cx2 = (long long)n.left + n.right, cy2 = (long long)n.top + n.bottom;
        const int left = ClampToInt(static_cast<long long>(std::floor((cx2 - h) / 2.0)));
        const int top = ClampToInt(static_cast<long long>(std::floor((cy2 - w) / 2.0)));
        m_Position = {left, top, left + h, top + w};
    }
    else if (IsLineShape())
    {
        // Both ends turn about the centre and keep their order, so the line keeps its direction and,
        // but for rounding, its length.
        const CPoint c = GetCenter();
        const double theta = a / 180.0 * kZonePi, cs = std::cos(theta), sn = std::sin(theta);
        // Turns one end in place. dx and dy are taken first because the formula for y needs the
        // old x, and the centre was read before either end moved. A quarter turn about (50,50)
        // takes (60,50) to (50,60).
        auto turn = [&](int& x, int& y)
        {
            const double dx = x - c.x, dy = y - c.y;
            x = ClampToInt(std::lround(dx * cs - dy * sn + c.x));
            y = ClampToInt(std::lround(dy * cs + dx * sn + c.y));
        };
        turn(m_Position.left, m_Position.top);
        turn(m_Position.right, m_Position.bottom);
    }
    else
    {
        return false;
    }
    InvalidateRegion();
    SetModified();
    return true;
}

// A closed shape is its own mirror image, so it reports success unchanged. For a line, swapping
// one pair of coordinates flips it within its box: (10,20) to (30,60) becomes (30,20) to (10,60)
// horizontally.
bool CDrawRect::Mirror(bool horizontal)
{
    if (IsLineShape())
    {
        if (horizontal)
            std::swap(m_Position.left, m_Position.right);
        else
            std::swap(m_Position.top, m_Position.bottom);
        SetModified();
    }
    return true;
}

bool CDrawRect::HasInside() const
{
    return m_nShape != ZoneKind::Line;
}

ZoneKind CDrawRect::GetTypeRect() const
{
    return m_nShape;
}

// Writes the edges as stored, in the order SetFromPointsText reads them, so a line keeps its
// direction.
wxString CDrawRect::GetPointsText() const
{
    return wxString::Format("%d;%d;%d;%d", m_Position.left, m_Position.top, m_Position.right,
                            m_Position.bottom);
}

// Must come before SetFromPointsText, which picks its default placement by m_nShape and m_bRuler.
void CDrawRect::SetTypeRect(ZoneKind type)
{
    m_nShape = type;
    if (type == ZoneKind::Ruler)
        m_bRuler = 1;
}

// Reads left, top, right and bottom, and supplies or shifts the position where needed. Text with
// fewer than three separators leaves the zone untouched. The zone is not marked as modified.
void CDrawRect::SetFromPointsText(const wxString& text, int width, int height)
{
    if (text.Freq(';') < 3)
        return;
    CStringTokenizer tok(text, ";");
    bool end = false;
    CRect r;
    r.left = tok.NextInt(end);
    r.top = tok.NextInt(end);
    r.right = tok.NextInt(end);
    if (end)
        return;
    // The last number has a flag of its own that is not tested, so running out of text here does
    // not reject the zone.
    bool bottomEmpty = false;
    r.bottom = tok.NextInt(bottomEmpty);
    for (int* edge : {&r.left, &r.top, &r.right, &r.bottom})
        *edge = ClampZoneCoordinate(*edge);

    // Both ends on one point give no size to work with, so a default takes over. In a 640 by 480
    // picture a ruler runs from (10,470) to (320,470) and the arena covers 0,0 to 639,479; other
    // shapes extend 10 from the point given, a line only to the right.
    if (r.left == r.right && r.top == r.bottom)
    {
        if (m_bRuler)
            r = {10, height - 10, width / 2, height - 10};
        else if (m_nShape == ZoneKind::Line)
            r.right = r.left + 10;
        else if (m_bArena)
            r = {0, 0, width - 1, height - 1};
        else
        {
            r.right = r.left + 10;
            r.bottom = r.top + 10;
        }
    }

    // Brought back whole when it lies entirely off one side; a line drawn leftwards or upwards moves
    // by its nearer end like a rectangle does.
    if (r.left < 0 && r.right < 0)
        r.OffsetRect(-std::min(r.left, r.right), 0);
    else if (r.left > width - 1 && r.right > width - 1)
        r.OffsetRect(width - 1 - std::max(r.left, r.right), 0);
    // With height 480, a zone from 500 to 520 moves by 479 - 520 = -41, to 459 to 479. One that
    // merely crosses an edge stays put.
    if (r.top < 0 && r.bottom < 0)
        r.OffsetRect(0, -std::min(r.top, r.bottom));
    else if (r.top > height - 1 && r.bottom > height - 1)
        r.OffsetRect(0, height - 1 - std::max(r.top, r.bottom));
    m_Position = r;
    InvalidateRegion();
}

// The new rect is the whole result, so the source zone and the scales are not needed. Corner sizes
// stay as they are, unlike in Scale.
void CDrawRect::AdjustGeometry(const CDrawObj*, const CRect& rect, double, double)
{
    m_Position = rect;
    InvalidateRegion();
}

// A difference in class, shape or corner sizes always affects the analysis. Only when these agree
// does the base comparison decide, both on the result and on the flag.
bool CDrawRect::IsDifferent(bool& affectsAnalysis, const CDrawObj& other) const
{
    affectsAnalysis = true;
    const auto* rect = dynamic_cast<const CDrawRect*>(&other);
    if (!rect || rect->m_nShape != m_nShape || !(rect->m_RoundCorners == m_RoundCorners))
        return true;
    return IsDifferentBase(affectsAnalysis, other);
}

// Half the width and height of the upright box around a turned ellipse, rounded to the nearest
// pixel. A 100 by 50 ellipse gives 50 and 25 at 0 degrees, 25 and 50 at 90, and 40 and 40 at 45.
// Squaring the sides makes swapped edges harmless.
void CDrawRect::TurnedEllipseHalfExtents(const CRect& rect, double angle, int& hx, int& hy)
{
    const double theta = angle / 180 * kZonePi;
    const double w = rect.right - rect.left, h = rect.bottom - rect.top;
    const double c2 = std::cos(theta) * std::cos(theta), s2 = std::sin(theta) * std::sin(theta);
    hx = static_cast<int>(std::floor(std::sqrt(w * w * c2 + h * h * s2) * 0.5 + 0.5));
    hy = static_cast<int>(std::floor(std::sqrt(w * w * s2 + h * h * c2) * 0.5 + 0.5));
}

// Tests the candidate rect passed in, not m_Position. A turned ellipse is measured by its true
// extents, because the box around its turned corners is larger and would refuse places where the
// ellipse fits.
bool CDrawRect::FitsInImage(const CRect& rect, double angle, int width, int height) const
{
    if (m_nShape == ZoneKind::Ellipse)
    {
        if (angle != 0)
        {
            int hx = 0, hy = 0;
            TurnedEllipseHalfExtents(rect, angle, hx, hy);
            const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
            return cx - hx >= 0 && cy - hy >= 0 && cx + hx < width && cy + hy < height;
        }
        const CRect n = rect.Normalized();
        return n.left >= 0 && n.top >= 0 && n.right <= width && n.bottom <= height;
    }
    const CRect b =
        RotateRectBounds(rect, angle, {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height;
}

CRect CDrawRect::GetRotatedBounds(double angle, CPoint centre) const
{
    if (m_nShape != ZoneKind::Ellipse)
        return CDrawObj::GetRotatedBounds(angle, centre);
    if (angle == 0)
        return m_Position;
    const CRect n = m_Position.Normalized();
    int hx = 0, hy = 0;
    TurnedEllipseHalfExtents(n, angle, hx, hy);
    CPoint c{(n.left + n.right) / 2, (n.top + n.bottom) / 2};
    // Turning about its own centre leaves the centre where it is, so the rounding of a rotation is
    // avoided.
    if (!(c == centre))
        c = RotatePointAbout(c, angle, centre);
    return {c.x - hx, c.y - hy, c.x + hx, c.y + hy};
}

CRect CDrawRect::GetRotatedBoundsAtCenter(double angle) const
{
    if (m_nShape != ZoneKind::Ellipse)
        return CDrawObj::GetRotatedBoundsAtCenter(angle);
    const CRect n = m_Position.Normalized();
    // Halves the edges exactly as GetRotatedBounds does, so that its comparison finds the two
    // centres equal.
    return GetRotatedBounds(angle, {(n.left + n.right) / 2, (n.top + n.bottom) / 2});
}

// Counts pixels with both edges included, hence the added ones: 0 to 9 by 0 to 4 is 50. The
// products are 64-bit and the result saturates. The ellipse takes a quarter pi of its box, here
// 39.
int CDrawRect::GetArea() const
{
    const long long w = (long long)m_Position.right - m_Position.left + 1;
    const long long h = (long long)m_Position.bottom - m_Position.top + 1;
    const double whole = std::abs(static_cast<double>(w * h));
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
        return ClampToInt(std::llabs(w * h));
    case ZoneKind::RoundRect:
    {
        const double cw = m_RoundCorners.x, ch = m_RoundCorners.y;
        // The four rounded corners together make one ellipse of cw by ch, so the loss is that box
        // less the ellipse. Corners of 4 by 4 take 3.43 from 50, which rounds to 47.
        return TruncToInt(whole - (cw * ch - kAreaPi * cw * ch / 4) + 0.5);
    }
    case ZoneKind::Ellipse:
        return TruncToInt(std::abs(whole * kAreaPi / 4) + 0.5);
    // No inside; and what is no plain zone's shape, nor any number no version writes.
    case ZoneKind::Line:
    case ZoneKind::Ruler:
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
    return 0;
}

// Measures to the outline, not the area, so a point inside is not at distance zero: in a rectangle
// of 0,0 to 100,100 the point (50,30) is 30 away, from the top edge.
double CDrawRect::GetOutlineDistance(CPoint point) const
{
    CRect n = m_Position.Normalized();
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
        return std::min({DistancePointToSegment(n.left, n.top, n.right, n.top, point.x, point.y),
                         DistancePointToSegment(n.right, n.bottom, n.right, n.top, point.x, point.y),
                         DistancePointToSegment(n.right, n.bottom, n.left, n.bottom, point.x, point.y),
                         DistancePointToSegment(n.left, n.top, n.left, n.bottom, point.x, point.y)});
    case ZoneKind::RoundRect:
        return DistancePointToRoundRect(n, m_RoundCorners.x, m_RoundCorners.y, point);
    case ZoneKind::Ellipse:
        return DistancePointToEllipse(n, point);
    case ZoneKind::Line:
    case ZoneKind::Ruler:
        // The segment as drawn: normalising would measure a rising line along the other diagonal.
        return DistancePointToSegment(m_Position.left, m_Position.top, m_Position.right, m_Position.bottom,
                                      point.x, point.y);
    // No plain zone's shape, nor any number no version writes.
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
    return 0.0;
}

// Paints the shape as 0 into a mask whose origin lies at the given offset in zone coordinates. The
// result tells whether the shape is one with an inside, not whether pixels changed: an empty
// rectangle draws nothing and still returns true.
bool CDrawRect::DrawPresenceShape(cv::Mat& mask, int offsetX, int offsetY) const
{
    const CRect z = m_Position.Normalized();
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
    case ZoneKind::RoundRect:
        if (z.Width() > 0 && z.Height() > 0)
            cv::rectangle(mask, cv::Rect(z.left - offsetX, z.top - offsetY, z.Width(), z.Height()),
                          cv::Scalar(0), cv::FILLED, cv::LINE_8);
        return true;
    case ZoneKind::Ellipse:
        cv::ellipse(
            mask,
            cv::RotatedRect({(z.left + z.right) / 2.0f - offsetX, (z.top + z.bottom) / 2.0f - offsetY},
                            cv::Size2f(float(z.Width()), float(z.Height())), 0),
            cv::Scalar(0), cv::FILLED, cv::LINE_8);
        return true;
    // No inside; and what is no plain zone's shape, nor any number no version writes.
    case ZoneKind::Line:
    case ZoneKind::Ruler:
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
    return false;
}

// Clears the region first, so a line shape ends with an empty region that is marked valid.
void CDrawRect::RebuildRegion()
{
    const CRect n = m_Position.Normalized();
    m_Region = {};
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
        m_Region = platform::PixelRegion::FromRect(InclusiveToPixels(n));
        break;
    case ZoneKind::RoundRect:
        m_Region =
            platform::PixelRegion::FromRoundRect(InclusiveToPixels(n), m_RoundCorners.x, m_RoundCorners.y);
        break;
    case ZoneKind::Ellipse:
        m_Region = platform::PixelRegion::FromEllipse(InclusiveToPixels(n));
        break;
    // No inside; and what is no plain zone's shape, nor any number no version writes.
    case ZoneKind::Line:
    case ZoneKind::Ruler:
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
    m_bRegionValid = true;
}

// Builds the closed shapes grown by the margin: 10 to 19 with margin 5 covers 5 to 25, the end
// excluded. The reset comes first so that a line shape is left without a margin region. Corner
// sizes do not grow with the margin.
void CDrawRect::BuildMarginRegion(int margin)
{
    const CRect n = m_Position.Normalized();
    m_MarginRegion.reset();
    switch (m_nShape)
    {
    case ZoneKind::Rectangle:
        m_MarginRegion = platform::PixelRegion::FromRect(InclusiveToPixels(n, margin));
        break;
    case ZoneKind::RoundRect:
        m_MarginRegion = platform::PixelRegion::FromRoundRect(InclusiveToPixels(n, margin), m_RoundCorners.x,
                                                              m_RoundCorners.y);
        break;
    case ZoneKind::Ellipse:
        m_MarginRegion = platform::PixelRegion::FromEllipse(InclusiveToPixels(n, margin));
        break;
    // No inside; and what is no plain zone's shape, nor any number no version writes.
    case ZoneKind::Line:
    case ZoneKind::Ruler:
    case ZoneKind::Combined:
    case ZoneKind::Polygon:
        break;
    }
}

// Each edge is scaled and truncated on its own, so the size can be off by a fraction of a pixel: 5
// to 8 at 0.5 becomes 2 to 4. The corner sizes scale along, and the picture size is not used.
void CDrawRect::Scale(double scaleX, double scaleY, int, int)
{
    m_Position = {TruncToInt(m_Position.left * scaleX), TruncToInt(m_Position.top * scaleY),
                  TruncToInt(m_Position.right * scaleX), TruncToInt(m_Position.bottom * scaleY)};
    m_RoundCorners = {TruncToInt(m_RoundCorners.x * scaleX), TruncToInt(m_RoundCorners.y * scaleY)};
    InvalidateRegion();
    SetModified();
}

// The edges go in as stored, so the same line drawn the other way gives a different key.
wxString CDrawRect::GetKeyText() const
{
    return wxString::Format("%d,%d,%d,%d,%d,%d,", m_Id, StoredZoneKind(m_nShape), m_Position.left,
                            m_Position.top, m_Position.right, m_Position.bottom) +
           GetHiddenZoneText();
}

// Moves each side by the given pixels, so width and height change by twice that.
bool CDrawRect::Inflate(bool grow, int pixels)
{
    if (!CanInflate(grow, pixels))
        return false;
    const int d = grow ? pixels : -pixels;
    m_Position.InflateRect(d, d);
    InvalidateRegion();
    SetModified();
    return true;
}

// Shrinking takes the pixels off both sides, so each dimension must exceed twice that number: with
// 5 pixels a width of 10 is refused and 11 leaves 1. Growing has no limit here. Lines are refused,
// since moving their edges apart would change their direction.
bool CDrawRect::CanInflate(bool grow, int pixels) const
{
    if (IsLineShape())
        return false;
    if (!grow && IsInclusiveRect())
    {
        if (m_Position.right - m_Position.left <= 2 * pixels ||
            m_Position.bottom - m_Position.top <= 2 * pixels)
            return false;
    }
    return true;
}
