/*
 * Measures video files with CVideoFile::InitFromFile and checks the record it fills: frame count
 * and range, picture size, duration, acquisition date and the kind of time base. The tests write
 * their files into a temporary folder, apart from one shared recording that is skipped when
 * absent. Records that already held another video are measured again, to show that nothing old
 * survives either a success or a refusal. The scan runner and the interface language are shared by
 * the whole program, so the tests that replace them put the earlier ones back at their end.
 */
#include "experiment/VideoFile.h"

#include "core/AppCore.h"
#include "detect/InfosAnalyse.h"
#include "platform/Version.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utime.h>

namespace
{

using testlib::VideoFormat;

constexpr int kFrames = 30;

// Files made from this spec run at 25 frames a second, which is where the 40 ms per frame in the
// expected durations comes from.
testlib::SyntheticVideoSpec SmallSpec(int frames)
{
    return testlib::SmallSpec(25, frames);
}

wxString W(const std::filesystem::path& path)
{
    // Takes the path's bytes as UTF-8; bytes that are not valid UTF-8 would give an empty string.
    return wxString::FromUTF8(path.string());
}

// What the file holds, read frame by frame by a reader of its own.
int CountReadableFrames(const std::filesystem::path& path)
{
    // Counts by stepping until grab fails, not by asking for the frame count, which may come from
    // the header. A file that cannot be opened gives 0.
    cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
    int n = 0;
    while (capture.grab())
        ++n;
    return n;
}

// The record a failed measure must leave: nothing but the path.
void ExpectResetToPath(const CVideoFile& video, const wxString& path)
{
    EXPECT_EQ(path, video.m_File);
    EXPECT_EQ(-1, video.m_Id);
    EXPECT_TRUE(video.m_Name.empty());
    EXPECT_EQ(0, video.m_Status);
    EXPECT_EQ(0, video.m_NbFrames);
    EXPECT_EQ(0, video.m_Duration);
    EXPECT_EQ(0, video.m_Width);
    EXPECT_EQ(0, video.m_Height);
    EXPECT_EQ(0, video.m_DateAcq);
    EXPECT_EQ(0, video.m_nTimingStamp);
    // Unset is -1 for the time base, as for the id, while counts, sizes and dates go back to 0.
    EXPECT_EQ(-1, video.m_nTimeBase);
    EXPECT_EQ(0, video.m_FrameTimes.GetCount());
}

// A record that held another video before.
CVideoFile UsedRecord()
{
    // The values differ from what a measure should leave, such as 999 frames and three frame
    // times, so a field that is not reset shows up in the comparisons.
    CVideoFile video;
    video.m_Id = 7;
    video.m_Name = "old";
    video.m_Status = CVideoFile::kStoredCopy;
    video.m_NbFrames = 999;
    video.m_Width = 1;
    video.m_FrameTimes.Assign({0, 10, 20});
    video.m_Uses.push_back({1, -1, 3});
    return video;
}

class VideoMeasureFormats : public testing::TestWithParam<testlib::VideoFormatInfo>
{
};

TEST_P(VideoMeasureFormats, EveryWriterFormatAndItsStoredCopy)
{
    const testlib::VideoFormatInfo& info = GetParam();
    if (!testlib::CanWrite(info.format))
        GTEST_SKIP() << info.name << " cannot be written here";
    testlib::TempDir dir;
    const auto path = dir.File(std::string("v") + info.extension);
    // The files are born before they are written: a slow encoder on a loaded machine takes seconds.
    const std::time_t before = std::time(nullptr);
    testlib::SyntheticVideo(SmallSpec(kFrames)).Write(path, info.format);
    const auto mvf = testlib::CopyAsMvf(path);

    // The copy is expected to measure exactly like the file it was made from, except for its time
    // base.
    const struct
    {
        std::filesystem::path file;
        int timeBase;
    } cases[] = {{path, kTimeBaseFixedRate}, {mvf, kTimeBaseOwn}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.filename().string());
        CVideoFile video = UsedRecord();
        ASSERT_TRUE(video.InitFromFile(W(c.file), false));
        EXPECT_EQ(W(c.file), video.m_File);
        EXPECT_EQ(-1, video.m_Id);
        EXPECT_TRUE(video.m_Name.empty());
        EXPECT_EQ(0, video.m_Status);
        EXPECT_TRUE(video.m_Uses.empty());
        EXPECT_EQ(kFrames, video.m_NbFrames);
        // 25 frames a second: the last frame is shown 29 * 40 ms after the first.
        EXPECT_EQ((kFrames - 1) * 40, video.m_Duration);
        EXPECT_EQ(320, video.m_Width);
        EXPECT_EQ(240, video.m_Height);
        EXPECT_EQ(CVideoFile::kApiFfmpeg, video.m_nCaptureApi);
        EXPECT_EQ(0, video.m_nFirstFrame);
        // Frame numbers start at 0 and the last one is included, so 30 frames end at 29.
        EXPECT_EQ(kFrames - 1, video.m_nLastFrame);
        EXPECT_EQ(c.timeBase, video.m_nTimeBase);
        EXPECT_EQ(platform::GetProgramVersionNumber(), video.m_nTimingStamp);
        // Only per-frame times have a table; the old one is gone.
        EXPECT_EQ(0, video.m_FrameTimes.GetCount());
        // The date has to lie between the start of the writing and now, with five seconds of slack
        // at either end.
        EXPECT_GE(video.m_DateAcq, before - 5);
        EXPECT_LE(video.m_DateAcq, std::time(nullptr) + 5);
    }
}

