/*
 * Runs a whole analysis of the open video file inside the caller's call, passing progress out and
 * cancellation in through the caller's context. AnalyseSync prepares the source and the run state,
 * then hands AnalyseFile a local hooks object that turns frame positions into percentages.
 */
#include "video/AnalysisRun.h"

#include "core/AppCore.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <algorithm>
#include <functional>

namespace
{

constexpr int kProgressTextId = IDS_ANALYSING_TEST_PERCENT;

} // namespace

void CAnalysisRun::AnalyseSync(const tAnalysisTest& test, IFlowRunner& flow, IAnalysisProgress& context,
                               bool viewed)
{
    // Nothing has been reported or changed at this point, so the caller sees no progress at all
    // for a source that is not open.
    if (!m_source.Capture().isOpened())
        return;
    m_thread.ClearStop();
    m_bTracking = false;
    m_bAnalysing = true;

    const wxString format = LangString(kProgressTextId);
    const wxString fallback = BuiltinLangString(kProgressTextId);
    const auto report = [&](int percent)
    {
        // The percentage goes out even without a window or after a cancel; only the text depends
        // on both.
        context.SetPercent(percent);
        if (context.HasWindow() && !context.IsCancelled())
            context.SetText(FormatChecked(format, fallback, test.m_strTitle, percent));
    };
    report(0);

    m_source.Seek(-1);
    m_source.MakeFrameBuffer();
    tFrameState state;
    state.m_pFlow = &flow;
    state.m_bDetectHead = test.m_bDetectHead;
    BeginRun(state);

    class CSyncHooks : public IRunHooks
    {
    public:
        CSyncHooks(const CVideoSource& source, IAnalysisProgress& context,
                   const std::function<void(int)>& report)
            : m_source(source), m_context(context), m_report(report)
        {
        }
        bool Cancelled() override { return m_context.IsCancelled(); }
        void Numbered(bool, wxString&) override
        {
            const int last = m_source.GetLastFrame();
            // With first frame 0, current 149 and last 299, 150 / 299 * 100 + 0.5 is cut to 50. At
            // frame 299 the sum passes 100, hence the cap; a last frame of 0 or less counts as
            // finished.
            const int percent =
                last > 0 ? std::min(100, static_cast<int>(static_cast<double>(m_source.GetFirstFrame() + 1 +
                                                                              m_source.GetCurrentFrame()) /
                                                              last * 100 +
                                                          0.5))
                         : 100;
            // Many frames share a percentage, so only a change is reported. The starting 0 matches
            // the report(0) made before the run.
            if (percent != m_nLastPercent)
            {
                m_report(percent);
                m_nLastPercent = percent;
            }
        }
        void Stored(const tMyPoint&) override {}

    private:
        const CVideoSource& m_source;
        IAnalysisProgress& m_context;
        const std::function<void(int)>& m_report;
        int m_nLastPercent = 0;
    };
    // A named object, since the hooks keep only a reference: passing the lambda itself would bind
    // them to a temporary gone before AnalyseFile runs.
    const std::function<void(int)> progress = report;
    CSyncHooks hooks(m_source, context, progress);
    AnalyseFile(state, hooks, viewed);
    m_pass.m_bAnalysing = false;
}
