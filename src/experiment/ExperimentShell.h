#pragma once

// The services the experiment and its file ask of the windows around them.

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>

namespace SQLite
{
class Database;
}

// What the experiment asks of the windows around it. The application fills these; an empty one
// does nothing (unit tests, start-up before the main frame).
struct tExperimentShell
{
    // An opening was refused or the experiment closed: the home page and its ribbon category.
    std::function<void()> m_ShowHome;
    // The experiment's ribbon category and page.
    std::function<void()> m_ShowExperiment;
    std::function<void()> m_UpdateCategories;
    // The experiment page's summary and the workspace tree, before the load starts.
    std::function<void()> m_ShowLoading;
    // Dispatches pending window messages during the load.
    std::function<void()> m_PumpMessages;
    // The views that keep their state in Infos, by the order in which they store it when the
    // experiment is saved or closed (after its display options); each view installs its own. The
    // results page stores its state only when that state may be written back.
    enum ViewState
    {
        VIEW_WORKSPACE_TREE,
        VIEW_EXPERIMENT_NOTES,
        VIEW_TESTS_LIST,
        VIEW_RESULTS,
        VIEW_SPEED,
        VIEW_VIDEOS_COLUMNS,
        VIEW_ANIMALS_LAYOUT,
        VIEW_COUNT
    };
    std::array<std::function<void()>, VIEW_COUNT> m_SaveViewState;
    // The views exist (the main window is up): only then do they store their state.
    std::function<bool()> m_ViewsExist;
    // Tells the main window a status code of the current test and the experiment.
    std::function<void(int code, std::intptr_t param)> m_PostStatus;
    // Closes the engines' video sources and clears the video views.
    std::function<void()> m_CloseVideoSources;
    // The recent files follow a renamed experiment.
    std::function<void(const wxString& from, const wxString& to)> m_RenameRecentFile;
    // A file about to be deleted is closed by the engine that shows it.
    std::function<void(const wxString& path)> m_ReleaseVideoFile;
    // Removes a path from the recent files and stores them.
    std::function<void(const wxString& path)> m_ForgetRecentFile;
    // The pane refresh message with mask 0.
    std::function<void()> m_RefreshPanes;
    // Deletes a temporary recording left by the video engine.
    std::function<void()> m_DeleteTempVideoFile;
    // The per-user value of this experiment's history ("_" when there is none).
    std::function<wxString(const wxString& name)> m_ReadHistoryString;
    std::function<void(const wxString& name, const wxString& value)> m_WriteHistoryString;
    // Brings an older file to the current schema on the working file; false refuses it (the
    // refusal was shown). Without it only current files open.
    std::function<bool(SQLite::Database& db)> m_UpgradeDb;
    // Runs on the copying thread once the working copy made while the experiment loads is done;
    // the application then calls FinishWorkingCopy on its own thread.
    std::function<void()> m_WorkingCopyDone;
    // Measures every analysed test again with the experiment's new smoothing, under a progress
    // window; false when it could not be written (the user was told). Without it nothing is
    // measured again.
    std::function<bool()> m_RecomputeSmoothing;
    // Refreshes the results page when it shows; false when it does not (the results are then
    // marked out of date).
    std::function<bool()> m_RefreshShownResults;
    // A private message to the main window, queued or delivered before returning.
    std::function<void(int message, std::intptr_t wParam, std::intptr_t lParam)> m_PostMessage;
    std::function<void(int message, std::intptr_t wParam, std::intptr_t lParam)> m_SendMessage;
    // The wait cursor on (true) or off, in pairs.
    std::function<void(bool wait)> m_WaitCursor;
    // A test became current: the workspace marks it, the display options follow it.
    std::function<void()> m_CurrentTestChanged;
    // The speed chart of the current-test page moves its time cursor there (ms), when it shows.
    std::function<void(int ms)> m_ShowSpeedChartTime;
};

// A message to the main window through the shell; nothing without one.
void PostToMain(const tExperimentShell& shell, int message, std::intptr_t wParam, std::intptr_t lParam);
// Delivered before returning where the shell can, else queued.
void SendToMain(const tExperimentShell& shell, int message, std::intptr_t wParam, std::intptr_t lParam);

// The shell's wait cursor for the object's life.
class CShellWait
{
public:
    explicit CShellWait(const tExperimentShell& shell);
    ~CShellWait();
    CShellWait(const CShellWait&) = delete;
    CShellWait& operator=(const CShellWait&) = delete;

private:
    const tExperimentShell& m_shell;
};
