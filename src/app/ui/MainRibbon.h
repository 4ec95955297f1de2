#pragma once

#include "controls/MyRibbonBar.h"

#include <wx/string.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class wxBitmap;
class wxComboBox;
class wxMenu;
class wxRibbonBar;
class wxRibbonButtonBar;
class wxRibbonGallery;
class wxRibbonPage;
class wxRibbonPanel;
class wxRibbonToolBar;
class wxWindow;
class CLangDatabase;

// The main window's ribbon, built in code. Owned by the main frame, which places the bar
// (GetBar) in its layout; the bar window itself is a child of the frame and dies with it.
// User-interface thread only.
//
// Every category is one page of the bar, at the index of the category: page 0 is the application
// menu (the bar has no application button), 1 home, 2 experiment, 3 videos list, 4 video,
// 5 animals, 6 tests list, 7 current test, 8 results. Hidden categories keep their index.
//
// Clicks on ribbon buttons are sent on to the frame as wxEVT_MENU command events with the
// button's id, so ribbon, menu and accelerators reach the same handlers; combo boxes and the
// gallery send their own events, which reach the frame by propagation.
class CMainRibbon
{
public:
    enum Category
    {
        CAT_APP_MENU = 0,
        CAT_HOME = 1,
        CAT_EXPERIMENT = 2,
        CAT_VIDEOS = 3,
        CAT_VIDEO = 4,
        CAT_ANIMALS = 5,
        CAT_TESTS = 6,
        CAT_TEST = 7,
        CAT_RESULTS = 8,
        CAT_COUNT = 9
    };

    // Pages of the child view (0 home ... 7 video) and their categories; -1 when none.
    static int CategoryOfPage(int page);
    static int PageOfCategory(int category);

    // db: the interface texts, read again on every Build and Retranslate; it must outlive this.
    CMainRibbon(wxWindow* frame, CLangDatabase& db);
    ~CMainRibbon();
    CMainRibbon(const CMainRibbon&) = delete;
    CMainRibbon& operator=(const CMainRibbon&) = delete;

    // Creates the bar and every category in the current language. False (and no bar) when the
    // bar window cannot be created.
    bool Build();
    // After a change of the interface language. Button bars cannot change their tooltips, so
    // every page is rebuilt; what is shown, the active category, the Save command and the
    // workspace panel's form are kept. Asked while a click on the bar is handled, the rebuild
    // waits until the click is done (the clicked bar would be destroyed under its own handler);
    // then runs after the rebuild, at once or later.
    void Retranslate(std::function<void()> then = {});

    wxRibbonBar* GetBar() const { return m_pBar; }

    // The Save buttons and the quick-access entry follow the temporary-file setting.
    void ShowSaveCommand(bool bUseTempFile);
    bool HasSaveCommand() const { return m_bSaveShown; }
    // The quick-access commands in order (Save when shown, Exit).
    std::vector<int> GetQuickAccessCommands() const;
    // A click on the application menu's tab opens its menu (Save when shown, Exit) instead of
    // changing the page; its commands reach the frame as the buttons' would.
    void ShowApplicationMenu();
    // Fills the application menu.
    void FillApplicationMenu(wxMenu& menu) const;
    // How the menu is shown; tests take it instead of a pop-up that would wait for the user.
    std::function<void(wxMenu& menu)> m_PopupMenu;

    // Idle: categories 1 to 8 follow the experiment (see ShowExperimentCategories); busy: only the
    // category of the page in use (7 on page 4 and elsewhere, 4 on page 7) stays.
    void UpdateRibbonCategories(bool bIdle, int page);
    // Categories 2 to 8 are hidden while no experiment is available.
    void ShowExperimentCategories(bool bAvailable);
    // The workspace panel of the active category: its full form when the workspace pane is shown,
    // only its Show button when hidden.
    void UpdateWorkspacePanel(bool bShown);
    // The state-dependent buttons of the current test's first panel (analyse, record, ...),
    // chosen by the current-test analysis panel; after a build the panel holds only the fixed ones.
    void SetTestStateButtons(const std::vector<int>& commands);

    void ShowCategory(int category, bool bShow);
    bool IsCategoryShown(int category) const;
    // False when the category is hidden or out of range.
    bool ActivateCategory(int category);
    // The home category has no panels: while it is active the bar shows its tabs only, and the
    // panels come back with any other category.
    void FitPanelsToCategory();
    // -1 without a bar.
    int GetActiveCategory() const;
    wxRibbonPage* GetPage(int category) const;
    // -1 for a page that is not one of the bar's.
    int GetCategory(const wxRibbonPage* page) const;
    // Null when absent.
    wxRibbonPanel* GetPanel(int category, int panel) const;
    int GetPanelCount(int category) const;

