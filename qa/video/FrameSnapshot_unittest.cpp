#include "video/FrameSnapshot.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// A coordinate of -1 means nothing was found. A sample with ImgX at -1 still updates the
// snapshot's frame and time but adds no point to the track.
struct Sample
{
    int NumFrame = 0;
    int MilliSec = 0;
    int ImgX = -1;
    int ImgY = -1;
    int HeadX = -1;
    int HeadY = -1;
};

// Records what the snapshot appends, with the derive flag of each point kept beside it so that a
// test can check it.
struct Track
{
    std::vector<Sample> points;
    std::vector<bool> derived;
    void AddPoint(const Sample& s, bool derive)
    {
        points.push_back(s);
        derived.push_back(derive);
    }
    // Returns the first point with that frame number, or null. The pointer goes into the vector,
    // so a later AddPoint may invalidate it.
    const Sample* FindPointByFrame(int frame) const
    {
        for (const Sample& s : points)
            if (s.NumFrame == frame)
                return &s;
        return nullptr;
    }
    void RemoveAll() { points.clear(); }
};

struct Blob
{
    int x = 0;
};

using Snapshot = CFrameSnapshotOf<Sample, Track, std::vector<Blob>>;

// Sets both coordinates of a pair to the same value, so At(2, 80, 10, 12) is image point (10, 10)
// and head point (12, 12). Without headX the head counts as not found.
Sample At(int frame, int ms, int x, int headX = -1)
{
    Sample s;
    s.NumFrame = frame;
    s.MilliSec = ms;
    s.ImgX = x;
    s.ImgY = x;
    s.HeadX = headX;
    s.HeadY = headX;
    return s;
}

// The picture's grey value is the low byte of the frame number, so the pixels show which sample
// they came with; frame -1 gives 255. The other arguments are constants that the test expects
// back.
void StoreSample(Snapshot& snap, const Sample& s, bool append, const tSampleMark* flow)
{
    snap.Store(cv::Mat(2, 2, CV_8UC1, cv::Scalar(s.NumFrame & 255)), cv::Mat(), {Blob{1}, Blob{2}}, s, 3,
               append, "00:01", 25.0, 0x10002, flow);
}

TEST(FrameSnapshot, StoresTheFrameAndExtendsTheRun)
{
    // The expected values are cumulative: all steps go into one snapshot with no reset between
    // them, so their order matters.
    struct Step
    {
        const char* name;
        Sample sample;
        bool append;
        bool withFlow;
        tSampleMark flow;
        int trackSize;
        tSampleMark first;
        tSampleMark last;
    };
    // The last mark moves only for a flow sample of a later frame. After frame 3 at 120 ms, the
    // mark {3, 999, 2, -1} changes nothing despite its later time, while {6, 240, 2, -1} replaces
    // it. The first tracked sample sets both marks, the last one with only the frame and time of
    // the flow sample.
    const std::vector<Step> steps = {
        {"not tracking", At(1, 40, 10), false, true, {1, 40, 1, -1}, 0, kNoSampleMark, kNoSampleMark},
        {"no frame", At(-1, 0, 10), true, true, {-1, 0, 1, -1}, 0, kNoSampleMark, kNoSampleMark},
        {"first tracked sample",
         At(2, 80, 10, 12),
         true,
         true,
         {2, 80, 1, 4},
         1,
         {2, 80, 1, 4},
         {2, 80, 0, -1}},
        {"not detected, flow goes on",
         At(3, 120, -1),
         true,
         true,
         {3, 120, 1, 4},
         1,
         {2, 80, 1, 4},
         {3, 120, 1, 4}},
        {"without flow sample", At(4, 160, 11), true, false, {}, 2, {2, 80, 1, 4}, {3, 120, 1, 4}},
        {"earlier flow sample",
         At(5, 200, 12),
         true,
         true,
         {3, 999, 2, -1},
         3,
         {2, 80, 1, 4},
         {3, 120, 1, 4}},
        {"later flow sample", At(6, 240, 13), true, true, {6, 240, 2, -1}, 4, {2, 80, 1, 4}, {6, 240, 2, -1}},
    };
    Snapshot snap;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        StoreSample(snap, s.sample, s.append, s.withFlow ? &s.flow : nullptr);
        EXPECT_EQ(snap.m_nFrame, s.sample.NumFrame);
        EXPECT_EQ(snap.m_nTimeMs, s.sample.MilliSec);
        EXPECT_EQ(snap.m_ptHead, cv::Point(s.sample.HeadX, s.sample.HeadY));
        EXPECT_EQ(snap.m_track.points.size(), static_cast<size_t>(s.trackSize));
        EXPECT_EQ(snap.m_first, s.first);
        EXPECT_EQ(snap.m_last, s.last);
        EXPECT_EQ(snap.m_source.at<uchar>(1, 1), s.sample.NumFrame & 255);
        EXPECT_EQ(snap.m_blobs.size(), 2u);
        EXPECT_EQ(snap.m_nDropped, 3);
        EXPECT_EQ(snap.m_strText, "00:01");
        EXPECT_EQ(snap.m_nFpsLevel, 0x10002);
    }
    for (bool derived : snap.m_track.derived)
        EXPECT_FALSE(derived) << "the live track is not smoothed";

    // Frame 5 was appended with x = 12 and is found; frame 3 had x = -1 and was never added.
    Sample found;
    EXPECT_TRUE(snap.GetTrackPoint(5, found));
    EXPECT_EQ(found.MilliSec, 200);
    EXPECT_FALSE(snap.GetTrackPoint(3, found)) << "undetected samples are not in the track";

    snap.Reset();
    EXPECT_TRUE(snap.m_source.empty());
    EXPECT_TRUE(snap.m_blobs.empty());
    EXPECT_TRUE(snap.m_track.points.empty());
    EXPECT_TRUE(snap.m_strText.empty());
    EXPECT_EQ(snap.m_dFps, -1.0);
    EXPECT_EQ(snap.m_nFrame, -1);
    EXPECT_EQ(snap.m_nTimeMs, 0);
    EXPECT_EQ(snap.m_ptHead, cv::Point(-1, -1));
    EXPECT_EQ(snap.m_first, kNoSampleMark);
    EXPECT_EQ(snap.m_last, kNoSampleMark);
}

