/*
 * Keeps the zones of one picture together with its size, source, ruler scale and secondary arenas,
 * and a history of earlier states. The layer owns its zones. New zones go through AddZoneObject,
 * which gives id, name and notice, while AppendZone takes a finished zone silently, as restoring a
 * state does. Ids link zones to stored selections, display flags and combined zones, so they
 * should be unique; m_MaxIdZone is the counter new ones come from. History items hold clones,
 * never the layer's own objects.
 */
#include "zones/LstZones.h"

#include "platform/VideoDevices.h"

#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/StringTokenizer.h"
#include "db/StoredPath.h"
#include "platform/AppMessage.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/DrawShape.h"

#include "LangIds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace
{

int BaseNameId(int shape)
{
    switch (shape)
    {
    case kShapeLine:
        return 219;
    case kShapeRectangle:
    case kShapeRoundRect:
        return 217;
    case kShapeEllipse:
        return 218;
    case kShapePolygon:
        return 220;
    case kShapeRuler:
        return 221;
    default:
        return 0;
    }
}

// Ids are wrapped in semicolons, as in ";3;;11;", so a search for ";1;" cannot match inside 11.
// They follow layer order, so the order of picking does not make two selections differ.
wxString SelectionText(const CLstZones& layer, const CZoneSelection* picture)
{
    wxString text;
    if (!picture)
        return text;
    for (const auto& zone : layer.GetZones())
    {
        if (picture->IsSelected(zone.get()))
            text << wxString::Format(";%d;", zone->GetId());
    }
    return text;
}

// Converting a double outside the int range is undefined, so the value is clamped first; clamping
// would let NaN through, which becomes 0.
int Truncate(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Both sides may be null; a difference in presence counts as a difference that affects analysis.
void CompareZones(const CDrawObj* a, const CDrawObj* b, bool& different, bool& affects)
{
    if (!a && !b)
        return;
    if (!a || !b)
    {
        different = affects = true;
        return;
    }
    bool zoneAffects = false;
    if (a->IsDifferent(zoneAffects, *b))
    {
        different = true;
        affects = affects || zoneAffects;
    }
}

} // namespace

// Stores clones of the zones with the selection and the id counter, unless zones and selection
// equal the current state. A changed selection alone is enough for a new state; other layer values
// are not compared.
bool CZoneHistory::PushState(const CLstZones& layer, const CZoneSelection* picture)
{
    if (!m_bEnabled)
        return false;
    const wxString selection = SelectionText(layer, picture);
    if (m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_Items.size()))
    {
        const tHistoryItem& current = *m_Items[static_cast<size_t>(m_nCurrent)];
        bool same = current.m_Selection == selection &&
                    static_cast<int>(current.m_Zones.size()) == layer.GetZoneCount();
        for (int i = 0; same && i < layer.GetZoneCount(); ++i)
        {
            bool affects = false;
            same = !current.m_Zones[static_cast<size_t>(i)]->IsDifferent(affects, *layer.GetZone(i));
        }
        if (same)
            return false;
    }
    // States after the current one are dropped: at index 2 of 5 states, 0 to 2 stay and the new
    // one becomes 3. With m_nCurrent at -1 the list is emptied.
    m_Items.resize(static_cast<size_t>(std::max(m_nCurrent + 1, 0)));
    auto item = std::make_unique<tHistoryItem>();
    for (const auto& zone : layer.GetZones())
        item->m_Zones.push_back(zone->Clone());
    item->m_Selection = selection;
    item->m_MaxIdZone = layer.m_MaxIdZone;
    m_Items.push_back(std::move(item));
    m_nCurrent = static_cast<int>(m_Items.size()) - 1;
    // The oldest states go first, and the index moves down with them to keep pointing at the new
    // state.
    while (static_cast<int>(m_Items.size()) > kMaxStates)
    {
        m_Items.erase(m_Items.begin());
        --m_nCurrent;
    }
    return true;
}

// The stored zones are cloned again, so the item stays intact and can be restored more than once.
// The selection is rebuilt by id because the zones it pointed to are gone.
bool CZoneHistory::RestoreItem(const tHistoryItem& item, CLstZones& layer, CZoneSelection* picture) const
{
    layer.DeleteAllZones();
    if (picture)
        picture->ClearSelection();
    for (const auto& stored : item.m_Zones)
    {
        std::unique_ptr<CDrawObj> copy = stored->Clone();
        CDrawObj* zone = copy.get();
        layer.AppendZone(std::move(copy));
        if (picture && !item.m_Selection.empty() &&
            item.m_Selection.Contains(wxString::Format(";%d;", zone->GetId())))
            picture->Select(zone, true);
    }
    // AppendZone leaves the counter alone; setting it back makes the next new zone take the id it
    // would have taken in that state.
    layer.m_MaxIdZone = item.m_MaxIdZone;
    return true;
}

