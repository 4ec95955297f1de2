/*
 * Implements the class box of a diagram and its template variant: storing and reading members,
 * working out the smallest size, and generating a header, a source file or HTML. Reading clears
 * the old members, takes the fixed fields by position and then as many members as the counts
 * announce and the text holds. Each change of title or content ends in UpdateSizeLimits, which
 * counts the visible rows and consults the container about links. For export, text templates are
 * loaded from a folder and their placeholders replaced by lists built from the members; the
 * container supplies the includes and receives the error message.
 */
#include "diagram/UMLEntityClass.h"

#include "diagram/ClassDiagramFiles.h"
#include "diagram/DiagramText.h"
#include "diagram/UMLEntityContainer.h"
#include "platform/UiServices.h"

#include <wx/datetime.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
// Lets elements with fewer fields be read: a missing field is empty text.
wxString FieldAt(const std::vector<wxString>& fields, size_t index)
{
    return index < fields.size() ? fields[index] : wxString();
}

// Rounds to the nearest multiple of 8, so a height of 108 becomes 112 and one of 107 becomes 104.
int RoundTo8(double value)
{
    return TruncateToInt(value * 0.125 + 0.5) * 8;
}

// An unknown access value gives no heading, so such a member simply follows in the section that is
// open.
wxString AccessHeading(int access)
{
    switch (access)
    {
    case ACCESS_PRIVATE:
        return "\r\nprivate:\r\n";
    case ACCESS_PROTECTED:
        return "\r\nprotected:\r\n";
    case ACCESS_PUBLIC:
        return "\r\npublic:\r\n";
    default:
        return wxString();
    }
}

// The line has to be escaped already, because the tags added here must stay markup. For a member
// that is both static and abstract the inner tag is closed first.
wxString WrapByFlags(const wxString& line, int flags)
{
    const bool isStatic = (flags & MEMBER_STATIC) != 0;
    const bool isAbstract = (flags & MEMBER_ABSTRACT) != 0;
    if (isStatic && isAbstract)
        return "<u><i>" + line + "</i></u>";
    if (isStatic)
        return "<u>" + line + "</u>";
    if (isAbstract)
        return "<i>" + line + "</i>";
    return line;
}

// A class marked "#" is declared, any other included.
wxString IncludeLines(const std::vector<wxString>& entries)
{
    // The entry "#Node" becomes the forward declaration "class Node;", and "Node" becomes an
    // include of "Node.h".
    wxString text;
    for (const wxString& entry : entries)
        text +=
            entry.StartsWith("#") ? "class " + entry.Mid(1) + ";\r\n" : "#include \"" + entry + ".h\"\r\n";
    return text;
}

wxString CurrentDate()
{
    const wxString date = wxDateTime::Now().Format("%x");
    return date.length() > 128 ? wxString() : date;
}

// Only the font is escaped here. The content goes in as markup, so callers escape the texts within
// it themselves.
wxString HtmlDiv(int x, int y, int w, int h, const wxString& fill, const wxString& font,
                 const wxString& align, const wxString& content)
{
    return wxString::Format("<div style='position:absolute;overflow:hidden;left:%d;top:%d;width:%d;height:%d;"
                            "border:1px solid black;background-color:#%s;font-size:%d;font-family:%s;"
                            "text-align:%s;'>%s</div>",
                            x, y, w, h, fill, 12, HtmlText(font), align, content);
}
} // namespace

// Builds the unique tail of an include guard from two random 64-bit numbers: a is cut into 32, 16
// and 16 bits, and the six low bytes of b follow. %X does not pad, so the length varies: parts
// 12345678, 000A and 00FF come out as "12345678_A_FF_". Since it is drawn anew for each header,
// exporting the same class twice gives two different guards.
wxString NewGuardId()
{
    std::random_device device;
    std::mt19937_64 random(device());
    const std::uint64_t a = random();
    const std::uint64_t b = random();
    wxString text =
        wxString::Format("%X_%X_%X_", static_cast<unsigned>(a >> 32),
                         static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF));
    for (int i = 0; i < 6; ++i)
        text += wxString::Format("%X", static_cast<unsigned>((b >> (8 * i)) & 0xFF));
    return text;
}

CUMLEntityClass::CUMLEntityClass()
{
    SetType("uml_class");
    SetSizeLimits({128, 64}, {-1, -1});
    SetKindSize({128, 64});
    SetBkColor(0xD9FFFF);
}

