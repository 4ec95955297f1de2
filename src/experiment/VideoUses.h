#pragma once

// What the video dialogs and panes ask of the experiment about the tests that use a video.

#include "experiment/VideoFile.h"

#include <vector>

class CExperiment;
class CInfosTest;
class CInfosTestContext;

// The tests of the experiment as the video texts show them: title, protocol, arena, state.
VideoTestLookup MakeVideoTestLookup(const CInfosTestContext& experiment);

// Every protocol of the experiment, in list order, as the free-arena offer reads them.
std::vector<tVideoProtocol> GetVideoProtocols(const CExperiment& experiment);

// Why a test may not leave the arena it holds in a video.
struct tUseLock
{
    bool m_bAnalysed = false;
    // Only looked up in the file when the test's protocol defines behaviours.
    bool m_bBehaviors = false;
    bool Locked() const { return m_bAnalysed || m_bBehaviors; }
};
tUseLock GetUseLock(const CExperiment& experiment, const CInfosTest& test);

// The refusal of removing a use (0 when it may go): analysed with behaviours, analysed only,
// behaviours only.
int GetUseRemovalRefusal(const tUseLock& lock);

// What a test dropped on an arena of the video being edited does. The drag names the test, its
// protocol and its arena; they must agree with the experiment's test.
struct tVideoUseDrop
{
    enum eKind
    {
        // Nothing changes; m_strText, when set, says why.
        Refused,
        // Assign at once.
        Assign,
        // Assign after a Yes to m_strText.
        Ask,
    };
    eKind m_eKind = Refused;
    wxString m_strText;
    // The test that leaves the arena when the drop is taken; -1 none.
    int m_nReplaced = -1;
};
tVideoUseDrop DecideVideoUseDrop(const CExperiment& experiment, const CVideoFile& video, int idTest,
                                 int idProtocol, int idArena);
// The replaced test leaves, and the test takes the arena (one entry per protocol and arena).
void ApplyVideoUseDrop(CVideoFile& video, const tVideoUseDrop& drop, int idTest, int idProtocol, int idArena);

// The tests the stored video of that id uses and the copy does not: offered again.
std::vector<int> GetFreedTests(const CExperiment& experiment, const CVideoFile& copy);
