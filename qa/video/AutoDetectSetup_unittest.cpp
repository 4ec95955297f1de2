/*
 * Checks how the engine works out a reference image of the empty arena floor from a video in which
 * an animal moves. The first tests call the static helpers alone: the grey statistics and the list
 * of frames to sample. The fixture tests write a generated video into a temporary folder, open it,
 * build detection settings from a zone layer and compare the result with the floor drawn without
 * its animal. They also cover the second method, which decides when there is no ruler or size
 * limit, and the state left behind when no reference can be made.
 */
#include "detect/DetectionSettings.h"
#include "detect/ParamsDetection.h"
#include "testlib/EngineRun.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/VideoEngine.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

namespace
{

// The mean covers the part of the rectangle that lies inside the image. The one at -5,-5 keeps 25
// of its 100 pixels; dividing by the full 100 would give 25, not 100. In halves, columns 3 to 6
// are two of grey 100 and two of 200, hence 150. A rectangle with no pixel left, or of zero width,
// gives 0.
TEST(AutoSetupStatistics, MeanGreyInRect)
{
    const cv::Mat flat(10, 10, CV_8UC1, cv::Scalar(100));
    cv::Mat halves = flat.clone();
    halves(cv::Rect(5, 0, 5, 10)).setTo(200);
    struct Case
    {
        const cv::Mat& image;
        cv::Rect rect;
        float mean;
    };
    const std::vector<Case> cases = {
        {flat, {0, 0, 10, 10}, 100.0F},
        // Cut to the image, then a true mean of what is left.
        {flat, {-5, -5, 10, 10}, 100.0F},
        {halves, {0, 0, 10, 10}, 150.0F},
        {halves, {3, 2, 4, 4}, 150.0F},
        {halves, {8, 0, 10, 10}, 200.0F},
        {flat, {20, 20, 5, 5}, 0.0F},
        {flat, {-10, 0, 10, 10}, 0.0F},
        {flat, {2, 2, 0, 4}, 0.0F},
    };
    for (const Case& c : cases)
    {
        const cv::Rect before = c.rect;
        EXPECT_FLOAT_EQ(c.mean, CVideoEngine::MeanGreyInRect(c.image, c.rect))
            << c.rect.x << "," << c.rect.y << " " << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(before, c.rect);
    }
}

// The sixteen pixels add up to 392, a mean of 24.5. Under the corner mask, 250 and three tens give
// 280 / 4 = 70, and the 2 lies outside. A mask of another size is ignored. With nothing counted
// the minimum is 255 and the maximum 0, so a minimum above the maximum marks that case.
TEST(AutoSetupStatistics, GreyStatsUnderMask)
{
    cv::Mat image(4, 4, CV_8UC1, cv::Scalar(10));
    image.at<std::uint8_t>(0, 0) = 250;
    image.at<std::uint8_t>(3, 3) = 2;
    cv::Mat corner = cv::Mat::zeros(4, 4, CV_8UC1);
    corner(cv::Rect(0, 0, 2, 2)).setTo(255);
    // 254 is not "in": only exactly 255 counts.
    cv::Mat almost(4, 4, CV_8UC1, cv::Scalar(254));
    struct Case
    {
        const char* name;
        cv::Mat mask;
        float mean, min, max;
    };
    const std::vector<Case> cases = {
        {"every pixel without a mask", cv::Mat(), (250 + 2 + 14 * 10) / 16.0F, 2, 250},
        {"every pixel with a mask of another size", cv::Mat(3, 3, CV_8UC1, cv::Scalar(0)),
         (250 + 2 + 14 * 10) / 16.0F, 2, 250},
        {"under the mask", corner, (250 + 3 * 10) / 4.0F, 10, 250},
        {"nothing counted", almost, 0, 255, 0},
    };
    for (const Case& c : cases)
    {
        // None of the expected values is -1, so an output the call forgets to write fails its
        // check.
        float mean = -1, min = -1, max = -1;
        CVideoEngine::GreyStatsUnderMask(image, c.mask, &mean, &min, &max);
        EXPECT_FLOAT_EQ(c.mean, mean) << c.name;
        EXPECT_FLOAT_EQ(c.min, min) << c.name;
        EXPECT_FLOAT_EQ(c.max, max) << c.name;
    }
}

// For 100 frames the first pass starts at 20 and steps by 14; the second starts half a step later,
// at 27, and falls into the gaps. For 10 frames the step is 1 and its half rounds down to 0, so
// the second pass repeats frames 2 to 5.
TEST(AutoSetupSchedule, BaseFramesOfTheTwoPasses)
{
    EXPECT_EQ((std::vector<int>{20, 34, 48, 62, 76, 27, 41, 55, 69}), CVideoEngine::AutoSetupBaseFrames(100));
    // 0.7 itself would step by 48 here.
    EXPECT_EQ(49, CVideoEngine::AutoSetupBaseFrames(350)[1] - CVideoEngine::AutoSetupBaseFrames(350)[0]);
    // Past the end the pass goes on from the start.
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 2, 3, 4, 5}), CVideoEngine::AutoSetupBaseFrames(10));
    const std::vector<int> wrapped = CVideoEngine::AutoSetupBaseFrames(1000);
    for (const int frame : wrapped)
        EXPECT_LT(frame, 1000);
}

