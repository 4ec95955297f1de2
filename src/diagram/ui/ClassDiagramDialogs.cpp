/*
 * Builds the dialogs that edit class diagram objects: classes and templates, the simple objects
 * with one text, and the smaller dialogs for attributes, operations, parameters, properties and
 * accessors. An entity dialog loads its controls in SetValues and writes back in ApplyValues. The
 * class dialog works on clones of the members, owned through the client data of its two list
 * boxes, and clones them again into the box when it commits. A member dialog writes into the
 * object it is given once OK passes its checks; given null, it makes one in m_made for the caller
 * to take over.
 */
#include "diagram/ui/ClassDiagramDialogs.h"

#include "diagram/UMLClassObjects.h"
#include "diagram/UMLEntityClass.h"
#include "diagram/UMLEntityContainer.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/fontdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
constexpr long kDialogStyle = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER;

// Any answer other than Yes counts as no.
bool AskYesNo(int id)
{
    return platform::Ui().MessageBox(ClassDiagramString(id), ClassDiagramString(IDS_CD_CAPTION),
                                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void Tell(const wxString& text)
{
    platform::Ui().MessageBox(text, ClassDiagramString(IDS_CD_CAPTION), MB_OK | MB_ICONINFORMATION);
}

wxTextCtrl* AddRow(wxWindow* parent, wxFlexGridSizer* grid, int labelId, const char* label, int id,
                   long style = 0)
{
    // The sizer fills its cells in the order of adding, so the label and its text box must go in
    // as a pair, or the later rows slip by one column.
    grid->Add(new wxStaticText(parent, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
    auto* text =
        new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(220, -1)), style);
    grid->Add(text, 1, wxEXPAND);
    return text;
}

wxFlexGridSizer* NewGrid(wxWindow* parent)
{
    auto* grid = new wxFlexGridSizer(2, parent->FromDIP(6), parent->FromDIP(8));
    // The second column, the one with the input fields, takes the extra width when the dialog is
    // widened.
    grid->AddGrowableCol(1, 1);
    return grid;
}

// The three access buttons in a box; the box sizer is returned.
wxSizer* AccessButtons(wxWindow* parent, int boxId, int firstId, wxRadioButton* (&buttons)[3])
{
    // The buttons are made as children of the static box, which is how wxWidgets wants the
    // contents of a wxStaticBoxSizer.
    auto* box = new wxStaticBoxSizer(new wxStaticBox(parent, boxId, "Access"), wxHORIZONTAL);
    const char* const texts[] = {"Private", "Protected", "Public"};
    // The index does three jobs: it is added to firstId, so the three ids must follow one another;
    // it picks the text; and it is the access value that AccessOf returns and SetAccess expects.
    for (int i = 0; i < 3; ++i)
    {
        // wxRB_GROUP on the first button starts a new group; the two after it join that group, so
        // one choice excludes the others.
        buttons[i] = new wxRadioButton(box->GetStaticBox(), firstId + i, texts[i], wxDefaultPosition,
                                       wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        box->Add(buttons[i], 0, wxALL, parent->FromDIP(4));
    }
    return box;
}

int AccessOf(wxRadioButton* (&buttons)[3])
{
    for (int i = 0; i < 3; ++i)
        if (buttons[i]->GetValue())
            return i;
    return 0;
}

void SetAccess(wxRadioButton* (&buttons)[3], int access)
{
    // An access outside 0 to 2, such as 7, selects Private, and a later OK then stores 0.
    buttons[access >= 0 && access <= 2 ? access : 0]->SetValue(true);
}

wxButton* NewButton(wxWindow* parent, int id, const char* text, std::function<void()> action)
{
    auto* button = new wxButton(parent, id, text);
    // The action is copied into the handler, so it outlives the caller's temporary. The actions
    // capture the dialog, which is the button's parent and so lives at least as long as the
    // button.
    button->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
    return button;
}

bool RunFontDialog(wxWindow* parent, wxFont& font)
{
    wxFontData data;
    data.EnableEffects(true);
    data.SetInitialFont(font);
    wxFontDialog dialog(parent, data);
    // Cancel leaves the caller's font untouched, so callers can pass a working value directly.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    font = dialog.GetFontData().GetChosenFont();
    return true;
}

bool RunColourDialog(wxWindow* parent, unsigned& colour)
{
    wxColourData data;
    // Red sits in the low byte, as in a COLORREF: 0x00FF8040 gives red 0x40, green 0x80 and blue
    // 0xFF. The code after the dialog packs the bytes back in the same order.
    data.SetColour(wxColour(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255));
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const wxColour chosen = dialog.GetColourData().GetColour();
    colour = static_cast<unsigned>(chosen.Red() | (chosen.Green() << 8) | (chosen.Blue() << 16));
    return true;
}

// The read-only property list and its "..." button.
wxSizer* PropertyRow(wxWindow* parent, int labelId, int id, int editId, wxTextCtrl*& text,
                     std::function<void()> edit)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, labelId, "Property list"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
             parent->FromDIP(6));
    // The box is read-only because it merely shows the list as text; the caller gets the pointer
    // through the reference and sets the text again after an edit.
    text = new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    row->Add(text, 1, wxRIGHT, parent->FromDIP(6));
    row->Add(NewButton(parent, editId, "...", std::move(edit)), 0);
    return row;
}

// Runs the property list editor on a copy; true when the list was changed.
bool EditProperties(wxWindow* parent, CPropertyContainer& properties)
{
    // The editor has its own m_properties, so the caller's list changes in one step, after OK, and
    // not while lines are being added or deleted.
    CPropertyListEditorDialog editor(parent, properties);
    if (editor.ShowModal() != IDOK)
        return false;
    properties = editor.m_properties;
    return true;
}

// A line of the property editor: the tag, or the tag, a TAB and the value.
void SplitLine(const wxString& line, wxString& tag, wxString& value)
{
    // Without a TAB the whole line is the tag and the value comes out empty. The split is at the
    // first TAB, so "size", TAB, "10" gives the tag "size" and the value "10".
    tag = line.BeforeFirst('\t', &value);
}

wxString LineOf(const wxString& tag, const wxString& value)
{
    // No TAB is written for an empty value. SplitLine reverses this as long as the tag itself
    // holds no TAB.
    return value.empty() ? tag : tag + "\t" + value;
}

template <class T> T* ItemOf(CExListBox* list, int index)
{
    // Covers wxNOT_FOUND, which is -1, and a list without any client data, for which wxWidgets
    // would assert in GetClientData. The cast is unchecked: T must be the type stored in this
    // list, and the index must be below the line count.
    if (index < 0 || !list->HasClientUntypedData())
        return nullptr;
    return static_cast<T*>(list->GetClientData(static_cast<unsigned>(index)));
}
} // namespace

tClassDialogPickers& ClassDialogPickers()
{
    // One shared set of pickers, handed out by reference, so a caller can put other functions in
    // their place. The font and colour buttons of the dialogs below go through it and do not open
    // the wx dialogs themselves.
    static tClassDialogPickers pickers{&RunFontDialog, &RunColourDialog};
    return pickers;
}

// The list.

CExListBox::CExListBox(wxWindow* parent, int id, const wxSize& size)
    : wxListBox(parent, id, wxDefaultPosition, size, 0, nullptr, wxLB_SINGLE | wxLB_HSCROLL)
{
    Bind(wxEVT_LEFT_DOWN, &CExListBox::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CExListBox::OnLeftUp, this);
    Bind(wxEVT_KEY_DOWN, &CExListBox::OnKey, this);
    // The callback is looked up when the event comes, so the owner may set it after the list has
    // been made, as the dialogs here do.
    Bind(wxEVT_LISTBOX_DCLICK,
         [this](wxCommandEvent&)
         {
             if (onDoubleClick)
                 onDoubleClick();
         });
}

