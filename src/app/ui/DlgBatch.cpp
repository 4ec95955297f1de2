/*
 * Builds three dialogs and turns what the user chose into plain values for the caller. The batch
 * dialog works directly on the caller's vector of test ids: it fills the tree from it, checks
 * those tests, and on OK removes the ones left unchecked. The report dialog shows a finished text
 * and can copy it, and the schedule dialog joins a day and a time into one number of seconds.
 * Results are set in TransferDataFromWindow, which runs on OK, so they mean nothing after a
 * cancel.
 */
#include "app/ui/DlgBatch.h"

#include "controls/MyEdit.h"
#include "controls/TextRoom.h"
#include "experiment/Experiment.h"
#include "reports/ui/ReportGridCtrl.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <algorithm>

CDlgBatch::CDlgBatch(wxWindow* parent, CExperiment& experiment, std::vector<int>& ids)
    : CPositionDialog(parent, IDD, "Batch analysis", "DlgBatch"), m_Ids(ids)
{
    auto* prompt = new wxStaticText(this, IDC_PROMPT, "Please select the tests to analyse:");
    m_pGrid = new CReportGridCtrl(this, IDC_GRID, experiment);
    m_pGrid->m_nCheckStyle = 2;
    m_pGrid->GetModel().m_bPropagateChecks = true;
    m_pGrid->SetMinSize(FromDIP(wxSize(420, 260)));
    m_pGrid->SetTitleColumnOnly();
    m_pGrid->GetModel().SetGroupBy(experiment.m_strGroupBy, experiment.m_nOrderField);
    m_pGrid->DeleteAllRows();
    // The ids stand between commas, as in ",3,17,", so that a search for ",7," finds no match
    // inside 17.
    wxString list = ",";
    for (int id : m_Ids)
        list << wxString::Format("%d,", id);
    CReportGridModel& model = m_pGrid->GetModel();
    model.BuildGroupTree(kAllProtocols, m_Ids.empty() ? wxString("()") : list, "");
    if (!m_Ids.empty())
    {
        // CheckTestsInList reports through these two flags; they are not read here, since all the
        // candidates start checked.
        bool anyChecked = false;
        bool anyUnchecked = false;
        for (const auto& root : model.m_Roots)
            model.CheckTestsInList(root.get(), list, anyChecked, anyUnchecked);
    }
    // The rows are made after the checks are set in the model, so the grid is filled from the
    // finished state.
    m_pGrid->RefillRows();

    m_pAim = new wxCheckBox(this, IDC_AIM, "Try to reach the best possible detection rate.");
    m_pRateLabel = new wxStaticText(this, IDC_RATE_LABEL, "Try to reach a detection rate above:");
    m_pRate = new CMyEdit(this, IDC_RATE, wxString(), wxDefaultPosition, FromDIP(wxSize(60, -1)));
    m_pRate->m_bIntegersOnly = true;
    m_pRate->m_bRange = true;
    m_pRate->m_nMin = 0;
    m_pRate->m_nMax = 100;
    m_pRate->ChangeValue(wxString::Format("%d", kDefaultRate));
    m_pRateUnit = new wxStaticText(this, IDC_RATE_UNIT, "%");
    // SetValue sends no event, so ShowRate does not run here; the rate's controls are visible from
    // their creation, which matches a ticked box.
    m_pAim->SetValue(true);
    m_pAim->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ShowRate(m_pAim->GetValue()); });

    const int m = FromDIP(8);
    auto* rate = new wxBoxSizer(wxHORIZONTAL);
    rate->Add(m_pRateLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, m);
    rate->Add(m_pRate, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, m / 2);
    rate->Add(m_pRateUnit, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(prompt, 0, wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(m_pGrid, 1, wxEXPAND | wxALL, m);
    top->Add(m_pAim, 0, wxLEFT | wxRIGHT | wxBOTTOM, m);
    top->Add(rate, 0, wxLEFT | wxRIGHT | wxBOTTOM, m);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, m);
    FinishLayout(top);
}

// The sizer skips hidden windows, so the layout is done again to close or reopen the row.
void CDlgBatch::ShowRate(bool show)
{
    m_pRateLabel->Show(show);
    m_pRate->Show(show);
    m_pRateUnit->Show(show);
    Layout();
}

