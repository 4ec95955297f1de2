/*
 * Carries a camera recording from the recorder to a stored video through two pieces of shared
 * state, the experiment's pending recording and its current video. The recorder first gets its
 * folder and timing. When it has finished, TakeFinishedRecording copies its result into the
 * pending slot and describes it in the current video. KeepPendingRecording then has StoreRecording
 * write the row and name the file, while DropPendingRecording deletes the files. Both close the
 * engine's source before touching them.
 */
#include "experiment/RecordingKeep.h"

#include "core/AppCore.h"
#include "core/LangFormat.h"
#include "experiment/Experiment.h"
#include "experiment/VideoRows.h"
#include "platform/Version.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <climits>

namespace
{

// Unit 0 is hours, 1 minutes and 2 seconds; another unit gives 0. A value of 2 with unit 1 becomes
// 120000.
int ToMs(int value, int unit)
{
    // A negative value means none whatever its unit, so it must not be scaled.
    if (value < 0)
        return -1;
    const long long ms = unit == 0   ? value * 3600000LL
                         : unit == 1 ? value * 60000LL
                         : unit == 2 ? value * 1000LL
                                     : 0;
    // The product is formed in 64 bits and capped here: 600 hours is 2160000000 ms, above the
    // 2147483647 an int can hold.
    return static_cast<int>(std::min<long long>(ms, INT32_MAX));
}

} // namespace

// Without a protocol the timing keeps the defaults of tRecordTiming.
tRecordTiming RecordTimingOf(const CProtocol* protocol)
{
    tRecordTiming timing;
    if (!protocol)
        return timing;
    timing.m_nDelayMs = ToMs(protocol->m_DelayRecordNoA, protocol->m_TypeDelayRecordNoA);
    timing.m_nDurationMs = ToMs(protocol->m_DurationRecordNoA, protocol->m_TypeDurationRecordNoA);
    timing.m_nRate = protocol->m_Zones.m_MaxFps;
    return timing;
}

void PrepareRecordFolder(const CExperiment& experiment, CVideoEngine& engine)
{
    const wxString folder = experiment.GetFilesFolder();
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    engine.Recorder().SetFolder(folder);
}

// For a test the pointer returned leads into m_CurrentTest itself, so it shows whatever that
// record holds later, not a snapshot.
const CProtocol* PrepareCameraRecording(CExperiment& experiment, CVideoEngine& engine, bool forTest)
{
    const CProtocol* protocol = nullptr;
    if (forTest)
    {
        const CTestRecord& test = experiment.m_CurrentTest;
        experiment.SetCurrentVideo(-1, test.m_IdProtocol, true, test.m_Id);
        protocol = &test.m_Protocol;
    }
    else
        protocol = experiment.FindProtocol(experiment.m_CurrentVideo.m_IdProtocol);
    // The two switches are set together and opposite, so the choice of an earlier recording cannot
    // linger beside the new one.
    engine.Run().SetUseTestProtocol(forTest);
    engine.Run().SetUseVideoProtocol(!forTest);
    PrepareRecordFolder(experiment, engine);
    engine.Recorder().SetTiming(RecordTimingOf(protocol));
    return protocol;
}

// Takes the recording, names it and stores it, in that order. After a failed store the recording
// is still pending, so the usual keep or drop can follow.
eRunRecording KeepAnalysisRecording(CExperiment& experiment, CVideoEngine& engine, wxString& reason)
{
    if (!TakeFinishedRecording(experiment, engine))
        return eRunRecording::None;
    CTestRecord& test = experiment.m_CurrentTest;
    CVideoFile& video = experiment.m_CurrentVideo;
    // A name already given wins; the test's title only fills an empty one.
    if (video.m_Name.empty())
        video.m_Name = test.GetTitle(experiment, true);
    // The recording is the very picture the test's arena was placed on: the new source keeps
    // that placing, which a change of video otherwise resets.
    const CAdjustArena placed = test.m_StoredAdjust;
    if (!KeepPendingRecording(experiment, &engine, reason))
        return eRunRecording::Failed;
    test.m_StoredAdjust = placed;
    // Runs after the placing is put back, so that the arena is worked out from it and not from the
    // reset one.
    test.UpdateArenaAdjustment(experiment);
    return eRunRecording::Kept;
}

void DescribeRecording(const tRecording& recording, CVideoFile& video)
{
    video.m_DateAcq = recording.m_nDate;
    video.m_NbFrames = recording.GetFrameCount();
    video.m_Duration = static_cast<int>(recording.GetDuration());
    video.m_Width = recording.m_nWidth;
    video.m_Height = recording.m_nHeight;
    video.m_FrameTimes = recording.m_times;
    video.m_nCaptureApi = recording.m_nWriterApi;
    video.m_nTimingStamp = platform::GetProgramVersionNumber();
    video.m_nFirstFrame = 0;
    // Both bounds are inclusive: 250 frames give 0 to 249. A recording without frames gives 0 to
    // 0, not -1.
    video.m_nLastFrame = std::max(0, recording.GetFrameCount() - 1);
    // The recorder's own stamps, one a frame.
    video.m_nTimeBase = 0;
}

