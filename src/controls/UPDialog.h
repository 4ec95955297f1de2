#pragma once

#include "controls/DlgProgress.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class wxEvtHandler;
class wxWindow;

// Messages of the progress dialog, queued to it by value (WM_USER + 1234 to + 1240).
inline constexpr int UPDM_DISABLECANCEL = 0x400 + 1234;
inline constexpr int UPDM_ENABLECANCEL = 0x400 + 1235;
inline constexpr int UPDM_ENDDIALOG = 0x400 + 1236;
inline constexpr int UPDM_SETPROGRESS = 0x400 + 1237;
inline constexpr int UPDM_SETTEXT = 0x400 + 1238;
inline constexpr int UPDM_CANCEL = 0x400 + 1239;
inline constexpr int UPDM_SETLOG = 0x400 + 1240;

// End codes of a run. A non-zero high word is a cancellation by the user.
inline constexpr int UPD_SUCCESS = 1;
inline constexpr int UPD_FAILURE = 2;
inline constexpr int UPD_NO_THREAD = 3;
inline constexpr int UPD_CANCELLED = 0x10002;

struct tUPWorkerData;
// The work itself, called once on the worker thread. True for success.
using UPWorkerProc = std::function<bool(tUPWorkerData*)>;

// What the dialog shares with its worker. The worker never touches a window: it reports through
// the Set... calls, which queue a copy of the value to the dialog and do nothing once the
// dialog is gone or cancellation was asked for. Callable from the worker thread only.
struct tUPWorkerData
{
    void* m_pArg = nullptr;
    // Set from the start of the worker thread until the worker has returned.
    std::atomic<bool> m_bRunning{false};
    // Set when cancellation was asked for; the worker polls it between items.
    std::atomic<bool> m_bTerminate{false};
    UPWorkerProc m_Worker;

    bool IsCancelled() const { return m_bTerminate.load(); }
    // The dialog is up and accepts reports.
    bool HasDialog() const;
    void SetText(const wxString& text) const { Post(UPDM_SETTEXT, 0, text); }
    // Percentage 0..100.
    void SetProgress(int percent) const { Post(UPDM_SETPROGRESS, percent, wxString()); }
    // The whole log so far; the dialog keeps its end in view.
    void SetLog(const wxString& log) const { Post(UPDM_SETLOG, 0, log); }
    void EnableCancel(bool enable) const
    {
        Post(enable ? UPDM_ENABLECANCEL : UPDM_DISABLECANCEL, 0, wxString());
    }

private:
    friend class CUPDialog;
    friend class CUPDialogWindow;
    void Post(int message, std::intptr_t wParam, const wxString& text) const;
    // The end of the run goes out even after cancellation.
    void PostEnd(int code) const;
    void SetDialog(wxEvtHandler* dialog);
    // A report already followed by a newer one of its kind; the dialog skips it, so that a flood
    // of reports costs the interface one update per kind.
    bool IsStale(int message, std::intptr_t sequence) const;

    mutable std::mutex m_mutex;
    wxEvtHandler* m_pDialog = nullptr;
    // Sequence of the newest text, progress and log report.
    mutable std::atomic<std::intptr_t> m_latest[3] = {0, 0, 0};
};

// Runs one long operation on a thread of its own under a modal dialog with a status text, a
// progress bar, optionally a log, and a Cancel button. Cancelling is cooperative: the dialog stays
// up, showing the cancel text, until the worker notices and returns; a thread is never killed.
// Built, run and destroyed on the user-interface thread, one run at a time.
class CUPDialog
{
public:
    CUPDialog(wxWindow* parent, UPWorkerProc worker, void* arg, const wxString& caption,
              bool allowCancel = true, bool marquee = false);
    virtual ~CUPDialog();
    CUPDialog(const CUPDialog&) = delete;
    CUPDialog& operator=(const CUPDialog&) = delete;

    // Chooses one of the program's layouts with the ids its controls carry.
    void SetDialogTemplate(int templateId, int textId, int progressId, int cancelId);
    void SetDialogTemplate(int templateId, int textId, int logId, int progressId, int cancelId);

    // Shows the dialog, runs the worker and returns the end code once the worker has ended.
    int DoModal();
    // Asks the worker to stop and waits for it; resets the flags for a new run.
    void Cleanup();

    // The dialog while a run is up, else null (user-interface thread).
    CDlgProgress* GetDialog() const { return m_pDialog; }
    const wxString& GetCaption() const { return m_strCaption; }
    const wxString& GetCancelText() const { return m_strCancelText; }

private:
    friend class CUPDialogWindow;
    void WorkerThread();
    // The Cancel button, Escape and Close; false when the worker has already returned.
    bool RequestCancel();

    wxWindow* m_pParent;
    int m_nTemplate = IDD_UPDIALOG_BUILTIN;
    int m_nTextId = 1026;
    int m_nLogId = -1;
    int m_nProgressId = 1018;
    int m_nCancelId = 2;
    // After this the clean-up reports a worker that still runs, and keeps waiting.
    unsigned m_dwStopTimeout = 500;
    bool m_bAllowCancel;
    bool m_bMarquee;
    std::thread m_Thread;
    wxString m_strCaption;
    wxString m_strCancelText;
    tUPWorkerData m_Data;
    CDlgProgress* m_pDialog = nullptr;

    // Decides, with the worker's end, whether the run was cancelled: a Cancel that comes after
    // the worker has returned changes nothing.
    std::mutex m_endMutex;
    bool m_bWorkerDone = false;
};
