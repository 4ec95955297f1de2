/*
 * Runs the segmentation on synthetic images whose right answer is known and compares the masks
 * pixel by pixel or by counts per region. The settings choose the mode and its limits;
 * SegmentAnimalMask gets the pixels of a window together with the window's place in the frame, and
 * its result tells whether there is a mask to read. The other tests cover the kernel chosen by
 * scale and the size test on contours, which looks at the area first and the elongation after it.
 * Random images use fixed seeds, so a failure can be repeated.
 */
#include "detect/Segmentation.h"
#include "zones/Geometry.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>
#include <optional>

namespace
{

// Every hue, saturation and value the conversion can give, as BGR pixels.
cv::Mat AllColours()
{
    // The 65536 pixels are random but the seed is fixed, so every run tests the same colours. The
    // upper bound of fill is exclusive, so 256 lets 255 occur.
    cv::Mat image(64, 64 * 16, CV_8UC3);
    cv::RNG rng(5);
    rng.fill(image, cv::RNG::UNIFORM, 0, 256);
    return image;
}

CDetectionSettings RangeSettings(DetectionMode mode)
{
    CDetectionSettings s;
    s.m_nMode = mode;
    return s;
}

TEST(SegmentationTest, ColourRangesKeepExactlyTheirHuesAndSaturations)
{
    struct Case
    {
        const char* name;
        std::function<void(CDetectionSettings&)> set;
        std::function<bool(int h, int s, int v)> keeps;
    };
    auto simplified = [](int hue, int sat, int tol)
    {
        // The numbers are captured by value because the returned function runs after this call has
        // ended, when references to its parameters would dangle.
        return [=](CDetectionSettings& s)
        {
            s.m_nMode = DetectionMode::SimplifiedColour;
            s.m_nHue = hue;
            s.m_nSaturation = sat;
            s.m_nTolerance = tol;
        };
    };
    // In simplified colour the saturation may differ by the tolerance and the hue by 0.4 of it: a
    // tolerance of 50 gives 20 hue steps, so hue 5 covers -15..25, which wraps to 165..179 and
    // 0..25. Saturation 127 gives 77..177. The value plays no part, so those predicates ignore
    // their third argument.
    const Case cases[] = {
        {"hue 5 wraps to 165..179 and 0..25", simplified(5, 127, 50),
         [](int h, int s, int) { return (h >= 165 || h <= 25) && s >= 77 && s <= 177; }},
        {"hue 170 wraps to 150..179 and 0..10", simplified(170, 127, 50),
         [](int h, int s, int) { return (h >= 150 || h <= 10) && s >= 77 && s <= 177; }},
        {"saturation capped at 255", simplified(90, 240, 50),
         [](int h, int s, int) { return h >= 70 && h <= 110 && s >= 190; }},
        {"tolerance 0 keeps the picked colour, any value", simplified(30, 200, 0),
         [](int h, int s, int) { return h == 30 && s == 200; }},
        {"tolerance 75 truncates 30 and 75", simplified(100, 100, 75),
         [](int h, int s, int) { return h >= 70 && h <= 130 && s >= 25 && s <= 175; }},
        {"full colour, hue through 0",
         [](CDetectionSettings& s)
         {
             s.m_nMode = DetectionMode::FullColour;
             // A minimum above the maximum means the range runs through 0, so the two halves are
             // joined with "or" in the predicate.
             s.m_nHueMin = 170;
             s.m_nHueMax = 10;
             s.m_nSatMin = 50;
             s.m_nValMin = 20;
             s.m_nValMax = 200;
         },
         [](int h, int s, int v) { return (h >= 170 || h <= 10) && s >= 50 && v >= 20 && v <= 200; }},
        {"full colour, plain ranges",
         [](CDetectionSettings& s)
         {
             // Limits not set here keep their defaults, which must let everything through: the
             // predicate has no lower saturation bound and no value bound.
             s.m_nMode = DetectionMode::FullColour;
             s.m_nHueMin = 40;
             s.m_nHueMax = 80;
             s.m_nSatMax = 100;
         },
         [](int h, int s, int) { return h >= 40 && h <= 80 && s <= 100; }},
    };
    const cv::Mat image = AllColours();
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    for (const Case& c : cases)
    {
        CDetectionSettings s;
        c.set(s);
        cv::Mat mask;
        // A failed call leaves no mask to index, so the test has to stop here rather than go on to
        // read pixels.
        ASSERT_TRUE(SegmentAnimalMask(s, image, mask, {0, 0, image.cols, image.rows})) << c.name;
        int wrong = 0, kept = 0;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x)
            {
                const cv::Vec3b p = hsv.at<cv::Vec3b>(y, x);
                const bool expected = c.keeps(p[0], p[1], p[2]);
                kept += expected;
                // A kept pixel has to be exactly 255; another non-zero number counts as not kept.
                wrong += expected != (mask.at<uchar>(y, x) == 255);
            }
        EXPECT_EQ(wrong, 0) << c.name;
        // Without this a predicate that matches no pixel would agree with an empty mask and prove
        // nothing.
        EXPECT_GT(kept, 0) << c.name;
    }
}

