/*
 * Arms and stops recording on the engine of the page shown, then keeps or drops what was recorded.
 * Start sets the timing, an optional protocol flow and the untimed flag, and only then raises the
 * recorder's request; Stop merely withdraws that request. OnRecordingState takes a finished
 * recording over into the experiment, where it stays pending until Keep or Discard settles it.
 * m_nRecordingState ties these steps together: Start sets it to 1, and the ended and failure
 * handlers put it back to 0.
 */
#include "app/ui/RecordCommands.h"

#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/PaneRefresh.h"
#include "app/ui/PaneVideo.h"
#include "app/ui/ViewVideoInfos.h"
#include "app/ui/ViewWorkspace.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/RecordingKeep.h"
#include "experiment/ui/DlgVideo.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "protocol/ProtocolFlowRunner.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <wx/datetime.h>

namespace
{

// One matching action is enough, so a protocol that only stops recordings also gets a flow runner
// in Start.
bool HasRecordingActions(const CProtocol& protocol)
{
    for (const auto& action : protocol.m_Actions)
        if (action->m_Kind == kFlowStartRecording || action->m_Kind == kFlowStopRecording)
            return true;
    return false;
}

} // namespace

CRecordingCommands::CRecordingCommands(CAppState& state, CExperiment& experiment, ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_Host(host)
{
}

CVideoEngine* CRecordingCommands::Engine() const
{
    const CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame)
        return nullptr;
    // A page switch changes the answer, so callers ask again for each command instead of keeping
    // the pointer, and they test it for null.
    const int page = frame->GetPage();
    if (page != CChildView::PAGE_TEST && page != CChildView::PAGE_VIDEO)
        return nullptr;
    return frame->PageEngine(page);
}

void CRecordingCommands::Start(bool byProtocol)
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame || !m_State.IsExperimentAvailable() || m_Experiment.IsReadOnly(true))
        return;
    const int page = frame->GetPage();
    CVideoEngine* engine = Engine();
    // Without a camera there is nothing to record, and no flag is left raised.
    if (!engine || !engine->IsCameraOpened() || m_State.m_nRecordingState)
        return;
    // The test page needs a current test, because the flow runner below is built on that test's
    // record; an id below 0 means none. The video page records without a test.
    const bool forTest = page == CChildView::PAGE_TEST;
    if (forTest && m_Experiment.m_CurrentTest.m_Id < 0)
        return;
    const CProtocol* protocol = PrepareCameraRecording(m_Experiment, *engine, forTest);
    // A flow that starts or stops recordings drives a recording by the protocol; the recorder
    // takes the runner once it sees the request.
    tRecordTiming timing = engine->Recorder().GetTiming();
    // True only for a start by the protocol whose actions include a recording one. StartNow writes
    // false here, which also clears a true left in the timing by an earlier start.
    timing.m_bByFlow = byProtocol && protocol && HasRecordingActions(*protocol);
    engine->Recorder().SetTiming(timing);
    if (timing.m_bByFlow)
    {
        const CTestRecord& test = m_Experiment.m_CurrentTest;
        // The flow must be in place before the request is raised below. On the test page the
        // runner also gets pointers into the experiment's current test; on the video page it has
        // the protocol alone.
        engine->Run().SetFlow(
            forTest ? std::make_unique<CProtocolFlowRunner>(*protocol, &test.m_EffectiveAdjust, &test)
                    : std::make_unique<CProtocolFlowRunner>(*protocol));
    }
    engine->Recorder().SetUntimed(!byProtocol);
    // Last: the recorder takes the timing when it sees the request.
    engine->Recorder().SetRequested(true);
    // From here on a further Start returns early, until the ended or failure handler clears the
    // flag.
    m_State.m_nRecordingState = 1;
    frame->UpdateRibbonCategories();
    platform::PostAppMessage(frame, kMsgStatus, kStatusPlayPause, 0);
}

void CRecordingCommands::Stop()
{
    // The recording state stays at 1 here. It is cleared later by OnRecordingState, once the
    // recording has been settled.
    if (CVideoEngine* engine = Engine())
    {
        engine->Recorder().SetUntimed(true);
        engine->Recorder().SetRequested(false);
    }
}

void CRecordingCommands::Keep()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    CVideoEngine* engine = Engine();
    if (!frame || !engine || m_Experiment.CurrentVideo().PendingRecording().IsEmpty())
        return;
    // A read-only experiment cannot take it; the recording waits for another try.
    if (m_Experiment.IsReadOnly(true))
        return;
    m_Host.SuspendVideo();
    // Stays false when the properties dialog is cancelled and when the keeping fails. Both cases
    // resume the suspended video, but only a failure shows a reason.
    bool kept = false;
    if (EditCurrentVideo(m_Experiment, frame))
    {
        wxString reason;
        kept = KeepPendingRecording(m_Experiment, engine, reason);
        if (!kept)
            platform::Ui().MessageBox(reason, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    }
    if (kept)
    {
        platform::PostAppMessage(frame, kMsgRefreshPanes, kRefreshVideo, m_Experiment.m_CurrentVideo.m_Id);
        platform::PostAppMessage(frame, kMsgStatus, kStatusRecording, 1);
    }
    else
        m_Host.ResumeVideo();
}

