#pragma once

#include "experiment/Experiment.h"
#include "video/ui/PictHost.h"

// A picture host that knows one experiment (and so its current test), with no run going; a pane's
// task unless told otherwise.
class ExperimentHost : public IPictHost
{
public:
    CExperiment* GetExperiment() override { return m_pExperiment; }
    CTestViewContext* GetTestView() override { return m_pExperiment; }
    bool IsAnalysing() const override { return false; }
    bool IsRecording() const override { return false; }
    bool IsPaneTask() const override { return m_bPaneTask; }
    wxWindow* GetMainWindow() const override { return nullptr; }
    CVideoEngine* GetEngine() override { return nullptr; }
    CExperiment* m_pExperiment = nullptr;
    bool m_bPaneTask = true;
};
