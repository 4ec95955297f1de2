/*
 * Runs the frame times worker directly, without its dialog, on a small variable-rate video. The
 * video record reaches the worker through m_pArg and carries the engine to read with.
 */
#include "app/ui/FrameTimesWorker.h"

#include "controls/UPDialog.h"
#include "experiment/VideoFile.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

namespace
{

TEST(FrameTimesWorker, FillsTheRecordsTableThroughItsEngineAndACancelLeavesItEmpty)
{
    testlib::TempDir dir;
    const auto path = dir.File("vfr.mkv");
    if (!testlib::WriteVariableRateMatroska(path))
        GTEST_SKIP() << "no ffmpeg";
    const wxString file = wxString::FromUTF8(path.string());
    for (const bool cancel : {false, true})
    {
        CVideoEngine engine;
        ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
        CVideoFile video;
        tUPWorkerData data;
        // Engine, record and worker data are new in each round, so the cancelled round starts with
        // an empty table.
        data.m_pArg = &video;
        // Without an engine there is nothing to read.
        EXPECT_TRUE(BuildFrameTimesWorker(&data));
        EXPECT_EQ(0, video.m_FrameTimes.GetCount());
        video.m_pWorkerEngine = &engine;
        // The flag is set before the call, so the worker is cancelled from the start. It returns
        // true either way; only the count, 0 or 100, tells the rounds apart.
        data.m_bTerminate = cancel;
        EXPECT_TRUE(BuildFrameTimesWorker(&data));
        EXPECT_EQ(cancel ? 0 : 100, video.m_FrameTimes.GetCount()) << (cancel ? "cancelled" : "read");
        engine.CloseSource(true);
    }
}

} // namespace
