/*
 * Implements one straight segment of a link: its copying and comparing, its text form, its
 * geometry, its hit tests and its style. FromString and GetString are a pair that share one order
 * of fields, and Copy and Differs list the same members again, so a new member has to be added in
 * four places. Both SetRect overloads go through SetAxisRect, which keeps a horizontal or vertical
 * segment on its axis. Style changes reach past the single segment: the parent container gives the
 * chain the segment belongs to, and the bits are spread over that chain.
 */
#include "diagram/UMLLineSegment.h"

#include "diagram/UMLEntityContainer.h"

namespace
{
// What a line keeps for one of its ends, LINK_START or LINK_END; nothing for any other end.
template <class T> T* AtEnd(int end, T& start, T& finish)
{
    // Null for any other end code is what lets the setters below ignore such a code and the
    // getters answer with an empty string or 0.
    return end == LINK_START ? &start : end == LINK_END ? &finish : nullptr;
}
} // namespace

CUMLLineSegment::CUMLLineSegment()
{
    SetType("uml_line");
    SetSizeLimits({-1, -1}, {-1, -1});
}

std::unique_ptr<CDiagramEntity> CUMLLineSegment::Clone() const
{
    auto clone = std::make_unique<CUMLLineSegment>();
    clone->Copy(*this);
    return clone;
}

// The base part is copied first and for any source. A source that is not a line segment stops at
// the cast, so this object then keeps its own style, labels, offsets and links.
void CUMLLineSegment::Copy(const CDiagramEntity& source)
{
    CUMLEntity::Copy(source);
    const auto* segment = dynamic_cast<const CUMLLineSegment*>(&source);
    if (segment == nullptr)
        return;
    m_style = segment->m_style;
    m_startLabel = segment->m_startLabel;
    m_endLabel = segment->m_endLabel;
    m_secondaryStartLabel = segment->m_secondaryStartLabel;
    m_secondaryEndLabel = segment->m_secondaryEndLabel;
    m_offsetStart = segment->m_offsetStart;
    m_offsetEnd = segment->m_offsetEnd;
    m_linkStart = segment->m_linkStart;
    m_linkEnd = segment->m_linkEnd;
    m_sideStart = segment->m_sideStart;
    m_sideEnd = segment->m_sideEnd;
}

bool CUMLLineSegment::Differs(const CDiagramEntity& other) const
{
    // The comparison starts from CDiagramEntity, so package and stereotype are compared by hand
    // below. An object of another class counts as different.
    if (CDiagramEntity::Differs(other))
        return true;
    const auto* s = dynamic_cast<const CUMLLineSegment*>(&other);
    if (s == nullptr)
        return true;
    return GetPackage() != s->GetPackage() || GetStereotype() != s->GetStereotype() ||
           m_style != s->m_style || m_startLabel != s->m_startLabel || m_endLabel != s->m_endLabel ||
           m_secondaryStartLabel != s->m_secondaryStartLabel ||
           m_secondaryEndLabel != s->m_secondaryEndLabel || m_offsetStart != s->m_offsetStart ||
           m_offsetEnd != s->m_offsetEnd || m_linkStart != s->m_linkStart || m_linkEnd != s->m_linkEnd ||
           m_sideStart != s->m_sideStart || m_sideEnd != s->m_sideEnd;
}

