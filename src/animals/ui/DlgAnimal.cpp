/*
 * Edits one animal, or makes a new one when given null, on a working copy. The constructor fills
 * the controls from m_Copy; values changed in the field grid go into m_Copy at once, while name,
 * notes, size and default arena stay in their controls until OK. TransferDataFromWindow then
 * checks the input, gathers everything in a further animal and hands that to the experiment, so
 * the animal passed in is not written by the dialog itself. The combos show texts only: the number
 * behind each item is kept in m_ComboData, in the same order.
 */
#include "animals/ui/DlgAnimal.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "animals/ui/AnimalSizeControls.h"
#include "controls/MyEdit.h"
#include "controls/MyPropertyGridProperty.h"
#include "controls/RangeSlider.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "detect/DetectionRanges.h"
#include "experiment/AnimalRepository.h"
#include "experiment/AnimalsContext.h"
#include "experiment/FieldRepository.h"
#include "experiment/ProtocolRepository.h"
#include "experiment/TestNameTemplate.h"
#include "platform/AppMessage.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/propgrid/manager.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

// What GetSelectedData returns for no selection. It must differ from every number given to
// AddComboItem; -1 would not do, as it stands for the main arena.
constexpr int kNoSelection = -3;

// The client data pointer holds the field's id itself, not an address, so there is nothing to free
// or dereference. FillFieldsGrid stores it with the reverse casts; std::intptr_t bridges the sizes
// of int and pointer.
int FieldIdOf(const wxPGProperty* property)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(property->GetClientData()));
}

} // namespace