int CExListBox::AddString(const wxString& text)
{
    // The returned index is what callers pass to SetClientData to tie an object to the new line.
    return Append(text);
}

void CExListBox::MoveLine(int from, int to)
{
    // Moves a line so that it ends up at index to, whichever way it goes. With A, B, C, D, moving
    // 0 to 2 first leaves B, C, D and then gives B, C, A, D. An index out of range or a move onto
    // itself does nothing.
    const int count = static_cast<int>(GetCount());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    const wxString text = GetString(static_cast<unsigned>(from));
    // The client pointer has to be read before Delete, which drops the line but does not free
    // untyped data. The object therefore keeps its single owner, the line, across the move.
    void* item = HasClientUntypedData() ? GetClientData(static_cast<unsigned>(from)) : nullptr;
    Delete(static_cast<unsigned>(from));
    // A line without data goes back without any, so a list of plain texts, like the property
    // editor's, does not turn into one with client data.
    if (item != nullptr)
        Insert(text, static_cast<unsigned>(to), item);
    else
        Insert(text, static_cast<unsigned>(to));
    SetSelection(to);
}

void CExListBox::OnLeftDown(wxMouseEvent& event)
{
    // Skip lets the native list still do its own selecting. With fewer than two lines there is
    // nothing to reorder, so no drag is started.
    event.Skip();
    m_dragFrom = -1;
    if (GetCount() < 2)
        return;
    const int line = HitTest(event.GetPosition());
    if (line != wxNOT_FOUND)
        m_dragFrom = line;
}

void CExListBox::OnLeftUp(wxMouseEvent& event)
{
    event.Skip();
    const int line = HitTest(event.GetPosition());
    // A drop moves the line when the button went down on one line and came up on another. A
    // release below the last line gives wxNOT_FOUND and moves nothing.
    if (m_dragFrom >= 0 && line != wxNOT_FOUND && line != m_dragFrom)
        MoveLine(m_dragFrom, line);
    m_dragFrom = -1;
    // Put off until the mouse event has been dealt with, so the callback sees the selection as the
    // list leaves it.
    if (onMouseUp)
        CallAfter([this] { onMouseUp(); });
}

void CExListBox::OnKey(wxKeyEvent& event)
{
    // The Delete key is used up here when a callback is set; in any other case the key goes on to
    // the list's normal handling.
    if (event.GetKeyCode() == WXK_DELETE && onDelete)
    {
        onDelete();
        return;
    }
    event.Skip();
}

// Property list editor.

CPropertyListEditorDialog::CPropertyListEditorDialog(wxWindow* parent, const CPropertyContainer& properties)
    : CPositionDialog(parent, IDD, "Property list editor", wxString(), kDialogStyle), m_properties(properties)
{
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid(this);
    grid->Add(new wxStaticText(this, IDC_TAG_LABEL, "Tag"), 0, wxALIGN_CENTER_VERTICAL);
    m_pTag = new wxComboBox(this, IDC_TAG, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)));
    grid->Add(m_pTag, 1, wxEXPAND);
    m_pValue = AddRow(this, grid, IDC_VALUE_LABEL, "Value", IDC_VALUE);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_pList = new CExListBox(this, IDC_LIST, FromDIP(wxSize(260, 160)));
    row->Add(m_pList, 1, wxEXPAND | wxRIGHT, gap);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(NewButton(this, IDC_ADD, "&Add", [this] { OnAdd(); }), 0, wxEXPAND | wxBOTTOM, gap);
    buttons->Add(NewButton(this, IDC_UPDATE, "&Update", [this] { OnUpdate(); }), 0, wxEXPAND | wxBOTTOM, gap);
    buttons->Add(NewButton(this, IDC_DELETE, "&Delete", [this] { OnDelete(); }), 0, wxEXPAND | wxBOTTOM, gap);
    buttons->Add(NewButton(this, IDC_SAVE_EXIT, "Save and exit", [this] { OnSaveAndExit(); }), 0, wxEXPAND);
    row->Add(buttons, 0);
    top->Add(row, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    // From here on the lines are the working data. m_properties is read this once and is built
    // anew from the lines in TransferDataFromWindow.
    for (int i = 0; i < m_properties.GetSize(); ++i)
        m_pList->AddString(LineOf(m_properties.GetAt(i).m_tag, m_properties.GetAt(i).m_value));
    m_pList->onDelete = [this] { OnDelete(); };
    // A dragged line is selected by MoveLine through SetSelection, which sends no wxEVT_LISTBOX,
    // so the mouse release has to load the fields as well.
    m_pList->onMouseUp = [this] { LoadSelected(); };
    m_pList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { LoadSelected(); });
    SetInitialFocus(m_pTag);
    FinishLayout(top);
}

void CPropertyListEditorDialog::LoadSelected()
{
    // With no selection the fields keep what the user has typed.
    const int selected = m_pList->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    wxString tag, value;
    SplitLine(m_pList->GetString(static_cast<unsigned>(selected)), tag, value);
    m_pTag->SetValue(tag);
    m_pValue->SetValue(value);
}

void CPropertyListEditorDialog::OnAdd()
{
    // A line needs a tag, while the value may stay empty.
    if (m_pTag->GetValue().empty())
    {
        Tell(ClassDiagramString(1018));
        return;
    }
    m_pList->AddString(LineOf(m_pTag->GetValue(), m_pValue->GetValue()));
    // The emptied fields are ready for the next entry, and they also tell OnSaveAndExit that
    // nothing is left to add.
    m_pTag->SetValue(wxString());
    m_pValue->SetValue(wxString());
    m_pTag->SetFocus();
}

void CPropertyListEditorDialog::OnUpdate()
{
    const int selected = m_pList->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    // The line is replaced at its own index, so the order stays the same. Deleting it drops the
    // selection, which is why it is set again.
    m_pList->Delete(static_cast<unsigned>(selected));
    m_pList->Insert(LineOf(m_pTag->GetValue(), m_pValue->GetValue()), static_cast<unsigned>(selected));
    m_pList->SetSelection(selected);
}

void CPropertyListEditorDialog::OnDelete()
{
    const int selected = m_pList->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    m_pList->Delete(static_cast<unsigned>(selected));
    // The next line has moved up to the same index and becomes the selected one. With three lines,
    // deleting index 1 selects index 1 again; deleting index 2 leaves nothing selected and the
    // fields as they are.
    if (selected < static_cast<int>(m_pList->GetCount()))
    {
        m_pList->SetSelection(selected);
        LoadSelected();
    }
}

void CPropertyListEditorDialog::OnSaveAndExit()
{
    // A tag still standing in the field is added as a line first, so an entry typed without
    // pressing Add is not lost.
    if (!m_pTag->GetValue().empty())
        OnAdd();
    Accept();
}

bool CPropertyListEditorDialog::TransferDataFromWindow()
{
    // The list is emptied and filled again in line order, so lines that were dragged are added in
    // their new order.
    m_properties.RemoveAll();
    for (unsigned i = 0; i < m_pList->GetCount(); ++i)
    {
        wxString tag, value;
        SplitLine(m_pList->GetString(i), tag, value);
        m_properties.Add(tag, value);
    }
    return true;
}

// Attribute.

