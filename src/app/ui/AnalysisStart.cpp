/*
 * Takes the current test through the steps that must precede an analysis run, then starts the
 * engine; also stops a run and erases a stored analysis. The steps go from refusals to
 * preparation: read-only state, reference image, parameter check, camera recording, protocol flow,
 * then the caller's callback. A failed step returns false and the later ones do not run.
 */
#include "app/ui/AnalysisStart.h"

#include "LangIds.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/EngineRun.h"
#include "experiment/Experiment.h"
#include "experiment/RecordingKeep.h"
#include "experiment/ReferenceImage.h"
#include "platform/UiServices.h"
#include "protocol/ProtocolFlowRunner.h"
#include "video/VideoEngine.h"

#include <wx/utils.h>

bool StartCurrentTestAnalysis(CExperiment& experiment, CVideoEngine& engine,
                              const std::function<void()>& started)
{
    if (experiment.IsReadOnly(true))
        return false;
    experiment.SetResultsOutOfDate();
    CTestRecord& test = experiment.m_CurrentTest;
    if (test.m_Id < 0)
        return false;
    CParamsDetection& params = test.m_ParamsDetection;
    bool prepared = false;
    {
        // The inner block ends the busy cursor before a message box can appear.
        wxBusyCursor wait;
        prepared = PrepareReferenceImage(params, &test, experiment);
    }
    // A failed preparation stops the run only when the parameters build a floor reference;
    // otherwise the analysis goes on without handing the engine a new image.
    if (prepared)
        engine.SetReferenceImage(params.m_imgRef);
    else if (params.BuildsFloorReference())
    {
        if (platform::Ui().MessageBox(LangString(IDS_MSG_MORVENA_COULD_CREATE_REFERENCE),
                                      LangString(IDS_ERROR), MB_YESNO | MB_ICONQUESTION) == IDYES &&
            experiment.m_Shell.m_PostMessage)
            experiment.m_Shell.m_PostMessage(kMsgNoReferenceImage, 1, 0);
        // Yes does not start the run either: it only posts the message, and the user has to start
        // again.
        return false;
    }
    if (!params.CheckBeforeAnalysis())
        return false;
    test.m_InfosAnalyse.m_nStamp = params.m_nStamp;
    if (engine.IsCameraOpened())
        PrepareCameraRecording(experiment, engine, true);
    // The flow runs on the test's own protocol copy, whose zones are already on its video.
    engine.Run().SetFlow(
        std::make_unique<CProtocolFlowRunner>(test.m_Protocol, &test.m_EffectiveAdjust, &test));
    if (started)
        started();
    if (!engine.StartAnalysis())
        return false;
    // Comes after the engine's successful start, so a failed start leaves the run's samples
    // unbegun.
    BeginRunSamples(test);
    return true;
}

void StopCurrentTestAnalysis(CVideoEngine& engine)
{
    if (!engine.Run().IsAnalysing())
        return;
    // Set before the threads are stopped, so the mark is already there when the run ends.
    engine.Run().SetStoppedByUser(true);
    engine.StopThreads();
}

bool ConfirmDeleteAnalysis(CExperiment& experiment, const std::function<int(const wxString& text)>& ask)
{
    if (experiment.m_CurrentTest.m_Id < 0 || experiment.IsReadOnly(true))
        return false;
    // Any other answer, a dismissed box too, keeps the analysis.
    if (!ask || ask(LangString(IDS_MSG_DELETE_ALL_RESULTS)) != IDYES)
        return false;
    experiment.CurrentTest().ResetAnalysis(true);
    // The answer is read from the test itself, so a reset that left the analysis in place is
    // reported as false.
    return !experiment.m_CurrentTest.IsAnalysed();
}
