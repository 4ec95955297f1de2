#include "experiment/EngineRun.h"

#include "experiment/TestRecord.h"
#include "video/VideoEngine.h"

void TakeAnalysisRun(CVideoEngine& engine, CTestRecord& test)
{
    CRecursiveLockGuard guard(engine.m_snapshot.m_lock, INFINITE);
    test.m_Track.Copy(engine.m_snapshot.m_track);
    test.m_InfosAnalyse.m_first = engine.m_snapshot.m_first;
    test.m_InfosAnalyse.m_last = engine.m_snapshot.m_last;
}
