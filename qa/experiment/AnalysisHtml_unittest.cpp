/*
 * Checks the HTML that a test record writes about its analysis: duration, share of tracked frames,
 * longest undetected period, head detection and the link for deleting the analysis. The tests set
 * the analysed span with Analysed, fill the track with FillTrack and compare the text from Html.
 * Both helpers derive times from frame numbers at 40 ms a frame, so span and track agree. The
 * expected texts are English, so a global environment sets the language before the first test.
 */
#include "experiment/Experiment.h"

#include "core/AppCore.h"
#include "testlib/TempExperiment.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

class AnalysisHtmlEnglish : public testing::Environment
{
public:
    void SetUp() override
    {
        // The order matters: the location says where the language files are, then the language is
        // chosen, and the unit texts are read from the language database last.
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    }
};
// Registered while the program's static objects are built, so it is in place before the tests
// start. The test library takes ownership and deletes it.
testing::Environment* const kAnalysisHtmlEnglish = testing::AddGlobalTestEnvironment(new AnalysisHtmlEnglish);

// Frames at 40 ms; the listed frames are tracked, those of heads with a head too.
void FillTrack(CTestTrack& track, const std::vector<std::pair<int, int>>& ranges,
               std::pair<int, int> heads = {0, -1}, std::pair<int, int> noHeads = {0, -1})
{
    // Starts from an empty track, so a test can fill the same one again. Ranges include both ends,
    // and the defaults from 0 to -1 are empty: without a heads argument no point gets a head.
    track.RemoveAll();
    for (const auto& [first, last] : ranges)
        for (int f = first; f <= last; ++f)
        {
            tMyPoint p;
            p.NumFrame = f;
            p.MilliSec = f * 40;
            p.ImgX = 100 + f % 50;
            p.ImgY = 100;
            // The second range cuts a hole in the first: heads 0 to 249 without 100 to 149 leaves
            // 200 points with a head.
            if (f >= heads.first && f <= heads.second && !(f >= noHeads.first && f <= noHeads.second))
            {
                p.HeadX = p.ImgX + 5;
                p.HeadY = 100;
            }
            track.AddPoint(p, false);
        }
    // Done once after the last point, when the path is complete.
    track.RecalcPath(0);
}

class AnalysisHtmlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Two protocols that differ in head detection. The record uses the first, so the head line
        // stays out unless a test switches to protocol 2.
        for (const auto& [id, head] : {std::pair{1, false}, std::pair{2, true}})
        {
            auto protocol = std::make_unique<CProtocol>();
            protocol->m_Id = id;
            protocol->m_HeadDetection = head;
            m_experiment.Protocols().Add(std::move(protocol));
        }
        m_test.m_Id = 7;
        m_test.m_IdProtocol = 1;
    }
    // Analysed frames first to last.
    void Analysed(int first, int last, int endState = 0, int startState = 0)
    {
        m_test.m_InfosAnalyse.m_first = {first, first * 40, startState, -1};
        m_test.m_InfosAnalyse.m_last = {last, last * 40, endState, -1};
    }
    wxString Html(bool compact = false, bool link = false, int breaks = 2, bool backup = false)
    {
        // The argument order differs from the helper's: backup comes first here and last in Html,
        // where it is rarely needed.
        return m_test.BuildAnalysisHtml(m_experiment, backup, compact, link, breaks);
    }

    CExperiment m_experiment;
    CTestRecord m_test;
};

