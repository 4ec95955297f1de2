/*
 * Gives the simple boxes of a class diagram their look, size rules, text form and HTML: the
 * interface circle, the label, the note and the package. A change of title, and for labels and
 * notes also of the rectangle, runs into UpdateSizeLimits, which measures the text and raises the
 * minimum size. Notes and packages also ask the parent container how much room their links need,
 * and ApplyMinimum then enlarges the box and has the linked segments adjusted. Cloning goes
 * through Copy, so what Copy carries over is what a clone keeps.
 */
#include "diagram/UMLClassObjects.h"

#include "core/AppCore.h"
#include "core/LangFormat.h"
#include "diagram/ClassDiagramFiles.h"
#include "diagram/DiagramText.h"
#include "diagram/UMLEntityContainer.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <algorithm>

namespace
{
// The class-diagram table sits in the language database at this offset from its own ids.
constexpr int kClassDiagramStringBase = 52600 - 1000;

// A short element has fewer fields than the reader asks for; those past the end read as empty text
// instead of indexing outside the vector.
wxString FieldAt(const std::vector<wxString>& fields, size_t index)
{
    return index < fields.size() ? fields[index] : wxString();
}

// Rounds to the nearest multiple of 8, not upwards: 116 gives 14.5 + 0.5 = 15 and so 120, while
// 115 gives 14.875, cut to 14, and so 112.
int RoundTo8(double value)
{
    return TruncateToInt(value * 0.125 + 0.5) * 8;
}

// A stored point size is kept as read; drawing and measuring stay within a sane range.
double UsablePointSize(int pointSize)
{
    return std::clamp(pointSize, 1, 500);
}

// The difference is taken in 64 bits because corners far apart, such as -2000000000 and
// 2000000000, would overflow an int before the clamp could act.
int Width(const CDiagramEntity& object)
{
    const platform::PixelRect r = object.GetRect();
    return ClampToInt(std::int64_t{r.right} - r.left);
}

int Height(const CDiagramEntity& object)
{
    const platform::PixelRect r = object.GetRect();
    return ClampToInt(std::int64_t{r.bottom} - r.top);
}

// The text is escaped first and the breaks put in afterwards; the other way round the <br> tags
// would be escaped too and show up as text.
wxString MultilineHtml(const wxString& text)
{
    wxString html = HtmlText(text);
    html.Replace("\r\n", "<br>");
    return html;
}

// Sets the minimum and enlarges the object from its top-left corner to it; links follow.
void ApplyMinimum(CUMLEntity& object, tDiagramSize minimum)
{
    object.SetMinimumSize(minimum);
    const int w = Width(object), h = Height(object);
    // A box that already meets the minimum in both directions keeps its rectangle, and its links
    // are left alone.
    if (w >= minimum.cx && h >= minimum.cy)
        return;
    // Each direction takes the larger of its present and its minimum size, so a box that is too
    // low but wide enough keeps its width.
    object.SetRight(object.GetLeft() + std::max(w, minimum.cx));
    object.SetBottom(object.GetTop() + std::max(h, minimum.cy));
    // The cast gives null for an object without a parent or inside another kind of container; then
    // there are no segments to adjust.
    if (auto* container = dynamic_cast<CUMLEntityContainer*>(object.GetParent()))
        container->AdjustLinkedSegments(&object, nullptr);
}
} // namespace

wxString ClassDiagramString(int id)
{
    // Ids below 2000 belong to the class-diagram table and are shifted: 1003 becomes 51600 + 1003
    // = 52603. From 2000 on an id is used as it stands.
    const int langId = id < 2000 ? kClassDiagramStringBase + id : id;
    // Messages must never be blank, also before a language database is open.
    const wxString text = LangString(langId);
    return text.empty() ? BuiltinLangString(langId) : text;
}

// Interface.

CUMLEntityInterface::CUMLEntityInterface()
{
    SetType("uml_interface");
    SetTitle(ClassDiagramString(1006));
    // Equal smallest and largest sizes are what fix the circle at 32 by 32.
    SetSizeLimits({32, 32}, {32, 32});
    SetKindSize({32, 32});
    SetBkColor(0xD9FFFF);
}