std::unique_ptr<CDiagramEntity> CUMLEntityClass::Clone() const
{
    return CloneAs(*this);
}

// Called before copying and before reading, so that new members replace the old ones instead of
// being appended to them.
void CUMLEntityClass::ClearContents()
{
    m_attributes.RemoveAll();
    m_operations.RemoveAll();
    m_properties.RemoveAll();
}

// The source must be a different object, since the members of this one are removed before anything
// is read from the source. Clearing first also means that the size calculation inside the base
// Copy does not count the old members.
void CUMLEntityClass::Copy(const CDiagramEntity& source)
{
    ClearContents();
    CUMLEntity::Copy(source);
    if (const auto* box = dynamic_cast<const CUMLEntityClass*>(&source))
    {
        SetStereotype(box->GetStereotype());
        // Members are cloned one by one, so each box owns its own and editing the copy leaves the
        // source alone.
        for (int i = 0; i < box->m_attributes.GetSize(); ++i)
            m_attributes.Add(box->m_attributes.GetAt(i)->Clone());
        for (int i = 0; i < box->m_operations.GetSize(); ++i)
            m_operations.Add(box->m_operations.GetAt(i)->Clone());
        m_properties.Copy(box->m_properties);
        // The rows of the members decide the height, and they were not there yet when the base
        // Copy worked out the limits.
        UpdateSizeLimits();
    }
}

bool CUMLEntityClass::Differs(const CDiagramEntity& other) const
{
    if (CUMLEntity::Differs(other))
        return true;
    // A change of members alone is a step of its own for undo.
    const auto* box = dynamic_cast<const CUMLEntityClass*>(&other);
    // Members are compared by their stored text, so a difference that is not written to the text
    // is not noticed here.
    return box == nullptr || box->FormatClassFields() != FormatClassFields() ||
           box->m_attributes.GetString() != m_attributes.GetString() ||
           box->m_operations.GetString() != m_operations.GetString();
}

// Writes the fields by fixed position: 0 package, 1 font, 2 colour, 3 stereotype, 4 properties, 5
// display options, then the two member counts. ReadClassFields and ReadMembers rely on this order.
// Free texts are escaped, as a comma inside one would shift the fields behind it.
wxString CUMLEntityClass::FormatClassFields() const
{
    return wxString::Format(",%s,%s,%d,%s,%s,%d,%d,%d", Escaped(GetPackage()), GetFont(),
                            static_cast<int>(GetBkColor()), Escaped(GetStereotype()),
                            Escaped(m_properties.GetString(0)), static_cast<int>(GetDisplayOptions()),
                            m_attributes.GetSize(), m_operations.GetSize());
}

wxString CUMLEntityClass::GetString() const
{
    return FormatCommonFields() + FormatClassFields() + m_attributes.GetString() + m_operations.GetString() +
           ";";
}

// Field 4, the properties, is left to ReadClassElement, which reads it right after this call.
void CUMLEntityClass::ReadClassFields(const std::vector<wxString>& fields)
{
    SetPackage(Unescaped(FieldAt(fields, 0)));
    SetStereotype(Unescaped(FieldAt(fields, 3)));
    SetFont(FieldAt(fields, 1));
    SetBkColor(static_cast<COLORREF>(ParseDiagramInt(FieldAt(fields, 2))));
    SetDisplayOptions(static_cast<unsigned>(ParseDiagramInt(FieldAt(fields, 5))));
    UpdateSizeLimits();
}

// first is the index of the attribute count, 6 for a class and 7 for a template. With first = 6
// and counts of 2 and 1, the attributes are fields 8 and 9 and the operation is field 10. A
// negative count is treated as 0.
void CUMLEntityClass::ReadMembers(const std::vector<wxString>& fields, size_t first)
{
    const int n = std::max(0, ParseDiagramInt(FieldAt(fields, first)));
    const int m = std::max(0, ParseDiagramInt(FieldAt(fields, first + 1)));
    // Counts come from the text: only the fields present are read.
    const size_t attributes = first + 2;
    for (size_t i = 0; i < static_cast<size_t>(n) && attributes + i < fields.size(); ++i)
        if (auto attribute = CAttribute::FromString(fields[attributes + i]))
        {
            m_attributes.Add(std::move(attribute));
            UpdateSizeLimits();
        }
    // Counted from the announced number, not from the attributes actually added, so an attribute
    // that cannot be read does not shift the operations.
    const size_t operations = attributes + static_cast<size_t>(n);
    for (size_t j = 0; j < static_cast<size_t>(m) && operations + j < fields.size(); ++j)
        if (auto operation = COperation::FromString(fields[operations + j]))
        {
            m_operations.Add(std::move(operation));
            UpdateSizeLimits();
        }
    UpdateSizeLimits();
}

