/*
 * Checks how the report grid remembers its view across a rebuild: collapsed and checked rows,
 * selection, top row and sort state. The usual path is to store the view, rebuild the tree and
 * restore, after which the tests look at the new rows. Rows are remembered by keys and ids because
 * a rebuild replaces the row objects. The memo can also be loaded from text, so damaged and
 * incomplete input is covered as well.
 */
#include "reports/ReportGridModel.h"

#include "animals/Animal.h"
#include "experiment/Experiment.h"
#include "protocol/Protocol.h"

#include <gtest/gtest.h>

namespace
{

// A record is four numbers parted by semicolons and closed by a bar. The position moves on with
// each record read, so the loop ends at the end of the text or at the first bad record; a last
// record without its bar does not count.
TEST(MemoPosition, ParseItem)
{
    struct Case
    {
        const char* text;
        std::vector<std::array<int, 4>> records;
    };
    const Case cases[] = {
        {"3;12;5;-1|", {{3, 12, 5, -1}}},
        {"3;12;5;-1|2;7;-1;0|", {{3, 12, 5, -1}, {2, 7, -1, 0}}},
        // A damaged record stops the reading: the records before it stay.
        {"3;12;5;2|3;12|3;1;-1;0|", {{3, 12, 5, 2}}},
        {"3;12;5;-1", {}},
        {"", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::size_t pos = 0;
        tForecastItem item;
        std::vector<std::array<int, 4>> read;
        while (CMemoPosition::ParseItem(c.text, pos, item))
            read.push_back({item.m_nKind, item.m_nId, item.m_nId2, item.m_nOffset});
        EXPECT_EQ(c.records, read);
    }
}

// Holds a small experiment and a grid over it, grouped by animal below each protocol. Names decide
// the order, so Maze (p4) comes before Open field (p3), and Ada (a2) before Rex (a1).
class MemoFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        for (auto [id, name] : {std::pair{3, "Open field"}, std::pair{4, "Maze"}})
        {
            auto p = std::make_unique<CProtocol>();
            p->m_Id = id;
            p->m_Name = name;
            m_Exp.Protocols().Add(std::move(p));
        }
        for (auto [id, name] : {std::pair{1, "Rex"}, std::pair{2, "Ada"}})
        {
            auto a = std::make_unique<CAnimal>();
            a->m_Id = id;
            a->m_Name = name;
            m_Exp.Animals().Add(std::move(a));
        }
        // Protocol 3: Ada (tests 10, 11), Rex (test 12); protocol 4: Ada (test 20).
        for (auto [id, protocol, animal] :
             {std::tuple{10, 3, 2}, std::tuple{11, 3, 2}, std::tuple{12, 3, 1}, std::tuple{20, 4, 2}})
        {
            auto t = std::make_unique<CInfosTest>();
            t->m_Id = id;
            t->m_Title = wxString::Format("t%d", id);
            t->m_IdProtocol = protocol;
            t->m_IdAnimal = animal;
            m_Exp.Tests().Put(id, std::move(t));
        }
        // The grouping must be in place before the first build, and later rebuilds go on using it.
        m_Grid.SetGroupBy("-1;1", kOrderByName);
        Rebuild();
    }
    // Row pointers obtained earlier are invalid after this call, so the tests look their rows up
    // again by key.
    void Rebuild()
    {
        m_Grid.DeleteAllRows();
        m_Grid.BuildGroupTree(kAllProtocols, "", "");
    }
    // Searches depth first from the root, collapsed rows included, and returns null when no row
    // has the key.
    CReportRow* Find(const char* key) const
    {
        // The lambda receives itself as a parameter because it cannot refer to its own name, and
        // the recursion needs the return type spelled out.
        auto walk = [&](auto&& self, CReportRow* row) -> CReportRow*
        {
            if (m_Grid.GetItemKey(row) == key)
                return row;
            for (const auto& child : row->m_Children)
                if (CReportRow* found = self(self, child.get()))
                    return found;
            return nullptr;
        };
        return walk(walk, m_Grid.m_Roots.front().get());
    }
    std::vector<wxString> Shown() const
    {
        std::vector<wxString> keys;
        // The root's key is empty, so it gets a readable name here.
        for (const CReportRow* row : m_Grid.m_DisplayedRows)
            keys.push_back(m_Grid.IsRootItem(row) ? wxString("root") : m_Grid.GetItemKey(row));
        return keys;
    }

