/*
 * Derives detection parameters from a clicked point. PickDetectionParams checks the frame and the
 * point, then samples what the mode needs: a mean of greys, the colour of one pixel, or a mean of
 * differences from the reference. Only the grey mode looks further, as PickGrey widens its range
 * for as long as the arena shows exactly one region. Results are gathered in locals and stored
 * last, which keeps the parameters whole when OpenCV throws.
 */
#include "detect/PickParams.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace
{

// Integer mean of the 5 x 5 pixels centred on p that lie inside the one-channel image.
int MeanUnder(const cv::Mat& image, platform::PixelPoint p)
{
    int sum = 0;
    int count = 0;
    for (int y = p.y - 2; y <= p.y + 2; ++y)
        for (int x = p.x - 2; x <= p.x + 2; ++x)
            if (x >= 0 && y >= 0 && x < image.cols && y < image.rows)
            {
                sum += image.at<unsigned char>(y, x);
                ++count;
            }
    // At the corner (0, 0) only 9 of the 25 pixels count. The division drops the fraction.
    return count > 0 ? sum / count : 0;
}

// The result has pixels of its own, also for a grey frame: PickGrey filters it in place, which
// would otherwise change the caller's frame.
cv::Mat Grey(const cv::Mat& frame)
{
    cv::Mat grey;
    if (frame.channels() == 3)
        cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
    else
        grey = frame.clone();
    return grey;
}

int CountRegions(const cv::Mat& region, int low, int high)
{
    cv::Mat mask;
    // Both bounds are included. Only outer contours are counted, so a hole adds nothing, and a
    // single pixel or a straight line one pixel wide has area 0 and is left out.
    cv::inRange(region, cv::Scalar(low), cv::Scalar(high), mask);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    return static_cast<int>(std::count_if(contours.begin(), contours.end(),
                                          [](const auto& c) { return cv::contourArea(c) != 0.0; }));
}

// The grey range picked at point, in low and high.
void PickGrey(int& low, int& high, const cv::Mat& frame, platform::PixelPoint point,
              platform::PixelRect arena)
{
    cv::Mat grey = Grey(frame);
    const int a = MeanUnder(grey, point);
    low = a - 10;
    high = a + 10;
    // At either end the range is shifted, not cut, so it stays 20 wide: a mean of 4 gives 0..20
    // instead of -6..14, and 250 gives 235..255.
    if (low < 0)
    {
        low = 0;
        high = 20;
    }
    else if (high > 255)
    {
        low = 235;
        high = 255;
    }

    // The arena's part of the frame; a rectangle reaching past the frame is cut to it.
    const cv::Rect whole(0, 0, grey.cols, grey.rows);
    // Shares the pixels of grey. It stays the whole frame when the arena is empty or lies wholly
    // outside.
    cv::Mat region = grey;
    if (!arena.IsEmpty())
    {
        const cv::Rect cut =
            cv::Rect(arena.left, arena.top, arena.right - arena.left, arena.bottom - arena.top) & whole;
        if (cut.area() > 0)
            region = grey(cut);
    }
    // The opening removes bright specks narrower than the kernel, which could otherwise count as
    // regions. The mean above was taken before it.
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    cv::morphologyEx(region, region, cv::MORPH_OPEN, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);

    // Widening needs exactly one region to start from; with none or several the first range is
    // kept.
    if (CountRegions(region, low, high) != 1)
        return;
    // Raises high one grey at a time and takes back the step that breaks the single region: if 151
    // brings in a second one, high ends at 150.
    while (high < 255)
    {
        ++high;
        if (CountRegions(region, low, high) != 1)
        {
            --high;
            break;
        }
    }
    // Runs with high already widened, so the order of the two loops can change the result.
    // Together they take at most 235 steps.
    while (low > 0)
    {
        --low;
        if (CountRegions(region, low, high) != 1)
        {
            ++low;
            break;
        }
    }
}

cv::Vec3b HsvAt(const cv::Mat& frame, platform::PixelPoint point)
{
    cv::Mat hsv;
    // Converts just one pixel. The point must lie inside the frame, or OpenCV throws.
    cv::cvtColor(frame(cv::Rect(point.x, point.y, 1, 1)), hsv, cv::COLOR_BGR2HSV);
    return hsv.at<cv::Vec3b>(0, 0);
}

} // namespace

void PickDetectionParams(CParamsDetection& params, const cv::Mat& frame, platform::PixelPoint point,
                         platform::PixelRect arena)
{
    if ((frame.type() != CV_8UC3 && frame.type() != CV_8UC1) || point.x < 0 || point.y < 0 ||
        point.x >= frame.cols || point.y >= frame.rows)
        return;
    // Fields are set only after every image step has succeeded: an image error leaves them whole.
    try
    {
        switch (params.m_nMode)
        {
        case DetectionMode::Grey:
        {
            int low = 0;
            int high = 0;
            PickGrey(low, high, frame, point, arena);
            params.m_nGrayMin = low;
            params.m_nGrayMax = high;
            break;
        }
        case DetectionMode::SimplifiedColour:
        {
            if (frame.channels() != 3)
                return;
            // The tolerance around this colour is not touched.
            const cv::Vec3b hsv = HsvAt(frame, point);
            params.m_nHue = hsv[0];
            params.m_nSaturation = hsv[1];
            break;
        }
        case DetectionMode::FullColour:
        {
            if (frame.channels() != 3)
                return;
            const cv::Vec3b hsv = HsvAt(frame, point);
            const int h = hsv[0];
            const int s = hsv[1];
            // Hue is a circle of 180 values, so the range may wrap and the minimum exceed the
            // maximum: h = 10 gives 170..30. Saturation is cut at its ends instead, and the value
            // range stays as it was.
            params.m_nHueMin = h - 20 < 0 ? h - 20 + 180 : h - 20;
            params.m_nHueMax = h + 20 >= 180 ? h + 20 - 180 : h + 20;
            params.m_nSatMin = std::max(s - 50, 0);
            params.m_nSatMax = std::min(s + 50, 255);
            break;
        }
        case DetectionMode::Difference:
        {
            const cv::Mat& ref = params.m_imgRef;
            // absdiff needs two images of the same size and type, and Grey yields one 8-bit
            // channel.
            if (ref.empty() || ref.type() != CV_8UC1 || ref.size() != frame.size())
                return;
            cv::Mat diff;
            cv::absdiff(Grey(frame), ref, diff);
            const int a = MeanUnder(diff, point);
            // Cut at the ends, not shifted as in PickGrey: a mean of 4 gives 0..14. The range is
            // not widened and the arena plays no part.
            params.m_nGrayMin = std::max(a - 10, 0);
            params.m_nGrayMax = std::min(a + 10, 255);
            break;
        }
        case DetectionMode::Automatic:
        case DetectionMode::AdvancedDifference:
        case DetectionMode::None:
            break;
        }
    }
    catch (const cv::Exception&)
    {
    }
}
