#pragma once

// An engine listener that turns what it hears into the application messages of its window, posted
// (the one synchronous call sent), so that the window's handlers run on its thread in the order
// the engine spoke. Windows that follow an engine derive from it beside their window class.

#include "video/EngineListener.h"

class wxEvtHandler;

class CEngineMessagePoster : public IEngineListener
{
public:
    // target: not null, not owned; outlives the listener's attachment to any engine.
    explicit CEngineMessagePoster(wxEvtHandler* target) : m_target(*target) {}

    void SourceStateChanged(std::int64_t state) override;
    void PositionTextChanged(const wxString* text) override;
    void FrameShown(bool tracking, bool analysis) override;
    void CameraLost() override;
    void AnalysisStarting() override;
    void AnalysisEnded() override;
    void RecordingEnded(bool withFile) override;
    void RecordingFailed() override;

private:
    wxEvtHandler& m_target;
};
