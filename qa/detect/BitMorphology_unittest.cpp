/*
 * Compares CBitMorphology with OpenCV's morphologyEx, pixel for pixel, on random masks of many
 * widths and densities. SetKernel comes first and tells whether the kernel can be worked; Open
 * then writes to a separate image, while CloseThenOpen hands out the closing and leaves the
 * opening of it in the mask itself. A second test covers the kernels that SetKernel refuses, and
 * that a refusal does not stop a later good kernel.
 */
#include "detect/BitMorphology.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

namespace
{

bool SameImage(const cv::Mat& a, const cv::Mat& b)
{
    // The size and type tests come first because comparing matrices of different sizes throws in
    // OpenCV.
    return a.size() == b.size() && a.type() == b.type() && cv::countNonZero(a != b) == 0;
}

cv::Mat Kernel(const char* rows[], int count)
{
    // The first row sets the width for all, so the rows must be equally long.
    const int cols = static_cast<int>(std::char_traits<char>::length(rows[0]));
    cv::Mat k(count, cols, CV_8UC1);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < cols; ++j)
            k.at<uchar>(i, j) = rows[i][j] == '#' ? 1 : 0;
    return k;
}

TEST(BitMorphologyTest, GivesOpenCvsPixelsForKernelsOfOneRunARow)
{
    const char* emptyRow[] = {"..#..", ".....", "#####", ".###."};
    // The default anchor of this 4 x 3 kernel is column 2, row 1: the top run ends left of that
    // column and the bottom run starts right of it.
    const char* offCentre[] = {"##..", ".###", "...#"};
    const struct
    {
        const char* name;
        cv::Mat kernel;
    } kernels[] = {
        {"ellipse 7", cv::getStructuringElement(cv::MORPH_ELLIPSE, {7, 7})},
        {"ellipse 5", cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5})},
        {"ellipse 3", cv::getStructuringElement(cv::MORPH_ELLIPSE, {3, 3})},
        // Even: its anchor is not its centre.
        {"ellipse 2", cv::getStructuringElement(cv::MORPH_ELLIPSE, {2, 2})},
        {"rectangle 5 x 3", cv::getStructuringElement(cv::MORPH_RECT, {5, 3})},
        {"cross 3", cv::getStructuringElement(cv::MORPH_CROSS, {3, 3})},
        {"a row left empty", Kernel(emptyRow, 4)},
        {"runs off the centre", Kernel(offCentre, 3)},
    };
    // Widths around the 16-pixel steps and the 64-pixel words; densities from specks to full.
    const int widths[] = {1, 5, 15, 16, 17, 63, 64, 65, 130, 200};
    const double densities[] = {0.02, 0.3, 0.7, 0.97};
    cv::RNG rng(3);
    // BORDER_ISOLATED keeps OpenCV from reading the parent's pixels around the view, which would
    // change the expected result near its edges.
    constexpr int kBorder = cv::BORDER_CONSTANT | cv::BORDER_ISOLATED;
    // One object throughout, as the clean-up keeps one: each kernel replaces the one before.
    CBitMorphology bits;
    for (const auto& k : kernels)
    {
        ASSERT_TRUE(bits.SetKernel(k.kernel)) << k.name;
        for (const int width : widths)
            for (const double density : densities)
            {
                const std::string name =
                    std::string(k.name) + ", " + std::to_string(width) + " wide, " + std::to_string(density);
                // A view into a larger image: only the view is worked, its neighbours stay.
                cv::Mat parent(rng.uniform(1, 90) + 6, width + 9, CV_8UC1);
                rng.fill(parent, cv::RNG::UNIFORM, 0, 256);
                // The share of set pixels follows the density: at 0.3 the threshold is 178.5, so
                // the values 179 to 255 are set, 77 of 256.
                cv::threshold(parent, parent, 255 * (1 - density), 255, cv::THRESH_BINARY);
                // Leaves a margin of 4 columns left, 5 right and 3 rows above and below; the view
                // is 1 to 89 rows high.
                const cv::Rect view(4, 3, width, parent.rows - 6);
                const cv::Mat before = parent.clone();
                cv::Mat mask = parent(view);

                cv::Mat expectedClosed, expected;
                // The expected images are made first, since CloseThenOpen overwrites the mask they
                // are computed from.
                cv::morphologyEx(mask, expectedClosed, cv::MORPH_CLOSE, k.kernel, {-1, -1}, 1, kBorder);
                cv::morphologyEx(expectedClosed, expected, cv::MORPH_OPEN, k.kernel, {-1, -1}, 1, kBorder);
                cv::Mat expectedOpen;
                cv::morphologyEx(mask, expectedOpen, cv::MORPH_OPEN, k.kernel, {-1, -1}, 1, kBorder);

                cv::Mat opened;
                bits.Open(mask, opened);
                EXPECT_TRUE(SameImage(opened, expectedOpen)) << name << ": opening";
                cv::Mat closed;
                bits.CloseThenOpen(mask, closed);
                EXPECT_TRUE(SameImage(closed, expectedClosed)) << name << ": closing";
                EXPECT_TRUE(SameImage(mask, expected)) << name << ": opening of the closing";
                cv::Mat around = parent.clone();
                // With the original view put back over the result, a remaining difference can only
                // lie in the margin.
                before(view).copyTo(around(view));
                EXPECT_TRUE(SameImage(around, before)) << name << ": outside the view";
            }
    }
}

TEST(BitMorphologyTest, RefusesKernelsItCannotWork)
{
    const char* twoRuns[] = {"#.#", "###"};
    CBitMorphology bits;
    EXPECT_FALSE(bits.SetKernel(cv::Mat()));
    EXPECT_FALSE(bits.SetKernel(Kernel(twoRuns, 2)));
    EXPECT_FALSE(bits.SetKernel(cv::Mat::zeros(3, 3, CV_8UC1)));
    // One run, but too long: 131 columns are refused where 127 are accepted below.
    EXPECT_FALSE(bits.SetKernel(cv::Mat::ones(1, 131, CV_8UC1)));
    EXPECT_TRUE(bits.SetKernel(cv::Mat::ones(1, 127, CV_8UC1)));
    // Refused after one it could work, and the other way round.
    EXPECT_FALSE(bits.SetKernel(Kernel(twoRuns, 2)));
    EXPECT_TRUE(bits.SetKernel(cv::Mat::ones(1, 127, CV_8UC1)));
    EXPECT_FALSE(bits.SetKernel(cv::Mat()));
}

} // namespace
