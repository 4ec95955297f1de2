/*
 * Prepares a real video inside an experiment file, then runs one stored test's analysis on it and
 * stores its end. The first function works through an experiment object, closes it, and only then
 * opens the same file directly to add the background image. The second takes an experiment that is
 * already open and blocks while the engine's threads do the work. Both check their steps with
 * fatal assertions, which leave only the function they stand in, so a caller has to look for a
 * fatal failure before going on.
 */
#include "RealVideoRun.h"

#include "app/ui/AnalysisEnd.h"
#include "app/ui/AnalysisStart.h"

#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "testlib/RealVideo.h"
#include "testlib/UiRecorder.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace apptest
{

void StoreVideoAndEmptyArena(const wxString& experimentPath, const std::filesystem::path& video)
{
    // The video is measured and stored as the program does, so that its frame times are what a
    // user's file holds.
    CVideoFile measured;
    ASSERT_TRUE(measured.InitFromFile(wxString::FromUTF8(video.string()), false));
    {
        CExperiment experiment;
        ASSERT_TRUE(experiment.Open(experimentPath, false));
        ASSERT_TRUE(experiment.FinishWorkingCopy());
        // Tests already written with this video stay its tests: a stored record releases those it
        // does not link.
        for (const auto& [id, test] : experiment.Tests())
            if (test->m_Source == 1)
                measured.m_Uses.push_back({test->m_IdProtocol, test->m_IdArena, id});
        const CVideoFile* stored = experiment.UpdateVideo(measured, true, false, true);
        ASSERT_NE(nullptr, stored);
        ASSERT_EQ(1, stored->m_Id);
        ASSERT_TRUE(experiment.Save(false));
        experiment.Close(true);
    }
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(experimentPath));
    int id = -1;
    ASSERT_TRUE(SaveImgRef(db, id, testlib::MedianGreyBackground(video.string(), 50), "empty arena", true));
    ASSERT_EQ(1, id);
}

void AnalyseToTheEnd(CExperiment& experiment, int id, const testlib::UiRecorder& ui)
{
    CVideoEngine engine;
    experiment.CurrentTest().View() = {&engine, nullptr};
    experiment.SetCurrentTest(id);
    experiment.OpenCurrentTestSource(true);
    const bool started = StartCurrentTestAnalysis(experiment, engine, {});
    // The view holds a pointer to the local engine, so it is cleared before the assertion below
    // can return and destroy that engine.
    if (!started)
        experiment.CurrentTest().View() = {};
    ASSERT_TRUE(started) << (ui.Boxes().empty() ? "" : ui.Boxes()[0].text);
    const auto start = std::chrono::steady_clock::now();
    while (!engine.IsThreadDone() && std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Reached when the run has ended or after five minutes; the threads are stopped before the
    // summary and the track are taken.
    engine.StopThreads();
    const tVideoRunSummary run = engine.GetRunSummary();
    TakeAnalysisRun(engine, experiment.m_CurrentTest);
    experiment.CurrentTest().View() = {};
    ASSERT_EQ(eAnalysisEnd::Stored, StoreEndedAnalysis(experiment, &run, false, {}));
}

} // namespace apptest
