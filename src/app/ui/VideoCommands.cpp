#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "core/AppCore.h"
#include "experiment/InfosTest.h"
#include "experiment/VideoFolderScan.h"
#include "platform/UiServices.h"
#include "video/ui/DlgSelectVideo.h"
#include "video/ui/DlgVideo.h"

#include "LangIds.h"

#include <wx/filename.h>

void CMorvenaApp::AddVideoFile()
{
    if (!IsExperimentAvailable() || IsBusy())
        return;
    platform::UiServices& ui = platform::Ui();
    if (m_Experiment.IsReadOnly())
    {
        ui.MessageBox(LangString(IDS_MSG_READ_ONLY), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return;
    }
    const wxString folder = wxFileName(m_Experiment.GetExperimentPath()).GetPath();
    platform::FileDialogRequest request;
    request.defaultDir = folder;
    request.wildcard = LangString(IDS_FILTER_VIDEO_FILES);
    while (request.wildcard.EndsWith("|"))
        request.wildcard.RemoveLast();
    std::vector<wxString> paths;
    if (!ui.FileOpen(request, paths) || paths.empty() || paths.front().empty())
        return;
    const wxString path = paths.front();

    if (path.Right(4).Lower() == ".mvf")
    {
        ui.MessageBox(LangString(IDS_MSG_TEST_VIDEO_NOT_ADDED), "Morvena", MB_OK | MB_ICONWARNING);
        return;
    }
    const CChildView* view = GetMainFrame() ? GetMainFrame()->GetChildView() : nullptr;
    const int page = view ? view->GetPage() : CChildView::PAGE_HOME;
    if (const CVideoFile* known = m_Experiment.FindVideoByFile(path))
    {
        const wxString question = wxString::Format("%s\n\n%s", LangString(IDS_MSG_FILE_ALREADY_VIDEO),
                                                   LangString(IDS_MSG_WANT_ASSOCIATE_TEST));
        CInfosTest* test = m_Experiment.FindTestRecord(m_Experiment.m_CurrentTest.m_Id);
        if (page == CChildView::PAGE_TEST && test)
        {
            if (ui.MessageBox(question, LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) == IDYES)
            {
                CDlgSelectVideo dlg(GetMainFrame(), m_Experiment, test->m_IdProtocol, test->m_IdArena,
                                    test->m_Id, known->m_Id, -1);
                if (dlg.ShowModal() == IDOK && dlg.GetSelectedVideo())
                    test->SetSource(m_Experiment, dlg.GetSelectedVideo()->m_Id, true);
            }
        }
        else if (page == CChildView::PAGE_VIDEO)
        {
            if (ui.MessageBox(question, LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) == IDYES)
            {
                m_Experiment.SetCurrentVideo(known->m_Id, -1, false, -1);
                m_Experiment.OpenCurrentVideoSource();
            }
        }
        else
            ui.MessageBox(LangString(IDS_MSG_FILE_ALREADY_VIDEO), "Morvena", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!IsPathInFolder(path, folder) &&
        ui.MessageBox(LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER), LangString(IDS_CONFIRMATION),
                      MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return;

    CVideoFile video;
    if (!video.InitFromFile(path, true))
    {
        ui.MessageBox(FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, path), LangString(IDS_ERROR),
                      MB_OK | MB_ICONWARNING);
        return;
    }
    // The dialog stores the new record on OK.
    CDlgVideo dlg(GetMainFrame(), m_Experiment, &video);
    if (dlg.ShowModal() != IDOK || page != CChildView::PAGE_VIDEO)
        return;
    if (const CVideoFile* stored = m_Experiment.FindVideoByFile(path); stored && stored->m_Id >= 0)
    {
        m_Experiment.SetCurrentVideo(stored->m_Id, -1, false, -1);
        m_Experiment.OpenCurrentVideoSource();
    }
}
