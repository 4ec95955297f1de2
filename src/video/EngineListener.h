#pragma once

// What an engine tells the windows that follow it. An engine has three listeners, one a role: the
// command bar (source state and position text), the view that shows its frames (frames shown, the
// camera lost) and its owner (the ends of a recording or an analysis). Calls come from the engine's
// threads as well as the user-interface thread, except AnalysisStarting; a listener that touches a
// window posts to it (CEngineMessagePoster).

#include <wx/string.h>

#include <cstdint>

class IEngineListener
{
public:
    virtual ~IEngineListener() = default;

    // The bits of kStateFileOpen and its kin, told when they changed.
    virtual void SourceStateChanged(std::int64_t /*state*/) {}
    // Null text keeps the previous one.
    virtual void PositionTextChanged(const wxString* /*text*/) {}

    // A new frame is in the snapshot. analysis: a frame of an analysis run; tracking: the flow
    // tracks the animal on it.
    virtual void FrameShown(bool /*tracking*/, bool /*analysis*/) {}
    virtual void CameraLost() {}

    // User-interface thread, before the run begins and before returning: the owner may open the
    // source again on this very engine.
    virtual void AnalysisStarting() {}
    // However the run ended, even one that could not start.
    virtual void AnalysisEnded() {}
    // withFile: a recording waits to be taken; otherwise none was made or it was discarded.
    virtual void RecordingEnded(bool /*withFile*/) {}
    // The recording's writer did not open: the request was dropped.
    virtual void RecordingFailed() {}
};