// Reads the part that class and template have in common and hands back the split fields for the
// rest. The members are cleared before the type is checked, so a refused element leaves the box
// without members.
bool CUMLEntityClass::ReadClassElement(const wxString& element, std::vector<wxString>& fields)
{
    ClearContents();
    wxString rest;
    if (!ReadHead(element, rest))
        return false;
    fields = SplitString(rest, ',');
    ReadClassFields(fields);
    m_properties.FromString(Unescaped(FieldAt(fields, 4)));
    return true;
}

bool CUMLEntityClass::FromString(const wxString& element)
{
    std::vector<wxString> fields;
    if (!ReadClassElement(element, fields))
        return false;
    ReadMembers(fields, 6);
    return true;
}

// The format selects the output: 0 the source file, 1 the header, 2 the HTML block; any other
// value gives empty text.
wxString CUMLEntityClass::Export(int format) const
{
    switch (format)
    {
    case 0:
        return GetSourceFile();
    case 1:
        return GetHeaderFile();
    case 2:
        return GetHtmlBlock();
    default:
        return wxString();
    }
}

bool CUMLEntityClass::HandleCommand(int command, CDiagramEntity* sender, wxWindow* window)
{
    if (command != CMD_IMPORT_HEADER)
        return CUMLEntity::HandleCommand(command, sender, window);
    platform::FileDialogRequest request;
    request.defaultFile = "*.h";
    request.wildcard = "*.h";
    std::vector<wxString> paths;
    // Cancelling the dialog imports nothing, yet the command still counts as handled. Of several
    // chosen files only the first is read.
    if (platform::Ui().FileOpen(request, paths) && !paths.empty())
        ImportHeader(paths.front());
    return true;
}

// The title becomes the class name in the generated code, so spaces inside it go as well: "My
// Class" is stored as "MyClass". The new width is then worked out.
void CUMLEntityClass::SetTitle(const wxString& title)
{
    wxString text = title;
    text.Trim(true).Trim(false);
    text.Replace("\r", wxString());
    text.Replace("\n", wxString());
    text.Replace(" ", wxString());
    CUMLEntity::SetTitle(text);
    UpdateSizeLimits();
}

bool CUMLEntityClass::IsAttributeShown(const CAttribute& attribute) const
{
    return (GetDisplayOptions() & DISPLAY_ONLY_PUBLIC) == 0 || attribute.m_access == ACCESS_PUBLIC;
}

bool CUMLEntityClass::IsOperationShown(const COperation& operation) const
{
    return (GetDisplayOptions() & DISPLAY_ONLY_PUBLIC) == 0 || operation.m_access == ACCESS_PUBLIC;
}

// The hiding flag empties the whole compartment whatever the access; otherwise DISPLAY_ONLY_PUBLIC
// decides member by member. A result below the container's size tells callers to allow for the
// "..." line.
template <class T>
int CUMLEntityClass::VisibleCount(const CMemberContainer<T>& members, unsigned hidingFlag) const
{
    if ((GetDisplayOptions() & hidingFlag) != 0)
        return 0;
    const bool onlyPublic = (GetDisplayOptions() & DISPLAY_ONLY_PUBLIC) != 0;
    int count = 0;
    for (int i = 0; i < members.GetSize(); ++i)
        count += !onlyPublic || members.GetAt(i)->m_access == ACCESS_PUBLIC ? 1 : 0;
    return count;
}

int CUMLEntityClass::GetVisibleAttributeCount() const
{
    return VisibleCount(m_attributes, DISPLAY_NO_ATTRIBUTES);
}

int CUMLEntityClass::GetVisibleOperationCount() const
{
    return VisibleCount(m_operations, DISPLAY_NO_OPERATIONS);
}

