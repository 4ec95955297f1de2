/*
 * Runs the experiment's current test against a real video engine and a picture that records its
 * calls, then checks what reaches the engine, the picture, the posted messages and the database.
 * OpenFixture writes the rows and only then opens the experiment; SetCurrentTest chooses a test,
 * which closes the source of the one before, and OpenCurrentTestSource shows its video or the
 * reason it cannot. Engine and picture are shared with the experiment through raw pointers, so
 * SetUp attaches them and TearDown detaches them again.
 */
#include "ModelFixture.h"
#include "db/Transaction.h"
#include "testlib/SyntheticVideo.h"
#include "video/VideoEngine.h"

#include <wx/filename.h>

namespace
{

using testlib::VideoFormat;

// A real engine and a recording picture on the current-test page; a 20-frame synthetic video.
class CurrentTestTest : public ModelFixture
{
protected:
    // The experiment is still closed when this ends: the video must exist under its final path
    // before OpenFixture can put that path into the Videos table.
    void SetUp() override
    {
        const testlib::SyntheticVideoSpec spec = testlib::CompactSpec(320, 240, 20);
        m_video = Folder() + "trial.avi";
        testlib::SyntheticVideo(spec).Write(std::string(m_video.utf8_str()), VideoFormat::MjpgAvi);
        // No capture device anywhere the engine looks.
        m_engine.Camera().SetDeviceFolder(Folder() + "no-devices");
        // The view holds plain addresses of two members of this fixture, which is why TearDown has
        // to clear it.
        m_experiment.CurrentTest().View() = {&m_engine, &m_picture};
    }

    // The engine and the picture belong to this derived class and are destroyed before the members
    // of the base. The view lets go of them first, so that nothing the base does while closing can
    // reach them.
    void TearDown() override
    {
        m_experiment.CurrentTest().View() = {};
        ModelFixture::TearDown();
    }

    // Video 5 is the synthetic file, video 6 a file that is gone, video 7 a file that is no video.
    // Tests 4 and 9 use video 5 (9 analysed), 10 video 6, 11 video 7; 12 is pending in the file
    // protocol, 13 pending in the camera protocol.
    void OpenFixture()
    {
        // The file gone.avi is named here but never written. Video 7 is stored with size 0 by 0,
        // and a later test expects its failure as a message alone, without a blank image.
        const wxString sql = wxString::Format(
            "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
            "(5, 'trial', '%s', 1000, 20, 800, 320, 240), (6, 'gone', '%s', 1000, 20, 800, 320, 240), "
            "(7, 'text', '%s', 1000, 20, 800, 0, 0)",
            m_video, Folder() + "gone.avi", Folder() + "notes.txt");
        wxFile(Folder() + "notes.txt", wxFile::write).Write("not a video");
        // Rows go into the experiment's own file because it is not open yet. Once Open has run,
        // the tests change rows through Working() instead.
        RunSql(m_file.Path(),
               {
                   "insert into Protocols(Id, Name, Width, Height) values (1, 'file', 320, 240)",
                   "insert into Protocols(Id, Name, Width, Height, Webcam, Source, MaxFps) values "
                   "(2, 'camera', 640, 480, 1, 'Bench Camera', 25)",
                   "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points, bMovable) values "
                   "(2, 1, 'door', 0, 0, '10;10;40;40', 1), (3, 1, 'corner', 0, 0, '50;50;80;80', 1)",
                   "insert into Animals(Id, Name) values (1, 'mouse')",
                   "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, DateAnalyse, Distance) values "
                   "(4, 'four', 1, 1, 5, 0, 0), (9, 'nine', 1, 1, 5, 50, 7.5), (10, 'ten', 1, 1, 6, 0, 0), "
                   "(11, 'eleven', 1, 1, 7, 0, 0), (12, 'twelve', 1, 1, -1, 0, 0), "
                   "(13, 'thirteen', 1, 2, -1, 0, 0)",
                   "insert into TestsPoints(Id) values (4), (9), (10), (11), (12), (13)",
                   sql.utf8_str(),
               });
        Open();
    }

    // Counts the status messages whose first parameter is the given code; the comparison adds 1
    // for a match and 0 otherwise. Messages with other codes do not disturb the count.
    int StatusMessages(int code) const
    {
        int count = 0;
        for (const tPostedMessage& m : Messages(kMsgStatus))
            count += m.m_wParam == code;
        return count;
    }

