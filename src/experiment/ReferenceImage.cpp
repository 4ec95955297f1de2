#include "experiment/ReferenceImage.h"

#include "detect/DetectionSettings.h"
#include "detect/ParamsDetection.h"
#include "experiment/ExperimentDb.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRecord.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "video/VideoEngine.h"

#include <opencv2/imgcodecs.hpp>
#include <wx/filename.h>

namespace
{

bool BuildFromRecipe(CParamsDetection& params, const CTestRecord& test, const CInfosTestContext& experiment)
{
    const wxString path = test.GetVideoFilePath(experiment, false, false);
    if (path.empty() || !wxFileExists(path))
        return false;
    CFrameTimeTable times;
    tVideoOpenInfo info;
    if (const CVideoFile* video = test.GetVideo(experiment))
    {
        info.m_nId = video->m_Id;
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            LoadVideoFrameTimes(db, video->m_Id, times);
        info.m_pTimes = &times;
    }
    CVideoEngine engine;
    // Seeks alone: no detection pass on the frames the recipe visits.
    engine.m_bProcessOnChange = false;
    if (engine.OpenVideoFile(&path, &info) != kOpenDone)
        return false;
    CDetectionSettings arena;
    arena.SetArena(&test.m_Protocol.m_Zones, &test.m_EffectiveAdjust);
    const bool colour = params.m_nMode == 5;
    if (!engine.ComputeReferenceImage(params.m_imgRefRaw, params.m_strRefFrames, !colour, &arena))
        return false;
    // The same JPEG losses as the image the library keeps when the user saves it.
    std::vector<std::uint8_t> jpeg;
    if (!cv::imencode(".jpg", params.m_imgRefRaw, jpeg))
        return false;
    params.m_imgRef = cv::imdecode(jpeg, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    return !params.m_imgRef.empty();
}

} // namespace

bool PrepareReferenceImage(CParamsDetection& params, const CTestRecord* test,
                           const CInfosTestContext& experiment)
{
    if (test == nullptr)
        return false;
    params.m_imgRef.release();
    params.m_imgRefRaw.release();
    switch (params.m_nMode)
    {
    case 1:
    case 2:
    case 3:
        return true;
    case 0:
        if (params.m_bAutoReference)
            return false;
        break;
    case 4:
    case 5:
        break;
    default:
        return true;
    }
    bool ok = false;
    if (params.m_nIdImgRef != 0)
    {
        SQLite::Database db;
        ok = params.m_nIdImgRef > 0 && OpenExperimentDb(db, nullptr, true, false, false) &&
             ReadImgRefImage(db, params.m_nIdImgRef, params.m_imgRef);
    }
    else
        ok = BuildFromRecipe(params, *test, experiment);
    if (!ok)
    {
        params.m_imgRef.release();
        params.m_imgRefRaw.release();
    }
    return ok;
}
