/*
 * Edits a working copy of a video's uses, m_Video, and keeps the choice boxes, information,
 * candidate grid and picture in step with it. SetVideo starts an editing and must come before the
 * other calls mean anything. Choices run downwards: the protocol fills the arenas and field
 * filters, the arena sets up the picture, and both end in RefreshInfo, which refills the grid.
 * Uses enter through a drop on the picture and leave through a link or the picture's remove call.
 * The experiment itself changes only in SaveVideoUses, while m_Original serves to detect changes.
 * The choices in Last() are shared by all instances and written by StoreLastChoices and
 * ResetLastChoices.
 */
#include "experiment/ui/ViewVideoUseTest.h"

#include "controls/MyPropertyGridProperty.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/TestNameTemplate.h"
#include "experiment/VideoUses.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "reports/ui/ReportGridCtrl.h"
#include "video/ui/MyPict.h"
#include "video/ui/TestUseDrop.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

// The information's links.
constexpr int kMsgInfoLink = WM_APP + 7;
// The remembered answer of the question to store the changed uses.
constexpr int kMsgBoxSaveUses = 25;

// What the page remembers between videos, for the life of the program.
struct tLastChoices
{
    int m_nProtocol = -1;
    // -2 stands for all arenas and -1 is an arena of its own, the one listed ahead of the
    // secondary arenas, so -1 must not be read as "none" here.
    int m_nArena = -2;
    bool m_bFilter = false;
    // ResetLastChoices leaves this one alone, as it does not depend on a protocol.
    bool m_bHideUsed = true;
    // "|%d;%d|" then "%d;%d|": field id and option data.
    wxString m_strFilters;
};
tLastChoices& Last()
{
    static tLastChoices last;
    return last;
}

// A protocol fits when it accepts other sizes or when its zones were drawn for exactly the video's
// width and height: zones of 640 x 480 do not fit a 1280 x 960 video, though the proportions
// agree.
bool FitsVideo(const CProtocol& protocol, const CVideoFile& video)
{
    return protocol.m_AllowDifferentSizes ||
           (protocol.m_Zones.GetWidth() == video.m_Width && protocol.m_Zones.GetHeight() == video.m_Height);
}

// Reads back the number that AsData stored with the selected item. The caller picks the fallback,
// since -1 and -2 are themselves valid data in the arena box.
int ComboData(const CReadOnlyCB* combo, int fallback)
{
    const int index = combo->GetSelection();
    if (index == wxNOT_FOUND)
        return fallback;
    return static_cast<int>(
        reinterpret_cast<std::intptr_t>(combo->GetClientData(static_cast<unsigned>(index))));
}

// Packs a number into the pointer-sized client data of a control; nothing is allocated, so there
// is nothing to free. Going through intptr_t keeps negative values such as -2 intact on the way
// back.
void* AsData(int value)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

} // namespace

