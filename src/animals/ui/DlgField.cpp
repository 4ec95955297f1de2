/*
 * The dialog edits a private copy of one user field and hands it back only when OK succeeds. The
 * constructor fills that copy, builds the controls and shows those that suit the field's type.
 * List rows carry pointers to the choices owned by the copy, so adding, renaming, deleting and
 * moving look up a choice by pointer, never by row number. A pending label edit has to end before
 * the choices are read or rearranged. On OK the controls are checked and gathered into a second
 * field, which goes to memory only when a protocol is being edited, and otherwise to the database
 * first.
 */
#include "animals/ui/DlgField.h"

#include "animals/Animal.h"
#include "controls/MsgBox.h"
#include "controls/ReadOnlyCB.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "db/Transaction.h"
#include "experiment/AnimalRepository.h"
#include "experiment/AnimalsContext.h"
#include "experiment/ExperimentDb.h"
#include "experiment/FieldRepository.h"
#include "experiment/ProtocolRepository.h"
#include "experiment/RecordRows.h"
#include "experiment/TestNameTemplate.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

} // namespace

// The category can be chosen only for a new field: when the caller allows it, or whenever the
// dialog opens with a protocol. An existing field fails the first test, whatever the caller
// passes.
CDlgField::CDlgField(wxWindow* parent, CAnimalsContext& experiment, CField* field, int category,
                     bool categoryChoosable, const CProtocol* protocol, const wxString& protocolName)
    : CPositionDialog(parent, IDD, "Field", "DlgField"), m_Experiment(experiment), m_pField(field),
      m_bCategoryChoosable(field == nullptr && (categoryChoosable || protocol != nullptr)),
      m_pProtocol(protocol), m_strProtocolName(protocolName)
{
    if (field != nullptr)
        m_Copy = *field;
    else
    {
        // A new field starts as text. With a protocol it ignores the category argument and becomes
        // a test field of that protocol; without one its protocol id is -1, which means all
        // protocols.
        m_Copy.m_Type = kFieldText;
        m_Copy.m_Category = protocol != nullptr ? kFieldOfTests : category;
        m_Copy.m_IdProtocol = protocol != nullptr ? protocol->m_Id : -1;
    }

    const int gap = FromDIP(8);
    auto* form = new wxFlexGridSizer(2, gap, gap);
    form->AddGrowableCol(1, 1);
    form->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL);
    m_pName = new wxTextCtrl(this, IDC_NAME, m_Copy.m_Name);
    form->Add(m_pName, 1, wxEXPAND);
    form->Add(new wxStaticText(this, IDC_TYPE_LABEL, "Type :"), 0, wxALIGN_CENTER_VERTICAL);
    m_pType = new CReadOnlyCB(this, IDC_TYPE, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    form->Add(m_pType, 1, wxEXPAND);
    form->Add(new wxStaticText(this, IDC_CATEGORY_LABEL, "Category :"), 0, wxALIGN_CENTER_VERTICAL);
    m_pCategory = new CReadOnlyCB(this, IDC_CATEGORY, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    form->Add(m_pCategory, 1, wxEXPAND);
    form->Add(new wxStaticText(this, IDC_PROTOCOL_LABEL, "Protocol :"), 0, wxALIGN_CENTER_VERTICAL);
    m_pProtocolCombo = new CReadOnlyCB(this, IDC_PROTOCOL, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    form->Add(m_pProtocolCombo, 1, wxEXPAND);

    m_pUnitLabel = new wxStaticText(this, IDC_UNIT_LABEL, "Unit :");
    m_pUnit = new wxTextCtrl(this, IDC_UNIT, m_Copy.m_Unit);
    m_pZoneLabel = new wxStaticText(this, IDC_ZONE_LABEL, "Zone :");
    m_pZone = new CReadOnlyCB(this, IDC_ZONE, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pZone->Disable();
    // Zone-list fields differ throughout the constructor: their labels can't be edited, since the
    // rows show zone names and not the choices' own names, and the type and protocol combos are
    // locked.
    const bool zoneList = m_Copy.m_Type == kFieldZoneChoice;
    m_pChoices = new wxListCtrl(this, IDC_CHOICES, wxDefaultPosition, FromDIP(wxSize(240, 160)),
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxLC_NO_HEADER |
                                    (zoneList ? 0 : wxLC_EDIT_LABELS));
    m_pChoices->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, FromDIP(200));
    m_pAdd = new wxBitmapButton(this, IDC_ADD, ResourceBitmap(328));
    m_pDelete = new wxBitmapButton(this, IDC_DELETE, ResourceBitmap(329));
    // The order here is the numbering used elsewhere: the position of a button is the argument
    // MoveChoice gets, and UpdateChoiceButtons addresses the buttons by the same indexes.
    const std::pair<int, int> moves[] = {{IDC_TOP, 517}, {IDC_UP, 518}, {IDC_DOWN, 519}, {IDC_BOTTOM, 520}};
    for (const auto& [id, bitmap] : moves)
        m_MoveButtons.push_back(new wxBitmapButton(this, id, ResourceBitmap(bitmap)));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(m_pAdd, 0, wxBOTTOM, gap / 2);
    buttons->Add(m_pDelete, 0, wxBOTTOM, gap);
    for (wxBitmapButton* button : m_MoveButtons)
        buttons->Add(button, 0, wxBOTTOM, gap / 2);

    auto* valueRow = new wxBoxSizer(wxHORIZONTAL);
    valueRow->Add(m_pUnitLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    valueRow->Add(m_pUnit, 1, wxEXPAND);
    auto* zoneRow = new wxBoxSizer(wxHORIZONTAL);
    zoneRow->Add(m_pZoneLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    zoneRow->Add(m_pZone, 1, wxEXPAND);
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    listRow->Add(m_pChoices, 1, wxEXPAND | wxRIGHT, gap);
    listRow->Add(buttons);

    auto* top = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(12);
    top->Add(form, 0, wxEXPAND | wxALL, border);
    top->Add(valueRow, 0, wxEXPAND | wxLEFT | wxRIGHT, border);
    top->Add(zoneRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    top->Add(listRow, 1, wxEXPAND | wxALL, border);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

    // The position of an entry is the field type itself: the selection is set from m_Type and read
    // back into it on OK. Inserting or reordering entries would change the type of saved fields.
    for (const int text : {IDS_TEXT, IDS_NUMERIC, IDS_CHOICE})
        m_pType->Append(LangString(text));
    // Present only for a field that already is a zone list, so no other field can be turned into
    // one here.
    if (zoneList)
        m_pType->Append(LangString(IDS_ZONE_LIST));
    // Clamping keeps a type outside the entries from selecting nothing. With three entries the
    // range is 0 to 2, so a type of 5 would show as entry 2.
    m_pType->SetSelection(std::clamp(m_Copy.m_Type, 0, static_cast<int>(m_pType->GetCount()) - 1));
    // An existing field keeps its type, and its category.
    m_pType->Enable(field == nullptr && !zoneList);

    m_pCategory->Append(LangString(IDS_LIST_OF_ANIMALS));
    m_pCategory->Append(LangString(IDS_TESTS));
    m_pCategory->SetSelection(m_Copy.m_Category == kFieldOfAnimals ? 0 : 1);
    m_pCategory->Enable(m_bCategoryChoosable);

    // m_ProtocolData runs parallel to the combo and each entry must be added to both. With
    // protocols 4 and 7 it holds -1, 4, 7, so a test field of protocol 7 selects entry 2. A
    // protocol that isn't found leaves entry 0, all protocols, selected.
    m_pProtocolCombo->Append(LangString(IDS_ALL_PROTOCOLS_ENTRY));
    m_ProtocolData.push_back(-1);
    int selected = 0;
    for (const auto& p : experiment.Protocols())
    {
        // The protocol being edited may have been renamed without being saved, so its entry takes
        // the name passed by the caller.
        const bool edited = protocol != nullptr && p->m_Id == protocol->m_Id;
        m_pProtocolCombo->Append(edited ? protocolName : p->m_Name);
        m_ProtocolData.push_back(p->m_Id);
        if (m_Copy.m_Category != kFieldOfAnimals && m_Copy.m_IdProtocol == p->m_Id)
            selected = static_cast<int>(m_ProtocolData.size()) - 1;
    }
    // A protocol that isn't saved yet has no entry from the loop above, so it gets one at the end
    // under the temporary id -2.
    if (protocol != nullptr && protocol->m_Id == -2)
    {
        m_pProtocolCombo->Append(protocolName);
        m_ProtocolData.push_back(-2);
        if (m_Copy.m_Category != kFieldOfAnimals && m_Copy.m_IdProtocol == -2)
            selected = static_cast<int>(m_ProtocolData.size()) - 1;
    }
    m_pProtocolCombo->SetSelection(selected);
    // Unlike type and category, the protocol of an existing test field can still be changed,
    // unless the field is a zone list.
    m_pProtocolCombo->Enable(m_Copy.m_Category != kFieldOfAnimals && !zoneList);

    if (zoneList)
    {
        // When the field belongs to the protocol being edited, the zones come from that object,
        // whose state may differ from what the experiment holds. If the zone can't be found, the
        // combo stays empty.
        const CLstZones* zones = protocol != nullptr && m_Copy.m_IdProtocol == protocol->m_Id
                                     ? &protocol->m_Zones
                                     : experiment.FindProtocolZones(m_Copy.m_IdProtocol);
        const CDrawObj* zone = zones ? zones->FindObjectById(m_Copy.m_IdZone) : nullptr;
        if (zone != nullptr)
        {
            m_pZone->Append(zone->m_Name);
            m_pZone->SetSelection(0);
        }
    }

    m_pType->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelChangeType(); });
    m_pCategory->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelChangeCategory(); });
    m_pAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddChoice(); });
    m_pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteChoices(); });
    // The index is captured by value, because the loop variable is gone by the time a button is
    // pressed.
    for (int i = 0; i < 4; ++i)
        m_MoveButtons[static_cast<std::size_t>(i)]->Bind(wxEVT_BUTTON,
                                                         [this, i](wxCommandEvent&) { MoveChoice(i); });
    m_pChoices->Bind(wxEVT_LIST_END_LABEL_EDIT, &CDlgField::OnEndLabelEdit, this);
    m_pChoices->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateChoiceButtons(); });
    m_pChoices->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateChoiceButtons(); });
    // A double click on the empty part of the list adds a choice. On a row, and anywhere in a zone
    // list, the event is skipped so that the control handles it as usual.
    m_pChoices->Bind(wxEVT_LEFT_DCLICK,
                     [this](wxMouseEvent& event)
                     {
                         int flags = 0;
                         if (m_pChoices->HitTest(event.GetPosition(), flags) == wxNOT_FOUND &&
                             !IsZoneListField())
                             AddChoice();
                         else
                             event.Skip();
                     });
    Bind(wxEVT_CHAR_HOOK, &CDlgField::OnCharHook, this);

    FinishLayout(top);
    // Cancel has to set the flag, because OnEscape passes a call on to the base class only once
    // the flag is set. Without it the Escape key and the button could not be told apart there.
    if (wxWindow* cancel = GetButton(wxID_CANCEL))
        cancel->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent&)
                     {
                         m_bCancelled = true;
                         CPositionDialog::OnEscape();
                     });
    // The rows must exist before the button states are computed from them. The type handler is
    // then called directly to bring the visible controls in line with the initial type.
    FillChoicesList();
    UpdateChoiceButtons();
    OnSelChangeType();
    SetInitialFocus(m_pName);
}

