/*
 * Checks the findings reported for an analysed test, namely a low detection rate or a long gap in
 * its track, and the helpers behind them: rate, frame count, folder membership and report text.
 * Tracks are built in memory by a helper that leaves out chosen frames and can stretch the first
 * gap to an exact duration.
 */
#include "experiment/TestCheck.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/TestRecord.h"

#include <gtest/gtest.h>

namespace
{

// An analysed test over frames 0 to 999, 40 ms apart, with the listed frames missing from its
// track and the others tracked.
void MakeTrack(CTestRecord& test, int from, int to, std::vector<std::pair<int, int>> missing, int gapMs = 0)
{
    test.m_Id = 5;
    test.m_DateAnalyse = 1700000000;
    // The analysed range includes the missing frames, so the rate is measured against to - from +
    // 1 frames rather than against the samples present.
    test.m_InfosAnalyse.m_first = {from, 0, 0, -1};
    test.m_InfosAnalyse.m_last = {to, 0, 0, -1};
    // After the first missing frames, the times jump so that the gap lasts gapMs.
    int shift = 0;
    int previous = -1;
    for (int frame = from; frame <= to; ++frame)
    {
        bool skip = false;
        for (const auto& [a, b] : missing)
            skip = skip || (frame >= a && frame <= b);
        if (skip)
            continue;
        // For frame 1 missing and a gap of 10,000 ms, frame 2 follows frame 0 and the shift is
        // 10,000 - 80 = 9,920, which puts frame 2 at 10,000 ms. Later samples carry the same shift
        // and stay 40 ms apart. Frames missing at the start open no gap, as there is no previous
        // sample.
        if (gapMs && shift == 0 && previous >= 0 && frame - previous > 1)
            shift = gapMs - (frame - previous) * 40;
        previous = frame;
        tMyPoint sample;
        sample.NumFrame = frame;
        sample.MilliSec = frame * 40 + shift;
        sample.ImgX = sample.ImgY = 10;
        test.m_Track.AddPoint(sample, false);
    }
}

// Both limits are exclusive: exactly 90 % and exactly 10,000 ms pass. With frames 100 to 200
// missing, the gap runs from frame 99 to 201, 102 x 40 = 4,080 ms, shown as 4 s.
TEST(TestCheck, TheRateIsExactAndTheLongestGapIsRoundedToSeconds)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> missing;
        int gapMs;
        bool reported;
        const char* finding;
    };
    // 1000 frames: 101 missing leave 899 tracked (89.9 %), 100 leave 900 (90 %).
    const Case cases[] = {
        {"899 of 1000", {{100, 200}}, 0, true, "Detection rate 89.9 %, longest gap 4 s."},
        {"900 of 1000", {{100, 199}}, 0, false, nullptr},
        {"a gap of 10,000 ms", {{1, 1}}, 10000, false, nullptr},
        {"a gap of 10,001 ms", {{1, 1}}, 10001, true, "Detection rate 99.9 %, longest gap 10 s."},
        {"a gap of 10,499 ms", {{1, 1}}, 10499, true, "Detection rate 99.9 %, longest gap 10 s."},
        {"a gap of 10,500 ms", {{1, 1}}, 10500, true, "Detection rate 99.9 %, longest gap 11 s."},
    };
    CExperiment experiment;
    tTestCheckRules rules;
    // With these two rules off, the arena and the video file cannot add findings of their own.
    rules.m_bArena = false;
    rules.m_bVideoExists = false;
    for (const Case& c : cases)
    {
        CTestRecord test;
        MakeTrack(test, 0, 999, c.missing, c.gapMs);
        const std::vector<wxString> findings = CheckTest(experiment, test, rules, &test);
        // Stops the test on a wrong count, so that findings[0] is never read from an empty list.
        ASSERT_EQ(findings.size(), c.reported ? 1u : 0u) << c.what;
        if (c.reported)
        {
            EXPECT_EQ(findings[0], wxString::FromUTF8(c.finding)) << c.what;
        }
    }
}

TEST(TestCheck, RatesAndFrameCounts)
{
    EXPECT_DOUBLE_EQ(DetectionRate(899, 1000), 89.9);
    EXPECT_DOUBLE_EQ(DetectionRate(5, 0), 100.0) << "no analysed frame";
    // More tracked than analysed frames is capped at 100 rather than giving 120.
    EXPECT_DOUBLE_EQ(DetectionRate(1200, 1000), 100.0);

    CTestRecord test;
    EXPECT_EQ(CountCheckedFrames(test), 0);
    MakeTrack(test, 20, 29, {});
    EXPECT_EQ(CountCheckedFrames(test), 10);
    test.m_InfosAnalyse.m_first = {-1, 0, 0, -1};
    EXPECT_EQ(CountCheckedFrames(test), 10) << "from the track's samples";
}

TEST(TestCheck, AFileIsInAFolderByWholeComponents)
{
    struct Case
    {
        const char* file;
        const char* folder;
        bool inside;
    };
    // "/data/exp2" shares the folder's leading text but not its component, and ".." is resolved
    // before comparing. A trailing slash on the folder makes no difference, and an empty file or
    // folder never matches.
    const Case cases[] = {
        {"/data/exp/a.avi", "/data/exp", true},
        {"/data/exp/videos/a.avi", "/data/exp/", true},
        {"/data/exp2/a.avi", "/data/exp", false},
        {"/data/a.avi", "/data/exp", false},
        {"/data/exp/../a.avi", "/data/exp", false},
        {"", "/data/exp", false},
        {"/data/exp/a.avi", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFileInFolder(c.file, c.folder), c.inside) << c.file << " in " << c.folder;
}

TEST(TestCheck, TheReportBlockNamesTheTestAndItsAnimal)
{
    CExperiment experiment;
    CInfosTest test;
    test.m_Title = "Rex day 1";
    // The experiment holds no animal, so the language text 643 stands between the angle brackets
    // in place of a name.
    const wxString block = FormatCheckedTest(experiment, test, {"one", "two"});
    EXPECT_EQ(block, wxString::Format("Test 'Rex day 1' : <%s>\r\n\r\n\r\n  - one\r\n  - two\r\n\r\n",
                                      LangString(643)));
}

} // namespace
