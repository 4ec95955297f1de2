/*
 * Decodes a video file with FFmpeg and turns each picture into a BGR image, either on the caller's
 * thread or on a set of conversion threads. Receive puts the next decoded picture in m_pFrame, and
 * m_bHaveFrame says that one is waiting there, as Open and a seek leave it. From there Grab and
 * Retrieve take it one at a time, or ReadAhead numbers it and queues it in the converter, which
 * gives images back in decoding order. Frame indices come from time stamps, stepped from one
 * received frame to the next, and a seek sets a new starting point. Close ends the parts in the
 * order in which they depend on each other.
 */
#include "platform/FfmpegReader.h"

#include "platform/FfmpegPictures.h"
#include "platform/FfmpegStretches.h"
#include "platform/SoleBuffer.h"

// FFmpeg's headers are plain C without this guard; without it the linker would look for C++ names.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform
{

namespace
{

// Decides whether a buffer may be written over in place or kept as a spare: three bytes a pixel,
// rows without gaps, and the sole-buffer test.
bool IsOwnImage(const cv::Mat& m)
{
    return m.type() == CV_8UC3 && m.isContinuous() && IsSoleBuffer(m);
}

bool IsOwnImage(const cv::Mat& m, int rows, int cols)
{
    return m.rows == rows && m.cols == cols && IsOwnImage(m);
}

// One thread's colour conversion, made with the options OpenCV's reader converts with.
class CScaler
{
public:
    CScaler() = default;
    ~CScaler() { sws_freeContext(m_pScale); }
    CScaler(const CScaler&) = delete;
    CScaler& operator=(const CScaler&) = delete;

    // FFmpeg's error code, or 0.
    int Convert(const AVFrame* frame, cv::Mat& bgr)
    {
        const int width = frame->width;
        const int height = frame->height;
        // The context depends on size and pixel format, so a stream that changes either midway
        // gets a new one here.
        if (!Prepare(width, height, frame->format))
            return AVERROR(EINVAL);
        // A shared or wrongly sized bgr is replaced by a new image instead of written into, so
        // whoever else holds the old buffer keeps its pixels.
        if (!IsOwnImage(bgr, height, width))
            bgr = cv::Mat(height, width, CV_8UC3);
        // BGR24 is packed into one plane, so only the first of the four plane pointers and line
        // sizes is used.
        uint8_t* data[4] = {bgr.data, nullptr, nullptr, nullptr};
        int lines[4] = {static_cast<int>(bgr.step[0]), 0, 0, 0};
        const int code = sws_scale(m_pScale, frame->data, frame->linesize, 0, height, data, lines);
        return code < 0 ? code : 0;
    }

private:
    // Keeps the context from one frame to the next, as making one is costly beside a lookup. After
    // a failure m_pScale is null, so the next call tries again whatever the remembered size says.
    bool Prepare(int width, int height, int format)
    {
        if (m_pScale != nullptr && width == m_nWidth && height == m_nHeight && format == m_nFormat)
            return true;
        sws_freeContext(m_pScale);
        m_pScale = sws_getContext(width, height, static_cast<AVPixelFormat>(format), width, height,
                                  AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (m_pScale == nullptr)
            return false;
        m_nWidth = width;
        m_nHeight = height;
        m_nFormat = format;
        return true;
    }

    SwsContext* m_pScale = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // Matches no real pixel format, FFmpeg's being 0 and up.
    int m_nFormat = -1;
};

} // namespace

// Converts decoded frames on threads of its own and hands them back in the order they came.
class CFfmpegReader::CConverter
{
public:
    // Every scaler exists before the first thread starts, since Run takes a reference to its own.
    // The threads start in the body, when the members declared after m_threads (mutex, conditions,
    // queue) are already built. With 0 threads only ConvertHere is of use.
    explicit CConverter(int threads)
    {
        m_scalers.resize(static_cast<size_t>(threads));
        for (auto& scaler : m_scalers)
            scaler = std::make_unique<CScaler>();
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back(&CConverter::Run, this, i);
    }

    ~CConverter()
    {
        // First, so that no conversion is under way and the frames of pending jobs are back in
        // m_frames, where the loop at the end frees them.
        Drop();
        {
            // Set under the lock: a thread that has just found nothing to do but is not yet asleep
            // would otherwise miss the wake-up, and join would hang.
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        for (AVFrame* frame : m_frames)
            av_frame_free(&frame);
    }

    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Read without the lock because only the caller's thread adds or removes jobs; the conversion
    // threads change what is inside a job, not the queue's length.
    size_t Pending() const { return m_jobs.size(); }

    // On the caller's thread, with nothing ahead.
    int ConvertHere(const AVFrame* frame, cv::Mat& bgr) { return m_own.Convert(frame, bgr); }

    // Takes the decoded frame's picture (leaving decoded empty) to convert.
    void Submit(AVFrame* decoded, int index)
    {
        // Empty AVFrame shells go round between here and Recycle, so a steady run of frames
        // allocates no new ones.
        AVFrame* frame = m_frames.empty() ? av_frame_alloc() : m_frames.back();
        if (!m_frames.empty())
            m_frames.pop_back();
        tJob job;
        job.index = index;
        if (frame == nullptr)
            job.code = AVERROR(ENOMEM);
        else
            av_frame_move_ref(frame, decoded);
        job.frame = frame;
        // Nothing is left to release after a move; when no shell could be allocated, this lets the
        // picture go, so decoded ends up empty either way.
        av_frame_unref(decoded);
        // May be an empty image when no spare has this size; Convert then allocates one on the
        // thread that converts.
        job.image = Spare(frame != nullptr ? frame->height : 0, frame != nullptr ? frame->width : 0);
        {
            std::lock_guard lock(m_mutex);
            job.done = frame == nullptr;
            m_jobs.push_back(std::move(job));
            if (!m_jobs.back().done)
                ++m_nWaiting;
        }
        m_work.notify_one();
    }

    // The oldest frame once converted; its image swaps with bgr's. False with the conversion's
    // error code when it failed.
    bool TakeOldest(cv::Mat& bgr, int& index, int& code)
    {
        std::unique_lock lock(m_mutex);
        tJob& job = m_jobs.front();
        // Rather than wait while no thread has started it, the caller converts it itself.
        if (!job.taken && !job.done)
        {
            // Marked and uncounted before the lock is let go, so no conversion thread picks the
            // same job. The front job, if not started, is the oldest one waiting, so the count
            // still describes the end of the queue.
            job.taken = true;
            --m_nWaiting;
            lock.unlock();
            job.code = m_own.Convert(job.frame, job.image);
            lock.lock();
            job.done = true;
        }
        m_bWaiting = true;
        // Returns at once if the caller converted the frame itself. A wake-up may come from a
        // later job finishing first, hence the test on this very job.
        m_done.wait(lock, [&job] { return job.done; });
        m_bWaiting = false;
        // Moved out before pop_front, which ends the life of what job refers to. The queue changes
        // under the lock because the conversion threads look into it.
        tJob taken = std::move(job);
        m_jobs.pop_front();
        lock.unlock();
        Recycle(taken.frame);
        index = taken.index;
        code = taken.code;
        if (code < 0)
        {
            // On failure bgr stays as it was, but the frame is used up: the next call goes on with
            // the one after it.
            GiveBack(std::move(taken.image));
            return false;
        }
        GiveBack(std::move(bgr));
        bgr = std::move(taken.image);
        return true;
    }

    // Waits for the frames being converted and lets every one go.
    void Drop()
    {
        std::unique_lock lock(m_mutex);
        // Nothing not yet started is started.
        for (auto it = m_jobs.end() - static_cast<std::ptrdiff_t>(m_nWaiting); it != m_jobs.end(); ++it)
            it->taken = it->done = true;
        // Conversion threads wake only for a count above 0, so from here on none takes a job. With
        // five jobs and a count of 2, the loop above has marked the fourth and fifth, and only the
        // first three can still be waited for.
        m_nWaiting = 0;
        const auto allDone = [this]
        { return std::all_of(m_jobs.begin(), m_jobs.end(), [](const tJob& j) { return j.done; }); };
        m_bWaiting = true;
        m_done.wait(lock, allDone);
        m_bWaiting = false;
        std::deque<tJob> jobs = std::move(m_jobs);
        m_jobs.clear();
        lock.unlock();
        for (tJob& job : jobs)
        {
            Recycle(job.frame);
            GiveBack(std::move(job.image));
        }
    }

    // An image of the caller's that nobody else sees becomes free for a later frame.
    void GiveBack(cv::Mat&& image)
    {
        // As many as frames in flight: for large frames fewer threads, so fewer kept.
        if (IsOwnImage(image) && m_spares.size() < std::min(kMostSpares, m_scalers.size() + 2))
            m_spares.push_back(std::move(image));
        // An image just kept was moved from and is empty already; one not kept loses this
        // reference here, and its buffer lives on if others share it.
        image.release();
    }

private:
    struct tJob
    {
        AVFrame* frame = nullptr;
        cv::Mat image;
        int index = -1;
        int code = 0;
        // Set by whoever starts the conversion. From then until done, that thread alone uses
        // frame, image and code, and does so without the lock.
        bool taken = false;
        // Set under the lock once image and code are final; only then does the caller's thread
        // read them.
        bool done = false;
    };

    // Images kept for frames to come: those in flight and those the caller hands back.
    static constexpr size_t kMostSpares = 8;

    // Searches from the end, so the image given back last is found first. Contents are those of an
    // earlier frame, which the conversion writes over.
    cv::Mat Spare(int rows, int cols)
    {
        for (size_t i = m_spares.size(); i-- > 0;)
        {
            if (m_spares[i].rows == rows && m_spares[i].cols == cols)
            {
                cv::Mat image = std::move(m_spares[i]);
                m_spares.erase(m_spares.begin() + static_cast<std::ptrdiff_t>(i));
                return image;
            }
        }
        return {};
    }

    void Recycle(AVFrame* frame)
    {
        if (frame == nullptr)
            return;
        av_frame_unref(frame);
        m_frames.push_back(frame);
    }

    void Run(int slot)
    {
        pthread_setname_np(pthread_self(), "conversion");
        CScaler& scaler = *m_scalers[static_cast<size_t>(slot)];
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            // A wake-up can find nothing to do, as when the caller's thread has taken the job over
            // in TakeOldest; the thread then sleeps again.
            m_work.wait(lock, [this] { return m_bStop || m_nWaiting > 0; });
            if (m_bStop)
                return;
            // The oldest job not started. With five jobs and m_nWaiting 2 it is the fourth. The
            // reference holds while the lock is free: adding at a deque's end moves no element,
            // TakeOldest removes only a job that is done, and Drop waits for every job before it
            // empties the queue.
            tJob& job = *(m_jobs.end() - static_cast<std::ptrdiff_t>(m_nWaiting));
            --m_nWaiting;
            job.taken = true;
            lock.unlock();
            // Outside the lock, so that several frames convert at once and the caller can go on
            // queueing.
            job.code = scaler.Convert(job.frame, job.image);
            lock.lock();
            job.done = true;
            if (m_bWaiting)
                m_done.notify_one();
        }
    }

    std::vector<std::unique_ptr<CScaler>> m_scalers;
    // The scaler of the caller's thread, for ConvertHere and for jobs it takes over; an SwsContext
    // must not serve two threads at once.
    CScaler m_own;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    // Jobs in the order of their frames; the last m_nWaiting of them not yet started.
    std::deque<tJob> m_jobs;
    size_t m_nWaiting = 0;
    // Under the mutex, like the queue: true while the caller's thread waits on m_done, so that
    // threads finishing a job nobody waits for skip the notification.
    bool m_bWaiting = false;
    bool m_bStop = false;
    // The caller's thread alone touches these.
    std::vector<cv::Mat> m_spares;
    std::vector<AVFrame*> m_frames;
};

CFfmpegReader::CFfmpegReader() = default;

CFfmpegReader::~CFfmpegReader()
{
    Close();
}

// Gives the step's name and FFmpeg's text, such as "open: No such file or directory". Close leaves
// the message alone, so it can be called before or after.
bool CFfmpegReader::Fail(const char* what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    m_strError = std::string(what) + ": " + text;
    return false;
}

bool CFfmpegReader::Open(const std::string& path, int threads, int decoderThreads, int stretches,
                         size_t stretchBytes)
{
    Close();
    m_strError.clear();
    int code = avformat_open_input(&m_pFormat, path.c_str(), nullptr, nullptr);
    if (code < 0)
    {
        // avformat_open_input has freed the context itself; a null pointer also makes IsOpened
        // false.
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
    // Made before any decoder, so that pictures let go from the first one on are kept.
    m_pPictures = std::make_unique<CPictureReuse>();
    if (stretches > 1 && CFfmpegStretches::CanCut(stream->codecpar))
    {
        m_pStretches = std::make_unique<CFfmpegStretches>(m_pFormat, m_nStream, stretches, stretchBytes,
                                                          decoderThreads, &m_nOwnPictureBytes);
        // Stretches that cannot be set up are no failure: the single decoder below takes over.
        if (!m_pStretches->IsReady())
            m_pStretches.reset();
    }
    if (m_pStretches == nullptr)
    {
        m_pCodec = avcodec_alloc_context3(codec);
        if (m_pCodec == nullptr || avcodec_parameters_to_context(m_pCodec, stream->codecpar) < 0)
        {
            Close();
            return Fail("decoder", AVERROR(ENOMEM));
        }
        // A negative count becomes 0, with which FFmpeg chooses the number itself.
        m_pCodec->thread_count = std::max(0, decoderThreads);
        // The pointer is to a member of the reader, which outlives the decoder because the
        // destructor calls Close.
        UsePooledPictures(m_pCodec, &m_nOwnPictureBytes);
        if ((code = avcodec_open2(m_pCodec, codec, nullptr)) < 0)
        {
            Close();
            return Fail("decoder", code);
        }
    }
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    m_pGrabbed = av_frame_alloc();
    if (m_pPacket == nullptr || m_pFrame == nullptr || m_pGrabbed == nullptr)
    {
        Close();
        return Fail("frames", AVERROR(ENOMEM));
    }
    m_nThreads = std::max(1, threads);
    // Falls back on the second rate when the average is unknown. With neither, m_dFps is 0:
    // SeekToIndex then refuses, and frames are numbered one by one.
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    m_dFps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    m_dTimeBase = av_q2d(stream->time_base);
    m_nStart = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    m_bDrained = false;
    m_bHaveFrame = false;
    m_bEnded = false;
    m_nFirstIndex = 0;
    m_nFreshIndex = 0;
    // Frames are counted from the first one decoded, whatever its time stamp says: some containers
    // shift every stamp by the decoder's delay. The first frame waits for the first Read.
    if (Receive())
    {
        // m_nFirstIndex is still 0 here, so this is the index by the stamp alone. At 25 fps, a
        // time base of 1/90000 and m_nStart 0, a first stamp of 7200 gives 2; from then on IndexOf
        // subtracts 2 and that frame is number 0. A frame without a stamp gives -1, taken as 0.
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
    // Also reached when the stream ends without a frame and without an error: the file then counts
    // as open.
    return true;
}

void CFfmpegReader::Close()
{
    // Its threads still read decoded frames.
    m_pConverter.reset();
    // Was given m_pFormat in Open, so it ends before the format is closed below.
    m_pStretches.reset();
    av_frame_free(&m_pFrame);
    av_frame_free(&m_pGrabbed);
    av_packet_free(&m_pPacket);
    avcodec_free_context(&m_pCodec);
    avformat_close_input(&m_pFormat);
    // Once every decoder let its pictures go.
    m_pPictures.reset();
    m_nStream = -1;
    // Negative numbers tell SeekToIndex that nothing was read yet, and GetLastStampMs that there
    // is no frame to speak of.
    m_nIndex = m_nNumbered = -1;
    m_bHaveFrame = false;
    m_bEnded = false;
}

double CFfmpegReader::GetLastStampMs() const
{
    if (m_nIndex < 0 || m_nLastStamp == AV_NOPTS_VALUE)
        return -1.0;
    return static_cast<double>(m_nLastStamp - m_nStart) * m_dTimeBase * 1000.0;
}

namespace
{

CFfmpegReader::tStreamInfo InfoOf(const AVFormatContext* format, int index)
{
    CFfmpegReader::tStreamInfo info;
    const AVStream* stream = format->streams[index];
    info.width = stream->codecpar->width;
    info.height = stream->codecpar->height;
    info.frames = stream->nb_frames;
    // The two durations differ in unit: the stream's counts in its own time base, the container's
    // in AV_TIME_BASE parts of a second. With a time base of 1/90000, 900000 is 10 seconds. With
    // neither known it stays 0.
    if (stream->duration != AV_NOPTS_VALUE)
        info.durationSeconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    else if (format->duration != AV_NOPTS_VALUE)
        info.durationSeconds = static_cast<double>(format->duration) / AV_TIME_BASE;
    info.codecTag = stream->codecpar->codec_tag;
    return info;
}

} // namespace

// Writes info only when it returns true. Unlike Open it asks for no decoder, so a stream this
// FFmpeg cannot decode is still described.
bool CFfmpegReader::Probe(const std::string& path, tStreamInfo& info)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    bool found = false;
    if (avformat_find_stream_info(format, nullptr) >= 0)
    {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0)
        {
            info = InfoOf(format, index);
            found = true;
        }
    }
    avformat_close_input(&format);
    return found;
}

CFfmpegReader::tStreamInfo CFfmpegReader::GetStreamInfo() const
{
    return IsOpened() && m_nStream >= 0 ? InfoOf(m_pFormat, m_nStream) : tStreamInfo();
}

int CFfmpegReader::GetStretchesStarted() const
{
    return m_pStretches != nullptr ? m_pStretches->Started() : 0;
}

// Puts the next decoded picture in m_pFrame and sets m_bHaveFrame. False means either the end,
// with m_strError untouched, or a failure, with its reason there.
bool CFfmpegReader::Receive()
{
    if (m_pStretches != nullptr)
    {
        const int code = m_pStretches->Receive(m_pFrame);
        if (code == 0)
            return m_bHaveFrame = true;
        return code == AVERROR_EOF ? false : Fail("decode", code);
    }
    // Asks the decoder first and feeds it a packet only when it wants one. Several packets may go
    // in before a picture comes out, as decoders hold pictures back to reorder them.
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
            // An empty packet starts draining: the decoder gives what it holds, then AVERROR_EOF.
            // It takes packets again only after a flush, which SeekToIndex does.
            avcodec_send_packet(m_pCodec, nullptr);
            continue;
        }
        // Packets of other streams, such as sound, are read past and dropped.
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

// To be called exactly once for each frame handed on, in decoding order, because each number
// builds on the one before and on m_nLastStamp.
int CFfmpegReader::NumberFrame()
{
    const long long stamp = StampOf(m_pFrame);
    if (m_nFreshIndex >= 0)
        m_nNumbered = m_nFreshIndex;
    else if (stamp == AV_NOPTS_VALUE || m_nLastStamp == AV_NOPTS_VALUE || m_dFps <= 0.0)
        ++m_nNumbered;
    else
    {
        // Steps rather than the stamp's own index: a rate a little off would drift over an hour.
        const double step = static_cast<double>(stamp - m_nLastStamp) * m_dTimeBase * m_dFps;
        // At 25 fps and a time base of 1/90000, a stamp 3600 further on is a step of 1; 10800
        // further on is 3, leaving a gap of two numbers for lost frames. The clamp keeps a wild
        // stamp's step within what an int holds.
        m_nNumbered += static_cast<int>(std::clamp(std::llround(step), -(1LL << 20), 1LL << 20));
    }
    m_nFreshIndex = -1;
    m_nLastStamp = stamp;
    return m_nNumbered;
}

// The index from the stamp alone, to find a seek's target; NumberFrame counts in steps instead.
// Without a stamp or a rate it is -1, and frames before the first one also come out negative.
int CFfmpegReader::IndexOf(const AVFrame* frame) const
{
    const long long ts = StampOf(frame);
    if (ts == AV_NOPTS_VALUE || m_dFps <= 0.0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(ts - m_nStart) * m_dTimeBase * m_dFps)) -
           m_nFirstIndex;
}

// Seeks to a key frame at or before the target, then decodes forward until the stamp gives the
// index. The frame found stays in m_pFrame for the next Read or Grab.
bool CFfmpegReader::SeekToIndex(int index)
{
    if (!IsOpened() || index < 0 || m_dFps <= 0.0 || m_dTimeBase <= 0.0)
        return false;
    av_frame_unref(m_pGrabbed);
    // The reverse of IndexOf. At 25 fps, a time base of 1/90000, m_nStart 0 and m_nFirstIndex 0,
    // index 50 gives 180000, and a second is 90000.
    const long long target = m_nStart + std::llround((index + m_nFirstIndex) / m_dFps / m_dTimeBase);
    const long long second = std::max(1LL, std::llround(1.0 / m_dTimeBase));
    // Just opened, or sought there and nothing read since: the frame a seek lands on is decoded.
    if (m_nIndex < 0 && m_nNumbered < 0 && m_bHaveFrame && IndexOf(m_pFrame) == index)
    {
        m_nFreshIndex = index;
        return true;
    }
    // Images converted ahead belong to the old position and would otherwise be handed out first.
    if (m_pConverter != nullptr)
        m_pConverter->Drop();
    m_bEnded = false;
    // Each further try starts a second earlier. For a target of 180000 with 90000 to the second,
    // they start at 180000, 90000 and 0; once the start is reached, a frame after the index is
    // final and the seek fails.
    for (int back = 0; back < 4; ++back)
    {
        if (m_bHaveFrame)
            av_frame_unref(m_pFrame);
        m_bHaveFrame = false;
        const int code = av_seek_frame(m_pFormat, m_nStream, std::max(m_nStart, target - back * second),
                                       AVSEEK_FLAG_BACKWARD);
        if (code < 0)
            return Fail("seek", code);
        // The decoder still holds pictures and references from the old position; a flush also ends
        // the draining that reaching the end of the file began.
        if (m_pStretches != nullptr)
            m_pStretches->Restart();
        else
            avcodec_flush_buffers(m_pCodec);
        m_bDrained = false;
        if (!Receive())
            return false;
        int at = IndexOf(m_pFrame);
        // The frame a seek lands on may lie after the target when key frames are far apart.
        if (at > index && target - back * second > m_nStart)
            continue;
        // Frames on the way are decoded, as later ones may refer to them, but not converted or
        // numbered.
        while (at >= 0 && at < index)
        {
            av_frame_unref(m_pFrame);
            m_bHaveFrame = false;
            if (!Receive())
                return false;
            at = IndexOf(m_pFrame);
        }
        // The stamps jumped over the index, or a frame had none.
        if (at != index)
            return false;
        // NumberFrame takes this as the frame's number, since a step from the last frame read
        // before the seek would mean nothing.
        m_nFreshIndex = index;
        return true;
    }
    return false;
}

bool CFfmpegReader::Read(cv::Mat& bgr)
{
    if (!IsOpened())
        return false;
    if (m_nThreads > 1)
        return ReadAhead(bgr);
    const bool ok = Grab() && Retrieve(bgr);
    // A large picture is not held until the next frame.
    av_frame_unref(m_pGrabbed);
    return ok;
}

bool CFfmpegReader::Grab()
{
    if (!IsOpened())
        return false;
    av_frame_unref(m_pGrabbed);
    // ReadAhead takes frames from the same decoder ahead of the caller, so single grabs cannot be
    // mixed with it.
    if (m_nThreads > 1)
        return Fail("grab", AVERROR(EINVAL));
    // A frame left by Open or a seek goes first; decoding another would lose it.
    if (!m_bHaveFrame && !Receive())
        return false;
    m_bHaveFrame = false;
    m_nIndex = NumberFrame();
    av_frame_move_ref(m_pGrabbed, m_pFrame);
    return true;
}

bool CFfmpegReader::Retrieve(cv::Mat& bgr)
{
    // An empty picture means that nothing was grabbed, or that a Read or seek has let it go since.
    if (m_pGrabbed == nullptr || m_pGrabbed->data[0] == nullptr)
        return false;
    // Without threads, just for the caller's own scaler, which it keeps from frame to frame.
    if (m_pConverter == nullptr)
        m_pConverter = std::make_unique<CConverter>(0);
    const int code = m_pConverter->ConvertHere(m_pGrabbed, bgr);
    return code < 0 ? Fail("conversion", code) : true;
}

bool CFfmpegReader::ReadAhead(cv::Mat& bgr)
{
    if (m_pConverter == nullptr)
        m_pConverter = std::make_unique<CConverter>(m_nThreads);
    // As many frames ahead as threads convert, and one more for the caller's thread to take over.
    const size_t ahead = static_cast<size_t>(m_nThreads) + 1;
    // With 4 threads the first call decodes 5 frames; later calls decode one each, to replace the
    // one handed out. After the end nothing is added, and the calls empty the queue.
    while (!m_bEnded && m_pConverter->Pending() < ahead)
    {
        if (!m_bHaveFrame && !Receive())
        {
            // The frames before the end or the failure are still handed out; its reason stays.
            m_bEnded = true;
            break;
        }
        m_bHaveFrame = false;
        // NumberFrame reads the stamp from m_pFrame and, as an argument, runs before Submit takes
        // the picture out of it.
        m_pConverter->Submit(m_pFrame, NumberFrame());
    }
    if (m_pConverter->Pending() == 0)
        return false;
    int code = 0;
    if (!m_pConverter->TakeOldest(bgr, m_nIndex, code))
        return Fail("conversion", code);
    return true;
}

} // namespace platform
