/*
 * Tests the export of a video with drawings into a new file, and that a cancel, a failure or an
 * exception leaves no partial file. The fixture opens a 60-frame clip; a composer records its
 * calls and paints a square, a progress object can cancel or throw, and ReadAll decodes the
 * result, so that frame numbers, square and rate can be checked. The last two tests work as a
 * pair: children are killed while exporting, and the next export must remove their temporaries.
 */
#include "video/VideoEngine.h"

#include "FolderListing.h"
#include "LangIds.h"
#include "core/AppCore.h"

#include "testlib/ChildProcess.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <wx/filename.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace
{

TEST(ExportSettings, RangeAndCropAreNormalised)
{
    struct RangeCase
    {
        // As unsigned, -3 is 4294967293 and so lies after the end 20: that case resets both ends,
        // which is why it wants 99 and not 20. An end of -1 is only too large and leaves the start
        // 10 alone.
        int start, end, count, wantStart, wantEnd;
    } ranges[] = {
        {50, 40, 100, 0, 99},   // start after end: the whole video
        {10, 500, 100, 10, 99}, // end past the last frame
        {-3, 20, 100, 0, 99},   // a negative start is a huge one, compared unsigned
        {10, -1, 100, 10, 99},  // so is a negative end: clipped to the last frame
        {0, 0, 1, 0, 0},        // one frame
    };
    for (const RangeCase& c : ranges)
    {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        tExportVideoSettings s;
        s.nStartFrame = c.start;
        s.nEndFrame = c.end;
        NormaliseExportRange(s, c.count);
        EXPECT_EQ(c.wantStart, s.nStartFrame);
        EXPECT_EQ(c.wantEnd, s.nEndFrame);
    }

    struct CropCase
    {
        // The initialisers give the two frame numbers first, then left, top, right and bottom.
        tExportVideoSettings in;
        int width, height;
        // The wanted edges are all even. Left 1 moves out to 0 and right 111 to 112, but 641 in a
        // video 641 wide drops to 640, since 642 would lie outside. Negative edges become 0, edges
        // past the frame stop at its size, and an empty crop means the whole frame.
        int l, t, r, b;
    } crops[] = {
        {{0, 0, 10, 10, 111, 110}, 640, 480, 10, 10, 112, 110},
        {{0, 0, 1, 0, 640, 480}, 640, 480, 0, 0, 640, 480},
        {{0, 0, 0, 0, 641, 481}, 641, 481, 0, 0, 640, 480},
        {{}, 640, 480, 0, 0, 640, 480},
        {{0, 0, -20, -20, 101, 51}, 640, 480, 0, 0, 102, 52},
        {{0, 0, 600, 400, 900, 900}, 640, 480, 600, 400, 640, 480},
    };
    for (const CropCase& c : crops)
    {
        SCOPED_TRACE(testing::Message()
                     << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
        tExportVideoSettings s = c.in;
        NormaliseExportCrop(s, c.width, c.height);
        EXPECT_EQ(c.l, s.left);
        EXPECT_EQ(c.t, s.top);
        EXPECT_EQ(c.r, s.right);
        EXPECT_EQ(c.b, s.bottom);
    }

    // H264 stays H.264, a source code of 0 gets H.264 as well, and WVC1 is written as MPEG-4.
    EXPECT_EQ(kExportFourccH264, ExportFourccFor(cv::VideoWriter::fourcc('H', '2', '6', '4')));
    EXPECT_EQ(kExportFourccH264, ExportFourccFor(0));
    EXPECT_EQ(kExportFourccMpeg4, ExportFourccFor(cv::VideoWriter::fourcc('W', 'V', 'C', '1')));
}

// Remembers what it was asked to draw and paints a white square, so that the written file shows
// the drawing went in.
class CRecordingComposer : public IExportComposer
{
public:
    void Compose(cv::Mat& frame, int index, int counter) override
    {
        // Recorded before the hook runs, so the hook gets 1 for the first frame, and a drawing
        // that throws is still counted.
        calls.emplace_back(index, counter);
        cv::rectangle(frame, cv::Rect(200, 100, 40, 40), cv::Scalar::all(255), cv::FILLED);
        if (onCompose)
            onCompose(static_cast<int>(calls.size()));
    }
    std::vector<std::pair<int, int>> calls;
    // Optional; lets a test throw or create a file in the middle of an export.
    std::function<void(int)> onCompose;
};

// Cancels by the number of progress reports received, not by their percentages, so a large number
// turns it into a plain recorder.
class CCancelAfter : public IExportProgress
{
public:
    explicit CCancelAfter(int frames) : m_nFrames(frames) {}
    bool IsCancelled() const override { return static_cast<int>(percents.size()) >= m_nFrames; }
    void SetProgress(int percent) override { percents.push_back(percent); }
    std::vector<int> percents;

private:
    int m_nFrames;
};

struct ReadBack
{
    std::vector<cv::Mat> frames;
    int fourcc = 0;
    double fps = 0;
};

// A file that does not open gives an empty result, which the callers' checks on the number of
// frames then report.
ReadBack ReadAll(const std::filesystem::path& path)
{
    ReadBack result;
    cv::VideoCapture reader(path.string(), cv::CAP_FFMPEG);
    if (!reader.isOpened())
        return result;
    result.fourcc = static_cast<int>(reader.get(cv::CAP_PROP_FOURCC));
    result.fps = reader.get(cv::CAP_PROP_FPS);
    cv::Mat frame;
    // Copied because the reader may decode the next frame into the same buffer, and the stored
    // frames would then all show the last picture.
    while (reader.read(frame))
        result.frames.push_back(frame.clone());
    return result;
}

// Gives each test a folder holding only clip.avi and a fresh engine with that clip open, so a
// listing of the folder shows whatever an export left behind.
class TrackedExport : public testing::Test
{
protected:
    void SetUp() override
    {
        m_video = m_dir.File("clip.avi");
        testlib::SyntheticVideo(testlib::CompactSpec(320, 240, 60))
            .Write(m_video, testlib::VideoFormat::MjpgAvi);
        const wxString file = wxString::FromUTF8(m_video.string());
        ASSERT_EQ(kOpenDone, m_engine.OpenVideoFile(&file));
        ASSERT_EQ(60, m_engine.Source().GetFrameCount());
    }

    wxString Out(const std::string& name) const { return wxString::FromUTF8(m_dir.File(name).string()); }

    // Declared before the engine and so destroyed after it: the folder is removed once the engine
    // that has the clip open is gone.
    testlib::TempDir m_dir;
    std::filesystem::path m_video;
    CVideoEngine m_engine;
};

TEST_F(TrackedExport, TheRangeIsWrittenFrameByFrameWithTheDrawingInEitherCodec)
{
    struct Case
    {
        int fourcc;
        const char* name;
    } cases[] = {{kExportFourccH264, "h264.mp4"}, {kExportFourccMpeg4, "mpeg4.mp4"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRecordingComposer composer;
        // Far more reports than this export makes, so nothing is cancelled.
        CCancelAfter progress(1000);
        tExportVideoSettings settings;
        settings.nStartFrame = 10;
        settings.nEndFrame = 30;
        const tExportResult result =
            m_engine.ExportTrackedVideo(Out(c.name), c.fourcc, settings, 0, composer, &progress);
        ASSERT_EQ(ExportOutcome::Written, result.outcome) << result.reason;
        // Both ends are included: 30 - 10 + 1 = 21.
        EXPECT_EQ(21, result.framesWritten);
        ASSERT_EQ(21u, composer.calls.size());
        for (int k = 0; k < 21; ++k)
            EXPECT_EQ(std::make_pair(10 + k, 10 + k), composer.calls[static_cast<size_t>(k)]);
        EXPECT_EQ(0, progress.percents.front());
        EXPECT_EQ(100, progress.percents.back());

        const ReadBack back = ReadAll(m_dir.File(c.name));
        EXPECT_EQ(c.fourcc, back.fourcc);
        EXPECT_NEAR(25.0, back.fps, 0.1);
        ASSERT_EQ(21u, back.frames.size());
        for (int k = 0; k < 21; ++k)
        {
            const cv::Mat& frame = back.frames[static_cast<size_t>(k)];
            EXPECT_EQ(10 + k, testlib::ReadFrameNumberMark(frame)) << k;
            // Row 120, column 220 is the middle of the drawn square. Both codecs lose detail,
            // hence a limit of 230 instead of exactly 255.
            const cv::Vec3b square = frame.at<cv::Vec3b>(120, 220);
            EXPECT_GT(square[0], 230) << k;
        }
        // Like any other export: what a new file of the user gets, not the private temporary's mode.
        struct stat written
        {
        };
        ASSERT_EQ(0, ::stat(m_dir.File(c.name).c_str(), &written));
        // The mask can only be read by setting it, so it is set to 0 and put back at once. With a
        // mask of 022 the file should have 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(0666 & ~mask, written.st_mode & 0777);
    }
    // Checked after both exports: the two files are there under their names and no temporary
    // beside them.
    EXPECT_EQ((std::vector<std::string>{"clip.avi", "h264.mp4", "mpeg4.mp4"}), Listing(m_dir.Path()));
}

TEST_F(TrackedExport, TheCropIsTheRegionWrittenAndEven)
{
    CRecordingComposer composer;
    tExportVideoSettings settings;
    settings.nStartFrame = 0;
    settings.nEndFrame = 4;
    settings.left = 190;
    settings.top = 90;
    settings.right = 251;
    settings.bottom = 150;
    ASSERT_EQ(ExportOutcome::Written,
              m_engine.ExportTrackedVideo(Out("crop.mp4"), kExportFourccH264, settings, 0, composer, nullptr)
                  .outcome);
    // The export normalises the caller's own settings: right 251 becomes 252, which makes the crop
    // 252 - 190 = 62 wide; 150 - 90 = 60 is even already.
    EXPECT_EQ(252, settings.right);
    const ReadBack back = ReadAll(m_dir.File("crop.mp4"));
    ASSERT_EQ(5u, back.frames.size());
    EXPECT_EQ(cv::Size(62, 60), back.frames[0].size());
    // The drawn square (200..239, 100..139) is at (10, 10) of the crop, the floor around it.
    EXPECT_GT(back.frames[0].at<cv::Vec3b>(30, 30)[1], 230);
    // Pixel (5, 5) of the crop is (195, 95) of the frame, outside the square, while (30, 30) is
    // (220, 120), inside it.
    EXPECT_LT(back.frames[0].at<cv::Vec3b>(5, 5)[1], 215);
}

TEST_F(TrackedExport, AVideoOfOneFrameWritesNothing)
{
    // A file the engine counts one frame in.
    m_engine.Source().SetLastFrame(m_engine.Source().GetFirstFrame());
    CRecordingComposer composer;
    tExportVideoSettings settings;
    settings.nEndFrame = 20;
    const tExportResult result =
        m_engine.ExportTrackedVideo(Out("none.mp4"), kExportFourccH264, settings, 0, composer, nullptr);
    // An outcome of its own, not a failure, and reached before anything is drawn.
    EXPECT_EQ(ExportOutcome::NothingToWrite, result.outcome);
    EXPECT_TRUE(composer.calls.empty());
    EXPECT_EQ((std::vector<std::string>{"clip.avi"}), Listing(m_dir.Path()));
}

TEST_F(TrackedExport, CancelFailureAndARivalFileLeaveNoExport)
{
    // The listing that the three failing exports below must leave unchanged.
    const std::vector<std::string> before = Listing(m_dir.Path());
    {
        CRecordingComposer composer;
        CCancelAfter progress(3);
        tExportVideoSettings settings;
        const tExportResult result = m_engine.ExportTrackedVideo(Out("cancel.mp4"), kExportFourccH264,
                                                                 settings, 0, composer, &progress);
        EXPECT_EQ(ExportOutcome::Cancelled, result.outcome);
        EXPECT_EQ(3u, progress.percents.size());
        // Drawing runs a few frames ahead of the writer, never much further.
        EXPECT_GE(composer.calls.size(), 3u);
        // The upper limit depends on how many drawn frames may wait for the writer; a longer queue
        // there needs a higher number here.
        EXPECT_LE(composer.calls.size(), 8u);
    }
    {
        // The container promised ten frames more than it holds: the first missing one is named.
        m_engine.Source().SetLastFrame(m_engine.Source().GetLastFrame() + 10);
        CRecordingComposer composer;
        tExportVideoSettings settings;
        // Within the 70 frames now counted, so the range is not clipped. Frames 0 to 59 are read
        // and drawn, and 60 is the first that cannot be.
        settings.nEndFrame = 65;
        const tExportResult result =
            m_engine.ExportTrackedVideo(Out("short.mp4"), kExportFourccH264, settings, 0, composer, nullptr);
        // Put back because the exports below use the same engine.
        m_engine.Source().SetLastFrame(m_engine.Source().GetLastFrame() - 10);
        EXPECT_EQ(ExportOutcome::Failed, result.outcome);
        EXPECT_NE(wxString::npos, result.reason.find("60")) << result.reason;
        EXPECT_EQ(60u, composer.calls.size());
    }
    {
        CRecordingComposer composer;
        tExportVideoSettings settings;
        const tExportResult result = m_engine.ExportTrackedVideo(
            Out("no-such-folder/out.mp4"), kExportFourccH264, settings, 0, composer, nullptr);
        EXPECT_EQ(ExportOutcome::Failed, result.outcome);
        EXPECT_FALSE(result.reason.empty());
        // A target that cannot be created is noticed before the first drawing.
        EXPECT_TRUE(composer.calls.empty());
    }
    EXPECT_EQ(before, Listing(m_dir.Path()));

    // Another program writes the file while the export runs: its file stays as it is.
    CRecordingComposer composer;
    composer.onCompose = [&](int n)
    {
        // The file appears at the second drawing, when the export is already under way, so a look
        // at the name before the start cannot find it.
        if (n == 2)
            std::ofstream(m_dir.File("rival.mp4")) << "theirs";
    };
    tExportVideoSettings settings;
    settings.nEndFrame = 5;
    const tExportResult result =
        m_engine.ExportTrackedVideo(Out("rival.mp4"), kExportFourccH264, settings, 0, composer, nullptr);
    EXPECT_EQ(ExportOutcome::Failed, result.outcome);
    std::ifstream rival(m_dir.File("rival.mp4"));
    std::string content;
    rival >> content;
    EXPECT_EQ("theirs", content);
    // Besides the rival's file nothing may be new, so the export's own temporary has to go too.
    std::vector<std::string> after = before;
    after.push_back("rival.mp4");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, Listing(m_dir.Path()));
}

TEST_F(TrackedExport, ADrawingThatFailsIsToldAsSuchAndLeavesNoFile)
{
    const std::vector<std::string> before = Listing(m_dir.Path());
    // Two exception types, neither derived from the other; both must end as a failed export with
    // the same message.
    struct Case
    {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"image library",
         [] { throw cv::Exception(cv::Error::StsError, "drawing", "Compose", __FILE__, 1); }},
        {"memory", [] { throw std::bad_alloc(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CRecordingComposer composer;
        // The fifth frame drawn is frame 4.
        composer.onCompose = [&](int n)
        {
            if (n == 5)
                c.fail();
        };
        tExportVideoSettings settings;
        const tExportResult result =
            m_engine.ExportTrackedVideo(Out("drawn.mp4"), kExportFourccH264, settings, 0, composer, nullptr);
        EXPECT_EQ(ExportOutcome::Failed, result.outcome);
        // The message names the frame index, 4, and not the count of drawings, 5.
        EXPECT_EQ(FormatLang(IDS_EXPORT_DRAW_FAILED_FMT, 4), result.reason);
        EXPECT_EQ(before, Listing(m_dir.Path()));
    }
}

// What goes wrong on the writing side reaches the caller once the reading thread has ended.
TEST_F(TrackedExport, AnExceptionWhileWritingEndsTheReadingThreadAndLeavesNoFile)
{
    class CThrowingProgress : public IExportProgress
    {
    public:
        bool IsCancelled() const override { return false; }
        void SetProgress(int) override
        {
            // The third report throws, so the exception comes up while frames are still being read
            // and drawn.
            if (++m_nCalls == 3)
                throw std::runtime_error("progress window gone");
        }

    private:
        int m_nCalls = 0;
    };
    const std::vector<std::string> before = Listing(m_dir.Path());
    CRecordingComposer composer;
    CThrowingProgress progress;
    tExportVideoSettings settings;
    // Unlike an error in the drawing, which becomes a Failed result, this one passes through to
    // the caller with its type.
    EXPECT_THROW(
        m_engine.ExportTrackedVideo(Out("thrown.mp4"), kExportFourccH264, settings, 0, composer, &progress),
        std::runtime_error);
    EXPECT_EQ(before, Listing(m_dir.Path()));
    // The engine is free for the next export.
    CRecordingComposer again;
    // Reset because an export may change the settings it is given.
    settings = {};
    settings.nEndFrame = 4;
    EXPECT_EQ(ExportOutcome::Written,
              m_engine.ExportTrackedVideo(Out("again.mp4"), kExportFourccH264, settings, 0, again, nullptr)
                  .outcome);
}

TEST_F(TrackedExport, RepeatedStampsAreSkippedAndTheRateComesFromTheTable)
{
    // Per-frame times with frames 6 and 7 stamped alike; the table ends at 2360 ms for 60 frames.
    m_engine.Source().SetTimeBase(kTimeBaseFrameTimes);
    // The table from opening the clip is dropped first. Entry 7 then repeats the 240 ms of entry
    // 6, and entry 59 is 59 * 40 = 2360.
    m_engine.Source().Times().Free();
    for (int i = 0; i < 60; ++i)
        m_engine.Source().Times().Add(i == 7 ? 6 * 40 : i * 40);
    CRecordingComposer composer;
    tExportVideoSettings settings;
    ASSERT_EQ(
        ExportOutcome::Written,
        m_engine.ExportTrackedVideo(Out("stamps.mp4"), kExportFourccH264, settings, 0, composer, nullptr)
            .outcome);
    // Default settings take the whole clip: 60 frames less the one skipped.
    ASSERT_EQ(59u, composer.calls.size());
    EXPECT_EQ(std::make_pair(6, 6), composer.calls[6]);
    // The running number goes on after the skipped frame; the frame index does not.
    EXPECT_EQ(std::make_pair(8, 7), composer.calls[7]);
    // Counting 60 frames over 2.36 s would give 25.42 a second, outside the tolerance of 0.05
    // below.
    const ReadBack back = ReadAll(m_dir.File("stamps.mp4"));
    ASSERT_EQ(59u, back.frames.size());
    EXPECT_EQ(8, testlib::ReadFrameNumberMark(back.frames[7]));
    // 59 intervals in 2360 ms: 25 a second, not 60 frames over the last time.
    EXPECT_NEAR(25.0, back.fps, 0.05);
}

// The parent hands the child the clip's path and the number of the descriptor to report on in
// these two variables.
constexpr const char* kKilledVideoVar = "MORVENA_KILLED_EXPORT_VIDEO";
constexpr const char* kKilledVideoFdVar = "MORVENA_KILLED_EXPORT_VIDEO_FD";

// Run only as the child of KilledExportsLeaveNoTemporaries: exports the video beside it over and
// over until it is killed.
TEST(KilledVideoExportChild, DISABLED_ExportForEver)
{
    const char* video = std::getenv(kKilledVideoVar);
    const char* fdText = std::getenv(kKilledVideoFdVar);
    ASSERT_TRUE(video && fdText);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));
    CVideoEngine engine;
    const wxString file = wxString::FromUTF8(video);
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    // Must be the byte the parent passes to KillChildrenAtRandom. It is sent once the video is
    // open, just before the export loop begins.
    const char ready = 'W';
    ASSERT_EQ(1, ::write(fd, &ready, 1));
    // Beside the clip, in the folder whose listing the parent examines.
    const wxString out = wxFileName(file).GetPathWithSep() + "killed.mp4";
    while (true)
    {
        CRecordingComposer composer;
        tExportVideoSettings settings;
        engine.ExportTrackedVideo(out, kExportFourccH264, settings, 0, composer, nullptr);
        // Removed so that each round starts with the target name free.
        wxRemoveFile(out);
    }
}

TEST_F(TrackedExport, KilledExportsLeaveNoTemporaries)
{
    const int killed = testlib::KillChildrenAtRandom("KilledVideoExportChild.DISABLED_ExportForEver",
                                                     {{kKilledVideoVar, m_video.string()}}, kKilledVideoFdVar,
                                                     'W', 20, 300000, 44);
    ASSERT_EQ(20, killed);
    auto temporaries = [&]
    {
        std::vector<std::string> names = Listing(m_dir.Path());
        // Temporaries are known by their leading dot. A finished killed.mp4, left when a kill
        // falls between export and removal, is not counted.
        std::erase_if(names, [](const std::string& name) { return name[0] != '.'; });
        return names;
    };
    const std::size_t left = temporaries().size();
    EXPECT_GT(left, 0u) << "no kill landed inside an export: the test shows nothing";
    CRecordingComposer composer;
    tExportVideoSettings settings;
    settings.nEndFrame = 5;
    // Runs in the parent, into the folder the children used: the clearing of leftovers is part of
    // an ordinary export.
    EXPECT_EQ(ExportOutcome::Written,
              m_engine.ExportTrackedVideo(Out("after.mp4"), kExportFourccH264, settings, 0, composer, nullptr)
                  .outcome);
    EXPECT_TRUE(temporaries().empty()) << testing::PrintToString(temporaries());
    std::printf("%zu temporaries left by 20 kills, removed by the next export\n", left);
}

} // namespace
