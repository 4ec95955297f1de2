/*
 * Checks how tests, animals, user fields, filters and reference images are written to the
 * experiment's SQLite file and read back. The fixture opens a temporary database holding one
 * video, and each case works on that database with a fake experiment that has one protocol, one
 * behaviour and one text field. A record goes out through the Save functions, then comes back
 * through the Load functions or is read cell by cell with plain SQL, so that both the round trip
 * and the stored format are pinned. SaveTest has to come before the other savers of a test,
 * because it gives the record the id they write under. Failures are judged by the return value,
 * the recorded message boxes and the rows left behind.
 */
#include "experiment/RecordRows.h"
#include "experiment/TestRows.h"

#include "FakeExperimentHost.h"
#include "animals/Animal.h"
#include "core/AppCore.h"
#include "detect/TrackBlob.h"
#include "experiment/ExperimentRows.h"
#include "experiment/TestRecord.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "protocol/Filter.h"
#include "testlib/FakeExperiment.h"
#include "testlib/TempExperiment.h"
#include "testlib/TestEnvironment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <sqlite3.h>

#include <map>
#include <memory>

namespace
{

// These ids reappear as text in the cell checks, the protocol as "3" and the video as "5". They
// differ, so an exchange of the two columns would be noticed.
constexpr int kProtocol = 3;
constexpr int kVideo = 5;
constexpr int kTextField = 1;

// The single behaviour matters to the cases below: they write to m_RecBehaviors.m_Lists[0], and a
// loaded template is expected to hold exactly one list.
class FakeExperiment : public testlib::FakeExperiment
{
public:
    FakeExperiment()
    {
        CProtocol& protocol = AddProtocol(kProtocol);
        // The row in TestsPoints is expected to carry HeadDetection=1 because of this flag, even
        // for a test whose track is empty.
        protocol.m_HeadDetection = true;
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = 1;
        behavior->m_Key = 'A';
        behavior->m_Type = 0;
        protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
        auto field = std::make_unique<CField>();
        field->m_Id = kTextField;
        field->m_Type = kFieldText;
        field->m_Category = kFieldOfTests;
        m_Fields.push_back(std::move(field));
        m_TitleTemplate = wxString();
    }
};

// Gives each case its own database file, host and experiment, so ids and cached rows from one case
// cannot reach another. The helpers build a typical record; what they set is what the later checks
// compare with, so a changed number here has to be changed there too.
class TestRowsTest : public testing::Test
{
protected:
    TestRowsTest() : m_host(m_file.Path(), m_file.Path())
    {
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which GoogleTest
        // does not allow in a constructor. If opening fails, the case still runs and fails on its
        // own checks.
        EXPECT_TRUE(OpenExperimentDb(m_db, &m_file.Path(), false, false, false));
        // Frame times of 100 frames over 4 s for the test's video.
        m_db.Execute("insert into Videos (Id, Name) values (?, 'v')", {kVideo});
        // 100 frames over 4000 ms make 40 ms a frame, the same step the tracks below use for
        // MilliSec.
        const std::vector<std::uint8_t> times = EncodeFrameTimesBlob(100, 4000);
        m_db.WriteBlob("update Videos set ListePoints=? where Id=?", times, {kVideo});
    }

    // A test of the protocol on the video, not stored yet.
    void Fill(CTestRecord& test, const wxString& title)
    {
        // The protocol goes in first: the cases that follow Fill with m_Lists[0] rely on the
        // record having the list of the protocol's one behaviour.
        test.SetProtocol(m_experiment, kProtocol);
        test.m_Title = title;
        // Apostrophes would end an SQL literal if the text were pasted into the statement, and the
        // accents and quotation marks take several bytes in UTF-8. The texts must come back
        // unchanged.
        test.m_Comment = "l'essai « été » n°2";
        test.SetFieldText(kTextField, "it's Zürich");
        test.m_Source = kVideo;
        test.m_IdAnimal = 4;
        test.m_IdArena = 1;
        test.m_ForecastDateAcq = 1700000000;
    }

    // An arena found moved and turned in the video.
    static void MoveArena(CTestRecord& test)
    {
        // The rectangle goes from 201 by 401 to 211 by 411 and moves by 10 in both directions, so
        // position and size both change. These eight numbers and the angle 7 are found again in
        // the AdjustArena cell.
        CRect reference{100, 40, 301, 441};
        test.m_StoredAdjust.ComputeAdjustScaleFromRects(reference, CRect{110, 50, 321, 461});
        test.m_StoredAdjust.SetAngle(7);
    }

    // Ten points with a formula a check can follow: point i lies at (100 + i, 200 - i) with the
    // head 5 px right of it and 5 px above. Point 3 therefore has ImgX 103 and HeadY 192.
    static void AddTrack(CTestRecord& test)
    {
        for (int i = 0; i < 10; ++i)
        {
            tMyPoint p;
            p.NumFrame = i;
            p.MilliSec = i * 40;
            p.ImgX = 100 + i;
            p.ImgY = 200 - i;
            p.HeadX = 105 + i;
            p.HeadY = 195 - i;
            test.m_Track.AddPoint(p, true);
        }
    }

    // Returns the first cell of the first row, or -1 when the query yields no row, so a query that
    // gives nothing is not taken for a count of 0. The id is always bound, so the statement needs
    // one placeholder.
    int Count(const char* sql, int id)
    {
        SQLite::TablePtr t = m_db.Query(sql, {id});
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }

    // Writes a test the way the end of an analysis does.
    bool StorePoints(CTestRecord& test)
    {
        // Nothing is checked after SaveTestPoints itself: a refused statement shows as a false
        // result of CommitExperimentWrite, and the writes before it are then undone. The record
        // must already have its id from SaveTest.
        SQLite::Transaction write(m_db);
        if (!write)
            return false;
        SaveTestPoints(m_db, m_experiment, test);
        return CommitExperimentWrite(write);
    }

