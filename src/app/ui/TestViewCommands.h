#pragma once

// The current-test page's ribbon commands: the tracking and curves switches and the picture's and
// chart's image exports; the page's state kept with the experiment.

#include "app/ui/CommandHost.h"

class CMainFrame;
class CExperiment;
struct CAppState;
struct tDisplayOptions;

// User-interface thread only.
class CTestViewCommands
{
public:
    // All must outlive this.
    CTestViewCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host);
    CTestViewCommands(const CTestViewCommands&) = delete;
    CTestViewCommands& operator=(const CTestViewCommands&) = delete;

    // The experiment's display options, which the display pane shows.
    void ToggleTracking();
    void ToggleCurves();
    // The picture and the speed chart saved as images.
    void ExportPicture();
    void ExportCurves();

private:
    void Toggle(int tDisplayOptions::*option);

    const CAppState& m_State;
    CExperiment& m_Experiment;
    ICommandHost& m_Host;
};

// The chart's view is kept with the experiment.
void InstallTestViewPage(CMainFrame& frame, CExperiment& experiment);
// The layout mode and the chart's view from the opened experiment.
void NotifyTestViewExperimentOpened(CMainFrame& frame);
