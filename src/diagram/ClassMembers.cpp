/*
 * Converts class members (properties, parameters, operations and attributes) to text and back. The
 * form number picks the notation: 0 is the stored form that the FromString methods read, and
 * others give C++ source, HTML or display text. Stored operations and attributes separate fields
 * with "|"; inside a field, "@" separates parameters and "#" separates properties or the parts of
 * one parameter. Such nested lists are escaped as a whole when written, so reading must unescape
 * the field before splitting it. Field order and count must therefore stay the same in
 * GetString(0) and FromString.
 */
#include "diagram/ClassMembers.h"

#include "diagram/ClassDiagramFiles.h"
#include "diagram/DiagramEntity.h"

// Takes the text by value, so the caller's member stays unchanged and the result can go straight
// into a Format call.
wxString Escaped(wxString text)
{
    EscapeDiagramText(text);
    return text;
}

wxString Unescaped(wxString text)
{
    UnescapeDiagramText(text);
    return text;
}

std::unique_ptr<CProperty> CProperty::FromString(const wxString& text)
{
    const std::vector<wxString> parts = SplitString(text, '=');
    // Text that does not split into exactly two parts gives null, which the container's FromString
    // skips.
    if (parts.size() != 2)
        return nullptr;
    return std::make_unique<CProperty>(parts[0], parts[1]);
}

// Keeps one entry per tag: a known tag takes the new value at its old position and the passed
// object is discarded. The pointer must not be null.
void CPropertyContainer::Add(std::unique_ptr<CProperty> property)
{
    if (CProperty* existing = FindProperty(property->m_tag))
    {
        existing->m_value = property->m_value;
        return;
    }
    m_properties.push_back(std::move(property));
}

void CPropertyContainer::Copy(const CPropertyContainer& other)
{
    // Copies first: other may be this list.
    std::vector<std::unique_ptr<CProperty>> copies;
    for (const auto& property : other.m_properties)
        copies.push_back(std::make_unique<CProperty>(*property));
    m_properties.clear();
    for (auto& property : copies)
        Add(std::move(property));
}

// Tells a missing tag from a bare one: the first gives an empty string, a tag with an empty value
// gives "true". IsVirtual relies on this.
wxString CPropertyContainer::GetPropertyValue(const wxString& tag) const
{
    const CProperty* property = FindProperty(tag);
    if (property == nullptr)
        return wxString();
    return property->m_value.empty() ? wxString("true") : property->m_value;
}

// The container keeps ownership, so the pointer is valid only until that property is removed or
// the list is replaced. Null means the tag is absent.
CProperty* CPropertyContainer::FindProperty(const wxString& tag) const
{
    for (const auto& property : m_properties)
        if (property->m_tag == tag)
            return property.get();
    return nullptr;
}

void CPropertyContainer::RemoveProperty(const wxString& tag)
{
    for (auto it = m_properties.begin(); it != m_properties.end(); ++it)
        if ((*it)->m_tag == tag)
        {
            m_properties.erase(it);
            // Returns at once because erase invalidates the iterator. One removal is enough, since
            // Add does not store a tag twice.
            return;
        }
}

// With a = 1 and a bare tag b, form 0 gives "a=1#b=", form 4 gives "{ a = 1<br>b }" and other
// forms give "{ a = 1, b }". An empty list gives an empty string in every form, so no empty braces
// appear.
wxString CPropertyContainer::GetString(int form) const
{
    if (m_properties.empty())
        return wxString();
    wxString text;
    for (size_t i = 0; i < m_properties.size(); ++i)
    {
        const CProperty& p = *m_properties[i];
        if (form == 0)
            text += (i > 0 ? "#" : "") + p.m_tag + "=" + p.m_value;
        else
        {
            if (i > 0)
                text += form == 4 ? "<br>" : ", ";
            const wxString item = p.m_value.empty() ? p.m_tag : p.m_tag + " = " + p.m_value;
            // Only the item is escaped; the "<br>" between items has to remain markup.
            text += form == 4 ? HtmlText(item) : item;
        }
    }
    if (form == 0)
        return text;
    return "{ " + text + " }";
}

// Merges into the current properties without clearing them, so a tag already present gets the
// value read here.
void CPropertyContainer::FromString(const wxString& text)
{
    for (const wxString& piece : SplitString(text, '#'))
        if (auto property = CProperty::FromString(piece))
            Add(std::move(property));
}

