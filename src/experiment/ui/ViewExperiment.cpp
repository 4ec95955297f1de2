/*
 * Shows the experiment's front page: a header, four boxes with counts and buttons, and tabs for
 * the notes and the scheduled tests. Buttons, ribbon commands and summary links lead to the same
 * methods, which call the owner's hooks where these are set. BuildSummaryHtml reads the
 * experiment, writes the texts and sets the flags that EnableButtons combines with the hooks, so
 * it has to run after a change for the page to follow. Notes travel separately: ShowNotes fills
 * the field, typing only marks the experiment modified, and SaveNotes stores the text.
 */
#include "experiment/ui/ViewExperiment.h"

#include "animals/AnimalSize.h"
#include "controls/MsgBox.h"
#include "controls/PPHtmlStatic.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "experiment/ui/ViewTodo.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace
{

// The summaries' links.
constexpr int kMsgSummaryLink = WM_APP + 6;
// Remembered answer of the question to open the new test.
constexpr int kMsgBoxOpenNewTest = 14;

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

// Used for tooltips, where only the first line of a longer text is wanted; a text without a line
// break comes back whole.
wxString FirstLine(int id)
{
    return LangString(id).BeforeFirst('\n');
}

// The names of the fields of a category, escaped, joined by ", "; the line that tells them.
wxString FieldLine(const CExperiment& experiment, int category)
{
    wxString names;
    int count = 0;
    for (const auto& field : experiment.Fields())
        if (field->m_Category == category)
        {
            // The names are typed by users and go into markup, where a "<" in a name would
            // otherwise be read as a tag.
            names << (count ? ", " : "") << EscapeHtmlText(field->m_Name);
            ++count;
        }
    // Three wordings: none, one field by its name, or several with their number. Fields Sex and
    // Weight give text 245 with 2 and "Sex, Weight".
    if (count == 0)
        return LangString(243);
    return count == 1 ? FormatLang(244, names) : FormatLang(245, count, names);
}

// Links work only with a target, which receives kMsgSummaryLink and handles it in OnAppMessage.
// The header is made without one.
CPPHtmlStatic* MakeSummary(wxWindow* parent, int id, wxEvtHandler* target)
{
    auto* text = new CPPHtmlStatic(parent, id, wxString(), wxDefaultPosition, wxSize(300, 90));
    text->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    if (target)
        text->SetLinkTarget(target, kMsgSummaryLink);
    return text;
}

} // namespace

