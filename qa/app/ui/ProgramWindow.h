#pragma once

#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <memory>

// The program's main window over a second application object, beside the test program's own,
// which stays the running one.
struct ProgramWindow
{
    ProgramWindow() : running(wxApp::GetInstance())
    {
        app = std::make_unique<CMorvenaApp>();
        wxApp::SetInstance(running);
        frame = new CMainFrame(*app);
        created = frame->Create();
        frame->Show();
        app->SetTopWindow(frame);
    }
    ~ProgramWindow()
    {
        app->Experiment().Document().SetModifiedFlag(false);
        app->Experiment().Close(true);
        testlib::DestroyNow(frame);
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
        app.reset();
        wxApp::SetInstance(running);
    }
    wxAppConsole* running;
    std::unique_ptr<CMorvenaApp> app;
    CMainFrame* frame = nullptr;
    bool created = false;
};

// The program's window with a recorder for its questions and an experiment file to open.
struct ProgramFixture : ::testing::Test
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"rats.mvdb"};
    ProgramWindow window;
    std::unique_ptr<CMorvenaApp>& app = window.app;
    CMainFrame*& frame = window.frame;
    const bool created = window.created;
};
