#pragma once

// The progress dialog's worker that reads the time of every frame of a video record's file.

struct tUPWorkerData;
class CVideoFile;
class wxWindow;

// data's argument is the CVideoFile measured; its m_pWorkerEngine, when set, scans the file into
// the record's frame-time table. A cancel leaves the table empty. Always true.
bool BuildFrameTimesWorker(tUPWorkerData* data);

// The scan of video under the progress dialog (title 1255, status 1256, progress and Cancel).
void RunFrameTimesScan(wxWindow* parent, CVideoFile& video);
