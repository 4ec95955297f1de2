/*
 * Tests the picture control and the trace it draws. The first tests cover how a trace merges
 * points and finds frames; the others use the fixture's picture and check its state after images,
 * masks, tracks and modes are given to it. Frames also arrive through the engine's snapshot, which
 * is locked while the picture reads it. The last two tests settle who holds the pixel buffers
 * then: large frames stay with the snapshot, smaller ones are shared, and neither side may change
 * what the other one has.
 */
#include "PictTestUtil.h"

#include "controls/MyToolTipCtrl.h"

#include "detect/TestTrack.h"
#include "platform/SoleBuffer.h"
#include "zones/DrawRect.h"

#include <opencv2/imgproc.hpp>

namespace
{

std::vector<cv::Point> Points(const CPictTrace& trace)
{
    std::vector<cv::Point> points;
    for (int i = 0; i < trace.GetCount(); ++i)
        points.push_back(trace.GetPoint(i));
    return points;
}

// A point is dropped when the next one goes on in the same direction, so a straight run is stored
// as its two ends. Turning back on the same line is not going on: in 10, 20, 15 the 20 is the
// farthest point reached, and dropping it would shorten the line.
TEST(PictTrace, StraightRunsKeepTheirEnds)
{
    struct Case
    {
        const char* name;
        std::vector<cv::Point> added;
        std::vector<cv::Point> kept;
    };
    const Case cases[] = {
        {"horizontal", {{10, 10}, {20, 10}, {30, 10}}, {{10, 10}, {30, 10}}},
        {"diagonal", {{10, 10}, {20, 20}, {30, 30}}, {{10, 10}, {30, 30}}},
        {"vertical", {{10, 10}, {10, 20}, {10, 30}}, {{10, 10}, {10, 30}}},
        {"turning back", {{10, 10}, {20, 10}, {15, 10}}, {{10, 10}, {20, 10}, {15, 10}}},
        {"back along a vertical", {{10, 10}, {10, 30}, {10, 20}}, {{10, 10}, {10, 30}, {10, 20}}},
        {"backwards horizontal", {{30, 10}, {20, 10}, {10, 10}}, {{30, 10}, {10, 10}}},
        {"same point twice", {{10, 10}, {10, 10}}, {{10, 10}}},
        {"a bend", {{10, 10}, {20, 10}, {30, 20}}, {{10, 10}, {20, 10}, {30, 20}}},
        {"long run", {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}}, {{0, 0}, {4, 8}}},
    };
    // A new trace for each case, so a run can only merge with points of its own case.
    for (const Case& c : cases)
    {
        CPictTrace trace;
        int frame = 0;
        for (const cv::Point& p : c.added)
            trace.AddPoint(p.x, p.y, frame++);
        EXPECT_EQ(Points(trace), c.kept) << c.name;
    }
}

TEST(PictTrace, GrowsByAHundredAndKeepsItsFrames)
{
    CPictTrace trace;
    // A zigzag: nothing merges.
    for (int i = 0; i < 101; ++i)
        trace.AddPoint(i, i % 2 * 5, 1000 + i);
    EXPECT_EQ(trace.GetCount(), 101);
    // The room grows in steps of a hundred, so the 101st point takes it from 100 to 200.
    EXPECT_EQ(trace.GetCapacity(), 200);
    EXPECT_EQ(trace.GetPoint(100), cv::Point(100, 0));
    // Frame numbers must move with the points when the trace grows. Point 57 was added as frame
    // 1000 + 57.
    EXPECT_EQ(trace.GetFrame(57), 1057);
    EXPECT_EQ(trace.FindFrame(1057), 57);
    // A frame that is not there gives the number of points, 101, which is one past the last valid
    // index.
    EXPECT_EQ(trace.FindFrame(2000), 101);
}

using PictImages = PictFixture;

TEST_F(PictImages, SamplesWithoutPositionOrHeadAddToTheirTracesOnly)
{
    CTestTrack track;
    const auto add = [&](int frame, int x, int y, int hx, int hy)
    {
        tMyPoint p;
        p.NumFrame = frame;
        p.ImgX = x;
        p.ImgY = y;
        p.HeadX = hx;
        p.HeadY = hy;
        track.AddPoint(p, false);
    };
    // A head without a position. It does not reach the head trace, which ends up with (22, 33)
    // alone.
    add(0, -1, -1, 5, 5);
    // The opposite case, a position without a head: it goes into the centre trace only.
    add(1, 10, 10, -1, -1);
    add(2, 20, 30, 22, 33);
    picture->SetTrack(&track);
    EXPECT_EQ(Points(picture->m_traces[0]), (std::vector<cv::Point>{{10, 10}, {20, 30}}));
    EXPECT_EQ(Points(picture->m_traces[1]), (std::vector<cv::Point>{{22, 33}}));
    // The index of the last sample looked at, whether or not it added a point.
    EXPECT_EQ(picture->m_nLastTraceSample, 2);
}