CClassAttributePropertyDialog::CClassAttributePropertyDialog(wxWindow* parent, CAttribute* attribute)
    : CPositionDialog(parent, IDD, "Add/edit attribute", wxString(), kDialogStyle), m_attribute(attribute)
{
    // With no attribute to edit, the dialog makes one and keeps it in m_made. The rest of the code
    // works through m_attribute in both cases; after OK the caller takes m_made over, and after
    // Cancel it dies with the dialog.
    if (m_attribute == nullptr)
    {
        m_made = std::make_unique<CAttribute>();
        m_attribute = m_made.get();
    }
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid(this);
    m_pName = AddRow(this, grid, IDC_NAME_LABEL, "Name", IDC_NAME);
    m_pType = AddRow(this, grid, IDC_TYPE_LABEL, "Type", IDC_TYPE);
    m_pMultiplicity = AddRow(this, grid, IDC_MULTIPLICITY_LABEL, "Multiplicity", IDC_MULTIPLICITY);
    m_pInitial = AddRow(this, grid, IDC_INITIAL_LABEL, "Initial value", IDC_INITIAL);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    auto* access = new wxBoxSizer(wxHORIZONTAL);
    access->Add(AccessButtons(this, IDC_ACCESS_BOX, IDC_PRIVATE, m_pAccess), 1, wxRIGHT, gap);
    m_pStatic = new wxCheckBox(this, IDC_STATIC, "Static member");
    access->Add(m_pStatic, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(access, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(PropertyRow(this, IDC_PROPERTIES_LABEL, IDC_PROPERTIES, IDC_EDIT_PROPERTIES, m_pProperties,
                         [this] { OnEditProperties(); }),
             0, wxEXPAND | wxALL, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);

    m_pName->SetValue(m_attribute->m_name);
    m_pType->SetValue(m_attribute->m_type);
    m_pMultiplicity->SetValue(m_attribute->m_multiplicity);
    m_pInitial->SetValue(m_attribute->m_initialValue);
    m_pStatic->SetValue((m_attribute->m_flags & MEMBER_STATIC) != 0);
    SetAccess(m_pAccess, m_attribute->m_access);
    // Property edits go into this copy and reach the attribute on OK, so cancelling the dialog
    // also drops what the nested editor changed.
    m_workingProperties = m_attribute->m_properties;
    m_pProperties->SetValue(m_workingProperties.GetString(2));
    SetInitialFocus(m_pName);
    FinishLayout(top);
}

void CClassAttributePropertyDialog::OnEditProperties()
{
    if (EditProperties(this, m_workingProperties))
        m_pProperties->SetValue(m_workingProperties.GetString(2));
}

bool CClassAttributePropertyDialog::TransferDataFromWindow()
{
    // Both checks come before the first write, so a refused OK leaves the attribute as it was.
    // RefuseValue gets the field at fault and the message for it.
    if (m_pName->GetValue().empty())
        return RefuseValue(m_pName, ClassDiagramString(1010));
    if (m_pType->GetValue().empty())
        return RefuseValue(m_pType, ClassDiagramString(1012));
    m_attribute->m_name = m_pName->GetValue();
    m_attribute->m_type = m_pType->GetValue();
    // The flags are written anew from the one box shown here. A flag that the class stereotype
    // forces is set again by CUMLClassPropertyDialog::ApplyValues.
    m_attribute->m_flags = m_pStatic->GetValue() ? MEMBER_STATIC : 0;
    m_attribute->m_access = AccessOf(m_pAccess);
    m_attribute->m_multiplicity = wxString(m_pMultiplicity->GetValue()).Trim(true).Trim(false);
    // Equals signs are taken out before the trimming, so " = 5" is stored as "5". In the other
    // order the space after the sign would stay.
    wxString initial = m_pInitial->GetValue();
    initial.Replace("=", wxString());
    m_attribute->m_initialValue = initial.Trim(true).Trim(false);
    m_attribute->m_properties = m_workingProperties;
    return true;
}

// Parameter.

CAddParameterDialog::CAddParameterDialog(wxWindow* parent, CParameter* parameter)
    : CPositionDialog(parent, IDD, "Add parameter", wxString(), kDialogStyle), m_parameter(parameter)
{
    // Ownership works as in the attribute dialog: with null, the new parameter waits in m_made
    // until OnAddParameter moves it out.
    if (m_parameter == nullptr)
    {
        m_made = std::make_unique<CParameter>();
        m_parameter = m_made.get();
    }
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid(this);
    m_pName = AddRow(this, grid, IDC_NAME_LABEL, "Name", IDC_NAME);
    m_pType = AddRow(this, grid, IDC_TYPE_LABEL, "Type", IDC_TYPE);
    m_pDefault = AddRow(this, grid, IDC_DEFAULT_LABEL, "Initial value", IDC_DEFAULT);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    auto* flags = new wxBoxSizer(wxHORIZONTAL);
    m_pIn = new wxCheckBox(this, IDC_IN, "In");
    m_pOut = new wxCheckBox(this, IDC_OUT, "Out");
    m_pReference = new wxCheckBox(this, IDC_REFERENCE, "Reference");
    for (wxCheckBox* box : {m_pIn, m_pOut, m_pReference})
        flags->Add(box, 0, wxRIGHT, gap * 2);
    top->Add(flags, 0, wxALL, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    m_pName->SetValue(m_parameter->m_name);
    m_pType->SetValue(m_parameter->m_type);
    m_pDefault->SetValue(m_parameter->m_defaultValue);
    m_pIn->SetValue(m_parameter->m_in != 0);
    m_pOut->SetValue(m_parameter->m_out != 0);
    m_pReference->SetValue(m_parameter->m_reference != 0);
    SetInitialFocus(m_pName);
    FinishLayout(top);
}

bool CAddParameterDialog::TransferDataFromWindow()
{
    // Name and type are both needed, and both are checked before the parameter is touched. The
    // default value may stay empty.
    if (m_pName->GetValue().empty())
        return RefuseValue(m_pName, ClassDiagramString(1015));
    if (m_pType->GetValue().empty())
        return RefuseValue(m_pType, ClassDiagramString(1014));
    m_parameter->m_name = m_pName->GetValue();
    m_parameter->m_type = m_pType->GetValue();
    m_parameter->m_defaultValue = m_pDefault->GetValue();
    m_parameter->m_in = m_pIn->GetValue() ? 1 : 0;
    m_parameter->m_out = m_pOut->GetValue() ? 1 : 0;
    m_parameter->m_reference = m_pReference->GetValue() ? 1 : 0;
    return true;
}

// Operation.

CClassOperationPropertyDialog::CClassOperationPropertyDialog(wxWindow* parent, COperation* operation)
    : CPositionDialog(parent, IDD, "Add/edit operation", wxString(), kDialogStyle), m_operation(operation)
{
    // As in the attribute dialog, null means a new operation, held in m_made until OnAddOperation
    // releases it to the list.
    if (m_operation == nullptr)
    {
        m_made = std::make_unique<COperation>();
        m_operation = m_made.get();
    }
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid(this);
    m_pName = AddRow(this, grid, IDC_NAME_LABEL, "Name", IDC_NAME);
    m_pReturn = AddRow(this, grid, IDC_RETURN_LABEL, "Return type", IDC_RETURN);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    top->Add(AccessButtons(this, IDC_ACCESS_BOX, IDC_PRIVATE, m_pAccess), 0, wxEXPAND | wxLEFT | wxRIGHT,
             gap);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    m_pAbstract = new wxCheckBox(this, IDC_ABSTRACT, "Abstract");
    m_pStatic = new wxCheckBox(this, IDC_STATIC, "Static member");
    m_pConst = new wxCheckBox(this, IDC_CONST, "Const");
    // SetValue on a check box sends no event, so OnConst runs for the user's clicks and not when
    // the code below or OnEditProperties sets the box.
    m_pConst->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnConst(); });
    for (wxCheckBox* box : {m_pAbstract, m_pStatic, m_pConst})
        checks->Add(box, 0, wxRIGHT, gap * 2);
    top->Add(checks, 0, wxALL, gap);
    top->Add(new wxStaticText(this, IDC_PARAMETERS_LABEL, "Parameters"), 0, wxLEFT | wxRIGHT, gap);
    auto* parameters = new wxBoxSizer(wxHORIZONTAL);
    m_pParameters = new CExListBox(this, IDC_PARAMETERS, FromDIP(wxSize(260, 100)));
    m_pParameters->onDoubleClick = [this] { OnEditParameter(); };
    m_pParameters->onDelete = [this] { OnDeleteParameter(); };
    parameters->Add(m_pParameters, 1, wxEXPAND | wxRIGHT, gap);
    parameters->Add(NewButton(this, IDC_ADD_PARAMETER, "Add...", [this] { OnAddParameter(); }), 0);
    top->Add(parameters, 1, wxEXPAND | wxALL, gap);
    top->Add(PropertyRow(this, IDC_PROPERTIES_LABEL, IDC_PROPERTIES, IDC_EDIT_PROPERTIES, m_pProperties,
                         [this] { OnEditProperties(); }),
             0, wxEXPAND | wxALL, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);

    m_pName->SetValue(m_operation->m_name);
    m_pReturn->SetValue(m_operation->m_returnType);
    m_pStatic->SetValue(m_operation->m_flags == MEMBER_STATIC);
    m_pAbstract->SetValue(m_operation->m_flags == MEMBER_ABSTRACT);
    SetAccess(m_pAccess, m_operation->m_access);
    m_pConst->SetValue(m_operation->IsConst());
    m_workingProperties = m_operation->m_properties;
    m_pProperties->SetValue(m_workingProperties.GetString(2));
    // The parameters are edited in this working set, and the list lines point into it, so it has
    // to be filled before FillParameters runs.
    m_workingParameters = m_operation->m_parameters;
    FillParameters();
    SetInitialFocus(m_pName);
    FinishLayout(top);
}

void CClassOperationPropertyDialog::FillParameters()
{
    // Rebuilds the lines from m_workingParameters. The client data are borrowed pointers that this
    // dialog must not delete, and they go stale when a parameter is removed, so this has to follow
    // each change to the set.
    m_pParameters->Clear();
    for (int i = 0; i < m_workingParameters.GetSize(); ++i)
    {
        const int line = m_pParameters->AddString(m_workingParameters.GetAt(i)->GetString(2));
        m_pParameters->SetClientData(static_cast<unsigned>(line), m_workingParameters.GetAt(i));
    }
}

void CClassOperationPropertyDialog::OnConst()
{
    // The Const box and the "query" property are two views of one setting. This direction changes
    // the list and shows it again; OnEditProperties goes the other way.
    if (m_pConst->GetValue())
        m_workingProperties.Add("query", wxString());
    else
        m_workingProperties.RemoveProperty("query");
    m_pProperties->SetValue(m_workingProperties.GetString(2));
}

void CClassOperationPropertyDialog::OnEditProperties()
{
    if (!EditProperties(this, m_workingProperties))
        return;
    m_pProperties->SetValue(m_workingProperties.GetString(2));
    // The editor may have added or removed "query", so the Const box is set from the list;
    // otherwise its old state would win in TransferDataFromWindow.
    m_pConst->SetValue(m_workingProperties.GetPropertyValue("query") == "true");
}

void CClassOperationPropertyDialog::OnAddParameter()
{
    CAddParameterDialog dialog(this, nullptr);
    if (dialog.ShowModal() != IDOK)
        return;
    // The new parameter moves into the working set before the dialog object goes away. The refill
    // then gives it a line whose pointer refers to the set's object.
    m_workingParameters.Add(std::move(dialog.m_made));
    FillParameters();
}

void CClassOperationPropertyDialog::OnEditParameter()
{
    CParameter* parameter = ItemOf<CParameter>(m_pParameters, m_pParameters->GetSelection());
    if (parameter == nullptr)
        return;
    CAddParameterDialog dialog(this, parameter);
    // The answer is not needed: the dialog changes the parameter on OK alone, and refilling after
    // Cancel shows the same texts again.
    dialog.ShowModal();
    FillParameters();
}

void CClassOperationPropertyDialog::OnDeleteParameter()
{
    const int selected = m_pParameters->GetSelection();
    CParameter* parameter = ItemOf<CParameter>(m_pParameters, selected);
    if (parameter == nullptr)
        return;
    // The parameter is looked up by its address and not by the line number, because dragging lines
    // in the list does not reorder m_workingParameters.
    for (int i = 0; i < m_workingParameters.GetSize(); ++i)
        if (m_workingParameters.GetAt(i) == parameter)
        {
            m_workingParameters.RemoveAt(i);
            break;
        }
    // The lines are rebuilt at once, since the removed parameter's line still holds its pointer.
    // The selection is set afterwards, because the refill clears it, and goes to the line that
    // took the same index.
    FillParameters();
    if (selected < static_cast<int>(m_pParameters->GetCount()))
        m_pParameters->SetSelection(selected);
    m_pParameters->SetFocus();
}

bool CClassOperationPropertyDialog::TransferDataFromWindow()
{
    // The name is the one field that is required. The return type may be empty, as it is for the
    // constructors and setters the class dialog generates.
    if (m_pName->GetValue().empty())
        return RefuseValue(m_pName, ClassDiagramString(1011));
    m_operation->m_name = m_pName->GetValue();
    m_operation->m_returnType = m_pReturn->GetValue();
    m_operation->m_flags =
        (m_pStatic->GetValue() ? MEMBER_STATIC : 0) | (m_pAbstract->GetValue() ? MEMBER_ABSTRACT : 0);
    m_operation->m_access = AccessOf(m_pAccess);
    m_operation->m_properties = m_workingProperties;
    m_operation->m_parameters = m_workingParameters;
    // The Const box has the last word on "query". This has to come after the assignment of the
    // working properties, which would otherwise overwrite it.
    if (m_pConst->GetValue())
        m_operation->m_properties.Add("query", wxString());
    else
        m_operation->m_properties.RemoveProperty("query");
    return true;
}

// Display flags.

CClassDisplayPropertyDialog::CClassDisplayPropertyDialog(wxWindow* parent, unsigned flags)
    : CPositionDialog(parent, IDD, "Class object display settings", wxString(), kDialogStyle)
{
    struct Check
    {
        int id;
        const char* text;
        unsigned flag;
    };
    // The order of this table is the order of m_pChecks, and GetFlags pairs the same indexes with
    // its own bits array. A change to one has to be made in the other, or a tick would be read as
    // a different flag.
    static const Check checks[] = {
        {IDC_NO_PARAMETER_NAMES, "No operation attribute names", DISPLAY_NO_OPERATION_ATTRIBUTE_NAMES},
        {IDC_NO_ATTRIBUTES, "No attributes", DISPLAY_NO_ATTRIBUTES},
        {IDC_NO_MARKERS, "No access markers", DISPLAY_NO_MARKERS},
        {IDC_NO_OPERATIONS, "No operations", DISPLAY_NO_OPERATIONS},
        {IDC_ONLY_PUBLIC, "Only public", DISPLAY_ONLY_PUBLIC}};
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 5; ++i)
    {
        m_pChecks[i] = new wxCheckBox(this, checks[i].id, checks[i].text);
        m_pChecks[i]->SetValue((flags & checks[i].flag) != 0);
        top->Add(m_pChecks[i], 0, wxALL, gap);
    }
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    FinishLayout(top);
}

