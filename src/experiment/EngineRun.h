#pragma once

// What a test takes back from the engine that analysed it.

class CTestRecord;
class CVideoEngine;

// The run's track and its first and last tracked samples become the test's, before the end of the
// run is stored. Under the engine's lock, so any thread may call it.
void TakeAnalysisRun(CVideoEngine& engine, CTestRecord& test);
