#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <algorithm>
#include <functional>

namespace
{

constexpr int kProgressTextId = IDS_ANALYSING_TEST_PERCENT;

} // namespace

void CVideoEngine::AnalyseVideoSync(const tAnalysisTest& test, IFlowRunner& flow, IAnalysisProgress& context)
{
    if (!m_source.Capture().isOpened())
        return;
    m_bStopMain = false;
    m_bTracking = false;
    m_bAnalysing = true;

    const wxString format = LangString(kProgressTextId);
    const wxString fallback = BuiltinLangString(kProgressTextId);
    const auto report = [&](int percent)
    {
        context.SetPercent(percent);
        if (context.HasWindow() && !context.IsCancelled())
            context.SetText(FormatChecked(format, fallback, test.m_strTitle, percent));
    };
    report(0);

    GotoFrame(-1);
    m_source.MakeFrameBuffer();
    tAnalysisRun run;
    run.m_pFlow = &flow;
    run.m_bDetectHead = test.m_bDetectHead;
    BeginAnalysisRun(run);

    class CSyncHooks : public IRunHooks
    {
    public:
        CSyncHooks(CVideoEngine& engine, IAnalysisProgress& context, const std::function<void(int)>& report)
            : m_engine(engine), m_context(context), m_report(report)
        {
        }
        bool Cancelled() override { return m_context.IsCancelled(); }
        void Numbered(bool, wxString&) override
        {
            const int last = m_engine.Source().GetLastFrame();
            const int percent =
                last > 0
                    ? std::min(100,
                               static_cast<int>(static_cast<double>(m_engine.Source().GetFirstFrame() + 1 +
                                                                    m_engine.Source().GetCurrentFrame()) /
                                                    last * 100 +
                                                0.5))
                    : 100;
            if (percent != m_nLastPercent)
            {
                m_report(percent);
                m_nLastPercent = percent;
            }
        }
        void Stored(const tMyPoint&) override {}

    private:
        CVideoEngine& m_engine;
        IAnalysisProgress& m_context;
        const std::function<void(int)>& m_report;
        int m_nLastPercent = 0;
    };
    const std::function<void(int)> progress = report;
    CSyncHooks hooks(*this, context, progress);
    RunFileAnalysis(run, hooks);
    m_pass.m_bAnalysing = false;
}
