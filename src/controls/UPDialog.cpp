#include "controls/UPDialog.h"

#include "core/AppCore.h"
#include "platform/AppMessage.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/log.h>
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
class CUPDialogWindow : public CDlgProgress
{
public:
    explicit CUPDialogWindow(CUPDialog& owner);

    void OnAppMessage(wxThreadEvent& event);
    void EnableCancel(bool enable);
    void Cancel();
    // Escape and Close ask for cancellation like the button; the dialog ends only with the worker.
    void OnEscape() override
    {
        if (GetCancel()->IsEnabled())
            Cancel();
    }

private:
    static tProgressLayout LayoutOf(const CUPDialog& owner);

    CUPDialog& m_owner;
    wxTimer m_Pulse;
};

tProgressLayout CUPDialogWindow::LayoutOf(const CUPDialog& owner)
{
    tProgressLayout layout;
    layout.nTemplate = owner.m_nTemplate;
    layout.nTextId = owner.m_nTextId;
    layout.nLogId = owner.m_nLogId;
    layout.nProgressId = owner.m_nProgressId;
    layout.nCancelId = owner.m_nCancelId;
    return layout;
}

CUPDialogWindow::CUPDialogWindow(CUPDialog& owner)
    : CDlgProgress(owner.m_pParent, owner.m_strCaption, LayoutOf(owner)), m_owner(owner)
{
    // Whatever its notification, a command of the cancel control asks for cancellation, even
    // while the button is disabled.
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Cancel(); }, m_owner.m_nCancelId);
    Bind(platform::EVT_APP_MESSAGE, &CUPDialogWindow::OnAppMessage, this);
    m_Pulse.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { GetProgress()->Pulse(); });

    if (!owner.m_bAllowCancel)
        EnableCancel(false);
    // A bar made for percentages ignores the marquee request and shows what the worker sends.
    if (owner.m_bMarquee && owner.m_nTemplate == IDD_UPDIALOG_MARQUEE)
    {
        GetProgress()->Pulse();
        m_Pulse.Start(kPulseMs);
    }
    else
        GetProgress()->SetValue(0);
}

void CUPDialogWindow::EnableCancel(bool enable)
{
    GetCancel()->Enable(enable);
    EnableCloseButton(enable);
}

void CUPDialogWindow::Cancel()
{
    if (!m_owner.RequestCancel())
        return;
    SetStatusText(m_owner.m_strCancelText);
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
            GetProgress()->SetValue(std::clamp<int>(static_cast<int>(msg.wParam), 0, 100));
        break;
    case UPDM_SETTEXT:
        // Reports still queued when Cancel was pressed must not hide the cancel text.
        if (!m_owner.m_Data.m_bTerminate.load())
            SetStatusText(msg.text);
        break;
    case UPDM_CANCEL:
        Cancel();
        break;
    case UPDM_SETLOG:
        SetLogText(msg.text);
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
