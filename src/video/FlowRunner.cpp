#include "video/FlowRunner.h"

#include <memory>

void CDefaultFlowRunner::InitForRun()
{
    m_bStarted = false;
    m_bStopped = false;
    m_nStartMs = 0;
}

bool CDefaultFlowRunner::OnSample(const tMyPoint& sample, std::uint32_t ms, CActionArray& actions)
{
    (void)sample;
    if (m_bStopped)
        return false;
    if (!m_bStarted)
    {
        m_bStarted = true;
        m_nStartMs = ms;
        auto start = std::make_unique<CAction>();
        start->m_Id = -1;
        start->m_Kind = 0;
        start->m_ParamA = -1;
        actions.push_back(std::move(start));
        return true;
    }
    if (m_nMaxDurationMs > 0 && ms - m_nStartMs > m_nMaxDurationMs)
    {
        m_bStopped = true;
        auto stop = std::make_unique<CAction>();
        stop->m_Id = -1;
        stop->m_Kind = 1;
        stop->m_ParamA = -1;
        actions.push_back(std::move(stop));
        return true;
    }
    return false;
}
