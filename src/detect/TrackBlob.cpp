/*
 * Turns a track into byte blobs and back. The compact points blob writes numbers as varints:
 * frames as steps from the previous sample, the box as distances from the centre, and head and
 * outline as offsets from the box's top left corner. DecodePointsBlob reads the same fields in the
 * same order and takes each sample's time from the separate frame-time blob. The heads choice is
 * not stored, so the decoder must be given the one the encoder used. The fixed layout carries its
 * times in the records and has no heads.
 */
#include "detect/TrackBlob.h"

#include "db/FrameTimeTable.h"
#include "db/Varint.h"

#include "core/StringTokenizer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace
{

constexpr std::int64_t kIntMin = std::numeric_limits<int>::min();
constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

// Zero when not positive.
std::uint32_t Positive(std::int64_t v)
{
    // The blob holds no signs: a coordinate of -1, or an offset to the wrong side of its base, is
    // stored as 0.
    return v > 0 ? static_cast<std::uint32_t>(v) : 0;
}

// Either one time per frame in m_table, or an empty table with only the count and last time,
// between which FrameTime spaces the frames evenly.
struct tFrameTimes
{
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nLastMs = 0;
    std::vector<std::uint32_t> m_table;
};

// Nullopt for an inconsistent blob; an empty blob gives a count of 0.
std::optional<tFrameTimes> ReadFrameTimes(std::span<const std::uint8_t> blob)
{
    tFrameTimes times;
    if (blob.empty())
        return times;
    CFrameTimeTable table;
    tFrameTimesHeader header;
    // The track's frame count is an int: a larger one is damage, not a video.
    if (!DecodeFrameTimesBlob(blob, table, &header) || header.m_nFirst == 0 || header.m_nFirst > kIntMax)
        return std::nullopt;
    times.m_nCount = header.m_nFirst;
    if (header.m_bShortForm)
    {
        times.m_nLastMs = header.m_nSecond;
        return times;
    }
    const auto values = table.Values();
    if (values.empty())
        return std::nullopt;
    // In this form the last time is the table's final entry; only the short form takes it from the
    // header.
    times.m_table.assign(values.begin(), values.end());
    times.m_nLastMs = times.m_table.back();
    return times;
}

bool FitsInt(std::int64_t v)
{
    return v >= kIntMin && v <= kIntMax;
}

// The time of a frame; nullopt when the frame-time blob cannot give one.
std::optional<int> FrameTime(const tFrameTimes& times, std::int64_t frame)
{
    // One frame or none gives no spacing and would make the divisor below 0 or less. The sample
    // gets -1 instead of a failure, so points without a frame-time blob can still be decoded.
    if (times.m_nCount <= 1)
        return -1;
    if (!times.m_table.empty())
    {
        if (frame >= static_cast<std::int64_t>(times.m_table.size()))
            return std::nullopt;
        return static_cast<int>(times.m_table[static_cast<std::size_t>(frame)]);
    }
    // Rounds to the nearest ms: with 4 frames and a last time of 100, frame 1 gets 33 and frame 2
    // gets 67.
    const double v = static_cast<double>(frame) * times.m_nLastMs / (times.m_nCount - 1.0) + 0.5;
    // Times are 32-bit: far past the video's end a frame has none.
    if (!(v < 4294967296.0))
        return std::nullopt;
    // Goes through the unsigned type because converting a double above the int range straight to
    // int is undefined. TrackMs gets the full value back.
    return static_cast<int>(static_cast<std::uint32_t>(v));
}

void PutLe16(std::vector<std::uint8_t>& out, int v)
{
    // Low byte first, and only the low 16 bits are kept: -1 becomes two bytes of 0xFF.
    const auto u = static_cast<std::uint32_t>(v);
    out.push_back(static_cast<std::uint8_t>(u));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, int v)
{
    PutLe16(out, v);
    // The shift is done unsigned so that no sign bits move in. 0x12345678 is written as 78 56 34
    // 12.
    PutLe16(out, static_cast<int>(static_cast<std::uint32_t>(v) >> 16));
}

} // namespace