// A zone choice of the protocol being edited is resolved against that protocol's zones in memory,
// and a zone no longer there gives an empty text, which keeps the choice out of the list. Other
// choices resolve zone names through the experiment.
wxString CDlgField::ChoiceText(const tChoices& choice) const
{
    if (choice.m_IdZone >= 0 && m_pProtocol != nullptr && m_Copy.m_IdProtocol == m_pProtocol->m_Id)
    {
        const CDrawObj* zone = m_pProtocol->m_Zones.FindObjectById(choice.m_IdZone);
        return zone ? zone->m_Name : wxString();
    }
    return choice.GetText(false, MakeZoneNameLookup(m_Experiment));
}

// With cancel false the typed text reaches OnEndLabelEdit and is stored in the choice; with true
// the choice keeps its old name. Does nothing when no edit is running.
void CDlgField::EndChoiceEdit(bool cancel)
{
    // The rows change under an edit only once it has ended.
    if (m_pChoices->GetEditControl() != nullptr)
        m_pChoices->EndEditLabel(cancel);
}

// Each row stores the address of its choice. The choices are held by unique_ptr, so the addresses
// stay valid when the vector grows or is reordered. Since choices without text get no row, row
// numbers and vector indexes can differ.
void CDlgField::FillChoicesList()
{
    EndChoiceEdit(false);
    m_pChoices->DeleteAllItems();
    for (const auto& choice : m_Copy.m_Choices)
    {
        const wxString text = ChoiceText(*choice);
        // A choice without text stays in the field, unseen.
        if (text.empty())
            continue;
        const long row = m_pChoices->InsertItem(m_pChoices->GetItemCount(), text);
        m_pChoices->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(choice.get()));
    }
}

