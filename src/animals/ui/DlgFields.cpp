/*
 * Lists the experiment's user fields and lets the user add, edit and delete them. Each row keeps a
 * pointer to the experiment's own field object, which is how a selected row leads back to its
 * field. Adding and editing go through CDlgField, which stores the result itself, so this dialog
 * only refreshes the row afterwards. Deleting goes through the experiment, and the row disappears
 * only once the field is gone there.
 */
#include "animals/ui/DlgFields.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "animals/ui/DlgField.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/AnimalRepository.h"
#include "experiment/AnimalsContext.h"
#include "experiment/FieldRepository.h"
#include "experiment/ProtocolRepository.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace
{

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

} // namespace

CDlgFields::CDlgFields(wxWindow* parent, CAnimalsContext& experiment)
    : CPositionDialog(parent, IDD, "User defined fields", "DlgFields"), m_Experiment(experiment)
{
    // The list has no single-selection style, so several rows can be selected; editing and
    // deleting act on the first of them.
    m_pList = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, FromDIP(wxSize(560, 260)),
                             wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    m_pList->InsertColumn(0, LangString(IDS_NAME), wxLIST_FORMAT_LEFT, FromDIP(170));
    m_pList->InsertColumn(1, LangString(IDS_CATEGORY), wxLIST_FORMAT_CENTRE, FromDIP(130));
    m_pList->InsertColumn(2, LangString(IDS_TYPE), wxLIST_FORMAT_CENTRE, FromDIP(90));
    m_pList->InsertColumn(3, LangString(IDS_PROTOCOL), wxLIST_FORMAT_CENTRE, FromDIP(150));
    auto* add = new wxBitmapButton(this, IDC_NEW, ResourceBitmap(328));
    m_pEdit = new wxBitmapButton(this, IDC_EDIT, ResourceBitmap(327));
    m_pDelete = new wxBitmapButton(this, IDC_DELETE, ResourceBitmap(329));
    add->SetToolTip(LangString(IDS_NEW));
    m_pEdit->SetToolTip(LangString(IDS_EDIT));
    m_pDelete->SetToolTip(LangString(IDS_DELETE));

    const int gap = FromDIP(8);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* button :
         {static_cast<wxWindow*>(add), static_cast<wxWindow*>(m_pEdit), static_cast<wxWindow*>(m_pDelete)})
        buttons->Add(button, 0, wxBOTTOM, gap / 2);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(m_pList, 1, wxEXPAND | wxRIGHT, gap);
    body->Add(buttons);
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(12);
    top->Add(body, 1, wxEXPAND | wxALL, border);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

    add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNew(); });
    m_pEdit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); });
    m_pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); });
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateButtons(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateButtons(); });
    // Activating a row, by double click or Enter, does the same as the edit button.
    m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnEdit(); });

    // The list is filled once the controls exist, and filling it also sets the initial state of
    // the edit and delete buttons.
    FinishLayout(top);
    FillFieldsList();
    SetInitialFocus(m_pList);
}

wxString CDlgFields::CategoryText(const CField& field)
{
    return LangString(field.m_Category == kFieldOfTests ? IDS_TESTS : IDS_LIST_OF_ANIMALS);
}

// A type outside the four known ones leaves the cell empty.
wxString CDlgFields::TypeText(const CField& field)
{
    switch (field.m_Type)
    {
    case kFieldText:
        return LangString(IDS_TEXT);
    case kFieldNumeric:
        return LangString(IDS_NUMERIC);
    case kFieldChoice:
        return LangString(IDS_CHOICE);
    case kFieldZoneChoice:
        return LangString(IDS_ZONE_LIST);
    default:
        return wxString();
    }
}

// Animal fields don't depend on a protocol, so they show the same text as test fields with id -1.
// An id that the experiment can't resolve shows as none.
wxString CDlgFields::ProtocolText(const CField& field) const
{
    if (field.m_Category != kFieldOfTests || field.m_IdProtocol == -1)
        return LangString(IDS_ALL_PROTOCOLS);
    const CProtocol* protocol = m_Experiment.FindProtocol(field.m_IdProtocol);
    return protocol ? protocol->m_Name : LangString(IDS_NONE);
}

// The address of the field is stored in the row, so the argument must be the object owned by the
// experiment. A local copy would leave the row pointing at a destroyed object.
void CDlgFields::ShowRow(long row, const CField& field)
{
    m_pList->SetItem(row, 0, field.m_Name);
    m_pList->SetItem(row, 1, CategoryText(field));
    m_pList->SetItem(row, 2, TypeText(field));
    m_pList->SetItem(row, 3, ProtocolText(field));
    m_pList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&field));
}

void CDlgFields::FillFieldsList()
{
    m_pList->DeleteAllItems();
    // InsertItem creates the row and returns its index; ShowRow then fills all four columns and
    // attaches the field.
    for (const auto& field : m_Experiment.Fields())
        ShowRow(m_pList->InsertItem(m_pList->GetItemCount(), field->m_Name), *field);
    UpdateButtons();
}

// Returns null when nothing is selected. The pointer is still owned by the experiment and becomes
// invalid when the field is deleted.
CField* CDlgFields::SelectedField() const
{
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return row < 0 ? nullptr : reinterpret_cast<CField*>(m_pList->GetItemData(row));
}

void CDlgFields::UpdateButtons()
{
    const bool selected = m_pList->GetSelectedItemCount() > 0;
    m_pEdit->Enable(selected);
    m_pDelete->Enable(selected);
}

// After OK the field is looked up by the id the dialog left in its copy, because the copy dies
// with the dialog while the row needs the stored object. If the lookup finds nothing, no row is
// added.
void CDlgFields::OnNew()
{
    if (m_Experiment.IsReadOnly(true))
        return;
    CDlgField dlg(this, m_Experiment, nullptr, kFieldOfAnimals, true);
    if (dlg.ShowModal() != IDOK)
        return;
    if (const CField* field = m_Experiment.FindField(dlg.GetCopy().m_Id))
        ShowRow(m_pList->InsertItem(m_pList->GetItemCount(), field->m_Name), *field);
}

// CDlgField changes the field in place when OK succeeds, so the same pointer can be shown again in
// the same row. After Cancel the row is left untouched.
void CDlgFields::OnEdit()
{
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    CField* field = SelectedField();
    if (field == nullptr)
        return;
    CDlgField dlg(this, m_Experiment, field, field->m_Category, true);
    if (dlg.ShowModal() == IDOK)
        ShowRow(row, *field);
}

void CDlgFields::OnDelete()
{
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    CField* field = SelectedField();
    if (field == nullptr || m_Experiment.IsReadOnly(true))
        return;
    // A zone-list field can't be deleted from this dialog; the user gets a message and the field
    // stays.
    if (field->m_Type == kFieldZoneChoice)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_ZONE_FIELD_NOT_DELETABLE), LangString(IDS_INFORMATION),
                                  MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (platform::Ui().MessageBox(FormatLang(IDS_MSG_SURE_WANT_DELETE_FIELD, field->m_Name),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The id is copied first because the field object may no longer exist after DeleteField, and
    // the check below still needs it.
    const int id = field->m_Id;
    m_Experiment.DeleteField(id);
    // The row goes only if the experiment no longer knows the field. When the deletion didn't
    // happen, the row and its pointer are still valid and stay.
    if (m_Experiment.FindField(id) == nullptr)
        m_pList->DeleteItem(row);
    UpdateButtons();
}
