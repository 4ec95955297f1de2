#pragma once

// The protocol's flow as an analysis sees it: one call per analysed frame, which may queue actions
// that start or stop tracking. The protocol's own interpreter implements it over a deep copy of the
// protocol; until then CDefaultFlowRunner stands in for every protocol.
//
// A runner belongs to the thread that runs the analysis (the engine's thread or the batch worker).

#include "detect/TestTrack.h"
#include "protocol/Action.h"

#include <cstdint>

class IFlowRunner
{
public:
    virtual ~IFlowRunner() = default;
    // Before the first frame of every run: the flow is not started yet.
    virtual void InitForRun() = 0;
    // actions comes in empty. True when at least one action was queued; the engine acts on kind 0
    // (start tracking; its id is noted) and kind 1 (stop tracking; id -1 = the maximum duration was
    // reached, which ends the run) and ignores the others.
    virtual bool OnSample(const tMyPoint& sample, std::uint32_t ms, CActionArray& actions) = 0;
};

// Starts tracking on the first sample of the run and stops it only when more than the maximum
// duration has passed since that sample.
class CDefaultFlowRunner : public IFlowRunner
{
public:
    // 0 = no maximum duration.
    explicit CDefaultFlowRunner(std::uint32_t maxDurationMs = 0) : m_nMaxDurationMs(maxDurationMs) {}

    void InitForRun() override;
    bool OnSample(const tMyPoint& sample, std::uint32_t ms, CActionArray& actions) override;

private:
    std::uint32_t m_nMaxDurationMs;
    bool m_bStarted = false;
    bool m_bStopped = false;
    std::uint32_t m_nStartMs = 0;
};
