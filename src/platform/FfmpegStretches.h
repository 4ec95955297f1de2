#pragma once

// Decodes a video stream in stretches, each from a key frame past which no later frame refers (an
// IDR picture of H.264 or HEVC) to the next, each stretch on a single-threaded decoder of its own,
// several at once, and gives the frames in the order one decoder fed the same packets gives them.
// Several analyses sharing the cores each on FFmpeg's frame threads used them far less than as
// many single-threaded decoders: those threads wait on each other. The price is memory: a stretch
// decoded ahead keeps its frames until they are read, so each stretch keeps a bounded number; a
// stream whose stretches are longer than that is decoded on frame threads instead.
//
// The packets are read on the caller's thread from the format context it lends. One caller thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVCodec;
struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace platform
{

class CFfmpegStretches
{
public:
    // Whether a stream of these parameters can be cut so: H.264 and HEVC.
    static bool CanCut(const AVCodecParameters* parameters);

    // decoders: stretches decoded at once; bytesAhead: what their decoded frames may hold in all;
    // firstThreads: the frame threads of the first stretch after the start or a restart (0:
    // FFmpeg's count), which is all there is of a stream with no IDR frame after its first.
    // ownBytes: pictures of that size and more get memory of their own (the rest the program's pool,
    // which the caller keeps while this lives); it outlives this.
    CFfmpegStretches(AVFormatContext* format, int stream, int decoders, size_t bytesAhead, int firstThreads,
                     const size_t* ownBytes);
    ~CFfmpegStretches();
    CFfmpegStretches(const CFfmpegStretches&) = delete;
    CFfmpegStretches& operator=(const CFfmpegStretches&) = delete;

    // False when the decoder cannot be made.
    bool IsReady() const { return m_pCodec != nullptr && m_pParameters != nullptr; }
    // The next frame: 0; AVERROR_EOF at the end; FFmpeg's error code of a failure, told once the
    // frames decoded before it are given.
    int Receive(AVFrame* frame);
    // Lets everything read so far go, once the format context stands elsewhere.
    void Restart();
    // Stretches begun since it was made.
    int Started() const { return m_nStarted; }

private:
    struct tStretch;

    // Whether the packet begins a stretch: a key frame with an IDR picture in it.
    bool StartsStretch(const AVPacket* packet) const;
    // Reads packets while a stretch may start or the newest needs more.
    void Fill();
    // frameThreads: on a decoder of its own with the first stretch's frame threads.
    void Start(AVPacket* packet, bool frameThreads);
    void Seal(tStretch& stretch);
    void Run();
    // own: the thread's single-threaded decoder, made at its first stretch that takes it.
    void Decode(tStretch& stretch, AVCodecContext*& own);
    // Null with FFmpeg's error code when it cannot be made.
    AVCodecContext* OpenDecoder(int threads, int& error) const;
    // Waits for room and hands the frame over; false when the stretch is cancelled.
    bool Deliver(tStretch& stretch, AVFrame* frame);

    AVFormatContext* m_pFormat;
    int m_nStream;
    const AVCodec* m_pCodec = nullptr;
    AVCodecParameters* m_pParameters = nullptr;
    int m_nCodecId = 0;
    // Bytes of a unit's length before it in MP4 and Matroska; 0: units after start codes.
    int m_nLengthSize = 0;
    size_t m_nMostInFlight;
    size_t m_nMostFrames = 0;
    int m_nFirstThreads;
    const size_t* m_pOwnBytes;

    // The caller's thread alone touches these.
    std::deque<std::shared_ptr<tStretch>> m_flight;
    AVPacket* m_pHeld = nullptr;
    bool m_bEnd = false;
    // Why reading stopped short of the end, told after the frames read before it.
    int m_nFailure = 0;
    // Once: at the next IDR frame, then no more.
    enum class Cutting
    {
        Yes,
        Once,
        No
    };
    Cutting m_eCutting = Cutting::Yes;
    int m_nStarted = 0;

    std::mutex m_mutex;
    std::condition_variable m_todoReady;
    std::condition_variable m_packetsReady;
    std::condition_variable m_room;
    std::condition_variable m_ready;
    std::deque<std::shared_ptr<tStretch>> m_todo;
    // A decoder ran out of packets of a stretch not yet sealed.
    bool m_bHungry = false;
    bool m_bCallerWaiting = false;
    int m_nWaitingForRoom = 0;
    bool m_bStop = false;
    std::vector<std::thread> m_threads;
};

} // namespace platform
