/*
 * Supplies the behaviour that zone shapes share and harmless defaults for what a shape does not
 * support. Edits from the mouse run from HitTest, which names a handle, through MoveHandleTo,
 * which limits the dragged edges, to MoveTo, which stores the rectangle, drops the cached region
 * and marks the layer modified. LocateAnimal decides presence from the centre, the head or the
 * share of the contour, and asks derived shapes through ContainsPoint and DrawPresenceShape.
 * Setters that change the shape must call InvalidateRegion, because filling works from the region
 * and not from the position.
 */
#include "zones/DrawObj.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"
#include "zones/ZoneCanvas.h"

#include "LangIds.h"

#include <opencv2/imgproc.hpp>

#include <climits>

// The half size shrinks as the zoom grows: a handle spans 7, 5 and 3 picture pixels at zoom 1, 2
// and 3. Drawing and hit testing both use it, so the area that reacts matches the one shown.
int GetHandleHalfSize(double zoom)
{
    if (zoom >= 3.0)
        return 1;
    if (zoom >= 2.0)
        return 2;
    return 3;
}

double GetZoomFactorOfStep(bool fit, double fitZoom, int step)
{
    static constexpr int kPercent[] = {10, 20, 50, 75, 100, 125, 150, 200, 250, 300, 400, 500, 600, 800};
    if (fit)
        return fitZoom;
    // Step 4 gives 100 percent, so 1.0; a step of 20 is held at 13 and gives 8.0. The upper limit
    // is the last index of the table and must change with it.
    return kPercent[std::clamp(step, 0, 13)] / 100.0;
}

CDrawObj::CDrawObj() = default;

CDrawObj::CDrawObj(const CRect& position)
{
    m_Position = position;
    m_LogPen.LineColor = GetRandomColor();
}

CDrawObj::~CDrawObj() = default;

void CDrawObj::GetPosition(CRect& rect) const
{
    rect = m_Position;
}

void CDrawObj::GetNormalizedRect(CRect& rect) const
{
    rect = m_Position.Normalized();
}

bool CDrawObj::IsInclusiveRect() const
{
    return false;
}

// Stores the rectangle without limits and without marking the layer modified, unlike MoveTo.
void CDrawObj::SetPosition(const CRect& rect)
{
    m_Position = rect;
    InvalidateRegion();
}

void CDrawObj::DeleteVertex(int, CZonePicture*) {}

int CDrawObj::GetHandleCount(bool) const
{
    return 8;
}

namespace
{
// The edges a box handle moves, and its cursor.
struct tBoxHandleTraits
{
    BoxHandle handle;
    bool left, top, right, bottom;
    ZoneCursor cursor;
};

// The rows must stand in the order of the handle numbers, which start at 1, because
// BoxHandleTraits uses the number less one as the index.
constexpr tBoxHandleTraits kBoxHandles[] = {
    {BoxHandle::TopLeft, true, true, false, false, ZoneCursor::SizeNWSE},
    {BoxHandle::Top, false, true, false, false, ZoneCursor::SizeNS},
    {BoxHandle::TopRight, false, true, true, false, ZoneCursor::SizeNESW},
    {BoxHandle::Right, false, false, true, false, ZoneCursor::SizeWE},
    {BoxHandle::BottomRight, false, false, true, true, ZoneCursor::SizeNWSE},
    {BoxHandle::Bottom, false, false, false, true, ZoneCursor::SizeNS},
    {BoxHandle::BottomLeft, true, false, false, true, ZoneCursor::SizeNESW},
    {BoxHandle::Left, true, false, false, false, ZoneCursor::SizeWE},
};

constexpr bool InHandleOrder()
{
    for (std::size_t i = 0; i < std::size(kBoxHandles); ++i)
        if (HandleNumber(kBoxHandles[i].handle) != static_cast<int>(i) + 1)
            return false;
    return true;
}
// Stops the build if a row is moved, or if Left is no longer the last row, which the range check
// in BoxHandleTraits depends on.
static_assert(InHandleOrder() && kBoxHandles[std::size(kBoxHandles) - 1].handle == BoxHandle::Left);

// Any other number acts as the top-left corner.
const tBoxHandleTraits& BoxHandleTraits(int handle)
{
    const bool box = handle >= HandleNumber(BoxHandle::TopLeft) && handle <= HandleNumber(BoxHandle::Left);
    return kBoxHandles[box ? handle - 1 : 0];
}
} // namespace