void CDlgField::OnSelChangeType()
{
    const int type = m_pType->GetSelection();
    const bool numeric = type == kFieldNumeric;
    const bool choice = type == kFieldChoice;
    const bool zones = type == kFieldZoneChoice;
    // One label serves two types: it names the unit of a number and is the heading above a list of
    // choices.
    m_pUnitLabel->Show(numeric || choice);
    m_pUnitLabel->SetLabel(LangString(numeric ? IDS_UNIT : IDS_CHOICES));
    m_pUnit->Show(numeric);
    m_pChoices->Show(choice || zones);
    m_pAdd->Show(choice);
    m_pDelete->Show(choice);
    for (wxBitmapButton* button : m_MoveButtons)
        button->Show(choice || zones);
    m_pZoneLabel->Show(zones);
    m_pZone->Show(zones);
    // Zones belong to protocols, so a zone list is fixed to the tests category.
    if (zones)
    {
        m_pCategory->SetSelection(1);
        m_pCategory->Disable();
    }
    Layout();
}

// Going back to tests selects the protocol stored in the copy, not the one last picked in the
// combo. For animals the loop doesn't run and entry 0 stays selected.
void CDlgField::OnSelChangeCategory()
{
    if (IsZoneListField())
        return;
    const bool tests = m_pCategory->GetSelection() == 1;
    m_pProtocolCombo->Enable(tests);
    int selected = 0;
    for (std::size_t i = 0; tests && i < m_ProtocolData.size(); ++i)
        if (m_ProtocolData[i] == m_Copy.m_IdProtocol)
            selected = static_cast<int>(i);
    m_pProtocolCombo->SetSelection(selected);
}