void CRecordingCommands::Discard()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    CVideoEngine* engine = Engine();
    if (!frame || !engine)
        return;
    // Read before the drop, so that the emptied video page can stay on the same protocol whatever
    // the drop does to the current video.
    const int protocol = m_Experiment.m_CurrentVideo.m_IdProtocol;
    DropPendingRecording(m_Experiment, engine);
    if (frame->GetPage() == CChildView::PAGE_VIDEO)
        m_Experiment.SetCurrentVideo(-1, protocol, true, -1);
    platform::PostAppMessage(frame, kMsgStatus, kStatusRecording, 1);
}

void CRecordingCommands::OnRecordingState(std::intptr_t ended)
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame)
        return;
    const int page = frame->GetPage();
    CVideoEngine* engine = Engine();
    // Zero means a recording has finished and still waits for Keep or Discard. It is taken from
    // the engine before the source is closed; the page's own source is opened again further down.
    if (ended == 0 && engine)
        TakeFinishedRecording(m_Experiment, *engine);
    if (engine)
        engine->CloseSource(false);
    if (ended != 0)
    {
        // Cleared only when the recording has been settled. While one is pending the flag stays up
        // and Start refuses a new one.
        if (m_State.m_nRecordingState)
        {
            m_State.m_nRecordingState = 0;
            frame->UpdateRibbonCategories();
        }
        // The engine gets the address of the track inside the current test, so this is done only
        // when a test is current.
        if (engine && page == CChildView::PAGE_TEST && m_Experiment.m_CurrentTest.m_Id >= 0)
            engine->SetTrackData(&m_Experiment.m_CurrentTest.m_Track);
        if (frame->GetWorkspace())
            frame->GetWorkspace()->FillTree(false);
    }
    if (page == CChildView::PAGE_TEST)
        m_Experiment.OpenCurrentTestSource(true);
    else if (page == CChildView::PAGE_VIDEO)
        m_Experiment.OpenCurrentVideoSource();
    frame->RefreshTestPanels();
    if (auto* pane = dynamic_cast<CPaneVideo*>(frame->GetVideoPane()))
        pane->GetInfos()->BuildVideoInfosHtml();
}

void CRecordingCommands::OnRecordingFailed()
{
    CMainFrame* frame = m_Host.GetMainFrame();
    if (!frame)
        return;
    // Asks for the test page's engine whatever page is shown, so the request is withdrawn even if
    // the user has moved on. This comes before the message box, which waits for an answer.
    if (CVideoEngine* engine = frame->PageEngine(CChildView::PAGE_TEST))
    {
        engine->Recorder().SetUntimed(true);
        engine->Recorder().SetRequested(false);
    }
    platform::Ui().MessageBox(LangString(IDS_MSG_ERROR_OCCURED_UNABLE_RECORD), LangString(IDS_ERROR),
                              MB_OK | MB_ICONWARNING);
    const int page = frame->GetPage();
    CVideoEngine* engine = Engine();
    // The threads are stopped before any recording files are dropped or deleted.
    if (engine)
        engine->StopThreads();
    DropPendingRecording(m_Experiment, engine);
    if (engine)
    {
        tRecording left;
        // A recording may have finished in the engine without having been taken over yet. It is
        // not the experiment's pending one, so its files are deleted separately.
        if (engine->Recorder().Take(left))
            DeleteRecordingFiles(left);
    }
    // No recording follows the failure, so nothing else would end the recording state.
    if (m_State.m_nRecordingState)
    {
        m_State.m_nRecordingState = 0;
        frame->UpdateRibbonCategories();
    }
    if (page == CChildView::PAGE_TEST)
    {
        m_Experiment.OpenCurrentTestSource(true);
        frame->RefreshTestPanels();
    }
    else if (page == CChildView::PAGE_VIDEO)
    {
        // Unlike Discard, which carries the protocol over, a failure leaves the video page with no
        // video and no protocol.
        m_Experiment.SetCurrentVideo(-1, -1, false, -1);
        m_Experiment.m_CurrentVideo.Reset(0);
        m_Experiment.OpenCurrentVideoSource();
        if (auto* pane = dynamic_cast<CPaneVideo*>(frame->GetVideoPane()))
            pane->GetInfos()->BuildVideoInfosHtml();
    }
}

void CRecordingCommands::OfferLeftRecordings()
{
    if (!m_State.IsExperimentOpen() || m_Experiment.IsReadOnly(false))
        return;
    for (tRecording& recording : CollectLeftRecordings(m_Experiment))
    {
        // The date counts seconds since 1970. The formatted text serves both the question and the
        // name of the kept video, so the user can match the two.
        const wxString when = wxDateTime(static_cast<time_t>(recording.m_nDate)).Format("%c");
        const int answer = platform::Ui().MessageBox(
            FormatLang(IDS_LEFT_RECORDING_FOUND_FMT, when, recording.GetFrameCount()),
            LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION);
        // Any answer but Yes deletes the files at once, without a second question.
        if (answer != IDYES)
        {
            DeleteRecordingFiles(recording);
            continue;
        }
        CVideoFile video;
        DescribeRecording(recording, video);
        video.m_Name = FormatLang(IDS_LEFT_RECORDING_NAME_FMT, when);
        wxString reason;
        // A failure is only reported: the files are not deleted here, and the loop goes on to the
        // next recording.
        if (!StoreRecording(m_Experiment, recording, video, reason))
            platform::Ui().MessageBox(reason, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
    }
}
