#pragma once

// The end of an analysis run: the current test takes the run's summary and is stored, or, when
// the run came from the detection settings, the user keeps or refuses the new analysis. Apart
// from the frame so that it runs without windows. User-interface thread.

#include <wx/string.h>

#include <functional>

class CTestViewContext;
struct tVideoRunSummary;

enum class eAnalysisEnd
{
    // Stored in the experiment file.
    Stored,
    // Kept in memory for the detection settings to store when they are left.
    Kept,
    // Refused: the previous analysis and its detection parameters are back.
    Restored,
    // The file could not be written; the test keeps its new analysis in memory only.
    NotStored
};

struct tAnalysisEndUi
{
    // The question while the detection settings are being edited: true keeps the new analysis.
    std::function<bool(const wxString& message)> m_AskKeep;
    // The experiment file cannot be opened or locked for the write: true tries again.
    std::function<bool(const wxString& message)> m_AskRetry;
};

// The question of text 667 (one summary) or 668 (the new and the previous analysis).
wxString FormatAnalysisEndQuestion(const CTestViewContext& experiment);

// run: the engine's summary of the run, may be null. The experiment's summary of the test takes
// the analysis only once it is stored or kept, so a test never looks analysed in the lists while
// its analysis is nowhere.
eAnalysisEnd StoreEndedAnalysis(CTestViewContext& experiment, const tVideoRunSummary* run, bool bEditState,
                                const tAnalysisEndUi& ui);

// The user stopped the pass: the source stays open.
bool IsAnalysisStoppedByUser(const CTestViewContext& experiment);
