#pragma once

// What the report grid keeps of its view across a rebuild of its tree, and the texts in which its
// owners save it: the collapsed groups, the checked rows, the rows around the top of the view and
// the selected rows, each named by what it stands for rather than by its place.

#include <wx/string.h>

#include <array>
#include <vector>

// A row named by what it stands for. Kinds: 0 none (or its record is gone), 1 choice (field,
// choice), 2 animal, 3 test, 4 root or text row, 5 protocol.
struct tForecastItem
{
    bool SameRow(const tForecastItem& other) const
    {
        return m_nKind == other.m_nKind && m_nId == other.m_nId && m_nId2 == other.m_nId2;
    }

    int m_nKind = 0;
    int m_nId = -1;
    int m_nId2 = -1;
    // Selected rows: the row's distance from the top row, -1 above it or beyond a page.
    int m_nOffset = 0;
};

struct CMemoPosition
{
    // One "kind;id;id2;offset|" record from pos, which moves past its "|" when there is one.
    static bool ParseItem(const wxString& text, std::size_t& pos, tForecastItem& item);
    // The anchors, then the selected rows, as the owners store them.
    wxString FormatPositions() const;

    // "", "*" every group, "t" groups over tests, or "|r;0|p3|p3a12|" entries.
    wxString m_strCollapsed;
    // "|12|15|p3a12|": tests by id, groups by item key.
    wxString m_strChecked;
    // The top row and its neighbours above and below.
    std::array<tForecastItem, 3> m_Anchors;
    std::vector<tForecastItem> m_Selected;
};