TEST_F(PictImages, TheTracesFollowTheEngineTrackAndRestartWithIt)
{
    CFrameSnapshot snapshot;
    const cv::Mat frame = Frame(64, 48);
    // One round of the engine: the sample goes into the snapshot with its frame, then the picture
    // takes both over.
    const auto store = [&](int n, int x, int y)
    {
        tMyPoint p;
        p.NumFrame = n;
        p.ImgX = x;
        p.ImgY = y;
        snapshot.Store(frame, cv::Mat::zeros(frame.size(), CV_8U), CBlobArray(), p, 0, true, "", -1.0, 0,
                       nullptr);
        // Held until the lambda ends, because the picture reads the snapshot's frame and track
        // during the next call.
        CRecursiveLockGuard hold(snapshot.m_lock, INFINITE);
        picture->ShowBufferedFrame(snapshot);
    };
    store(0, 1, 1);
    store(1, 5, 9);
    store(2, 8, 3);
    // The picture adds just the new samples each time, and no point may be lost or doubled on the
    // way.
    EXPECT_EQ(Points(picture->m_traces[0]), (std::vector<cv::Point>{{1, 1}, {5, 9}, {8, 3}}));
    EXPECT_EQ(picture->m_nLastTraceSample, 2);

    // A new run: the engine's track starts again with fewer samples than were shown.
    snapshot.Reset();
    // The track now has one sample where three were shown. The picture has to start its traces
    // again; appending would join the new run to the old one.
    store(0, 30, 30);
    EXPECT_EQ(Points(picture->m_traces[0]), (std::vector<cv::Point>{{30, 30}}));
    EXPECT_EQ(picture->m_nLastTraceSample, 0);
    EXPECT_EQ(picture->m_szImage, wxSize(64, 48));
}

TEST_F(PictImages, BlankAndEmptyImages)
{
    // One of the two sizes is 0, so the blank image gets the default 800 x 600 and the 300 is not
    // used.
    picture->SetBlankImage("text", 2, 0, 300);
    EXPECT_EQ(picture->m_szImage, wxSize(800, 600));
    // Row 599, column 799 is the last pixel, so the grey is known to reach the far corner.
    EXPECT_EQ(picture->m_image.at<cv::Vec3b>(599, 799), cv::Vec3b(210, 210, 210));
    EXPECT_EQ(picture->m_strMessage, "text");
    EXPECT_EQ(picture->m_nMessageKind, 2);
    // A blank image belongs to no frame of the video.
    EXPECT_EQ(picture->m_nFrame, -1);

    // Without an image the mask and the size go too, while the frame number is still taken over.
    picture->SetImage(nullptr, 5, true);
    EXPECT_TRUE(picture->m_image.empty());
    EXPECT_TRUE(picture->m_mask.empty());
    EXPECT_EQ(picture->m_szImage, wxSize(0, 0));
    EXPECT_EQ(picture->m_nFrame, 5);
    EXPECT_FALSE(picture->GetTip().IsActive());
}

TEST_F(PictImages, ANewFrameOfTheSameSizeKeepsTheScrollPosition)
{
    const cv::Mat big = Frame(1600, 1200);
    picture->SetImage(&big, 0, true);
    picture->SetZoomStep(4);
    picture->SetScrollPosition(wxHORIZONTAL, 300);
    // If the zoomed image could not be scrolled this far, the check after the next frame would
    // prove nothing.
    ASSERT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 300);
    const cv::Mat next = Frame(1600, 1200, cv::Scalar(1, 2, 3));
    // Same size, other pixels: the picture must change its content without setting up the
    // scrolling afresh.
    picture->SetImage(&next, 1, true);
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 300);
    EXPECT_EQ(picture->m_image.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));
}

