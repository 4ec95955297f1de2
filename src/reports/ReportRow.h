#pragma once

// The rows of the report grid's tree: group rows over protocols, animals and choices of list
// fields, with test rows as leaves under one root row. A row holds ids only, never a pointer into
// the experiment's records, so a deleted test or animal just shows an empty row until the next
// build.

#include <wx/string.h>

#include <memory>
#include <vector>

class CAnimal;
class CExperiment;
class CField;
class CProtocol;

enum class RowKind : int
{
    None = 0,
    Text = 1,
    Test = 2,
    Animal = 3,
    Choice = 4,
    Protocol = 5
};

struct tRowValue
{
    // Kind None clears the payload too.
    void SetChoice(const CField* field, int idChoice);
    void Clear();
    // "%d" test, "a%d" animal, "u%d" choice, "p%d" protocol; empty otherwise.
    wxString GetKey() const;
    // Empty when what the row stands for no longer exists.
    wxString GetText(const CExperiment& experiment) const;
    CAnimal* GetAnimal(const CExperiment& experiment) const;
    CProtocol* GetProtocol(const CExperiment& experiment) const;

    int m_nImage = -1;
    RowKind m_Kind = RowKind::None;
    // Kind Text.
    wxString m_strText;
    // Test, animal or protocol id; the field for a choice (-1 without one).
    int m_nId = -1;
    // Kind Choice: -1 stands for no value.
    int m_nChoice = -1;
    // Results mode: the row's index among the model's test rows (a test) or group rows.
    int m_nResultRow = -1;
};

class CReportRow
{
public:
    bool HasChildren() const { return !m_Children.empty(); }
    bool IsTest() const { return m_Value.m_Kind == RowKind::Test; }
    // The child's level follows this row's.
    CReportRow* InsertChild(std::size_t position, std::unique_ptr<CReportRow> child);
    CReportRow* AppendChild(std::unique_ptr<CReportRow> child)
    {
        return InsertChild(m_Children.size(), std::move(child));
    }
    void RemoveChild(const CReportRow* child);

    std::vector<std::unique_ptr<CReportRow>> m_Children;
    CReportRow* m_pParent = nullptr;
    bool m_bCollapsed = false;
    int m_nDisplayRow = -1;
    int m_nLevel = -1;
    // 0 unchecked, 1 checked, 2 some descendants checked.
    int m_nCheck = 0;
    tRowValue m_Value;
};

using CReportRowArray = std::vector<std::unique_ptr<CReportRow>>;

// Case-sensitive comparison by UTF-16 code units, as the lists of the program have always ordered
// their texts: a character beyond the basic plane sorts by its high surrogate, below U+E000.
int CompareUtf16(const wxString& a, const wxString& b);
