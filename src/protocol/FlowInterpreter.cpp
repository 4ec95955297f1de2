/*
 * Advances a protocol's chain of events by one sample at a time and collects the actions they
 * release. InitEventsForTest has to come before the first sample of a run. The first EvaluateFlow
 * call then arms the events without a predecessor, and each event that fires arms its followers
 * and hands out copies of its actions. Progress is kept in the protocol and its events, so samples
 * are expected in time order.
 */
#include "protocol/FlowInterpreter.h"

#include "protocol/Protocol.h"

#include <algorithm>
#include <memory>

namespace
{

void ArmFollowers(CProtocol& protocol, int firedId, std::uint32_t runTime, bool& armed)
{
    // A fired event is in state 2 and is passed over, so a chain that loops back cannot run again.
    // armed is only ever raised here; the caller lowers it before each pass.
    for (const auto& event : protocol.m_Events)
        if (event->m_State == 0 && event->m_IdPrevious == firedId)
        {
            event->Restart(runTime);
            armed = true;
        }
}

void EmitActions(const CProtocol& protocol, int firedId, CActionArray& actions)
{
    for (const auto& action : protocol.m_Actions)
        if (action->m_IdEvent == firedId)
            actions.push_back(std::make_unique<CAction>(*action));
}

// Milliseconds; 64 bits, so a long maximum cannot wrap to a short one.
std::int64_t MaxDurationMs(const CProtocol& protocol)
{
    std::int64_t seconds = 0;
    switch (protocol.m_MaxTypeDuration)
    {
    case 0:
        seconds = static_cast<std::int64_t>(protocol.m_MaxDuration) * 3600;
        break;
    case 1:
        seconds = static_cast<std::int64_t>(protocol.m_MaxDuration) * 60;
        break;
    case 2:
        seconds = protocol.m_MaxDuration;
        break;
    default:
        break;
    }
    // 1200 hours are 4,320,000 s, or 4,320,000,000 ms, already more than 32 bits hold.
    return seconds * 1000;
}

} // namespace

void InitEventsForTest(CProtocol& protocol)
{
    protocol.m_FlowNotStarted = true;
    for (const auto& event : protocol.m_Events)
        event->InitForTest(&protocol);
}

bool EvaluateFlow(CProtocol& protocol, const tMyPoint& sample, std::uint32_t runTime,
                  const CAdjustArena* adjust, CActionArray& actions, const CTestRecord* test)
{
    actions.clear();
    if (protocol.m_FlowNotStarted)
    {
        protocol.m_FlowNotStarted = false;
        for (const auto& event : protocol.m_Events)
            if (event->m_IdPrevious < 0)
                event->Restart(runTime);
        // The maximum duration counts from the first sample, whatever its clock shows.
        protocol.m_FlowStartTime = runTime;
    }

    // Every pass arms only idle events and an event fires once, so the passes end.
    for (bool armed = true; armed;)
    {
        armed = false;
        // By index: arming never adds events, and a follower later in the array is evaluated
        // in this same pass.
        for (size_t i = 0; i < protocol.m_Events.size(); ++i)
        {
            CMyEvent& event = *protocol.m_Events[i];
            // Evaluate moves a firing event to state 2, which keeps later passes from firing it
            // twice. An armed event that did not fire may see the same sample again.
            if (event.m_State != 1 || !event.Evaluate(sample, runTime, &protocol, adjust, test, false))
                continue;
            // A follower earlier in the array has already been passed, so the raised flag brings
            // another pass for it on this same sample.
            ArmFollowers(protocol, event.m_Id, runTime, armed);
            EmitActions(protocol, event.m_Id, actions);
        }
    }

    // With 5 minutes and a start at 1000, the stop first appears after 301000. Nothing records
    // that it was sent, so later samples get it too, unless an event already emitted an action of
    // kind 1.
    if (protocol.m_MaxDuration >= 1 && runTime - protocol.m_FlowStartTime > MaxDurationMs(protocol) &&
        std::none_of(actions.begin(), actions.end(), [](const auto& action) { return action->m_Kind == 1; }))
    {
        auto stop = std::make_unique<CAction>();
        stop->m_Id = -1;
        stop->m_Kind = 1;
        actions.push_back(std::move(stop));
    }
    return !actions.empty();
}
