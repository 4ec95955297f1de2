/*
 * Supplies FFmpeg decoders with picture memory that is used again from frame to frame.
 * UsePooledPictures installs GetPicture, which lays out a frame's planes in one block taken from a
 * pool shared by the whole process. When FFmpeg drops the last reference to that block,
 * FreePicture returns it to the pool. The pool keeps returned blocks only while a CPictureReuse
 * exists, and one mutex guards it because decoder threads may call in together.
 */
#include "platform/FfmpegPictures.h"

#include "platform/ZeroPages.h"

// FFmpeg's headers are plain C and do not declare C linkage themselves.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform
{

namespace
{

using Clock = std::chrono::steady_clock;

// Enough for any decoder's stride alignment and the reads past a plane's end it allows itself.
constexpr int kPictureAlign = 64;
constexpr size_t kPlanePadding = 64;
// Idle pictures of a size nobody asked for or let go of this long are a video no longer read: they
// go at the next picture made, rather than wait for the end of the batch.
constexpr auto kStaleAfter = std::chrono::seconds(2);

using tMemory = std::shared_ptr<unsigned char>;

// Holds idle blocks by their exact size in bytes. A block in use belongs to its tPicture and is
// unknown to the pool until it comes back through Give.
class CPool
{
public:
    // Never destroyed: a picture may come back while the program ends.
    static CPool& Get()
    {
        static CPool* const pool = new CPool;
        return *pool;
    }

    // Hands out the block of this size that came back last, or maps a new one. Reused memory still
    // holds the old picture. May return null when the mapping yields none.
    tMemory Take(size_t bytes)
    {
        // Declared outside the locked scope, so the stale blocks are freed after the mutex is
        // released.
        std::vector<tMemory> stale;
        {
            std::lock_guard lock(m_mutex);
            const Clock::time_point now = Clock::now();
            tSize& size = m_sizes[bytes];
            size.used = now;
            if (!size.idle.empty())
            {
                tMemory memory = std::move(size.idle.back());
                size.idle.pop_back();
                m_nIdleBytes -= bytes;
                ++m_counts.reused;
                return memory;
            }
            ++m_counts.made;
            for (auto& [other, kept] : m_sizes)
            {
                if (other == bytes || now - kept.used < kStaleAfter)
                    continue;
                // Counted before the clear: three idle blocks of 1000 bytes take 3000 off the
                // total.
                m_nIdleBytes -= other * kept.idle.size();
                std::move(kept.idle.begin(), kept.idle.end(), std::back_inserter(stale));
                kept.idle.clear();
            }
        }
        // Written all over by the decoder.
        return MapZeroPages(bytes, true);
    }

    // A block that is not kept is freed with the parameter. That is the case without keepers, or
    // when it would push the idle total past the limit.
    void Give(tMemory memory, size_t bytes)
    {
        std::lock_guard lock(m_mutex);
        if (m_nKeepers == 0 || m_nIdleBytes + bytes > m_nMostIdle)
            return;
        tSize& size = m_sizes[bytes];
        size.used = Clock::now();
        size.idle.push_back(std::move(memory));
        m_nIdleBytes += bytes;
    }

    void Keep()
    {
        std::lock_guard lock(m_mutex);
        ++m_nKeepers;
    }

    void Release()
    {
        // Declared before the lock, so it is destroyed after it and the blocks are freed with the
        // mutex open.
        std::map<size_t, tSize> idle;
        std::lock_guard lock(m_mutex);
        // Only the last keeper empties the pool. Pictures still in use then are not touched; Give
        // decides about them when they return.
        if (--m_nKeepers > 0)
            return;
        idle = std::move(m_sizes);
        // A moved-from map is valid but not guaranteed empty.
        m_sizes.clear();
        m_nIdleBytes = 0;
    }

    // made and reused run on for the life of the program, while the idle figures describe this
    // moment.
    tPicturePoolCounts Counts()
    {
        std::lock_guard lock(m_mutex);
        tPicturePoolCounts counts = m_counts;
        counts.idleBytes = m_nIdleBytes;
        for (const auto& [bytes, size] : m_sizes)
            counts.idle += size.idle.size();
        return counts;
    }

    // Reaches idle blocks only, as those in use are not in the lists.
    void Fill(unsigned char value)
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [bytes, size] : m_sizes)
            for (const tMemory& memory : size.idle)
                std::memset(memory.get(), value, bytes);
    }

private:
    CPool()
    {
        // As much as the batch's stretches may hold decoded ahead in all its engines.
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long page = sysconf(_SC_PAGE_SIZE);
        const size_t memory =
            pages > 0 && page > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(page) : size_t(4) << 30;
        // A quarter of physical memory: 16 GiB allows 4 GiB idle. If sysconf gives no answer, 4
        // GiB is assumed and the limit is 1 GiB.
        m_nMostIdle = memory / 4;
    }

    struct tSize
    {
        std::vector<tMemory> idle;
        // Time of the last Take or Give of this size, against which kStaleAfter is measured.
        Clock::time_point used;
    };

    std::mutex m_mutex;
    std::map<size_t, tSize> m_sizes;
    size_t m_nIdleBytes = 0;
    size_t m_nMostIdle = 0;
    int m_nKeepers = 0;
    tPicturePoolCounts m_counts;
};

