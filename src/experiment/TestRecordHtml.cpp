/*
 * Turns one analysis of a test, current or backup, into an HTML fragment: start frame, duration,
 * tracking share and, where the protocol asks for it, the head share. BuildAnalysisHtml first lets
 * MeasureTracking refresh the track's gap statistics, then formats the figures that come back.
 * Percentages go through TrackingPercent and gap lengths through FormatLongestGap, so the body and
 * head lines follow the same rounding and cut-off rules.
 */
#include "experiment/TestRecord.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/HtmlEscape.h"

#include <algorithm>

namespace
{

// The link that deletes the analysis and its bitmap.
constexpr int kLinkDeleteAnalysis = 5;
constexpr int kBitmapTracking = 312;

} // namespace

// An empty result means there is no gap to report, and callers test for it to choose the text
// without a gap. From one second on, the value is rounded to the nearest second: 1499 ms gives 1
// and 1500 ms gives 2.
wxString FormatLongestGap(int ms)
{
    if (ms <= 0)
        return wxString();
    if (ms < 1000)
        return LangString(IDS_MAX_UNDETECTED_PERIOD_SHORT);
    return FormatLang(IDS_MAX_UNDETECTED_PERIOD_FMT, (ms + 500) / 1000);
}

// fromBackup picks the analysis record and the track together, so the time window and the points
// belong to the same analysis. The window must be in the context before UpdateGapStatistics gets
// it, and the track's figures are read after that call.
tTrackingShare CTestRecord::MeasureTracking(bool fromBackup)
{
    const tInfosAnalyse& infos = fromBackup ? m_AnalysisBackup.m_InfosAnalyse : m_InfosAnalyse;
    CTestTrack& track = fromBackup ? m_AnalysisBackup.m_Track : m_Track;
    tGapContext context = BuildGapContext();
    context.m_nStartMs = TrackMs(infos.m_first[1]);
    context.m_nEndMs = TrackMs(infos.m_last[1]);
    track.UpdateGapStatistics(&context);
    tTrackingShare share;
    share.m_nFrames = CountAnalysedFrames(fromBackup);
    share.m_nTracked = track.m_nGapLostFrames;
    share.m_nLongestGapMs = track.m_nMaxGapMs;
    return share;
}

double tTrackingShare::Percent() const
{
    return TrackingPercent(m_nTracked, m_nFrames);
}

// The result stays within 0 to 100: 150 of 200 gives 75.0, while 210 of 200 would give 105 and is
// cut to 100. A zero or negative count on either side gives 0.0, which also rules out a division
// by zero.
double TrackingPercent(int part, int whole)
{
    return part > 0 && whole > 0 ? std::min(100.0, part * 100.0 / whole) : 0.0;
}

wxString CTestRecord::BuildAnalysisHtml(const CInfosTestContext& experiment, bool fromBackup, bool compact,
                                        bool withLink, int lineBreaks)
{
    const tInfosAnalyse& infos = fromBackup ? m_AnalysisBackup.m_InfosAnalyse : m_InfosAnalyse;
    CTestTrack& track = fromBackup ? m_AnalysisBackup.m_Track : m_Track;
    wxString separator;
    // A lineBreaks of zero or less still gives one break, so the parts never run together.
    for (int i = 0; i < std::max(1, lineBreaks); ++i)
        separator += "<br>";

    const tTrackingShare share = MeasureTracking(fromBackup);
    const int frames = share.m_nFrames;
    const int tracked = share.m_nTracked;
    const int seconds = GetAnalysedSeconds(infos, track);
    if (frames < 1)
        return LangString(IDS_HTML_ANIMAL_NOT_DETECTED);
    const int longestGap = share.m_nLongestGapMs;

    wxString html;
    // Stored frame numbers count from 0 and are shown from 1: index 49 appears as frame 50. An
    // analysis that begins at frame 0 gets no start line.
    if (infos.m_first[2] != 0 && infos.m_first[0] != 0)
        html << FormatLang(IDS_HTML_START_FRAME, FormatMsTime(TrackMs(infos.m_first[1])),
                           infos.m_first[0] + 1)
             << "<br>";

    const wxString reason = EndReasonText(infos);
    html << FormatLang(IDS_ANALYSIS_DURATION_FMT, AppCore().m_Settings.FormatDuration(seconds, true), reason,
                       frames);
    if (withLink && !IsExcluded())
        html << "  "
             << wxString::Format("<a msg=\"%d\" tticon=1 tttitle=\"%s\" ttdescr=\"%s\"><bmp idres=%d></a>",
                                 kLinkDeleteAnalysis, LangString(IDS_TRACKING_TOOLTIP),
                                 LangString(IDS_DELETE_ANALYSIS_TIP), kBitmapTracking);
    html << separator;

    // The short form reads "< 1 sec.": unescaped, it would open a tag and hide the rest.
    const wxString gap = EscapeHtmlText(FormatLongestGap(longestGap));
    const double p = share.Percent();
    const int trackedShown = tracked > 0 ? tracked : 0;
    // At 100 percent the gap is left out even if one was measured, since the capped share already
    // reads as complete.
    if (gap.empty() || p >= 100.0)
        html << (compact ? FormatLang(IDS_HTML_TRACKING_FRAMES, p, trackedShown)
                         : FormatLang(IDS_HTML_TRACKING, p));
    else
        html << (compact ? FormatLang(IDS_HTML_TRACKING_FRAMES_GAP, p, trackedShown, gap)
                         : FormatLang(IDS_HTML_TRACKING_GAP, p, gap));

    const CProtocol* protocol = experiment.FindProtocol(m_IdProtocol);
    if (protocol && protocol->m_HeadDetection)
    {
        html << separator;
        const int heads = track.CountDetectedPoints();
        if (heads < 1)
            html << LangString(IDS_HTML_HEAD_NOT_DETECTED);
        else
        {
            const wxString headGap = EscapeHtmlText(FormatLongestGap(track.GetLongestDetectionGap(&infos)));
            // The head share is taken of all analysed frames, not of the tracked ones, so it can
            // be compared directly with the share above.
            const double q = TrackingPercent(heads, frames);
            if (headGap.empty() || q >= 100.0)
                html << (compact ? FormatLang(IDS_HTML_HEAD_FRAMES, q, heads) : FormatLang(IDS_HTML_HEAD, q));
            else
                html << (compact ? FormatLang(IDS_HTML_HEAD_FRAMES_GAP, q, heads, headGap)
                                 : FormatLang(IDS_HTML_HEAD_GAP, q, headGap));
        }
    }
    return html;
}