// Translates the combo position into a protocol id; no selection counts as -1, all protocols.
int CDlgField::SelectedProtocol() const
{
    const int selection = m_pProtocolCombo->GetSelection();
    return selection == wxNOT_FOUND ? -1 : m_ProtocolData[static_cast<std::size_t>(selection)];
}

void CDlgField::AddChoice()
{
    // A name still being typed must be stored first, or the search for a free name would compare
    // against the old one.
    EndChoiceEdit(false);
    // The smallest number whose name no choice shows.
    const wxString base = LangString(IDS_NEW_CHOICE);
    wxString name;
    // The loop ends because the choices are finite. With numbers 1 and 3 taken, n = 2 is the first
    // that matches nothing, so a gap left by a deletion is filled again.
    for (int n = 1;; ++n)
    {
        name = wxString::Format("%s %d", base, n);
        if (std::none_of(m_Copy.m_Choices.begin(), m_Copy.m_Choices.end(),
                         [&](const auto& choice) { return ChoiceText(*choice) == name; }))
            break;
    }
    auto choice = std::make_unique<tChoices>();
    choice->m_Name = name;
    // The raw pointer is taken before the move empties the unique_ptr; the row needs it as its
    // data.
    tChoices* added = choice.get();
    m_Copy.m_Choices.push_back(std::move(choice));
    const long row = m_pChoices->InsertItem(m_pChoices->GetItemCount(), name);
    m_pChoices->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(added));
    for (long i = 0; i < m_pChoices->GetItemCount(); ++i)
        m_pChoices->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    m_pChoices->EnsureVisible(row);
    UpdateChoiceButtons();
    // Opens the new name for typing at once, but only when the list is visible and was created
    // with editable labels.
    if (m_pChoices->IsShown() && m_pChoices->HasFlag(wxLC_EDIT_LABELS))
        m_pChoices->EditLabel(row);
}