CDlgAnimal::CDlgAnimal(wxWindow* parent, CAnimalsContext& experiment, CAnimal* animal)
    : CPositionDialog(parent, IDD, "Animal", "DlgAnimal"), m_Experiment(experiment), m_pAnimal(animal)
{
    // Working on a copy is what lets Cancel drop the grid's edits without undoing anything.
    if (animal != nullptr)
        m_Copy.CopyFrom(*animal, experiment.Fields());

    const int gap = FromDIP(8);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    m_pName = new wxTextCtrl(this, IDC_NAME);
    nameRow->Add(m_pName, 1, wxEXPAND);

    auto* notesBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_NOTES_BOX, " Notes "), wxVERTICAL);
    m_pNotes = new wxTextCtrl(notesBox->GetStaticBox(), IDC_NOTES, wxString(), wxDefaultPosition,
                              FromDIP(wxSize(260, 60)), wxTE_MULTILINE);
    notesBox->Add(m_pNotes, 1, wxEXPAND | wxALL, gap);

    auto* fieldsBox =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_FIELDS_BOX, " User defined fields "), wxVERTICAL);
    m_pGrid = new wxPropertyGridManager(fieldsBox->GetStaticBox(), IDC_GRID, wxDefaultPosition,
                                        FromDIP(wxSize(300, 150)),
                                        long(wxPG_SPLITTER_AUTO_CENTER) | long(wxBORDER_THEME));
    m_pGrid->AddPage();
    m_pGrid->ShowHeader(true);
    m_pGrid->SetColumnTitle(0, LangString(IDS_PROPERTY));
    m_pGrid->SetColumnTitle(1, LangString(IDS_VALUE));
    fieldsBox->Add(m_pGrid, 1, wxEXPAND | wxALL, gap);

    auto* sizeBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_SIZE_BOX, " Size "), wxVERTICAL);
    wxWindow* sizeParent = sizeBox->GetStaticBox();
    // The static box is the parent here, so it is also the window on which the slider's messages
    // are caught.
    m_pSizeControls = std::make_unique<CAnimalSizeControls>(sizeParent, sizeBox, gap);
    m_pSize = m_pSizeControls->m_pSize;
    m_pMin = m_pSizeControls->m_pMin;
    m_pMax = m_pSizeControls->m_pMax;

    auto* arenaBox =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_ARENA_BOX, " Default arena "), wxVERTICAL);
    wxWindow* arenaParent = arenaBox->GetStaticBox();
    auto* arenaGrid = new wxFlexGridSizer(2, gap, gap);
    arenaGrid->AddGrowableCol(1, 1);
    arenaGrid->Add(new wxStaticText(arenaParent, IDC_PROTOCOL_LABEL, "Protocol :"), 0,
                   wxALIGN_CENTER_VERTICAL);
    m_pProtocol = new CReadOnlyCB(arenaParent, IDC_PROTOCOL, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    arenaGrid->Add(m_pProtocol, 1, wxEXPAND);
    arenaGrid->Add(new wxStaticText(arenaParent, IDC_ARENA_LABEL, "Arena :"), 0, wxALIGN_CENTER_VERTICAL);
    m_pArena = new CReadOnlyCB(arenaParent, IDC_ARENA, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    arenaGrid->Add(m_pArena, 1, wxEXPAND);
    arenaBox->Add(arenaGrid, 0, wxEXPAND | wxALL, gap);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(nameRow, 0, wxEXPAND | wxBOTTOM, gap);
    left->Add(notesBox, 0, wxEXPAND | wxBOTTOM, gap);
    left->Add(fieldsBox, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(sizeBox, 0, wxEXPAND | wxBOTTOM, gap);
    right->Add(arenaBox, 0, wxEXPAND);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 2 * gap);
    columns->Add(right, 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(12);
    top->Add(columns, 1, wxEXPAND | wxALL, border);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

    // The size combo: the experiment's entry, then the classes of the size shown.
    AddComboItem(m_pSize, LangString(IDS_SIZE_AS_EXPERIMENT), kExperimentSize);
    const tAnimalSize experimentSize = experiment.GetDefaultAnimalSize();
    const tAnimalSize& shown = m_Copy.GetEffectiveSize(experimentSize);
    // selection is an index among the size classes alone. The experiment's entry stands before
    // them in the combo, hence the + 1 below: class entry 2 is combo item 3.
    int selection = 0;
    for (const tAnimalSizeComboItem& item : GetAnimalSizeComboItems(shown, false, selection))
        AddComboItem(m_pSize, item.m_Text, item.m_Class);
    m_pSize->SetSelection(m_Copy.m_bUseExpSize ? 0 : selection + 1);
    // Set even when the bounds are hidden, so that the slider has its zone and a switch to the
    // customised size starts from the size shown until then.
    m_pSizeControls->SetRange(shown.m_Min, shown.m_Max);

    for (const auto& protocol : experiment.Protocols())
        AddComboItem(m_pProtocol, protocol->m_Name, protocol->m_Id);
    SelectData(m_pProtocol, m_Copy.m_IdDefaultProtocol);
    // Only a new animal gets the first protocol by default. An existing one without a known
    // protocol keeps the combo unselected, and is then saved without a default arena.
    if (m_Copy.m_Id < 0 && m_pProtocol->GetSelection() == wxNOT_FOUND && m_pProtocol->GetCount() > 0)
        m_pProtocol->SetSelection(0);

    if (animal != nullptr)
    {
        m_pName->SetValue(m_Copy.m_Name);
        m_pNotes->SetValue(m_Copy.m_Notes);
    }

    m_pSizeControls->m_OnSizeChosen = [this] { OnSelChangeSize(); };
    m_pProtocol->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelChangeProtocol(); });
    m_pGrid->Bind(wxEVT_PG_CHANGED, &CDlgAnimal::OnPropertyChanged, this);

    FinishLayout(top);
    // Run once by hand for the first state: the size handler picks bounds or range text, and the
    // protocol handler fills the arena combo and the field grid, which nothing above has done.
    OnSelChangeSize();
    OnSelChangeProtocol();
    SetInitialFocus(m_pName);
}

// Items must be added through here, and both lists cleared together, or positions in the combo no
// longer match their data.
void CDlgAnimal::AddComboItem(CReadOnlyCB* combo, const wxString& text, int data)
{
    combo->Append(text);
    m_ComboData[combo].push_back(data);
}

int CDlgAnimal::GetSelectedData(const CReadOnlyCB* combo) const
{
    const int selection = combo->GetSelection();
    const auto it = m_ComboData.find(combo);
    if (selection == wxNOT_FOUND || it == m_ComboData.end() ||
        selection >= static_cast<int>(it->second.size()))
        return kNoSelection;
    return it->second[static_cast<std::size_t>(selection)];
}

// Selects the first item with that data, or none if it is missing. A combo that never got an item
// simply has an empty list here, so an experiment without protocols needs no special case.
void CDlgAnimal::SelectData(CReadOnlyCB* combo, int data)
{
    const std::vector<int>& items = m_ComboData[combo];
    const auto it = std::find(items.begin(), items.end(), data);
    combo->SetSelection(it == items.end() ? wxNOT_FOUND : static_cast<int>(it - items.begin()));
}

