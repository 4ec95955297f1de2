/*
 * Moves tracked samples from the engine's snapshot into a test's record, whole or in instalments,
 * holding the snapshot's lock while it reads.
 */
#include "experiment/EngineRun.h"

#include "experiment/TestRecord.h"
#include "video/VideoEngine.h"

void TakeAnalysisRun(CVideoEngine& engine, CTestRecord& test)
{
    CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
    test.m_Track.Copy(engine.Snapshot().m_track);
    test.m_InfosAnalyse.m_first = engine.Snapshot().m_first;
    test.m_InfosAnalyse.m_last = engine.Snapshot().m_last;
}

void BeginRunSamples(CTestRecord& test)
{
    test.m_Track.RemoveAll();
}

int TakeNewRunSamples(CVideoEngine& engine, CTestRecord& test)
{
    CRecursiveLockGuard guard(engine.Snapshot().m_lock, INFINITE);
    const CTestTrack& run = engine.Snapshot().m_track;
    CTestTrack& track = test.m_Track;
    const int count = run.GetPointCount();
    if (count < track.GetPointCount())
        track.RemoveAll();
    const int first = track.GetPointCount();
    if (first == 0)
    {
        // As the copy at the end does: the run's smoothing, in the run's scale.
        track.SetSmoothing(run.GetSmoothing());
        track.SetScale(run.GetScale());
    }
    // With 5 points held and 8 in the run, points 5 to 7 are added and 3 is returned; with 9 held,
    // the track was emptied above and all 8 are added.
    for (int i = first; i < count; ++i)
        track.AddPoint(*run.GetPointAt(i), true);
    return count - first;
}
