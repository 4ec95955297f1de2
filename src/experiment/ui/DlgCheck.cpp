/*
 * Checks the experiment's tests one after another against the rules ticked in the dialog and
 * gathers the findings into a text report. The dialog first shows the rules with Start and then,
 * from RunCheck on, the report with progress and Cancel. The loop runs inside the button's
 * handler, so it pumps events between tests; Cancel only sets a flag that the loop reads before
 * the next test. While m_bRunning is set, Escape does nothing and a second start returns at once.
 * The report is kept twice, as a string for the clipboard and in the control for reading.
 */
#include "experiment/ui/DlgCheck.h"

#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/TestCheck.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRepository.h"
#include "experiment/TestViewContext.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CDlgCheck::CDlgCheck(wxWindow* parent, const CTestViewContext& experiment)
    : CPositionDialog(parent, IDD, "Check", "DlgCheck"), m_Experiment(experiment)
{
    const int gap = FromDIP(8);
    auto* rules = new wxBoxSizer(wxVERTICAL);
    const auto check = [this, rules, gap](int id, const char* text, int indent)
    {
        auto* box = new wxCheckBox(this, id, text);
        box->SetValue(true);
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(box, 0, wxLEFT, indent ? 3 * gap : 0);
        rules->Add(line, 0, wxTOP, gap / 2);
        return box;
    };
    check(IDC_VIDEO_EXISTS, "Check that the video file exists.", 0);
    check(IDC_VIDEO_IN_FOLDER, "Check that the video file lies in the folder of the experiment.", 1);
    check(IDC_ARENA, "Check the arena.", 0);
    check(IDC_RATE, "Check the detection rate.", 0);
    // Creates the edit, stores it in the member passed by reference and presets its value. With
    // range set the edit gets the limits 0 to 100, as the percentage does; the gap in seconds gets
    // none here.
    const auto row = [this, rules, gap](int labelId, const char* label, int editId, CMyEdit*& edit,
                                        int unitId, const char* unit, int value, bool range)
    {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(this, labelId, label), 0, wxALIGN_CENTER_VERTICAL);
        edit = new CMyEdit(this, editId, wxString(), wxDefaultPosition, FromDIP(wxSize(60, -1)));
        edit->m_bIntegersOnly = true;
        edit->m_bShowZero = true;
        if (range)
        {
            edit->m_bRange = true;
            edit->m_nMin = 0;
            edit->m_nMax = 100;
        }
        edit->SetIntValue(value);
        line->Add(edit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap / 2);
        line->Add(new wxStaticText(this, unitId, unit), 0, wxALIGN_CENTER_VERTICAL);
        rules->Add(line, 0, wxLEFT | wxTOP, gap / 2);
        line->PrependSpacer(3 * gap);
    };
    row(IDC_RATE_LABEL, "Rate >= ", IDC_RATE_EDIT, m_pRate, IDC_RATE_UNIT, "%", 90, true);
    row(IDC_GAP_LABEL, "Gap <= ", IDC_GAP_EDIT, m_pGap, IDC_GAP_UNIT, "sec.", 10, false);

    m_pReport = new wxTextCtrl(this, IDC_REPORT, wxString(), wxDefaultPosition, FromDIP(wxSize(520, 260)),
                               wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    m_pReport->SetBackgroundColour(*wxWHITE);
    // Hidden windows take no room in a sizer, so the report and the progress text use no space
    // until RunCheck shows them.
    m_pReport->Hide();
    m_pProgress = new wxStaticText(this, IDC_PROGRESS, wxString());
    m_pProgress->Hide();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_START, "Start"), 0, wxALIGN_CENTER_VERTICAL);
    auto* cancel = new wxButton(this, IDC_CANCEL_CHECK, "Cancel");
    cancel->Hide();
    buttons->Add(cancel, 0, wxALIGN_CENTER_VERTICAL);
    auto* clipboard = new wxButton(this, IDC_CLIPBOARD, "Clipboard");
    clipboard->Hide();
    buttons->Add(clipboard, 0, wxALIGN_CENTER_VERTICAL);
    buttons->Add(m_pProgress, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(rules, 0, wxALL, 2 * gap);
    sizer->Add(m_pReport, 1, wxEXPAND | wxLEFT | wxRIGHT, 2 * gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 2 * gap);

    // Bound without an id: checkbox events travel up to the dialog, so a click on any of the rule
    // boxes lands here.
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ShowRuleControls(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { RunCheck(); }, IDC_START);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CancelCheck(); }, IDC_CANCEL_CHECK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CopyReport(); }, IDC_CLIPBOARD);
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             // The check's loop still runs: the dialog waits for its end.
             if (m_bRunning && event.CanVeto())
                 event.Veto();
             else
                 event.Skip();
         });
    FinishLayout(sizer);
    ShowRuleControls();
}

wxCheckBox* CDlgCheck::GetRule(int id) const
{
    return dynamic_cast<wxCheckBox*>(FindWindow(id));
}

