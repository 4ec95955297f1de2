/*
 * Tests the summary of one test: its status, dates, ratios, field values, titles, arena,
 * coordinates and video. The summary holds mostly ids and looks up videos, animals, protocols and
 * fields in the experiment passed to each call, so the tests fill a fake experiment and vary one
 * id or value per case. An id of -1 means none, and an id the experiment doesn't know must be
 * handled without failing. The last fixture adds a real file, where changing the video must keep
 * the stored row, the summary and the links held by the videos in step.
 */
#include "experiment/InfosTest.h"

#include "FakeExperimentHost.h"
#include "animals/Animal.h"
#include "experiment/VideoFile.h"
#include "testlib/FakeExperiment.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/ffile.h>

#include <ctime>
#include <map>
#include <set>

namespace
{

// The open experiment as a test summary sees it.
class FakeExperiment : public testlib::FakeExperiment
{
public:
    // Returns the stored video, so callers can set further fields such as size or status. Adding
    // an id again changes that record instead of making a second one.
    CVideoFile& AddVideo(int id, std::int64_t dateAcq, const wxString& file = wxString())
    {
        CVideoFile& v = m_Videos[id];
        v.m_Id = id;
        v.m_DateAcq = dateAcq;
        v.m_File = file;
        return v;
    }
    CAnimal& AddAnimal(int id, const wxString& name)
    {
        CAnimal& a = m_Animals[id];
        a.m_Id = id;
        a.m_Name = name;
        return a;
    }
    // 640 by 480 picture, ruler of 0.5 mm per pixel, arena from (100, 40) to (301, 441).
    CLstZones& AddProtocol(int id, bool withArena = true)
    {
        CLstZones& z = m_Zones[id];
        z.m_MainArenaName = "Main";
        // A test's arena id is an index into this list, 0 for Left and 1 for Right, while -1
        // stands for the main arena.
        z.m_SecondaryArenas = {{"Left", {0, 0, 10, 10}}, {"Right", {10, 0, 20, 10}}};
        AddRulerAndArena(z, withArena);
        return z;
    }
    // New fields are choices; callers that need another type change it through the returned
    // reference. The field lives on the heap, so that reference stays valid when the list grows.
    CField& AddField(int id, int category, int idProtocol)
    {
        auto f = std::make_unique<CField>();
        f->m_Id = id;
        f->m_Category = category;
        f->m_IdProtocol = idProtocol;
        f->m_Type = kFieldChoice;
        m_Fields.push_back(std::move(f));
        return *m_Fields.back();
    }
    void SetAnimalChoice(int idAnimal, int idField, int idChoice)
    {
        // Values are keyed by animal and field together, so each animal has at most one value per
        // field.
        tFieldContent& c = m_AnimalValues[{idAnimal, idField}];
        c.m_IdField = idField;
        c.m_Type = kFieldChoice;
        c.m_IdChoice = idChoice;
    }
};

// By default the test belongs to protocol 1 and has no video.
CInfosTest MakeTest(int id, int idProtocol = 1, int source = -1)
{
    CInfosTest t;
    t.m_Id = id;
    t.m_IdProtocol = idProtocol;
    t.m_Source = source;
    return t;
}

TEST(InfosTest, FreshSummaryHoldsTheDefaults)
{
    FakeExperiment experiment;
    const CInfosTest t;
    EXPECT_EQ(TestStatus::Pending, t.GetStatus(experiment, true));
    EXPECT_FALSE(t.IsAnalysed());
    // Here -1 stands for unknown: with no frames analysed there is neither a count nor a ratio,
    // which 0 would wrongly suggest.
    EXPECT_EQ(-1, t.GetAnalysedFrameCount());
    EXPECT_EQ(-1.0, t.GetTrackedRatio());
    EXPECT_EQ(1900, t.m_InfosAnalyse.m_nReaderApi);
    // The reader number 1900 is itself a default, so the analysis still counts as empty although
    // not all its values are 0 or -1.
    EXPECT_TRUE(t.HasEmptyInfosAnalyse());
    EXPECT_EQ("5|-1|0|0|-1|-1|0|0|-1|0|-1|0|1900|-1|-1|0|-1|0|-1|0", FormatInfosAnalyse(t.m_InfosAnalyse));
    EXPECT_EQ(-1, t.m_Id);
    EXPECT_EQ(-1, t.m_IdAnimal);
    EXPECT_EQ(-1, t.m_IdArena);
    EXPECT_EQ(-1, t.m_Source);

    // Each summary draws its own colour; a few draws cannot all agree.
    std::set<COLORREF> colours;
    for (int i = 0; i < 8; ++i)
        colours.insert(CInfosTest().m_Color);
    EXPECT_GT(colours.size(), 1u);
}

TEST(InfosTest, StatusAndIcon)
{
    testlib::TempDir dir;
    const wxString present = dir.FileW("present.avi");
    // The temporary closes at the end of the statement and leaves an empty file. Only its
    // existence matters here.
    ASSERT_TRUE(wxFFile(present, "w").IsOpened());

    FakeExperiment experiment;
    experiment.AddVideo(1, 0);
    experiment.AddVideo(2, 1700000000, present);
    // This file is never created, so the video has a date but nothing on disk.
    experiment.AddVideo(3, 1700000000, dir.FileW("deleted.avi"));

    constexpr TestStatus P = TestStatus::Pending, A = TestStatus::Acquired, D = TestStatus::Analysed,
                         X = TestStatus::Excluded;
    // Exclusion, when it is asked for, outranks analysed, which outranks acquired. Acquired needs
    // a video with a date, so video 1 with date 0 stays pending. A missing file changes the icon
    // of an acquired test from 3 to 4 but not its status, and an analysed test shows 5 even
    // without its file.
    const struct
    {
        const char* name;
        bool excluded;
        std::int64_t dateAnalyse;
        int source;
        TestStatus statusIgnoringExclusion, status;
        int icon;
    } cases[] = {
        {"no video", false, 0, -1, P, P, 2},
        {"video not in the experiment", false, 0, 42, P, P, 2},
        {"video not acquired", false, 0, 1, P, P, 2},
        {"acquired", false, 0, 2, A, A, 3},
        {"acquired, file deleted", false, 0, 3, A, A, 4},
        {"analysed", false, 1700000100, 3, D, D, 5},
        {"analysed and excluded", true, 1700000100, 2, D, X, 9},
        {"excluded pending", true, 0, -1, P, X, 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CInfosTest t = MakeTest(5, 1, c.source);
        t.m_bExcluded = c.excluded;
        t.m_DateAnalyse = c.dateAnalyse;
        EXPECT_EQ(c.statusIgnoringExclusion, t.GetStatus(experiment, false));
        EXPECT_EQ(c.status, t.GetStatus(experiment, true));
        EXPECT_EQ(c.dateAnalyse != 0, t.IsAnalysed());
        EXPECT_EQ(c.icon, t.GetStatusIcon(experiment, true));
        // For the current test, passing true picks the marked icon, 8 higher, so 3 becomes 11.
        // Excluded is the exception and goes from 9 to 14. Passing false gives the plain icon.
        experiment.m_CurrentTest = 5;
        EXPECT_EQ(c.icon, t.GetStatusIcon(experiment, false));
        EXPECT_EQ(c.icon == 9 ? 14 : c.icon + 8, t.GetStatusIcon(experiment, true));
        // Without this the next case would start with its test already current and its first icon
        // check would fail.
        experiment.m_CurrentTest = -1;
    }
}

TEST(InfosTest, StatusTextsComeFromTheLanguage)
{
    // The texts are loaded before any is read. The one for Analysed is "Completed", so the wording
    // can't be derived from the enumerator.
    LoadTestStatusTexts();
    EXPECT_EQ("Pending", GetTestStatusText(TestStatus::Pending));
    EXPECT_EQ("Acquired", GetTestStatusText(TestStatus::Acquired));
    EXPECT_EQ("Completed", GetTestStatusText(TestStatus::Analysed));
    EXPECT_EQ("Excluded", GetTestStatusText(TestStatus::Excluded));
}

TEST(InfosTest, MissingDatesSortLast)
{
    const std::int64_t far = CInfosTest::GetFarDate();
    const std::time_t t = static_cast<std::time_t>(far);
    std::tm local{};
    ASSERT_NE(nullptr, localtime_r(&t, &local));
    // The tm fields count years from 1900 and months from 0, so these values mean 31 December 3000
    // at midnight, local time.
    EXPECT_EQ(3000, local.tm_year + 1900);
    EXPECT_EQ(11, local.tm_mon);
    EXPECT_EQ(31, local.tm_mday);
    EXPECT_EQ(0, local.tm_hour);

    FakeExperiment experiment;
    experiment.AddVideo(1, 0);
    experiment.AddVideo(2, 1700000000);
    // The far date replaces a missing video, not a missing date: video 1 exists with date 0, so
    // its 0 comes through even when missing dates are to go last.
    const struct
    {
        const char* name;
        int source;
        bool missingLast;
        std::int64_t expected;
    } acquisitions[] = {
        {"no video", -1, false, 0},
        {"no video, last", -1, true, far},
        {"video without date, last", 1, true, 0},
        {"video with date", 2, true, 1700000000},
    };
    for (const auto& c : acquisitions)
    {
        SCOPED_TRACE(c.name);
        // Starts from a value that no case expects, so the 0 of the first case must have been
        // written by the call.
        std::int64_t date = -7;
        MakeTest(1, 1, c.source).GetSortDateAcq(experiment, date, c.missingLast);
        EXPECT_EQ(c.expected, date);
    }

    CInfosTest analysed, never;
    // This is past the range of a signed 32-bit number, so cutting the date down on the way would
    // change it.
    analysed.m_DateAnalyse = 4102444800; // 2100
    analysed.m_ForecastDateAcq = 1700000000;
    std::int64_t a = 0, n = 0;
    analysed.GetSortDateAnalyse(a);
    // A summary that was never analysed or planned has 0 for these dates and gets the far date
    // instead, which sorts it after the real ones.
    never.GetSortDateAnalyse(n);
    EXPECT_EQ(4102444800, a);
    EXPECT_EQ(far, n);
    EXPECT_LT(a, n);
    analysed.GetSortForecastDate(a);
    never.GetSortForecastDate(n);
    EXPECT_EQ(1700000000, a);
    EXPECT_EQ(far, n);
}

TEST(InfosTest, FrameCountsAndRatios)
{
    // Both ends count: frames 10 to 109 make 109 - 10 + 1 = 100, and 50 points give a ratio of
    // 0.5. The last frame must lie after the first, so 10 to 10 gives -1 and not 1. An unknown
    // number of points spoils the ratio but not the frame count.
    const struct
    {
        const char* name;
        int first, last, points;
        int frames;
        double tracked;
    } frames[] = {
        {"valid", 10, 109, 50, 100, 0.5},          {"one frame only", 10, 10, 1, -1, -1.0},
        {"no first frame", -1, 100, 50, -1, -1.0}, {"points unknown", 0, 99, -1, 100, -1.0},
        {"every frame tracked", 0, 3, 4, 4, 1.0},
    };
    for (const auto& c : frames)
    {
        SCOPED_TRACE(c.name);
        CInfosTest t;
        t.m_InfosAnalyse.m_first[0] = c.first;
        t.m_InfosAnalyse.m_last[0] = c.last;
        t.m_InfosAnalyse.m_nPoints = c.points;
        EXPECT_EQ(c.frames, t.GetAnalysedFrameCount());
        EXPECT_DOUBLE_EQ(c.tracked, t.GetTrackedRatio());
    }

    // Inactivity is the inactive time over the duration, 50 / 200 = 0.25, and activity is the
    // rest. Without distance or duration all three results are 0. If the inactive time exceeds the
    // duration, the ratios stop at 1 and 0, but the active seconds do not: 100 - 150 = -50.
    const struct
    {
        const char* name;
        int duration, inactive;
        double distance;
        double inactivity, activity;
        int active;
    } activity[] = {
        {"quarter inactive", 200, 50, 12.5, 0.25, 0.75, 150},
        {"never moved", 200, 50, 0.0, 0.0, 0.0, 0},
        {"no duration", 0, 50, 12.5, 0.0, 0.0, 0},
        {"inactivity past the duration", 100, 150, 12.5, 1.0, 0.0, -50},
        {"always active", 100, 0, 12.5, 0.0, 1.0, 100},
    };
    for (const auto& c : activity)
    {
        SCOPED_TRACE(c.name);
        CInfosTest t;
        t.m_Duration = c.duration;
        t.m_Inactive = c.inactive;
        t.m_Distance = c.distance;
        EXPECT_DOUBLE_EQ(c.inactivity, t.GetInactivityRatio());
        EXPECT_DOUBLE_EQ(c.activity, t.GetActivityRatio());
        EXPECT_EQ(c.active, t.GetActiveSeconds());
    }
}

TEST(InfosTest, CopiesAreDeepAndTheAnalysisCopyIsPartial)
{
    CInfosTest source = MakeTest(7, 2, 4);
    source.m_Title = "Rat 3 day 1";
    source.m_bExcluded = true;
    source.m_DateAnalyse = 1700000100;
    source.m_ForecastDateAcq = 1700000000;
    source.m_InfosAnalyse.m_nPoints = 321;
    source.m_Distance = 1234.5;
    source.m_MaxRawSpeed = 99.5;
    source.m_Inactive = 12;
    source.SetFieldText(3, "note");

    CInfosTest copy;
    copy = source;
    // Changed after the copy was made: if both summaries shared the field's content, the copy
    // would now read "changed" too.
    source.SetFieldText(3, "changed");
    ASSERT_EQ(1u, copy.m_Fields.size());
    EXPECT_EQ("note", copy.m_Fields[0]->m_Text);
    EXPECT_EQ(source.m_Color, copy.m_Color);
    EXPECT_EQ(7, copy.m_Id);
    EXPECT_EQ("Rat 3 day 1", copy.m_Title);
    EXPECT_EQ(321, copy.m_InfosAnalyse.m_nPoints);

    const CInfosTest& self = copy; // assigned to itself through another name
    // An assignment that empties its own fields before copying would lose them here, as source and
    // target are the same object.
    copy = self;
    EXPECT_EQ(1u, copy.m_Fields.size());

    CInfosTest partial = MakeTest(9, 5, -1);
    partial.m_Title = "other";
    // Takes over the exclusion, the analysis and forecast dates and the measured results. What
    // identifies the test stays: id, protocol, video, title and field values.
    partial.CopyAnalysisFrom(source);
    EXPECT_EQ(9, partial.m_Id);
    EXPECT_EQ(5, partial.m_IdProtocol);
    EXPECT_EQ(-1, partial.m_Source);
    EXPECT_EQ("other", partial.m_Title);
    EXPECT_TRUE(partial.m_Fields.empty());
    EXPECT_TRUE(partial.m_bExcluded);
    EXPECT_EQ(1700000100, partial.m_DateAnalyse);
    EXPECT_EQ(1700000000, partial.m_ForecastDateAcq);
    EXPECT_EQ(321, partial.m_InfosAnalyse.m_nPoints);
    EXPECT_EQ(1234.5, partial.m_Distance);
    EXPECT_EQ(99.5, partial.m_MaxRawSpeed);
    EXPECT_EQ(12, partial.m_Inactive);
}

TEST(InfosTest, FieldValuesOfTheTestAndOfItsAnimal)
{
    FakeExperiment experiment;
    experiment.AddAnimal(3, "Rat 3");
    // A field with protocol -1 applies to tests of every protocol; fields 11 and 12 are bound to
    // protocols 1 and 2.
    experiment.AddField(10, kFieldOfTests, -1).m_Type = kFieldText;
    experiment.AddField(11, kFieldOfTests, 1).m_Type = kFieldNumeric;
    experiment.AddField(12, kFieldOfTests, 2).m_Type = kFieldText;
    experiment.AddField(20, kFieldOfAnimals, -1);
    experiment.SetAnimalChoice(3, 20, 7);

    CInfosTest t = MakeTest(1, 1);
    t.m_IdAnimal = 3;
    // Each entry is field id, type and value, closed by a bar. Field 99 is unknown to the
    // experiment and is dropped, while field 12 is kept although it belongs to another protocol.
    t.ParseFields(experiment, wxString::FromUTF8("10;0;l'été|11;1;2.500000|12;0;other protocol|99;0;gone|"));
    // Replaces the parsed 2.5 instead of adding an entry. Field 13 below is new, which makes four:
    // 10, 11, 12 and 13.
    t.SetFieldNumber(11, 4.25);
    t.SetFieldText(13, "new");
    EXPECT_EQ(4u, t.m_Fields.size());

    const tFieldContent* text = t.FindFieldContent(experiment, 10);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(wxString::FromUTF8("l'été"), text->m_Text);
    const tFieldContent* number = t.FindFieldContent(experiment, 11);
    ASSERT_NE(nullptr, number);
    EXPECT_EQ(4.25, number->m_dValue);
    EXPECT_EQ(kFieldNumeric, number->m_Type);
    // Bound to another protocol, or unknown to the experiment.
    EXPECT_EQ(nullptr, t.FindFieldContent(experiment, 12));
    EXPECT_EQ(nullptr, t.FindFieldContent(experiment, 13));
    // The test has no value for field 20 itself. As a field of animals, it is answered from animal
    // 3, to which the test is linked.
    const tFieldContent* animal = t.FindFieldContent(experiment, 20);
    ASSERT_NE(nullptr, animal);
    EXPECT_EQ(7, animal->m_IdChoice);

    // Animal 4 is not in the experiment, so the same lookup now finds nothing.
    t.m_IdAnimal = 4;
    EXPECT_EQ(nullptr, t.FindFieldContent(experiment, 20));
}

TEST(InfosTest, GroupMembership)
{
    FakeExperiment experiment;
    experiment.AddAnimal(3, "Rat 3");
    experiment.AddField(20, kFieldOfAnimals, -1);
    experiment.AddField(21, kFieldOfAnimals, -1);
    experiment.AddField(30, kFieldOfTests, -1);
    experiment.SetAnimalChoice(3, 20, 7);

    CInfosTest t = MakeTest(1, 1);
    t.m_IdAnimal = 3;
    // Gives the test choice 5 for field 30; field 31 is never filled, which the cases without a
    // value rely on.
    SetFieldContentChoice(t.m_Fields, 30, 5, kFieldChoice);

    // Each pair is a field and the choice asked for. A field without a value matches a negative
    // choice but not 0, which is a real choice. The conditions on the animal are skipped when the
    // test's animal is unknown, so the case with animal 9 passes although it asks for choice 8.
    const struct
    {
        const char* name;
        int idAnimal, testAnimal;
        std::vector<tFieldChoice> animal, test;
        bool expected;
    } cases[] = {
        {"no condition", -1, 3, {}, {}, true},
        {"animal choice matches", -1, 3, {{20, 7}}, {}, true},
        {"animal choice differs", -1, 3, {{20, 8}}, {}, false},
        {"no value matches -1", -1, 3, {{21, -1}}, {}, true},
        {"no value, a choice asked", -1, 3, {{21, 4}}, {}, false},
        {"unknown animal passes", -1, 9, {{20, 8}}, {}, true},
        {"animal asked", 3, 3, {}, {}, true},
        {"another animal asked", 4, 3, {}, {}, false},
        {"test choice matches", -1, 3, {}, {{30, 5}}, true},
        {"test choice differs", -1, 3, {}, {{30, 6}}, false},
        {"test field without value, negative choice", -1, 3, {}, {{31, -2}}, true},
        {"test field without value, a choice", -1, 3, {}, {{31, 0}}, false},
        {"every pair must match", -1, 3, {{20, 7}}, {{30, 5}, {30, 6}}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        t.m_IdAnimal = c.testAnimal;
        EXPECT_EQ(c.expected, t.MatchesChoices(experiment, c.idAnimal, c.animal, c.test));
    }
}

TEST(InfosTest, TitleArenaAndLookups)
{
    FakeExperiment experiment;
    experiment.AddAnimal(3, "Rat 3");
    experiment.AddProtocol(1);
    experiment.m_WithBehaviors.insert(1);

    // An empty title is generated from the template with the test's id, here 8. The animal's name
    // is appended in brackets only when the title doesn't hold it yet, and an unknown animal such
    // as 9 adds nothing.
    const struct
    {
        const char* name;
        wxString title, titleTemplate;
        int idAnimal;
        wxString plain, withAnimal;
    } titles[] = {
        {"title holds the animal", "Rat 3 day 1", "", 3, "Rat 3 day 1", "Rat 3 day 1"},
        {"animal appended", "Day 1", "", 3, "Day 1", "Day 1 ( Rat 3 )"},
        {"generated title", "", "Test %d", 3, "Test 8", "Test 8 ( Rat 3 )"},
        {"generated title holds the animal", "", "Rat 3 / %d", 3, "Rat 3 / 8", "Rat 3 / 8"},
        {"no animal", "Day 1", "", 9, "Day 1", "Day 1"},
    };
    for (const auto& c : titles)
    {
        SCOPED_TRACE(c.name);
        experiment.m_TitleTemplate = c.titleTemplate;
        CInfosTest t = MakeTest(8);
        t.m_Title = c.title;
        t.m_IdAnimal = c.idAnimal;
        EXPECT_EQ(c.plain, t.GetTitle(experiment, false));
        EXPECT_EQ(c.withAnimal, t.GetTitle(experiment, true));
    }

    // Index 2 is past the two secondary arenas and protocol 5 doesn't exist; both give an empty
    // name.
    const struct
    {
        int idProtocol, idArena;
        const char* expected;
    } arenas[] = {{1, -1, "Main"}, {1, 1, "Right"}, {1, 2, ""}, {5, -1, ""}};
    for (const auto& c : arenas)
    {
        CInfosTest t = MakeTest(8, c.idProtocol);
        t.m_IdArena = c.idArena;
        EXPECT_EQ(c.expected, t.GetArenaName(experiment)) << c.idProtocol << " " << c.idArena;
    }

    EXPECT_TRUE(MakeTest(8, 1).ProtocolHasBehaviors(experiment));
    EXPECT_FALSE(MakeTest(8, 5).ProtocolHasBehaviors(experiment));
    // Compares addresses: the summary hands out the experiment's own zones, not a copy of them.
    EXPECT_EQ(&experiment.m_Zones[1], MakeTest(8, 1).GetZones(experiment));

    CVideoFile& video = experiment.AddVideo(4, 1);
    // The video is half the size of the 640 by 480 picture on which the zones were drawn, so 100
    // becomes 50 and 440 becomes 220.
    video.m_Width = 320;
    video.m_Height = 240;
    CRect rect{100, 40, 300, 440};
    EXPECT_TRUE(MakeTest(8, 1, 4).ScaleRectToVideo(experiment, rect));
    EXPECT_EQ(50, rect.left);
    EXPECT_EQ(220, rect.bottom);
    CRect unchanged{100, 40, 300, 440};
    // Protocol 5 has no picture size to scale from. The call returns false and must leave the
    // rectangle as it was.
    EXPECT_FALSE(MakeTest(8, 5, 4).ScaleRectToVideo(experiment, unchanged));
    EXPECT_EQ(100, unchanged.left);
}

TEST(InfosTest, CoordinateOrigins)
{
    FakeExperiment experiment;
    experiment.AddProtocol(1);
    experiment.AddProtocol(2, false);
    CVideoFile& video = experiment.AddVideo(4, 1);
    video.m_Width = 640;
    video.m_Height = 480;

    // The ruler gives 0.5 mm per pixel, so the video centre at 320, 240 lies at 160, 120 mm and
    // the arena corner at 100, 40 lies at 50, 20 mm. The arena centre is computed in whole pixels:
    // (100 + 301) / 2 gives 200 and (40 + 441) / 2 gives 240. With no arena, origin 2 changes
    // nothing and origin 3 falls back to the video centre.
    const struct
    {
        const char* name;
        int idProtocol, source, origin;
        bool x;
        double expected;
    } cases[] = {
        {"top-left", 1, 4, 0, true, 10.0},
        {"unknown origin", 1, 4, 7, true, 10.0},
        {"video centre x", 1, 4, 1, true, 10.0 - 160.0},
        {"video centre y", 1, 4, 1, false, 10.0 - 120.0},
        {"video centre without video", 1, -1, 1, true, 10.0},
        {"arena top-left x", 1, 4, 2, true, 10.0 - 50.0},
        {"arena top-left y", 1, 4, 2, false, 10.0 - 20.0},
        {"arena centre truncates", 1, 4, 3, true, 10.0 - 200 * 0.5},
        {"arena centre y", 1, 4, 3, false, 10.0 - 240 * 0.5},
        {"no arena: top-left unchanged", 2, 4, 2, true, 10.0},
        {"no arena: centre is the video's", 2, 4, 3, true, 10.0 - 160.0},
        {"no protocol: no scale", 5, 4, 1, true, 10.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(
            c.expected,
            MakeTest(1, c.idProtocol, c.source).ApplyCoordinateOrigin(experiment, 10.0, c.x, c.origin));
    }
}

TEST(InfosTest, ArenaCheck)
{
    FakeExperiment experiment;
    experiment.AddProtocol(1);
    experiment.AddProtocol(2, false);
    CVideoFile& video = experiment.AddVideo(4, 1);
    video.m_Name = "Cage B";
    for (int id : {11, 12, 13})
    {
        // The links run both ways: each test names video 4, and the video lists its users below as
        // protocol, arena and test id.
        experiment.m_Tests[id] = MakeTest(id, 1, 4);
        experiment.m_Tests[id].m_Title = wxString::Format("Rat %d", id);
    }
    // Three tests on the main arena of one video, as an old file may hold them.
    video.m_Uses = {{1, -1, 11}, {1, -1, 12}, {1, -1, 13}};

    wxString warning;
    // Protocol 2 was added without a main arena, which is reported before other tests or the
    // animal come into it.
    EXPECT_FALSE(MakeTest(1, 2).CheckArenaAssignment(experiment, warning));
    EXPECT_EQ("the arena is undefined.", warning);

    // This test has no video, so it can't clash with the three others. The warning still holds the
    // text of the call above and must be emptied.
    EXPECT_TRUE(MakeTest(1, 1).CheckArenaAssignment(experiment, warning));
    EXPECT_EQ("", warning);

    // The test must not report itself, so 12 names 11 and 13. The messages are joined by a line
    // break, with none after the last.
    EXPECT_FALSE(experiment.m_Tests[12].CheckArenaAssignment(experiment, warning));
    EXPECT_EQ("the test \"Rat 11\" also uses the arena \"Main\" of the video \"Cage B\".\r\n"
              "the test \"Rat 13\" also uses the arena \"Main\" of the video \"Cage B\".",
              warning);

    CAnimal& animal = experiment.AddAnimal(3, "Rat 3");
    // The animal's default is secondary arena 0, while the test uses the main arena of the same
    // protocol, so the two differ.
    animal.m_IdDefaultProtocol = 1;
    animal.m_IdDefaultArena = 0;
    CInfosTest t = MakeTest(1, 1);
    t.m_IdAnimal = 3;
    EXPECT_FALSE(t.CheckArenaAssignment(experiment, warning));
    EXPECT_EQ("the test uses the arena \"Main\" but the default arena of the animal \"Rat 3\" is \"Left\".",
              warning);
    // Index 5 lies outside the list of secondary arenas. The difference is still reported, with a
    // placeholder for the missing name.
    animal.m_IdDefaultArena = 5;
    EXPECT_FALSE(t.CheckArenaAssignment(experiment, warning));
    EXPECT_TRUE(warning.EndsWith("is \"Undefined\".")) << warning;
}

TEST(InfosTest, VideoPathsAndSourceAvailability)
{
    testlib::TempDir dir;
    const wxString present = dir.FileW("present.avi");
    ASSERT_TRUE(wxFFile(present, "w").IsOpened());

    FakeExperiment experiment;
    experiment.AddProtocol(1);
    experiment.AddVideo(4, 1, present).m_Status = CVideoFile::kRecorded;
    // The duration comes from the video's record, so it can be read although the file is gone.
    experiment.AddVideo(5, 1, dir.FileW("gone.avi")).m_Duration = 2500;

    EXPECT_EQ(present, MakeTest(1, 1, 4).GetVideoFilePath(experiment, false, false));
    EXPECT_TRUE(MakeTest(1, 1, 4).VideoFileExists(experiment));
    EXPECT_TRUE(MakeTest(1, 1, 4).IsRecordedVideo(experiment));
    EXPECT_TRUE(MakeTest(1, 1, 4).IsSourceAvailable(experiment));
    EXPECT_FALSE(MakeTest(1, 1, 5).VideoFileExists(experiment));
    EXPECT_FALSE(MakeTest(1, 1, 5).IsSourceAvailable(experiment));
    EXPECT_EQ(2500, MakeTest(1, 1, 5).GetVideoDuration(experiment));
    // Video 9 is unknown to the experiment, which gives a duration of 0 and an empty path.
    EXPECT_EQ(0, MakeTest(1, 1, 9).GetVideoDuration(experiment));
    EXPECT_EQ("", MakeTest(1, 1, 9).GetVideoFilePath(experiment, false, false));

    // Without video: the recording of the current test, once it has a date; else the camera.
    CVideoFile recording;
    recording.m_File = present;
    experiment.m_pRecording = &recording;
    // Makes test 1 the one being recorded. Its path stays empty until the recording has a date,
    // and test 2 doesn't get the path even then.
    experiment.m_CurrentTest = 1;
    EXPECT_EQ("", MakeTest(1, 1).GetVideoFilePath(experiment, false, false));
    recording.m_DateAcq = 1700000000;
    EXPECT_EQ(present, MakeTest(1, 1).GetVideoFilePath(experiment, false, false));
    EXPECT_EQ("", MakeTest(2, 1).GetVideoFilePath(experiment, false, false));

    EXPECT_FALSE(MakeTest(2, 1).IsSourceAvailable(experiment));
    experiment.m_Cameras = {1, 6};
    EXPECT_TRUE(MakeTest(2, 1).IsSourceAvailable(experiment));
    // Number 6 is in m_Cameras too, but the experiment holds no protocol 6, so this test still has
    // no source.
    EXPECT_FALSE(MakeTest(2, 6).IsSourceAvailable(experiment));
}

class InfosTestSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SQLite::Database db;
        // The null path stands for the open experiment, whose path comes from the installed host.
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        ASSERT_EQ(SQLITE_OK, db.Execute("insert into Tests (Id, Source, AdjustArena, IdProtocol) "
                                        "values (7, 4, '1|2|3', 1)"));
        // The row, the summary and the video's list must describe the same state: test 7 uses the
        // main arena of protocol 1 on video 4. Video 5 starts without users.
        m_experiment.AddVideo(4, 1).SetSourceArenaTest({1, -1, 7});
        m_experiment.AddVideo(5, 1);
        m_test = MakeTest(7, 1, 4);
    }

    // Reads through a new read-only connection, so it returns what was committed and not what the
    // summary in memory says.
    std::pair<int, wxString> StoredSource()
    {
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        SQLite::TablePtr t = db.Query("select Source, AdjustArena from Tests where Id=7");
        EXPECT_TRUE(t.MoveFirst());
        return {t->GetInt("Source"), t->GetString("AdjustArena")};
    }

    // The order matters: the host takes its paths from the file, and as a member it is installed
    // before SetUp opens the database.
    testlib::TempExperiment m_file;
    FakeExperimentHost m_host{m_file.Path(), m_file.Path()};
    testlib::UiRecorder m_ui;
    FakeExperiment m_experiment;
    CInfosTest m_test;
};

TEST_F(InfosTestSourceTest, StoredChangeMovesTheTestToTheNewVideo)
{
    ASSERT_TRUE(m_test.SetSource(m_experiment, 5, true));
    EXPECT_EQ(5, m_test.m_Source);
    // The arena adjustment belonged to the old video and is cleared in the same row as the source
    // is changed.
    EXPECT_EQ((std::pair<int, wxString>{5, ""}), StoredSource());
    EXPECT_TRUE(m_experiment.m_Videos[4].m_Uses.empty());
    ASSERT_EQ(1u, m_experiment.m_Videos[5].m_Uses.size());
    EXPECT_EQ((tSourceArenaTest{1, -1, 7}), m_experiment.m_Videos[5].m_Uses[0]);
    // One change of video counts as one: a single out-of-date mark, a single changed id, the new
    // video's, and a single modification of the file.
    EXPECT_EQ(1, m_experiment.m_nOutOfDate);
    EXPECT_EQ(std::vector<int>{5}, m_experiment.m_Changed);
    EXPECT_EQ(1, m_host.m_nModified);
}

TEST_F(InfosTestSourceTest, SameVideoOrNoSaveWritesNothing)
{
    EXPECT_TRUE(m_test.SetSource(m_experiment, 4, true));
    // Without saving, the new video is set in memory alone. The row keeps video 4 and its arena
    // adjustment, and the file is not marked as modified.
    EXPECT_TRUE(m_test.SetSource(m_experiment, 5, false));
    EXPECT_EQ(5, m_test.m_Source);
    EXPECT_EQ((std::pair<int, wxString>{4, "1|2|3"}), StoredSource());
    EXPECT_EQ(0, m_host.m_nModified);
    EXPECT_TRUE(m_experiment.m_Changed.empty());
}

TEST_F(InfosTestSourceTest, FailuresKeepTheOldVideo)
{
    {
        // No experiment open: the file cannot be opened.
        CExperimentFileHost* previous = SetExperimentFileHost(nullptr);
        EXPECT_FALSE(m_test.SetSource(m_experiment, 5, true));
        SetExperimentFileHost(previous);
        EXPECT_EQ(4, m_test.m_Source);
    }
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        // The trigger aborts every update of Tests, so opening the file works and the write itself
        // fails. It is created through a connection of its own, closed before SetSource runs.
        ASSERT_EQ(SQLITE_OK, db.Execute("create trigger refuse before update on Tests "
                                        "begin select raise(abort, 'refused'); end"));
    }
    EXPECT_FALSE(m_test.SetSource(m_experiment, 5, true));
    // The summary and the links of both videos may change only once the write has succeeded, or
    // memory and file would name different videos.
    EXPECT_EQ(4, m_test.m_Source);
    EXPECT_EQ(1u, m_experiment.m_Videos[4].m_Uses.size());
    EXPECT_TRUE(m_experiment.m_Videos[5].m_Uses.empty());
    // The recorder was not cleared between the two failures, so one box in all means that only the
    // refused write showed a message.
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith("An error occurred while writing the experiment file."));
    EXPECT_EQ((std::pair<int, wxString>{4, "1|2|3"}), StoredSource());
}

} // namespace