// When the recorder has nothing to give, the pending recording and the current video are left
// untouched.
bool TakeFinishedRecording(CExperiment& experiment, CVideoEngine& engine)
{
    tRecording recording;
    if (!engine.Recorder().Take(recording))
        return false;
    // A recording not kept yet is not lost by another one: its files stay for the next opening.
    experiment.CurrentVideo().PendingRecording() = recording;
    engine.Source().SetTempVideoPath(recording.m_strPath);
    CVideoFile& video = experiment.m_CurrentVideo;
    DescribeRecording(recording, video);
    // Set after the description: the record has no row yet, and the status marks it as waiting for
    // the user's choice.
    video.m_Id = -1;
    video.m_Status = CVideoFile::kPendingRecording;
    return true;
}

bool StoreRecording(CExperiment& experiment, tRecording& recording, CVideoFile& video, wxString& reason)
{
    if (recording.IsEmpty())
    {
        reason = LangString(IDS_RECORDING_FILE_MISSING);
        return false;
    }
    // The work is done on a copy, so a failure leaves the caller's video as it was.
    CVideoFile row = video;
    row.m_Id = -1;
    row.m_File.clear();
    row.m_Status = CVideoFile::kRecorded;
    const wxString folder = experiment.GetFilesFolder();
    wxString destination;
    bool linked = false;
    SQLite::Database db;
    bool stored = false;
    if (OpenExperimentDb(db, nullptr, false, false, false))
        stored = SaveVideo(db, experiment, row, &recording.m_times,
                           [&](int id)
                           {
                               // The id is known only once the row is being written, hence the
                               // callback: id 12 gives Video_12.mvf. The folder is joined as it
                               // is, so it must end with a separator. Returning false makes the
                               // save fail.
                               destination = wxString::Format("%sVideo_%d.mvf", folder, id);
                               linked = LinkRecordingTo(recording, destination, reason);
                               return linked;
                           });
    if (!stored)
    {
        // The row is not there, so the name it would have had goes too.
        if (linked)
            ::unlink(destination.utf8_str());
        // A failed link has already given its own reason. If the link was made, a later step
        // failed, and if there is no reason the link was never tried; in both cases the database's
        // error is the one to tell.
        if (reason.empty() || linked)
            reason = FormatLang(IDS_RECORDING_NOT_STORED_FMT, db.GetLastError(), db.GetErrorMessage());
        return false;
    }
    // The recording's earlier names may go only now that the row is stored; until here they are
    // what a failure falls back on.
    ReleaseRecordingNames(recording, destination);
    if (AppCore().m_Settings.UseTempFile)
        experiment.Document().AddSessionFile(destination);
    // Put in before the two copies below, so that the caller's video and the experiment's list
    // both carry the frame times.
    row.m_FrameTimes = recording.m_times;
    video = row;
    experiment.UpdateVideo(row, false, false, false);
    return true;
}

bool KeepPendingRecording(CExperiment& experiment, CVideoEngine* engine, wxString& reason)
{
    if (engine)
    {
        // The source may be playing the pending file, so it is closed and its temporary path
        // cleared before the file changes its name.
        engine->CloseSource(true);
        engine->Source().SetTempVideoPath(wxString());
    }
    CVideoFile video = experiment.m_CurrentVideo;
    if (!StoreRecording(experiment, experiment.CurrentVideo().PendingRecording(), video, reason))
    {
        // The file is still under its old name, so the engine is pointed at it again.
        if (engine)
            engine->Source().SetTempVideoPath(experiment.CurrentVideo().PendingRecording().m_strPath);
        return false;
    }
    // After a successful store this record names the kept file. Emptying it keeps a later
    // DropPendingRecording from deleting a stored video.
    experiment.CurrentVideo().PendingRecording() = tRecording();
    experiment.m_CurrentVideo = video;
    return true;
}

void DropPendingRecording(CExperiment& experiment, CVideoEngine* engine)
{
    if (engine)
    {
        engine->CloseSource(true);
        engine->Source().SetTempVideoPath(wxString());
    }
    DeleteRecordingFiles(experiment.CurrentVideo().PendingRecording());
    // Only what described the footage is reset; the name and the protocol stay.
    CVideoFile& video = experiment.m_CurrentVideo;
    video.m_Width = video.m_Height = 0;
    video.m_DateAcq = 0;
    video.m_NbFrames = video.m_Duration = 0;
    video.m_Status = 0;
    video.m_FrameTimes.Free();
}

std::vector<tRecording> CollectLeftRecordings(const CExperiment& experiment)
{
    std::vector<tRecording> kept;
    for (tRecording& recording : FindLeftRecordings(experiment.GetFilesFolder()))
    {
        // The search yields candidates; reading one decides whether it is offered or its files are
        // deleted.
        if (ReadLeftRecording(recording))
            kept.push_back(recording);
        else
            DeleteRecordingFiles(recording);
    }
    return kept;
}