void CDlgCheck::ShowRuleControls()
{
    GetRule(IDC_VIDEO_IN_FOLDER)->Show(GetRule(IDC_VIDEO_EXISTS)->GetValue());
    const bool rate = GetRule(IDC_RATE)->GetValue();
    for (const int id :
         {IDC_RATE_LABEL, IDC_RATE_EDIT, IDC_RATE_UNIT, IDC_GAP_LABEL, IDC_GAP_EDIT, IDC_GAP_UNIT})
        FindWindow(id)->Show(rate);
    Layout();
}

void CDlgCheck::OnEscape()
{
    if (!m_bRunning)
        CPositionDialog::OnEscape();
}

void CDlgCheck::Pump()
{
    // Only user-interface and input events are let through; others stay queued. Without an active
    // loop nothing is dispatched, and Cancel cannot be heard.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
}

wxString CDlgCheck::GetReportText() const
{
    return m_strReport;
}

void CDlgCheck::AppendReport(const wxString& text)
{
    m_strReport << text;
    // The control shows the lines with the platform's own line end.
    wxString shown = text;
    shown.Replace("\r\n", "\n");
    m_pReport->AppendText(shown);
    m_pReport->SetInsertionPointEnd();
}

void CDlgCheck::RunCheck()
{
    if (m_bRunning)
        return;
    tTestCheckRules rules;
    rules.m_bVideoExists = GetRule(IDC_VIDEO_EXISTS)->GetValue();
    // The folder rule counts only together with the existence rule: when that one is unticked the
    // folder box is hidden but may still hold its tick.
    rules.m_bVideoInFolder = rules.m_bVideoExists && GetRule(IDC_VIDEO_IN_FOLDER)->GetValue();
    rules.m_bArena = GetRule(IDC_ARENA)->GetValue();
    rules.m_bRate = GetRule(IDC_RATE)->GetValue();
    rules.m_nMinRate = m_pRate->GetIntValue();
    rules.m_nMaxGapSeconds = m_pGap->GetIntValue();

    // The rules were copied above, so their controls can go; nothing below shows them again.
    for (const int id :
         {IDC_START, IDC_VIDEO_EXISTS, IDC_VIDEO_IN_FOLDER, IDC_ARENA, IDC_RATE, IDC_RATE_LABEL,
          IDC_RATE_EDIT, IDC_RATE_UNIT, IDC_GAP_LABEL, IDC_GAP_EDIT, IDC_GAP_UNIT})
        FindWindow(id)->Hide();
    FindWindow(IDC_CANCEL_CHECK)->Show();
    m_pReport->Show();
    m_pProgress->Show();
    GetButton(IDOK)->Disable();
    m_pReport->Clear();
    m_strReport.clear();
    Layout();
    Fit();

    // Both flags are set before the first Pump: events handled there already meet a running check,
    // and a Cancel pressed there ends the loop before its first test.
    m_bRunning = true;
    m_bCancel = false;
    Pump();
    SQLite::Database db;
    // One connection serves the whole run. If it cannot be opened the loop still runs, only with
    // no record loaded.
    const bool open = OpenExperimentDb(db, nullptr, true, false, false);
    // Raw pointers into the experiment's map: the tests must stay in place for the whole run,
    // although Pump lets other handlers in between.
    std::vector<const CInfosTest*> tests;
    for (const auto& [id, test] : m_Experiment.Tests())
        tests.push_back(test.get());
    const int count = int(tests.size());
    for (int i = 0; i < count; ++i)
    {
        if (m_bCancel)
            break;
        m_pProgress->SetLabel(FormatLang(913, i + 1, count));
        const CInfosTest& test = *tests[std::size_t(i)];
        CTestRecord full;
        // Stays null when the rate rule is off, the test is not analysed, the database could not
        // be opened or LoadTest fails. CheckTest is called in all of these cases and then gets the
        // null pointer.
        CTestRecord* loaded = nullptr;
        if (rules.m_bRate && test.GetStatus(m_Experiment, true) == TestStatus::Analysed && open)
        {
            full.m_Id = test.m_Id;
            if (LoadTest(db, m_Experiment, full, true))
                loaded = &full;
        }
        const std::vector<wxString> findings = CheckTest(m_Experiment, test, rules, loaded);
        if (!findings.empty())
        {
            AppendReport(FormatCheckedTest(m_Experiment, test, findings));
        }
        // Runs before Pump and before the flag is read again, so a hook that cancels after test 3
        // of 10 leaves tests 4 to 10 unchecked.
        if (m_AfterTest)
            m_AfterTest(i + 1);
        Pump();
    }
    m_bRunning = false;
    m_pProgress->Hide();
    FindWindow(IDC_CLIPBOARD)->Show();
    FindWindow(IDC_CANCEL_CHECK)->Hide();
    GetButton(IDOK)->Enable();
    // Cancel is looked at first: an interrupted run without findings must not get the text meant
    // for a complete run with an empty report.
    if (m_bCancel)
        AppendReport(LangString(914) + "\r\n");
    else if (m_strReport.empty())
        AppendReport(LangString(910));
    Layout();
}

void CDlgCheck::CopyReport()
{
    if (wxTheClipboard->Open())
    {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new wxTextDataObject(m_strReport));
        wxTheClipboard->Close();
    }
}