// A circle arena and a ruler of 400 pixels for 200 mm: 0.5 mm a pixel.
void ArenaWithRuler(CLstZones& layer, const testlib::SyntheticVideoSpec& spec, bool ruler)
{
    testlib::AddArenaZone(layer, spec.width, spec.height,
                          testlib::CircleBox(spec.arena.centre, spec.arena.radius), true);
    if (ruler)
        testlib::AddRulerZone(layer, CRect{100, 470, 500, 470}, 200);
}

// The scale comes from the layer's ruler. At 0.5 mm a pixel, one pixel covers 0.25 square mm, so
// limits of 1 and 5 square cm stand for 400 and 2000 pixels.
CDetectionSettings Settings(const CLstZones& layer, int sizeFilter, int minCm2, int maxCm2)
{
    CParamsDetection params = testlib::AutomaticParams(minCm2, maxCm2);
    params.m_nSizeFilter = sizeFilter;
    CDetectionSettings settings;
    settings.SetArena(&layer, nullptr);
    settings.SetFromParams(&params, tAnimalArea());
    return settings;
}

// The floor and arena the generator draws under the animal, grey, over the arena rectangle.
cv::Mat FloorOf(testlib::SyntheticVideoSpec spec, const CDetectionSettings& settings)
{
    // The spec is taken by value, so hiding the animal here leaves the caller's path as it was.
    spec.path = [](int) { return testlib::PathPoint{{0, 0}, false}; };
    cv::Mat grey;
    cv::cvtColor(testlib::SyntheticVideo(spec).Frame(0), grey, cv::COLOR_RGB2GRAY);
    const CRect& a = settings.m_rcArena;
    return grey(cv::Rect(a.left, a.top, a.Width(), a.Height())).clone();
}

// Mean absolute grey difference over the pixels where the mask is not zero. Both images and the
// mask must have the same size.
double MeanDifferenceInArena(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask)
{
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    return cv::mean(difference, mask)[0];
}

class AutoSetupTest : public testing::Test
{
protected:
    wxString Write(const testlib::SyntheticVideoSpec& spec, const char* name)
    {
        const std::filesystem::path path = m_dir.Path() / name;
        // FFV1 is lossless, so the differences measured later do not come from compression.
        testlib::SyntheticVideo(spec).Write(path, testlib::VideoFormat::Ffv1Avi);
        return wxString::FromUTF8(path.string());
    }
    void Open(const wxString& path)
    {
        m_engine.SetProcessOnChange(false);
        // A fatal assertion needs a function that returns void, and it leaves this helper alone,
        // not the calling test.
        ASSERT_EQ(kOpenDone, m_engine.OpenVideoFile(&path));
    }

