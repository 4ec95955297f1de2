#include "controls/UPDialog.h"

#include "core/AppCore.h"
#include "platform/AppMessage.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace
{
constexpr int kCaptionMax = 255;

// Slot of a report kind in the sequence table; -1 for messages that are never skipped.
int ReportSlot(int message)
{
    switch (message)
    {
    case UPDM_SETTEXT:
        return 0;
    case UPDM_SETPROGRESS:
        return 1;
    case UPDM_SETLOG:
        return 2;
    default:
        return -1;
    }
}
constexpr int kPulseMs = 80;

// A control the text may land in: a static or, in the log layout, a one-line edit.
void SetControlText(wxWindow* control, const wxString& text)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(control))
        edit->ChangeValue(text);
    else if (auto* label = dynamic_cast<wxStaticText*>(control))
        label->SetLabelText(text);
}
} // namespace

bool tUPWorkerData::HasDialog() const
{
    std::lock_guard lock(m_mutex);
    return m_pDialog != nullptr;
}

void tUPWorkerData::Post(int message, std::intptr_t wParam, const wxString& text) const
{
    // Held across the post so that the dialog cannot go between the check and the queueing.
    std::lock_guard lock(m_mutex);
    if (m_pDialog == nullptr || m_bTerminate.load())
        return;
    const int slot = ReportSlot(message);
    const std::intptr_t sequence = slot < 0 ? 0 : ++m_latest[slot];
    platform::PostAppMessage(m_pDialog, message, wParam, sequence, text);
}

bool tUPWorkerData::IsStale(int message, std::intptr_t sequence) const
{
    const int slot = ReportSlot(message);
    return slot >= 0 && sequence != m_latest[slot].load();
}

void tUPWorkerData::PostEnd(int code) const
{
    std::lock_guard lock(m_mutex);
    if (m_pDialog != nullptr)
        platform::PostAppMessage(m_pDialog, UPDM_ENDDIALOG, code);
}

void tUPWorkerData::SetDialog(wxEvtHandler* dialog)
{
    std::lock_guard lock(m_mutex);
    m_pDialog = dialog;
}

// The window of one run. Lives on the stack of DoModal; handles every message of the run on the
// user-interface thread.
class CUPDialogWindow : public wxDialog
{
public:
    explicit CUPDialogWindow(CUPDialog& owner);

    void OnAppMessage(wxThreadEvent& event);
    void EnableCancel(bool enable);
    void Cancel();

private:
    void Build();

    CUPDialog& m_owner;
    wxWindow* m_pText = nullptr;
    wxTextCtrl* m_pLog = nullptr;
    wxGauge* m_pProgress = nullptr;
    wxButton* m_pCancel = nullptr;
    wxTimer m_Pulse;
};

CUPDialogWindow::CUPDialogWindow(CUPDialog& owner) : m_owner(owner)
{
    Create(owner.m_pParent, wxID_ANY, owner.m_strCaption, wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    Build();
    // Escape and Close ask for cancellation like the button; the dialog ends only with the worker.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (event.GetKeyCode() == WXK_ESCAPE)
             {
                 if (m_pCancel != nullptr && m_pCancel->IsEnabled())
                     Cancel();
                 return;
             }
             event.Skip();
         });
    Bind(wxEVT_CLOSE_WINDOW,
         [this](wxCloseEvent& event)
         {
             if (m_pCancel == nullptr || m_pCancel->IsEnabled())
                 Cancel();
             event.Veto();
         });
    // Whatever its notification, a command of the cancel control asks for cancellation, even
    // while the button is disabled.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, m_owner.m_nCancelId);
    Bind(platform::EVT_APP_MESSAGE, &CUPDialogWindow::OnAppMessage, this);
    m_Pulse.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_pProgress->Pulse(); });
}

