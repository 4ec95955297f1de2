#pragma once

#include "app/HistoryStore.h"
#include "app/SingleInstance.h"
#include "app/ui/AnalysisCommands.h"
#include "app/ui/AnimalCommands.h"
#include "app/ui/AppState.h"
#include "app/ui/BatchCommands.h"
#include "app/ui/CommandAreas.h"
#include "app/ui/DetectionCommands.h"
#include "app/ui/FileCommands.h"
#include "app/ui/OptionsCommands.h"
#include "app/ui/ProtocolCommands.h"
#include "app/ui/RecordCommands.h"
#include "app/ui/TestCommands.h"
#include "app/ui/TestViewCommands.h"
#include "app/ui/VideoCommands.h"
#include "core/AppCore.h"
#include "video/VideoEngine.h"

#include <wx/app.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CExperiment;
class CExperimentChoiceZones;
class CInfosTest;
class CMainFrame;
class CUpdateCheckThread;
struct tWorkerProgress;
class wxCloseEvent;
class wxCmdLineParser;
class wxFrame;
class wxMenu;
class wxSingleInstanceChecker;
class wxWindow;

// The application object: start-up, shutdown and what lives as long as the program.
// User-interface thread only, except where a member says otherwise. The run states
// (m_nAnalysisState, m_nRecordingState, m_nEditState) are those of its CAppState base.
class CMorvenaApp : public wxApp, public CAppState, public ICommandHost
{
public:
    // The interface texts used all over the program, refreshed on every language change.
    enum CommonText
    {
        TXT_READY,
        TXT_ERROR,
        TXT_CONFIRMATION,
        TXT_YES,
        TXT_NO,
        TXT_ARENA,
        TXT_RULER_LINE,
        TXT_ANALYSIS_IN_PROGRESS,
        TXT_NAME_AND_DETAIL,
        TXT_WINDOW_TITLE,
        TXT_NO_TEST_SELECTED,
        TXT_PERIOD,
        TXT_RANGE,
        TXT_ZONES,
        TXT_UNDEFINED,
        TXT_NO_VIDEO,
        TXT_NO_CHOICE,
        TXT_1306,
        TXT_VIDEO_USE_TIP,
        TXT_COMMON_COUNT
    };

    CMorvenaApp();
    ~CMorvenaApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // Opening an experiment: the start-up, the open commands and a second start of the program
    // come here. The experiment shows its own messages; false when it did not open.
    bool OpenExperimentFile(const wxString& path, bool bNewFile) override;

    // The command classes by area, for the main window's command declarations.
    tCommandAreas CommandAreas();
    CFileCommands& FileCommands() { return *m_pFileCommands; }
    CVideoCommands& VideoCommands() { return *m_pVideoCommands; }
    COptionsCommands& OptionsCommands() { return *m_pOptionsCommands; }
    CAnimalCommands& AnimalCommands() { return *m_pAnimalCommands; }
    CProtocolCommands& ProtocolCommands() { return *m_pProtocolCommands; }
    CDetectionCommands& DetectionCommands() { return *m_pDetectionCommands; }
    CAnalysisCommands& AnalysisCommands() { return *m_pAnalysisCommands; }
    CRecordingCommands& RecordingCommands() { return *m_pRecordingCommands; }
    CTestCommands& TestCommands() { return *m_pTestCommands; }
    // Before a modal dialog: the video of the page shown (the current test's or the video page's)
    // stops, and whether it played is remembered.
    void SuspendVideo() override;
    // After it: that video plays again if it played, else shows its frame; a source the dialog
    // closed opens again.
    void ResumeVideo() override;
    // A calculation on a worker under the progress window, titled "Calculation"; its result
    // (false also when the user cancelled it).
    bool RunCalculation(const std::function<bool(const tWorkerProgress&)>& work,
                        bool bAllowCancel = false) override;
    // The home page's recent list and links reach the application from here.
    void InstallHomePage(CMainFrame& frame);
    // The engines and pictures of the current-test and video pages, as the experiment drives them.
    void AttachSourceViews(CMainFrame& frame);
    // The main window's commands, pages and engine views, as start-up wires them.
    void InstallMainFrame(CMainFrame& frame);
    // The home page's buttons and text follow the experiment and the recent list.
    void RefreshHomePage() override;

