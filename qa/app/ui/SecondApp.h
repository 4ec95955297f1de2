#pragma once

// A second application object beside the test program's own, which stays the running one, with
// its main window made and shown; the experiment is closed unsaved and both go at the end.

#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"

#include <wx/app.h>

#include <memory>

class CSecondApp
{
public:
    CSecondApp() : m_running(wxApp::GetInstance()), m_app(std::make_unique<CMorvenaApp>())
    {
        // A toolkit application object takes the running place when it is made.
        wxApp::SetInstance(m_running);
        m_frame = new CMainFrame(*m_app);
        m_bCreated = m_frame->Create();
        m_frame->Show();
        m_app->SetTopWindow(m_frame);
    }
    ~CSecondApp()
    {
        m_app->Experiment().Document().SetModifiedFlag(false);
        m_app->Experiment().Close(true);
        testlib::DestroyNow(m_frame);
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
        m_app.reset();
        wxApp::SetInstance(m_running);
    }
    CSecondApp(const CSecondApp&) = delete;
    CSecondApp& operator=(const CSecondApp&) = delete;

    CMorvenaApp& App() { return *m_app; }
    CMainFrame& Frame() { return *m_frame; }
    bool IsCreated() const { return m_bCreated; }

private:
    wxAppConsole* m_running;
    std::unique_ptr<CMorvenaApp> m_app;
    CMainFrame* m_frame = nullptr;
    bool m_bCreated = false;
};
