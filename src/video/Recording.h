#pragma once

// A recording from a camera: what the recording thread is told to do, and the file it leaves for
// the user to keep or discard.

#include "db/FrameTimeTable.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

// Recordings are AVI: a file whose writer never closed (a killed run) keeps nearly all its frames.
// MPEG-4 Part 2, or uncompressed IYUV where that writer does not open.
inline constexpr int kRecordFourccMpeg4 = 0x34504D46; // "FMP4"
inline constexpr int kRecordFourccRaw = 0x56555949;   // "IYUV"
inline constexpr int kWriterFfmpeg = 1900;

// The protocol's timing of a recording, in ms; negative: none.
struct tRecordTiming
{
    int m_nDelayMs = -1;
    int m_nDurationMs = -1;
    // Frames a second to write at; 0 or less: the rate measured while recording.
    int m_nRate = 0;
    // The protocol's flow starts and stops the recording (through the engine's m_pFlow) in place
    // of the delay and duration.
    bool m_bByFlow = false;
};

// A finished recording, in the engine's own temporary files until it is kept or discarded.
struct tRecording
{
    wxString m_strPath;
    // The frame times as they were written, one a line, flushed every second.
    wxString m_strTimesPath;
    CFrameTimeTable m_times;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // Seconds since 1970.
    std::int64_t m_nDate = 0;
    int m_nWriterApi = kWriterFfmpeg;
    int m_nFourcc = kRecordFourccMpeg4;

    bool IsEmpty() const { return m_strPath.empty(); }
    int GetFrameCount() const { return m_times.GetCount(); }
    std::uint32_t GetDuration() const
    {
        return m_times.GetCount() > 0 ? static_cast<std::uint32_t>(m_times[m_times.GetCount() - 1]) : 0;
    }
};

// Gives the recording a second, lasting name without ever replacing a file there, and checks that
// the file reads under it. False, with nothing changed and reason set, when either step fails.
bool LinkRecordingTo(const tRecording& recording, const wxString& destination, wxString& reason);
// After LinkRecordingTo: the temporary names go, and the recording is the file under destination.
void ReleaseRecordingNames(tRecording& recording, const wxString& destination);
// The two at once.
bool MoveRecordingTo(tRecording& recording, const wxString& destination, wxString& reason);
// Removes the recording's own files; never anything else.
void DeleteRecordingFiles(tRecording& recording);

// The recordings a run that ended without closing them left in folder: the recorder's own names
// of processes no longer running, plain files of this user. Paths only, in name order.
std::vector<tRecording> FindLeftRecordings(const wxString& folder);
// Fills a left recording from its files: the frames that read, their size, the times of its side
// file cut to those frames (a cut last line and anything not rising end them), the file's date.
// False when no frame can be kept.
bool ReadLeftRecording(tRecording& recording);
