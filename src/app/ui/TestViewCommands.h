#pragma once

// The current-test page's ribbon commands: the tracking and curves switches and the picture's and
// chart's image exports; the page's state kept with the experiment.

class CMainFrame;
class CExperiment;

void BindTestViewCommands(CMainFrame& frame, CExperiment& experiment);
// The layout mode and the chart's view from the opened experiment.
void NotifyTestViewExperimentOpened(CMainFrame& frame);