CViewVideoUseTest::CViewVideoUseTest(wxWindow* parent, CExperiment& experiment, bool showButtons)
    : wxPanel(parent, IDD), m_Experiment(experiment)
{
    const int gap = FromDIP(6);
    m_pProtocols = new CReadOnlyCB(this, IDC_PROTOCOL, wxDefaultPosition, FromDIP(wxSize(200, -1)));
    m_pArenas = new CReadOnlyCB(this, IDC_ARENA, wxDefaultPosition, FromDIP(wxSize(200, -1)));
    m_pArenaLabel = new wxStaticText(this, IDC_ARENA_LABEL, "Arena :");
    auto* choices = new wxFlexGridSizer(2, wxSize(gap, gap));
    choices->AddGrowableCol(1);
    choices->Add(new wxStaticText(this, IDC_PROTOCOL_LABEL, "Protocol :"), 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(m_pProtocols, 1, wxEXPAND);
    choices->Add(m_pArenaLabel, 0, wxALIGN_CENTER_VERTICAL);
    choices->Add(m_pArenas, 1, wxEXPAND);

    m_pInfo = new CPPHtmlStatic(this, IDC_INFO, wxString(), wxDefaultPosition, FromDIP(wxSize(260, 60)));
    m_pInfo->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pInfo->SetMargins(4, 4);
    m_pInfo->SetLinkTarget(this, kMsgInfoLink);
    m_pInfo->CreateToolTip();

    auto* group = new wxStaticBoxSizer(new wxStaticBox(this, IDC_GROUP, " Available tests "), wxVERTICAL);
    m_pHideUsed = new wxCheckBox(this, IDC_HIDE_USED, "Hide the tests already recorded");
    m_pFilter = new wxCheckBox(this, IDC_FILTER, "Filter by the user fields");
    m_pFilters = new CMyPropertyGridCtrlNoScrollBar(
        this, IDC_FILTERS, wxDefaultPosition, FromDIP(wxSize(-1, 60)), wxPG_DEFAULT_STYLE | wxBORDER_SIMPLE);
    m_pGrid = new CReportGridCtrl(this, IDC_TESTS, experiment);
    m_pGrid->SetMinSize(FromDIP(wxSize(220, 160)));
    m_pGrid->SetTitleColumnOnly();
    m_pGrid->GetModel().SetGroupBy("Wks", -1);
    group->Add(m_pHideUsed, 0, wxALL, gap);
    group->Add(m_pFilter, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    group->Add(m_pFilters, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    group->Add(m_pGrid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pInfo, 0, wxEXPAND | wxALL, gap);
    sizer->Add(choices, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    sizer->Add(group, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    if (showButtons)
    {
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->AddStretchSpacer();
        buttons->Add(new wxButton(this, IDOK, LangString(IDS_BUTTON_OK)), 0, wxRIGHT, gap);
        buttons->Add(new wxButton(this, IDCANCEL, LangString(IDS_CANCEL)));
        sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
        // OK ends the editing only after a successful store; on failure the page stays with the
        // edited copy intact.
        Bind(
            wxEVT_BUTTON,
            [this](wxCommandEvent&)
            {
                if (SaveVideoUses() && m_EndEditing)
                    m_EndEditing();
            },
            IDOK);
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { SaveIfModified(true); }, IDCANCEL);
    }
    SetSizer(sizer);

    m_pHideUsed->SetValue(Last().m_bHideUsed);
    m_pFilter->SetValue(Last().m_bFilter);
    m_pProtocols->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnProtocolChanged(); });
    m_pArenas->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnArenaChanged(); });
    m_pHideUsed->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { FillTestsGrid(); });
    m_pFilter->Bind(wxEVT_CHECKBOX,
                    [this](wxCommandEvent&)
                    {
                        // The filter rows need both the tick and at least one field to show, the
                        // same condition as in FillFieldFilters.
                        m_pFilters->Show(m_pFilter->GetValue() && m_pFilters->GetRoot()->GetChildCount() > 0);
                        Layout();
                        FillTestsGrid();
                    });
    m_pFilters->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent&) { FillTestsGrid(); });
    m_pGrid->GetBody()->Bind(wxEVT_MOTION,
                             [this](wxMouseEvent& event)
                             {
                                 // Skipping leaves the grid its own handling of the mouse, such as
                                 // selecting rows. The m_bDragging test keeps further motion
                                 // events from starting a second drag inside the first.
                                 event.Skip();
                                 if (event.Dragging() && event.LeftIsDown() && !m_bDragging)
                                     StartDrag();
                             });
    Bind(platform::EVT_APP_MESSAGE, &CViewVideoUseTest::OnAppMessage, this);
    TranslateTexts();
}

CViewVideoUseTest::~CViewVideoUseTest() = default;

void CViewVideoUseTest::TranslateTexts()
{
    const std::pair<int, const char*> texts[] = {{IDC_PROTOCOL_LABEL, "Protocol :"},
                                                 {IDC_ARENA_LABEL, "Arena :"},
                                                 {IDC_GROUP, " Available tests "},
                                                 {IDC_HIDE_USED, "Hide the tests already recorded"},
                                                 {IDC_FILTER, "Filter by the user fields"}};
    for (const auto& [id, builtIn] : texts)
    {
        // A text absent from the language database falls back to the built-in one, so a label is
        // not left blank.
        wxString text;
        GetLangDialogString(AppCore().m_LangDb, text, IDD, id);
        if (wxWindow* window = FindWindow(id))
            window->SetLabel(text.empty() ? wxString(builtIn) : text);
    }
    m_pGrid->InsertHeaderColumns();
    m_pFilters->SetColumnCount(2);
    Layout();
}

