#pragma once

#include "diagram/ClassMembers.h"
#include "diagram/ui/DiagramPropertyDlg.h"

#include <wx/font.h>
#include <wx/listbox.h>

#include <functional>

class CUMLEntityClass;
class wxCheckBox;
class wxComboBox;
class wxRadioButton;
class wxTextCtrl;

// A list whose lines are reordered by dragging; a double click and the Delete key are told to
// the owner. Each line may carry an owned item (an attribute, an operation or a parameter copy).
class CExListBox : public wxListBox
{
public:
    CExListBox(wxWindow* parent, int id, const wxSize& size);

    // The index of the new line.
    int AddString(const wxString& text);
    // Moves a line, its item with it, to the index it had before the move.
    void MoveLine(int from, int to);

    std::function<void()> onDoubleClick;
    std::function<void()> onDelete;
    std::function<void()> onMouseUp;

private:
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);

    int m_dragFrom = -1;
};

// Pickers the dialogs open; tests replace them.
struct tClassDialogPickers
{
    // False when cancelled; the face is changed in place.
    std::function<bool(wxWindow*, wxFont&)> font;
    std::function<bool(wxWindow*, unsigned&)> colour;
};
tClassDialogPickers& ClassDialogPickers();

// The modal editor of a tag/value list.
class CPropertyListEditorDialog : public CPositionDialog
{
public:
    enum
    {
        IDD = 146,
        IDC_TAG = 1084,
        IDC_VALUE = 1073,
        IDC_LIST = 1070,
        IDC_ADD = 1033,
        IDC_UPDATE = 1076,
        IDC_DELETE = 1075,
        IDC_SAVE_EXIT = 1094,
        IDC_TAG_LABEL = 1100,
        IDC_VALUE_LABEL = 1101
    };
    CPropertyListEditorDialog(wxWindow* parent, const CPropertyContainer& properties);

    CPropertyContainer m_properties;
    wxComboBox* m_pTag = nullptr;
    wxTextCtrl* m_pValue = nullptr;
    CExListBox* m_pList = nullptr;

    void OnAdd();
    void OnUpdate();
    void OnDelete();
    void OnSaveAndExit();

protected:
    bool TransferDataFromWindow() override;

private:
    void LoadSelected();
};

// Add/edit one attribute; without one given it makes a new one that the caller owns.
class CClassAttributePropertyDialog : public CPositionDialog
{
public:
    enum
    {
        IDD = 134,
        IDC_NAME = 1027,
        IDC_TYPE = 1007,
        IDC_PRIVATE = 1003,
        IDC_PROTECTED = 1004,
        IDC_PUBLIC = 1005,
        IDC_STATIC = 1031,
        IDC_MULTIPLICITY = 1042,
        IDC_INITIAL = 1043,
        IDC_PROPERTIES = 1044,
        IDC_EDIT_PROPERTIES = 1076,
        IDC_NAME_LABEL = 1100,
        IDC_TYPE_LABEL,
        IDC_MULTIPLICITY_LABEL,
        IDC_INITIAL_LABEL,
        IDC_PROPERTIES_LABEL,
        IDC_ACCESS_BOX
    };
    CClassAttributePropertyDialog(wxWindow* parent, CAttribute* attribute);

    CAttribute* GetAttribute() const { return m_attribute; }
    std::unique_ptr<CAttribute> m_made;
    wxTextCtrl* m_pName = nullptr;
    wxTextCtrl* m_pType = nullptr;
    wxRadioButton* m_pAccess[3] = {};
    wxCheckBox* m_pStatic = nullptr;
    wxTextCtrl* m_pMultiplicity = nullptr;
    wxTextCtrl* m_pInitial = nullptr;
    wxTextCtrl* m_pProperties = nullptr;
    CPropertyContainer m_workingProperties;

    void OnEditProperties();

protected:
    bool TransferDataFromWindow() override;

private:
    CAttribute* m_attribute;
};

