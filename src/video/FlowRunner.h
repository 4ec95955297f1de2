#pragma once

// The protocol's flow as an analysis sees it: one call per analysed frame, which may give commands
// that start or stop tracking. The protocol's own interpreter implements it over a deep copy of the
// protocol; CDefaultFlowRunner stands in when there is none.
//
// A runner belongs to the thread that runs the analysis (the engine's thread or the batch worker).

#include "detect/TestTrack.h"

#include <cstdint>
#include <vector>

// The commands of a flow, numbered as the protocol's action kinds that give them.
inline constexpr int kFlowStartTracking = 0;
inline constexpr int kFlowStopTracking = 1;
inline constexpr int kFlowStartRecording = 2;
inline constexpr int kFlowStopRecording = 3;
// The id of the stop that the maximum duration gives: it ends the run.
inline constexpr int kFlowMaxDurationId = -1;

struct tFlowCommand
{
    int m_nKind = kFlowStartTracking;
    // The id of the action that gave it; kFlowMaxDurationId for the runner's own stop.
    int m_nId = -1;
    bool operator==(const tFlowCommand&) const = default;
};
using CFlowCommands = std::vector<tFlowCommand>;

// What the flow asked on one frame beside starting tracking.
struct tFlowStep
{
    // The maximum duration passed: the run ends, and the frame is its last.
    bool m_bEnd = false;
    bool m_bStopTracking = false;
    bool m_bStartRecording = false;
    bool m_bStopRecording = false;
};

class IFlowRunner
{
public:
    virtual ~IFlowRunner() = default;
    // Before the first frame of every run: the flow is not started yet.
    virtual void InitForRun() = 0;
    // commands comes in empty. True when at least one command was given; the engine notes the id
    // of a start and ends the run on a stop of the maximum duration.
    virtual bool OnSample(const tMyPoint& sample, std::uint32_t ms, CFlowCommands& commands) = 0;
};

// Starts tracking on the first sample of the run and stops it only when more than the maximum
// duration has passed since that sample.
class CDefaultFlowRunner : public IFlowRunner
{
public:
    // 0 = no maximum duration.
    explicit CDefaultFlowRunner(std::uint32_t maxDurationMs = 0) : m_nMaxDurationMs(maxDurationMs) {}

    void InitForRun() override;
    bool OnSample(const tMyPoint& sample, std::uint32_t ms, CFlowCommands& commands) override;

private:
    std::uint32_t m_nMaxDurationMs;
    bool m_bStarted = false;
    bool m_bStopped = false;
    std::uint32_t m_nStartMs = 0;
};