void CUPDialogWindow::Build()
{
    const auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto dsize = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    const CUPDialog& o = m_owner;

    wxSize client;
    wxPoint textPos, progressPos, cancelPos;
    wxSize textSize, progressSize, cancelSize = dsize(50, 14);
    bool barHasMarquee = false;
    switch (o.m_nTemplate)
    {
    case IDD_UPDIALOG_PERCENT:
    case IDD_UPDIALOG_MARQUEE:
        client = dsize(234, 95);
        textPos = du(7, 7);
        textSize = dsize(220, 40);
        progressPos = du(7, 51);
        progressSize = dsize(220, 14);
        cancelPos = du(92, 74);
        barHasMarquee = o.m_nTemplate == IDD_UPDIALOG_MARQUEE;
        break;
    case IDD_UPDIALOG_LOG:
        client = dsize(397, 248);
        textPos = du(7, 187);
        textSize = dsize(383, 15);
        progressPos = du(7, 207);
        progressSize = dsize(383, 14);
        cancelPos = du(171, 227);
        break;
    default:
        client = dsize(187, 70);
        textPos = du(7, 7);
        textSize = dsize(172, 8);
        progressPos = du(7, 25);
        progressSize = dsize(172, 14);
        cancelPos = du(129, 50);
        break;
    }
    // Toolkit buttons and bars have a minimum height of their own.
    cancelSize.y = std::max(cancelSize.y, wxButton::GetDefaultSize(this).y);

    if (o.m_nTemplate == IDD_UPDIALOG_LOG)
    {
        m_pText = new wxTextCtrl(this, o.m_nTextId, wxString(), textPos, textSize, wxTE_READONLY);
        if (o.m_nLogId >= 0)
            m_pLog = new wxTextCtrl(this, o.m_nLogId, wxString(), du(7, 7), dsize(383, 176),
                                    wxTE_READONLY | wxTE_MULTILINE | wxVSCROLL);
    }
    else
        m_pText = new wxStaticText(this, o.m_nTextId, wxString(), textPos, textSize,
                                   wxST_NO_AUTORESIZE | wxALIGN_LEFT);
    m_pProgress =
        new wxGauge(this, o.m_nProgressId, 100, progressPos, progressSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_pCancel = new wxButton(this, o.m_nCancelId, LangString(614), cancelPos, cancelSize);
    if (wxWindow* button2 = FindWindow(2))
        button2->SetLabel(LangString(614));
    SetClientSize(wxSize(client.x, std::max(client.y, cancelPos.y + cancelSize.y + 8)));
    CentreOnParent();

    if (!o.m_bAllowCancel)
        EnableCancel(false);
    // A bar made for percentages ignores the marquee request and shows what the worker sends.
    if (o.m_bMarquee && barHasMarquee)
    {
        m_pProgress->Pulse();
        m_Pulse.Start(kPulseMs);
    }
    else
        m_pProgress->SetValue(0);
    m_pCancel->SetFocus();
}

void CUPDialogWindow::EnableCancel(bool enable)
{
    if (m_pCancel != nullptr)
        m_pCancel->Enable(enable);
    EnableCloseButton(enable);
}

void CUPDialogWindow::Cancel()
{
    if (!m_owner.RequestCancel())
        return;
    SetControlText(m_pText, m_owner.m_strCancelText);
    EnableCancel(false);
}

void CUPDialogWindow::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage msg = platform::GetAppMessage(event);
    if (m_owner.m_Data.IsStale(msg.message, msg.lParam))
        return;
    switch (msg.message)
    {
    case UPDM_DISABLECANCEL:
        EnableCancel(false);
        break;
    case UPDM_ENABLECANCEL:
        EnableCancel(true);
        break;
    case UPDM_ENDDIALOG:
        m_Pulse.Stop();
        EndModal(static_cast<int>(msg.wParam));
        break;
    case UPDM_SETPROGRESS:
        if (!m_Pulse.IsRunning())
            m_pProgress->SetValue(std::clamp<int>(static_cast<int>(msg.wParam), 0, 100));
        break;
    case UPDM_SETTEXT:
        // Reports still queued when Cancel was pressed must not hide the cancel text.
        if (!m_owner.m_Data.m_bTerminate.load())
            SetControlText(m_pText, msg.text);
        break;
    case UPDM_CANCEL:
        Cancel();
        break;
    case UPDM_SETLOG:
        if (m_pLog != nullptr)
        {
            m_pLog->ChangeValue(msg.text);
            m_pLog->ShowPosition(m_pLog->GetLastPosition());
        }
        break;
    default:
        event.Skip();
        break;
    }
}

