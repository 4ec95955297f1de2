// The class diagram as C++ files and as an HTML page.
#include "diagram/ClassDiagramFiles.h"
#include "diagram/DiagramText.h"
#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLLineSegment.h"

#include <cmath>
#include <set>

namespace
{
// Shows every package while it lives, then the one shown before.
class CAllPackages
{
public:
    // The shown package is copied before it is changed, so the destructor can put it back. The
    // const_cast lets const methods of the container use the guard. Guards may nest: ExportFiles
    // holds one while GetPackagePath makes another, and the inner one saves and restores "all".
    explicit CAllPackages(const CUMLEntityContainer& container)
        : m_container(const_cast<CUMLEntityContainer&>(container)), m_package(container.GetPackage())
    {
        m_container.SetPackage("all");
    }
    ~CAllPackages() { m_container.SetPackage(m_package); }
    // A copy would restore the package a second time, at the end of its own life, so copying is
    // ruled out.
    CAllPackages(const CAllPackages&) = delete;
    CAllPackages& operator=(const CAllPackages&) = delete;

private:
    CUMLEntityContainer& m_container;
    wxString m_package;
};

// Null for a null object as well as for an object of another kind, so callers can pass the result
// of a lookup without testing it first.
const CUMLEntityClass* AsClass(const CDiagramEntity* object)
{
    return dynamic_cast<const CUMLEntityClass*>(object);
}

// Used with '<' to reduce a template type to its class name: "List<int>" gives "List". Text
// without the character comes back whole.
wxString CutBefore(const wxString& text, wxUniChar c)
{
    const int at = text.Find(c);
    return at == wxNOT_FOUND ? text : text.Left(static_cast<size_t>(at));
}

bool Contains(const std::vector<wxString>& names, const wxString& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Half is added before the cut, so 2.6 becomes 3 and not 2.
int Rounded(double value)
{
    return TruncateToInt(value + 0.5);
}

// The include lists are checked against these titles, which keeps types without a class box, such
// as int, out of them. Titles may repeat here; callers test membership and nothing else.
std::vector<wxString> ClassTitles(const CUMLEntityContainer& container)
{
    std::vector<wxString> titles;
    for (int i = 0; i < container.GetSize(); ++i)
        if (const CUMLEntityClass* other = AsClass(container.GetAt(i)))
            titles.push_back(other->GetTitle());
    return titles;
}

// The other class boxes that lines from or to the box reach: a line of several segments counts
// from either end when its segment there has a style that fits; a line of one segment only when
// it ends at the box.
template <class Multi, class Single>
void AddLinkedClasses(const CUMLEntityContainer& container, const CUMLEntityClass& box, Multi multi,
                      Single single, std::vector<wxString>& list)
{
    // multi and single are tests on a segment's style, for lines of several segments and of one.
    // The titles found are added to list, which may already hold entries.
    for (int i = 0; i < container.GetSize(); ++i)
    {
        auto* segment = dynamic_cast<CUMLLineSegment*>(container.GetAt(i));
        if (segment == nullptr)
            continue;
        const int style = segment->GetStyle();
        // Lines refer to a box by its name, while the generated code uses its title; hence the
        // comparison with GetName here and GetTitle when the class is added.
        const bool atStart = segment->GetEndLink(LINK_START) == box.GetName();
        const bool atEnd = segment->GetEndLink(LINK_END) == box.GetName();
        // For a line of one segment the box at the start gets nothing. With composition, the class
        // at the end of such a line includes the class at its start and not the other way round.
        const bool several = container.GetChain(segment).size() > 1;
        const CUMLEntity* other = nullptr;
        if (several && (atStart || atEnd) && multi(style))
            other = atEnd ? container.GetStartNode(segment) : container.GetEndNode(segment);
        else if (!several && atEnd && single(style))
            other = container.GetStartNode(segment);
        // A line from the box back to itself is skipped. A missing node passes the first test as
        // null and is turned away by AsClass.
        if (other != &box && AsClass(other) != nullptr)
            AddUniqueClassName(other->GetTitle(), list);
    }
}
// The url stands in double quotes because the style attribute around it uses single ones.
wxString ImageDiv(double left, double top, int width, int height, const char* image)
{
    return wxString::Format(
        "<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;background-image:url("
        "\"%s\");background-repeat:no-repeat;'>&nbsp;</div>",
        Rounded(left), Rounded(top), width, height, image);
}

// Takes the four edges and derives the size from them. Empty text gives no div, so callers pass
// every label without checking. Font and text both come from the diagram and go through HtmlText.
wxString TextDiv(double left, double top, double right, double bottom, const wxString& font,
                 const char* align, const wxString& text)
{
    if (text.empty())
        return wxString();
    return wxString::Format("<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;font-family:%s;"
                            "font-size:12;background-color:transparent;text-align:%s;'>%s</div>",
                            Rounded(left), Rounded(top), Rounded(right - left), Rounded(bottom - top),
                            HtmlText(font), align, HtmlText(text));
}
} // namespace

// Segments yield text for the HTML format, 2, alone; other formats and invisible segments give an
// empty string.
wxString CUMLLineSegment::Export(int format) const
{
    const int style = GetStyle();
    if (format != 2 || (style & STYLE_INVISIBLE) != 0)
        return wxString();
    // Left and top are the start point, right and bottom the end point, so l may exceed r and t
    // may exceed b. Whatever needs a proper rectangle takes the minimum and maximum first.
    const double l = GetLeft(), t = GetTop(), r = GetRight(), b = GetBottom();
    // A segment without length counts as horizontal, coming from the left.
    const bool horizontal = IsHorizontal() || (l == r && t == b);
    // The line is one border of an otherwise empty div: the top border when horizontal, the left
    // one when vertical. A line from x 200 to x 50 at y 80 gives left 50, width 150 and height 1,
    // since the size across is raised from 0 to 1.
    wxString html =
        wxString::Format("<div style='position:absolute;left:%d;top:%d;width:%d;height:%d;border-%s:1px %s "
                         "black;'>&nbsp;</div>",
                         Rounded(std::min(l, r)), Rounded(std::min(t, b)),
                         std::max(Rounded(std::abs(r - l)), 1), std::max(Rounded(std::abs(b - t)), 1),
                         horizontal ? "top" : "left", (style & STYLE_DASHED) != 0 ? "dashed" : "solid");

    // Decorations go to the attached end when only the other end is on a node, as drawn.
    const bool endAtStart = !IsNodeSide(GetEndSide(LINK_END)) && IsNodeSide(GetEndSide(LINK_START));
    // The mirrored case, for the decoration that belongs to the start. It needs the end on a node
    // and the start loose, so it never holds together with endAtStart.
    const bool startAtEnd = !IsNodeSide(GetEndSide(LINK_START)) && IsNodeSide(GetEndSide(LINK_END));
    struct tPoint
    {
        double x, y;
    };
    // Start and end as points, so that the decorations can be placed by direction without caring
    // which end they sit on.
    const tPoint start{l, t}, end{r, b};
    // An image whose point lies at p, reaching back toward q along the line.
    const auto placed = [&](tPoint p, tPoint q, int along, int across, const char* h1, const char* h2,
                            const char* v1, const char* v2)
    {
        // With along 17 and across 9, a line reaching p.x 100 from the left puts the image at 84,
        // covering 84 to 100; from the right it begins at 100. Across the line, 9 / 2 is 4, which
        // leaves four pixels on either side of it.
        if (horizontal)
        {
            const bool fromLeft = q.x <= p.x;
            return ImageDiv(fromLeft ? p.x - along + 1 : p.x, p.y - across / 2, along, across,
                            fromLeft ? h1 : h2);
        }
        // Equal heights need no care here: a segment without length was already taken as
        // horizontal.
        const bool fromAbove = q.y < p.y;
        return ImageDiv(p.x - across / 2, fromAbove ? p.y - along + 1 : p.y, across, along,
                        fromAbove ? v1 : v2);
    };
    // The arrowhead, the crossed circle and the diamond share this tip. back is the opposite point
    // and gives the direction they face.
    const tPoint tip = endAtStart ? start : end;
    const tPoint back = endAtStart ? end : start;
    if ((style & STYLE_ARROWHEAD) != 0)
        html += placed(tip, back, 17, 9, "images/rarrow.gif", "images/larrow.gif", "images/darrow.gif",
                       "images/uarrow.gif");
    // Unlike the other decorations this one sits at the start of the line, and moves to the end
    // when the end alone is on a node.
    if ((style & STYLE_FILLED_ARROWHEAD) != 0)
    {
        // Named by where the line leaves the point to.
        const tPoint from = startAtEnd ? end : start;
        const tPoint to = startAtEnd ? start : end;
        html += placed(from, to, 17, 9, "images/lfarrow.gif", "images/rfarrow.gif", "images/ufarrow.gif",
                       "images/dfarrow.gif");
    }
    // The circle's centre lies 8 pixels from the tip along the line, so its edge touches the tip.
    // With the tip at (100, 50) and the line coming from the left, the centre is (92, 50) and the
    // image's corner (84, 42).
    if ((style & STYLE_CIRCLECROSS) != 0)
    {
        const double dx = back.x - tip.x, dy = back.y - tip.y;
        const double length = std::hypot(dx, dy);
        // A length of zero would divide by zero; the direction is then set to the left, in
        // agreement with the rule for segments without length above.
        const double ux = length == 0 ? -1 : dx / length, uy = length == 0 ? 0 : dy / length;
        html += ImageDiv(tip.x + ux * 8 - 8, tip.y + uy * 8 - 8, 16, 16, "images/partof.gif");
    }
    // The same image serves both directions of a line, so just the horizontal and the vertical
    // form differ.
    if ((style & STYLE_FILLED_DIAMOND) != 0)
        html += placed(tip, back, 16, 9, "images/lrdiamond.gif", "images/lrdiamond.gif",
                       "images/uddiamond.gif", "images/uddiamond.gif");

    // hm is the gap that keeps labels clear of the line and its ends, lh the height of one row of
    // text.
    const double hm = GetMarkerSize().cx / 2, lh = 14;
    const wxString& font = GetFont();
    // The 12 has to agree with the font-size in TextDiv, or the boxes beside a vertical line no
    // longer fit their text.
    const auto width = [&](const wxString& text) { return MeasureDiagramText(text, 12, false).width; };
    if (horizontal)
    {
        // Start and end labels share one box and are kept apart by alignment. When the line runs
        // to the left its start is at the right, so the two alignments change places.
        const bool toRight = r >= l;
        const double x0 = std::min(l, r), x1 = std::max(l, r);
        const char* startAlign = toRight ? "left" : "right";
        const char* endAlign = toRight ? "right" : "left";
        // The title and the two main labels go above the line, the secondary labels below it.
        html += TextDiv(x0, t - lh - hm, x1, t, font, "center", GetTitle());
        html += TextDiv(x0 + hm, t - lh - hm, x1 - hm, t - hm, font, startAlign, m_startLabel);
        html += TextDiv(x0 + hm, b + hm, x1 - hm, b + lh + hm, font, startAlign, m_secondaryStartLabel);
        html += TextDiv(x0 + hm, t - lh - hm, x1 - hm, t - hm, font, endAlign, m_endLabel);
        html += TextDiv(x0 + hm, b + hm, x1 - hm, b + lh + hm, font, endAlign, m_secondaryEndLabel);
        return html;
    }
    const double y0 = std::min(t, b), y1 = std::max(t, b);
    // Beside a vertical line the title and the main labels stand on the left, ending hm before the
    // line, and the secondary labels stand on the right.
    html += TextDiv(r - 2 * hm - width(GetTitle()), y0, r - hm, y1, font, "right", GetTitle());
    const bool down = b >= t;
    // Labels stay within the height of the line at their own end. From 100 down to 300 the start
    // row is 100 to 114 and the end row 286 to 300; drawn upward, the two rows change places.
    const double startTop = down ? t : t - lh, endTop = down ? b - lh : b;
    html += TextDiv(l - width(m_startLabel) - 2 * hm, startTop, r - hm, startTop + lh, font, "right",
                    m_startLabel);
    html += TextDiv(l - width(m_endLabel) - 2 * hm, endTop, r - hm, endTop + lh, font, "right", m_endLabel);
    // On a vertical line this box is hm wider than its text, and the right alignment leaves that
    // space between the line and the text.
    html += TextDiv(l + hm, startTop, r + width(m_secondaryStartLabel) + 2 * hm, startTop + lh, font, "right",
                    m_secondaryStartLabel);
    html += TextDiv(l + hm, endTop, r + width(m_secondaryEndLabel) + 2 * hm, endTop + lh, font, "right",
                    m_secondaryEndLabel);
    return html;
}

// Callers append a file name directly, so a configured folder without a final slash gets one:
// "templates" becomes "templates/". With nothing configured the program folder is used as it
// comes.
wxString CUMLEntityContainer::GetTemplateFolder() const
{
    if (m_templateFolder.empty())
        return GetProgramFolder();
    return m_templateFolder.EndsWith("/") ? m_templateFolder : m_templateFolder + "/";
}

// First in the order of the container, not in the order of selecting; null when nothing is
// selected.
CDiagramEntity* CUMLEntityContainer::GetFirstSelected() const
{
    for (int i = 0; i < GetSize(); ++i)
        if (GetAt(i)->IsSelected())
            return GetAt(i);
    return nullptr;
}

// Does nothing unless exactly one object is selected and it is a segment. A segment with nodes at
// both ends is really turned round; for other lines just the styles of the outer segments are
// exchanged.
void CUMLEntityContainer::ReverseLink()
{
    if (CountSelected() != 1)
        return;
    auto* segment = dynamic_cast<CUMLLineSegment*>(GetFirstSelected());
    if (segment == nullptr)
        return;
    const int startSide = segment->GetEndSide(LINK_START);
    const int endSide = segment->GetEndSide(LINK_END);
    if (IsNodeSide(startSide) && IsNodeSide(endSide))
    {
        // Links, sides, offsets and coordinates must all change ends together, otherwise the
        // segment would name one box while lying at the other. The start link is kept aside
        // because the next line overwrites it.
        const wxString start = segment->GetEndLink(LINK_START);
        segment->SetEndLink(LINK_START, segment->GetEndLink(LINK_END));
        segment->SetEndLink(LINK_END, start);
        segment->SetEndSide(LINK_START, endSide);
        segment->SetEndSide(LINK_END, startSide);
        std::swap(segment->m_offsetStart, segment->m_offsetEnd);
        segment->SetRect(segment->GetRight(), segment->GetBottom(), segment->GetLeft(), segment->GetTop());
        return;
    }
    // The segments of the line keep their places and links, and the decorations move from one end
    // to the other with the styles. If the line is a single segment, first and last are the same
    // object and its style stays as it was.
    CUMLLineSegment* first = GetFirstSegment(segment);
    CUMLLineSegment* last = GetLastSegment(segment);
    const int style = first->GetStyle();
    first->SetStyle(last->GetStyle());
    last->SetStyle(style);
}

// Gives the titles of the packages around the object, outermost first, joined by colons. The walk
// goes from the inside out and puts each title in front: "Inner:" becomes "Outer:Inner:", and the
// last colon is then removed. An object in no package gives an empty path.
wxString CUMLEntityContainer::GetPackagePath(const CUMLEntity& object) const
{
    // The enclosing packages may lie outside the one being shown, so all are made visible for the
    // lookup by name.
    CAllPackages all(*this);
    wxString path;
    std::set<wxString> seen;
    // Packages that contain each other end the walk instead of looping.
    for (wxString package = object.GetPackage(); !package.empty() && seen.insert(package).second;)
    {
        const CUMLEntity* owner = FindObjectByName(package);
        // A package name that matches no object ends the path with the levels found so far.
        if (owner == nullptr)
            break;
        path = owner->GetTitle() + ":" + path;
        package = owner->GetPackage();
    }
    if (!path.empty())
        path.RemoveLast();
    return path;
}

// names and access are filled in parallel: the entry at one index of each belongs to the same base
// class. Whatever they held before is dropped.
void CUMLEntityContainer::GetBaseClasses(const CUMLEntityClass& box, std::vector<wxString>& names,
                                         std::vector<wxString>& access) const
{
    names.clear();
    access.clear();
    // A baseClass property replaces what the lines say about the names. Its names are separated by
    // spaces and need not be drawn in the diagram.
    const wxString property = box.Properties().GetPropertyValue("baseClass");
    if (!property.empty())
        names = SplitString(property, ' ');
    else
        for (int i = 0; i < GetSize(); ++i)
        {
            auto* segment = dynamic_cast<CUMLLineSegment*>(GetAt(i));
            if (segment == nullptr)
                continue;
            if (segment->GetEndLink(LINK_START) == box.GetName())
            {
                // The box is at the start, so the arrowhead that marks the base is looked for on
                // the last segment of the line. Here the base may be a class or an interface.
                if ((GetLastSegment(segment)->GetStyle() & STYLE_ARROWHEAD) != 0)
                {
                    const CUMLEntity* end = GetEndNode(segment);
                    if (AsClass(end) != nullptr || dynamic_cast<const CUMLEntityInterface*>(end) != nullptr)
                        names.push_back(end->GetTitle());
                }
            }
            else if (segment->GetEndLink(LINK_END) == box.GetName() && GetChain(segment).size() > 1 &&
                     (GetFirstSegment(segment)->GetStyle() & STYLE_ARROWHEAD) != 0)
            {
                // The line was drawn from the base to the box, with the arrowhead on its first
                // segment. This direction accepts classes but no interfaces.
                const CUMLEntity* start = GetStartNode(segment);
                if (AsClass(start) != nullptr)
                    names.push_back(start->GetTitle());
            }
        }
    for (const wxString& name : names)
    {
        // Public stays when the base is not in the diagram, when no line joins it to the box, or
        // when the line has no access title.
        wxString word = "public";
        const CUMLEntity* base = FindObjectByTitle(name);
        for (int i = 0; base != nullptr && i < GetSize(); ++i)
        {
            auto* segment = dynamic_cast<CUMLLineSegment*>(GetAt(i));
            if (segment == nullptr)
                continue;
            const CUMLEntity* start = GetStartNode(segment);
            const CUMLEntity* end = GetEndNode(segment);
            // The line may have been drawn in either direction, so both are accepted.
            if (!((start == &box && end == base) || (start == base && end == &box)))
                continue;
            // The title may be on any segment of the line, so the whole chain is searched.
            // Protected is looked for second and wins if both words appear. The bytes are the
            // UTF-8 form of the angle quotes, which keeps the comparison independent of how the
            // source is encoded.
            const std::vector<CUMLLineSegment*> chain = GetChain(segment);
            for (const CUMLLineSegment* s : chain)
                if (s->GetTitle() == wxString::FromUTF8("\xC2\xAB private \xC2\xBB"))
                    word = "private";
            for (const CUMLLineSegment* s : chain)
                if (s->GetTitle() == wxString::FromUTF8("\xC2\xAB protected \xC2\xBB"))
                    word = "protected";
            // The first line that joins the two decides; further lines between them are not
            // consulted.
            break;
        }
        access.push_back(word);
    }
}

// Gathers bases, composed classes, then parameter and attribute types, for the types drawn as
// classes. A leading "#" marks the types that are used through a pointer or as an out parameter;
// these come after the plain entries in the result.
std::vector<wxString> CUMLEntityContainer::CollectHeaderIncludes(const CUMLEntityClass& box, bool strip) const
{
    const std::vector<wxString> classTitles = ClassTitles(*this);
    std::vector<wxString> names, access, list;
    GetBaseClasses(box, names, access);
    for (const wxString& name : names)
        if (Contains(classTitles, name))
            list.push_back(name);
    // Composition.
    const auto composed = [](int style) { return (style & STYLE_FILLED_DIAMOND) != 0; };
    AddLinkedClasses(*this, box, composed, composed, list);
    const wxString own = box.GetTitle();
    for (int i = 0; i < box.Operations().GetSize(); ++i)
    {
        const CParameterContainer& parameters = box.Operations().GetAt(i)->m_parameters;
        for (int j = 0; j < parameters.GetSize(); ++j)
        {
            const CParameter& parameter = *parameters.GetAt(j);
            // The type is reduced to a bare class name before the lookup: "List<Item>*" becomes
            // "List". The class itself and its bases are left out.
            wxString type = parameter.m_type;
            type.Replace("*", wxString());
            type.Replace("&", wxString());
            type = CutBefore(type, '<');
            if (type != own && Contains(classTitles, type) && parameter.m_out != 0 &&
                parameter.m_reference == 0 && !Contains(names, type))
                AddUniqueClassName("#" + type, list);
        }
    }
    for (int i = 0; i < box.Attributes().GetSize(); ++i)
    {
        wxString type = box.Attributes().GetAt(i)->m_type;
        // Replace returns how many stars it removed, which tells pointers from values: "CShape*"
        // is listed as "#CShape", "CShape" as itself.
        const bool pointer = type.Replace("*", wxString()) > 0;
        type = CutBefore(type, '<');
        if (type != own && Contains(classTitles, type))
            AddUniqueClassName(pointer ? "#" + type : type, list);
    }
    // Two passes put the plain entries first and keep the order within each group. Stripping
    // touches the plain ones alone: "CShape" becomes "Shape", while "#CShape" keeps its letter.
    std::vector<wxString> result;
    for (const wxString& entry : list)
        if (!entry.StartsWith("#"))
            result.push_back(strip ? entry.Mid(1) : entry);
    for (const wxString& entry : list)
        if (entry.StartsWith("#"))
            result.push_back(entry);
    return result;
}

std::vector<wxString> CUMLEntityContainer::GetHeaderIncludes(const CUMLEntityClass& box) const
{
    return CollectHeaderIncludes(box, m_stripLetter != 0);
}

// Lists what the source needs beyond the header: classes reached by dependency lines, parameter
// types, and pointer attributes.
std::vector<wxString> CUMLEntityContainer::GetSourceIncludes(const CUMLEntityClass& box) const
{
    // Compared with the header's list before any letter is stripped from either.
    const std::vector<wxString> header = CollectHeaderIncludes(box, false);
    const std::vector<wxString> classTitles = ClassTitles(*this);
    // The two style tests differ because the filled arrowhead is drawn at one end. On a line of
    // one segment it is on the segment itself; on a longer line the segment at the box must be
    // without it, which means the box is not the one pointed to.
    std::vector<wxString> list;
    // Dependency.
    AddLinkedClasses(
        *this, box,
        [](int style) { return (style & STYLE_FILLED_ARROWHEAD) == 0 && (style & STYLE_DASHED) != 0; },
        [](int style) { return (style & STYLE_FILLED_ARROWHEAD) != 0 && (style & STYLE_DASHED) != 0; }, list);
    const wxString own = box.GetTitle();
    for (int i = 0; i < box.Operations().GetSize(); ++i)
    {
        const CParameterContainer& parameters = box.Operations().GetAt(i)->m_parameters;
        for (int j = 0; j < parameters.GetSize(); ++j)
        {
            const wxString type = CutBefore(parameters.GetAt(j)->m_type, '<');
            if (type != own && Contains(classTitles, type))
                AddUniqueClassName(type, list);
        }
    }
    for (int i = 0; i < box.Attributes().GetSize(); ++i)
    {
        const wxString& type = box.Attributes().GetAt(i)->m_type;
        // Attributes held by value are already in the header's list. The test also guarantees a
        // last character for the line below to cut off.
        if (!type.EndsWith("*"))
            continue;
        const wxString name = CutBefore(type.Left(type.length() - 1), '<');
        if (name != own && Contains(classTitles, name))
            AddUniqueClassName(name, list);
    }
    // Plain entries of the header are removed here, but a class the header has as "#CShape" does
    // not equal "CShape" and so stays in the source's list. Going backward keeps the indexes still
    // to be visited valid after an erase.
    for (size_t i = list.size(); i-- > 0;)
        if (Contains(header, list[i]))
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_stripLetter != 0)
        for (wxString& entry : list)
            entry = entry.Mid(1);
    return list;
}

