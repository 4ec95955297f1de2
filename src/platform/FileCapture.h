#pragma once

// Reads a video file through cv::VideoCapture's interface, the part of it a file reader needs.
// VideoCapture's FFmpeg decoder runs a frame thread per core, whose count cannot be set: each holds
// its own pictures, which for an 8192x8192 stream comes to gigabytes. A stream whose frames are that
// large is therefore read through CFfmpegReader instead, with as many decoder threads as a memory
// budget allows and the colour conversion on the caller's thread; its frames are the same bytes,
// its frame numbers and times those of the stamps (VideoCapture's quirks about the last frames'
// times aside).
//
// One thread at a time.

#include "platform/FfmpegReader.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform
{

class CFileCapture
{
public:
    // What the decoding of one file may hold in decoded pictures, about.
    static constexpr size_t kDecoderBytes = size_t(256) << 20;

    CFileCapture() = default;
    CFileCapture(const std::string& path, int apiPreference) { open(path, apiPreference); }
    CFileCapture(const CFileCapture&) = delete;
    CFileCapture& operator=(const CFileCapture&) = delete;

    // apiPreference: as VideoCapture takes it; the own reader serves CAP_FFMPEG and CAP_ANY.
    bool open(const std::string& path, int apiPreference = cv::CAP_ANY);
    bool isOpened() const;
    void release();
    bool grab();
    bool retrieve(cv::OutputArray image);
    bool read(cv::OutputArray image);
    // POS_MSEC, POS_FRAMES, FPS, FRAME_COUNT, FRAME_WIDTH, FRAME_HEIGHT, FOURCC and BACKEND.
    double get(int property) const;
    // POS_FRAMES and POS_MSEC: the next grab gives that frame, or fails when there is none.
    bool set(int property, double value);

    // op moves the reader, but only once something reads, seeks or asks where the reader stands: a
    // seek that nobody may need, such as putting the reader back where a run left off before the
    // file is closed, then costs no decoding. op may use this capture; an op given replaces the one
    // waiting, and release or open drop it. Asking for the size, rate, count, codec or back end does
    // not run it.
    void Later(std::function<void()> op) { m_later = std::move(op); }
    bool HasLater() const { return static_cast<bool>(m_later); }

    // Whether the file is read by the own reader, which a caller need not check against another.
    bool IsOwnReader() const { return m_own != nullptr; }
    // The decoder threads a stream of frames that size gets from the own reader; 0 when VideoCapture
    // reads it (within the budget with a frame thread per core).
    static int OwnDecoderThreads(int width, int height, unsigned cores, size_t budget = kDecoderBytes);
    // The frame threads whose pictures of frames that size fit within the budget, one at least.
    static int DecoderThreadsWithin(int width, int height, unsigned cores, size_t budget);
    // Tests only: the budget that decides, in place of kDecoderBytes.
    void SetDecoderBytes(size_t bytes) { m_nDecoderBytes = bytes; }

private:
    // Runs the op waiting, if any. Const for get: the reader's place is what the capture promises,
    // whenever it is reached.
    void RunLater() const;

    cv::VideoCapture m_capture;
    std::unique_ptr<CFfmpegReader> m_own;
    CFfmpegReader::tStreamInfo m_info;
    size_t m_nDecoderBytes = kDecoderBytes;
    bool m_bGrabbed = false;
    // After a seek that found no frame: nothing to grab until the next seek.
    bool m_bLost = false;
    // The index of the frame the next grab gives.
    int m_nNext = 0;
    double m_dMs = 0.0;
    mutable std::function<void()> m_later;
};

} // namespace platform
