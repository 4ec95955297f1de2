/*
 * Checks the geometry behind the zones against values worked out by hand: turning points and
 * rectangles, distances from a point to an outline, the oriented rectangle around a contour and
 * the size of handles under zoom. The tests share no state, and tables of cases keep the inputs
 * next to the results. Pixel results are compared exactly because truncation is part of what is
 * checked, while distances get a tolerance.
 */
#include "zones/DrawObj.h"
#include "zones/Geometry.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace
{

TEST(ZoneGeometry, TurnsPointsAndRectanglesWithTruncation)
{
    struct Case
    {
        CPoint point;
        double angle;
        CPoint centre;
        CPoint expected;
    };
    // The turning pi is 3.1415926: a quarter turn leaves y at 9.99999..., truncated to 9.
    const Case cases[] = {
        {{10, 0}, 90, {0, 0}, {0, 9}},
        {{10, 0}, 90, {5, 5}, {10, 9}},
        {{10, 0}, 0, {5, 5}, {10, 0}},
        {{-10, 0}, 180, {0, 0}, {9, 0}},
    };
    // The last case loses a pixel in the same way: half a turn takes -10 to just under 10, which
    // becomes 9.
    for (const auto& c : cases)
    {
        const CPoint p = RotatePointAbout(c.point, c.angle, c.centre);
        EXPECT_EQ(p.x, c.expected.x) << c.angle;
        EXPECT_EQ(p.y, c.expected.y) << c.angle;
    }
    // A turned rectangle comes back one pixel larger on each side, while an angle of 0 leaves it
    // as it is.
    EXPECT_EQ(RotateRectBounds({0, 0, 10, 10}, 90, {5, 5}), (CRect{-1, -1, 11, 11}));
    EXPECT_EQ(RotateRectBounds({0, 0, 10, 10}, 0, {5, 5}), (CRect{0, 0, 10, 10}));
}

TEST(ZoneGeometry, DistancesToSegmentEllipseAndRoundedRectangle)
{
    // The nearest point is first the middle of the segment, {5, 5}, then its end {10, 10} for a
    // point beyond it. The third segment has no length, so the distance to its single point
    // counts: 3 and 4 give 5.
    EXPECT_NEAR(DistancePointToSegment(0, 0, 10, 10, 10, 0), std::sqrt(50.0), 1e-9);
    EXPECT_NEAR(DistancePointToSegment(0, 0, 10, 10, 20, 20), std::sqrt(200.0), 1e-9);
    EXPECT_NEAR(DistancePointToSegment(5, 5, 5, 5, 8, 9), 5.0, 1e-9);
    // Far coordinates: the products no longer fit an int.
    EXPECT_NEAR(DistancePointToSegment(0, 0, 100000, 0, 50000, 100000), 100000.0, 1e-6);

    struct EllipseCase
    {
        CPoint point;
        double expected;
    };
    const EllipseCase ellipse[] = {{{10, 0}, 0}, {{0, 5}, 0}, {{10, -5}, 5}, {{10, 5}, 5}, {{25, 5}, 5}};
    for (const auto& c : ellipse)
    {
        // Made anew with swapped corners for each case, because the function writes the normalised
        // rectangle back.
        CRect r{20, 10, 0, 0};
        EXPECT_NEAR(DistancePointToEllipse(r, c.point), c.expected, 1e-3) << c.point.x << "," << c.point.y;
        EXPECT_EQ(r, (CRect{0, 0, 20, 10})); // normalised in place
    }
    // A flat ellipse is its segment rather than a division by zero.
    CRect flat{0, 5, 20, 5};
    EXPECT_NEAR(DistancePointToEllipse(flat, {10, 8}), 3.0, 1e-9);

    struct RoundCase
    {
        CPoint point;
        double expected;
    };
    // (0, 0)-(100, 60) with 20 x 20 corners: straight sides, the corner arc, the inside.
    const RoundCase round[] = {
        {{50, -7}, 7},
        {{50, 30}, 30},
        {{110, 30}, 10},
        {{-10, -10}, std::hypot(20.0, 20.0) - 10},
        {{3, 3}, 10 - std::hypot(7.0, 7.0)},
    };
    // The corner arc has its centre at {10, 10} and a radius of 10. {3, 3} is about 9.9 from that
    // centre, so about 0.1 inside the outline.
    for (const auto& c : round)
        EXPECT_NEAR(DistancePointToRoundRect({0, 0, 100, 60}, 20, 20, c.point), c.expected, 0.05)
            << c.point.x << "," << c.point.y;
}

TEST(ZoneGeometry, OrientedRectangleOfAContour)
{
    const std::vector<cv::Point> four{{0, 0}, {10, 0}, {10, 4}, {0, 4}};
    const cv::RotatedRect small = FitContourOrientedRect(four);
    const cv::RotatedRect exact = cv::minAreaRect(four);
    // Four points get OpenCV's smallest rectangle without padding.
    EXPECT_FLOAT_EQ(small.size.area(), exact.size.area());

    // A thin horizontal body: 100 points around a 60 by 6 outline is padded by 2, a 20 by 6 one by 1.
    auto body = [](int length)
    {
        std::vector<cv::Point> c;
        // Fifty points run along y = 0 and fifty back along y = 6. The integer division reaches
        // length exactly at i = 49.
        for (int i = 0; i < 50; ++i)
            c.emplace_back(i * length / 49, 0);
        for (int i = 0; i < 50; ++i)
            c.emplace_back(length - i * length / 49, 6);
        return c;
    };
    const cv::RotatedRect longBody = FitContourOrientedRect(body(60));
    // The padding goes on both sides alike: 60 by 6 becomes 62 by 8 and the centre stays at {30,
    // 3}.
    EXPECT_NEAR(std::max(longBody.size.width, longBody.size.height), 62, 0.01);
    EXPECT_NEAR(std::min(longBody.size.width, longBody.size.height), 8, 0.01);
    EXPECT_NEAR(longBody.center.x, 30, 0.01);
    EXPECT_NEAR(longBody.center.y, 3, 0.01);
    const cv::RotatedRect shortBody = FitContourOrientedRect(body(20));
    EXPECT_NEAR(std::max(shortBody.size.width, shortBody.size.height), 21, 0.01);
    EXPECT_NEAR(std::min(shortBody.size.width, shortBody.size.height), 7, 0.01);
    EXPECT_EQ(FitContourOrientedRect({}).size.area(), 0);
}

TEST(ZoneGeometry, HandleSizeFollowsTheZoom)
{
    struct Case
    {
        bool fit;
        double fitZoom;
        int step;
        int halfSize;
    };
    const Case cases[] = {
        {false, 0, 4, 3},  // 100 %
        {false, 0, 7, 2},  // 200 %
        {false, 0, 8, 2},  // 250 %
        {false, 0, 9, 1},  // 300 %
        {false, 0, 13, 1}, // 800 %
        {false, 0, -1, 3}, // counts as 10 %
        {false, 0, 20, 1}, // counts as 800 %
        {true, 2.99, 0, 2}, {true, 3.0, 0, 1},
    };
    // The step counts only when fit is off; otherwise fitZoom is taken as it is. The half size
    // drops to 1 at exactly 300 %, so 2.99 still gives 2.
    for (const auto& c : cases)
        EXPECT_EQ(GetHandleHalfSize(GetZoomFactorOfStep(c.fit, c.fitZoom, c.step)), c.halfSize)
            << c.step << " " << c.fitZoom;
}

} // namespace
