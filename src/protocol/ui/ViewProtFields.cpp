/*
 * Lists the user fields held in the editor's working list and adds, edits and deletes them there.
 * Rows and fields are tied by address: UpdateRow stores the field's pointer as the row's item
 * data, and SelectedField reads it back for an edit or a delete. Ids for new fields and new
 * choices come from both the experiment file and the working list, so entries not yet saved count
 * too. An accepted change also refreshes the naming rule shown on the parameters page. Without an
 * editor the list stays empty and the three actions change no field.
 */
#include "protocol/ui/ViewProtFields.h"

#include "animals/ui/DlgField.h"
#include "animals/ui/DlgFields.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentRows.h"
#include "experiment/ProtocolRepository.h"
#include "platform/UiServices.h"
#include "protocol/Protocol.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/PageControls.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{

// One more than the table's sequence, 1 without a row, -1 when the file cannot be read.
int NextInSequence(const char* table)
{
    // The connection closes when db leaves scope, so each id asked for opens the file again.
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, true, false, false))
        return -1;
    return ReadNextRowId(db, table);
}

// Only these two types have their choices numbered by NumberNewChoices and counted by
// GetNextChoiceId.
bool IsListField(const CField& field)
{
    return field.m_Type == kFieldChoice || field.m_Type == kFieldZoneChoice;
}

} // namespace

CViewProtFields::CViewProtFields(const tProtocolPageContext& context)
    : wxPanel(context.m_pParent, IDD), m_pEditor(context.m_pEditor), m_Protocol(*context.m_pProtocol)
{
    m_runFieldDialog = [](CDlgField& dialog) { return dialog.ShowModal(); };
    const int gap = FromDIP(7);
    const tEditButtons buttons = MakeEditButtons(this, IDC_NEW, IDC_EDIT, IDC_DELETE, gap);
    m_pEdit = buttons.m_pEdit;
    m_pDelete = buttons.m_pDelete;
    m_pFilter = new wxCheckBox(this, IDC_ONLY_THIS_PROTOCOL, "Only show the user fields of this protocol");
    m_pList = MakeReportList(
        this, IDC_LIST,
        {{IDS_NAME, 170, false}, {IDS_CATEGORY, 130, true}, {IDS_TYPE, 90, true}, {IDS_PROTOCOL, 150, true}});

    buttons.m_pRow->AddSpacer(2 * gap);
    buttons.m_pRow->Add(m_pFilter, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(buttons.m_pRow, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    // SetValue sends no checkbox event, so the filter is ticked first and the first fill is then
    // called directly.
    m_pFilter->SetValue(true);
    FillList();

    BindEditButtons(
        this, m_pList, buttons,
        {[this] { OnAdd(); }, [this] { OnEdit(); }, [this] { OnDelete(); }, [this] { UpdateButtons(); }});
    m_pFilter->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { FillList(); });
}

// The order of the tests matters. -1 is tested first, so such a field reads as belonging to all
// protocols even while the working protocol's own id is -1. The working protocol is named from the
// parameters page, so a name typed but not yet saved shows here. An id the editor's protocols
// don't hold gives the "none" text.
wxString CViewProtFields::ProtocolText(const CField& field) const
{
    if (field.m_Category == kFieldOfAnimals || field.m_IdProtocol == -1)
        return LangString(IDS_ALL_PROTOCOLS);
    if (field.m_IdProtocol == -2 || field.m_IdProtocol == m_Protocol.m_Id)
        return m_pEditor ? m_pEditor->GetParamsPage()->GetName() : m_Protocol.m_Name;
    const CProtocol* other =
        m_pEditor && field.m_IdProtocol >= 0 ? m_pEditor->GetProtocols().Find(field.m_IdProtocol) : nullptr;
    return other ? other->m_Name : LangString(IDS_NONE);
}

void CViewProtFields::UpdateRow(long row, CField& field)
{
    m_pList->SetItem(row, 0, field.m_Name);
    m_pList->SetItem(row, 1, CDlgFields::CategoryText(field));
    m_pList->SetItem(row, 2, CDlgFields::TypeText(field));
    m_pList->SetItem(row, 3, ProtocolText(field));
    // The address stays good while the list grows, because the list holds pointers to the fields
    // and not the fields themselves. It must not outlive the field, so a deleted field's row has
    // to go too.
    m_pList->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(&field));
}

void CViewProtFields::FillList()
{
    m_pList->DeleteAllItems();
    if (m_pEditor)
        for (const auto& field : m_pEditor->GetFields())
        {
            const int owner = field->m_IdProtocol;
            // With working protocol 4 and the filter on, a field of protocol 7 is left out, while
            // fields with 4, -1 or -2 and all animal fields stay.
            const bool elsewhere = field->m_Category != kFieldOfAnimals && owner != -1 && owner != -2 &&
                                   owner != m_Protocol.m_Id;
            if (m_pFilter->GetValue() && elsewhere)
                continue;
            UpdateRow(m_pList->InsertItem(m_pList->GetItemCount(), field->m_Name), *field);
        }
    UpdateButtons();
}