// Add/edit one parameter of an operation.
class CAddParameterDialog : public CPositionDialog
{
public:
    enum
    {
        IDD = 141,
        IDC_NAME = 1027,
        IDC_TYPE = 1007,
        IDC_DEFAULT = 1043,
        IDC_IN = 1080,
        IDC_OUT = 1081,
        IDC_REFERENCE = 1082,
        IDC_NAME_LABEL = 1100,
        IDC_TYPE_LABEL,
        IDC_DEFAULT_LABEL
    };
    CAddParameterDialog(wxWindow* parent, CParameter* parameter);

    CParameter* GetParameter() const { return m_parameter; }
    std::unique_ptr<CParameter> m_made;
    wxTextCtrl* m_pName = nullptr;
    wxTextCtrl* m_pType = nullptr;
    wxTextCtrl* m_pDefault = nullptr;
    wxCheckBox* m_pIn = nullptr;
    wxCheckBox* m_pOut = nullptr;
    wxCheckBox* m_pReference = nullptr;

protected:
    bool TransferDataFromWindow() override;

private:
    CParameter* m_parameter;
};

// Add/edit one operation with its parameters.
class CClassOperationPropertyDialog : public CPositionDialog
{
public:
    enum
    {
        IDD = 150,
        IDC_NAME = 1027,
        IDC_RETURN = 1007,
        IDC_PRIVATE = 1003,
        IDC_PROTECTED = 1004,
        IDC_PUBLIC = 1005,
        IDC_ABSTRACT = 1030,
        IDC_STATIC = 1031,
        IDC_CONST = 1048,
        IDC_PARAMETERS = 1032,
        IDC_ADD_PARAMETER = 1033,
        IDC_PROPERTIES = 1044,
        IDC_EDIT_PROPERTIES = 1076,
        IDC_NAME_LABEL = 1100,
        IDC_RETURN_LABEL,
        IDC_PARAMETERS_LABEL,
        IDC_PROPERTIES_LABEL,
        IDC_ACCESS_BOX
    };
    CClassOperationPropertyDialog(wxWindow* parent, COperation* operation);

    COperation* GetOperation() const { return m_operation; }
    std::unique_ptr<COperation> m_made;
    wxTextCtrl* m_pName = nullptr;
    wxTextCtrl* m_pReturn = nullptr;
    wxRadioButton* m_pAccess[3] = {};
    wxCheckBox* m_pAbstract = nullptr;
    wxCheckBox* m_pStatic = nullptr;
    wxCheckBox* m_pConst = nullptr;
    CExListBox* m_pParameters = nullptr;
    wxTextCtrl* m_pProperties = nullptr;
    CPropertyContainer m_workingProperties;
    CParameterContainer m_workingParameters;

    void OnAddParameter();
    void OnEditParameter();
    void OnDeleteParameter();
    void OnConst();
    void OnEditProperties();
    void FillParameters();

protected:
    bool TransferDataFromWindow() override;

private:
    COperation* m_operation;
};

// The five display flags of a class box.
class CClassDisplayPropertyDialog : public CPositionDialog
{
public:
    enum
    {
        IDD = 147,
        IDC_NO_PARAMETER_NAMES = 1069,
        IDC_NO_ATTRIBUTES = 1066,
        IDC_NO_MARKERS = 1056,
        IDC_NO_OPERATIONS = 1067,
        IDC_ONLY_PUBLIC = 1055
    };
    CClassDisplayPropertyDialog(wxWindow* parent, unsigned flags);
    unsigned GetFlags() const;

    wxCheckBox* m_pChecks[5] = {};
};

// Names a getter and a setter; an accessor that exists is shown read-only.
class CGetterSetterDialog : public CPositionDialog
{
public:
    enum
    {
        IDD = 149,
        IDC_GETTER = 1089,
        IDC_SETTER = 1090,
        IDC_GETTER_LABEL = 1100,
        IDC_SETTER_LABEL
    };
    CGetterSetterDialog(wxWindow* parent, const wxString& getter, const wxString& setter, bool getterExists,
                        bool setterExists);

