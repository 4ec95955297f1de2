/*
 * Plans and creates many tests at once for one protocol, from ticked animals and ticked choices of
 * user fields. Choosing a protocol refills the field tree, the animal list and the shown name; a
 * changed tick leads to CountTests, which refreshes the count text and the OK button. On OK the
 * same count runs in collecting mode and fills the plan, which a worker carries out under a
 * progress window. The new summaries enter the experiment's map after that window has closed.
 * m_bInitialised is off while the code itself changes animal ticks, so their events cause no
 * recount meanwhile.
 */
#include "experiment/ui/DlgCreateTests.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "controls/ReadOnlyCB.h"
#include "controls/UPDialog.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestNameTemplate.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "reports/ui/ColVisible.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace
{

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

// The template with its tags as names: the animal, protocol and arena columns and the user
// fields; any other tag cannot be shown.
wxString DisplayNameTemplate(const CExperiment& experiment, const CProtocol& protocol)
{
    // A protocol without a template of its own is shown with the default one built for it.
    const wxString stored = protocol.m_NameTestAuto.empty()
                                ? experiment.BuildDefaultTestNameTemplate(protocol.m_Id, nullptr)
                                : protocol.m_NameTestAuto;
    wxString shown;
    std::size_t pos = 0;
    while (pos < stored.length())
    {
        const std::size_t vt = stored.find("[vt:", pos);
        const std::size_t vuf = stored.find("[vuf:", pos);
        // npos is the largest value, so the minimum is the nearer of the two tags, and npos only
        // when neither is left.
        const std::size_t start = std::min(vt, vuf);
        const std::size_t end = start == wxString::npos ? wxString::npos : stored.find(']', start);
        // No tag is left, or one lacks its closing bracket: the rest is copied as it stands and
        // the loop ends.
        if (end == wxString::npos)
        {
            shown << stored.Mid(pos);
            break;
        }
        shown << stored.Mid(pos, start - pos);
        // With "A [vuf:7] B" stored, start is 2 and end is 8: the tag is the 7 characters
        // "[vuf:7]", and the search goes on at 9.
        const wxString tag = stored.Mid(start, end - start + 1);
        wxString name;
        for (const int column : {kTagAnimal, kTagProtocol, kTagArena})
            if (tag == FormatVariableTag(column))
                name = GetTestColumnName(column, true, false, &experiment.Fields().All());
        // Fields are tried only while no column matched. A tag of another column, or of a field
        // the experiment does not have, leaves the name empty and shows as question marks.
        for (const auto& field : experiment.Fields())
            if (name.empty() && tag == FormatFieldTag(field->m_Id))
                name = field->m_Name;
        shown << (name.empty() ? wxString("[???????]") : FormatDisplayTag(name));
        pos = end + 1;
    }
    return shown;
}

} // namespace

