/*
 * Checks how the engine builds a reference image from a text recipe: a base frame, then patches
 * copied from other frames or filled with a colour. The suite writes one lossless video, each
 * fixture test opens it in an engine of its own, and results are compared with images made from
 * the generator's frames. The last test uses an engine with no video open.
 */
#include "detect/DetectionSettings.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace
{

// A lossless 40-frame video, so the replay can be compared with the generator's frames.
class ReferenceReplayTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<testlib::TempDir>();
        s_video = std::make_unique<testlib::SyntheticVideo>(testlib::SmallSpec(25, 40));
        s_path = wxString::FromUTF8((s_dir->Path() / "floor.avi").string());
        s_video->Write(std::string(s_path.utf8_str()), testlib::VideoFormat::Ffv1Avi);
    }
    static void TearDownTestSuite()
    {
        s_video.reset();
        s_dir.reset();
    }
    void SetUp() override
    {
        m_engine.SetProcessOnChange(false);
        ASSERT_EQ(kOpenDone, m_engine.OpenVideoFile(&s_path));
    }
    static cv::Mat Grey(const cv::Mat& bgr)
    {
        cv::Mat grey;
        // Blue comes first in these frames, so it gets the weight 0.299 and red 0.114; the grey
        // cases pass only if the engine weighs the channels alike.
        cv::cvtColor(bgr, grey, cv::COLOR_RGB2GRAY);
        return grey;
    }
    static bool Same(const cv::Mat& a, const cv::Mat& b)
    {
        // Size and type are tested first because cv::norm raises an error on images that do not
        // match.
        return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
    }
    static cv::Mat Patched(int base, int from, const cv::Rect& rect)
    {
        cv::Mat image = s_video->Frame(base);
        s_video->Frame(from)(rect).copyTo(image(rect));
        return image;
    }

    static std::unique_ptr<testlib::TempDir> s_dir;
    static std::unique_ptr<testlib::SyntheticVideo> s_video;
    static wxString s_path;
    CVideoEngine m_engine;
};
std::unique_ptr<testlib::TempDir> ReferenceReplayTest::s_dir;
std::unique_ptr<testlib::SyntheticVideo> ReferenceReplayTest::s_video;
wxString ReferenceReplayTest::s_path;

TEST_F(ReferenceReplayTest, RecipesGiveTheFramesTheyName)
{
    // Covers x 35..94 and y 60..119; the recipes write it as the corners 35,60 and 95,120, the
    // second exclusive.
    const cv::Rect patch(35, 60, 60, 60);
    struct Case
    {
        const char* recipe;
        bool grey;
        cv::Mat expected;
    };
    // Empty parts between semicolons are skipped, and a base that is no number counts as frame 0.
    const std::vector<Case> cases = {
        {"12;", true, Grey(s_video->Frame(12))},
        {"12;", false, s_video->Frame(12)},
        {";;12;;", true, Grey(s_video->Frame(12))},
        {"x;", false, s_video->Frame(0)},
        {"12;30,35,60,95,120;", false, Patched(12, 30, patch)},
        // Corners bottom-right first.
        {"12;30,95,120,35,60;", false, Patched(12, 30, patch)},
        {"12;30,35,60,95,120;", true, Grey(Patched(12, 30, patch))},
        // Without an arena a fill paints nothing.
        {"12;c!0!0!0!0!0!100!100;", false, s_video->Frame(12)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.recipe);
        cv::Mat out;
        ASSERT_TRUE(m_engine.ComputeReferenceImage(out, c.recipe, c.grey, nullptr));
        EXPECT_TRUE(Same(c.expected, out));
    }
}

TEST_F(ReferenceReplayTest, BrokenRecipesGiveNoImage)
{
    for (const char* recipe :
         {"", ";;", "12;30,35,60,95", "12;c!1!2!3!4!5!6", "12;30,300,200,330,220;", "12;30,-5,10,20,20;"})
    {
        SCOPED_TRACE(recipe);
        // Starts with a picture in it, so an empty result shows that the failed call cleared it.
        cv::Mat out = s_video->Frame(3);
        EXPECT_FALSE(m_engine.ComputeReferenceImage(out, recipe, true, nullptr));
        EXPECT_TRUE(out.empty());
    }
}

TEST_F(ReferenceReplayTest, FillsPaintTheArenaOnlyInBlueGreenRedOrder)
{
    CDetectionSettings arena;
    // The arena is x 100..199, y 80..159, its mask set throughout. The fill from 0,0 to 150,120
    // meets it in x 100..149, y 80..119.
    arena.m_rcArena = CRect{100, 80, 200, 160};
    arena.m_mskArena = cv::Mat(80, 100, CV_8UC1, cv::Scalar(255));
    cv::Mat out;
    ASSERT_TRUE(m_engine.ComputeReferenceImage(out, "12;c!10!20!30!0!0!150!120;", false, &arena));
    const cv::Mat frame = s_video->Frame(12);
    EXPECT_EQ(cv::Vec3b(30, 20, 10), out.at<cv::Vec3b>(100, 120));
    // Row 80, column 149 is the top right corner of the painted part.
    EXPECT_EQ(cv::Vec3b(30, 20, 10), out.at<cv::Vec3b>(80, 149));
    // Outside the arena, and right of the fill's exclusive edge.
    EXPECT_EQ(frame.at<cv::Vec3b>(50, 50), out.at<cv::Vec3b>(50, 50));
    EXPECT_EQ(frame.at<cv::Vec3b>(100, 150), out.at<cv::Vec3b>(100, 150));
}

TEST(ReferenceReplay, ClosedEngineLeavesTheImage)
{
    CVideoEngine engine;
    // With no video open the sixteen pixels of 7 must survive, unlike after a broken recipe.
    cv::Mat out(4, 4, CV_8UC1, cv::Scalar(7));
    EXPECT_FALSE(engine.ComputeReferenceImage(out, "12;", true, nullptr));
    EXPECT_EQ(16, cv::countNonZero(out));
}

} // namespace
