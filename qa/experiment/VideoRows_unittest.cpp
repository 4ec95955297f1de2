/*
 * Tests how video rows, and the tests and zone positions that go with them, are written to and
 * read from the SQLite database. A typical case fills the file with SQL, calls Open to load the
 * experiment, saves through a separate connection and then compares both the rows and the model in
 * memory. The two have to agree after a success and both stay untouched after a failure. Saving a
 * video also decides which tests lose their analysis, because a result is valid only for the video
 * it was made from. Other cases read and write the raw file without opening an experiment.
 */
#include "experiment/VideoRows.h"

#include "ModelFixture.h"
#include "db/FrameTimeTable.h"
#include "db/Transaction.h"
#include "protocol/ResultProperties.h"

#include <memory>

namespace
{

// The helpers share the fixture's experiment. OpenWithTests has to run before LinkedVideo, which
// copies video 5 out of the loaded model.
class VideoRowsTest : public ModelFixture
{
protected:
    // Videos 5 and 7; tests 4 (video 7), 9 and 12 (video 5), 15 (no video), all analysed with a
    // track and behaviours; behaviour result 31 (type 20) and distance result 32 cached for each.
    void OpenWithTests()
    {
        // The rows must be in the file before Open, since the model is filled from them there.
        RunSql(
            m_file.Path(),
            {
                "insert into Protocols(Id, Name) values (1, 'open field')",
                "insert into Videos(Id, Name, File, NbFrames, Duration, Width, Height, ListePoints, Infos) "
                "values (5, 'five', '/v/five.avi', 10, 400, 320, 240, x'0102', '0|1900|7|0|9|1')",
                "insert into Videos(Id, Name, File) values (7, 'seven', '/v/seven.avi')",
                "insert into Tests(Id, Title, IdProtocol, Source, DateAnalyse, Distance, InfosAnalyse) "
                "values "
                "(4, 'four', 1, 7, 100, 12.5, '3|1|2'), (9, 'nine', 1, 5, 100, 12.5, '3|1|2'), "
                "(12, 'twelve', 1, 5, 100, 12.5, '3|1|2'), (15, 'fifteen', 1, -1, 100, 12.5, '3|1|2')",
                "insert into TestsPoints(Id, PointsAnalyse, Behaviors) values (4, x'01', x'02'), "
                "(9, x'01', x'02'), (12, x'01', x'02'), (15, x'01', x'02')",
                "insert into ReportsData(IdReport, IdTest, Data) values (31, 4, x'00'), (32, 4, x'00'), "
                "(31, 9, x'00'), (31, 12, x'00'), (32, 12, x'00'), (31, 15, x'00')",
            });
        Open();
        // The result definitions are added to the model only, not to the database. Type 20 marks
        // the result that depends on behaviours; type 0 serves as the counterexample whose cached
        // data must survive.
        auto behaviour = std::make_unique<CResultProperties>();
        behaviour->m_Id = 31;
        behaviour->m_Type = 20;
        auto distance = std::make_unique<CResultProperties>();
        distance->m_Id = 32;
        distance->m_Type = 0;
        CProtocol* protocol = m_experiment.FindProtocol(1);
        ASSERT_NE(nullptr, protocol);
        protocol->m_Results.push_back(std::move(behaviour));
        protocol->m_Results.push_back(std::move(distance));
    }

    // Video 5 as the record links it: the given tests of protocol 1.
    CVideoFile LinkedVideo(std::initializer_list<int> tests)
    {
        CVideoFile video = *m_experiment.FindVideo(5);
        video.m_Uses.clear();
        // The uses are appended directly because they all share protocol 1 and the main arena;
        // SetSourceArenaTest would keep only the last of them.
        for (const int id : tests)
            video.m_Uses.push_back({1, -1, id});
        return video;
    }

