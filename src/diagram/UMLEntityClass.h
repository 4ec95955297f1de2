#pragma once

#include "diagram/ClassMembers.h"
#include "diagram/UMLEntity.h"

class CUMLEntityContainer;

// Display flags of a class box.
enum
{
    DISPLAY_ONLY_PUBLIC = 1,
    DISPLAY_NO_MARKERS = 2,
    DISPLAY_NO_ATTRIBUTES = 4,
    DISPLAY_NO_OPERATIONS = 8,
    DISPLAY_NO_OPERATION_ATTRIBUTE_NAMES = 16
};

// The object command that fills a class box from a header file.
inline constexpr int CMD_IMPORT_HEADER = 198;

// A class box of a class diagram: name compartment, attributes, operations; the source of the
// C++ files and the HTML block of its class. It comes only from diagram text and from copies.
class CUMLEntityClass : public CUMLEntity
{
public:
    CUMLEntityClass();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    void Copy(const CDiagramEntity& source) override;
    bool Differs(const CDiagramEntity& other) const override;
    bool FromString(const wxString& element) override;
    wxString Export(int format) const override;
    wxString GetString() const override;
    bool HandleCommand(int command, CDiagramEntity* sender, wxWindow* window) override;
    // Trimmed, without line breaks or spaces.
    void SetTitle(const wxString& title) override;
    void UpdateSizeLimits() override;

    virtual wxString GetHtmlBlock() const;
    virtual wxString GetSourceFile() const;
    virtual wxString GetHeaderFile() const;
    // Empties the box, then fills it from the first class of a header; false on a read failure or
    // an unbalanced comment or brace, the reason in the container's export error.
    virtual bool ImportHeader(const wxString& fileName);
    // As ImportHeader, from the header's text.
    virtual bool ImportHeaderText(const wxString& text);
    // 1: header declarations; 2: HTML lines; other forms: empty.
    virtual wxString GetOperationList(int form) const;
    virtual wxString GetAttributeList(int form) const;
    virtual wxString GetInitializerList() const;
    virtual wxString GetHeaderIncludeLines() const;
    virtual wxString GetSourceIncludeLines() const;
    virtual wxString GetHeaderTemplateName() const { return "h_template.txt"; }

    int GetVisibleAttributeCount() const;
    int GetVisibleOperationCount() const;
    bool IsAbstract() const;
    bool IsAttributeShown(const CAttribute& attribute) const;
    bool IsOperationShown(const COperation& operation) const;
    // The rows of the name compartment: stereotype, name, properties.
    int GetTitleRows() const;
    // Empties the members and the properties.
    void ClearContents();

    CAttributeContainer& Attributes() { return m_attributes; }
    const CAttributeContainer& Attributes() const { return m_attributes; }
    COperationContainer& Operations() { return m_operations; }
    const COperationContainer& Operations() const { return m_operations; }
    CPropertyContainer& Properties() { return m_properties; }
    const CPropertyContainer& Properties() const { return m_properties; }

    // Filled by the C++ export before it asks for the files.
    std::vector<wxString> m_baseClassNames;
    std::vector<wxString> m_baseClassAccess;
    std::vector<wxString> m_baseClassIncludes;
    wxString m_fileName;

protected:
    CUMLEntityContainer* GetUMLContainer() const;
    // The fixed class fields after the common head; the template box puts its parameter among them.
    virtual wxString FormatClassFields() const;
    // Reads the members behind the fixed fields; first is the index of the attribute count.
    void ReadMembers(const std::vector<wxString>& fields, size_t first);
    void ReadClassFields(const std::vector<wxString>& fields);
    // Empties the box, then reads the head, the fixed class fields and the properties of an element;
    // false, the box left empty, when its head is not read.
    bool ReadClassElement(const wxString& element, std::vector<wxString>& fields);
    bool ReadTemplateFile(const wxString& name, wxString& text, bool reportError) const;
    wxString FunctionBlock(const wxString& functionTemplate, const COperation& operation) const;
    void SetExportError(const wxString& error) const;
    template <class T> int VisibleCount(const CMemberContainer<T>& members, unsigned hidingFlag) const;

private:
    CPropertyContainer m_properties;
    COperationContainer m_operations;
    CAttributeContainer m_attributes;
};

// A class template box: a class box with its template parameter; its functions are inline.
class CUMLEntityClassTemplate : public CUMLEntityClass
{
public:
    CUMLEntityClassTemplate();

    std::unique_ptr<CDiagramEntity> Clone() const override;
    void Copy(const CDiagramEntity& source) override;
    bool FromString(const wxString& element) override;
    wxString Export(int format) const override;
    wxString GetString() const override;
    wxString GetHtmlBlock() const override;
    wxString GetHeaderFile() const override;
    wxString GetHeaderTemplateName() const override { return "h_template_template.txt"; }

    wxString GetParameterType() const { return m_parameterType; }
    void SetParameterType(const wxString& parameter) { m_parameterType = parameter; }

protected:
    wxString FormatClassFields() const override;

private:
    wxString m_parameterType;
};

// Upper-case hexadecimal parts of a new random identifier for header guards: "%X_%X_%X_%X%X%X%X%X%X".
wxString NewGuardId();