// The hooks come later through SetHooks; until then the buttons are disabled.
CViewExperiment::CViewExperiment(wxWindow* parent, wxWindowID id, CExperiment& experiment)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      m_Experiment(experiment)
{
    SetBackgroundColour(*wxWHITE);
    const int gap = FromDIP(8);
    m_pHeader = MakeSummary(this, IDC_HEADER, nullptr);
    // A panel of its own, so that BuildSummaryHtml can hide the boxes and tabs together while the
    // header stays visible.
    m_pBody = new wxPanel(this, wxID_ANY);
    m_pBody->SetBackgroundColour(*wxWHITE);

    // Builds one box: picture, summary text and a column of buttons. The summary goes out through
    // the reference into the member that BuildSummaryHtml fills later; each pair in buttons is a
    // command id and its bitmap resource.
    const auto box = [this, gap](int boxId, const char* title, int image, CPPHtmlStatic*& summary,
                                 int summaryId, std::initializer_list<std::pair<int, int>> buttons)
    {
        auto* sizer = new wxStaticBoxSizer(new wxStaticBox(m_pBody, boxId, title), wxHORIZONTAL);
        // The controls inside are children of the static box itself, not of the panel around it.
        wxWindow* owner = sizer->GetStaticBox();
        sizer->Add(new wxStaticBitmap(owner, wxID_ANY, ResourceBitmap(image)), 0, wxALL, gap);
        summary = MakeSummary(owner, summaryId, this);
        sizer->Add(summary, 1, wxEXPAND | wxTOP | wxBOTTOM, gap);
        auto* column = new wxBoxSizer(wxVERTICAL);
        for (const auto& [buttonId, bitmap] : buttons)
        {
            wxButton* button = nullptr;
            // The one button with a caption beside its bitmap; TranslateTexts replaces that
            // caption along with the box titles.
            if (buttonId == IDC_SETTINGS)
            {
                button = new wxButton(owner, buttonId, "Edit");
                button->SetBitmap(ResourceBitmap(bitmap));
            }
            else
                button = new wxBitmapButton(owner, buttonId, ResourceBitmap(bitmap));
            column->Add(button, 0, wxEXPAND | wxBOTTOM, gap / 2);
        }
        sizer->Add(column, 0, wxALL, gap);
        return sizer;
    };
    auto* grid = new wxGridSizer(2, 2, gap, gap);
    grid->Add(box(IDC_GENERALITIES_BOX, " Generalities ", 358, m_pGeneralities, IDC_GENERALITIES,
                  {{IDC_SETTINGS, 516}, {IDC_FIELDS, 588}}),
              1, wxEXPAND);
    grid->Add(
        box(IDC_PROTOCOLS_BOX, " Protocols ", 358, m_pProtocols, IDC_PROTOCOLS, {{IDC_ADD_PROTOCOL, 394}}), 1,
        wxEXPAND);
    grid->Add(box(IDC_ANIMALS_BOX, " Animals ", 358, m_pAnimals, IDC_ANIMALS,
                  {{IDC_ANIMALS_LIST, 439}, {IDC_ADD_ANIMAL, 441}, {IDC_IMPORT_ANIMALS, 656}}),
              1, wxEXPAND);
    grid->Add(box(IDC_TESTS_BOX, " Tests ", 358, m_pTests, IDC_TESTS,
                  {{IDC_TESTS_LIST, 440}, {IDC_ADD_TEST, 443}, {IDC_ADD_TESTS, 375}}),
              1, wxEXPAND);

    m_pTabs = new wxNotebook(m_pBody, IDC_TABS);
    m_pNotes = new wxTextCtrl(m_pTabs, IDC_NOTES, wxString(), wxDefaultPosition, wxDefaultSize,
                              wxTE_MULTILINE | wxHSCROLL | wxTE_PROCESS_ENTER);
    m_pTodo = new CViewTodo(m_pTabs, IDC_TODO, experiment);
    // The page order matters: TranslateTexts names the pages by position, and ShowTab takes 1 for
    // the scheduled tests.
    m_pTabs->AddPage(m_pNotes, LangString(588), true);
    m_pTabs->AddPage(m_pTodo, LangString(1152));

    auto* body = new wxBoxSizer(wxVERTICAL);
    body->Add(grid, 0, wxEXPAND);
    body->Add(m_pTabs, 1, wxEXPAND | wxTOP, gap);
    m_pBody->SetSizer(body);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pHeader, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_pBody, 1, wxEXPAND | wxALL, gap);
    SetSizer(sizer);

    // Each button runs the method that also serves the matching ribbon command or summary link, so
    // the checks in that method hold for every way in.
    const std::pair<int, void (CViewExperiment::*)()> actions[] = {
        {IDC_ANIMALS_LIST, &CViewExperiment::ShowAnimalsList},
        {IDC_ADD_ANIMAL, &CViewExperiment::AddAnimal},
        {IDC_IMPORT_ANIMALS, &CViewExperiment::ImportAnimals},
        {IDC_TESTS_LIST, &CViewExperiment::ShowTestsList},
        {IDC_ADD_TEST, &CViewExperiment::AddTest},
        {IDC_ADD_TESTS, &CViewExperiment::CreateMultipleTests},
        {IDC_ADD_PROTOCOL, &CViewExperiment::AddProtocol},
        {IDC_FIELDS, &CViewExperiment::ManageFields},
    };
    for (const auto& [buttonId, action] : actions)
    {
        // A plain copy, because a lambda cannot capture a structured binding before C++20.
        const auto run = action;
        Bind(
            wxEVT_BUTTON, [this, run](wxCommandEvent&) { (this->*run)(); }, buttonId);
    }
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            if (m_Hooks.m_EditSettings)
                m_Hooks.m_EditSettings();
        },
        IDC_SETTINGS);
    // The ribbon's commands of the page.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { AddProtocol(); }, ID_BT_RIBB_EXP_ADD_PROTOCOLE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { AddAnimal(); }, ID_BT_RIBB_EXP_ADD_ANIMAL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { AddTest(); }, ID_BT_RIBB_EXP_ADD_TEST);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CreateMultipleTests(); }, ID_BT_RIBB_EXP_ADD_MULTIPLE);
    m_pTabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED,
                  [this](wxBookCtrlEvent& event) { ShowTab(event.GetSelection()); });
    m_pNotes->Bind(wxEVT_TEXT,
                   [this](wxCommandEvent&)
                   {
                       // Filling the field from the experiment is no edit, and a read-only
                       // experiment is not marked modified. The text itself stays in the control
                       // until SaveNotes.
                       if (m_bFilling || m_Experiment.IsReadOnly())
                           return;
                       m_Experiment.SetModified();
                       if (AppCore().m_Settings.UseTempFile)
                           platform::Ui().RefreshMainTitle();
                   });
    Bind(platform::EVT_APP_MESSAGE, &CViewExperiment::OnAppMessage, this);
    // Last, since it needs the controls above: it sets labels and page titles and ends by building
    // the summaries and the scheduled tests.
    TranslateTexts();
}

