#include "detect/BlobMeasures.h"
#include "detect/HeadTail.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace
{

std::vector<cv::Point> OuterContour(const cv::Mat& mask)
{
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    EXPECT_EQ(contours.size(), 1u);
    return contours.empty() ? std::vector<cv::Point>() : contours[0];
}

TEST(BlobMeasuresTest, ErodeBlobCoreCutsOnlyAThinTail)
{
    struct Case
    {
        const char* name;
        std::function<void(cv::Mat&)> draw;
        bool cut;
    };
    const Case cases[] = {
        {"a full rectangle stays",
         [](cv::Mat& m) {
             cv::rectangle(m, {20, 20}, {70, 45}, 255, cv::FILLED);
         },
         false},
        {"a body with a thin tail loses the tail",
         [](cv::Mat& m)
         {
             cv::ellipse(m, {50, 50}, {22, 11}, 0, 0, 360, 255, cv::FILLED);
             cv::line(m, {72, 50}, {110, 50}, 255, 2);
         },
         true},
        {"two bodies joined by a thread: the opening splits it, it stays",
         [](cv::Mat& m)
         {
             cv::circle(m, {30, 50}, 14, 255, cv::FILLED);
             cv::circle(m, {90, 50}, 14, 255, cv::FILLED);
             cv::line(m, {44, 50}, {76, 50}, 255, 1);
         },
         false},
    };
    for (const Case& c : cases)
    {
        cv::Mat mask(100, 130, CV_8UC1, cv::Scalar(0));
        c.draw(mask);
        std::vector<cv::Point> contour = OuterContour(mask);
        const std::vector<cv::Point> before = contour;
        CBlobMeasures measures;
        measures.ErodeBlobCore(contour, 0.5);
        if (!c.cut)
        {
            EXPECT_EQ(contour, before) << c.name;
            continue;
        }
        const cv::Rect box = cv::boundingRect(contour);
        EXPECT_LE(box.x + box.width, 75) << c.name;
        EXPECT_GE(box.width, 40) << c.name;
        // The points kept keep their order.
        size_t at = 0;
        for (const cv::Point& p : contour)
        {
            while (at < before.size() && before[at] != p)
                ++at;
            EXPECT_LT(at, before.size()) << c.name;
        }
    }
    // No kernel above 5 mm per pixel: the tail stays.
    cv::Mat mask(100, 130, CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, {50, 50}, {22, 11}, 0, 0, 360, 255, cv::FILLED);
    cv::line(mask, {72, 50}, {110, 50}, 255, 2);
    std::vector<cv::Point> contour = OuterContour(mask);
    const std::vector<cv::Point> before = contour;
    CBlobMeasures().ErodeBlobCore(contour, 5.5);
    EXPECT_EQ(contour, before);
}

TEST(BlobMeasuresTest, KeepMaskEndAndWidthProfile)
{
    // A rectangle along x from 20 to 79, rows 40 to 59; its oriented rectangle lies on it.
    cv::Mat mask(100, 100, CV_8UC1, cv::Scalar(0));
    cv::rectangle(mask, {20, 40}, {79, 59}, 255, cv::FILLED);
    const cv::RotatedRect rect({49.5f, 49.5f}, {60, 20}, 0);
    CBlobMeasures measures;
    cv::Mat end;
    measures.KeepMaskEnd(mask, rect, 1.0, false, end);
    EXPECT_EQ(cv::countNonZero(end), 1200);
    measures.KeepMaskEnd(mask, rect, 0.02, true, end);
    EXPECT_LE(cv::countNonZero(end), 40);
    measures.KeepMaskEnd(mask, rect, 0.5, false, end);
    const int startHalf = cv::countNonZero(end);
    measures.KeepMaskEnd(mask, rect, 0.5, true, end);
    const int farHalf = cv::countNonZero(end);
    EXPECT_NEAR(startHalf, 600, 40);
    EXPECT_NEAR(farHalf, 600, 40);
    // The two halves lie at opposite ends.
    cv::Point a, b;
    measures.KeepMaskEnd(mask, rect, 0.5, false, end);
    CBlobMeasures::GetMaskCentroid(end, a);
    measures.KeepMaskEnd(mask, rect, 0.5, true, end);
    CBlobMeasures::GetMaskCentroid(end, b);
    EXPECT_GT(std::abs(a.x - b.x), 20);

    // The right half gone: the slices there are empty, the others full.
    cv::Mat half = mask.clone();
    half(cv::Rect(50, 0, 50, 100)).setTo(0);
    float profile[6];
    measures.ComputeWidthProfile(mask, rect, profile, 6);
    for (float v : profile)
        EXPECT_NEAR(v, 1.0f, 0.15f);
    measures.ComputeWidthProfile(half, rect, profile, 6);
    const tLongAxis axis = GetLongAxis(rect);
    const bool startIsLeft = axis.u.x > 0;
    for (int i = 0; i < 6; ++i)
    {
        const bool leftSlice = startIsLeft ? i < 3 : i >= 3;
        EXPECT_NEAR(profile[i], leftSlice ? 1.0f : 0.0f, 0.15f) << i;
    }
}

TEST(BlobMeasuresTest, MaskCentroid)
{
    cv::Mat mask(10, 10, CV_8UC1, cv::Scalar(0));
    cv::Point c;
    EXPECT_FALSE(CBlobMeasures::GetMaskCentroid(mask, c));
    EXPECT_EQ(c, cv::Point(-1, -1));
    mask.at<uchar>(5, 3) = 255;
    EXPECT_TRUE(CBlobMeasures::GetMaskCentroid(mask, c));
    EXPECT_EQ(c, cv::Point(3, 5));
    // Means of 3.5 and 5 round half up.
    mask.at<uchar>(5, 4) = 255;
    EXPECT_TRUE(CBlobMeasures::GetMaskCentroid(mask, c));
    EXPECT_EQ(c, cv::Point(4, 5));
}

// An animal-like blob (body with a narrower head in front) heading right or left, centred at x.
cv::Mat Animal(cv::Size size, int x, int y, bool right)
{
    cv::Mat mask(size, CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, {x, y}, {22, 11}, 0, 0, 360, 255, cv::FILLED);
    cv::ellipse(mask, {x + (right ? 24 : -24), y}, {9, 6}, 0, 0, 360, 255, cv::FILLED);
    return mask;
}

struct Found
{
    cv::Point head;
    bool ok;
};

Found Head(CHeadTailFinder& finder, const cv::Mat& frameMask, const cv::Rect& window)
{
    const cv::Mat mask = frameMask(window).clone();
    const std::vector<cv::Point> contour = OuterContour(mask);
    cv::Point centre;
    CBlobMeasures::GetMaskCentroid(mask, centre);
    wxString error;
    const cv::Point head = finder.FindHeadAndTail(mask, mask.size(), contour, contour, centre + window.tl(),
                                                  window.tl(), false, error);
    EXPECT_TRUE(error.empty());
    return {head, head.x >= 0};
}

TEST(HeadTailTest, ShapeFindsTheHeadAndTheMemoryIsInFramePixels)
{
    const cv::Size size(300, 200);
    CHeadTailFinder finder;
    // Heading right at x 150: the head lies near x 180, whatever the window.
    for (int i = 0; i < 6; ++i)
    {
        const Found f = Head(finder, Animal(size, 150, 100, true), cv::Rect(60, 40, 180, 120));
        ASSERT_TRUE(f.ok) << i;
        EXPECT_GT(f.head.x, 165) << i;
    }
    EXPECT_GE(finder.m_nHeadConfirm, 5);
    EXPECT_GT(finder.m_ptLastHead.x, 165);

    // A symmetric blob in the same place, seen in another window: only the memory can tell, and it
    // must compare frame positions, not window ones.
    cv::Mat symmetric(size, CV_8UC1, cv::Scalar(0));
    cv::ellipse(symmetric, {153, 100}, {30, 11}, 0, 0, 360, 255, cv::FILLED);
    const Found f = Head(finder, symmetric, cv::Rect(0, 0, 300, 200));
    ASSERT_TRUE(f.ok);
    EXPECT_GT(f.head.x, 165);
}

TEST(HeadTailTest, SymmetricBlobWithoutMemoryHasNoHeadAtTheBorder)
{
    // Touching the window's border: no half vote, no memory, so no head.
    cv::Mat mask(40, 100, CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, {30, 20}, {30, 10}, 0, 0, 360, 255, cv::FILLED);
    const std::vector<cv::Point> contour = OuterContour(mask);
    CHeadTailFinder finder;
    wxString error;
    EXPECT_EQ(finder.FindHeadAndTail(mask, mask.size(), contour, contour, {30, 20}, {0, 0}, false, error),
              cv::Point(-1, -1));
    EXPECT_EQ(finder.m_ptLastHead, cv::Point(-1, -1));
}

TEST(HeadTailTest, ImageErrorLeavesTheMemory)
{
    const cv::Mat mask = Animal({300, 200}, 150, 100, true);
    const std::vector<cv::Point> contour = OuterContour(mask);
    CHeadTailFinder finder;
    wxString error;
    ASSERT_GE(finder.FindHeadAndTail(mask, mask.size(), contour, contour, {150, 100}, {0, 0}, false, error).x,
              0);
    const cv::Point last = finder.m_ptLastHead;
    cv::Mat wrongType;
    mask.convertTo(wrongType, CV_32F);
    EXPECT_EQ(finder.FindHeadAndTail(wrongType, wrongType.size(), contour, contour, {150, 100}, {0, 0}, false,
                                     error),
              cv::Point(-1, -1));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(finder.m_ptLastHead, last);
}

// The table's counts against painting the quadrilateral into a copy of the mask, on seeded random
// blobs and quadrilaterals: rounded and cut corners, slivers, points, corners off the image, edges
// that pass beside every set pixel.
TEST(BlobMeasuresTest, MaskTableCountsWhatAFillLeaves)
{
    cv::RNG rng(20261227);
    CMaskTable table;
    cv::Mat mask, painted;
    for (int m = 0; m < 60; ++m)
    {
        const int cols = rng.uniform(1, 90), rows = rng.uniform(1, 70);
        mask.create(rows, cols, CV_8UC1);
        mask.setTo(0);
        for (int k = 0; k < 3; ++k)
            cv::ellipse(mask, {rng.uniform(0, cols), rng.uniform(0, rows)},
                        {rng.uniform(1, 40), rng.uniform(1, 25)}, rng.uniform(0.0, 360.0), 0, 360, 255,
                        cv::FILLED);
        // Noise, so that the outline's own pixels meet set and clear pixels alike; every third mask
        // keeps its blobs alone, so that some edges pass beside all of them.
        if (m % 3 != 0)
            for (int k = 0; k < cols * rows / 8; ++k)
                mask.at<uchar>(rng.uniform(0, rows), rng.uniform(0, cols)) ^= 255;
        table.Build(mask);
        EXPECT_EQ(table.Total().count, cv::countNonZero(mask));
        for (int q = 0; q < 200; ++q)
        {
            // Every fifth quadrilateral reaches far off the image, where its edges are clipped.
            const float reach = q % 5 == 0 ? 8.f : 1.f;
            const cv::RotatedRect rect({rng.uniform(-30.f, cols + 30.f), rng.uniform(-30.f, rows + 30.f)},
                                       {rng.uniform(0.f, 120.f * reach), rng.uniform(0.f, 60.f * reach)},
                                       rng.uniform(0.f, 360.f));
            cv::Point2f p[4];
            rect.points(p);
            cv::Point quad[4];
            const bool cut = q % 2 == 0;
            for (int i = 0; i < 4; ++i)
                quad[i] = cut ? cv::Point(static_cast<int>(p[i].x), static_cast<int>(p[i].y))
                              : cv::Point(cvRound(p[i].x), cvRound(p[i].y));
            mask.copyTo(painted);
            cv::fillConvexPoly(painted, quad, 4, cv::Scalar(0), cv::LINE_8);
            const tMaskStats kept = table.Outside(quad);
            cv::Point centre, expected;
            const bool any = CBlobMeasures::GetMaskCentroid(painted, expected);
            ASSERT_EQ(kept.count, cv::countNonZero(painted)) << "mask " << m << ", quad " << q;
            if (any)
            {
                centre = cv::Point(static_cast<int>(static_cast<double>(kept.sumX) / kept.count + 0.5),
                                   static_cast<int>(static_cast<double>(kept.sumY) / kept.count + 0.5));
                ASSERT_EQ(centre, expected) << "mask " << m << ", quad " << q;
            }
        }
    }
}

// The simplifier against OpenCV's own approxPolyDP, on the contours of seeded random blobs (thin
// lines among them, whose contours pass the same points twice) and a few made by hand, at the
// tolerances the stored outline tries, in its order and then at random.
TEST(BlobMeasuresTest, OutlineSimplifierGivesWhatApproxPolyDpGives)
{
    std::vector<double> tolerances = {4, 3, 2, 1, 0};
    for (int k = 0; k < 4; ++k)
        for (double d = k + 0.1; d < k + 1; d += static_cast<double>(0.1f))
            tolerances.push_back(d);
    cv::RNG rng(20261228);
    for (int k = 0; k < 10; ++k)
        tolerances.push_back(rng.uniform(0.0, 8.0));

    std::vector<std::vector<cv::Point>> contours = {
        {{5, 5}},
        {{5, 5}, {9, 5}},
        {{5, 5}, {5, 5}, {5, 5}},
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {2, 0}, {1, 0}},
        {{0, 0}, {10, 1}, {20, 0}, {20, 10}, {10, 11}, {0, 10}},
    };
    std::vector<std::vector<cv::Point>> found;
    for (int m = 0; m < 300; ++m)
    {
        cv::Mat mask(rng.uniform(4, 120), rng.uniform(4, 160), CV_8UC1, cv::Scalar(0));
        for (int k = rng.uniform(1, 4); k > 0; --k)
            cv::ellipse(mask, {rng.uniform(0, mask.cols), rng.uniform(0, mask.rows)},
                        {rng.uniform(1, 50), rng.uniform(1, 30)}, rng.uniform(0.0, 360.0), 0, 360, 255,
                        cv::FILLED);
        if (m % 3 == 0)
            cv::line(mask, {rng.uniform(0, mask.cols), rng.uniform(0, mask.rows)},
                     {rng.uniform(0, mask.cols), rng.uniform(0, mask.rows)}, 255, 1);
        if (m % 4 == 0)
            for (int k = 0; k < static_cast<int>(mask.total() / 20); ++k)
                mask.at<uchar>(rng.uniform(0, mask.rows), rng.uniform(0, mask.cols)) ^= 255;
        cv::findContours(mask, found, cv::RETR_EXTERNAL,
                         m % 2 == 0 ? cv::CHAIN_APPROX_SIMPLE : cv::CHAIN_APPROX_NONE);
        contours.insert(contours.end(), found.begin(), found.end());
    }

    COutlineSimplifier simplifier;
    std::vector<cv::Point> ours, theirs;
    for (size_t c = 0; c < contours.size(); ++c)
    {
        simplifier.Set(contours[c]);
        for (const double eps : tolerances)
        {
            simplifier.Simplify(eps, ours);
            cv::approxPolyDP(contours[c], theirs, eps, true);
            ASSERT_EQ(ours, theirs) << "contour " << c << " of " << contours[c].size() << " points, eps "
                                    << eps;
        }
    }
}