    void UpdateTitle() override;
    // "Morvena - <path>" with "*" when modified in working-copy mode, " ( Read only )" when
    // read-only; "Morvena " without an experiment.
    static wxString FormatTitle(const wxString& path, bool bReadOnly, bool bModified, bool bUseTempFile);
    void LoadCommonTexts();

    void LoadRecentFiles();
    void SaveRecentFiles();
    // Where a file dialog asked without a folder starts before any file is chosen in the run:
    // the open experiment's folder, else the most recent experiment's, else none.
    static wxString DefaultDialogFolder(const wxString& experimentFolder,
                                        const std::vector<wxString>& recent);
    void AddRecentFile(const wxString& path);

    void WriteHistoryString(const wxString& name, const wxString& value);
    void WriteHistoryStrings(const std::vector<wxString>& names, const std::vector<wxString>& values);
    wxString ReadHistoryString(const wxString& name);
    void ReadHistoryStrings(const std::vector<wxString>& names, std::vector<wxString>& values);

    wxString GetVersionText(bool bWithName);
    void ReadDebugFile();
    void ResetSavedLayout(bool bAllKeys);

    // The pages read what they keep of the opened experiment.
    void ExperimentOpened();

    // Shows a page through its ribbon category (any other page counts as home).
    void ShowPageCategory(int page);
    // Ribbon categories 2 to 8 follow whether an experiment is open.
    void UpdateExperimentCategories();
    // Null before the main window exists and after it is gone.
    CMainFrame* GetMainFrame() const override;

    static void TranslateDialog(wxWindow* window, int dialogId);
    static void TranslateMenu(wxMenu* menu, int menuId);

    // The experiment named by the last open request.
    const wxString& GetRequestedExperiment() const { return m_strRequestedExperiment; }

    // The update check (AppUpdate.cpp). The start-up check runs on a thread of its own; its code
    // comes back through the main frame.
    void StartUpdateCheckThread();
    // Waits a little for a check still running, then leaves it to end alone.
    void StopUpdateCheckThread();
    bool IsUpdateCheckRunning() const;
    void OnStartupUpdateResult(int code);
    // The check on demand, under the progress dialog, and what the user answers to it.
    void CheckForUpdates();
    // Asks where to save the newest version, downloads and checks it, and shows its folder; the
    // program never runs it.
    void DownloadInstaller(const wxString& versionText);
    // What the program opens outside itself: the web site and a folder (tests replace them).
    void SetExternalOpeners(std::function<bool(const wxString& url)> openUrl,
                            std::function<bool(const wxString& folder)> showFolder)
    {
        m_openUrl = std::move(openUrl);
        m_showFolder = std::move(showFolder);
    }

    const wxString& GetCommonText(CommonText text) const { return m_CommonTexts[text]; }
    // Most recent first.
    const std::vector<wxString>& GetRecentFiles() const { return m_arRecentFiles; }
    void SetRecentFiles(std::vector<wxString> files) { m_arRecentFiles = std::move(files); }
    // The help index of the help language; empty without help pages.
    const wxString& GetHelpFile() const { return m_strHelpFile; }
    void SetHelpFile(const wxString& path) { m_strHelpFile = path; }
    // The debug settings' "Debug Pict Menu".
    bool IsDebugPictMenu() const { return m_bDebugPictMenu; }
    // A video that SuspendVideo stopped waits for ResumeVideo to play again.
    bool IsVideoSuspended() const { return m_bVideoWasPlaying; }
    // The engine of the current test, shown on the current-test page; the current test's view
    // drives it.
    CVideoEngine& Engine() { return m_Engine; }
    CExperiment& Experiment() { return *m_pOwnedExperiment; }
    const CExperiment& Experiment() const { return *m_pOwnedExperiment; }

