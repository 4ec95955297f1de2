#include "detect/GreyDifference.h"

#include <immintrin.h>

#include <array>
#include <cstdint>

namespace
{

// cvtColor's fixed-point weights for 8-bit grey (15 bits, rounded; its 14-bit ones serve other
// conversions), the first channel taken as red.
constexpr int kFirst = 9798;
constexpr int kSecond = 19235;
constexpr int kThird = 3735;
constexpr int kShift = 15;

inline std::uint8_t GreyOf(const std::uint8_t* p)
{
    return static_cast<std::uint8_t>((p[0] * kFirst + p[1] * kSecond + p[2] * kThird + (1 << (kShift - 1))) >>
                                     kShift);
}

// Byte picks that gather channel k of 16 pixels from one 16-byte third of their 48 bytes; 0x80 picks
// nothing. Both 128-bit lanes alike: each lane works on 16 pixels of its own.
using tPick = std::array<std::uint8_t, 32>;

constexpr tPick Pick(int channel, int third)
{
    tPick pick{};
    for (int lane = 0; lane < 2; ++lane)
        for (int i = 0; i < 16; ++i)
        {
            const int at = 3 * i + channel - 16 * third;
            pick[static_cast<size_t>(16 * lane + i)] =
                at >= 0 && at < 16 ? static_cast<std::uint8_t>(at) : 0x80;
        }
    return pick;
}

alignas(32) constexpr tPick kPicks[3][3] = {{Pick(0, 0), Pick(0, 1), Pick(0, 2)},
                                            {Pick(1, 0), Pick(1, 1), Pick(1, 2)},
                                            {Pick(2, 0), Pick(2, 1), Pick(2, 2)}};

__attribute__((target("avx2"))) inline __m256i LoadPick(int channel, int third)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kPicks[channel][third].data()));
}

__attribute__((target("avx2"))) inline __m256i LoadTwo(const std::uint8_t* low, const std::uint8_t* high)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Four pixels' weighted sums from their widened channels, rounded and shifted.
__attribute__((target("avx2"))) inline __m256i Weigh(__m256i firstSecond, __m256i thirdOne)
{
    const __m256i w01 = _mm256_set1_epi32((kSecond << 16) | kFirst);
    const __m256i w2r = _mm256_set1_epi32(((1 << (kShift - 1)) << 16) | kThird);
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(firstSecond, w01), _mm256_madd_epi16(thirdOne, w2r)), kShift);
}

// Eight pixels' grey as 16 bits from their channels widened to 16 bits.
__attribute__((target("avx2"))) inline __m256i Grey8(__m256i c0, __m256i c1, __m256i c2)
{
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i low = Weigh(_mm256_unpacklo_epi16(c0, c1), _mm256_unpacklo_epi16(c2, one));
    const __m256i high = Weigh(_mm256_unpackhi_epi16(c0, c1), _mm256_unpackhi_epi16(c2, one));
    return _mm256_packs_epi32(low, high);
}

// The grey of 32 BGR pixels (96 bytes), in their order.
__attribute__((target("avx2"))) inline __m256i Grey32(const std::uint8_t* p)
{
    // Lane 0 holds pixels 0 to 15, lane 1 pixels 16 to 31.
    const __m256i a = LoadTwo(p, p + 48);
    const __m256i b = LoadTwo(p + 16, p + 64);
    const __m256i c = LoadTwo(p + 32, p + 80);
    __m256i channel[3];
    for (int k = 0; k < 3; ++k)
        channel[k] = _mm256_or_si256(
            _mm256_or_si256(_mm256_shuffle_epi8(a, LoadPick(k, 0)), _mm256_shuffle_epi8(b, LoadPick(k, 1))),
            _mm256_shuffle_epi8(c, LoadPick(k, 2)));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = Grey8(_mm256_unpacklo_epi8(channel[0], zero), _mm256_unpacklo_epi8(channel[1], zero),
                              _mm256_unpacklo_epi8(channel[2], zero));
    const __m256i high = Grey8(_mm256_unpackhi_epi8(channel[0], zero), _mm256_unpackhi_epi8(channel[1], zero),
                               _mm256_unpackhi_epi8(channel[2], zero));
    return _mm256_packus_epi16(low, high);
}

