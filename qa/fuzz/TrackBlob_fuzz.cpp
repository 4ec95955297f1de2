// Track blobs and frame-time blobs come from experiment files that may be damaged: the decoder must
// take any bytes without crashing, reading past them or allocating from a count it has not checked,
// and a blob it accepts must encode back to the same samples.
#include "detect/TrackBlob.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // First byte: smoothing method, minimum move and unit, heads; second: frame-time blob length.
    const std::uint8_t flags = data[0];
    const std::size_t timesSize = std::min<std::size_t>(data[1], size - 2);
    const std::span<const std::uint8_t> times(data + 2, timesSize);
    const std::span<const std::uint8_t> points(data + 2 + timesSize, size - 2 - timesSize);
    const bool heads = flags & 1;

    CTestTrack track;
    track.SetScale((flags >> 6) * 0.25);
    track.SetSmoothing({(flags >> 1) % 5, (flags >> 4) & 3, (flags >> 5) & 1 ? 2 : 0});
    std::uint32_t lastMs = 0;
    int frames = 0;
    if (DecodePointsBlob(track, points, times, lastMs, frames, heads))
    {
        const auto again = EncodePointsBlob(track, heads);
        CTestTrack copy;
        std::uint32_t ms2 = 0;
        int frames2 = 0;
        if (!DecodePointsBlob(copy, again, times, ms2, frames2, heads) ||
            copy.GetPointCount() != track.GetPointCount())
            __builtin_trap();
        for (int i = 0; i < track.GetPointCount(); ++i)
        {
            const tMyPoint& a = *track.GetPointAt(i);
            const tMyPoint& b = *copy.GetPointAt(i);
            if (a.NumFrame != b.NumFrame || a.MilliSec != b.MilliSec || a.ImgX != b.ImgX ||
                a.ImgY != b.ImgY || a.BlobLeft != b.BlobLeft || a.BlobBottom != b.BlobBottom ||
                a.Contour != b.Contour)
                __builtin_trap();
        }
        double average = 0, maximum = 0, smoothed = 0, raw = 0;
        track.GetAccelerationStats(average, maximum);
        track.GetMaxSpeeds(smoothed, raw, 0);
        track.GetImmobileSeconds(flags);
        track.GetLongestDetectionGap(nullptr);
        track.UpdateGapStatistics(nullptr);
        EncodePointsBlobFixed(track);
    }
    else if (track.GetPointCount() != 0)
        __builtin_trap();

    // The same bytes as an old outline text.
    tMyPoint sample;
    ParseContourPoints(sample, wxString::FromUTF8(reinterpret_cast<const char*>(data), size));
    return 0;
}
