/*
 * Gives detection parameters the reference image their mode asks for. PrepareReferenceImage
 * empties both images, then takes one of four ways: nothing needed, automatic set-up, a library
 * row, or the recipe. The set-up and the recipe each open the test's video in a local engine and
 * work on the arena of the test's own protocol copy with its effective adjustment. A failure on
 * any way leaves no image behind.
 */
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

// The test's video in an engine of this call's own, with its stored frame times; seeks alone, no
// detection pass on the frames visited.
bool OpenTestVideo(CVideoEngine& engine, CFrameTimeTable& times, const CTestRecord& test,
                   const CInfosTestContext& experiment, SQLite::Database* given)
{
    const wxString path = test.GetVideoFilePath(experiment, false, false);
    if (path.empty() || !wxFileExists(path))
        return false;
    tVideoOpenInfo info;
    // A test without a video record is still opened from its path, but with no id and no stored
    // times.
    if (const CVideoFile* video = test.GetVideo(experiment))
    {
        info.m_nId = video->m_Id;
        SQLite::Database own;
        SQLite::Database* db = given;
        // A connection is opened only when the caller gave none. If that fails, the video is
        // opened all the same, with the table as the caller passed it.
        if (!db && OpenExperimentDb(own, nullptr, true, false, false))
            db = &own;
        if (db)
            LoadVideoFrameTimes(*db, video->m_Id, times);
        info.m_pTimes = &times;
    }
    engine.SetProcessOnChange(false);
    return engine.OpenVideoFile(&path, &info) == kOpenDone;
}

// The settings the test is detected with, on its own protocol copy's arena.
CDetectionSettings TestSettings(const CParamsDetection& params, const CTestRecord& test,
                                const CInfosTestContext& experiment)
{
    CDetectionSettings settings;
    settings.SetFromParams(
        &params, ResolveTestDetection(&test, experiment, experiment.GetDefaultAnimalSize()).m_animal);
    settings.SetArena(&test.m_Protocol.m_Zones, &test.m_EffectiveAdjust);
    return settings;
}

bool BuildAutomatic(CParamsDetection& params, const CTestRecord& test, const CInfosTestContext& experiment,
                    SQLite::Database* db)
{
    CVideoEngine engine;
    CFrameTimeTable times;
    if (!OpenTestVideo(engine, times, test, experiment, db))
        return false;
    const CDetectionSettings settings = TestSettings(params, test, experiment);
    return engine.AutoDetectSetup(params.m_imgRef, &settings, &test.m_Protocol.m_Zones);
}

bool BuildFromRecipe(CParamsDetection& params, const CTestRecord& test, const CInfosTestContext& experiment,
                     SQLite::Database* db)
{
    CVideoEngine engine;
    CFrameTimeTable times;
    if (!OpenTestVideo(engine, times, test, experiment, db))
        return false;
    CDetectionSettings arena;
    arena.SetArena(&test.m_Protocol.m_Zones, &test.m_EffectiveAdjust);
    // The mode decides between colour and grey, and the same choice is used for computing the
    // image and for decoding it below.
    const bool colour = ModeTraits(params.m_nMode).m_bColourReference;
    if (!engine.ComputeReferenceImage(params.m_imgRefRaw, params.m_strRefFrames, !colour, &arena))
        return false;
    // The same JPEG losses as the image the library keeps when the user saves it.
    std::vector<std::uint8_t> jpeg;
    if (!cv::imencode(".jpg", params.m_imgRefRaw, jpeg))
        return false;
    // m_imgRefRaw keeps the image as computed, while m_imgRef, the one detection uses, is the
    // decoded JPEG.
    params.m_imgRef = cv::imdecode(jpeg, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE);
    return !params.m_imgRef.empty();
}

} // namespace

bool PrepareReferenceImage(CParamsDetection& params, const CTestRecord* test,
                           const CInfosTestContext& experiment, SQLite::Database* given)
{
    // Tested before the release below, so that a null test leaves the images alone.
    if (test == nullptr)
        return false;
    // Released before the mode is looked at, so an image made for another test or mode cannot
    // remain, even when this mode needs none.
    params.m_imgRef.release();
    params.m_imgRefRaw.release();
    if (!ModeTraits(params.m_nMode).m_bReference)
        return true;
    // Comes before the id is looked at: a mode that builds its floor reference ignores both the
    // library row and the recipe.
    if (params.BuildsFloorReference())
    {
        const bool made = BuildAutomatic(params, *test, experiment, given);
        if (!made)
            params.m_imgRef.release();
        return made;
    }
    bool ok = false;
    // Zero means the recipe, a positive id a library row. A negative id has no row and fails
    // without a database being opened.
    if (params.m_nIdImgRef != 0)
    {
        SQLite::Database own;
        ok = params.m_nIdImgRef > 0 && (given || OpenExperimentDb(own, nullptr, true, false, false)) &&
             ReadImgRefImage(given ? *given : own, params.m_nIdImgRef, params.m_imgRef);
    }
    else
        ok = BuildFromRecipe(params, *test, experiment, given);
    if (!ok)
    {
        // The recipe can fail after m_imgRefRaw was computed, at the JPEG step, so both images are
        // released.
        params.m_imgRef.release();
        params.m_imgRefRaw.release();
    }
    return ok;
}
