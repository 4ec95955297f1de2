#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

// Member flag bits of attributes and operations.
enum
{
    MEMBER_STATIC = 1,
    MEMBER_ABSTRACT = 2
};

// Access codes of members.
enum
{
    ACCESS_PRIVATE = 0,
    ACCESS_PROTECTED = 1,
    ACCESS_PUBLIC = 2
};

// One tagged value; an empty value is a flag that is set.
class CProperty
{
public:
    CProperty() = default;
    CProperty(const wxString& tag, const wxString& value) : m_tag(tag), m_value(value) {}
    // "tag=value" with exactly one "="; none otherwise.
    static std::unique_ptr<CProperty> FromString(const wxString& text);

    wxString m_tag;
    wxString m_value;
};

// Tagged values in insertion order, at most one per tag.
class CPropertyContainer
{
public:
    CPropertyContainer() = default;
    CPropertyContainer(const CPropertyContainer& other) { Copy(other); }
    CPropertyContainer& operator=(const CPropertyContainer& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }

    // A property of a tag already held replaces that one's value.
    void Add(std::unique_ptr<CProperty> property);
    void Add(const wxString& tag, const wxString& value) { Add(std::make_unique<CProperty>(tag, value)); }
    void Copy(const CPropertyContainer& other);
    void RemoveAll() { m_properties.clear(); }
    // "" when absent, "true" when present without a value, else the value.
    wxString GetPropertyValue(const wxString& tag) const;
    CProperty* FindProperty(const wxString& tag) const;
    void RemoveProperty(const wxString& tag);
    // 0 stored "a=1#b=", 2 display "{ a = 1, b }", 4 HTML (items joined by "<br>").
    wxString GetString(int form) const;
    void FromString(const wxString& text);

    int GetSize() const { return static_cast<int>(m_properties.size()); }
    const CProperty& GetAt(int index) const { return *m_properties[static_cast<size_t>(index)]; }

private:
    std::vector<std::unique_ptr<CProperty>> m_properties;
};

class CParameter
{
public:
    // 0 stored "name#type#default#ref#in#out", 1 C++ definition, 2 UML, 3 C++ declaration.
    wxString GetString(int form) const;
    static std::unique_ptr<CParameter> FromString(const wxString& text);
    std::unique_ptr<CParameter> Clone() const { return std::make_unique<CParameter>(*this); }

    wxString m_name;
    wxString m_defaultValue;
    wxString m_type;
    int m_reference = 0;
    int m_in = 1;
    int m_out = 0;
};

class CParameterContainer
{
public:
    CParameterContainer() = default;
    CParameterContainer(const CParameterContainer& other) { Copy(other); }
    CParameterContainer& operator=(const CParameterContainer& other)
    {
        if (this != &other)
            Copy(other);
        return *this;
    }

    void Copy(const CParameterContainer& other);
    // 0 joined by "@", 1 to 3 joined by ", ", other forms empty.
    wxString GetString(int form) const;
    wxString GetDisplayString(bool noNames) const;

    void Add(std::unique_ptr<CParameter> parameter) { m_parameters.push_back(std::move(parameter)); }
    void RemoveAt(int index) { m_parameters.erase(m_parameters.begin() + index); }
    void RemoveAll() { m_parameters.clear(); }
    int GetSize() const { return static_cast<int>(m_parameters.size()); }
    CParameter* GetAt(int index) const { return m_parameters[static_cast<size_t>(index)].get(); }

private:
    std::vector<std::unique_ptr<CParameter>> m_parameters;
};

class COperation
{
public:
    // 0 stored, 3 declaration, 5 declaration without return type, 6 and 7 their inline definitions.
    wxString GetString(int form) const;
    static std::unique_ptr<COperation> FromString(const wxString& text);
    wxString GetDisplayString(bool noMarkers, bool noParameterNames) const;
    std::unique_ptr<COperation> Clone() const { return std::make_unique<COperation>(*this); }
    bool IsVirtual() const;
    bool IsConst() const { return m_properties.GetPropertyValue("query") == "true"; }

    int m_flags = 0;
    int m_access = 0;
    wxString m_name;
    wxString m_returnType;
    wxString m_stereotype;
    int m_setter = 0;
    int m_getter = 0;
    wxString m_accessorAttribute;
    CParameterContainer m_parameters;
    CPropertyContainer m_properties;
};

class CAttribute
{
public:
    // 0 stored, 3 header declaration, other forms empty.
    wxString GetString(int form) const;
    static std::unique_ptr<CAttribute> FromString(const wxString& text);
    wxString GetDisplayString(bool noMarkers) const;
    std::unique_ptr<CAttribute> Clone() const { return std::make_unique<CAttribute>(*this); }

    int m_flags = 0;
    int m_access = 0;
    wxString m_name;
    wxString m_type;
    wxString m_multiplicity;
    wxString m_initialValue;
    wxString m_stereotype;
    CPropertyContainer m_properties;
};

// Owned members of a class box in display order.
template <class T> class CMemberContainer
{
public:
    CMemberContainer() = default;
    CMemberContainer(const CMemberContainer&) = delete;
    CMemberContainer& operator=(const CMemberContainer&) = delete;

    void Add(std::unique_ptr<T> member) { m_members.push_back(std::move(member)); }
    void RemoveAt(int index) { m_members.erase(m_members.begin() + index); }
    void RemoveAll() { m_members.clear(); }
    int GetSize() const { return static_cast<int>(m_members.size()); }
    T* GetAt(int index) const { return m_members[static_cast<size_t>(index)].get(); }
    // "," and the stored form of each member.
    wxString GetString() const
    {
        wxString text;
        for (const auto& member : m_members)
            text += "," + member->GetString(0);
        return text;
    }

private:
    std::vector<std::unique_ptr<T>> m_members;
};

using CAttributeContainer = CMemberContainer<CAttribute>;
using COperationContainer = CMemberContainer<COperation>;

// The text with the diagram text's escapes made, or undone.
wxString Escaped(wxString text);
wxString Unescaped(wxString text);

// "-", "#" or "+" by access; the stereotype in guillemets when markers are hidden.
wxString MemberLineHead(int access, const wxString& stereotype, bool noMarkers);