    // The order of these members counts. The host is built from the path of m_file, and since
    // members are destroyed in reverse, the database goes before the temporary file it has open.
    testlib::TempExperiment m_file;
    FakeExperimentHost m_host;
    // Records message boxes instead of showing them, so a case can demand that a failure is told
    // once and that a success stays silent.
    testlib::UiRecorder m_ui;
    SQLite::Database m_db;
    FakeExperiment m_experiment;
};

// Sends one record through SaveTest, SaveParamsDetection, SaveTestBehaviors and SaveAdjustArena in
// turn, then loads it into a fresh record that knows only the id. What matches afterwards must
// have come from the file.
TEST_F(TestRowsTest, WholeTestRoundTrips)
{
    CTestRecord test;
    Fill(test, "Souris d'Élodie");
    MoveArena(test);
    test.m_ParamsDetection.m_nMode = DetectionMode::Difference;
    // No stored image yet, only one in memory: SaveParamsDetection has to store it and put the new
    // row's id in the parameters.
    test.m_ParamsDetection.m_nIdImgRef = -1;
    test.m_ParamsDetection.m_imgRef = cv::Mat(48, 64, CV_8UC1, cv::Scalar(30));
    // The bright square gives the image some content, so the later comparison would notice a
    // picture that was lost or came back flat.
    cv::rectangle(test.m_ParamsDetection.m_imgRef, cv::Rect(10, 10, 20, 20), cv::Scalar(220), cv::FILLED);
    AddTrack(test);
    test.m_InfosAnalyse.m_nStamp = 4242;
    test.m_DateAnalyse = 1700000100;
    test.m_Distance = 12.5;
    test.m_Duration = 9;
    test.m_RecBehaviors.m_Lists[0]->InsertOccurrence({400, 900});

    CTestSummaryMap summaries;
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, &summaries));
    ASSERT_GT(test.m_Id, 0);
    // An insert also enters the test in the caller's summary map, under the id it has just
    // received.
    ASSERT_EQ(summaries.count(test.m_Id), 1u);
    EXPECT_EQ(summaries[test.m_Id]->m_Title, test.m_Title);
    // Works on a copy, which receives the id of the stored image and the stamp of the test's
    // analysis, 4242. The copy is put back into the record below so that both agree again.
    CParamsDetection params = test.m_ParamsDetection;
    ASSERT_TRUE(SaveParamsDetection(m_db, m_experiment, params, test, true, "réf d'arène", true));
    EXPECT_EQ(params.m_nStamp, 4242);
    EXPECT_GT(params.m_nIdImgRef, 0);
    test.m_ParamsDetection = params;
    ASSERT_TRUE(SaveTestBehaviors(m_db, m_experiment, test));
    ASSERT_TRUE(SaveAdjustArena(m_db, m_experiment, &test));
    EXPECT_TRUE(TestHasBehaviors(m_db, test.m_Id));

    CTestRecord loaded;
    loaded.m_Id = test.m_Id;
    ASSERT_TRUE(LoadTest(m_db, m_experiment, loaded, true));
    EXPECT_EQ(loaded.m_Title, "Souris d'Élodie");
    EXPECT_EQ(loaded.m_Comment, test.m_Comment);
    ASSERT_NE(loaded.FindFieldContent(m_experiment, kTextField), nullptr);
    EXPECT_EQ(loaded.FindFieldContent(m_experiment, kTextField)->m_Text, "it's Zürich");
    EXPECT_EQ(loaded.m_IdAnimal, 4);
    EXPECT_EQ(loaded.m_IdArena, 1);
    EXPECT_EQ(loaded.m_ForecastDateAcq, 1700000000);
    EXPECT_EQ(loaded.m_DateAnalyse, 1700000100);
    EXPECT_DOUBLE_EQ(loaded.m_Distance, 12.5);
    EXPECT_EQ(loaded.m_Duration, 9);
    EXPECT_EQ(loaded.m_InfosAnalyse.m_nStamp, 4242);
    EXPECT_EQ(loaded.m_StoredAdjust.ToText(), test.m_StoredAdjust.ToText());
    // Compares the formatted texts, so every parameter that is part of the stored cell is covered
    // by one check.
    EXPECT_EQ(FormatParamsDetection(loaded.m_ParamsDetection), FormatParamsDetection(params));
    ASSERT_EQ(loaded.m_Track.GetPointCount(), 10);
    EXPECT_EQ(loaded.m_Track.GetPointAt(3)->ImgX, 103);
    EXPECT_EQ(loaded.m_Track.GetPointAt(3)->HeadY, 192);
    EXPECT_TRUE(EqualRecBehaviors(loaded.m_RecBehaviors, test.m_RecBehaviors));

    const cv::Mat& image = loaded.m_ParamsDetection.m_imgRef;
    ASSERT_EQ(image.type(), CV_8UC1);
    // cv::Size takes the width first while the cv::Mat constructor takes the rows first, hence 64
    // by 48 for a matrix made with (48, 64).
    ASSERT_EQ(image.size(), cv::Size(64, 48));
    // NORM_INF is the largest difference of a single pixel. A tolerance of 40 allows for inexact
    // storage, yet is far below the 190 between the background of 30 and the square of 220.
    EXPECT_LT(cv::norm(image, test.m_ParamsDetection.m_imgRef, cv::NORM_INF), 40);

    // The parameters are also found through the animal, number 4 in Fill, and bring the reference
    // image along with its id.
    CParamsDetection again;
    again.m_nIdImgRef = -1;
    ASSERT_TRUE(LoadParamsDetection(m_db, again, 4, -1));
    EXPECT_EQ(again.m_nIdImgRef, params.m_nIdImgRef);
    EXPECT_EQ(again.m_imgRef.size(), cv::Size(64, 48));
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// A loaded track is measured with the experiment's smoothing, as the results page measures it: the
// current test's figures and its reports agree.
TEST_F(TestRowsTest, LoadedTrackIsMeasuredWithTheExperimentsSmoothing)
{
    // A ruler of 100 px for 100 mm.
    CLstZones& zones = m_experiment.m_Zones[kProtocol];
    // The rectangle has no height and runs from x = 0 to 100, which makes a horizontal line of 100
    // px. The plain pointer serves only to set it up; AddZone receives it in a unique_ptr, and the
    // ruler must not be deleted here.
    auto* ruler = new CDrawRect(CRect{0, 470, 100, 470});
    ruler->SetId(1);
    ruler->SetRuler(true);
    zones.AddZone(std::unique_ptr<CDrawObj>(ruler));
    zones.SetRuler(100, 1);
    CTestRecord test;
    Fill(test, "jitter");
    test.m_Track.SetScale(1.0);
    // A 1 px jitter, then 19 px.
    for (int i = 0; i < 12; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 40;
        // x alternates between 100 and 101, so the twelve points make eleven steps of 1 px and end
        // at 101.
        p.ImgX = 100 + i % 2;
        p.ImgY = 200;
        test.m_Track.AddPoint(p, true);
    }
    tMyPoint last;
    last.NumFrame = 12;
    last.MilliSec = 480;
    last.ImgX = 120;
    last.ImgY = 200;
    test.m_Track.AddPoint(last, true);
    test.m_Track.RecalcPath(0);
    // Unsmoothed, the eleven steps of 1 px and the last one from 101 to 120 add up to 11 + 19 =
    // 30.
    ASSERT_DOUBLE_EQ(test.m_Track.GetTotalDistance(), 30.0);
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    ASSERT_TRUE(StorePoints(test));

    // Changed only after the test is stored. The loaded track can thus get this smoothing from the
    // experiment alone, not from what was in force when it was saved.
    m_experiment.m_Smoothing = {0, 3, 0};
    CTestRecord loaded;
    loaded.m_Id = test.m_Id;
    ASSERT_TRUE(LoadTest(m_db, m_experiment, loaded, true));
    ASSERT_EQ(loaded.m_Track.GetPointCount(), 13);
    EXPECT_TRUE(loaded.m_Track.GetSmoothing() == m_experiment.m_Smoothing);
    // The jitter no longer adds to the path: what counts is the way from 100 to 120, so 20 and not
    // 30.
    EXPECT_DOUBLE_EQ(loaded.m_Track.GetTotalDistance(), 20.0);
}