// The scheduled tests open a test through the same hook as the page. The buttons are set again
// because each one depends on its hook being present.
void CViewExperiment::SetHooks(const tHooks& hooks)
{
    m_Hooks = hooks;
    m_pTodo->m_ShowTest = hooks.m_ShowTest;
    EnableButtons();
}

// A button is on when its hook exists and, for animals and tests, when the experiment is ready for
// it. The flags date from the last BuildSummaryHtml with an open experiment; with none open the
// buttons are hidden with the body.
void CViewExperiment::EnableButtons()
{
    const auto enable = [this](int id, bool on)
    {
        if (wxWindow* button = FindWindow(id))
            button->Enable(on);
    };
    enable(IDC_ANIMALS_LIST, m_bAnimalsEnabled && bool(m_Hooks.m_ShowAnimalsList));
    enable(IDC_ADD_ANIMAL, m_bAnimalsEnabled && bool(m_Hooks.m_NewAnimal));
    enable(IDC_IMPORT_ANIMALS, m_bAnimalsEnabled && bool(m_Hooks.m_ImportAnimals));
    // Existing tests can be listed even when no new one can be made: with 2 protocols, 5 tests and
    // no animal, the list is enabled and both add buttons are not.
    enable(IDC_TESTS_LIST, (m_bTestsEnabled || m_bTestsListed) && bool(m_Hooks.m_ShowTestsList));
    enable(IDC_ADD_TEST, m_bTestsEnabled && bool(m_Hooks.m_NewTest));
    enable(IDC_ADD_TESTS, m_bTestsEnabled && bool(m_Hooks.m_CreateMultipleTests));
    enable(IDC_ADD_PROTOCOL, bool(m_Hooks.m_NewProtocol));
    enable(IDC_FIELDS, bool(m_Hooks.m_ManageFields));
    enable(IDC_SETTINGS, bool(m_Hooks.m_EditSettings));
}

