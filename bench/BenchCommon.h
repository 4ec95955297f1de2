#pragma once

// What the benchmarks share: the track of an animal wandering round a 640 x 480 arena, and a
// digest of what a benchmark computed, so that a speed-up can be seen to change no result.

#include "detect/TestTrack.h"

#include <opencv2/core/mat.hpp>
#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace bench
{

// The process's peak resident memory so far, in MiB.
inline long PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Starts a new span for PeakSinceResetMiB: the peak before it no longer counts.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The process's peak resident memory since the last ResetPeak (or its start), in MiB; -1 where
// the system does not say.
inline long PeakSinceResetMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024;
    return -1;
}

// One sample every 1000 / fps ms round the arena's centre (320, 240), the head 12 pixels ahead
// of the centre; every 97th frame lost. The animal rests for the last 10 s of every minute, so
// that activity and inactivity both have something to measure.
inline void AddWanderingTrack(CTestTrack& track, int samples, int fps)
{
    const int minute = 60 * fps, moving = 50 * fps;
    for (int i = 0; i < samples; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = static_cast<int>(static_cast<long long>(i) * 1000 / fps);
        if (i % 97 != 0)
        {
            const int moved = i / minute * moving + std::min(i % minute, moving);
            const double a = moved * 0.01;
            p.ImgX = 320 + static_cast<int>(180 * std::cos(a) + 20 * std::sin(a * 7));
            p.ImgY = 240 + static_cast<int>(180 * std::sin(a) + 20 * std::cos(a * 5));
            p.HeadX = p.ImgX + static_cast<int>(12 * -std::sin(a));
            p.HeadY = p.ImgY + static_cast<int>(12 * std::cos(a));
        }
        track.AddPoint(p, true);
    }
}

// FNV-1a over the exact bits.
class CDigest
{
public:
    void AddBytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
        {
            m_Hash ^= bytes[i];
            m_Hash *= 1099511628211ULL;
        }
    }
    void Add(double value) { AddBytes(&value, sizeof value); }
    void Add(std::int64_t value) { AddBytes(&value, sizeof value); }
    void Add(const wxString& text)
    {
        const std::string utf8 = text.utf8_string();
        Add(static_cast<std::int64_t>(utf8.size()));
        AddBytes(utf8.data(), utf8.size());
    }
    void Add(const cv::Mat& image)
    {
        Add(static_cast<std::int64_t>(image.rows));
        Add(static_cast<std::int64_t>(image.cols));
        Add(static_cast<std::int64_t>(image.type()));
        for (int row = 0; row < image.rows; ++row)
            AddBytes(image.ptr(row), image.cols * image.elemSize());
    }
    std::uint64_t Value() const { return m_Hash; }
    std::string Hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_Hash));
        return text;
    }

private:
    std::uint64_t m_Hash = 14695981039346656037ULL;
};

} // namespace bench
