// What the objects draw, on an image.

#include "EditorFixture.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/DiagramDraw.h"
#include "platform/MatCanvas.h"

#include <opencv2/imgproc.hpp>

namespace
{

cv::Mat WhiteImage(int width, int height)
{
    return cv::Mat(height, width, CV_8UC3, cv::Scalar(255, 255, 255));
}

// Pixels darker than mid-grey in the rectangle [x0, x1) x [y0, y1).
int DarkPixels(const cv::Mat& image, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(image.rows, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.cols, x1); ++x)
        {
            const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
            if (p[0] + p[1] + p[2] < 3 * 128)
                ++count;
        }
    return count;
}

// A horizontal segment from (20, 50) to (120, 50) with its style and sides.
cv::Mat DrawSegment(int style, int startSide, int endSide)
{
    cv::Mat image = WhiteImage(140, 100);
    platform::MatCanvas canvas(image);
    CUMLLineSegment segment;
    segment.SetRect(20, 50, 120, 50);
    segment.SetStyle(style);
    segment.SetEndSide(LINK_START, startSide);
    segment.SetEndSide(LINK_END, endSide);
    DrawEntityZoomed(canvas, segment, 1.0);
    return image;
}

struct tDecorationCase
{
    const char* what;
    int style;
    int startSide;
    int endSide;
    bool nearStart;
    bool nearEnd;
};

// Dark pixels off the line's own rows, within the 16 units next to each end.
TEST(DiagramDraw, DecorationsGoToTheAttachedEnd)
{
    const std::vector<tDecorationCase> cases{
        {"arrow at a node end", STYLE_ARROWHEAD, LINK_RIGHT, LINK_LEFT, false, true},
        {"arrow moved to the node start", STYLE_ARROWHEAD, LINK_RIGHT, LINK_START, true, false},
        {"filled arrow at the start", STYLE_FILLED_ARROWHEAD, LINK_RIGHT, LINK_LEFT, true, false},
        {"filled arrow moved to the node end", STYLE_FILLED_ARROWHEAD, LINK_END, LINK_LEFT, false, true},
        {"diamond at the end", STYLE_FILLED_DIAMOND, LINK_RIGHT, LINK_LEFT, false, true},
        {"part-of circle at the end", STYLE_CIRCLECROSS, LINK_RIGHT, LINK_LEFT, false, true},
        {"plain line", 0, LINK_RIGHT, LINK_LEFT, false, false},
    };
    for (const tDecorationCase& c : cases)
    {
        const cv::Mat image = DrawSegment(c.style, c.startSide, c.endSide);
        const bool start = DarkPixels(image, 20, 40, 37, 48) + DarkPixels(image, 20, 53, 37, 60) > 0;
        const bool end = DarkPixels(image, 104, 40, 121, 48) + DarkPixels(image, 104, 53, 121, 60) > 0;
        EXPECT_EQ(start, c.nearStart) << c.what;
        EXPECT_EQ(end, c.nearEnd) << c.what;
        EXPECT_GT(DarkPixels(image, 50, 49, 90, 52), 0) << c.what;
    }
}

TEST(DiagramDraw, InvisibleAndDottedLines)
{
    const cv::Mat solid = DrawSegment(0, LINK_RIGHT, LINK_LEFT);
    const cv::Mat dotted = DrawSegment(STYLE_DASHED, LINK_RIGHT, LINK_LEFT);
    const cv::Mat invisible = DrawSegment(STYLE_INVISIBLE | STYLE_ARROWHEAD, LINK_RIGHT, LINK_LEFT);
    // Along the line's own row: the dotted line leaves gaps.
    EXPECT_EQ(DarkPixels(solid, 30, 50, 100, 51), 70);
    const int dottedDark = DarkPixels(dotted, 30, 50, 100, 51);
    EXPECT_GT(dottedDark, 0);
    EXPECT_LT(dottedDark, 56);
    // An invisible line still has its decorations, and nothing of the line itself.
    EXPECT_EQ(DarkPixels(invisible, 30, 45, 100, 56), 0);
    EXPECT_GT(DarkPixels(invisible, 104, 40, 121, 60), 0);
}

TEST(DiagramDraw, ZoomedRectanglesAreRoundedHalfUp)
{
    struct tCase
    {
        double left, zoom;
        int expected;
    };
    for (const tCase& c : {tCase{10.2, 1.5, 15}, tCase{10.4, 1.5, 16}, tCase{7, 2, 14}, tCase{0.3, 1, 0}})
    {
        EXPECT_EQ(ZoomLength(c.left, c.zoom), c.expected) << c.left << " x " << c.zoom;
        cv::Mat image = WhiteImage(60, 60);
        platform::MatCanvas canvas(image);
        CDiagramEntity box;
        box.SetRect(c.left, c.left, c.left + 10, c.left + 10);
        DrawEntityZoomed(canvas, box, c.zoom);
        EXPECT_EQ(box.GetZoom(), c.zoom);
        // The outline's left column is the rounded left.
        EXPECT_GT(DarkPixels(image, c.expected, c.expected + 3, c.expected + 1, c.expected + 5), 0) << c.left;
        EXPECT_EQ(DarkPixels(image, 0, 0, c.expected, 60), 0) << c.left;
    }
}

TEST(DiagramDraw, SelectedObjectsDrawTheirMarkers)
{
    cv::Mat image = WhiteImage(80, 80);
    platform::MatCanvas canvas(image);
    CDiagramEntity box;
    box.SetRect(20, 20, 60, 60);
    DrawEntityZoomed(canvas, box, 1.0);
    EXPECT_EQ(DarkPixels(image, 40, 16, 44, 19), 0);
    box.Select(true);
    DrawEntityZoomed(canvas, box, 1.0);
    // The square of the top middle handle, above the outline.
    EXPECT_EQ(DarkPixels(image, 37, 16, 43, 19), 18);
}

// The hop: the later of two crossing segments leaves a gap around the crossing and draws a
// half circle over it.
TEST_F(EditorFixture, CrossingSegmentsDrawAHopOnTheLaterOne)
{
    auto* editor = MakeUmlEditor({300, 200}, {300, 200});
    CUMLEntityContainer* objs = editor->GetUMLContainer();
    auto vertical = std::make_unique<CUMLLineSegment>();
    vertical->SetRect(100, 20, 100, 180);
    objs->Add(std::move(vertical));
    auto horizontal = std::make_unique<CUMLLineSegment>();
    horizontal->SetRect(20, 100, 180, 100);
    objs->Add(std::move(horizontal));
    cv::Mat image = WhiteImage(300, 200);
    platform::MatCanvas canvas(image);
    editor->DrawObjects(canvas, 1.0);
    // The horizontal line is broken left and right of the crossing, the vertical one is whole.
    EXPECT_EQ(DarkPixels(image, 96, 99, 98, 102), 0);
    EXPECT_EQ(DarkPixels(image, 103, 99, 105, 102), 0);
    EXPECT_GT(DarkPixels(image, 60, 99, 85, 102), 0);
    EXPECT_GT(DarkPixels(image, 99, 60, 102, 90), 0);
    EXPECT_GT(DarkPixels(image, 99, 94, 102, 106), 0);
    // The half circle lies above the line, not below it.
    EXPECT_GT(DarkPixels(image, 90, 90, 110, 98), 0);
    EXPECT_EQ(DarkPixels(image, 90, 104, 98, 112) + DarkPixels(image, 103, 104, 110, 112), 0);
}

} // namespace