void CZoneHistory::Clear()
{
    m_Items.clear();
    m_nCurrent = -1;
}

CLstZones::CLstZones()
{
    Reset();
}

CLstZones::~CLstZones()
{
    // Combined zones find their members through the layer: delete them while it is whole.
    DeleteAllZones();
    m_History.Clear();
}

// Also drops the window to notify, so a caller that wants notices must set it again. The history
// is left as it is.
void CLstZones::Reset()
{
    DeleteAllZones();
    tLayerValues::operator=(tLayerValues());
    m_bModified = false;
    m_pNotifyWnd = nullptr;
}

// Takes over values and zones but not the history. Raising the counter matters for ids 1, 0, 2
// with the counter at 0: after the first zone, the second would be given 2, which the third
// already has; starting from 2 it gets 3.
void CLstZones::CopyFrom(const CLstZones& other)
{
    // Copying a layer onto itself would delete the zones before they could be cloned.
    if (&other == this)
        return;
    // The window to notify stays this layer's own: a copy (a test's, a worker's, a dialog's) must
    // never post to the page that shows the original.
    m_bModified = other.m_bModified;
    tLayerValues::operator=(other);
    // A zone that takes a new id as it is copied must not take the id of a zone still to come.
    if (!other.HasUniqueZoneIds())
        m_MaxIdZone = other.GetHighestZoneId();
    DeleteAllZones();
    wxEvtHandler* const notify = m_pNotifyWnd;
    m_pNotifyWnd = nullptr; // the clones' AddZone must not announce themselves either
    for (const auto& zone : other.m_Zones)
    {
        // The layer names a zone it adds; the copy keeps the name it had.
        CDrawObj* copy = AddZone(zone->Clone());
        copy->m_Name = zone->m_Name;
    }
    m_pNotifyWnd = notify;
    m_bAdjusted = other.m_bAdjusted;
}

bool CLstZones::IsDifferent(const CLstZones& other, bool& affectsAnalysis) const
{
    // Every part is compared and both answers combined: stopping at the first difference would let
    // a style change hide a moved zone, and results cached for the protocol would go stale.
    bool different = !(static_cast<const tLayerValues&>(*this) == static_cast<const tLayerValues&>(other)) ||
                     m_Zones.size() != other.m_Zones.size();
    // A difference in the layer values or in the zone count always counts for the analysis;
    // otherwise the zones decide.
    bool affects = different;
    CompareZones(FindArenaObject(), other.FindArenaObject(), different, affects);
    CompareZones(FindRulerObject(), other.FindRulerObject(), different, affects);
    if (m_Zones.size() == other.m_Zones.size())
    {
        for (size_t i = 0; i < m_Zones.size(); ++i)
        {
            const CDrawObj& a = *m_Zones[i];
            const CDrawObj& b = *other.m_Zones[i];
            // Arena and ruler were compared above by role, wherever they stand in the list. A pair
            // of which only one is an arena or ruler is still compared here.
            if ((a.IsArena() && b.IsArena()) || (a.IsRuler() && b.IsRuler()))
                continue;
            CompareZones(&a, &b, different, affects);
        }
    }
    affectsAnalysis = different && affects;
    return different;
}

bool CLstZones::IsNameTaken(const wxString& name, const CDrawObj* except) const
{
    return std::any_of(m_Zones.begin(), m_Zones.end(),
                       [&](const auto& z) { return z.get() != except && z->GetDisplayName() == name; });
}

// An id of 0 or less marks a new zone, which gets an id and a free name; one with an id keeps
// both. The name's base follows the drawing shape selected now, not the zone's own type.
void CLstZones::AddZoneObject(std::unique_ptr<CDrawObj> owned)
{
    if (!owned)
        return;
    CDrawObj* zone = owned.get();
    m_Zones.push_back(std::move(owned));
    zone->m_pOwner = this;
    if (zone->GetId() <= 0)
    {
        zone->SetId(GetNewZoneId());
        const int nameId = BaseNameId(GetCurrentDrawShape());
        const wxString base = nameId ? LangString(nameId) : wxString();
        wxString name = base;
        // The plain base is tried first, then the base with 1, 2 and so on. The zone is already in
        // the list, so it must be excepted from the search.
        for (int n = 1; IsNameTaken(name, zone); ++n)
            name = wxString::Format("%s %d", base, n);
        zone->SetName(name);
    }
    m_bModified = true;
    if (m_pNotifyWnd)
        platform::PostAppMessage(m_pNotifyWnd, kMsgZoneAdded, 0, 0);
}