CField* CViewProtFields::SelectedField() const
{
    const long row = SelectedRow(m_pList);
    return row < 0 ? nullptr : reinterpret_cast<CField*>(m_pList->GetItemData(row));
}

void CViewProtFields::UpdateButtons()
{
    const bool selected = SelectedRow(m_pList) >= 0;
    m_pEdit->Enable(selected);
    m_pDelete->Enable(selected);
}

int CViewProtFields::GetNextFieldId() const
{
    // If the file gives 8 and the highest id in the working list is 5, the new field takes 9, and
    // the one after it 10, because 9 is then in the list. An unreadable file gives -1, which
    // leaves the list's ids to decide.
    int next = NextInSequence("Fields");
    if (m_pEditor)
        for (const auto& field : m_pEditor->GetFields())
            next = std::max(next, field->m_Id);
    return next + 1;
}

int CViewProtFields::GetNextChoiceId() const
{
    int next = NextInSequence("Choices");
    if (m_pEditor)
        for (const auto& field : m_pEditor->GetFields())
            if (IsListField(*field))
                for (const auto& choice : field->m_Choices)
                    next = std::max(next, choice->m_Id);
    return next + 1;
}

// A negative id marks a choice without a number. Choices already numbered keep their ids, so
// calling this again after an edit is harmless.
void CViewProtFields::NumberNewChoices(CField& field) const
{
    if (!IsListField(field))
        return;
    // Each id is taken before the next is asked for, so that they follow each other.
    for (const auto& choice : field.m_Choices)
        if (choice->m_Id < 0)
            choice->m_Id = GetNextChoiceId();
}

void CViewProtFields::NamingRuleChanged()
{
    if (m_pEditor)
        m_pEditor->GetParamsPage()->UpdateNamingRule();
}

void CViewProtFields::OnAdd()
{
    if (!m_pEditor)
        return;
    CDlgField dialog(this, m_pEditor->GetAnimalsContext(), nullptr, kFieldOfTests, true, &m_Protocol,
                     m_pEditor->GetParamsPage()->GetName());
    if (m_runFieldDialog(dialog) != IDOK)
        return;
    auto field = std::make_unique<CField>(dialog.GetCopy());
    field->m_Id = GetNextFieldId();
    CFieldArray& fields = m_pEditor->GetFields();
    fields.push_back(std::move(field));
    // Numbered once in the list, so that the ids count its own choices.
    NumberNewChoices(*fields.back());
    // The row is added whatever the filter says; the filter is applied again at the next FillList.
    const long row = m_pList->InsertItem(m_pList->GetItemCount(), fields.back()->m_Name);
    UpdateRow(row, *fields.back());
    NamingRuleChanged();
    UpdateButtons();
}

void CViewProtFields::OnEdit()
{
    CField* field = SelectedField();
    if (!field || !m_pEditor)
        return;
    // The dialog gets the field itself, not a copy, and the same object is read again after OK, so
    // the pointer in the row remains valid.
    CDlgField dialog(this, m_pEditor->GetAnimalsContext(), field, field->m_Category, false, &m_Protocol,
                     m_pEditor->GetParamsPage()->GetName());
    if (m_runFieldDialog(dialog) != IDOK)
        return;
    NumberNewChoices(*field);
    UpdateRow(SelectedRow(m_pList), *field);
    NamingRuleChanged();
}

void CViewProtFields::OnDelete()
{
    const long row = SelectedRow(m_pList);
    CField* field = SelectedField();
    if (!field || !m_pEditor)
    {
        UpdateButtons();
        return;
    }
    if (field->m_Type == kFieldZoneChoice)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_ZONE_FIELD_NOT_DELETED_HERE),
                                  LangString(IDS_INFORMATION), MB_OK | MB_ICONWARNING);
        UpdateButtons();
        return;
    }
    const size_t protocols = m_pEditor->GetProtocols().size();
    // A new protocol is not counted among the editor's protocols, so one entry is already another
    // protocol; otherwise the first entry may be the edited one and it takes two.
    const bool othersExist = m_pEditor->IsNewProtocol() ? protocols >= 1 : protocols >= 2;
    // A field with -2 is not shared: ProtocolText treats it as the working protocol's own, so it
    // is deleted without a question.
    const bool shared = field->m_Category == kFieldOfAnimals || field->m_IdProtocol == -1 ||
                        (field->m_IdProtocol >= 0 && field->m_IdProtocol != m_Protocol.m_Id);
    if (othersExist && shared &&
        platform::Ui().MessageBox(LangString(IDS_MSG_FIELD_OF_OTHER_PROTOCOLS), LangString(IDS_INFORMATION),
                                  MB_YESNO | MB_ICONWARNING) != IDYES)
    {
        UpdateButtons();
        return;
    }
    // The field pointer must not be used after this line, and the row that still carries it is
    // removed next.
    DeleteFieldById(m_pEditor->GetFields(), field->m_Id);
    m_pList->DeleteItem(row);
    // The row below has moved up into this index. With five rows, deleting row 2 selects the
    // former row 3, while deleting row 4 selects nothing.
    if (row < m_pList->GetItemCount())
        SelectRow(m_pList, row);
    NamingRuleChanged();
    UpdateButtons();
}
