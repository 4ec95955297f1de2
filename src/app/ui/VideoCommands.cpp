/*
 * Adds, picks and edits the experiment's videos and links them to the current test. A picked file
 * takes one of two routes: if the experiment already knows it, the existing record is used;
 * otherwise it is read into a temporary record, which the properties dialog stores on OK. Once a
 * test's video has changed, the arena adjustment in memory is reset and a status message is posted
 * to the main frame.
 */
#include "app/ui/VideoCommands.h"
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "db/StoredPath.h"
#include "experiment/Experiment.h"
#include "experiment/InfosTest.h"
#include "experiment/VideoFolderScan.h"
#include "experiment/ui/DlgVideo.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "video/VideoEngine.h"
#include "video/ui/DlgSelectVideo.h"

#include "LangIds.h"

#include <wx/filename.h>

namespace
{

void TellReadOnly()
{
    platform::Ui().MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

// The video file the user picks, starting in the experiment's folder; empty when cancelled.
wxString PickVideoFile(const CExperiment& experiment)
{
    platform::FileDialogRequest request;
    request.defaultDir = wxFileName(experiment.GetExperimentPath()).GetPath();
    request.wildcard = FilterWildcard(IDS_FILTER_VIDEO_FILES);
    std::vector<wxString> paths;
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
        return {};
    return paths.front();
}

// A file that is not yet a video of the experiment, read into a new record: the user is asked
// about a file outside the experiment's folder and told when it cannot be read.
bool ReadNewVideoFile(const CExperiment& experiment, const wxString& path, CVideoFile& video)
{
    platform::UiServices& ui = platform::Ui();
    const wxString folder = wxFileName(experiment.GetExperimentPath()).GetPath();
    // The question comes before the file is read, so any answer but Yes leaves the record
    // untouched.
    if (!IsPathInFolder(path, folder) &&
        ui.MessageBox(LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER), LangString(IDS_CONFIRMATION),
                      MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return false;
    if (!video.InitFromFile(path, true))
    {
        ui.MessageBox(FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, path), LangString(IDS_ERROR),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

wxString AlreadyAVideoQuestion()
{
    return wxString::Format("%s\n\n%s", LangString(IDS_MSG_FILE_ALREADY_VIDEO),
                            LangString(IDS_MSG_WANT_ASSOCIATE_TEST));
}

} // namespace

CVideoCommands::CVideoCommands(const CAppState& state, CExperiment& experiment, CVideoEngine& engine,
                               ICommandHost& host)
    : m_State(state), m_Experiment(experiment), m_Engine(engine), m_Host(host)
{
}

// Gives no message when no experiment is available or something is under way; only a read-only
// experiment is explained to the user. The callers can therefore just return on false.
bool CVideoCommands::MayChange() const
{
    if (!m_State.IsExperimentAvailable() || m_State.IsBusy())
        return false;
    if (!m_Experiment.IsReadOnly())
        return true;
    TellReadOnly();
    return false;
}

void CVideoCommands::Previous()
{
    m_Experiment.CurrentVideo().SelectAdjacent(false);
}

void CVideoCommands::Next()
{
    m_Experiment.CurrentVideo().SelectAdjacent(true);
}

void CVideoCommands::EditCurrent()
{
    // -1 means that no video is current.
    if (m_Experiment.m_CurrentVideo.m_Id != -1 && !m_State.IsBusy())
        EditCurrentVideo(m_Experiment, m_Host.GetMainFrame());
}

void CVideoCommands::AddFile()
{
    if (!MayChange())
        return;
    platform::UiServices& ui = platform::Ui();
    const wxString path = PickVideoFile(m_Experiment);
    if (path.empty())
        return;

    // The last four characters are compared in lower case, so CLIP.MVF is refused like clip.mvf,
    // whichever page is shown.
    if (path.Right(4).Lower() == ".mvf")
    {
        ui.MessageBox(LangString(IDS_MSG_TEST_VIDEO_NOT_ADDED), "Morvena", MB_OK | MB_ICONWARNING);
        return;
    }
    const CChildView* view = m_Host.GetMainFrame() ? m_Host.GetMainFrame()->GetChildView() : nullptr;
    // Without a frame or view the page counts as the home page: the file can still be stored, but
    // it is not opened afterwards.
    const int page = view ? view->GetPage() : CChildView::PAGE_HOME;
    // On the current test's page the button is that test's "Video file": a new file stored
    // without the test would leave the test waiting for a video the user thinks it has.
    if (CInfosTest* test = m_Experiment.FindTestRecord(m_Experiment.m_CurrentTest.m_Id);
        page == CChildView::PAGE_TEST && test)
    {
        AttachFileToCurrentTest(*test, path);
        return;
    }
    // A known file never gets a second record here. On the video page a Yes makes the existing one
    // current and opens it; on the other pages the user is only told.
    if (const CVideoFile* known = m_Experiment.Videos().FindByFile(path))
    {
        if (page == CChildView::PAGE_VIDEO)
        {
            if (ui.MessageBox(AlreadyAVideoQuestion(), LangString(IDS_CONFIRMATION),
                              MB_YESNO | MB_ICONQUESTION) == IDYES)
            {
                m_Experiment.SetCurrentVideo(known->m_Id, -1, false, -1);
                m_Experiment.OpenCurrentVideoSource();
            }
        }
        else
            ui.MessageBox(LangString(IDS_MSG_FILE_ALREADY_VIDEO), "Morvena", MB_OK | MB_ICONWARNING);
        return;
    }
    CVideoFile video;
    if (!ReadNewVideoFile(m_Experiment, path, video))
        return;
    // The dialog stores the new record on OK.
    CDlgVideo dlg(m_Host.GetMainFrame(), m_Experiment, &video);
    // Away from the video page the new record stays stored, and the current video does not change.
    if (dlg.ShowModal() != IDOK || page != CChildView::PAGE_VIDEO)
        return;
    // Looked up by file because what is needed is the experiment's own entry and its identifier,
    // not the local record. A negative identifier counts as not stored.
    if (const CVideoFile* stored = m_Experiment.Videos().FindByFile(path); stored && stored->m_Id >= 0)
    {
        m_Experiment.SetCurrentVideo(stored->m_Id, -1, false, -1);
        m_Experiment.OpenCurrentVideoSource();
    }
}

// Also the second half of attaching a known file: AttachFileToCurrentTest passes that video's
// identifier here, to be selected when the dialog opens.
void CVideoCommands::SelectForCurrentTest(int idVideo)
{
    if (!MayChange())
        return;
    CInfosTest* test = m_Experiment.FindTestRecord(m_Experiment.m_CurrentTest.m_Id);
    if (!test)
        return;
    const bool protocol = m_Experiment.FindProtocol(test->m_IdProtocol) != nullptr;
    // Protocol, arena and test go together: when the test's protocol is not found, all three are
    // passed as -1, so the dialog does not get an arena or a test without its protocol.
    CDlgSelectVideo dlg(m_Host.GetMainFrame(), m_Experiment, protocol ? test->m_IdProtocol : -1,
                        protocol ? test->m_IdArena : -1, protocol ? test->m_Id : -1, idVideo, -1);
    // OK with no video selected is treated like Cancel.
    if (dlg.ShowModal() != IDOK || !dlg.GetSelectedVideo())
        return;
    // When the source is not accepted, the arena adjustment stays and no message is posted.
    if (!test->SetSource(m_Experiment, dlg.GetSelectedVideo()->m_Id, true))
        return;
    // The stored adjustment was cleared with the old video: the one in memory goes too.
    m_Experiment.CurrentTest().ResetArenaAdjust(false);
    platform::PostAppMessage(m_Host.GetMainFrame(), kMsgStatus, kStatusTestChanged, 1);
}

void CVideoCommands::AddFileToCurrentTest()
{
    if (!MayChange())
        return;
    CInfosTest* test = m_Experiment.FindTestRecord(m_Experiment.m_CurrentTest.m_Id);
    if (!test)
        return;
    const wxString path = PickVideoFile(m_Experiment);
    if (!path.empty())
        AttachFileToCurrentTest(*test, path);
}

// Does not call MayChange itself: AddFile and AddFileToCurrentTest do so before they come here.
// The test must be the current one, because the end of the method resets the current test's
// adjustment, and a known file is handed to SelectForCurrentTest, which looks the current test up
// again.
void CVideoCommands::AttachFileToCurrentTest(CInfosTest& test, const wxString& path)
{
    platform::UiServices& ui = platform::Ui();
    if (const CVideoFile* known = m_Experiment.Videos().FindByFile(path))
    {
        // SelectForCurrentTest sets the source and posts the message itself, so nothing is left to
        // do here after it.
        if (ui.MessageBox(AlreadyAVideoQuestion(), LangString(IDS_CONFIRMATION),
                          MB_YESNO | MB_ICONQUESTION) == IDYES)
            SelectForCurrentTest(known->m_Id);
        return;
    }
    CVideoFile video;
    if (!ReadNewVideoFile(m_Experiment, path, video))
        return;
    // Checked before the dialog opens, so that a video that does not suit the test's protocol and
    // arena is refused before anything is stored. The check supplies the text shown to the user.
    if (wxString refusal;
        !m_Experiment.CheckNewVideoForTest(video, test.m_IdProtocol, test.m_IdArena, test.m_Id, refusal))
    {
        ui.MessageBox(refusal, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return;
    }
    // Must come before the dialog, which stores the record on OK with whatever links it holds by
    // then.
    video.SetSourceArenaTest({test.m_IdProtocol, test.m_IdArena, test.m_Id});
    // The dialog stores the record with the test linked to it.
    CDlgVideo dlg(m_Host.GetMainFrame(), m_Experiment, &video);
    if (dlg.ShowModal() != IDOK)
        return;
    const CVideoFile* stored = m_Experiment.Videos().FindByFile(path);
    if (!stored || stored->m_Id < 0)
        return;
    // The store linked the test; the current test and video follow.
    test.m_Source = stored->m_Id;
    // Called once the test holds the new source, since it is the test that is passed on.
    m_Experiment.OnTestSourceChanged(test);
    m_Experiment.CurrentTest().ResetArenaAdjust(false);
    platform::PostAppMessage(m_Host.GetMainFrame(), kMsgStatus, kStatusTestChanged, 1);
}

void CVideoCommands::EditVideo(int idVideo)
{
    if (!m_State.IsExperimentAvailable() || idVideo < 0)
        return;
    // Both outcomes of the dialog lead to ResumeVideo below; a return added in between would leave
    // the video suspended.
    m_Host.SuspendVideo();
    const CVideoFile* video = m_Experiment.FindVideo(idVideo);
    // The dialog works on a copy, so the experiment's record can be removed while the dialog still
    // uses its own. An unknown identifier gives an empty record.
    CVideoFile copy = video ? *video : CVideoFile();
    CDlgVideo dlg(m_Host.GetMainFrame(), m_Experiment, &copy);
    // OK with the video no longer found means that it was removed meanwhile. Its source is closed
    // before the video resumes, so that playback does not restart on a removed video.
    if (dlg.ShowModal() == IDOK && !m_Experiment.FindVideo(idVideo))
        m_Engine.CloseSource(true);
    m_Host.ResumeVideo();
    platform::PostAppMessage(m_Host.GetMainFrame(), kMsgRefreshPanes, 0, 0);
}
