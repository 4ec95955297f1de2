/*
 * Keeps a diagram object's rectangle, selection and text fields, and turns them into a line of
 * text and back. Reading goes from FromString through SplitTypeAndData and ParseCommonFields to
 * SetRect; writing goes from GetString through FormatCommonFields, and both sides rely on the same
 * field order and escapes. SetRect passes through PlaceRect, which applies the size limits, and
 * then refreshes an attached property dialog. Commands are passed on to the container the object
 * points to but does not own. The free functions convert numbers, split fields and walk lines for
 * hit tests.
 */
#include "diagram/DiagramEntity.h"

#include "diagram/DiagramEntityContainer.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

// Left and top count as inside, right and bottom do not, so a rectangle of zero width or height
// holds no point.
bool PointInRect(const platform::PixelRect& rect, platform::PixelPoint point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// These characters delimit the stored form, so a title or name must not hold them raw: "a,b" is
// written as "a\commab". No replacement word holds a character that is replaced later, so an
// escape is not escaped again.
void EscapeBase(wxString& text)
{
    text.Replace(":", "\\colon");
    text.Replace(";", "\\semicolon");
    text.Replace(",", "\\comma");
    text.Replace("\r\n", "\\newline");
}

void UnescapeBase(wxString& text)
{
    text.Replace("\\colon", ":");
    text.Replace("\\semicolon", ";");
    text.Replace("\\comma", ",");
    text.Replace("\\newline", "\r\n");
}

// The number at the start of a field, after white space and an optional "+".
std::string NumberStart(const wxString& text)
{
    std::string s = text.ToStdString(wxConvUTF8);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r')))
        ++i;
    // std::from_chars takes no leading "+", so it is skipped here. In "+-5" it stays, which makes
    // the parse fail and give 0 instead of -5.
    if (i < s.size() && s[i] == '+' && i + 1 < s.size() && s[i + 1] != '-')
        ++i;
    return s.substr(i);
}

} // namespace

int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

CDiagramEntity::CDiagramEntity() = default;

CDiagramEntity::~CDiagramEntity() = default;

// Type, title, group, zoom and the property dialog keep their values.
void CDiagramEntity::Reset()
{
    m_left = m_top = m_right = m_bottom = 0;
    m_markerSize = {8, 8};
    m_minimumSize = {1, 1};
    m_maximumSize = {-1, -1};
    m_selected = false;
    m_container = nullptr;
    m_name.clear();
}

// Makes a plain CDiagramEntity, so a derived class has to override this for its clones to keep
// their own type and fields.
std::unique_ptr<CDiagramEntity> CDiagramEntity::Clone() const
{
    auto clone = std::make_unique<CDiagramEntity>();
    clone->Copy(*this);
    return clone;
}

void CDiagramEntity::Copy(const CDiagramEntity& source)
{
    Reset();
    m_markerSize = source.m_markerSize;
    // The limits have to be in place before SetRect below, which holds the copied rectangle to
    // them.
    SetSizeLimits(source.GetMinimumSize(), source.GetMaximumSize());
    // Before the container is taken, so that copying a selected group member selects nothing else.
    Select(source.IsSelected());
    m_container = source.m_container;
    m_type = source.m_type;
    SetTitle(source.GetTitle());
    SetName(source.GetName());
    m_group = source.m_group;
    SetRect(source.m_left, source.m_top, source.m_right, source.m_bottom);
}

// Selection, zoom and the property dialog do not count as a difference, but belonging to another
// container does.
bool CDiagramEntity::Differs(const CDiagramEntity& other) const
{
    return m_markerSize != other.m_markerSize || GetMinimumSize() != other.GetMinimumSize() ||
           GetMaximumSize() != other.GetMaximumSize() || m_container != other.m_container ||
           m_type != other.m_type || GetTitle() != other.GetTitle() || GetName() != other.GetName() ||
           m_group != other.m_group || m_left != other.m_left || m_top != other.m_top ||
           m_right != other.m_right || m_bottom != other.m_bottom;
}

bool CDiagramEntity::FromString(const wxString& element)
{
    wxString type;
    wxString data = element;
    SplitTypeAndData(type, data);
    // The object's own type must be set beforehand. Text that could not be split arrives with an
    // empty type and so is refused for a typed object.
    if (type != m_type)
        return false;
    return ParseCommonFields(data);
}

wxString CDiagramEntity::Export(int) const
{
    return wxString();
}

wxString CDiagramEntity::GetString() const
{
    return FormatCommonFields() + ";";
}

platform::PixelRect CDiagramEntity::GetRect() const
{
    return {TruncateToInt(m_left), TruncateToInt(m_top), TruncateToInt(m_right), TruncateToInt(m_bottom)};
}

