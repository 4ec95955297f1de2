#pragma once

// What the video dialogs and panes ask of the experiment about the tests that use a video.

#include "experiment/VideoFile.h"

#include <vector>

class CExperiment;
class CInfosTest;

// The tests of the experiment as the video texts show them: title, protocol, arena, state.
VideoTestLookup MakeVideoTestLookup(const CExperiment& experiment);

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