// One row: the difference kept in the arena, then with Above only the mask above threshold.
template <bool ColourReference, bool Masked, bool Above>
__attribute__((target("avx2"))) void Row(const std::uint8_t* frame, const std::uint8_t* ref,
                                         const std::uint8_t* arena, int threshold, std::uint8_t* out, int n)
{
    int x = 0;
    const __m256i above = _mm256_set1_epi8(static_cast<char>(threshold + 1));
    for (; x + 32 <= n; x += 32)
    {
        const __m256i g = Grey32(frame + 3 * x);
        const __m256i r = ColourReference ? Grey32(ref + 3 * x)
                                          : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ref + x));
        __m256i d = _mm256_or_si256(_mm256_subs_epu8(g, r), _mm256_subs_epu8(r, g));
        if (Masked)
            d = _mm256_and_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(arena + x)));
        if (Above)
            d = _mm256_cmpeq_epi8(_mm256_max_epu8(d, above), d);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), d);
    }
    for (; x < n; ++x)
    {
        const int g = GreyOf(frame + 3 * x);
        const int r = ColourReference ? GreyOf(ref + 3 * x) : ref[x];
        int d = g > r ? g - r : r - g;
        if (Masked)
            d &= arena[x];
        out[x] = Above ? (d > threshold ? 255 : 0) : static_cast<std::uint8_t>(d);
    }
}

// The window's lines come from the thread that converted the frame and the mask's from the one that
// cleared it, in other cores' caches: asked for a few rows ahead, they arrive while the rows before
// are worked on, which took a third off the analysis thread's time at 640x480.
constexpr int kPrefetchRows = 2;

template <bool Write> inline void Prefetch(const std::uint8_t* p, int bytes)
{
    for (int i = 0; i < bytes; i += 64)
        __builtin_prefetch(p + i, Write ? 1 : 0);
    __builtin_prefetch(p + bytes - 1, Write ? 1 : 0);
}

template <bool ColourReference, bool Masked, bool Above>
void Rows(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, int threshold, cv::Mat& out,
          CPixelSlices* slices)
{
    const auto rows = [&](int from, int to)
    {
        for (int y = from; y < to; ++y)
        {
            if (y + kPrefetchRows < to)
            {
                const int ahead = y + kPrefetchRows;
                Prefetch<false>(window.ptr<std::uint8_t>(ahead), window.cols * 3);
                Prefetch<false>(reference.ptr<std::uint8_t>(ahead), window.cols * reference.channels());
                if (Masked)
                    Prefetch<false>(arena.ptr<std::uint8_t>(ahead), window.cols);
                Prefetch<true>(out.ptr<std::uint8_t>(ahead), window.cols);
            }
            Row<ColourReference, Masked, Above>(window.ptr<std::uint8_t>(y), reference.ptr<std::uint8_t>(y),
                                                Masked ? arena.ptr<std::uint8_t>(y) : nullptr, threshold,
                                                out.ptr<std::uint8_t>(y), window.cols);
        }
    };
    ForRows(slices, window.rows, window.cols, rows);
}

template <bool Above>
void Difference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, int threshold,
                cv::Mat& out, CPixelSlices* slices)
{
    CV_Assert(window.type() == CV_8UC3 && reference.size() == window.size() &&
              (reference.type() == CV_8UC1 || reference.type() == CV_8UC3));
    CV_Assert(arena.empty() || (arena.type() == CV_8UC1 && arena.size() == window.size()));
    out.create(window.size(), CV_8UC1);
    const bool colour = reference.type() == CV_8UC3;
    if (colour && !arena.empty())
        Rows<true, true, Above>(window, reference, arena, threshold, out, slices);
    else if (colour)
        Rows<true, false, Above>(window, reference, arena, threshold, out, slices);
    else if (!arena.empty())
        Rows<false, true, Above>(window, reference, arena, threshold, out, slices);
    else
        Rows<false, false, Above>(window, reference, arena, threshold, out, slices);
}

} // namespace

bool HasGreyDifferencePass()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

void GreyDifference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, cv::Mat& diff,
                    CPixelSlices* slices)
{
    Difference<false>(window, reference, arena, 0, diff, slices);
}

void GreyDifferenceAbove(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, int threshold,
                         cv::Mat& mask, CPixelSlices* slices)
{
    CV_Assert(threshold >= 0 && threshold <= 254);
    Difference<true>(window, reference, arena, threshold, mask, slices);
}
