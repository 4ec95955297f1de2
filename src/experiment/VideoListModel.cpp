/*
 * Holds the layout and sort state of the video list and derives from them the columns, cell texts,
 * arena warnings and row order. Fixed columns are indexed by small ids, while each arena of each
 * protocol gets a column whose 64-bit key packs both ids; most methods first tell the two kinds
 * apart with IsArenaKey. The layout travels as one text through LoadConfig and FormatConfig.
 * Videos and tests are looked up in the experiment passed to each call, so the model keeps no
 * pointer to them.
 */
#include "experiment/VideoListModel.h"

#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "core/Helpers.h"
#include "experiment/Experiment.h"
#include "experiment/InfosTest.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <utility>

namespace
{

// m_columns is indexed by column id, so each row must stand at the position equal to its id.
constexpr std::array<tLbvColumn, CVideoListModel::FIXED_COUNT> kDefaults = {{
    {0, 150, 1, 0},
    {1, 300, 1, 0},
    {2, 200, 1, 2},
    {3, 100, 1, 2},
    {4, 120, 1, 2},
    {5, 300, 1, 0},
    {6, 250, 1, 2},
}};
// Indexed by column id, not by the position at which the column shows.
constexpr int kCaptions[] = {IDS_NAME,     IDS_VIDEO_SOURCES, IDS_IMAGE_SIZE, IDS_ACQUISITION_DATE,
                             IDS_DURATION, IDS_NOTES};
// The fixed columns in the order they show.
constexpr int kDisplayOrder[] = {0, 1, 3, 2, 4, 5};
// Frame size, other tests of the arena, the test's arena, the test's video.
constexpr int kWarningChecks = 27;
// Frame size, the test's arena.
constexpr int kTipChecks = 9;

// The fields of a text split at every separator, the empty ones kept.
std::vector<wxString> Split(const wxString& text, wxChar separator)
{
    std::vector<wxString> fields;
    wxString field;
    for (const wxChar c : text)
    {
        if (c == separator)
        {
            fields.push_back(field);
            field.clear();
        }
        else
            field += c;
    }
    // The last field is added even when empty: "1;1;300" gives three fields, and a text closed by
    // its separator gives one empty field more.
    fields.push_back(field);
    return fields;
}

bool ReadInt(const wxString& text, long long& value)
{
    return !text.empty() && text.ToLongLong(&value);
}

} // namespace

void CVideoListModel::ResetLayout()
{
    m_columns = kDefaults;
    m_nSortColumn = -1;
    m_bSortAscending = true;
    m_arenaWidths.clear();
}

// Starts from the defaults and overwrites them field by field. A text that ends early or holds a
// bad entry stops the reading there, and what was read before it stays in force.
void CVideoListModel::LoadConfig(const wxString& raw)
{
    ResetLayout();
    const wxString text = wxString(raw).Trim(true).Trim(false);
    if (text.empty())
        return;
    const std::vector<wxString> fields = Split(text, '|');
    // The layout's version is not read.
    if (fields.size() < 2)
        return;
    long long value = 0;
    if (!ReadInt(fields[1], value))
        return;
    // Only the name and date columns are taken as a stored sort column; any other value becomes
    // -1, which leaves the rows unsorted.
    m_nSortColumn = value == COL_NAME || value == COL_DATE ? value : -1;
    if (fields.size() < 3 || fields[2].empty())
        return;
    m_bSortAscending = fields[2] != "0";
    for (std::size_t i = 3; i < fields.size(); ++i)
    {
        const std::vector<wxString> parts = Split(fields[i], ';');
        long long id = 0, width = 0;
        // The empty field after the closing "|" has a single part and ends the reading here as
        // well.
        if (parts.size() < 3 || !ReadInt(parts[0], id) || parts[1].empty() || !ReadInt(parts[2], width))
            return;
        // Arena keys are accepted without asking whether the protocol still exists; BuildColumns
        // looks widths up by the key of existing arenas, so a stale entry shows nothing.
        if (IsArenaKey(id))
            m_arenaWidths[id] = {KeyProtocol(id), static_cast<int>(id & 0xFFFF), static_cast<int>(width)};
        else if (id >= 1 && id < FIXED_COUNT)
        {
            m_columns[id].m_bVisible = parts[1] != "0" ? 1 : 0;
            m_columns[id].m_nWidth = static_cast<int>(width);
        }
    }
}

wxString CVideoListModel::FormatConfig() const
{
    // Must match what LoadConfig reads: version, sort column, direction, then "id;visible;width"
    // entries. The default layout starts "0|-1|1|0;1;150|1;1;300|". Arena entries carry a constant
    // 1 as visibility, since arena columns are shown or hidden together.
    wxString text =
        wxString::Format("0|%lld|%d|", static_cast<long long>(m_nSortColumn), m_bSortAscending ? 1 : 0);
    for (const tLbvColumn& c : m_columns)
        text += wxString::Format("%d;%d;%d|", c.m_nId, c.m_bVisible, c.m_nWidth);
    for (const auto& [key, arena] : m_arenaWidths)
        text += wxString::Format("%lld;1;%d|", static_cast<long long>(key), arena.m_nWidth);
    return text;
}

