#pragma once

// Shape measures of a blob for the blob choice and the head step: the cut of a thin appendage, the
// part of a mask at one end of an oriented rectangle, the width profile along its long axis and the
// centroid of a mask. Holds only scratch images, so one object per detecting thread.

#include <opencv2/core.hpp>

#include <vector>

class CBlobMeasures
{
public:
    // Removes a part five times thinner than the body (a tail) from the contour, when an opening
    // leaves one core of at least 5 % of the area. scale: mm per pixel, for the opening's kernel.
    void ErodeBlobCore(std::vector<cv::Point>& contour, double scale);
    // destination = the source's pixels within f x length of the start end of rect's long axis (of
    // the far end with farEnd). destination may not be source.
    void KeepMaskEnd(const cv::Mat& source, cv::RotatedRect rect, double f, bool farEnd,
                     cv::Mat& destination);
    // out[i]: the share of slice i (of n along the long axis, 0 at the start end) that the mask fills.
    void ComputeWidthProfile(const cv::Mat& mask, const cv::RotatedRect& rect, float* out, int n);
    // Rounded mean of the set pixels; (-1, -1) and false for an empty mask.
    static bool GetMaskCentroid(const cv::Mat& mask, cv::Point& centre);

private:
    cv::Mat m_shape;
    cv::Mat m_opened;
    cv::Mat m_kernel;
    double m_dKernelScale = -1.0;
    bool m_bKernel = false;
    cv::Mat m_end;
    cv::Mat m_reference;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<int> m_counts;
    std::vector<int> m_maskCounts;
    std::vector<int> m_rectCounts;
};

// Corners of rect and the long axis from the start end to the far end.
struct tLongAxis
{
    cv::Point2f corners[4];
    cv::Point2f u;
    float length = 0;
};
tLongAxis GetLongAxis(const cv::RotatedRect& rect);
