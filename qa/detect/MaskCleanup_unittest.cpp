/*
 * Checks that CleanAnimalMask, which works in a band of the mask, gives the same pixels as a
 * closing and an opening over the whole mask. Drawn shapes and noise go through it with several
 * kernel sizes and with the different ways of handing in the closing image, and the returned band
 * is tested for holding all that is set. SetPixelsBox is compared with OpenCV's bounding box. The
 * last test repeats both functions with their rows shared out through CPixelSlices and expects the
 * result of the plain call.
 */
#include "detect/PixelSlices.h"
#include "detect/Segmentation.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <functional>
#include <string>
#include <vector>

namespace
{

// The clean-up worked over the whole mask, which the banded one must give pixel for pixel.
void PlainCleanup(const cv::Mat& mask, const cv::Mat& kernel, cv::Mat& cleaned, cv::Mat& closed)
{
    // The closing fills gaps first and the opening then removes specks; the other order would lose
    // thin parts before they could be joined. With OpenCV's default border value, pixels outside
    // the image influence neither step, so a blob at the edge is not eaten from outside.
    cv::morphologyEx(mask, closed, cv::MORPH_CLOSE, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::morphologyEx(closed, cleaned, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
}

bool SameImage(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

void Blob(cv::Mat& m, cv::Point centre, cv::Size axes)
{
    cv::ellipse(m, centre, axes, 30, 0, 360, cv::Scalar(255), cv::FILLED);
}

TEST(MaskCleanupTest, BandGivesTheWholeMaskResult)
{
    struct Case
    {
        const char* name;
        std::function<void(cv::Mat&)> draw;
    };
    const Case cases[] = {
        {"empty", [](cv::Mat&) {}},
        {"blob in the middle with a tail and a hole",
         [](cv::Mat& m)
         {
             Blob(m, {60, 50}, {14, 8});
             cv::line(m, {70, 55}, {95, 70}, cv::Scalar(255), 1);
             m(cv::Rect(58, 48, 3, 2)).setTo(0);
         }},
        {"blob cut by the left and top borders",
         [](cv::Mat& m) {
             Blob(m, {2, 1}, {12, 9});
         }},
        {"blob cut by the right and bottom borders",
         [](cv::Mat& m) {
             Blob(m, {m.cols - 2, m.rows - 1}, {12, 9});
         }},
        {"blob a kernel's reach from the border",
         [](cv::Mat& m) {
             Blob(m, {m.cols - 12, 10}, {6, 4});
         }},
        {"single pixels: a gap the closing bridges, a speck the opening removes",
         [](cv::Mat& m)
         {
             // Row 20 has columns 20 and 23 set, with two clear pixels between them; the speck
             // stands alone at row 90, column 110.
             m.at<uchar>(20, 20) = m.at<uchar>(20, 23) = 255;
             m.at<uchar>(90, 110) = 255;
         }},
        {"two blobs at opposite corners",
         [](cv::Mat& m)
         {
             Blob(m, {8, 8}, {6, 5});
             Blob(m, {m.cols - 9, m.rows - 9}, {6, 5});
         }},
        {"every pixel set", [](cv::Mat& m) { m.setTo(255); }},
        {"noise over the whole window",
         [](cv::Mat& m)
         {
             cv::RNG rng(11);
             rng.fill(m, cv::RNG::UNIFORM, 0, 256);
             // Values from 201 to 255 stay set, about a fifth of the pixels, so set pixels are
             // spread over the whole mask.
             cv::threshold(m, m, 200, 255, cv::THRESH_BINARY);
         }},
    };
    // Side 0 leaves the kernel empty, which stands for no clean-up: the mask must stay as it was
    // and the closing must come back empty. Side 2 has no centre pixel, so its reach differs
    // between the two sides.
    for (const int side : {0, 2, 3, 5, 7})
    {
        cv::Mat kernel;
        if (side > 0)
            kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(side, side));
        for (const Case& c : cases)
        {
            const std::string name = std::string(c.name) + ", kernel " + std::to_string(side);
            cv::Mat mask = cv::Mat::zeros(100, 130, CV_8UC1);
            c.draw(mask);
            const cv::Mat raw = mask.clone();
            // The clean-up changes its mask in place, so the untouched copy and the expected
            // result are taken before the call. With side 0 the expected result is simply the
            // drawn mask.
            cv::Mat expected = mask.clone(), expectedClosed;
            if (side > 0)
                PlainCleanup(mask, kernel, expected, expectedClosed);

            // Scratch left over from a larger frame must not leak into the result.
            cv::Mat closed(mask.size(), CV_8UC1, cv::Scalar(255));
            const cv::Rect band = CleanAnimalMask(mask, kernel, closed);
            EXPECT_TRUE(SameImage(mask, expected)) << name;
            if (side > 0)
            {
                EXPECT_TRUE(SameImage(closed, expectedClosed)) << name;
            }
            else
            {
                EXPECT_TRUE(closed.empty()) << name;
            }

            // A clear closing handed in, a view of a larger image: the band alone is written.
            cv::Mat again = raw.clone();
            // The view starts at the store's origin, so the band has the same coordinates in both.
            // Clearing the band in the store below must then leave it all zero; a write outside
            // the band, or past the view into the 9 spare rows and columns, would remain and be
            // counted.
            cv::Mat store = cv::Mat::zeros(mask.rows + 9, mask.cols + 9, CV_8UC1);
            cv::Mat view = store(cv::Rect(0, 0, mask.cols, mask.rows));
            EXPECT_EQ(CleanAnimalMask(again, kernel, view, nullptr, true), band) << name;
            EXPECT_TRUE(SameImage(again, expected)) << name;
            // The set pixels' box handed in, as for fresh stores whose pages outside it are never read.
            cv::Mat known = raw.clone();
            cv::Mat knownClosed = cv::Mat::zeros(mask.size(), CV_8UC1);
            const cv::Rect set = SetPixelsBox(raw);
            EXPECT_EQ(CleanAnimalMask(known, kernel, knownClosed, nullptr, true, &set), band) << name;
            EXPECT_TRUE(SameImage(known, expected)) << name;
            if (side > 0)
            {
                EXPECT_TRUE(SameImage(view, expectedClosed)) << name;
                store(band).setTo(0);
                EXPECT_EQ(cv::countNonZero(store), 0) << name;
            }

            // Nothing is set outside the band, and it keeps a clear edge inside the window.
            cv::Mat outside = mask.clone();
            outside(band).setTo(0);
            EXPECT_EQ(cv::countNonZero(outside), 0) << name;
            // A mask that is empty after the clean-up has no contours or edges to compare, and its
            // band may be empty as well.
            if (cv::countNonZero(mask) == 0)
                continue;
            ASSERT_FALSE(band.empty()) << name;
            // So the contours found in the band are those of the whole mask, in the same order.
            std::vector<std::vector<cv::Point>> whole, inBand;
            cv::findContours(expected.clone(), whole, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
            // The band's corner is passed as the offset, which moves the contour points back into
            // the coordinates of the whole mask; without it the lists would match only for a band
            // at the origin.
            cv::findContours(mask(band), inBand, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE, band.tl());
            EXPECT_EQ(inBand, whole) << name;
            const cv::Mat in = mask(band);
            // A set pixel on the band's edge could belong to a blob that goes on outside. That is
            // allowed only where the band's edge is also the window's, as there is nothing beyond
            // it.
            EXPECT_TRUE(band.x == 0 || cv::countNonZero(in.col(0)) == 0) << name;
            EXPECT_TRUE(band.y == 0 || cv::countNonZero(in.row(0)) == 0) << name;
            EXPECT_TRUE(band.x + band.width == mask.cols || cv::countNonZero(in.col(in.cols - 1)) == 0)
                << name;
            EXPECT_TRUE(band.y + band.height == mask.rows || cv::countNonZero(in.row(in.rows - 1)) == 0)
                << name;
        }
    }
}

TEST(MaskCleanupTest, SetPixelsBoxIsTheBoundingBoxOfTheNonZeroPixels)
{
    // Widths around the eight-pixel words, pixels on every edge, values other than 255 and masks
    // that are views into a larger image.
    cv::RNG rng(5);
    for (const int cols : {1, 7, 8, 9, 16, 17, 63, 130})
        for (const int rows : {1, 3, 40})
            for (int trial = 0; trial < 12; ++trial)
            {
                cv::Mat parent = cv::Mat::zeros(rows + 4, cols + 11, CV_8UC1);
                // The surroundings are non-zero, so reading past the view's edge would find set
                // pixels and enlarge the box.
                parent.setTo(cv::Scalar(7));
                cv::Mat mask = parent(cv::Rect(3, 2, cols, rows));
                mask.setTo(0);
                // Gives 0 to 3 pixels, so the empty mask is covered in trials 0, 4 and 8.
                const int pixels = trial % 4;
                for (int i = 0; i < pixels; ++i)
                {
                    // The last four trials use fixed corners: even i sets the bottom left pixel,
                    // odd i the top right one. Trial 10 sets both, so its box must be the whole
                    // mask, though each of the two lies on the edges alone. Earlier trials place
                    // their pixels at random.
                    const int x = trial >= 8 ? (i % 2 == 0 ? 0 : cols - 1) : rng.uniform(0, cols);
                    const int y = trial >= 8 ? (i % 2 == 0 ? rows - 1 : 0) : rng.uniform(0, rows);
                    mask.at<uchar>(y, x) = static_cast<uchar>(rng.uniform(1, 256));
                }
                std::vector<cv::Point> set;
                cv::findNonZero(mask, set);
                const cv::Rect expected = set.empty() ? cv::Rect() : cv::boundingRect(set);
                EXPECT_EQ(SetPixelsBox(mask), expected) << cols << " x " << rows << ", trial " << trial;
                // The clone has its rows packed without gaps, while the view's rows lie a parent
                // row apart; both layouts must give the same box.
                EXPECT_EQ(SetPixelsBox(mask.clone()), expected)
                    << cols << " x " << rows << ", trial " << trial;
            }
}

TEST(MaskCleanupTest, RowsSharedOverThreadsGiveTheSamePixelsAndBox)
{
    // A full-HD arena's window, large enough to be shared out in many pieces.
    struct Case
    {
        const char* name;
        std::function<void(cv::Mat&)> draw;
    };
    const Case cases[] = {
        {"empty", [](cv::Mat&) {}},
        {"one pixel in the first row, one in the last column",
         [](cv::Mat& m)
         {
             // The two pixels fix different sides of the box: with 1290 columns it must be x =
             // 400, y = 0, 890 wide and 601 high. Pieces that each see one pixel at most have to
             // be joined correctly.
             m.at<uchar>(0, 400) = 255;
             m.at<uchar>(600, m.cols - 1) = 255;
         }},
        {"an animal, its tail and specks far apart",
         [](cv::Mat& m)
         {
             Blob(m, {700, 480}, {60, 35});
             cv::line(m, {760, 500}, {850, 560}, cv::Scalar(255), 2);
             m.at<uchar>(5, 5) = m.at<uchar>(960, 1280) = 255;
         }},
        {"noise over the whole window",
         [](cv::Mat& m)
         {
             cv::RNG rng(23);
             rng.fill(m, cv::RNG::UNIFORM, 0, 256);
             cv::threshold(m, m, 230, 255, cv::THRESH_BINARY);
         }},
        {"every pixel set", [](cv::Mat& m) { m.setTo(255); }},
    };
    // One object serves all the cases, so nothing may be carried over from one call to the next.
    CPixelSlices slices(3);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7));
    for (const Case& c : cases)
    {
        cv::Mat mask = cv::Mat::zeros(967, 1290, CV_8UC1);
        c.draw(mask);
        std::vector<cv::Point> set;
        cv::findNonZero(mask, set);
        const cv::Rect box = set.empty() ? cv::Rect() : cv::boundingRect(set);
        EXPECT_EQ(SetPixelsBox(mask, &slices), box) << c.name;

        cv::Mat alone = mask.clone(), shared = mask.clone();
        // Both closings start fully set, as left over from an earlier frame, so a piece of the
        // shared run that failed to clear its rows would show up as a difference.
        cv::Mat closedAlone(mask.size(), CV_8UC1, cv::Scalar(255)), closedShared = closedAlone.clone();
        const cv::Rect bandAlone = CleanAnimalMask(alone, kernel, closedAlone);
        EXPECT_EQ(CleanAnimalMask(shared, kernel, closedShared, &slices), bandAlone) << c.name;
        EXPECT_TRUE(SameImage(shared, alone)) << c.name;
        EXPECT_TRUE(SameImage(closedShared, closedAlone)) << c.name;
    }
}

} // namespace