unsigned CClassDisplayPropertyDialog::GetFlags() const
{
    static const unsigned bits[] = {DISPLAY_NO_OPERATION_ATTRIBUTE_NAMES, DISPLAY_NO_ATTRIBUTES,
                                    DISPLAY_NO_MARKERS, DISPLAY_NO_OPERATIONS, DISPLAY_ONLY_PUBLIC};
    // The result is built from zero out of the five boxes, so a bit in the constructor's flags
    // that has no box here is not passed on.
    unsigned flags = 0;
    for (int i = 0; i < 5; ++i)
        flags |= m_pChecks[i]->GetValue() ? bits[i] : 0;
    return flags;
}

// Getter and setter.

CGetterSetterDialog::CGetterSetterDialog(wxWindow* parent, const wxString& getter, const wxString& setter,
                                         bool getterExists, bool setterExists)
    : CPositionDialog(parent, IDD, "Create getter/setter", wxString(), kDialogStyle), m_getter(getter),
      m_setter(setter), m_getterExists(getterExists), m_setterExists(setterExists)
{
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid(this);
    m_pGetter = AddRow(this, grid, IDC_GETTER_LABEL, "Name of getter:", IDC_GETTER);
    m_pSetter = AddRow(this, grid, IDC_SETTER_LABEL, "Name of setter:", IDC_SETTER);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    m_pGetter->SetValue(m_getter);
    m_pSetter->SetValue(m_setter);
    // An accessor that exists already cannot be renamed here, so its field is locked and the focus
    // starts in the first field that can be filled in.
    m_pGetter->SetEditable(!getterExists);
    m_pSetter->SetEditable(!setterExists);
    SetInitialFocus(getterExists ? m_pSetter : m_pGetter);
    FinishLayout(top);
}

