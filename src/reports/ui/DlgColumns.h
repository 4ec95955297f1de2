#pragma once

#include "animals/Field.h"
#include "controls/PositionDialog.h"
#include "reports/ui/ColVisible.h"

#include <functional>

class CListCtrlCol;
class wxButton;
class wxImageList;

// The full column choice of the tests grid and of the frame-by-frame list: which columns show,
// their order (buttons or a drag of the rows), their alignment, the options of position and
// alert columns and, for the tests grid, alert columns of the user's own. It works on copies;
// OK replaces the target's columns by them, Cancel leaves the target alone. The tests grid's
// first column (the test's name) is never listed and stays first.
class CDlgColumns : public CPositionDialog
{
public:
    enum
    {
        IDD = 464,
        IDC_LIST = 1276,
        IDC_FIRST = 1087,
        IDC_UP = 1088,
        IDC_DOWN = 1089,
        IDC_LAST = 1090,
        IDC_ALL = 1003,
        IDC_NONE = 1277,
        IDC_OPTIONS = 1194,
        IDC_ADD = 1012,
        IDC_DELETE = 1025,
        IDC_DEFAULT = 1297,
    };
    enum eListKind
    {
        kTestsGrid,
        kPointList,
    };
    // The pointer a drag shows: no drop, drop before or after the row under it, dragging.
    enum eDragCursor
    {
        kCursorNoDrop = 446,
        kCursorBefore = 459,
        kCursorAfter = 460,
        kCursorDrag = 461,
    };

    CDlgColumns(wxWindow* parent, eListKind list, CColumnArray& target, const CFieldArray* fields);
    ~CDlgColumns() override;

    CListCtrlCol* GetList() const { return m_pList; }
    const CColumnArray& GetWorkingColumns() const { return m_Columns; }
    // The listed row of a column of the working array.
    int RowOfIndex(int index) const { return index - Offset(); }

    void MoveFirst();
    void MoveUp();
    void MoveDown();
    void MoveLast();
    void TickAll(bool ticked);
    void RestoreDefaults();
    void EditOptions();
    void AddAlert();
    void DeleteAlert();
    void SetAlignment(int row, int align);
    void UpdateButtons();

    // A drag of the rows, in the list body's coordinates; refused on the first row.
    bool BeginDrag(int row);
    void DragTo(const wxPoint& point);
    void EndDrag();
    int GetDragTarget() const { return m_nDropRow; }
    eDragCursor GetDragCursor() const { return m_eCursor; }
    bool IsDragging() const { return m_nDragRow >= 0; }

    // What Options and Add open: the tests replace them.
    std::function<bool(CColumnPosition&)> m_EditPosition;
    std::function<bool(CColumnAlert&)> m_EditAlert;

    bool TransferDataFromWindow() override;

private:
    int Offset() const { return m_eList == kTestsGrid ? 1 : 0; }
    int SelectedRow() const;
    tColVisible* RowColumn(int row) const;
    void FillList();
    void ShowRow(int row);
    void SelectRow(int row);
    // The column at row from goes to row to of the working array, as the list moved it.
    void MoveInArray(int from, int to);
    void OnBodyMotion(wxMouseEvent& event);

    const eListKind m_eList;
    CColumnArray& m_Target;
    const CFieldArray* m_pFields;
    CColumnArray m_Columns;
    CListCtrlCol* m_pList;
    wxImageList* m_pImages;
    std::vector<wxButton*> m_Buttons;
    int m_nDragRow = -1;
    int m_nDropRow = -1;
    bool m_bDropAfter = false;
    eDragCursor m_eCursor = kCursorNoDrop;
    wxPoint m_ptPress;
    int m_nPressRow = -1;
};
