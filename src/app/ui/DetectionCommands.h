#pragma once

#include "app/ui/CommandHost.h"

struct CAppState;
class CFileCommands;
class CPaneTest;
class CTestViewContext;

// The current test's detection settings and arena adjustment in its pane, and the library of
// reference images. User-interface thread only.
class CDetectionCommands
{
public:
    // fileCommands: the library's clean-up compacts the experiment file. All must outlive this.
    CDetectionCommands(const CAppState& state, CTestViewContext& experiment, CFileCommands& fileCommands,
                       ICommandHost& host);
    CDetectionCommands(const CDetectionCommands&) = delete;
    CDetectionCommands& operator=(const CDetectionCommands&) = delete;

    void Settings();
    // The arena is adjusted in the pane: it shows first.
    void AdjustArena();
    void ReferenceImages();

private:
    // The current-test pane, when an experiment is available and nothing is under way.
    CPaneTest* IdleTestPane() const;

    const CAppState& m_State;
    CTestViewContext& m_Experiment;
    CFileCommands& m_FileCommands;
    ICommandHost& m_Host;
};
