#pragma once

// What the videos list shows apart from its window: its columns and their layout text, the
// arena columns of every protocol, the cell texts, the warnings of the arena cells and the
// order of the rows. User-interface thread.

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class CExperiment;
class CVideoFile;

// One fixed column: 0 name, 1 source, 2 size, 3 acquisition date, 4 duration, 5 notes, 6 the
// switch and defaults of the arena columns.
struct tLbvColumn
{
    int m_nId = 0;
    int m_nWidth = 0;
    int m_bVisible = 1;
    // 0 left, 1 right, 2 centre.
    int m_nAlign = 0;
};

// A remembered arena column.
struct tLbvColProtArena
{
    int m_nProtocol = -1;
    // As stored in the key: 0xFFFF for the main arena.
    int m_nArena = 0;
    int m_nWidth = 0;
};

class CVideoListModel
{
public:
    enum : int
    {
        COL_NAME = 0,
        COL_SOURCE = 1,
        COL_SIZE = 2,
        COL_DATE = 3,
        COL_DURATION = 4,
        COL_NOTES = 5,
        COL_ARENAS = 6,
        FIXED_COUNT = 7,
    };
    // Column ids of arena columns: the protocol above 16 bits, the arena (0xFFFF the main one) in
    // them. 64 bits, so that no protocol id makes a key collide or turn negative.
    static std::int64_t ArenaKey(int idProtocol, int arena)
    {
        return (static_cast<std::int64_t>(idProtocol) << 16) | (arena & 0xFFFF);
    }
    static bool IsArenaKey(std::int64_t id) { return id > 0xFFFF; }
    static int KeyProtocol(std::int64_t key) { return static_cast<int>(key >> 16); }
    // -1 for the main arena.
    static int KeyArena(std::int64_t key)
    {
        const int arena = static_cast<int>(key & 0xFFFF);
        return arena == 0xFFFF ? -1 : arena;
    }

    struct tColumn
    {
        std::int64_t m_nId = 0;
        wxString m_strTitle;
        int m_nWidth = 0;
        int m_nAlign = 0;
    };

    CVideoListModel() { ResetLayout(); }

    void ResetLayout();
    // The defaults, then what the text holds; malformed or unknown fields are ignored and the
    // reading stops at the first incomplete one. The name column stays visible at its width.
    void LoadConfig(const wxString& text);
    wxString FormatConfig() const;

    // The columns in display order: the visible fixed ones (name, source, date, size, duration,
    // notes), then, while the arena columns are on, each protocol's main arena and its secondary
    // arenas in order.
    std::vector<tColumn> BuildColumns(const CExperiment& experiment) const;
    wxString GetCellText(const CExperiment& experiment, const CVideoFile& video, std::int64_t column) const;

    // An arena cell whose use needs a look: several tests, or one the check finds fault with.
    bool HasArenaWarning(const CExperiment& experiment, const CVideoFile& video, std::int64_t column) const;
    // The cell's tooltip, as plain text; empty for none.
    wxString GetArenaTip(const CExperiment& experiment, const CVideoFile& video, std::int64_t column) const;

    // A column was resized.
    void SetColumnWidth(std::int64_t column, int width);
    // A header click: the sort column again turns the direction, another becomes it.
    void ClickColumn(std::int64_t column);

    // Sorts the rows between first and last (-1: the last row) by the sort column. The ids and
    // their selected flags move together; equal keys keep no particular order.
    void SortRange(const CExperiment& experiment, std::vector<int>& ids, std::vector<bool>& selected,
                   int first, int last) const;

    std::array<tLbvColumn, FIXED_COUNT> m_columns;
    std::map<std::int64_t, tLbvColProtArena> m_arenaWidths;
    std::int64_t m_nSortColumn = -1;
    bool m_bSortAscending = true;

private:
    int Compare(const CExperiment& experiment, const CVideoFile* a, const CVideoFile* b) const;
};