// Video and choices

void CViewVideoUseTest::ResetLastChoices()
{
    // Forgets what belongs to one protocol: its arena and its field filters. The filter tick goes
    // too, but the "hide used" tick is kept.
    tLastChoices& last = Last();
    last.m_nProtocol = -1;
    last.m_nArena = -2;
    last.m_bFilter = false;
    last.m_strFilters.clear();
}

void CViewVideoUseTest::StoreLastChoices()
{
    tLastChoices& last = Last();
    last.m_nProtocol = SelectedProtocol();
    last.m_nArena = m_pArenas->GetSelection() == wxNOT_FOUND ? -1 : SelectedArena();
    last.m_bFilter = m_pFilter->GetValue();
    last.m_bHideUsed = m_pHideUsed->GetValue();
    last.m_strFilters.clear();
    for (wxPropertyGridIterator it = m_pFilters->GetIterator(); !it.AtEnd(); ++it)
    {
        auto* property = dynamic_cast<CMyPropertyGridProperty*>(*it);
        // Option data is -2 for any value, -1 for undefined, else the choice's id. Only -2 is left
        // out, since a field without an entry comes back as any value.
        const int data = property ? property->GetOptionData(property->GetCurOption()) : -2;
        if (data < -1)
            continue;
        const int idField = static_cast<int>(reinterpret_cast<std::intptr_t>(property->GetClientData()));
        // Neighbouring entries share their bar: field 7 with choice 3, then field 9 undefined,
        // give "|7;3|9;-1|". FillFieldFilters can so search for "|7;3|" without mistaking it for
        // field 17 or choice 31.
        last.m_strFilters << (last.m_strFilters.empty() ? "|" : "")
                          << wxString::Format("%d;%d|", idField, data);
    }
}

int CViewVideoUseTest::SelectedProtocol() const
{
    return ComboData(m_pProtocols, -1);
}

int CViewVideoUseTest::SelectedArena() const
{
    return ComboData(m_pArenas, -2);
}

void CViewVideoUseTest::SetVideo(const CVideoFile* video)
{
    m_pProtocols->Clear();
    const CVideoFile& source = video ? *video : m_Experiment.GetCurrentVideo();
    // Both copies are taken at once, so the editing starts unmodified and SaveIfModified asks
    // nothing until a use changes.
    m_Video = source;
    m_Original = source;
    tLastChoices& last = Last();
    if (last.m_nProtocol != -1)
    {
        const CProtocol* remembered = m_Experiment.FindProtocol(last.m_nProtocol);
        // A video that already has uses keeps the remembered protocol only if one of them belongs
        // to it; a video without uses accepts it as long as it exists and fits.
        const bool used =
            m_Video.m_Uses.empty() || std::any_of(m_Video.m_Uses.begin(), m_Video.m_Uses.end(),
                                                  [&last](const tSourceArenaTest& use)
                                                  { return use.m_IdProtocol == last.m_nProtocol; });
        if (!remembered || !FitsVideo(*remembered, m_Video) || !used)
            ResetLastChoices();
    }
    int selection = wxNOT_FOUND;
    for (const auto& protocol : m_Experiment.Protocols())
    {
        if (!FitsVideo(*protocol, m_Video))
            continue;
        const int item = m_pProtocols->Append(protocol->m_Name, AsData(protocol->m_Id));
        if (protocol->m_Id == last.m_nProtocol)
            selection = item;
    }
    // Without a usable remembered protocol the first fitting one is taken. The box stays without
    // selection only when no protocol fits, and SelectedProtocol then gives -1.
    if (selection == wxNOT_FOUND && m_pProtocols->GetCount() > 0)
        selection = 0;
    m_pProtocols->SetSelection(selection);
    if (selection == wxNOT_FOUND || SelectedProtocol() != last.m_nProtocol)
    {
        ResetLastChoices();
        m_pArenas->Clear();
    }
    m_pHideUsed->SetValue(last.m_bHideUsed);
    m_pFilter->SetValue(last.m_bFilter);
    // Runs last because it fills the arenas, filters, information and grid from the protocol and
    // the two ticks set above.
    OnProtocolChanged();
}