// Reads each text anew, so it can run again after a change of language. The summaries are rebuilt
// at the end because their sentences come from the same language texts.
void CViewExperiment::TranslateTexts()
{
    const std::pair<int, wxString> tips[] = {
        {IDC_SETTINGS, LangString(837)},    {IDC_ANIMALS_LIST, FirstLine(32782)},
        {IDC_ADD_ANIMAL, FirstLine(32777)}, {IDC_IMPORT_ANIMALS, LangString(1417).BeforeFirst('\n')},
        {IDC_TESTS_LIST, FirstLine(32809)}, {IDC_ADD_TEST, FirstLine(32788)},
        {IDC_ADD_TESTS, LangString(1111)},  {IDC_ADD_PROTOCOL, LangString(609)},
        {IDC_FIELDS, LangString(1153)},
    };
    for (const auto& [id, tip] : tips)
        if (wxWindow* window = FindWindow(id))
            window->SetToolTip(tip);
    const std::pair<int, const char*> captions[] = {{IDC_GENERALITIES_BOX, " Generalities "},
                                                    {IDC_PROTOCOLS_BOX, " Protocols "},
                                                    {IDC_ANIMALS_BOX, " Animals "},
                                                    {IDC_TESTS_BOX, " Tests "},
                                                    {IDC_SETTINGS, "Edit"}};
    for (const auto& [id, builtIn] : captions)
    {
        wxString text;
        // A caption missing from the language database leaves text empty, and the built-in English
        // one is shown instead.
        GetLangDialogString(AppCore().m_LangDb, text, IDD, id);
        if (wxWindow* window = FindWindow(id))
            window->SetLabel(text.empty() ? wxString(builtIn) : text);
    }
    m_pTabs->SetPageText(0, LangString(588));
    m_pTabs->SetPageText(1, LangString(1152));
    BuildSummaryHtml();
}

