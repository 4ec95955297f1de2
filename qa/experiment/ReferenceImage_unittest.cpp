/*
 * Runs PrepareReferenceImage against an experiment file and videos made for the purpose, and
 * checks which reference image a detection mode ends up with: none, one from the library, one
 * rebuilt from a recipe of video frames, or one made by the automatic set-up. The fixture fills
 * the database, opens the experiment and selects test 4. A test then builds its parameters with
 * Params, calls the function and looks at the return value, m_imgRef and m_imgRefRaw. Tests that
 * need another video or protocol switch the current test first, since that test is what the
 * function is given.
 */
#include "experiment/ReferenceImage.h"

#include "ModelFixture.h"
#include "detect/DetectionSettings.h"
#include "experiment/RecordRows.h"
#include "testlib/SyntheticVideo.h"

#include <opencv2/imgproc.hpp>

namespace
{

// Test 4 on a lossless synthetic video, test 5 on a video whose file is gone, test 6 on a longer
// video in a protocol with an arena and a ruler (0.5 mm a pixel); one library image.
class PrepareReferenceTest : public ModelFixture
{
protected:
    // The rows go into m_file before Open, while the library image is saved after it through
    // Working(), which yields the id kept in m_nLibraryId. A failed assertion here keeps the test
    // body from running on a half-built experiment.
    void SetUp() override
    {
        m_video = testlib::SyntheticVideo(testlib::SmallSpec(25, 30));
        const wxString path = Folder() + "floor.avi";
        m_video->Write(std::string(path.utf8_str()), testlib::VideoFormat::Ffv1Avi);
        m_long = testlib::SyntheticVideo(testlib::SmallSpec(25, 150));
        const wxString longPath = Folder() + "long.avi";
        m_long->Write(std::string(longPath.utf8_str()), testlib::VideoFormat::Ffv1Avi);
        // The durations follow from 25 frames a second: 30 frames last 1200 ms and 150 frames 6000
        // ms. The row of 'gone' names a path at which no video was written.
        const wxString videos = wxString::Format(
            "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
            "(5, 'floor', '%s', 1000, 30, 1200, 320, 240), (6, 'gone', '%s', 1000, 30, 1200, 320, 240), "
            "(7, 'long', '%s', 1000, 150, 6000, 320, 240)",
            path, Folder() + "gone.avi", longPath);
        RunSql(m_file.Path(),
               {
                   "insert into Protocols(Id, Name, Width, Height) values (1, 'file', 320, 240)",
                   "insert into Protocols(Id, Name, Width, Height, RulerLength, RulerUnit) values "
                   "(2, 'arena', 320, 240, 100, 1)",
                   "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
                   "(1, 2, 'arena', 1, 2, '80;60;240;220'), (2, 2, 'ruler', 0, 4, '60;230;260;230')",
                   "insert into Tests(Id, Title, IdProtocol, Source) values (4, 'four', 1, 5), "
                   "(5, 'five', 1, 6), (6, 'six', 2, 7)",
                   "insert into TestsPoints(Id) values (4), (5), (6)",
                   videos.utf8_str(),
               });
        Open();
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(Working()));
        m_library = cv::Mat(240, 320, CV_8UC1, cv::Scalar(90));
        cv::circle(m_library, {160, 120}, 50, cv::Scalar(200), -1);
        ASSERT_TRUE(SaveImgRef(db, m_nLibraryId, m_library, "floor", true));
        m_experiment.SetCurrentTest(4);
        ASSERT_EQ(4, m_experiment.m_CurrentTest.m_Id);
    }
    // Gives the parameters stale 8 x 8 images on purpose: the videos and the library image are 320
    // x 240, so a leftover that is wrongly kept shows up by its size or by not being empty.
    CParamsDetection Params(DetectionMode mode, int idImage, const char* recipe,
                            bool autoReference = false) const
    {
        CParamsDetection params;
        params.m_nMode = mode;
        params.m_nIdImgRef = idImage;
        params.m_strRefFrames = recipe;
        params.m_bAutoReference = autoReference;
        // What an earlier analysis left: never reused.
        params.m_imgRef = cv::Mat(8, 8, CV_8UC1, cv::Scalar(1));
        // Assigning a cv::Mat shares its pixels, so the clone keeps a write to one image from
        // changing the other.
        params.m_imgRefRaw = params.m_imgRef.clone();
        return params;
    }