// Formats 0 and 1 write files and leave lines untouched; 2 adds the page to lines. The results of
// the file exports are not passed on, so a caller learns of a failure from m_exportError.
void CUMLEntityContainer::Export(std::vector<wxString>& lines, int format) const
{
    switch (format)
    {
    case 0:
        ExportCppFiles();
        break;
    case 1:
        ExportHeaderFiles();
        break;
    case 2:
        ExportHtmlPage(lines);
        break;
    default:
        break;
    }
}

bool CUMLEntityContainer::ExportCppFiles() const
{
    return ExportFiles(0);
}

bool CUMLEntityContainer::ExportHeaderFiles() const
{
    return ExportFiles(1);
}

// Takes 0 for sources and 1 for headers. Files are staged one by one and committed after the loop,
// so a box that fails ends the export before Commit is reached. On false, m_exportError holds the
// reason.
bool CUMLEntityContainer::ExportFiles(int format) const
{
    // Boxes of all packages are exported, not just those of the package on show.
    CAllPackages all(*this);
    m_exportError.clear();
    CDiskObject disk;
    if (!disk.MakeFolderPath(m_projectFolder))
    {
        m_exportError = disk.GetErrorMessage();
        return false;
    }
    // A constructor cannot return a failure, so the writer's message is tested before anything is
    // staged.
    CFolderWriter writer(CDiskObject::MakeAbsolutePath(m_projectFolder));
    if (!writer.GetErrorMessage().empty())
    {
        m_exportError = writer.GetErrorMessage();
        return false;
    }
    for (int i = 0; i < GetSize(); ++i)
    {
        auto* box = dynamic_cast<CUMLEntityClass*>(GetAt(i));
        // The title becomes the file name, so a box without one cannot be written.
        if (box == nullptr || box->GetTitle().empty())
            continue;
        // The base classes are stored in the box because Export receives nothing but the format.
        // They must be set before that call.
        GetBaseClasses(*box, box->m_baseClassNames, box->m_baseClassAccess);
        box->m_baseClassIncludes = box->m_baseClassNames;
        wxString fileName = box->GetTitle();
        // With stripping on, "CShape" goes to a file named "Shape", and the includes of the bases
        // lose their first letter to match. m_baseClassNames keeps the full names.
        if (m_stripLetter != 0)
        {
            fileName = fileName.Mid(1);
            for (wxString& include : box->m_baseClassIncludes)
                include = include.Mid(1);
        }
        box->m_fileName = fileName;
        // Folder levels below the project folder: project "Demo" and package path "Outer:Inner"
        // give Demo, Outer, Inner. Without a project name the packages come first.
        std::vector<wxString> folders;
        if (!m_projectName.empty())
            folders.push_back(m_projectName);
        const wxString path = GetPackagePath(*box);
        if (!path.empty())
            for (const wxString& level : SplitString(path, ':'))
                folders.push_back(level);
        const bool isTemplate = dynamic_cast<const CUMLEntityClassTemplate*>(box) != nullptr;
        // Cleared for each box, so that a message found after Export belongs to this box.
        m_exportError.clear();
        const wxString text = box->Export(format);
        // A template box has no source file; any other empty text is a template that could not be read.
        if (text.empty() && (format == 1 || !isTemplate))
        {
            // A reason given during Export is more precise and is kept; this text fills in when
            // there is none.
            if (m_exportError.empty())
                m_exportError = "Nothing was generated for " + box->GetTitle();
            return false;
        }
        // Just a template box in a source export gets this far without text, and it is passed
        // over.
        if (text.empty())
            continue;
        if (!writer.Stage(folders, fileName + (format == 0 ? ".cpp" : ".h"), text))
        {
            m_exportError = writer.GetErrorMessage();
            return false;
        }
    }
    if (!writer.Commit())
    {
        m_exportError = writer.GetErrorMessage();
        return false;
    }
    return true;
}

