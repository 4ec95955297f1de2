#include "experiment/RecordingKeep.h"

#include "ModelFixture.h"
#include "core/AppCore.h"
#include "experiment/VideoRows.h"
#include "platform/OwnFile.h"
#include "testlib/ChildProcess.h"
#include "testlib/SyntheticVideo.h"
#include "video/Recording.h"
#include "video/VideoEngine.h"

#include <opencv2/videoio.hpp>
#include <wx/file.h>
#include <wx/filename.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace
{

class RecordingKeepTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        RunSql(m_file.Path(), {"insert into Protocols(Id, Name) values (2, 'Maze')",
                               "insert into Videos(Id, Name) values (4, 'older')"});
        Open();
        m_side = m_experiment.GetFilesFolder();
        ASSERT_TRUE(wxFileName::Mkdir(m_side, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    }

    // A recording as the recorder leaves it: an AVI of frames, its times one a line.
    tRecording Record(const wxString& path, int frames, int timesWritten)
    {
        tRecording r;
        r.m_strPath = path;
        r.m_strTimesPath = path + ".times";
        {
            const testlib::SyntheticVideo video(testlib::CompactSpec(320, 240, frames));
            cv::VideoWriter writer(std::string(path.utf8_str()), cv::CAP_FFMPEG, kRecordFourccMpeg4, 25.0,
                                   cv::Size(320, 240), true);
            for (int i = 0; i < frames; ++i)
                writer.write(video.Frame(i));
        }
        std::ofstream times(std::string(r.m_strTimesPath.utf8_str()));
        for (int i = 0; i < timesWritten; ++i)
        {
            times << i * 40 << "\n";
            r.m_times.Add(i * 40);
        }
        r.m_nWidth = 320;
        r.m_nHeight = 240;
        r.m_nDate = 1700000000;
        return r;
    }

    wxString m_side;
};

TEST_F(RecordingKeepTest, AKeptRecordingIsOneVideoRowWithItsFileUnderItsLastingName)
{
    tRecording recording = Record(m_side + "Video_tmp-1-0.avi", 12, 12);
    const wxString temporary = recording.m_strPath;
    CVideoFile video;
    DescribeRecording(recording, video);
    video.m_Name = "Morning";
    video.m_IdProtocol = 2;
    wxString reason;
    ASSERT_TRUE(StoreRecording(m_experiment, recording, video, reason)) << reason;
    EXPECT_EQ(5, video.m_Id);
    EXPECT_EQ((std::vector<wxString>{"5|Morning||2|1|1700000000|12|440|320|240"}),
              Query("select Id, Name, File, IdProtocol, Status, DateAcq, NbFrames, Duration, Width, Height "
                    "from Videos where Id = 5"));
    // The stored times are the recorder's, read back through the blob's own decoder.
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(Working()));
    CFrameTimeTable stored;
    ASSERT_TRUE(LoadVideoFrameTimes(db, 5, stored));
    ASSERT_EQ(12, stored.GetCount());
    EXPECT_EQ(440, stored[11]);
    const wxString kept = m_side + "Video_5.mvf";
    EXPECT_EQ(kept, recording.m_strPath);
    EXPECT_EQ(kept, m_experiment.FindVideo(5)->GetFilePath());
    EXPECT_FALSE(wxFileName::FileExists(temporary));
    EXPECT_FALSE(wxFileName::FileExists(temporary + ".times"));
    cv::VideoCapture reader(std::string(kept.utf8_str()), cv::CAP_FFMPEG);
    EXPECT_TRUE(reader.isOpened());
}