    // The grid refers to the experiment, so the experiment is declared first and destroyed last.
    CExperiment m_Exp;
    CReportGridModel m_Grid{m_Exp};
};

TEST_F(MemoFixture, ItemKeysRunFromBelowTheRoot)
{
    // A group's key joins those of its ancestors below the root: p3a2 is animal 2 inside protocol
    // 3, distinct from p4a2, the same animal in protocol 4.
    EXPECT_EQ("p3a2", m_Grid.GetItemKey(Find("p3a2")));
    EXPECT_EQ("p3", m_Grid.GetItemKey(Find("p3a2")->m_pParent));
    // A test is named by its id alone.
    EXPECT_EQ("10", m_Grid.GetItemKey(Find("p3a2")->m_Children.front().get()));
    EXPECT_EQ("", m_Grid.GetItemKey(m_Grid.m_Roots.front().get()));
}

TEST_F(MemoFixture, CollapsedAndCheckedRowsComeBackAfterARebuild)
{
    Find("p3a2")->m_bCollapsed = true;
    Find("p4")->m_bCollapsed = true;
    Find("p3a1")->m_nCheck = 1;
    Find("12")->m_nCheck = 1;
    // The flags were set directly on the rows, so the displayed list is brought up to date before
    // the view is stored.
    m_Grid.RefillRows();
    m_Grid.StoreSelection(0, {}, 20);
    // Keys are written in tree order, not in the order in which the flags were set.
    EXPECT_EQ("|p4|p3a2|", m_Grid.m_Memo.m_strCollapsed);
    EXPECT_EQ("|p3a1|12|", m_Grid.m_Memo.m_strChecked);

    Rebuild();
    m_Grid.RestoreSelection();
    EXPECT_TRUE(Find("p3a2")->m_bCollapsed);
    EXPECT_TRUE(Find("p4")->m_bCollapsed);
    EXPECT_FALSE(Find("p3a1")->m_bCollapsed);
    EXPECT_EQ(1, Find("p3a1")->m_nCheck);
    EXPECT_EQ(1, Find("12")->m_nCheck);
    EXPECT_EQ(0, Find("10")->m_nCheck);
    EXPECT_EQ((std::vector<wxString>{"root", "p4", "p3", "p3a2", "p3a1", "12"}), Shown());
}

TEST_F(MemoFixture, CollapsedRootStaysCollapsedAndKeepsItsGroups)
{
    Find("p3")->m_bCollapsed = true;
    m_Grid.m_Roots.front()->m_bCollapsed = true;
    m_Grid.RefillRows();
    // The second round stores a view in which only the root is displayed. The collapse of p3 must
    // survive that too, and it shows once the root is opened below.
    for (int round = 0; round < 2; ++round)
    {
        m_Grid.StoreSelection(0, {}, 20);
        Rebuild();
        m_Grid.RestoreSelection();
        EXPECT_EQ((std::vector<wxString>{"root"}), Shown()) << round;
    }
    m_Grid.m_Roots.front()->m_bCollapsed = false;
    m_Grid.RefillRows();
    EXPECT_EQ((std::vector<wxString>{"root", "p4", "p4a2", "20", "p3"}), Shown());
}

TEST_F(MemoFixture, WholeTreeCollapseTexts)
{
    // The star leaves only the protocols visible; t collapses the groups directly above the tests.
    const std::pair<const char*, std::vector<wxString>> cases[] = {
        {"*", {"root", "p4", "p3"}},
        {"t", {"root", "p4", "p4a2", "p3", "p3a2", "p3a1"}},
    };
    for (const auto& [text, shown] : cases)
    {
        SCOPED_TRACE(text);
        // A fresh memo makes sure that the collapse text alone decides the outcome.
        m_Grid.m_Memo = CMemoPosition{};
        m_Grid.m_Memo.m_strCollapsed = text;
        Rebuild();
        m_Grid.RestoreSelection();
        EXPECT_EQ(shown, Shown());
    }
}

