/*
 * Drives the reference image wizard by its step links, keys and picture clicks, and checks the
 * recipe text it writes. A recipe lists a base frame followed by patches or colour fills, such as
 * "10;57,60,40,120,80;". The central rule is that replaying this text on a fresh engine gives
 * exactly the image the wizard showed, since the text is what the detection rebuilds from. Most
 * tests open a wizard, show a frame, follow links from step to step and then compare
 * m_strRefFrames, or Replay's result with m_imgColour.
 */
#include "DetectionFixture.h"
#include "controls/PPHtmlStatic.h"
#include "controls/Screenshot.h"
#include "core/AppCore.h"
#include "detect/DetectionSettings.h"
#include "detect/ui/DlgWizardImgRef.h"
#include "zones/DrawRect.h"

#include "LangIds.h"

namespace
{

class WizardTest : public DetectionFixture
{
protected:
    // The wizard on the current test's video, showing the frame as its engine's new frames would.
    std::unique_ptr<CDlgWizardImgRef> Open(const wxString& recipe)
    {
        auto wizard = std::make_unique<CDlgWizardImgRef>(m_frame, &m_experiment, recipe);
        wizard->Show();
        return wizard;
    }
    // The picture is given the address of the caller's image, so that image has to outlive the
    // call; the tests pass m_video.
    static void Show(CDlgWizardImgRef& wizard, int frame, cv::Mat& shown)
    {
        wizard.GetEngine().GotoFrame(frame);
        shown = wizard.GetEngine().Source().Frame().clone();
        wizard.GetVideoPicture()->SetImage(&shown, frame, true);
    }
    // A drawn object exists only once the wizard has put its picture into a drawing mode. The
    // assertion ends this helper alone, and the test carries on with the failure recorded.
    static void Draw(CDlgWizardImgRef& wizard, const CRect& rect)
    {
        ASSERT_NE(wizard.GetVideoPicture()->GetDrawnObj(), nullptr);
        wizard.GetVideoPicture()->GetDrawnObj()->m_Position = rect;
    }
    // The recipe replayed in colour on the test's video, as the detection will rebuild it.
    cv::Mat Replay(const wxString& recipe)
    {
        // An engine of its own keeps the wizard's current frame and image out of the result, so
        // only the recipe, the video and the arena can affect it.
        CVideoEngine engine;
        engine.SetProcessOnChange(false);
        const wxString path = m_experiment.m_CurrentTest.GetVideoFilePath(m_experiment, false, false);
        // EXPECT is used because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(kOpenDone, engine.OpenVideoFile(&path));
        CDetectionSettings arena;
        arena.SetArena(&m_experiment.m_CurrentTest.m_Protocol.m_Zones,
                       &m_experiment.m_CurrentTest.m_EffectiveAdjust);
        cv::Mat out;
        EXPECT_TRUE(engine.ComputeReferenceImage(out, recipe, false, &arena)) << recipe;
        return out;
    }
    static bool Same(const cv::Mat& a, const cv::Mat& b)
    {
        // Size and type are compared first because cv::norm needs them equal. A largest difference
        // of 0 then means that no pixel differs.
        return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
    }
    cv::Mat m_video;
};

TEST_F(WizardTest, WithoutARecipeItOpensOnItsIntroductionWithNothingToKeep)
{
    // A recipe of blanks counts as none.
    auto wizard = Open("  ");
    EXPECT_EQ(WizardStep::Intro, wizard->m_Step);
    // Only the text in front of the first tag is compared, which leaves the links out of it.
    EXPECT_TRUE(wizard->GetStepText()->GetLabel().StartsWith(LangString(IDS_WIZ_INTRO).BeforeFirst('<')));
    EXPECT_FALSE(wizard->FindWindow(IDOK)->IsEnabled());
    EXPECT_FALSE(wizard->FindWindow(CDlgWizardImgRef::IDC_RESTART)->IsEnabled());
    // Nothing changed: Cancel asks nothing.
    wizard->OnEscape();
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(IDCANCEL, wizard->GetReturnCode());
}

TEST_F(WizardTest, PatchesAreWrittenNormalisedAndTheReplayIsTheImageShown)
{
    auto wizard = Open("");
    // Code 2 moves on from the introduction to the choice of a way, and 0 there picks the base
    // frame with patches.
    wizard->OnStepLink(2);
    wizard->OnStepLink(0);
    ASSERT_EQ(WizardStep::TakeBase, wizard->m_Step);
    Show(*wizard, 10, m_video);
    wizard->OnStepLink(2);
    ASSERT_EQ(WizardStep::DrawAroundAnimal, wizard->m_Step);
    EXPECT_EQ("10;", wizard->m_strRefFrames);
    // No rectangle yet: told, the step stays.
    wizard->OnStepLink(2);
    EXPECT_EQ(WizardStep::DrawAroundAnimal, wizard->m_Step);
    EXPECT_EQ(1u, m_ui.Boxes().size());
    // Drawn from the bottom right corner to the top left. The recipe has to hold it turned round,
    // as 60,40,120,80.
    Draw(*wizard, CRect{120, 80, 60, 40});
    wizard->OnStepLink(2);
    ASSERT_EQ(WizardStep::TakePatch, wizard->m_Step);
    Show(*wizard, 57, m_video);
    wizard->OnStepLink(2);
    EXPECT_EQ(WizardStep::PatchTaken, wizard->m_Step);
    EXPECT_EQ("10;57,60,40,120,80;", wizard->m_strRefFrames);
    SaveScreenshot(wizard.get(), "wizard-patch-taken");
    // The recipe and the image on display are built separately, so this is what shows that they
    // agree pixel for pixel.
    EXPECT_TRUE(Same(Replay(wizard->m_strRefFrames), wizard->m_imgColour));
    wizard->OnOk();
    EXPECT_EQ(IDOK, wizard->GetReturnCode());
}

TEST_F(WizardTest, AWholeFrameOrAFillReplaysAsShownAndOkBeforeAPickAddsNoFill)
{
    {
        // The inner scope destroys this first wizard before the second one opens.
        auto wizard = Open("");
        wizard->OnStepLink(2);
        wizard->OnStepLink(1);
        ASSERT_EQ(WizardStep::TakeEmptyFrame, wizard->m_Step);
        Show(*wizard, 200, m_video);
        wizard->OnStepLink(2);
        EXPECT_EQ(WizardStep::FrameTaken, wizard->m_Step);
        // An empty frame is written in the same form as a base frame: its number alone.
        EXPECT_EQ("200;", wizard->m_strRefFrames);
        EXPECT_TRUE(Same(Replay(wizard->m_strRefFrames), wizard->m_imgColour));
    }
    auto wizard = Open("");
    wizard->OnStepLink(2);
    wizard->OnStepLink(0);
    Show(*wizard, 10, m_video);
    wizard->OnStepLink(2);
    Draw(*wizard, CRect{140, 100, 200, 160});
    wizard->OnStepLink(2);
    // Colour fills instead: the rectangle stays drawn into the pick.
    wizard->OnStepLink(6);
    ASSERT_EQ(WizardStep::Fills, wizard->m_Step);
    wizard->OnStepLink(0);
    ASSERT_EQ(WizardStep::PickColour, wizard->m_Step);
    {
        // OK before any colour was picked writes no fill of an unknown colour.
        CDlgWizardImgRef copy(m_frame, &m_experiment, "");
        copy.m_Step = WizardStep::PickColour;
        copy.m_strRefFrames = "10;";
        // The rectangle can only be placed while the picture is in drawing mode, so the mode goes
        // to drawing and back. This leaves the wizard waiting for a colour with a rectangle
        // already there, the state in which OK could write a fill too early.
        copy.GetVideoPicture()->SetMode(kPictPickPoint, &copy, false);
        copy.GetVideoPicture()->SetMode(kPictDrawRect, nullptr, false);
        copy.GetVideoPicture()->GetDrawnObj()->m_Position = CRect{140, 100, 200, 160};
        copy.GetVideoPicture()->SetMode(kPictPickPoint, &copy, false);
        copy.OnOk();
        EXPECT_EQ("10;", copy.m_strRefFrames);
    }
    // A floor pixel inside the arena, away from the animal.
    wizard->OnPictureClick({100, 200});
    ASSERT_EQ(WizardStep::Filled, wizard->m_Step);
    SaveScreenshot(wizard.get(), "wizard-fill");
    wizard->OnOk();
    EXPECT_TRUE(wizard->m_strRefFrames.StartsWith("10;c!")) << wizard->m_strRefFrames;
    // OK after a finished fill must not add it a second time; one "c" means one fill.
    EXPECT_EQ(1, wizard->m_strRefFrames.Freq('c'));
    EXPECT_TRUE(Same(Replay(wizard->m_strRefFrames), wizard->m_imgColour));
}

TEST_F(WizardTest, KeysStepTheSpeedLadderAndCancelAsksForAChangedRecipe)
{
    auto wizard = Open("");
    CVideoEngine& engine = wizard->GetEngine();
    // C brings the speed to 1, the bottom of the ladder 1, 2, 5, 10. V then climbs it and X comes
    // down again.
    EXPECT_TRUE(wizard->HandleKey('C', false));
    std::vector<int> faster, slower;
    for (int i = 0; i < 3; ++i)
    {
        wizard->HandleKey('V', false);
        faster.push_back(engine.GetSpeed());
    }
    EXPECT_EQ((std::vector<int>{2, 5, 10}), faster);
    for (int i = 0; i < 3; ++i)
    {
        wizard->HandleKey('X', false);
        slower.push_back(engine.GetSpeed());
    }
    EXPECT_EQ((std::vector<int>{5, 2, 1}), slower);
    // A key the wizard has no use for is reported as not handled.
    EXPECT_FALSE(wizard->HandleKey('Q', false));

    // The arrows move the drawn rectangle, and with Shift resize it.
    CMyPict* video = wizard->GetVideoPicture();
    Show(*wizard, 10, m_video);
    video->SetMode(kPictDrawRect, nullptr, true);
    Draw(*wizard, CRect{40, 30, 100, 90});
    // Leaves the rectangle in place although the mode is set again.
    video->SetMode(kPictDrawRect, nullptr, false);
    EXPECT_TRUE(wizard->HandleKey(WXK_RIGHT, false));
    EXPECT_TRUE(wizard->HandleKey(WXK_DOWN, true));
    CRect drawn;
    ASSERT_TRUE(video->GetDrawnRect(&drawn));
    // Right shifts both sides by one pixel, 40 to 41 and 100 to 101. Shift with Down moves only
    // the bottom edge, 90 to 91.
    EXPECT_EQ((CRect{41, 30, 101, 91}), drawn);

    // The ratio is held between 0.25 and 0.75.
    wizard->SetSplitRatio(0.1);
    EXPECT_DOUBLE_EQ(0.25, wizard->GetSplitRatio());
    wizard->SetSplitRatio(0.9);
    EXPECT_DOUBLE_EQ(0.75, wizard->GetSplitRatio());

    // Taking a base frame changes the recipe from empty to "10;", which is what makes Escape ask.
    wizard->OnStepLink(2);
    wizard->OnStepLink(0);
    Show(*wizard, 10, m_video);
    wizard->OnStepLink(2);
    m_ui.QueueAnswer(IDCANCEL);
    wizard->OnEscape();
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_WIZARD_KEEP_RECIPE), m_ui.Boxes()[0].text);
    EXPECT_TRUE(wizard->IsShown());
    // No gives up the new recipe and closes. The Cancel answered before it kept the wizard open.
    m_ui.QueueAnswer(IDNO);
    wizard->OnEscape();
    EXPECT_EQ(IDCANCEL, wizard->GetReturnCode());
}

