#pragma once

#include "app/ui/CommandHost.h"

class CExperiment;
class CMainFrame;
struct CAppState;

// A new protocol and the edit of one, from the ribbon, the workspace and the results page.
// User-interface thread only.
class CProtocolCommands
{
public:
    // All must outlive this.
    CProtocolCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host);
    CProtocolCommands(const CProtocolCommands&) = delete;
    CProtocolCommands& operator=(const CProtocolCommands&) = delete;

    void New();
    // Nothing for an id that is not one of the experiment's protocols.
    void Edit(int idProtocol);
    // The workspace's new and edit reach these commands.
    void InstallPages(CMainFrame& frame);

private:
    const CAppState& m_State;
    CExperiment& m_Experiment;
    ICommandHost& m_Host;
};