// Follows one image row through insert, update, deletion and a save under an id whose row is gone.
// The id is passed by reference, and SaveImgRef changes it when it has to insert.
TEST_F(TestRowsTest, ColourReferenceImageKeepsItsChannels)
{
    // The three channels are far apart, so an exchange of blue and red would give a difference of
    // 230, well beyond the tolerance of 16 used below.
    cv::Mat colour(30, 40, CV_8UC3, cv::Scalar(10, 120, 240));
    int id = -1;
    ASSERT_TRUE(SaveImgRef(m_db, id, colour, "couleur", true));
    // With the id of an existing row the image is replaced in place and the id stays.
    int again = id;
    ASSERT_TRUE(SaveImgRef(m_db, again, colour, "couleur 2", true));
    EXPECT_EQ(again, id);
    cv::Mat loaded;
    ASSERT_TRUE(LoadImgRef(m_db, loaded, id, true));
    EXPECT_EQ(loaded.type(), CV_8UC3);
    EXPECT_LT(cv::norm(loaded, colour, cv::NORM_INF), 16);
    m_db.Execute("delete from ImgRef where Id=?", {id});
    // loaded still holds the image read before. A failed load must empty it, or the caller would
    // go on with an old picture.
    EXPECT_FALSE(LoadImgRef(m_db, loaded, id, true));
    EXPECT_TRUE(loaded.empty());
    // The stale id has no row left, so the image goes in as a new row under another id, and a
    // caller has to keep the id it gets back.
    int gone = id;
    ASSERT_TRUE(SaveImgRef(m_db, gone, colour, "nouvelle", true));
    EXPECT_NE(gone, id);
}

// Stores a track, then stores the same test again without points, as after an analysis that found
// nothing. The row in TestsPoints stays with a NULL track instead of going away.
TEST_F(TestRowsTest, EmptyTrackStoresNullWritesSummaryAndDropsCachedResults)
{
    CTestRecord test;
    Fill(test, "t");
    AddTrack(test);
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    ASSERT_TRUE(StorePoints(test));
    // Inserted after the first StorePoints, because storing points deletes the cached report rows
    // of the test. Placed earlier, the row would be gone before the part that is checked.
    m_db.Execute("insert into ReportsData (IdTest, IdReport) values (?, 1)", {test.m_Id});

    test.m_Track.RemoveAll();
    test.m_DateAnalyse = 1700000500;
    test.m_Inactive = 3;
    ASSERT_TRUE(StorePoints(test));
    EXPECT_EQ(
        Count("select count(*) from TestsPoints where Id=? and PointsAnalyse is NULL and HeadDetection=1",
              test.m_Id),
        1);
    // SaveTestPoints also brings the row in Tests up to date, here the analysis date and the
    // Inactive figure, within the same transaction as the points.
    EXPECT_EQ(
        Count("select count(*) from Tests where Id=? and DateAnalyse=1700000500 and Inactive=3", test.m_Id),
        1);
    EXPECT_EQ(Count("select count(*) from ReportsData where IdTest=?", test.m_Id), 0);
    // Dropping cached results is also reported to the experiment, which the fake counts.
    EXPECT_GT(m_experiment.m_nOutOfDate, 0);
}

// Makes the update of Tests fail in the middle of a write and checks that the points and the
// deleted cache rows are undone with it.
TEST_F(TestRowsTest, FailingStatementRollsTheWholeWriteBack)
{
    CTestRecord test;
    Fill(test, "t");
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    m_db.Execute("insert into ReportsData (IdTest, IdReport) values (?, 1)", {test.m_Id});
    // The trigger fires on updates only, so it has to come after SaveTest has inserted the row. It
    // is created outside the later transaction and therefore survives that rollback.
    m_db.ExecuteScript(
        "create trigger refuse before update on Tests begin select raise(abort, 'refused'); end;");
    AddTrack(test);

    EXPECT_FALSE(StorePoints(test));
    EXPECT_EQ(Count("select count(*) from TestsPoints where Id=?", test.m_Id), 0);
    // Storing points would have deleted this cached row; that it is still there shows that the
    // deletion was rolled back too.
    EXPECT_EQ(Count("select count(*) from ReportsData where IdTest=?", test.m_Id), 1);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);

    // A failed update leaves the experiment's summary alone.
    m_db.ClearLastError();
    CTestSummaryMap summaries;
    test.m_Title = "changed";
    // The record already has an id, so this save is an update and meets the trigger again.
    EXPECT_FALSE(SaveTest(m_db, m_experiment, test, true, &summaries));
    EXPECT_TRUE(summaries.empty());
    EXPECT_EQ(Count("select count(*) from ReportsData where IdTest=?", test.m_Id), 1);
}

