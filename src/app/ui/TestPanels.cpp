/*
 * Builds the HTML shown for the experiment's current test. One builder writes the test's
 * description as tables and short sections; the other writes what can be done next in the test's
 * present state and picks the ribbon buttons to go with it. Both read the test through the view
 * context in the struct they are given, and return an empty result when there is no context or the
 * test's id is negative. An action is a link that carries a kTestLink code, so the conditions
 * around a link are the rules for offering that action. The builders carry out no action and keep
 * nothing between calls, so the HTML has to be built again once the test changes.
 */
#include "app/ui/TestPanels.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "experiment/VideoFile.h"
#include "protocol/Protocol.h"
#include "video/VideoEngine.h"

namespace
{

constexpr const char* B = "<br>";

// Bitmaps of the links.
constexpr int kBmpEdit = 327;
// Shared by the links that reset the arena, undo zone moves, take the video off and clear
// behaviours; another bitmap here changes all of them.
constexpr int kBmpDelete = 329;
constexpr int kBmpWarning = 357;
constexpr int kBmpTracking = 312;
constexpr int kBmpStartAnalysis = 361;
constexpr int kBmpStopAnalysis = 362;
constexpr int kBmpSelectVideo = 544;
constexpr int kBmpAddVideo = 545;
constexpr int kBmpBehaviours = 629;
constexpr int kBmpPoints = 348;
constexpr int kBmpHeatmap = 634;
constexpr int kBmpRecordNow = 644;
constexpr int kBmpRecordProtocol = 645;
constexpr int kBmpStopRecording = 646;
constexpr int kBmpAdjust = 444;
// Used with an index, unlike the bitmaps above: GetStatusIcon picks the picture for the test's
// status.
constexpr int kIconStatus = 175;

// The title and description stand between double quotes in the tag, so they go through the
// attribute escape; a quote in a translated text would otherwise end the attribute early.
wxString Link(int code, const wxString& title, const wxString& description, int bitmap)
{
    return wxString::Format("<a msg=\"%d\" tticon=1 tttitle=\"%s\" ttdescr=\"%s\"><bmp idres=%d></a>", code,
                            EscapeHtmlAttribute(title), EscapeHtmlAttribute(description), bitmap);
}

// With a blank on each side.
wxString Link2(int code, const wxString& title, const wxString& description, int bitmap)
{
    // The outer blanks keep links apart when several are appended in a row, as the points and
    // heatmap links are.
    return wxString::Format(" <a msg=%d tticon=1 tttitle=\"%s\" ttdescr=\"%s\"><bmp idres=%d></a> ", code,
                            EscapeHtmlAttribute(title), EscapeHtmlAttribute(description), bitmap);
}

// Takes the form of a link so that the icon gets a tooltip, but its code is -1 where the action
// links pass a kTestLink code.
wxString Warning(const wxString& title, const wxString& description)
{
    return wxString::Format(" <a msg=%d tticon=2 tttitle=\"%s\" ttdescr=\"%s\"><bmp idres=%d></a> ", -1,
                            EscapeHtmlAttribute(title), EscapeHtmlAttribute(description), kBmpWarning);
}

// The switch has no default label, which lets a compiler warn when a status is added without a
// name. A value outside the four cases falls through to the last return and reads as excluded.
wxString StatusName(TestStatus status)
{
    switch (status)
    {
    case TestStatus::Pending:
        return LangString(IDS_STATUS_PENDING);
    case TestStatus::Acquired:
        return LangString(IDS_STATUS_ACQUIRED);
    case TestStatus::Analysed:
        return LangString(IDS_STATUS_COMPLETED);
    case TestStatus::Excluded:
        return LangString(IDS_STATUS_EXCLUDED);
    }
    return LangString(IDS_STATUS_EXCLUDED);
}

// Counts the behaviours the protocol defines, whether or not any were recorded in the test. It
// gives 0 when the protocol is not found, and the panel then leaves out its behaviour text
// together with the scoring and clearing links.
int BehaviourCount(const CTestViewContext& experiment, const CTestRecord& test)
{
    const CProtocol* protocol = experiment.FindProtocol(test.m_IdProtocol);
    return protocol ? static_cast<int>(protocol->m_Behaviors.m_Items.size()) : 0;
}

} // namespace