void CDlgAnimal::OnSelChangeSize()
{
    const int data = GetSelectedData(m_pSize);
    // The experiment's entry has no class of its own, so the range text shows that of the
    // experiment's default size. The bounds depend on the combo's data alone and stay hidden for
    // this entry.
    const int sizeClass = data == kExperimentSize ? m_Experiment.GetDefaultAnimalSize().m_Class : data;
    m_pSizeControls->ShowCustom(data == kCustomSize, sizeClass);
    Layout();
}

void CDlgAnimal::OnRangeChanged()
{
    m_pSizeControls->OnRangeChanged();
}

void CDlgAnimal::MoveRangeBound(bool isMin, int delta)
{
    m_pSizeControls->MoveRangeBound(isMin, delta);
}

void CDlgAnimal::OnSelChangeProtocol()
{
    m_pArena->Clear();
    m_ComboData[m_pArena].clear();
    const int idProtocol = GetSelectedData(m_pProtocol);
    const CProtocol* protocol = idProtocol == kNoSelection ? nullptr : m_Experiment.FindProtocol(idProtocol);
    if (protocol != nullptr)
    {
        const CLstZones& zones = protocol->m_Zones;
        // The data is the arena's id within its protocol: -1 for the main arena, otherwise the
        // index among the secondary ones. The second secondary arena is thus combo item 2 with
        // data 1.
        AddComboItem(m_pArena, zones.m_MainArenaName, -1);
        for (std::size_t k = 0; k < zones.m_SecondaryArenas.size(); ++k)
            AddComboItem(m_pArena, zones.m_SecondaryArenas[k].m_Name, static_cast<int>(k));
        // The stored arena means something only in its own protocol, so any other protocol starts
        // on the main arena. A stored index that no longer exists falls back to the first item
        // below.
        SelectData(m_pArena, idProtocol == m_Copy.m_IdDefaultProtocol ? m_Copy.m_IdDefaultArena : -1);
        if (m_pArena->GetSelection() == wxNOT_FOUND)
            m_pArena->SetSelection(0);
    }
    // Rebuilding loses no value already accepted by the grid, since OnPropertyChanged has put it
    // into m_Copy.
    FillFieldsGrid();
}

void CDlgAnimal::FillFieldsGrid()
{
    m_pGrid->GetPage(0)->Clear();
    const ZoneNameLookup names = MakeZoneNameLookup(m_Experiment);
    for (const auto& field : m_Experiment.Fields())
    {
        if (field->m_Category != kFieldOfAnimals)
            continue;
        const tFieldContent* value = m_Copy.FindFieldContent(field->m_Id);
        const wxString key = wxString::Format("field%d", field->m_Id);
        wxPGProperty* property = nullptr;
        switch (field->m_Type)
        {
        case kFieldText:
            property = new wxStringProperty(field->m_Name, key, value ? value->m_Text : wxString());
            break;
        case kFieldNumeric:
        {
            const wxString label = field->m_Unit.empty()
                                       ? field->m_Name
                                       : FormatLang(IDS_NAME_UNIT_FMT, field->m_Name, field->m_Unit);
            // A field without a value shows an empty cell, which keeps it apart from a stored 0.
            property = new CMyPropertyGridNumericProperty(
                label, key, value ? wxString::Format("%g", value->m_dValue) : wxString());
            break;
        }
        case kFieldChoice:
        case kFieldZoneChoice:
        {
            auto* choices = new CMyPropertyGridProperty(field->m_Name, key);
            for (const auto& choice : field->m_Choices)
                choices->AddOption(choice->GetText(false, names), choice->m_Id);
            property = choices;
            break;
        }
        default:
            // This continues the loop over the fields, so a type without an editor gets no row and
            // the null property is not used below.
            continue;
        }
        property->SetClientData(reinterpret_cast<void*>(static_cast<std::intptr_t>(field->m_Id)));
        // From here the grid owns the property, and the Clear() at the top of the next fill
        // deletes it.
        m_pGrid->Append(property);
        if (auto* choices = dynamic_cast<CMyPropertyGridProperty*>(property))
        {
            const tFieldContent* chosen = m_Copy.FindFieldContent(field->m_Id);
            // Without a value nothing shows, rather than the first option.
            choices->SetValueToUnspecified();
            // Options are matched by the choice's id, not by position, so reordered choices still
            // select correctly. An id that is no longer offered leaves the value unspecified.
            for (int i = 0; chosen != nullptr && i < choices->GetOptionCount(); ++i)
                if (choices->GetOptionData(i) == chosen->m_IdChoice)
                    choices->SetCurOption(i);
        }
    }
    m_pGrid->Refresh();
}