    std::optional<testlib::SyntheticVideo> m_video;
    std::optional<testlib::SyntheticVideo> m_long;
    cv::Mat m_library;
    int m_nLibraryId = -1;
};

TEST_F(PrepareReferenceTest, EachModeTakesItsImageFromItsSource)
{
    struct Case
    {
        const char* name;
        DetectionMode mode;
        int idImage; // -2: the library image
        const char* recipe;
        bool autoReference;
        bool result;
        int channels; // 0: no image
    };
    // A recipe starts with the base frame and then lists patches as frame, left, top, right,
    // bottom. "10;20,35,60,95,120;" takes frame 10 and pastes over it the area from (35,60) to
    // (95,120) of frame 20. The broken recipe stops before the bottom edge and must be refused as
    // a whole.
    const std::vector<Case> cases = {
        {"grey range needs nothing", DetectionMode::Grey, -1, "", false, true, 0},
        {"simplified colour needs nothing", DetectionMode::SimplifiedColour, -1, "", false, true, 0},
        {"never chosen", DetectionMode::Difference, -1, "", false, false, 0},
        {"missing library row", DetectionMode::Difference, 999, "", false, false, 0},
        {"library image", DetectionMode::Difference, -2, "", false, true, 1},
        {"library image, mode 0 without set-up", DetectionMode::Automatic, -2, "", false, true, 1},
        {"recipe, grey", DetectionMode::Difference, 0, "10;20,35,60,95,120;", false, true, 1},
        {"recipe, colour", DetectionMode::AdvancedDifference, 0, "10;20,35,60,95,120;", false, true, 3},
        {"broken recipe", DetectionMode::Difference, 0, "10;20,35,60,95", false, false, 0},
        // No ruler: the set-up cannot judge the animal's size.
        {"automatic set-up without a ruler", DetectionMode::Automatic, 0, "10;", true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamsDetection params =
            Params(c.mode, c.idImage == -2 ? m_nLibraryId : c.idImage, c.recipe, c.autoReference);
        EXPECT_EQ(c.result, PrepareReferenceImage(params, &m_experiment.m_CurrentTest, m_experiment));
        // An empty cv::Mat still reports at least one channel, so emptiness is mapped to 0 before
        // the comparison.
        EXPECT_EQ(c.channels, params.m_imgRef.empty() ? 0 : params.m_imgRef.channels());
        if (c.channels)
        {
            EXPECT_EQ(cv::Size(320, 240), params.m_imgRef.size());
        }
        // The raw image belongs to recipes, which have image id 0. With another id the stale one
        // must have been cleared.
        EXPECT_TRUE(params.m_nIdImgRef != 0 ? params.m_imgRefRaw.empty() : true);
    }
}

// Rebuilds the recipe by hand from the generated frames. This works to the exact pixel because the
// video file is lossless.
TEST_F(PrepareReferenceTest, RecipeImageIsTheReplayThroughJpeg)
{
    CParamsDetection params = Params(DetectionMode::Difference, 0, "10;20,35,60,95,120;");
    ASSERT_TRUE(PrepareReferenceImage(params, &m_experiment.m_CurrentTest, m_experiment));
    cv::Mat expected = m_video->Frame(10);
    // The target is a view into expected, so the copy writes straight into it. That holds as long
    // as both rectangles have the same size and type; otherwise copyTo would allocate a new image
    // and leave expected as it was.
    m_video->Frame(20)(cv::Rect(35, 60, 60, 60)).copyTo(expected(cv::Rect(35, 60, 60, 60)));
    cv::cvtColor(expected, expected, cv::COLOR_RGB2GRAY);
    // The infinity norm is the largest difference of a single pixel, so 0 means that the images
    // are identical.
    EXPECT_EQ(0, cv::norm(expected, params.m_imgRefRaw, cv::NORM_INF));
    // JPEG losses, nothing more.
    EXPECT_LT(cv::norm(expected, params.m_imgRef, cv::NORM_L1) / expected.total(), 2.0);
    // At least one pixel must differ, which shows that m_imgRef went through the lossy step and is
    // no plain copy of the raw image.
    EXPECT_GT(cv::norm(expected, params.m_imgRef, cv::NORM_INF), 0);
}

TEST_F(PrepareReferenceTest, LibraryImageIsReadAnew)
{
    CParamsDetection params = Params(DetectionMode::Difference, m_nLibraryId, "");
    ASSERT_TRUE(PrepareReferenceImage(params, &m_experiment.m_CurrentTest, m_experiment));
    // The sum of differences over the pixel count is the mean error in grey levels. A leftover 8 x
    // 8 image would make cv::norm throw because of its size.
    EXPECT_LT(cv::norm(m_library, params.m_imgRef, cv::NORM_L1) / m_library.total(), 2.0);
}

// The two failures treat the old images differently: a video that cannot be read leaves both
// images empty, while a null test returns before anything is cleared, even in a mode that needs no
// image.
TEST_F(PrepareReferenceTest, MissingVideoOrTest)
{
    m_experiment.SetCurrentTest(5);
    ASSERT_EQ(5, m_experiment.m_CurrentTest.m_Id);
    CParamsDetection params = Params(DetectionMode::Difference, 0, "10;");
    EXPECT_FALSE(PrepareReferenceImage(params, &m_experiment.m_CurrentTest, m_experiment));
    EXPECT_TRUE(params.m_imgRef.empty());
    EXPECT_TRUE(params.m_imgRefRaw.empty());

    CParamsDetection untouched = Params(DetectionMode::SimplifiedColour, 0, "");
    EXPECT_FALSE(PrepareReferenceImage(untouched, nullptr, m_experiment));
    EXPECT_FALSE(untouched.m_imgRef.empty());
}

TEST_F(PrepareReferenceTest, AutomaticSetUpMakesTheArenaFloorFromTheTestsVideo)
{
    m_experiment.SetCurrentTest(6);
    ASSERT_EQ(6, m_experiment.m_CurrentTest.m_Id);
    CParamsDetection params = Params(DetectionMode::Automatic, 0, "", true);
    params.m_nSizeFilter = 2;
    params.m_nSizeMin = 1;
    params.m_nSizeMax = 5;
    ASSERT_TRUE(PrepareReferenceImage(params, &m_experiment.m_CurrentTest, m_experiment));
    ASSERT_EQ(CV_8UC1, params.m_imgRef.type());
    CDetectionSettings arena;
    // The arena is worked out here from the same zones and adjustment as the test holds, to learn
    // which part of the frame the finished image must cover. The image has the size of the arena's
    // rectangle, not of the video.
    arena.SetArena(&m_experiment.m_CurrentTest.m_Protocol.m_Zones,
                   &m_experiment.m_CurrentTest.m_EffectiveAdjust);
    const CRect& a = arena.m_rcArena;
    ASSERT_EQ(cv::Size(a.Width(), a.Height()), params.m_imgRef.size());
    testlib::SyntheticVideoSpec empty = m_long->Spec();
    // The same video specification with a path that reports false for every frame gives the floor
    // to compare with.
    empty.path = [](int) { return testlib::PathPoint{{0, 0}, false}; };
    cv::Mat floor;
    cv::cvtColor(testlib::SyntheticVideo(empty).Frame(0), floor, cv::COLOR_RGB2GRAY);
    cv::Mat difference;
    cv::absdiff(floor(cv::Rect(a.left, a.top, a.Width(), a.Height())), params.m_imgRef, difference);
    // With the mask, the mean counts pixels inside the arena alone, so what the image holds in the
    // rest of the rectangle has no influence.
    EXPECT_LT(cv::mean(difference, arena.m_mskArena)[0], 3.0);
}

} // namespace
