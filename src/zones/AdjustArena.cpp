/*
 * Maps zone geometry between the protocol's picture and the arena as found in a test's video. The
 * reference and current rectangles give an offset and a scale per axis, which AdjustRect applies
 * and UnadjustPoint reverses. The turn is kept apart from both and applies to points only. Moved
 * zones are stored in protocol coordinates, so ApplyToZones moves a zone first and scales it
 * afterwards. ToText and FromText carry the whole state except the zone layer, which serves to
 * look up zones and has to be attached beforehand for unknown ids to be filtered out.
 */
#include "zones/AdjustArena.h"

#include "core/StringTokenizer.h"
#include "zones/DrawObj.h"
#include "zones/LstZones.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{

// Damaged texts can carry any int; the mapped value must still fit.
int ToInt(double v)
{
    // NaN passes through clamp unchanged, and casting it to int is undefined.
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

int RoundToInt(double v)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return ToInt(std::round(v));
}

std::int64_t Span(int from, int to)
{
    // Widened before subtracting, since the distance between two ints can exceed an int.
    return static_cast<std::int64_t>(to) - from;
}

// The next non-empty "|" piece; false at the end of the text.
bool NextPiece(CStringTokenizer& tok, wxString& piece)
{
    while (tok.HasMore())
    {
        // Empty pieces are skipped, so "2||5" reads as 2 and then 5.
        piece = tok.NextString();
        if (!piece.empty())
            return true;
    }
    return false;
}

bool PieceToInt(CStringTokenizer& tok, int& value)
{
    wxString piece;
    if (!NextPiece(tok, piece))
        return false;
    bool end = false;
    CStringTokenizer field(piece, "|");
    value = field.NextInt(end);
    return !end;
}

} // namespace

bool tObjectAdjust::FromText(const wxString& text)
{
    CStringTokenizer tok(text, ";");
    bool end = false;
    m_nIdZone = tok.NextInt(end);
    m_nProtocolX = tok.NextInt(end);
    m_nProtocolY = tok.NextInt(end);
    m_nNewX = tok.NextInt(end);
    m_nNewY = tok.NextInt(end);
    m_nAngle = tok.NextInt(end);
    // A text that runs out early is still at its end on the sixth read, so one test covers all the
    // fields.
    return end;
}

wxString tObjectAdjust::ToText() const
{
    return wxString::Format("%d;%d;%d;%d;%d;%d", m_nIdZone, m_nProtocolX, m_nProtocolY, m_nNewX, m_nNewY,
                            m_nAngle);
}

void CAdjustArena::Reset()
{
    m_rcReference = {};
    m_rcCurrent = {};
    m_dScaleX = 1.0;
    m_dScaleY = 1.0;
    m_nAngle = 0;
    m_Entries.clear();
}

void CAdjustArena::ComputeScales()
{
    // A reference 200 wide and a current rectangle 100 wide give 0.5. The callers make sure the
    // reference is not empty, which keeps the divisor from being zero.
    m_dScaleX = static_cast<double>(Span(m_rcCurrent.left, m_rcCurrent.right)) /
                static_cast<double>(Span(m_rcReference.left, m_rcReference.right));
    m_dScaleY = static_cast<double>(Span(m_rcCurrent.top, m_rcCurrent.bottom)) /
                static_cast<double>(Span(m_rcReference.top, m_rcReference.bottom));
}

void CAdjustArena::ComputeAdjustScale(const CRect& current)
{
    // A copy, because the call may fill its reference argument and also assigns m_rcReference.
    CRect reference = m_rcReference;
    ComputeAdjustScaleFromRects(reference, current);
}

