#include "experiment/VideoUses.h"

#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/InfosTest.h"
#include "experiment/TestRows.h"

#include "LangIds.h"

VideoTestLookup MakeVideoTestLookup(const CExperiment& experiment)
{
    const CExperiment* e = &experiment;
    return [e](int id) -> std::optional<tVideoTestInfo>
    {
        const CInfosTest* test = e->FindTest(id);
        if (!test)
            return std::nullopt;
        tVideoTestInfo info;
        info.m_Title = test->GetTitle(*e, false);
        info.m_IdProtocol = test->m_IdProtocol;
        info.m_IdArena = test->m_IdArena;
        if (const CProtocol* p = e->FindProtocol(test->m_IdProtocol))
        {
            info.m_ProtocolName = p->m_Name;
            info.m_ArenaName = p->m_Zones.GetArenaName(test->m_IdArena);
        }
        info.m_Status = test->GetStatus(*e, true);
        return info;
    };
}

std::vector<tVideoProtocol> GetVideoProtocols(const CExperiment& experiment)
{
    std::vector<tVideoProtocol> protocols;
    for (const auto& p : experiment.m_Protocols)
        protocols.push_back({p->m_Id, p->m_Zones.GetWidth(), p->m_Zones.GetHeight(), p->m_AllowDifferentSizes,
                             static_cast<int>(p->m_Zones.m_SecondaryArenas.size())});
    return protocols;
}

tUseLock GetUseLock(const CExperiment& experiment, const CInfosTest& test)
{
    tUseLock lock;
    lock.m_bAnalysed = test.GetStatus(experiment, true) == 2;
    if (test.m_IdProtocol >= 0 && experiment.ProtocolHasBehaviors(test.m_IdProtocol))
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            lock.m_bBehaviors = TestHasBehaviors(db, test.m_Id);
    }
    return lock;
}

int GetUseRemovalRefusal(const tUseLock& lock)
{
    if (lock.m_bAnalysed)
        return lock.m_bBehaviors ? IDS_MSG_USE_ANALYSED_BEHAVIORS : IDS_MSG_USE_ANALYSED;
    return lock.m_bBehaviors ? IDS_MSG_USE_BEHAVIORS : 0;
}
