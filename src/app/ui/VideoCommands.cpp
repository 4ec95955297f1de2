#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/filename.h>

namespace
{

// Inside the folder by whole path components: "/data/exp2/a.avi" is not in "/data/exp".
bool IsInFolder(const wxString& path, const wxString& folder)
{
    wxFileName dir = wxFileName::DirName(folder);
    dir.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxFileName file(path);
    file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxArrayString outer = dir.GetDirs();
    const wxArrayString inner = file.GetDirs();
    if (inner.size() < outer.size())
        return false;
    for (size_t i = 0; i < outer.size(); ++i)
    {
        if (outer[i] != inner[i])
            return false;
    }
    return true;
}

} // namespace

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
        // Linking the file to the current test goes through the video selection, not built yet.
        if (page == CChildView::PAGE_VIDEO)
        {
            const wxString question = wxString::Format("%s\n\n%s", LangString(IDS_MSG_FILE_ALREADY_VIDEO),
                                                       LangString(IDS_MSG_WANT_ASSOCIATE_TEST));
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
    if (!IsInFolder(path, folder) &&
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
    // Stored as measured until the video dialog exists to edit it first.
    const CVideoFile* stored = m_Experiment.UpdateVideo(video, true, false, false);
    if (stored != nullptr && page == CChildView::PAGE_VIDEO && stored->m_Id >= 0)
    {
        m_Experiment.SetCurrentVideo(stored->m_Id, -1, false, -1);
        m_Experiment.OpenCurrentVideoSource();
    }
}
