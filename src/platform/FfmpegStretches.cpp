#include "platform/FfmpegStretches.h"

#include "platform/FfmpegPictures.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace platform
{

namespace
{

// Packets read ahead of the newest stretch's decoder at most: a key-frame interval or two of
// compressed frames, so that the next stretch's start is found while that decoder works.
constexpr size_t kMostBacklog = 512;
// Frames a stretch keeps at least, whatever the memory allowed: fewer would let the decoders
// ahead do next to nothing.
constexpr size_t kLeastFrames = 16;

bool IsIdrUnit(int codec, uint8_t header)
{
    if (codec == AV_CODEC_ID_H264)
        return (header & 0x1f) == 5;
    // HEVC's IDR_W_RADL and IDR_N_LP.
    const int type = (header >> 1) & 0x3f;
    return type == 19 || type == 20;
}

} // namespace

struct CFfmpegStretches::tStretch
{
    // Those not yet sent to its decoder.
    std::deque<AVPacket*> packets;
    // Decoded, not yet taken.
    std::deque<AVFrame*> frames;
    // Every packet of the stretch is in.
    bool sealed = false;
    bool started = false;
    // Its decoder's frame threads: more than one, or 0, on a decoder made for it alone.
    int threads = 1;
    // Packets given to it so far; the caller's thread alone touches it.
    size_t size = 1;
    // Its decoder gave its last frame, failed or gave up.
    bool finished = false;
    bool cancelled = false;
    bool starving = false;
    int error = 0;

    ~tStretch()
    {
        for (AVPacket* packet : packets)
            av_packet_free(&packet);
        for (AVFrame* frame : frames)
            av_frame_free(&frame);
    }
};

bool CFfmpegStretches::CanCut(const AVCodecParameters* parameters)
{
    return parameters != nullptr &&
           (parameters->codec_id == AV_CODEC_ID_H264 || parameters->codec_id == AV_CODEC_ID_HEVC);
}

CFfmpegStretches::CFfmpegStretches(AVFormatContext* format, int stream, int decoders, size_t bytesAhead,
                                   int firstThreads, const size_t* ownBytes)
    : m_pFormat(format), m_nStream(stream), m_nMostInFlight(static_cast<size_t>(std::max(1, decoders)) + 1),
      m_nFirstThreads(std::max(0, firstThreads)), m_pOwnBytes(ownBytes)
{
    const AVCodecParameters* source = format->streams[stream]->codecpar;
    if (!CanCut(source))
        return;
    m_pCodec = avcodec_find_decoder(source->codec_id);
    // The decoders' own copy: reading packets may change the stream's.
    m_pParameters = avcodec_parameters_alloc();
    if (m_pCodec == nullptr || m_pParameters == nullptr || avcodec_parameters_copy(m_pParameters, source) < 0)
    {
        m_pCodec = nullptr;
        return;
    }
    m_nCodecId = source->codec_id;
    const uint8_t* extra = source->extradata;
    // A configuration record (version 1) says how long a unit's length is; otherwise start codes.
    if (extra != nullptr && extra[0] == 1)
    {
        if (m_nCodecId == AV_CODEC_ID_H264 && source->extradata_size >= 7)
            m_nLengthSize = (extra[4] & 3) + 1;
        else if (m_nCodecId == AV_CODEC_ID_HEVC && source->extradata_size >= 23)
            m_nLengthSize = (extra[21] & 3) + 1;
    }
    int frameBytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(source->format), source->width,
                                              source->height, 1);
    if (frameBytes <= 0)
        frameBytes = std::max(1, source->width * source->height * 2);
    m_nMostFrames = std::max(kLeastFrames, bytesAhead / m_nMostInFlight / static_cast<size_t>(frameBytes));
    for (int i = 0; i < std::max(1, decoders); ++i)
        m_threads.emplace_back(&CFfmpegStretches::Run, this);
}

CFfmpegStretches::~CFfmpegStretches()
{
    Restart();
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_todoReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
    avcodec_parameters_free(&m_pParameters);
}

bool CFfmpegStretches::StartsStretch(const AVPacket* packet) const
{
    if ((packet->flags & AV_PKT_FLAG_KEY) == 0 || packet->data == nullptr)
        return false;
    const uint8_t* at = packet->data;
    const uint8_t* const end = at + packet->size;
    if (m_nLengthSize > 0)
    {
        while (end - at > m_nLengthSize)
        {
            size_t length = 0;
            for (int i = 0; i < m_nLengthSize; ++i)
                length = length << 8 | *at++;
            if (length == 0 || length > static_cast<size_t>(end - at))
                return false;
            if (IsIdrUnit(m_nCodecId, *at))
                return true;
            at += length;
        }
        return false;
    }
    for (; end - at > 3; ++at)
    {
        if (at[0] == 0 && at[1] == 0 && at[2] == 1)
        {
            if (IsIdrUnit(m_nCodecId, at[3]))
                return true;
            at += 2;
        }
    }
    return false;
}

