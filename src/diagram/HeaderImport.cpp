// Filling a class box from the first class of a C++ header: a line-based reading of the usual
// layout of a class declaration, not of the whole language.
#include "diagram/ClassDiagramFiles.h"
#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"

#include "LangIds.h"

namespace
{
wxString Trimmed(wxString text)
{
    return text.Trim(true).Trim(false);
}

// Removes every "/*" through the next "*/"; false when one has no end. Linear, and a "/*" that
// a removal brings together is removed as well.
bool RemoveBlockComments(const wxString& text, wxString& out)
{
    out.clear();
    out.reserve(text.length());
    size_t pos = 0;
    while (pos < text.length())
    {
        size_t start;
        if (!out.empty() && out.Last() == '/' && text[pos] == '*')
        {
            out.RemoveLast();
            // Set so that start + 2 is the position just after the "*", as it is for an opener
            // found in the text.
            start = pos - 1;
        }
        else
        {
            start = text.find("/*", pos);
            if (start == wxString::npos)
            {
                out += text.Mid(pos);
                return true;
            }
            out += text.Mid(pos, start - pos);
        }
        const size_t end = text.find("*/", start + 2);
        if (end == wxString::npos)
            return false;
        pos = end + 2;
    }
    return true;
}

// Removes every "{" through the "}" of the next "};", the ";" kept; false when one has no end.
bool RemoveInlineBodies(const wxString& text, wxString& out)
{
    out.clear();
    out.reserve(text.length());
    size_t pos = 0;
    for (;;)
    {
        const size_t open = text.find('{', pos);
        if (open == wxString::npos)
        {
            out += text.Mid(pos);
            return true;
        }
        const size_t close = text.find("};", open + 1);
        if (close == wxString::npos)
            return false;
        out += text.Mid(pos, open - pos);
        // Continues at the ";", so "void F(){x;};int b;" becomes "void F();int b;" and the
        // declaration keeps its end.
        pos = close + 1;
    }
}

void Normalise(wxString& line, bool isTemplate)
{
    // Applied in this order: tabs become spaces first, so the later pairs see them. The aim is
    // that spaces are left only where the readers split: "int a = 0" becomes "int a=0", which
    // keeps the default value with the name.
    static const char* const kBefore[][2] = {{"\t", " "}, {" *", "*"}, {" &", "&"}, {" (", "("},
                                             {"( ", "("}, {" )", ")"}, {" ;", ";"}, {" [", "["},
                                             {" ]", "]"}, {" =", "="}, {"= ", "="}};
    for (const auto& pair : kBefore)
        line.Replace(pair[0], pair[1]);
    if (isTemplate)
    {
        line.Replace("< ", "<");
        line.Replace(" >", ">");
    }
    // Moves the sign to the type: "CItem *p;" was first joined to "CItem*p;" and now becomes
    // "CItem* p;", so the space before the name separates the two.
    line.Replace("*", "* ");
    line.Replace("&", "& ");
    // Two passes bring a run of up to four spaces down to one.
    line.Replace("  ", " ");
    line.Replace("  ", " ");
}

// Finds the word anywhere in the text, not just at its start. Each call overwrites found, so it
// has to be read before the next call.
wxString RemoveFirst(wxString text, const wxString& what, bool& found)
{
    const int at = text.Find(what);
    found = at != wxNOT_FOUND;
    if (found)
        text.erase(static_cast<size_t>(at), what.length());
    return text;
}

// Expects normalised text and splits at the last space, so a type may have several words. Without
// a space there is no name, as in "void" or "int", and null tells the caller to leave the piece
// out.
std::unique_ptr<CParameter> ReadParameter(const wxString& piece)
{
    const wxString text = Trimmed(piece);
    const int space = text.Find(' ', true);
    if (space == wxNOT_FOUND)
        return nullptr;
    auto parameter = std::make_unique<CParameter>();
    wxString type = text.Left(static_cast<size_t>(space));
    wxString name = text.Mid(static_cast<size_t>(space) + 1);
    // The default value still hangs on the name: "a=0" gives the name "a" and the default "0".
    if (const int equal = name.Find('='); equal != wxNOT_FOUND)
    {
        parameter->m_defaultValue = name.Mid(static_cast<size_t>(equal) + 1);
        name = name.Left(static_cast<size_t>(equal));
    }
    if (type.Contains("&"))
    {
        parameter->m_out = 1;
        parameter->m_reference = 1;
        type.Replace("&", wxString());
    }
    if (type.Contains("*"))
    {
        parameter->m_out = 1;
        type.Replace("*", wxString());
    }
    bool found = false;
    // Has to follow the checks for "&" and "*", as it takes back their out mark: "const CString&
    // s" ends as type "CString", a reference and not out.
    type = RemoveFirst(type, "const ", found);
    if (found)
        parameter->m_out = 0;
    parameter->m_name = name;
    parameter->m_type = type;
    return parameter;
}

// The line must contain "(". For "virtual int Size() const=0;" the result is Size with return type
// int, the properties "virtual" and "query" and the abstract flag.
std::unique_ptr<COperation> ReadOperation(wxString line, const wxString& className, int access)
{
    auto operation = std::make_unique<COperation>();
    operation->m_access = access;
    bool found = false;
    // The leading words are taken off before the return type is read, because the first space then
    // ends that type.
    line = RemoveFirst(line, "afx_msg ", found);
    line = RemoveFirst(line, "virtual ", found);
    if (found)
        operation->m_properties.Add("virtual", wxString());
    line = RemoveFirst(line, "static ", found);
    if (found)
        operation->m_flags |= MEMBER_STATIC;
    const int space = line.Find(' ');
    const int open = line.Find('(');
    // In a constructor such as "CFoo(int a);" the first space comes after the parenthesis, so
    // there is no return type.
    if (space != wxNOT_FOUND && space < open)
    {
        operation->m_returnType = line.Left(static_cast<size_t>(space));
        // A void return is stored as an empty type, the same as none.
        if (operation->m_returnType == "void")
            operation->m_returnType.clear();
        line = line.Mid(static_cast<size_t>(space) + 1);
    }
    if (line.length() > className.length() + 2 && line.StartsWith(className + "::"))
        line = line.Mid(className.length() + 2);
    const int paren = line.Find('(');
    operation->m_name = line.Left(static_cast<size_t>(paren));
    line = line.Mid(static_cast<size_t>(paren) + 1);
    // Searched from the right, so that parentheses inside a default value stay part of the
    // parameters.
    const int close = line.Find(')', true);
    const wxString parameters = close == wxNOT_FOUND ? line : line.Left(static_cast<size_t>(close));
    line = close == wxNOT_FOUND ? wxString() : line.Mid(static_cast<size_t>(close) + 1);
    if (!parameters.empty())
        for (const wxString& piece : SplitString(parameters, ','))
            if (auto parameter = ReadParameter(piece))
                operation->m_parameters.Add(std::move(parameter));
    // Only the text behind the parameters is left here, so a const parameter does not mark the
    // operation as a query.
    line = RemoveFirst(line, "const", found);
    if (found)
        operation->m_properties.Add("query", wxString());
    line = RemoveFirst(line, "=0", found);
    if (found)
        operation->m_flags |= MEMBER_ABSTRACT;
    return operation;
}

// "static int m_a[10];" gives type int, name m_a, multiplicity "10" and the static flag. Null
// means the line holds no pair of type and name.
std::unique_ptr<CAttribute> ReadAttribute(wxString line, int access)
{
    if (line.EndsWith(";"))
        line.RemoveLast();
    if (!line.Contains(" "))
        return nullptr;
    auto attribute = std::make_unique<CAttribute>();
    attribute->m_access = access;
    bool found = false;
    line = RemoveFirst(line, "static ", found);
    if (found)
        attribute->m_flags |= MEMBER_STATIC;
    const int space = line.Find(' ');
    // Removing "static " may have taken the only space in the line.
    if (space == wxNOT_FOUND)
        return nullptr;
    attribute->m_type = line.Left(static_cast<size_t>(space));
    wxString rest = line.Mid(static_cast<size_t>(space) + 1);
    if (const int bracket = rest.Find('['); bracket != wxNOT_FOUND)
    {
        attribute->m_multiplicity = rest.Mid(static_cast<size_t>(bracket) + 1);
        // Drops the closing bracket, which is the last character now that the ";" is gone.
        if (!attribute->m_multiplicity.empty())
            attribute->m_multiplicity.RemoveLast();
        rest = rest.Left(static_cast<size_t>(bracket));
    }
    attribute->m_name = rest;
    return attribute;
}

// What ReadClassText passes to ImportHeaderText. Members are normalised lines in the order of the
// header, each ending in ";" or ":", so access labels stay ahead of the members they govern. The
// parameter is filled for a template only.
struct tHeaderParts
{
    wxString className;
    wxString baseText;
    wxString parameter;
    std::vector<wxString> members;
};

// Steps shared by the class and the template box; false with the error text on a failure.
bool ReadClassText(const wxString& fileText, bool isTemplate, tHeaderParts& parts, wxString& error)
{
    // A zero character is taken as the sign of a file that is not text, and is refused before any
    // parsing.
    if (fileText.find(wxUniChar(0)) != wxString::npos)
    {
        error = ClassDiagramString(IDS_CD_HEADER_NOT_TEXT);
        return false;
    }
    wxString text;
    if (!RemoveBlockComments(fileText, text))
    {
        error = ClassDiagramString(1021);
        return false;
    }
    wxString classText;
    int state = 0;
    int depth = 0;
    bool opened = false;
    // The '\0' turns off the backslash escape of wxSplit; with the default, a line ending in a
    // backslash would be joined to the next.
    for (wxString line : wxSplit(text, '\n', '\0'))
    {
        line.Trim(false);
        if (const int comment = line.Find("//"); comment != wxNOT_FOUND)
            line = line.Left(static_cast<size_t>(comment));
        line.Trim(true);
        if (line.empty())
            continue;
        if (state == 0)
        {
            // The final ";" tells a forward declaration such as "class CFoo;" from the class
            // itself, so the search goes on past it.
            const bool head =
                isTemplate ? line.Left(8) == "template" : line.Left(6) == "class " && line.Last() != ';';
            if (!head)
                continue;
            if (line.Contains("{"))
            {
                ++depth;
                // Remembers that the body has begun. With the brace on a later line the depth is
                // still 0 after the head, and that must not count as the end.
                opened = true;
            }
            classText += line;
            state = 1;
            continue;
        }
        if (line.Contains("{"))
        {
            ++depth;
            opened = true;
        }
        // A line with both braces, such as a body written on one line, leaves the depth as it was.
        if (line.Contains("}"))
            --depth;
        // The first class ends where its braces close: a later class is not mixed into it.
        if (opened && depth <= 0)
            break;
        // The line breaks are put back because the second pass splits on them again. Preprocessor
        // lines are left out.
        if (depth != 0 && !line.StartsWith("#"))
            classText += "\n" + line;
    }
    // The first brace is that of the class. It has to go, or RemoveInlineBodies would take the
    // class for a body and swallow its first members.
    if (const int brace = classText.Find('{'); brace != wxNOT_FOUND)
        classText.erase(static_cast<size_t>(brace), 1);
    if (!RemoveInlineBodies(classText, text))
    {
        error = ClassDiagramString(1020);
        return false;
    }
    // A body below its declaration leaves the ";" on a line of its own; "void F()" and ";" are
    // joined to "void F();" so that the member is recognised.
    text.Replace("\n;", ";");
    size_t index = 0;
    for (wxString line : wxSplit(text, '\n', '\0'))
    {
        // The first line is the class head; the lines after it are members.
        const bool first = index++ == 0;
        line.Trim(true);
        if (line.empty())
            continue;
        Normalise(line, isTemplate);
        if (!first)
        {
            // Anything else, such as a macro call without a semicolon, is not a member.
            if (line.EndsWith(";") || line.EndsWith(":"))
                parts.members.push_back(line);
            continue;
        }
        // "class CFoo : public CBar" splits into the name part and "public CBar".
        const int colon = line.Find(':');
        wxString head = colon == wxNOT_FOUND ? line : line.Left(static_cast<size_t>(colon));
        if (colon != wxNOT_FOUND)
            parts.baseText = Trimmed(line.Mid(static_cast<size_t>(colon) + 1));
        if (!isTemplate)
        {
            // Skips the five letters of "class"; the trimming takes the space behind them.
            parts.className = Trimmed(head.Mid(5));
            continue;
        }
        head = Trimmed(head);
        // For "template<class T> class CBox" the last space gives the name CBox. Of the part
        // before it, the nine characters of "template<" are skipped and the text is cut at ">",
        // which leaves "class T".
        const int space = head.Find(' ', true);
        if (space == wxNOT_FOUND)
            continue;
        parts.className = head.Mid(static_cast<size_t>(space) + 1);
        wxString parameter = head.Left(static_cast<size_t>(space)).Mid(9);
        if (const int close = parameter.Find('>'); close != wxNOT_FOUND)
            parameter = parameter.Left(static_cast<size_t>(close));
        parts.parameter = parameter;
    }
    return true;
}
} // namespace

