#include "app/ui/AppPictHost.h"

#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "video/ui/PictHost.h"

#include <memory>

namespace
{

class CAppPictHost : public IPictHost
{
public:
    explicit CAppPictHost(CMorvenaApp& app) : m_App(app) {}

    CExperiment* GetExperiment() override { return m_App.IsExperimentOpen() ? &m_App.m_Experiment : nullptr; }
    bool IsAnalysing() const override { return m_App.m_nAnalysisState != 0; }
    bool IsRecording() const override { return m_App.m_nRecordingState != 0; }
    bool IsPaneTask() const override { return m_App.m_nEditState != 0; }
    wxWindow* GetMainWindow() const override { return m_App.GetMainFrame(); }
    bool IsDebugPictMenu() const override { return m_App.m_bDebugPictMenu; }
    CVideoEngine* GetEngine() override
    {
        const CMainFrame* frame = m_App.GetMainFrame();
        const CChildView* view = frame ? frame->GetChildView() : nullptr;
        return view ? view->GetEngine() : nullptr;
    }

private:
    CMorvenaApp& m_App;
};

std::unique_ptr<CAppPictHost> g_pHost;

} // namespace

void InstallAppPictHost(CMorvenaApp& app)
{
    g_pHost = std::make_unique<CAppPictHost>(app);
    SetPictHost(g_pHost.get());
}

void RemoveAppPictHost()
{
    SetPictHost(nullptr);
    g_pHost.reset();
}