std::vector<CVideoListModel::tColumn> CVideoListModel::BuildColumns(const CExperiment& experiment) const
{
    std::vector<tColumn> columns;
    for (const int id : kDisplayOrder)
    {
        const tLbvColumn& c = m_columns[id];
        // The name always shows.
        if (!c.m_bVisible && id != COL_NAME)
            continue;
        // "Image size : " is also a label: the title drops its colon.
        wxString title = LangString(kCaptions[id]).Trim();
        if (title.EndsWith(":"))
            title.RemoveLast().Trim();
        columns.push_back({id, title, c.m_nWidth, c.m_nAlign});
    }
    const tLbvColumn& arenas = m_columns[COL_ARENAS];
    // One flag governs all the arena columns.
    if (!arenas.m_bVisible)
        return columns;
    // An arena column takes its own remembered width if it has one, otherwise the width of the
    // common arena entry; the alignment always comes from that entry.
    const auto add = [&](const CProtocol& p, int arena)
    {
        const std::int64_t key = ArenaKey(p.m_Id, arena);
        const auto remembered = m_arenaWidths.find(key);
        columns.push_back({key, wxString::Format("%s / %s", p.m_Name, p.m_Zones.GetArenaName(arena)),
                           remembered != m_arenaWidths.end() ? remembered->second.m_nWidth : arenas.m_nWidth,
                           arenas.m_nAlign});
    };
    for (const auto& p : experiment.Protocols())
    {
        // Arena -1 is the main arena, so each protocol gives its main arena first and then its
        // secondary ones, numbered from 0.
        add(*p, -1);
        for (std::size_t i = 0; i < p->m_Zones.m_SecondaryArenas.size(); ++i)
            add(*p, static_cast<int>(i));
    }
    return columns;
}

wxString CVideoListModel::GetCellText(const CExperiment& experiment, const CVideoFile& video,
                                      std::int64_t column) const
{
    if (IsArenaKey(column))
    {
        const int protocol = KeyProtocol(column);
        const int arena = KeyArena(column);
        wxString titles;
        for (const tSourceArenaTest& use : video.m_Uses)
        {
            if (use.m_IdProtocol != protocol || use.m_IdArena != arena)
                continue;
            // A use whose test is no longer in the experiment is left out, so the cell can be
            // empty although the video has a use for this arena.
            if (const CInfosTest* test = experiment.FindTest(use.m_IdTest))
            {
                if (!titles.empty())
                    titles += ", ";
                titles += test->GetTitle(experiment, true);
            }
        }
        return titles;
    }
    switch (column)
    {
    case COL_NAME:
        return video.GetDisplayName();
    case COL_SOURCE:
        if (!video.FileExists())
            return wxString::Format("%s ( %s )", video.GetSourceText(), LangString(IDS_FILE_NOT_FOUND));
        return video.GetSourceText();
    case COL_SIZE:
        return video.GetSizeText();
    case COL_DATE:
        return FormatDateTime(video.m_DateAcq, true);
    case COL_DURATION:
        return AppCore().m_Settings.FormatDuration(video.m_Duration != 0 ? video.GetDurationSeconds() : 0,
                                                   false);
    case COL_NOTES:
        return video.m_Notes;
    default:
        return wxString();
    }
}

bool CVideoListModel::HasArenaWarning(const CExperiment& experiment, const CVideoFile& video,
                                      std::int64_t column) const
{
    const int protocol = KeyProtocol(column);
    const int arena = KeyArena(column);
    if (!IsArenaKey(column) || !experiment.FindProtocol(protocol))
        return false;
    // Two or more tests on one arena are a warning by themselves; with exactly one, the experiment
    // checks the video against that test, and with none there is nothing to warn about.
    const int count = video.CountTestsForArena(protocol, arena);
    if (count >= 2)
        return true;
    const int test = count == 1 ? video.FindTestForArena(protocol, arena) : -1;
    bool mayContinue = true;
    return test >= 0 && !experiment.CheckVideoForTest(video, protocol, arena, test, 0, mayContinue,
                                                      kWarningChecks, nullptr);
}

