#include "RealVideo.h"
#include "SyntheticVideo.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

// The median of the greys of the given frames, read one after the other.
cv::Mat MedianOfFrames(const std::filesystem::path& path, const std::vector<int>& indices)
{
    cv::VideoCapture capture(path.string());
    std::vector<cv::Mat> frames;
    for (cv::Mat frame, grey; capture.read(frame);)
    {
        cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
        frames.push_back(grey.clone());
    }
    cv::Mat median(frames.at(0).size(), CV_8UC1);
    std::vector<std::uint8_t> values;
    for (int y = 0; y < median.rows; ++y)
        for (int x = 0; x < median.cols; ++x)
        {
            values.clear();
            for (const int i : indices)
                values.push_back(frames.at(static_cast<size_t>(i)).at<std::uint8_t>(y, x));
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            median.at<std::uint8_t>(y, x) = values[values.size() / 2];
        }
    return median;
}

// The background's median is the same whether the greys stay in memory or wait in a temporary
// file and come back in bands of rows (one row, bands that do not divide the height), with fewer
// frames than samples too: each sample stands for its own frame.
TEST(MedianGreyBackground, InMemoryOrThroughAFileTheMedianOfTheSampledFrames)
{
    if (!testlib::CanWrite(testlib::VideoFormat::Ffv1Mkv))
        GTEST_SKIP() << "no lossless writer";
    testlib::SyntheticVideoSpec spec = testlib::SmallSpec(25, 12);
    spec.noiseSigma = 30;
    const testlib::TempDir folder;
    const std::filesystem::path path = folder.File("noisy.mkv");
    testlib::SyntheticVideo(spec).Write(path, testlib::VideoFormat::Ffv1Mkv);
    for (const int count : {5, 20})
    {
        std::vector<int> indices;
        for (int i = 0; i < count; ++i)
            indices.push_back(i * 11 / (count - 1));
        const cv::Mat expected = MedianOfFrames(path, indices);
        for (const size_t budget : {size_t{256} << 20, size_t{1}, 700 * size_t{320}})
        {
            const cv::Mat median = testlib::MedianGreyBackground(path.string(), count, budget);
            ASSERT_EQ(median.size(), expected.size());
            EXPECT_EQ(cv::norm(median, expected, cv::NORM_INF), 0) << count << " samples, budget " << budget;
        }
    }
}

} // namespace
