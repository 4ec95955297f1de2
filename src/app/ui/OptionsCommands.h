#pragma once

#include "app/ui/CommandHost.h"

class CAppSettings;
class CExperiment;

// The options sheet, the experiment's settings, the default window layout and the About box.
// User-interface thread only.
class COptionsCommands
{
public:
    // All must outlive this.
    COptionsCommands(CAppSettings& settings, CExperiment& experiment, ICommandHost& host);
    COptionsCommands(const COptionsCommands&) = delete;
    COptionsCommands& operator=(const COptionsCommands&) = delete;

    void Options();
    // bNewExperiment: the sheet of a new experiment, left only with OK.
    void EditExperimentSettings(bool bNewExperiment);
    // The panes docked and shown as at the first start.
    void ResetWindowLayout();
    void About();

    // The options sheet opens on the page it was left on.
    int GetLastOptionsPage() const { return m_nLastOptionsPage; }
    void SetLastOptionsPage(int page) { m_nLastOptionsPage = page; }

private:
    CAppSettings& m_Settings;
    CExperiment& m_Experiment;
    ICommandHost& m_Host;
    int m_nLastOptionsPage = 0;
};
