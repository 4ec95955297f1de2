/*
 * Edits one test of the experiment, new or existing. The dialog works on m_Test and keeps m_Ref as
 * the state it started from, so that later steps can tell what has changed. The constructor builds
 * empty controls, the record is then loaded or preset, and the first showing fills the controls
 * from it. A choice of animal leads on to the protocol, then to the arena, and each step may
 * change the detection settings, the arena adjustment, the video, the field grid and the automatic
 * title. On OK the controls are read back, the record is saved, and only then are the videos, the
 * current test and the panes brought up to date.
 */
#include "experiment/ui/DlgTest.h"

#include "controls/MyPropertyGridProperty.h"

#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/Helpers.h"
#include "core/HtmlEscape.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRows.h"
#include "experiment/VideoFile.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"
#include <wx/propgrid/manager.h>

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

// Sent as the first argument of kMsgRefreshPanes when a test is stored, to tell which list has
// changed; the receiver must use the same numbers.
constexpr int kRefreshTests = 4;
constexpr int kRefreshAnimals = 8;
constexpr int kRefreshVideos = 16;

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

// The folder's components as the file system compares them, "." and ".." resolved.
wxArrayString PathComponents(const wxString& path, bool isFolder)
{
    // DirName takes the last component as a folder even without a closing separator: "/data/exp"
    // gives "data" and "exp", not a file called "exp".
    wxFileName name = isFolder ? wxFileName::DirName(path) : wxFileName(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    wxArrayString parts = name.GetDirs();
    // The file's own name is added as the last component, so a file directly in a folder has one
    // component more than the folder.
    if (!isFolder)
        parts.Add(name.GetFullName());
    return parts;
}

// The file lies inside the folder, compared component by component: "/data/exp2/a.avi" is not in
// "/data/exp".
bool IsInsideFolder(const wxString& file, const wxString& folder)
{
    // With no folder to compare with, the file counts as outside.
    if (folder.empty())
        return false;
    const wxArrayString inside = PathComponents(file, false);
    const wxArrayString parts = PathComponents(folder, true);
    // A file inside must have more components than the folder. This also keeps the index below
    // within both lists: "/data/exp/a.avi" has 3 against 2, and the first 2 are compared.
    if (inside.size() <= parts.size())
        return false;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (inside[i] != parts[i])
            return false;
    return true;
}

} // namespace

// Leaves an empty record and empty controls. The controls are filled at the first showing, so the
// record must be loaded or preset before that.
CDlgTest::CDlgTest(wxWindow* parent, CExperiment& experiment, const tVideoHooks& hooks)
    : CPositionDialog(parent, IDD, "Test", "DlgTest"), m_Experiment(experiment), m_Hooks(hooks)
{
    m_Test.Reset();
    m_Ref.Reset();
    BuildControls();
}

CDlgTest::CDlgTest(wxWindow* parent, CExperiment& experiment, int idTest, const tVideoHooks& hooks)
    : CDlgTest(parent, experiment, hooks)
{
    LoadTestRecord(idTest);
}

CDlgTest::~CDlgTest() = default;

// Must run before the dialog is shown, since Initialise copies the record into the controls only
// once. A negative id means a new, empty test.
void CDlgTest::LoadTestRecord(int idTest)
{
    if (idTest < 0)
    {
        m_Test.Reset();
        m_Ref.Reset();
        return;
    }
    // LoadTest is given no separate id: the record itself says which test to read.
    m_Test.m_Id = idTest;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, true, false, false))
        return;
    LoadTest(db, m_Experiment, m_Test, false);
    // The reference is copied after loading, so that comparisons at saving see only what was
    // changed in the dialog.
    m_Ref.CopyFrom(m_Test);
}

// Begins a new test as a copy of another. The id is set to -1 before the reference is copied, so
// both records count as new and the source test is not overwritten.
void CDlgTest::StartFrom(const CTestRecord& source)
{
    m_Test.CopyFrom(source);
    m_Test.m_Id = -1;
    m_Ref.CopyFrom(m_Test);
}

// Applies to a new test only; an existing one keeps its animal until the user picks another.
void CDlgTest::PresetAnimal(int idAnimal)
{
    if (idAnimal >= 0 && m_Test.m_Id < 0)
        m_Test.m_IdAnimal = idAnimal;
}

// Controls

