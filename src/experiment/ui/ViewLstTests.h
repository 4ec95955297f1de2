#pragma once

// The tests list page: every test of the open experiment in the report grid, grouped by
// protocol, animal and user-field values, with the commands that create, edit, delete, schedule,
// exclude and export tests, and its layout kept in Infos and in the user's history of the
// experiment. User-interface thread only; the experiment outlives the page.

#include "experiment/TestStatus.h"

#include <wx/panel.h>
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct tGridExport;
class CExperiment;
class CPPHtmlStatic;
class CReportGridCtrl;
class CTestRecord;
class wxMenu;
class wxThreadEvent;

class CViewLstTests : public wxPanel
{
public:
    enum
    {
        IDD = 404,
        IDC_GRID = 1018,
        IDC_LEGEND = 1531,
        // Menus of the page: the header's and the rows'.
        IDR_HEADER_MENU = 332,
        IDR_LIST_MENU = 409,
        // Items of the menus.
        ID_MENU_EDIT_TEST = 32824,
        ID_MENU_DELETE = 33132,
        ID_MENU_ADD_FIELD = 32924,
        ID_MENU_EDIT_FIELD = 32786,
        ID_MENU_DELETE_FIELD = 32785,
        ID_MENU_EXPAND_ALL = 32835,
        ID_MENU_COLLAPSE_ALL = 32837,
        ID_MENU_COLLAPSE_TESTS = 32838,
        ID_MENU_GROUP_BY = 32823,
        ID_MENU_COLUMNS = 32896,
        ID_MENU_EXPORT = 32852,
        ID_MENU_SCHEDULE = 32900,
        ID_MENU_EXCLUDE = 32815,
        ID_MENU_ALL_TESTS = 32891,
        ID_MENU_PENDING = 32893,
        ID_MENU_ACQUIRED = 32894,
        ID_MENU_COMPLETED = 32895,
        ID_MENU_EXCLUDED = 32899,
    };
    // The Infos rows of the page, in the order LoadListState reads them.
    static const std::array<const char*, 7> kStateNames;

    // What the page asks of the windows above it; a missing hook leaves its command doing nothing.
    struct tHooks
    {
        // Makes the test current, shows the current-test page and opens the test's video.
        std::function<void(int idTest)> m_ShowTest;
        // The date chosen for the scheduled tests (seconds since 1970); false on Cancel.
        std::function<bool(std::int64_t& date)> m_ChooseScheduleDate;
        // A new test field; true when one was stored (its id in idField).
        std::function<bool(int& idField)> m_NewTestField;
        // The user field of that id edited; true on OK.
        std::function<bool(int idField)> m_EditField;
        // Runs the test dialog on the record (a new test when its id is -1, else that test);
        // true on OK. Tests replace it.
        std::function<bool(CTestRecord& test, bool isNew)> m_RunTestDialog;
    };

    CViewLstTests(wxWindow* parent, wxWindowID id, CExperiment& experiment);
    ~CViewLstTests() override;

    tHooks m_Hooks;

    void RefreshList(bool fresh, bool rebuildColumns);
    void LoadListState();
    void SaveListState();
    void UpdateFieldColumns();
    void TranslateTexts();

    void AddTest();
    void EditSelectedTest();
    void DeleteSelectedTests();
    void ShowSelectedTest();
    void ScheduleSelectedTests();
    void ExcludeSelectedTests();
    void AddUserField();
    void EditField(int idField);
    void DeleteField(int idField);
    void ChooseGroupBy();
    // The groups made again from the same choice, after the lists they come from changed.
    void ReapplyGrouping();
    void ChooseColumns();
    void ExpandAll();
    void CollapseAll();
    void CollapseTests();
    void ExportTests();

    // The four status flags: pending, acquired, analysed, excluded.
    const std::array<bool, 4>& GetStatusFlags() const;
    void ShowAllStatuses();
    void ToggleStatus(int index);

    bool HasSchedulableSelection() const;
    bool HasExcludableSelection() const;
    int GetSelectedTestCount() const { return m_nSelectedTests; }
    // The selected rows that are tests of the experiment, in list order.
    std::vector<int> GetSelectedTestIds() const;
    bool HasGroupBy() const;

    CReportGridCtrl* GetGrid() const { return m_pGrid; }
    CPPHtmlStatic* GetLegend() const { return m_pLegend; }
    const wxString& GetGroupBy() const { return m_strGroupBy; }
    int GetOrder() const { return m_nOrder; }
    // The menus the page shows on a right click, as they would show now.
    std::unique_ptr<wxMenu> BuildListMenu() const;
    std::unique_ptr<wxMenu> BuildHeaderMenu(int columnIndex) const;
    // A command of the page's menus or of the ribbon.
    void RunCommand(int id, int columnIndex = -1);

private:
    void LayoutPage();
    void CountSelectedTests();
    void StoreSelection();
    void RestoreSelection();
    void RebuildTree(bool waitCursor);
    void ResetCollapsed(const wxString& collapsed);
    void SetStatusFlags(const std::array<bool, 4>& flags);
    std::vector<int> SelectedTestIdsWhere(const std::function<bool(TestStatus status)>& keep) const;
    bool ExportToWorkbook(const wxString& path);
    bool ExportToText(const wxString& path, wxUniChar separator);
    tGridExport GetExportState() const;
    void OnAppMessage(wxThreadEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    CExperiment& m_Experiment;
    wxString m_strGroupBy = "Wks";
    int m_nOrder = -1;
    bool m_bLoading = false;
    int m_nSelectedTests = 0;
    CReportGridCtrl* m_pGrid = nullptr;
    CPPHtmlStatic* m_pLegend = nullptr;
};