void CViewVideoUseTest::SelectProtocol(int index)
{
    // Sets the box and then runs the same steps as a choice made by the user.
    m_pProtocols->SetSelection(index);
    OnProtocolChanged();
}

void CViewVideoUseTest::SelectArena(int index)
{
    m_pArenas->SetSelection(index);
    OnArenaChanged();
}

void CViewVideoUseTest::OnProtocolChanged()
{
    // The remembered arena and filters count only for the remembered protocol. Choosing another
    // one forgets them, and coming back to the first does not restore them.
    if (SelectedProtocol() != Last().m_nProtocol)
        ResetLastChoices();
    FillArenaCombo();
    FillFieldFilters();
    // FillArenaCombo already led to a refresh, but the grid was then filled with the previous
    // protocol's filter rows. This second one applies the new rows.
    RefreshInfo();
}

void CViewVideoUseTest::FillArenaCombo()
{
    const bool shown = m_pArenas->IsShown();
    m_pArenas->Clear();
    if (const CProtocol* protocol = m_Experiment.FindProtocol(SelectedProtocol()))
    {
        const CLstZones& zones = protocol->m_Zones;
        int selection = wxNOT_FOUND;
        // Starts at -1 to include the arena ahead of the secondary ones. With two secondary arenas
        // the items carry -1, 0 and 1, followed by -2 for all arenas.
        for (int arena = -1; arena < static_cast<int>(zones.m_SecondaryArenas.size()); ++arena)
        {
            const int item = m_pArenas->Append(zones.GetArenaName(arena), AsData(arena));
            if (arena == Last().m_nArena)
                selection = item;
        }
        // With a single arena "all" would mean the same, so it is not offered; a remembered -2
        // then finds no item and the first one is selected below.
        if (m_pArenas->GetCount() > 1)
        {
            const int item = m_pArenas->Append(LangString(IDS_ALL_ARENAS), AsData(-2));
            if (Last().m_nArena == -2)
                selection = item;
        }
        if (selection == wxNOT_FOUND && m_pArenas->GetCount() > 0)
            selection = 0;
        m_pArenas->SetSelection(selection);
    }
    const bool show = m_pArenas->GetCount() > 0;
    m_pArenas->Show(show);
    m_pArenaLabel->Show(show);
    if (show != shown)
        Layout();
    // Called even when the box is empty, so that the picture and the information drop the arenas
    // of the former protocol.
    OnArenaChanged();
}

void CViewVideoUseTest::OnArenaChanged()
{
    if (m_pPict)
    {
        m_pPict->m_arenas.RemoveAll();
        const int protocol = SelectedProtocol();
        m_pPict->m_nUseProtocol = protocol;
        m_pPict->m_nUseArena = m_pArenas->GetSelection() == wxNOT_FOUND ? -2 : SelectedArena();
        // The picture gets its arenas afresh: those of the chosen protocol alone, or of every
        // fitting protocol when none is chosen.
        for (const auto& candidate : m_Experiment.Protocols())
            if (FitsVideo(*candidate, m_Video) && (protocol == -1 || candidate->m_Id == protocol))
                m_pPict->m_arenas.AddArenaOfTest(candidate->m_Id, candidate->m_Zones);
        m_pPict->Refresh(true);
    }
    RefreshInfo();
}

