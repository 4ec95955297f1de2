#pragma once

// Shape measures of a blob for the blob choice and the head step: the cut of a thin appendage, the
// part of a mask at one end of an oriented rectangle, the width profile along its long axis and the
// centroid of a mask. Holds only scratch images, so one object per detecting thread.

#include "detect/BitMorphology.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// An 8-bit image of size on store's memory, which only grows, so that images whose size changes from
// frame to frame stop allocating once the largest has been met. Valid until store grows again.
cv::Mat ScratchImage(cv::Mat& store, cv::Size size);

// Set pixels of a mask: how many, and the sums of their coordinates.
struct tMaskStats
{
    std::int64_t count = 0;
    std::int64_t sumX = 0;
    std::int64_t sumY = 0;
};

// Row sums of an 8-bit mask, so that the set pixels left outside a filled quadrilateral are counted
// by its rows and outline instead of by painting a copy of the mask. The quadrilateral's pixels are
// exactly those cv::fillConvexPoly paints (8-connected, no sub-pixel shift).
class CMaskTable
{
public:
    void Build(const cv::Mat& mask);
    const tMaskStats& Total() const { return m_total; }
    // The set pixels of the mask that a fill of quad would not cover.
    tMaskStats Outside(const cv::Point* quad);

private:
    cv::Mat m_mask;
    int m_nCols = 0;
    int m_nRows = 0;
    // Per row, cols + 1 running sums: of set pixels and of their x.
    std::vector<std::int32_t> m_counts;
    std::vector<std::int32_t> m_sums;
    tMaskStats m_total;
    // The box of the set pixels.
    cv::Rect m_set;
    std::vector<int> m_left;
    std::vector<int> m_right;
    std::vector<std::int64_t> m_outline;
};

// The corners of the part of the plane a mask end leaves out: rect widened twice across and moved by
// f times its length from the start end (from the far end with farEnd), rounded to pixels.
void GetMaskEndQuad(cv::RotatedRect rect, double f, bool farEnd, cv::Point corners[4]);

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
    // The same on the table of the mask.
    void ComputeWidthProfile(CMaskTable& mask, const cv::RotatedRect& rect, float* out, int n);
    // Rounded mean of the set pixels; (-1, -1) and false for an empty mask.
    static bool GetMaskCentroid(const cv::Mat& mask, cv::Point& centre);

private:
    cv::Mat m_shape;
    cv::Mat m_opened;
    cv::Mat m_kernel;
    CBitMorphology m_bits;
    double m_dKernelScale = -1.0;
    bool m_bKernel = false;
    // The kernel can be worked on bits.
    bool m_bBitKernel = false;
    // The memory of the reference rectangle's image.
    cv::Mat m_reference;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<int> m_counts;
    std::vector<int> m_maskCounts;
    std::vector<int> m_rectCounts;
    CMaskTable m_maskTable;
    CMaskTable m_referenceTable;
};

// The outlines cv::approxPolyDP gives for one closed contour of integer points at several
// tolerances, for the work of about one call: its splits of the contour do not depend on the
// tolerance, only where the splitting stops, so each split is worked out once and kept.
class COutlineSimplifier
{
public:
    void Set(const std::vector<cv::Point>& contour);
    // What cv::approxPolyDP(contour, out, eps, true) gives; eps >= 0.
    void Simplify(double eps, std::vector<cv::Point>& out);

private:
    struct tSlice
    {
        int m_nStart = 0;
        int m_nEnd = 0;
        // The slice holds points between its ends.
        bool m_bInner = false;
        double m_dMaxDist = 0;
        double m_dLength2 = 0;
        int m_nSplit = 0;
        // Indices of the two halves in m_slices, -1 until worked out.
        int m_nLeft = -1;
        int m_nRight = -1;
    };
    int AddSlice(int start, int end);

    const std::vector<cv::Point>* m_pContour = nullptr;
    std::vector<tSlice> m_slices;
    // The first point and the farthest from it, and the squared distance of the two.
    int m_nFirst = 0;
    int m_nFar = 0;
    double m_dFar2 = 0;
    // A slice whose ends meet: left to OpenCV itself.
    bool m_bDegenerate = false;
    std::vector<int> m_stack;
    std::vector<cv::Point> m_points;
};

// Corners of rect and the long axis from the start end to the far end.
struct tLongAxis
{
    cv::Point2f corners[4];
    cv::Point2f u;
    float length = 0;
};
tLongAxis GetLongAxis(const cv::RotatedRect& rect);
