#pragma once

// The period page of the report dialog: over which stretches of time a result is computed. The
// speed-by-range type gets the value-ranges page (the share of time spent in ranges of the speed,
// averaged over a period); every other type the time-segment page (the whole analysis, a part of
// it between two events, equal segments or listed segments). Both edit the dialog's working copy
// of the definition; lists are edited in place.

#include "controls/MyEditListCtrl.h"
#include "results/ui/UnitCombos.h"

#include <wx/panel.h>

#include <functional>
#include <optional>

class CMyEdit;
class CProtocol;
class CResultProperties;
class CViewReportTimeEvent;
class wxBitmapButton;
class wxCheckBox;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxTextCtrl;

// A report list whose cells from column 1 on are edited by an edit laid over the cell: a click
// on a cell opens it (a click below the last row adds a row), Enter in the start column goes on
// to the end column, and another click or a scroll commits it.
class CPeriodList : public CMyEditListCtrl
{
public:
    static constexpr int IDC_CELL_EDIT = 2314;

    CPeriodList(wxWindow* parent, wxWindowID id);

    // The edit for a cell of the column, made by the page over the list.
    std::function<wxTextCtrl*(int column, const wxString& text)> m_MakeEdit;
    // The edit's text into the row's record: the cell's text, or none when the text is refused
    // (the edit then stays open).
    std::function<std::optional<wxString>(int row, int column, const wxString& text)> m_Commit;
    std::function<void()> m_AddRow;

    void OpenCellEdit(int row, int column);
    // False when the open edit's text was refused.
    bool CommitCellEdit();
    wxTextCtrl* GetOpenEdit() const { return m_pEdit; }
    int GetEditRow() const { return m_nRow; }
    int GetEditColumn() const { return m_nColumn; }
    // The text of a cell from column 1 on.
    std::function<wxString(std::size_t row, int column)> m_CellText;
    // The list's rows anew, keeping the top row and the selection.
    void ShowRows(long rows);
    // A row just added at the end: shown, selected, and its start being edited.
    void ShowAddedRow(long row);
    long GetSelectedRow() const;

private:
    void OnPress(wxMouseEvent& event);
    void OnEditEnter();

    wxTextCtrl* m_pEdit = nullptr;
    int m_nRow = -1;
    int m_nColumn = -1;
};

class CViewTimeSegment : public wxPanel
{
public:
    enum
    {
        IDD = 414,
        IDC_LIST = 1160,
        IDC_LENGTH_LABEL = 1161,
        IDC_LENGTH = 1158,
        IDC_UNIT = 1159,
        IDC_WHOLE = 1166,
        IDC_PART = 1167,
        IDC_EQUAL = 1156,
        IDC_LISTED = 1157,
        IDC_BEHAVIOR_WHOLE = 1169,
        IDC_BEHAVIOR_PART = 1170,
        IDC_BEHAVIOR_EQUAL = 1162,
        IDC_BEHAVIOR_LISTED = 1163,
        IDC_ADD = 1012,
        IDC_DELETE = 1025,
        IDC_BOX = 1168,
    };

    CViewTimeSegment(wxWindow* parent, CResultProperties& definition, const CProtocol* protocol);

    // After a type change: the behaviour modes offered or not, pictures without segments.
    void UpdateFromResult();
    void OnModeChanged();
    bool Validate();
    void SaveToResult();
    // The mode of the checked radio, -1 none.
    int GetCheckedMode() const;
    void CheckMode(int mode);
    void OnAdd();
    void OnDelete();

    CPeriodList* GetList() const { return m_pList; }
    CMyEdit* GetLengthEdit() const { return m_pLength; }
    tDataChoice& Unit() { return m_Unit; }
    CViewReportTimeEvent* GetStartPage() const { return m_pStart; }
    CViewReportTimeEvent* GetEndPage() const { return m_pEnd; }
    wxRadioButton* GetModeRadio(int mode) const { return m_pModes[mode]; }

private:
    void FillList();
    wxString CellText(std::size_t row, int column) const;