// An analysis record without a version can take over reader details from a new run on its video,
// but only if that run surely read the frames the same way. The cases show which conditions must
// hold together.
TEST_F(TestRowsTest, OldAnalysisRecordTakesTheReaderOfItsVideo)
{
    CTestRecord test;
    Fill(test, "t");
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    // Each number differs from the value an untouched record has, so the checks below can tell a
    // field that was taken over from one that was left.
    tVideoRunSummary run;
    run.m_nReaderApi = kReaderFfmpeg;
    run.m_nTimeBase = kTimeBaseFixedRate;
    run.m_nFirstFrame = 2;
    run.m_nFirstFrameMs = 80;
    run.m_nLastFrame = 99;
    run.m_nExtraFrames = 1;

    struct Case
    {
        const char* name;
        bool analysed;
        int recordReader;
        int recordVersion;
        int runTimeBase;
        bool upgraded;
    };
    // The first row meets every condition. Each of the others differs from it in a single column,
    // so a refusal can be traced to that one condition.
    const Case cases[] = {
        {"analysed, FFmpeg, no version", true, kReaderFfmpeg, 0, kTimeBaseFixedRate, true},
        {"not analysed", false, kReaderFfmpeg, 0, kTimeBaseFixedRate, false},
        {"version noted already", true, kReaderFfmpeg, 65536, kTimeBaseFixedRate, false},
        {"another reader's record", true, kReaderMsmf, 0, kTimeBaseFixedRate, false},
        {"own time stamps", true, kReaderFfmpeg, 0, kTimeBaseOwn, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tInfosAnalyse infos;
        infos.m_nReaderApi = c.recordReader;
        infos.m_nVersion = c.recordVersion;
        ASSERT_EQ(0, m_db.Execute("update Tests set InfosAnalyse=? where Id=?",
                                  {FormatInfosAnalyse(infos), test.m_Id}));
        // The summary starts as a copy of the record. An upgrade has to change the record, the
        // summary and the stored cell alike, or the views of one test would disagree.
        tInfosAnalyse summary = infos;
        run.m_nTimeBase = c.runTimeBase;
        EXPECT_EQ(c.upgraded, UpgradeAnalysisReader(m_db, test.m_Id, c.analysed, infos, &summary, run));

        SQLite::TablePtr row = m_db.Query("select InfosAnalyse from Tests where Id=?", {test.m_Id});
        ASSERT_TRUE(row.MoveFirst());
        tInfosAnalyse stored;
        ParseInfosAnalyse(stored, row->GetString("InfosAnalyse"));
        // The same checks run on the record in memory, the summary and what the database holds.
        // Without an upgrade the frame numbers stay at -1 and the time at 0, the values of a fresh
        // tInfosAnalyse.
        for (const tInfosAnalyse* r : {&infos, &summary, &stored})
        {
            EXPECT_EQ(r->m_nFirstFrame, c.upgraded ? 2 : -1);
            EXPECT_EQ(r->m_nFirstFrameMs, c.upgraded ? 80u : 0u);
            EXPECT_EQ(r->m_nLastFrame, c.upgraded ? 99 : -1);
            EXPECT_EQ(r->m_nExtraFrames, c.upgraded ? 1 : -1);
            EXPECT_EQ(r->m_nTimeBase, c.upgraded ? kTimeBaseFixedRate : -1);
            // An upgrade also notes a version, so 0 becomes something else. That keeps a second
            // run from upgrading the record again, as the case with 65536 shows.
            EXPECT_EQ(r->m_nVersion != c.recordVersion, c.upgraded);
        }
    }
}

// Four equal rows are changed through overlapping lists: 1 and 3 get a date, 2 and 3 are excluded,
// 4 gets a colour. Test 3 shows that the two list changes add up, and the others that a row
// outside a list is not touched.
TEST_F(TestRowsTest, ListedTestsAreScheduledExcludedAndColouredAlone)
{
    for (int id = 1; id <= 4; ++id)
    {
        m_db.Execute("insert into Tests (Id, Status, ForecastDateAcq, Color) values (?, 0, 5, 9)", {id});
        m_db.Execute("insert into ReportsData (IdReport, IdTest) values (1, ?)", {id});
    }
    {
        // The three calls return SQLite result codes and leave the transaction to the caller, so a
        // batch of changes can be committed as one.
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        EXPECT_EQ(SQLITE_OK, ScheduleTests(m_db, {1, 3}, 1700000000));
        EXPECT_EQ(SQLITE_OK, ExcludeTests(m_db, {2, 3}));
        EXPECT_EQ(SQLITE_OK, SaveTestColor(m_db, 4, 0xFFEEDDu));
        ASSERT_TRUE(write.Commit());
    }
    const struct
    {
        int id;
        long long date;
        int status, cached;
        // The cached column tells what each change does to stored reports: excluding a test drops
        // its rows, as for 2 and 3, while a new date or colour leaves them, as for 1 and 4.
        long long colour;
    } expected[] = {
        {1, 1700000000, 0, 1, 9},
        {2, 5, 1, 0, 9},
        {3, 1700000000, 1, 0, 9},
        {4, 5, 0, 1, 0xFFEEDD},
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.id);
        SQLite::TablePtr row =
            m_db.Query("select ForecastDateAcq, Status, Color from Tests where Id=?", {e.id});
        ASSERT_TRUE(row.MoveFirst());
        EXPECT_EQ(e.date, row->GetInt64("ForecastDateAcq"));
        EXPECT_EQ(e.status, row->GetInt("Status"));
        EXPECT_EQ(e.colour, row->GetInt64("Color"));
        EXPECT_EQ(e.cached, Count("select count(*) from ReportsData where IdTest=?", e.id));
    }
}

TEST_F(TestRowsTest, PeekedTestIdIsTheNextOneAndLeavesNoRow)
{
    m_db.Execute("insert into Tests (Id) values (7)");
    m_db.Execute("delete from Tests where Id=7");
    // The sequence remembers the deleted row: a new test does not take its id again.
    EXPECT_EQ(8, PeekNewTestId(m_db));
    // Asking twice gives the same number: a peek reserves nothing, so the id is certain only once
    // a test has been inserted.
    EXPECT_EQ(8, PeekNewTestId(m_db));
    EXPECT_EQ(0, Count("select count(*) from Tests where Id>?", 0));
    // A database that was never opened has no next id, which is told by -1.
    SQLite::Database closed;
    EXPECT_EQ(-1, PeekNewTestId(closed));
}

// An update of a row that does not exist runs without an SQL error but changes nothing. It must be
// reported as a failure, and the host must not be told of a modification.
TEST_F(TestRowsTest, MissingRowIsNoSavedAdjustment)
{
    CTestRecord test;
    test.m_Id = 77;
    EXPECT_FALSE(SaveAdjustArena(m_db, m_experiment, &test));
    EXPECT_FALSE(SaveAdjustArena(m_db, m_experiment, nullptr));
    EXPECT_EQ(m_host.m_nModified, 0);
}

// Spoils one blob column at a time in an otherwise valid test. Loading has to fail with one
// message, keep what the Tests row gave and leave no half-read points or behaviours.
TEST_F(TestRowsTest, DamagedBlobsGiveAnErrorAndAnEmptyRecord)
{
    const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f, 0x01};
    struct Case
    {
        const char* name;
        const char* column;
    } const cases[] = {{"track", "PointsAnalyse"}, {"behaviours", "Behaviors"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The recorder belongs to the fixture and collects over the whole loop, so it is emptied
        // to let each case count its own box.
        m_ui.Clear();
        CTestRecord test;
        Fill(test, c.name);
        AddTrack(test);
        test.m_RecBehaviors.m_Lists[0]->InsertOccurrence({10, 20});
        ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
        ASSERT_TRUE(StorePoints(test));
        ASSERT_TRUE(SaveTestBehaviors(m_db, m_experiment, test));
        // A column name cannot be bound as a parameter, so it is formatted into the statement from
        // the fixed table above; the blob and the id are bound.
        m_db.WriteBlob(wxString::Format("update TestsPoints set %s=? where Id=?", c.column), garbage,
                       {test.m_Id});

        CTestRecord loaded;
        loaded.m_Id = test.m_Id;
        EXPECT_FALSE(LoadTest(m_db, m_experiment, loaded, true));
        EXPECT_EQ(m_ui.Boxes().size(), 1u);
        EXPECT_EQ(loaded.m_Title, c.name);
        if (wxString(c.column) == "PointsAnalyse")
        {
            EXPECT_EQ(loaded.m_Track.GetPointCount(), 0);
        }
        else
        {
            EXPECT_FALSE(HasRecBehaviors(loaded.m_RecBehaviors));
        }
    }
}