// Makes one test per format. GoogleTest needs unique names without spaces or punctuation, which
// TestNameOf has to supply.
INSTANTIATE_TEST_SUITE_P(Formats, VideoMeasureFormats, testing::ValuesIn(testlib::AllVideoFormats()),
                         [](const testing::TestParamInfo<testlib::VideoFormatInfo>& p)
                         { return testlib::TestNameOf(p.param); });

TEST(VideoMeasure, VariableRateFileGetsATimeForEveryFrame)
{
    testlib::TempDir dir;
    const auto path = dir.File("vfr.mkv");
    if (!testlib::WriteVariableRateMatroska(path))
        GTEST_SKIP() << "no ffmpeg";
    // The constant-rate file that WriteVariableRateMatroska leaves beside its result; it is
    // measured at the end of this test.
    const auto source = dir.File("vfr.source.avi");

    // Through the progress runner: the scan runs on another thread with the record's engine set.
    std::atomic<int> runs{0};
    std::atomic<bool> engineSet{false};
    CVideoFile video;
    VideoScanRunner previous = SetVideoScanRunner(
        [&](CVideoFile& measured)
        {
            ++runs;
            // Compares addresses because the runner must get the very record being measured: a
            // table filled in a copy would be lost.
            engineSet = &measured == &video && video.m_pWorkerEngine != nullptr;
            std::thread worker(
                [&measured] {
                    measured.m_pWorkerEngine->Source().BuildFrameTimestamps(nullptr, &measured.m_FrameTimes);
                });
            // Joined before the runner returns, since InitFromFile goes on to take the duration
            // from the finished table.
            worker.join();
        });
    ASSERT_TRUE(video.InitFromFile(W(path), true));
    EXPECT_EQ(1, runs.load());
    EXPECT_TRUE(engineSet.load());
    // The engine is lent to the record for the scan only; afterwards the pointer must be null
    // again.
    EXPECT_EQ(nullptr, video.m_pWorkerEngine);

    EXPECT_EQ(kTimeBaseFrameTimes, video.m_nTimeBase);
    ASSERT_EQ(100, video.m_FrameTimes.GetCount());
    EXPECT_EQ(100, video.m_NbFrames);
    EXPECT_EQ(99, video.m_nLastFrame - video.m_nFirstFrame);
    // The steps are uneven: 55 ms at the start, then 20 and 27 ms after frame 50. An average step
    // of 2980 / 99, about 30 ms, would put frame 50 near 1505 instead of 2000, so these values can
    // only come from real frame times.
    EXPECT_EQ(0, video.m_FrameTimes[0]);
    EXPECT_EQ(55, video.m_FrameTimes[1]);
    EXPECT_EQ(2000, video.m_FrameTimes[50]);
    EXPECT_EQ(2020, video.m_FrameTimes[51]);
    EXPECT_EQ(2047, video.m_FrameTimes[52]);
    // The last frame's time from the table, not from an average rate.
    EXPECT_EQ(2980, video.m_Duration);

    // Without progress the runner is not asked.
    CVideoFile direct;
    ASSERT_TRUE(direct.InitFromFile(W(path), false));
    EXPECT_EQ(1, runs.load());
    // The table is complete without the runner too, so progress changes how the scan is run and
    // not what it finds.
    EXPECT_EQ(100, direct.m_FrameTimes.GetCount());
    // The runner set above refers to locals of this test, so it must not stay installed after
    // them.
    SetVideoScanRunner(std::move(previous));

    // Measured again from a constant-rate file, the record drops the other video's times.
    const wxString constant = W(source);
    ASSERT_TRUE(direct.InitFromFile(constant, false));
    EXPECT_EQ(kTimeBaseFixedRate, direct.m_nTimeBase);
    EXPECT_EQ(0, direct.m_FrameTimes.GetCount());
    EXPECT_EQ(100, direct.m_NbFrames);
}

TEST(VideoMeasure, FilesThatAreNoVideoOfTwoFramesAreRefused)
{
    testlib::TempDir dir;
    // A readable video, but a single frame has no time step to measure.
    const auto one = dir.File("one.avi");
    testlib::SyntheticVideo(SmallSpec(1)).Write(one, VideoFormat::MjpgAvi);
    // The extension promises a video and the content is text, so a refusal has to come from
    // reading the file.
    const auto text = dir.Write("notes.avi", "not a video at all\n");
    const auto empty = dir.Write("empty.mkv", "");
    std::filesystem::create_directory(dir.File("folder.avi"));

    const wxString cases[] = {W(one),   W(dir.File("missing.avi")), W(text),
                              W(empty), W(dir.File("folder.avi")),  wxString()};
    for (const wxString& path : cases)
    {
        SCOPED_TRACE(path.utf8_string());
        // A refusal does not leave the record as it was: the old id, name and frames are wiped,
        // and m_File takes the refused path, even the empty one.
        CVideoFile video = UsedRecord();
        EXPECT_FALSE(video.InitFromFile(path, false));
        ExpectResetToPath(video, path);
    }
}