void CLstZones::AppendZone(std::unique_ptr<CDrawObj> zone)
{
    if (!zone)
        return;
    zone->m_pOwner = this;
    m_Zones.push_back(std::move(zone));
}

// Hands ownership to the caller, or returns null for a zone the layer does not hold. The id
// counter is not lowered.
std::unique_ptr<CDrawObj> CLstZones::TakeZone(const CDrawObj* zone)
{
    const auto it =
        std::find_if(m_Zones.begin(), m_Zones.end(),
                     [zone](const std::unique_ptr<CDrawObj>& held) { return held.get() == zone; });
    if (it == m_Zones.end())
        return nullptr;
    std::unique_ptr<CDrawObj> taken = std::move(*it);
    m_Zones.erase(it);
    taken->m_pOwner = nullptr;
    m_bModified = true;
    return taken;
}

// Popping one at a time fixes the order of destruction, which the standard leaves open for
// clear().
void CLstZones::DeleteAllZones()
{
    // Last first, so that a combined zone never outlives nothing it might still ask for.
    while (!m_Zones.empty())
        m_Zones.pop_back();
}

// A counter below 1 is not known yet and is taken from the zones: ids 2 and 5 give 6. After that
// it only rises here, so removing a zone does not free its id.
int CLstZones::GetNewZoneId()
{
    if (m_MaxIdZone < 1)
    {
        m_MaxIdZone = 0;
        for (const auto& zone : m_Zones)
            m_MaxIdZone = std::max(m_MaxIdZone, zone->GetId());
    }
    return ++m_MaxIdZone;
}

int CLstZones::GetHighestZoneId() const
{
    int highest = std::max(m_MaxIdZone, 0);
    for (const auto& zone : m_Zones)
        highest = std::max(highest, zone->GetId());
    return highest;
}

// An id of 0 or less fails as well as a duplicate; a layer without zones passes.
bool CLstZones::HasUniqueZoneIds() const
{
    std::set<int> seen;
    for (const auto& zone : m_Zones)
    {
        if (zone->GetId() <= 0 || !seen.insert(zone->GetId()).second)
            return false;
    }
    return true;
}

// Ids 3, 0, 3 become 3, 4, 5: the first holder keeps its id and the others count on from the
// highest. The map returned is {0: 4}; the second 3 is left out because references to 3 still mean
// the first.
std::map<int, int> CLstZones::MakeZoneIdsUnique()
{
    std::map<int, int> moved;
    if (HasUniqueZoneIds())
        return moved;
    int next = GetHighestZoneId();
    std::set<int> seen;
    for (const auto& zone : m_Zones)
    {
        const int id = zone->GetId();
        if (id > 0 && seen.insert(id).second)
            continue;
        zone->SetId(++next);
        seen.insert(next);
        // References to a non-positive id found this zone; to a duplicate, the first one.
        if (id <= 0 && !moved.count(id))
            moved[id] = next;
    }
    m_MaxIdZone = next;
    m_bModified = true;
    // A second pass, because the map must be complete before any combined zone follows it.
    for (const auto& zone : m_Zones)
    {
        if (auto* combined = dynamic_cast<CDrawBoolean*>(zone.get()))
            combined->FollowMemberIds(moved);
    }
    return moved;
}

CDrawObj* CLstZones::FindObjectById(int id) const
{
    const auto it =
        std::find_if(m_Zones.begin(), m_Zones.end(), [id](const auto& z) { return z->GetId() == id; });
    return it == m_Zones.end() ? nullptr : it->get();
}

CDrawObj* CLstZones::FindArenaObject() const
{
    const auto it = std::find_if(m_Zones.begin(), m_Zones.end(), [](const auto& z) { return z->IsArena(); });
    return it == m_Zones.end() ? nullptr : it->get();
}

CDrawObj* CLstZones::FindRulerObject() const
{
    const auto it = std::find_if(m_Zones.begin(), m_Zones.end(), [](const auto& z) { return z->IsRuler(); });
    return it == m_Zones.end() ? nullptr : it->get();
}