TEST_F(WizardTest, AGivenRecipeIsReplayedAtOpening)
{
    auto wizard = Open("10;57,60,40,120,80;");
    EXPECT_TRUE(Same(Replay("10;57,60,40,120,80;"), wizard->m_imgColour));
    EXPECT_TRUE(wizard->FindWindow(IDOK)->IsEnabled());
    SaveScreenshot(wizard.get(), "wizard-opened-on-recipe");
    // The recipe is the one it was opened with, so closing asks nothing.
    wizard->OnEscape();
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// Each link shown in a step's text leads where the text says; a link back counts the step number
// shown back too.
TEST_F(WizardTest, TheLinksOfEachStepsTextLeadToTheirSteps)
{
    using enum WizardStep;
    const struct
    {
        WizardStep from;
        int code;
        WizardStep to;
        // The number expected after the link, starting from 4: 5 for a step on and 3 for a step
        // back. The code alone does not decide this: code 3 counts back from TakePatch but on from
        // PickColour.
        int shown;
    } links[] = {
        {ChooseWay, 1, TakeEmptyFrame, 5},
        {ChooseWay, 0, TakeBase, 5},
        {TakePatch, 6, Fills, 5},
        {TakePatch, 3, DrawAroundAnimal, 3},
        {PatchTaken, 5, DrawAroundAnimal, 5},
        {PickColour, 3, Fills, 5},
        {Filled, 7, FillsExplained, 5},
        {Fills, 1, FillsExplained, 5},
        {Fills, 0, PickColour, 5},
        {FillKept, 5, DrawNextFill, 5},
        {DrawNextFill, 3, FillKept, 3},
        {PickNextColour, 3, DrawNextFill, 5},
    };
    auto wizard = Open("");
    for (const auto& link : links)
    {
        // The step is set directly, so each link is tried on its own without walking the whole
        // wizard to reach it.
        wizard->m_Step = link.from;
        wizard->m_nShownStep = 4;
        wizard->ShowStep();
        const wxString text = wizard->GetStepText()->GetLabel();
        // A percent sign left in the text would be a placeholder that was never filled in.
        EXPECT_FALSE(text.Contains("%")) << text;
        EXPECT_TRUE(text.Contains(wxString::Format("<a msg=%d", link.code))) << link.code << " " << text;
        wizard->OnStepLink(link.code);
        EXPECT_EQ(link.to, wizard->m_Step) << link.code << " " << text;
        EXPECT_EQ(link.shown, wizard->m_nShownStep) << link.code << " " << text;
    }
    std::vector<int> topics;
    // Code 8 calls this hook with a help topic and leaves the step as it was.
    wizard->m_help = [&topics](int topic) { topics.push_back(topic); };
    wizard->m_Step = FillsExplained;
    wizard->ShowStep();
    EXPECT_TRUE(wizard->GetStepText()->GetLabel().Contains("<a msg=8>"));
    wizard->OnStepLink(8);
    EXPECT_EQ(FillsExplained, wizard->m_Step);
    EXPECT_EQ(std::vector<int>{CDlgWizardImgRef::kFillHelpTopic}, topics);
}

} // namespace