TEST(SegmentationTest, GreyIsTakenAsIfTheFrameWereRgb)
{
    // Pure blue weighs 0.299 (76), pure red 0.114 (29).
    cv::Mat image(1, 2, CV_8UC3);
    image.at<cv::Vec3b>(0, 0) = {255, 0, 0};
    image.at<cv::Vec3b>(0, 1) = {0, 0, 255};
    CDetectionSettings s = RangeSettings(DetectionMode::Grey);
    // The range 70..80 lets in 76 and leaves out 29. With the weights in BGR order the two pixels
    // would change places and both checks below would fail.
    s.m_nGrayMin = 70;
    s.m_nGrayMax = 80;
    cv::Mat mask;
    ASSERT_TRUE(SegmentAnimalMask(s, image, mask, {0, 0, 2, 1}));
    EXPECT_EQ(mask.at<uchar>(0, 0), 255);
    EXPECT_EQ(mask.at<uchar>(0, 1), 0);
}

TEST(SegmentationTest, ImageDifference)
{
    const cv::Mat refColour(40, 60, CV_8UC3, cv::Scalar(50, 50, 50));
    cv::Mat refGrey;
    cv::cvtColor(refColour, refGrey, cv::COLOR_RGB2GRAY);
    // Noise of up to 9 everywhere (enough for Otsu's to find a threshold of 5 or more), then one
    // channel raised in each region: green +120 in the square (grey +70), the first channel +150 in
    // the stripe (grey +45, weighed as red), the third +100 in the small square (grey +11).
    cv::Mat noise(40, 60, CV_8UC3);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 10);
    cv::Mat frame = refColour + noise;
    // The regions do not overlap and hold 100, 200 and 64 pixels, the full counts used in the
    // table. The brightest sum is 50 + 9 + 150 = 209, so no channel saturates and the differences
    // stay exact.
    const cv::Rect square(10, 10, 10, 10), stripe(40, 0, 5, 40), small(25, 25, 8, 8);
    frame(square) += cv::Scalar(0, 120, 0);
    frame(stripe) += cv::Scalar(150, 0, 0);
    frame(small) += cv::Scalar(0, 0, 100);

    struct Case
    {
        const char* name;
        DetectionMode mode;
        int channel, threshold;
        bool autoThreshold, colourRef;
        // Set pixels expected in the three regions; -1: not checked.
        int inSquare, inStripe, inSmall;
    };
    // Channel 1 compares greys, 2 the third image channel, 3 green and 4 the first. With noise the
    // stripe's grey difference reaches at most about 54, so a threshold of 60 keeps only the
    // square. The fixed 200 would keep nothing, so the Otsu case passes only if the flag is
    // obeyed. For red alone 100 + 9 stays below 110, so the expected 0 shows the flag is ignored
    // there.
    const Case cases[] = {
        {"grey, fixed threshold", DetectionMode::Difference, 1, 25, false, false, 100, 200, 0},
        {"grey, threshold between the regions", DetectionMode::Difference, 1, 60, false, false, 100, 0, 0},
        {"grey, Otsu", DetectionMode::Difference, 1, 200, true, false, 100, -1, -1},
        {"colour reference compared as grey", DetectionMode::AdvancedDifference, 1, 25, false, true, 100, 200,
         0},
        {"green only", DetectionMode::AdvancedDifference, 3, 25, false, true, 100, 0, 0},
        {"red only", DetectionMode::AdvancedDifference, 2, 25, false, true, 0, 0, 64},
        {"one channel never reads the automatic flag", DetectionMode::AdvancedDifference, 2, 110, true, true,
         0, 0, 0},
        {"blue only", DetectionMode::AdvancedDifference, 4, 25, false, true, 0, 200, 0},
        {"green only, threshold -1 is Otsu", DetectionMode::AdvancedDifference, 3, -1, false, true, 100, 0,
         0},
    };
    for (const Case& c : cases)
    {
        CDetectionSettings s = RangeSettings(c.mode);
        s.m_nChannel = c.channel;
        s.m_nThreshold = c.threshold;
        s.m_bAutoThreshold = c.autoThreshold;
        s.m_imgRef = c.colourRef ? refColour : refGrey;
        cv::Mat mask;
        ASSERT_TRUE(SegmentAnimalMask(s, frame, mask, {0, 0, 60, 40})) << c.name;
        EXPECT_EQ(cv::countNonZero(mask(square)), c.inSquare) << c.name;
        // Where Otsu's threshold falls among the weaker regions depends on the histogram, so those
        // cases leave the count open.
        if (c.inStripe >= 0)
        {
            EXPECT_EQ(cv::countNonZero(mask(stripe)), c.inStripe) << c.name;
        }
        if (c.inSmall >= 0)
        {
            EXPECT_EQ(cv::countNonZero(mask(small)), c.inSmall) << c.name;
        }
        // The noise never passes.
        EXPECT_EQ(cv::countNonZero(mask(cv::Rect(0, 30, 20, 10))), 0) << c.name;
    }
}