// Id 0 names the arena whether or not an arena zone exists; an unknown id gives an empty name.
wxString CLstZones::GetZoneName(int id) const
{
    if (id == 0)
        return LangString(IDS_ARENA);
    const CDrawObj* zone = FindObjectById(id);
    return zone ? zone->GetDisplayName() : wxString();
}

// The polygon takes the rectangle's slot, so the order of the zones stays. The caller's pointer is
// moved to the polygon because the rectangle is destroyed; other pointers to it become invalid.
// {10, 20, 30, 40} gives the corners (10, 20), (31, 20), (31, 41) and (10, 41).
bool CLstZones::ConvertRectToPolygon(CDrawObj*& zone)
{
    const auto it =
        std::find_if(m_Zones.begin(), m_Zones.end(),
                     [zone](const std::unique_ptr<CDrawObj>& held) { return held.get() == zone; });
    // Membership is tested first, so a pointer the layer does not hold is never followed.
    if (it == m_Zones.end() || dynamic_cast<const CDrawRect*>(zone) == nullptr ||
        zone->GetTypeRect() != ZoneKind::Rectangle)
        return false;
    const CRect r = zone->m_Position.Normalized();
    auto poly = std::make_unique<CDrawPoly>(r);
    poly->CDrawObj::CopyFrom(*zone);
    // The rectangle includes its right and bottom edges; the polygon's corners lie outside them.
    poly->m_Points = {
        {r.left, r.top}, {r.right + 1, r.top}, {r.right + 1, r.bottom + 1}, {r.left, r.bottom + 1}};
    poly->RecalcBounds(nullptr);
    poly->InvalidateRegion();
    poly->m_pOwner = this;
    zone = poly.get();
    *it = std::move(poly);
    m_bModified = true;
    return true;
}

// Appends to out without clearing it. The list needs a comma on both sides of every id, as in
// ",3,7,"; an empty list takes every zone that passes the filter. With negatedIds zone 3 is looked
// up as ",-3,", and the arena is left out even if asked for.
void CLstZones::GetZonesFromIdList(std::vector<CDrawObj*>& out, const wxString& idList, bool negatedIds,
                                   bool withArena, bool withHidden) const
{
    for (const auto& zone : m_Zones)
    {
        if (zone->IsRuler() || (zone->IsArena() && (!withArena || negatedIds)) || !zone->HasInside() ||
            (zone->m_bHidden && !withHidden))
            continue;
        const int id = negatedIds ? -zone->GetId() : zone->GetId();
        if (!idList.empty() && !idList.Contains(wxString::Format(",%d,", id)))
            continue;
        out.push_back(zone.get());
    }
}

void CLstZones::SetRuler(int length, int unit)
{
    const CDrawObj* ruler = FindRulerObject();
    if (!ruler)
        return;
    CRect r;
    ruler->GetPosition(r);
    m_RulerPixelWidth = r.right - r.left;
    m_RulerPixelHeight = r.bottom - r.top;
    m_RulerLength = length;
    m_RulerUnit = unit;
}

// Millimetres per pixel, or 0 without a ruler, with one of no extent or with no length set. A
// ruler spanning 300 by 400 pixels with length 25 in unit 0 gives 250 / 500 = 0.5.
double CLstZones::GetRulerScale() const
{
    // The ruler zone itself, not the pixel sizes noted when the length was typed: the ruler moves
    // with every rescaling and edit, those sizes do not.
    const CDrawObj* ruler = FindRulerObject();
    if (!ruler)
        return 0.0;
    CRect r;
    ruler->GetPosition(r);
    const std::int64_t dx = static_cast<std::int64_t>(r.right) - r.left;
    const std::int64_t dy = static_cast<std::int64_t>(r.bottom) - r.top;
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    if (length == 0)
        return 0.0;
    const double mm = m_RulerUnit == 0 ? m_RulerLength * 10.0 : static_cast<double>(m_RulerLength);
    return mm / length;
}

