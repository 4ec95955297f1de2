#pragma once

// What the detection settings reach above them: the experiment, the engine and picture of the
// current-test page, and the main window's services. Unset hooks do nothing.

#include <functional>

class CAnimal;
class CMyPict;
class CTestViewContext;
class CVideoEngine;
class wxWindow;

struct tDetectionHost
{
    CTestViewContext* m_pExperiment = nullptr;
    std::function<CVideoEngine*()> m_engine;
    // Before a trial analysis on a live camera: the current video and folder of its recording.
    std::function<void(CVideoEngine& engine)> m_prepareCameraRecording;
    std::function<CMyPict*()> m_picture;
    // The pane leaves the detection settings and builds its panels again.
    std::function<void()> m_leave;
    // A trial analysis is about to start (the main window refreshes the current test).
    std::function<void()> m_analysisStarted;
    std::function<void(CAnimal& animal)> m_editAnimal;
    std::function<void(int topic)> m_help;
    // The owner of the message boxes and dialogs.
    std::function<wxWindow*()> m_mainWindow;
};
