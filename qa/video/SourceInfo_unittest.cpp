#include "video/VideoEngine.h"

#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <gtest/gtest.h>

namespace
{

TEST(SourceInfo, TheReaderTimeBaseTableAndRangeInOneLine)
{
    CVideoEngine engine;
    EXPECT_EQ("", engine.GetSourceInfoText());
    testlib::TempDir dir;
    testlib::SyntheticVideo(testlib::SmallSpec(25, 30))
        .Write(dir.File("clip.avi"), testlib::VideoFormat::MjpgAvi);
    const wxString file = wxString::FromUTF8(dir.File("clip.avi").string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    struct Case
    {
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
        engine.m_nReaderApi = c.api;
        engine.m_nTimeBase = c.timeBase;
        engine.m_nMsmfFormat = cv::VideoWriter::fourcc('N', 'V', '1', '2');
        engine.m_nFirstFrame = 0;
        engine.m_nLastFrame = 249;
        engine.m_dFps = 25;
        engine.m_times.Free();
        for (int i = 0; i < c.table; ++i)
            engine.m_times.Add(i * 40);
        EXPECT_EQ(c.text, engine.GetSourceInfoText());
    }
}

} // namespace
