/*
 * These tests check how default stages are named and numbered, and how factors own their trials.
 * The stage tests need the language database, because a default stage takes its name from it; the
 * suite loads it once into the shared AppCore() before the first test runs. The factor tests build
 * CFactor objects by hand and need no texts.
 */
#include "core/AppCore.h"
#include "protocol/Stage.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

// Texts in English, from the language database the build makes.
class Stages : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

TEST_F(Stages, DefaultStagesAreNumberedAndNamed)
{
    CStageArray stages;
    CStage& first = AddDefaultStage(stages);
    EXPECT_EQ(first.m_Id, 0);
    EXPECT_EQ(first.m_Name, LangString(1498));
    EXPECT_EQ(first.m_Name, "Default stage");
    CStage& second = AddDefaultStage(stages);
    EXPECT_EQ(second.m_Id, 1);
    EXPECT_EQ(second.m_Name, LangString(1499));

    ASSERT_EQ(second.m_Factors.size(), 1u);
    const CFactor& factor = *second.m_Factors[0];
    // This factor has the flag off, which CFactor(true) gives; a plain CFactor() has it on.
    EXPECT_FALSE(factor.m_TrialFactor);
    EXPECT_EQ(factor.m_Id, -1);
    EXPECT_TRUE(factor.m_Name.empty());
    EXPECT_TRUE(factor.m_Trials.empty());
    EXPECT_EQ(factor.m_ArenaAssignMode, 0);
    EXPECT_EQ(factor.m_AutoAssign, 1);

    DeleteAllStages(stages);
    EXPECT_TRUE(stages.empty());
    // Emptying the array restarts the naming: the next stage gets text 1498 again, not 1499.
    EXPECT_EQ(AddDefaultStage(stages).m_Name, LangString(1498));
}

TEST(Factors, CopiesOwnTheirTrials)
{
    EXPECT_TRUE(CFactor().m_TrialFactor);
    EXPECT_FALSE(CFactor(true).m_TrialFactor);

    CFactor source;
    source.m_Id = 4;
    source.m_Name = "Dose";
    source.m_ArenaAssignMode = 2;
    source.m_AutoAssign = 0;
    source.m_Trials.push_back(std::make_unique<tTrial>(tTrial{1, "Low", 3, 4}));
    source.m_Trials.push_back(std::make_unique<tTrial>(tTrial{2, "High", 5, 6}));

    CFactor copy(true);
    // This extra trial must be gone after the assignment: two trials are expected below, not
    // three.
    copy.m_Trials.push_back(std::make_unique<tTrial>());
    copy = source;
    EXPECT_EQ(copy.m_Id, 4);
    EXPECT_EQ(copy.m_Name, "Dose");
    // Built with true, the copy started with the flag off, so the assignment must carry it over
    // too.
    EXPECT_TRUE(copy.m_TrialFactor);
    EXPECT_EQ(copy.m_ArenaAssignMode, 2);
    EXPECT_EQ(copy.m_AutoAssign, 0);
    ASSERT_EQ(copy.m_Trials.size(), 2u);
    EXPECT_NE(copy.m_Trials[0].get(), source.m_Trials[0].get());
    EXPECT_EQ(copy.m_Trials[1]->m_Name, "High");
    EXPECT_EQ(copy.m_Trials[1]->m_Param2, 6);

    // Emptying the source would empty the copy as well if the two shared their trials.
    source.DeleteTrials();
    EXPECT_TRUE(source.m_Trials.empty());
    EXPECT_EQ(copy.m_Trials.size(), 2u);

    CFactorArray factors;
    factors.push_back(std::make_unique<CFactor>(copy));
    DeleteAllFactors(factors);
    EXPECT_TRUE(factors.empty());
}

} // namespace