    CVideoEngine m_engine;
    CRecordingPicture m_picture;
    wxString m_video;
};

TEST_F(CurrentTestTest, TheSameTestKeepsItsSourceAnotherClosesItFirst)
{
    OpenFixture();
    m_experiment.SetCurrentTest(4);
    ASSERT_EQ(4, m_experiment.m_CurrentTest.m_Id);
    m_experiment.OpenCurrentTestSource(false);
    ASSERT_TRUE(m_engine.Source().Capture().isOpened());
    EXPECT_EQ(m_video, m_engine.Source().GetFile());

    // Earlier calls are dropped, so a "no image" found below could only come from choosing test 4
    // a second time.
    m_picture.m_Calls.clear();
    m_experiment.SetCurrentTest(4);
    EXPECT_TRUE(m_engine.Source().Capture().isOpened());
    EXPECT_EQ(std::count(m_picture.m_Calls.begin(), m_picture.m_Calls.end(), "no image"), 0);

    // Test 12 has source -1, so nothing can replace the open video: it has to be closed by the
    // change of test itself. This is also the third SetCurrentTest, after 4 and 4 again, which
    // gives the three zoom messages counted below.
    m_experiment.SetCurrentTest(12);
    EXPECT_FALSE(m_engine.IsOpened());
    EXPECT_EQ(12, m_experiment.m_CurrentTest.m_Id);
    EXPECT_FALSE(m_picture.m_bHasImage);
    // Every call puts the picture back to the whole image.
    EXPECT_EQ(3, std::count(m_Messages.begin(), m_Messages.end(), tPostedMessage{kMsgZoomStep, 0, 0, false}));
}

TEST_F(CurrentTestTest, TwoTestsOfOneVideoBothShowIt)
{
    OpenFixture();
    m_experiment.SetCurrentTest(4);
    m_experiment.OpenCurrentTestSource(false);
    ASSERT_TRUE(m_engine.Source().Capture().isOpened());
    // Changing test closed the file; the path the last opening remembered is no reason to leave
    // the second test without its video.
    m_experiment.SetCurrentTest(9);
    // Without this check the test would prove nothing: a file still open from test 4 would pass
    // for one opened by test 9.
    ASSERT_FALSE(m_engine.IsOpened());
    m_experiment.OpenCurrentTestSource(false);
    EXPECT_TRUE(m_engine.Source().Capture().isOpened());
    EXPECT_EQ(m_video, m_engine.Source().GetFile());
    // The analysed test shows its stored track rather than new detections.
    EXPECT_TRUE(m_engine.Display().m_bShowStoredTrack);
}

TEST_F(CurrentTestTest, WithoutForceTheOpenFileIsNotOpenedAgain)
{
    OpenFixture();
    m_experiment.SetCurrentTest(4);
    m_experiment.OpenCurrentTestSource(false);
    // Frame 7 serves as a marker. Opening the file again would go back to frame 0, so a position
    // that is still 7 shows that the second call left the source alone.
    ASSERT_EQ(kSeekDone, m_engine.GotoFrame(7));
    m_experiment.OpenCurrentTestSource(false);
    EXPECT_EQ(7, m_engine.Source().GetCurrentFrame());
    EXPECT_EQ(1, StatusMessages(kStatusTestInfo));

    // Forcing does open the file again: the position falls from 7 to 0 and the second test-info
    // message is posted. The unforced repeat before it posted none.
    m_experiment.OpenCurrentTestSource(true);
    EXPECT_EQ(0, m_engine.Source().GetCurrentFrame());
    EXPECT_EQ(2, StatusMessages(kStatusTestInfo));
    EXPECT_TRUE(m_picture.m_strMessage.empty());
}

TEST_F(CurrentTestTest, SourcesThatCannotBeShownSayWhyInThePicture)
{
    OpenFixture();
    // Each case names the exact text of one recorded call, which may stand anywhere among the
    // calls of that opening. Tests 10 and 12 get a blank image of 320x240, while 11 and 13 get a
    // message alone.
    struct Case
    {
        int test;
        wxString calls;
    } cases[] = {
        {10, "blank 320x240 2: Unable to open file '" + Folder() + "gone.avi'"},
        {11, "message 2: Unable to open file '" + Folder() + "notes.txt'"},
        {12, "blank 320x240 2: You must select a video file."},
        {13, "message 2: Unable to open 'Bench Camera'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.test);
        m_experiment.SetCurrentTest(c.test);
        ASSERT_EQ(c.test, m_experiment.m_CurrentTest.m_Id);
        m_picture.m_Calls.clear();
        m_experiment.OpenCurrentTestSource(false);
        EXPECT_FALSE(m_engine.IsOpened());
        EXPECT_NE(m_picture.m_Calls.end(),
                  std::find(m_picture.m_Calls.begin(), m_picture.m_Calls.end(), c.calls))
            << (m_picture.m_Calls.empty() ? wxString() : m_picture.m_Calls.front());
    }
    // The camera was looked for by its name and not found.
    EXPECT_EQ(kCameraNotFound, m_engine.Source().GetOpenError());
}

TEST_F(CurrentTestTest, ATestWhoseRowIsGoneLeavesNoTestCurrent)
{
    OpenFixture();
    m_experiment.SetCurrentTest(4);
    m_experiment.OpenCurrentTestSource(false);
    // The row disappears after Open and while the video of test 4 is showing. The failed change
    // must therefore still close that video and clear the picture, not leave test 4 half current.
    RunSql(Working(), {"delete from Tests where Id=9"});
    m_experiment.SetCurrentTest(9);
    EXPECT_EQ(-1, m_experiment.m_CurrentTest.m_Id);
    EXPECT_FALSE(m_engine.IsOpened());
    EXPECT_FALSE(m_picture.m_bHasImage);
    m_Messages.clear();
    // Even a forced opening does nothing when the current id is -1: no message of any kind is
    // posted.
    m_experiment.OpenCurrentTestSource(true);
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(CurrentTestTest, ErasingTheAnalysisWritesFirstAndAFailedWriteKeepsIt)
{
    OpenFixture();
    // A non-null PointsAnalyse and a report row give the reset something to remove; with both
    // absent the checks after the second call would pass without any work done.
    RunSql(Working(), {"update TestsPoints set PointsAnalyse=x'01' where Id=9",
                       "insert into ReportsData(IdReport, IdTest, Data) values (3, 9, x'00')"});
    m_experiment.SetCurrentTest(9);
    ASSERT_EQ(50, m_experiment.m_CurrentTest.m_DateAnalyse);

    {
        SQLite::Database locker;
        ASSERT_EQ(SQLITE_OK, locker.Open(Working()));
        // The second connection holds a transaction on the working file, so the write of
        // ResetAnalysis fails. It must be rolled back before the next call, which is expected to
        // succeed.
        ASSERT_TRUE(locker.BeginTransaction());
        m_experiment.CurrentTest().ResetAnalysis(true);
        locker.RollbackTransaction();
    }
    // The failure is reported in one box, and the date stays 50 both in the current test and in
    // the list. The status message is posted all the same, equal to the one after a successful
    // reset.
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(50, m_experiment.m_CurrentTest.m_DateAnalyse);
    EXPECT_EQ(50, m_experiment.FindTest(9)->m_DateAnalyse);
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgStatus, kStatusTestChanged, 1, true}}), Messages(kMsgStatus));

    m_Messages.clear();
    m_experiment.CurrentTest().ResetAnalysis(true);
    EXPECT_EQ(0, m_experiment.m_CurrentTest.m_DateAnalyse);
    EXPECT_EQ(0, m_experiment.FindTest(9)->m_DateAnalyse);
    EXPECT_FALSE(m_engine.Display().m_bShowStoredTrack);
    // Read as date 0, distance 0.0 (it was 7.5) and 1 because PointsAnalyse is null again.
    EXPECT_EQ(
        (std::vector<wxString>{"0|0.0|1"}),
        Query("select DateAnalyse, Distance, (select PointsAnalyse is null from TestsPoints where Id=9) from "
              "Tests where Id=9"));
    EXPECT_TRUE(Query("select * from ReportsData").empty());
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgStatus, kStatusTestChanged, 1, true}}), Messages(kMsgStatus));
}