TEST(FrameSnapshot, ImagesShareNoBufferWithTheEngineOrAReader)
{
    Snapshot snap;
    cv::Mat engineFrame(4, 4, CV_8UC3, cv::Scalar(1, 1, 1));
    cv::Mat engineMask(4, 4, CV_8UC1, cv::Scalar(255));
    snap.Store(engineFrame, engineMask, {}, At(0, 0, 1), 0, false, "", -1.0, 0, nullptr);
    // Overwrites the engine's buffers in place. Had Store kept references instead of copies, the
    // snapshot would now read 9 and 0.
    engineFrame.setTo(cv::Scalar(9, 9, 9));
    engineMask.setTo(cv::Scalar(0));
    EXPECT_EQ(snap.m_source.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 1, 1));
    EXPECT_EQ(snap.m_processed.at<uchar>(0, 0), 255);

    // A window keeps the previous frame by reference while the engine stores the next one.
    const cv::Mat shown = snap.m_source;
    // Size and type are unchanged, so copying into the existing buffer would reuse its memory and
    // turn the window's picture from 1 to 9. Store has to take a new buffer while a reader refers
    // to the old one.
    snap.Store(engineFrame, engineMask, {}, At(1, 40, 1), 0, false, "", -1.0, 0, nullptr);
    EXPECT_EQ(shown.at<cv::Vec3b>(3, 3), cv::Vec3b(1, 1, 1));
    EXPECT_EQ(snap.m_source.at<cv::Vec3b>(3, 3), cv::Vec3b(9, 9, 9));
}