// Rebuilds the whole page from the experiment's present state. The header has three forms:
// loading, open with title and path, or no experiment. The boxes are filled only when an
// experiment is open and loaded.
void CViewExperiment::BuildSummaryHtml()
{
    // An experiment still loading counts as not open here, so the body stays hidden and no
    // half-filled counts are shown.
    const bool open = m_Experiment.IsOpen() && !m_Experiment.IsLoading();
    wxString header;
    if (m_Experiment.IsOpen() && m_Experiment.IsLoading())
        header = wxString::Format(
            "<icon idres=%d width=32 height=32><font size=16pt color=#444444><b> %s </b></font>"
            "<font color=#444444 size=12pt>%s</font><br>",
            128, EscapeHtmlText(FormatLang(673, m_Experiment.GetFileTitle())),
            EscapeHtmlText(LangString(1156)));
    else if (open)
        header = wxString::Format(
            "<icon idres=%d width=32 height=32><font size=16pt color=#444444><b> %s </b></font>"
            "<font color=#444444 style=\"i\" size=12pt>( %s )</font><br>",
            128, EscapeHtmlText(m_Experiment.GetFileTitle()),
            EscapeHtmlText(m_Experiment.GetExperimentPath()));
    else
        header = wxString::Format(
            "<icon idres=%d width=32 height=32><font size=16pt color=#444444><b> %s </b></font><br>", 128,
            EscapeHtmlText(LangString(257)));
    // Measured at a width of 10000 so that the title does not wrap; the line below it then takes
    // 90% of the text's width, 450 for a title 500 wide.
    const wxSize measured = m_pHeader->MeasureText(header, 10000);
    header << wxString::Format("<hr color=#808080 size=2 width=%d style=3>", int(measured.x * 0.9));
    m_pHeader->SetLabel(header);
    // Measured again because the ruled line has added to the height.
    m_pHeader->SetMinSize(wxSize(-1, m_pHeader->MeasureText(header, 10000).y + FromDIP(8)));

    m_pBody->Show(open);
    if (open)
    {
        const auto count = [](auto n) { return int(n); };
        // Generalities: the default size and the user fields.
        const wxString size = FormatAnimalSizeText(m_Experiment.m_DefaultAnimalSize, true, true);
        const int fields = count(m_Experiment.Fields().size());
        wxString generalities = FormatLang(836, EscapeHtmlText(size)) + "\n\n\n\n\n";
        generalities << (fields == 0   ? LangString(243)
                         : fields == 1 ? LangString(1154)
                                       : FormatLang(1155, fields));
        m_pGeneralities->SetLabel(generalities);

        const int protocols = count(m_Experiment.Protocols().size());
        m_pProtocols->SetLabel(protocols == 0   ? LangString(324)
                               : protocols == 1 ? LangString(327)
                                                : FormatLang(325, protocols));

        const int animals = count(m_Experiment.Animals().size());
        // Animals wait for a first protocol: without one the box shows a text in place of the
        // count, and EnableButtons turns the animal buttons off.
        m_bAnimalsEnabled = protocols > 0;
        if (!m_bAnimalsEnabled)
            m_pAnimals->SetLabel(LangString(1323));
        else
            m_pAnimals->SetLabel((animals == 0   ? LangString(238)
                                  : animals == 1 ? LangString(242)
                                                 : FormatLang(237, animals)) +
                                 "\n\n" + FieldLine(m_Experiment, kFieldOfAnimals));

        // A new test needs both an animal and a protocol. m_bTestsListed is kept apart because
        // tests may remain after their animals are gone.
        m_bTestsEnabled = animals > 0 && protocols > 0;
        const int tests = count(m_Experiment.Tests().size());
        m_bTestsListed = tests > 0;
        // Tests whose animal is gone or was never set are still counted: the page never says
        // there is none while the tree shows them.
        if (!m_bTestsEnabled && tests == 0)
            m_pTests->SetLabel(LangString(174));
        else
        {
            // Each test counted once: excluded first, then analysed, then acquired.
            int pending = 0, acquired = 0, analysed = 0, excluded = 0;
            for (const auto& [id, test] : m_Experiment.Tests())
            {
                // There may be no video, and one without an acquisition date counts as not
                // acquired. Of five tests, one both excluded and analysed, two analysed, one with
                // a dated video and one with an undated video, the counts are 1 excluded, 2
                // analysed, 1 acquired and 1 pending.
                const CVideoFile* video = m_Experiment.FindVideo(test->m_Source);
                if (test->IsExcluded())
                    ++excluded;
                else if (test->IsAnalysed())
                    ++analysed;
                else if (video && video->m_DateAcq != 0)
                    ++acquired;
                else
                    ++pending;
            }
            wxString text = tests == 0   ? LangString(282)
                            : tests == 1 ? LangString(283)
                                         : FormatLang(284, tests);
            if (tests > 0)
            {
                const auto icon = [](int index)
                { return wxString::Format("<ilst idres=%d cx=16 cy=15 index=%d>", 175, index); };
                text << "\n\n<table><tr><td>" << icon(2) << FormatLang(285, pending) << "</td><td>" << icon(3)
                     << FormatLang(286, acquired) << "</td></tr><tr><td>" << icon(5)
                     << FormatLang(287, analysed) << "</td>";
                // The other three counts are shown even at 0; this cell appears only when there is
                // something to tell.
                if (excluded > 0)
                    text << "<td>" << icon(9) << FormatLang(579, excluded) << "</td>";
                text << "</tr></table>";
            }
            text << "\n\n" << FieldLine(m_Experiment, kFieldOfTests);
            m_pTests->SetLabel(text);
        }
    }
    // After the flags above are set, as the buttons depend on them. This and the steps below also
    // run with no experiment open.
    EnableButtons();
    m_pTodo->BuildScheduledTestsHtml();
    // The header's minimum height and the body's visibility may have changed, so the sizers must
    // place everything again.
    Layout();
}

wxString CViewExperiment::GetHeaderText() const
{
    return m_pHeader->GetLabel();
}
wxString CViewExperiment::GetGeneralitiesText() const
{
    return m_pGeneralities->GetLabel();
}
wxString CViewExperiment::GetProtocolsText() const
{
    return m_pProtocols->GetLabel();
}
wxString CViewExperiment::GetAnimalsText() const
{
    return m_pAnimals->GetLabel();
}
wxString CViewExperiment::GetTestsText() const
{
    return m_pTests->GetLabel();
}

// The link's number becomes text again because OnSummaryLink takes its code as a string: 3 turns
// into "3" and leads to AddTest.
void CViewExperiment::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    if (message.message == kMsgSummaryLink)
        OnSummaryLink(wxString::Format("%d", int(message.wParam)));
}