CUPDialog::CUPDialog(wxWindow* parent, UPWorkerProc worker, void* arg, const wxString& caption,
                     bool allowCancel, bool marquee)
    : m_pParent(parent), m_bAllowCancel(allowCancel), m_bMarquee(marquee),
      m_strCaption(caption.Left(kCaptionMax)), m_strCancelText(LangString(422).Left(kCaptionMax))
{
    m_Data.m_pArg = arg;
    m_Data.m_Worker = std::move(worker);
}

CUPDialog::~CUPDialog()
{
    Cleanup();
}

void CUPDialog::SetDialogTemplate(int templateId, int textId, int progressId, int cancelId)
{
    SetDialogTemplate(templateId, textId, -1, progressId, cancelId);
}

void CUPDialog::SetDialogTemplate(int templateId, int textId, int logId, int progressId, int cancelId)
{
    m_nTemplate = templateId;
    m_nTextId = textId;
    m_nLogId = logId;
    m_nProgressId = progressId;
    m_nCancelId = cancelId;
}

bool CUPDialog::RequestCancel()
{
    std::lock_guard lock(m_endMutex);
    if (m_bWorkerDone)
        return false;
    m_Data.m_bTerminate = true;
    return true;
}

void CUPDialog::WorkerThread()
{
    pthread_setname_np(pthread_self(), "morvena-updlg");
    m_Data.m_bRunning = true;
    bool ok = false;
    if (!m_Data.m_bTerminate.load() && m_Data.m_Worker)
    {
        try
        {
            ok = m_Data.m_Worker(&m_Data);
        }
        catch (const std::exception& e)
        {
            wxLogError("Worker failed: %s", e.what());
        }
        catch (...)
        {
            wxLogError("Worker failed");
        }
    }
    int code = 0;
    {
        std::lock_guard lock(m_endMutex);
        m_bWorkerDone = true;
        code = m_Data.m_bTerminate.load() ? UPD_CANCELLED : ok ? UPD_SUCCESS : UPD_FAILURE;
    }
    m_Data.m_bRunning = false;
    m_Data.PostEnd(code);
}

int CUPDialog::DoModal()
{
    Cleanup();
    CUPDialogWindow window(*this);
    m_pDialog = &window;
    m_Data.SetDialog(&window);
    // Started from inside the modal loop, so that the end of a quick worker finds the loop running.
    window.CallAfter(
        [this, &window]
        {
            try
            {
                m_Thread = std::thread(&CUPDialog::WorkerThread, this);
            }
            catch (const std::system_error&)
            {
                window.EndModal(UPD_NO_THREAD);
            }
        });
    const int code = window.ShowModal();
    m_Data.SetDialog(nullptr);
    m_pDialog = nullptr;
    Cleanup();
    return code;
}

void CUPDialog::Cleanup()
{
    {
        std::lock_guard lock(m_endMutex);
        m_Data.m_bTerminate = true;
    }
    if (m_Thread.joinable())
    {
        // Only a run ended from outside its worker gets here with the worker still going. It may
        // be asking the user something through the interface services: keep serving events.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_dwStopTimeout);
        bool reported = false;
        while (m_Data.m_bRunning.load())
        {
            if (!reported && std::chrono::steady_clock::now() > deadline)
            {
                wxLogWarning("The worker of \"%s\" is still running; waiting for it to stop.", m_strCaption);
                reported = true;
            }
            if (wxTheApp != nullptr)
                wxTheApp->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        m_Thread.join();
    }
    m_Data.SetDialog(nullptr);
    std::lock_guard lock(m_endMutex);
    m_Data.m_bRunning = false;
    m_Data.m_bTerminate = false;
    m_bWorkerDone = false;
}