// Receives edits ended by the user as well as those ended by EndChoiceEdit(false). Only the copy
// changes, so cancelling the dialog still discards the new name.
void CDlgField::OnEndLabelEdit(wxListEvent& event)
{
    if (event.IsEditCancelled())
        return;
    auto* choice = reinterpret_cast<tChoices*>(m_pChoices->GetItemData(event.GetIndex()));
    if (choice != nullptr)
        choice->m_Name = event.GetLabel();
}

void CDlgField::DeleteChoices()
{
    EndChoiceEdit(false);
    if (!ConfirmDeleteSelected(m_pChoices->GetSelectedItemCount() != 0))
        return;
    // Rows are removed from the bottom up, so a deletion doesn't shift the rows still to be
    // visited. The choice is erased from the copy by address, since its index may differ from the
    // row.
    for (long row = m_pChoices->GetItemCount() - 1; row >= 0; --row)
    {
        if (m_pChoices->GetItemState(row, wxLIST_STATE_SELECTED) == 0)
            continue;
        auto* choice = reinterpret_cast<tChoices*>(m_pChoices->GetItemData(row));
        std::erase_if(m_Copy.m_Choices, [choice](const auto& c) { return c.get() == choice; });
        m_pChoices->DeleteItem(row);
    }
    UpdateChoiceButtons();
}