// One abstract operation is enough, even without the stereotype; the HTML title is then set in
// italics.
bool CUMLEntityClass::IsAbstract() const
{
    if (GetStereotype() == "abstract")
        return true;
    for (int i = 0; i < m_operations.GetSize(); ++i)
        if ((m_operations.GetAt(i)->m_flags & MEMBER_ABSTRACT) != 0)
            return true;
    return false;
}

// One row for the stereotype if there is one, one for the title and one for each property: a
// stereotype and two properties make four. UpdateSizeLimits and GetHtmlBlock both use this, which
// keeps the minimum height in step with what is drawn.
int CUMLEntityClass::GetTitleRows() const
{
    return (GetStereotype().empty() ? 0 : 1) + 1 + m_properties.GetSize();
}

CUMLEntityContainer* CUMLEntityClass::GetUMLContainer() const
{
    return dynamic_cast<CUMLEntityContainer*>(GetParent());
}

// Derives the minimum size from the rows to be shown, the title's width and the links, then
// enlarges the box from its top left corner if it is too small. The box is not shrunk when the
// minimum falls.
void CUMLEntityClass::UpdateSizeLimits()
{
    const int marker = GetMarkerSize().cx;
    int titleWidth = 0;
    if (!GetTitle().empty())
        titleWidth = TruncateToInt(MeasureDiagramText(GetTitle(), 12, true).width) + 2 * marker;
    int a = GetVisibleAttributeCount();
    // Hidden members are announced by a "..." line that takes a row of its own: of five attributes
    // with three public ones shown, four rows are counted.
    a += a != m_attributes.GetSize() ? 1 : 0;
    int o = GetVisibleOperationCount();
    o += o != m_operations.GetSize() ? 1 : 0;
    // Paper units: the limits must not change with the zoom the box was last drawn at.
    const int lineHeight = 14;
    // An empty compartment still takes one row. With a marker of 8, four attribute rows, no
    // operations and a title row alone, the height is 24 + 14 * (4 + 1 + 1) = 108, rounded to 112.
    double height = 3.0 * marker + lineHeight * (std::max(a, 1) + std::max(o, 1) + GetTitleRows());
    double width = std::max(GetKindSize().cx, titleWidth);
    CUMLEntityContainer* container = GetUMLContainer();
    if (container != nullptr)
    {
        // The first value is the height and the second the width that the links on this box
        // require.
        const auto [p, q] = container->GetLinkOffsetExtent(GetName());
        height = std::max<double>(height, p);
        width = std::max<double>(width, q);
    }
    const tDiagramSize minimum{RoundTo8(width), RoundTo8(height)};
    // Reading calls this after each member, so an unchanged limit ends here. The present rectangle
    // is then not checked again.
    if (GetMinimumSize() == minimum)
        return;
    SetMinimumSize(minimum);
    const platform::PixelRect r = GetRect();
    const std::int64_t w = std::int64_t{r.right} - r.left;
    const std::int64_t h = std::int64_t{r.bottom} - r.top;
    if (w < minimum.cx || h < minimum.cy)
    {
        SetRect(GetLeft(), GetTop(), GetLeft() + static_cast<double>(std::max<std::int64_t>(w, minimum.cx)),
                GetTop() + static_cast<double>(std::max<std::int64_t>(h, minimum.cy)));
        // The enlarged sides have moved, so the segments attached to them must be brought along.
        if (container != nullptr)
            container->AdjustLinkedSegments(this, nullptr);
    }
}

// The box keeps no error itself; the message goes to the container, and without one it is dropped.
void CUMLEntityClass::SetExportError(const wxString& error) const
{
    if (CUMLEntityContainer* container = GetUMLContainer())
        container->SetExportError(error);
}

bool CUMLEntityClass::ReadTemplateFile(const wxString& name, wxString& text, bool reportError) const
{
    CUMLEntityContainer* container = GetUMLContainer();
    // Folder and name are joined as they are, so the folder text has to end with its separator.
    wxString path = (container != nullptr ? container->GetTemplateFolder() : GetProgramFolder()) + name;
    CTextFile file(wxString(), "\n");
    if (file.ReadTextFile(path, text))
        return true;
    // Callers pass false for a template they can do without, and the container's error then stays
    // as it was.
    if (reportError)
        SetExportError(file.GetErrorMessage());
    return false;
}

