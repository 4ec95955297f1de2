#include "detect/GreyDifference.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

namespace
{

bool SameImage(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

TEST(GreyDifferenceTest, GreyIsCvtColorsForEveryColour)
{
    // Every colour once: 4096 x 4096 pixels of three bytes.
    cv::Mat colours(4096, 4096, CV_8UC3);
    for (int y = 0; y < colours.rows; ++y)
    {
        uchar* p = colours.ptr<uchar>(y);
        for (int x = 0; x < colours.cols; ++x)
        {
            const int c = y * colours.cols + x;
            p[3 * x] = static_cast<uchar>(c & 0xFF);
            p[3 * x + 1] = static_cast<uchar>((c >> 8) & 0xFF);
            p[3 * x + 2] = static_cast<uchar>(c >> 16);
        }
    }
    cv::Mat grey;
    cv::cvtColor(colours, grey, cv::COLOR_RGB2GRAY);
    // Against black, unmasked and without threshold, the difference is the grey itself.
    cv::Mat difference;
    ASSERT_TRUE(GreyDifference(colours, cv::Mat::zeros(colours.size(), CV_8UC1), cv::Mat(), difference));
    EXPECT_TRUE(SameImage(difference, grey));
    int wrong = 0;
    for (int y = 0; y < colours.rows; y += 7)
        for (int x = 0; x < colours.cols; ++x)
            wrong += GreyOfRgb(colours.ptr<uchar>(y) + 3 * x) != grey.at<uchar>(y, x) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
}

TEST(GreyDifferenceTest, OnePassGivesTheBytesOfTheFourSteps)
{
    cv::RNG rng(9);
    const int widths[] = {1, 15, 16, 17, 33, 200};
    const int thresholds[] = {-1, 0, 50, 254};
    for (const int width : widths)
        for (const bool colourReference : {false, true})
            for (const bool withArena : {false, true})
                for (const int threshold : thresholds)
                {
                    const std::string name = std::to_string(width) + " wide, " +
                                             (colourReference ? "colour" : "grey") + " reference, " +
                                             (withArena ? "arena, " : "") + "threshold " +
                                             std::to_string(threshold);
                    // Views into larger images, as the detection window is.
                    const int rows = rng.uniform(1, 40);
                    const cv::Rect view(2, 1, width, rows);
                    cv::Mat frame(rows + 3, width + 5, CV_8UC3),
                        ref(rows + 3, width + 5, colourReference ? CV_8UC3 : CV_8UC1);
                    rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
                    rng.fill(ref, cv::RNG::UNIFORM, 0, 256);
                    // Near values too, so that small differences meet the threshold.
                    if (colourReference)
                        cv::addWeighted(frame, 0.8, ref, 0.2, 0, ref);
                    cv::Mat arena;
                    if (withArena)
                    {
                        arena = cv::Mat::zeros(frame.size(), CV_8UC1);
                        cv::circle(arena, {width / 2 + 2, rows / 2 + 1}, std::max(width, rows) / 3, 255,
                                   cv::FILLED);
                        arena = arena(view);
                    }
                    const cv::Mat window = frame(view), reference = ref(view);

                    cv::Mat grey, refGrey, expected;
                    cv::cvtColor(window, grey, cv::COLOR_RGB2GRAY);
                    if (colourReference)
                        cv::cvtColor(reference, refGrey, cv::COLOR_RGB2GRAY);
                    else
                        refGrey = reference;
                    cv::absdiff(grey, refGrey, expected);
                    if (withArena)
                        cv::bitwise_and(expected, arena, expected);
                    cv::Mat out;
                    if (threshold < 0)
                        ASSERT_TRUE(GreyDifference(window, reference, arena, out)) << name;
                    else
                    {
                        cv::threshold(expected, expected, threshold, 255, cv::THRESH_BINARY);
                        ASSERT_TRUE(GreyDifference(window, reference, arena, threshold, out)) << name;
                    }
                    EXPECT_TRUE(SameImage(out, expected)) << name;
                }
}

TEST(GreyDifferenceTest, GreyRangeIsInRangeOfTheGrey)
{
    cv::RNG rng(4);
    // Ranges inside the bytes, at their ends, reversed and beyond them.
    const int ranges[][2] = {{0, 100},  {40, 41},  {77, 77},   {0, 255}, {200, 255},
                             {120, 60}, {-20, 30}, {250, 400}, {-5, -1}, {256, 300}};
    for (const int width : {1, 15, 16, 17, 90})
        for (const auto& range : ranges)
        {
            const std::string name = std::to_string(width) + " wide, " + std::to_string(range[0]) + " to " +
                                     std::to_string(range[1]);
            cv::Mat frame(7, width + 3, CV_8UC3);
            rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
            const cv::Mat window = frame(cv::Rect(1, 2, width, 4));
            cv::Mat grey, expected, mask;
            cv::cvtColor(window, grey, cv::COLOR_RGB2GRAY);
            cv::inRange(grey, range[0], range[1], expected);
            ASSERT_TRUE(GreyInRange(window, range[0], range[1], mask)) << name;
            EXPECT_TRUE(SameImage(mask, expected)) << name;
        }
    cv::Mat mask;
    EXPECT_FALSE(GreyInRange(cv::Mat(3, 3, CV_8UC1), 0, 100, mask));
}

TEST(GreyDifferenceTest, RefusesWhatItCannotDoInOnePass)
{
    const cv::Mat frame(4, 20, CV_8UC3, cv::Scalar(10, 20, 30));
    const cv::Mat grey(4, 20, CV_8UC1, cv::Scalar(5));
    cv::Mat out;
    // Thresholds whose results are every pixel or none are left to the threshold itself.
    EXPECT_FALSE(GreyDifference(frame, grey, cv::Mat(), -1, out));
    EXPECT_FALSE(GreyDifference(frame, grey, cv::Mat(), 255, out));
    EXPECT_FALSE(GreyDifference(grey, grey, cv::Mat(), out));
    EXPECT_FALSE(GreyDifference(frame, grey(cv::Rect(0, 0, 10, 4)), cv::Mat(), out));
    EXPECT_FALSE(GreyDifference(frame, grey, cv::Mat(2, 20, CV_8UC1), out));
    EXPECT_TRUE(out.empty());
}

} // namespace
