#pragma once

#include "app/ui/CommandHost.h"

class CAnimal;
class CExperiment;
class CMainFrame;

// The animals and the user fields: the animal dialog, the import into the animals page, the fields
// dialog. User-interface thread only.
class CAnimalCommands
{
public:
    // Both must outlive this.
    CAnimalCommands(CExperiment& experiment, ICommandHost& host);
    CAnimalCommands(const CAnimalCommands&) = delete;
    CAnimalCommands& operator=(const CAnimalCommands&) = delete;

    // The animal dialog on a new animal, or on one of the experiment's.
    void New();
    void Edit(CAnimal& animal);
    // From the experiment page: the animals page imports and shows what came in.
    void Import();
    void ManageFields();
    // The animals page and the workspace reach these commands; the page keeps its layout.
    void InstallPages(CMainFrame& frame);
    // The animals page takes the open experiment's column layout.
    void LoadPageLayout();

private:
    CExperiment& m_Experiment;
    ICommandHost& m_Host;
};
