/*
 * Holds the one host pointer through which the picture code reaches the application, with CNoHost
 * standing in so that callers need no null check.
 */
#include "video/ui/PictHost.h"

#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"

namespace
{

class CNoHost : public IPictHost
{
public:
    CExperiment* GetExperiment() override { return nullptr; }
    CTestViewContext* GetTestView() override { return nullptr; }
    bool IsAnalysing() const override { return false; }
    bool IsRecording() const override { return false; }
    bool IsPaneTask() const override { return false; }
    wxWindow* GetMainWindow() const override { return nullptr; }
    CVideoEngine* GetEngine() override { return nullptr; }
};

CNoHost g_noHost;
IPictHost* g_pHost = &g_noHost;

} // namespace

IPictHost& PictHost()
{
    return *g_pHost;
}

void SetPictHost(IPictHost* host)
{
    g_pHost = host ? host : &g_noHost;
}

CTestRecord* PictCurrentTest()
{
    // The view is asked anew at each call, so the result follows the current test and should not
    // be kept.
    CTestViewContext* view = PictHost().GetTestView();
    if (view == nullptr || view->CurrentTestRecord().m_Id < 0)
        return nullptr;
    return &view->CurrentTestRecord();
}