    // Element lookup across the whole bar or one category (-1: every category).
    bool HasElement(int commandId, int category = -1) const;
    // The first button bar in the category that holds that command; null when none.
    wxRibbonButtonBar* FindButtonBar(int commandId, int category = -1) const;
    // The label of the first button with that command; empty when absent.
    wxString GetElementLabel(int commandId, int category = -1) const;
    wxString GetElementHelp(int commandId, int category = -1) const;
    // What the update handlers last made of the first element with that command: enabled, and
    // pressed (a toggle only). False when absent.
    bool IsElementEnabled(int commandId, int category = -1) const;
    bool IsElementChecked(int commandId, int category = -1) const;
    // Commands of the buttons of one panel, in order.
    std::vector<int> GetPanelCommands(int category, int panel) const;

    CMyRibbonComboBox* GetZoomCombo() const { return m_pZoomCombo; }
    CMyRibbonComboBox* GetReportsProtocolCombo() const { return m_pProtocolCombo; }
    CMyRibbonComboBox* GetReportsReportCombo() const { return m_pReportCombo; }
    CMyRibbonComboBox* GetReportsFilterCombo() const { return m_pFilterCombo; }
    wxRibbonGallery* GetFavoritesGallery() const { return m_pFavorites; }

    // Whether the results page shows its heat map (its panel 4 is then named differently).
    void SetResultsHeatmap(bool bHeatmap) { m_bResultsHeatmap = bHeatmap; }
    bool IsResultsHeatmap() const { return m_bResultsHeatmap; }

private:
    struct tElement;
    enum : unsigned
    {
        kSmall = 1,
        kShortLabel = 2
    };
    using E = std::vector<tElement>;
    // The workspace panel's commands after its Show button.
    static const E kWorkspaceFilters;
    // The current test's state-dependent buttons, in their order in its first panel.
    static const E kTestStateElements;
    E ShownTestStateElements() const;
    // Puts the shown ones in place of those the panel holds.
    void PlaceTestStateButtons();
    void CreatePages();
    void BuildAppMenu(wxRibbonPage* page);
    void BuildExperiment(wxRibbonPage* page);
    void BuildVideos(wxRibbonPage* page);
    void BuildVideo(wxRibbonPage* page);
    void BuildAnimals(wxRibbonPage* page);
    void BuildTests(wxRibbonPage* page);
    void BuildTest(wxRibbonPage* page);
    void BuildResults(wxRibbonPage* page);
    void BuildWorkspacePanel(wxRibbonPage* page, bool bFull);
    wxRibbonPanel* AddPanel(wxRibbonPage* page, int nameTextId);
    // The first panel of a page never folds.
    static long PanelStyle(wxRibbonPage* page);
    wxBitmap PanelPicture(int nameTextId);
    wxRibbonButtonBar* AddButtonBar(wxRibbonPanel* panel, const std::vector<tElement>& elements);
    void AddButtons(wxRibbonButtonBar* bar, const std::vector<tElement>& elements);
    CMyRibbonComboBox* AddCombo(wxRibbonPanel* panel, int commandId, int width, bool bEditable);
    wxString Text(int id) const;
    void BindCommandWindow(wxWindow* window, int commandId);
    // A combo box or the gallery; null when none.
    wxWindow* FindCommandWindow(int commandId, int category) const;
    void ForwardClick(int commandId);
    void OnButtonClick(int commandId);
    // Runs a click's command; a rebuild asked meanwhile follows once the element is done with it.
    void HandleClick(const std::function<void()>& command);
    void Rebuild();

    wxWindow* m_pFrame;
    CLangDatabase& m_Db;
    CMyRibbonBar* m_pBar = nullptr;
    CMyRibbonComboBox* m_pZoomCombo = nullptr;
    CMyRibbonComboBox* m_pProtocolCombo = nullptr;
    CMyRibbonComboBox* m_pReportCombo = nullptr;
    CMyRibbonComboBox* m_pFilterCombo = nullptr;
    wxRibbonGallery* m_pFavorites = nullptr;
    wxRibbonToolBar* m_pQuickAccess = nullptr;
    bool m_bSaveShown = true;
    std::vector<int> m_TestStateButtons;
    // Combo boxes and the gallery by command id.
    std::vector<std::pair<int, wxWindow*>> m_CommandWindows;
    // Per category: the workspace panel in its full form.
    std::array<bool, CAT_COUNT> m_bWorkspaceFull{};
    bool m_bResultsHeatmap = false;
    bool m_bPanelsHiddenForHome = false;
    int m_nClickDepth = 0;
    bool m_bRebuildPending = false;
    bool m_bStateButtonsPending = false;
    std::vector<std::function<void()>> m_AfterRebuild;
};
