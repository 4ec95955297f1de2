/*
 * Checks the one-line description of a video source. A real clip is opened once; each case then
 * overwrites the source's fields and compares the whole line.
 */
#include "video/VideoEngine.h"

#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

namespace
{

TEST(SourceInfo, TheReaderTimeBaseTableAndRangeInOneLine)
{
    CVideoEngine engine;
    EXPECT_EQ("", engine.Source().GetSourceInfoText());
    testlib::TempDir dir;
    testlib::SyntheticVideo(testlib::SmallSpec(25, 30))
        .Write(dir.File("clip.avi"), testlib::VideoFormat::MjpgAvi);
    const wxString file = wxString::FromUTF8(dir.File("clip.avi").string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    struct Case
    {
        // A reader without a name is printed as its number, an unlisted time base as Unknown, and
        // an empty table leaves out the pts part.
        int api, timeBase, table;
        const char* text;
    } cases[] = {
        {1900, 2, 250, "MJPG : FFMPEG, mSec, 250 pts, 25.00 fps,0 -> 249, C : 0"},
        {700, 1, 0, "MJPG : DSHOW, Fps, 25.00 fps,0 -> 249, C : 0"},
        {1400, 0, 0, "MJPG : MSMF (NV12), Morv, 25.00 fps,0 -> 249, C : 0"},
        {42, 7, 0, "MJPG : 42, Unknown, 25.00 fps,0 -> 249, C : 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        engine.Source().SetReaderApi(c.api);
        engine.Source().SetTimeBase(c.timeBase);
        // Set in every case, though only the MSMF line shows it.
        engine.Source().SetMsmfFormat(cv::VideoWriter::fourcc('N', 'V', '1', '2'));
        engine.Source().SetFirstFrame(0);
        engine.Source().SetLastFrame(249);
        engine.Source().SetFps(25);
        // Without this the first case's 250 entries would still be there for the later ones.
        engine.Source().Times().Free();
        for (int i = 0; i < c.table; ++i)
            engine.Source().Times().Add(i * 40);
        EXPECT_EQ(c.text, engine.Source().GetSourceInfoText());
    }
}

} // namespace