// Prepares the lists, loads the template and replaces its placeholders. If the template cannot be
// read, the result is empty and the reason is with the container.
wxString CUMLEntityClass::GetHeaderFile() const
{
    wxString className = GetTitle();
    className.Trim(true).Trim(false);
    const wxString includes = GetHeaderIncludeLines();
    const wxString defineName = "_" + className.Upper() + "_H_" + NewGuardId();
    const wxString operations = GetOperationList(1);
    const wxString attributes = GetAttributeList(1);
    wxString text;
    if (!ReadTemplateFile(GetHeaderTemplateName(), text, true))
        return wxString();
    wxString bases;
    // Names and access words are paired by index. Bases A and B with "public" and "private" give "
    // : public A, private B"; without bases the placeholder is replaced by nothing.
    for (size_t i = 0; i < m_baseClassNames.size(); ++i)
        bases += (i == 0 ? " : " : ", ") +
                 (i < m_baseClassAccess.size() ? m_baseClassAccess[i] : wxString()) + " " +
                 m_baseClassNames[i];
    text.Replace("[%filename%]", m_fileName + ".h");
    text.Replace("[%classname%]", className);
    text.Replace("[%currentdate%]", CurrentDate());
    // The replacements run one after another over the whole text, so a placeholder brought in by a
    // member's text is filled by a later step; their order matters.
    text.Replace("[%operationlist%]", operations);
    text.Replace("[%attributelist%]", attributes);
    text.Replace("[%definename%]", defineName);
    text.Replace("[%baseclass%]", bases);
    text.Replace("[%includelist%]", includes);
    return text;
}

// Fills a copy of the function template for one operation. The template passed in must already
// have its file name, class name and date filled, as only the placeholders of the operation are
// handled here.
wxString CUMLEntityClass::FunctionBlock(const wxString& functionTemplate, const COperation& operation) const
{
    wxString className = GetTitle();
    className.Trim(true).Trim(false);
    const wxString& name = operation.m_name;
    // Constructors and destructors are recognised by name alone, compared with the trimmed title;
    // case matters.
    const bool constructor = name == className;
    const bool destructor = name == "~" + className;
    wxString signature;
    // Constructors and destructors have no return type in C++. For other operations an empty type
    // is written as void, so "Size" in class List becomes "void List::Size(  )" when it has no
    // parameters.
    if (!constructor && !destructor)
        signature = (operation.m_returnType.empty() ? wxString("void") : operation.m_returnType) + " ";
    signature += className + "::" + name + "( " + operation.m_parameters.GetString(1) + " )";
    if (operation.IsConst())
        signature += " const";
    // The initializer list belongs to the definition only, so it is added here and not in the
    // header's declaration.
    if (constructor)
        signature += GetInitializerList();

    wxString parameters = operation.m_parameters.GetString(1);
    // This text goes to the template's parameter description, so the list is broken up into one
    // parameter per line.
    parameters.Replace(", ", "\t-\t\r\n\t\t\t\t\t");
    if (operation.m_parameters.GetSize() == 0)
        parameters = "none\r\n";

    wxString description, body, usage;
    const wxString& accessor = operation.m_accessorAttribute;
    if (operation.m_getter != 0)
    {
        description = "Accessor. Getter for \"" + accessor + "\".";
        body = "\r\n\r\n\treturn " + accessor + ";\r\n";
        usage = "Call to get the value of \"" + accessor + "\".";
    }
    // A setter needs exactly one parameter to assign from; with any other number the operation
    // gets the general body. When both marks are set, this block replaces what the getter block
    // wrote.
    if (operation.m_setter != 0 && operation.m_parameters.GetSize() == 1)
    {
        description = "Accessor. Setter for \"" + accessor + "\".";
        body = "\r\n\r\n\t" + accessor + " = " + operation.m_parameters.GetAt(0)->m_name + ";\r\n";
        usage = "Call to set the value of \"" + accessor + "\".";
    }
    // A type other than void needs something to return, so a result variable of that type is
    // declared to let the stub compile for types that can be default constructed.
    if (body.empty() && !operation.m_returnType.empty() && operation.m_returnType != "void")
        body = "\r\n\r\n\t" + operation.m_returnType +
               "\tresult;\r\n\t// TODO: Implement\r\n\treturn result;\r\n";
    if (body.empty())
        body = "\r\n\r\n\t// TODO: Implement\r\n";
    // Comes after the accessor texts so that it takes precedence over them.
    if (constructor)
        description = "Constructor.";
    if (destructor)
        description = "Destructor.";
    static const char* const kAccess[] = {"Private", "Protected", "Public"};
    // The range is checked before the value is used as an index; any other access leaves the
    // placeholder empty.
    const wxString access = operation.m_access >= 0 && operation.m_access <= 2
                                ? wxString(kAccess[operation.m_access])
                                : wxString();

    wxString block = functionTemplate;
    block.Replace("[%signature%]", signature);
    block.Replace("[%functionname%]", name);
    block.Replace("[%returnvalue%]",
                  operation.m_returnType.empty() ? wxString("void") : operation.m_returnType);
    block.Replace("[%parameters%]", parameters);
    block.Replace("[%body%]", body);
    block.Replace("[%description%]", description);
    block.Replace("[%access%]", access);
    block.Replace("[%usage%]", usage);
    return block;
}

