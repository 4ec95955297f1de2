#include "experiment/ProtocolIntLists.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace
{

using Lists = std::vector<std::pair<int, std::vector<int>>>;

Lists ToPairs(const CTabStructProtArray& lists)
{
    Lists pairs;
    for (const auto& entry : lists)
        pairs.emplace_back(entry->m_IdProtocol, entry->m_Items);
    return pairs;
}

// Protocols 3 and 4; fields 12 and 15 are animal list fields, 20 a test list field of protocol 4,
// 22 a test list field of no protocol, 21 an animal number field.
class ProtocolIntListsTest : public testing::Test
{
protected:
    ProtocolIntListsTest()
    {
        AddField(12, kFieldOfAnimals, kFieldChoice, -1);
        AddField(15, kFieldOfAnimals, kFieldChoice, -1);
        AddField(20, kFieldOfTests, kFieldZoneChoice, 4);
        AddField(21, kFieldOfAnimals, kFieldNumeric, -1);
        AddField(22, kFieldOfTests, kFieldChoice, -1);
        for (int id : {3, 4})
        {
            auto protocol = std::make_unique<CProtocol>();
            protocol->m_Id = id;
            m_protocols.push_back(std::move(protocol));
        }
    }

    void AddField(int id, int category, int type, int idProtocol)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Category = category;
        field->m_Type = type;
        field->m_IdProtocol = idProtocol;
        m_fields.push_back(std::move(field));
    }

    CFieldArray m_fields;
    CProtocolArray m_protocols;
};

TEST_F(ProtocolIntListsTest, ParseGivesEachProtocolItsLevels)
{
    struct Case
    {
        const char* text;
        Lists expected;
    } cases[] = {
        {"", {}},
        {"v;1|p;3|-2;1|12;1|-1;1|15;0|p;4|-2;1|-1;1|", {{3, {12, -1}}, {4, {-1}}}},
        // The section of a deleted protocol goes, the others stay.
        {"v;1|p;9|-2;1|-1;1|p;4|-2;1|22;1|", {{4, {22}}}},
        // A field bound to another protocol, a number field and an unknown field are dropped.
        {"v;1|p;3|-2;1|20;1|21;1|99;1|12;1|p;4|20;1", {{3, {12}}, {4, {20}}}},
        // Without sections the first item is the protocol.
        {"v;1|3|12;1", {}},
        {"3|12;1|-1;1", {{3, {12, -1}}, {4, {12, -1}}}},
        // Flat texts: one list for every protocol, in the experiment's protocol order.
        {"-1;1", {{3, {-1}}, {4, {-1}}}},
        {"20;1|-1;1", {{3, {-1}}, {4, {20, -1}}}},
        {"v;0|12;1||;1|x|21;1|-3;1|15;1", {{3, {12, 15}}, {4, {12, 15}}}},
        {"v;|22;1", {{3, {22}}, {4, {22}}}},
        {"12;0|15;11|99;1", {}},
        // Later versions are not understood.
        {"v;2|p;3|-2;1|-1;1", {}},
        // Stands for the general grouping; its callers replace it first.
        {"Wks", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        CTabStructProtArray lists;
        lists.push_back(std::make_unique<CTabStructProt>());
        ParseProtocolIntLists(lists, c.text, m_fields, m_protocols);
        EXPECT_EQ(c.expected, ToPairs(lists));
    }
}

TEST_F(ProtocolIntListsTest, LookupsFindTheLastEntryOfTheProtocol)
{
    CTabStructProtArray lists;
    ParseProtocolIntLists(lists, "v;1|p;3|-2;1|12;1|-1;1|p;4|-2;1|-1;1|", m_fields, m_protocols);
    EXPECT_EQ(2, GetProtocolIntListCount(lists, 3, m_fields));
    EXPECT_EQ(1, GetProtocolIntListCount(lists, 4, m_fields));
    EXPECT_EQ(0, GetProtocolIntListCount(lists, 7, m_fields));
    EXPECT_EQ(2, GetMaxProtocolIntListCount(lists));
    struct Case
    {
        int idProtocol;
        int index;
        int expected;
    } cases[] = {{3, 0, 12}, {3, 1, -1}, {3, 2, INT_MAX}, {3, -1, INT_MAX}, {4, 0, -1}, {7, 0, INT_MAX}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.idProtocol << "/" << c.index);
        EXPECT_EQ(c.expected, GetProtocolIntListItem(lists, c.idProtocol, c.index));
    }

    // An entry for every protocol answers for all those that come before it.
    auto all = std::make_unique<CTabStructProt>();
    all->m_Items = {15};
    lists.insert(lists.begin() + 1, std::move(all));
    EXPECT_EQ(15, GetProtocolIntListItem(lists, 3, 0));
    EXPECT_EQ(15, GetProtocolIntListItem(lists, 7, 0));
    EXPECT_EQ(-1, GetProtocolIntListItem(lists, 4, 0));
    FreeProtocolIntLists(lists);
    EXPECT_TRUE(lists.empty());
    EXPECT_EQ(0, GetMaxProtocolIntListCount(lists));
}

TEST_F(ProtocolIntListsTest, FieldDeletedAfterTheReadLeavesAtTheNextCount)
{
    CTabStructProtArray lists;
    ParseProtocolIntLists(lists, "v;1|p;3|-2;1|12;1|15;1|-1;1", m_fields, m_protocols);
    std::erase_if(m_fields, [](const auto& f) { return f->m_Id == 12; });
    EXPECT_EQ(2, GetProtocolIntListCount(lists, 3, m_fields));
    EXPECT_EQ(15, GetProtocolIntListItem(lists, 3, 0));
    EXPECT_EQ(-1, GetProtocolIntListItem(lists, 3, 1));

    // A field moved to another protocol no longer groups this one; one of no protocol does.
    CTabStructProt entry;
    entry.m_IdProtocol = 3;
    entry.m_Items = {20, 22, -1, 15};
    PurgeProtocolIntList(entry, m_fields);
    EXPECT_EQ((std::vector<int>{22, -1, 15}), entry.m_Items);
    entry.m_IdProtocol = -1;
    entry.m_Items = {20, 99, -1};
    PurgeProtocolIntList(entry, m_fields);
    EXPECT_EQ((std::vector<int>{20, -1}), entry.m_Items);
}

} // namespace
