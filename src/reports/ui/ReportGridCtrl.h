#pragma once

// The grid of tests and of results: a self-drawn list whose rows are the report grid model's tree
// (protocols, animals, choices of list fields, tests), with tree lines and boxes, row icons,
// check boxes and colour marks, column layouts of the list-column model, and sorting by a click
// on a column title. The tests list, the results page, the filter pages, the batch dialog and the
// video-use page each own one.

#include "controls/ReportList.h"
#include "reports/GridExport.h"
#include "reports/ReportGridModel.h"
#include "reports/ui/ColVisible.h"

#include <wx/imaglist.h>

#include <unordered_map>
#include <vector>

class CExperiment;
class CMyChart;

// The grid tells its parent a click on a row's colour mark; the row travels by value.
inline constexpr int kMsgGridColourMark = 0x8000 + 11;

class CReportGridCtrl : public CReportList, private IReportColumnSource
{
public:
    CReportGridCtrl(wxWindow* parent, wxWindowID id, CExperiment& experiment);

    CReportGridModel& GetModel() { return m_Model; }
    const CColumnArray& GetColumns() const { return m_Columns; }
    // For the column choice, which replaces the columns; RebuildColumns shows them.
    CColumnArray& GetColumnArray() { return m_Columns; }
    bool HasColumnId(int id) const { return HasColumn(id); }
    // What an export of the grid takes from the window: the titles of its columns as shown.
    tGridExport GetExportState() const;
    // Where the chart of the results page is repainted when series change; may be null.
    void SetChart(CMyChart* chart) { m_pChart = chart; }

    void SetTitleColumnOnly();
    // A saved layout (empty: the default of the grid's mode), completed by the default's columns.
    void LoadColumnLayout(const wxString& layout);
    void BuildResultColumns(tResultsModel* model);
    void AddFieldColumn(int idField);
    void RemoveFieldColumn(int idField);
    void RebuildColumns();
    // The titles again, in the interface language.
    void InsertHeaderColumns();
    // The view into the model's memo before a rebuild, and back from it after.
    void StoreSelection();
    void RestoreSelection();
    // Index among the displayed columns; -1 when absent.
    int FindColumnById(int id) const;

    int BuildGroupTree(int idProtocol, const wxString& include, const wxString& exclude);
    void DeleteAllRows();
    // The list again from the model's displayed rows.
    void RefillRows();
    void SortByColumn(int idColumn);
    // The column's width from its title and the texts of the shown rows; -1: every column.
    void AutoFitColumn(int index);
    // A header drag of the displayed column from to the place of to; false when refused.
    bool MoveColumn(int from, int to, bool before);

    // 2: a check box in front of every row but the roots.
    int m_nCheckStyle = 0;

protected:
    wxString OnGetItemText(long item, int column) const override;
    void DrawRow(wxDC& dc, long item, const wxRect& rect) override;
    bool OnBodyLeftDown(const wxMouseEvent& event, long item, int column) override;
    void OnBodyKeyDown(wxKeyEvent& event) override;
    void OnColumnResized(int column, int width) override;
    void OnHeaderEndReorder(wxHeaderCtrlEvent& event) override;

private:
    bool HasColumn(int id) const override;
    // The width that shows the whole of a (possibly multi-line) title in the header's font.
    int TitleWidth(const wxString& title) const;
    // The rows' font; the width that shows a column's title and texts, at most about 300 pixels.
    void PrepareFitDC(wxDC& dc) const;
    int FittedWidth(wxDC& dc, int column) const;
    wxString GetColumnText(int id, const CInfosTest& test) const override;

    void DrawTreeLines(wxDC& dc, const CReportRow& row, const wxRect& rect);
    // The first column's text shortened only when it does not fit strictly.
    wxString FitText(wxDC& dc, const wxString& text, int width, int margin);
    // The text's extent in the DC's font, remembered: a scroll shows again the texts it showed.
    wxSize MeasureText(wxDC& dc, const wxString& text);
    // The DC's GetCharHeight, remembered for its font: it measures a text each time.
    int CharHeight(wxDC& dc);
    // One line placed in the rectangle as the toolkit's label drawing places it.
    void DrawAlignedText(wxDC& dc, const wxString& text, const wxRect& rect, int alignment);
    void ChartChanged(bool changed);
    int FirstColumnWidth() const;

    CReportGridModel m_Model;
    CColumnArray m_Columns;
    wxImageList m_Images;
    CMyChart* m_pChart = nullptr;
    int m_nIcon = 16;

    struct tMeasured
    {
        wxFont font;
        std::unordered_map<wxString, wxSize> extents;
        int charHeight = -1;
    };
    tMeasured& MeasuredFont(wxDC& dc);
    // A few fonts (plain and group rows), the last used first.
    std::vector<tMeasured> m_Measured;
};