CPoint CDrawObj::GetHandle(int handle, bool) const
{
    const CRect& r = m_Position;
    const tBoxHandleTraits& t = BoxHandleTraits(handle);
    // An axis on which the handle moves no edge gets the middle: left 10 and right 21 give 15.
    // Taking half the width, not half the sum, keeps the calculation in range for large
    // coordinates.
    const int x = t.left ? r.left : t.right ? r.right : r.left + (r.right - r.left) / 2;
    const int y = t.top ? r.top : t.bottom ? r.bottom : r.top + (r.bottom - r.top) / 2;
    return {x, y};
}

ZoneCursor CDrawObj::GetHandleCursor(int handle, unsigned, bool) const
{
    return BoxHandleTraits(handle).cursor;
}

// A zone outside a layer has nobody to tell, so changes to a loose copy go unrecorded.
void CDrawObj::SetModified()
{
    if (m_pOwner)
        m_pOwner->SetModified();
}

// The quiet form changes the look without marking the layer. The region stays valid in these
// setters, as colour and style do not alter the shape.
void CDrawObj::SetLineColor(COLORREF colour, bool quiet)
{
    m_LogPen.LineColor = colour;
    if (!quiet)
        SetModified();
}

void CDrawObj::SetFillColor(COLORREF colour, bool quiet)
{
    m_LogBrush.BkgColor = colour;
    if (!quiet)
        SetModified();
}

void CDrawObj::SetFillStyle(unsigned style, bool quiet)
{
    m_LogBrush.BkgStyle = style;
    if (!quiet)
        SetModified();
}

void CDrawObj::SetHatchStyle(std::uintptr_t hatch, bool quiet)
{
    m_LogBrush.BkgHatch = hatch;
    if (!quiet)
        SetModified();
}

void CDrawObj::DrawOnImage(cv::Mat&) const {}

void CDrawObj::Draw(platform::Canvas&, const CTestRecord*) {}

void CDrawObj::DrawMask(cv::Mat&, double, CPoint, bool) const {}

void CDrawObj::DrawSample(platform::Canvas& canvas, const CRect& rect)
{
    SelectZoneBrush(canvas, *this);
    if (m_bPen)
        canvas.SetPen(m_LogPen.LineColor, 2, static_cast<int>(m_LogPen.LineStyle));
    else
        canvas.SetPen(0, 1, platform::PS_NULL);
    canvas.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom);
}

void CDrawObj::DrawTracker(platform::Canvas& canvas, int state, double zoom)
{
    if (state < 1 || state > 3)
        return;
    // State 3 asks for the handles of the zone treated as a rectangle; states 1 and 2 take its own
    // handles.
    const bool asRectangle = state == 3;
    const int s = GetHandleHalfSize(zoom);
    const int count = GetHandleCount(asRectangle);
    for (int n = 1; n <= count; ++n)
    {
        const CPoint p = GetHandle(n, asRectangle);
        // Set again for each handle, because the white pen of the previous one would otherwise
        // outline the black square.
        canvas.SetPen(0, 1, platform::PS_NULL);
        canvas.SetSolidBrush(RGB(0, 0, 0));
        canvas.DrawRectangle(p.x - s, p.y - s, p.x + s + 1, p.y + s + 1);
        canvas.SetPen(RGB(255, 255, 255), 1, platform::PS_SOLID);
        // The first corner is repeated at the end to close the outline.
        canvas.DrawPolyline({{double(p.x - s), double(p.y - s)},
                             {double(p.x + s + 1), double(p.y - s)},
                             {double(p.x + s + 1), double(p.y + s + 1)},
                             {double(p.x - s), double(p.y + s + 1)},
                             {double(p.x - s), double(p.y - s)}});
    }
}

void CDrawObj::GetPictureSize(const CZonePicture* picture, int& width, int& height)
{
    if (picture)
    {
        width = picture->GetImageWidth();
        height = picture->GetImageHeight();
    }
    else
    {
        // Without a picture there is no upper limit, so MoveHandleTo holds edges back only at 0
        // and at the opposite edge.
        width = INT_MAX;
        height = INT_MAX;
    }
}

namespace
{

// Shifts [a, b] (a <= b) into [0, limit] without changing its length, low end first.
void KeepAxisInside(int& low, int& high, int limit)
{
    // With a limit of 100, -5 to 15 becomes 0 to 20, and 90 to 110 becomes 80 to 100. A span
    // longer than the limit ends at the limit and starts below 0.
    if (low < 0)
    {
        high -= low;
        low = 0;
    }
    if (high > limit)
    {
        low -= high - limit;
        high = limit;
    }
}

} // namespace