// Left and top stay put and only right and bottom give way to the limits. With the default minimum
// of 1, left 50 and right 20 measure -30, so right becomes 51; a reversed rectangle survives only
// where the minimum is -1. The maximum is applied last and wins over a larger minimum.
void CDiagramEntity::PlaceRect(double left, double top, double right, double bottom)
{
    SetLeft(left);
    SetTop(top);
    SetRight(right);
    SetBottom(bottom);
    const tDiagramSize minimum = GetMinimumSize();
    const tDiagramSize maximum = GetMaximumSize();
    // 64-bit: a damaged text may hold coordinates at the ends of the int range.
    const auto width = [this] { return std::int64_t{GetRect().right} - GetRect().left; };
    const auto height = [this] { return std::int64_t{GetRect().bottom} - GetRect().top; };
    if (minimum.cx != -1 && width() < minimum.cx)
        SetRight(GetLeft() + minimum.cx);
    if (minimum.cy != -1 && height() < minimum.cy)
        SetBottom(GetTop() + minimum.cy);
    if (maximum.cx != -1 && width() > maximum.cx)
        SetRight(GetLeft() + maximum.cx);
    if (maximum.cy != -1 && height() > maximum.cy)
        SetBottom(GetTop() + maximum.cy);
}

void CDiagramEntity::SetRect(double left, double top, double right, double bottom)
{
    PlaceRect(left, top, right, bottom);
    if (m_propertyDialog != nullptr)
        m_propertyDialog->SetValues();
}

void CDiagramEntity::SetRect(const platform::PixelRect& rect)
{
    const platform::PixelRect r = rect.Normalized();
    SetRect(r.left, r.top, r.right, r.bottom);
}

void CDiagramEntity::MoveRect(double dx, double dy)
{
    SetRect(m_left + dx, m_top + dy, m_right + dx, m_bottom + dy);
}

void CDiagramEntity::SetSizeLimits(tDiagramSize minimum, tDiagramSize maximum)
{
    SetMinimumSize(minimum);
    SetMaximumSize(maximum);
}

// Selecting a grouped object also selects the rest of its group through the container; deselecting
// affects this object alone.
void CDiagramEntity::Select(bool selected)
{
    m_selected = selected;
    if (selected && m_group != 0 && m_container != nullptr)
        m_container->SendCommandToObjects(CMD_SELECT_GROUP, false, this, nullptr, false);
}

bool CDiagramEntity::IntersectsRect(platform::PixelRect& rect) const
{
    rect = rect.Normalized();
    const platform::PixelRect own = GetRect().Normalized();
    const int left = std::max(own.left, rect.left);
    const int right = std::min(own.right, rect.right);
    const int top = std::max(own.top, rect.top);
    const int bottom = std::min(own.bottom, rect.bottom);
    // Rectangles that only touch do not intersect: 0 to 10 against 10 to 20 gives left 10 and
    // right 10.
    return left < right && top < bottom;
}

int CDiagramEntity::HitTest(platform::PixelPoint point, const platform::PixelRect& rect) const
{
    platform::PixelRect test = rect;
    const bool empty = rect.IsEmpty();
    // An empty rectangle could not be hit, so it is widened by 3 units on each side. It then
    // reports only the body, never a handle.
    if (empty)
        test = {ClampToInt(std::int64_t{test.left} - 3), ClampToInt(std::int64_t{test.top} - 3),
                ClampToInt(std::int64_t{test.right} + 3), ClampToInt(std::int64_t{test.bottom} + 3)};
    int result = DEHT_NONE;
    if (PointInRect(test, point))
    {
        result = DEHT_BODY;
        if (empty)
            return result;
    }
    // Handles are tried after the body and override it, also where a marker reaches outside the
    // rectangle. Where markers overlap on a small object, the highest code wins, so the right
    // middle handle comes before the corners.
    for (int handle = DEHT_RIGHTMIDDLE; handle >= DEHT_TOPLEFT; --handle)
        if (PointInRect(GetMarkerRect(handle, rect), point))
            return handle;
    return result;
}