// Appends to one string in display order. While m_bBusy is set no action link is written, though
// the texts and the warning icons stay. Most links also need their own flag in m_links, so the
// caller can withhold them one by one.
wxString BuildTestInfosHtml(const tTestInfosContext& c)
{
    const CTestViewContext* e = c.m_pExperiment;
    if (!e || e->CurrentTestRecord().m_Id < 0)
        return wxString();
    const CTestRecord& test = e->CurrentTestRecord();
    const bool busy = c.m_bBusy;
    // Decides which sections and links appear below. The name in the status row comes from a
    // second call with true, so the two results must not be swapped.
    const TestStatus status = test.GetStatus(*e, false);
    const bool analysed = status == TestStatus::Analysed;
    const bool excluded = test.IsExcluded();
    // Stays null when the test has no source or the lookup finds nothing; the code below checks it
    // before each use.
    const CVideoFile* video = test.m_Source >= 0 ? e->FindVideo(test.m_Source) : nullptr;
    // Looked up by id and may be null. The arena row and the movable zones depend on it, while the
    // protocol's name and the frame size come from the test's own m_Protocol and are shown without
    // it.
    const CProtocol* protocol = e->FindProtocol(test.m_IdProtocol);
    const wxString name = "Morvena";

    wxString t =
        wxString::Format("<b><font size=14pt>%s</font></b>", EscapeHtmlText(test.GetTitle(*e, true)));
    if (!busy && c.m_links.m_bEditTest)
        t += "   " + Link(kTestLinkEditTest, LangString(IDS_TEST), LangString(IDS_TIP_EDIT_TEST), kBmpEdit);
    t << B << B << "<table>";

    // A run that did not go its course is still the test's analysis; the row says how it ended.
    const TestStatus shownStatus = test.GetStatus(*e, true);
    // Trimmed on both sides so that a reason made of blanks alone counts as empty and adds nothing
    // after the status name.
    wxString ended = shownStatus == TestStatus::Analysed ? test.GetEndReasonText() : wxString();
    ended.Trim(false).Trim();
    t << wxString::Format("<tr  valign=\"middle\"><td>%s</td><td>: %s%s", LangString(IDS_STATUS),
                          StatusName(shownStatus), ended.empty() ? wxString() : " " + EscapeHtmlText(ended))
      << wxString::Format("  <ilst idres=%d cx=16 cy=15 index=%d>  ", kIconStatus,
                          test.GetStatusIcon(*e, false))
      << "</td></tr>";
    t << wxString::Format("<tr valign=\"middle\"><td>%s</td><td>: %s</td></tr>",
                          LangString(IDS_PROTOCOL_PANEL), EscapeHtmlText(test.m_Protocol.m_Name));

    const wxString arenaLabel = LangString(IDS_ARENA_COLUMN);
    // Without a protocol, or without an arena object among its zones, there is nothing to adjust:
    // the row shows the arena's name with a red note and offers neither the reset nor the adjust
    // link.
    if (!protocol || !protocol->m_Zones.FindArenaObject())
        t << wxString::Format("<tr valign=\"middle\"><td>%s</td><td>: %s <font color=\"red\">( %s )   "
                              "</font><bmp idres=%d></td></tr>",
                              arenaLabel, EscapeHtmlText(test.GetArenaName(*e)), LangString(IDS_UNDEFINED),
                              kBmpWarning);
    else
    {
        // The cell is left open here and closed at the end of this branch, so the warning, the
        // note on changes and the links all land in the same row.
        t << wxString::Format("<tr valign=\"middle\"><td>%s</td><td>: %s ", arenaLabel,
                              EscapeHtmlText(test.GetArenaName(*e)));
        wxString warning;
        if (!test.CheckArenaAssignment(*e, warning))
            t << Warning(name, warning);
        const CAdjustArena& adjust = test.m_StoredAdjust;
        const CRect& from = adjust.GetReferenceRect();
        const CRect& to = adjust.GetCurrentRect();
        // An empty current rectangle stands for no change of place or size, so its edges are not
        // compared. A nonzero angle counts as a change by itself.
        const bool changed = (!to.IsRectEmpty() && (to.left != from.left || to.top != from.top ||
                                                    to.right != from.right || to.bottom != from.bottom)) ||
                             adjust.GetAngle() != 0;
        // Adjusting needs a video and the caller's flag. The reset link further down needs
        // neither, so a changed arena can still be reset without a video.
        const bool canAdjust = video && !busy && !analysed && !excluded && c.m_links.m_bAdjustArena;
        if (changed)
        {
            // With a reference of left 10, top 10, right 110, bottom 110, a current right of 150
            // keeps the corner and reads as resized. Left 30 and right 130 keep the width of 100
            // and read as moved. Left 30 and right 150 match neither test and keep this first
            // text. An arena that is only rotated fails the first test because of its angle, has
            // equal sizes, and so reads as moved.
            int text = IDS_ARENA_MOVED_AND_RESIZED;
            if (to.left == from.left && to.top == from.top && adjust.GetAngle() == 0)
                text = IDS_ARENA_RESIZED;
            else if (to.Width() == from.Width() && to.Height() == from.Height())
                text = IDS_ARENA_MOVED;
            t << "( " << LangString(text);
            if (!busy && !analysed && !excluded)
                t << "  "
                  << Link(kTestLinkResetArena, LangString(IDS_TIP_ARENA), LangString(IDS_TIP_RESET_ARENA),
                          kBmpDelete);
            t << " )";
        }
        if (canAdjust)
            t << "  "
              << Link(kTestLinkAdjustArena, LangString(IDS_TIP_ARENA), LangString(IDS_TIP_ADJUST_ARENA),
                      kBmpAdjust);
        t << "</td></tr>";
    }
    t << "</table>";

    if (protocol)
    {
        // Counts what the protocol allows to move; with none, the whole table is left out.
        int movable = 0;
        for (const auto& zone : protocol->m_Zones.GetZones())
            movable += zone->m_bMovable ? 1 : 0;
        if (movable > 0)
        {
            t << "<table><tr valign=\"middle\"><td>"
              << (movable == 1 ? LangString(IDS_ONE_MOVABLE_ZONE) : FormatLang(IDS_N_MOVABLE_ZONES, movable));
            // This count comes from the test's stored adjustments, not from the protocol. A
            // protocol with three movable zones and a test that adjusted one gives the text for
            // three, followed by the text for one moved zone.
            const int adjusted = test.m_StoredAdjust.CountMovableZones();
            if (adjusted >= 1 && video)
            {
                // The link is an argument placed inside the translated sentence, so the busy state
                // needs separate strings that have no slot for it.
                if (!busy)
                {
                    const wxString l = Link(kTestLinkPurgeZones, LangString(IDS_MOVABLE_ZONES),
                                            LangString(IDS_TIP_PURGE_ZONES), kBmpDelete);
                    t << (adjusted == 1 ? FormatLang(IDS_ONE_ZONE_MOVED_LINK, l)
                                        : FormatLang(IDS_N_ZONES_MOVED_LINK, adjusted, l));
                }
                else
                    t << (adjusted == 1 ? LangString(IDS_ONE_ZONE_MOVED)
                                        : FormatLang(IDS_N_ZONES_MOVED, adjusted));
            }
            if (video && !busy && c.m_links.m_bAdjustZones)
                t << "  "
                  << Link(kTestLinkAdjustZones, LangString(IDS_MOVABLE_ZONES),
                          LangString(IDS_TIP_ADJUST_ZONES), kBmpAdjust);
            t << "</td></tr></table>";
        }
    }

    t << B << wxString::Format("<b>%s</b>", LangString(IDS_VIDEO_SOURCE));
    if (!busy && !excluded && video)
    {
        if (c.m_links.m_bEditVideo)
            t << "  "
              << Link(kTestLinkEditVideo, LangString(IDS_VIDEO_SRC), LangString(IDS_TIP_EDIT_VIDEO),
                      kBmpEdit);
        // The video can be taken off only while nothing depends on it, neither an analysis nor
        // recorded behaviours. The ribbon's ID_BT_RIBB_DEL_SRC also waits for the recorded
        // behaviours to be gone.
        if (!analysed && !test.HasRecordedBehaviors())
            t << "  "
              << Link(kTestLinkRemoveSource, LangString(IDS_VIDEO_SRC), LangString(IDS_TIP_REMOVE_TEST_VIDEO),
                      kBmpDelete);
    }
    // A width or height of 0 means there is no size to compare, so no warning is given. A video of
    // 640 by 480 on zones set up for 720 by 576 gets one, with all four numbers in its tooltip.
    if (video && video->m_Width > 0 && video->m_Height > 0 &&
        (video->m_Width != test.m_Protocol.m_Zones.GetWidth() ||
         video->m_Height != test.m_Protocol.m_Zones.GetHeight()))
        t << wxString::Format("  <a msg=%d tticon=2 tttitle=\"%s\" ttdescr=\"%s\"><bmp idres=%d></a> ", -1,
                              EscapeHtmlAttribute(LangString(IDS_FRAME_SIZE_WARNING)),
                              EscapeHtmlAttribute(FormatLang(
                                  IDS_VIDEO_CHECK_FRAME_SIZE, video->m_Width, video->m_Height,
                                  test.m_Protocol.m_Zones.GetWidth(), test.m_Protocol.m_Zones.GetHeight())),
                              kBmpWarning);

    t << B;
    // Becomes true in two cases: a pending test whose webcam is not connected, and a test past
    // pending whose video file exists. A pending test with a video or a connected camera leaves it
    // false and gets the mode's name without a link.
    bool detectionLink = false;
    if (status == TestStatus::Pending)
    {
        if (video)
            t << B << LangString(IDS_TEST_VIDEO_NOT_ACQUIRED)
              << wxString::Format(" <bmp idres=%d>     ", kBmpWarning);
        else if (test.m_Protocol.m_Zones.m_bWebcam)
        {
            t << B << FormatLang(IDS_WEBCAM_NAME_FMT, EscapeHtmlText(test.m_Protocol.m_Zones.m_Source));
            if (!e->IsProtocolCameraConnected(test.m_IdProtocol))
            {
                t << FormatLang(IDS_HTML_NOT_FOUND, kBmpWarning);
                if (!busy && !excluded)
                    t << "    "
                      << Link(kTestLinkRetryCamera, LangString(IDS_CAMERA),
                              LangString(IDS_TIP_CAMERA_NOT_OPENED), 314);
                // Settings made while the camera is away are those the recording will use.
                detectionLink = true;
            }
        }
    }
    else
    {
        t << B;
        if (video)
        {
            // A bit test, so other flags in m_Status do not matter. It comes first, so a recorded
            // video is described by its recording date even if it also has a stored copy.
            if (video->m_Status & CVideoFile::kRecorded)
                t << FormatLang(IDS_RECORDED_VIDEO_ON, EscapeHtmlText(video->GetDisplayName()),
                                FormatDateTime(video->m_DateAcq, true));
            else if (video->HasStoredCopy())
                t << FormatLang(IDS_IMPORTED_FROM_FILE,
                                EscapeHtmlText(test.GetVideoFilePath(*e, false, false)));
            else
                t << wxString::Format("%s ( %s )", EscapeHtmlText(video->GetDisplayName()),
                                      EscapeHtmlText(video->GetFilePath()));
        }
        // Asked of the test and outside the check on video, so the mark for a missing file can
        // appear even when no video was described above.
        if (!test.VideoFileExists(*e))
            t << "  " << FormatLang(IDS_HTML_NOT_FOUND, kBmpWarning);
        else
            detectionLink = true;
        // Adding 500 before dividing by 1000 rounds to the nearest whole: 12499 gives 12 and 12500
        // gives 13. The sum is made in 64 bits so that a very long duration cannot overflow it. A
        // video without a frame count gets no such line.
        if (video && video->m_NbFrames > 0)
            t << B << B
              << FormatLang(IDS_VIDEO_DURATION_FMT,
                            AppCore().m_Settings.FormatDuration(
                                static_cast<int>((std::int64_t(video->m_Duration) + 500) / 1000), true),
                            wxString(), video->m_NbFrames);
    }

    t << "<br><br>" << wxString::Format("<b>%s</b><br><br>", LangString(IDS_DETECTION_SETTINGS_HEADING));
    // The mode's name is shown in both branches below; the conditions decide only whether the edit
    // link follows it.
    const wxString mode = GetDetectionModeName(test.m_ParamsDetection.m_nMode);
    if (!busy && !excluded && detectionLink && c.m_links.m_bDetection)
        t << wxString::Format("%s   ", mode)
          << Link(kTestLinkDetection, LangString(IDS_DETECTION_SETTINGS_HEADING),
                  LangString(IDS_TIP_DETECTION), kBmpEdit);
    else
        t << mode;
    t << "<br><br>";
    return t;
}

