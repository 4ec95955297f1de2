#pragma once

// The tests list and experiment pages joined to the main window: their hooks, their share of
// the pane refreshes and of the ribbon's command states; the test commands.

#include "app/ui/CommandHost.h"

#include <cstdint>

class CExperiment;
class CMainFrame;
class COptionsCommands;
class CProtocolCommands;
class CTestRecord;
struct CAppState;
struct tCommandState;

// What the tests list page says of its selection and filters, and the counts the new-test
// commands need.
void FillTestsCommandState(const CMainFrame& frame, tCommandState& state);
// The pages that show the refreshed blocks rebuild their lists and summaries.
void RefreshTestsPages(CMainFrame& frame, std::intptr_t mask);

// The experiment's tests: new ones, the current one's dialog, video and export, and showing one.
// User-interface thread only.
class CTestCommands
{
public:
    // protocols, options: what the experiment page's hooks reach too. All must outlive this.
    CTestCommands(const CAppState& state, CExperiment& experiment, ICommandHost& host,
                  CProtocolCommands& protocols, COptionsCommands& options);
    CTestCommands(const CTestCommands&) = delete;
    CTestCommands& operator=(const CTestCommands&) = delete;

    // Makes the test current and shows the current-test page with its video.
    void Show(int idTest);
    // The test dialog on a new test, with the animal preset (-1 none) or the values of source;
    // OK makes it the current test and shows it.
    void New(int idAnimal, const CTestRecord* source = nullptr);
    // The new test's id, or -1 when nothing was stored.
    int RunNewDialog(int idAnimal, const CTestRecord* source);
    // The test dialog on the current test, the shown video paused meanwhile.
    void EditCurrent();
    // Tests for several animals and protocols at once.
    void CreateSeveral();
    // The current test's video with its tracking drawn.
    void ExportVideo();
    // The current test's video taken off it, from the current-test pane.
    void RemoveSource();
    // The hooks of the tests list, the workspace and the experiment page.
    void InstallPages(CMainFrame& frame);

private:
    const CAppState& m_State;
    CExperiment& m_Experiment;
    ICommandHost& m_Host;
    CProtocolCommands& m_Protocols;
    COptionsCommands& m_Options;
};
