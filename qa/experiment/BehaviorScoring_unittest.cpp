// The behaviour scoring's summary, the closing of held keys and the deletion of occurrences.
#include "experiment/BehaviorScoring.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/TestRecord.h"
#include "protocol/Behavior.h"
#include "protocol/Protocol.h"
#include "protocol/RecBehavior.h"

#include <gtest/gtest.h>

namespace
{

// One protocol with three behaviours and a record that has scored the first two. Protocol id 3 has
// to match in the record, its behaviour lists and the protocol itself, or the summary finds
// nothing to describe.
class BehaviorScoring : public testing::Test
{
protected:
    void SetUp() override
    {
        // The summary's words are compared in English.
        AppCore().m_Language.SetInterfaceLanguage(1033);
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 3;
        // Grooming: simple, red; Rearing: toggle, blue 0x80; Sniff<: never scored.
        AddBehavior(*protocol, 1, "Grooming", 'G', 0, 0x0000FF);
        AddBehavior(*protocol, 2, "Rearing", 'R', 1, 0x800000);
        AddBehavior(*protocol, 3, "Sniff<", 'S', 0, 0x00FF00);
        m_experiment.Protocols().Add(std::move(protocol));
        m_test.m_Id = 1;
        m_test.m_IdProtocol = 3;
        m_test.m_RecBehaviors.m_IdProtocol = 3;
        auto grooming = std::make_unique<CListRecBehavior>(3, 1, 'G', 0);
        // Lasts 61234 ms, which the summary shows as 00:01:01 234.
        grooming->InsertOccurrence({1000, 62234});
        // Starts and ends at once: listed, not counted.
        grooming->InsertOccurrence({70000, 70000});
        auto rearing = std::make_unique<CListRecBehavior>(3, 2, 'R', 1);
        // Two halves of a second, adding up to 00:00:01 000 and 2 times.
        rearing->InsertOccurrence({2000, 2500});
        rearing->InsertOccurrence({3000, 3500});
        // Grooming goes in first, and a later test relies on it being list 0 and Rearing list 1.
        m_test.m_RecBehaviors.m_Lists.push_back(std::move(grooming));
        m_test.m_RecBehaviors.m_Lists.push_back(std::move(rearing));
    }
    // The colour carries red in its lowest byte, the reverse of the HTML order: 0x0000FF appears
    // as #FF0000 and 0x800000 as #000080.
    static void AddBehavior(CProtocol& protocol, int id, const char* name, char key, int type, int colour)
    {
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = id;
        behavior->m_IdProtocol = protocol.m_Id;
        behavior->m_Name = name;
        behavior->m_Key = static_cast<std::uint8_t>(key);
        behavior->m_Type = type;
        behavior->m_Color = colour;
        protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
    }

    CExperiment m_experiment;
    CTestRecord m_test;
};

TEST_F(BehaviorScoring, TheSummaryCountsOnlyOccurrencesThatLast)
{
    const wxString html = BuildBehaviorSummaryHtml(m_experiment, &m_test);
    EXPECT_TRUE(html.StartsWith("<b>Recorded behaviours</b><br><br><table><tr><td>")) << html;
    EXPECT_NE(wxNOT_FOUND, html.Find("<b>Grooming</b> <font color=#FF0000>")) << html;
    // Two occurrences are stored, but the one without length is left out of the count.
    EXPECT_NE(wxNOT_FOUND, html.Find("(key G)</td><td>00:01:01 234, 1 time</td></tr>")) << html;
    EXPECT_NE(wxNOT_FOUND, html.Find("<font color=#000080>")) << "blue in the third byte: " << html;
    // A toggle behaviour shows its key twice, for the press that starts it and the one that ends
    // it.
    EXPECT_NE(wxNOT_FOUND, html.Find("(key R ... R)</td><td>00:00:01 000, 2 times")) << html;
    EXPECT_NE(wxNOT_FOUND, html.Find("<b>Sniff<<</b>")) << "the name's < doubled: " << html;
    // Sniff< has no list in the record and still gets a row, with zero time.
    EXPECT_NE(wxNOT_FOUND, html.Find("00:00:00 000, 0 time</td></tr></table>")) << html;

    // Without a record there is a heading and an empty table. A record whose protocol cannot be
    // found has to give exactly the same text.
    const wxString none = BuildBehaviorSummaryHtml(m_experiment, nullptr);
    EXPECT_EQ("<b>Recorded behaviours</b><br><br><table></table>", none);
    m_test.m_IdProtocol = 99;
    EXPECT_EQ(none, BuildBehaviorSummaryHtml(m_experiment, &m_test)) << "the protocol is missing";
}

TEST_F(BehaviorScoring, HeldKeysCloseAtTheVideoTimeOrAreDropped)
{
    CListRecBehavior& grooming = *m_test.m_RecBehaviors.m_Lists[0];
    CListRecBehavior& rearing = *m_test.m_RecBehaviors.m_Lists[1];
    bool added = false;
    // Each key opens an occurrence that nothing has closed yet, which is what makes it held.
    ASSERT_TRUE(grooming.OnKey('G', false, 80000, added));
    ASSERT_TRUE(rearing.OnKey('R', false, 90000, added));
    EXPECT_TRUE(HasHeldBehaviors(m_test.m_RecBehaviors));
    // Saved at 85 s: the grooming held since 80 s ends there; the rearing, opened at 90 s, ends
    // before it started and is put in order.
    EXPECT_TRUE(CloseHeldBehaviors(m_test.m_RecBehaviors, 85000));
    EXPECT_FALSE(HasHeldBehaviors(m_test.m_RecBehaviors));
    // Both lists began with two occurrences, so the one just closed is at index 2.
    EXPECT_EQ((tRecBehavior{80000, 85000}), grooming.GetOccurrence(2));
    EXPECT_EQ((tRecBehavior{85000, 90000}), rearing.GetOccurrence(2));

    // Pressed and saved at the same video time: nothing.
    ASSERT_TRUE(grooming.OnKey('G', false, 95000, added));
    // True because a key was held, even though the empty occurrence is dropped. The count
    // therefore stays at 3, the two from SetUp and the one closed at 85 s.
    EXPECT_TRUE(CloseHeldBehaviors(m_test.m_RecBehaviors, 95000));
    EXPECT_EQ(3, grooming.GetOccurrenceCount());
    EXPECT_FALSE(CloseHeldBehaviors(m_test.m_RecBehaviors, 99000)) << "nothing held";
}

TEST_F(BehaviorScoring, DeletingRowsTwoAndFourOfFiveRemovesTheThirdAndTheFifth)
{
    CListRecBehavior list(3, 1, 'G', 0);
    for (std::uint32_t i = 0; i < 5; ++i)
        list.InsertOccurrence({i * 1000, i * 1000 + 500});
    // Rows count from zero and mean positions before anything is deleted, so removing one must not
    // shift the other. They may come in any order, and row 9, past the end, is ignored. Rows 0, 1
    // and 3 remain.
    DeleteOccurrences(list, {4, 2, 9});
    ASSERT_EQ(3, list.GetOccurrenceCount());
    EXPECT_EQ((std::vector<tRecBehavior>{{0, 500}, {1000, 1500}, {3000, 3500}}), list.GetOccurrences());
}

} // namespace