TEST_F(PictImages, TheDrawnRectangleIsThinOnSmallImages)
{
    // The pen is 1 wide on a 320 x 240 image and 2 on a 640 x 480 one.
    for (const auto& [size, width] : {std::pair{cv::Size(320, 240), 1}, std::pair{cv::Size(640, 480), 2}})
    {
        const cv::Mat frame = Frame(size.width, size.height);
        picture->SetImage(&frame, 0, true);
        picture->SetMode(kPictDrawRect, nullptr, true);
        ASSERT_NE(picture->GetDrawnObj(), nullptr);
        EXPECT_EQ(picture->GetDrawnObj()->m_LogPen.Width.x, width) << size.width;
        // Red and green at full strength in COLORREF order, which is yellow.
        EXPECT_EQ(picture->GetDrawnObj()->m_LogPen.LineColor, 0x00FFFFu);
        picture->SetMode(kPictPickPoint, nullptr, true);
        // The drawn object belongs to the drawing mode and goes when the mode is left.
        EXPECT_EQ(picture->GetDrawnObj(), nullptr);
    }
}

TEST_F(PictImages, ReferencePartsCopyTheirQuadrantOrTheDrawnRectangle)
{
    // Five columns of distinct values, three rows.
    cv::Mat frame(3, 5, CV_8UC3);
    // The columns have blue values of 10 to 50. None is 0, so a copied column can be told from the
    // black target.
    for (int x = 0; x < 5; ++x)
        frame.col(x).setTo(cv::Scalar(10 * (x + 1), 0, 0));
    picture->SetImage(&frame, 0, true);
    // Copies one part into a black image and tells which columns arrived. Looking at the first and
    // the last row finds quadrants of the upper and of the lower half.
    const auto copied = [&](int part)
    {
        cv::Mat dst(3, 5, CV_8UC3, cv::Scalar::all(0));
        picture->SetReferenceImage(dst, false, part);
        std::vector<int> columns;
        for (int x = 0; x < 5; ++x)
            if (dst.at<cv::Vec3b>(0, x)[0] != 0 || dst.at<cv::Vec3b>(2, x)[0] != 0)
                columns.push_back(x);
        return columns;
    };
    // Half of 5 columns is 2, so the left part has columns 0 and 1, the right part 3 and 4, and
    // the middle column is in neither.
    EXPECT_EQ(copied(1), (std::vector<int>{0, 1}));
    EXPECT_EQ(copied(2), (std::vector<int>{3, 4}));
    // Part 5 is the drawn rectangle, and nothing is drawn yet. Part 9 does not exist. Both leave
    // the target as it was.
    EXPECT_EQ(copied(5), std::vector<int>{});
    EXPECT_EQ(copied(9), std::vector<int>{});

    picture->SetMode(kPictDrawRect, nullptr, false);
    picture->GetDrawnObj()->m_Position = CRect{4, 0, 2, 9}; // unordered and past the bottom
    // Put in order, the rectangle runs from 2 to 4 with the right edge left out, so columns 2 and
    // 3 are copied. The bottom at 9 is cut to the three rows.
    EXPECT_EQ(copied(5), (std::vector<int>{2, 3}));

    cv::Mat grey;
    picture->SetReferenceImage(grey, true, 0);
    // Reading bytes below is only valid for a single-channel 8-bit image, so another type ends the
    // test here.
    ASSERT_EQ(grey.type(), CV_8UC1);
    // The frame's blue read as red by the RGB weights.
    EXPECT_EQ(grey.at<std::uint8_t>(0, 4), cvRound(50 * 0.299));
}

TEST_F(PictImages, AContourBecomesTheMaskAndTheChosenBlob)
{
    const cv::Mat frame = Frame(40, 30);
    picture->SetImage(&frame, 0, true);
    tMyPoint point;
    point.ImgX = 15;
    point.ImgY = 12;
    point.BlobLeft = 10;
    point.BlobTop = 10;
    // Right and bottom are one past the last pixel: the contour reaches 20 and 14, the box says 21
    // and 15.
    point.BlobRight = 21;
    point.BlobBottom = 15;
    point.Contour = {{10, 10}, {20, 10}, {20, 14}, {10, 14}};
    picture->ShowPointContour(&point);
    ASSERT_EQ(picture->m_blobs.size(), 1u);
    EXPECT_TRUE(picture->m_blobs[0].Selected);
    // The area is that of the polygon, 10 x 4 = 40. The filled mask has 11 x 5 = 55 pixels because
    // the border pixels belong to it.
    EXPECT_DOUBLE_EQ(picture->m_blobs[0].Area, 40.0);
    EXPECT_EQ(cv::countNonZero(picture->m_mask), 11 * 5);

    point.Contour.clear();
    picture->ShowPointContour(&point);
    ASSERT_EQ(picture->m_blobs.size(), 1u);
    // Without a contour the box still gives a blob, but it is not selected and the mask stays
    // empty.
    EXPECT_FALSE(picture->m_blobs[0].Selected);
    EXPECT_EQ(cv::countNonZero(picture->m_mask), 0);

    // A mask of another size is replaced by an empty one of the image's.
    const cv::Mat wrong(5, 5, CV_8U, cv::Scalar(255));
    // The mask is full of 255, so if any of it were used the count below would not be 0. Giving no
    // blob clears the list.
    picture->SetMaskAndBlob(&wrong, nullptr);
    EXPECT_EQ(picture->m_mask.size(), cv::Size(40, 30));
    EXPECT_EQ(cv::countNonZero(picture->m_mask), 0);
    EXPECT_TRUE(picture->m_blobs.empty());
}

} // namespace