bool CUMLLineSegment::FromString(const wxString& element)
{
    wxString rest;
    if (!ReadHead(element, rest))
        return false;
    const std::vector<wxString> f = SplitString(rest, ',');
    // A field past the end of the list reads as empty, and as 0 through number, so a short element
    // still loads. Unescaping comes after the split, so a comma that an escape brings back stays
    // inside its field.
    const auto text = [&f](size_t i, bool escaped)
    {
        wxString value = i < f.size() ? f[i] : wxString();
        if (escaped)
            UnescapeDiagramText(value);
        return value;
    };
    const auto number = [&f](size_t i) { return i < f.size() ? ParseDiagramInt(f[i]) : 0; };
    SetPackage(text(0, true));
    SetStereotype(text(1, true));
    // The link names and the font are read as they stand, because GetString writes them without
    // escaping; both sides have to change together.
    m_linkStart = text(2, false);
    m_linkEnd = text(3, false);
    m_sideStart = number(4);
    m_sideEnd = number(5);
    m_style = number(6);
    SetFont(text(7, false));
    SetBkColor(static_cast<COLORREF>(number(8)));
    m_startLabel = text(9, true);
    m_endLabel = text(10, true);
    m_offsetStart = number(11);
    m_offsetEnd = number(12);
    m_secondaryStartLabel = text(13, true);
    // The last field of the element: reading trims its end whenever nothing follows it.
    m_secondaryEndLabel = text(14, true).Trim(true);
    return true;
}

wxString CUMLLineSegment::GetString() const
{
    // The value is taken by copy because EscapeDiagramText works in place; the members must keep
    // their plain text.
    const auto escaped = [](wxString value)
    {
        EscapeDiagramText(value);
        return value;
    };
    // The order here is the index order in FromString, counted from the package as 0: the style is
    // field 6, the start label field 9, the secondary end label field 14. A field put in the
    // middle shifts the later indexes.
    return FormatCommonFields() +
           wxString::Format(",%s,%s,%s,%s,%d,%d,%d,%s,%d,%s,%s,%d,%d,%s,%s;", escaped(GetPackage()),
                            escaped(GetStereotype()), m_linkStart, m_linkEnd, m_sideStart, m_sideEnd, m_style,
                            GetFont(), static_cast<int>(GetBkColor()), escaped(m_startLabel),
                            escaped(m_endLabel), m_offsetStart, m_offsetEnd, escaped(m_secondaryStartLabel),
                            escaped(m_secondaryEndLabel));
}

// Works out which end moved by comparing the new top (or left) with the present one, then pulls
// the second coordinate back. For a horizontal segment from (10, 20) to (50, 20), the request (10,
// 20, 60, 35) keeps top, so bottom becomes 20; the request (5, 12, 50, 20) changes top, so top
// takes bottom's 20.
void CUMLLineSegment::SetAxisRect(double left, double top, double right, double bottom, bool integerCompare)
{
    // A pixel rectangle holds whole numbers while the stored coordinates may have fractions. A
    // stored top of 20.6 is compared as 20, so an end that did not move is still recognised.
    const auto current = [integerCompare](double value)
    { return integerCompare ? static_cast<double>(TruncateToInt(value)) : value; };
    // A segment without length has no axis to keep, so it takes the rectangle exactly as given.
    const bool hasLength =
        current(GetLeft()) != current(GetRight()) || current(GetTop()) != current(GetBottom());
    if (hasLength)
    {
        if (current(GetTop()) == current(GetBottom()))
        {
            if (top == current(GetTop()))
                bottom = top;
            else
                top = bottom;
        }
        else
        {
            if (left == current(GetLeft()))
                right = left;
            else
                left = right;
        }
    }
    SetLeft(left);
    SetTop(top);
    SetRight(right);
    SetBottom(bottom);
}

void CUMLLineSegment::SetRect(double left, double top, double right, double bottom)
{
    SetAxisRect(left, top, right, bottom, false);
}

void CUMLLineSegment::SetRect(const platform::PixelRect& rect)
{
    SetAxisRect(rect.left, rect.top, rect.right, rect.bottom, true);
}

bool CUMLLineSegment::IntersectsRect(platform::PixelRect& rect) const
{
    // The caller's rectangle is normalised in place, so it may come back with its edges swapped.
    rect = rect.Normalized();
    tPointInRectLineState state{rect, false};
    const platform::PixelRect r = GetRect();
    WalkLine(r.left, r.top, r.right, r.bottom, PointInRectLineProc, &state, &state.hit);
    return state.hit;
}

