#pragma once

// The workspace tree's saved state, the "MemoStructGeneral" value: which tests it shows, which
// groups and nodes are expanded, and the places scrolled to and selected. Kept in Infos and in
// the per-user history, the history winning.

#include <wx/string.h>

#include <array>
#include <vector>

class CExperiment;

// Item kinds; the numbers are stored.
enum : int
{
    kItemNone = 0,
    kItemRoot = 1,
    kItemProtocolsGroup = 2,
    kItemTestsGroup = 3,
    kItemProtocol = 4,
    kItemTestAnimal = 5,
    kItemTest = 6,
    kItemChoice = 7,
    // Only in positions: a protocol node of the tests group.
    kItemTestProtocol = 8,
    kItemAnimalsGroup = 9,
    kItemAnimal = 10
};

// A remembered place in the tree. For a field-choice node the id is the field and the sub-id
// the choice's key (ChoiceKey).
struct tTreePosition
{
    int m_Kind = kItemNone;
    int m_Id = -1;
    int m_SubId = -1;
    std::vector<int> m_Ancestors;
};

// The order of the show flags: the test states.
struct tWorkspaceTreeState
{
    // Pending, acquired, analysed, excluded.
    std::array<bool, 4> m_Show{true, true, true, true};
    bool m_bRootExpanded = true;
    bool m_bProtocolsExpanded = true;
    bool m_bAnimalsExpanded = false;
    bool m_bTestsExpanded = true;
    tTreePosition m_FirstVisible;
    tTreePosition m_Selected;
    // Empty, or "|" and entries each ending with "|".
    wxString m_strCollapsed;
};

inline constexpr int kTreeStateVersion = 4;
inline constexpr const char* kTreeStateName = "MemoStructGeneral";

// Version 4, every field.
wxString FormatTreeState(const tWorkspaceTreeState& state);
// Older versions get the defaults of what they lack; a short or malformed text the default
// expansion, first visible place and collapsed list, keeping the show flags it held. The
// selection is never restored.
tWorkspaceTreeState ParseTreeState(const wxString& text);

// The history's value when there is one (a new experiment has none), else the Infos row; empty
// without either. A read error is told.
wxString ReadTreeStateText(CExperiment& experiment);
// Into Infos while the changes may be written (not read-only and modified, or no working copy),
// and into the history in every case.
void WriteTreeStateText(CExperiment& experiment, const wxString& text);
