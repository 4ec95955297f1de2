// A recording killed at any moment leaves files that the next opening offers: what the file holds
// reads to its last kept frame, with rising times, and nothing else is left. The recording process
// is this test program itself, started again so that it runs clean of the parent's threads.

#include "video/VideoEngine.h"

#include "FolderListing.h"
#include "SyntheticCamera.h"

#include "testlib/ChildProcess.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

namespace
{

constexpr const char* kChildFolderVar = "MORVENA_RECORD_CRASH_FOLDER";
constexpr const char* kChildFdVar = "MORVENA_RECORD_CRASH_FD";
// Sent by the child once its recording holds some frames.
constexpr char kRecording = 'R';

} // namespace

// Run only as the child of RecordCrash: records from the synthetic camera until it is killed.
TEST(RecordCrashChild, DISABLED_RecordUntilKilled)
{
    const char* folder = std::getenv(kChildFolderVar);
    const char* fdText = std::getenv(kChildFdVar);
    ASSERT_TRUE(folder && fdText);
    const int fd = std::atoi(fdText);
    ASSERT_TRUE(testlib::SendChildHome(fd));
    CSyntheticCameras cameras(1);
    cameras.state.noisy = true;
    CVideoEngine engine;
    engine.Camera().SetProvider(&cameras);
    engine.Recorder().SetFolder(wxString::FromUTF8(folder));
    ASSERT_TRUE(engine.OpenCamera("Bench Camera 0", 25, 320, 240));
    engine.Recorder().SetUntimed(true);
    engine.Recorder().SetRequested(true);
    while (engine.Recorder().GetFramesWritten() < 30)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(1, ::write(fd, &kRecording, 1));
    std::this_thread::sleep_for(std::chrono::seconds(60));
    ::_exit(1);
}

TEST(RecordCrash, AKilledRecordingIsOfferedWithTheFramesItHolds)
{
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> delay(0, 1000);
    for (int run = 0; run < 30; ++run)
    {
        const int killAfterMs = delay(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", killed " << killAfterMs << " ms in");
        testlib::TempDir dir;
        const wxString folder = wxString::FromUTF8(dir.Path().string()) + "/";
        const testlib::tChildProcess child =
            testlib::StartSelfAsChild("RecordCrashChild.DISABLED_RecordUntilKilled",
                                      {{kChildFolderVar, folder.utf8_string()}}, kChildFdVar);
        ASSERT_GE(child.pid, 0);
        const std::string home = testlib::ReadLine(child.fd);
        const bool recording = testlib::WaitForByte(child.fd, kRecording);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ::close(child.fd);
        testlib::RemoveChildHome(home);
        ASSERT_TRUE(recording);
        ASSERT_TRUE(WIFSIGNALED(status));

        std::vector<tRecording> left = FindLeftRecordings(folder);
        ASSERT_EQ(1u, left.size());
        ASSERT_TRUE(ReadLeftRecording(left[0]));
        tRecording& found = left[0];
        EXPECT_EQ(320, found.m_nWidth);
        EXPECT_EQ(240, found.m_nHeight);
        EXPECT_EQ(0, found.m_times[0]);
        for (int i = 1; i < found.GetFrameCount(); ++i)
            ASSERT_GT(found.m_times[i], found.m_times[i - 1]) << i;

        // Kept, every frame the times name reads.
        wxString reason;
        const wxString kept = folder + "Video_1.mvf";
        ASSERT_TRUE(MoveRecordingTo(found, kept, reason)) << reason;
        cv::VideoCapture reader(std::string(kept.utf8_str()), cv::CAP_FFMPEG);
        cv::Mat frame;
        int frames = 0;
        while (frames < found.GetFrameCount() && reader.read(frame) && !frame.empty())
            ++frames;
        EXPECT_EQ(found.GetFrameCount(), frames);
        EXPECT_EQ((std::vector<std::string>{"Video_1.mvf"}), Listing(dir.Path()));
    }
}