std::vector<std::uint8_t> EncodePointsBlob(const CTestTrack& track, bool heads)
{
    std::vector<std::uint8_t> out;
    const int count = track.GetPointCount();
    if (count == 0)
        return out;
    // The buffer must have its full size before writing starts, since w is a bare pointer and the
    // vector does not grow behind it. A sample takes 8 numbers, or 10 with a head, hence 40 or 50
    // bytes at most, and an outline point takes 2 numbers, hence 10.
    std::size_t outline = 0;
    for (int i = 0; i < count; ++i)
        outline += track.GetPointAt(i)->Contour.size();
    // The largest records: 5 bytes a number.
    out.resize(10 * std::size_t(count) * (heads ? 5 : 4) + 10 * outline);
    std::uint8_t* w = out.data();
    std::int64_t previous = 0;
    for (int i = 0; i < count; ++i)
    {
        const tMyPoint& p = *track.GetPointAt(i);
        // Frames 100, 101, 103 are written as 100, 1, 2. The step is unsigned, so frames must not
        // go back: a wrapped step would carry the decoder's sum past the int range, and it would
        // refuse the blob.
        w = PutVarint(w, static_cast<std::uint32_t>(p.NumFrame - previous));
        previous = p.NumFrame;
        w = PutVarint(w, Positive(p.ImgX));
        w = PutVarint(w, Positive(p.ImgY));
        w = PutVarint(w, Positive(std::int64_t(p.ImgX) - p.BlobLeft));
        w = PutVarint(w, Positive(std::int64_t(p.ImgY) - p.BlobTop));
        w = PutVarint(w, Positive(std::int64_t(p.BlobRight) - p.ImgX));
        w = PutVarint(w, Positive(std::int64_t(p.BlobBottom) - p.ImgY));
        if (heads)
        {
            // Offsets are stored one higher so that 0 is free to mean no head, and that single 0
            // stands for both coordinates. A head on the box's left edge is written as 1.
            if (p.HeadX < p.BlobLeft || p.HeadY < p.BlobTop)
                w = PutVarint(w, 0);
            else
            {
                w = PutVarint(w, static_cast<std::uint32_t>(std::int64_t(p.HeadX) - p.BlobLeft + 1));
                w = PutVarint(w, static_cast<std::uint32_t>(std::int64_t(p.HeadY) - p.BlobTop + 1));
            }
        }
        w = PutVarint(w, static_cast<std::uint32_t>(p.Contour.size()));
        for (const cv::Point& c : p.Contour)
        {
            w = PutVarint(w, Positive(std::int64_t(c.x) - p.BlobLeft));
            w = PutVarint(w, Positive(std::int64_t(c.y) - p.BlobTop));
        }
    }
    // Cuts the worst-case buffer down to the bytes written.
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
}

// A false result leaves one of two states. Inconsistent data empties the track, while running out
// of memory keeps the samples decoded so far, with their derived values and the video's time and
// frame count filled in. lastMs and frameCount are set as soon as the frame times are readable,
// even if the points then fail.
bool DecodePointsBlob(CTestTrack& track, std::span<const std::uint8_t> points,
                      std::span<const std::uint8_t> frameTimes, std::uint32_t& lastMs, int& frameCount,
                      bool heads)
{
    lastMs = 0;
    frameCount = 0;
    track.RemoveAll();
    const std::optional<tFrameTimes> times = ReadFrameTimes(frameTimes);
    if (!times)
        return false;
    lastMs = times->m_nLastMs;
    frameCount = static_cast<int>(times->m_nCount);

    bool ok = true;
    try
    {
        CVarintReader r(points);
        std::int64_t frame = 0;
        while (ok && !r.AtEnd())
        {
            tMyPoint p;
            // Summed in 64 bits and checked against the int range in each round, so damaged steps
            // cannot overflow it.
            frame += r.Next();
            const std::int64_t x = r.Next();
            const std::int64_t y = r.Next();
            const std::int64_t left = x - r.Next();
            const std::int64_t top = y - r.Next();
            const std::int64_t right = x + r.Next();
            const std::int64_t bottom = y + r.Next();
            std::int64_t headX = -1;
            std::int64_t headY = -1;
            if (heads)
            {
                const std::uint32_t hx = r.Next();
                if (hx != 0)
                {
                    // hx is at least 1 here, so hx - 1 cannot wrap. The second number may be 0 in
                    // a damaged blob and is widened before the subtraction.
                    headX = hx - 1 + left;
                    headY = r.Next() - std::int64_t(1) + top;
                }
            }
            // Coordinates that no int holds cannot come from a track: refused with the rest.
            if (r.Failed() || frame > kIntMax || !FitsInt(x) || !FitsInt(y) || !FitsInt(left) ||
                !FitsInt(top) || !FitsInt(right) || !FitsInt(bottom) || !FitsInt(headX) || !FitsInt(headY))
            {
                ok = false;
                break;
            }
            // Asked only after the range check above; a frame without a time makes the whole blob
            // invalid.
            const std::optional<int> ms = FrameTime(*times, frame);
            const std::uint32_t c = r.Next();
            // Two bytes at least per outline point.
            if (!ms || r.Failed() || c > r.Left() / 2)
            {
                ok = false;
                break;
            }
            p.NumFrame = static_cast<int>(frame);
            p.MilliSec = *ms;
            p.ImgX = static_cast<int>(x);
            p.ImgY = static_cast<int>(y);
            p.BlobLeft = static_cast<int>(left);
            p.BlobTop = static_cast<int>(top);
            p.BlobRight = static_cast<int>(right);
            p.BlobBottom = static_cast<int>(bottom);
            p.HeadX = static_cast<int>(headX);
            p.HeadY = static_cast<int>(headY);
            // The count was held to half the bytes left, so a damaged one cannot reserve memory
            // for more points than the blob could contain.
            p.Contour.reserve(c);
            for (std::uint32_t k = 0; k < c; ++k)
            {
                const std::int64_t cx = r.Next() + left;
                const std::int64_t cy = r.Next() + top;
                if (!FitsInt(cx) || !FitsInt(cy))
                    ok = false;
                p.Contour.emplace_back(static_cast<int>(cx), static_cast<int>(cy));
            }
            // A bad outline point does not stop the loop above; the whole sample is dropped here,
            // before it reaches the track.
            if (!ok || r.Failed())
            {
                ok = false;
                break;
            }
            track.AddPoint(std::move(p), true);
        }
        // AddPoint has smoothed all but the last ten samples. Of 100 it got as far as index 89,
        // where RecalcPath starts and goes on to the end.
        if (ok)
            track.RecalcPath(track.GetPointCount() - 11);
    }
    catch (const std::bad_alloc&)
    {
        // The samples that fitted are kept, so their last ten need completing here as well.
        track.RecalcPath(track.GetPointCount() - 11);
        track.m_nVideoMs = static_cast<int>(lastMs);
        track.m_nVideoFrames = frameCount;
        return false;
    }
    if (!ok)
    {
        // Samples decoded before the damage are not left behind as a shorter track that looks
        // whole.
        track.RemoveAll();
        return false;
    }
    track.m_nVideoMs = static_cast<int>(lastMs);
    track.m_nVideoFrames = frameCount;
    return true;
}

