/*
 * Checks GreyDifference and GreyDifferenceAbove byte for byte against the same result built from
 * separate OpenCV calls. The first test feeds every RGB colour once; the second runs windows cut
 * from random images through both functions, with grey and colour references, with and without an
 * arena. Both tests skip themselves when HasGreyDifferencePass() says no.
 */
#include "detect/GreyDifference.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

namespace
{

// The steps the one pass stands for, as OpenCV does them.
cv::Mat OpenCvDifference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena)
{
    cv::Mat grey, refGrey, diff;
    cv::cvtColor(window, grey, cv::COLOR_RGB2GRAY);
    if (reference.channels() == 3)
        cv::cvtColor(reference, refGrey, cv::COLOR_RGB2GRAY);
    else
        refGrey = reference;
    cv::absdiff(grey, refGrey, diff);
    if (!arena.empty())
        cv::bitwise_and(diff, arena, diff);
    return diff;
}

bool SameBytes(const cv::Mat& a, const cv::Mat& b)
{
    // Size and type are compared first, since comparing matrices of different shapes can throw.
    // countNonZero takes one channel, so this suits grey images and masks.
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

TEST(GreyDifferenceTest, EveryColourGivesCvtColorsGrey)
{
    if (!HasGreyDifferencePass())
        GTEST_SKIP() << "no AVX2";
    // All 2^24 colours, against a black reference: the difference is the grey itself.
    cv::Mat colours(4096, 4096, CV_8UC3);
    for (int y = 0; y < colours.rows; ++y)
        for (int x = 0; x < colours.cols; ++x)
        {
            // 4096 x 4096 is 2^24, so each c from 0 to 0xFFFFFF occurs once. At y = 1, x = 2, c is
            // 4098 (0x1002) and the pixel is (2, 16, 0).
            const int c = y * colours.cols + x;
            colours.at<cv::Vec3b>(y, x) = cv::Vec3b(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        }
    cv::Mat grey;
    cv::cvtColor(colours, grey, cv::COLOR_RGB2GRAY);
    cv::Mat diff;
    GreyDifference(colours, cv::Mat::zeros(colours.size(), CV_8UC1), cv::Mat(), diff);
    EXPECT_TRUE(SameBytes(diff, grey));
    // A colour reference goes grey the same way: white minus each colour.
    cv::Mat white(colours.size(), CV_8UC3, cv::Scalar::all(255));
    GreyDifference(colours, white, cv::Mat(), diff);
    // White has grey 255 and no grey exceeds that, so the absolute difference is simply 255 -
    // grey.
    EXPECT_TRUE(SameBytes(diff, 255 - grey));
}

TEST(GreyDifferenceTest, WindowsOfEveryShapeMatchOpenCvsSteps)
{
    if (!HasGreyDifferencePass())
        GTEST_SKIP() << "no AVX2";
    cv::RNG rng(17);
    cv::Mat frame(90, 200, CV_8UC3), refColour(90, 200, CV_8UC3), refGrey(90, 200, CV_8UC1);
    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
    rng.fill(refColour, cv::RNG::UNIFORM, 0, 256);
    rng.fill(refGrey, cv::RNG::UNIFORM, 0, 256);
    // The arena as the settings cut it (0/255) and, to show the mask is a bitwise and, any bytes.
    cv::Mat arena01(90, 200, CV_8UC1), arenaAny(90, 200, CV_8UC1);
    rng.fill(arenaAny, cv::RNG::UNIFORM, 0, 256);
    arena01 = (arenaAny > 100);
    struct Case
    {
        cv::Rect rect;
        bool colourReference;
        const cv::Mat* arena;
    };
    const cv::Mat none;
    // Seen in blocks of 32, a width of 192 is six full blocks, 200 leaves 8 pixels, 31 never fills
    // one, and 65 and 33 leave a single pixel. The 1x1 window at (199, 89) is the frame's last
    // pixel.
    const Case cases[] = {
        // Whole rows of 32, a tail, only a tail, one pixel, a view inside the frame.
        {{0, 0, 192, 90}, false, &none},    {{0, 0, 200, 90}, false, &arena01},
        {{3, 5, 31, 7}, true, &none},       {{199, 89, 1, 1}, false, &arena01},
        {{7, 11, 150, 60}, true, &arena01}, {{1, 2, 65, 40}, false, &arenaAny},
        {{40, 0, 33, 90}, true, &arenaAny},
    };
    for (const Case& c : cases)
    {
        const std::string name = std::to_string(c.rect.x) + "," + std::to_string(c.rect.y) + " " +
                                 std::to_string(c.rect.width) + "x" + std::to_string(c.rect.height) +
                                 (c.colourReference ? " colour" : " grey") +
                                 (c.arena->empty() ? "" : " arena");
        SCOPED_TRACE(name);
        const cv::Mat window = frame(c.rect);
        // Frame, reference and arena are cut by the same rectangle, so their pixels keep matching
        // up.
        const cv::Mat ref = (c.colourReference ? refColour : refGrey)(c.rect);
        const cv::Mat arena = c.arena->empty() ? cv::Mat() : (*c.arena)(c.rect);
        const cv::Mat expected = OpenCvDifference(window, ref, arena);
        cv::Mat diff;
        GreyDifference(window, ref, arena, diff);
        EXPECT_TRUE(SameBytes(diff, expected));
        // THRESH_BINARY sets a pixel only when it is strictly above: at 0 any non-zero difference
        // counts, at 254 only 255 does. 127 and 128 lie on either side of the sign bit, where a
        // signed byte comparison would go wrong.
        for (const int threshold : {0, 1, 50, 127, 128, 254})
        {
            SCOPED_TRACE(threshold);
            cv::Mat wanted, mask;
            cv::threshold(expected, wanted, threshold, 255, cv::THRESH_BINARY);
            GreyDifferenceAbove(window, ref, arena, threshold, mask);
            EXPECT_TRUE(SameBytes(mask, wanted));
        }
    }
}

} // namespace
