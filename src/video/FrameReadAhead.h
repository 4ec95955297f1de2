#pragma once

// Decodes the frames of a file on a thread of its own, a few frames ahead of the analysis. Decoded
// frames wait in order; the buffers the consumer hands back are reused last in, first out, so the
// decoder writes into the buffer most recently in cache and a steady run allocates nothing. Either
// side sleeps only when it has nothing to do for a while, and is woken only when it sleeps: a frame
// changes hands without a system call.
//
// The reader belongs to the decoding thread from Start to Stop: nobody else may touch it then.
// Next and Stop are called by one consumer thread.

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <wx/string.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

class CFrameReadAhead
{
public:
    // Frames decoded ahead at most.
    static constexpr int kAhead = 3;

    CFrameReadAhead() = default;
    ~CFrameReadAhead() { Stop(); }
    CFrameReadAhead(const CFrameReadAhead&) = delete;
    CFrameReadAhead& operator=(const CFrameReadAhead&) = delete;

    // Reads from where the reader stands, at most maxFrames frames.
    void Start(cv::VideoCapture& reader, int maxFrames);
    // The next frame, swapped into frame (its old buffer goes back to the decoder). False at the end
    // of the file, after maxFrames, on a decoding error, or once stopped; frame is then untouched.
    bool Next(cv::Mat& frame);
    // Joins the decoder. Returns how many frames it read that Next never handed out, so the caller
    // knows the reader stands that many frames further than the last frame it took.
    int Stop();
    // Text of an image error that ended the decoding; read after Stop.
    const wxString& GetLastError() const { return m_strError; }

private:
    void Run();

    cv::VideoCapture* m_pReader = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    // Each side waits on its own condition and says so, so that the other notifies only a sleeper.
    std::condition_variable m_filled;
    std::condition_variable m_freed;
    bool m_bConsumerAsleep = false;
    bool m_bProducerAsleep = false;
    // Decoded frames, oldest at m_nHead.
    std::array<cv::Mat, kAhead> m_queue;
    int m_nHead = 0;
    int m_nCount = 0;
    // Buffers handed back, the latest on top.
    std::array<cv::Mat, kAhead + 1> m_free;
    int m_nFree = 0;
    int m_nMaxFrames = 0;
    int m_nRead = 0;
    int m_nTaken = 0;
    bool m_bEnd = false;
    bool m_bStop = false;
    wxString m_strError;
};