void CViewVideoUseTest::FillFieldFilters()
{
    m_pFilters->Clear();
    const int idProtocol = SelectedProtocol();
    if (idProtocol != -1)
    {
        const ZoneNameLookup zones = MakeZoneNameLookup(m_Experiment);
        const wxString& remembered = Last().m_strFilters;
        for (const auto& field : m_Experiment.Fields())
        {
            // Takes only list fields of tests, either common to all protocols (-1) or belonging to
            // the chosen one.
            if (field->m_Category != kFieldOfTests ||
                (field->m_IdProtocol != -1 && field->m_IdProtocol != idProtocol) ||
                (field->m_Type != kFieldChoice && field->m_Type != kFieldZoneChoice))
                continue;
            auto* property = new CMyPropertyGridProperty(field->m_Name, wxString::Format("f%d", field->m_Id));
            // Any value is the default, replaced by pick below when the remembered text holds this
            // field with another option.
            int chosen = property->AddOption(LangString(IDS_ANY_VALUE), -2);
            const auto pick = [&](int option, int data)
            {
                if (remembered.Contains(wxString::Format("|%d;%d|", field->m_Id, data)))
                    chosen = option;
            };
            pick(property->AddOption(GetUndefinedPlaceholder(), -1), -1);
            for (const auto& choice : field->m_Choices)
            {
                wxString text = choice->m_Name;
                if (choice->m_IdProtocol >= 0)
                {
                    const std::optional<wxString> zone = zones(choice->m_IdProtocol, choice->m_IdZone);
                    // A choice that refers to a zone which can no longer be found is left out
                    // rather than shown without a name.
                    if (!zone)
                        continue;
                    text = *zone;
                }
                pick(property->AddOption(text, choice->m_Id), choice->m_Id);
            }
            // The field's id travels with the row; FillTestsGrid and StoreLastChoices read it back
            // from there.
            property->SetClientData(AsData(field->m_Id));
            m_pFilters->Append(property);
            property->SetCurOption(chosen);
        }
    }
    const bool any = m_pFilters->GetRoot()->GetChildCount() > 0;
    m_pFilter->Show(any);
    m_pFilters->Show(any && m_pFilter->GetValue());
    if (any)
        m_pFilters->SetMinSize(wxSize(-1, m_pFilters->GetRowsHeight() + 4));
    Layout();
}

// Candidates

std::vector<int> CViewVideoUseTest::GetCandidateIds() const
{
    std::vector<int> ids;
    for (long item = 0; item < m_pGrid->GetItemCount(); ++item)
    {
        const CReportGridModel& model = m_pGrid->GetModel();
        // Rows for which the model gives no test are skipped, so the result can be shorter than
        // the item count.
        if (const CInfosTest* test = model.GetRowTest(model.GetRowItem(int(item))))
            ids.push_back(test->m_Id);
    }
    return ids;
}

void CViewVideoUseTest::FillTestsGrid()
{
    // Frozen until the end so that emptying and refilling the rows does not flicker. The function
    // has no early return, which keeps Freeze and Thaw paired.
    m_pGrid->Freeze();
    m_pGrid->DeleteAllRows();
    m_Freed.clear();
    const int idProtocol = SelectedProtocol();
    if (idProtocol != -1)
    {
        std::vector<tFieldChoice> filters;
        if (m_pFilter->GetValue())
            for (wxPropertyGridIterator it = m_pFilters->GetIterator(); !it.AtEnd(); ++it)
            {
                auto* property = dynamic_cast<CMyPropertyGridProperty*>(*it);
                const int data = property ? property->GetOptionData(property->GetCurOption()) : -2;
                // Undefined (-1) is a real condition and is passed on; any value (-2) adds none.
                if (data >= -1)
                    filters.push_back(
                        {static_cast<int>(reinterpret_cast<std::intptr_t>(property->GetClientData())), data});
            }
        const int arena = m_pArenas->GetSelection() == wxNOT_FOUND ? -2 : SelectedArena();
        wxString include =
            m_Experiment.GetTestIdsOfVideo(idProtocol, arena, filters, m_pHideUsed->GetValue());
        // Brings the empty result to the comma form that the lines below extend: freed tests 12
        // and 15 turn "," into ",12,15,". Commas on both sides keep 12 from matching inside 112.
        if (include == "()")
            include = ",";
        // A test the stored video loses may be chosen again.
        m_Freed = ::GetFreedTests(m_Experiment, m_Video);
        // The check avoids listing a freed test twice when the query already returned it.
        for (const int id : m_Freed)
            if (!include.Contains(wxString::Format(",%d,", id)))
                include << id << ",";
        // Tests already used in the edited copy are kept out of the grid, even though the
        // experiment does not know of them until the copy is stored.
        wxString exclude;
        for (const tSourceArenaTest& use : m_Video.m_Uses)
            exclude << (exclude.empty() ? "," : "") << use.m_IdTest << ",";
        // An empty list would mean every test.
        m_pGrid->BuildGroupTree(kAllProtocols, include == "," ? wxString(",-999,") : include, exclude);
    }
    m_pGrid->Thaw();
    m_pGrid->Refresh();
}

