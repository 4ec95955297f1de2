#pragma once

// A finished camera recording between the recorder and the experiment: described as the current
// video until the user keeps or drops it; kept as a video of the experiment with its file under
// its lasting name in one step that either wholly happens or leaves everything as it was; and
// the recordings a killed run left in the side folder, offered again. User-interface thread.

#include <wx/string.h>

#include <vector>

class CExperiment;
class CProtocol;
class CVideoEngine;
class CVideoFile;
struct tRecording;
struct tRecordTiming;

// The protocol's delay, duration (ms, negative: none) and rate of a recording; none without one.
tRecordTiming RecordTimingOf(const CProtocol* protocol);
// The side folder the engine records into, made when missing.
void PrepareRecordFolder(const CExperiment& experiment, CVideoEngine& engine);
// Before a recording or a live analysis on the current camera: the engine records into the side
// folder with the delay, duration and rate of the protocol it uses, the current test's (forTest:
// the record the recording fills is bound to the test) or the current video's. That protocol;
// null without one.
const CProtocol* PrepareCameraRecording(CExperiment& experiment, CVideoEngine& engine, bool forTest);

// What became of the recording of a live analysis at its end.
enum class eRunRecording
{
    // The run wrote no frame.
    None,
    // Stored as the test's video.
    Kept,
    // Not stored (reason says why): it waits as the pending recording for the user to keep or drop.
    Failed
};
// The recording of a live analysis becomes the current test's video, before its track is stored,
// so that the track's frames are always those of a stored video.
eRunRecording KeepAnalysisRecording(CExperiment& experiment, CVideoEngine& engine, wxString& reason);

// The engine's finished recording becomes the experiment's pending one, and the current video
// describes it (status "to keep or discard", its size, date, frame times, own time base). False
// when the engine left none.
bool TakeFinishedRecording(CExperiment& experiment, CVideoEngine& engine);

// Stores video, a record of the recording, as a new video of the experiment and gives the file
// its name "Video_<id>.mvf" in the side folder, inside the one transaction that writes the row:
// when the name cannot be given, the file does not read there or the commit fails, nothing is
// stored, the recording's files stay as they were and reason says why. On success the recording
// is the kept file, the video holds its id and the experiment's videos hold a copy.
bool StoreRecording(CExperiment& experiment, tRecording& recording, CVideoFile& video, wxString& reason);

// The pending recording kept as the current video (after the user edited it): the engine lets the
// file go first. On failure the pending recording and the current video stay for another try.
bool KeepPendingRecording(CExperiment& experiment, CVideoEngine* engine, wxString& reason);
// The pending recording's files go, and the current video forgets it.
void DropPendingRecording(CExperiment& experiment, CVideoEngine* engine);

// The recordings killed runs left in the experiment's side folder that still hold frames, read
// and ready to keep; those with none are removed on the way.
std::vector<tRecording> CollectLeftRecordings(const CExperiment& experiment);
// A video record of a left or finished recording: not stored, recorded, own time base.
void DescribeRecording(const tRecording& recording, CVideoFile& video);