bool CLstZones::SetImageSize(int width, int height, bool createRuler, bool rescale)
{
    const int oldWidth = m_Width;
    const int oldHeight = m_Height;
    m_Width = width;
    m_Height = height;
    if (createRuler && !FindRulerObject())
    {
        // For a width of 640 the line runs from x = 10 to 320, ten pixels above the bottom edge.
        // Its length of 0 keeps the scale at 0 until one is set.
        auto ruler = std::make_unique<CDrawRect>(CRect{10, height - 10, width / 2, height - 10});
        ruler->m_RoundCorners = {16, 16};
        ruler->SetTypeRect(ZoneKind::Ruler);
        ruler->SetId(GetNewZoneId());
        ruler->SetName(LangString(IDS_RULER_LINE));
        ruler->SetRuler(true);
        ruler->SetLineColor(RGB(253, 71, 0), true);
        AppendZone(std::move(ruler));
        m_RulerPixelWidth = width / 2 - 10;
        m_RulerPixelHeight = 0;
        m_RulerLength = 0;
        m_RulerUnit = 1;
    }
    if (!rescale || oldWidth < 1 || oldHeight < 1)
        return false;
    const double fx = width == oldWidth ? 1.0 : static_cast<double>(width) / oldWidth;
    const double fy = height == oldHeight ? 1.0 : static_cast<double>(height) / oldHeight;
    // One factor for both directions keeps shapes in proportion: from 640x480 to 1280x720 the
    // factors are 2 and 1.5, and 1.5 is used.
    const double f = std::min(fx, fy);
    if (f == 1.0)
        return false;
    return RescaleZones(f, f);
}

bool CLstZones::RescaleZones(double fx, double fy)
{
    bool rescaled = false;
    for (const auto& zone : m_Zones)
    {
        zone->Scale(fx, fy, m_Width, m_Height);
        // A ruler without a scale is scaled too but does not count towards the result.
        if (!zone->IsRuler() || GetRulerScale() != 0)
            rescaled = true;
    }
    for (tSecondaryArena& a : m_SecondaryArenas)
    {
        // Edges are scaled, not widths, so arenas that share an edge still share it after
        // truncation.
        a.m_Rect.left = Truncate(a.m_Rect.left * fx);
        a.m_Rect.right = Truncate(a.m_Rect.right * fx);
        a.m_Rect.top = Truncate(a.m_Rect.top * fy);
        a.m_Rect.bottom = Truncate(a.m_Rect.bottom * fy);
        rescaled = true;
    }
    return rescaled;
}

void CLstZones::SetSource(bool camera, const wxString& source, const wxString& experimentFolder)
{
    m_bWebcam = camera;
    m_Source = camera ? source : ResolveStoredPath(source, experimentFolder);
}

wxString CLstZones::GetSourceForSave(bool relative, const wxString& experimentFolder) const
{
    if (m_bWebcam || !relative)
        return m_Source;
    return MakeStoredPath(m_Source, experimentFolder);
}

// An index outside the secondary arenas, such as -1, means the main arena; without an arena zone
// that is the whole picture.
CRect CLstZones::GetArenaRect(int index) const
{
    CRect r;
    if (index >= 0 && index < static_cast<int>(m_SecondaryArenas.size()))
        r = m_SecondaryArenas[static_cast<size_t>(index)].m_Rect;
    else if (const CDrawObj* arena = FindArenaObject())
        arena->GetPosition(r);
    else
        r = {0, 0, m_Width, m_Height};
    r.NormalizeRect();
    return r;
}

wxString CLstZones::GetSecondaryArenaName(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_SecondaryArenas.size()))
        return {};
    return m_SecondaryArenas[static_cast<size_t>(index)].m_Name;
}

wxString CLstZones::GetArenaName(int index) const
{
    if (index < 0)
        return m_MainArenaName;
    return GetSecondaryArenaName(index);
}

// "2|Main|1|Left;10;20;100;50" gives one arena at {10, 20, 110, 70}; below version 2 there is no
// main name field. The old arenas are cleared first and new ones taken over only when all were
// read, so damaged text leaves none, though a main name already read stays.
void CLstZones::ParseSecondaryArenas(const wxString& text)
{
    m_MainArenaName = LangString(IDS_MAIN_ARENA);
    m_SecondaryArenas.clear();
    if (text.empty())
        return;
    CStringTokenizer tok(text, "|");
    bool end = false;
    const int version = tok.NextInt(end);
    if (end)
        return;
    if (version >= 2)
        m_MainArenaName = tok.NextString();
    const int count = tok.NextInt(end);
    if (end)
        return;
    // The count is not trusted: each arena must come with its own field, so a damaged count costs
    // one failed read, never an allocation.
    std::vector<tSecondaryArena> arenas;
    for (int i = 0; i < count; ++i)
    {
        CStringTokenizer fields(tok.NextString(), ";");
        tSecondaryArena a;
        a.m_Name = fields.NextString();
        bool missing = false;
        const int left = fields.NextInt(missing);
        const int top = fields.NextInt(missing);
        const int width = fields.NextInt(missing);
        const int height = fields.NextInt(missing);
        if (missing)
            return;
        // Added as doubles, so a huge width ends at the int limit instead of overflowing.
        a.m_Rect = {left, top, Truncate(static_cast<double>(left) + width),
                    Truncate(static_cast<double>(top) + height)};
        arenas.push_back(a);
    }
    m_SecondaryArenas = std::move(arenas);
}

