#pragma once

#include "app/ui/CommandHost.h"

class CExperiment;
class CVideoEngine;
struct CAppState;

// The current test's analysis: started, stopped and erased. User-interface thread only.
class CAnalysisCommands
{
public:
    // state: its analysis flag is raised here once the run starts. engine: the current test's.
    // All must outlive this.
    CAnalysisCommands(CAppState& state, CExperiment& experiment, CVideoEngine& engine, ICommandHost& host);
    CAnalysisCommands(const CAnalysisCommands&) = delete;
    CAnalysisCommands& operator=(const CAnalysisCommands&) = delete;

    // The analyse button: while the analysis runs it stops it, else it starts one.
    void Analyse();
    void Start();
    void Stop();
    // Asks first; true when the analysis was erased.
    bool Delete();

private:
    CAppState& m_State;
    CExperiment& m_Experiment;
    CVideoEngine& m_Engine;
    ICommandHost& m_Host;
};
