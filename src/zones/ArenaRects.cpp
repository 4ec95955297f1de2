/*
 * Keeps two lists of shapes laid over a video picture and answers which one lies under a point.
 * AddArenaOfTest appends hollow copies of a layer's arenas, and PlaceRectWithoutOverlap appends
 * label records moved down off earlier ones. The hit tests go through CycleSearch, whose cursor
 * makes the next new point start after the last hit, while a repeated point gets the earlier
 * answer back. The two arena searches have a cursor each but share the remembered point, and
 * RemoveAll resets all of this with the records.
 */
#include "zones/ArenaRects.h"

#include "zones/DrawObj.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

namespace
{

// One search from the record after the cursor, each record tried once; the cursor stays on the hit
// or becomes -1.
template <class Match> bool CycleSearch(int count, int& cursor, Match matches)
{
    if (count <= 0)
    {
        cursor = -1;
        return false;
    }
    // With 3 records and the cursor on 2 the order is 0, 1, 2: the old hit comes last, so it is
    // found again when nothing else matches. A cursor of -1 starts at record 0.
    const int start = (cursor + 1) % count;
    for (int k = 0; k < count; ++k)
    {
        const int i = (start + k) % count;
        if (matches(i))
        {
            cursor = i;
            return true;
        }
    }
    cursor = -1;
    return false;
}

bool PtInRect(const CRect& r, CPoint p)
{
    // The right and bottom edges are outside, so an empty rectangle holds no point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::unique_ptr<CDrawObj> HollowCopy(const CDrawObj& arena)
{
    std::unique_ptr<CDrawObj> copy = arena.Clone();
    // Quiet: a combined copy still names the protocol's layer, which must not turn modified.
    copy->SetFillStyle(kBrushHollow, true);
    return copy;
}

} // namespace

CLstArenas::CLstArenas() = default;

CLstArenas::~CLstArenas() = default;

void CLstArenas::RemoveAll()
{
    m_Arenas.clear();
    ResetHit();
}

void CLstArenas::AddArenaOfTest(int protocolId, const CLstZones& zones)
{
    const CDrawObj* arena = zones.FindArenaObject();
    if (!arena)
    {
        // Without an arena object a rounded shape the size of the picture is recorded as arena -1,
        // and the early return adds no secondary arenas.
        auto whole = std::make_unique<CDrawRect>(CRect{0, 0, zones.m_Width, zones.m_Height});
        whole->m_RoundCorners = {16, 16};
        whole->SetFillStyle(kBrushHollow, true);
        whole->RebuildRegion();
        m_Arenas.push_back({protocolId, -1, {}, std::move(whole)});
        return;
    }
    auto main = HollowCopy(*arena);
    main->RebuildRegion();
    m_Arenas.push_back({protocolId, -1, {}, std::move(main)});
    for (int i = 0; i < static_cast<int>(zones.m_SecondaryArenas.size()); ++i)
    {
        auto secondary = HollowCopy(*arena);
        secondary->AdjustGeometry(arena, zones.GetArenaRect(i), 1.0, 1.0);
        // The region is built after the geometry is adjusted, since the hit test must see the
        // shape at its new place.
        secondary->RebuildRegion();
        m_Arenas.push_back({protocolId, i, {}, std::move(secondary)});
    }
}

bool CLstArenas::HitTestArena(int protocolId, int arena, CPoint point)
{
    if (m_bHasLastPoint && point == m_LastPoint)
        return m_nHitArena != -1;
    m_LastPoint = point;
    m_bHasLastPoint = true;
    return CycleSearch(static_cast<int>(m_Arenas.size()), m_nHitArena,
                       [&](int i)
                       {
                           tInfosArena& a = m_Arenas[i];
                           return a.m_nIdProtocol == protocolId && a.m_nArena == arena &&
                                  a.m_pArena->ContainsPoint(point.x, point.y, nullptr);
                       });
}

bool CLstArenas::HitTest(CPoint point, int& protocolId, int& arena)
{
    if (!(m_bHasLastPoint && point == m_LastPoint))
    {
        m_LastPoint = point;
        m_bHasLastPoint = true;
        CycleSearch(static_cast<int>(m_Arenas.size()), m_nHit,
                    [&](int i) { return m_Arenas[i].m_pArena->ContainsPoint(point.x, point.y, nullptr); });
    }
    // The cursor is -1 after a search without a hit; the caller's ids then stay untouched.
    if (m_nHit < 0 || m_nHit >= static_cast<int>(m_Arenas.size()))
        return false;
    protocolId = m_Arenas[m_nHit].m_nIdProtocol;
    arena = m_Arenas[m_nHit].m_nArena;
    return true;
}

void CLstVideoUse::RemoveAll()
{
    m_Uses.clear();
    m_nHit = -1;
    // The records placed again by the next paint are searched afresh, even at the same point.
    m_bHasLastPoint = false;
}

void CLstVideoUse::PlaceRectWithoutOverlap(const tVideoUsing& use)
{
    tVideoUsing placed = use;
    // A moved label can land on another one, so each pass looks at the records again, newest
    // first. The limit ends the loop after 101 moves, and the label is then added where it stands.
    for (int tries = 0; tries < 101; ++tries)
    {
        const tVideoUsing* met = nullptr;
        for (auto it = m_Uses.rbegin(); it != m_Uses.rend(); ++it)
        {
            if (!CRect::Intersection(it->m_LabelRect, placed.m_LabelRect).IsRectEmpty())
            {
                met = &*it;
                break;
            }
        }
        if (!met)
            break;
        // A label from 10 to 30 that meets one ending at 25 goes to 26 to 46: the height is kept
        // and the label moves only down.
        const int height = placed.m_LabelRect.Height();
        placed.m_LabelRect.top = met->m_LabelRect.bottom + 1;
        placed.m_LabelRect.bottom = placed.m_LabelRect.top + height;
    }
    m_Uses.push_back(std::move(placed));
}

bool CLstVideoUse::HitTest(CPoint point, int& id1, int& id2)
{
    if (!(m_bHasLastPoint && point == m_LastPoint))
    {
        m_LastPoint = point;
        m_bHasLastPoint = true;
        CycleSearch(static_cast<int>(m_Uses.size()), m_nHit,
                    [&](int i) { return PtInRect(m_Uses[i].m_Area, point); });
    }
    if (m_nHit < 0 || m_nHit >= static_cast<int>(m_Uses.size()))
        return false;
    id1 = m_Uses[m_nHit].m_nId1;
    id2 = m_Uses[m_nHit].m_nId2;
    return true;
}
