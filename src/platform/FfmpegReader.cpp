#include "platform/FfmpegReader.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

// The caller's image lends its pixels to the conversion; FFmpeg must never free them.
void KeepBuffer(void*, uint8_t*) {}

bool IsOwnImage(const cv::Mat& m, int rows, int cols)
{
    return m.rows == rows && m.cols == cols && m.type() == CV_8UC3 && m.isContinuous() && m.u != nullptr &&
           m.u->refcount == 1;
}

} // namespace

bool CFfmpegReader::Fail(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    m_strError = std::string(what) + ": " + text;
    return false;
}

bool CFfmpegReader::Open(const std::string& path, int threads, int decoderThreads)
{
    Close();
    m_strError.clear();
    int code = avformat_open_input(&m_pFormat, path.c_str(), nullptr, nullptr);
    if (code < 0)
    {
        m_pFormat = nullptr;
        return Fail("open", code);
    }
    if ((code = avformat_find_stream_info(m_pFormat, nullptr)) < 0)
    {
        Close();
        return Fail("stream info", code);
    }
    const AVCodec* codec = nullptr;
    m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m_nStream < 0 || codec == nullptr)
    {
        Close();
        return Fail("video stream", m_nStream < 0 ? m_nStream : AVERROR_DECODER_NOT_FOUND);
    }
    const AVStream* stream = m_pFormat->streams[m_nStream];
    m_pCodec = avcodec_alloc_context3(codec);
    if (m_pCodec == nullptr || avcodec_parameters_to_context(m_pCodec, stream->codecpar) < 0)
    {
        Close();
        return Fail("decoder", AVERROR(ENOMEM));
    }
    m_pCodec->thread_count = std::max(0, decoderThreads);
    if ((code = avcodec_open2(m_pCodec, codec, nullptr)) < 0)
    {
        Close();
        return Fail("decoder", code);
    }
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    m_pOut = av_frame_alloc();
    if (m_pPacket == nullptr || m_pFrame == nullptr || m_pOut == nullptr)
    {
        Close();
        return Fail("frames", AVERROR(ENOMEM));
    }
    m_nThreads = std::max(1, threads);
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    m_dFps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    m_dTimeBase = av_q2d(stream->time_base);
    m_nStart = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    m_bDrained = false;
    m_bHaveFrame = false;
    m_nFirstIndex = 0;
    m_nFreshIndex = 0;
    // Frames are counted from the first one decoded, whatever its time stamp says: some containers
    // shift every stamp by the decoder's delay. The first frame waits for the first Read.
    if (Receive())
    {
        const int first = IndexOf(m_pFrame);
        m_nFirstIndex = first > 0 ? first : 0;
    }
    else if (!m_strError.empty())
    {
        const std::string error = m_strError;
        Close();
        m_strError = error;
        return false;
    }
    return true;
}

void CFfmpegReader::Close()
{
    sws_freeContext(m_pScale);
    m_pScale = nullptr;
    av_frame_free(&m_pOut);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodec);
    avformat_close_input(&m_pFormat);
    m_nStream = -1;
    m_nIndex = -1;
    m_bHaveFrame = false;
}

bool CFfmpegReader::Receive()
{
    for (;;)
    {
        const int code = avcodec_receive_frame(m_pCodec, m_pFrame);
        if (code == 0)
            return m_bHaveFrame = true;
        if (code == AVERROR_EOF)
            return false;
        if (code != AVERROR(EAGAIN))
            return Fail("decode", code);
        if (m_bDrained)
            return false;
        const int read = av_read_frame(m_pFormat, m_pPacket);
        if (read < 0)
        {
            // The end of the file, or a damaged tail: what the decoder still holds comes out.
            m_bDrained = true;
            avcodec_send_packet(m_pCodec, nullptr);
            continue;
        }
        if (m_pPacket->stream_index == m_nStream)
        {
            const int sent = avcodec_send_packet(m_pCodec, m_pPacket);
            // A damaged packet loses its frame, not the stream, as OpenCV's reader does.
            if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA)
            {
                av_packet_unref(m_pPacket);
                return Fail("decode", sent);
            }
        }
        av_packet_unref(m_pPacket);
    }
}

long long CFfmpegReader::StampOf(const AVFrame* frame)
{
    return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
}

void CFfmpegReader::NumberFrame()
{
    const long long stamp = StampOf(m_pFrame);
    if (m_nFreshIndex >= 0)
        m_nIndex = m_nFreshIndex;
    else if (stamp == AV_NOPTS_VALUE || m_nLastStamp == AV_NOPTS_VALUE || m_dFps <= 0.0)
        ++m_nIndex;
    else
    {
        // Steps rather than the stamp's own index: a rate a little off would drift over an hour.
        const double step = static_cast<double>(stamp - m_nLastStamp) * m_dTimeBase * m_dFps;
        m_nIndex += static_cast<int>(std::clamp(std::llround(step), -(1LL << 20), 1LL << 20));
    }
    m_nFreshIndex = -1;
    m_nLastStamp = stamp;
}

