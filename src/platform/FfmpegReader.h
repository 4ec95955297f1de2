#pragma once

// Reads the frames of a video file through FFmpeg's own libraries, each converted into a BGR image
// with the arithmetic OpenCV's reader uses, so that a frame is the same bytes as cv::VideoCapture's.
// A plain VideoCapture converts on the one thread that calls read and then copies the frame once
// more; with several conversion threads this reader converts the frames after the one asked for,
// each whole on one of them, while the caller's thread only decodes: the caller's thread is what an
// analysis waits on, and a frame converted whole needs no meeting of threads.
//
// One thread at a time.

#include <opencv2/core.hpp>

#include <cstddef>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace platform
{

class CFfmpegStretches;
class CPictureReuse;

class CFfmpegReader
{
public:
    CFfmpegReader();
    virtual ~CFfmpegReader();
    CFfmpegReader(const CFfmpegReader&) = delete;
    CFfmpegReader& operator=(const CFfmpegReader&) = delete;

    // threads: those of the colour conversion (1: on the caller's thread); decoderThreads: the
    // decoder's, 0 for what FFmpeg chooses (as many as the cores). stretches: more than one decodes
    // H.264 and HEVC in that many stretches at once between IDR frames, each single-threaded but
    // the first after the start or a seek, on decoderThreads; their frames decoded ahead hold
    // stretchBytes at most.
    bool Open(const std::string& path, int threads, int decoderThreads = 0, int stretches = 0,
              size_t stretchBytes = 0);
    // Decoded pictures from this size on get memory of their own, given back to the system as soon
    // as the decoder lets them go, rather than the pool's (FfmpegPictures.h), which keeps idle
    // pictures beside the ones still referenced (a tenth of a gigabyte each at 8192x8192).
    static constexpr size_t kOwnPictureBytes = size_t(32) << 20;
    // Tests only: the size that decides at the next Open, in place of kOwnPictureBytes.
    void SetOwnPictureBytes(size_t bytes) { m_nOwnPictureBytes = bytes; }
    // Stands so that the next Read gives the frame of that index, counted from the stream's start
    // by its time stamp at the stream's frame rate. False when the stream has no such frame.
    bool SeekToIndex(int index);
    // The next frame into bgr, whose buffer is reused when it is the frame's size, continuous and
    // not shared. False at the end of the stream or on an error (GetLastError).
    virtual bool Read(cv::Mat& bgr);
    // Read in two steps, for a caller that does not want every frame's colours: Grab decodes and
    // numbers the next frame, Retrieve converts the frame last grabbed (again if asked again). With
    // one conversion thread only (the caller's); false, with an error, with more.
    bool Grab();
    bool Retrieve(cv::Mat& bgr);
    // The index of the frame the last Read gave, as SeekToIndex counts: the first frame after Open or
    // a seek is where it stands, each later one moves on by its time stamp's step from the frame
    // before at the stream's rate (one frame without stamps). Frames a damaged stretch lost leave a
    // gap; a stamp that does not move on gives an index at or before the previous one.
    virtual int GetIndex() const { return m_nIndex; }
    void Close();
    bool IsOpened() const { return m_pFormat != nullptr; }
    const std::string& GetLastError() const { return m_strError; }
    // How many stretches the decoding began since Open; 0 when it is not decoded in stretches.
    int GetStretchesStarted() const;
    // The stream's frame rate, as SeekToIndex counts with it.
    double GetFps() const { return m_dFps; }
    // The time of the frame the last Read gave, in ms from the stream's start; -1 without a stamp.
    // With one conversion thread only: with more, the reader numbers frames ahead of those read.
    double GetLastStampMs() const;
    // What the container says of the video stream, without decoding: false when it has none.
    struct tStreamInfo
    {
        int width = 0;
        int height = 0;
        // As the container gives it, 0 when unknown.
        long long frames = 0;
        double durationSeconds = 0.0;
        unsigned codecTag = 0;
    };
    static bool Probe(const std::string& path, tStreamInfo& info);
    // The stream of the open file, as Probe tells it.
    tStreamInfo GetStreamInfo() const;

protected:
    // Keeps the reason of a failure (code: FFmpeg's error code); always false.
    bool Fail(const char* what, int code);

private:
    class CConverter;

    bool Receive();
    int IndexOf(const AVFrame* frame) const;
    static long long StampOf(const AVFrame* frame);
    // The index of the frame just received, counted on from the one received before.
    int NumberFrame();
    bool ReadAhead(cv::Mat& bgr);

    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVFrame* m_pFrame = nullptr;
    // The frame Grab took, until the next Grab, Read or seek.
    AVFrame* m_pGrabbed = nullptr;
    std::unique_ptr<CConverter> m_pConverter;
    // In place of the decoder when the stream is decoded in stretches.
    std::unique_ptr<CFfmpegStretches> m_pStretches;
    // Keeps the pictures the decoders let go for their next frames, from Open to Close.
    std::unique_ptr<CPictureReuse> m_pPictures;
    int m_nStream = -1;
    int m_nThreads = 1;
    size_t m_nOwnPictureBytes = kOwnPictureBytes;
    double m_dFps = 0.0;
    double m_dTimeBase = 0.0;
    long long m_nStart = 0;
    // The stamp-derived index of the first frame, which is frame 0.
    int m_nFirstIndex = 0;
    int m_nIndex = -1;
    // The index of the last frame received, which the converter may not have handed out yet.
    int m_nNumbered = -1;
    // What the next frame's index is when it is the first since Open or a seek; -1 otherwise.
    int m_nFreshIndex = 0;
    long long m_nLastStamp = 0;
    bool m_bDrained = false;
    bool m_bHaveFrame = false;
    // The decoder gave its last frame, or failed, while frames before it were still converting.
    bool m_bEnded = false;
    std::string m_strError;
};

} // namespace platform
