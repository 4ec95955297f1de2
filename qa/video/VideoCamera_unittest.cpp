/*
 * Checks how a requested frame rate becomes a camera rate plus a skip count, and how the engine
 * opens its two kinds of source, camera or file. The open tests fill a tSourceSettings, hand it to
 * OpenSource and read the outcome back from the engine's camera and source objects. No capture
 * hardware is needed: files in a temporary folder play the device nodes, and the clip and the
 * still are generated.
 */
#include "video/VideoEngine.h"

#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <fstream>

namespace
{

TEST(CameraRate, SlowRatesSkipFramesOfACameraRunAtFive)
{
    struct Case
    {
        int requested;
        int camera;
        // A requested 2 gives 5 / 2 = 2.5 and a skip of 3, and 3 gives 1.67 and a skip of 2, while
        // 4 gives 1.25 and no skip.
        int skip;
    } cases[] = {{1, 5, 5}, {2, 5, 3}, {3, 5, 2}, {4, 5, 0}, {5, 5, 0}, {25, 25, 0}, {0, 60, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        // -7 is in no row, so an output left unwritten fails the comparison.
        int camera = -7;
        int skip = -7;
        CameraRateFor(c.requested, camera, skip);
        EXPECT_EQ(c.camera, camera);
        EXPECT_EQ(c.skip, skip);
    }
}

// Without a capture device: files named like device nodes are not cameras.
TEST(CameraOpen, ANameNoDeviceCarriesIsNotFound)
{
    testlib::TempDir dir;
    std::ofstream(dir.File("video0")) << "not a device";
    std::ofstream(dir.File("video1")) << "not a device";
    CVideoEngine engine;
    // Looking in the temporary folder keeps a camera on the test machine from changing the result.
    engine.Camera().SetDeviceFolder(dir.Path().string());
    EXPECT_EQ(-1, engine.Camera().FindIndex("video0"));
    EXPECT_FALSE(engine.Camera().Configure(0, 640, 480, 25, -1));

    tSourceSettings camera;
    camera.m_bCamera = true;
    camera.m_strSource = "Bench Camera";
    camera.m_nWidth = 640;
    camera.m_nHeight = 480;
    EXPECT_FALSE(engine.OpenSource(camera));
    EXPECT_EQ(kCameraNotFound, engine.Source().GetOpenError());
    EXPECT_EQ(-1, engine.Camera().GetIndex());
    EXPECT_FALSE(engine.IsOpened());
}

TEST(CameraOpen, AFileSourceOpensTheFileOrNothing)
{
    testlib::TempDir dir;
    const testlib::SyntheticVideoSpec spec = testlib::CompactSpec(320, 240, 8);
    testlib::SyntheticVideo(spec).Write(dir.File("clip.avi"), testlib::VideoFormat::MjpgAvi);

    CVideoEngine engine;
    tSourceSettings file;
    file.m_strSource = dir.File("clip.avi").string();
    ASSERT_TRUE(engine.OpenSource(file));
    EXPECT_TRUE(engine.Source().Capture().isOpened());
    EXPECT_EQ(320, engine.Source().GetWidth());

    // A still image is a source too.
    const cv::Mat frame = testlib::SyntheticVideo(spec).Frame(2);
    ASSERT_TRUE(cv::imwrite(dir.File("still.png").string(), frame));
    file.m_strSource = dir.File("still.png").string();
    ASSERT_TRUE(engine.OpenSource(file));
    EXPECT_FALSE(engine.Source().Capture().isOpened());
    EXPECT_EQ(240, engine.Source().Frame().rows);

    // The still is the source at this point, so a failed open must also drop the previous source's
    // file name.
    file.m_strSource = dir.File("missing.avi").string();
    EXPECT_FALSE(engine.OpenSource(file));
    EXPECT_TRUE(engine.Source().GetFile().empty());
    EXPECT_FALSE(engine.IsOpened());
}

} // namespace