wxString CParameter::GetString(int form) const
{
    switch (form)
    {
    case 0:
        // Six fields in the order FromString expects. A plain input parameter x of type int
        // without a default is stored as "x#int##0#1#0".
        return wxString::Format("%s#%s#%s#%d#%d#%d", m_name, m_type, m_defaultValue, m_reference, m_in,
                                m_out);
    case 1:
    case 3:
    {
        wxString text;
        // The reference flag is tested before the out flag. For int x, reference without out gives
        // "const int & x", reference with out "int & x", out alone "int * x", and neither "int x".
        if (m_reference != 0 && m_out == 0)
            text = "const " + m_type + " & " + m_name;
        else if (m_reference != 0)
            text = m_type + " & " + m_name;
        else if (m_out != 0)
            text = m_type + " * " + m_name;
        else
            text = m_type + " " + m_name;
        // Form 1 is the same declaration without the default value.
        if (form == 3 && !m_defaultValue.empty())
            text += " = " + m_defaultValue;
        return text;
    }
    case 2:
    {
        wxString text;
        // A parameter that is only an input gets no direction word.
        if (m_out != 0)
            text = m_in != 0 ? "inout " : "out ";
        text += m_name + ":" + m_type;
        if (!m_defaultValue.empty())
            text += " = " + m_defaultValue;
        return text;
    }
    default:
        return wxString();
    }
}

std::unique_ptr<CParameter> CParameter::FromString(const wxString& text)
{
    const std::vector<wxString> parts = SplitString(text, '#');
    if (parts.size() != 6)
        return nullptr;
    auto parameter = std::make_unique<CParameter>();
    parameter->m_name = parts[0];
    parameter->m_type = parts[1];
    parameter->m_defaultValue = parts[2];
    parameter->m_reference = ParseDiagramInt(parts[3]);
    parameter->m_in = ParseDiagramInt(parts[4]);
    parameter->m_out = ParseDiagramInt(parts[5]);
    return parameter;
}

void CParameterContainer::Copy(const CParameterContainer& other)
{
    // The clones are complete before the old list is replaced, so copying a container onto itself
    // works.
    std::vector<std::unique_ptr<CParameter>> copies;
    for (const auto& parameter : other.m_parameters)
        copies.push_back(parameter->Clone());
    m_parameters = std::move(copies);
}

wxString CParameterContainer::GetString(int form) const
{
    if (form < 0)
        return wxString();
    wxString text;
    for (size_t i = 0; i < m_parameters.size(); ++i)
    {
        // Form 0 joins with "@" because "#" already separates the fields within a parameter.
        if (i > 0)
            text += form == 0 ? "@" : ", ";
        text += m_parameters[i]->GetString(form);
    }
    return text;
}

// Like form 2 of the parameters, but the names can be dropped: "out x:int" becomes "out int".
wxString CParameterContainer::GetDisplayString(bool noNames) const
{
    wxString text;
    for (size_t i = 0; i < m_parameters.size(); ++i)
    {
        const CParameter& p = *m_parameters[i];
        if (i > 0)
            text += ", ";
        if (p.m_out != 0)
            text += p.m_in != 0 ? "inout " : "out ";
        if (!noNames)
            text += p.m_name + ":";
        text += p.m_type;
        if (!p.m_defaultValue.empty())
            text += " = " + p.m_defaultValue;
    }
    return text;
}

// The two cases exclude each other: with noMarkers set the head is the stereotype in guillemets,
// or nothing, and without it the head is the access sign alone, leaving the stereotype out. An
// unlisted access value gives no sign.
wxString MemberLineHead(int access, const wxString& stereotype, bool noMarkers)
{
    if (noMarkers)
        return stereotype.empty()
                   ? wxString()
                   : wxString::FromUTF8("\xC2\xAB ") + stereotype + wxString::FromUTF8(" \xC2\xBB ");
    switch (access)
    {
    case ACCESS_PRIVATE:
        return "-";
    case ACCESS_PROTECTED:
        return "#";
    case ACCESS_PUBLIC:
        return "+";
    default:
        return wxString();
    }
}

bool COperation::IsVirtual() const
{
    // An abstract operation counts as virtual even without the property. A bare "virtual" tag also
    // matches, because its empty value reads as "true".
    return (m_flags & MEMBER_ABSTRACT) != 0 || m_properties.GetPropertyValue("virtual") == "true";
}

wxString COperation::GetString(int form) const
{
    // Parameter form 3 includes the default values and serves all the source forms below; the
    // stored form asks for form 0 itself.
    const wxString parameters = m_parameters.GetString(3);
    const bool isVirtual = IsVirtual();
    switch (form)
    {
    case 0:
        // Ten fields. The property and parameter lists are escaped after being joined, so
        // FromString has to undo that before it splits them.
        return wxString::Format("%d|%d|%s|%s|%s|%s|%d|%d|%s|%s", m_flags, m_access, Escaped(m_name),
                                Escaped(m_returnType), Escaped(m_properties.GetString(0)),
                                Escaped(m_stereotype), m_getter, m_setter, Escaped(m_accessorAttribute),
                                Escaped(m_parameters.GetString(0)));
    case 3:
    case 6:
    {
        // Virtual wins over static when both apply. An abstract const Get returning int with a
        // parameter int x becomes, after the tab, "virtual int Get( int x ) const = 0;" in form 3.
        wxString text = isVirtual ? "\tvirtual " : (m_flags & MEMBER_STATIC) != 0 ? "\tstatic " : "\t";
        text += (m_returnType.empty() ? wxString("void") : m_returnType) + " " + m_name + "( " + parameters +
                " )";
        if (IsConst())
            text += " const";
        if ((m_flags & MEMBER_ABSTRACT) != 0)
            text += " = 0";
        // Form 3 ends as a declaration, form 6 with a stub body.
        return text + (form == 3 ? ";" : " {\r\n\t\t// TODO: Implement\r\n\t};");
    }
    case 5:
    case 7:
        // These forms write no return type, static, const or "= 0"; 5 is the declaration and 7
        // adds the stub body.
        return "\t" + wxString(isVirtual ? "virtual " : "") + m_name + "( " + parameters +
               (form == 5 ? " );" : " ) {\r\n\t\t//TODO: Implement\r\n\t};");
    default:
        return wxString();
    }
}

