#pragma once

#include "app/ui/CommandHost.h"

class CExperiment;
class CInfosTest;
class CVideoEngine;
struct CAppState;

// The experiment's videos: adding, choosing and editing them, and the current test's video.
// User-interface thread only.
class CVideoCommands
{
public:
    // engine: the current test's, whose source closes when its video goes. All must outlive this.
    CVideoCommands(const CAppState& state, CExperiment& experiment, CVideoEngine& engine, ICommandHost& host);
    CVideoCommands(const CVideoCommands&) = delete;
    CVideoCommands& operator=(const CVideoCommands&) = delete;

    // The previous and next video of the experiment.
    void Previous();
    void Next();
    // Asks for a video file and stores it as a video of the experiment.
    void AddFile();
    // The current video's properties.
    void EditCurrent();
    // The current test's video chosen among the experiment's (idVideo selected at first, -1 none),
    // or a new video file attached to it.
    void SelectForCurrentTest(int idVideo = -1);
    void AddFileToCurrentTest();
    // The chosen file attached to the current test (as a new video, or chosen when it is one).
    void AttachFileToCurrentTest(CInfosTest& test, const wxString& path);
    // The properties of a video of the experiment, the shown video paused meanwhile.
    void EditVideo(int idVideo);

private:
    // An open experiment, nothing under way, and not read-only (which is told).
    bool MayChange() const;

    const CAppState& m_State;
    CExperiment& m_Experiment;
    CVideoEngine& m_Engine;
    ICommandHost& m_Host;
};
