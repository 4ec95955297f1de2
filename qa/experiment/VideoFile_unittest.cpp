/*
 * Checks how CVideoFile turns its fields into paths, database columns, arena links and display
 * text. Most cases build a video with MakeVideo and compare the result of one call with a literal.
 * Stored paths and the number of a pending recording also depend on the experiment, which a test
 * supplies by keeping a FakeExperimentHost alive without passing it on. The file and timing
 * columns are tested in both directions, so their formatting and parsing must change together.
 * Test details for the HTML are not held by the video but come from a lookup callback.
 */
#include "core/HtmlEscape.h"
#include "experiment/VideoFile.h"

#include "FakeExperimentHost.h"
#include "core/AppCore.h"
#include "experiment/ExperimentDb.h"
#include "testlib/TempExperiment.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace
{

// The defaults give a video with neither file nor part, the state in which its path is derived
// from the id and status.
CVideoFile MakeVideo(int id, std::uint16_t status, const wxString& file = "", int part = 0)
{
    CVideoFile video;
    video.m_Id = id;
    video.m_Status = status;
    video.m_File = file;
    video.m_nPart = part;
    return video;
}

TEST(VideoFileTest, StoredVideoPaths)
{
    // The folder of stored videos follows from the first path: /data/Rats.mvdb gives
    // /data/Rats_files. The host has to outlive the calls below, since GetFilePath reaches it
    // without being given it.
    FakeExperimentHost host("/data/Rats.mvdb", "/data/Rats.mvd~");
    host.m_recording = "/data/Rats_files/Video_tmp.mvf";
    constexpr std::uint16_t recordedTest = CVideoFile::kRecorded | CVideoFile::kTestVideo;
    struct Case
    {
        const char* name;
        CVideoFile video;
        bool force;
        bool relative;
        wxString expected;
    };
    // A name is built from the id when m_File is empty or the video is a stored copy: id 12 with
    // part 2 gives Test_12_2.mvf, and part 0 adds no suffix. For a stored copy, force brings back
    // the source path instead. Relative paths start at the experiment's folder, and a file outside
    // it keeps its full path. The pending recording has id -1, so its path comes from the host.
    const std::vector<Case> cases = {
        {"test video part", MakeVideo(12, recordedTest, "", 2), false, false,
         "/data/Rats_files/Test_12_2.mvf"},
        {"test video", MakeVideo(12, recordedTest), false, false, "/data/Rats_files/Test_12.mvf"},
        {"other video", MakeVideo(12, 0), false, false, "/data/Rats_files/Video_12.mvf"},
        {"external file", MakeVideo(12, 0, "/films/a.avi"), false, false, "/films/a.avi"},
        {"stored copy", MakeVideo(3, CVideoFile::kStoredCopy, "/films/a.avi"), false, false,
         "/data/Rats_files/Video_3.mvf"},
        {"stored copy's source", MakeVideo(3, CVideoFile::kStoredCopy, "/films/a.avi"), true, false,
         "/films/a.avi"},
        {"relative inside", MakeVideo(12, recordedTest), false, true, "Rats_files/Test_12.mvf"},
        {"relative outside", MakeVideo(12, 0, "/films/a.avi"), false, true, "/films/a.avi"},
        {"recording not stored yet", MakeVideo(-1, CVideoFile::kPendingRecording), false, false,
         "/data/Rats_files/Video_tmp.mvf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.video.GetFilePath(c.force, c.relative));
    }
    // A folder given as third argument replaces Rats_files, while the name is still built from the
    // id.
    EXPECT_EQ("/other/Video_5.mvf", MakeVideo(5, 0).GetFilePath(false, false, "/other/"));
}

TEST(VideoFileTest, FileColumnKeepsThePartOfARecordedTestVideo)
{
    struct Case
    {
        CVideoFile video;
        wxString column;
    };
    constexpr std::uint16_t recordedTest = CVideoFile::kRecorded | CVideoFile::kTestVideo;
    // The part is written only when both status bits are set, the file is empty and the part is
    // not 0. A file path wins over the part, so the last case loses its 3.
    const std::vector<Case> cases = {
        {MakeVideo(1, recordedTest, "", 3), "[[3]]"},
        {MakeVideo(1, recordedTest, "", 0), ""},
        {MakeVideo(1, CVideoFile::kTestVideo, "", 3), ""},
        {MakeVideo(1, recordedTest, "/a/b.avi", 3), "/a/b.avi"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.column, c.video.FormatFileColumn());
        // Parsing starts from a wrong file and part to show that it overwrites both: an empty
        // column has to clear "old" and 9.
        CVideoFile read = MakeVideo(1, c.video.m_Status, "old", 9);
        read.ParseFileColumn(c.column);
        EXPECT_EQ(c.video.m_File, read.m_File);
        EXPECT_EQ(c.column == "[[3]]" ? 3 : 0, read.m_nPart);
    }
    CVideoFile odd;
    // Text inside complete double brackets is taken as a part even if it is no number, which
    // leaves part 0 and no file. With one closing bracket missing it is an ordinary file name.
    odd.ParseFileColumn("[[x]]");
    EXPECT_EQ("", odd.m_File);
    EXPECT_EQ(0, odd.m_nPart);
    odd.ParseFileColumn("[[]");
    EXPECT_EQ("[[]", odd.m_File);
}

TEST(VideoFileTest, TimingFieldsAndText)
{
    struct Case
    {
        wxString infos;
        wxString text;
    };
    // Six fields are needed: five of them, or a 0 in the third, make the whole text Unknown. The
    // second field selects the first word and the sixth the second word, each with its own
    // fallback, as 42 and 7 show. The 3 pts count the frame times added below and are not in the
    // parsed text.
    const std::vector<Case> cases = {
        {"0|1900|5|0|249|2", "FFMPEG, mSec, 3 pts, 0 -> 249, "},
        {"0|1400|5|1|10|1", "MSMF, Fps, 3 pts, 1 -> 10, "},
        {"0|700|5|0|9|7", "DSHOW, Unknown, 3 pts, 0 -> 9, "},
        {"0|42|5|0|9|0", "Unknown, Morv, 3 pts, 0 -> 9, "},
        {"0|1900|5|0|249", "Unknown"},
        {"  ", "Unknown"},
        {"0|1900|0|0|249|2", "Unknown"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.infos);
        CVideoFile video;
        for (int t : {0, 40, 80})
            video.m_FrameTimes.Add(t);
        video.ParseInfos(c.infos);
        EXPECT_EQ(c.text, video.GetTimingInfosText());
        if (c.text != "Unknown")
        {
            CVideoFile again;
            again.ParseInfos(video.FormatInfos());
            EXPECT_EQ(video.FormatInfos(), again.FormatInfos());
        }
    }
    CVideoFile video;
    video.ParseInfos("0|1900|5|0|249|2");
    // A text that is too short must not leave values of the previous parse behind, so all six
    // fields go back to their defaults.
    video.ParseInfos("0|1900|5");
    EXPECT_EQ("0|0|0|-1|-1|-1", video.FormatInfos());
}

TEST(VideoFileTest, UsesStaySortedOnePerArena)
{
    CVideoFile video;
    // Protocol and arena together are the key, and -1, the main arena, sorts before 0. The entries
    // arrive out of order, and {2, 1, 22} replaces {2, 1, 21} instead of joining it.
    video.SetSourceArenaTest({5, 0, 50});
    video.SetSourceArenaTest({2, 1, 21});
    video.SetSourceArenaTest({5, -1, 51});
    video.SetSourceArenaTest({2, -1, 20});
    video.SetSourceArenaTest({2, 1, 22});
    EXPECT_EQ((std::vector<tSourceArenaTest>{{2, -1, 20}, {2, 1, 22}, {5, -1, 51}, {5, 0, 50}}),
              video.m_Uses);
    // As filters, -1 means any protocol and -2 any arena, because -1 is already a real arena. A
    // filled list has a comma at both ends, which lets ",22," be searched for without hitting part
    // of a longer id.
    EXPECT_EQ(",20,22,51,50,", video.GetTestIdList(-1, -2));
    EXPECT_EQ(",22,", video.GetTestIdList(2, 1));
    EXPECT_EQ("", video.GetTestIdList(3, -2));
    EXPECT_TRUE(video.IsArenaUsed(5, -2));
    EXPECT_FALSE(video.IsArenaUsed(5, 1));
    EXPECT_EQ(51, video.FindTestForArena(5, -1));
    EXPECT_EQ(-1, video.FindTestForArena(5, 3));
    video.RemoveTest(22);
    EXPECT_EQ(0, video.CountTestsForArena(2, 1));

    CVideoFile copy = video;
    EXPECT_TRUE(copy == video);
    copy.m_Uses[0].m_IdTest = 99;
    EXPECT_FALSE(copy == video);
}

TEST(VideoFileTest, FreeArenasFollowThePictureSize)
{
    // Protocols 1 and 2 accept only their own picture size, while the flag lets protocol 3 take
    // another. At 640 x 480 protocol 2 drops out, and test 7 holds the main arena of protocol 1,
    // which leaves 1;0 and 3;-1.
    const std::vector<tVideoProtocol> protocols = {
        {1, 640, 480, false, 1}, {2, 800, 600, false, 0}, {3, 800, 600, true, 0}};
    CVideoFile video;
    video.m_Width = 640;
    video.m_Height = 480;
    video.SetSourceArenaTest({1, -1, 7});
    int count = 0;
    EXPECT_EQ("|1;0|3;-1|", video.GetFreeArenasText(protocols, count));
    EXPECT_EQ(2, count);
    // A size of 0 x 0 rules out no protocol, so 2;-1 joins the list. The count is set anew by each
    // call, not added to.
    video.m_Width = video.m_Height = 0;
    EXPECT_EQ("|1;0|2;-1|3;-1|", video.GetFreeArenasText(protocols, count));
    EXPECT_EQ(3, count);
    EXPECT_EQ("", video.GetFreeArenasText({}, count));
    EXPECT_EQ(0, count);
}

TEST(VideoFileTest, DisplayNames)
{
    testlib::TempExperiment experiment;
    FakeExperimentHost host(experiment.Path(), experiment.Path());
    EXPECT_EQ("b", MakeVideo(4, 0, "/a/b.avi").GetDisplayName());
    EXPECT_EQ("b.c", MakeVideo(4, 0, "/a/b.c.avi").GetDisplayName());
    EXPECT_EQ("rat 1", MakeVideo(4, 0, "C:\\films\\rat 1.avi").GetDisplayName());
    CVideoFile named = MakeVideo(4, 0, "/a/b.avi");
    named.m_Name = "Mine";
    EXPECT_EQ("Mine", named.GetDisplayName());
    EXPECT_EQ("plain.avi", MakeVideo(4, 0, "plain.avi").GetDisplayName());
    EXPECT_EQ("Video 4", MakeVideo(4, CVideoFile::kRecorded, "/a/b.avi").GetDisplayName());
    EXPECT_EQ("Video 1", MakeVideo(-1, CVideoFile::kPendingRecording).GetDisplayName());
    {
        // The block ends the connection before the next name is asked for. The number of a pending
        // recording follows the Videos table: 1 while it is empty, 3 after these two rows.
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        ASSERT_EQ(0, db.Execute("insert into Videos(Name) values ('x')"));
        ASSERT_EQ(0, db.Execute("insert into Videos(Name) values ('y')"));
    }
    EXPECT_EQ("Video 3", MakeVideo(-1, CVideoFile::kPendingRecording).GetDisplayName());
}

TEST(VideoFileTest, HtmlEscapesEveryName)
{
    testlib::TempDir dir;
    const wxString file = wxString::FromUTF8(dir.Write("a<b>.avi", "x").string());
    CVideoFile video = MakeVideo(4, 0, file);
    video.m_NbFrames = 251;
    video.m_Duration = 10000;
    video.m_Width = 640;
    video.m_Height = 480;
    video.SetSourceArenaTest({1, -1, 10});
    video.SetSourceArenaTest({1, 0, 11});
    video.SetSourceArenaTest({2, -1, 12});
    // Test 11 is used by the video but missing here, so the lookup returns nullopt for it.
    const std::map<int, tVideoTestInfo> tests = {
        {10, {"Rat <1>", 1, -1, "Open <field>", "Arena<main>", TestStatus::Analysed}},
        {12, {"Rat 3", 2, -1, "Maze", "Arena", TestStatus::Acquired}},
    };
    const VideoTestLookup lookup = [&](int id) -> std::optional<tVideoTestInfo>
    {
        const auto it = tests.find(id);
        return it == tests.end() ? std::nullopt : std::optional<tVideoTestInfo>(it->second);
    };
    // Test 11 gets no line, yet the link numbers count the uses of the video: 500 for the first
    // and 502 for the third. An opening < inside a name is doubled, so that it is not read as a
    // tag.
    const wxString html = video.BuildInfosHtml(CVideoFile::kHtmlOrigin | CVideoFile::kHtmlTests |
                                                   CVideoFile::kHtmlTestLinks | CVideoFile::kHtmlStatusIcons,
                                               -1, -2, lookup);
    EXPECT_EQ("'" + EscapeHtmlText(file) +
                  "'<br>"
                  "<ilst idres=175 cx=16 cy=15 index=5>  Rat <<1> ( Arena<<main>, Open <<field> )  "
                  "<a msg=\"500\"><bmp idres=329></a><br>"
                  "<ilst idres=175 cx=16 cy=15 index=3>  Rat 3 ( Arena, Maze )  <a msg=\"502\"><bmp "
                  "idres=329></a><br>",
              html);
    EXPECT_EQ("<br>", video.BuildInfosHtml(CVideoFile::kHtmlTests, 3, -2, lookup));
    // The size's label brings its own colon.
    EXPECT_TRUE(
        video.BuildInfosHtml(CVideoFile::kHtmlFrames, -1, -2, lookup).Contains("Image size : 640 * 480<br>"));
    // The titles are plain text, so here the < stays single.
    EXPECT_EQ("Rat <1>\nRat 3", video.GetTestTitles(-1, -2, lookup));
    EXPECT_EQ("", MakeVideo(4, 0).BuildInfosHtml(CVideoFile::kHtmlOrigin, -1, -2, lookup));
}

} // namespace