std::unique_ptr<CDiagramEntity> CUMLEntityInterface::Clone() const
{
    return CloneAs(*this);
}

// Unlike the base, which accepts a point anywhere along an edge, this accepts only the marker
// squares around the four link points. Right and bottom bounds are exclusive: for a circle at
// 100,100 and a marker of 8, the bottom square covers x 112 to 119 and y 128 to 135. Where squares
// overlap, the order of the list decides, bottom first.
int CUMLEntityInterface::GetLinkSideAt(platform::PixelPoint point) const
{
    for (int side : {LINK_BOTTOM, LINK_RIGHT, LINK_TOP, LINK_LEFT})
    {
        const platform::PixelRect r = GetLinkPointRect(side);
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return side;
    }
    return 0;
}

// Starts with a strip 14 units high above the circle and as wide as it, then widens it evenly to
// both sides until the bold title and a marker's width at each end fit. With a circle from 100 to
// 132, a marker of 8 and a title 50 wide, the excess is 50 + 16 - 32 = 34, so the box runs from 83
// to 149.
platform::RectD CUMLEntityInterface::GetNameBox(double zoom) const
{
    const platform::PixelRect r = GetRect();
    const double m = TruncateToInt(GetMarkerSize().cx * zoom + 0.5);
    platform::RectD box{r.left * zoom, r.top * zoom - TruncateToInt(14 * zoom + 0.5), r.right * zoom,
                        r.top * zoom};
    const double width = MeasureDiagramText(GetTitle(), TruncateToInt(12 * zoom + 0.5), true).width;
    const double excess = width + 2 * m - (box.right - box.left);
    if (excess > 0)
    {
        // Integer halving keeps the shift in whole pixels; an excess of 35 moves each side by 17.
        const double half = static_cast<int>(excess) / 2;
        box.left -= half;
        box.right += half;
    }
    return box;
}

wxString CUMLEntityInterface::Export(int format) const
{
    if (format != 2)
        return wxString();
    const platform::PixelRect r = GetRect();
    // Measured at zoom 1, because the page is written in the diagram's own units whatever the zoom
    // on screen.
    const platform::RectD name = GetNameBox(1.0);
    return wxString::Format(
               "<div style='position:absolute;left:%d;top:%d;width:32;height:32;background-color:#%s;"
               "background-image:url(\"images/interface.gif\");background-repeat:no-repeat;'>"
               "&nbsp;</div>\n",
               r.left, r.top, ColorrefToHex(GetBkColor())) +
           wxString::Format("<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;font-family:%s;"
                            "font-size:%d;font-weight:bold;text-align:center;'>%s</div>",
                            TruncateToInt(name.left), r.top - 14, TruncateToInt(name.right - name.left), 14,
                            HtmlText(GetFont()), 12, HtmlText(GetTitle()));
}

// Label.

CUMLEntityLabel::CUMLEntityLabel()
{
    SetType("uml_label");
    SetSizeLimits({48, 14}, {-1, -1});
    SetKindSize({48, 14});
    SetBkColor(0);
    // The base setter is named explicitly so that construction skips the measuring done by this
    // class's SetTitle; the same holds for the note and the package.
    CUMLEntity::SetTitle(ClassDiagramString(1005));
}

std::unique_ptr<CDiagramEntity> CUMLEntityLabel::Clone() const
{
    return CloneAs(*this);
}

// A new field of the label has to be added here as well as in Differs, GetString and FromString;
// otherwise clones, comparisons or stored diagrams lose it.
void CUMLEntityLabel::Copy(const CDiagramEntity& source)
{
    CUMLEntity::Copy(source);
    if (const auto* label = dynamic_cast<const CUMLEntityLabel*>(&source))
    {
        m_pointSize = label->m_pointSize;
        m_bold = label->m_bold;
        m_italic = label->m_italic;
        m_underline = label->m_underline;
        // The base Copy has already called UpdateSizeLimits, but at that time the label still had
        // its own old point size and style, so the limit is worked out again.
        UpdateSizeLimits();
    }
}

