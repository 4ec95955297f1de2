#pragma once

// Stages of a protocol with their factors and trials. Held in memory only, never stored.
// User-interface thread.

#include "core/ValueList.h"

#include <wx/string.h>

#include <memory>
#include <vector>

struct tTrial
{
    int m_Id = -1;
    wxString m_Name;
    // Edited by the trials pane.
    int m_Param1 = 0;
    int m_Param2 = 0;
};

class CFactor
{
public:
    // The factor that carries the arena assignment is no trial factor.
    // Copies hold copies of the trials.
    explicit CFactor(bool arenaFactor = false);
    void DeleteTrials();

    int m_Id;
    wxString m_Name;
    // Set for the factors whose trials the stage's trial pages show.
    bool m_TrialFactor;
    CValueList<tTrial> m_Trials;
    int m_ArenaAssignMode;
    // 0 or 1.
    int m_AutoAssign;
};

// Owns its factors.
using CFactorArray = std::vector<std::unique_ptr<CFactor>>;

struct CStage
{
    // Number within the protocol.
    int m_Id = 0;
    wxString m_Name;
    CFactorArray m_Factors;
};

// Owns its stages.
using CStageArray = std::vector<std::unique_ptr<CStage>>;

void DeleteAllFactors(CFactorArray& factors);
void DeleteAllStages(CStageArray& stages);
// Appends a stage numbered after the others, holding one arena factor; returns it.
CStage& AddDefaultStage(CStageArray& stages);