    // What the single-instance server does with a request of a second start (any thread): the
    // program comes to the front at once, and the request joins the queue that
    // RunInstanceRequests empties.
    void OnInstanceRequestReceived(const tInstanceRequest& request);
    // Runs the queued requests of second starts, one after the other, unless a dialog, an
    // opening, a save or a close is in progress; what ends those calls it again.
    void RunInstanceRequests();
    bool IsInteractionInProgress() const;

private:
    static const std::array<int, TXT_COMMON_COUNT> kCommonTextIds;
    bool m_bVideoWasPlaying = false;
    std::array<wxString, TXT_COMMON_COUNT> m_CommonTexts;
    CAppSettings& m_Settings;
    CAppLanguage& m_Language;
    CLangDatabase& m_LangDb;
    // The start-up splash while it shows; it clears this when it is destroyed.
    wxWindow* m_pSplash = nullptr;
    std::vector<wxString> m_arRecentFiles;
    std::function<bool(const wxString& url)> m_openUrl;
    std::function<bool(const wxString& folder)> m_showFolder;
    bool m_bDebugVideoInfos = false;
    bool m_bDebugPictMenu = false;
    wxString m_strInstallerPath;
    wxString m_strUpdateVersion;
    // The installer's SHA-256 that the site published with m_strUpdateVersion.
    std::string m_strUpdateSha256;
    wxString m_strHelpFile;
    CVideoEngine m_Engine;
    // Declared after the members its shell hooks use; the CAppState base points at it.
    std::unique_ptr<CExperiment> m_pOwnedExperiment;

    class CModalDialogCounter;
    void BeginFileOperation() override;
    void EndFileOperation() override;

    bool TakeSingleInstance();
    // From the instance server's thread, by CallAfter.
    void OnInstanceRequest(const tInstanceRequest& request);
    // The main window, and the modal window on it if any, to the front.
    void BringToFront();
    void FindHelpFile();
    void ShowSplash();
    // Null when the main frame or one of its parts cannot be made.
    CMainFrame* CreateMainFrame();
    void AskUpdateCheck();
    CHistoryStore::tExperiment CurrentExperiment() const;
    void InstallExperimentShell();
    // Before the main frame's own close: the experiment asks whether to save; a cancel vetoes.
    void OnMainFrameClose(wxCloseEvent& event);

    std::unique_ptr<wxSingleInstanceChecker> m_pInstanceChecker;
    CInstanceServer m_InstanceServer;
    std::deque<tInstanceRequest> m_InstanceRequests;
    bool m_bRunningInstanceRequests = false;
    int m_nFileOperations = 0;
    std::unique_ptr<CModalDialogCounter> m_pModalCounter;
    std::unique_ptr<CFileCommands> m_pFileCommands;
    std::unique_ptr<CVideoCommands> m_pVideoCommands;
    std::unique_ptr<COptionsCommands> m_pOptionsCommands;
    std::unique_ptr<CAnimalCommands> m_pAnimalCommands;
    std::unique_ptr<CProtocolCommands> m_pProtocolCommands;
    std::unique_ptr<CDetectionCommands> m_pDetectionCommands;
    std::unique_ptr<CAnalysisCommands> m_pAnalysisCommands;
    std::unique_ptr<CRecordingCommands> m_pRecordingCommands;
    std::unique_ptr<CTestCommands> m_pTestCommands;
    std::unique_ptr<CTestViewCommands> m_pTestViewCommands;
    std::unique_ptr<CBatchCommands> m_pBatchCommands;
    std::unique_ptr<CUpdateCheckThread> m_pUpdateThread;
    // The window the start-up check reports to, watched for its end.
    wxWindow* m_pUpdateTarget = nullptr;
    // Resolves the choice zones of every test from the experiment's user fields.
    std::unique_ptr<CExperimentChoiceZones> m_pChoiceZones;
    wxString m_strCommandLineFile;
    wxString m_strRequestedExperiment;
};

wxDECLARE_APP(CMorvenaApp);
// The one application object, as the rest of the program names it.
#define theApp (wxGetApp())

// The application object when the running program is Morvena (not a test program), else null.
CMorvenaApp* GetMorvenaApp();
