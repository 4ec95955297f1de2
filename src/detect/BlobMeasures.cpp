#include "detect/BlobMeasures.h"

#include "detect/Segmentation.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

tLongAxis GetLongAxis(const cv::RotatedRect& rect)
{
    tLongAxis axis;
    rect.points(axis.corners);
    const cv::Point2f* p = axis.corners;
    const float d01 = static_cast<float>(cv::norm(p[1] - p[0]));
    const float d12 = static_cast<float>(cv::norm(p[2] - p[1]));
    axis.u = d01 <= d12 ? p[2] - p[1] : p[1] - p[0];
    axis.length = std::max(d01, d12);
    return axis;
}

void CBlobMeasures::ErodeBlobCore(std::vector<cv::Point>& contour, double scale)
{
    if (contour.empty())
        return;
    const cv::Rect box = cv::boundingRect(contour);
    m_shape.create(box.height, box.width, CV_8UC1);
    m_shape.setTo(cv::Scalar(0));
    m_contours.resize(1);
    m_contours[0] = contour;
    cv::drawContours(m_shape, m_contours, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX,
                     -box.tl());

    // Thinnest and widest sections, across rows and across columns.
    m_counts.assign(static_cast<size_t>(box.width), 0);
    int rowMin = INT_MAX, rowMax = 0;
    for (int y = 0; y < m_shape.rows; ++y)
    {
        const uchar* row = m_shape.ptr<uchar>(y);
        int count = 0;
        for (int x = 0; x < m_shape.cols; ++x)
            if (row[x] != 0)
            {
                ++count;
                ++m_counts[static_cast<size_t>(x)];
            }
        rowMin = std::min(rowMin, count);
        rowMax = std::max(rowMax, count);
    }
    const auto [colMin, colMax] = std::minmax_element(m_counts.begin(), m_counts.end());
    const int thin = std::min(rowMin, *colMin);
    const int wide = std::min(rowMax, *colMax);
    if (thin * 5 >= wide)
        return;

    if (!m_bKernel || m_dKernelScale != scale)
    {
        m_bKernel = MakeMorphologyKernel(scale, m_kernel);
        m_dKernelScale = scale;
    }
    if (!m_bKernel)
        return;
    cv::erode(m_shape, m_opened, m_kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::dilate(m_opened, m_opened, m_kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::findContours(m_opened, m_contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (m_contours.size() != 1)
        return;
    const cv::Rect core = cv::boundingRect(m_contours[0]) + box.tl();
    if (cv::contourArea(m_contours[0]) < static_cast<double>(0.05f) * cv::contourArea(contour))
        return;
    std::erase_if(
        contour, [&](const cv::Point& p)
        { return p.x < core.x || p.y < core.y || p.x > core.x + core.width || p.y > core.y + core.height; });
}

void CBlobMeasures::KeepMaskEnd(const cv::Mat& source, cv::RotatedRect rect, double f, bool farEnd,
                                cv::Mat& destination)
{
    const tLongAxis axis = GetLongAxis(rect);
    // Twice as wide: the moved rectangle reaches well past the blob's sides.
    if (rect.size.width < rect.size.height)
        rect.size.width *= 2;
    else
        rect.size.height *= 2;
    const float step = static_cast<float>(f);
    rect.center += (farEnd ? -step : step) * axis.u;
    cv::Point2f moved[4];
    rect.points(moved);
    cv::Point corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = cv::Point(cvRound(moved[i].x), cvRound(moved[i].y));
    source.copyTo(destination);
    cv::fillConvexPoly(destination, corners, 4, cv::Scalar(0), cv::LINE_8);
}

void CBlobMeasures::ComputeWidthProfile(const cv::Mat& mask, const cv::RotatedRect& rect, float* out, int n)
{
    if (n <= 0)
        return;
    const cv::Rect bounds = rect.boundingRect();
    m_reference.create(bounds.height, bounds.width, CV_8UC1);
    m_reference.setTo(cv::Scalar(0));
    cv::Point2f p[4];
    rect.points(p);
    cv::Point corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = cv::Point(static_cast<int>(p[i].x - bounds.x), static_cast<int>(p[i].y - bounds.y));
    cv::fillConvexPoly(m_reference, corners, 4, cv::Scalar(255), cv::LINE_8);
    cv::RotatedRect reference = rect;
    reference.center -= cv::Point2f(static_cast<float>(bounds.x), static_cast<float>(bounds.y));

    m_maskCounts.resize(static_cast<size_t>(n));
    m_rectCounts.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        const double f = static_cast<double>(i + 1) / n;
        KeepMaskEnd(mask, rect, f, false, m_end);
        m_maskCounts[static_cast<size_t>(i)] = cv::countNonZero(m_end);
        KeepMaskEnd(m_reference, reference, f, false, m_end);
        m_rectCounts[static_cast<size_t>(i)] = cv::countNonZero(m_end);
    }
    for (int i = 0; i < n; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        const int a = m_maskCounts[k] - (i > 0 ? m_maskCounts[k - 1] : 0);
        const int b = m_rectCounts[k] - (i > 0 ? m_rectCounts[k - 1] : 0);
        out[i] = b == 0 ? 0.0f : static_cast<float>(a) / static_cast<float>(b);
    }
}

bool CBlobMeasures::GetMaskCentroid(const cv::Mat& mask, cv::Point& centre)
{
    double sumX = 0, sumY = 0;
    std::int64_t count = 0;
    for (int y = 0; y < mask.rows; ++y)
    {
        const uchar* row = mask.ptr<uchar>(y);
        for (int x = 0; x < mask.cols; ++x)
            if (row[x] != 0)
            {
                sumX += x;
                sumY += y;
                ++count;
            }
    }
    if (count == 0)
    {
        centre = cv::Point(-1, -1);
        return false;
    }
    centre = cv::Point(static_cast<int>(sumX / count + 0.5), static_cast<int>(sumY / count + 0.5));
    return true;
}
