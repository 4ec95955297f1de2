#pragma once

#include "animals/Field.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class CInfosTest;
class wxItemContainer;

// One column of a list layout: which column, whether shown, its alignment (0 left, 1 right,
// 2 centre) and width. Ids 0 to 38 are built-in columns, 100 to 299 user fields (field id + 100),
// 300 and up alert columns.
class tColVisible
{
public:
    virtual ~tColVisible() = default;

    virtual std::unique_ptr<tColVisible> Clone() const { return std::make_unique<tColVisible>(*this); }
    // The column has settings of its own (options and delete in the column choice).
    virtual bool IsEditable() const { return false; }
    virtual bool IsAlert() const { return false; }
    virtual int GetAlertIcon(const CInfosTest&) const { return -1; }
    // The record text, "|" included.
    virtual wxString ToText() const;
    virtual wxString GetAlertText(const CInfosTest&) const { return wxString(); }
    virtual int GetKind() const { return 0; }

    // A plain record from the first four ":" fields; null when one is missing.
    static std::unique_ptr<tColVisible> FromText(const wxString& record);

    int m_nId = -1;
    bool m_bVisible = true;
    int m_nAlign = 1;
    int m_nWidth = 100;
    // The user (or a fit) gave the column its width while the window shows it: the width is kept
    // as it is, even narrower than the title. Not stored.
    bool m_bSized = false;

protected:
    // The four fields every record starts with, without a separator after them.
    wxString BaseText() const;
};

// A position column (ids 16, 17, 21, 22) with its own unit (-1: the settings' position unit),
// decimals and origin (0 image corner, 1 image centre, 2 arena corner, 3 arena centre).
class CColumnPosition : public tColVisible
{
public:
    std::unique_ptr<tColVisible> Clone() const override { return std::make_unique<CColumnPosition>(*this); }
    bool IsEditable() const override { return true; }
    wxString ToText() const override;
    int GetKind() const override { return 1; }

    int m_nUnit = -1;
    int m_nDecimals = 2;
    int m_nOrigin = 2;
};

// A column that flags the tests whose speed passes a threshold (in the base speed unit).
class CColumnAlert : public tColVisible
{
public:
    CColumnAlert()
    {
        m_nAlign = 2;
        m_nWidth = 50;
    }
    std::unique_ptr<tColVisible> Clone() const override { return std::make_unique<CColumnAlert>(*this); }
    bool IsEditable() const override { return true; }
    bool IsAlert() const override { return true; }
    int GetAlertIcon(const CInfosTest& test) const override { return IsRaised(test) ? m_nIcon : -1; }
    wxString ToText() const override;
    wxString GetAlertText(const CInfosTest& test) const override;
    int GetKind() const override { return 2; }

    // False for a stored measure or comparison no version writes.
    bool IsRaised(const CInfosTest& test) const;

    wxString m_strName;
    // A SpeedStat and a Comparison as stored: a damaged number is kept and written back.
    int m_nMeasure = 1;
    int m_nComparison = 0;
    double m_dThreshold = 0;
    int m_nIcon = -1;
};

using CColumnArray = std::vector<std::unique_ptr<tColVisible>>;

// The layouts the lists start from.
extern const wxString kFrameListDefaultLayout;
extern const wxString kTestsGridDefaultLayout;
extern const wxString kReportGridDefaultLayout;

// Reads one record (without its "|") and appends it when it is sound: a damaged record, a
// built-in id the lists do not show (1, 11, beyond 38), a user field that does not exist in
// fields (null: none), or an id the array already holds is left out.
void ColumnArrayAddRecord(CColumnArray& columns, const wxString& record, const CFieldArray* fields);
// Empties the array and reads every record of the layout; an empty layout stands for the
// frame-by-frame list's default.
void ColumnArrayFromText(const wxString& layout, CColumnArray& columns, const CFieldArray* fields);
wxString ColumnArrayToText(const CColumnArray& columns);
// A shown column for every user field that has none yet, at the end (choices centred).
void AddMissingFieldColumns(CColumnArray& columns, const CFieldArray& fields);
void CopyColumnArray(CColumnArray& to, const CColumnArray& from);
tColVisible* FindColumnInArray(const CColumnArray& columns, int id);
// A header drag: the displayed column at from goes before (or after) the one at to, in the
// column records and in the displayed ids alike. False, nothing moved, for an index outside the
// displayed columns or a move onto its own place.
bool MoveColumnInArray(CColumnArray& columns, std::vector<int>& displayedIds, int from, int to, bool before);
tColVisible* GetColumnFromArray(const CColumnArray& columns, int index);

// The four origins of a position column (texts 569 to 572), the given one selected.
void FillPositionKindCombo(wxItemContainer* combo, int origin);

// The title (long form) or the description of a built-in column or user field.
wxString GetTestColumnName(int id, bool longForm, bool withUnit, const CFieldArray* fields);
// The title of a column of the array: alerts and position columns from their records.
wxString GetListColumnTitle(const CColumnArray& columns, int id, bool longForm, const CFieldArray* fields);