// Carries an accepted grid value into m_Copy by the type of its field. A property whose id matches
// no field of the experiment is ignored.
void CDlgAnimal::OnPropertyChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    const CField* field = property ? m_Experiment.FindField(FieldIdOf(property)) : nullptr;
    if (field == nullptr)
        return;
    if (field->m_Type == kFieldText)
        m_Copy.SetFieldText(field->m_Id, property->GetValueAsString());
    else if (field->m_Type == kFieldNumeric)
        m_Copy.SetFieldNumber(field->m_Id, ParseDecimal(property->GetValueAsString()));
    else if (auto* choices = dynamic_cast<CMyPropertyGridProperty*>(property))
    {
        const int option = choices->GetCurOption();
        // -1 records that no option is chosen.
        m_Copy.SetFieldChoice(field->m_Id, option < 0 ? -1 : choices->GetOptionData(option));
    }
}

// Returning false keeps the dialog open. All checks come before the first write, so refused input
// changes nothing in the experiment.
bool CDlgAnimal::TransferDataFromWindow()
{
    if (m_Experiment.IsReadOnly(true))
        return false;
    const wxString name = m_pName->GetValue();
    if (name.empty())
        return RefuseWithError(m_pName, LangString(IDS_MSG_ENTER_NAME_ANIMAL));
    for (const auto& other : m_Experiment.Animals())
    {
        // The animal's own record is left out by id, so saving under an unchanged name passes. The
        // comparison is case-sensitive: "Rat 1" and "rat 1" count as different here.
        if (other->m_Name == name && other->m_Id != m_Copy.m_Id)
            return RefuseWithError(m_pName, FormatLang(IDS_MSG_ANIMAL_NAMED_ALREADY_EXISTS, name));
    }
    // The stored text of the values cannot hold its own separators: such a value would be cut.
    for (const auto& value : m_Copy.m_Fields)
    {
        const CField* field = m_Experiment.FindField(value->m_IdField);
        if (field != nullptr && value->m_Type == kFieldText &&
            value->m_Text.find_first_of("|;") != wxString::npos)
            return RefuseWithError(m_pGrid->GetGrid(),
                                   FormatLang(IDS_MSG_FIELD_VALUE_SEPARATORS, field->m_Name));
    }

    // Gathered apart from m_Copy, which takes the result only after a successful write; a failed
    // attempt can be repeated from the same state.
    CAnimal edited;
    edited.CopyFrom(m_Copy, m_Experiment.Fields());
    edited.m_Name = name;
    edited.m_Notes = m_pNotes->GetValue();
    const int size = GetSelectedData(m_pSize);
    // The customised entry is tested before the general case of a class, so it cannot be taken for
    // one. With nothing selected, the size copied from m_Copy stays as it is.
    if (size == kCustomSize)
    {
        edited.m_bUseExpSize = false;
        // The numbers come from the edits, not from the slider, so typed bounds count.
        SetAnimalSizeRange(edited.m_Size, m_pMin->GetIntValue(), m_pMax->GetIntValue());
    }
    else if (size >= 0)
    {
        edited.m_bUseExpSize = false;
        SetAnimalSizeClass(edited.m_Size, size);
    }
    else if (size == kExperimentSize)
        edited.m_bUseExpSize = true;
    const int protocol = GetSelectedData(m_pProtocol);
    const int arena = GetSelectedData(m_pArena);
    // Protocol and arena are stored together or not at all. Arena -1 is therefore the main arena
    // beside a valid protocol, and no arena beside protocol -1.
    const bool hasArena = protocol != kNoSelection && arena != kNoSelection;
    edited.m_IdDefaultProtocol = hasArena ? protocol : -1;
    edited.m_IdDefaultArena = hasArena ? arena : -1;
    // Must follow the two assignments above, as it works with the default arena just chosen.
    PurgeFieldContents(edited.m_Fields, edited.m_IdDefaultProtocol, m_Experiment.Fields());

    // A write that fails keeps the dialog open with the user's edits.
    if (m_pAnimal != nullptr)
    {
        if (!m_Experiment.UpdateAnimal(edited))
            return false;
    }
    else
    {
        // The experiment takes ownership of the animal added, so it gets one of its own, and
        // edited remains usable for the new id.
        auto added = std::make_unique<CAnimal>();
        added->CopyFrom(edited, m_Experiment.Fields());
        const int id = m_Experiment.AddAnimal(std::move(added), true);
        if (id < 0)
            return false;
        edited.m_Id = id;
    }
    // Afterwards m_Copy matches what was written, including the id given to a new animal.
    m_Copy.CopyFrom(edited, m_Experiment.Fields());
    return true;
}
