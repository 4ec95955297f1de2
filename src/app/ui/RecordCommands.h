#pragma once

#include "app/ui/CommandHost.h"

#include <cstdint>

class CExperiment;
class CVideoEngine;
struct CAppState;

// Recording from the camera of the page shown: arming it, stopping it, the finished recording
// kept as a video of the experiment or dropped, and the recordings a killed run left.
// User-interface thread only.
class CRecordingCommands
{
public:
    // state: its recording flag follows the recording here. All must outlive this.
    CRecordingCommands(CAppState& state, CExperiment& experiment, ICommandHost& host);
    CRecordingCommands(const CRecordingCommands&) = delete;
    CRecordingCommands& operator=(const CRecordingCommands&) = delete;

    // The engine of the page shown when it is the current test's or the video page's; null else.
    CVideoEngine* Engine() const;
    // Arms the camera of the page shown: at once, or as the protocol's delay, duration or flow
    // says. Nothing without a camera open.
    void Start(bool byProtocol);
    void StartNow() { Start(false); }
    void StartByProtocol() { Start(true); }
    // The page's engine stops writing; the recording then ends as it does at its own end.
    void Stop();
    // The finished recording: its video's properties asked, then kept as a video of the
    // experiment; a failure keeps it and tells why.
    void Keep();
    void Discard();
    // Status code 5 (ended: the recording was kept or dropped) and code 9.
    void OnRecordingState(std::intptr_t ended);
    void OnRecordingFailed();
    // After an opening: each recording a killed run left in the side folder, kept or dropped.
    void OfferLeftRecordings();

private:
    CAppState& m_State;
    CExperiment& m_Experiment;
    ICommandHost& m_Host;
};