std::unique_ptr<COperation> COperation::FromString(const wxString& text)
{
    const std::vector<wxString> parts = SplitString(text, '|');
    // Any other field count gives null, so a new stored field needs a change here as well as in
    // GetString.
    if (parts.size() != 10)
        return nullptr;
    auto operation = std::make_unique<COperation>();
    operation->m_flags = ParseDiagramInt(parts[0]);
    operation->m_access = ParseDiagramInt(parts[1]);
    operation->m_name = Unescaped(parts[2]);
    operation->m_returnType = Unescaped(parts[3]);
    operation->m_stereotype = Unescaped(parts[5]);
    operation->m_getter = ParseDiagramInt(parts[6]);
    operation->m_setter = ParseDiagramInt(parts[7]);
    operation->m_accessorAttribute = Unescaped(parts[8]);
    operation->m_properties.FromString(Unescaped(parts[4]));
    // Unescaped once as a whole, then split at "@". A piece that is not a valid parameter is
    // dropped and the rest are kept.
    const wxString parameters = Unescaped(parts[9]);
    for (const wxString& piece : SplitString(parameters, '@'))
        if (auto parameter = CParameter::FromString(piece))
            operation->m_parameters.Add(std::move(parameter));
    return operation;
}

// A public Get returning int, with parameter x of type int and a bare "virtual" property, shows as
// "+Get( x:int ):int{ virtual }" when markers and names are on.
wxString COperation::GetDisplayString(bool noMarkers, bool noParameterNames) const
{
    wxString text = MemberLineHead(m_access, m_stereotype, noMarkers) + m_name + "( " +
                    m_parameters.GetDisplayString(noParameterNames) + " )";
    if (!m_returnType.empty())
        text += ":" + m_returnType;
    return text + m_properties.GetString(2);
}

wxString CAttribute::GetString(int form) const
{
    // Eight fields, with the properties before the stereotype as in an operation.
    if (form == 0)
        return wxString::Format("%d|%d|%s|%s|%s|%s|%s|%s", m_flags, m_access, Escaped(m_name),
                                Escaped(m_type), Escaped(m_multiplicity), Escaped(m_initialValue),
                                Escaped(m_properties.GetString(0)), Escaped(m_stereotype));
    if (form != 3)
        return wxString();
    wxString text = (m_flags & MEMBER_STATIC) != 0 ? "static " : "";
    text += m_type + " " + m_name;
    if (!m_multiplicity.empty())
    {
        // Searches from the end, so a range is reduced to its upper bound: for "0..5" the last dot
        // is at index 2 and the text after it gives "[ 5 ]". A multiplicity without a dot is used
        // whole.
        const int dot = m_multiplicity.Find('.', true);
        text += "[ " +
                (dot == wxNOT_FOUND ? m_multiplicity : m_multiplicity.Mid(static_cast<size_t>(dot) + 1)) +
                " ]";
    }
    return text + ";";
}

std::unique_ptr<CAttribute> CAttribute::FromString(const wxString& text)
{
    const std::vector<wxString> parts = SplitString(text, '|');
    // Unlike an operation, extra fields are accepted and ignored; fewer than eight give null.
    if (parts.size() < 8)
        return nullptr;
    auto attribute = std::make_unique<CAttribute>();
    attribute->m_flags = ParseDiagramInt(parts[0]);
    attribute->m_access = ParseDiagramInt(parts[1]);
    attribute->m_name = Unescaped(parts[2]);
    attribute->m_type = Unescaped(parts[3]);
    attribute->m_multiplicity = Unescaped(parts[4]);
    attribute->m_initialValue = Unescaped(parts[5]);
    attribute->m_stereotype = Unescaped(parts[7]);
    attribute->m_properties.FromString(Unescaped(parts[6]));
    return attribute;
}

// Shows the multiplicity as entered, not just its upper bound: a private count of type int with
// "0..5" and initial value 0 gives "-count:int[ 0..5 ] = 0", followed by its properties if there
// are any.
wxString CAttribute::GetDisplayString(bool noMarkers) const
{
    wxString text = MemberLineHead(m_access, m_stereotype, noMarkers) + m_name + ":" + m_type;
    if (!m_multiplicity.empty())
        text += "[ " + m_multiplicity + " ]";
    if (!m_initialValue.empty())
        text += " = " + m_initialValue;
    return text + m_properties.GetString(2);
}