TEST(VideoMeasure, CutFileCountsTheFramesItStillHolds)
{
    testlib::TempDir dir;
    const auto whole = dir.File("whole.avi");
    testlib::SyntheticVideo(SmallSpec(60)).Write(whole, VideoFormat::MjpgAvi);
    // Half the bytes: the index at the end is lost and the header still claims 60 frames.
    const auto cut = dir.File("cut.avi");
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) / 2);
    const int readable = CountReadableFrames(cut);
    // Makes sure the cut did its work. With all 60 frames still readable, a count taken from the
    // header would pass as well; with hardly any, the file might be refused.
    ASSERT_GT(readable, 10);
    ASSERT_LT(readable, 60);

    CVideoFile video;
    ASSERT_TRUE(video.InitFromFile(W(cut), false));
    // If 29 frames were readable, the range would span 28 and the duration would be 28 * 40 = 1120
    // ms, not the 2360 ms of the whole file.
    EXPECT_EQ(readable, video.m_NbFrames);
    EXPECT_EQ(readable - 1, video.m_nLastFrame - video.m_nFirstFrame);
    EXPECT_EQ((readable - 1) * 40, video.m_Duration);
}

TEST(VideoMeasure, AcquisitionDateIsTheBirthTimeWhereTheFileSystemKeepsOne)
{
    testlib::TempDir dir;
    const auto path = dir.File("old.avi");
    testlib::SyntheticVideo(SmallSpec(5)).Write(path, VideoFormat::MjpgAvi);
    // Modified long ago: only a file system without birth times gives this date.
    const std::time_t modified = 978307200; // 2001-01-01
    // Access time first, then modification time. utime cannot set the birth time, so the two dates
    // are now years apart and the result shows which one was taken.
    const utimbuf times{modified, modified};
    ASSERT_EQ(0, utime(path.c_str(), &times));

    // The system's own tool tells whether the birth time is kept (0: it is not).
    long long birth = -1;
    const std::string command = "stat --format=%W '" + path.string() + "'";
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        if (std::fscanf(pipe, "%lld", &birth) != 1)
            birth = -1;
        pclose(pipe);
    }
    // A tool that did not run or printed no number leaves -1. That is not the same as 0, and the
    // test cannot tell which date to expect, so it ends here.
    ASSERT_GE(birth, 0);

    CVideoFile video;
    ASSERT_TRUE(video.InitFromFile(W(path), false));
    EXPECT_EQ(birth > 0 ? birth : modified, video.m_DateAcq);
}

TEST(VideoMeasure, RealRecording)
{
    const std::filesystem::path path = testlib::SharedDataFile("open-field-mouse.mp4");
    if (path.empty())
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    CVideoFile video;
    ASSERT_TRUE(video.InitFromFile(W(path), false));
    EXPECT_EQ(10000, video.m_NbFrames);
    EXPECT_EQ(640, video.m_Width);
    EXPECT_EQ(480, video.m_Height);
    EXPECT_EQ(kTimeBaseFixedRate, video.m_nTimeBase);
    // 30 frames a second.
    EXPECT_EQ(333300, video.m_Duration);
}

TEST(VideoLabels, FollowTheLanguageAndServeEveryThread)
{
    CAppLanguage& language = AppCore().m_Language;
    const std::uint16_t before = language.GetInterfaceLanguage();
    language.SetInterfaceLanguage(1033);
    const tVideoLabels english = LoadVideoLabels();
    EXPECT_EQ("Video", english.m_Video);
    EXPECT_EQ("Unknown size", english.m_NoSize);
    EXPECT_EQ("Recorded on %s", english.m_RecordedOn);

    language.SetInterfaceLanguage(1036);
    std::vector<std::thread> threads;
    // Counts the loads that gave both French labels: 4 threads with 50 loads each make 200. It is
    // atomic because the threads add to it at the same time.
    std::atomic<int> french{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&french]
            {
                for (int k = 0; k < 50; ++k)
                {
                    // The language was chosen on the main thread; a worker must see that choice
                    // and not a default of its own.
                    const tVideoLabels labels = LoadVideoLabels();
                    if (labels.m_Video == wxString::FromUTF8("Vidéo") && labels.m_NoSize == "Taille inconnue")
                        ++french;
                }
            });
    // All workers must be done before the language changes again, or late loads would no longer be
    // French.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(200, french.load());
    CVideoFile video;
    // With only an id set, the display name is made of the translated label and that id.
    video.m_Id = 4;
    EXPECT_EQ(wxString::FromUTF8("Vidéo 4"), video.GetDisplayName());

    language.SetInterfaceLanguage(before);
    // The language found at the start is not known here, so the label is compared with the string
    // table instead of a fixed text.
    EXPECT_EQ(LangString(IDS_VIDEO), LoadVideoLabels().m_Video);
}

} // namespace
