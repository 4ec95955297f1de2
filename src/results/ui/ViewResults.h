#pragma once

// The results page: one report of a protocol computed for the tests that pass the chosen filter,
// shown as a grid of tests and groups, a chart, both side by side, or the report's pictures. It is
// driven by the Reports category of the ribbon (protocol, report and filter combos, favourites,
// the display buttons) and keeps its display state per report in the report's Results row.
// Values are computed or read from the cache by a worker with its own connection while the
// user-interface thread waits in a progress window. User-interface thread only.

#include "experiment/SettingsRows.h"
#include "results/Recalculate.h"
#include "results/ResultValues.h"

#include <wx/panel.h>

#include <functional>
#include <memory>

class CDlgFavoris;
class CDlgFilters;
class CDlgReport;
class CExperiment;
class CMyChart;
class CMyRibbonGallery;
class CMyRibbonComboBox;
class CPPHtmlStatic;
class CReportGridCtrl;
class CReportGridModel;
class CReportRow;
class CSplitterControl;
class CViewReportHeatmap;
class wxBitmapButton;
class wxRibbonGallery;
class wxThreadEvent;

class CViewResults : public wxPanel
{
public:
    enum
    {
        IDD = 403,
        IDC_HEADER = 1310,
        IDC_REFRESH = 1012,
        IDC_REFRESH_MENU = 1013,
        IDC_MESSAGE = 1397,
        IDC_RECOMPUTE = 1572,
        IDC_GRID = 2714,
        IDC_CHART = 2741,
        IDC_PICTURES = 2743,
        IDM_GRID = 421,
        ID_REFRESH_AUTO = 33097,
        ID_GROUP_BY = 32823,
        ID_EXPAND_ALL = 32835,
        ID_COLLAPSE_ALL = 32837,
        ID_COLLAPSE_TESTS = 32838,
        ID_EDIT_TEST = 32824,
        ID_SET_COLOR = 32847,
        ID_EXPORT = 32852,
    };
    // The message panel's links: refresh, and recompute after dropping the cached values.
    static constexpr int kLinkRefresh = 13;
    static constexpr int kLinkRecompute = 23;
    static constexpr int kMsgMessageLink = 0x8000 + 17;

    enum DisplayMode
    {
        MODE_GRID = 0,
        MODE_GRID_CHART = 1,
        MODE_CHART = 2,
        MODE_PICTURES = 3
    };

    // The elements of the ribbon the page fills; any may be null (no ribbon).
    struct tRibbon
    {
        CMyRibbonComboBox* m_pProtocol = nullptr;
        CMyRibbonComboBox* m_pReport = nullptr;
        CMyRibbonComboBox* m_pFilter = nullptr;
        wxRibbonGallery* m_pFavorites = nullptr;
    };

    CViewResults(wxWindow* parent, wxWindowID id, CExperiment& experiment);
    ~CViewResults() override;

    // Installed by the main window. The ribbon is asked again each time: a language change
    // rebuilds it.
    std::function<tRibbon()> m_GetRibbon;
    // The ribbon's Reports category in its picture form (true) or its grid and chart form.
    std::function<void(bool pictures)> m_AdaptRibbon;
    // Brings up the current-test page for the current test.
    std::function<void()> m_ShowTestPage;
    // Runs the computation; in the program on a worker under the progress window.
    tWorkRunner m_RunWorker;
    // The page counts as shown (tests stand in for the main window's page switch).
    std::function<bool()> m_IsShown;

    void OnExperimentOpened();
    void SyncWithRibbon(bool force);
    void RefreshResults(bool keepSelection, bool recompute, bool force);
    // Now when the page shows, else at its next showing.
    void RefreshIfVisible();
    void SaveResultDisplayState();
    void ApplyLanguage();

    // Ribbon handlers.
    void OnProtocolSelected();
    void OnReportSelected(bool isNew, bool isCopy);
    void OnFilterSelected();
    bool SelectFilterById(int id, bool notify);
    void SetDisplayMode(int mode, bool silent);
    void ShowDisplayMode();
    void ToggleGrid();
    void ToggleChart();
    void SetChartType(int type);
    void OnGroupBy();
    // The groups made again from the same choice, after the lists they come from changed.
    void ReapplyGrouping();
    void ExpandAllGroups();
    void CollapseAllGroups();
    void CollapseTestGroups();
    void ChooseRowColor(int displayRow);
    void ShowSelectedTest();
    bool CanExport() const;
    // The report as a workbook or a text file; nothing unless CanExport.
    void ExportResults();
    // The picture report as an HTML page or an RTF document, in the picture mode only.
    void SaveHeatmapReport();
    void DiscardCachedResults();
    void OnRefreshButton(bool menuItem);
    void OnMessageLink(int code);

    // Report, filter and favourite commands.
    void OnNewReport(bool copy);
    void OnEditReport();
    void OnDeleteReport();
    void OnNewFilter(bool copy);
    void OnEditFilter();
    void OnDeleteFilter();
    void OnNewFavorite();
    void OnFavoriteSelected(int index);
    // The favourite dialog in delete mode on the favourite at that index of the experiment's
    // list (none: -1).
    void OnDeleteFavorite(int index);
    // How the report dialog is run; tests drive it instead.
    std::function<int(CDlgReport& dialog)> m_RunReportDialog;
    // How the filters dialog is run; tests drive it instead.
    std::function<int(CDlgFilters& dialog)> m_RunFiltersDialog;
    // The protocol editor on the page's protocol; installed by the application.
    std::function<void(int idProtocol)> m_EditProtocol;
    void OnEditProtocol();
    // How the favourite dialog is run; tests drive it instead.
    std::function<int(CDlgFavoris& dialog)> m_RunFavoriteDialog;