bool CGetterSetterDialog::TransferDataFromWindow()
{
    m_getter = m_pGetter->GetValue();
    m_setter = m_pSetter->GetValue();
    // A name is required just for an accessor that is still to be made; one that exists may come
    // with an empty field. If neither exists, both names must be given.
    if (!m_setterExists && m_setter.empty())
        return RefuseValue(m_pSetter, ClassDiagramString(1024));
    if (!m_getterExists && m_getter.empty())
        return RefuseValue(m_pGetter, ClassDiagramString(1023));
    return true;
}

// Class dialog.

CUMLClassPropertyDialog::CUMLClassPropertyDialog(int templateId) : CDiagramPropertyDlg(templateId) {}

CUMLClassPropertyDialog::~CUMLClassPropertyDialog()
{
    // The list box does not free untyped client data, so copies still in the lists are deleted
    // here. The child windows still exist at this point, as the base class destroys them later.
    ClearLists();
}

CUMLEntityClass* CUMLClassPropertyDialog::Box() const
{
    // Null when no entity is set or when it is not a class box; the callers that may run in that
    // state test for it.
    return dynamic_cast<CUMLEntityClass*>(GetEntity());
}

void CUMLClassPropertyDialog::BuildControls()
{
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = NewGrid(this);
    m_pName = AddRow(this, grid, IDC_NAME_LABEL, "Name", IDC_NAME);
    grid->Add(new wxStaticText(this, IDC_STEREOTYPE_LABEL, "Stereotype"), 0, wxALIGN_CENTER_VERTICAL);
    const wxString stereotypes[] = {wxString(), "abstract", "interface", "utility"};
    // The box is editable, so other stereotypes can be typed in. Of those offered, "interface" and
    // "utility" also force flags on the members in ApplyValues.
    m_pStereotype = new wxComboBox(this, IDC_STEREOTYPE, wxString(), wxDefaultPosition,
                                   FromDIP(wxSize(220, -1)), 4, stereotypes, wxCB_DROPDOWN | wxCB_SORT);
    grid->Add(m_pStereotype, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxALL, gap);
    // The place for a derived dialog's own row; the template dialog adds its Parameter field here,
    // between the stereotype and the member lists.
    AddParameterRow(top);

    // Builds one member list with its two buttons, and is used for attributes and for operations.
    // The new list is stored through the reference, so the caller's member pointer is set as a
    // side effect.
    const auto memberBlock = [&](int labelId, const char* label, int listId, CExListBox*& list, int addId,
                                 std::function<void()> add, int genId, const char* gen,
                                 std::function<void()> generate)
    {
        top->Add(new wxStaticText(this, labelId, label), 0, wxLEFT | wxRIGHT, gap);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        list = new CExListBox(this, listId, FromDIP(wxSize(320, 110)));
        // The callbacks keep their own copy of the pointer, as they run long after this lambda has
        // returned. OnEditMember and OnDeleteMember compare it with m_pAttributes to learn which
        // type the lines hold.
        CExListBox* made = list;
        list->onDoubleClick = [this, made] { OnEditMember(made); };
        list->onDelete = [this, made] { OnDeleteMember(made); };
        row->Add(list, 1, wxEXPAND | wxRIGHT, gap);
        auto* buttons = new wxBoxSizer(wxVERTICAL);
        buttons->Add(NewButton(this, addId, "Add...", std::move(add)), 0, wxEXPAND | wxBOTTOM, gap);
        buttons->Add(NewButton(this, genId, gen, std::move(generate)), 0, wxEXPAND);
        row->Add(buttons, 0);
        top->Add(row, 1, wxEXPAND | wxALL, gap);
    };
    memberBlock(
        IDC_ATTRIBUTES_LABEL, "Attributes", IDC_ATTRIBUTES, m_pAttributes, IDC_ADD_ATTRIBUTE,
        [this] { OnAddAttribute(); }, IDC_ACCESSORS, "Gen Get/Set", [this] { OnAccessors(); });
    memberBlock(
        IDC_OPERATIONS_LABEL, "Operations", IDC_OPERATIONS, m_pOperations, IDC_ADD_OPERATION,
        [this] { OnAddOperation(); }, IDC_CTOR_DTOR, "Gen ctor/dtor", [this] { OnConstructorDestructor(); });

    top->Add(PropertyRow(this, IDC_PROPERTIES_LABEL, IDC_PROPERTIES, IDC_EDIT_PROPERTIES, m_pProperties,
                         [this] { OnEditProperties(); }),
             0, wxEXPAND | wxALL, gap);
    auto* more = new wxBoxSizer(wxHORIZONTAL);
    more->Add(NewButton(this, IDC_VISIBILITY, "Visibility...", [this] { OnVisibility(); }), 0, wxRIGHT, gap);
    more->Add(NewButton(this, IDC_FONT, "Font...", [this] { OnFont(); }), 0, wxRIGHT, gap);
    more->Add(NewButton(this, IDC_COLOUR, "Color...", [this] { OnColour(); }), 0);
    top->Add(more, 0, wxALL, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    SetInitialFocus(m_pName);
    FinishLayout(top);
}

void CUMLClassPropertyDialog::ClearLists()
{
    for (CExListBox* list : {m_pAttributes, m_pOperations})
    {
        // The lists may not have been built yet.
        if (list == nullptr)
            continue;
        for (unsigned i = 0; list->HasClientUntypedData() && i < list->GetCount(); ++i)
        {
            // The client data are untyped, so the list they come from decides which type to
            // delete; deleting through the wrong one would be undefined behaviour.
            if (list == m_pAttributes)
                delete static_cast<CAttribute*>(list->GetClientData(i));
            else
                delete static_cast<COperation*>(list->GetClientData(i));
            // The pointer is cleared straight after the delete, so no line refers to a freed
            // object while the list is still being emptied.
            list->SetClientData(i, nullptr);
        }
        list->Clear();
    }
}

void CUMLClassPropertyDialog::FillLists()
{
    CUMLEntityClass* box = Box();
    if (box == nullptr || m_pAttributes == nullptr)
        return;
    // The old copies are freed before new ones are made; filling on top of them would show the
    // members twice.
    ClearLists();
    for (int i = 0; i < box->Attributes().GetSize(); ++i)
    {
        // The lines get clones, so editing or deleting in the lists does not touch the box until a
        // commit. Releasing the pointer makes the line its owner, and ClearLists or OnDeleteMember
        // deletes it.
        CAttribute* copy = box->Attributes().GetAt(i)->Clone().release();
        m_pAttributes->SetClientData(
            static_cast<unsigned>(m_pAttributes->AddString(copy->GetDisplayString(false))), copy);
    }
    for (int i = 0; i < box->Operations().GetSize(); ++i)
    {
        COperation* copy = box->Operations().GetAt(i)->Clone().release();
        m_pOperations->SetClientData(
            static_cast<unsigned>(m_pOperations->AddString(copy->GetDisplayString(false, false))), copy);
    }
}

void CUMLClassPropertyDialog::SetValues()
{
    CUMLEntityClass* box = Box();
    // Nothing to fill without a class box or before the controls exist.
    if (box == nullptr || m_pName == nullptr)
        return;
    m_font = box->GetFont();
    m_colour = box->GetBkColor();
    // Font, colour and properties are held in members while the dialog is open and go back to the
    // box in ApplyValues.
    m_workingProperties = box->Properties();
    m_pName->SetValue(box->GetTitle());
    m_pStereotype->SetValue(box->GetStereotype());
    m_pProperties->SetValue(m_workingProperties.GetString(2));
    FillLists();
}

void CUMLClassPropertyDialog::CommitAttributes()
{
    CUMLEntityClass* box = Box();
    // The box's attributes are replaced by clones in line order, which is how dragging a line
    // changes the order of the members. The lists keep their own copies, so the dialog can go on
    // working after a commit. Pointers to the box's former attributes must not be used after this.
    box->Attributes().RemoveAll();
    for (unsigned i = 0; i < m_pAttributes->GetCount(); ++i)
        if (auto* attribute = ItemOf<CAttribute>(m_pAttributes, static_cast<int>(i)))
            box->Attributes().Add(attribute->Clone());
    box->UpdateSizeLimits();
}

void CUMLClassPropertyDialog::CommitOperations()
{
    CUMLEntityClass* box = Box();
    // Works like CommitAttributes, with operations. Both need a class box to be set and use it
    // without a test.
    box->Operations().RemoveAll();
    for (unsigned i = 0; i < m_pOperations->GetCount(); ++i)
        if (auto* operation = ItemOf<COperation>(m_pOperations, static_cast<int>(i)))
            box->Operations().Add(operation->Clone());
    box->UpdateSizeLimits();
}

bool CUMLClassPropertyDialog::ApplyValues()
{
    CUMLEntityClass* box = Box();
    // Without a class box there is nothing to write, and true lets the dialog go on as after a
    // success.
    if (box == nullptr)
        return true;
    // Checked before the first write, so a refused name leaves the whole box unchanged.
    if (m_pName->GetValue().empty())
        return RefuseValue(m_pName, ClassDiagramString(1009));
    box->SetTitle(m_pName->GetValue());
    box->SetBkColor(m_colour);
    box->SetFont(m_font);
    wxString stereotype = m_pStereotype->GetValue();
    // The two byte pairs are the UTF-8 forms of the guillemets. They are removed so that a
    // stereotype typed between them is stored as the bare word, which the comparison with
    // "interface" and "utility" below depends on.
    stereotype.Replace(wxString::FromUTF8("\xC2\xAB"), wxString());
    stereotype.Replace(wxString::FromUTF8("\xC2\xBB"), wxString());
    box->SetStereotype(stereotype.Trim(true).Trim(false));
    box->Properties() = m_workingProperties;
    CommitAttributes();
    CommitOperations();
    // This must follow both commits, because they clone from the copies it frees. The lists are
    // empty afterwards, and FillLists has to run before they can be used again.
    ClearLists();
    // Members of an interface become abstract and those of a utility static. The flags are set on
    // the box's own members after the commit, on top of what the member dialogs stored; another
    // stereotype adds nothing and takes nothing away.
    const int forced = box->GetStereotype() == "interface" ? MEMBER_ABSTRACT
                       : box->GetStereotype() == "utility" ? MEMBER_STATIC
                                                           : 0;
    for (int i = 0; i < box->Attributes().GetSize(); ++i)
        box->Attributes().GetAt(i)->m_flags |= forced;
    for (int i = 0; i < box->Operations().GetSize(); ++i)
        box->Operations().GetAt(i)->m_flags |= forced;
    // The commits measured the box before the forced flags were set, so its limits are worked out
    // once more.
    box->UpdateSizeLimits();
    return true;
}

void CUMLClassPropertyDialog::OnEscape()
{
    // The working copies are dropped without a commit, and then the base class handles the cancel.
    // The focus goes back to the diagram window if there is one.
    ClearLists();
    CDiagramPropertyDlg::OnEscape();
    if (GetRedrawWnd() != nullptr)
        GetRedrawWnd()->SetFocus();
}

void CUMLClassPropertyDialog::OnAddAttribute()
{
    CClassAttributePropertyDialog dialog(this, nullptr);
    if (dialog.ShowModal() != IDOK)
        return;
    // Ownership passes from the dialog to the list line. The box learns of the new attribute at
    // the next commit, so until then it exists in the list alone.
    CAttribute* attribute = dialog.m_made.release();
    const int line = m_pAttributes->AddString(attribute->GetDisplayString(false));
    m_pAttributes->SetClientData(static_cast<unsigned>(line), attribute);
    m_pAttributes->SetSelection(line);
    m_pAttributes->SetFocus();
}

void CUMLClassPropertyDialog::OnAddOperation()
{
    CClassOperationPropertyDialog dialog(this, nullptr);
    if (dialog.ShowModal() != IDOK)
        return;
    // As for a new attribute, the line becomes the owner and the box is left alone until a commit.
    COperation* operation = dialog.m_made.release();
    const int line = m_pOperations->AddString(operation->GetDisplayString(false, false));
    m_pOperations->SetClientData(static_cast<unsigned>(line), operation);
    m_pOperations->SetSelection(line);
    m_pOperations->SetFocus();
}

// Serves a double click in either list. The member dialog gets the line's own copy and changes it
// on OK, so just the shown text has to be renewed afterwards. With no line selected ItemOf gives
// null and no dialog opens.
void CUMLClassPropertyDialog::OnEditMember(CExListBox* list)
{
    const int selected = list->GetSelection();
    bool changed = false;
    if (list == m_pAttributes)
    {
        if (CAttribute* attribute = ItemOf<CAttribute>(list, selected))
        {
            CClassAttributePropertyDialog dialog(this, attribute);
            changed = dialog.ShowModal() == IDOK;
        }
    }
    else if (COperation* operation = ItemOf<COperation>(list, selected))
    {
        CClassOperationPropertyDialog dialog(this, operation);
        changed = dialog.ShowModal() == IDOK;
    }
    if (changed)
    {
        // Both lists get their texts again. The loops use the result of ItemOf directly, so each
        // line must carry its copy, which FillLists and the two Add commands see to.
        for (unsigned i = 0; i < m_pAttributes->GetCount(); ++i)
            m_pAttributes->SetString(
                i, ItemOf<CAttribute>(m_pAttributes, static_cast<int>(i))->GetDisplayString(false));
        for (unsigned i = 0; i < m_pOperations->GetCount(); ++i)
            m_pOperations->SetString(
                i, ItemOf<COperation>(m_pOperations, static_cast<int>(i))->GetDisplayString(false, false));
    }
    if (selected != wxNOT_FOUND)
        list->SetSelection(selected);
    list->SetFocus();
}

void CUMLClassPropertyDialog::OnDeleteMember(CExListBox* list)
{
    const int selected = list->GetSelection();
    // The selection is tested first, so no question is asked when there is nothing to delete.
    if (selected == wxNOT_FOUND || !AskYesNo(list == m_pAttributes ? 1008 : 1007))
        return;
    // The copy has to be deleted before its line, because the line holds the only pointer to it.
    if (list == m_pAttributes)
        delete ItemOf<CAttribute>(list, selected);
    else
        delete ItemOf<COperation>(list, selected);
    list->Delete(static_cast<unsigned>(selected));
    // The following line has taken this index and is selected; after deleting the last line
    // nothing is.
    if (selected < static_cast<int>(list->GetCount()))
        list->SetSelection(selected);
    list->SetFocus();
}

void CUMLClassPropertyDialog::OnAccessors()
{
    const int selected = m_pAttributes->GetSelection();
    if (selected == wxNOT_FOUND)
    {
        Tell(ClassDiagramString(IDS_CD_SELECT_ATTRIBUTE));
        m_pAttributes->SetFocus();
        return;
    }
    const CAttribute* listed = ItemOf<CAttribute>(m_pAttributes, selected);
    if (listed == nullptr || !AskYesNo(1019))
        return;
    // A copy by value, because FillLists further down frees the object that listed points to,
    // while the attribute's name and type are still needed for the new operations.
    const CAttribute attribute = *listed;
    wxString base = attribute.m_name;
    // "m_count" becomes "count" and then "Count", which gives the suggestions "GetCount" and
    // "SetCount". A name that is just "m_" is too short for the cut and stays whole.
    if (base.length() > 2 && base.StartsWith("m_"))
        base = base.Mid(2);
    if (!base.empty())
        base = base.Left(1).Upper() + base.Mid(1);
    // The search and the additions below work on the box, so pending list edits have to be in it
    // first; otherwise they would be missed here and lost when FillLists loads the box again. This
    // writes to the box before the dialog's own OK.
    CommitAttributes();
    CommitOperations();
    CUMLEntityClass* box = Box();
    bool getterExists = false, setterExists = false;
    for (int i = 0; i < box->Operations().GetSize(); ++i)
    {
        const COperation& operation = *box->Operations().GetAt(i);
        // An accessor is recognised by its mark and the attribute it was made for, not by its
        // name, so a getter the user named differently still counts.
        getterExists |= operation.m_getter != 0 && operation.m_accessorAttribute == attribute.m_name;
        setterExists |= operation.m_setter != 0 && operation.m_accessorAttribute == attribute.m_name;
    }
    if (getterExists && setterExists)
        Tell(ClassDiagramString(1025));
    else
    {
        // An accessor that exists already is passed with an empty name and its flag, which locks
        // its field in the dialog.
        CGetterSetterDialog dialog(this, getterExists ? wxString() : "Get" + base,
                                   setterExists ? wxString() : "Set" + base, getterExists, setterExists);
        if (dialog.ShowModal() == IDOK)
        {
            bool added = false;
            if (!getterExists && !dialog.m_getter.empty())
            {
                auto getter = std::make_unique<COperation>();
                getter->m_name = dialog.m_getter;
                getter->m_returnType = attribute.m_type;
                getter->m_access = ACCESS_PUBLIC;
                // "query" is the property that the operation dialog shows as Const, so the getter
                // is listed as a const operation.
                getter->m_properties.Add("query", wxString());
                getter->m_getter = 1;
                getter->m_accessorAttribute = attribute.m_name;
                box->Operations().Add(std::move(getter));
                added = true;
            }
            if (!setterExists && !dialog.m_setter.empty())
            {
                auto setter = std::make_unique<COperation>();
                setter->m_name = dialog.m_setter;
                setter->m_access = ACCESS_PUBLIC;
                // The setter takes one parameter of the attribute's type, and its return type is
                // left empty.
                auto value = std::make_unique<CParameter>();
                value->m_name = "value";
                value->m_type = attribute.m_type;
                setter->m_parameters.Add(std::move(value));
                setter->m_setter = 1;
                setter->m_accessorAttribute = attribute.m_name;
                box->Operations().Add(std::move(setter));
                added = true;
            }
            box->UpdateSizeLimits();
            // The lists are reloaded when an operation was added, since the box then holds more
            // than they show. Otherwise they already match what was committed.
            if (added)
                FillLists();
        }
    }
    // A reload clears the selection. The old index still fits, because the attributes were
    // committed and loaded again in line order.
    m_pAttributes->SetSelection(selected);
    m_pAttributes->SetFocus();
}

void CUMLClassPropertyDialog::OnConstructorDestructor()
{
    if (!AskYesNo(1022))
        return;
    // Committed first for the same reason as in OnAccessors: FillLists at the end replaces the
    // lists with what the box holds.
    CommitAttributes();
    CommitOperations();
    CUMLEntityClass* box = Box();
    // The name comes from the field and not from the box, which does not get a newly typed title
    // until ApplyValues. For "Shape" the two operations are "Shape" and "~Shape".
    const wxString name = m_pName->GetValue();
    auto constructor = std::make_unique<COperation>();
    constructor->m_name = name;
    constructor->m_access = ACCESS_PUBLIC;
    // Added without a search for operations of the same name, so running the command twice gives
    // two pairs.
    box->Operations().Add(std::move(constructor));
    auto destructor = std::make_unique<COperation>();
    destructor->m_name = "~" + name;
    destructor->m_access = ACCESS_PUBLIC;
    destructor->m_flags = 4;
    destructor->m_properties.Add("virtual", wxString());
    box->Operations().Add(std::move(destructor));
    box->UpdateSizeLimits();
    FillLists();
}

void CUMLClassPropertyDialog::OnVisibility()
{
    CUMLEntityClass* box = Box();
    CClassDisplayPropertyDialog dialog(this, box->GetDisplayOptions());
    // Written at once, not on this dialog's OK; Cancel leaves the flags as they were.
    if (dialog.ShowModal() == IDOK)
        box->SetDisplayOptions(dialog.GetFlags());
    box->UpdateSizeLimits();
    Redraw();
}

void CUMLClassPropertyDialog::OnEditProperties()
{
    // The change stays in the working list, with its text shown again, and goes to the box in
    // ApplyValues.
    if (EditProperties(this, m_workingProperties))
        m_pProperties->SetValue(m_workingProperties.GetString(2));
}

void CUMLClassPropertyDialog::OnFont()
{
    // The 12 points are just a starting size for the picker. Of the chosen font the face name
    // alone is kept, so a size or style picked there has no effect on a class.
    wxFont font(wxFontInfo(12).FaceName(m_font));
    if (!ClassDialogPickers().font(this, font))
        return;
    m_font = font.GetFaceName();
    Redraw();
}

void CUMLClassPropertyDialog::OnColour()
{
    // The picker changes m_colour on OK and leaves it alone on Cancel; ApplyValues then hands it
    // to the box.
    if (ClassDialogPickers().colour(this, m_colour))
        Redraw();
}

// Template dialog.

CUMLTemplatePropertyDialog::CUMLTemplatePropertyDialog() : CUMLClassPropertyDialog(152) {}

void CUMLTemplatePropertyDialog::AddParameterRow(wxSizer* sizer)
{
    // The row has a grid of its own, added to the sizer that BuildControls is filling at that
    // moment.
    auto* grid = NewGrid(this);
    m_pParameter = AddRow(this, grid, IDC_PARAMETER_LABEL, "Parameter", IDC_PARAMETER);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
}

void CUMLTemplatePropertyDialog::SetValues()
{
    // The base class fills the common fields first. The parameter is set if the entity really is a
    // template and the row has been built.
    CUMLClassPropertyDialog::SetValues();
    if (auto* box = dynamic_cast<CUMLEntityClassTemplate*>(Box()); box != nullptr && m_pParameter != nullptr)
        m_pParameter->SetValue(box->GetParameterType());
}

bool CUMLTemplatePropertyDialog::ApplyValues()
{
    auto* box = dynamic_cast<CUMLEntityClassTemplate*>(Box());
    // The parameter is written before the base class applies the rest, so the name is tested here
    // too: the base refuses an empty name, and a refused OK must not have changed the parameter
    // already.
    if (box != nullptr && !m_pName->GetValue().empty())
        box->SetParameterType(wxString(m_pParameter->GetValue()).Trim(true).Trim(false));
    return CUMLClassPropertyDialog::ApplyValues();
}

// Interface, label, note and package.

CUMLSimplePropertyDialog::CUMLSimplePropertyDialog(int templateId) : CDiagramPropertyDlg(templateId) {}

wxString CUMLSimplePropertyDialog::DefaultTitle() const
{
    // One dialog class serves four kinds of object, and the template id tells them apart; any id
    // not named here is treated as a note.
    switch (GetTemplateId())
    {
    case IDD_PACKAGE:
        return "Package properties";
    case IDD_LABEL:
        return "Label properties";
    case IDD_INTERFACE:
        return "Interface properties";
    default:
        return "Note properties";
    }
}

void CUMLSimplePropertyDialog::BuildControls()
{
    const int gap = FromDIP(6);
    // Notes and labels can hold several lines of text; package and interface names get a
    // single-line field.
    const bool multiline = GetTemplateId() == IDD_NOTE || GetTemplateId() == IDD_LABEL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    const char* label = GetTemplateId() == IDD_PACKAGE     ? "Package name"
                        : GetTemplateId() == IDD_INTERFACE ? "Interface name"
                                                           : "Text:";
    top->Add(new wxStaticText(this, IDC_TEXT_LABEL, label), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_pText = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition,
                             FromDIP(multiline ? wxSize(300, 100) : wxSize(300, -1)),
                             multiline ? wxTE_MULTILINE : 0);
    top->Add(m_pText, 1, wxEXPAND | wxALL, gap);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewButton(this, IDC_FONT, "Font...",
                           [this]
                           {
                               // A label opens the picker with its own size and style. The other
                               // kinds store a face name alone, so they start from a plain 12
                               // point font, and what else is picked for them is dropped.
                               wxFont font(wxFontInfo(GetTemplateId() == IDD_LABEL ? m_pointSize : 12)
                                               .FaceName(m_font)
                                               .Bold(GetTemplateId() == IDD_LABEL && m_bold)
                                               .Italic(GetTemplateId() == IDD_LABEL && m_italic)
                                               .Underlined(GetTemplateId() == IDD_LABEL && m_underline));
                               if (!ClassDialogPickers().font(this, font))
                                   return;
                               m_font = font.GetFaceName();
                               if (GetTemplateId() == IDD_LABEL)
                               {
                                   m_pointSize = font.GetPointSize();
                                   // Weights above bold count as bold too, and anything lighter
                                   // does not. Likewise italic means exactly wxFONTSTYLE_ITALIC,
                                   // so a slanted font is stored as upright.
                                   m_bold = font.GetWeight() >= wxFONTWEIGHT_BOLD;
                                   m_italic = font.GetStyle() == wxFONTSTYLE_ITALIC;
                                   m_underline = font.GetUnderlined();
                               }
                           }),
                 0, wxRIGHT, gap);
    // A label gets no colour button, which matches ApplyValues: it leaves a label's background
    // colour alone.
    if (GetTemplateId() != IDD_LABEL)
        buttons->Add(
            NewButton(this, IDC_COLOUR, "Color...", [this] { ClassDialogPickers().colour(this, m_colour); }),
            0);
    top->Add(buttons, 0, wxLEFT | wxRIGHT, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    SetInitialFocus(m_pText);
    FinishLayout(top);
}

void CUMLSimplePropertyDialog::SetValues()
{
    auto* object = dynamic_cast<CUMLEntity*>(GetEntity());
    if (object == nullptr)
        return;
    m_font = object->GetFont();
    m_colour = object->GetBkColor();
    // The size and style members are loaded for labels alone; the font button reads them under the
    // same condition.
    if (auto* label = dynamic_cast<CUMLEntityLabel*>(object))
    {
        m_pointSize = label->m_pointSize;
        m_bold = label->m_bold != 0;
        m_italic = label->m_italic != 0;
        m_underline = label->m_underline != 0;
    }
    // The values above are loaded even when the text field has not been built yet.
    if (m_pText != nullptr)
        m_pText->SetValue(object->GetTitle());
}

bool CUMLSimplePropertyDialog::ApplyValues()
{
    auto* object = dynamic_cast<CUMLEntity*>(GetEntity());
    if (object == nullptr)
        return true;
    const wxString text = m_pText->GetValue();
    if (auto* package = dynamic_cast<CUMLEntityPackage*>(object))
    {
        // A package can refuse its new title. The dialog then stays open with the focus on the
        // text, and as this comes before the font and colour are written, the package keeps those
        // as well. The other kinds take any text, an empty one included.
        if (!package->SetTitleChecked(text))
        {
            m_pText->SetFocus();
            return false;
        }
    }
    else
        object->SetTitle(text);
    object->SetFont(m_font);
    if (auto* label = dynamic_cast<CUMLEntityLabel*>(object))
    {
        label->m_bold = m_bold ? 1 : 0;
        label->m_italic = m_italic ? 1 : 0;
        label->m_underline = m_underline ? 1 : 0;
        label->m_pointSize = m_pointSize;
        // Size and style change the room the text needs, so the limits are worked out after the
        // new values are in place.
        label->UpdateSizeLimits();
    }
    else
        object->SetBkColor(m_colour);
    return true;
}

void CUMLSimplePropertyDialog::OnEscape()
{
    // The focus moves after the base class has handled the cancel, so that the diagram window, if
    // there is one, ends up with the keyboard.
    CDiagramPropertyDlg::OnEscape();
    if (GetRedrawWnd() != nullptr)
        GetRedrawWnd()->SetFocus();
}
