/*
 * Checks how a grouping text becomes one chain of levels per protocol and how the chains become
 * text again. Most checks go through RoundTrip, so the written text shows which levels were kept,
 * dropped or filled in. The others look at the moves allowed inside a chain, the version number
 * and the choices offered for ordering. The fields are added in a fixed order because the default
 * chains follow it.
 */
#include "reports/GroupByChains.h"

#include "animals/Field.h"
#include "experiment/Experiment.h"
#include "protocol/Protocol.h"

#include <gtest/gtest.h>

namespace
{

// Protocols 3 and 4; animal list fields 12 and 13, a test list field 15 of protocol 3, a test
// list field 16 of every protocol and a numeric test field 20, in that field order.
class GroupByFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int id : {3, 4})
        {
            auto p = std::make_unique<CProtocol>();
            p->m_Id = id;
            p->m_Name = wxString::Format("P%d", id);
            m_Exp.Protocols().Add(std::move(p));
        }
        AddField(12, "Sex", kFieldChoice, kFieldOfAnimals, -1);
        AddField(13, "Strain", kFieldZoneChoice, kFieldOfAnimals, -1);
        AddField(15, "Dose", kFieldChoice, kFieldOfTests, 3);
        AddField(16, "Trial", kFieldChoice, kFieldOfTests, -1);
        AddField(20, "Weight", kFieldNumeric, kFieldOfTests, -1);
    }
    void AddField(int id, const char* name, int type, int category, int idProtocol)
    {
        auto f = std::make_unique<CField>();
        f->m_Id = id;
        f->m_Name = name;
        f->m_Type = type;
        f->m_Category = category;
        f->m_IdProtocol = idProtocol;
        m_Exp.Fields().Add(std::move(f));
    }
    wxString RoundTrip(int mode, int idProtocol, const wxString& text) const
    {
        // The text is passed to the writer as well, which lets it hand the input back when there
        // is no chain to write, as for protocol 9 below.
        return WriteGroupChains(mode, idProtocol, ReadGroupChains(m_Exp, mode, idProtocol, text), text);
    }

    CExperiment m_Exp;
};

TEST_F(GroupByFixture, TextsReadAndWrittenBack)
{
    // Each section opens with p and a protocol id, followed by pairs of level and active flag.
    // Field 15 is missing from section 4 because it belongs to protocol 3, and the numeric field
    // 20 appears in neither.
    const wxString kDefault = "v;1|p;3|-2;1|12;0|13;0|-1;0|15;0|16;0|p;4|-2;1|12;0|13;0|-1;0|16;0|";
    struct Case
    {
        const char* why;
        int mode;
        int protocol;
        wxString text;
        wxString written;
    };
    // Levels missing from a section are added inactive: animal fields just above -1, test fields
    // at the end. So 16;1|-1;1 for protocol 4 becomes 16;1|12;0|13;0|-1;1, and field 16 keeps its
    // place above -1.
    const Case cases[] = {
        {"empty: every list level, inactive", kGroupByWorkspace, -1, "", kDefault},
        {"version 0 applies to every protocol", kGroupByTestsList, -1, "-1;1",
         "v;1|p;3|-2;1|12;0|13;0|-1;1|15;0|16;0|p;4|-2;1|12;0|13;0|-1;1|16;0|"},
        {"a later version reads as empty", kGroupByWorkspace, -1, "v;2|p;3|-2;1|12;1|", kDefault},
        {"a missing section gives the default chain", kGroupByWorkspace, -1, "v;1|p;3|-2;1|12;1|-1;1|15;0|",
         "v;1|p;3|-2;1|12;1|13;0|-1;1|15;0|16;0|p;4|-2;1|12;0|13;0|-1;0|16;0|"},
        {"another protocol's field, a numeric field and a deleted one drop out", kGroupByWorkspace, -1,
         "v;1|p;4|-2;1|15;1|20;1|99;1|16;1|-1;1|",
         "v;1|p;3|-2;1|12;0|13;0|-1;0|15;0|16;0|p;4|-2;1|16;1|12;0|13;0|-1;1|"},
        {"results mode: one section", kGroupByResults, 3, "v;1|p;4|-2;1|-1;1|p;3|-2;1|16;1|-1;0|",
         "v;1|p;3|-2;1|16;1|12;0|13;0|-1;0|15;0|"},
        {"results mode without a section: the default chain", kGroupByResults, 4, "v;1|p;3|-2;1|-1;1|",
         "v;1|p;4|-2;1|12;0|13;0|-1;0|16;0|"},
        {"results mode on a missing protocol leaves the text", kGroupByResults, 9, "-1;1", "-1;1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.written, RoundTrip(c.mode, c.protocol, c.text));
    }
}

TEST_F(GroupByFixture, MovesKeepAnimalFieldsAboveTheAnimalsLevel)
{
    const std::vector<tGroupChain> chains = ReadGroupChains(m_Exp, kGroupByWorkspace, -1, "");
    const tGroupChain& chain = chains.front();
    // The -2 entry of the text is not among the levels. Stopping here on a mismatch also keeps the
    // loop within the five expected flags.
    ASSERT_EQ((std::vector<tGroupLevel>{{12, false}, {13, false}, {-1, false}, {15, false}, {16, false}}),
              chain.m_Levels);
    // Field 13 cannot go down and -1 cannot go up, since either swap would put an animal field
    // below -1. Field 15 may pass -1 in the other direction.
    const std::vector<bool> up{false, true, false, true, true};
    const std::vector<bool> down{true, false, true, true, false};
    for (std::size_t i = 0; i < chain.m_Levels.size(); ++i)
    {
        EXPECT_EQ(up[i], CanMoveLevelUp(m_Exp, chain, i)) << i;
        EXPECT_EQ(down[i], CanMoveLevelDown(m_Exp, chain, i)) << i;
    }
}

TEST_F(GroupByFixture, VersionAndOrderChoices)
{
    EXPECT_EQ(1, GetGroupByVersion("v;1|p;3|"));
    EXPECT_EQ(0, GetGroupByVersion("v;|"));
    // An unknown version number gives 0, just like an empty or absent one.
    EXPECT_EQ(0, GetGroupByVersion("v;7|"));
    EXPECT_EQ(0, GetGroupByVersion("-1;1|"));
    std::vector<int> data;
    for (const tOrderChoice& choice : GetOrderChoices(m_Exp))
        data.push_back(choice.m_nData);
    // Of the fields, just the test lists are offered: animal fields 12 and 13 and the numeric
    // field 20 are left out.
    EXPECT_EQ((std::vector<int>{-1, -2, 15, 16}), data);
}

} // namespace