bool CUMLEntityLabel::Differs(const CDiagramEntity& other) const
{
    if (CUMLEntity::Differs(other))
        return true;
    // An object of another kind makes the cast null and counts as different.
    const auto* label = dynamic_cast<const CUMLEntityLabel*>(&other);
    return label == nullptr || label->m_pointSize != m_pointSize || label->m_bold != m_bold ||
           label->m_italic != m_italic || label->m_underline != m_underline;
}

// Reads by position what GetString writes after the common fields: package, font, colour, point
// size, bold, italic, underline. Because of FieldAt, a missing field is parsed as empty text and
// does not make the element fail.
bool CUMLEntityLabel::FromString(const wxString& element)
{
    wxString rest;
    if (!ReadHead(element, rest))
        return false;
    const std::vector<wxString> fields = SplitString(rest, ',');
    wxString package = FieldAt(fields, 0);
    UnescapeDiagramText(package);
    SetPackage(package);
    SetFont(FieldAt(fields, 1));
    SetBkColor(static_cast<COLORREF>(ParseDiagramInt(FieldAt(fields, 2))));
    const int pointSize = ParseDiagramInt(FieldAt(fields, 3));
    m_bold = ParseDiagramInt(FieldAt(fields, 4));
    m_italic = ParseDiagramInt(FieldAt(fields, 5));
    m_underline = ParseDiagramInt(FieldAt(fields, 6));
    if (pointSize != m_pointSize)
    {
        m_pointSize = pointSize;
        UpdateSizeLimits();
    }
    // Bold and italic change the measured height too, so this has to run even when the point size
    // stayed the same.
    UpdateSizeLimits();
    return true;
}

wxString CUMLEntityLabel::GetString() const
{
    wxString package = GetPackage();
    // The package is free text and the fields are split at commas, so it is escaped on a copy
    // before it goes into the record.
    EscapeDiagramText(package);
    return FormatCommonFields() + wxString::Format(",%s,%s,%d,%d,%d,%d,%d;", package, GetFont(),
                                                   static_cast<int>(GetBkColor()), m_pointSize, m_bold,
                                                   m_italic, m_underline);
}

wxString CUMLEntityLabel::Export(int format) const
{
    if (format != 2)
        return wxString();
    const platform::PixelRect r = GetRect();
    return wxString::Format(
        "<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;font-family:%s;"
        "font-size:%d;overflow:hidden;font-weight:%s;font-style:%s;text-decoration:%s;'>%s"
        "</div>",
        r.left, r.top, Width(*this), Height(*this), HtmlText(GetFont()), m_pointSize,
        m_bold != 0 ? "bold" : "normal", m_italic != 0 ? "italic" : "normal",
        m_underline != 0 ? "underline" : "none", MultilineHtml(GetTitle()));
}

// A new width wraps the text differently, so the height needed is measured again; a label made
// narrower can grow downwards.
void CUMLEntityLabel::SetRect(double left, double top, double right, double bottom)
{
    CUMLEntity::SetRect(left, top, right, bottom);
    UpdateSizeLimits();
}

void CUMLEntityLabel::SetTitle(const wxString& title)
{
    CUMLEntity::SetTitle(title);
    UpdateSizeLimits();
}

// Fits the height to the wrapped title. The box is only ever made higher here, not lower, and an
// empty title leaves box and limit as they are. A text measured at 29.2 gives 29.7 after adding
// the half, so h is 29: a box 14 high is extended to 29 and the minimum becomes 48 by 29.
void CUMLEntityLabel::UpdateSizeLimits()
{
    if (GetTitle().empty())
        return;
    const int h = TruncateToInt(MeasureDiagramText(GetTitle(), UsablePointSize(m_pointSize), m_bold != 0,
                                                   std::max(Width(*this), GetKindSize().cx), m_italic != 0)
                                    .height +
                                0.5);
    if (Height(*this) < h)
        SetBottom(GetTop() + h);
    SetMinimumSize(h > 14 ? tDiagramSize{48, h} : tDiagramSize{48, 14});
}

