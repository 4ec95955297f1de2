#include "testlib/RealVideo.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testlib
{

cv::Mat MedianGreyBackground(const std::string& path, int count)
{
    cv::VideoCapture capture(path);
    const int frames = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_COUNT));
    std::vector<cv::Mat> greys;
    for (int i = 0; i < count; ++i)
    {
        capture.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(i) * (frames - 1) / (count - 1));
        cv::Mat frame;
        if (!capture.read(frame))
            continue;
        cv::Mat grey;
        cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
        greys.push_back(grey);
    }
    if (greys.empty())
        return {};
    cv::Mat median(greys[0].size(), CV_8UC1);
    std::vector<std::uint8_t> values(greys.size());
    for (int y = 0; y < median.rows; ++y)
        for (int x = 0; x < median.cols; ++x)
        {
            for (size_t i = 0; i < greys.size(); ++i)
                values[i] = greys[i].at<std::uint8_t>(y, x);
            std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
            median.at<std::uint8_t>(y, x) = values[values.size() / 2];
        }
    return median;
}

} // namespace testlib
