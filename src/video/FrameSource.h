#pragma once

// The frames of an open video file as an analysis takes them: put at a frame by the file's exact
// seek, decoded ahead on a thread of the source's own (through FFmpeg's libraries once they proved
// VideoCapture's bytes), handed out in order, their buffers given back for the decoder to reuse,
// and stopped, which joins that thread. Frames are 8-bit BGR: every detection mode segments colour
// and the display shows it.
//
// One owner thread calls every member. From Start to Stop the file's VideoCapture belongs to the
// decoding thread: the owner must not touch it, and the exact seek is then called on that thread.

#include "video/FrameReadAhead.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <wx/string.h>

#include <functional>
#include <string>

// What a frame source reads.
struct tFrameSourceFile
{
    // Open; not owned.
    platform::CFileCapture* m_pCapture = nullptr;
    // Given, FFmpeg's libraries may take over from VideoCapture; empty: VideoCapture alone.
    std::string m_strPath;
    // A constant-rate file: FFmpeg's reader numbers its frames by their time stamps, so that frames
    // a damaged stretch lost leave their numbers out.
    bool m_bByStamps = false;
    // The file's exact seek: the frame of that index (counted from the file's first frame) into
    // frame, VideoCapture left right after it; false unless it stood exactly on that frame.
    std::function<bool(int index, cv::Mat& frame)> m_readAt;
    // Makes the reader of FFmpeg's libraries; empty: the usual one.
    CFrameReadAhead::MakeReader m_make;
};

class CFrameSource
{
public:
    CFrameSource() = default;
    ~CFrameSource() { Stop(); }
    CFrameSource(const CFrameSource&) = delete;
    CFrameSource& operator=(const CFrameSource&) = delete;

    // The file, where its VideoCapture stands (the index of the frame it gives next) and the threads
    // its reading may use; stops a run first. False, with an error, when the file is not open.
    bool Open(tFrameSourceFile file, int next, const tReadThreads& budget);
    // Stands so that the next frame handed out is that index: a rewind for 0, else the exact seek.
    // False, with an error, when the file has no such frame. Stops a run first.
    bool Seek(int index);
    // Decodes on a thread of its own from the frame it stands on, at most count frames; convertOnTake:
    // each converted only when Next asks for it (large frames).
    void Start(int count, bool convertOnTake = false);
    // The next frame in order, swapped into frame: the buffer frame held is given back. lost: frames
    // lost just before it. False at the end, after count frames, on a decoding error (GetLastError)
    // or once stopped; frame is then untouched.
    bool Next(cv::Mat& frame, int* lost = nullptr);
    // Joins the decoding thread; frames the owner holds stay valid. Returns how many frames
    // VideoCapture stands past the one after the last frame handed out (below zero: behind it), so
    // that the owner can seek it back.
    int Stop();
    // Whether FFmpeg's libraries gave the frames since the first few; read after Stop.
    bool UsedFastReader() const { return m_ahead.UsedFastReader(); }
    // The text of the error that ended the frames (empty at the end of the file or a stop); read
    // after Stop.
    const wxString& GetLastError() const { return m_strError.empty() ? m_ahead.GetLastError() : m_strError; }
    const tReadThreads& GetBudget() const { return m_budget; }

private:
    tFrameSourceFile m_file;
    tReadThreads m_budget;
    CFrameReadAhead m_ahead;
    // The index of the frame the source stands on: VideoCapture's next while no thread runs.
    int m_nAt = 0;
    // Frames passed since Start, lost ones included, up to the last handed out.
    int m_nTaken = 0;
    bool m_bStarted = false;
    wxString m_strError;
    cv::Mat m_scratch;
};
