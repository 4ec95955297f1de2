#pragma once

// Decodes the frames of a file on a thread of its own, a few frames ahead of the analysis. Decoded
// frames wait in order; the buffers the consumer hands back are reused last in, first out, so the
// decoder writes into the buffer most recently in cache and a steady run allocates nothing. Either
// side sleeps only when it has nothing to do for a while, and is woken only when it sleeps: a frame
// changes hands without a system call.
//
// Given the file's path, the decoding thread reads through FFmpeg's libraries instead, which is
// cheaper than VideoCapture, once the first frames of both readers proved the same bytes; otherwise
// it stays with VideoCapture. Should FFmpeg's reader fail later, the frame it could not give is read
// through VideoCapture by the caller's exact seek, and VideoCapture reads on from there.
//
// The reader belongs to the decoding thread from Start to Stop: nobody else may touch it then.
// Next and Stop are called by one consumer thread.

#include "platform/FfmpegReader.h"
#include "platform/FileCapture.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <wx/string.h>

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The threads a read-ahead's FFmpeg reader may use: by default as many as one analysis alone can
// use; fewer when several analyses share the cores.
struct tReadThreads
{
    // Threads converting whole frames ahead (1: the read-ahead converts each frame itself).
    int m_nConversion = 4;
    // The decoder's; 0: what FFmpeg chooses.
    int m_nDecoder = 0;
    // More than one: H.264 and HEVC decoded in that many stretches between IDR frames at once,
    // single-threaded each but the first after the start or a seek (on m_nDecoder), their frames
    // decoded ahead holding m_nStretchBytes at most.
    int m_nStretches = 0;
    size_t m_nStretchBytes = 0;
};

class CFrameReadAhead
{
public:
    // Frames decoded ahead at most, and what they may hold: a large frame has fewer ahead.
    static constexpr int kAhead = 3;
    static constexpr size_t kAheadBytes = size_t(128) << 20;
    // What the threads converting for FFmpeg's reader may hold in frames ahead.
    static constexpr size_t kConversionBytes = size_t(192) << 20;
    // Frames decoded ahead for frames of that many bytes.
    static int AheadFor(size_t frameBytes);
    // The threads of threads that frames of that size leave within the budgets.
    static tReadThreads ThreadsFor(const tReadThreads& threads, int width, int height, unsigned cores);

    CFrameReadAhead() = default;
    ~CFrameReadAhead() { Stop(); }
    CFrameReadAhead(const CFrameReadAhead&) = delete;
    CFrameReadAhead& operator=(const CFrameReadAhead&) = delete;

    // Reads the frame of that index (counted as Start's next) through the reader into frame, by
    // seeking; called on the decoding thread. False when the reader cannot give that very frame.
    using ReadAt = std::function<bool(int index, cv::Mat& frame)>;
    // Makes the reader that may take over from VideoCapture (FFmpeg's own by default).
    using MakeReader = std::function<std::unique_ptr<platform::CFfmpegReader>()>;