// Having nothing to detect is not an error: the call returns false, empties the mask and leaves
// the message empty. Only a reference that does not cover the window also fills in the message.
TEST(SegmentationTest, NothingToDetect)
{
    const cv::Mat frame(40, 60, CV_8UC3, cv::Scalar(100, 100, 100));
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
    struct Case
    {
        const char* name;
        DetectionMode mode;
        cv::Mat ref;
        bool autoThreshold;
        bool error;
    };
    const Case cases[] = {
        {"no reference, difference", DetectionMode::Difference, cv::Mat(), false, false},
        {"no reference, automatic", DetectionMode::Automatic, cv::Mat(), false, false},
        {"frame equal to the reference, Otsu", DetectionMode::Difference, grey, true, false},
        {"frame equal to the reference, automatic", DetectionMode::Automatic, grey, false, false},
        {"reference smaller than the window", DetectionMode::Difference, grey(cv::Rect(0, 0, 30, 20)).clone(),
         false, true},
    };
    for (const Case& c : cases)
    {
        CDetectionSettings s = RangeSettings(c.mode);
        s.m_imgRef = c.ref;
        s.m_bAutoThreshold = c.autoThreshold;
        // Switched off explicitly so that the automatic cases run without it, unlike the next
        // test, which keeps the default.
        s.m_bAutoReference = false;
        // The mask starts with set pixels, so a result left over from an earlier frame would be
        // noticed if the call returned without clearing it.
        cv::Mat mask(3, 3, CV_8UC1, cv::Scalar(255));
        wxString error;
        EXPECT_FALSE(SegmentAnimalMask(s, frame, mask, {0, 0, 60, 40}, &error)) << c.name;
        EXPECT_TRUE(mask.empty()) << c.name;
        EXPECT_EQ(!error.empty(), c.error) << c.name;
    }
}