TEST_F(RecordingKeepTest, AKeepThatFailsStoresNothingAndLeavesTheRecordingAsItWas)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        std::function<void()> undo;
    };
    SQLite::Database holder;
    const wxString outside = Folder() + "elsewhere/";
    ASSERT_TRUE(wxFileName::Mkdir(outside, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString hidden = Folder() + "side-away";
    const Case cases[] = {
        {"the name is taken", [&] { wxFile(m_side + "Video_5.mvf", wxFile::write).Write("theirs"); },
         [&] { wxRemoveFile(m_side + "Video_5.mvf"); }},
        {"no side folder", [&] { ASSERT_TRUE(wxRenameFile(m_side.BeforeLast('/'), hidden)); },
         [&] { ASSERT_TRUE(wxRenameFile(hidden, m_side.BeforeLast('/'))); }},
        {"the file is locked by another writer",
         [&]
         {
             ASSERT_EQ(SQLITE_OK, holder.Open(Working()));
             ASSERT_EQ(SQLITE_OK, holder.Execute("begin immediate"));
         },
         [&]
         {
             holder.Execute("rollback");
             holder.Close();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tRecording recording = Record(outside + "Video_tmp-1-0.avi", 6, 6);
        const tRecording before = recording;
        c.prepare();
        CVideoFile video;
        DescribeRecording(recording, video);
        wxString reason;
        EXPECT_FALSE(StoreRecording(m_experiment, recording, video, reason));
        EXPECT_FALSE(reason.empty());
        c.undo();
        EXPECT_EQ((std::vector<wxString>{"4"}), Query("select Id from Videos"));
        EXPECT_EQ(nullptr, m_experiment.FindVideo(5));
        EXPECT_EQ(before.m_strPath, recording.m_strPath);
        EXPECT_TRUE(wxFileName::FileExists(recording.m_strPath));
        EXPECT_TRUE(wxFileName::FileExists(recording.m_strTimesPath));
        EXPECT_FALSE(wxFileName::FileExists(m_side + "Video_5.mvf"));
        DeleteRecordingFiles(recording);
    }
}

TEST_F(RecordingKeepTest, RecordingsOfEndedRunsAreOfferedCutToTheirFramesAndEmptyOnesGo)
{
    const pid_t ended = testlib::EndedProcessId();
    const wxString mine = m_side + wxString::Format("Video_tmp-%d-0.avi", static_cast<int>(::getpid()));
    const wxString full = m_side + wxString::Format("Video_tmp-%d-1.avi", static_cast<int>(ended));
    const wxString longTimes = m_side + wxString::Format("Video_tmp-%d-2.avi", static_cast<int>(ended));
    const wxString empty = m_side + wxString::Format("Video_tmp-%d-3.avi", static_cast<int>(ended));
    Record(mine, 5, 5);
    Record(full, 8, 8);
    // The times ran ahead of what the writer had put in the file, and the last line was cut.
    Record(longTimes, 6, 9);
    {
        std::ofstream cut(std::string((longTimes + ".times").utf8_str()), std::ios::app);
        cut << "36";
    }
    wxFile(empty, wxFile::write).Write("RIFF");
    wxFile(m_side + "Video_tmp.avi", wxFile::write).Write("not ours by name");

    const std::vector<tRecording> left = CollectLeftRecordings(m_experiment);
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(full, left[0].m_strPath);
    EXPECT_EQ(8, left[0].GetFrameCount());
    EXPECT_EQ(longTimes, left[1].m_strPath);
    EXPECT_EQ(6, left[1].GetFrameCount());
    EXPECT_EQ(200u, left[1].GetDuration());
    EXPECT_EQ(320, left[1].m_nWidth);
    // This run's recording is its own; a file that holds no frame goes with its times.
    EXPECT_TRUE(wxFileName::FileExists(mine));
    EXPECT_FALSE(wxFileName::FileExists(empty));
    EXPECT_TRUE(wxFileName::FileExists(m_side + "Video_tmp.avi"));
}

TEST_F(RecordingKeepTest, DroppingOrClosingRemovesOnlyTheRecordingsOwnFiles)
{
    tRecording recording = Record(m_side + "Video_tmp-1-0.avi", 4, 4);
    wxFile(m_side + "Video_3.mvf", wxFile::write).Write("a stored video");
    CVideoEngine engine;
    engine.Source().SetTempVideoPath(m_side + "Video_3.mvf");
    m_experiment.CurrentVideo().View() = {&engine, nullptr};
    m_experiment.CurrentVideo().PendingRecording() = recording;
    m_experiment.m_CurrentVideo.m_Status = CVideoFile::kPendingRecording;
    m_experiment.DeleteTempVideoFile();
    m_experiment.CurrentVideo().View() = {};
    EXPECT_FALSE(wxFileName::FileExists(recording.m_strPath));
    EXPECT_FALSE(wxFileName::FileExists(recording.m_strTimesPath));
    EXPECT_TRUE(wxFileName::FileExists(m_side + "Video_3.mvf"));
    EXPECT_TRUE(m_experiment.CurrentVideo().PendingRecording().IsEmpty());
}

} // namespace