int CUMLLineSegment::HitTest(platform::PixelPoint point, const platform::PixelRect& rect) const
{
    const auto in = [point](const platform::PixelRect& r)
    { return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom; };
    // The end marker is tested before the start marker, so it wins where the two overlap on a
    // short segment. The body comes last, or the line running through the markers would hide them.
    if (in(GetMarkerRect(DEHT_BOTTOMRIGHT, rect)))
        return DEHT_BOTTOMRIGHT;
    if (in(GetMarkerRect(DEHT_TOPLEFT, rect)))
        return DEHT_TOPLEFT;
    tPointNearLineState state{point, false};
    WalkLine(rect.left, rect.top, rect.right, rect.bottom, PointNearLineProc, &state, &state.hit);
    return state.hit ? DEHT_BODY : DEHT_NONE;
}

platform::PixelPoint CUMLLineSegment::GetLinkPoint(int side) const
{
    const platform::PixelRect r = GetRect();
    if (side == LINK_START)
        return {r.left, r.top};
    if (side == LINK_END)
        return {r.right, r.bottom};
    return {-1, -1};
}

int CUMLLineSegment::GetLinkSideAt(platform::PixelPoint point) const
{
    const auto in = [point](const platform::PixelRect& r)
    { return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom; };
    // As in HitTest, the end goes before the start where both squares hold the point; 0 means
    // neither.
    if (in(GetLinkPointRect(LINK_END)))
        return LINK_END;
    if (in(GetLinkPointRect(LINK_START)))
        return LINK_START;
    return 0;
}

void CUMLLineSegment::SetEndLink(int end, const wxString& name)
{
    if (wxString* link = AtEnd(end, m_linkStart, m_linkEnd))
        *link = name;
}

wxString CUMLLineSegment::GetEndLink(int end) const
{
    const wxString* link = AtEnd(end, m_linkStart, m_linkEnd);
    return link ? *link : wxString();
}

void CUMLLineSegment::SetEndSide(int end, int side)
{
    if (int* kept = AtEnd(end, m_sideStart, m_sideEnd))
        *kept = side;
}

int CUMLLineSegment::GetEndSide(int end) const
{
    const int* kept = AtEnd(end, m_sideStart, m_sideEnd);
    return kept ? *kept : 0;
}

// Clears the chain and not just this segment, because AddLineStyle keeps some bits on the first or
// last segment and an old arrowhead there would otherwise stay.
void CUMLLineSegment::SetLineStyle(int style)
{
    auto* container = dynamic_cast<CUMLEntityContainer*>(GetParent());
    if (container == nullptr)
        m_style = 0;
    else
        for (CUMLLineSegment* segment : container->GetChain(this))
            segment->m_style = 0;
    AddLineStyle(style);
}

void CUMLLineSegment::AddLineStyle(int style)
{
    auto* container = dynamic_cast<CUMLEntityContainer*>(GetParent());
    if (container == nullptr)
    {
        m_style |= style;
        return;
    }
    // The chain must hold at least one segment, as its front and back are used directly.
    const std::vector<CUMLLineSegment*> chain = container->GetChain(this);
    // The filled arrowhead belongs to the first segment, the other end marks to the last, and
    // dashed and invisible to the whole chain. With three segments, STYLE_ARROWHEAD | STYLE_DASHED
    // (17) adds 16 to the first two and 17 to the last.
    if (style & STYLE_FILLED_ARROWHEAD)
        chain.front()->m_style |= STYLE_FILLED_ARROWHEAD;
    const int atEnd = style & (STYLE_ARROWHEAD | STYLE_CIRCLECROSS | STYLE_FILLED_DIAMOND);
    chain.back()->m_style |= atEnd;
    const int everywhere = style & (STYLE_DASHED | STYLE_INVISIBLE);
    for (CUMLLineSegment* segment : chain)
        segment->m_style |= everywhere;
}