TEST(SegmentationTest, AutomaticReferenceCoversTheArenaOnly)
{
    // The frame's window at (30, 20); the automatic reference starts at the arena's corner (20, 10).
    cv::Mat frame(100, 100, CV_8UC3, cv::Scalar(200, 200, 200));
    cv::Mat noise(100, 100, CV_8UC3);
    cv::RNG(3).fill(noise, cv::RNG::UNIFORM, 0, 10);
    frame += noise;
    cv::circle(frame, {50, 40}, 6, cv::Scalar(20, 20, 20), cv::FILLED);
    CDetectionSettings s = RangeSettings(DetectionMode::Automatic);
    // The arena is left, top, right, bottom, so it measures 70 x 70 like the reference and the
    // arena mask. The window at (30, 20) therefore starts at (10, 10) inside both.
    s.m_rcArena = {20, 10, 90, 80};
    s.m_imgRef = cv::Mat(70, 70, CV_8UC1, cv::Scalar(200));
    s.m_mskArena = cv::Mat(70, 70, CV_8UC1, cv::Scalar(255));
    s.m_mskArena(cv::Rect(0, 0, 70, 25)).setTo(cv::Scalar(0));
    const cv::Rect window(30, 20, 40, 40);
    cv::Mat mask;
    // Only the window's own pixels are passed; the rectangle tells where they lie in the frame.
    // Noise of up to 9 against the reference of 200 must not show, while the disc differs by 180.
    ASSERT_TRUE(SegmentAnimalMask(s, frame(window).clone(), mask, window));
    // The arena mask hides the rows above frame row 35.
    cv::Mat expected(40, 40, CV_8UC1, cv::Scalar(0));
    cv::circle(expected, {20, 20}, 6, cv::Scalar(255), cv::FILLED);
    // Frame row 35 is window row 15. The disc covers window rows 14 to 26, so the arena mask cuts
    // off just its top row; a mask placed from the frame's corner instead of the arena's would
    // hide only rows 0 to 4 and leave that row in.
    expected(cv::Rect(0, 0, 40, 15)).setTo(cv::Scalar(0));
    EXPECT_EQ(cv::countNonZero(mask != expected), 0);
}

TEST(SegmentationTest, MorphologyKernelByScale)
{
    struct Case
    {
        double scale;
        int side;
    };
    // Each limit belongs to the larger kernel: 1.0 still gives 7 and 5.0 still gives 2. The limits
    // near 2.3 and 4.6 have float precision: 2.3f widened to double is slightly below 2.3, so the
    // first gives 5 and the second already 3. Above 5 there is no kernel and the call returns
    // false.
    const Case cases[] = {{0, 7},
                          {1.0, 7},
                          {1.01, 5},
                          {2.29, 5},
                          {static_cast<double>(2.3f), 5},
                          {2.3, 3},
                          {static_cast<double>(4.6f), 3},
                          {4.6, 2},
                          {5.0, 2},
                          {5.01, 0}};
    for (const Case& c : cases)
    {
        cv::Mat kernel;
        EXPECT_EQ(MakeMorphologyKernel(c.scale, kernel), c.side > 0) << c.scale;
        if (c.side > 0)
        {
            EXPECT_EQ(kernel.size(), cv::Size(c.side, c.side)) << c.scale;
        }
    }
}

