#pragma once

#include "app/ui/AppState.h"
#include "app/ui/CommandAreas.h"
#include "app/ui/MyDockablePane.h"
#include "app/ui/PaneTest.h"
#include "video/EngineMessages.h"

#include <wx/frame.h>

#include <cstdint>
#include <functional>
#include <memory>

class CChildView;
class CVideoEngine;
class CMyPict;
class CViewWorkspace;
class CMainCommands;
class CMainRibbon;
class wxRibbonBarEvent;
class wxThreadEvent;

// The program's one top-level window: the ribbon, the four docking panes and the child view
// that holds the main pages. It owns them for the life of the program (windows as its children,
// the ribbon object as a member). User-interface thread only; other threads reach it by
// posting platform::EVT_APP_MESSAGE (PostAppMessage).
//
// Commands (wxEVT_MENU, ribbon clicks, wxEVT_UPDATE_UI) go first to the child view and the page
// it shows, then to the frame's own handlers, then to the application object.
class CMainFrame : public wxFrame, public CEngineMessagePoster
{
public:
    static constexpr int kMinWidth = 1000;
    static constexpr int kMinHeight = 750;
    // Stored look values: 210 to 218 are the look commands.
    static constexpr int kDefaultAppLook = 214;
    // The help command that carries a topic; dialogs pass 0x20000 + their template id as data.
    static constexpr int HH_HELP_CONTEXT = 15;
    static constexpr std::uintptr_t kDialogHelpBase = 0x20000;

    // state: the application's run states (the application object itself in the program); it
    // must outlive the frame. Reads the stored look; the window is made by Create.
    explicit CMainFrame(CAppState& state);
    ~CMainFrame() override;

    // Makes the window, the ribbon, the child view and the panes, and shows the home page.
    // False when the window, the child view or a pane cannot be made; a missing ribbon is not
    // fatal (the frame then has none).
    bool Create();

    CAppState& GetAppState() const { return m_State; }
    CChildView* GetChildView() const { return m_pChildView; }
    // Null when the bar could not be made.
    CMainRibbon* GetRibbon() const { return m_pRibbon.get(); }
    CMyAuiManager& GetPaneManager() { return m_PaneManager; }

    // The four docking panes (placeholders until their own classes exist); null before Create.
    CMyDockablePane* GetWorkspacePane() const { return m_pWorkspacePane; }
    CViewWorkspace* GetWorkspace() const { return m_pWorkspace; }
    CMyDockablePane* GetDisplayPane() const { return m_pDisplayPane; }
    CMyTasksPane* GetTestPane() const { return m_pTestPane; }
    CMyTasksPane* GetVideoPane() const { return m_pVideoPane; }
    // The pane of that id (ID_PANE_WORKSPACE, ID_PANE_DISPLAY, ID_PANE_TEST, ID_PANE_VIDEO); null
    // for another.
    CMyDockablePane* FindPane(int paneId) const;
    bool IsPaneVisible(const CMyDockablePane* pane) const;

    // The child view's current page (0 home ... 7 video).
    int GetPage() const;

    // Busy: an analysis, a recording or an edit runs. Available: an experiment is open and loaded.
    bool IsBusy() const { return m_State.IsBusy(); }
    bool IsExperimentAvailable() const { return m_State.IsExperimentAvailable(); }

    // The page of a page command (ID_MODE_HOME ...); -1 for another command.
    static int PageOfModeCommand(int commandId);
    // ID_MODE_* commands: show the page; the current-test command needs a current test.
    void OnModeCommand(int commandId);
    bool IsModeCommandEnabled(int commandId) const;

    // A category the user activated: its page comes up, or the home category is forced back
    // while no experiment is available.
    void OnRibbonCategoryChanged(int category);
    // Shows a page through its ribbon category, or directly when the category cannot be
    // activated.
    void ShowPageCategory(int page);
    // Categories 2 to 8 follow whether an experiment is available.
    void UpdateExperimentCategories();
    // Categories follow the run states: only the category of the page in use while busy.
    void UpdateRibbonCategories();
    void UpdateWorkspacePanel(bool bWorkspaceShown);
    // Where the declared commands' handlers run (after Create).
    void SetCommandAreas(const tCommandAreas& areas);
    // textsOnly: the common texts only (the ribbon and panes are not made yet).
    void ApplyLanguage(bool bTextsOnly);

    // Stored values below 210 give 215, 210 to 212 give 214, above 218 give 215.
    static int NormaliseAppLook(int look);
    // Applies a look to the ribbon and docking art and stores it.
    void OnApplicationLook(int look);
    int GetAppLook() const { return m_nAppLook; }

    // The status-bar prompt of a command or text id (0: text as given).
    static wxString StatusPrompt(int id, const wxString& text);
    void SetMessageString(int id, const wxString& text = wxString());