void CAdjustArena::ComputeAdjustScaleFromRects(CRect& reference, const CRect& current)
{
    if (!current.IsRectEmpty())
    {
        // The arena zone stands in for a missing reference; the caller gets its rectangle back
        // through the parameter.
        if (reference.IsRectEmpty() && m_pZones)
        {
            if (const CDrawObj* arena = m_pZones->FindArenaObject())
                arena->GetPosition(reference);
        }
        if (!reference.IsRectEmpty())
        {
            // The angle survives a successful change of rectangles.
            m_rcReference = reference;
            m_rcCurrent = current;
            ComputeScales();
            return;
        }
    }
    // Without two usable rectangles the turn is dropped too, but the moved zones in m_Entries
    // stay.
    m_nAngle = 0;
    m_rcReference = {};
    m_rcCurrent = {};
    m_dScaleX = 1.0;
    m_dScaleY = 1.0;
}

bool CAdjustArena::IsResized() const
{
    // Equal rectangles count as not resized, and AdjustRect and UnadjustPoint then return their
    // input as it is.
    return !m_rcCurrent.IsRectEmpty() && m_rcCurrent != m_rcReference;
}

bool CAdjustArena::IsAdjusted() const
{
    return IsResized() || m_nAngle != 0;
}

CPoint CAdjustArena::GetCenter() const
{
    if (m_rcCurrent.IsRectEmpty())
        return {};
    // The sum is made in 64 bits because two large edges could overflow an int.
    return {static_cast<int>((static_cast<std::int64_t>(m_rcCurrent.left) + m_rcCurrent.right) / 2),
            static_cast<int>((static_cast<std::int64_t>(m_rcCurrent.top) + m_rcCurrent.bottom) / 2)};
}

void CAdjustArena::AdjustRect(CRect& rect) const
{
    if (!IsResized())
        return;
    // Size is scaled apart from position, so zones of equal size stay equal wherever they lie.
    // With reference (100,100,300,300) and current (50,60,150,160) both scales are 0.5, and
    // (120,140,160,180) becomes left 20*0.5+50=60, top 40*0.5+60=80, right 60+20=80, bottom
    // 80+20=100.
    const double width = static_cast<double>(Span(rect.left, rect.right));
    const double height = static_cast<double>(Span(rect.top, rect.bottom));
    const int top =
        RoundToInt(static_cast<double>(Span(m_rcReference.top, rect.top)) * m_dScaleY + m_rcCurrent.top);
    const int left =
        RoundToInt(static_cast<double>(Span(m_rcReference.left, rect.left)) * m_dScaleX + m_rcCurrent.left);
    rect.top = top;
    rect.left = left;
    rect.right = ToInt(static_cast<double>(left) + ToInt(width * m_dScaleX + 0.5));
    rect.bottom = ToInt(static_cast<double>(top) + ToInt(height * m_dScaleY + 0.5));
}

CPoint CAdjustArena::UnadjustPoint(CPoint point) const
{
    if (!IsResized())
        return point;
    // Reverses AdjustRect's corner: with the same rectangles x 60 goes back to
    // (60-50)/0.5+100=120. A zero scale cannot be reversed, so that coordinate is left alone.
    if (m_dScaleX != 0)
        point.x = ToInt(std::round(static_cast<double>(Span(m_rcCurrent.left, point.x)) / m_dScaleX) +
                        m_rcReference.left);
    if (m_dScaleY != 0)
        point.y = ToInt(std::round(static_cast<double>(Span(m_rcCurrent.top, point.y)) / m_dScaleY) +
                        m_rcReference.top);
    return point;
}

void CAdjustArena::RotatePoint(double& x, double& y, bool inverse) const
{
    if (m_nAngle == 0)
        return;
    const CPoint c = GetCenter();
    double a = m_nAngle / 180.0 * kZonePi;
    if (inverse)
        a = -a;
    // Both offsets are taken before x is overwritten, since y needs the old x. About centre
    // (100,100) with angle 30, the point (110,100) goes to about (108.7,105).
    const double dx = x - c.x;
    const double dy = y - c.y;
    x = dx * std::cos(a) - dy * std::sin(a) + c.x;
    y = dy * std::cos(a) + dx * std::sin(a) + c.y;
}