    // Each save opens its own writable connection, which ends with the call, so later queries see
    // what was really written. The open is checked with EXPECT because ASSERT works only in
    // functions that return void. Without times, the video is saved with no frame time table.
    bool Save(CVideoFile& video, const CFrameTimeTable* times = nullptr)
    {
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        return SaveVideo(db, m_experiment, video, times);
    }
};

TEST_F(VideoRowsTest, MovedAndReleasedTestsLoseTheirAnalysisTheOthersKeepIt)
{
    OpenWithTests();
    // Before the save video 5 has tests 9 and 12. The new list therefore adds 4 and 15, keeps 9
    // and leaves out 12, which covers all four ways a test can be affected.
    CVideoFile video = LinkedVideo({4, 9, 15});
    ASSERT_TRUE(Save(video));

    // 4 moved from video 7 and 12 was released: their analysis, track, behaviours and behaviour
    // results go; 9 already had this video; 15 had none and simply takes it.
    EXPECT_EQ((std::vector<wxString>{"4|5|0|0.0", "9|5|100|12.5", "12|-1|0|0.0", "15|5|100|12.5"}),
              Query("select Id, Source, DateAnalyse, Distance from Tests order by Id"));
    EXPECT_EQ((std::vector<wxString>{"4|1|1", "9|0|0", "12|1|1", "15|0|0"}),
              Query("select Id, PointsAnalyse is null, Behaviors is null from TestsPoints order by Id"));
    // Of the six cached rows only 31|4 and 31|12 disappear. Result 32 stays even for the tests
    // that were reset.
    EXPECT_EQ((std::vector<wxString>{"31|9", "31|15", "32|4", "32|12"}),
              Query("select IdReport, IdTest from ReportsData order by IdReport, IdTest"));

    // The model follows the rows.
    const auto source = [&](int id) { return m_experiment.FindTest(id)->m_Source; };
    EXPECT_EQ(5, source(4));
    EXPECT_EQ(5, source(9));
    EXPECT_EQ(-1, source(12));
    EXPECT_EQ(5, source(15));
    EXPECT_EQ(0, m_experiment.FindTest(4)->m_DateAnalyse);
    EXPECT_EQ(0, m_experiment.FindTest(12)->m_DateAnalyse);
    EXPECT_EQ(100, m_experiment.FindTest(9)->m_DateAnalyse);
    EXPECT_EQ(100, m_experiment.FindTest(15)->m_DateAnalyse);
    // Taking test 4 must also remove it from the uses of video 7, or two videos would claim the
    // same test.
    EXPECT_EQ(-1, m_experiment.FindVideo(7)->FindTestForArena(1, -1));
    EXPECT_EQ(1, m_experiment.m_nResultsOutOfDate);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(VideoRowsTest, TestsThatAlreadyHoldTheVideoAreLeftAlone)
{
    OpenWithTests();
    // These are exactly the tests video 5 already has, so the save may change the name but no test
    // row.
    CVideoFile video = LinkedVideo({9, 12});
    video.m_Name = "renamed";
    ASSERT_TRUE(Save(video));
    EXPECT_EQ((std::vector<wxString>{"4|7|100", "9|5|100", "12|5|100", "15|-1|100"}),
              Query("select Id, Source, DateAnalyse from Tests order by Id"));
    // All six cached results are still there, since no test changed its video.
    EXPECT_EQ(6u, Query("select * from ReportsData").size());
    // An existing row keeps its frame times and capture information.
    EXPECT_EQ((std::vector<wxString>{"renamed|0102|0|1900|7|0|9|1"}),
              Query("select Name, hex(ListePoints), Infos from Videos where Id=5"));
}

TEST_F(VideoRowsTest, NewRowsGetTheFrameTimeFormTheirRecordCalls)
{
    Open();
    CFrameTimeTable fourFrames;
    fourFrames.Assign({0, 40, 80, 120});
    CFrameTimeTable empty;
    // The record decides the form: a filled table is stored as such, without a table the frame
    // count and duration give a short form, and no frames give null. A table that is present but
    // empty also gives null, even though the record counts 12 frames.
    struct Case
    {
        const char* name;
        const CFrameTimeTable* times;
        int frames;
        int duration;
        const char* blob; // hex; "null" for none
    } cases[] = {
        {"table", &fourFrames, 4, 160, "042800000000"},
        {"short form", nullptr, 250, 10000, "FA01904E"},
        {"no frames", nullptr, 0, 0, "null"},
        {"empty table", &empty, 12, 480, "null"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVideoFile video;
        video.m_Name = c.name;
        video.m_NbFrames = c.frames;
        video.m_Duration = c.duration;
        // Saving gives the new record its id, which the query below needs to find the row.
        ASSERT_TRUE(Save(video, c.times));
        ASSERT_GE(video.m_Id, 0);
        // A null blob is turned into the word null by the query, so that it can be told apart from
        // an empty one.
        const std::vector<wxString> blob =
            Rows(Working(), wxString::Format("select case when ListePoints is null then 'null' else "
                                             "hex(ListePoints) end from Videos where Id=%d",
                                             video.m_Id)
                                .utf8_str());
        EXPECT_EQ((std::vector<wxString>{c.blob}), blob);
    }
}

TEST_F(VideoRowsTest, NamesAndPathsAreStoredAsTheyAre)
{
    Open();
    CVideoFile video;
    // The quote and the SQL behind it must arrive as plain text in the column.
    video.m_Name = "it's'); drop table Tests; --";
    video.m_Notes = "\"quoted\" | ; ,";
    video.m_File = Folder() + "mice_files/o'neil.avi";
    ASSERT_TRUE(Save(video));
    EXPECT_EQ(
        (std::vector<wxString>{"it's'); drop table Tests; --|\"quoted\" | ; ,|..\\mice_files\\o'neil.avi"}),
        Query("select Name, Notes, File from Videos"));
    // The Tests table still exists, so nothing in the name was run as a statement.
    EXPECT_EQ(1u, Query("select name from sqlite_master where name='Tests'").size());
}

TEST_F(VideoRowsTest, AFailedWriteLeavesRowsRecordAndModelAsTheyWere)
{
    OpenWithTests();
    const std::vector<wxString> before = Query("select Id, Source, DateAnalyse from Tests order by Id");
    SQLite::Database locker;
    ASSERT_EQ(SQLITE_OK, locker.Open(Working()));
    // The open transaction of this second connection blocks both saves below. It has to be rolled
    // back before the rows are read again.
    ASSERT_TRUE(locker.BeginTransaction());

    // If it succeeded, this save would move test 4 and release test 12; the checks at the end look
    // at exactly these two.
    CVideoFile moved = LinkedVideo({4, 9});
    EXPECT_FALSE(Save(moved));
    CVideoFile added;
    added.m_Name = "new";
    EXPECT_FALSE(Save(added));
    // The id must stay -1 after the failure, or the next save would take the record for an
    // existing row.
    EXPECT_EQ(-1, added.m_Id);
    locker.RollbackTransaction();

    // One message for each failed save, and no more.
    ASSERT_EQ(2u, m_ui.Boxes().size());
    for (const auto& box : m_ui.Boxes())
        EXPECT_TRUE(box.text.StartsWith("An error occurred while writing")) << box.text;
    EXPECT_EQ(before, Query("select Id, Source, DateAnalyse from Tests order by Id"));
    EXPECT_EQ(2u, Query("select Id from Videos").size());
    // The model may change only after the write has succeeded, so test 4 still names video 7 and
    // test 12 keeps both its video and its analysis date.
    EXPECT_EQ(7, m_experiment.FindTest(4)->m_Source);
    EXPECT_EQ(5, m_experiment.FindTest(12)->m_Source);
    EXPECT_EQ(100, m_experiment.FindTest(12)->m_DateAnalyse);
}

TEST_F(VideoRowsTest, MovableZonePositionsComeInNameOrder)
{
    // Row b is inserted before a to show that the order comes from the name. Row c has another
    // zone and d another protocol, so neither may appear.
    RunSql(m_file.Path(), {"insert into MovableZones(Name, IdProtocol, IdZone, X, Y, Adjusted_X, Adjusted_Y, "
                           "Adjusted_Angle) values ('b', 1, 3, 1, 2, 3, 4, 5), ('a', 1, 3, 6, 7, 8, 9, 10), "
                           "('c', 1, 4, 0, 0, 0, 0, 0), ('d', 2, 3, 0, 0, 0, 0, 0)"});
    Open();
    // The three entries already present must be replaced, not extended: two remain after loading.
    std::vector<tMemoPosObjMovable> positions(3);
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    EXPECT_TRUE(LoadMovableZones(db, 1, 3, positions));
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ("a", positions[0].m_Name);
    EXPECT_EQ((std::vector<int>{6, 7, 8, 9, 10}),
              (std::vector<int>{positions[0].m_X, positions[0].m_Y, positions[0].m_AdjustedX,
                                positions[0].m_AdjustedY, positions[0].m_AdjustedAngle}));
    EXPECT_EQ("b", positions[1].m_Name);

    SQLite::Database closed;
    // A connection that was never opened makes the call fail, and the old positions are cleared
    // instead of being left for the caller to use.
    EXPECT_FALSE(LoadMovableZones(closed, 1, 3, positions));
    EXPECT_TRUE(positions.empty());
}

TEST_F(VideoRowsTest, SavedPositionsAreAddedAndDeletedForTheirZoneOnly)
{
    RunSql(m_file.Path(),
           {"insert into MovableZones(Id, Name, IdProtocol, IdZone) values (1, 'kept', 1, 3)"});
    Open();
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    // The angle is not set and is expected to come back as 0. The name carries a quote and an
    // accent to test how text is written.
    tMemoPosObjMovable position;
    position.m_Name = "l'entrée";
    position.m_X = 10;
    position.m_Y = 20;
    position.m_AdjustedX = 12;
    position.m_AdjustedY = 18;
    {
        SQLite::Transaction write(db);
        ASSERT_TRUE(write);
        EXPECT_EQ(SQLITE_OK, InsertMovableZone(db, 1, 3, position));
        // The same position goes to zone 4 as well, as a witness that loading and deleting keep
        // zones apart.
        EXPECT_EQ(SQLITE_OK, InsertMovableZone(db, 1, 4, position));
        ASSERT_TRUE(write.Commit());
    }
    std::vector<tMemoPosObjMovable> positions;
    EXPECT_TRUE(LoadMovableZones(db, 1, 3, positions));
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ("kept", positions[0].m_Name);
    EXPECT_EQ("l'entrée", positions[1].m_Name);
    EXPECT_EQ((std::vector<int>{10, 20, 12, 18, 0}),
              (std::vector<int>{positions[1].m_X, positions[1].m_Y, positions[1].m_AdjustedX,
                                positions[1].m_AdjustedY, positions[1].m_AdjustedAngle}));
    {
        SQLite::Transaction write(db);
        // The row is deleted by its own id, which is known only because loading filled in m_Id.
        EXPECT_EQ(SQLITE_OK, DeleteMovableZone(db, positions[1].m_Id));
        ASSERT_TRUE(write.Commit());
    }
    EXPECT_TRUE(LoadMovableZones(db, 1, 3, positions));
    ASSERT_EQ(1u, positions.size());
    EXPECT_EQ("kept", positions[0].m_Name);
    // The copy in zone 4 has the same name and values but another id, so it must still be there.
    EXPECT_TRUE(LoadMovableZones(db, 1, 4, positions));
    EXPECT_EQ(1u, positions.size());
}

TEST_F(VideoRowsTest, AVideoRowCopiesToAnotherFileWithItsBytes)
{
    // The experiment is not opened here; the row is read straight from the file. The date
    // 5000000000 does not fit into 32 bits and so tests the full width of the column.
    RunSql(m_file.Path(),
           {"insert into Videos(Id, Name, Notes, File, IdProtocol, Status, DateAcq, NbFrames, "
            "Duration, Width, Height, ListePoints, Infos) values (8, 'n''ame', 'notes', "
            "'..\\mice_files\\Video_8.mvf', 3, 3, 5000000000, 250, 10000, 640, 480, x'FA01904E', "
            "'0|1400|9|1|248|0')"});
    SQLite::Database source;
    ASSERT_EQ(SQLITE_OK, source.OpenReadOnly(m_file.Path()));
    CVideoFile video;
    // LoadVideo takes the wanted id from the record and fills in the rest. The frame times come
    // back as raw bytes beside it, so they can be copied without being decoded.
    video.m_Id = 8;
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(LoadVideo(source, video, blob));
    // The stored path is handed over unchanged; it is not resolved against the folder of the
    // source file.
    EXPECT_EQ("..\\mice_files\\Video_8.mvf", video.m_File);
    EXPECT_EQ(5000000000LL, video.m_DateAcq);

    testlib::TempExperiment target("target.mvdb");
    // With 20 as the highest id in the target, the copied row gets 21. The old id 8 is not carried
    // over, and the record receives the new one.
    RunSql(target.Path(), {"insert into Videos(Id, Name) values (20, 'taken')"});
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(target.Path()));
    ASSERT_TRUE(InsertVideo(db, video, blob));
    EXPECT_EQ(21, video.m_Id);
    EXPECT_EQ(
        (std::vector<wxString>{"21|n'ame|notes|..\\mice_files\\Video_8.mvf|3|3|5000000000|250|10000|640|480|"
                               "FA01904E|0|1400|9|1|248|0"}),
        Rows(target.Path(), "select Id, Name, Notes, File, IdProtocol, Status, DateAcq, NbFrames, Duration, "
                            "Width, Height, hex(ListePoints), Infos from Videos where Id=21"));

    // An id without a row is reported as a failure.
    video.m_Id = 99;
    EXPECT_FALSE(LoadVideo(source, video, blob));
}

TEST_F(VideoRowsTest, TheDebugRowsWorkOnlyWithTheDebugMenu)
{
    // Both tests name video 8 as their source, so the loader has two rows to choose from.
    RunSql(m_file.Path(), {"insert into Tests(Id, Title, Source, Status, Distance, InfosAnalyse) values "
                           "(3, 'first', 8, 1, 2.5, ''), (6, 'second', 8, 0, 0, '')"});
    Open();
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    CVideoFile video;
    // Here the caller picks the id, and the row must really get 42 instead of the next free
    // number.
    video.m_Id = 42;
    video.m_Name = "chosen id";
    video.m_NbFrames = 250;
    video.m_Duration = 10000;
    // The last argument is the switch of the debug menu. When it is off the call returns false and
    // writes nothing, although the connection is writable.
    EXPECT_FALSE(InsertVideoRow(db, m_experiment, video, nullptr, false));
    EXPECT_TRUE(Query("select Id from Videos").empty());
    ASSERT_TRUE(InsertVideoRow(db, m_experiment, video, nullptr, true));
    EXPECT_EQ((std::vector<wxString>{"42|chosen id|FA01904E"}),
              Query("select Id, Name, hex(ListePoints) from Videos"));

    CInfosTest test;
    // With the switch off the record is not touched either, so its id is still -1.
    EXPECT_FALSE(LoadTestsBySource(db, 8, test, false));
    EXPECT_EQ(-1, test.m_Id);
    // Of the two matching tests the record gets the first, id 3. Its Status of 1 arrives as the
    // excluded flag.
    ASSERT_TRUE(LoadTestsBySource(db, 8, test, true));
    EXPECT_EQ(3, test.m_Id);
    EXPECT_EQ("first", test.m_Title);
    EXPECT_TRUE(test.m_bExcluded);
    EXPECT_DOUBLE_EQ(2.5, test.m_Distance);
    // No test has source 9, so the call fails even with the switch on.
    EXPECT_FALSE(LoadTestsBySource(db, 9, test, true));
}

} // namespace