void CFfmpegStretches::Start(AVPacket* packet, bool frameThreads)
{
    ++m_nStarted;
    auto stretch = std::make_shared<tStretch>();
    stretch->packets.push_back(packet);
    if (frameThreads)
        stretch->threads = m_nFirstThreads;
    m_flight.push_back(stretch);
    {
        std::lock_guard lock(m_mutex);
        m_todo.push_back(std::move(stretch));
    }
    m_todoReady.notify_one();
}

void CFfmpegStretches::Seal(tStretch& stretch)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        stretch.sealed = true;
        wake = stretch.starving;
    }
    if (wake)
        m_packetsReady.notify_all();
}

void CFfmpegStretches::Fill()
{
    while (!m_bEnd)
    {
        if (m_pHeld != nullptr)
        {
            if (m_flight.size() >= m_nMostInFlight)
                return;
            const bool last = m_eCutting == Cutting::Once;
            Start(std::exchange(m_pHeld, nullptr), last);
            if (last)
                m_eCutting = Cutting::No;
            continue;
        }
        tStretch* newest = m_flight.empty() ? nullptr : m_flight.back().get();
        if (newest != nullptr)
        {
            std::lock_guard lock(m_mutex);
            if (newest->packets.size() >= kMostBacklog)
                return;
        }
        AVPacket* packet = av_packet_alloc();
        if (packet == nullptr)
        {
            // Told once the frames before are given, rather than taken for the end of the file.
            m_nFailure = AVERROR(ENOMEM);
            m_bEnd = true;
            if (newest != nullptr)
                Seal(*newest);
            return;
        }
        if (av_read_frame(m_pFormat, packet) < 0)
        {
            // The end of the file, or a damaged tail: the decoders give what they hold.
            av_packet_free(&packet);
            m_bEnd = true;
            if (newest != nullptr)
                Seal(*newest);
            return;
        }
        if (packet->stream_index != m_nStream)
        {
            av_packet_free(&packet);
            continue;
        }
        if (newest == nullptr)
        {
            // Nothing else is decoded beside it until an IDR frame comes, if ever.
            Start(packet, true);
            continue;
        }
        if (m_eCutting != Cutting::No && StartsStretch(packet))
        {
            Seal(*newest);
            m_pHeld = packet;
            continue;
        }
        // A stretch longer than a stretch's frames may be is decoded little ahead of its reading,
        // on one thread: the rest of the stream goes to one decoder on frame threads, from the
        // next IDR frame on if this one has a single thread.
        if (++newest->size > m_nMostFrames && m_eCutting == Cutting::Yes)
            m_eCutting = newest->threads != 1 ? Cutting::No : Cutting::Once;
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            newest->packets.push_back(packet);
            wake = newest->starving;
        }
        if (wake)
            m_packetsReady.notify_all();
    }
}

int CFfmpegStretches::Receive(AVFrame* frame)
{
    for (;;)
    {
        Fill();
        if (m_flight.empty())
            return m_nFailure < 0 ? std::exchange(m_nFailure, 0) : AVERROR_EOF;
        tStretch& oldest = *m_flight.front();
        std::unique_lock lock(m_mutex);
        m_bCallerWaiting = true;
        m_ready.wait(lock, [&] { return !oldest.frames.empty() || oldest.finished || m_bHungry; });
        m_bCallerWaiting = false;
        if (!oldest.frames.empty())
        {
            AVFrame* decoded = oldest.frames.front();
            oldest.frames.pop_front();
            const bool wake = m_nWaitingForRoom > 0;
            lock.unlock();
            if (wake)
                m_room.notify_all();
            av_frame_move_ref(frame, decoded);
            av_frame_free(&decoded);
            return 0;
        }
        if (m_bHungry)
        {
            // A decoder waits for packets only this thread reads.
            m_bHungry = false;
            continue;
        }
        const int error = oldest.error;
        lock.unlock();
        m_flight.pop_front();
        if (error < 0)
            return error;
    }
}