bool CUMLEntityClass::ImportHeader(const wxString& fileName)
{
    // Cleared before the file is read, so a failed import does not leave the former members in the
    // box.
    ClearContents();
    CTextFile file(wxString(), "\n");
    wxString name = fileName;
    wxString text;
    if (!file.ReadTextFile(name, text))
    {
        SetExportError(file.GetErrorMessage());
        UpdateSizeLimits();
        return false;
    }
    return ImportHeaderText(text);
}

bool CUMLEntityClass::ImportHeaderText(const wxString& text)
{
    ClearContents();
    tHeaderParts parts;
    wxString error;
    // The kind of box decides what is looked for: a template box reads the first template, other
    // boxes the first class.
    const bool isTemplate = dynamic_cast<CUMLEntityClassTemplate*>(this) != nullptr;
    if (!ReadClassText(text, isTemplate, parts, error))
    {
        SetExportError(error);
        // The contents are already cleared, so the limits need updating on failure too.
        UpdateSizeLimits();
        return false;
    }
    if (!parts.className.empty())
    {
        // Members ahead of the first label are private, as the language has it for a class.
        int access = ACCESS_PRIVATE;
        for (const wxString& line : parts.members)
        {
            // Labels are compared as a whole; one that matches none of the three leaves the access
            // unchanged.
            if (line.EndsWith(":"))
            {
                if (line == "private:")
                    access = ACCESS_PRIVATE;
                else if (line == "protected:")
                    access = ACCESS_PROTECTED;
                else if (line == "public:")
                    access = ACCESS_PUBLIC;
                continue;
            }
            // A parenthesis makes the line an operation, which also meets the need of
            // ReadOperation for one.
            if (!line.Contains("("))
            {
                if (auto attribute = ReadAttribute(line, access))
                    Attributes().Add(std::move(attribute));
            }
            else
                Operations().Add(ReadOperation(line, parts.className, access));
        }
    }
    // Set once at the end: a large header would otherwise measure the box once per member.
    SetTitle(parts.className);
    if (!parts.baseText.empty())
    {
        wxString bases;
        for (const wxString& piece : SplitString(parts.baseText, ','))
        {
            // The left side is trimmed first, or the space after a comma would be taken for the
            // one behind the access word. "public CBar, private CBaz" becomes "CBar CBaz", and a
            // base without an access word is kept whole.
            wxString name = wxString(piece).Trim(false);
            if (const int space = name.Find(' '); space != wxNOT_FOUND)
                name = name.Mid(static_cast<size_t>(space) + 1);
            name.Trim(true).Trim(false);
            bases += (bases.empty() ? "" : " ") + name;
        }
        Properties().Add("baseClass", bases);
    }
    if (auto* box = dynamic_cast<CUMLEntityClassTemplate*>(this))
        box->SetParameterType(parts.parameter);
    UpdateSizeLimits();
    return true;
}