// Follows the same cases as HasArenaWarning but runs fewer checks and collects their message, so
// the tip does not cover every reason for a warning.
wxString CVideoListModel::GetArenaTip(const CExperiment& experiment, const CVideoFile& video,
                                      std::int64_t column) const
{
    if (!IsArenaKey(column))
        return wxString();
    const int protocol = KeyProtocol(column);
    const int arena = KeyArena(column);
    const int count = video.CountTestsForArena(protocol, arena);
    wxString text;
    if (count >= 2)
        text = LangString(IDS_MSG_SEVERAL_TESTS_FOR_ARENA);
    else if (const int test = count == 1 ? video.FindTestForArena(protocol, arena) : -1; test >= 0)
    {
        bool mayContinue = true;
        // The result is not needed here: the tip is whatever message the check leaves in text.
        experiment.CheckVideoForTest(video, protocol, arena, test, 0, mayContinue, kTipChecks, &text);
    }
    StripHtmlTags(text);
    return text;
}

// An arena column's width is remembered under its key from the first change on. The common arena
// entry is not reachable here, so it keeps serving as the width of arenas never resized.
void CVideoListModel::SetColumnWidth(std::int64_t column, int width)
{
    if (column >= 0 && column < COL_ARENAS)
        m_columns[column].m_nWidth = width;
    else if (IsArenaKey(column))
    {
        const auto found = m_arenaWidths.find(column);
        if (found != m_arenaWidths.end())
            found->second.m_nWidth = width;
        else
            m_arenaWidths[column] = {KeyProtocol(column), static_cast<int>(column & 0xFFFF), width};
    }
}

void CVideoListModel::ClickColumn(std::int64_t column)
{
    // A second click on the same column turns the order round; a click on another column keeps the
    // current direction.
    if (column == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    else
        m_nSortColumn = column;
}

// Gives a negative, zero or positive value in ascending sense; SortRange applies the direction.
// Size, date and duration compare by their stored values, because their texts would sort wrongly:
// as text, "1000" comes before "200".
int CVideoListModel::Compare(const CExperiment& experiment, const CVideoFile* a, const CVideoFile* b) const
{
    // A row whose video has gone sorts as an empty record.
    static const CVideoFile kEmpty;
    const CVideoFile& x = a ? *a : kEmpty;
    const CVideoFile& y = b ? *b : kEmpty;
    const auto order = [](const auto& l, const auto& r) { return l < r ? -1 : (r < l ? 1 : 0); };
    switch (m_nSortColumn)
    {
    case COL_SIZE:
        // Width decides first, height only between equal widths: 640 x 480 comes before 720 x 400.
        return order(std::pair(x.m_Width, x.m_Height), std::pair(y.m_Width, y.m_Height));
    case COL_DATE:
        return order(x.m_DateAcq, y.m_DateAcq);
    case COL_DURATION:
        return order(x.m_Duration, y.m_Duration);
    default:
        // The name, source, notes and arena columns sort by the text the cell shows, which is
        // built anew for both rows at each comparison.
        return GetCellText(experiment, x, m_nSortColumn).compare(GetCellText(experiment, y, m_nSortColumn));
    }
}

// Quicksort in place over the rows first to last, with selected kept parallel to ids so that a
// selection follows its video; both must have the same length. Rows that compare equal may change
// their relative order.
void CVideoListModel::SortRange(const CExperiment& experiment, std::vector<int>& ids,
                                std::vector<bool>& selected, int first, int last) const
{
    // A negative last means the end of the list. The recursive calls never pass one, since they
    // run only with j above first or with the real last.
    if (last < 0)
        last = static_cast<int>(ids.size()) - 1;
    if (m_nSortColumn < 0 || last <= first)
        return;
    // The pivot is held as a record, not as a row number, because the swaps below may move its
    // row.
    const CVideoFile* pivot = experiment.FindVideo(ids[(first + last) / 2]);
    // Descending turns every comparison round.
    const int sign = m_bSortAscending ? 1 : -1;
    const auto key = [&](int row)
    { return sign * Compare(experiment, experiment.FindVideo(ids[row]), pivot); };
    int i = first;
    int j = last;
    // With values 3, 1, 2 the pivot is 1: i stops at row 0, j at row 1, and the swap gives 1, 3,
    // 2. Then i is 1 and j is 0, so only rows 1 to 2 remain to be sorted.
    while (i <= j)
    {
        while (key(i) < 0 && i < last)
            ++i;
        while (key(j) > 0 && j > first)
            --j;
        if (i <= j)
        {
            // Equal rows are left in place, but both indexes still step past them; without that
            // step the loop would not end.
            if (Compare(experiment, experiment.FindVideo(ids[i]), experiment.FindVideo(ids[j])) != 0)
            {
                std::swap(ids[i], ids[j]);
                if (selected[i] != selected[j])
                {
                    const bool keep = selected[i];
                    selected[i] = selected[j];
                    selected[j] = keep;
                }
            }
            ++i;
            --j;
        }
    }
    if (first < j)
        SortRange(experiment, ids, selected, first, j);
    if (i < last)
        SortRange(experiment, ids, selected, i, last);
}