int CFfmpegReader::IndexOf(const AVFrame* frame) const
{
    const long long ts = StampOf(frame);
    if (ts == AV_NOPTS_VALUE || m_dFps <= 0.0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(ts - m_nStart) * m_dTimeBase * m_dFps)) -
           m_nFirstIndex;
}

bool CFfmpegReader::SeekToIndex(int index)
{
    if (!IsOpened() || index < 0 || m_dFps <= 0.0 || m_dTimeBase <= 0.0)
        return false;
    const long long target = m_nStart + std::llround((index + m_nFirstIndex) / m_dFps / m_dTimeBase);
    const long long second = std::max(1LL, std::llround(1.0 / m_dTimeBase));
    for (int back = 0; back < 4; ++back)
    {
        if (m_bHaveFrame)
            av_frame_unref(m_pFrame);
        m_bHaveFrame = false;
        const int code = av_seek_frame(m_pFormat, m_nStream, std::max(m_nStart, target - back * second),
                                       AVSEEK_FLAG_BACKWARD);
        if (code < 0)
            return Fail("seek", code);
        avcodec_flush_buffers(m_pCodec);
        m_bDrained = false;
        if (!Receive())
            return false;
        int at = IndexOf(m_pFrame);
        // The frame a seek lands on may lie after the target when key frames are far apart.
        if (at > index && target - back * second > m_nStart)
            continue;
        while (at >= 0 && at < index)
        {
            av_frame_unref(m_pFrame);
            m_bHaveFrame = false;
            if (!Receive())
                return false;
            at = IndexOf(m_pFrame);
        }
        if (at != index)
            return false;
        m_nFreshIndex = index;
        return true;
    }
    return false;
}

bool CFfmpegReader::Prepare(int width, int height, int format)
{
    if (m_pScale != nullptr && width == m_nScaleWidth && height == m_nScaleHeight && format == m_nScaleFormat)
        return true;
    sws_freeContext(m_pScale);
    // The options OpenCV's reader converts with; only the thread count is added, set before the
    // context is made.
    m_pScale = sws_alloc_context();
    if (m_pScale == nullptr)
        return false;
    av_opt_set_int(m_pScale, "srcw", width, 0);
    av_opt_set_int(m_pScale, "srch", height, 0);
    av_opt_set_int(m_pScale, "src_format", format, 0);
    av_opt_set_int(m_pScale, "dstw", width, 0);
    av_opt_set_int(m_pScale, "dsth", height, 0);
    av_opt_set_int(m_pScale, "dst_format", AV_PIX_FMT_BGR24, 0);
    av_opt_set_int(m_pScale, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(m_pScale, "threads", m_nThreads, 0);
    if (sws_init_context(m_pScale, nullptr, nullptr) < 0)
    {
        sws_freeContext(m_pScale);
        m_pScale = nullptr;
        return false;
    }
    m_nScaleWidth = width;
    m_nScaleHeight = height;
    m_nScaleFormat = format;
    return true;
}

bool CFfmpegReader::Read(cv::Mat& bgr)
{
    if (!IsOpened() || (!m_bHaveFrame && !Receive()))
        return false;
    m_bHaveFrame = false;
    NumberFrame();
    const int width = m_pFrame->width;
    const int height = m_pFrame->height;
    if (!Prepare(width, height, m_pFrame->format))
    {
        av_frame_unref(m_pFrame);
        return Fail("conversion", AVERROR(EINVAL));
    }
    if (!IsOwnImage(bgr, height, width))
        bgr = cv::Mat(height, width, CV_8UC3);
    int code = 0;
    if (m_nThreads > 1)
    {
        m_pOut->format = AV_PIX_FMT_BGR24;
        m_pOut->width = width;
        m_pOut->height = height;
        m_pOut->data[0] = bgr.data;
        m_pOut->linesize[0] = static_cast<int>(bgr.step[0]);
        m_pOut->buf[0] =
            av_buffer_create(bgr.data, bgr.step[0] * static_cast<size_t>(height), KeepBuffer, nullptr, 0);
        code = m_pOut->buf[0] != nullptr ? sws_scale_frame(m_pScale, m_pOut, m_pFrame) : AVERROR(ENOMEM);
        av_frame_unref(m_pOut);
    }
    else
    {
        uint8_t* data[4] = {bgr.data, nullptr, nullptr, nullptr};
        int lines[4] = {static_cast<int>(bgr.step[0]), 0, 0, 0};
        code = sws_scale(m_pScale, m_pFrame->data, m_pFrame->linesize, 0, height, data, lines);
    }
    av_frame_unref(m_pFrame);
    if (code < 0)
        return Fail("conversion", code);
    return true;
}

} // namespace platform
