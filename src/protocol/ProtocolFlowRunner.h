#pragma once

// The analysis's view of a protocol's flow, over the flow interpreter. The runner holds its own
// copy of the protocol, so the run's state never touches the record the user interface shows.
// Built on the user-interface thread, then used only by the thread that runs the analysis.

#include "protocol/Protocol.h"
#include "video/FlowRunner.h"

class CProtocolFlowRunner final : public IFlowRunner
{
public:
    // protocol: the current test's own copy (zones already moved by its arena adjustment), or the
    // experiment's record for a run without a test. adjust and test are not owned and must outlive
    // the run; null when the test has no id.
    explicit CProtocolFlowRunner(const CProtocol& protocol, const CAdjustArena* adjust = nullptr,
                                 const CTestRecord* test = nullptr);

    void InitForRun() override;
    // The start and stop actions of tracking and recording the flow queued, as commands; the engine
    // has no use for the others.
    bool OnSample(const tMyPoint& sample, std::uint32_t ms, CFlowCommands& commands) override;

private:
    CProtocol m_protocol;
    // Scratch of the interpreter, kept from sample to sample.
    CActionArray m_actions;
    const CAdjustArena* m_pAdjust;
    const CTestRecord* m_pTest;
};