TEST_F(TestRowsTest, ATestReadsWhileAnotherConnectionIsWriting)
{
    CTestRecord test;
    Fill(test, "read during a write");
    AddTrack(test);
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    ASSERT_TRUE(StorePoints(test));

    // A batch's writer between two of its commits: reading must neither wait for it nor fail.
    SQLite::Database writer;
    ASSERT_EQ(SQLITE_OK, writer.Open(m_file.Path()));
    // Takes the write lock at once instead of at the first write. That keeps other writers out but
    // still lets readers see the last committed state.
    ASSERT_EQ(SQLITE_OK, writer.Execute("begin immediate"));
    ASSERT_EQ(SQLITE_OK, writer.Execute("update Tests set Comment='being written' where Id=?", {test.m_Id}));
    CTestRecord loaded;
    loaded.m_Id = test.m_Id;
    EXPECT_TRUE(LoadTest(m_db, m_experiment, loaded, true));
    EXPECT_EQ("read during a write", loaded.m_Title);
    EXPECT_EQ(10, loaded.m_Track.GetPointCount());
    EXPECT_TRUE(m_ui.Boxes().empty());
    // Ends the open transaction, so the lock is released and the changed comment never reaches the
    // file.
    writer.Execute("rollback");
}

// Pins the cells of the Tests row as text, first after an insert, then after an update, and
// finally reads cells that another writer left. A changed column order or number format shows here
// before it makes existing files unreadable.
TEST_F(TestRowsTest, TestColumnsAreStoredAsTheyStandAndReadBack)
{
    CTestRecord test;
    Fill(test, "Rat 'B'");
    test.m_DateAnalyse = 1700000100;
    test.m_bExcluded = true;
    test.m_Color = 0x00A0B0C0;
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    const char* const cells =
        "select Title, Comment, IdAnimal, ForecastDateAcq, DateAnalyse, Source, Status, "
        "IdProtocol, Color, IdArena, Deleted from Tests where Id=?";
    auto stored = [&]
    {
        SQLite::TablePtr t = m_db.Query(cells, {test.m_Id});
        std::vector<wxString> row;
        // MoveFirst in the loop condition makes the result empty when no row is found, which then
        // differs from the expected cells instead of reading past the table.
        for (int col = 0; t.MoveFirst() && col < t->GetColCount(); ++col)
            row.push_back(t->GetCell(0, col));
        return row;
    };
    // The order is that of the select above. The colour is written as a decimal number: 0x00A0B0C0
    // is 160 * 65536 + 176 * 256 + 192 = 10531008.
    const std::vector<wxString> written{"Rat 'B'",    wxString::FromUTF8("l'essai « été » n°2"),
                                        "4",          "1700000000",
                                        "1700000100", "5",
                                        "1",          "3",
                                        "10531008",   "1",
                                        "0"};
    EXPECT_EQ(stored(), written);

    // An update writes the same cells in place.
    test.m_bExcluded = false;
    test.m_Title = "Rat C";
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    std::vector<wxString> updated = written;
    updated[0] = "Rat C";
    // Index 6 is Status, which goes from 1 to 0 as the exclusion is taken off. The other cells
    // must be the same as after the insert.
    updated[6] = "0";
    EXPECT_EQ(stored(), updated);

    // Stored cells the way an older writer left them: a status other than 1 is no exclusion.
    ASSERT_EQ(SQLITE_OK, m_db.Execute("update Tests set Status=3, Title='Old', DateAnalyse=NULL where Id=?",
                                      {test.m_Id}));
    CTestRecord loaded;
    loaded.m_Id = test.m_Id;
    ASSERT_TRUE(LoadTest(m_db, m_experiment, loaded, false));
    // The table holds a single test, so the last one is the same row, and both readers must make
    // the same of its NULL date and odd status.
    CTestRecord last;
    ASSERT_TRUE(LoadLastTest(m_db, m_experiment, last));
    for (const CTestRecord* read : {&loaded, &last})
    {
        EXPECT_EQ(read->m_Title, "Old");
        EXPECT_EQ(read->m_Comment, test.m_Comment);
        EXPECT_EQ(read->m_IdAnimal, 4);
        EXPECT_EQ(read->m_ForecastDateAcq, 1700000000);
        EXPECT_EQ(read->m_DateAnalyse, 0);
        EXPECT_EQ(read->m_Source, kVideo);
        EXPECT_FALSE(read->m_bExcluded);
    }
    // Checked on the loaded test only, since LoadLastTest does not take the colour.
    EXPECT_EQ(loaded.m_Color, test.m_Color);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// The cells the record's own codecs write (user fields, detection parameters, arena adjustment),
// as plain SQL reads them, and what each reader takes back of them.
TEST_F(TestRowsTest, RecordCellsAreStoredAsTheyStandAndEachReaderTakesItsOwn)
{
    CTestRecord test;
    Fill(test, "cells");
    MoveArena(test);
    test.m_ParamsDetection.m_nMode = DetectionMode::Difference;
    test.m_ParamsDetection.m_nIdImgRef = 7;
    // SaveTest writes this stamp as it stands, although the analysis has 99. It is
    // SaveParamsDetection that replaces it with the stamp of the analysis.
    test.m_ParamsDetection.m_nStamp = 123;
    test.m_Color = 0x00102030;
    test.m_Distance = 4.5;
    test.m_InfosAnalyse.m_nStamp = 99;
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    ASSERT_TRUE(StorePoints(test));

    SQLite::TablePtr t = m_db.Query(
        "select Fields, ParamsDetection, AdjustArena, IdProtocol, IdArena, Distance from Tests where Id=?",
        {test.m_Id});
    ASSERT_TRUE(t.MoveFirst());
    // The text starts with the field's id, kTextField, and ends each field with a bar. These
    // literal strings hold the stored format still: files already written depend on it.
    EXPECT_EQ(t->GetCell(0, 0), wxString::FromUTF8("1;0;it's Zürich|"));
    EXPECT_EQ(t->GetCell(0, 1), "5|4|0|255|90|127|50|0|179|0|255|0|255|20|7||123|1|0|1|10|30|1");
    // Holds the reference rectangle, the rectangle found in the video and the angle of 7, in the
    // order MoveArena gives them.
    EXPECT_EQ(t->GetCell(0, 2), "2|100|40|301|441|110|50|321|461|7|");
    EXPECT_EQ(t->GetCell(0, 3), "3");
    EXPECT_EQ(t->GetCell(0, 4), "1");
    // Only the first characters are compared, because the number of decimals in the text of a
    // floating-point cell is not the point here.
    EXPECT_EQ(t->GetCell(0, 5).ToStdString().substr(0, 3), "4.5");

    // The template of a new test takes fields, protocol, parameters and analysis information, and
    // leaves colour, arena and measures as they were.
    CTestRecord last;
    // Set to a value that is neither stored nor a default, so a reader that touched the colour
    // would be caught.
    last.m_Color = 5;
    ASSERT_TRUE(LoadLastTest(m_db, m_experiment, last));
    ASSERT_NE(last.FindFieldContent(m_experiment, kTextField), nullptr);
    EXPECT_EQ(last.FindFieldContent(m_experiment, kTextField)->m_Text, "it's Zürich");
    EXPECT_EQ(last.m_IdProtocol, kProtocol);
    EXPECT_EQ(last.m_RecBehaviors.m_Lists.size(), 1u);
    EXPECT_EQ(last.m_ParamsDetection.m_nIdImgRef, 7);
    EXPECT_EQ(last.m_InfosAnalyse.m_nStamp, 99);
    EXPECT_EQ(last.m_Color, 5u);
    EXPECT_EQ(last.m_IdArena, -1);
    EXPECT_EQ(last.m_Distance, 0);
    EXPECT_EQ(m_db.GetLastError(), SQLITE_OK);

    // A video's test summary takes protocol, colour and measures, not the arena.
    CInfosTest summary;
    ASSERT_TRUE(LoadTestsBySource(m_db, kVideo, summary, true));
    EXPECT_EQ(summary.m_IdProtocol, kProtocol);
    EXPECT_EQ(summary.m_Color, 0x00102030u);
    EXPECT_DOUBLE_EQ(summary.m_Distance, 4.5);
    EXPECT_EQ(summary.m_InfosAnalyse.m_nStamp, 99);
    EXPECT_EQ(summary.m_IdArena, -1);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

// An older file's table without a column the template reads: the column reads as an empty text
// and its absence is the database's error, named, instead of a silent default.
TEST_F(TestRowsTest, AMissingColumnOfTheTemplateIsTold)
{
    CTestRecord test;
    Fill(test, "older");
    test.m_ParamsDetection.m_nIdImgRef = 7;
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    ASSERT_EQ(SQLITE_OK, m_db.Execute("alter table Tests drop column ParamsDetection"));

    CTestRecord last;
    // The load still succeeds with one column gone. A caller that needs to know has to look at
    // GetLastError, which keeps the error afterwards.
    ASSERT_TRUE(LoadLastTest(m_db, m_experiment, last));
    EXPECT_EQ(last.m_Title, "older");
    EXPECT_EQ(last.m_IdProtocol, kProtocol);
    // The 7 stored before went with the column, so the parameters keep the -1 of a record without
    // a reference image.
    EXPECT_EQ(last.m_ParamsDetection.m_nIdImgRef, -1);
    EXPECT_EQ(m_db.GetLastError(), SQLITE_ERROR);
    EXPECT_TRUE(m_db.GetErrorMessage().Contains("ParamsDetection")) << m_db.GetErrorMessage();
}

TEST_F(TestRowsTest, MissingTestAndBehaviourlessTest)
{
    CTestRecord loaded;
    loaded.m_Id = 999;
    // A test that does not exist gives false without a message box, unlike a damaged one, which is
    // told to the user.
    EXPECT_FALSE(LoadTest(m_db, m_experiment, loaded, true));
    EXPECT_TRUE(m_ui.Boxes().empty());

    CTestRecord test;
    Fill(test, "none");
    ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
    // Saving no behaviours is a success, and the test must still count as having none afterwards.
    ASSERT_TRUE(SaveTestBehaviors(m_db, m_experiment, test));
    EXPECT_FALSE(TestHasBehaviors(m_db, test.m_Id));
}

// Status holds the exclusion alone: a number no version writes, from a damaged file, is a kept
// test, and saving writes it back as 0.
TEST_F(TestRowsTest, StoredStatusIsTheExclusionOnly)
{
    const struct
    {
        int stored;
        bool excluded;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {-1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        CTestRecord test;
        Fill(test, "status");
        ASSERT_TRUE(SaveTest(m_db, m_experiment, test, false, nullptr));
        m_db.Execute("update Tests set Status=? where Id=?", {c.stored, test.m_Id});
        CTestRecord loaded;
        loaded.m_Id = test.m_Id;
        ASSERT_TRUE(LoadTest(m_db, m_experiment, loaded, false));
        EXPECT_EQ(c.excluded, loaded.IsExcluded());
        // The loaded record carries the id of the row, so this is an update of the same test. A
        // stored 3, for example, reads as kept and is written back as 0.
        ASSERT_TRUE(SaveTest(m_db, m_experiment, loaded, false, nullptr));
        EXPECT_EQ(c.excluded ? 1 : 0, Count("select Status from Tests where Id=?", test.m_Id));
    }
}

// The rows are laid out so that each wrong rule gives a different answer: the highest id alone
// would give 44, the first row of the latest date 22. Only the latest date with the highest id on
// a tie gives 33.
TEST_F(TestRowsTest, ParamsOfAnAnimalComeFromItsLatestTestHighestIdOnTies)
{
    struct Row
    {
        std::int64_t date;
        int threshold;
    } const rows[] = {{100, 11}, {300, 22}, {300, 33}, {200, 44}};
    for (const Row& r : rows)
    {
        CParamsDetection p;
        p.m_nThreshold = r.threshold;
        m_db.Execute("insert into Tests (IdAnimal, DateAnalyse, ParamsDetection) values (8, ?, ?)",
                     {r.date, FormatParamsDetection(p)});
    }
    CParamsDetection params;
    ASSERT_TRUE(LoadParamsDetection(m_db, params, 8, -1));
    EXPECT_EQ(params.m_nThreshold, 33);
    EXPECT_EQ(CountAnimalTests(m_db, 8), 4);
    EXPECT_EQ(CountAnimalTests(m_db, 9), 0);
}

// A test can hold an image id without using the image. Whether it counts depends on its detection
// mode and, in automatic mode, on whether the reference is made automatically.
TEST_F(TestRowsTest, ImageListNamesTheTestsThatUseEachImage)
{
    cv::Mat gray(8, 8, CV_8UC1, cv::Scalar(1));
    int id = -1;
    ASSERT_TRUE(SaveImgRef(m_db, id, gray, "image", true));
    struct Row
    {
        DetectionMode mode;
        bool autoReference;
        bool listed;
    } const rows[] = {{DetectionMode::Difference, false, true},
                      {DetectionMode::Grey, false, false},
                      {DetectionMode::AdvancedDifference, false, true},
                      {DetectionMode::Automatic, true, false},
                      {DetectionMode::Automatic, false, true}};
    // The list has a comma before and after each id, so a search for ",1," does not find 11.
    wxString expected = ",";
    int listed = 0;
    for (const Row& r : rows)
    {
        CParamsDetection p;
        p.m_nMode = r.mode;
        p.m_bAutoReference = r.autoReference;
        p.m_nIdImgRef = id;
        m_db.Execute("insert into Tests (ParamsDetection) values (?)", {FormatParamsDetection(p)});
        if (r.listed)
        {
            // The row id is that of the latest insert on this connection, so it has to be read
            // before anything else is inserted.
            expected += wxString::Format("%d,", static_cast<int>(m_db.GetLastInsertRowId()));
            ++listed;
        }
    }
    std::vector<tTypeImgRef> images;
    LoadImgRefList(m_db, images, false);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].m_nTests, listed);
    EXPECT_EQ(images[0].m_TestIds, expected);
    // Emptied first, so that an empty vector afterwards tells what the second call found and not
    // what the first one left.
    images.clear();
    LoadImgRefList(m_db, images, true);
    EXPECT_TRUE(images.empty());
}

// Saves a new animal, saves it again under the same id, and loads it. The field texts travel
// beside the animal as one string, not inside it.
TEST_F(TestRowsTest, AnimalRoundTrips)
{
    CAnimal animal;
    animal.m_Name = "O'Neil Ærø";
    animal.m_Notes = "née d'hier";
    animal.m_IdDefaultProtocol = kProtocol;
    animal.m_IdDefaultArena = 0;
    tAnimalSize experimentSize;
    experimentSize.m_ScaledMin = 7.9;
    experimentSize.m_ScaledMax = 42.6;
    ASSERT_TRUE(SaveAnimal(m_db, m_experiment, animal, "1;0;x|", experimentSize));
    ASSERT_GT(animal.m_Id, 0);
    animal.m_Notes = "changée";
    const int id = animal.m_Id;
    ASSERT_TRUE(SaveAnimal(m_db, m_experiment, animal, "1;0;x|", experimentSize));
    EXPECT_EQ(animal.m_Id, id);

    CAnimal loaded;
    loaded.m_Id = id;
    wxString fields;
    ASSERT_TRUE(LoadAnimal(m_db, loaded, fields));
    EXPECT_EQ(loaded.m_Name, animal.m_Name);
    EXPECT_EQ(loaded.m_Notes, "changée");
    EXPECT_EQ(fields, "1;0;x|");
    EXPECT_EQ(loaded.m_IdDefaultProtocol, kProtocol);
    // The experiment's limits are cut to whole numbers, not rounded: 7.9 is stored as 7 and 42.6
    // as 42.
    EXPECT_EQ(Count("select count(*) from Animals where Id=? and MinSize=7 and MaxSize=42", id), 1);
}

// MinSize and MaxSize hold the size the animal measures with when it is written: the experiment's
// for an animal that follows it, which AnimalSize then names, else its own.
TEST_F(TestRowsTest, AnimalSizeIsStoredOverThreeColumns)
{
    tAnimalSize experimentSize;
    experimentSize.m_ScaledMin = 7.9;
    experimentSize.m_ScaledMax = 42.6;
    CAnimal follows;
    follows.m_Name = "follows";
    CAnimal own;
    own.m_Name = "own";
    own.m_bUseExpSize = false;
    SetAnimalSizeRange(own.m_Size, 20, 60);
    // Cut to whole numbers in the same way as the stored columns, so the expected texts follow
    // whatever SetAnimalSizeRange makes of the range.
    const wxString ownMin = wxString::Format("%d", static_cast<int>(own.m_Size.m_ScaledMin));
    const wxString ownMax = wxString::Format("%d", static_cast<int>(own.m_Size.m_ScaledMax));
    // If the animal's own limits were equal to the experiment's, the check could not tell which of
    // the two had been stored.
    ASSERT_NE(ownMin, "7");
    ASSERT_NE(ownMax, "42");
    own.m_IdDefaultProtocol = kProtocol;
    own.m_IdDefaultArena = 2;
    ASSERT_TRUE(SaveAnimal(m_db, m_experiment, follows, "", experimentSize));
    ASSERT_TRUE(SaveAnimal(m_db, m_experiment, own, "1;0;x|", experimentSize));
    SQLite::TablePtr t = m_db.Query("select Name, MinSize, MaxSize, AnimalSize, DefaultArena, Fields, Status "
                                    "from Animals order by Id");
    // Stops here on a wrong row count, since the loops below read two rows without asking. The
    // order by Id puts the animal saved first in row 0.
    ASSERT_EQ(t->GetRowCount(), 2);
    const std::vector<std::vector<wxString>> stored{
        {"follows", "7", "42", "Exp", follows.FormatDefaultArena(), "", "0"},
        {"own", ownMin, ownMax, own.FormatSize(), own.FormatDefaultArena(), "1;0;x|", "0"}};
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 7; ++col)
            EXPECT_EQ(t->GetCell(row, col), stored[row][col]) << row << " " << col;
    EXPECT_NE(own.FormatSize(), "Exp");
    EXPECT_NE(own.FormatDefaultArena(), "");

    // A row of an older file: no size text, the size in MinSize and MaxSize alone.
    ASSERT_EQ(SQLITE_OK, m_db.Execute("insert into Animals (Name, Notes, MinSize, MaxSize, AnimalSize) "
                                      "values ('old', 'n', 12, 33, '')"));
    CAnimal old;
    old.m_Id = static_cast<int>(m_db.GetLastInsertRowId());
    wxString fields;
    ASSERT_TRUE(LoadAnimal(m_db, old, fields));
    EXPECT_EQ(old.m_Name, "old");
    // With no size text the animal counts as having its own size, taken from the two whole-number
    // columns, and does not fall back to the experiment's.
    EXPECT_FALSE(old.m_bUseExpSize);
    EXPECT_DOUBLE_EQ(old.m_Size.m_ScaledMin, 12.0);
    EXPECT_DOUBLE_EQ(old.m_Size.m_ScaledMax, 33.0);
    EXPECT_EQ(old.m_IdDefaultProtocol, -1);
}