    // Members are destroyed in reverse order, so the engine goes before the folder that holds its
    // open file.
    testlib::TempDir m_dir;
    CVideoEngine m_engine;
};

TEST_F(AutoSetupTest, ReferenceIsTheFloorWhateverTheAnimalDoes)
{
    struct Case
    {
        const char* name;
        testlib::Path path;
        double noise;
    };
    const std::vector<Case> cases = {
        {"circle", {}, 0},
        {"back and forth", testlib::BackAndForthPath({190, 250}, {450, 250}, 50), 0},
        {"pausing", testlib::PausingPath({250, 150}, {400, 360}, 40, 25), 0},
        {"circle with noise", {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testlib::SyntheticVideoSpec spec;
        spec.path = c.path;
        spec.noiseSigma = c.noise;
        const wxString file = Write(spec, "floor.avi");
        Open(file);
        CLstZones layer;
        ArenaWithRuler(layer, spec, true);
        const CDetectionSettings settings = Settings(layer, 2, 1, 5);
        ASSERT_NEAR(0.5, settings.m_dScale, 1e-12);
        cv::Mat out;
        ASSERT_TRUE(m_engine.AutoDetectSetup(out, &settings, &layer));
        const cv::Mat floor = FloorOf(spec, settings);
        // Size and type are asserted first because the difference of unlike images would throw.
        ASSERT_EQ(floor.size(), out.size());
        ASSERT_EQ(CV_8UC1, out.type());
        EXPECT_LT(MeanDifferenceInArena(out, floor, settings.m_mskArena), 3.0);
        // Every round writes the same floor.avi, so the file must be let go before the next one
        // replaces it.
        m_engine.CloseSource(true);
    }
}

TEST_F(AutoSetupTest, WithoutRulerOrSizeLimitTheSecondMethodDecides)
{
    const testlib::SyntheticVideoSpec spec;
    Open(Write(spec, "floor.avi"));
    struct Case
    {
        const char* name;
        bool ruler;
        int sizeFilter;
    };
    for (const Case& c : {Case{"no ruler", false, 2}, Case{"no size limit", true, 0}})
    {
        SCOPED_TRACE(c.name);
        CLstZones layer;
        ArenaWithRuler(layer, spec, c.ruler);
        const CDetectionSettings settings = Settings(layer, c.sizeFilter, 1, 5);
        cv::Mat automatic, second;
        const bool made = m_engine.AutoDetectSetup(automatic, &settings, &layer);
        // Both calls run on the same open source and must agree, also when neither makes an image;
        // then just the sizes are compared.
        EXPECT_EQ(made, m_engine.AutoDetectSetupFallback(second, &settings, &layer));
        ASSERT_EQ(second.size(), automatic.size());
        if (made)
        {
            // The largest difference of any pixel is 0, so the two images are identical.
            EXPECT_EQ(0, cv::norm(automatic, second, cv::NORM_INF));
            EXPECT_LT(MeanDifferenceInArena(automatic, FloorOf(spec, settings), settings.m_mskArena), 3.0);
        }
    }
}

TEST_F(AutoSetupTest, FrameAndProcessingComeBackOnEveryPath)
{
    const testlib::SyntheticVideoSpec spec;
    Open(Write(spec, "floor.avi"));
    CLstZones layer;
    ArenaWithRuler(layer, spec, true);
    CDetectionSettings good = Settings(layer, 2, 1, 5);
    // A mask of the arena's size but not of bytes: the first method's masking throws.
    CDetectionSettings throwing = good;
    // Assigning a new matrix replaces the one in this copy and leaves the mask in good alone.
    throwing.m_mskArena = cv::Mat(good.m_mskArena.size(), CV_16UC1, cv::Scalar(65535));
    for (const CDetectionSettings* settings : {&good, &throwing})
    {
        ASSERT_EQ(kSeekDone, m_engine.GotoFrame(7));
        m_engine.SetProcessOnChange(true);
        // Cleared in each round, so that an error found below belongs to this call.
        m_engine.Source().ClearLastError();
        cv::Mat out;
        m_engine.AutoDetectSetup(out, settings, &layer);
        EXPECT_EQ(7, m_engine.Source().GetCurrentFrame());
        // The number drawn in the picture is read as well as the position, since a restored
        // position with a stale image would pass the first check.
        EXPECT_EQ(7, testlib::ReadFrameNumberMark(m_engine.Source().Frame()));
        EXPECT_TRUE(m_engine.IsProcessOnChange());
        EXPECT_EQ(settings == &throwing, !m_engine.Source().GetLastError().empty());
    }
}

TEST_F(AutoSetupTest, NoFileNoZonesOrOneFrameMakeNothing)
{
    testlib::SyntheticVideoSpec spec;
    CLstZones layer;
    ArenaWithRuler(layer, spec, true);
    const CDetectionSettings settings = Settings(layer, 2, 1, 5);
    // Starts with content, so that an output left alone can be told from one that was emptied.
    cv::Mat out(3, 3, CV_8UC1);
    EXPECT_FALSE(m_engine.AutoDetectSetup(out, &settings, &layer));
    EXPECT_FALSE(out.empty()) << "untouched without a file";

    // A reader that ends after its first frame.
    spec.frameCount = 3;
    Open(Write(spec, "short.avi"));
    m_engine.Source().SetLastFrame(m_engine.Source().GetFirstFrame());
    EXPECT_FALSE(m_engine.AutoDetectSetup(out, &settings, nullptr));
    EXPECT_FALSE(m_engine.AutoDetectSetup(out, &settings, &layer));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(m_engine.AutoDetectSetupFallback(out, &settings, &layer));
}

// Dark discs sliding along rows of a plain floor: one is an animal, two are never taken for one.
// Smooth edges, as a camera gives: a difference of two levels only has its Otsu threshold at 0.
wxString WriteDiscs(const std::filesystem::path& path, int discs)
{
    cv::VideoWriter writer(path.string(), cv::VideoWriter::fourcc('F', 'F', 'V', '1'), 25, {320, 240});
    for (int f = 0; f < 120; ++f)
    {
        cv::Mat frame(240, 320, CV_8UC3, cv::Scalar(200, 200, 200));
        // The centre runs from x = 20 to at most 299 and the radius is 10, so a disc stays whole
        // in the 320 columns. The second disc lies 100 rows lower, so the two do not touch.
        for (int d = 0; d < discs; ++d)
            cv::circle(frame, {20 + (f * 5 + d * 97) % 280, 50 + d * 100}, 10, cv::Scalar(40, 40, 40),
                       cv::FILLED, cv::LINE_AA);
        writer.write(frame);
    }
    return wxString::FromUTF8(path.string());
}

// One moving disc leaves two blobs in the difference of two frames, its old place and its new one.
// Two discs leave four, so no difference qualifies and the output stays empty.
TEST_F(AutoSetupTest, SecondMethodUsesOnlyDifferencesOfTwoBlobs)
{
    for (const int discs : {1, 2})
    {
        SCOPED_TRACE(discs);
        Open(WriteDiscs(m_dir.Path() / ("discs" + std::to_string(discs) + ".avi"), discs));
        CLstZones layer;
        layer.m_Width = 320;
        layer.m_Height = 240;
        CDetectionSettings settings;
        cv::Mat out;
        const bool made = m_engine.AutoDetectSetupFallback(out, &settings, &layer);
        EXPECT_EQ(discs == 1, made);
        EXPECT_EQ(discs == 1, !out.empty());
        if (made)
        {
            ASSERT_EQ(cv::Size(320, 240), out.size());
            // The sum of absolute differences divided by the 76800 pixels is the mean difference
            // of a pixel.
            EXPECT_LT(cv::norm(out, cv::Mat(240, 320, CV_8UC1, cv::Scalar(200)), cv::NORM_L1) / out.total(),
                      3.0);
        }
        m_engine.CloseSource(true);
    }
}

} // namespace