// Goes through the same methods as the buttons, with their read-only checks and missing-hook
// tests. A code outside 0 to 4 does nothing.
void CViewExperiment::OnSummaryLink(const wxString& code)
{
    if (code == "0")
        ShowAnimalsList();
    else if (code == "1")
        AddAnimal();
    else if (code == "2")
        ShowTestsList();
    else if (code == "3")
        AddTest();
    else if (code == "4")
        AddProtocol();
}

void CViewExperiment::ShowAnimalsList()
{
    if (m_Hooks.m_ShowAnimalsList)
        m_Hooks.m_ShowAnimalsList();
}

void CViewExperiment::ShowTestsList()
{
    if (m_Hooks.m_ShowTestsList)
        m_Hooks.m_ShowTestsList();
}

// A read-only experiment is refused with a message before the owner is asked. The hook tells
// whether an animal was added; after a cancel the page stays as it is.
void CViewExperiment::AddAnimal()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_Hooks.m_NewAnimal && m_Hooks.m_NewAnimal())
        BuildSummaryHtml();
}

void CViewExperiment::AddTest()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_Hooks.m_NewTest)
        return;
    // A negative id means that no test was made, so there is nothing to offer to open.
    const int id = m_Hooks.m_NewTest();
    if (id < 0)
        return;
    if (ShowMsgBox(this, kMsgBoxOpenNewTest, 0, LangString(647), LangString(124),
                   MB_YESNO | MB_ICONQUESTION) == IDYES &&
        m_Hooks.m_ShowTest)
        m_Hooks.m_ShowTest(id);
}

// The count of protocols and the animal buttons follow at the next BuildSummaryHtml, which this
// method leaves to others.
void CViewExperiment::AddProtocol()
{
    if (m_Experiment.IsReadOnly())
    {
        platform::Ui().MessageBox(LangString(947), LangString(115), MB_OK | MB_ICONWARNING);
        return;
    }
    if (m_Hooks.m_NewProtocol)
        m_Hooks.m_NewProtocol();
}

void CViewExperiment::CreateMultipleTests()
{
    if (m_Hooks.m_CreateMultipleTests)
        m_Hooks.m_CreateMultipleTests();
}

void CViewExperiment::ManageFields()
{
    if (m_Hooks.m_ManageFields)
        m_Hooks.m_ManageFields();
    // Rebuilt whatever the hook did, as it reports no result here: the number of fields stands
    // under the generalities and their names under animals and tests.
    BuildSummaryHtml();
}

void CViewExperiment::ImportAnimals()
{
    if (m_Hooks.m_ImportAnimals)
        m_Hooks.m_ImportAnimals();
    // Also without a look at the outcome. The first animals imported change more than the count:
    // with a protocol present they make new tests possible.
    BuildSummaryHtml();
}

void CViewExperiment::ShowTab(int tab)
{
    // Reached both from the notebook's own event, when the page is already the selected one, and
    // from direct calls. ChangeSelection sends no page event, so the method does not call itself
    // again.
    if (m_pTabs->GetSelection() != tab)
        m_pTabs->ChangeSelection(std::size_t(tab));
    // Built afresh on each showing, so the list matches the tests as they are now.
    if (tab == 1)
        m_pTodo->BuildScheduledTestsHtml();
}

// Replaces whatever is in the field, so typed text that should survive must go through SaveNotes
// first. The flag keeps the text handler from taking the filling for an edit.
void CViewExperiment::ShowNotes()
{
    m_bFilling = true;
    m_pNotes->ChangeValue(m_Experiment.IsOpen() ? m_Experiment.GetNotes() : wxString());
    m_bFilling = false;
}

void CViewExperiment::SaveNotes()
{
    if (!m_Experiment.IsOpen())
        return;
    const wxString text = m_pNotes->GetValue();
    // Unchanged notes need no access to the file.
    if (text == m_Experiment.GetNotes())
        return;
    m_Experiment.SetNotes(text);
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    // Bound, and written even to a file that has no Notes row yet.
    SetInfoValue(db, "Notes", text);
}
