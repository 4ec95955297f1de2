/*
 * Runs one import per dialog and shows its log. The constructor builds the window and starts a
 * short timer; OnTimer waits for the window to be shown, then calls RunImport, which prepares the
 * import, does the long part through CUPDialog and finishes it afterwards. AppendLog receives the
 * import's messages through a callback. m_bRunning and m_bDone guard the sequence: both block a
 * second run, and m_bRunning also blocks Escape.
 */
#include "animals/ui/DlgImportAnimals.h"

#include "controls/PPHtmlStatic.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace
{
constexpr int kTimerId = 5246;
constexpr int kPictureId = 667;
} // namespace

CDlgImportAnimals::CDlgImportAnimals(wxWindow* parent, CAnimalsContext& experiment, const wxString& path,
                                     bool workbook)
    : CPositionDialog(parent, IDD, "Import of animals", "DlgImportAnimals"), m_strPath(path),
      m_bWorkbook(workbook),
      m_Import(experiment, [this](const wxString& text, int breaks) { AppendLog(text, breaks); }),
      m_Timer(this, kTimerId)
{
    auto* picture = new CPPHtmlStatic(this, IDC_PICTURE,
                                      wxString::Format("<bmp idres=%d width=75 height=100>", kPictureId),
                                      wxDefaultPosition, FromDIP(wxSize(80, 105)));
    m_pLog = new wxTextCtrl(this, IDC_LOG, wxString(), wxDefaultPosition, FromDIP(wxSize(520, 320)),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    m_pLog->SetBackgroundColour(*wxWHITE);

    const int border = FromDIP(12);
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(picture, 0, wxRIGHT, border);
    body->Add(m_pLog, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* copy = new wxButton(this, IDC_COPY, "Copy to the clipboard");
    buttons->Add(copy, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(CreateButtonRow(DLG_BUTTONS_OK), 0, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, border);
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);

    copy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CopyToClipboard(); });
    Bind(wxEVT_TIMER, &CDlgImportAnimals::OnTimer, this, kTimerId);
    FinishLayout(top);

    AppendLog(FormatLang(IDS_IMPORT_START, path), 2);
    m_Timer.Start(50);
}

void CDlgImportAnimals::AppendLog(const wxString& text, int lineBreaks)
{
    // The breaks follow the text, so "a\r\nb" with 2 adds "a\nb\n\n"; a negative count adds none.
    wxString line = text;
    line.Replace("\r\n", "\n");
    m_pLog->AppendText(line + wxString('\n', static_cast<std::size_t>(std::max(lineBreaks, 0))));
    m_pLog->ShowPosition(m_pLog->GetLastPosition());
    // The dialog stays painted while the import runs; only this dialog takes input meanwhile.
    if (m_bRunning && IsShown())
        wxSafeYield(this, true);
}

void CDlgImportAnimals::OnTimer(wxTimerEvent&)
{
    // Ticks come every 50 ms. While the window is not on screen, ten of them are spent waiting, so
    // the import starts at the eleventh, after about 550 ms, even if the window never shows.
    if (!IsShownOnScreen() && m_nCountdown > 0)
    {
        --m_nCountdown;
        return;
    }
    m_Timer.Stop();
    RunImport();
}

void CDlgImportAnimals::RunImport()
{
    // The timer may still be ticking when the caller is not OnTimer. The flags below turn away a
    // repeated call, so the file is not imported twice.
    m_Timer.Stop();
    if (m_bRunning || m_bDone)
        return;
    m_bRunning = true;
    if (wxWindow* close = GetButton(wxID_OK))
        close->Disable();
    // Read and written on a worker under the progress window, which the user may cancel.
    m_Import.Prepare();
    CUPDialog progress(
        this,
        [this](tUPWorkerData* data)
        {
            m_Import.Work(m_strPath, m_bWorkbook,
                          [data](const wxString& status, int percent)
                          {
                              // An empty status leaves the previous text standing and moves only
                              // the percentage; returning false tells the import that the user
                              // cancelled.
                              if (!status.empty())
                                  data->SetText(status);
                              data->SetProgress(percent);
                              return !data->IsCancelled();
                          });
            return true;
        },
        nullptr, LangString(IDS_IMPORT_ANIMALS), true, false);
    progress.DoModal();
    m_Import.Finish();
    // Cleared only after Finish, so that a line logged by Finish still takes the repainting branch
    // of AppendLog.
    m_bRunning = false;
    m_bDone = true;
    if (wxWindow* close = GetButton(wxID_OK))
    {
        close->Enable();
        close->SetFocus();
    }
}

wxString CDlgImportAnimals::GetLog() const
{
    return m_pLog->GetValue();
}

void CDlgImportAnimals::CopyToClipboard()
{
    // The locker opens the clipboard and closes it on leaving; if it cannot be opened, nothing is
    // copied. The clipboard takes ownership of the data object.
    wxClipboardLocker locker;
    if (!!locker)
        wxTheClipboard->SetData(new wxTextDataObject(m_pLog->GetValue()));
}

void CDlgImportAnimals::OnEscape()
{
    // Closing while rows are being written would leave the import half done and the log unread.
    if (m_bRunning)
        return;
    CPositionDialog::OnEscape();
}