// Note.

CUMLEntityNote::CUMLEntityNote()
{
    SetType("uml_note");
    SetSizeLimits({96, 64}, {-1, -1});
    SetKindSize({96, 64});
    SetBkColor(0xDFFFDF);
    CUMLEntity::SetTitle(ClassDiagramString(1004));
}

std::unique_ptr<CDiagramEntity> CUMLEntityNote::Clone() const
{
    return CloneAs(*this);
}

void CUMLEntityNote::SetRect(double left, double top, double right, double bottom)
{
    CUMLEntity::SetRect(left, top, right, bottom);
    UpdateSizeLimits();
}

void CUMLEntityNote::SetTitle(const wxString& title)
{
    CUMLEntity::SetTitle(title);
    UpdateSizeLimits();
}

// The height is that of the wrapped text plus its margins. With a marker of 8 and the default
// width of 96, the text wraps at 88; a height of 75 then gives 75 + 8 + 4 + 1 = 88, which is above
// the default 64 and becomes the minimum.
void CUMLEntityNote::UpdateSizeLimits()
{
    // From the default size each time, so that the limit also shrinks with the text.
    double h = GetKindSize().cy;
    double w = GetKindSize().cx;
    if (!GetTitle().empty())
    {
        const int m = GetMarkerSize().cx;
        // A rectangle not yet set (while copying) is measured at the smallest width.
        const double boxWidth = std::max(std::max(Width(*this), GetKindSize().cx) - 2 * (m / 2), 1);
        const double textHeight = MeasureDiagramText(GetTitle(), 12, false, boxWidth).height;
        h = std::max(h, textHeight + m / 2 * 2 + m / 2 + 1);
    }
    if (auto* container = dynamic_cast<CUMLEntityContainer*>(GetParent()))
    {
        // The first value is a height and the second a width that the links attached to this note
        // ask for; the larger demand wins in each direction.
        const auto [p, q] = container->GetLinkOffsetExtent(GetName());
        h = std::max<double>(h, p);
        w = std::max<double>(w, q);
    }
    const tDiagramSize minimum{RoundTo8(w), RoundTo8(h)};
    // The present size is checked besides the stored limit, so a box that was made too small is
    // enlarged even when the minimum itself has not changed.
    if (!(GetMinimumSize() == minimum) || Width(*this) < minimum.cx || Height(*this) < minimum.cy)
        ApplyMinimum(*this, minimum);
}

wxString CUMLEntityNote::Export(int format) const
{
    if (format != 2)
        return wxString();
    const platform::PixelRect r = GetRect();
    const int width = Width(*this), height = Height(*this);
    return wxString::Format(
        "<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;border:1px solid black;"
        "background-color:#%s;'><div style='position:absolute;left:%d;top:-1;width:9:height:9;"
        "background-image:url(\"images/note.gif\");background-repeat:no-repeat;'>"
        "&nbsp;&nbsp;&nbsp;&nbsp;</div><div style='position:absolute;left:1;top:10;width:%d;"
        "height:%d;font-size:%d;font-family:%s;text-align:left;overflow:hidden;'>%s</div></div>",
        r.left, r.top, width, height, ColorrefToHex(GetBkColor()), width - 10, width - 2, height - 11, 12,
        HtmlText(GetFont()), MultilineHtml(GetTitle()));
}

// Package.

CUMLEntityPackage::CUMLEntityPackage()
{
    SetType("uml_package");
    SetSizeLimits({112, 80}, {-1, -1});
    SetKindSize({112, 80});
    SetBkColor(0xFFDDDD);
    CUMLEntity::SetTitle(ClassDiagramString(1003));
}

std::unique_ptr<CDiagramEntity> CUMLEntityPackage::Clone() const
{
    return CloneAs(*this);
}

void CUMLEntityPackage::SetTitle(const wxString& title)
{
    wxString text = title;
    text.Trim(true).Trim(false);
    text.Replace("\r", wxString());
    text.Replace("\n", wxString());
    text.Replace(" ", wxString());
    CUMLEntity::SetTitle(text);
    UpdateSizeLimits();
}

