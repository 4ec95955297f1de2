#pragma once

#include "controls/ReportList.h"
#include "reports/ui/ColVisible.h"

#include <functional>
#include <vector>

class CTestViewContext;
class CExportSheet;

// The frame-by-frame list of the current test's samples. Its columns follow a layout of the
// column model; the user reorders them by dragging their headers and resizes them, and the
// owner stores the layout back (ColumnArrayToText of m_Columns). Rows are virtual: the owner
// gives each cell's text by column id.
class CFFListCtrl : public CReportList
{
public:
    CFFListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // An empty layout is the default one; a stored one gains the default's columns it lacks.
    void SetColumns(const wxString& layout);
    void BuildColumns();
    void RefreshHeader();
    // Positions in the list's column order; false, and nothing changes, for a move that would
    // leave the order as it is.
    bool MoveColumn(int from, int to, bool before);

    // The title on one line, as the exports write it; the header shows its unit on a second.
    wxString GetColumnTitleLine(int column) const;
    void WriteHeaderToSheet(CExportSheet& sheet, int& row) const;
    // One line: every title followed by the separator, then "\n".
    void WriteHeaderToText(wxString& text, wxUniChar separator) const;

    CColumnArray m_Columns;
    std::vector<int> m_DisplayedIds;
    bool m_bHeadColumnsShown = false;
    bool m_bHeadColumnsEnabled = false;

    // The experiment whose current test the list shows (head detection, user fields); may be null.
    const CTestViewContext* m_pExperiment = nullptr;
    // Whether an analysis runs: the list then shows a notice instead of its rows.
    std::function<bool()> m_IsAnalysisRunning;
    // The text of a cell: row, column id.
    std::function<wxString(long, int)> m_CellText;

protected:
    wxString OnGetItemText(long item, int column) const override;
    void DrawBody(wxDC& dc) override;
    void OnBodyKeyDown(wxKeyEvent& event) override;
    void OnColumnResized(int column, int width) override;
    void OnHeaderEndReorder(wxHeaderCtrlEvent& event) override;

private:
    const CFieldArray* Fields() const;
};