wxString CUMLEntityClass::GetSourceFile() const
{
    wxString className = GetTitle();
    className.Trim(true).Trim(false);
    const wxString includes = GetSourceIncludeLines();
    wxString text;
    if (!ReadTemplateFile("cpp_template.txt", text, true))
        return wxString();
    wxString functionTemplate;
    if (!ReadTemplateFile("cpp_function_template.txt", functionTemplate, false))
        return text;
    const wxString date = CurrentDate();
    text.Replace("[%filename%]", m_fileName);
    text.Replace("[%classname%]", className);
    text.Replace("[%currentdate%]", date);
    text.Replace("[%includes%]", includes);
    // Values that are the same for all functions are filled in once, before the loop copies the
    // template for each operation.
    functionTemplate.Replace("[%filename%]", m_fileName);
    functionTemplate.Replace("[%classname%]", className);
    functionTemplate.Replace("[%currentdate%]", date);
    static const char* const kPlaceholders[] = {"[%privatefunctions%]", "[%protectedfunctions%]",
                                                "[%publicfunctions%]"};
    // Goes through the operations once per access value, which groups the functions by section
    // while keeping their order within it. Abstract operations get no definition.
    for (int access = 0; access < 3; ++access)
    {
        wxString functions;
        for (int i = 0; i < m_operations.GetSize(); ++i)
        {
            const COperation& operation = *m_operations.GetAt(i);
            if (operation.m_access == access && (operation.m_flags & MEMBER_ABSTRACT) == 0)
                functions += FunctionBlock(functionTemplate, operation);
        }
        // Done for empty sections too, which removes their placeholder from the file.
        text.Replace(kPlaceholders[access], functions);
    }
    return text;
}

// Lists the attributes that have an initial value, in their order in the box. Values 0 for m_a and
// 1 for m_b give " : m_a( 0 )," and, on the next line, "m_b( 1 )".
wxString CUMLEntityClass::GetInitializerList() const
{
    wxString list;
    for (int i = 0; i < m_attributes.GetSize(); ++i)
    {
        const CAttribute& attribute = *m_attributes.GetAt(i);
        if (!attribute.m_initialValue.empty())
            list += attribute.m_name + "( " + attribute.m_initialValue + " ),\r\n";
    }
    if (list.empty())
        return list;
    // Every entry ends in a comma, a carriage return and a line feed; cutting three characters
    // removes them after the last one.
    return " : " + list.Left(list.length() - 3);
}