void CDrawObj::MoveTo(const CRect& rect, CZonePicture* picture)
{
    // An unchanged rectangle returns at once, so a click without a drag does not mark the layer
    // modified.
    if (rect == m_Position)
        return;
    if (!picture)
    {
        m_Position = rect;
    }
    else if (picture->GetMode() != 3)
    {
        picture->Repaint();
        m_Position = rect;
        const int w = picture->GetImageWidth(), h = picture->GetImageHeight();
        // A rectangle may be flipped while it is dragged. The smaller edge is passed first, as
        // KeepAxisInside expects, and the flip itself is kept.
        if (m_Position.left <= m_Position.right)
            KeepAxisInside(m_Position.left, m_Position.right, w);
        else
            KeepAxisInside(m_Position.right, m_Position.left, w);
        if (m_Position.top <= m_Position.bottom)
            KeepAxisInside(m_Position.top, m_Position.bottom, h);
        else
            KeepAxisInside(m_Position.bottom, m_Position.top, h);
        picture->Repaint();
    }
    else
    {
        // In this mode a rectangle that does not fit is refused whole and the old one stays,
        // whereas the other modes shift it back into the picture.
        if (!FitsInImage(rect.Normalized(), picture->GetAdjustAngle(), picture->GetImageWidth(),
                         picture->GetImageHeight()))
            return;
        picture->Repaint();
        m_Position = rect;
    }
    InvalidateRegion();
    SetModified();
}

// For a selected zone the result is the number of the handle under the point, or 0 for none. For
// an unselected zone it is 1 when the point is in the rectangle and 0 otherwise.
int CDrawObj::HitTest(CPoint point, CZonePicture* picture, bool selected)
{
    if (!selected)
    {
        const CRect& r = m_Position;
        return r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom ? 1 : 0;
    }
    const bool asRectangle = picture && picture->GetMode() == 3;
    const int s = GetHandleHalfSize(picture ? picture->GetZoomFactor() : 1.0);
    const int count = GetHandleCount(asRectangle);
    for (int n = 1; n <= count; ++n)
    {
        const CPoint h = GetHandle(n, asRectangle);
        // With a half size of 3 a handle reacts over 7 by 7 pixels. Where handles overlap in a
        // small zone, the lowest number wins.
        if (std::abs(point.x - h.x) <= s && std::abs(point.y - h.y) <= s)
            return n;
    }
    return 0;
}

bool CDrawObj::Intersects(const CRect& rect)
{
    CRect r = m_Position.Normalized();
    // A straight line has no width or height, and its intersection would be empty. One at x 5 is
    // widened to 4 to 6 so that it can be met.
    if (r.IsRectEmpty())
        r.InflateRect(1, 1);
    return !CRect::Intersection(r, rect.Normalized()).IsRectEmpty();
}

bool CDrawObj::ContainsPoint(int, int, const CAdjustArena*)
{
    return false;
}

