/*
 * Takes one export from the option dialog to the written file. The calling thread asks for options
 * and a path, frees that path, opens the source in a private engine and builds the overlay; the
 * worker of the progress window then only runs the frame loop. The worker's lambda refers to
 * locals of the function, so engine, overlay and result must live until the progress window is
 * finished. Choices go into the caller's state as they are made, before the export itself can
 * fail.
 */
#include "video/ui/ExportVideoCommand.h"

#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "platform/UiServices.h"
#include "video/VideoEngine.h"
#include "video/ui/DlgExportVideo.h"
#include "video/ui/ExportOverlay.h"

#include "LangIds.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace
{

// The progress window seen by the export.
class CWorkerProgress : public IExportProgress
{
public:
    explicit CWorkerProgress(tUPWorkerData* data) : m_pData(data) {}
    bool IsCancelled() const override { return m_pData->IsCancelled(); }
    void SetProgress(int percent) override
    {
        // After a cancel, or without a dialog, the percentage is dropped; the export learns of the
        // cancel through IsCancelled.
        if (m_pData->HasDialog() && !m_pData->IsCancelled())
            m_pData->SetProgress(percent);
    }

private:
    // Borrowed for the length of one worker call.
    tUPWorkerData* m_pData;
};

void TellFailure(const wxString& reason)
{
    wxString text = LangString(IDS_AN_ERROR_OCCURRED);
    if (!reason.empty())
        text += "\n\n" + reason;
    platform::Ui().MessageBox(text, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

// wxWidgets wildcards have no closing bars, and a "||" inside the joined string would break its
// pairs: "A|*.a||" becomes "A|*.a".
wxString WithoutClosingBars(const wxString& filter)
{
    wxString text = filter;
    text.Replace("||", wxString());
    return text;
}

// The file of that name removed, asking again while it cannot be; false when the user gave up.
bool FreePath(const wxString& path)
{
    // NO_FOLLOW tests a link itself, so one that leads nowhere still counts as taken. After a
    // removal the test runs again, and the loop ends once the name is free.
    while (wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
    {
        {
            // Silences the wxWidgets error log for the removal only, so the user sees one message,
            // the retry question below.
            wxLogNull quiet;
            if (wxRemoveFile(path))
                continue;
        }
        if (platform::Ui().MessageBox(FormatLang(IDS_MSG_LOCKED_ANOTHER_PROGRAM_CLOSE, path),
                                      LangString(IDS_ERROR), MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY)
            return false;
    }
    return true;
}

} // namespace

// "Test 3: A/B" gives "Test 3 AB.mp4": characters are dropped, not replaced, so different titles
// can propose the same name.
wxString ExportVideoFileName(const wxString& title)
{
    wxString name;
    for (const wxUniChar c : title)
        if (wxString("<>:|?*\"/\\").Find(c) == wxNOT_FOUND)
            name += c;
    return name + ".mp4";
}

void ExportTestVideo(wxWindow* parent, CTestViewContext& experiment, tExportVideoState& state)
{
    CTestRecord& test = experiment.CurrentTestRecord();
    if (test.m_Id < 0)
        return;
    CDlgExportVideo dialog(parent, experiment);
    if (dialog.ShowModal() != IDOK)
        return;
    state.m_options = dialog.GetSettings();

    platform::FileDialogRequest request;
    request.defaultFile = ExportVideoFileName(test.GetTitle(experiment, false));
    // The order decides the codec below: filter 0 stands for H.264, any other index for MPEG-4.
    request.wildcard = WithoutClosingBars(LangString(IDS_FILTER_VIDEO_EXPORT)) + "|" +
                       WithoutClosingBars(LangString(IDS_FILTER_VIDEO_EXPORT_MPEG4));
    request.overwritePrompt = true;
    wxString path;
    int filter = 0;
    if (!platform::Ui().FileSaveWithFilter(request, path, filter) || path.empty())
        return;
    // "clip.MP4" stays as it is, "clip.avi" becomes "clip.avi.mp4".
    if (!path.Lower().EndsWith(".mp4"))
        path += ".mp4";
    state.m_strPath = path;
    state.m_nFourcc = filter == 0 ? kExportFourccH264 : kExportFourccMpeg4;
    if (!FreePath(path))
        return;

    // Opened here, where the experiment file may be read for the frame times; the worker only
    // reads frames.
    const wxString source = test.GetVideoFilePath(experiment, false, false);
    const CVideoFile* video = test.GetVideo(experiment);
    if (source.empty() || !wxFileName::FileExists(source) || video == nullptr)
    {
        TellFailure(LangString(IDS_EXPORT_VIDEO_MISSING));
        return;
    }
    CVideoEngine engine;
    if (experiment.OpenVideoInEngine(engine, *video, source) != kOpenDone)
    {
        TellFailure(LangString(IDS_EXPORT_VIDEO_NOT_OPEN));
        return;
    }
    // Needs the frame size, so it can be built only once the engine has opened the video, and
    // before the worker starts.
    CExportOverlay overlay(experiment, test, {engine.Source().GetWidth(), engine.Source().GetHeight()});
    tExportVideoSettings options = state.m_options;
    const int fourcc = state.m_nFourcc;
    tExportResult result;
    CUPDialog progress(
        parent,
        [&](tUPWorkerData* data)
        {
            if (data->HasDialog() && !data->IsCancelled())
                data->SetText(LangString(IDS_RECORDING_THE_VIDEO_IN_PROGRESS));
            // The name was freed earlier but may have been taken since; the export then stops with
            // a reason instead of writing over the file.
            if (wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
            {
                result.reason = FormatLang(IDS_EXPORT_DESTINATION_EXISTS_FMT, path);
                return false;
            }
            CWorkerProgress reports(data);
            // The rate from the video's own frame times.
            result = engine.ExportTrackedVideo(path, fourcc, options, 0, overlay, &reports);
            // A cancelled export also returns true here; only a failure counts as one.
            return result.outcome != ExportOutcome::Failed;
        },
        nullptr, LangString(IDS_RECORDING), true, false);
    {
        wxBusyCursor wait;
        progress.DoModal();
    }
    progress.Cleanup();
    if (result.outcome == ExportOutcome::Failed)
        TellFailure(result.reason);
}

void ExportTestVideo(wxWindow* parent, CTestViewContext& experiment)
{
    // Created at the first call and changed without a lock, which is why the command belongs to
    // one thread.
    static tExportVideoState state;
    ExportTestVideo(parent, experiment, state);
}