// The cells of a field and its choices as the file holds them, on insert, on update and for a
// field of animals, which belongs to no protocol whatever it holds in memory.
TEST_F(TestRowsTest, FieldAndChoiceCellsAreStoredAsTheyStand)
{
    CField field;
    field.m_Name = wxString::FromUTF8("Poids « adulte »");
    field.m_Unit = "g";
    field.m_Category = kFieldOfTests;
    field.m_Type = kFieldZoneChoice;
    field.m_IdProtocol = kProtocol;
    field.m_IdZone = 4;
    for (const auto& [name, zone] : {std::pair{"Nord", 2}, std::pair{"Sud", 5}})
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Name = name;
        choice->m_IdZone = zone;
        field.m_Choices.push_back(std::move(choice));
    }
    // The fatal assertions leave only this lambda, not the case. The check of m_Id after the first
    // call stops the case if the field was not inserted.
    auto save = [&]
    {
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        SaveField(m_db, m_experiment, field, false, nullptr);
        ASSERT_TRUE(CommitExperimentWrite(write));
    };
    // Puts the cells of all rows in one flat list, row after row, so two choices of three columns
    // give six texts. A query that fails gives an empty list.
    auto cells = [&](const char* sql)
    {
        SQLite::TablePtr t = m_db.Query(sql, {field.m_Id});
        std::vector<wxString> out;
        for (int r = 0; t && r < t->GetRowCount(); ++r)
            for (int c = 0; c < t->GetColCount(); ++c)
                out.push_back(t->GetCell(r, c));
        return out;
    };
    const char* const fieldCells = "select Name, Unit, Category, Type, IdProtocol, IdZone, Ordre from Fields "
                                   "where Id=?";
    const char* const choiceCells = "select Name, IdZone, Ordre from Choices where IdField=? order by Ordre";
    save();
    ASSERT_GT(field.m_Id, 0);
    const wxString category = wxString::Format("%d", kFieldOfTests);
    const wxString type = wxString::Format("%d", kFieldZoneChoice);
    const wxString protocol = wxString::Format("%d", kProtocol);
    EXPECT_EQ(cells(fieldCells),
              (std::vector<wxString>{field.m_Name, "g", category, type, protocol, "4", "0"}));
    // Ordre is the position of the choice in the vector, starting at 0.
    EXPECT_EQ(cells(choiceCells), (std::vector<wxString>{"Nord", "2", "0", "Sud", "5", "1"}));

    field.m_Category = kFieldOfAnimals;
    field.m_Unit = "kg";
    // The choices trade places together with their ids and zones. The former "Sud", now "Est",
    // keeps zone 5 and moves to position 0, which the cells must show.
    std::swap(field.m_Choices[0], field.m_Choices[1]);
    field.m_Choices[0]->m_Name = "Est";
    save();
    // The field still has kProtocol in memory, but the cell becomes -1 because it is now a field
    // of animals.
    EXPECT_EQ(cells(fieldCells),
              (std::vector<wxString>{field.m_Name, "kg", wxString::Format("%d", kFieldOfAnimals), type, "-1",
                                     "4", "0"}));
    EXPECT_EQ(cells(choiceCells), (std::vector<wxString>{"Est", "5", "0", "Nord", "2", "1"}));

    // Read back member by member, from cells another writer left.
    ASSERT_EQ(SQLITE_OK, m_db.Execute("update Fields set Name='Taille', Unit='', Category=1, IdProtocol=7, "
                                      "IdZone=-1 where Id=?",
                                      {field.m_Id}));
    CField loaded;
    loaded.m_Id = field.m_Id;
    ASSERT_TRUE(LoadField(m_db, loaded));
    EXPECT_EQ(loaded.m_Name, "Taille");
    EXPECT_EQ(loaded.m_Unit, "");
    EXPECT_EQ(loaded.m_Category, 1);
    EXPECT_EQ(loaded.m_Type, kFieldZoneChoice);
    EXPECT_EQ(loaded.m_IdProtocol, 7);
    EXPECT_EQ(loaded.m_IdZone, -1);
    ASSERT_EQ(loaded.m_Choices.size(), 2u);
    EXPECT_EQ(loaded.m_Choices[0]->m_Name, "Est");
    EXPECT_EQ(loaded.m_Choices[0]->m_IdZone, 5);
    EXPECT_EQ(loaded.m_Choices[1]->m_IdZone, 2);
}