TEST_F(MemoFixture, SelectionAndTopRowFollowTheirRows)
{
    // Rows: root, p4, p4a2, 20, p3, p3a2, 10, 11, p3a1, 12.
    m_Grid.StoreSelection(7, {7, 9}, 20);
    EXPECT_EQ(3, m_Grid.m_Memo.m_Anchors[0].m_nKind);
    EXPECT_EQ(11, m_Grid.m_Memo.m_Anchors[0].m_nId);
    ASSERT_EQ(2u, m_Grid.m_Memo.m_Selected.size());
    // The offset is counted from the top row: 9 - 7 = 2.
    EXPECT_EQ(2, m_Grid.m_Memo.m_Selected[1].m_nOffset);

    // The top row's test is gone: the row above it comes to the top; the other selection stays.
    m_Exp.Tests().Remove(11);
    Rebuild();
    const CReportGridModel::tRestoredView view = m_Grid.RestoreSelection();
    EXPECT_EQ((std::vector<wxString>{"root", "p4", "p4a2", "20", "p3", "p3a2", "10", "p3a1", "12"}), Shown());
    // With test 11 gone, test 12 moves from row 9 to row 8, and test 10 at row 6 becomes the top
    // row.
    EXPECT_EQ(std::vector<int>{8}, view.m_Selected);
    EXPECT_EQ(-1, view.m_nMark) << "the first selected row is gone";
    EXPECT_EQ(6, view.m_nTop);

    // Saved and read back: the first selected record survives a damaged second one.
    m_Grid.LoadSelectionMemo("|p4|", "3;20;-1;0|0;-1;-1;0|0;-1;-1;0|3;12;-1;2|3;x|3;20;-1;0|");
    EXPECT_EQ("|p4|", m_Grid.m_Memo.m_strCollapsed);
    ASSERT_EQ(1u, m_Grid.m_Memo.m_Selected.size());
    Rebuild();
    const CReportGridModel::tRestoredView again = m_Grid.RestoreSelection();
    EXPECT_EQ((std::vector<wxString>{"root", "p4", "p3", "p3a2", "10", "p3a1", "12"}), Shown());
    EXPECT_EQ(std::vector<int>{6}, again.m_Selected);
    EXPECT_EQ(6, again.m_nMark);
    EXPECT_EQ(-1, again.m_nTop) << "test 20 is hidden under its collapsed protocol";
}

TEST_F(MemoFixture, SortStates)
{
    struct Case
    {
        const char* text;
        bool groupsBefore;
        int column;
        bool ascending;
        bool groups;
    };
    // Three numbers are group direction, column and row direction; two are column and row
    // direction only. With column 0 the groups then take the direction of the rows, so 0;0; turns
    // them descending. Empty text or empty numbers give column 0, all ascending.
    const Case cases[] = {
        {"1;26;0;", false, 26, false, true}, {"26;0;", false, 26, false, false},
        {"0;1;", false, 0, true, true},      {"0;0;", true, 0, false, false},
        {"", false, 0, true, true},          {"0;;;", false, 0, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        m_Grid.m_bGroupsAscending = c.groupsBefore;
        // A column that no case expects, so a load that left the old value in place would be
        // noticed.
        m_Grid.m_nSortColumn = 5;
        m_Grid.LoadSortState(c.text);
        EXPECT_EQ(c.column, m_Grid.m_nSortColumn);
        EXPECT_EQ(c.ascending, m_Grid.m_bAscending);
        EXPECT_EQ(c.groups, m_Grid.m_bGroupsAscending);
    }
    m_Grid.LoadSortState("0;26;1;");
    EXPECT_EQ("0;26;1;", m_Grid.FormatSortState());
}

} // namespace