bool CDiagramEntity::HandleCommand(int command, CDiagramEntity* sender, wxWindow* window)
{
    if (command < CMD_CUT || command > CMD_SELECT_GROUP)
        return false;
    if (command == CMD_SELECT_GROUP)
    {
        // Sets the flag directly, since going through Select would send the command to the whole
        // group again from each member.
        if (sender != nullptr && sender != this && sender->GetGroup() == m_group)
            m_selected = true;
        return false;
    }
    if (!IsSelected())
        return false;
    // Handled before the container is looked up, so properties also open for an object without
    // one.
    if (command == CMD_PROPERTIES)
    {
        ShowPropertyDialog(window, true);
        return true;
    }
    CDiagramEntityContainer* container = m_container;
    if (container == nullptr)
        return false;
    switch (command)
    {
    case CMD_CUT:
        // Deletes this object: nothing of it may be touched afterwards.
        container->Cut(this);
        return true;
    case CMD_COPY:
        container->Copy(this);
        return true;
    case CMD_DUPLICATE:
        container->Duplicate(this);
        Select(false);
        return true;
    case CMD_UP:
        container->MoveUp(this);
        return true;
    case CMD_DOWN:
        container->MoveDown(this);
        return true;
    case CMD_FRONT:
        container->BringToFront(this);
        return true;
    case CMD_BOTTOM:
        container->SendToBack(this);
        return true;
    default:
        return false;
    }
}

void CDiagramEntity::ShowPropertyDialog(wxWindow* parent, bool show)
{
    if (m_propertyDialog == nullptr)
        return;
    if (show)
    {
        // Show comes first because it creates the window on first use, and SetValues needs the
        // controls to exist.
        m_propertyDialog->Show(parent, m_propertyDialogTemplate);
        m_propertyDialog->SetValues();
    }
    else
        m_propertyDialog->Hide();
}

platform::PixelRect CDiagramEntity::GetMarkerRect(int handle, const platform::PixelRect& rect) const
{
    // A marker extends half its size to either side of its point: size 8 at x 100 spans 96 to 104.
    // The 64-bit values keep the differences and sums below from overflowing at extreme
    // coordinates.
    const std::int64_t halfWidth = m_markerSize.cx / 2;
    const std::int64_t halfHeight = m_markerSize.cy / 2;
    const std::int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    std::int64_t x = 0;
    std::int64_t y = 0;
    switch (handle)
    {
    case DEHT_TOPLEFT:
        x = l, y = t;
        break;
    case DEHT_TOPMIDDLE:
        x = l + (r - l) / 2, y = t;
        break;
    case DEHT_TOPRIGHT:
        x = r, y = t;
        break;
    case DEHT_BOTTOMLEFT:
        x = l, y = b;
        break;
    case DEHT_BOTTOMMIDDLE:
        x = l + (r - l) / 2, y = b;
        break;
    case DEHT_BOTTOMRIGHT:
        x = r, y = b;
        break;
    case DEHT_LEFTMIDDLE:
        x = l, y = t + (b - t) / 2;
        break;
    case DEHT_RIGHTMIDDLE:
        x = r, y = t + (b - t) / 2;
        break;
    default:
        return {};
    }
    return {ClampToInt(x - halfWidth), ClampToInt(y - halfHeight), ClampToInt(x + halfWidth),
            ClampToInt(y + halfHeight)};
}

// The order of the fields is the one ParseCommonFields reads by index, so both must change
// together. The type is written without escapes and must not hold a delimiter.
wxString CDiagramEntity::FormatCommonFields() const
{
    wxString title = GetTitle();
    wxString name = GetName();
    EscapeBase(title);
    EscapeBase(name);
    return m_type + ":" + FormatDiagramDouble(m_left) + "," + FormatDiagramDouble(m_top) + "," +
           FormatDiagramDouble(m_right) + "," + FormatDiagramDouble(m_bottom) + "," + title + "," + name +
           "," + wxString::Format("%d", m_group);
}

void CDiagramEntity::SplitTypeAndData(wxString& type, wxString& element) const
{
    const std::vector<wxString> parts = SplitString(element, ':');
    if (parts.size() != 2)
    {
        type.clear();
        return;
    }
    type = parts[0];
    type.Trim(true).Trim(false);
    element = parts[1];
    element.Trim(true).Trim(false);
}

bool CDiagramEntity::ParseCommonFields(wxString& data)
{
    wxString text = data;
    if (!text.empty() && text.Last() == ';')
        text.RemoveLast();
    if (text.empty())
        return false;
    // Splitting comes before unescaping, otherwise a comma inside a title would count as a
    // separator and shift the later fields.
    const std::vector<wxString> parts = SplitString(text, ',');
    if (parts.size() < 7)
        return false;
    wxString title = parts[4];
    wxString name = parts[5];
    UnescapeBase(title);
    UnescapeBase(name);
    SetRect(ParseDiagramDouble(parts[0]), ParseDiagramDouble(parts[1]), ParseDiagramDouble(parts[2]),
            ParseDiagramDouble(parts[3]));
    SetTitle(title);
    SetName(name);
    m_group = ParseDiagramInt(parts[6]);
    data.clear();
    // Fields after the seventh go back to the caller for derived data: "1,2,3,4,t,n,0,x,y;" leaves
    // "x,y", and exactly seven fields leave an empty text.
    for (size_t i = 7; i < parts.size(); ++i)
    {
        if (i > 7)
            data += ",";
        data += parts[i];
    }
    return true;
}