TEST(FrameSnapshot, SwappingStoreTradesBuffersButNeverOneAReaderHolds)
{
    Snapshot snap;
    cv::Mat frame(4, 4, CV_8UC3, cv::Scalar(1, 1, 1));
    cv::Mat mask(4, 4, CV_8UC1, cv::Scalar(255));
    // Buffers are told apart by address, since equal pixels would not show whether a frame was
    // swapped or copied.
    const uchar* frameData = frame.data;
    snap.StoreSwapping(frame, mask, {Blob{1}}, At(0, 0, 1), 0, true, "", -1.0, 0, nullptr);
    EXPECT_EQ(snap.m_source.data, frameData) << "taken, not copied";
    EXPECT_EQ(snap.m_processed.at<uchar>(0, 0), 255);
    EXPECT_TRUE(frame.empty()) << "the writer gets the snapshot's previous (empty) buffer";
    EXPECT_EQ(snap.m_track.points.size(), 1u);

    // Steady state: two buffers go back and forth.
    frame.create(4, 4, CV_8UC3);
    frame.setTo(cv::Scalar(2, 2, 2));
    mask.create(4, 4, CV_8UC1);
    mask.setTo(cv::Scalar(0));
    // The first swap left the writer with an empty image, so create allocated this second buffer.
    // The next call must hand the first one back.
    const uchar* second = frame.data;
    snap.StoreSwapping(frame, mask, {}, At(1, 40, 1), 0, true, "", -1.0, 0, nullptr);
    EXPECT_EQ(frame.data, frameData);
    EXPECT_EQ(snap.m_source.data, second);
    EXPECT_EQ(snap.m_processed.at<uchar>(0, 0), 0);
    EXPECT_EQ(snap.m_track.points.size(), 2u);

    // A window that keeps the shown frame by reference keeps it unchanged.
    const cv::Mat shown = snap.m_source;
    frame.setTo(cv::Scalar(3, 3, 3));
    snap.StoreSwapping(frame, mask, {}, At(2, 80, 1), 0, false, "", -1.0, 0, nullptr);
    EXPECT_NE(frame.data, second) << "a buffer a reader holds never goes back to the writer";
    EXPECT_EQ(shown.at<cv::Vec3b>(0, 0), cv::Vec3b(2, 2, 2));
    EXPECT_EQ(snap.m_source.at<cv::Vec3b>(0, 0), cv::Vec3b(3, 3, 3));

    // A frame the writer shares with someone else is copied, so nobody writes into the snapshot.
    cv::Mat shared(4, 4, CV_8UC3, cv::Scalar(4, 4, 4));
    // Copying a cv::Mat copies only the header, so both now refer to the same pixels and the
    // writer is no longer their sole owner.
    cv::Mat other = shared;
    snap.StoreSwapping(shared, mask, {}, At(3, 120, 1), 0, false, "", -1.0, 0, nullptr);
    EXPECT_NE(snap.m_source.data, other.data);
    EXPECT_EQ(shared.data, other.data);
    other.setTo(cv::Scalar(5, 5, 5));
    EXPECT_EQ(snap.m_source.at<cv::Vec3b>(0, 0), cv::Vec3b(4, 4, 4));
    EXPECT_EQ(snap.m_nFrame, 3);
}

TEST(FrameSnapshot, HoldKeepsWritersOutAcrossCalls)
{
    Snapshot snap;
    snap.Hold();
    // The same thread holds twice, so a hold must be re-entrant.
    snap.Hold();
    std::atomic<bool> stored{false};
    std::thread engine(
        [&]
        {
            StoreSample(snap, At(7, 280, 5), true, nullptr);
            stored = true;
        });
    // Gives the writer time to reach Store; otherwise the flag could be false merely because the
    // thread had not run yet.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(stored) << "the writer waits for the holder";
    EXPECT_EQ(snap.m_nFrame, -1);

    // Releasing from a thread that does not hold it must not free it under the holder.
    std::thread([&] { snap.ReleaseHold(); }).join();
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(stored);

    snap.ReleaseHold(); // one release ends nested holds
    // Joining before the release would deadlock, as the writer waits for this thread's hold.
    engine.join();
    EXPECT_TRUE(stored);
    EXPECT_EQ(snap.m_nFrame, 7);
}

TEST(FrameSnapshot, AReaderNeverSeesAHalfStoredFrame)
{
    Snapshot snap;
    // More than 256 frames, so the grey value wraps and cannot identify a frame alone; the text
    // and track size tell frame 300 from frame 44.
    constexpr int kFrames = 600;
    std::atomic<bool> done{false};
    std::thread engine(
        [&]
        {
            cv::Mat frame(48, 64, CV_8UC1);
            for (int i = 0; i < kFrames; ++i)
            {
                frame.setTo(cv::Scalar(i & 255)); // one buffer, reused for every frame
                snap.Store(frame, frame, {Blob{i}}, At(i, i * 40, i), 0, true, wxString::Format("%d", i),
                           25.0, 0, nullptr);
            }
            done = true;
        });
    int reads = 0;
    bool consistent = true;
    // Goes on until one stored frame has been read, even if the engine finishes first; the last
    // frame stays in the snapshot, so the loop ends.
    while (!done || reads == 0)
    {
        snap.Hold();
        // Takes a reference, not the pixels, so the hold stays short. The later check relies on
        // Store leaving a referenced buffer alone.
        const cv::Mat image = snap.m_source;
        const int frame = snap.m_nFrame;
        const wxString text = snap.m_strText;
        const size_t trackSize = snap.m_track.points.size();
        snap.ReleaseHold();
        if (frame < 0)
            continue;
        ++reads;
        // Drawn after the release, as the picture control does.
        double lo = 0, hi = 0;
        cv::minMaxLoc(image, &lo, &hi);
        // Each frame from 0 on adds one point, so frame 300 must come with grey 44 throughout,
        // text "300" and 301 points. A mix of two stores breaks one of these.
        consistent = consistent && lo == (frame & 255) && hi == lo && text == wxString::Format("%d", frame) &&
                     trackSize == static_cast<size_t>(frame + 1);
    }
    engine.join();
    EXPECT_TRUE(consistent);
    EXPECT_GT(reads, 0);
}

} // namespace
