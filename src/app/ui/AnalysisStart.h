#pragma once

// The start and the stop of the current test's analysis on the engine that shows it, apart from
// the frame so that it runs without windows. User-interface thread.

#include "experiment/EngineRun.h"

#include <wx/string.h>

#include <functional>

class CExperiment;
class CTestRecord;
class CVideoEngine;

// Refuses a read-only experiment (the user is told), marks the results out of date, prepares the
// reference image, lets the detection parameters refuse the run, stamps the analysis and starts
// the engine; started runs just before the engine starts. In mode 0 with the automatic set-up a
// reference that cannot be made asks whether to open the detection settings (kMsgNoReferenceImage
// on yes) and starts nothing. True when the engine started.
bool StartCurrentTestAnalysis(CExperiment& experiment, CVideoEngine& engine,
                              const std::function<void()>& started);

// The user's stop: the engine's thread ends and posts the end of the run.
void StopCurrentTestAnalysis(CVideoEngine& engine);

// The question of text 288; ask returns the answer. Only Yes erases the analysis, in the file
// first. True when it was erased.
bool ConfirmDeleteAnalysis(CExperiment& experiment, const std::function<int(const wxString& text)>& ask);
