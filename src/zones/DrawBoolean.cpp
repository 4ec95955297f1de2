/*
 * Computes a zone from other zones of the same layer, which it looks up by id whenever it needs
 * them instead of holding pointers. ComputeRegion joins or intersects the members' pixel regions,
 * and RebuildRegion stores the result with its bounding box for drawing, presence tests and
 * distances. A choice zone has no region of its own: drawing, locating, filling and measuring go
 * to the zone that ResolveChoiceZone finds for the test. Loops among members are caught in two
 * ways, by MembersReach following the ids and by the busy flag that stops a call coming back to a
 * zone already at work.
 */
#include "zones/DrawBoolean.h"

#include "core/StringTokenizer.h"
#include "zones/AdjustArena.h"
#include "zones/DrawPoly.h"
#include "zones/LstZones.h"
#include "zones/ZoneCanvas.h"

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <climits>
#include <cmath>

namespace
{

// Atomic because analysis threads read the pointer while the owner may install another source.
std::atomic<const CChoiceZoneSource*> g_ChoiceSource{nullptr};

// The zone a member id names, whatever its sign; none for ids that cannot name a zone.
CDrawObj* FindMember(const CLstZones& layer, int id)
{
    // std::abs(INT_MIN) does not fit an int, so that value is turned away before the sign is
    // dropped.
    if (id == INT_MIN || id == 0)
        return nullptr;
    return layer.FindObjectById(std::abs(id));
}

// Whether the members, followed through the combined zones among them, reach the zone with this id.
bool MembersReach(const CLstZones& layer, const std::vector<int>& members, int targetId)
{
    // Members can name only positive ids, so a zone without one cannot be reached.
    if (targetId <= 0)
        return false;
    // Zones still to be opened, and zones already queued once. The second list makes the walk end
    // when other combined zones form a loop that does not include the target.
    std::vector<const CDrawBoolean*> pending, seen;
    auto visit = [&](const std::vector<int>& ids)
    {
        for (const int id : ids)
        {
            const CDrawObj* zone = FindMember(layer, id);
            if (!zone)
                continue;
            // The id is compared before the zone is opened, so plain zones count as well as
            // combined ones.
            if (zone->GetId() == targetId)
                return true;
            const auto* combined = dynamic_cast<const CDrawBoolean*>(zone);
            if (combined && std::find(seen.begin(), seen.end(), combined) == seen.end())
            {
                seen.push_back(combined);
                pending.push_back(combined);
            }
        }
        return false;
    };
    if (visit(members))
        return true;
    while (!pending.empty())
    {
        const CDrawBoolean* next = pending.back();
        pending.pop_back();
        if (visit(next->m_Members))
            return true;
    }
    return false;
}

// Marks a zone busy for the length of one operation; Entered() is false when it already was.
class CBusyScope
{
public:
    // m_entered takes the old state of the flag before the body sets it, so a nested scope on the
    // same zone sees false.
    explicit CBusyScope(bool& flag) : m_flag(flag), m_entered(!flag) { m_flag = true; }
    ~CBusyScope()
    {
        // Only the scope that set the flag clears it; a nested one would otherwise release the
        // zone while the outer operation still runs.
        if (m_entered)
            m_flag = false;
    }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};

// From a point to the nearest pixel of a rectangle of pixels.
double DistanceToPixels(const platform::PixelRect& r, CPoint p)
{
    // The right and bottom of a pixel rectangle lie one past its last pixel: left 10 and right 13
    // hold pixels 10 to 12, so the edge is measured at 12. A point inside gets its distance to the
    // border, not 0.
    const int right = r.right - 1, bottom = r.bottom - 1;
    return std::min({DistancePointToSegment(r.left, r.top, right, r.top, p.x, p.y),
                     DistancePointToSegment(right, r.top, right, bottom, p.x, p.y),
                     DistancePointToSegment(r.left, bottom, right, bottom, p.x, p.y),
                     DistancePointToSegment(r.left, r.top, r.left, bottom, p.x, p.y)});
}

// Smallest distance from the point to the region's pixels; 0 for an empty region.
double DistanceToRegion(const platform::PixelRegion& region, CPoint p)
{
    const auto rects = region.Rects();
    if (rects.empty())
        return 0.0;
    double best = INFINITY;
    for (const auto& r : rects)
        best = std::min(best, DistanceToPixels(r, p));
    return best;
}

CRect ToRect(const platform::PixelRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

const CChoiceZoneSource* SetChoiceZoneSource(const CChoiceZoneSource* source)
{
    // The old pointer is returned so that the caller can put it back. The exchange does not wait
    // for a thread that has already loaded the old source, so that source must stay alive until
    // such calls are done.
    return g_ChoiceSource.exchange(source);
}

std::unique_ptr<CDrawBoolean> CDrawBoolean::CreateObject()
{
    return std::unique_ptr<CDrawBoolean>(new CDrawBoolean(CRect{}));
}

CDrawBoolean::CDrawBoolean(const CRect& position) : CDrawObj(position)
{
    m_bPen = 0;
    m_LogBrush.BkgStyle = kBrushHatched;
    m_LogBrush.BkgColor = GetRandomColor();
    m_LogBrush.BkgHatch = 3; // backward diagonal
}

// Null covers each way a choice can stay open: no layer, no test, no source, no choice made, or an
// id the layer does not know. The result can be a choice zone itself or lead back here, which is
// why callers hold a CBusyScope while they use it.
CDrawObj* CDrawBoolean::ResolveChoiceZone(const CTestRecord* test) const
{
    if (m_nOperation != kChoice)
        return const_cast<CDrawBoolean*>(this);
    if (!m_pOwner || !test)
        return nullptr;
    const CChoiceZoneSource* source = g_ChoiceSource.load();
    if (!source)
        return nullptr;
    const std::optional<int> zoneId = source->FindChosenZoneId(*test, m_Id);
    if (!zoneId)
        return nullptr;
    return m_pOwner->FindObjectById(*zoneId);
}

bool CDrawBoolean::SetMembers(const std::vector<int>& members, int operation)
{
    // Catches a direct reference to itself even when no layer is set yet; the walk below needs the
    // layer to follow other combined zones. Both checks come before any change, so a refusal
    // leaves the old members in place.
    for (const int id : members)
        if (m_Id > 0 && id != INT_MIN && std::abs(id) == m_Id)
            return false;
    if (m_pOwner && MembersReach(*m_pOwner, members, m_Id))
        return false;
    m_Members = members;
    // An unknown operation is stored as a union: 7 becomes 0.
    m_nOperation = operation == kIntersection || operation == kChoice ? operation : kUnion;
    InvalidateRegion();
    SetModified();
    return true;
}

void CDrawBoolean::FollowMemberIds(const std::map<int, int>& moved)
{
    // A negative member is the outside of a positive id; only member 0 names a moved zone.
    const auto it = moved.find(0);
    if (it == moved.end())
        return;
    for (int& member : m_Members)
    {
        if (member == 0)
            member = it->second;
    }
    InvalidateRegion();
}

bool CDrawBoolean::ContainsItself() const
{
    return m_pOwner && MembersReach(*m_pOwner, m_Members, m_Id);
}

platform::PixelRect CDrawBoolean::ArenaPixels() const
{
    if (!m_pOwner)
        return {};
    // A combined zone that is itself the arena uses its own last bounds here. Computing them
    // afresh would call ComputeRegion from within ComputeRegion.
    const CDrawObj* arena = m_bArena ? this : m_pOwner->FindArenaObject();
    if (!arena)
        return {0, 0, m_pOwner->GetWidth(), m_pOwner->GetHeight()};
    // The arena's own pixels: a rectangle arena includes its right and bottom edges. A combined arena
    // gives the bounds it last had, so asking never runs back through the members.
    CRect r = arena->m_Position.Normalized();
    if (!arena->IsCombined())
        arena->GetNormalizedRect(r);
    return {r.left, r.top, r.right, r.bottom};
}

platform::PixelRegion CDrawBoolean::ComputeRegion() const
{
    // The loop check must come before the members are rebuilt, because their RebuildRegion can
    // recurse into this method. Each combined member makes the same check, so a loop further down
    // ends there with an empty region.
    if (IsChoiceZone() || !m_pOwner || ContainsItself())
        return {};
    platform::PixelRegion region;
    bool first = true;
    for (const int id : m_Members)
    {
        CDrawObj* member = FindMember(*m_pOwner, id);
        // A member whose zone is gone is skipped, so it does not empty an intersection.
        if (!member)
            continue;
        member->RebuildRegion();
        // Member 4 gives the pixels of zone 4, and member -4 gives the arena rectangle without
        // them.
        const platform::PixelRegion part =
            id > 0 ? member->m_Region
                   : platform::PixelRegion::FromRect(ArenaPixels()).Subtract(member->m_Region);
        // The first part found is taken as it is. An intersection that started from the empty
        // region would stay empty whatever followed.
        if (first)
            region = part;
        else
            region = m_nOperation == kIntersection ? region.Intersect(part) : region.Union(part);
        first = false;
    }
    return region;
}

void CDrawBoolean::RebuildRegion()
{
    // Computed on each call without asking m_bRegionValid, since members can move without this
    // zone being told. m_Position follows the bounding box, and ArenaPixels relies on it when this
    // zone is the arena.
    m_Region = ComputeRegion();
    m_bRegionValid = true;
    m_Position = ToRect(m_Region.BoundingBox());
}

void CDrawBoolean::GetPosition(CRect& rect) const
{
    // Works from the members as they are now and leaves this zone's stored region and position
    // alone, although the members' own regions are rebuilt on the way.
    rect = ToRect(ComputeRegion().BoundingBox());
}

void CDrawBoolean::GetNormalizedRect(CRect& rect) const
{
    GetPosition(rect);
}

void CDrawBoolean::Draw(platform::Canvas& canvas, const CTestRecord* test)
{
    if (IsChoiceZone())
    {
        // The chosen zone may lead back to this one; the second entry then draws nothing instead
        // of recursing without end.
        CBusyScope busy(m_bBusy);
        if (!busy.Entered() || !test)
            return;
        if (CDrawObj* member = ResolveChoiceZone(test))
            member->Draw(canvas, test);
        return;
    }
    SelectZoneBrush(canvas, *this);
    canvas.SetPen(0, 1, platform::PS_NULL);
    // Rebuilt before each fill so that the drawing follows members moved since the last one. An
    // arena shades what lies outside it, another zone its inside.
    RebuildRegion();
    if (m_bArena)
        FillOutsideRegion(canvas, m_Region);
    else
        FillZoneRegion(canvas, m_Region);
}

void CDrawBoolean::DrawSample(platform::Canvas& canvas, const CRect& rect)
{
    SelectZoneBrush(canvas, *this);
    canvas.SetPen(0, 1, platform::PS_NULL);
    canvas.DrawRectangle(rect.left, rect.top, rect.right, rect.bottom);
}

bool CDrawBoolean::ContainsPoint(int x, int y, const CAdjustArena* adjust)
{
    return ContainsPointInRegion(*this, x, y, adjust);
}

// Returns 0 for inside, 1 for outside and 2 for no decision, like the base method. A choice zone
// hands the question to the chosen zone, which applies its own entry point and percentages; an
// unresolved choice gives 2.
int CDrawBoolean::LocateAnimal(int centreX, int centreY, int headX, int headY,
                               const std::vector<cv::Point>& contour, const CAdjustArena* adjust,
                               const CTestRecord* test)
{
    if (!m_pOwner)
        return 2;
    if (IsChoiceZone())
    {
        CBusyScope busy(m_bBusy);
        if (!busy.Entered())
            return 2;
        CDrawObj* member = ResolveChoiceZone(test);
        return member ? member->LocateAnimal(centreX, centreY, headX, headY, contour, adjust, test) : 2;
    }
    if (m_Members.empty())
        return 2;
    const auto entry = ZoneEntryPointOf(m_DetectInZone);
    if (!entry)
        return 2;
    switch (*entry)
    {
    case ZoneEntryPoint::Centre:
    case ZoneEntryPoint::Head:
        return CDrawObj::LocateAnimal(centreX, centreY, headX, headY, contour, adjust, test);
    case ZoneEntryPoint::AreaShare:
        // Members may have moved since the region was built: the box and the mask must agree.
        RebuildRegion();
        // No pixels means no share of the animal can be inside, so the answer is outside without
        // building a mask.
        if (m_Region.IsEmpty())
            return 1;
        return CDrawObj::LocateAnimal(centreX, centreY, headX, headY, contour, adjust, test);
    }
    return 2;
}

// Erases the zone from the animal's mask, so the base method can count what is left as the part
// outside. It reads m_Region as it stands, so the region must be built before, as LocateAnimal
// does. With an offset of 100, a band from 110 to 120 clears mask columns 10 to 19.
bool CDrawBoolean::DrawPresenceShape(cv::Mat& mask, int offsetX, int offsetY) const
{
    const auto rects = m_Region.Rects();
    if (rects.empty())
        return false;
    for (const auto& r : rects)
        cv::rectangle(mask, cv::Rect(r.left - offsetX, r.top - offsetY, r.right - r.left, r.bottom - r.top),
                      cv::Scalar(0), cv::FILLED, cv::LINE_8);
    return true;
}

std::unique_ptr<CDrawObj> CDrawBoolean::Clone() const
{
    auto copy = std::make_unique<CDrawBoolean>(m_Position);
    copy->m_Members = m_Members;
    copy->m_nOperation = m_nOperation;
    // FinishClone clears the owner, so the owner can be set only after it. Members are not part of
    // the base copy and are handed over above.
    std::unique_ptr<CDrawObj> done = FinishClone(std::move(copy));
    done->m_bMovable = 0;
    // It finds its members through a layer: this one's until a layer takes it.
    done->m_pOwner = m_pOwner;
    return done;
}

void CDrawBoolean::CopyFrom(const CDrawObj& other)
{
    CopyBaseFrom(other);
    m_bMovable = 0;
    // Another kind of zone gives only its base data; the members here then stay as they were.
    if (const auto* combined = dynamic_cast<const CDrawBoolean*>(&other))
    {
        m_Members = combined->m_Members;
        m_nOperation = combined->m_nOperation;
    }
}

bool CDrawBoolean::HasInside() const
{
    return true;
}

bool CDrawBoolean::IsCombined() const
{
    return true;
}

bool CDrawBoolean::IsChoiceZone() const
{
    return m_nOperation == kChoice;
}

ZoneKind CDrawBoolean::GetTypeRect() const
{
    return ZoneKind::Combined;
}

wxString CDrawBoolean::GetPointsText() const
{
    // A union of zone 3 and the outside of zone 5 is written as "0;0;2;3;-5;": a leading 0, the
    // operation, the count, then the ids.
    wxString text = wxString::Format("%d;%d;%d;", 0, m_nOperation, static_cast<int>(m_Members.size()));
    for (const int id : m_Members)
        text << wxString::Format("%d;", id);
    return text;
}

// Reads the form that GetPointsText writes; the leading number is read and dropped. The members
// are cleared first, so text that ends early leaves a zone without members, never a partial list.
// Loops are not refused here, so ContainsItself has to catch them at use. Width and height are
// ignored because the members bring their own geometry.
void CDrawBoolean::SetFromPointsText(const wxString& text, int, int)
{
    m_Members.clear();
    InvalidateRegion();
    CStringTokenizer tok(text, ";");
    bool end = false;
    tok.NextInt(end);
    const int operation = tok.NextInt(end);
    if (end)
        return;
    m_nOperation = operation == kIntersection || operation == kChoice ? operation : kUnion;
    const int count = tok.NextInt(end);
    // The ids are read as they come, so a damaged count costs nothing before the text runs out.
    std::vector<int> members;
    for (int i = 0; i < count && !end; ++i)
    {
        const int id = tok.NextInt(end);
        if (!end)
            members.push_back(id);
    }
    if (!end)
        m_Members = std::move(members);
}

bool CDrawBoolean::IsDifferent(bool& affectsAnalysis, const CDrawObj& other) const
{
    // Set before the comparisons so that each early return reports a difference that matters to
    // the analysis.
    affectsAnalysis = true;
    const auto* o = dynamic_cast<const CDrawBoolean*>(&other);
    if (!o || o->m_nOperation != m_nOperation || o->m_Members.size() != m_Members.size())
        return true;
    // The order of the ids is not compared, as it changes neither a union nor an intersection.
    for (const int id : m_Members)
        if (std::find(o->m_Members.begin(), o->m_Members.end(), id) == o->m_Members.end())
            return true;
    // Operation and members have passed, so a difference in brush, name, id or outside background
    // still returns true but leaves this flag false.
    affectsAnalysis = false;
    return m_bBrush != o->m_bBrush || m_LogBrush.BkgColor != o->m_LogBrush.BkgColor ||
           m_LogBrush.BkgHatch != o->m_LogBrush.BkgHatch || m_LogBrush.BkgStyle != o->m_LogBrush.BkgStyle ||
           m_Name != o->m_Name || m_Id != o->m_Id || m_BkgOutside != o->m_BkgOutside;
}

int CDrawBoolean::GetArea() const
{
    // The pixel count is capped in 64 bits first, so narrowing to int cannot overflow.
    return static_cast<int>(std::min<std::int64_t>(ComputeRegion().PixelCount(), INT_MAX));
}

// With zeroInside 1, points inside give 0 and points outside their distance to the zone; with 0 it
// is the reverse. An unresolved choice and a call that comes back to a busy zone give 0 as well.
double CDrawBoolean::GetDistance(CPoint point, const CAdjustArena* adjust, const CTestRecord* test,
                                 int zeroInside)
{
    CBusyScope busy(m_bBusy);
    if (!busy.Entered())
        return 0.0;
    if (IsChoiceZone())
    {
        CDrawObj* member = ResolveChoiceZone(test);
        return member ? member->GetDistance(point, adjust, test, zeroInside) : 0.0;
    }
    const bool inside = ContainsPoint(point.x, point.y, adjust);
    if ((inside ? 1 : 0) == zeroInside)
        return 0.0;
    // Only the copy is turned, for measuring against this zone's own region. Members get the
    // original point, since their GetDistance applies the adjustment itself and would otherwise
    // turn it twice.
    CPoint turned = point;
    if (adjust)
        adjust->UnrotatePoint(turned.x, turned.y);
    if (inside)
    {
        // From inside, to the outline's own pixels: those with a neighbour outside the region. The
        // region's rectangles are bands, whose inner edges are no outline.
        const platform::PixelRegion& r = m_Region;
        // A pixel stays in the core only if its four direct neighbours are in the region. A square
        // of 5 by 5 has a core of 3 by 3, which leaves 16 outline pixels.
        const platform::PixelRegion core = r.Intersect(r.Offset(1, 0))
                                               .Intersect(r.Offset(-1, 0))
                                               .Intersect(r.Offset(0, 1))
                                               .Intersect(r.Offset(0, -1));
        return DistanceToRegion(r.Subtract(core), turned);
    }
    if (!m_pOwner || ContainsItself())
        return 0.0;
    // The nearest point of a single member may lie outside the common part, so an intersection is
    // measured against its own region and not through its members.
    if (m_nOperation == kIntersection)
        return std::max(0.0, DistanceToRegion(m_Region, turned));
    double best = INFINITY;
    for (const int id : m_Members)
    {
        CDrawObj* member = FindMember(*m_pOwner, id);
        if (!member)
            continue;
        // The outside of a zone is reached across that zone's outline from inside it.
        const int memberZeroInside = id > 0 ? zeroInside : 1 - zeroInside;
        best = std::min(best, member->GetDistance(point, adjust, test, memberZeroInside));
    }
    // The value is still infinite when no member was found, and that is reported as 0.
    return std::isinf(best) ? 0.0 : std::max(0.0, best);
}

void CDrawBoolean::FillArea(platform::Canvas& canvas, COLORREF colour, bool outside, const CRect& rect,
                            const CTestRecord* test)
{
    if (!IsChoiceZone())
    {
        CDrawObj::FillArea(canvas, colour, outside, rect, test);
        return;
    }
    CBusyScope busy(m_bBusy);
    if (!busy.Entered() || !test)
        return;
    if (CDrawObj* member = ResolveChoiceZone(test))
        member->FillArea(canvas, colour, outside, rect, test);
}

bool CDrawBoolean::IsMovable() const
{
    // The place comes from the members, so the zone itself cannot be dragged; HoldsMovable tells
    // whether one of the zones behind it can.
    return false;
}

bool CDrawBoolean::HoldsMovable() const
{
    if (!m_pOwner)
        return false;
    CBusyScope busy(m_bBusy);
    if (!busy.Entered())
        return false;
    for (const int id : m_Members)
        if (const CDrawObj* member = FindMember(*m_pOwner, id); member && member->HoldsMovable())
            return true;
    return false;
}

bool CDrawBoolean::UsesZone(const CLstZones* layer, int zoneId) const
{
    if (!layer)
        return false;
    // A loop among the members comes back to a busy zone, which answers no, so the search ends.
    CBusyScope busy(m_bBusy);
    if (!busy.Entered())
        return false;
    for (const int id : m_Members)
    {
        const CDrawObj* member = FindMember(*layer, id);
        if (member && (member->GetId() == zoneId || member->UsesZone(layer, zoneId)))
            return true;
    }
    return false;
}

// Ignored, since IsMovable here does not read the flag.
void CDrawBoolean::SetMovable(bool) {}