void CDlgTest::BuildControls()
{
    // Creates and lays out the controls without reading m_Test, since the record may not be loaded
    // yet. The handlers bound at the end pass the control's present value to the same methods that
    // code can call directly.
    const int gap = FromDIP(6);
    const auto label = [this](int id, const char* text) { return new wxStaticText(this, id, text); };
    const auto readOnly = [this](int id, int width)
    {
        return new wxTextCtrl(this, id, wxString(), wxDefaultPosition, FromDIP(wxSize(width, -1)),
                              wxTE_READONLY);
    };

    // Generalities.
    auto* generalities =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_GENERALITIES, " Generalities "), wxVERTICAL);
    auto* top = new wxFlexGridSizer(2, wxSize(gap, gap));
    top->AddGrowableCol(1);
    m_pId = readOnly(IDC_ID, 80);
    top->Add(label(IDC_ID_LABEL, "Id :"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(m_pId, 0);
    m_pTitle = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pAuto = new wxCheckBox(this, IDC_AUTO_NAME, "Automatique");
    m_pConfigure = new wxBitmapButton(this, IDC_CONFIGURE_NAME, ResourceBitmap(573));
    m_pConfigure->SetToolTip(LangString(1305));
    auto* name = new wxBoxSizer(wxHORIZONTAL);
    name->Add(m_pTitle, 1, wxALIGN_CENTER_VERTICAL);
    name->Add(m_pAuto, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    name->Add(m_pConfigure, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap / 2);
    top->Add(label(IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(name, 1, wxEXPAND);
    m_pAnimals = new CReadOnlyCB(this, IDC_ANIMAL, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    top->Add(label(IDC_ANIMAL_LABEL, "Animal :"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(m_pAnimals, 1, wxEXPAND);
    m_pStatus = readOnly(IDC_STATUS, 140);
    m_pExclude = new wxCheckBox(this, IDC_EXCLUDE, "Exclude");
    auto* status = new wxBoxSizer(wxHORIZONTAL);
    status->Add(m_pStatus, 0, wxALIGN_CENTER_VERTICAL);
    status->Add(m_pExclude, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2 * gap);
    top->Add(label(IDC_STATUS_LABEL, "Status :"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(status, 1, wxEXPAND);
    generalities->Add(top, 1, wxEXPAND | wxALL, gap);

    // Settings.
    auto* settings = new wxStaticBoxSizer(new wxStaticBox(this, IDC_SETTINGS, " Settings "), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(gap, gap));
    grid->AddGrowableCol(1);
    m_pProtocols = new CReadOnlyCB(this, IDC_PROTOCOL, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    grid->Add(label(IDC_PROTOCOL_LABEL, "Protocol :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pProtocols, 1, wxEXPAND);
    m_pArenas = new CReadOnlyCB(this, IDC_ARENA, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    grid->Add(label(IDC_ARENA_LABEL, "Arena :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pArenas, 1, wxEXPAND);
    m_pVideo = new CPPHtmlStatic(this, IDC_VIDEO, wxString(), wxDefaultPosition, FromDIP(wxSize(260, 70)));
    m_pVideo->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pVideo->SetMargins(5, 5);
    m_pVideo->SetRoundCorners(6, 6);
    m_pVideo->SetFrame(wxSystemSettings::GetColour(wxSYS_COLOUR_ACTIVEBORDER));
    m_pSelectVideo = new wxBitmapButton(this, IDC_SELECT_VIDEO, ResourceBitmap(546));
    m_pVideoFile = new wxBitmapButton(this, IDC_VIDEO_FILE, ResourceBitmap(389));
    m_pRemoveVideo = new wxBitmapButton(this, IDC_REMOVE_VIDEO, ResourceBitmap(329));
    auto* videoButtons = new wxBoxSizer(wxVERTICAL);
    videoButtons->Add(m_pSelectVideo, 0, wxBOTTOM, gap / 2);
    videoButtons->Add(m_pVideoFile, 0, wxBOTTOM, gap / 2);
    videoButtons->Add(m_pRemoveVideo);
    auto* video = new wxBoxSizer(wxHORIZONTAL);
    video->Add(m_pVideo, 1, wxEXPAND);
    video->Add(videoButtons, 0, wxLEFT, gap);
    grid->Add(label(IDC_SOURCE_LABEL, "Source :"), 0, wxALIGN_TOP | wxTOP, gap);
    grid->Add(video, 1, wxEXPAND);
    m_pAcquisition = readOnly(IDC_ACQUISITION, 200);
    grid->Add(label(IDC_ACQUISITION_LABEL, "Acquisition date :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pAcquisition, 1, wxEXPAND);
    m_pScheduled = new wxCheckBox(this, IDC_SCHEDULED, "Scheduled acquisition date :");
    m_pDate = new wxDatePickerCtrl(this, IDC_SCHEDULED_DATE);
    m_pTime = new wxTimePickerCtrl(this, wxID_ANY);
    // Shares the row with the date and time pickers; ShowSchedule shows either this text or the
    // pickers.
    m_pUndefined = readOnly(IDC_UNDEFINED_DATE, 200);
    auto* schedule = new wxBoxSizer(wxHORIZONTAL);
    schedule->Add(m_pDate, 0, wxALIGN_CENTER_VERTICAL);
    schedule->Add(m_pTime, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap / 2);
    schedule->Add(m_pUndefined, 1, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pScheduled, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(schedule, 1, wxEXPAND);
    m_pAnalysis = readOnly(IDC_ANALYSIS, 200);
    grid->Add(label(IDC_ANALYSIS_LABEL, "Analysis date :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_pAnalysis, 1, wxEXPAND);
    settings->Add(grid, 1, wxEXPAND | wxALL, gap);

    // User fields and notes.
    auto* fields =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_FIELDS, " User defined fields "), wxVERTICAL);
    m_pManager = new wxPropertyGridManager(this, IDC_GRID, wxDefaultPosition, FromDIP(wxSize(300, 180)),
                                           wxPG_DEFAULT_STYLE | wxPG_BOLD_MODIFIED);
    // The page has to exist before FillFieldGrid asks for page 0. The header shown next gets its
    // column titles in Initialise.
    m_pManager->AddPage();
    m_pManager->ShowHeader();
    m_pGrid = m_pManager->GetGrid();
    fields->Add(m_pManager, 1, wxEXPAND | wxALL, gap);
    auto* notes = new wxStaticBoxSizer(new wxStaticBox(this, IDC_NOTES_BOX, " Notes "), wxVERTICAL);
    m_pNotes = new wxTextCtrl(this, IDC_NOTES, wxString(), wxDefaultPosition, FromDIP(wxSize(300, 110)),
                              wxTE_MULTILINE);
    notes->Add(m_pNotes, 1, wxEXPAND | wxALL, gap);

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(generalities, 0, wxEXPAND | wxBOTTOM, gap);
    left->Add(settings, 1, wxEXPAND);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(fields, 1, wxEXPAND | wxBOTTOM, gap);
    right->Add(notes, 1, wxEXPAND);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    columns->Add(left, 1, wxEXPAND | wxRIGHT, 2 * gap);
    columns->Add(right, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(columns, 1, wxEXPAND | wxALL, 2 * gap);
    sizer->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2 * gap);

    m_pAnimals->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { SelectAnimal(m_pAnimals->GetSelection()); });
    m_pProtocols->Bind(wxEVT_COMBOBOX,
                       [this](wxCommandEvent&) { SelectProtocol(m_pProtocols->GetSelection()); });
    m_pArenas->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { SelectArena(m_pArenas->GetSelection()); });
    m_pExclude->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetExcluded(m_pExclude->GetValue()); });
    m_pScheduled->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetScheduled(m_pScheduled->GetValue()); });
    m_pAuto->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetAutomaticTitle(m_pAuto->GetValue()); });
    m_pVideoFile->Bind(wxEVT_BUTTON,
                       [this](wxCommandEvent&)
                       {
                           // The record takes the controls' values first, because the file is
                           // checked against the protocol and arena held in m_Test.
                           ReadControls(true);
                           if (ChooseVideoFile())
                               ShowVideo();
                           RefreshListStates();
                       });
    m_pSelectVideo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectExperimentVideo(); });
    m_pRemoveVideo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveVideo(); });
    m_pGrid->Bind(wxEVT_PG_CHANGED, &CDlgTest::OnGridChanged, this);

    FinishLayout(sizer);
    SetInitialFocus(m_pTitle);
}

// Each combo has a list of ids parallel to its rows; a combo that is neither animals nor protocols
// is taken for the arenas. No selection gives -1. For arenas -1 is a real value as well, that of
// the first row.
int CDlgTest::SelectedData(const CReadOnlyCB* combo) const
{
    const std::vector<int>& data = combo == m_pAnimals     ? m_AnimalIds
                                   : combo == m_pProtocols ? m_ProtocolIds
                                                           : m_ArenaIds;
    const int selection = combo->GetSelection();
    return selection >= 0 && selection < int(data.size()) ? data[std::size_t(selection)] : -1;
}

// Joins the day of one picker with the time of the other, in local time: 3 May and 14:30:00 become
// 3 May 14:30:00 as seconds since the epoch. An invalid date gives 0, which the record reads as
// not scheduled.
std::int64_t CDlgTest::PickedTime() const
{
    wxDateTime date = m_pDate->GetValue();
    const wxDateTime time = m_pTime->GetValue();
    if (!date.IsValid())
        return 0;
    if (time.IsValid())
        date.SetHour(time.GetHour()).SetMinute(time.GetMinute()).SetSecond(time.GetSecond());
    return date.GetTicks();
}

// Zero stands for no date, and the pickers then start at the present moment. That moment is stored
// only if the schedule box is ticked when the controls are read.
void CDlgTest::ShowPickedTime(std::int64_t time)
{
    const wxDateTime when = time ? wxDateTime(static_cast<time_t>(time)) : wxDateTime::Now();
    m_pDate->SetValue(when);
    m_pTime->SetValue(when);
}

// Only one of the two displays is visible at a time. The layout is redone because hidden controls
// give up their room in the row.
void CDlgTest::ShowSchedule()
{
    const bool scheduled = m_pScheduled->GetValue();
    m_pDate->Show(scheduled);
    m_pTime->Show(scheduled);
    m_pUndefined->Show(!scheduled);
    Layout();
}

// Opening

bool CDlgTest::Show(bool show)
{
    // The controls are filled before the window appears. Show and ShowModal both ask for this, and
    // m_bBuilt makes the second request do nothing.
    if (show)
        Initialise();
    return CPositionDialog::Show(show);
}

int CDlgTest::ShowModal()
{
    Initialise();
    return CPositionDialog::ShowModal();
}

// Fills the controls from m_Test, once. While m_bInitialised is false the selections made here
// rebuild no title and raise no questions about the adjustment or the video; it is set only when
// the controls agree with the record.
void CDlgTest::Initialise()
{
    if (m_bBuilt)
        return;
    m_bBuilt = true;
    m_bInitialised = false;
    m_pVideo->SetLabel(wxString());
    m_pConfigure->SetLabel(wxString());

    // Animals by name.
    std::vector<const CAnimal*> animals;
    for (const auto& animal : m_Experiment.Animals())
        animals.push_back(animal.get());
    // Names are compared without regard to case, and the stable sort keeps equal names in the
    // experiment's order, so the list does not shuffle between openings.
    std::stable_sort(animals.begin(), animals.end(),
                     [](const CAnimal* a, const CAnimal* b) { return a->m_Name.CmpNoCase(b->m_Name) < 0; });
    m_pAnimals->Clear();
    m_AnimalIds.clear();
    // An animal that is not found falls back to the first row, and an empty list to no selection.
    int animalIndex = animals.empty() ? -1 : 0;
    for (const CAnimal* animal : animals)
    {
        if (animal->m_Id == m_Test.m_IdAnimal)
            animalIndex = int(m_AnimalIds.size());
        m_pAnimals->Append(animal->m_Name);
        m_AnimalIds.push_back(animal->m_Id);
    }
    m_pAnimals->SetSelection(animalIndex);

    // The id a new test will get: the insert is rolled back.
    if (m_Test.m_Id >= 0)
        m_pId->SetValue(wxString::Format("%d", m_Test.m_Id));
    else
    {
        // The number is for display only: m_Test.m_Id stays negative until the test is saved. If
        // the database does not open, -1 is shown.
        long long probe = -1;
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
            probe = PeekNewTestId(db);
        m_pId->SetValue(wxString::Format("%lld", probe));
    }

    m_pNotes->SetValue(m_Test.m_Comment);
    ShowVideo();
    m_pExclude->SetValue(m_Test.m_bExcluded);
    ShowStatus();
    RefreshListStates();

    m_pManager->SetColumnTitle(0, LangString(615));
    m_pManager->SetColumnTitle(1, LangString(616));
    m_pAnalysis->SetValue(m_Test.m_DateAnalyse ? FormatDateTime(m_Test.m_DateAnalyse, true) : wxString());

    // The protocols come first because SelectAnimal looks up the protocol in this list.
    // SelectAnimal then selects the protocol and fills the arenas.
    FillProtocols();
    SelectAnimal(m_pAnimals->GetSelection());
    // Needed when there is no animal: SelectAnimal then returns before it reaches the protocol,
    // and the grid would stay empty.
    FillFieldGrid();

    m_pUndefined->SetValue(LangString(575));
    m_pScheduled->SetValue(m_Test.m_ForecastDateAcq != 0);
    ShowPickedTime(m_Test.m_ForecastDateAcq);
    ShowSchedule();
    const CVideoFile* video = m_Experiment.FindVideo(m_Test.m_Source);
    // A schedule is meaningless once the video has an acquisition date or the test is analysed, so
    // the schedule is then shown but locked.
    const bool fixedDate = (video && video->m_DateAcq != 0) || m_Test.IsAnalysed();
    m_pScheduled->Enable(!fixedDate);
    m_pDate->Enable(!fixedDate);
    m_pTime->Enable(!fixedDate);

    m_bInitialised = true;
    // A stored title means the user's own, an empty one means automatic. This rule is what
    // ReadControls writes and what the check on saving protects.
    if (!m_Test.m_Title.empty())
    {
        m_pTitle->SetValue(m_Test.m_Title);
        m_pTitle->SetEditable(true);
        m_pConfigure->Hide();
    }
    else
    {
        // The box is ticked and m_bInitialised set before RebuildTitle, which does nothing without
        // both.
        m_pAuto->SetValue(true);
        RebuildTitle();
        m_pTitle->SetEditable(false);
        m_pConfigure->Show();
    }
    Layout();
}

void CDlgTest::FillProtocols()
{
    m_pProtocols->Clear();
    m_ProtocolIds.clear();
    int selection = -1;
    for (const auto& protocol : m_Experiment.Protocols())
    {
        if (protocol->m_Id == m_Test.m_IdProtocol)
            selection = int(m_ProtocolIds.size());
        m_pProtocols->Append(protocol->m_Name);
        m_ProtocolIds.push_back(protocol->m_Id);
    }
    // A new test falls back to the first protocol. An existing test whose protocol is not in the
    // list shows no selection instead of a wrong one.
    if (selection < 0 && m_Test.m_Id < 0 && !m_ProtocolIds.empty())
        selection = 0;
    m_pProtocols->SetSelection(selection);
}

void CDlgTest::ShowStatus()
{
    // The text ids are in the order of StatusIndex, so a new status needs its text at the same
    // position.
    static constexpr std::array<int, kTestStatusCount> kStatusTexts = {233, 234, 235, 576};
    m_pStatus->SetValue(LangString(kStatusTexts[StatusIndex(m_Test.GetStatus(m_Experiment, true))]));
}

// Locks what the data already depends on. The animal is fixed by a video or an analysis, the
// protocol and arena as soon as the test has data. Call it after each change of the source.
void CDlgTest::RefreshListStates()
{
    const bool hasVideo = m_Test.m_Source >= 0 && m_Experiment.FindVideo(m_Test.m_Source);
    m_pAnimals->Enable(!m_Test.IsAnalysed() && !hasVideo);
    const bool noData = m_Test.HasNoData(m_Experiment);
    m_pProtocols->Enable(noData);
    m_pArenas->Enable(noData);
}

// Shows the record's video, or clears the panel when the source is negative or no longer known. A
// video can be changed or removed only while the test has no results.
void CDlgTest::ShowVideo()
{
    const CVideoFile* video = m_Test.m_Source >= 0 ? m_Experiment.FindVideo(m_Test.m_Source) : nullptr;
    const bool noResults = m_Test.HasNoResults();
    if (video)
    {
        // Every text is escaped: a file name or an origin may hold markup characters.
        const wxString size = video->m_Width < 1 || video->m_Height < 1
                                  ? LangString(979)
                                  : wxString::Format("%d * %d", video->m_Width, video->m_Height);
        // A duration of 0 is shown as nothing, not as a zero time.
        const int seconds = video->GetDurationSeconds();
        const wxString duration = seconds ? AppCore().m_Settings.FormatDuration(seconds, false) : wxString();
        m_pVideo->SetLabel(FormatLang(980, EscapeHtmlText(video->GetDisplayName()),
                                      EscapeHtmlText(video->GetSourceText()), EscapeHtmlText(size),
                                      EscapeHtmlText(duration)));
        m_pAcquisition->SetValue(video->m_DateAcq ? FormatDateTime(video->m_DateAcq, true) : wxString());
        m_pRemoveVideo->Enable(noResults);
    }
    else
    {
        m_pVideo->SetLabel(wxString());
        m_pAcquisition->SetValue(wxString());
        m_pRemoveVideo->Enable(false);
    }
    // Choosing needs the caller's hook and at least one video in the experiment, otherwise the
    // list offered would be empty.
    m_pSelectVideo->Enable(noResults && bool(m_Hooks.m_SelectVideo) && !m_Experiment.Videos().empty());
    m_pVideoFile->Enable(noResults && bool(m_Hooks.m_StoreNewVideo));
}

// Reading the controls

void CDlgTest::ReadControls(bool withTitle)
{
    // An automatic title is stored as empty text, so that it can follow later changes.
    // RebuildTitle passes false here to leave m_Title alone.
    if (withTitle)
        m_Test.m_Title = m_pAuto->GetValue() ? wxString() : m_pTitle->GetValue();
    m_Test.m_Comment = m_pNotes->GetValue();
    m_Test.SetProtocol(m_Experiment, SelectedData(m_pProtocols));
    m_Test.m_IdArena = SelectedData(m_pArenas);
    m_Test.m_IdAnimal = SelectedData(m_pAnimals);
    m_Test.m_bExcluded = m_pExclude->GetValue();
    // Zero marks a test without a schedule, whatever the hidden pickers hold.
    m_Test.m_ForecastDateAcq = m_pScheduled->GetValue() ? PickedTime() : 0;
}

void CDlgTest::RebuildTitle()
{
    // Does nothing during the filling of the dialog, and leaves a title typed by the user alone.
    if (!m_bInitialised || !m_pAuto->GetValue())
        return;
    ReadControls(false);
    // The title is emptied while the automatic one is formatted, then put back, because m_Title
    // may hold the user's text for SetAutomaticTitle to show again. ChangeValue writes the control
    // without sending a text event.
    const wxString kept = m_Test.m_Title;
    m_Test.m_Title.clear();
    m_pTitle->ChangeValue(m_Experiment.FormatTestTitle(m_Test));
    m_Test.m_Title = kept;
}

// Switches between the typed and the automatic title. Typing "Trial A" and ticking the box keeps
// "Trial A" in m_Title while the control shows the formatted title; unticking brings "Trial A"
// back, unless ReadControls(true) has emptied it meanwhile.
void CDlgTest::SetAutomaticTitle(bool automatic)
{
    if (m_pAuto->GetValue() != automatic)
        m_pAuto->SetValue(automatic);
    if (!automatic)
    {
        m_pTitle->SetEditable(true);
        m_pTitle->ChangeValue(m_Test.m_Title);
        if (!m_Test.m_Title.empty())
            m_pTitle->SelectAll();
        m_pTitle->SetFocus();
        m_pConfigure->Hide();
    }
    else
    {
        // The typed text must be saved before RebuildTitle overwrites the control.
        m_Test.m_Title = m_pTitle->GetValue();
        RebuildTitle();
        m_pTitle->SetEditable(false);
        m_pConfigure->Show();
    }
    Layout();
}

void CDlgTest::SetExcluded(bool excluded)
{
    if (m_pExclude->GetValue() != excluded)
        m_pExclude->SetValue(excluded);
    // The record is set before ShowStatus, which works the status out from m_Test and not from the
    // box.
    m_Test.m_bExcluded = excluded;
    ShowStatus();
}

void CDlgTest::SetScheduled(bool scheduled)
{
    if (m_pScheduled->GetValue() != scheduled)
        m_pScheduled->SetValue(scheduled);
    ShowSchedule();
}

// Animal, protocol and arena

void CDlgTest::SelectAnimal(int index)
{
    // The list is moved only when code calls with another row; a call from the control's own event
    // finds it already there. The Select methods below do the same.
    if (index != m_pAnimals->GetSelection())
        m_pAnimals->SetSelection(index);
    const int idAnimal = SelectedData(m_pAnimals);
    const CAnimal* animal = m_Experiment.FindAnimal(idAnimal);
    if (!animal)
    {
        // Without an animal there are no sizes to start from, so detection goes back to automatic
        // and the protocol is left as it is.
        if (m_Test.m_ParamsDetection.m_nMode != DetectionMode::Automatic)
            m_Test.m_ParamsDetection.m_nMode = DetectionMode::Automatic;
        RebuildTitle();
        return;
    }
    // An existing test with its animal unchanged, as at opening, keeps its own detection settings,
    // protocol and arena, not the animal's defaults.
    if (m_Test.m_Id >= 0 && idAnimal == m_Test.m_IdAnimal)
    {
        m_Test.m_ParamsDetection = m_Ref.m_ParamsDetection;
        SelectProtocolById(m_Test.m_IdProtocol, m_Test.m_IdArena);
        RebuildTitle();
        return;
    }
    // The newest analysed test comes first in the reader's order, before any test not analysed.
    bool found = false;
    for (const auto& [id, test] : m_Experiment.Tests())
        found = found || (test->m_IdAnimal == idAnimal && test->IsAnalysed());
    // The loaded tests are searched first, so the database is opened only if the animal has an
    // analysed test to take settings from.
    if (found)
    {
        SQLite::Database db;
        found = OpenExperimentDb(db, nullptr, true, false, false) &&
                LoadParamsDetection(db, m_Test.m_ParamsDetection, idAnimal, -1);
    }
    if (!found)
    {
        // With no earlier settings to reuse, the size limits come from the animal, or from the
        // experiment's default through GetEffectiveSize. The other detection settings stay as they
        // are.
        const tAnimalSize& size = animal->GetEffectiveSize(m_Experiment.m_DefaultAnimalSize);
        m_Test.m_ParamsDetection.m_nSizeMin = int(size.m_ScaledMin);
        m_Test.m_ParamsDetection.m_nSizeMax = int(size.m_ScaledMax);
    }
    SelectProtocolById(animal->m_IdDefaultProtocol, animal->m_IdDefaultArena);
    RebuildTitle();
}

// An unknown protocol falls back to the first: with ids 3, 5 and 9, asking for 5 selects row 1 and
// asking for 4 selects row 0. With no protocols the selection is left alone, and ProtocolChanged
// handles the missing one.
void CDlgTest::SelectProtocolById(int idProtocol, int idArena)
{
    const auto it = std::find(m_ProtocolIds.begin(), m_ProtocolIds.end(), idProtocol);
    if (it != m_ProtocolIds.end())
        m_pProtocols->SetSelection(int(it - m_ProtocolIds.begin()));
    else if (!m_ProtocolIds.empty())
        m_pProtocols->SetSelection(0);
    ProtocolChanged(idArena);
}

// A protocol picked by hand asks for arena -1, the first row of the arena list.
void CDlgTest::SelectProtocol(int index)
{
    if (index != m_pProtocols->GetSelection())
        m_pProtocols->SetSelection(index);
    ProtocolChanged(-1);
}

void CDlgTest::ResetAdjustment()
{
    // The stored adjustment is emptied first, so that the update starts from none and not from the
    // old one.
    m_Test.m_StoredAdjust = CAdjustArena();
    m_Test.UpdateArenaAdjustment(m_Experiment);
}

void CDlgTest::ProtocolChanged(int requestedArena)
{
    const int idProtocol = SelectedData(m_pProtocols);
    const CProtocol* protocol = idProtocol >= 0 ? m_Experiment.FindProtocol(idProtocol) : nullptr;
    if (!protocol)
    {
        // Without a protocol there are no arenas to choose, and the grid keeps only the fields
        // that belong to no protocol.
        m_Test.SetProtocol(m_Experiment, -1);
        m_pArenas->Clear();
        m_ArenaIds.clear();
        ArenaChanged();
        RebuildTitle();
        FillFieldGrid();
        return;
    }
    m_Test.SetProtocol(m_Experiment, idProtocol);
    // An adjustment was made for the protocol and arena the test came with. When either is left by
    // this route it is dropped without asking; ArenaChanged asks instead.
    if ((idProtocol != m_Ref.m_IdProtocol || requestedArena != m_Ref.m_IdArena) &&
        m_Test.m_StoredAdjust.IsAdjusted())
        ResetAdjustment();

    // With another protocol than the reference the caller's arena is wanted; with the same one the
    // record keeps the arena it has.
    const int wanted = idProtocol != m_Ref.m_IdProtocol ? requestedArena : m_Test.m_IdArena;
    m_pArenas->Clear();
    m_ArenaIds.clear();
    const CLstZones& zones = protocol->m_Zones;
    // Row 0 is arena -1 and secondary arena k is row k + 1. With two secondary arenas the ids are
    // -1, 0 and 1: a wanted 1 selects row 2, and an unknown 7 falls back to row 0.
    m_pArenas->Append(zones.GetArenaName(-1));
    m_ArenaIds.push_back(-1);
    for (std::size_t k = 0; k < zones.m_SecondaryArenas.size(); ++k)
    {
        m_pArenas->Append(zones.GetArenaName(int(k)));
        m_ArenaIds.push_back(int(k));
    }
    const auto it = std::find(m_ArenaIds.begin(), m_ArenaIds.end(), wanted);
    m_pArenas->SetSelection(it == m_ArenaIds.end() ? 0 : int(it - m_ArenaIds.begin()));
    ArenaChanged();
    // ArenaChanged can return early, when the user cancels, without rebuilding the title, so it is
    // done here too. The grid follows because its fields depend on the protocol.
    RebuildTitle();
    FillFieldGrid();
}

void CDlgTest::SelectArena(int index)
{
    if (index != m_pArenas->GetSelection())
        m_pArenas->SetSelection(index);
    ArenaChanged();
}

// Takes the chosen arena into the record, then checks that the adjustment and the video still suit
// it. The adjustment comes first, since a cancel there puts the old arena back and makes the video
// checks needless.
void CDlgTest::ArenaChanged()
{
    m_Test.m_IdArena = SelectedData(m_pArenas);
    const int idProtocol = SelectedData(m_pProtocols);
    if (m_bInitialised && (idProtocol != m_Ref.m_IdProtocol || m_Test.m_IdArena != m_Ref.m_IdArena) &&
        m_Test.m_StoredAdjust.IsAdjusted())
    {
        const int answer =
            platform::Ui().MessageBox(LangString(782), LangString(124), MB_YESNOCANCEL | MB_ICONQUESTION);
        // Yes drops the adjustment and No keeps it with the new arena. Cancel returns to the
        // reference arena; if the list does not have that one, the new choice stands and the
        // checks go on.
        if (answer == IDYES)
            ResetAdjustment();
        else if (answer == IDCANCEL)
        {
            const auto it = std::find(m_ArenaIds.begin(), m_ArenaIds.end(), m_Ref.m_IdArena);
            if (it != m_ArenaIds.end())
            {
                m_pArenas->SetSelection(int(it - m_ArenaIds.begin()));
                m_Test.m_IdArena = m_Ref.m_IdArena;
                return;
            }
        }
    }
    const CVideoFile* video = m_Test.m_Source >= 0 ? m_Experiment.FindVideo(m_Test.m_Source) : nullptr;
    if (m_bInitialised && video)
    {
        bool mayContinue = true;
        // A failed frame size check removes the video only if the experiment also says that the
        // test may not continue with it.
        if (!m_Experiment.CheckVideoForTest(*video, idProtocol, m_Test.m_IdArena, m_Test.m_Id, 0, mayContinue,
                                            CExperiment::kCheckVideoFrameSize, nullptr) &&
            !mayContinue)
        {
            platform::Ui().MessageBox(LangString(1046), LangString(256), MB_OK | MB_ICONINFORMATION);
            RemoveVideo();
            // Cleared so that the next check does not run on a video just removed and show a
            // second message.
            video = nullptr;
        }
    }
    const CProtocol* protocol = m_Experiment.FindProtocol(idProtocol);
    if (m_bInitialised && video && protocol)
    {
        // Unlike the check above, a failure here removes the video whatever mayContinue says.
        bool mayContinue = true;
        if (!m_Experiment.CheckVideoForTest(*video, idProtocol, m_Test.m_IdArena, m_Test.m_Id, 0, mayContinue,
                                            CExperiment::kCheckVideoOtherTests, nullptr))
        {
            platform::Ui().MessageBox(
                FormatLang(1047, protocol->m_Zones.GetArenaName(m_Test.m_IdArena), protocol->m_Name),
                LangString(256), MB_OK | MB_ICONINFORMATION);
            RemoveVideo();
        }
    }
    RebuildTitle();
}

// Video

void CDlgTest::RemoveVideo()
{
    // Changes only this dialog's record to no source. The experiment's video objects are updated
    // when the test is saved.
    m_Test.ChangeSource(m_Experiment, -1, false);
    ShowVideo();
    RefreshListStates();
}

void CDlgTest::SelectExperimentVideo()
{
    // The hook gets m_Test, so the record must hold the present protocol and arena before the
    // choice is offered.
    ReadControls(true);
    int idVideo = -1;
    // The source changes only if the hook exists, reports success and gives a valid id; otherwise
    // the old video stays.
    if (m_Hooks.m_SelectVideo && m_Hooks.m_SelectVideo(m_Test, m_Ref.m_Source, -1, idVideo) && idVideo >= 0)
    {
        m_Test.ChangeSource(m_Experiment, idVideo, false);
        ShowVideo();
    }
    RefreshListStates();
}

// Returns true only when the source has changed, so that the caller redraws the video. The checks
// go from the cheap ones to opening the file, and the video is stored last, so a refusal on the
// way leaves the experiment as it was.
bool CDlgTest::ChooseVideoFile()
{
    platform::FileDialogRequest request;
    request.title = LangString(IDS_ADD_VIDEO_FILE);
    request.defaultDir = m_Experiment.GetFolder();
    wxString filter = LangString(164);
    // The double bar that ends such a filter text has no place in a wxWidgets wildcard:
    // "Video|*.avi||" becomes "Video|*.avi".
    filter.Replace("||", wxString());
    request.wildcard = filter;
    std::vector<wxString> paths;
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
        return false;
    const wxString path = paths.front();

    // A file the experiment already has is not added again. The user may take the known video
    // instead, and its id goes to the hook as the one to offer.
    if (const CVideoFile* known = m_Experiment.Videos().FindByFile(path))
    {
        const wxString question = wxString::Format("%s\n\n%s", LangString(972), LangString(973));
        if (platform::Ui().MessageBox(question, LangString(124), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        int idVideo = -1;
        if (!m_Hooks.m_SelectVideo || !m_Hooks.m_SelectVideo(m_Test, m_Ref.m_Source, known->m_Id, idVideo) ||
            idVideo < 0)
            return false;
        m_Test.ChangeSource(m_Experiment, idVideo, false);
        return true;
    }
    // A file outside the experiment's folder is allowed, but only after the user has agreed.
    if (!IsInsideFolder(path, m_Experiment.GetFolder()) &&
        platform::Ui().MessageBox(LangString(895), LangString(124), MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return false;

    CVideoFile video;
    if (!video.InitFromFile(path, true))
    {
        platform::Ui().MessageBox(FormatLang(114, path), LangString(115), MB_OK | MB_ICONWARNING);
        return false;
    }
    wxString refusal;
    // The new video is checked against the protocol and arena before it is stored; the refusal
    // text is filled in by the check and shown as it is.
    if (!m_Experiment.CheckNewVideoForTest(video, m_Test.m_IdProtocol, m_Test.m_IdArena, m_Test.m_Id,
                                           refusal))
    {
        platform::Ui().MessageBox(refusal, LangString(115), MB_OK | MB_ICONWARNING);
        return false;
    }
    const CProtocol* protocol = m_Experiment.FindProtocol(m_Test.m_IdProtocol);
    // An existing test is named by its title, a new one by what has been typed, and by a fixed
    // text if that is empty.
    wxString testName = m_Test.m_Id >= 0 ? m_Test.GetTitle(m_Experiment, false) : m_Test.m_Title;
    if (testName.empty())
        testName = LangString(730);
    const wxString notes =
        FormatLang(986, testName, protocol ? protocol->m_Zones.GetArenaName(m_Test.m_IdArena) : wxString(),
                   protocol ? protocol->m_Name : wxString());
    int idVideo = -1;
    if (!m_Hooks.m_StoreNewVideo || !m_Hooks.m_StoreNewVideo(video, notes, idVideo) || idVideo < 0)
        return false;
    m_Test.ChangeSource(m_Experiment, idVideo, false);
    return true;
}

// User fields

void CDlgTest::FillFieldGrid()
{
    // Rebuilds the grid for the selected protocol. Values come from m_Test, where FieldChanged
    // writes each edit at once, so clearing the page loses nothing. The grid is frozen so that the
    // rebuild does not flicker.
    m_pGrid->Freeze();
    m_pManager->GetPage(0)->Clear();
    const int idProtocol = SelectedData(m_pProtocols);
    const CProtocol* protocol = m_Experiment.FindProtocol(idProtocol);
    for (const auto& field : m_Experiment.Fields())
    {
        // Shows the fields of tests that belong to no protocol or to the selected one: a field of
        // protocol 5 disappears when protocol 8 is chosen.
        if (field->m_Category != kFieldOfTests ||
            (field->m_IdProtocol >= 0 && field->m_IdProtocol != idProtocol))
            continue;
        const tFieldContent* value = m_Test.FindFieldContent(m_Experiment, field->m_Id);
        // FieldChanged finds the property again by this name, so both must build it the same way.
        const wxString name = wxString::Format("f%d", field->m_Id);
        wxPGProperty* property = nullptr;
        switch (field->m_Type)
        {
        case kFieldText:
            property = new wxStringProperty(field->m_Name, name, value ? value->m_Text : wxString());
            break;
        case kFieldNumeric:
        {
            const wxString label =
                field->m_Unit.empty() ? field->m_Name : FormatLang(203, field->m_Name, field->m_Unit);
            auto* number = new CMyPropertyGridNumericProperty(label, name);
            number->m_bAllowNegative = true;
            if (value)
                number->SetValue(wxString::Format("%g", value->m_dValue));
            property = number;
            break;
        }
        case kFieldChoice:
        case kFieldZoneChoice:
        {
            auto* list = new CMyPropertyGridProperty(field->m_Name, name);
            int current = -1;
            for (const auto& choice : field->m_Choices)
            {
                wxString text = choice->m_Name;
                // A choice tied to a protocol takes its text from the zone as it is named now. If
                // the protocol or the zone is gone, the choice is left out.
                if (choice->m_IdProtocol >= 0)
                {
                    const CProtocol* owner = m_Experiment.FindProtocol(choice->m_IdProtocol);
                    const CDrawObj* zone = owner ? owner->m_Zones.FindObjectById(choice->m_IdZone) : nullptr;
                    if (!zone)
                        continue;
                    text = zone->m_Name;
                }
                const int index = list->AddOption(text, choice->m_Id);
                // The row is remembered, not the choice's id, since choices left out shift the
                // rows: with ids 4, 6 and 9 and 6 left out, 9 is row 1.
                if (value && value->m_IdChoice == choice->m_Id)
                    current = index;
            }
            if (current >= 0)
                list->SetCurOption(current);
            else
                list->SetValueToUnspecified();
            property = list;
            // An event of the protocol uses this zone, so in an analysed test the choice may no
            // longer change.
            if (m_Test.IsAnalysed() && field->m_Type == kFieldZoneChoice && protocol &&
                protocol->IsZoneUsedByEvent(field->m_IdZone))
                property->Enable(false);
            break;
        }
        default:
            // Goes on to the next field; a type without an editor has no property to append below.
            continue;
        }
        // The field's id itself is kept in the pointer, not an address. OnGridChanged turns it
        // back by the same cast, and nothing has to be freed.
        property->SetClientData(reinterpret_cast<void*>(std::intptr_t(field->m_Id)));
        m_pManager->GetPage(0)->Append(property);
        if (field->m_Type == kFieldZoneChoice && m_Test.IsAnalysed() && protocol &&
            protocol->IsZoneUsedByEvent(field->m_IdZone))
            m_pGrid->EnableProperty(property, false);
    }
    m_pGrid->Thaw();
    m_pGrid->Refresh();
}

void CDlgTest::OnGridChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    if (property)
        FieldChanged(int(reinterpret_cast<std::intptr_t>(property->GetClientData())));
}

// Copies one edited cell into m_Test, which the automatic title is then formatted from. A field or
// a property that cannot be found is ignored.
void CDlgTest::FieldChanged(int idField)
{
    const CField* field = m_Experiment.FindField(idField);
    wxPGProperty* property = m_pGrid->GetPropertyByName(wxString::Format("f%d", idField));
    if (!field || !property)
        return;
    switch (field->m_Type)
    {
    case kFieldText:
        m_Test.SetFieldText(idField, property->GetValueAsString());
        break;
    case kFieldNumeric:
    {
        // A decimal comma is accepted: "3,5" is read as 3.5. "12 cm" fails the strict reading and
        // strtod gives 12, while empty text or "abc" gives 0.
        wxString text = property->GetValueAsString();
        text.Replace(",", ".");
        double value = 0;
        // A value that is not a number keeps what reads as one at its start.
        if (!text.ToCDouble(&value))
            value = std::strtod(text.utf8_str().data(), nullptr);
        m_Test.SetFieldNumber(idField, value);
        break;
    }
    case kFieldChoice:
    case kFieldZoneChoice:
    {
        const auto* list = dynamic_cast<const CMyPropertyGridProperty*>(property);
        // No option selected is stored as choice -1. The cell's option index is turned into the
        // choice's id, which is what the record holds.
        const int option = list ? list->GetCurOption() : -1;
        SetFieldContentChoice(m_Test.m_Fields, idField, option >= 0 ? list->GetOptionData(option) : -1,
                              field->m_Type);
        break;
    }
    default:
        break;
    }
    RebuildTitle();
}

// Store

bool CDlgTest::TransferDataFromWindow()
{
    // Runs on OK. Each false return keeps the dialog open with the edits; nothing outside the
    // dialog's own record is touched before SaveTest.
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return false;
    }
    ReadControls(true);
    // An empty title would be stored as automatic, so a user who has switched that off must type
    // one.
    if (!m_pAuto->GetValue() && m_Test.m_Title.empty())
    {
        platform::Ui().MessageBox(LangString(1110), LangString(115), MB_OK | MB_ICONWARNING);
        m_pTitle->SetFocus();
        return false;
    }
    // Comes after ReadControls, which sets the final protocol, and before the comparison of the
    // choices below, which should see the contents as they will be saved.
    PurgeFieldContents(m_Test.m_Fields, m_Test.m_IdProtocol, m_Experiment.Fields());
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return false;
    // A changed exclusion or choice field asks SaveTest to clear the results. Edits of text and
    // numeric fields alone do not.
    const bool clearResults =
        m_Test.m_bExcluded != m_Ref.m_bExcluded || ChoiceFieldContentsDiffer(m_Test.m_Fields, m_Ref.m_Fields);
    const int oldId = m_Test.m_Id;
    // A write that fails keeps the dialog and its edits; the failure has been told.
    if (!SaveTest(db, m_Experiment, m_Test, clearResults, &m_Experiment.Tests().Edit()))
    {
        // The id is put back after a failed save, so that a new test is still new when the user
        // tries again.
        m_Test.m_Id = oldId;
        return false;
    }
    const auto post = [this](int message, std::intptr_t w, std::intptr_t l)
    {
        // The shell's callbacks may be unset, and the test is then saved without telling any pane.
        if (m_Experiment.m_Shell.m_PostMessage)
            m_Experiment.m_Shell.m_PostMessage(message, w, l);
    };
    // Moves the test from the old video to the new one. It must follow the save, because a new
    // test has its final id only then. Either video may be missing, as when one was added or
    // removed.
    if (m_Test.m_Source != m_Ref.m_Source)
    {
        if (CVideoFile* old = m_Experiment.FindVideo(m_Ref.m_Source))
            old->RemoveTest(m_Test.m_Id);
        if (CVideoFile* now = m_Experiment.FindVideo(m_Test.m_Source))
            now->SetSourceArenaTest({m_Test.m_IdProtocol, m_Test.m_IdArena, m_Test.m_Id});
        post(kMsgRefreshPanes, kRefreshVideos, 0);
    }
    // The experiment holds its own record of the current test, so it is set again from the saved
    // one. The source is reopened only if it changed.
    if (m_Test.m_Id == m_Experiment.m_CurrentTest.m_Id)
    {
        m_Experiment.SetCurrentTest(m_Test.m_Id);
        if (m_Test.m_Source != m_Ref.m_Source)
            m_Experiment.OpenCurrentTestSource(true);
        post(kMsgStatus, kStatusTestChanged, 0);
    }
    // Matters only for an existing test moved to another animal; a new one has no former animal to
    // update.
    if (m_Ref.m_Id >= 0 && m_Test.m_IdAnimal != m_Ref.m_IdAnimal)
    {
        if (m_Experiment.m_Shell.m_SendMessage)
            m_Experiment.m_Shell.m_SendMessage(kMsgRefreshPanes, kRefreshAnimals, m_Test.m_Id);
    }
    post(kMsgRefreshPanes, kRefreshTests, m_Test.m_Id);
    return true;
}
