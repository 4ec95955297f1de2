// Prints how fast a one-hour track at 30 frames/s (head and outline on every sample) is encoded,
// decoded and measured: the fastest of the repeats, as a shared machine only slows a run down.
// Each decoding prints the decoded track's distance to the last bit, so that a speed-up can be
// seen to change nothing.
#include "detect/TrackBlob.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace
{

// 3,600 s at 30 frames/s make 108,000 samples. Report divides by this count, so work handed to it
// must go once through the whole track for its rate to hold.
constexpr int kSamples = 108000;

// Times each run of the work on its own and returns the shortest in milliseconds. The repeats must
// be at least 1: with 0 the result stays 0, and Report divides by it.
double Milliseconds(const std::function<void()>& work, int repeats)
{
    double fastest = 0;
    for (int i = 0; i < repeats; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        // The first run sets the minimum; compared with the initial 0, no run could ever be the
        // fastest.
        fastest = i == 0 ? elapsed.count() : std::min(fastest, elapsed.count());
    }
    return fastest;
}

void Report(const char* what, double ms, std::size_t bytes)
{
    std::printf("%-34s %8.2f ms  %10.0f samples/s  %7.2f MiB\n", what, ms, kSamples / (ms / 1000.0),
                bytes / (1024.0 * 1024.0));
}

} // namespace

int main()
{
    // A wandering animal in a 640x480 arena, pausing now and then, with a 12-point outline.
    std::mt19937 random(7);
    // Steps spread by 2 pixels around 0. The generator's fixed seed repeats the same walk at each
    // start, so printed distances can be compared between builds.
    std::normal_distribution<double> step(0.0, 2.0);
    double x = 320, y = 240;
    CTestTrack source;
    source.SetScale(0.5);
    source.SetSmoothing({1, 2, 0});
    std::vector<std::uint32_t> times;
    for (int f = 0; f < kSamples; ++f)
    {
        // Rounded to the nearest millisecond from the frame number itself, so errors don't add up:
        // frames 1, 2 and 3 fall at 33, 67 and 100 ms.
        times.push_back(static_cast<std::uint32_t>(f * 1000.0 / 30 + 0.5));
        // Blocks of 300 frames last 10 s, and one block in four is a pause: frames 0 to 299, then
        // 1200 to 1499.
        if ((f / 300) % 4 != 0)
        {
            // The 20-pixel margin keeps the blob, 15 pixels to each side and 10 up and down,
            // inside the picture.
            x = std::clamp(x + step(random), 20.0, 620.0);
            y = std::clamp(y + step(random), 20.0, 460.0);
        }
        tMyPoint p;
        p.NumFrame = f;
        p.MilliSec = static_cast<int>(times.back());
        p.ImgX = int(x);
        p.ImgY = int(y);
        p.BlobLeft = p.ImgX - 15;
        p.BlobTop = p.ImgY - 10;
        p.BlobRight = p.ImgX + 15;
        p.BlobBottom = p.ImgY + 10;
        p.HeadX = p.ImgX + 12;
        p.HeadY = p.ImgY - 3;
        // Steps of 0.52 radians are about a twelfth of a turn, which gives an ellipse with
        // half-axes of 14 and 9 pixels.
        for (int k = 0; k < 12; ++k)
            p.Contour.emplace_back(p.ImgX + int(14 * std::cos(k * 0.52)),
                                   p.ImgY + int(9 * std::sin(k * 0.52)));
        source.AddPoint(p, true);
    }
    source.RecalcPath(source.GetPointCount() - 11);
    const std::vector<std::uint8_t> frameTimes = EncodeFrameTimesBlob(times);

    std::vector<std::uint8_t> blob;
    const double encodeMs = Milliseconds([&] { blob = EncodePointsBlob(source, true); }, 10);
    Report("encode", encodeMs, blob.size());

    CTestTrack decoded;
    decoded.SetScale(0.5);
    decoded.SetSmoothing(source.GetSmoothing());
    std::uint32_t lastMs = 0;
    int frames = 0;
    const auto decode = [&] { DecodePointsBlob(decoded, blob, frameTimes, lastMs, frames, true); };
    const auto decodings = {std::pair{"decode (local regression over 10)", tTrackSmoothing{1, 2, 0}},
                            std::pair{"decode (over 4, 3 mm: the default)", tTrackSmoothing{2, 3, 1}},
                            std::pair{"decode (no smoothing)", tTrackSmoothing{0, 0, 0}}};
    for (const auto& [name, smoothing] : decodings)
    {
        decoded.SetSmoothing(smoothing);
        Report(name, Milliseconds(decode, 5), blob.size() + frameTimes.size());
        // 17 significant digits tell any two different doubles apart.
        std::printf("%34s %.17g mm\n", "", decoded.GetTotalDistance());
    }

    double distance = 0, maxSpeed = 0, average = 0, maximum = 0, smoothed = 0, raw = 0;
    int immobile = 0;
    const double statsMs = Milliseconds(
        [&]
        {
            distance = source.GetTotalDistance();
            maxSpeed = source.GetMaxSpeed(false);
            source.GetMaxSpeeds(smoothed, raw, 0);
            source.GetAccelerationStats(average, maximum);
            immobile = source.GetImmobileSeconds(2000);
        },
        10);
    Report("distance, speeds, immobility", statsMs, 0);
    std::printf("%d samples, %.0f mm, max speed %.1f mm/s (raw %.1f), %d s immobile, %d frames, %u ms\n",
                decoded.GetPointCount(), distance, maxSpeed, raw, immobile, frames, lastMs);
    return 0;
}
