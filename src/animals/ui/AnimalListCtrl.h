#pragma once

// The experiment's animals as a report list: four fixed columns (name, protocol and arena of the
// default arena, notes) and one column per user field of animals, shown together as a fifth
// group. Rows carry only the animal's id: every cell is computed from the record when drawn,
// sorted or exported. The column layout travels as a text the animals page stores. User-
// interface thread only; the experiment outlives the list.

#include "controls/ReportList.h"

#include <wx/string.h>

#include <array>
#include <map>
#include <vector>

class CAnimal;
class CAnimalsContext;
class CField;
class CExportSheet;

class CAnimalListCtrl : public CReportList
{
public:
    enum
    {
        COL_NAME = 0,
        COL_PROTOCOL = 1,
        COL_ARENA = 2,
        COL_NOTES = 3,
        // Not a column: the user-field columns as a group.
        COL_FIELDS = 4,
        // A user field's column id is this plus the field's id.
        COL_FIELD_BASE = 100,
    };

    struct tColumn
    {
        int m_Id = 0;
        int m_Width = 150;
        bool m_bVisible = true;
        int m_Align = ALIGN_LEFT;
    };
    struct tLaColField
    {
        int m_IdField = -1;
        int m_Width = 0;
    };

    CAnimalListCtrl(wxWindow* parent, wxWindowID id, CAnimalsContext& experiment);

    // Back to the defaults, then the text read; with a text (even empty) the columns are built
    // again and the rows sorted. Null only resets.
    void SetColumnsLayout(const wxString* text);
    wxString GetColumnsLayout() const;
    void BuildColumns(bool rebuild);
    // selectId -1 keeps the selected animals selected.
    void FillAnimals(bool rebuildColumns, int selectId);
    wxString GetCellText(const CAnimal* animal, int columnId) const;
    // The display position of the column with that id; -1 for none.
    int FindColumn(int columnId) const;
    int GetColumnId(int column) const;
    // lastRow -1: the last row.
    void SortItems(int firstRow, int lastRow);
    // A click on a header item: that column sorts, or the direction turns.
    void ClickColumn(int column);
    int GetSelectedCount() const { return static_cast<int>(GetSelectedItems().size()); }
    CAnimal* GetAnimalAt(long row) const;
    // Ids of the rows in their order.
    const std::vector<int>& GetRowIds() const { return m_RowIds; }

    // One line per row after a line of titles, each cell followed by the separator.
    wxString ExportToText(wxUniChar separator) const;
    // The titles in the given row, then one row per animal; row is left after the last one.
    // Numbers go as numbers.
    void ExportToSheet(CExportSheet& sheet, int& row) const;

    std::array<tColumn, 5> m_Columns;
    std::map<int, tLaColField> m_FieldColumns;
    int m_nSortColumn = -1;
    bool m_bAscending = true;

protected:
    wxString OnGetItemText(long item, int column) const override;
    void DrawRow(wxDC& dc, long item, const wxRect& rect) override;
    void OnColumnResized(int column, int width) override;

private:
    void ResetLayout();
    void ShowSortMark();
    wxString ColumnTitle(int columnId) const;
    // Negative when a sorts before b in ascending order.
    int CompareRows(int idA, int idB) const;
    int CompareFieldValues(const CField& field, const CAnimal& a, const CAnimal& b) const;
    wxString ExportCell(const CAnimal& animal, int columnId) const;

    CAnimalsContext& m_Experiment;
    std::vector<int> m_RowIds;
    std::vector<int> m_ColumnIds;
    // Fixed columns of the last build, to which user-field columns are added.
    int m_nFixedColumns = 0;
};
