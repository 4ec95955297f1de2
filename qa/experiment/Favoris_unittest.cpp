#include "experiment/Favoris.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace
{

CFavoris Favorite(int id, const wxString& name, int idProtocol = 1, int idReport = 1)
{
    CFavoris f;
    f.m_Id = id;
    f.m_Name = name;
    f.m_IdProtocol = idProtocol;
    f.m_IdReport = idReport;
    return f;
}

std::vector<int> Ids(const CFavorisArray& favorites)
{
    std::vector<int> ids;
    for (const auto& f : favorites)
        ids.push_back(f->m_Id);
    return ids;
}

TEST(Favoris, ResetGivesNoIdsAndAHalfSplit)
{
    CFavoris f = Favorite(4, "x");
    f.m_TypeView = 3;
    f.m_bUpdateFile = true;
    f.m_File = "..\\a.xlsx";
    f.Reset();
    EXPECT_EQ(-1, f.m_Id);
    EXPECT_EQ(-1, f.m_IdProtocol);
    EXPECT_EQ(-1, f.m_IdReport);
    EXPECT_EQ(-1, f.m_IdFilter);
    EXPECT_EQ(-1, f.m_OrderTests);
    EXPECT_EQ(50, f.m_SldCurve);
    EXPECT_EQ(0, f.m_TypeView);
    EXPECT_TRUE(f.m_Name.empty());
    EXPECT_TRUE(f.m_File.empty());
    EXPECT_FALSE(f.m_bUpdateFile);
}

TEST(Favoris, SetKeepsIdOrderAndReplacesTheSameId)
{
    CFavorisArray list;
    SetFavorite(list, Favorite(5, "five"));
    SetFavorite(list, Favorite(2, "two"));
    SetFavorite(list, Favorite(9, "nine"));
    SetFavorite(list, Favorite(2, "two again"));
    EXPECT_EQ((std::vector<int>{2, 5, 9}), Ids(list));
    EXPECT_EQ("two again", list[0]->m_Name);

    // The list holds copies: the caller's record may go.
    {
        CFavoris f = Favorite(7, "seven");
        SetFavorite(list, f);
    }
    EXPECT_EQ((std::vector<int>{2, 5, 7, 9}), Ids(list));
    ASSERT_NE(nullptr, FindFavorite(list, 7));
    EXPECT_EQ("seven", FindFavorite(list, 7)->m_Name);
    EXPECT_EQ(nullptr, FindFavorite(list, 3));

    EXPECT_TRUE(DeleteFavorite(list, 5));
    EXPECT_FALSE(DeleteFavorite(list, 5));
    EXPECT_EQ((std::vector<int>{2, 7, 9}), Ids(list));
    DeleteFavorites(list);
    EXPECT_TRUE(list.empty());
}

TEST(Favoris, PurgeDropsFavoritesWhoseProtocolOrReportIsGone)
{
    // Protocol 1 holds reports 10 and 11; protocol 2 holds none.
    const std::set<std::pair<int, int>> defined = {{1, 10}, {1, 11}};
    CFavorisArray list;
    SetFavorite(list, Favorite(1, "kept", 1, 10));
    SetFavorite(list, Favorite(2, "report gone", 1, 12));
    SetFavorite(list, Favorite(3, "protocol gone", 3, 10));
    SetFavorite(list, Favorite(4, "no protocol", -1, 10));
    SetFavorite(list, Favorite(5, "kept too", 1, 11));
    SetFavorite(list, Favorite(6, "empty protocol", 2, 10));
    // Even an answer of yes does not keep a favourite without a protocol.
    PurgeOrphanFavorites(list, [&](int p, int r) { return defined.count({p, r}) > 0 || p == -1; });
    EXPECT_EQ((std::vector<int>{1, 5}), Ids(list));
}

TEST(Favoris, ExtractKeyValue)
{
    const tKeyValueText text{"A=1\nAB=2\nC=", "=", "\n"};
    struct Case
    {
        const char* key;
        const char* value;
        bool missing;
    } cases[] = {
        {"AB", "2", false},
        {"A", "1", false},
        // Only found inside another key.
        {"B", "", true},
        {"D", "", true},
        // At the very end with nothing after it: empty, yet present.
        {"C", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        bool missing = false;
        wxString value = "stale";
        EXPECT_EQ(c.value, ExtractKeyValue(text, value, c.key, missing));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.missing, missing);
    }
    // The flag is only ever set, so one test after several keys tells whether any was missing.
    bool missing = true;
    wxString value;
    ExtractKeyValue(text, value, "A", missing);
    EXPECT_TRUE(missing);
}

} // namespace