TEST_F(CurrentTestTest, PurgingKeepsOnlyTheMovedZonesAnAnalysisUsed)
{
    OpenFixture();
    // This event makes zone 2 one that the analysis depends on. Zone 3 is movable too, but no
    // event refers to it.
    auto event = std::make_unique<CMyEvent>();
    event->m_Type = EventTrigger::InZoneFor;
    event->m_IdZone = 2;
    m_experiment.FindProtocol(1)->m_Events.push_back(std::move(event));
    const auto movedZones = [&]
    {
        std::vector<int> ids;
        for (const tObjectAdjust& entry : m_experiment.m_CurrentTest.m_StoredAdjust.GetObjectAdjusts())
            ids.push_back(entry.m_nIdZone);
        return ids;
    };
    struct Case
    {
        int test;
        std::vector<int> kept;
        size_t boxes;
    } cases[] = {{4, {}, 0}, {9, {2}, 1}};
    // Test 4 was never analysed (date 0), so both moved zones go without a word. Test 9 was
    // analysed (date 50): zone 2 stays because the event uses it, zone 3 goes, and one box tells
    // the user.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.test);
        m_ui.Clear();
        m_experiment.SetCurrentTest(c.test);
        m_experiment.m_CurrentTest.m_StoredAdjust.SetMovableZonePos(2, {30, 40});
        m_experiment.m_CurrentTest.m_StoredAdjust.SetMovableZonePos(3, {50, 60});
        // Both moves must be in place first, or an empty list after the purge would mean nothing.
        ASSERT_EQ((std::vector<int>{2, 3}), movedZones());
        m_Messages.clear();
        m_experiment.CurrentTest().PurgeArenaAdjust();
        EXPECT_EQ(c.kept, movedZones());
        ASSERT_EQ(c.boxes, m_ui.Boxes().size());
        if (c.boxes)
        {
            EXPECT_TRUE(m_ui.Boxes().front().text.StartsWith("Some movable zones"))
                << m_ui.Boxes().front().text;
        }
        // What is left is stored.
        const std::vector<wxString> stored =
            Rows(Working(), wxString::Format("select AdjustArena from Tests where Id=%d", c.test).utf8_str());
        ASSERT_EQ(1u, stored.size());
        EXPECT_EQ(m_experiment.m_CurrentTest.m_StoredAdjust.ToText(), stored.front());
        EXPECT_EQ((std::vector<tPostedMessage>{{kMsgStatus, kStatusTestInfo, 0, false}}),
                  Messages(kMsgStatus));
    }
}

