#include "detect/PixelSlices.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace
{

TEST(PixelSlicesTest, EveryRowIsWorkedExactlyOnce)
{
    struct Case
    {
        int helpers;
        int rows;
        int step;
    };
    // The caller alone; no rows; one row; fewer rows than threads; a step of 0; a last piece shorter
    // than the others; more pieces than the claim word holds.
    const Case cases[] = {{0, 50, 4},  {3, 0, 4},  {3, 1, 4},    {3, 2, 1},
                          {3, 100, 0}, {2, 97, 8}, {3, 1080, 7}, {1, 200000, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.helpers) + " helpers, " + std::to_string(c.rows) + " rows, step " +
                     std::to_string(c.step));
        CPixelSlices slices(c.helpers);
        EXPECT_EQ(slices.Threads(), c.helpers + 1);
        std::vector<std::atomic<int>> visits(static_cast<size_t>(c.rows));
        std::atomic<int> calls{0};
        slices.Rows(c.rows, c.step,
                    [&](int from, int to)
                    {
                        ++calls;
                        for (int y = from; y < to; ++y)
                            ++visits[static_cast<size_t>(y)];
                    });
        int wrong = 0;
        for (const auto& v : visits)
            wrong += v.load() != 1 ? 1 : 0;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(calls.load() > 0, c.rows > 0);
    }
}

TEST(PixelSlicesTest, HelpersLateForAJobNeverWorkThePiecesOfTheNext)
{
    // Jobs back to back, most of them too small to share, each row stamped with its job's number:
    // a helper that took a piece with the job before's work, or after Rows returned, leaves a wrong
    // stamp.
    CPixelSlices slices(3);
    std::vector<int> stamps(64, -1);
    int wrong = 0;
    for (int job = 0; job < 20000; ++job)
    {
        const int rows = 1 + job % 64;
        slices.Rows(rows, 1 + job % 3,
                    [&stamps, job](int from, int to)
                    {
                        for (int y = from; y < to; ++y)
                            stamps[static_cast<size_t>(y)] = job;
                    });
        for (int y = 0; y < rows; ++y)
            wrong += stamps[static_cast<size_t>(y)] != job ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PixelSlicesTest, ForRowsSharesOutOnlyImagesWorthIt)
{
    std::mutex lock;
    std::vector<std::pair<int, int>> calls;
    const auto record = [&](int from, int to)
    {
        const std::lock_guard<std::mutex> hold(lock);
        calls.emplace_back(from, to);
    };
    ForRows(nullptr, 10, 640, record);
    ForRows(nullptr, 0, 640, record);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 10}}));
    // A small window goes whole to the caller; a full-HD frame in pieces, every row once.
    CPixelSlices slices(3);
    calls.clear();
    ForRows(&slices, 100, 640, record);
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 100}}));
    calls.clear();
    ForRows(&slices, 1080, 1920, record);
    EXPECT_GT(calls.size(), 4u);
    std::sort(calls.begin(), calls.end());
    int next = 0;
    for (const auto& [from, to] : calls)
    {
        EXPECT_EQ(from, next);
        next = to;
    }
    EXPECT_EQ(next, 1080);
}

TEST(PixelSlicesTest, ClearAroundKeepsExactlyTheRectangleInsideTheImage)
{
    struct Case
    {
        const char* name;
        cv::Rect keep;
    };
    const Case cases[] = {
        {"inside", {30, 20, 50, 40}},
        {"on the top left corner", {0, 0, 7, 9}},
        {"on the bottom right corner", {100, 60, 60, 40}},
        {"a full row band", {0, 33, 160, 5}},
        {"partly outside", {-20, -5, 60, 30}},
        {"wholly outside", {200, 10, 30, 30}},
        {"empty", {}},
        {"larger than the image", {-5, -5, 300, 300}},
    };
    CPixelSlices slices(3);
    for (const int scale : {1, 12})
        for (const Case& c : cases)
        {
            // The large image is shared out over the helpers.
            const cv::Rect keep(c.keep.x * scale, c.keep.y * scale, c.keep.width * scale,
                                c.keep.height * scale);
            cv::Mat image(100 * scale, 160 * scale, CV_8UC3, cv::Scalar(7, 8, 9));
            ClearImageAround(image, keep, scale > 1 ? &slices : nullptr);
            const cv::Rect inside = keep & cv::Rect(0, 0, image.cols, image.rows);
            cv::Mat expected = cv::Mat::zeros(image.size(), image.type());
            expected(inside).setTo(cv::Scalar(7, 8, 9));
            cv::Mat differs;
            cv::compare(image, expected, differs, cv::CMP_NE);
            EXPECT_EQ(cv::countNonZero(differs.reshape(1)), 0) << c.name << ", scale " << scale;
        }
}

} // namespace
