/*
 * Feeds each tracked sample to the flow interpreter and passes on the tracking and recording
 * actions it queues; InitForRun prepares the events of the runner's own protocol copy.
 */
#include "protocol/ProtocolFlowRunner.h"

#include "protocol/FlowInterpreter.h"

CProtocolFlowRunner::CProtocolFlowRunner(const CProtocol& protocol, const CAdjustArena* adjust,
                                         const CTestRecord* test)
    : m_protocol(protocol), m_pAdjust(adjust), m_pTest(test)
{
}

void CProtocolFlowRunner::InitForRun()
{
    InitEventsForTest(m_protocol);
}

bool CProtocolFlowRunner::OnSample(const tMyPoint& sample, std::uint32_t ms, CFlowCommands& commands)
{
    if (!EvaluateFlow(m_protocol, sample, ms, m_pAdjust, m_actions, m_pTest))
        return false;
    // The range test relies on the start and stop kinds having adjacent values.
    for (const auto& action : m_actions)
        if (action->m_Kind >= kFlowStartTracking && action->m_Kind <= kFlowStopRecording)
            commands.push_back({action->m_Kind, action->m_Id});
    m_actions.clear();
    return !commands.empty();
}
