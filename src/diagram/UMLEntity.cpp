/*
 * Supplies what the diagram objects share: names from one process-wide counter, copying,
 * comparing, the stored text form and the geometry of link points. Construction and Copy both take
 * a new name, and Copy also notes the source's name so that links can later be moved to the copy.
 * FromString lets ReadHead check the type and take off the common fields, then reads its own by
 * position. Copy and FromString end in the virtual UpdateSizeLimits, where derived kinds fit their
 * size to the content.
 */
#include "diagram/UMLEntity.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace
{
// Objects are built on the UI thread, but a worker may read a copy of a protocol's flow.
std::atomic<int> g_nameCounter{0};
} // namespace

wxString GenerateObjectName()
{
    // fetch_add returns the value before the increase in one atomic step, so two threads cannot
    // receive the same name; the first one is "0".
    return wxString::Format("%d", g_nameCounter.fetch_add(1));
}

// Only raises the counter: "41" moves it from 7 to 42, while a counter at 50 stays. Names that are
// empty or contain anything but digits cannot meet a generated one and are ignored.
void ReserveObjectName(const wxString& name)
{
    // The largest int has ten digits, so longer names are out of the counter's reach, and ten
    // digits still fit the 64-bit result of atoll.
    if (name.empty() || name.length() > 10)
        return;
    for (wxUniChar c : name)
        if (c < '0' || c > '9')
            return;
    const long long value = std::atoll(name.ToStdString().c_str());
    // Stops before value + 1 could overflow an int.
    if (value >= INT_MAX)
        return;
    int current = g_nameCounter.load();
    const int next = static_cast<int>(value) + 1;
    // A failed exchange reloads current, so the loop ends as soon as this thread, or another one,
    // has brought the counter to at least next.
    while (current < next && !g_nameCounter.compare_exchange_weak(current, next))
    {
    }
}

CUMLEntity::CUMLEntity()
{
    SetType("uml_entity");
    SetZoom(1.0);
    SetSizeLimits({0, 0}, {0, 0});
    SetName(GenerateObjectName());
}

std::unique_ptr<CDiagramEntity> CUMLEntity::Clone() const
{
    auto clone = std::make_unique<CUMLEntity>();
    clone->Copy(*this);
    return clone;
}

void CUMLEntity::Copy(const CDiagramEntity& source)
{
    CDiagramEntity::Copy(source);
    // Two objects of one container must not share a name, since links refer to objects by name.
    SetName(GenerateObjectName());
    if (const auto* uml = dynamic_cast<const CUMLEntity*>(&source))
    {
        m_package = uml->m_package;
        m_fillColor = uml->m_fillColor;
        m_font = uml->m_font;
        m_displayOptions = uml->m_displayOptions;
        // The stereotype is stored in every element: a copy (undo, duplicate) must keep it.
        m_stereotype = uml->m_stereotype;
        m_copiedFrom = uml->GetName();
        // In a derived class this runs that class's override before its own fields are copied,
        // which is why overriding Copy methods call it once more.
        UpdateSizeLimits();
    }
}

bool CUMLEntity::Differs(const CDiagramEntity& other) const
{
    if (CDiagramEntity::Differs(other))
        return true;
    const auto* uml = dynamic_cast<const CUMLEntity*>(&other);
    if (uml == nullptr)
        return true;
    return m_package != uml->m_package || m_fillColor != uml->m_fillColor || m_font != uml->m_font ||
           m_copiedFrom != uml->m_copiedFrom || m_displayOptions != uml->m_displayOptions ||
           m_stereotype != uml->m_stereotype;
}

// The type is compared before anything is parsed, so an element of another kind changes no field
// of this object. rest is overwritten even when the element is refused.
bool CUMLEntity::ReadHead(const wxString& element, wxString& rest)
{
    wxString type;
    rest = element;
    SplitTypeAndData(type, rest);
    if (type != GetType())
        return false;
    return ParseCommonFields(rest);
}

bool CUMLEntity::FromString(const wxString& element)
{
    wxString rest;
    if (!ReadHead(element, rest))
        return false;
    const std::vector<wxString> fields = SplitString(rest, ',');
    wxString package = fields[0];
    UnescapeDiagramText(package);
    m_package = package;
    m_font = fields.size() > 1 ? fields[1] : wxString();
    m_fillColor = fields.size() > 2 ? static_cast<COLORREF>(ParseDiagramInt(fields[2])) : 0;
    UpdateSizeLimits();
    return true;
}

wxString CUMLEntity::GetString() const
{
    wxString package = m_package;
    EscapeDiagramText(package);
    return FormatCommonFields() +
           wxString::Format(",%s,%s,%d;", package, m_font, static_cast<int>(m_fillColor));
}

void CUMLEntity::SetRect(double left, double top, double right, double bottom)
{
    // The base rule without refreshing a property dialog.
    PlaceRect(left, top, right, bottom);
}

platform::PixelPoint CUMLEntity::GetLinkPoint(int side) const
{
    const platform::PixelRect r = GetRect();
    // Adding half of a 64-bit difference avoids the overflow that left + right could cause; 10 and
    // 21 give 15.
    const int midX = static_cast<int>(r.left + (std::int64_t{r.right} - r.left) / 2);
    const int midY = static_cast<int>(r.top + (std::int64_t{r.bottom} - r.top) / 2);
    switch (side)
    {
    case LINK_LEFT:
        return {r.left, midY};
    case LINK_RIGHT:
        return {r.right, midY};
    case LINK_TOP:
        return {midX, r.top};
    case LINK_BOTTOM:
        return {midX, r.bottom};
    case LINK_START:
        return {r.left, r.top};
    case LINK_END:
        return {r.right, r.bottom};
    default:
        return {-1, -1};
    }
}

// A point counts when it is within one unit of an edge. Later tests overwrite earlier ones, so at
// a corner left and right win over top and bottom: the top left corner gives LINK_LEFT.
int CUMLEntity::GetLinkSideAt(platform::PixelPoint point) const
{
    const platform::PixelRect r = GetRect();
    const auto near = [](int a, int b) { return std::llabs(std::int64_t{a} - b) <= 1; };
    int side = 0;
    if (point.x >= r.left && point.x <= r.right)
    {
        if (near(point.y, r.top))
            side = LINK_TOP;
        if (near(point.y, r.bottom))
            side = LINK_BOTTOM;
    }
    if (point.y >= r.top && point.y <= r.bottom)
    {
        if (near(point.x, r.left))
            side = LINK_LEFT;
        if (near(point.x, r.right))
            side = LINK_RIGHT;
    }
    return side;
}

// Centres a marker-sized square on the link point. The halves are whole numbers, so a marker of 7
// gives a square of 6.
platform::PixelRect CUMLEntity::GetLinkPointRect(int side) const
{
    const platform::PixelPoint p = GetLinkPoint(side);
    const tDiagramSize marker = GetMarkerSize();
    return {ClampToInt(std::int64_t{p.x} - marker.cx / 2), ClampToInt(std::int64_t{p.y} - marker.cy / 2),
            ClampToInt(std::int64_t{p.x} + marker.cx / 2), ClampToInt(std::int64_t{p.y} + marker.cy / 2)};
}

CUMLEntityDummy::CUMLEntityDummy()
{
    SetType("uml_dummy");
}

std::unique_ptr<CDiagramEntity> CUMLEntityDummy::Clone() const
{
    auto clone = std::make_unique<CUMLEntityDummy>();
    clone->Copy(*this);
    return clone;
}