CDlgCreateTests::CDlgCreateTests(wxWindow* parent, CExperiment& experiment)
    : CPositionDialog(parent, IDD, "Create tests", "DlgCreateTests"), m_Experiment(experiment)
{
    const int gap = FromDIP(8);
    m_pProtocols = new CReadOnlyCB(this, IDC_PROTOCOL, wxDefaultPosition, FromDIP(wxSize(240, -1)));
    m_pOnlyProtocol =
        new wxCheckBox(this, IDC_PROTOCOL_ANIMALS, "Show only the animals of the selected protocol");
    auto* protocol = new wxBoxSizer(wxHORIZONTAL);
    protocol->Add(new wxStaticText(this, IDC_PROTOCOL_LABEL, "Protocol :"), 0, wxALIGN_CENTER_VERTICAL);
    protocol->Add(m_pProtocols, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);

    auto* name = new wxStaticBoxSizer(new wxStaticBox(this, IDC_NAME_BOX, " Test name "), wxHORIZONTAL);
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(300, -1)),
                             wxTE_READONLY);
    m_pAuto = new wxCheckBox(this, IDC_AUTO, "Automatic");
    // The title always comes from the template: the box only says so.
    m_pAuto->Disable();
    name->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    name->Add(m_pAuto, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);

    const auto checkButtons = [this, gap](int checkId, int uncheckId)
    {
        auto* column = new wxBoxSizer(wxVERTICAL);
        auto* check = new wxBitmapButton(this, checkId, ResourceBitmap(468));
        check->SetToolTip(LangString(1112));
        auto* uncheck = new wxBitmapButton(this, uncheckId, ResourceBitmap(469));
        uncheck->SetToolTip(LangString(1113));
        column->Add(check, 0, wxBOTTOM, gap / 2);
        column->Add(uncheck);
        return column;
    };
    auto* animals = new wxStaticBoxSizer(new wxStaticBox(this, IDC_ANIMALS_BOX, " Animals "), wxHORIZONTAL);
    m_pAnimals = new wxListCtrl(this, IDC_ANIMALS, wxDefaultPosition, FromDIP(wxSize(200, 240)),
                                wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    m_pAnimals->EnableCheckBoxes(true);
    m_pAnimals->AppendColumn(LangString(199), wxLIST_FORMAT_LEFT, FromDIP(150));
    // The one column takes the list's whole width.
    m_pAnimals->Bind(wxEVT_SIZE,
                     [this](wxSizeEvent& event)
                     {
                         m_pAnimals->SetColumnWidth(0, std::max(FromDIP(150), m_pAnimals->GetClientSize().x));
                         event.Skip();
                     });
    animals->Add(m_pAnimals, 1, wxEXPAND | wxALL, gap);
    animals->Add(checkButtons(IDC_CHECK_ANIMALS, IDC_UNCHECK_ANIMALS), 0, wxTOP | wxRIGHT, gap);

    auto* fields = new wxStaticBoxSizer(new wxStaticBox(this, IDC_FIELDS_BOX, " User fields "), wxHORIZONTAL);
    m_pTree = new wxTreeListCtrl(this, IDC_FIELDS, wxDefaultPosition, FromDIP(wxSize(240, 240)),
                                 wxTL_SINGLE | wxTL_CHECKBOX | wxTL_NO_HEADER);
    m_pTree->AppendColumn(wxString(), FromDIP(220));
    fields->Add(m_pTree, 1, wxEXPAND | wxALL, gap);
    fields->Add(checkButtons(IDC_CHECK_FIELDS, IDC_UNCHECK_FIELDS), 0, wxTOP | wxRIGHT, gap);

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    lists->Add(animals, 1, wxEXPAND | wxRIGHT, gap);
    lists->Add(fields, 1, wxEXPAND);

    m_pCount = new wxStaticText(this, IDC_COUNT, "10 tests to create.");
    m_pSkip = new wxCheckBox(this, IDC_SKIP_EXISTING, "Do not create the tests that already exist.");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(protocol, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    sizer->Add(m_pOnlyProtocol, 0, wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    sizer->Add(name, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    sizer->Add(lists, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    sizer->Add(m_pCount, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    sizer->Add(m_pSkip, 0, wxLEFT | wxRIGHT | wxTOP, 2 * gap);
    sizer->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, 2 * gap);

    // Added in the experiment's order, because SelectedProtocol uses the selected position as an
    // index into Protocols().
    for (const auto& protocolRecord : m_Experiment.Protocols())
        m_pProtocols->Append(protocolRecord->m_Name);
    // Hidden with fewer than two protocols but still ticked; FillAnimals therefore also asks
    // whether the box is shown.
    m_pOnlyProtocol->Show(m_Experiment.Protocols().size() >= 2);
    m_pOnlyProtocol->SetValue(true);
    m_pAuto->SetValue(true);
    m_pSkip->SetValue(true);

    m_pProtocols->Bind(wxEVT_COMBOBOX,
                       [this](wxCommandEvent&) { SelectProtocol(m_pProtocols->GetSelection()); });
    m_pOnlyProtocol->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { FillAnimals(false); });
    m_pSkip->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { CountTests(false); });
    m_pTree->Bind(wxEVT_TREELIST_ITEM_CHECKED, &CDlgCreateTests::OnTreeChecked, this);
    m_pAnimals->Bind(wxEVT_LIST_ITEM_CHECKED, &CDlgCreateTests::OnAnimalChecked, this);
    m_pAnimals->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CDlgCreateTests::OnAnimalChecked, this);
    const std::pair<int, bool> buttons[] = {{IDC_CHECK_ANIMALS, true},
                                            {IDC_UNCHECK_ANIMALS, false},
                                            {IDC_CHECK_FIELDS, true},
                                            {IDC_UNCHECK_FIELDS, false}};
    for (const auto& [id, checks] : buttons)
    {
        // The handler runs long after this loop, so it needs copies of both values. The copy named
        // check is made because a C++17 lambda cannot capture a structured binding by its name.
        const bool animalsButton = id == IDC_CHECK_ANIMALS || id == IDC_UNCHECK_ANIMALS;
        Bind(
            wxEVT_BUTTON,
            [this, check = checks, animalsButton](wxCommandEvent&)
            {
                if (animalsButton)
                    CheckAllAnimals(check);
                else
                    CheckAllNodes(check);
            },
            id);
    }

    FinishLayout(sizer);
    SetInitialFocus(m_pProtocols);
    // Fills everything for the first protocol, or leaves tree and name empty when there is none
    // (-1). It must come after the controls and the button row are created, as CountTests reaches
    // for them.
    SelectProtocol(m_Experiment.Protocols().empty() ? -1 : 0);
    m_bInitialised = true;
    CountTests(false);
}

const CProtocol* CDlgCreateTests::SelectedProtocol() const
{
    const int index = m_pProtocols->GetSelection();
    if (index < 0 || index >= int(m_Experiment.Protocols().size()))
        return nullptr;
    return m_Experiment.Protocols()[std::size_t(index)];
}

wxString CDlgCreateTests::GetCountText() const
{
    return m_pCount->GetLabel();
}

wxString CDlgCreateTests::GetNameText() const
{
    return m_pName->GetValue();
}

void CDlgCreateTests::SelectProtocol(int index)
{
    // When the call comes from the combo box event the selection already stands; a caller in code
    // needs it set.
    if (index != m_pProtocols->GetSelection())
        m_pProtocols->SetSelection(index);
    // The old value is put back rather than true: during the constructor it is still false and has
    // to stay so.
    const bool initialised = m_bInitialised;
    m_bInitialised = false;
    FillTree();
    m_bInitialised = initialised;
    // With the filter on, another protocol brings other animals, so all of them get ticked; with
    // it off the list holds the same animals and the user's ticks are kept.
    FillAnimals(m_pOnlyProtocol->GetValue());
}

void CDlgCreateTests::FillTree()
{
    m_pTree->DeleteAllItems();
    // The nodes hold items of the tree just emptied, so they must go too, even when no protocol is
    // selected.
    m_Nodes.clear();
    const CProtocol* protocol = SelectedProtocol();
    if (!protocol)
        return;
    const ZoneNameLookup zoneNames = MakeZoneNameLookup(m_Experiment);
    const wxTreeListItem root = m_pTree->GetRootItem();
    for (const auto& field : m_Experiment.Fields())
    {
        // Leaves out animal fields, fields without a list of choices and fields bound to another
        // protocol. A negative m_IdProtocol means the field is bound to none: with protocol 4
        // selected, fields with -1 and 4 pass and one with 5 does not.
        if (field->m_Category == kFieldOfAnimals ||
            (field->m_Type != kFieldChoice && field->m_Type != kFieldZoneChoice) ||
            (field->m_IdProtocol >= 0 && field->m_IdProtocol != protocol->m_Id))
            continue;
        const wxTreeListItem node = m_pTree->AppendItem(root, field->m_Name);
        m_pTree->CheckItem(node, wxCHK_CHECKED);
        // A field is stored with choice -1 and is followed directly by its choices. CountTests
        // relies on this flat order to know which choices belong to which field.
        m_Nodes.push_back({node, field.get(), -1});
        for (const auto& choice : field->m_Choices)
        {
            // A zone choice shows its zone's present name.
            const wxString text =
                choice->m_IdProtocol >= 0 ? choice->GetText(false, zoneNames) : choice->m_Name;
            const wxTreeListItem child = m_pTree->AppendItem(node, text);
            m_pTree->CheckItem(child, wxCHK_CHECKED);
            m_Nodes.push_back({child, field.get(), choice->m_Id});
        }
        m_pTree->Expand(node);
    }
    if (!m_Nodes.empty())
        m_pTree->EnsureVisible(m_Nodes.front().m_Item);
}

void CDlgCreateTests::FillAnimals(bool resetChecks)
{
    // Remembered by animal id, since rows move when the list is filtered and sorted anew. This has
    // to be read before the rows are deleted below.
    std::vector<int> checked;
    if (!resetChecks)
        for (int row = 0; row < int(m_ListAnimals.size()); ++row)
            if (m_pAnimals->IsItemChecked(row))
                checked.push_back(m_ListAnimals[std::size_t(row)]->m_Id);
    const bool initialised = m_bInitialised;
    m_bInitialised = false;
    m_pAnimals->DeleteAllItems();
    m_ListAnimals.clear();
    const CProtocol* protocol = SelectedProtocol();
    // The box counts only where it shows: with one protocol the animals without one would hide.
    const bool onlyProtocol = protocol && m_pOnlyProtocol->IsShown() && m_pOnlyProtocol->GetValue();
    for (const auto& animal : m_Experiment.Animals())
        if (!onlyProtocol || animal->m_IdDefaultProtocol == protocol->m_Id)
            m_ListAnimals.push_back(animal.get());
    // A row of the control and the entry of m_ListAnimals at the same index must be the same
    // animal, so the sort comes before the rows are inserted. Case is ignored, and animals with
    // equal names keep the experiment's order.
    std::stable_sort(m_ListAnimals.begin(), m_ListAnimals.end(),
                     [](const CAnimal* a, const CAnimal* b) { return a->m_Name.CmpNoCase(b->m_Name) < 0; });
    for (int row = 0; row < int(m_ListAnimals.size()); ++row)
    {
        const CAnimal* animal = m_ListAnimals[std::size_t(row)];
        m_pAnimals->InsertItem(row, animal->m_Name);
        // If nothing was ticked, every row gets ticked. Otherwise only the remembered animals are:
        // with only animal 7 ticked, one that appears when the filter is switched off comes up
        // unticked.
        const bool check = resetChecks || checked.empty() ||
                           std::find(checked.begin(), checked.end(), animal->m_Id) != checked.end();
        m_pAnimals->CheckItem(row, check);
    }
    // Ticking rows raises list events, which were ignored while the flag was off; the one count
    // below covers all rows.
    m_bInitialised = initialised;
    CountTests(false);
    ShowNameTemplate();
}

void CDlgCreateTests::ShowNameTemplate()
{
    const CProtocol* protocol = SelectedProtocol();
    m_pName->ChangeValue(protocol ? DisplayNameTemplate(m_Experiment, *protocol) : wxString());
}

void CDlgCreateTests::CheckAllAnimals(bool check)
{
    // With the flag on, each row would trigger a count of its own through OnAnimalChecked.
    m_bInitialised = false;
    for (int row = 0; row < m_pAnimals->GetItemCount(); ++row)
        m_pAnimals->CheckItem(row, check);
    m_bInitialised = true;
    CountTests(false);
}

void CDlgCreateTests::CheckAllNodes(bool check)
{
    for (const tNode& node : m_Nodes)
        m_pTree->CheckItem(node.m_Item, check ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    CountTests(false);
}

const CDlgCreateTests::tNode* CDlgCreateTests::FindNode(wxTreeListItem item) const
{
    for (const tNode& node : m_Nodes)
        if (node.m_Item == item)
            return &node;
    return nullptr;
}

void CDlgCreateTests::ClickNode(wxTreeListItem item)
{
    m_pTree->CheckItem(item,
                       m_pTree->GetCheckedState(item) == wxCHK_CHECKED ? wxCHK_UNCHECKED : wxCHK_CHECKED);
    ApplyNodeRule(item);
}

void CDlgCreateTests::OnTreeChecked(wxTreeListEvent& event)
{
    ApplyNodeRule(event.GetItem());
}

void CDlgCreateTests::ApplyNodeRule(wxTreeListItem item)
{
    const tNode* node = FindNode(item);
    if (!node)
        return;
    m_bInitialised = false;
    m_pTree->Select(item);
    const bool checked = m_pTree->GetCheckedState(item) == wxCHK_CHECKED;
    if (node->m_IdChoice == -1)
    {
        // The field's new state goes to all its choices, so ticking a field again also brings back
        // choices that were unticked one by one.
        for (wxTreeListItem child = m_pTree->GetFirstChild(item); child.IsOk();
             child = m_pTree->GetNextSibling(child))
            m_pTree->CheckItem(child, checked ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    }
    else
    {
        // A choice works upwards: its field is ticked while at least one choice is. With two
        // ticked choices, unticking one leaves the field ticked, and unticking the other clears
        // it.
        const wxTreeListItem parent = m_pTree->GetItemParent(item);
        bool any = false;
        for (wxTreeListItem child = m_pTree->GetFirstChild(parent); child.IsOk();
             child = m_pTree->GetNextSibling(child))
            any = any || m_pTree->GetCheckedState(child) == wxCHK_CHECKED;
        m_pTree->CheckItem(parent, any ? wxCHK_CHECKED : wxCHK_UNCHECKED);
    }
    m_bInitialised = true;
    CountTests(false);
}

void CDlgCreateTests::OnAnimalChecked(wxListEvent&)
{
    if (m_bInitialised)
        CountTests(false);
}

// Works out the number of planned tests from the ticks and refreshes the text and the OK button.
// With collect set, the ticked animals and choices also go into m_Plan, whose other members are
// left alone; Store relies on that for the duplicates flag it sets before the call.
int CDlgCreateTests::CountTests(bool collect)
{
    if (collect)
    {
        m_Plan.m_Animals.clear();
        m_Plan.m_Fields.clear();
    }
    int animals = 0;
    for (int row = 0; row < int(m_ListAnimals.size()) && row < m_pAnimals->GetItemCount(); ++row)
        if (m_pAnimals->IsItemChecked(row))
        {
            ++animals;
            if (collect)
                m_Plan.m_Animals.push_back(m_ListAnimals[std::size_t(row)]);
        }
    std::vector<int> counts;
    for (std::size_t i = 0; i < m_Nodes.size(); ++i)
    {
        if (m_Nodes[i].m_IdChoice != -1)
            continue;
        tBulkField entry{m_Nodes[i].m_pField, {}};
        // Ends at the next field, marked by -1. With a field of three choices, two of them ticked,
        // followed by a field with none ticked, counts becomes {2, 0} and the plan receives only
        // the first field.
        for (std::size_t k = i + 1; k < m_Nodes.size() && m_Nodes[k].m_IdChoice != -1; ++k)
            if (m_pTree->GetCheckedState(m_Nodes[k].m_Item) == wxCHK_CHECKED)
                entry.m_Choices.push_back(m_Nodes[k].m_IdChoice);
        // The size has to be read before the entry is moved into the plan.
        counts.push_back(int(entry.m_Choices.size()));
        if (collect && !entry.m_Choices.empty())
            m_Plan.m_Fields.push_back(std::move(entry));
    }
    m_nPlanned = CountBulkTests(animals, counts);
    wxString text = m_nPlanned == 0   ? LangString(1116)
                    : m_nPlanned == 1 ? LangString(1115)
                                      : FormatLang(1114, m_nPlanned);
    // The number is computed from the ticks alone and takes no account of tests that already
    // exist; with the skip box ticked the text is wrapped in a second one.
    if (m_nPlanned > 0 && m_pSkip->GetValue())
        text = FormatLang(1158, text);
    m_pCount->SetLabel(text);
    if (wxWindow* ok = FindWindow(IDOK))
        ok->Enable(m_nPlanned > 0);
    return m_nPlanned;
}

// Called by wxDialog on OK; returning false keeps the dialog open, so after a refusal or a No in
// Store the user can still change the ticks.
bool CDlgCreateTests::TransferDataFromWindow()
{
    return Store();
}

bool CDlgCreateTests::Store()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_PRODUCT_NAME),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    const CProtocol* protocol = SelectedProtocol();
    if (!protocol)
        return false;
    m_Plan.m_bCreateDuplicates = !m_pSkip->GetValue();
    // Counted again instead of reading m_nPlanned, because only the collecting pass fills the
    // plan.
    if (CountTests(true) == 0)
    {
        m_Plan = tBulkPlan();
        return false;
    }
    m_Plan.m_pProtocol = protocol;
    // Needs the finished plan, protocol included, so it comes after the collecting. A result other
    // than None only asks: Yes goes on, anything else returns before a test is created.
    const eBulkArenas arenas = CheckBulkArenas(m_Experiment, m_Plan);
    if (arenas != eBulkArenas::None)
    {
        const bool same = arenas == eBulkArenas::SameIndex;
        if (platform::Ui().MessageBox(FormatLang(same ? 1382 : 1383, protocol->m_Name),
                                      LangString(IDS_CONFIRMATION),
                                      MB_YESNO | (same ? MB_ICONQUESTION : MB_ICONWARNING)) != IDYES)
            return false;
    }
    RunWorker();

    wxString report = LangString(1121) + "\n\n";
    const int created = m_Result.m_nCreated;
    report << (created == 0 ? LangString(1118) : created == 1 ? LangString(1119) : FormatLang(1120, created));
    if (m_Result.m_bNotWritten)
        report << "\n\n" << LangString(1364);
    platform::Ui().MessageBox(report, LangString(IDS_PRODUCT_NAME), MB_OK | MB_ICONINFORMATION);
    // The plan holds pointers to the experiment's animals, fields and protocol, so it is emptied
    // once it has been used.
    m_Plan = tBulkPlan();
    if (m_Experiment.m_Shell.m_PostMessage)
        m_Experiment.m_Shell.m_PostMessage(kMsgRefreshPanes, 0, 0);
    return true;
}

void CDlgCreateTests::RunWorker()
{
    m_Result = tBulkResult();
    CUPDialog progress(
        this,
        [this](tUPWorkerData* data)
        {
            data->SetText(LangString(1117));
            SQLite::Database db;
            if (!OpenExperimentDb(db, nullptr, false, false, false))
            {
                m_Result.m_bFailed = true;
                return true;
            }
            tBulkHooks hooks;
            // The creation needs no knowledge of the window: it asks about cancelling and reports
            // its percentage through these two functions.
            hooks.m_Cancelled = [data] { return data->IsCancelled(); };
            hooks.m_Progress = [data](int percent) { data->SetProgress(percent); };
            // The map is only read meanwhile: this thread waits under the progress window.
            RunBulkCreation(db, m_Experiment, m_Experiment.Tests(), m_Plan, hooks, m_Result);
            return true;
        },
        nullptr, LangString(1123), true, false);
    progress.DoModal();
    // The worker has ended, so the map may be changed now. The summaries are moved out, which
    // leaves only moved-from entries in m_Created; hence the clear.
    for (auto& [id, summary] : m_Result.m_Created)
        m_Experiment.Tests().Put(id, std::move(summary));
    m_Result.m_Created.clear();
}