void CAdjustArena::UnrotatePoint(int& x, int& y) const
{
    if (m_nAngle == 0)
        return;
    double dx = x;
    double dy = y;
    RotatePoint(dx, dy, true);
    x = RoundToInt(dx);
    y = RoundToInt(dy);
}

void CAdjustArena::ApplyToZones(CLstZones& target, bool withMovable) const
{
    // The two layers are paired by index below, so differing counts would match the wrong zones or
    // run past the end.
    if (!m_pZones || target.GetZoneCount() != m_pZones->GetZoneCount() || !target.m_bAdjustable)
        return;
    target.m_bAdjusted = true;
    for (int i = 0; i < m_pZones->GetZoneCount(); ++i)
    {
        const CDrawObj* source = m_pZones->GetZone(i);
        if (source->IsCombined())
            continue;
        CRect p;
        // Starts from the attached layer's rectangle, not the target's, so a repeated call does
        // not scale an already scaled position.
        source->GetPosition(p);
        if (withMovable && source->IsMovable())
        {
            const auto entry =
                std::find_if(m_Entries.begin(), m_Entries.end(),
                             [&](const tObjectAdjust& e) { return e.m_nIdZone == source->GetId(); });
            // Offsetting moves the zone to its stored corner and keeps its size; this must precede
            // AdjustRect because the entry is in protocol coordinates.
            if (entry != m_Entries.end())
                p.OffsetRect(entry->m_nNewX - p.left, entry->m_nNewY - p.top);
        }
        AdjustRect(p);
        target.GetZone(i)->AdjustGeometry(source, p, m_dScaleX, m_dScaleY);
    }
    // A second pass, so that no region is rebuilt before the first pass has set all the geometry.
    for (int i = 0; i < target.GetZoneCount(); ++i)
    {
        CDrawObj* zone = target.GetZone(i);
        if (!zone->IsChoiceZone())
            zone->RebuildRegion();
    }
}

int CAdjustArena::CountMovableZones() const
{
    // With no layer to ask, every entry counts as movable.
    if (!m_pZones)
        return static_cast<int>(m_Entries.size());
    return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                          [&](const tObjectAdjust& e)
                                          {
                                              const CDrawObj* zone = m_pZones->FindObjectById(e.m_nIdZone);
                                              return zone && zone->IsMovable();
                                          }));
}

void CAdjustArena::SetMovableZonePos(int zoneId, CPoint point)
{
    // Entries hold protocol coordinates, so a later change of the current rectangle carries the
    // moved zone along.
    const CPoint q = UnadjustPoint(point);
    const auto entry = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [&](const tObjectAdjust& e) { return e.m_nIdZone == zoneId; });
    if (entry != m_Entries.end())
    {
        // A zone put back on its protocol corner needs no entry; one at (10,20) moved to (30,20)
        // and back leaves nothing behind.
        if (entry->m_nProtocolX == q.x && entry->m_nProtocolY == q.y)
            m_Entries.erase(entry);
        else
        {
            entry->m_nNewX = q.x;
            entry->m_nNewY = q.y;
        }
        return;
    }
    tObjectAdjust added;
    added.m_nIdZone = zoneId;
    added.m_nNewX = q.x;
    added.m_nNewY = q.y;
    // The protocol corner is recorded on the first move only; later moves change just the new
    // position. It stays -1 when the zone cannot be found.
    if (m_pZones)
    {
        if (const CDrawObj* zone = m_pZones->FindObjectById(zoneId))
        {
            CRect r;
            zone->GetPosition(r);
            added.m_nProtocolX = r.left;
            added.m_nProtocolY = r.top;
        }
    }
    if (added.m_nProtocolX == q.x && added.m_nProtocolY == q.y)
        return;
    m_Entries.push_back(added);
}

void CAdjustArena::CopyObjectAdjusts(const CAdjustArena& other)
{
    // Takes the moved zones only; rectangles, scales and angle remain this object's own.
    m_Entries = other.m_Entries;
}