    // Reads from where the reader stands, at most maxFrames frames. With a path, next is the index
    // of the frame the reader gives next, counted from the file's first frame, and readAt the way
    // back to VideoCapture should FFmpeg's reader fail (without it, such a failure ends the frames).
    // byStamps: a constant-rate file, whose frames FFmpeg's reader numbers by their time stamps, so
    // that frames lost to damage leave their numbers out (VideoCapture stops at such damage).
    void Start(platform::CFileCapture& reader, int maxFrames, const std::string& path = {}, int next = 0,
               ReadAt readAt = {}, MakeReader make = {}, bool byStamps = false);
    // Taken by the next Start.
    void SetThreads(const tReadThreads& threads) { m_threads = threads; }
    // Taken by the next Start: each frame is decoded ahead but converted only once Next waits for it,
    // so that no converted frame is held beside the caller's (for large frames, at the cost of the
    // conversion's time). Through the capture alone: a reader being proved reads whole frames.
    void SetConvertOnTake(bool onTake) { m_bConvertOnTake = onTake; }
    // The next frame, swapped into frame (its old buffer goes back to the decoder); lost: how many
    // frames were lost just before it. False at the end of the file, after maxFrames, on a decoding
    // error, or once stopped; frame is then untouched.
    bool Next(cv::Mat& frame, int* lost = nullptr);
    // Joins the decoder. Returns how many frames the reader stands beyond the last frame Next handed
    // out: more when it ran ahead, fewer (below zero) when FFmpeg's reader took over from it.
    int Stop();
    // Whether FFmpeg's reader gave the frames since the first few; read after Stop.
    bool UsedFastReader() const { return m_bFastUsed; }
    // The index (as Start's next counts) of the frame FFmpeg's reader failed on after taking over,
    // -1 when it never failed; and its reason. Read after Stop.
    int GetFastFailedAt() const { return m_nFastFailedAt; }
    const std::string& GetFastError() const { return m_strFastError; }
    // Text of an image error that ended the decoding; read after Stop.
    const wxString& GetLastError() const { return m_strError; }

private:
    void Run();
    bool ReadFrame(cv::Mat& buffer, int& lost);
    bool ReadFrameOnTake(cv::Mat& buffer);
    bool ReadFastFrame(cv::Mat& buffer, int& lost);
    bool TakeFastFrame(cv::Mat& buffer, int& at);
    bool CheckFastFrame(const cv::Mat& frame);
    bool ReadAfterFastFailure(cv::Mat& buffer);

    platform::CFileCapture* m_pReader = nullptr;
    // This run's: AheadFor the file's frames, and when either side is woken.
    int m_nAhead = kAhead;
    int m_nWakeConsumerAt = kAhead - 1;
    int m_nWakeProducerAt = 1;
    // m_threads within the budgets for this run's frames.
    tReadThreads m_bounded;
    std::thread m_thread;
    std::mutex m_mutex;
    // Each side waits on its own condition and says so, so that the other notifies only a sleeper.
    std::condition_variable m_filled;
    std::condition_variable m_freed;
    bool m_bConsumerAsleep = false;
    bool m_bProducerAsleep = false;
    // Decoded frames, oldest at m_nHead, with the frames lost before each.
    std::array<cv::Mat, kAhead> m_queue;
    std::array<int, kAhead> m_lost{};
    int m_nHead = 0;
    int m_nCount = 0;
    // Buffers handed back, the latest on top.
    std::array<cv::Mat, kAhead + 1> m_free;
    int m_nFree = 0;
    int m_nMaxFrames = 0;
    // Frames passed since Start, lost ones included: by the decoder, and up to the last handed out.
    int m_nRead = 0;
    int m_nTaken = 0;
    bool m_bEnd = false;
    bool m_bStop = false;
    wxString m_strError;
    // The decoding thread's own: FFmpeg's reader while it is checked against VideoCapture, then
    // alone once proved.
    enum class Source
    {
        Capture,
        Checking,
        Fast
    };
    Source m_source = Source::Capture;
    std::unique_ptr<platform::CFfmpegReader> m_fast;
    ReadAt m_readAt;
    MakeReader m_make;
    int m_nFastFailedAt = -1;
    std::string m_strFastError;
    std::string m_strPath;
    tReadThreads m_threads;
    bool m_bConvertOnTake = false;
    int m_nNext = 0;
    bool m_bByStamps = false;
    // The frame after one whose stamp jumped, read to tell a gap from a damaged stamp.
    cv::Mat m_held;
    int m_nHeldAt = 0;
    bool m_bHeld = false;
    bool m_bHeldFailed = false;
    int m_nCaptureRead = 0;
    int m_nChecked = 0;
    int m_nChanges = 0;
    cv::Mat m_check;
    cv::Mat m_previous;
    bool m_bFastUsed = false;
};