// Form 2 gives the HTML lines of the visible operations, form 1 the declarations for the header,
// where display options play no part and all operations appear. Other forms give empty text.
wxString CUMLEntityClass::GetOperationList(int form) const
{
    if (form == 2)
    {
        wxString text;
        const unsigned flags = GetDisplayOptions();
        if ((flags & DISPLAY_NO_OPERATIONS) == 0)
            for (int i = 0; i < m_operations.GetSize(); ++i)
            {
                const COperation& operation = *m_operations.GetAt(i);
                if (IsOperationShown(operation))
                    text += WrapByFlags(HtmlText(operation.GetDisplayString(
                                            (flags & DISPLAY_NO_MARKERS) != 0,
                                            (flags & DISPLAY_NO_OPERATION_ATTRIBUTE_NAMES) != 0)),
                                        operation.m_flags) +
                            "<br>";
            }
        // Also reached when the whole compartment is hidden, so a class with operations still
        // shows that there are some.
        if (GetVisibleOperationCount() != m_operations.GetSize())
            text += "...";
        return text;
    }
    if (form != 1)
        return wxString();
    wxString className = GetTitle();
    className.Trim(true).Trim(false);
    const bool isTemplate = dynamic_cast<const CUMLEntityClassTemplate*>(this) != nullptr;
    // The list begins as if a public section were open, so leading public operations get no
    // heading; the header template has to provide that section before the placeholder.
    int current = ACCESS_PUBLIC;
    wxString text = "// Construction/destruction\r\n";
    // The first pass takes constructors and destructors, the second the remaining operations.
    // current is carried over, so the second pass writes a heading only where the access really
    // changes.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1)
            text += "\r\n// Operations\r\n";
        for (int i = 0; i < m_operations.GetSize(); ++i)
        {
            const COperation& operation = *m_operations.GetAt(i);
            const bool special = operation.m_name == className || operation.m_name == "~" + className;
            if (special != (pass == 0))
                continue;
            if (operation.m_access != current)
                text += AccessHeading(operation.m_access);
            // The number picks the way the operation is written: 7 and 6 for a template, 5 and 3
            // for a plain class, the first of each pair for constructors and destructors.
            text += operation.GetString(isTemplate ? (special ? 7 : 6) : (special ? 5 : 3)) + "\r\n";
            current = operation.m_access;
        }
    }
    return text;
}

wxString CUMLEntityClass::GetAttributeList(int form) const
{
    wxString text;
    if (form == 2)
    {
        const unsigned flags = GetDisplayOptions();
        if ((flags & DISPLAY_NO_ATTRIBUTES) == 0)
            for (int i = 0; i < m_attributes.GetSize(); ++i)
            {
                const CAttribute& attribute = *m_attributes.GetAt(i);
                if (IsAttributeShown(attribute))
                    text +=
                        WrapByFlags(HtmlText(attribute.GetDisplayString((flags & DISPLAY_NO_MARKERS) != 0)),
                                    attribute.m_flags) +
                        "<br>";
            }
        if (GetVisibleAttributeCount() != m_attributes.GetSize())
            text += "...";
        return text;
    }
    if (form != 1)
        return text;
    // Starts from public again, independently of the section in which the operation list ended;
    // leading public attributes get no heading.
    int current = ACCESS_PUBLIC;
    for (int i = 0; i < m_attributes.GetSize(); ++i)
    {
        const CAttribute& attribute = *m_attributes.GetAt(i);
        if (attribute.m_access != current)
            text += AccessHeading(attribute.m_access);
        text += "\t" + attribute.GetString(3) + "\r\n";
        current = attribute.m_access;
    }
    return text;
}

wxString CUMLEntityClass::GetHeaderIncludeLines() const
{
    CUMLEntityContainer* container = GetUMLContainer();
    return container == nullptr ? wxString() : IncludeLines(container->GetHeaderIncludes(*this));
}

wxString CUMLEntityClass::GetSourceIncludeLines() const
{
    CUMLEntityContainer* container = GetUMLContainer();
    return container == nullptr ? wxString() : IncludeLines(container->GetSourceIncludes(*this));
}

// Stacks three bordered boxes for title, attributes and operations, with 14 units per row and one
// marker of padding each.
wxString CUMLEntityClass::GetHtmlBlock() const
{
    const platform::PixelRect r = GetRect();
    const int x = r.left, y = r.top, w = r.right - r.left;
    const int m = GetMarkerSize().cx;
    const int t = GetTitleRows() * 14 + m;
    const int a = std::max(GetVisibleAttributeCount(), 1) * 14 + m;
    int o = std::max(GetVisibleOperationCount(), 1) * 14 + m;
    // Height left over goes to the operations. With a marker of 8, one title row, three attributes
    // and two operations, the parts are 22, 50 and 36; in a box 128 high the last one grows by 20
    // to 56.
    if (t + a + o < r.bottom - r.top)
        o += r.bottom - r.top - (t + a + o);
    wxString title;
    if (!GetStereotype().empty())
        title +=
            wxString::FromUTF8("\xC2\xAB ") + HtmlText(GetStereotype()) + wxString::FromUTF8(" \xC2\xBB<br>");
    const bool isAbstract = IsAbstract();
    if (isAbstract)
        title += "<i>";
    title += "<b>" + HtmlText(GetTitle()) + "</b>";
    if (isAbstract)
        title += "</i>";
    if (m_properties.GetSize() > 0)
        title += "<br>" + m_properties.GetString(4);
    const wxString fill = ColorrefToHex(GetBkColor());
    // The second and third box move up by 1 and 2 units so that neighbouring borders overlap into
    // a single line.
    return HtmlDiv(x, y, w, t, fill, GetFont(), "center", title) +
           HtmlDiv(x, y + t - 1, w, a, fill, GetFont(), "left", GetAttributeList(2)) +
           HtmlDiv(x, y + t + a - 2, w, o, fill, GetFont(), "left", GetOperationList(2));
}

