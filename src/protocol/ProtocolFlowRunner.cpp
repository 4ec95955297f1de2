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

bool CProtocolFlowRunner::OnSample(const tMyPoint& sample, std::uint32_t ms, CActionArray& actions)
{
    return EvaluateFlow(m_protocol, sample, ms, m_pAdjust, actions, m_pTest);
}