void CAdjustArena::RemoveObjectAdjustsIf(const std::function<bool(const tObjectAdjust&)>& drop)
{
    std::erase_if(m_Entries, drop);
}

bool CAdjustArena::HasZone(int zoneId) const
{
    // Without a layer each id is accepted, so entries are then written and read unfiltered.
    return !m_pZones || m_pZones->FindObjectById(zoneId) != nullptr;
}

wxString CAdjustArena::ToText() const
{
    // Layout: version 2, the reference and current rectangles, the angle, then one piece per moved
    // zone, as in "2|0|0|200|100|10|20|110|70|0|7;5;5;30;40;0|". The scales are left out because
    // FromText computes them again.
    wxString text =
        wxString::Format("%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|", 2, m_rcReference.left, m_rcReference.top,
                         m_rcReference.right, m_rcReference.bottom, m_rcCurrent.left, m_rcCurrent.top,
                         m_rcCurrent.right, m_rcCurrent.bottom, m_nAngle);
    for (const tObjectAdjust& e : m_Entries)
    {
        if (HasZone(e.m_nIdZone))
            text << e.ToText() << "|";
    }
    return text;
}

bool CAdjustArena::FromText(const wxString& text)
{
    Reset();
    if (text.empty())
        return true;

    CStringTokenizer tok(text, "|");
    int version = 0;
    int v[8] = {};
    bool bad = !PieceToInt(tok, version);
    // The first failure stops further reading, as the right side of the || is then skipped.
    for (int& value : v)
        bad = bad || !PieceToInt(tok, value);
    int angle = 0;
    std::vector<tObjectAdjust> entries;
    // Version 0 ends after the rectangles, version 1 adds the angle and version 2 the moved zones.
    if (!bad && version >= 1)
    {
        bad = !PieceToInt(tok, angle);
        angle = std::clamp(angle, -45, 45);
    }
    if (!bad && version >= 2)
    {
        wxString piece;
        while (!bad && NextPiece(tok, piece))
        {
            tObjectAdjust entry;
            // FromText of an entry answers true for a bad one, the opposite of this method. An
            // entry for an unknown zone is dropped without failing the whole text.
            if (entry.FromText(piece))
                bad = true;
            else if (HasZone(entry.m_nIdZone))
                entries.push_back(entry);
        }
    }
    // Everything so far went into locals, so leaving here keeps the state Reset made.
    if (bad)
        return false;

    m_rcReference = {v[0], v[1], v[2], v[3]};
    m_rcCurrent = {v[4], v[5], v[6], v[7]};
    m_nAngle = angle;
    m_Entries = std::move(entries);
    // ComputeScales divides by the reference's size, so both rectangles must have an area.
    if (!m_rcReference.IsRectEmpty() && !m_rcCurrent.IsRectEmpty())
        ComputeScales();
    else if (m_nAngle == 0)
    {
        m_rcReference = {};
        m_rcCurrent = {};
    }
    else
        m_rcCurrent = m_rcReference;
    return true;
}

void ScaleRectToSize(CRect& rect, int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    // An old size below 1 gives no usable factor, so the rectangle is left unchanged.
    if ((oldWidth == newWidth && oldHeight == newHeight) || oldWidth < 1 || oldHeight < 1)
        return;
    if (oldWidth != newWidth)
    {
        // Going from 640 to 1280 wide gives 2, so left 10 becomes 20. Edges are rounded one by
        // one, unlike in AdjustRect, so rectangles sharing an edge still share it afterwards.
        const double f = static_cast<double>(newWidth) / oldWidth;
        rect.left = RoundToInt(rect.left * f);
        rect.right = RoundToInt(rect.right * f);
    }
    if (oldHeight != newHeight)
    {
        const double f = static_cast<double>(newHeight) / oldHeight;
        rect.top = RoundToInt(rect.top * f);
        rect.bottom = RoundToInt(rect.bottom * f);
    }
}