// Writes version 2 of the layout ParseSecondaryArenas reads, with width and height in place of
// right and bottom.
wxString CLstZones::FormatSecondaryArenas() const
{
    wxString text =
        wxString::Format("%d|%s|%d", 2, m_MainArenaName, static_cast<int>(m_SecondaryArenas.size()));
    for (const tSecondaryArena& a : m_SecondaryArenas)
        text << wxString::Format("|%s;%d;%d;%d;%d", a.m_Name, a.m_Rect.left, a.m_Rect.top, a.m_Rect.Width(),
                                 a.m_Rect.Height());
    return text;
}

void CLstZones::SetZoneDisplayFlag(int id, int value, bool first)
{
    CDrawObj* zone = FindObjectById(id);
    if (!zone)
        return;
    (first ? zone->m_bShow : zone->m_bShow2) = value;
}

// Lists the ids that are off: "3,5;7" means m_bShow is off for 3 and 5, and m_bShow2 for 7. With
// nothing to list the text is empty.
wxString CLstZones::GetDisplayFlagsText() const
{
    wxString hidden;
    wxString hidden2;
    for (const auto& zone : m_Zones)
    {
        if (!zone->IsRuler() && !zone->m_bShow)
            hidden << (hidden.empty() ? "" : ",") << zone->GetId();
        if (zone->HasInside() && !zone->m_bShow2)
            hidden2 << (hidden2.empty() ? "" : ",") << zone->GetId();
    }
    if (hidden.empty() && hidden2.empty())
        return {};
    return hidden + ";" + hidden2;
}

// Zones not named are switched on, so an empty text shows them all; rulers keep their flags. Each
// half is wrapped in commas to let ",3," match at either end but not inside 13.
void CLstZones::SetDisplayFlagsFromText(const wxString& text)
{
    const wxString first = "," + text.BeforeFirst(';') + ",";
    const wxString second = "," + text.AfterFirst(';') + ",";
    for (const auto& zone : m_Zones)
    {
        if (zone->IsRuler())
            continue;
        const wxString key = wxString::Format(",%d,", zone->GetId());
        zone->m_bShow = first.Contains(key) ? 0 : 1;
        zone->m_bShow2 = second.Contains(key) && zone->HasInside() ? 0 : 1;
    }
}

void CLstZones::Draw(platform::Canvas& canvas, const CZoneSelection* picture, int mode, bool all, double zoom,
                     const CTestRecord* test) const
{
    const bool selectTool = GetCurrentDrawShape() == kShapeSelect;
    for (const auto& zone : m_Zones)
    {
        const bool selected = picture && picture->IsSelected(zone.get());
        // Modes 7 and 8 draw the selected zones alone, and only under the select tool; 7 adds
        // their trackers.
        if (mode == 7 || mode == 8)
        {
            if (!selected || !selectTool)
                continue;
            zone->Draw(canvas, test);
            if (mode == 7)
                zone->DrawTracker(canvas, 1, zoom);
            continue;
        }
        // A ruler shows only in mode 1 or while selected under the select tool; all overrides
        // m_bShow but not this.
        const bool shownRuler = !zone->IsRuler() || mode == 1 || (selected && selectTool);
        const bool shown = zone->m_bShow || all || (selected && selectTool);
        if (!shownRuler || !shown)
            continue;
        zone->Draw(canvas, test);
        if (selected && selectTool)
            zone->DrawTracker(canvas, mode == 3 ? 3 : 1, zoom);
    }
}

// Compares device names with the stored source; a device listed past kMaxVideoDevices counts as
// not connected.
bool CLstZones::IsWebcamConnected(const wxString& deviceFolder) const
{
    if (!m_bWebcam)
        return false;
    const std::vector<platform::tVideoDevice> devices = platform::EnumVideoDevices(deviceFolder);
    const size_t count = std::min(devices.size(), size_t(platform::kMaxVideoDevices));
    for (size_t i = 0; i < count; ++i)
        if (devices[i].m_strName == m_Source)
            return true;
    return false;
}