// Returns 0 for inside, 1 for outside and 2 when nothing can be decided, which includes an unknown
// entry point. Centre and head test one point; the area share compares the contour's part inside
// the zone with two percentages.
int CDrawObj::LocateAnimal(int centreX, int centreY, int headX, int headY,
                           const std::vector<cv::Point>& contour, const CAdjustArena* adjust,
                           const CTestRecord*)
{
    const auto entry = ZoneEntryPointOf(m_DetectInZone);
    if (!entry)
        return 2;
    switch (*entry)
    {
    case ZoneEntryPoint::Centre:
        return ContainsPoint(centreX, centreY, adjust) ? 0 : 1;
    case ZoneEntryPoint::Head:
        // A negative coordinate means there is no head position to test, which is not the same as
        // being outside.
        if (headX < 0 || headY < 0)
            return 2;
        return ContainsPoint(headX, headY, adjust) ? 0 : 1;
    case ZoneEntryPoint::AreaShare:
        break;
    }

    CRect z;
    GetPosition(z);
    // The position may be flipped, and the box comparison below needs its left and top to be the
    // smaller values.
    z.NormalizeRect();
    if (contour.empty())
        return 1;
    // Only the percentage test needs its own copy of the contour, to turn and shift it.
    std::vector<cv::Point> points = contour;
    int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    for (auto& p : points)
    {
        // The contour is turned into the frame of the unturned zone, so the zone can be compared
        // and drawn without rotation.
        if (adjust)
            adjust->UnrotatePoint(p.x, p.y);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Boxes that lie apart cannot overlap, which saves building a mask.
    if (maxX < z.left || minX > z.right || maxY < z.top || minY > z.bottom)
        return 1;

    // The mask leaves out the contour's last row and column, as the stored results were computed.
    int total = 0, inside = 0;
    // A contour without width or height would give an empty matrix. Both counts then stay 0, both
    // comparisons below fail, and the result is 2.
    if (maxX > minX && maxY > minY)
    {
        cv::Mat mask = cv::Mat::zeros(maxY - minY, maxX - minX, CV_8UC1);
        for (auto& p : points)
            p -= cv::Point(minX, minY);
        cv::drawContours(mask, std::vector<std::vector<cv::Point>>{std::move(points)}, 0, cv::Scalar(255),
                         cv::FILLED, cv::LINE_8);
        total = cv::countNonZero(mask);
        // The shape is painted with zeros over the animal, so the pixels lost are those inside the
        // zone. A kind of zone that cannot draw itself counts as outside.
        if (!DrawPresenceShape(mask, minX, minY))
            return 1;
        inside = total - cv::countNonZero(mask);
    }
    const float in100 = static_cast<float>(inside) * 100.0f;
    // With entry 60, exit 40 and 200 pixels in all, 130 inside give 13000 against 12000 and count
    // as inside. 70 give 7000 against 8000 and count as outside, while 100 lie between the two and
    // give 2. Multiplying instead of dividing needs no special case for a total of 0.
    if (in100 > static_cast<float>(m_PercentEntry) * static_cast<float>(total))
        return 0;
    if (static_cast<float>(m_PercentExit) * static_cast<float>(total) > in100)
        return 1;
    return 2;
}

bool CDrawObj::DrawPresenceShape(cv::Mat&, int, int) const
{
    return false;
}

void CDrawObj::MoveHandleTo(int handle, CPoint point, CZonePicture* picture)
{
    int w = 0, h = 0;
    GetPictureSize(picture, w, h);
    CRect r = m_Position;
    const tBoxHandleTraits& t = BoxHandleTraits(handle);
    // A dragged edge stops one pixel short of the opposite one: with right at 50, a left edge
    // pulled to 70 ends at 49. A handle therefore cannot flip the rectangle or close it.
    if (t.left)
        r.left = std::max(std::min(point.x, r.right - 1), 0);
    if (t.top)
        r.top = std::max(std::min(point.y, r.bottom - 1), 0);
    if (t.right)
        r.right = std::min(std::max(point.x, r.left + 1), w);
    if (t.bottom)
        r.bottom = std::min(std::max(point.y, r.top + 1), h);
    MoveTo(r, picture);
}

std::unique_ptr<CDrawObj> CDrawObj::Clone() const
{
    return FinishClone(std::make_unique<CDrawObj>(m_Position));
}

// Completes a copy made by a derived Clone with the base data. The owner is cleared after
// CopyBaseFrom, which has just copied it, so the copy belongs to no layer.
std::unique_ptr<CDrawObj> CDrawObj::FinishClone(std::unique_ptr<CDrawObj> copy) const
{
    copy->CopyBaseFrom(*this);
    copy->m_pOwner = nullptr;
    return copy;
}

void CDrawObj::CopyBaseFrom(const CDrawObj& other)
{
    // The two base parts are assigned whole, so fields added to them are copied and compared
    // without more work. A field declared outside them has to be added here by hand.
    tZoneMeaning::operator=(other);
    tZoneLook::operator=(other);
    m_pOwner = other.m_pOwner;
    m_bShow = other.m_bShow;
    m_bShow2 = other.m_bShow2;
    // The region is not copied; it has to be rebuilt from the new data before use.
    InvalidateRegion();
}

void CDrawObj::CopyFrom(const CDrawObj& other)
{
    CopyBaseFrom(other);
}

bool CDrawObj::UsesHeadPosition() const
{
    return ZoneEntryPointOf(m_DetectInZone) == ZoneEntryPoint::Head;
}

// This and the following methods refuse by default; a shape that can be turned or mirrored
// overrides them. The output flags are still set, so callers can read them after a refusal.
bool CDrawObj::CanRotate(int, bool& becomesPolygon, bool) const
{
    becomesPolygon = false;
    return false;
}

bool CDrawObj::IsRotatable(bool& quarterTurnsOnly) const
{
    quarterTurnsOnly = false;
    return false;
}

bool CDrawObj::IsMirrorable() const
{
    return false;
}

bool CDrawObj::Rotate(int)
{
    return false;
}

bool CDrawObj::Mirror(bool)
{
    return false;
}

bool CDrawObj::HasInside() const
{
    return false;
}

bool CDrawObj::IsPolygon() const
{
    return false;
}

bool CDrawObj::IsCombined() const
{
    return false;
}

bool CDrawObj::IsChoiceZone() const
{
    return false;
}

ZoneKind CDrawObj::GetTypeRect() const
{
    return ZoneKindFromStored(-1);
}

wxString CDrawObj::GetPointsText() const
{
    return {};
}

void CDrawObj::SetTypeRect(ZoneKind) {}

void CDrawObj::SetFromPointsText(const wxString&, int, int) {}

void CDrawObj::AdjustGeometry(const CDrawObj*, const CRect&, double, double) {}

bool CDrawObj::IsDifferentBase(bool& affectsAnalysis, const CDrawObj& o) const
{
    // The part with meaning for the analysis is compared first, and the look only when that part
    // is equal. The result is true for either difference, while the flag tells which kind it was.
    affectsAnalysis = !(static_cast<const tZoneMeaning&>(*this) == static_cast<const tZoneMeaning&>(o));
    return affectsAnalysis || !(static_cast<const tZoneLook&>(*this) == static_cast<const tZoneLook&>(o));
}

bool CDrawObj::IsDifferent(bool& affectsAnalysis, const CDrawObj& other) const
{
    return IsDifferentBase(affectsAnalysis, other);
}

bool CDrawObj::FitsInImage(const CRect&, double, int, int) const
{
    return true;
}

CPoint CDrawObj::GetCenter() const
{
    // Whole numbers: 10 and 15 give 12.
    return {(m_Position.left + m_Position.right) / 2, (m_Position.top + m_Position.bottom) / 2};
}

CRect CDrawObj::GetRotatedBounds(double angle, CPoint centre) const
{
    return RotateRectBounds(m_Position, angle, centre);
}

CRect CDrawObj::GetRotatedBoundsAtCenter(double angle) const
{
    return GetRotatedBounds(angle, GetCenter());
}

int CDrawObj::GetArea() const
{
    return 0;
}

// zeroInside names the side that counts as 0: 1 the inside, 0 the outside. From the other side it
// is the distance to the outline, which derived shapes supply through GetOutlineDistance.
double CDrawObj::GetDistance(CPoint point, const CAdjustArena* adjust, const CTestRecord*, int zeroInside)
{
    if ((ContainsPoint(point.x, point.y, adjust) ? 1 : 0) == zeroInside)
        return 0.0;
    // Turned only after ContainsPoint, which takes the adjustment itself and needs the original
    // point. The point is passed by value, so the caller's copy does not change.
    if (adjust)
        adjust->UnrotatePoint(point.x, point.y);
    return std::max(0.0, GetOutlineDistance(point));
}

double CDrawObj::GetOutlineDistance(CPoint) const
{
    return 0.0;
}

bool CDrawObj::IsHiddenAcross(CPoint p1, CPoint p2, const CAdjustArena* adjust, const CTestRecord* test,
                              double mmPerPixel)
{
    if (!m_bHidden)
        return false;
    // Unit 0 is centimetres and is converted to millimetres: a distance of 5 becomes 50. At 0.5 mm
    // per pixel both points must then be in the zone or within 100 pixels of it.
    const double d = m_HiddenUnit == 0 ? m_HiddenDistance * 10.0 : m_HiddenDistance;
    return d >= GetDistance(p1, adjust, test, 1) * mmPerPixel &&
           d >= GetDistance(p2, adjust, test, 1) * mmPerPixel;
}

void CDrawObj::FillArea(platform::Canvas& canvas, COLORREF colour, bool outside, const CRect&,
                        const CTestRecord*)
{
    // m_Region must be current before it is filled or taken out of the arena. The base
    // RebuildRegion does nothing, so shapes with an inside have to override it.
    RebuildRegion();
    platform::PixelRegion area = m_Region;
    if (outside)
    {
        const CRect a = GetArenaRect();
        area = platform::PixelRegion::FromRect({a.left, a.top, a.right, a.bottom}).Subtract(m_Region);
    }
    canvas.SetPen(0, 1, platform::PS_NULL);
    canvas.SetSolidBrush(colour);
    FillZoneRegion(canvas, area);
}

void CDrawObj::RebuildRegion() {}

void CDrawObj::BuildMarginRegion(int) {}

bool CDrawObj::MarginOverlaps(const platform::PixelRegion& region) const
{
    // A zone whose margin has not been built overlaps nothing.
    if (!m_MarginRegion)
        return false;
    return !m_MarginRegion->Intersect(region).IsEmpty();
}

// The arena answers for itself, other zones through their layer. A layer without an arena gives
// its whole picture, and a zone without a layer gives an empty rectangle.
CRect CDrawObj::GetArenaRect() const
{
    if (m_bArena)
        return m_Position.Normalized();
    if (!m_pOwner)
        return {};
    if (const CDrawObj* arena = m_pOwner->FindArenaObject())
        return arena->m_Position.Normalized();
    return {0, 0, m_pOwner->GetWidth(), m_pOwner->GetHeight()};
}

wxString CDrawObj::GetDisplayName() const
{
    if (m_bRuler)
        return LangString(IDS_RULER_LINE);
    return m_Name;
}

void CDrawObj::SetId(int id)
{
    // Combined zones find their members by this id, so a change cuts them off until their lists
    // name the new one.
    m_Id = id;
}

int CDrawObj::GetId() const
{
    return m_Id;
}

void CDrawObj::SetName(const wxString& name)
{
    m_Name = name;
}

int CDrawObj::GetBkgOutside() const
{
    return m_BkgOutside;
}

void CDrawObj::SetBkgOutside(int value)
{
    m_BkgOutside = value;
}

bool CDrawObj::IsArena() const
{
    return m_bArena != 0;
}

void CDrawObj::SetArena(bool arena)
{
    m_bArena = arena ? 1 : 0;
}

bool CDrawObj::IsRuler() const
{
    return m_bRuler != 0;
}

void CDrawObj::SetRuler(bool ruler)
{
    m_bRuler = ruler ? 1 : 0;
}

bool CDrawObj::IsMovable() const
{
    // Arena and ruler stay fixed whatever the stored flag says; the flag itself is kept.
    if (m_bArena || m_bRuler)
        return false;
    return m_bMovable != 0;
}

bool CDrawObj::HoldsMovable() const
{
    return IsMovable();
}

bool CDrawObj::UsesZone(const CLstZones*, int zoneId) const
{
    return m_Id == zoneId;
}

void CDrawObj::SetMovable(bool movable)
{
    m_bMovable = movable ? 1 : 0;
}

bool CDrawObj::IsArenaOrRuler() const
{
    return m_bArena || m_bRuler;
}

void CDrawObj::Scale(double, double, int, int) {}

wxString CDrawObj::GetKeyText() const
{
    return {};
}

bool CDrawObj::Inflate(bool, int)
{
    return false;
}

bool CDrawObj::CanInflate(bool, int) const
{
    return false;
}

wxString CDrawObj::GetHiddenZoneText() const
{
    // A hidden zone at 5 cm is written as "0|1|5|0".
    return wxString::Format("%d|%d|%d|%d", 0, m_bHidden ? 1 : 0, m_HiddenDistance, m_HiddenUnit);
}

// Reads the text of GetHiddenZoneText, whose first number is dropped. Blank text leaves the
// current settings alone, while text that is too short or names an unknown unit resets them to not
// hidden, 5 cm.
void CDrawObj::SetHiddenZoneText(const wxString& text)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    if (trimmed.empty())
        return;
    CStringTokenizer tok(trimmed, "|");
    bool end = false;
    // The values go to locals first, so broken text never leaves a mix of old and new settings.
    tok.NextInt(end);
    const bool hidden = tok.NextBool(end);
    const int distance = tok.NextInt(end);
    const int unit = tok.NextInt(end);
    if (end || (unit != 0 && unit != 1))
    {
        m_bHidden = false;
        m_HiddenDistance = 5;
        m_HiddenUnit = 0;
        return;
    }
    m_bHidden = hidden;
    m_HiddenDistance = distance;
    m_HiddenUnit = unit;
}

bool IsValidZoneName(const wxString& name)
{
    // These two characters separate fields in the stored zone texts, so a name must not contain
    // them. An empty name passes.
    return name.find_first_of("|;") == wxString::npos;
}

wxString MakeValidZoneName(const wxString& name)
{
    // Each separator becomes an underscore, "a|b;c" giving "a_b_c", so the result passes
    // IsValidZoneName. Two different names can become equal this way.
    wxString result = name;
    result.Replace("|", "_");
    result.Replace(";", "_");
    return result;
}