// The top link starts from the tab, not from the middle of the box. For a box at x 100 and a
// marker of 8 the point is at 140, within the tab that Export draws from 108 to 188.
platform::PixelPoint CUMLEntityPackage::GetLinkPoint(int side) const
{
    if (side == LINK_TOP)
    {
        const platform::PixelRect r = GetRect();
        return {ClampToInt(std::int64_t{r.left} + 5 * GetMarkerSize().cx), r.top};
    }
    // The base would return two corners for these codes; a package answers with the same -1,-1
    // that stands for no link point.
    if (side == LINK_START || side == LINK_END)
        return {-1, -1};
    return CUMLEntity::GetLinkPoint(side);
}

// Only the width follows the bold title and the links; the minimum height stays at the default 80.
// With a marker of 8, a title measured at 136 needs 136 + 16 = 152.
void CUMLEntityPackage::UpdateSizeLimits()
{
    const double measured = GetTitle().empty() ? 112 : MeasureDiagramText(GetTitle(), 12, true, 112).width;
    const double wanted = measured + 2 * GetMarkerSize().cx;
    double w = wanted > 112 ? wanted : 112;
    if (auto* container = dynamic_cast<CUMLEntityContainer*>(GetParent()))
        w = std::max<double>(w, container->GetLinkOffsetExtent(GetName()).second);
    const tDiagramSize minimum{RoundTo8(w), GetKindSize().cy};
    if (!(GetMinimumSize() == minimum) || Width(*this) < minimum.cx || Height(*this) < minimum.cy)
        ApplyMinimum(*this, minimum);
}

bool CUMLEntityPackage::SetTitleChecked(const wxString& title)
{
    auto* container = dynamic_cast<CUMLEntityContainer*>(GetParent());
    // These cases are accepted without comparing and without changing the title, so true does not
    // mean that a rename took place.
    if (container == nullptr || title.empty() || title == ClassDiagramString(1003))
        return true;
    const wxString package = container->GetPackage();
    // Objects outside the container's current package are not seen with their own titles, so the
    // package is switched to "all" for the search.
    container->SetPackage("all");
    bool taken = false;
    for (int i = 0; i < container->GetSize() && !taken; ++i)
    {
        const CDiagramEntity* object = container->GetAt(i);
        taken = object != this && object->GetTitle() == title;
    }
    // The user's package has to be back on every path, and before the message box opens, since the
    // diagram may be repainted behind it.
    container->SetPackage(package);
    if (taken)
    {
        platform::Ui().MessageBox(ClassDiagramString(1016), ClassDiagramString(IDS_CD_CAPTION),
                                  MB_OK | MB_ICONERROR);
        return false;
    }
    if (title != GetTitle())
        SetTitle(title);
    return true;
}

// Draws two boxes, the tab and the body under it. With m = 8 the tab starts 8 to the right of the
// corner and is 80 by 16; the body begins 16 lower and is 16 less high, so both together fill the
// rectangle.
wxString CUMLEntityPackage::Export(int format) const
{
    if (format != 2)
        return wxString();
    const platform::PixelRect r = GetRect();
    const double z = GetZoom();
    const int m = TruncateToInt(GetMarkerSize().cx * z + 0.5);
    const wxString fill = ColorrefToHex(GetBkColor());
    return wxString::Format(
               "<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;border:1px solid black;"
               "background-color:#%s;'>&nbsp;</div>",
               r.left + m, r.top, 10 * m, 2 * m, fill) +
           wxString::Format(
               "<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;border:1px solid black;"
               "background-color:#%s;text-align:center;font-family:%s;font-size:%d;overflow:hidden;'>"
               "<b>%s</b></div>",
               r.left, r.top + 2 * m, Width(*this), Height(*this) - 2 * m, fill, HtmlText(GetFont()),
               TruncateToInt(12 * z + 0.5), HtmlText(GetTitle()));
}
