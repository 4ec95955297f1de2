/*
 * Gives at most two commands a run, a start and a later stop, and then stays silent until
 * InitForRun.
 */
#include "video/FlowRunner.h"

void CDefaultFlowRunner::InitForRun()
{
    m_bStarted = false;
    m_bStopped = false;
    m_nStartMs = 0;
}

bool CDefaultFlowRunner::OnSample(const tMyPoint& sample, std::uint32_t ms, CFlowCommands& commands)
{
    (void)sample;
    if (m_bStopped)
        return false;
    if (!m_bStarted)
    {
        m_bStarted = true;
        m_nStartMs = ms;
        commands.push_back({kFlowStartTracking, -1});
        return true;
    }
    // The limit itself is still allowed: started at 500 with a maximum of 1000, a sample at 1500
    // passes and one at 1501 stops.
    if (m_nMaxDurationMs > 0 && ms - m_nStartMs > m_nMaxDurationMs)
    {
        m_bStopped = true;
        commands.push_back({kFlowStopTracking, kFlowMaxDurationId});
        return true;
    }
    return false;
}