bool CViewVideoUseTest::GetDragOfRow(long item, tTestUseDrag& drag) const
{
    const CReportGridModel& model = m_pGrid->GetModel();
    const CInfosTest* row = item >= 0 ? model.GetRowTest(model.GetRowItem(int(item))) : nullptr;
    // The row's test is looked up again by id, so a row whose test has left the experiment cannot
    // be dragged. An analysed test is refused as well.
    const CInfosTest* test = row ? m_Experiment.FindTest(row->m_Id) : nullptr;
    if (!test || test->IsAnalysed())
        return false;
    drag = {test->m_Id, test->m_IdProtocol, test->m_IdArena};
    return true;
}

void CViewVideoUseTest::StartDrag()
{
    const std::vector<long> selected = m_pGrid->GetSelectedItems();
    tTestUseDrag drag;
    // Exactly one row has to be selected, since the drag data holds a single test.
    if (selected.size() != 1 || !GetDragOfRow(selected.front(), drag))
        return;
    CTestUseDataObject data(drag);
    wxDropSource source(data, m_pGrid->GetBody());
    // DoDragDrop returns only when the drag is over, so the flag and the two ids have to be set
    // before it: OnPictTestDragOver reads them while the mouse moves.
    m_bDragging = true;
    m_nDragProtocol = drag.m_nIdProtocol;
    m_nDragArena = drag.m_nIdArena;
    source.DoDragDrop(wxDrag_CopyOnly);
    m_bDragging = false;
}

// Information and uses

void CViewVideoUseTest::RefreshInfo()
{
    const int arena = m_pArenas->GetSelection() == wxNOT_FOUND ? -2 : SelectedArena();
    const wxString html =
        m_Video.BuildInfosHtml(740, SelectedProtocol(), arena, MakeVideoTestLookup(m_Experiment));
    const int width = std::max(m_pInfo->GetSize().x, FromDIP(200));
    if (m_ResizeHost)
    {
        // The hosting dialog widens its column for a long line, up to half as wide again.
        const int wanted = m_pInfo->MeasureText(html, 10000).x + FromDIP(12);
        m_ResizeHost(wanted);
    }
    m_pInfo->SetMinSize(wxSize(-1, m_pInfo->MeasureText(html, width).y + FromDIP(8)));
    m_pInfo->SetLabel(html);
    Layout();
    // The grid depends on m_Video's uses as well as on the choices, so refilling it here makes a
    // change of uses show up among the candidates too.
    FillTestsGrid();
}

void CViewVideoUseTest::RemoveVideoUse(int index)
{
    if (m_Experiment.IsReadOnly(true))
        return;
    if (index < 0 || index >= static_cast<int>(m_Video.m_Uses.size()))
        return;
    // A use whose test no longer exists has no lock to respect and may be removed. Otherwise a
    // non-zero refusal is the id of the text that tells the user why the test must stay.
    if (const CInfosTest* test = m_Experiment.FindTest(m_Video.m_Uses[std::size_t(index)].m_IdTest))
        if (const int refusal = GetUseRemovalRefusal(GetUseLock(m_Experiment, *test)))
        {
            platform::Ui().MessageBox(LangString(refusal), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            return;
        }
    // Later uses move down by one: after use 1 leaves, the former use 2 is use 1 and its link
    // changes from 502 to 501. The information must therefore be rebuilt right away.
    m_Video.m_Uses.erase(m_Video.m_Uses.begin() + index);
    RefreshInfo();
    if (m_pPict)
        m_pPict->Refresh(true);
}

void CViewVideoUseTest::OnHtmlLink(int code)
{
    // Code 503 removes use 3; codes below 500 do nothing. RemoveVideoUse checks the upper bound.
    if (code >= kLinkFirstUse)
        RemoveVideoUse(code - kLinkFirstUse);
}

void CViewVideoUseTest::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    if (message.message == kMsgInfoLink)
        OnHtmlLink(static_cast<int>(message.wParam));
    else
        event.Skip();
}