namespace
{

TEST_F(PictImages, TheExperimentDrivesThePictureAsItsSource)
{
    // Everything is called through the interface, which is how the experiment reaches the picture;
    // the results are read from the picture itself.
    ISourcePicture& source = *picture;
    // Sizes of 0 ask for the default blank image of 800 x 600.
    source.ShowBlankImage(0, 0, "Unable to find the video file", kSourceMessageFailure);
    EXPECT_EQ(picture->m_szImage, wxSize(800, 600));
    EXPECT_EQ(picture->m_nMessageKind, kSourceMessageFailure);
    // A fixed zoom first, so that fitting to the window has something to change.
    picture->SetZoomStep(7);
    source.FitSourceToWindow();
    EXPECT_TRUE(picture->IsFitToWindow());
    source.ClearSourceMessage();
    EXPECT_TRUE(picture->m_strMessage.empty());
    // Any editing mode would do; the reset must bring back plain display.
    picture->SetMode(kPictZones, nullptr, false);
    source.ResetSourceEditing();
    EXPECT_EQ(picture->GetMode(), kPictDisplay);
    source.ClearSourceImage();
    EXPECT_TRUE(picture->m_image.empty());
}

} // namespace

// A large frame stays in the engine's snapshot: the picture keeps no reference to it between
// paints (the engine's next frame would find two held), paints what it would paint from a frame of
// its own, and never paints from the snapshot of an engine that no longer serves it.
TEST_F(PictImages, ALargeFrameIsPaintedFromTheSnapshotAndNotKept)
{
    CVideoEngine engine, other;
    picture->SetEngine(&engine);
    cv::Mat image(48, 64, CV_8UC3);
    // With random pixels, a shifted, scaled or mixed-up paint cannot match by chance.
    cv::randu(image, 0, 256);
    cv::Mat mask = cv::Mat::zeros(48, 64, CV_8U);
    cv::rectangle(mask, {10, 12}, {30, 40}, cv::Scalar(255), cv::FILLED);
    tMyPoint p;
    p.NumFrame = 0;
    CBlobArray blobs(1);
    blobs[0].Left = 10;
    blobs[0].Top = 12;
    // cv::rectangle fills both corners, so the mask ends at 30 and 40 and the box, one past that,
    // at 31 and 41.
    blobs[0].Right = 31;
    blobs[0].Bottom = 41;
    blobs[0].Selected = true;
    const auto show = [&]
    {
        // Clones, because StoreSwapping takes the buffers it is given and the originals are needed
        // for comparing.
        cv::Mat frame = image.clone(), processed = mask.clone();
        engine.Snapshot().StoreSwapping(frame, processed, blobs, p, 0, false, "", -1.0, 0, nullptr);
        CRecursiveLockGuard hold(engine.Snapshot().m_lock, INFINITE);
        picture->ShowBufferedFrame(engine.Snapshot());
    };
    show();
    ASSERT_FALSE(picture->PaintsFromSnapshot());
    // The scene painted the ordinary way, from a frame the picture holds, as the standard for the
    // second way.
    const cv::Mat kept = picture->RenderSceneImage();

    // With a limit of 0 even this frame of 64 x 48 x 3 = 9216 bytes counts as large.
    engine.Run().Reading().m_nLargeFrameBytes = 0;
    show();
    EXPECT_TRUE(picture->PaintsFromSnapshot());
    EXPECT_TRUE(picture->m_image.empty());
    // The snapshot is the only holder of each buffer, so the picture took no reference while
    // showing the frame.
    EXPECT_TRUE(platform::IsSoleBuffer(engine.Snapshot().m_source));
    EXPECT_TRUE(platform::IsSoleBuffer(engine.Snapshot().m_processed));
    // A largest difference of 0 means that every pixel is the same.
    EXPECT_EQ(cv::norm(picture->RenderSceneImage(), kept, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(picture->ShownImage(), image, cv::NORM_INF), 0);
    // The paint let go of what it took.
    EXPECT_TRUE(picture->m_image.empty());
    EXPECT_TRUE(picture->m_mask.empty());
    EXPECT_TRUE(platform::IsSoleBuffer(engine.Snapshot().m_source));

    picture->SetEngine(&other);
    // The second engine has stored no frame, so there is nothing to show, and the first engine's
    // snapshot must not be used any more.
    EXPECT_TRUE(picture->ShownImage().empty());
    EXPECT_FALSE(picture->PaintsFromSnapshot());
}

// The picture shares the snapshot's frame and mask instead of copying them: what it shows must
// stay as it was while the engine stores the next frames, by buffer swap and by copy, and what the
// picture is given afterwards must not reach the snapshot.
TEST_F(PictImages, AFrameSharedWithTheSnapshotStaysAsShown)
{
    // The frame and mask as first shown. They are never handed over themselves, only clones, so
    // they can serve as the reference at the end.
    cv::Mat shown(48, 64, CV_8UC3);
    cv::randu(shown, 0, 256);
    cv::Mat shownMask = cv::Mat::zeros(48, 64, CV_8U);
    cv::rectangle(shownMask, {10, 12}, {30, 40}, cv::Scalar(255), cv::FILLED);
    CFrameSnapshot snapshot;
    tMyPoint p;
    p.NumFrame = 0;
    // The engine hands its own buffers over and writes its next frame into what comes back.
    cv::Mat frame = shown.clone(), mask = shownMask.clone();
    snapshot.StoreSwapping(frame, mask, CBlobArray(), p, 0, false, "", -1.0, 0, nullptr);
    {
        CRecursiveLockGuard hold(snapshot.m_lock, INFINITE);
        picture->ShowBufferedFrame(snapshot);
    }
    // Rendered before the engine moves on, to be compared with a rendering after four more stores.
    const cv::Mat before = picture->RenderSceneImage();
    for (int n = 1; n <= 3; ++n)
    {
        // A swap can hand back an empty buffer, so the next frame may need a new one.
        if (frame.empty())
            frame.create(48, 64, CV_8UC3);
        if (mask.empty())
            mask.create(48, 64, CV_8U);
        // Overwrites whatever came back from the swap. If that were the buffer the picture is
        // showing, its pixels would change here and the checks below would fail.
        frame.setTo(cv::Scalar(n, n, n));
        mask.setTo(cv::Scalar(n));
        p.NumFrame = n;
        snapshot.StoreSwapping(frame, mask, CBlobArray(), p, 0, false, "", -1.0, 0, nullptr);
    }
    // The preview's store copies into the snapshot's buffers.
    snapshot.Store(cv::Mat(48, 64, CV_8UC3, cv::Scalar(9, 9, 9)), cv::Mat(48, 64, CV_8U, cv::Scalar(9)),
                   CBlobArray(), p, 0, false, "", -1.0, 0, nullptr);
    // Neither the three swaps nor the copy may have reached the picture: it still has the random
    // frame, not the values 1 to 3 or 9.
    EXPECT_EQ(cv::norm(picture->m_image, shown, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(picture->m_mask, shownMask, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(picture->RenderSceneImage(), before, cv::NORM_INF), 0);

    // The other way: the picture's own images go into buffers of its own.
    {
        CRecursiveLockGuard hold(snapshot.m_lock, INFINITE);
        // The picture now shares the frame of nines, so the writes below have a shared buffer they
        // could damage.
        picture->ShowBufferedFrame(snapshot);
    }
    const cv::Mat other = Frame(64, 48, cv::Scalar(200, 100, 50));
    picture->SetMaskAndBlob(&shownMask, nullptr);
    // The image has the size of the shared one, so writing into the existing buffer would fit and
    // go unnoticed without the checks below.
    picture->SetImage(&other, 5, true);
    EXPECT_EQ(snapshot.m_source.at<cv::Vec3b>(0, 0), cv::Vec3b(9, 9, 9));
    // Pixel (20, 20) is inside the filled rectangle of the new mask, so a write into the shared
    // mask would read 255 here.
    EXPECT_EQ(snapshot.m_processed.at<std::uint8_t>(20, 20), 9);
    EXPECT_EQ(picture->m_image.at<cv::Vec3b>(0, 0), cv::Vec3b(200, 100, 50));
}