    wxString m_getter;
    wxString m_setter;
    wxTextCtrl* m_pGetter = nullptr;
    wxTextCtrl* m_pSetter = nullptr;

protected:
    bool TransferDataFromWindow() override;

private:
    bool m_getterExists;
    bool m_setterExists;
};

// The modeless dialog of a class box; its lists hold copies that reach the box on OK.
class CUMLClassPropertyDialog : public CDiagramPropertyDlg
{
public:
    enum
    {
        IDD = 139,
        IDC_NAME = 1027,
        IDC_STEREOTYPE = 1083,
        IDC_ATTRIBUTES = 1020,
        IDC_ADD_ATTRIBUTE = 1022,
        IDC_ACCESSORS = 1079,
        IDC_OPERATIONS = 1021,
        IDC_ADD_OPERATION = 1024,
        IDC_CTOR_DTOR = 1080,
        IDC_PROPERTIES = 1044,
        IDC_EDIT_PROPERTIES = 1076,
        IDC_VISIBILITY = 1010,
        IDC_FONT = 1008,
        IDC_COLOUR = 1009,
        IDC_PARAMETER = 1096,
        IDC_NAME_LABEL = 1100,
        IDC_STEREOTYPE_LABEL,
        IDC_ATTRIBUTES_LABEL,
        IDC_OPERATIONS_LABEL,
        IDC_PROPERTIES_LABEL,
        IDC_PARAMETER_LABEL
    };
    explicit CUMLClassPropertyDialog(int templateId = IDD);
    ~CUMLClassPropertyDialog() override;

    void SetValues() override;
    // Cancel: the lists' copies go, the box is left as it was.
    void OnEscape() override;
    void FillLists();
    void ClearLists();
    void CommitAttributes();
    void CommitOperations();

    void OnAddAttribute();
    void OnAddOperation();
    void OnEditMember(CExListBox* list);
    void OnDeleteMember(CExListBox* list);
    void OnAccessors();
    void OnConstructorDestructor();
    void OnVisibility();
    void OnEditProperties();
    void OnFont();
    void OnColour();

    wxTextCtrl* m_pName = nullptr;
    wxComboBox* m_pStereotype = nullptr;
    CExListBox* m_pAttributes = nullptr;
    CExListBox* m_pOperations = nullptr;
    wxTextCtrl* m_pProperties = nullptr;
    wxString m_font;
    unsigned m_colour = 0;
    CPropertyContainer m_workingProperties;

protected:
    void BuildControls() override;
    bool ApplyValues() override;
    wxString DefaultTitle() const override { return "Class properties"; }
    CUMLEntityClass* Box() const;
    // The template dialog puts its parameter row here.
    virtual void AddParameterRow(wxSizer*) {}
};

// The dialog of a template box: the class dialog with the template parameter.
class CUMLTemplatePropertyDialog : public CUMLClassPropertyDialog
{
public:
    CUMLTemplatePropertyDialog();
    void SetValues() override;

    wxTextCtrl* m_pParameter = nullptr;

protected:
    void AddParameterRow(wxSizer* sizer) override;
    bool ApplyValues() override;
    wxString DefaultTitle() const override { return "Template properties"; }
};

// Interface, note and package: a text, a font face and a fill colour.
class CUMLSimplePropertyDialog : public CDiagramPropertyDlg
{
public:
    enum
    {
        IDD_PACKAGE = 131,
        IDD_LABEL = 133,
        IDD_INTERFACE = 143,
        IDD_NOTE = 151,
        IDC_TEXT = 1006,
        IDC_FONT = 1008,
        IDC_COLOUR = 1009,
        IDC_TEXT_LABEL = 1100
    };
    explicit CUMLSimplePropertyDialog(int templateId);

    void SetValues() override;
    void OnEscape() override;

    wxTextCtrl* m_pText = nullptr;
    wxString m_font;
    unsigned m_colour = 0;
    // The label's own font.
    int m_pointSize = 12;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;

protected:
    void BuildControls() override;
    bool ApplyValues() override;
    wxString DefaultTitle() const override;
};
