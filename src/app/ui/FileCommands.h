#pragma once

#include "app/ui/CommandHost.h"

class CExperiment;
class CVideoEngine;
struct CAppState;

// The experiment file's commands: new, open, save, close, clean up, check, rename and import.
// User-interface thread only.
class CFileCommands
{
public:
    // engine: the current test's, whose frame a rename keeps. All must outlive this.
    CFileCommands(const CAppState& state, CExperiment& experiment, CVideoEngine& engine, ICommandHost& host);
    CFileCommands(const CFileCommands&) = delete;
    CFileCommands& operator=(const CFileCommands&) = delete;

    void New();
    void Open();
    void Save();
    void Close();
    // Compacts the working file on a worker under the progress dialog.
    void Clean();
    // The experiment's consistency check and its repairs.
    void Check();
    // Asks for the new name and moves the experiment's files to it.
    void Rename();
    // Protocols, fields, animals and recorded videos from another experiment file.
    void Import();

private:
    const CAppState& m_State;
    CExperiment& m_Experiment;
    CVideoEngine& m_Engine;
    ICommandHost& m_Host;
};