// Moves the first selected choice within the copy, then rebuilds the list from it and selects the
// same choice again by its address.
void CDlgField::MoveChoice(int where)
{
    EndChoiceEdit(false);
    const long row = m_pChoices->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    auto* choice = reinterpret_cast<tChoices*>(m_pChoices->GetItemData(row));
    auto it = std::find_if(m_Copy.m_Choices.begin(), m_Copy.m_Choices.end(),
                           [choice](const auto& c) { return c.get() == choice; });
    if (it == m_Copy.m_Choices.end())
        return;
    // Taking ownership out of the vector before the erase keeps the choice alive, and with it the
    // pointer used to find its new row.
    std::unique_ptr<tChoices> moved = std::move(*it);
    const std::ptrdiff_t index = it - m_Copy.m_Choices.begin();
    m_Copy.m_Choices.erase(it);
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(m_Copy.m_Choices.size());
    // The target counts positions after the removal. Moving B in A, B, C, D: index is 1 and count
    // is 3, so up gives 0, down gives 2 (A, C, B, D) and bottom gives 3, the end. At either end
    // the limits keep the target within 0 to count.
    const std::ptrdiff_t target = where == 0   ? 0
                                  : where == 1 ? std::max<std::ptrdiff_t>(index - 1, 0)
                                  : where == 2 ? std::min(index + 1, count)
                                               : count;
    m_Copy.m_Choices.insert(m_Copy.m_Choices.begin() + target, std::move(moved));
    FillChoicesList();
    for (long i = 0; i < m_pChoices->GetItemCount(); ++i)
    {
        if (reinterpret_cast<tChoices*>(m_pChoices->GetItemData(i)) == choice)
        {
            m_pChoices->SetItemState(i, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            m_pChoices->EnsureVisible(i);
        }
    }
    UpdateChoiceButtons();
}

// Any number of rows can be deleted together, but moving needs exactly one. The first row can't go
// up and the last can't go down. Code that changes the selection or the rows calls this again.
void CDlgField::UpdateChoiceButtons()
{
    const int selected = m_pChoices->GetSelectedItemCount();
    const long row = m_pChoices->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const long last = m_pChoices->GetItemCount() - 1;
    m_pDelete->Enable(selected > 0);
    m_MoveButtons[0]->Enable(selected == 1 && row > 0);
    m_MoveButtons[1]->Enable(selected == 1 && row > 0);
    m_MoveButtons[2]->Enable(selected == 1 && row < last);
    m_MoveButtons[3]->Enable(selected == 1 && row < last);
}

// The edit is dropped here, while the copy and the controls are still there; the base class
// destroys the child windows only after this class's members are gone.
CDlgField::~CDlgField()
{
    EndChoiceEdit(true);
}

void CDlgField::OnEscape()
{
    if (m_bCancelled)
        CPositionDialog::OnEscape();
    else
        EndChoiceEdit(true);
}

// Sees keys before the focused control does. Enter outside an edit is consumed, so it can't press
// the default button; during an edit it is passed on to finish the typing. Other keys always go
// on.
void CDlgField::OnCharHook(wxKeyEvent& event)
{
    const bool editing = m_pChoices->GetEditControl() != nullptr;
    const bool enter = event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
    if (enter && !editing)
    {
        if (!(IsZoneListField() && m_Copy.m_Category == kFieldOfTests))
            AddChoice();
        return;
    }
    event.Skip();
}

// Returning false keeps the dialog open. The pending edit is committed first so that its text is
// part of what gets saved.
bool CDlgField::TransferDataFromWindow()
{
    EndChoiceEdit(false);
    const bool inEditor = m_pProtocol != nullptr;
    // The read-only check applies only when this dialog writes to the experiment itself; with a
    // protocol nothing is written here.
    if (!inEditor && m_Experiment.IsReadOnly(true))
        return false;
    const wxString name = m_pName->GetValue();
    if (name.empty())
        return RefuseWithError(m_pName, LangString(IDS_MSG_ENTER_NAME_USER_FIELD));
    for (const auto& other : m_Experiment.Fields())
    {
        // The id comparison lets a field keep its own name.
        if (other->m_Name == name && other->m_Id != m_Copy.m_Id)
            return RefuseWithError(m_pName, FormatLang(IDS_MSG_FIELD_NAME_EXISTS, name));
    }

    // The result is assembled apart from m_Copy, so a write that fails leaves the copy as it was
    // for another try.
    CField edited;
    edited = m_Copy;
    edited.m_Name = name;
    if (m_bCategoryChoosable)
        edited.m_Category = m_pCategory->GetSelection() == 0 ? kFieldOfAnimals : kFieldOfTests;
    edited.m_Type = m_pType->GetSelection();
    edited.m_Unit = m_pUnit->GetValue();
    // An animal field always gets -1, whatever the protocol combo shows.
    edited.m_IdProtocol = edited.m_Category == kFieldOfTests ? SelectedProtocol() : -1;

    // An existing field is overwritten in place; a new one is left for the caller to take from
    // GetCopy.
    if (inEditor)
    {
        if (m_pField != nullptr)
            *m_pField = edited;
        m_Copy = edited;
        return true;
    }

    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return false;
    SQLite::Transaction write(db);
    SaveField(db, m_Experiment, edited, false, nullptr);
    // A failed write keeps the dialog open and the field as it was.
    if (!CommitExperimentWrite(write))
        return false;
    // Memory follows only after the commit. An existing field is assigned in place, so pointers to
    // it held elsewhere, such as the rows of the fields list, stay valid.
    if (m_pField != nullptr)
        *m_pField = edited;
    else
        m_Experiment.Fields().Add(std::make_unique<CField>(edited));
    m_Copy = edited;
    return true;
}
