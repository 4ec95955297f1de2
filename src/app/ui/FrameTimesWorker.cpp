/*
 * Reads the time of each frame of a video file under a progress dialog: the dialog runs the
 * worker, which fills the record's frame-time table through the record's own engine.
 */
#include "app/ui/FrameTimesWorker.h"

#include "LangIds.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "experiment/VideoFile.h"
#include "video/VideoEngine.h"

#include <wx/utils.h>

#include <functional>

bool BuildFrameTimesWorker(tUPWorkerData* data)
{
    auto* video = static_cast<CVideoFile*>(data->m_pArg);
    if (data->HasDialog() && !data->IsCancelled())
        data->SetText(LangString(IDS_READING_FRAME_TIMES_STATUS));
    if (video && video->m_pWorkerEngine)
    {
        // Called by the scan with its percentage; returning false asks it to stop, so Cancel takes
        // effect at the next report.
        const std::function<bool(int)> progress = [data](int percent)
        {
            data->SetProgress(percent);
            return !data->IsCancelled();
        };
        video->m_pWorkerEngine->Source().BuildFrameTimestamps(&progress, &video->m_FrameTimes);
    }
    return true;
}

void RunFrameTimesScan(wxWindow* parent, CVideoFile& video)
{
    wxBusyCursor wait;
    CUPDialog dialog(parent, BuildFrameTimesWorker, &video, LangString(IDS_READING_FRAME_TIMES), true, false);
    dialog.SetDialogTemplate(IDD_UPDIALOG_PERCENT, 1083, 1082, 2);
    dialog.DoModal();
}
