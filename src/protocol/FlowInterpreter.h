#pragma once

// Runs a protocol's flow on the samples of one analysis or recording: which events are armed,
// which fire, and the actions they emit. The state lives in the protocol object and its events,
// so each run works on a protocol copy of its own, on the run's thread, without a lock.

#include "detect/TestTrack.h"
#include "protocol/Action.h"

#include <cstdint>

class CAdjustArena;
class CProtocol;
class CTestRecord;

// Before a run: the flow not started, every event idle with its zone resolved.
void InitEventsForTest(CProtocol& protocol);

// One sample at runTime (ms, the clock of the samples). actions is emptied, then receives new
// copies of the actions emitted on this sample, and the stop of kind 1 and id -1 once the maximum
// duration has passed; the caller owns them. adjust and test: the current test's arena adjustment
// and record when it has an id, else null. True when actions holds at least one action.
bool EvaluateFlow(CProtocol& protocol, const tMyPoint& sample, std::uint32_t runTime,
                  const CAdjustArena* adjust, CActionArray& actions, const CTestRecord* test);