// The template box.

CUMLEntityClassTemplate::CUMLEntityClassTemplate()
{
    // Replaces the type set by the base constructor, whose sizes and colour remain. ReadHead
    // compares with this type, so a template box accepts only "uml_template" elements.
    SetType("uml_template");
}

std::unique_ptr<CDiagramEntity> CUMLEntityClassTemplate::Clone() const
{
    return CloneAs(*this);
}

void CUMLEntityClassTemplate::Copy(const CDiagramEntity& source)
{
    CUMLEntityClass::Copy(source);
    if (const auto* box = dynamic_cast<const CUMLEntityClassTemplate*>(&source))
        m_parameterType = box->m_parameterType;
}

// Same order as in the class, but the parameter type is inserted as field 6, which moves the
// counts to 7 and 8. FromString has to use the same positions.
wxString CUMLEntityClassTemplate::FormatClassFields() const
{
    return wxString::Format(",%s,%s,%d,%s,%s,%d,%s,%d,%d", Escaped(GetPackage()), GetFont(),
                            static_cast<int>(GetBkColor()), Escaped(GetStereotype()),
                            Escaped(Properties().GetString(0)), static_cast<int>(GetDisplayOptions()),
                            Escaped(m_parameterType), Attributes().GetSize(), Operations().GetSize());
}

wxString CUMLEntityClassTemplate::GetString() const
{
    return FormatCommonFields() + FormatClassFields() + Attributes().GetString() + Operations().GetString() +
           ";";
}

bool CUMLEntityClassTemplate::FromString(const wxString& element)
{
    std::vector<wxString> fields;
    if (!ReadClassElement(element, fields))
        return false;
    // Everything up to field 5 is shared and already read; the members follow one field later than
    // in a class.
    m_parameterType = Unescaped(FieldAt(fields, 6));
    ReadMembers(fields, 7);
    return true;
}

// A template has no separate source file, so format 0 gives empty text here.
wxString CUMLEntityClassTemplate::Export(int format) const
{
    if (format == 1)
        return GetHeaderFile();
    if (format == 2)
        return GetHtmlBlock();
    return wxString();
}

// Runs after the base has inserted the member lists, so the placeholder is also replaced where a
// member's text contains it. If the base returned empty text, it stays empty.
wxString CUMLEntityClassTemplate::GetHeaderFile() const
{
    wxString text = CUMLEntityClass::GetHeaderFile();
    text.Replace("[%parametertype%]", m_parameterType);
    return text;
}

// Adds the dashed parameter box over the upper right corner, at least half as wide as the class.
// For right edge 228, width 128, marker 8 and a short text, w is 64: the box starts at 156 and is
// 80 wide, ending 8 beyond the edge. It begins 16 above the top and reaches 4 into the class box.
wxString CUMLEntityClassTemplate::GetHtmlBlock() const
{
    const platform::PixelRect r = GetRect();
    const int m = GetMarkerSize().cx;
    const int w =
        std::max((r.right - r.left) / 2, TruncateToInt(MeasureDiagramText(m_parameterType, 10, false).width));
    return CUMLEntityClass::GetHtmlBlock() +
           wxString::Format("<div style='position:absolute;overflow:hidden;left:%d;top:%d;width:%d;height:%d;"
                            "border:1px dashed black;background-color:#ffffff;font-size:10;font-family:Arial;"
                            "text-align:center;'>%s</div>\n",
                            r.right - m - w, r.top + m / 2 - m - 12, w + 2 * m, m + 12,
                            HtmlText(m_parameterType));
}