TEST_F(AnalysisHtmlTest, DurationTrackingAndGapLines)
{
    struct Case
    {
        const char* name;
        int first;
        int last;
        std::vector<std::pair<int, int>> tracked;
        int endState;
        bool compact;
        wxString expected;
    };
    // The first cases span 250 frames of 40 ms, which is 10 sec. From frame 99 to 140 is 41 steps
    // or 1640 ms, shown as 2 sec, and 200 of 250 frames are 80.0 %. Ten missing frames stay under
    // a second and give the "less than" form, its sign doubled in the markup. The long case has
    // 93125 frames, 3725 seconds, which is 1 h 02 min 05 sec.
    const std::vector<Case> cases = {
        {"every frame",
         0,
         249,
         {{0, 249}},
         0,
         false,
         "<b>Duration :</b> 10 sec, 250 frame(s)<br><br><b>Tracking :</b> 100.0 %"},
        {"every frame, compact",
         0,
         249,
         {{0, 249}},
         0,
         true,
         "<b>Duration :</b> 10 sec, 250 frame(s)<br><br><b>Tracking :</b> 100.0 % (250 frames)"},
        {"200 of 250 with a 1.64 s gap",
         0,
         249,
         {{0, 99}, {140, 239}},
         0,
         false,
         "<b>Duration :</b> 10 sec, 250 frame(s)<br><br><b>Tracking :</b> 80.0 %, max undetected period : 2 "
         "sec."},
        {"200 of 250, compact",
         0,
         249,
         {{0, 99}, {140, 239}},
         0,
         true,
         "<b>Duration :</b> 10 sec, 250 frame(s)<br><br><b>Tracking :</b> 80.0 % (200 frames), max "
         "undetected "
         "period : 2 sec."},
        {"a 400 ms gap",
         0,
         249,
         {{0, 99}, {110, 249}},
         0,
         false,
         "<b>Duration :</b> 10 sec, 250 frame(s)<br><br><b>Tracking :</b> 96.0 %, max undetected period : << "
         "1 sec."},
        {"stopped by the user",
         0,
         249,
         {{0, 249}},
         3,
         false,
         "<b>Duration :</b> 10 sec ( Aborted by user ) , 250 frame(s)<br><br><b>Tracking :</b> 100.0 %"},
        {"maximum duration",
         0,
         249,
         {{0, 249}},
         2,
         false,
         "<b>Duration :</b> 10 sec ( Max. duration reached ) , 250 frame(s)<br><br><b>Tracking :</b> 100.0 "
         "%"},
        {"an hour and more",
         0,
         93124,
         {{0, 93124}},
         0,
         false,
         "<b>Duration :</b> 1 h 02 min 05 sec, 93125 frame(s)<br><br><b>Tracking :</b> 100.0 %"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Analysed(c.first, c.last, c.endState);
        FillTrack(m_test.m_Track, c.tracked);
        EXPECT_EQ(c.expected, Html(c.compact));
    }
}

TEST_F(AnalysisHtmlTest, ShareIsRoundedOnceFromTheExactRatio)
{
    // 1231 of 10000 frames: 12.31 %, never 12.4.
    Analysed(0, 9999);
    // Both ends count, so 0 to 1230 makes 1231 points.
    FillTrack(m_test.m_Track, {{0, 1230}});
    EXPECT_TRUE(Html().Contains("<b>Tracking :</b> 12.3 %, max undetected")) << Html();
}

TEST_F(AnalysisHtmlTest, StartLineLinkSeparatorsAndNothingDetected)
{
    Analysed(100, 349, 0, 1);
    FillTrack(m_test.m_Track, {{100, 349}});
    const wxString link =
        "  <a msg=\"5\" tticon=1 tttitle=\"Tracking\" ttdescr=\"Delete the analysis of this "
        "test.\"><bmp idres=312></a>";
    // Frame 100 at 40 ms gives 4 seconds, and the text counts frames from one, hence 101. The link
    // follows the duration, and one break rather than the default two comes before the tracking
    // line.
    EXPECT_EQ("<b>Start :</b> [00:00:04 000] ( frame [101] )<br><b>Duration :</b> 10 sec, 250 frame(s)" +
                  link + "<br><b>Tracking :</b> 100.0 %",
              Html(false, true, 1));
    EXPECT_TRUE(Html(false, true, 0).Contains("frame(s)" + link + "<br><b>Tracking")) << "at least one break";
    m_test.m_bExcluded = true;
    EXPECT_FALSE(Html(false, true).Contains("<a ")) << "an excluded test is never offered the delete link";

    // A span of -1 to -1 with an empty track stands for no analysis. The message then replaces
    // every other line, and the link is left out although it is asked for.
    Analysed(-1, -1);
    m_test.m_Track.RemoveAll();
    EXPECT_EQ("<b>Animal not detected.</b>", Html(false, true));
}

TEST_F(AnalysisHtmlTest, HeadLineWhenTheProtocolDetectsHeads)
{
    m_test.m_IdProtocol = 2;
    Analysed(0, 249);
    FillTrack(m_test.m_Track, {{0, 249}}, {0, 249});
    EXPECT_TRUE(Html().EndsWith("100.0 %<br><br><b>Head :</b> 100.0 %")) << Html();
    FillTrack(m_test.m_Track, {{0, 249}}, {0, 249}, {100, 149});
    // Heads are missing from 100 to 149, leaving 200 of 250 or 80.0 %. From frame 99 to 150 is 51
    // steps, 2040 ms, shown as 2 sec.
    EXPECT_TRUE(
        Html(true).EndsWith("<br><br><b>Head :</b> 80.0 % (200 frames), max undetected period : 2 sec."))
        << Html(true);
    // The protocol still asks for heads but no point has one, so the line says so instead of
    // giving 0 %.
    FillTrack(m_test.m_Track, {{0, 249}});
    EXPECT_TRUE(Html().EndsWith("<br><br><b>Head :</b> not detected.")) << Html();
}

TEST_F(AnalysisHtmlTest, BackupIsDescribedFromItsOwnTrack)
{
    Analysed(0, 249);
    FillTrack(m_test.m_Track, {{0, 99}, {140, 239}});
    // Keeps the analysis with the gap as the backup before the live track is refilled without one.
    // The two calls below must then differ: 80.0 % from the backup, 100.0 % from the live track.
    m_test.BackupAnalysis(false);
    FillTrack(m_test.m_Track, {{0, 249}});
    EXPECT_TRUE(Html(false, false, 1, true).EndsWith("80.0 %, max undetected period : 2 sec."))
        << Html(false, false, 1, true);
    EXPECT_TRUE(Html().EndsWith("100.0 %"));
}

} // namespace