// A null dialog detaches the current one, which is not told about it.
void CDiagramEntity::SetPropertyDialog(CDiagramPropertyView* dialog, int templateId)
{
    m_propertyDialog = dialog;
    m_propertyDialogTemplate = templateId;
    if (dialog != nullptr)
        dialog->SetEntity(this);
}

// Empty parts are kept so that fields hold their positions: "a,,b" gives three parts, "a," gives
// two and an empty text gives one.
std::vector<wxString> SplitString(const wxString& text, wxUniChar separator)
{
    std::vector<wxString> parts;
    size_t start = 0;
    for (;;)
    {
        const size_t found = text.find(separator, start);
        if (found == wxString::npos)
            break;
        parts.push_back(text.substr(start, found - start));
        start = found + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Beyond the escapes for titles and names this covers "|" and "#"; the latter separates the fields
// of stored parameters.
void EscapeDiagramText(wxString& text)
{
    text.Replace(":", "\\colon");
    text.Replace(";", "\\semicolon");
    text.Replace(",", "\\comma");
    text.Replace("|", "\\bar");
    text.Replace("#", "\\hash");
    text.Replace("\r\n", "\\newline");
}

void UnescapeDiagramText(wxString& text)
{
    text.Replace("\\colon", ":");
    text.Replace("\\semicolon", ";");
    text.Replace("\\comma", ",");
    text.Replace("\\bar", "|");
    text.Replace("\\hash", "#");
    text.Replace("\\newline", "\r\n");
}

wxString FormatDiagramDouble(double value)
{
    // Fixed notation of a finite double needs at most 309 digits before the point.
    char buffer[400];
    // std::to_chars ignores the locale, so 1.5 becomes "1.500000" everywhere.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return wxString::FromAscii(buffer, result.ptr - buffer);
}

double ParseDiagramDouble(const wxString& text)
{
    const std::string s = NumberStart(text);
    double value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // "inf" and "nan" parse without an error, so they need the separate check to read as 0.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

int ParseDiagramInt(const wxString& text)
{
    const std::string s = NumberStart(text);
    long long value = 0;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), value);
    // Numbers too long even for 64 bits are clamped by their sign, as ClampToInt does for the
    // shorter ones: "3000000000" gives INT_MAX. "12.7" stops at the point and gives 12.
    if (result.ec == std::errc::result_out_of_range)
        return s.starts_with('-') ? INT_MIN : INT_MAX;
    if (result.ec != std::errc())
        return 0;
    return ClampToInt(value);
}

int TruncateToInt(double value)
{
    // NaN fails both comparisons below, and casting it or an out-of-range double to int is
    // undefined, so these checks must precede the cast.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

void PointNearLineProc(int x, int y, void* state)
{
    auto* s = static_cast<tPointNearLineState*>(state);
    // Hits within the 3 by 3 square around the point: for (5, 5), the line point (4, 6) counts and
    // (3, 5) does not. The flag is never cleared here, so each walk needs a fresh state.
    if (std::llabs(std::int64_t{x} - s->point.x) <= 1 && std::llabs(std::int64_t{y} - s->point.y) <= 1)
        s->hit = true;
}

void PointInRectLineProc(int x, int y, void* state)
{
    auto* s = static_cast<tPointInRectLineState*>(state);
    if (PointInRect(s->rect, {x, y}))
        s->hit = true;
}

// From (0, 0) to (3, 1) the error starts at 3 - 1 = 2 and proc gets (0, 0), (1, 0) and (2, 1).
// Equal end points give no call at all.
void WalkLine(int x1, int y1, int x2, int y2, void (*proc)(int, int, void*), void* state,
              const bool* stopOnHit)
{
    // Bresenham in 64 bits, the end point left out as the system's line walk does.
    std::int64_t x = x1, y = y1;
    const std::int64_t dx = std::llabs(std::int64_t{x2} - x1);
    const std::int64_t dy = -std::llabs(std::int64_t{y2} - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    std::int64_t error = dx + dy;
    while (x != x2 || y != y2)
    {
        proc(static_cast<int>(x), static_cast<int>(y), state);
        if (stopOnHit != nullptr && *stopOnHit)
            return;
        // Doubled once before either test, so both judge the same error and one pass can step in x
        // and y together, as from (1, 0) to (2, 1).
        const std::int64_t e2 = 2 * error;
        if (e2 >= dy)
        {
            error += dy;
            x += sx;
        }
        if (e2 <= dx)
        {
            error += dx;
            y += sy;
        }
    }
}