    // The help topic of a request: a dialog's topic from its template, else the current page's.
    int GetHelpTopic(std::uintptr_t data, int command) const;
    // Opens the topic's page of the help in the browser.
    void HtmlHelp(std::uintptr_t data, int command);
    void ShowHelpTopic(int topic);
    // F1 and the ribbon's help button.
    void OnHelp();

    // The private messages, dispatched from EVT_APP_MESSAGE; public for the tests and for the
    // handlers that other windows' commands share. Each returns 0.
    long RefreshPanes(std::intptr_t mask, std::intptr_t id);
    long OnStatusCode(std::intptr_t code, std::intptr_t param);
    long OnZoomStep(std::intptr_t comboIndex);
    long OnUpdateCheckResult(std::intptr_t result);
    // Who hears the start-up update check's code: the application that started it.
    void SetUpdateCheckHandler(std::function<void(int code)> handler)
    {
        m_updateCheckHandler = std::move(handler);
    }
    long OnNoReferenceImage();

    // The keys of pages 4 and 7 (virtual-key codes) before anything else sees them: the player,
    // the picture and behaviour scoring. True when consumed.
    bool ProcessShortcutKey(int key, bool keyUp, bool shift);
    bool ProcessBehaviorKey(int key, bool keyUp);
    // Behaviour scoring on, or off with the question when anything changed.
    void ToggleBehaviorScoring();
    // The pane commands; each written setting goes to Config/Generalities at once.
    void OnToggleTestInfoPane();
    void OnToggleDisplayPane();
    void OnShowWorkspace();
    void OnToggleWorkspace();

    // The engine of the player of page 4 or 7 (the child view's and the video page's); null when
    // the page has none.
    CVideoEngine* PageEngine(int page) const;
    // Before another test is chosen while editing: each visible editing panel keeps or drops its
    // changes in turn. False as soon as one stays in its mode.
    bool AskEditingPanels();
    // The picture of the current-test or video page; null on the other pages.
    CMyPict* PagePicture(int page) const;
    // The current-test pane's two panels are built again.
    void RefreshTestPanels();
    // After a change of units: the tests grid's columns, the current-test panels and the points
    // list's header (SettingsRefresh.cpp).
    void RefreshAfterSettingsChange();
    // After the user fields changed: reparse, the grouping lists; refill, every view of the
    // fields and their columns, and the results go out of date.
    void UpdateUserFieldViews(bool bReparse, bool bRefill);
    // The panes docked where the first start puts them.
    void ResetPaneLayout();
    // A track sample's row in the current-test pane's points list.
    void ShowPointRow(int index, bool select);
    // Stands in for them in tests.
    std::function<CVideoEngine*(int page)> m_PageEngine;
    // The question at the end of an analysis run from the detection settings: true keeps it.
    std::function<bool(const wxString& message)> m_AskKeepAnalysis;
    // The experiment file is locked at the end of an analysis: true tries again.
    std::function<bool(const wxString& message)> m_AskRetryStore;

protected:
    // The refusal to close; a test counts it.
    virtual void Beep();
    bool TryBefore(wxEvent& event) override;

private:
    class CShortcutFilter;
    class CShortcutTarget;

    bool CreatePanes();
    tTestPaneHooks MakeTestPaneHooks();
    void BindPaneCommands();
    void OnAnalysisEnded();
    CExperiment* Experiment() const { return m_State.m_pExperiment; }
    void DockPanes();
    void ApplyRibbonArt(int look);
    void OnAppMessage(wxThreadEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnMenuHighlight(wxMenuEvent& event);
    void OnRibbonPageChanged(wxRibbonBarEvent& event);
    void OnModeMenu(wxCommandEvent& event);
    void OnUpdateMode(wxUpdateUIEvent& event);
    // Hooks of the closing sequence.
    bool SavePendingEdits();
    // The ribbon follows a change only.
    void SetEditState(int state);
    void StopPlayers();
    bool CloseExperiment();

    CAppState& m_State;
    std::function<void(int code)> m_updateCheckHandler;
    int m_nAppLook = kDefaultAppLook;
    CMyAuiManager m_PaneManager;
    std::unique_ptr<CMainRibbon> m_pRibbon;
    // Windows below are children of the frame and die with it.
    CMyDockablePane* m_pWorkspacePane = nullptr;
    CMyDockablePane* m_pDisplayPane = nullptr;
    CMyTasksPane* m_pTestPane = nullptr;
    CMyTasksPane* m_pVideoPane = nullptr;
    CChildView* m_pChildView = nullptr;
    // The window the panes dock in, below the ribbon.
    wxWindow* m_pDockHost = nullptr;
    std::unique_ptr<CMainCommands> m_pCommands;
    CViewWorkspace* m_pWorkspace = nullptr;
    std::unique_ptr<CShortcutFilter> m_pShortcutFilter;
};