    // What the page shows, for the ribbon's rules and the tests.
    int GetProtocolId() const { return m_nProtocol; }
    int GetReportId() const { return m_nReport; }
    int GetReportType() const { return m_Results.m_Definition.m_Type; }
    int GetDisplayMode() const { return m_nMode; }
    int GetFilterId() const { return m_Results.m_FilterId; }
    int GetChartType() const;
    double GetSplitRatio() const { return m_dSplitRatio; }
    const wxString& GetGroupBy() const { return m_strGroupBy; }
    int GetGroupOrder() const { return m_nGroupOrder; }
    bool IsIncomplete() const { return m_bIncomplete; }
    bool IsMessageShown() const { return m_bMessage; }
    bool IsUnavailable() const;
    // The report and filter combos hold more than the single item of data -1.
    bool IsReportComboUsable() const { return Usable(m_ReportItems); }
    bool IsFilterComboUsable() const { return Usable(m_FilterItems); }
    int GetSelectedFilterId() const { return m_FilterItems.GetSelectedData(); }

    const tComboList& GetProtocolItems() const { return m_ProtocolItems; }
    const tComboList& GetReportItems() const { return m_ReportItems; }
    const tComboList& GetFilterItems() const { return m_FilterItems; }
    // The user's choice in a combo, as the ribbon's selection would give it.
    void SelectProtocolItem(int index);
    void SelectReportItem(int index);
    void SelectFilterItem(int index);

    tResultsModel& GetResults() { return m_Results; }
    CReportGridCtrl* GetGrid() const { return m_pGrid; }
    CMyChart* GetChart() const { return m_pChart; }
    CViewReportHeatmap* GetPictures() const { return m_pPictures; }
    // The favourites' rows over the ribbon's gallery; null without a ribbon.
    CMyRibbonGallery* GetGallery();
    CSplitterControl* GetSplitter() const { return m_pSplitter; }
    CPPHtmlStatic* GetHeader() const { return m_pHeader; }
    CPPHtmlStatic* GetMessagePanel() const { return m_pMessage; }
    // The context menu of the grid as it would open now; the caller owns it.
    wxMenu* CreateGridMenu() const;

    void RecalcLayout();

private:
    static bool Usable(const tComboList& list)
    {
        return !list.m_Items.empty() && !(list.m_Items.size() == 1 && list.m_Items[0].m_Data == -1);
    }
    void CreateChildren();
    void BindCommands();
    void UpdateHeader();
    void FillProtocolCombo();
    void FillReportCombo(bool initial);
    // The three combos into the ribbon's.
    void PushCombos();
    void PushCombo(CMyRibbonComboBox* combo, const tComboList& list);
    // The rows for the experiment's favourites: the last one selected, or none.
    void RebuildGallery(bool selectLast);
    // A favourite replaced: the same count, new texts.
    void RedrawGallery();
    void ShowTest(int idTest);
    // The gallery's selected favourite as an index of the experiment's list; -1 none.
    int GetGallerySelection();
    void MarkModified();
    void StoreGridSelection();
    // Marks the results modified, keeps the selection over the change and shows the rows again.
    void Regroup(const std::function<void(CReportGridModel&)>& change);
    void RestoreGridSelection();
    void ShowCheckedSeries();
    void ClearChartAndGrid(bool columns);
    bool RunComputation();
    const tResultProtocol* ResultProtocol();
    bool IsImageType() const;
    void ResetChartSettings();
    void OnAppMessage(wxThreadEvent& event);
    void OnSplitterMoved();
    void OnGridContextMenu(const wxPoint& point);
    void OnSize(wxSizeEvent& event);

    CExperiment& m_Experiment;
    wxString m_strGroupBy = "Wks";
    int m_nGroupOrder = -1;
    // Absolute; empty when none.
    wxString m_strExportFile;
    bool m_bUpdateFile = false;
    tResultsModel m_Results;
    double m_dSplitRatio = 0.5;
    int m_nMode = MODE_GRID;
    int m_nProtocol = -1;
    int m_nReport = -1;
    bool m_bIncomplete = false;
    bool m_bMessage = true;
    // Set while the computation runs: refreshes asked meanwhile are ignored.
    bool m_bComputing = false;
    wxString m_strRefreshMessage;
    wxString m_strUnavailableMessage;
    tComboList m_ProtocolItems;
    tComboList m_ReportItems;
    tComboList m_FilterItems;
    tResultProtocol m_ResultProtocol;

    CPPHtmlStatic* m_pHeader = nullptr;
    wxBitmapButton* m_pRefresh = nullptr;
    wxBitmapButton* m_pRefreshMenu = nullptr;
    wxBitmapButton* m_pRecompute = nullptr;
    wxWindow* m_pBody = nullptr;
    CSplitterControl* m_pSplitter = nullptr;
    CReportGridCtrl* m_pGrid = nullptr;
    CMyChart* m_pChart = nullptr;
    CViewReportHeatmap* m_pPictures = nullptr;
    std::unique_ptr<CMyRibbonGallery> m_pGallery;
    CPPHtmlStatic* m_pMessage = nullptr;
};