// Travels as the opaque of FFmpeg's buffer. pooled records the choice made at allocation, since
// the threshold is read afresh for each picture.
struct tPicture
{
    tMemory memory;
    size_t bytes = 0;
    bool pooled = false;
};

// Does not touch the codec, because a frame can outlive its decoder. Memory that is not pooled is
// freed with the record.
void FreePicture(void* opaque, uint8_t*)
{
    std::unique_ptr<tPicture> picture(static_cast<tPicture*>(opaque));
    if (picture->pooled)
        CPool::Get().Give(std::move(picture->memory), picture->bytes);
}

// The decoder's opaque is the size from which pictures get memory of their own.
int GetPicture(AVCodecContext* codec, AVFrame* frame, int flags)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    // Only decoders with DR1 accept buffers from a callback. Hardware and palette formats do not
    // fit the plain plane layout below.
    if ((codec->codec->capabilities & AV_CODEC_CAP_DR1) == 0 || format == nullptr ||
        (format->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL)) != 0)
        return avcodec_default_get_buffer2(codec, frame, flags);
    int width = frame->width;
    int height = frame->height;
    int strideAlign[AV_NUM_DATA_POINTERS];
    // Raises the size to what the decoder may write beyond the visible picture.
    avcodec_align_dimensions2(codec, &width, &height, strideAlign);
    int lines[4] = {};
    // A layout this cannot tell is FFmpeg's own to make.
    if (av_image_fill_linesizes(lines, static_cast<AVPixelFormat>(frame->format), width) < 0)
        return avcodec_default_get_buffer2(codec, frame, flags);
    ptrdiff_t strides[4] = {};
    for (int i = 0; i < 4; ++i)
    {
        // Rounds up to a multiple of 64: a line of 1000 bytes takes 1024.
        lines[i] = FFALIGN(lines[i], kPictureAlign);
        strides[i] = lines[i];
    }
    size_t planes[4] = {};
    if (av_image_fill_plane_sizes(planes, static_cast<AVPixelFormat>(frame->format), height, strides) < 0)
        return avcodec_default_get_buffer2(codec, frame, flags);
    size_t total = 0;
    // A plane of 1000 bytes takes 1088: 1064 with its padding, rounded up to 64. The offsets below
    // must use the same sum, or planes would overlap or run past the block.
    for (const size_t plane : planes)
        total += plane == 0 ? 0 : FFALIGN(plane + kPlanePadding, kPictureAlign);
    auto picture = std::make_unique<tPicture>();
    picture->bytes = total;
    // A picture of exactly the threshold size already gets its own memory.
    picture->pooled = total < *static_cast<const size_t*>(codec->opaque);
    picture->memory = picture->pooled ? CPool::Get().Take(total) : MapZeroPages(total, true);
    if (picture->memory == nullptr)
        return AVERROR(ENOMEM);
    unsigned char* const base = picture->memory.get();
    frame->buf[0] = av_buffer_create(base, total, FreePicture, picture.get(), 0);
    if (frame->buf[0] == nullptr)
    {
        // av_buffer_create does not call the free function when it fails, so the block is given
        // back by hand.
        FreePicture(picture.release(), base);
        return AVERROR(ENOMEM);
    }
    // From here the buffer owns the record, and FreePicture deletes it.
    picture.release();
    size_t at = 0;
    for (int i = 0; i < 4; ++i)
    {
        frame->data[i] = planes[i] == 0 ? nullptr : base + at;
        frame->linesize[i] = planes[i] == 0 ? 0 : lines[i];
        at += planes[i] == 0 ? 0 : FFALIGN(planes[i] + kPlanePadding, kPictureAlign);
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace

CPictureReuse::CPictureReuse()
{
    CPool::Get().Keep();
}

CPictureReuse::~CPictureReuse()
{
    CPool::Get().Release();
}

// The pointer is kept, not the value: ownBytes must stay valid while the codec decodes, and a
// changed value applies from the next picture.
void UsePooledPictures(AVCodecContext* codec, const size_t* ownBytes)
{
    codec->opaque = const_cast<size_t*>(ownBytes);
    codec->get_buffer2 = GetPicture;
#if FF_API_THREAD_SAFE_CALLBACKS
    // It is: the older libraries warn of a callback they are not told is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    codec->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

tPicturePoolCounts PicturePoolCounts()
{
    return CPool::Get().Counts();
}

void FillIdlePictures(unsigned char value)
{
    CPool::Get().Fill(value);
}

} // namespace platform