// Appends the page to lines and writes no file itself. Header and footer come from the template
// folder, each with its own fallback when it cannot be read.
void CUMLEntityContainer::ExportHtmlPage(std::vector<wxString>& lines) const
{
    CTextFile file(wxString(), "\n");
    std::vector<wxString> read;
    wxString header = GetTemplateFolder() + "html_header.txt";
    if (file.ReadTextFile(header, read))
        lines.insert(lines.end(), read.begin(), read.end());
    else
    {
        lines.push_back("<html>");
        lines.push_back("<head>");
        lines.push_back("<title>" + HtmlText(m_projectName) + "</title>");
        lines.push_back("<meta name=\"generator\" content=\"Morvena\">");
        // The page is written as UTF-8 (CTextFile).
        lines.push_back("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">");
        lines.push_back("</head>");
        lines.push_back("<body>");
    }
    // The height is the lowest edge plus the space above the highest one, which leaves an equal
    // margin below: objects from 40 to 500 give 540. The starting values cap the margin at 100 and
    // give an empty diagram a height of 100.
    int largest = 0;
    int smallest = 100;
    for (int i = 0; i < GetSize(); ++i)
    {
        const CDiagramEntity* object = GetAt(i);
        // Both edges are tested because a line drawn upward has its top below its bottom.
        for (const double y : {object->GetTop(), object->GetBottom()})
        {
            largest = std::max(largest, Rounded(y));
            smallest = std::min(smallest, Rounded(y));
        }
    }
    // The relative position makes this div the origin for the absolute positions of everything
    // placed inside it.
    lines.push_back(wxString::Format("<div style='position:relative;height:%d;'>", smallest + largest));
    // The page shows the current package alone, without the placeholder object.
    const auto inPackage = [this](const CDiagramEntity* object)
    {
        const auto* uml = dynamic_cast<const CUMLEntity*>(object);
        return uml != nullptr && object != GetPlaceholder() && uml->GetPackage() == GetPackage();
    };
    // Lines are written before the other objects, so that boxes, coming later in the page, are
    // painted over them. The list is kept for finding the crossings.
    std::vector<const CUMLLineSegment*> segments;
    for (int i = 0; i < GetSize(); ++i)
        if (const auto* segment = dynamic_cast<const CUMLLineSegment*>(GetAt(i));
            segment && inPackage(segment))
        {
            segments.push_back(segment);
            lines.push_back(segment->Export(2));
        }
    for (int i = 0; i < GetSize(); ++i)
        if (dynamic_cast<const CUMLLineSegment*>(GetAt(i)) == nullptr && inPackage(GetAt(i)))
            lines.push_back(GetAt(i)->Export(2));
    // The limits themselves do not count, so segments that merely meet at a corner or end on one
    // another get no crossing mark.
    const auto between = [](double v, double a, double b)
    { return v > std::min(a, b) && v < std::max(a, b); };
    // Starting j after i visits each pair once. A crossing is marked with a small image over the
    // later of the two segments, upright or flat according to its direction.
    for (size_t i = 0; i < segments.size(); ++i)
        for (size_t j = i + 1; j < segments.size(); ++j)
        {
            const CUMLLineSegment& a = *segments[i];
            const CUMLLineSegment& b = *segments[j];
            // The crossing is at the vertical segment's x and the horizontal one's y. A horizontal
            // line at y 50 and a later vertical one at x 100 put the image at (93, 43).
            if (a.IsHorizontal() && !b.IsHorizontal() && between(b.GetLeft(), a.GetLeft(), a.GetRight()) &&
                between(a.GetTop(), b.GetTop(), b.GetBottom()))
                lines.push_back(wxString::Format(
                    "<div style='position:absolute;left:%d;top:%d;width:8;height:16;background-image:url("
                    "\"images/udjog.gif\");background-repeat:no-repeat;);'>&nbsp;</div>",
                    Rounded(b.GetLeft() - 7), Rounded(a.GetTop() - 7)));
            else if (!a.IsHorizontal() && b.IsHorizontal() &&
                     between(a.GetLeft(), b.GetLeft(), b.GetRight()) &&
                     between(b.GetTop(), a.GetTop(), a.GetBottom()))
                lines.push_back(wxString::Format(
                    "<div style='position:absolute;left:%d;top:%d;width:16;height:8;background-image:url("
                    "\"images/lrjog.gif\");background-repeat:no-repeat;);'>&nbsp;&nbsp;&nbsp;&nbsp;</div>",
                    Rounded(a.GetLeft() - 7), Rounded(b.GetTop() - 7)));
        }
    lines.push_back("</div>");
    wxString footer = GetTemplateFolder() + "html_footer.txt";
    // read may still hold the header's lines, so it is emptied before it is used for the footer.
    read.clear();
    if (file.ReadTextFile(footer, read))
        lines.insert(lines.end(), read.begin(), read.end());
    else
    {
        lines.push_back("</body>");
        lines.push_back("</html>");
    }
}
