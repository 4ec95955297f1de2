/*
 * Connects the video pictures and their command bars to the application through two adapters, so
 * that they ask an interface and not the application object. The adapters keep no state of their
 * own: each answer is read from the application at the time of the call. Two globals own them, and
 * the picture and command bar code is given bare pointers, so installing and removing must go
 * through the functions at the end.
 */
#include "app/ui/AppPictHost.h"

#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "experiment/Experiment.h"
#include "video/ui/PictHost.h"
#include "video/ui/ViewCmdBar.h"
#include "video/ui/ViewVideo.h"

#include <memory>

namespace
{

// Answers the pictures' questions. It holds the application by reference, so it has to be removed
// before the application object goes.
class CAppPictHost : public IPictHost
{
public:
    explicit CAppPictHost(CMorvenaApp& app) : m_App(app) {}

    const CMorvenaApp& App() const { return m_App; }
    // The application's experiment object can exist with nothing open in it; callers get null in
    // that case, and GetTestView follows the same rule.
    CExperiment* GetExperiment() override { return m_App.IsExperimentOpen() ? &m_App.Experiment() : nullptr; }
    CTestViewContext* GetTestView() override { return GetExperiment(); }
    bool IsAnalysing() const override { return m_App.m_nAnalysisState != 0; }
    bool IsRecording() const override { return m_App.m_nRecordingState != 0; }
    bool IsPaneTask() const override { return m_App.m_nEditState != 0; }
    wxWindow* GetMainWindow() const override { return m_App.GetMainFrame(); }
    bool IsDebugPictMenu() const override { return m_App.IsDebugPictMenu(); }
    CVideoEngine* GetEngine() override
    {
        // The engine is reached through the frame and its view at each call, because either may be
        // absent; null then.
        const CMainFrame* frame = m_App.GetMainFrame();
        const CChildView* view = frame ? frame->GetChildView() : nullptr;
        return view ? view->GetEngine() : nullptr;
    }

private:
    CMorvenaApp& m_App;
};

// What the command bars ask of the application: the engines of the two video pages, the current
// test and video, the run states, the recording commands.
class CAppCmdBarHost : public ICmdBarHost
{
public:
    explicit CAppCmdBarHost(CMorvenaApp& app) : m_App(app) {}

    bool IsAppEngine(const CVideoEngine* engine) const override
    {
        const CChildView* view = View();
        // A null engine is refused first, or it would match a view that has no engine.
        return engine && view && view->GetEngine() == engine;
    }
    bool IsVideoPageEngine(const CVideoEngine* engine) const override
    {
        const CChildView* view = View();
        CViewVideo* page = view ? view->GetVideoPage() : nullptr;
        return engine && page && &page->GetEngine() == engine;
    }
    bool IsCurrentTestUsable() const override
    {
        // Usable means an open experiment, an id of 0 or more, and a test that is not excluded.
        const CTestRecord& test = m_App.Experiment().m_CurrentTest;
        return m_App.IsExperimentOpen() && test.m_Id >= 0 && !test.IsExcluded();
    }
    bool IsCurrentTestAnalysed() const override { return m_App.Experiment().m_CurrentTest.IsAnalysed(); }
    bool IsAnalysing() const override { return m_App.m_nAnalysisState != 0; }
    bool IsRecording() const override { return m_App.m_nRecordingState != 0; }
    int GetCurrentVideoStatus() const override { return m_App.Experiment().m_CurrentVideo.m_Status; }
    bool CurrentVideoHasDate() const override { return m_App.Experiment().m_CurrentVideo.m_DateAcq != 0; }
    void StartRecording(bool byProtocol) override { m_App.RecordingCommands().Start(byProtocol); }
    void StopRecordVideo() override { m_App.RecordingCommands().Stop(); }

private:
    // Null while there is no main frame; the callers test it before use.
    const CChildView* View() const
    {
        const CMainFrame* frame = m_App.GetMainFrame();
        return frame ? frame->GetChildView() : nullptr;
    }

    CMorvenaApp& m_App;
};

// Owners of the two adapters. The pointers handed out below are valid only as long as these hold
// them.
std::unique_ptr<CAppPictHost> g_pHost;
std::unique_ptr<CAppCmdBarHost> g_pCmdBarHost;

} // namespace

void InstallAppPictHost(CMorvenaApp& app)
{
    g_pHost = std::make_unique<CAppPictHost>(app);
    SetPictHost(g_pHost.get());
    g_pCmdBarHost = std::make_unique<CAppCmdBarHost>(app);
    CViewCmdBar::SetHost(g_pCmdBarHost.get());
}

void RemoveAppPictHost(const CMorvenaApp& app)
{
    // Both adapters are installed together for one application, so comparing the first is enough.
    // Another application's adapters are left in place.
    if (g_pHost && &g_pHost->App() == &app)
        RemoveAppPictHost();
}

void RemoveAppPictHost()
{
    // Each registered pointer is cleared before its adapter is destroyed, so no lookup can return
    // a deleted one. A second call finds both empty and changes nothing.
    SetPictHost(nullptr);
    g_pHost.reset();
    CViewCmdBar::SetHost(nullptr);
    g_pCmdBarHost.reset();
}