// The sides are distances between corner points, so the contour's area is exactly w x h, and a box
// at y = 380 with height 20 reaches y = 400.
std::vector<cv::Point> Box(int x, int y, int w, int h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

TEST(SegmentationTest, SizeTest)
{
    struct Case
    {
        const char* name;
        int kind;
        double min, max;
        std::vector<cv::Point> contour;
        bool accepted;
    };
    // At 1 mm per pixel 100 pixels are 1 cm². The window is 400 x 400; Box(0, ...) touches its border.
    const Case cases[] = {
        {"60 x 11 is too elongated", 0, -1, -1, Box(50, 50, 60, 11), false},
        {"55 x 11 passes", 0, -1, -1, Box(50, 50, 55, 11), true},
        {"11 x 60 is too elongated", 0, -1, -1, Box(50, 50, 11, 60), false},
        {"9 cm² inside, weight class 10..30", 1, 10, 30, Box(50, 50, 30, 30), true},
        {"8.7 cm² inside", 1, 10, 30, Box(50, 50, 30, 29), false},
        {"5 cm² at the border", 1, 10, 30, Box(0, 50, 25, 20), true},
        {"5 cm² inside", 1, 10, 30, Box(50, 50, 25, 20), false},
        {"4.8 cm² at the border", 1, 10, 30, Box(0, 50, 24, 20), false},
        {"33 cm²", 1, 10, 30, Box(50, 50, 55, 60), true},
        {"33.55 cm²", 1, 10, 30, Box(50, 50, 55, 61), false},
        {"custom: 9 cm² is too small", 2, 10, 30, Box(50, 50, 30, 30), false},
        {"custom: 10 cm²", 2, 10, 30, Box(50, 50, 25, 40), true},
        {"custom: 31.5 cm² is too large", 2, 10, 30, Box(50, 50, 50, 63), false},
        {"custom: 5 cm² at the bottom border", 2, 10, 30, Box(50, 380, 25, 20), true},
        {"no range: any size", 1, 0, 30, Box(50, 50, 2, 2), true},
        {"maximum below minimum: no range", 2, 30, 10, Box(50, 50, 100, 100), true},
        {"30 cm² in range but 7.5 times longer than wide", 1, 10, 30, Box(50, 50, 150, 20), false},
    };
    for (const Case& c : cases)
    {
        const tSizeFilter filter{c.kind, c.min, c.max, 1.0};
        EXPECT_EQ(IsBlobSizeAcceptable(filter, c.contour, {0, 0, 400, 400}), c.accepted) << c.name;
        // The fit is made only when the area lets the contour through, and is the contour's own.
        std::optional<cv::RotatedRect> fitted;
        EXPECT_EQ(IsBlobSizeAcceptable(filter, c.contour, {0, 0, 400, 400}, fitted), c.accepted) << c.name;
        if (c.accepted)
        {
            ASSERT_TRUE(fitted.has_value()) << c.name;
            const cv::RotatedRect own = FitContourOrientedRect(c.contour);
            // Exact comparison of floats is right here, because the same fit on the same points
            // must give the same numbers.
            EXPECT_TRUE(fitted->center == own.center && fitted->size == own.size &&
                        fitted->angle == own.angle)
                << c.name;
        }
    }
    // A fit at hand is used as it is.
    std::optional<cv::RotatedRect> elongated = cv::RotatedRect({80, 80}, {100, 10}, 0);
    // The box itself is square and would pass; the ratio of 10 in the rectangle handed in is what
    // rejects it.
    EXPECT_FALSE(IsBlobSizeAcceptable({0, -1, -1, 1.0}, Box(50, 50, 30, 30), {0, 0, 400, 400}, elongated));
    // Without a frame rectangle the border allowance does not apply.
    EXPECT_FALSE(IsBlobSizeAcceptable({1, 10, 30, 1.0}, Box(0, 50, 25, 20), cv::Rect()));
    // No ruler: every area is 0, below any minimum.
    EXPECT_FALSE(IsBlobSizeAcceptable({1, 10, 30, 0.0}, Box(50, 50, 30, 30), {0, 0, 400, 400}));
}

// Contours of blobs drawn at every angle, from round to far past the aspect limit, as the mask's
// contour search gives them; and a few of 3 to 6 points.
std::vector<std::vector<cv::Point>> ShapesAroundTheAspectLimit()
{
    std::vector<std::vector<cv::Point>> shapes;
    cv::RNG rng(11);
    cv::Mat mask(240, 240, CV_8UC1);
    for (int i = 0; i < 1500; ++i)
    {
        mask.setTo(0);
        const double along = rng.uniform(2.0, 90.0);
        // Ratios from 1 to 8 lie on both sides of the limit of about 5, so the shapes include
        // clear cases as well as close ones. The shorter side is kept at 1 or more so that
        // something is drawn.
        const double ratio = rng.uniform(1.0, 8.0);
        const cv::Size2f size(static_cast<float>(along), static_cast<float>(std::max(along / ratio, 1.0)));
        const cv::RotatedRect ellipse({120, 120}, size, static_cast<float>(rng.uniform(0.0, 180.0)));
        // Every third shape is a rotated rectangle and the others are ellipses, so both sharp
        // corners and smooth outlines reach the size test.
        if (i % 3 == 0)
        {
            cv::Point2f corners[4];
            ellipse.points(corners);
            std::vector<cv::Point> box;
            for (const cv::Point2f& c : corners)
                box.emplace_back(cvRound(c.x), cvRound(c.y));
            cv::fillConvexPoly(mask, box, 255);
        }
        else
            cv::ellipse(mask, ellipse, 255, cv::FILLED);
        std::vector<std::vector<cv::Point>> found;
        cv::findContours(mask, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        for (auto& c : found)
            shapes.push_back(std::move(c));
    }
    for (int i = 0; i < 600; ++i)
    {
        std::vector<cv::Point> few;
        // The point count cycles through 3, 4, 5 and 6. The field of 40 x 12 favours flat shapes,
        // and the random points may repeat or cross, which drawn blobs rarely give.
        const int n = 3 + i % 4;
        for (int k = 0; k < n; ++k)
            few.emplace_back(rng.uniform(0, 40), rng.uniform(0, 12));
        shapes.push_back(few);
    }
    return shapes;
}

// With false as the last argument the size test may skip the costly fit when the outline alone
// settles the matter. The shortcut must never change the verdict, so each shape is judged with the
// full fit first and then compared.
TEST(SegmentationTest, SizeTestLeavesTheFitOutOnlyWhereAnyFitPasses)
{
    const tSizeFilter any{0, -1, -1, 1.0};
    int proven = 0, rejected = 0;
    for (const std::vector<cv::Point>& c : ShapesAroundTheAspectLimit())
    {
        const bool byFit = IsBlobSizeAcceptable(any, c, cv::Rect());
        rejected += byFit ? 0 : 1;
        std::optional<cv::RotatedRect> fitted;
        ASSERT_EQ(IsBlobSizeAcceptable(any, c, cv::Rect(), fitted, false), byFit) << c.size() << " points";
        // A fit was made, so the verdict came from measuring and there is no shortcut to check for
        // this shape.
        if (fitted)
            continue;
        ++proven;
        // Leaving out the fit is allowed only for an acceptance, and only where
        // PassesAspectAtAnyAngle confirms it; a rejection always has to come with a fit.
        ASSERT_TRUE(byFit);
        ASSERT_TRUE(PassesAspectAtAnyAngle(c));
    }
    // The shapes reach both sides of the limit, and most accepted ones need no fit.
    EXPECT_GT(rejected, 300);
    // Guards against a shortcut that hardly ever applies, with which the loop above would pass
    // while checking next to nothing.
    EXPECT_GT(proven, 600);
    // A thin line has no width to prove anything with; a round blob needs no fit.
    EXPECT_FALSE(PassesAspectAtAnyAngle({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));
    EXPECT_TRUE(PassesAspectAtAnyAngle(Box(50, 50, 30, 30)));
    // The area still rejects before any shape is looked at.
    std::optional<cv::RotatedRect> fitted;
    // The box of 30 x 29 is 8.7 cm², under the widened minimum of 9, so it fails although its
    // shape is nearly square.
    EXPECT_FALSE(
        IsBlobSizeAcceptable({1, 10, 30, 1.0}, Box(50, 50, 30, 29), {0, 0, 400, 400}, fitted, false));
}

} // namespace