bool CViewVideoUseTest::SaveVideoUses()
{
    if (m_Experiment.IsReadOnly(true))
        return false;
    // A null result means that the video was not stored, and callers then keep the editing open.
    return m_Experiment.UpdateVideo(m_Video, true, true, false) != nullptr;
}

bool CViewVideoUseTest::SaveIfModified(bool remember)
{
    // An unchanged copy skips the question but still ends the editing through m_EndEditing.
    if (!(m_Video == m_Original))
    {
        platform::UiServices& ui = platform::Ui();
        const unsigned style = MB_YESNOCANCEL | MB_ICONQUESTION;
        const int answer = remember ? ui.ShowMsgBox(kMsgBoxSaveUses, 2, LangString(IDS_MSG_SAVE_VIDEO_USES),
                                                    LangString(IDS_CONFIRMATION), style)
                                    : ui.MessageBox(LangString(IDS_MSG_SAVE_VIDEO_USES),
                                                    LangString(IDS_CONFIRMATION), style);
        if (answer == IDCANCEL)
            return false;
        // No falls through without storing and leaves m_Video as edited; the next SetVideo
        // replaces it. Yes with a failed store counts as staying, so the changes are not lost.
        if (answer == IDYES && !SaveVideoUses())
            return false;
    }
    if (m_EndEditing)
        m_EndEditing();
    return true;
}

// The picture's drag and drop

bool CViewVideoUseTest::OnPictTestDragOver(CMyPict& picture, cv::Point point)
{
    // Only a drag started from this page's grid has a known protocol and arena, so during others
    // the picture is told that nothing can be dropped.
    if (!m_bDragging)
        return false;
    return picture.m_arenas.HitTestArena(m_nDragProtocol, m_nDragArena, {point.x, point.y});
}

void CViewVideoUseTest::OnPictTestDragLeave(CMyPict& picture)
{
    picture.m_arenas.ResetHit();
}

bool CViewVideoUseTest::OnPictTestDrop(CMyPict& picture, cv::Point point, int idTest, int idProtocol,
                                       int idArena)
{
    // The hit test is repeated with the ids delivered by the drop, not those kept for the moving
    // drag. The highlight is cleared before a message box can open over the picture.
    const bool hit = picture.m_arenas.HitTestArena(idProtocol, idArena, {point.x, point.y});
    picture.m_arenas.ResetHit();
    if (!hit || m_Experiment.IsReadOnly(true))
        return false;
    const tVideoUseDrop drop = DecideVideoUseDrop(m_Experiment, m_Video, idTest, idProtocol, idArena);
    platform::UiServices& ui = platform::Ui();
    // Refused stops, with a message only if there is a text; Ask goes on only after a Yes; other
    // kinds are applied without a question.
    if (drop.m_eKind == tVideoUseDrop::Refused)
    {
        if (!drop.m_strText.empty())
            ui.MessageBox(drop.m_strText, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return false;
    }
    if (drop.m_eKind == tVideoUseDrop::Ask &&
        ui.MessageBox(drop.m_strText, LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Changes the working copy only. RefreshInfo then lists the new use and takes its test out of
    // the candidates.
    ApplyVideoUseDrop(m_Video, drop, idTest, idProtocol, idArena);
    RefreshInfo();
    return true;
}

void CViewVideoUseTest::OnPictRemoveTest(CMyPict&, int idTest)
{
    // Turns the test's id into the index that RemoveVideoUse expects, so the same read-only and
    // lock checks apply. It returns at once because the removal has shifted the list being walked;
    // an unknown id does nothing.
    for (std::size_t i = 0; i < m_Video.m_Uses.size(); ++i)
        if (m_Video.m_Uses[i].m_IdTest == idTest)
        {
            RemoveVideoUse(static_cast<int>(i));
            return;
        }
}
