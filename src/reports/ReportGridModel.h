#pragma once

// What the report grid shows, apart from its window: the tree of group and test rows built from
// the open experiment and a group-by text, the rows in display order, their order by any column,
// the text and icon of every cell, and the check boxes of plain test lists. The tests list, the
// results page, the filter pages, the batch dialog and the video-use page each own one. The
// user-interface thread only; the experiment must outlive it.

#include "experiment/InfosTest.h"
#include "experiment/ProtocolIntLists.h"
#include "reports/ReportMemo.h"
#include "reports/ReportRow.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

class CExperiment;
struct tResultsModel;

// Columns the model does not know itself (alert and position columns, ids 300 to 999): the
// window's column objects answer for them.
class IReportColumnSource
{
public:
    virtual ~IReportColumnSource() = default;
    virtual bool HasColumn(int id) const = 0;
    virtual wxString GetColumnText(int id, const CInfosTest& test) const = 0;
};

// Grid icons: indexes into the small image list the owner gives the grid.
inline constexpr int kGridIconUnchecked = 0;
inline constexpr int kGridIconAnimal = 6;
inline constexpr int kGridIconPending = 7;
inline constexpr int kGridIconAcquired = 8;
inline constexpr int kGridIconVideoMissing = 9;
inline constexpr int kGridIconAnalysed = 10;
inline constexpr int kGridIconExpanded = 11;
inline constexpr int kGridIconCollapsed = 12;
inline constexpr int kGridIconProtocol = 13;
inline constexpr int kGridIconExcluded = 14;

// The order of tests inside their groups, besides a test list field's id.
inline constexpr int kOrderByName = -1;
inline constexpr int kOrderByDate = -2;
// Every protocol, for BuildGroupTree.
inline constexpr int kAllProtocols = -2;

// Cell texts longer than this are cut and end with "...".
inline constexpr std::size_t kGridCellMaxChars = 252;

class CReportGridModel
{
public:
    // The experiment changes only where the grid stores what the user does (row colours, the
    // modified mark).
    explicit CReportGridModel(CExperiment& experiment);
    CReportGridModel(const CReportGridModel&) = delete;
    CReportGridModel& operator=(const CReportGridModel&) = delete;

    // Used by the next build; "Wks" stands for the experiment's general grouping and order.
    void SetGroupBy(const wxString& groupBy, int order);
    // A new tree (the old one must be gone: DeleteAllRows) of the tests of a protocol or of
    // kAllProtocols; include and exclude are ",%d," lists, empty for no restriction. The number of
    // test rows made.
    int BuildGroupTree(int idProtocol, const wxString& include, const wxString& exclude);
    void DeleteAllRows();
    // The displayed rows again from the tree: roots and the children of expanded rows, depth first.
    void RefillRows();

    CReportRow* GetRowItem(int displayRow) const;
    bool IsRootItem(const CReportRow* row) const { return row && !row->m_pParent; }
    int GetRootIndex(const CReportRow* row) const;
    // Counted through the expanded tree; -1 when the row is not shown.
    int GetRowOfItem(const CReportRow* row) const;
    bool HasGroupBy() const;
    CReportRow* AddChildItem(CReportRow* parent, const tRowValue& value);

    // Check boxes of plain test lists; row null: the single root.
    wxString GetCheckedTestIds(const CReportRow* row = nullptr) const;
    void CheckTestsInList(CReportRow* row, const wxString& ids, bool& anyChecked, bool& anyUnchecked);

    // A header click: the column and its direction, then the whole tree in that order. False, and
    // nothing changes, in results mode.
    bool SortByColumn(int idColumn);
    // Every level below the row (null: the first root).
    void SortTree(CReportRow* row = nullptr);
    int CompareRows(const CReportRow& a, const CReportRow& b) const;
    int CompareByField(const CField& field, const CInfosTest& a, const CInfosTest& b) const;

    // The keys of the groups from below the root down to the row ("p3a12u5"); a test's own key.
    wxString GetItemKey(const CReportRow* row) const;
    tForecastItem MakeMemoItem(const CReportRow* row) const;
    // "groups;column;ascending;", or the older "column;ascending;".
    void LoadSortState(const wxString& text);
    wxString FormatSortState() const;
    // The memo from the view before a rebuild: the list's top row, the selected rows in list order
    // and how many rows a page shows.
    void StoreSelection(int topRow, const std::vector<int>& selectedRows, int pageRows);
    struct tRestoredView
    {
        std::vector<int> m_Selected;
        // The row that takes the selection mark; -1 none.
        int m_nMark = -1;
        // The row to show first; -1 to leave the view.
        int m_nTop = -1;
    };
    // After a rebuild: collapses and checks the rows as the memo says, refills the displayed rows
    // and tells what the window selects and scrolls to.
    tRestoredView RestoreSelection();
    void LoadSelectionMemo(const wxString& collapsed, const wxString& positions);