// Covers a list field whose choices are stored, lost, added and finally removed, and then a
// filter. A choice is matched to its row by id and by the field that owns the row, never by the id
// alone.
TEST_F(TestRowsTest, ListFieldAndFilterRoundTrip)
{
    CField field;
    field.m_Name = "Lignée d'origine";
    field.m_Unit = "g'";
    field.m_Category = kFieldOfTests;
    field.m_IdProtocol = kProtocol;
    for (const char* name : {"C57 l'ancienne", "BALB/c"})
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Name = wxString::FromUTF8(name);
        field.m_Choices.push_back(std::move(choice));
    }
    {
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        SaveField(m_db, m_experiment, field, false, nullptr);
        ASSERT_TRUE(CommitExperimentWrite(write));
    }
    ASSERT_GT(field.m_Id, 0);

    CField loaded;
    loaded.m_Id = field.m_Id;
    ASSERT_TRUE(LoadField(m_db, loaded));
    EXPECT_TRUE(loaded.IsEqual(&field));

    // A choice whose row went is written back under its id; one whose id another field's choice
    // holds takes a new id and leaves the other alone.
    m_db.Execute("delete from Choices where Id=?", {field.m_Choices[0]->m_Id});
    m_db.Execute("insert into Choices (Id, Name, IdField) values (900, 'other', 77)");
    // Noted before the save, because the save may change the ids of the choices and the check
    // needs the one from before.
    const int kept = field.m_Choices[0]->m_Id;
    auto stray = std::make_unique<tChoices>();
    stray->m_Id = 900;
    stray->m_Name = "stray";
    field.m_Choices.push_back(std::move(stray));
    {
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        SaveField(m_db, m_experiment, field, false, nullptr);
        ASSERT_TRUE(CommitExperimentWrite(write));
    }
    // Count binds one parameter only, so the field's id is written into the statement and the
    // choice's id is bound.
    const wxString ofField =
        wxString::Format("select count(*) from Choices where IdField=%d and Id=?", field.m_Id);
    EXPECT_EQ(Count(ofField.utf8_str(), kept), 1);
    EXPECT_EQ(Count("select count(*) from Choices where Id=? and IdField=77 and Name='other'", 900), 1);
    EXPECT_NE(field.m_Choices[2]->m_Id, 900);
    // The restored choice, the one that was never touched and the stray under its new id make
    // three.
    EXPECT_EQ(Count("select count(*) from Choices where IdField=?", field.m_Id), 3);

    // Every choice removed: no row may stay behind.
    field.m_Choices.clear();
    {
        SQLite::Transaction write(m_db);
        ASSERT_TRUE(write);
        SaveField(m_db, m_experiment, field, false, nullptr);
        ASSERT_TRUE(CommitExperimentWrite(write));
    }
    EXPECT_EQ(Count("select count(*) from Choices where IdField=?", field.m_Id), 0);

    // The row has a Type of 5, which is read back as 1 and not as it stands, while the protocol
    // comes through unchanged.
    m_db.Execute("insert into Filters (Id, Name, Type, IdProtocol) values (12, 'f', 5, 3)");
    CFilter filter;
    filter.m_Id = 12;
    ASSERT_TRUE(LoadFilter(m_db, filter));
    EXPECT_EQ(filter.m_Type, 1);
    EXPECT_EQ(filter.m_IdProtocol, kProtocol);
}

} // namespace
