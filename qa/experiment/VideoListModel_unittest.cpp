/*
 * Tests the model behind the video list: its column layout, cell texts, sort order and arena
 * warnings. The layout is read from and written to one text, in which fixed columns go by a small
 * id and arena columns by a key made from protocol and arena. The fixture fills an experiment in
 * memory with one protocol, two tests and the videos each test adds. The model keeps only layout
 * and sort state, and the experiment is passed to each call that needs its data.
 */
#include "experiment/VideoListModel.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/InfosTest.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <gtest/gtest.h>

namespace
{

// After the first field come the sort column, the direction and then one record of
// id;visible;width for each column. A sort column of -1 means none, so 3;1;100 is column 3, shown,
// 100 wide.
const wxString kDefault = "0|-1|1|0;1;150|1;1;300|2;1;200|3;1;100|4;1;120|5;1;300|6;1;250|";

struct Layout
{
    std::int64_t sort;
    bool ascending;
    std::vector<std::pair<int, int>> visibleWidth; // ids 1..6
};

// Column 0 is left out because it follows its own rule and is checked separately by the caller.
Layout Read(const CVideoListModel& m)
{
    Layout l{m.m_nSortColumn, m.m_bSortAscending, {}};
    for (int id = 1; id < CVideoListModel::FIXED_COUNT; ++id)
        l.visibleWidth.emplace_back(m.m_columns[id].m_bVisible, m.m_columns[id].m_nWidth);
    return l;
}

TEST(VideoListLayout, TextsAreReadByTheirRules)
{
    const std::int64_t bigKey = CVideoListModel::ArenaKey(40000, -1);
    // Each case lists the complete result, so columns the text does not mention must show their
    // defaults. A direction that is not a number, such as x, counts as ascending. In the short
    // record 2;0;40 is still applied, but 5;0;10 comes after the break and is lost.
    const struct
    {
        const char* what;
        wxString text;
        std::int64_t sort;
        bool ascending;
        std::vector<std::pair<int, int>> fixed;
    } cases[] = {
        {"empty", "", -1, true, {{1, 300}, {1, 200}, {1, 100}, {1, 120}, {1, 300}, {1, 250}}},
        {"blanks", "   ", -1, true, {{1, 300}, {1, 200}, {1, 100}, {1, 120}, {1, 300}, {1, 250}}},
        // Only the name and the date may be sort columns.
        {"sorted by size", "0|2|1|", -1, true, {{1, 300}, {1, 200}, {1, 100}, {1, 120}, {1, 300}, {1, 250}}},
        {"by date, descending",
         "0|3|0|1;0;77|",
         3,
         false,
         {{0, 77}, {1, 200}, {1, 100}, {1, 120}, {1, 300}, {1, 250}}},
        // "4;0" lacks its width: the reading stops there.
        {"short record",
         "0|0|1|2;0;40|4;0|5;0;10|",
         0,
         true,
         {{1, 300}, {0, 40}, {1, 100}, {1, 120}, {1, 300}, {1, 250}}},
        // The name column never changes; unknown ids are skipped.
        {"name and unknown ids",
         "0|0|x|0;0;10|9;0;10|6;0;90|",
         0,
         true,
         {{1, 300}, {1, 200}, {1, 100}, {1, 120}, {1, 300}, {0, 90}}},
        {"garbage", "abc|def", -1, true, {{1, 300}, {1, 200}, {1, 100}, {1, 120}, {1, 300}, {1, 250}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CVideoListModel m;
        // A wrong width set beforehand shows that loading first returns to the defaults: the name
        // column must be back at 150 even when the text is empty.
        m.m_columns[0].m_nWidth = 10;
        m.LoadConfig(c.text);
        const Layout l = Read(m);
        EXPECT_EQ(l.sort, c.sort);
        EXPECT_EQ(l.ascending, c.ascending);
        EXPECT_EQ(l.visibleWidth, c.fixed);
        EXPECT_EQ(m.m_columns[0].m_nWidth, 150);
        EXPECT_EQ(m.m_columns[0].m_bVisible, 1);
    }
    CVideoListModel m;
    EXPECT_EQ(m.FormatConfig(), kDefault);

    // Arena columns of a protocol id above 32767 keep a positive key and come back with the text.
    const wxString text = wxString::Format(
        "0|0|0|1;0;60|2;1;70|3;0;80|4;1;90|5;0;100|6;1;110|%lld;1;33|%lld;1;44|",
        static_cast<long long>(CVideoListModel::ArenaKey(5, 0)), static_cast<long long>(bigKey));
    // The text has no record for the name column, yet the formatted text puts 0;1;150 in front of
    // the others. The remaining records, arena columns included, return unchanged and in the same
    // order.
    m.LoadConfig(text);
    EXPECT_EQ(m.FormatConfig(), "0|0|0|0;1;150|" + text.Mid(wxString("0|0|0|").length()));
    ASSERT_EQ(m.m_arenaWidths.count(bigKey), 1u);
    EXPECT_GT(bigKey, 0);
    EXPECT_EQ(m.m_arenaWidths[bigKey].m_nProtocol, 40000);
    // The main arena -1 is kept as the unsigned 16-bit value 0xFFFF, and KeyArena turns it back
    // into -1.
    EXPECT_EQ(m.m_arenaWidths[bigKey].m_nArena, 0xFFFF);
    EXPECT_EQ(m.m_arenaWidths[bigKey].m_nWidth, 44);
    EXPECT_EQ(CVideoListModel::KeyArena(bigKey), -1);
    // 40000 - 65536 is -25536, which is what 40000 becomes in a signed 16-bit number. The two keys
    // must differ, so the protocol id may not be cut to 16 bits.
    EXPECT_NE(bigKey, CVideoListModel::ArenaKey(40000 - 65536, -1));
}

class VideoList : public testing::Test
{
protected:
    void SetUp() override
    {
        // The protocol has a main arena, -1, and two secondary ones, Left as 0 and Right as 1. Its
        // id lies above 32767, so every test of the fixture also runs with a large key.
        auto p = std::make_unique<CProtocol>();
        p->m_Id = 40000;
        p->m_Name = "Maze";
        p->m_Zones.m_MainArenaName = "Main";
        p->m_Zones.m_Width = 320;
        p->m_Zones.m_Height = 240;
        for (const char* name : {"Left", "Right"})
        {
            tSecondaryArena a;
            a.m_Name = name;
            p->m_Zones.m_SecondaryArenas.push_back(a);
        }
        m_exp.Protocols().Add(std::move(p));
        // Rat A belongs to the main arena and Rat B to Left. No test belongs to Right, which the
        // warning test relies on.
        for (auto [id, title, arena] : {std::tuple{1, "Rat A", -1}, std::tuple{2, "Rat B", 0}})
        {
            auto t = std::make_unique<CInfosTest>();
            t->m_Id = id;
            t->m_Title = title;
            t->m_IdProtocol = 40000;
            t->m_IdArena = arena;
            m_exp.Tests().Put(id, std::move(t));
        }
    }
    // The experiment takes ownership and the returned reference is to the video it holds, so a
    // test can go on changing it. The path leads to no real file.
    CVideoFile& AddVideo(int id, const char* name, int width, int height, std::int64_t date, int duration)
    {
        auto v = std::make_unique<CVideoFile>();
        v->m_Id = id;
        v->m_Name = name;
        v->m_File = "/nowhere/v.avi";
        v->m_Width = width;
        v->m_Height = height;
        v->m_DateAcq = date;
        v->m_Duration = duration;
        return m_exp.Videos().Put(id, std::move(v));
    }
    CExperiment m_exp;
    CVideoListModel m_model;
};

TEST_F(VideoList, ArenaColumnsComeInProtocolOrderWithTheirWidths)
{
    const std::int64_t left = CVideoListModel::ArenaKey(40000, 0);
    // Only Left has a width of its own; the other two arena columns take the 250 of the common
    // arena column.
    m_model.m_arenaWidths[left] = {40000, 0, 77};
    const auto columns = m_model.BuildColumns(m_exp);
    std::vector<std::pair<wxString, int>> shown;
    for (const auto& c : columns)
        shown.emplace_back(c.m_strTitle, c.m_nWidth);
    // The order shown is not the order of the ids: the date, id 3, stands before the image size,
    // id 2.
    const std::vector<std::pair<wxString, int>> expected = {{LangString(IDS_NAME), 150},
                                                            {LangString(IDS_VIDEO_SOURCES), 300},
                                                            {LangString(IDS_ACQUISITION_DATE), 100},
                                                            {"Image size", 200},
                                                            {LangString(IDS_DURATION), 120},
                                                            {LangString(IDS_NOTES), 300},
                                                            {"Maze / Main", 250},
                                                            {"Maze / Left", 77},
                                                            {"Maze / Right", 250}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(columns[6].m_nId, CVideoListModel::ArenaKey(40000, -1));
    EXPECT_EQ(columns[7].m_nId, left);

    // Hiding the common arena column removes all three arena columns and hiding the notes removes
    // one, so 9 becomes 5. The name column stays in spite of its cleared flag.
    m_model.m_columns[CVideoListModel::COL_ARENAS].m_bVisible = 0;
    m_model.m_columns[CVideoListModel::COL_NOTES].m_bVisible = 0;
    m_model.m_columns[CVideoListModel::COL_NAME].m_bVisible = 0;
    EXPECT_EQ(m_model.BuildColumns(m_exp).size(), 5u);
}

TEST_F(VideoList, CellTextsOfTheArenasAndOfAMissingFile)
{
    CVideoFile& v = AddVideo(3, "Day 1", 320, 240, 0, 0);
    v.m_Uses = {{40000, -1, 1}, {40000, 0, 2}, {40000, 0, 9}};
    EXPECT_EQ(m_model.GetCellText(m_exp, v, CVideoListModel::ArenaKey(40000, -1)), "Rat A");
    // A test that left the experiment is not shown.
    EXPECT_EQ(m_model.GetCellText(m_exp, v, CVideoListModel::ArenaKey(40000, 0)), "Rat B");
    // The cell follows the use stored in the video, so Rat A appears under Right although the test
    // itself names the main arena.
    v.SetSourceArenaTest({40000, 1, 1});
    EXPECT_EQ(m_model.GetCellText(m_exp, v, CVideoListModel::ArenaKey(40000, 1)), "Rat A");
    EXPECT_EQ(m_model.GetCellText(m_exp, v, CVideoListModel::COL_SOURCE),
              v.GetSourceText() + " ( " + LangString(IDS_FILE_NOT_FOUND) + " )");
    // An id that is neither a fixed column nor a known arena gives an empty cell.
    EXPECT_EQ(m_model.GetCellText(m_exp, v, 99), wxString());
}

TEST_F(VideoList, SortingMovesTheSelectionWithItsVideo)
{
    AddVideo(1, "b", 640, 480, 300, 5000);
    AddVideo(2, "a", 320, 480, 100, 1000);
    AddVideo(3, "c", 640, 240, 200, 9000);
    AddVideo(4, "B", 320, 240, 0, 0);
    // Videos 2 and 3 have the same area, 320 x 480 and 640 x 240, and still swap places with the
    // direction, which fits a comparison by width first. The dates are 300, 100, 200 and 0 for ids
    // 1 to 4, hence 4, 2, 3, 1.
    const struct
    {
        std::int64_t column;
        bool ascending;
        std::vector<int> order;
    } cases[] = {
        {CVideoListModel::COL_SIZE, true, {4, 2, 3, 1}},
        {CVideoListModel::COL_SIZE, false, {1, 3, 2, 4}},
        {CVideoListModel::COL_DATE, true, {4, 2, 3, 1}},
        {CVideoListModel::COL_DURATION, false, {3, 1, 2, 4}},
        // Texts by character code: capitals first.
        {CVideoListModel::COL_NAME, true, {4, 2, 1, 3}},
        {-1, true, {1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.column);
        m_model.m_nSortColumn = c.column;
        m_model.m_bSortAscending = c.ascending;
        std::vector<int> ids = {1, 2, 3, 4};
        // The flags belong to positions, not ids. Video 3 starts at index 2 and its flag has to
        // travel with it, or the wrong row would be selected after sorting.
        std::vector<bool> selected = {false, false, true, false};
        // A last index of -1 extends the range to the end of the list.
        m_model.SortRange(m_exp, ids, selected, 0, -1);
        EXPECT_EQ(ids, c.order);
        for (std::size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(selected[i], ids[i] == 3) << i;
    }
}

TEST_F(VideoList, HeaderClicksTurnTheDirectionOfTheSortColumnOnly)
{
    // The first click on another column only selects it and keeps the direction; a further click
    // on the same one reverses it. Size can be chosen here, although the layout text does not
    // accept it as a sort column.
    m_model.ClickColumn(CVideoListModel::COL_SIZE);
    EXPECT_EQ(m_model.m_nSortColumn, CVideoListModel::COL_SIZE);
    EXPECT_TRUE(m_model.m_bSortAscending);
    m_model.ClickColumn(CVideoListModel::COL_SIZE);
    EXPECT_FALSE(m_model.m_bSortAscending);
    m_model.ClickColumn(CVideoListModel::COL_SIZE);
    EXPECT_TRUE(m_model.m_bSortAscending);
    m_model.ClickColumn(CVideoListModel::COL_SIZE);
    // Four clicks on the size leave the direction descending, and the name column takes that over.
    m_model.ClickColumn(CVideoListModel::COL_NAME);
    EXPECT_EQ(m_model.m_nSortColumn, CVideoListModel::COL_NAME);
    EXPECT_FALSE(m_model.m_bSortAscending);
}

TEST_F(VideoList, TwoTestsOnOneArenaWarnAndSayWhy)
{
    // The size equals the 320 x 240 of the protocol, so the first warning can come only from the
    // second test on the arena.
    CVideoFile& v = AddVideo(3, "Day 1", 320, 240, 100, 1000);
    const std::int64_t main = CVideoListModel::ArenaKey(40000, -1);
    v.m_Uses = {{40000, -1, 1}};
    EXPECT_FALSE(m_model.HasArenaWarning(m_exp, v, main));
    EXPECT_TRUE(m_model.GetArenaTip(m_exp, v, main).empty());
    v.m_Uses.push_back({40000, -1, 2});
    EXPECT_TRUE(m_model.HasArenaWarning(m_exp, v, main));
    EXPECT_EQ(m_model.GetArenaTip(m_exp, v, main), LangString(IDS_MSG_SEVERAL_TESTS_FOR_ARENA));
    // A test of another arena than its own, and a video of another size.
    v.m_Uses = {{40000, 1, 2}};
    v.m_Width = 640;
    const std::int64_t right = CVideoListModel::ArenaKey(40000, 1);
    EXPECT_TRUE(m_model.HasArenaWarning(m_exp, v, right));
    // The tip is shown as plain text, so its reasons must be separated by line feeds and not by
    // the <br> of the HTML form.
    const wxString tip = m_model.GetArenaTip(m_exp, v, right);
    EXPECT_NE(tip.Find("640"), wxNOT_FOUND) << tip;
    EXPECT_EQ(tip.Find("<br>"), wxNOT_FOUND) << tip;
    EXPECT_NE(tip.Find("\n"), wxNOT_FOUND) << tip;
    // A protocol the experiment does not hold never warns.
    EXPECT_FALSE(m_model.HasArenaWarning(m_exp, v, CVideoListModel::ArenaKey(7, -1)));
}

} // namespace