TEST_F(CurrentTestTest, ASavedProtocolReachesTheCurrentTestsCopy)
{
    OpenFixture();
    m_experiment.SetCurrentTest(4);
    // Set to zero after the test was chosen, so the 1 expected below comes from FollowProtocol
    // alone.
    m_experiment.m_nResultsOutOfDate = 0;
    CProtocol other;
    other.CopyFrom(*m_experiment.FindProtocol(2));
    other.m_Name = "camera renamed";
    // Protocol 2 is not the one of test 4: the copy keeps the name "file" and no status message
    // goes out, yet the results are still marked out of date.
    m_experiment.CurrentTest().FollowProtocol(other);
    EXPECT_EQ("file", m_experiment.m_CurrentTest.m_Protocol.m_Name);
    EXPECT_TRUE(Messages(kMsgStatus).empty());
    EXPECT_EQ(1, m_experiment.m_nResultsOutOfDate);

    CProtocol own;
    own.CopyFrom(*m_experiment.FindProtocol(1));
    own.m_Name = "file renamed";
    m_experiment.CurrentTest().FollowProtocol(own);
    EXPECT_EQ("file renamed", m_experiment.m_CurrentTest.m_Protocol.m_Name);
    // The copy keeps its zones movable by the test's adjustment.
    EXPECT_TRUE(m_experiment.m_CurrentTest.m_Protocol.m_Zones.m_bAdjustable);
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgStatus, kStatusTestChanged, 0, false}}),
              Messages(kMsgStatus));
}

TEST_F(CurrentTestTest, TheTrackPointOfAFrameAndTheSpeedChartWithoutVideo)
{
    OpenFixture();
    std::vector<int> chartTimes;
    // Collects the times sent to the speed chart, so that both the number of calls and their
    // values can be compared at the end.
    m_experiment.m_Shell.m_ShowSpeedChartTime = [&](int ms) { chartTimes.push_back(ms); };
    tMyPoint sample;
    sample.NumFrame = 3;
    sample.MilliSec = 120;
    sample.ImgX = 50;
    sample.ImgY = 60;
    for (const int test : {4, 10})
    {
        SCOPED_TRACE(test);
        m_experiment.SetCurrentTest(test);
        // The track belongs to the current test, so the sample is added again after each change of
        // test.
        m_experiment.m_CurrentTest.m_Track.AddPoint(sample, false);
        m_picture.m_Calls.clear();
        // Frame 3 has the sample and gives "point"; frame 4 has none and gives "no point". Of
        // these four calls over two tests, one reaches the chart, with the sample's 120 ms.
        m_experiment.CurrentTest().ShowTrackPointAtFrame(3);
        m_experiment.CurrentTest().ShowTrackPointAtFrame(4);
        EXPECT_EQ((std::vector<wxString>{"point", "no point"}), m_picture.m_Calls);
    }
    // Only test 10, whose video file is gone, moves the chart's cursor.
    EXPECT_EQ((std::vector<int>{120}), chartTimes);
}

} // namespace
