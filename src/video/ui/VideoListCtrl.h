#pragma once

// The list of the videos page: one row per video of the experiment, every cell drawn here, the
// columns chosen and sized by the user and kept as one line of text, sorted by any column, one
// column for each arena of each protocol with a warning icon and a tooltip on the arena cells
// whose use needs a look. User-interface thread.

#include "controls/ReportList.h"
#include "experiment/VideoListModel.h"

#include <memory>
#include <vector>

class CExperiment;
class CVideoFile;
class wxImageList;
namespace platform
{
class WorkbookWriter;
class WorksheetWriter;
} // namespace platform

class CVideoListCtrl : public CReportList
{
public:
    static constexpr int kWarningIcon = 4;

    CVideoListCtrl(wxWindow* parent, wxWindowID id, const CExperiment& experiment);
    ~CVideoListCtrl() override;

    // Null gives the default layout and touches no column; a text (even empty) also rebuilds the
    // columns and sorts.
    void LoadColumnsConfig(const wxString* text);
    wxString FormatColumnsConfig() const { return m_Model.FormatConfig(); }
    void BuildColumns(bool rebuildAll);
    // The columns and every row again; idToSelect >= 0 selects that video alone, -1 keeps the
    // selection of the videos that are still there.
    void FillList(bool rebuildAll, int idToSelect);
    void SortRange(int first, int last);
    // Removes one row (a deleted video).
    void RemoveVideoRow(int idVideo);

    int GetRowVideoId(long row) const;
    std::vector<int> GetSelectedVideoIds() const;
    std::int64_t GetColumnId(int column) const;
    int FindColumn(std::int64_t id) const;
    // The cell's text as drawn, shortened to its column.
    wxString GetDrawnText(long row, int column);
    // What the tooltip of a cell says (the last one computed).
    const wxString& GetTipText() const { return m_strTip; }
    void UpdateCellTip(long row, int column);
    // The caption row, then one row per list row in the list's order, from row on (row is left past
    // them): dates and durations as spreadsheet numbers, the tests of an arena one a line.
    void ExportToSheet(platform::WorkbookWriter& book, platform::WorksheetWriter& sheet, int& row) const;
    // The same as text lines, every cell followed by the separator, quoted where it must be.
    wxString ExportToText(wxUniChar separator) const;
    // A header click on a display column.
    void OnHeaderClick(int column);

    // Without an image list no warning is drawn.
    wxImageList* m_pStateImages = nullptr;
    CVideoListModel m_Model;

protected:
    wxString OnGetItemText(long item, int column) const override;
    void DrawRow(wxDC& dc, long item, const wxRect& rect) override;
    void OnColumnResized(int column, int width) override;
    void OnHeaderEndReorder(wxHeaderCtrlEvent& event) override;

private:
    const CVideoFile* VideoOfRow(long row) const;
    void ShowSortMark();

    const CExperiment& m_Experiment;
    std::unique_ptr<wxImageList> m_pOwnImages;
    std::vector<int> m_Ids;
    std::vector<std::int64_t> m_ColumnIds;
    int m_nFixedColumns = 0;
    long m_nTipItem = -1;
    int m_nTipColumn = -1;
    wxString m_strTip;
};