// The finder keeps the last shape's votes for a blob seen again. Each pair below has the same
// contour but something else its votes read (the pixels inside, the window's border, the contour
// the tips come from): the second of a pair, after the first, must be decided as a finder that
// never saw the first decides it.
TEST(HeadTailTest, ABlobSeenAgainIsDecidedAsIfNew)
{
    struct Input
    {
        cv::Mat mask;
        std::vector<cv::Point> shape;
        std::vector<cv::Point> main;
        bool extended;
    };
    const cv::Mat animal = Animal({300, 200}, 150, 100, true);
    const std::vector<cv::Point> contour = OuterContour(animal);
    // The tail half hollowed out to a ring: the same contour, a thin end on the other side.
    cv::Mat hollow = animal.clone();
    cv::Mat inner;
    cv::erode(animal, inner, cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5}));
    hollow(cv::Rect(0, 0, 150, 200)).setTo(0, inner(cv::Rect(0, 0, 150, 200)));
    // A small stout blob, which the halves' vote decides, then against the window's right edge,
    // where the halves do not vote.
    cv::Mat stout(200, 300, CV_8UC1, cv::Scalar(0));
    cv::ellipse(stout, {150, 100}, {12, 9}, 30, 0, 360, 255, cv::FILLED);
    cv::ellipse(stout, {156, 100}, {6, 11}, 30, 0, 360, 255, cv::FILLED);
    const std::vector<cv::Point> oval = OuterContour(stout);
    const cv::Rect box = cv::boundingRect(oval);
    const cv::Mat cut = stout(cv::Rect(0, 0, box.x + box.width, 200)).clone();
    // The tips from a contour of the front part alone.
    cv::Mat front = animal.clone();
    front(cv::Rect(0, 0, 165, 200)).setTo(0);
    const std::vector<cv::Point> frontContour = OuterContour(front);
    const struct
    {
        const char* name;
        Input first;
        Input second;
    } pairs[] = {
        {"pixels inside", {animal, contour, contour, false}, {hollow, contour, contour, false}},
        {"window border", {stout, oval, oval, false}, {cut, oval, oval, false}},
        {"tips' contour", {animal, contour, contour, true}, {animal, contour, frontContour, true}},
        {"the same again", {animal, contour, contour, false}, {animal, contour, contour, false}},
    };
    const auto decide = [](CHeadTailFinder& finder, const Input& in)
    {
        wxString error;
        const cv::Point head = finder.FindHeadAndTail(in.mask, in.mask.size(), in.shape, in.main, {150, 100},
                                                      {0, 0}, in.extended, error);
        EXPECT_TRUE(error.empty());
        return std::make_pair(head, finder.m_ptLastTail);
    };
    for (const auto& pair : pairs)
    {
        CHeadTailFinder fresh, again;
        const auto expected = decide(fresh, pair.second);
        decide(again, pair.first);
        // The memory goes, the last votes stay.
        again.Reset();
        EXPECT_EQ(decide(again, pair.second), expected) << pair.name;
        if (std::string(pair.name) != "the same again")
        {
            CHeadTailFinder other;
            EXPECT_NE(decide(other, pair.first), expected) << pair.name << ": the pair shows nothing";
        }
    }
}

} // namespace