    CResultProperties& m_Definition;
    CPeriodList* m_pList = nullptr;
    wxStaticText* m_pLengthLabel = nullptr;
    CMyEdit* m_pLength = nullptr;
    tDataChoice m_Unit;
    wxRadioButton* m_pModes[8] = {};
    wxBitmapButton* m_pAdd = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
    CViewReportTimeEvent* m_pStart = nullptr;
    CViewReportTimeEvent* m_pEnd = nullptr;
};

class CViewRanges : public wxPanel
{
public:
    enum
    {
        IDD = 1465,
        IDC_LIST = 1160,
        IDC_WIDTH_LABEL = 1161,
        IDC_WIDTH = 1158,
        IDC_EQUAL = 1156,
        IDC_LISTED = 1157,
        IDC_ADD = 1012,
        IDC_DELETE = 1025,
        IDC_BOX = 1168,
        IDC_MIN_LABEL = 1162,
        IDC_MAX_LABEL = 1164,
        IDC_MIN = 1163,
        IDC_MAX = 1165,
        IDC_WIDTH_UNIT = 1192,
        IDC_MIN_UNIT = 1193,
        IDC_MAX_UNIT = 1194,
        IDC_AVERAGING = 1318,
        IDC_AVERAGING_UNIT = 1319,
        IDC_AVERAGING_LABEL = 1317,
        IDC_AUTO = 1121,
    };

    CViewRanges(wxWindow* parent, CResultProperties& definition);

    // The speed unit's name beside the values, or nothing.
    void ShowUnitLabels(bool show);
    void OnModeChanged();
    bool Validate();
    void SaveToResult();
    void OnAdd();
    void OnDelete();

    CPeriodList* GetList() const { return m_pList; }
    CMyEdit* GetWidthEdit() const { return m_pWidth; }
    CMyEdit* GetMinEdit() const { return m_pMin; }
    CMyEdit* GetMaxEdit() const { return m_pMax; }
    CMyEdit* GetAveragingEdit() const { return m_pAveraging; }
    tDataChoice& AveragingUnit() { return m_AveragingUnit; }
    wxRadioButton* GetEqualRadio() const { return m_pEqual; }
    wxRadioButton* GetListedRadio() const { return m_pListed; }
    wxCheckBox* GetAutoCheck() const { return m_pAuto; }

private:
    void FillList();
    wxString CellText(std::size_t row, int column) const;

    CResultProperties& m_Definition;
    CPeriodList* m_pList = nullptr;
    wxStaticText* m_pWidthLabel = nullptr;
    CMyEdit* m_pWidth = nullptr;
    wxRadioButton* m_pEqual = nullptr;
    wxRadioButton* m_pListed = nullptr;
    wxBitmapButton* m_pAdd = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
    wxStaticText* m_pMinLabel = nullptr;
    wxStaticText* m_pMaxLabel = nullptr;
    CMyEdit* m_pMin = nullptr;
    CMyEdit* m_pMax = nullptr;
    wxStaticText* m_pUnits[3] = {};
    CMyEdit* m_pAveraging = nullptr;
    tDataChoice m_AveragingUnit;
    wxCheckBox* m_pAuto = nullptr;
};

class CViewResultsGammePeriode : public wxPanel
{
public:
    enum
    {
        IDD = 494
    };

    CViewResultsGammePeriode(wxWindow* parent, CResultProperties& definition, const CProtocol* protocol);

    // After a type change: the ranges page for the speed by range, the segments page otherwise.
    void UpdateFromResult();
    bool Validate();
    void SaveToResult();

    CViewTimeSegment* GetTimeSegmentPage() const { return m_pSegments; }
    CViewRanges* GetRangesPage() const { return m_pRanges; }

private:
    CResultProperties& m_Definition;
    CViewTimeSegment* m_pSegments = nullptr;
    CViewRanges* m_pRanges = nullptr;
};
