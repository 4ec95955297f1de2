#pragma once

// What a test takes back from the engine that analysed it.

class CTestRecord;
class CVideoEngine;

// The run's track and its first and last tracked samples become the test's, before the end of the
// run is stored. Under the engine's lock, so any thread may call it.
void TakeAnalysisRun(CVideoEngine& engine, CTestRecord& test);

// A run has started: the test's track waits for its samples. An earlier run's would otherwise stay
// in front of them whenever the first samples are taken late.
void BeginRunSamples(CTestRecord& test);

// While the run goes on: the samples it added since the last call join the test's track, smoothed
// as they come, so the track is at each call what TakeAnalysisRun would make of the run so far. A
// track longer than the run's belongs to an earlier run and is emptied first. Under the engine's
// lock. The number of samples added.
int TakeNewRunSamples(CVideoEngine& engine, CTestRecord& test);