    // A click on a row's check: its new state, with propagation its descendants' and ancestors',
    // and in results mode its chart series. True when the chart changed.
    bool ToggleCheck(CReportRow* row);
    void SetCheckRecursive(CReportRow* row, int state);
    // The row and each ancestor take the state their children share, or 2.
    void UpdateParentChecks(CReportRow* row);
    // A click on a row's box; the displayed rows follow, and in results mode the children's chart
    // series. True when the chart changed.
    bool ExpandRow(CReportRow* row);
    bool CollapseRow(CReportRow* row);
    // The row's text under those of its groups, each line indented two spaces more.
    wxString GetItemPathText(int displayRow) const;
    // Removes and deletes the row wherever it lies below the subtree.
    static bool RemoveItem(CReportRow* subtree, const CReportRow* row);

    // -1 for none.
    int GetItemImage(const CReportRow* row) const;
    wxString GetCellText(const CReportRow* row, int idColumn, bool shorten) const;
    // The test a row stands for, null for other rows and deleted tests.
    const CInfosTest* GetRowTest(const CReportRow* row) const;

    CExperiment& m_Experiment;
    int m_nSortColumn = 0;
    bool m_bAscending = true;
    bool m_bGroupsAscending = true;
    bool m_bResultsMode = false;
    // Set by the results page; not owned.
    tResultsModel* m_pResults = nullptr;
    bool m_bSortingEnabled = true;
    // Checking a row checks its descendants and recomputes its ancestors.
    bool m_bPropagateChecks = false;
    // Pending, acquired, analysed, excluded.
    std::array<bool, 4> m_ShowStatus{true, true, true, true};
    int m_nOrder = kOrderByName;
    wxString m_strGroupBy;
    // The order the last build used.
    int m_nEffectiveOrder = kOrderByName;
    CTabStructProtArray m_GroupLists;
    // ",%d," ids of tests shown as pending whatever their state.
    wxString m_strMarkedTests;
    wxString m_strRootText;
    // The ids of the window's columns in display order; the first decides the groups' direction.
    std::vector<int> m_DisplayedColumns{0};
    const IReportColumnSource* m_pColumns = nullptr;
    // Where row colours are stored; null: the open experiment's working file.
    const wxString* m_pStorePath = nullptr;

    CMemoPosition m_Memo;

    CReportRowArray m_Roots;
    // Not owning: the rows the list shows, in display order.
    std::vector<CReportRow*> m_DisplayedRows;

private:
    struct tPaths
    {
        std::vector<tFieldChoice> m_Animal;
        std::vector<tFieldChoice> m_Test;
    };
    struct tListFilter
    {
        const wxString& m_Include;
        const wxString& m_Exclude;
        bool Passes(int idTest) const;
    };

    bool IsStatusShown(const CInfosTest& test) const;
    void AddTestsByPath(int idProtocol, int& count, const tListFilter& lists);
    CReportRow* FindOrCreateGroupPath(const CInfosTest& test, CReportRow* row, int level);
    CReportRow* EnterNamedChild(CReportRow* row, RowKind kind, int id, const wxString& name, int image);
    void AddGroupLevel(CReportRow* parent, int level, int idAnimal, int& count, tPaths& paths, int idProtocol,
                       const tListFilter& lists);
    void AddTestItems(CReportRow* parent, int idAnimal, int& count, const tPaths& paths, int idProtocol,
                      const tListFilter& lists);
    // Drops a group row that received no test, with its result row, or averages its result row.
    void CloseGroupRow(CReportRow* parent, CReportRow* row, bool empty);
    bool GoesBefore(const CInfosTest& test, const CInfosTest& child) const;
    wxString GetSortTitle(const CInfosTest& test) const;
    std::int64_t GetOrderDate(const CInfosTest& test) const;
    void InsertExpandedChildren(CReportRow* row);
    void StoreGroupStates(const CReportRow* row, const wxString& path);
    void ShowRowSerie(CReportRow* row, int chartOrder, bool show);
    void ShowChildSeries(CReportRow* row, int chartOrder);
    void HideChildSeries(CReportRow* row);
    void ChartChanged();
    void RestoreGroupStates(CReportRow* row, const wxString& path);

    void QuickSortGroups(CReportRow* row, int lo, int hi);
    void QuickSortTests(CReportRow* row, int lo, int hi);
    // The sort column's keys; 0 for rows that are not tests.
    int CompareTestKeys(const CReportRow& a, const CReportRow& b) const;
    bool IsSortableColumn(int idColumn) const;

    wxString GetTestCellText(const CReportRow* row, const CInfosTest& test, int idColumn) const;
    wxString GetGroupResultText(const CReportRow* row, int idColumn) const;
};

// "%d" or "%.1f" or "%.2f" of a value in mm (or mm/s²) in a unit (1 cm, 2 m), as total distances
// and accelerations show in lists; empty when the value is not above 0.
wxString FormatGridMeasure(double millimetres, int unit, int precision);