bool CDlgBatch::TransferDataFromWindow()
{
    // The clamp keeps the result a percentage whatever the field returns. A rate of 0 typed with
    // the box ticked gives the same result as an unticked box.
    m_nTargetRate = m_pAim->GetValue() ? std::clamp(m_pRate->GetIntValue(), 0, 100) : 0;
    // Each protocol is a root of its own.
    wxString checked;
    const CReportGridModel& model = m_pGrid->GetModel();
    for (const auto& root : model.m_Roots)
        checked << model.GetCheckedTestIds(root.get());
    // The walk goes backwards so that erasing is harmless to the rest of it: erase returns the
    // position after the removed id, and the next step back lands on the one before. With ids 3,
    // 7, 9 and ",3,9," checked, 9 stays, 7 goes, the iterator stands at 9 again and steps to 3.
    // The remaining ids keep their order.
    for (auto it = m_Ids.end(); it != m_Ids.begin();)
    {
        --it;
        if (!checked.Contains(wxString::Format(",%d,", *it)))
            it = m_Ids.erase(it);
    }
    // The caller's vector is empty by now, and the dialog ends as cancelled; returning false keeps
    // the OK handling from closing it a second time.
    if (m_Ids.empty())
    {
        // Nothing to analyse: the batch does not start.
        CloseDialog(IDCANCEL);
        return false;
    }
    return true;
}

CDlgTaskQueueReport::CDlgTaskQueueReport(wxWindow* parent, const wxString& report)
    : CPositionDialog(parent, IDD, "Batch analysis report", "DlgTaskQueueReport")
{
    m_pReport = new wxTextCtrl(this, IDC_REPORT, wxString(), wxDefaultPosition, FromDIP(wxSize(560, 320)),
                               wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    GiveTextRoom(*m_pReport);
    m_pReport->ChangeValue(report);
    auto* copy = new wxButton(this, IDC_CLIPBOARD, "Clipboard");
    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyToClipboard(); });
    const int m = FromDIP(8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(copy, 0, wxRIGHT, m);
    buttons->AddStretchSpacer();
    buttons->Add(CreateButtonRow(DLG_BUTTONS_CANCEL), 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pReport, 1, wxEXPAND | wxALL, m);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m);
    FinishLayout(top);
}

void CDlgTaskQueueReport::CopyToClipboard()
{
    // The whole text goes, whatever the user has selected.
    wxClipboardLocker locker;
    // The clipboard can be held by another program; then nothing is copied and no message appears.
    if (!locker)
        return;
    // The clipboard takes ownership of the data object, so it must not be deleted here. Flush
    // leaves the text available after the program ends.
    wxTheClipboard->SetData(new wxTextDataObject(m_pReport->GetValue()));
    wxTheClipboard->Flush();
}

CDlgSchedule::CDlgSchedule(wxWindow* parent)
    : CPositionDialog(parent, IDD, "Schedule tests", wxString(), wxDEFAULT_DIALOG_STYLE)
{
    auto* prompt = new wxStaticText(this, IDC_PROMPT, "Set the scheduled date for the selected tests.");
    m_pDate = new wxDatePickerCtrl(this, IDC_DATE, wxDateTime::Now(), wxDefaultPosition, wxDefaultSize,
                                   wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    m_pTime = new wxTimePickerCtrl(this, IDC_TIME, wxDateTime::Now());
    const int m = FromDIP(10);
    auto* pickers = new wxBoxSizer(wxHORIZONTAL);
    pickers->Add(m_pDate, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, m);
    pickers->Add(m_pTime, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(prompt, 0, wxLEFT | wxRIGHT | wxTOP, m);
    top->Add(pickers, 0, wxEXPAND | wxALL, m);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, m);
    SetInitialFocus(m_pDate);
    FinishLayout(top);
}

bool CDlgSchedule::TransferDataFromWindow()
{
    wxDateTime when = m_pDate->GetValue();
    const wxDateTime time = m_pTime->GetValue();
    // False keeps the dialog open, with m_Date as it was.
    if (!when.IsValid())
        return false;
    // The day comes from one control and the clock time from the other: 12 March with 14:30:00
    // gives 12 March 14:30:00. Without a valid time the date's own time stays.
    if (time.IsValid())
        when.SetHour(time.GetHour()).SetMinute(time.GetMinute()).SetSecond(time.GetSecond());
    // The chosen time is read as local time, and the ticks count from 1970 in UTC.
    m_Date = when.GetTicks();
    return true;
}