// Goes over the test's state twice, first for the text and m_case, then for the ribbon's buttons.
// A new state therefore has to be added to both chains.
tTestPanelHtml BuildTestPanelHtml(const tTestPanelContext& c)
{
    tTestPanelHtml out;
    CTestViewContext* e = c.m_pExperiment;
    if (!e || e->CurrentTestRecord().m_Id < 0)
        return out;
    CTestRecord& test = e->CurrentTestRecord();
    const TestStatus status = test.GetStatus(*e, false);
    // m_bRecording stays set after the capture has ended, until the result is dealt with. A
    // nonzero acquisition date on the current video tells the finished recording from the running
    // one.
    const bool recordingFinished = c.m_bRecording && e->GetCurrentVideo().m_DateAcq != 0;
    const int behaviours = BehaviourCount(*e, test);
    const bool occurrences = test.HasRecordedBehaviors();
    // Set wherever the text offers scoring and read at the very end, so that the ribbon's
    // behaviour button follows the text.
    bool scoringOffered = false;
    wxString& t = out.m_html;

    if (status != TestStatus::Analysed)
    {
        // The first match wins. Exclusion comes before a running analysis or recording and sets
        // only m_case, leaving the text empty.
        if (test.IsExcluded())
            out.m_case = eTestPanelCase::Excluded;
        else if (c.m_bAnalysing)
        {
            out.m_case = eTestPanelCase::Analysing;
            t << LangString(IDS_ANALYSIS_IN_PROGRESS_HTML);
            // The analysis can be running while tracking still waits for its start, and the text
            // then says so.
            if (!c.m_bTrackingStarted)
                t << B << B << LangString(IDS_HTML_WAITING_FOR_START) << B;
            t << B << FormatLang(IDS_HTML_CLICK_STOP_ANALYSIS, kTestLinkStopAnalysis, kBmpStopAnalysis) << B;
        }
        else if (c.m_bRecording && !recordingFinished)
        {
            out.m_case = eTestPanelCase::Recording;
            t << LangString(IDS_HTML_RECORDING_IN_PROGRESS) << B << B;
            if (!c.m_strRecordNote.empty())
                t << EscapeHtmlText(c.m_strRecordNote) << B << B;
            t << FormatLang(IDS_HTML_CLICK_STOP_RECORDING, kTestLinkStopRecording, kBmpStopRecording) << B;
        }
        else if (c.m_bRecording)
        {
            out.m_case = eTestPanelCase::RecordingFinished;
            const CVideoFile& video = e->GetCurrentVideo();
            t << wxString::Format("<b>%s   </b>", EscapeHtmlText(video.GetDisplayName()));
            if (c.m_links.m_bEditVideo)
                t << Link(kTestLinkEditVideo, LangString(IDS_VIDEO_SRC), LangString(IDS_TIP_EDIT_VIDEO),
                          kBmpEdit);
            t << B << B << video.BuildInfosHtml(0, test.m_IdProtocol, test.m_IdArena, {}) << B;
            // Set in this state alone, the one for which the ribbon gets its save and cancel
            // buttons.
            out.m_bRecordingButtons = true;
        }
        else if (status == TestStatus::Acquired)
        {
            out.m_case = eTestPanelCase::Acquired;
            t << LangString(IDS_HTML_NOT_YET_ANALYSED) << B << B;
            // Needs both the test's source and an opened video file; with only one of them the
            // start link is left out.
            if (test.IsSourceAvailable(*e) && c.m_bVideoFileOpen)
                t << FormatLang(IDS_HTML_CLICK_START_ANALYSIS, kTestLinkStartAnalysis, kBmpStartAnalysis);
            if (behaviours > 0)
            {
                t << B << B
                  << (behaviours == 1 ? LangString(IDS_HTML_ONE_BEHAVIOUR)
                                      : FormatLang(IDS_HTML_N_BEHAVIOURS, behaviours));
                if (c.m_links.m_bScoreBehaviours)
                {
                    scoringOffered = true;
                    t << B << B
                      << FormatLang(behaviours == 1 ? IDS_HTML_SCORE_ONE_BEHAVIOUR
                                                    : IDS_HTML_SCORE_BEHAVIOURS,
                                    kTestLinkScoreBehaviours, kBmpBehaviours);
                }
                // Depends on recorded behaviours and not on m_bScoreBehaviours, so clearing can be
                // offered where scoring is not.
                if (occurrences)
                    t << B << B
                      << FormatLang(behaviours == 1 ? IDS_HTML_CLEAR_ONE_BEHAVIOUR
                                                    : IDS_HTML_CLEAR_BEHAVIOURS,
                                    kTestLinkClearBehaviours, kBmpDelete);
            }
        }
        else
        {
            out.m_case = eTestPanelCase::Pending;
            // An open camera adds the links for live analysis and, if the caller allows recording,
            // the two for recording. Choosing or adding a video does not depend on it.
            const bool camera = c.m_bCameraOpen;
            if (camera)
                t << B << B
                  << FormatLang(IDS_HTML_CLICK_ANALYSE_LIVE, kTestLinkStartAnalysis, kBmpStartAnalysis);
            t << B << B
              << (camera ? LangString(IDS_MSG_CLICK_ONE_FOLLOWING_BUTTONS)
                         : LangString(IDS_HTML_NO_VIDEO_YET));
            if (camera && c.m_links.m_bRecording)
                t << B << B
                  << FormatLang(IDS_HTML_CLICK_RECORD_PROTOCOL, kTestLinkRecordProtocol, kBmpRecordProtocol)
                  << B << B;
            if (c.m_links.m_bSelectVideo)
                t << B << B << FormatLang(IDS_HTML_CHOOSE_VIDEO, kTestLinkSelectVideo, kBmpSelectVideo);
            if (c.m_links.m_bAddVideoFile)
                t << B << B << FormatLang(IDS_HTML_ADD_VIDEO_FILE, kTestLinkAddVideoFile, kBmpAddVideo);
            // Same condition as for the recording by protocol above, tested again because this
            // link belongs below the two video choices.
            if (camera && c.m_links.m_bRecording)
                t << B << B << B << B
                  << FormatLang(IDS_HTML_CLICK_RECORD_NOW, kTestLinkRecordNow, kBmpRecordNow);
        }
    }
    else
    {
        out.m_case = eTestPanelCase::Analysed;
        if (c.m_bDebugVideoInfos)
            t << EscapeHtmlText(DescribeInfosAnalyse(test.m_InfosAnalyse)) << B << B;
        // Differing stamps mean the detection settings are no longer those of the analysis. The
        // results are still shown, below this warning.
        if (test.m_InfosAnalyse.m_nStamp != test.m_ParamsDetection.m_nStamp)
            t << FormatLang(IDS_HTML_DETECTION_CHANGED, kBmpWarning) << B << B;
        // An analysis without a single counted frame has no distance or speed to show, so
        // m_bLowerPart stays false and only the link to delete the analysis is offered, unless the
        // test is excluded.
        if (test.CountAnalysedFrames(false) < 1)
        {
            t << LangString(IDS_HTML_ANIMAL_NOT_DETECTED);
            if (!test.IsExcluded())
                t << "  "
                  << Link(kTestLinkDeleteAnalysis, LangString(IDS_TRACKING_TOOLTIP),
                          LangString(IDS_DELETE_ANALYSIS_TIP), kBmpTracking);
        }
        else
        {
            out.m_bLowerPart = true;
            const CAppSettings& settings = AppCore().m_Settings;
            t << test.BuildAnalysisHtml(*e, false, false, true, 2) << B << B;
            t << FormatLang(IDS_HTML_TOTAL_DISTANCE,
                            settings.FormatDistance(test.m_Track.GetTotalDistance(), true, false, true))
              << B << B;
            double average = 0;
            double maximum = 0;
            double raw = 0;
            // Fills all three values; raw is there only because the call needs it and is not
            // shown.
            test.ComputeSpeeds(average, maximum, raw);
            t << FormatLang(IDS_HTML_SPEEDS, settings.FormatSpeed(average, true, false, false),
                            settings.FormatSpeed(maximum, true, false, false));
        }
        // Stands outside the frame count check, so behaviours can be scored even when the animal
        // was not detected.
        if (behaviours > 0)
        {
            t << B << B
              << (behaviours == 1 ? LangString(IDS_HTML_ONE_BEHAVIOUR)
                                  : FormatLang(IDS_HTML_N_BEHAVIOURS, behaviours));
            if (c.m_links.m_bScoreBehaviours)
            {
                scoringOffered = true;
                t << "  "
                  << Link(kTestLinkScoreBehaviours, LangString(IDS_BEHAVIOURS),
                          LangString(behaviours == 1 ? IDS_TIP_SCORE_ONE_BEHAVIOUR
                                                     : IDS_TIP_SCORE_N_BEHAVIOURS),
                          kBmpBehaviours);
            }
            if (occurrences)
                t << "  "
                  << Link(
                         kTestLinkClearBehaviours, LangString(IDS_BEHAVIOURS),
                         LangString(behaviours == 1 ? IDS_TIP_CLEAR_ONE_BEHAVIOUR : IDS_TIP_CLEAR_BEHAVIOURS),
                         kBmpDelete);
        }
        // One flag governs both links, points and heatmap; they are offered together or not at
        // all.
        if (c.m_links.m_bHeatmap)
            t << B << B
              << Link2(kTestLinkShowPoints, LangString(IDS_TIP_POINTS_TITLE), LangString(IDS_TIP_POINTS),
                       kBmpPoints)
              << Link2(kTestLinkShowHeatmap, LangString(IDS_TIP_HEATMAP_TITLE), LangString(IDS_TIP_HEATMAP),
                       kBmpHeatmap);
    }

    // The ribbon's first panel offers what the text offers.
    std::vector<int>& b = out.m_stateButtons;
    // Exclusion is tested before the status here, the other way round from the text. An excluded
    // test whose status is Analysed keeps its full text but gets no button from this chain, which
    // is why the branch is empty.
    if (test.IsExcluded())
        ;
    else if (status == TestStatus::Analysed)
        b = {ID_BT_RIBB_DEL_ANALYSE};
    else if (c.m_bAnalysing)
        b = {ID_BT_RIBB_STOP_ANALYSE};
    else if (c.m_bRecording && !recordingFinished)
        b = {ID_BT_RIBB_STOP_REC};
    else if (c.m_bRecording)
        b = {ID_BT_RIBB_SAVE_REC, ID_BT_RIBB_CANCEL_REC};
    else if (status == TestStatus::Acquired)
    {
        if (!occurrences)
            b.push_back(ID_BT_RIBB_DEL_SRC);
        b.push_back(ID_BT_RIBB_ANALYSE);
    }
    else
    {
        // Two buttons without a camera, five with an open one.
        b = {ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO};
        if (c.m_bCameraOpen)
        {
            b.push_back(ID_BT_RIBB_RECORD_PROT);
            b.push_back(ID_BT_RIBB_RECORD_NOW);
            b.push_back(ID_BT_RIBB_ANALYSE);
        }
    }
    // Has to come after the chain above, whose assignments replace the whole list and would drop a
    // button added earlier.
    if (scoringOffered)
        b.push_back(ID_BT_RIBB_BEHAVIOR);
    return out;
}