void CFfmpegStretches::Restart()
{
    {
        std::unique_lock lock(m_mutex);
        m_todo.clear();
        for (const auto& stretch : m_flight)
            stretch->cancelled = true;
        m_packetsReady.notify_all();
        m_room.notify_all();
        m_bCallerWaiting = true;
        m_ready.wait(lock,
                     [this]
                     {
                         return std::all_of(m_flight.begin(), m_flight.end(),
                                            [](const auto& stretch)
                                            { return !stretch->started || stretch->finished; });
                     });
        m_bCallerWaiting = false;
        m_bHungry = false;
    }
    m_flight.clear();
    av_packet_free(&m_pHeld);
    m_bEnd = false;
    m_nFailure = 0;
    // What the stream's stretches are stays known; the first stretch is on frame threads anyway.
    if (m_eCutting == Cutting::Once)
        m_eCutting = Cutting::No;
}

void CFfmpegStretches::Run()
{
    pthread_setname_np(pthread_self(), "stretch decoder");
    // One decoder a thread for all its stretches: the frames it gave, once let go, are its next
    // frames' memory, rather than new memory for every stretch.
    AVCodecContext* codec = nullptr;
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_todoReady.wait(lock, [this] { return m_bStop || !m_todo.empty(); });
        if (m_bStop)
            break;
        std::shared_ptr<tStretch> stretch = std::move(m_todo.front());
        m_todo.pop_front();
        stretch->started = true;
        lock.unlock();
        Decode(*stretch, codec);
        lock.lock();
    }
    lock.unlock();
    avcodec_free_context(&codec);
}

bool CFfmpegStretches::Deliver(tStretch& stretch, AVFrame* frame)
{
    std::unique_lock lock(m_mutex);
    ++m_nWaitingForRoom;
    m_room.wait(lock, [&] { return stretch.cancelled || stretch.frames.size() < m_nMostFrames; });
    --m_nWaitingForRoom;
    if (stretch.cancelled)
        return false;
    stretch.frames.push_back(frame);
    const bool wake = m_bCallerWaiting;
    lock.unlock();
    if (wake)
        m_ready.notify_one();
    return true;
}

AVCodecContext* CFfmpegStretches::OpenDecoder(int threads, int& error) const
{
    AVCodecContext* codec = avcodec_alloc_context3(m_pCodec);
    error = codec == nullptr ? AVERROR(ENOMEM) : avcodec_parameters_to_context(codec, m_pParameters);
    if (error >= 0)
    {
        codec->thread_count = threads;
        UsePooledPictures(codec, m_pOwnBytes);
        error = avcodec_open2(codec, m_pCodec, nullptr);
    }
    if (error < 0)
        avcodec_free_context(&codec);
    return codec;
}

void CFfmpegStretches::Decode(tStretch& stretch, AVCodecContext*& own)
{
    int error = 0;
    AVCodecContext* alone = nullptr;
    if (stretch.threads != 1)
        alone = OpenDecoder(stretch.threads, error);
    else if (own != nullptr)
        avcodec_flush_buffers(own);
    else
        own = OpenDecoder(1, error);
    AVCodecContext* const codec = alone != nullptr ? alone : own;
    AVFrame* frame = nullptr;
    bool cancelled = false;
    while (error >= 0 && !cancelled)
    {
        AVPacket* packet = nullptr;
        {
            std::unique_lock lock(m_mutex);
            if (!stretch.cancelled && stretch.packets.empty() && !stretch.sealed)
            {
                stretch.starving = m_bHungry = true;
                if (m_bCallerWaiting)
                    m_ready.notify_one();
                m_packetsReady.wait(
                    lock, [&] { return stretch.cancelled || !stretch.packets.empty() || stretch.sealed; });
                stretch.starving = false;
            }
            if (stretch.cancelled)
                break;
            if (!stretch.packets.empty())
            {
                packet = stretch.packets.front();
                stretch.packets.pop_front();
            }
        }
        // No packet: the stretch is sealed and its decoder gives what it still holds.
        const bool last = packet == nullptr;
        const int sent = avcodec_send_packet(codec, packet);
        av_packet_free(&packet);
        // A damaged packet loses its frame, not the stream, as a single decoder does.
        if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA && sent != AVERROR_EOF)
            error = sent;
        while (error >= 0)
        {
            if (frame == nullptr && (frame = av_frame_alloc()) == nullptr)
            {
                error = AVERROR(ENOMEM);
                break;
            }
            const int got = avcodec_receive_frame(codec, frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                break;
            if (got < 0)
            {
                error = got;
                break;
            }
            if (!Deliver(stretch, frame))
            {
                cancelled = true;
                break;
            }
            frame = nullptr;
        }
        if (last)
            break;
    }
    av_frame_free(&frame);
    avcodec_free_context(&alone);
    {
        std::lock_guard lock(m_mutex);
        stretch.error = std::min(error, 0);
        stretch.finished = true;
    }
    m_ready.notify_all();
}

} // namespace platform
