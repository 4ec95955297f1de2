#include "video/VideoEngine.h"

#include "core/AppCore.h"
#include "core/LangFormat.h"

#include "LangIds.h"

#include <algorithm>

namespace
{

constexpr int kProgressTextId = IDS_ANALYSING_TEST_PERCENT;

} // namespace

void CVideoEngine::AnalyseVideoSync(const tAnalysisTest& test, IFlowRunner& flow, IAnalysisProgress& context)
{
    if (!m_capFile.isOpened())
        return;
    m_bStopMain = false;
    m_bTracking = false;
    m_bAnalysing = true;

    const wxString format = LangString(kProgressTextId);
    const wxString fallback = BuiltinLangString(kProgressTextId);
    const auto report = [&](int percent)
    {
        if (context.HasWindow() && !context.IsCancelled())
            context.SetText(FormatChecked(format, fallback, test.m_strTitle, percent));
    };
    int lastPercent = 0;
    report(0);

    GotoFrame(-1);
    MakeFrameBuffer();
    tAnalysisRun run;
    run.m_pFlow = &flow;
    run.m_bDetectHead = test.m_bDetectHead;
    BeginAnalysisRun(run);

    CFrameReadAhead reader;
    StartReadAhead(reader);
    const wxString noText;
    try
    {
        while (!m_bStopMain)
        {
            if (context.IsCancelled())
                break;
            int lost = 0;
            const bool have = reader.Next(m_frame, &lost);
            const bool go = NumberAnalysisFrame(run, have, lost);
            const int percent =
                m_nLastFrame > 0
                    ? std::min(100, static_cast<int>(static_cast<double>(m_nFirstFrame + 1 + m_nCurFrame) /
                                                         m_nLastFrame * 100 +
                                                     0.5))
                    : 100;
            if (percent != lastPercent)
            {
                report(percent);
                lastPercent = percent;
            }
            if (!go)
                break;
            if (PrepareSample(run))
                AnalyseFrame(run, noText);
        }
    }
    catch (const cv::Exception& e)
    {
        m_strLastError = wxString::FromUTF8(e.what());
    }
    EndReadAhead(reader, run);
    m_pass.m_bAnalysing = false;
}