std::vector<std::uint8_t> EncodePointsBlobFixed(const CTestTrack& track)
{
    std::vector<std::uint8_t> out;
    const int count = track.GetPointCount();
    if (count == 0)
        return out;
    std::size_t outline = 0;
    for (int i = 0; i < count; ++i)
        outline += std::min<std::size_t>(track.GetPointAt(i)->Contour.size(), 0xFFFF);
    // Two 32-bit and eight 16-bit fields make 24 bytes a record, and each outline point adds 4.
    out.reserve(24 * std::size_t(count) + 4 * outline);
    for (int i = 0; i < count; ++i)
    {
        const tMyPoint& p = *track.GetPointAt(i);
        // The count field has 16 bits: the points written are the ones it announces.
        const int n = static_cast<int>(std::min<std::size_t>(p.Contour.size(), 0xFFFF));
        PutLe32(out, p.NumFrame);
        PutLe32(out, p.MilliSec);
        PutLe16(out, p.ImgX);
        PutLe16(out, p.ImgY);
        PutLe16(out, p.BlobLeft);
        PutLe16(out, p.BlobTop);
        PutLe16(out, p.BlobRight);
        PutLe16(out, p.BlobBottom);
        PutLe16(out, n);
        PutLe16(out, 0);
        for (int k = 0; k < n; ++k)
        {
            PutLe16(out, p.Contour[k].x);
            PutLe16(out, p.Contour[k].y);
        }
    }
    return out;
}

void ParseContourPoints(tMyPoint& sample, const wxString& text)
{
    // The temporary UTF-8 buffer lives until the call has returned, which is long enough as the
    // parser keeps no pointer into it.
    ParseContourPoints(sample, text.utf8_str().data());
}

// Reads x and y in turn from numbers separated by semicolons and replaces the sample's outline;
// null or empty text leaves it empty.
void ParseContourPoints(tMyPoint& sample, const char* text)
{
    sample.Contour.clear();
    // Old files hold an outline a frame: read in place, without a text per number.
    std::vector<cv::Point> points;
    bool haveX = false;
    int x = 0;
    for (const char* piece = text; piece && *piece;)
    {
        const char* end = std::strchr(piece, ';');
        // An empty piece is skipped without changing whose turn it is: "1;;2" still gives the
        // point (1, 2).
        if (end != piece)
        {
            // The number stops at the separator; saturated as the record readers do.
            const long long read = std::strtoll(piece, nullptr, 10);
            const int v = static_cast<int>(std::clamp<long long>(read, std::numeric_limits<int>::min(),
                                                                 std::numeric_limits<int>::max()));
            if (haveX)
                points.emplace_back(x, v);
            else
                x = v;
            haveX = !haveX;
        }
        if (!end)
            break;
        piece = end + 1;
    }
    // An x left without its y gets 0: "10;20;30" gives (10, 20) and (30, 0).
    if (haveX)
        points.emplace_back(x, 0);
    // The outline is simplified as a closed curve with a tolerance of 3 pixels, so it can hold
    // fewer points than the text.
    if (!points.empty())
        cv::approxPolyDP(points, sample.Contour, 3.0, true);
}

std::vector<std::uint8_t> EncodeFrameTimesBlob(std::span<const std::uint32_t> times)
{
    CFrameTimeTable table;
    // Times above the signed range keep their 32 bits in the conversion.
    table.Assign(std::vector<std::int32_t>(times.begin(), times.end()));
    return table.EncodeBlob();
}

std::vector<std::uint8_t> EncodeFrameTimesBlob(std::uint32_t frameCount, std::uint32_t lastMs)
{
    // Keeps no time per frame, so decoding spaces the frames evenly; this suits a video with a
    // constant frame rate.
    return CFrameTimeTable::EncodeShortBlob(frameCount, lastMs);
}
