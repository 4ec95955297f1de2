#include "detect/GreyDifference.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cstdlib>

namespace
{

// cvtColor's fixed-point weights of R, G and B for 8 bits, over 2^15, and its rounding.
constexpr int kShift = 15;
constexpr int kWeightR = 9798;
constexpr int kWeightG = 19235;
constexpr int kWeightB = 3735;
constexpr int kHalf = 1 << (kShift - 1);
// No threshold: the difference itself is written.
constexpr int kNoThreshold = -1;

#if CV_SIMD128
// Grey of sixteen pixels: pairs of 16-bit channels times pairs of weights, the rounding riding on a
// channel of ones.
inline cv::v_uint8x16 Grey16(const uchar* p)
{
    cv::v_uint8x16 c0, c1, c2;
    cv::v_load_deinterleave(p, c0, c1, c2);
    cv::v_uint8x16 a0, a1, b0, b1;
    cv::v_zip(c0, c1, a0, a1);
    cv::v_zip(c2, cv::v_setall_u8(1), b0, b1);
    const cv::v_int16x8 weightsA(kWeightR, kWeightG, kWeightR, kWeightG, kWeightR, kWeightG, kWeightR,
                                 kWeightG);
    const cv::v_int16x8 weightsB(kWeightB, kHalf, kWeightB, kHalf, kWeightB, kHalf, kWeightB, kHalf);
    cv::v_uint16x8 e[4], f[4];
    cv::v_expand(a0, e[0], e[1]);
    cv::v_expand(a1, e[2], e[3]);
    cv::v_expand(b0, f[0], f[1]);
    cv::v_expand(b1, f[2], f[3]);
    cv::v_int32x4 s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = (cv::v_dotprod(cv::v_reinterpret_as_s16(e[i]), weightsA) +
                cv::v_dotprod(cv::v_reinterpret_as_s16(f[i]), weightsB)) >>
               kShift;
    return cv::v_pack_u(cv::v_pack(s[0], s[1]), cv::v_pack(s[2], s[3]));
}
#endif

template <bool ColourReference>
void DifferenceRow(const uchar* bgr, const uchar* ref, const uchar* arena, int threshold, uchar* out, int n)
{
    int x = 0;
#if CV_SIMD128
    const cv::v_uint8x16 limit = cv::v_setall_u8(static_cast<uchar>(threshold < 0 ? 0 : threshold));
    for (; x + 16 <= n; x += 16)
    {
        const cv::v_uint8x16 grey = Grey16(bgr + 3 * x);
        const cv::v_uint8x16 back = ColourReference ? Grey16(ref + 3 * x) : cv::v_load(ref + x);
        cv::v_uint8x16 d = cv::v_absdiff(grey, back);
        if (arena != nullptr)
            d = d & cv::v_load(arena + x);
        if (threshold != kNoThreshold)
            d = d > limit;
        cv::v_store(out + x, d);
    }
#endif
    for (; x < n; ++x)
    {
        const int back = ColourReference ? GreyOfRgb(ref + 3 * x) : ref[x];
        int d = std::abs(GreyOfRgb(bgr + 3 * x) - back);
        if (arena != nullptr)
            d &= arena[x];
        if (threshold != kNoThreshold)
            d = d > threshold ? 255 : 0;
        out[x] = static_cast<uchar>(d);
    }
}

bool Difference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, int threshold,
                cv::Mat& out)
{
    if (window.type() != CV_8UC3 || (reference.type() != CV_8UC1 && reference.type() != CV_8UC3) ||
        reference.size() != window.size() ||
        (!arena.empty() && (arena.type() != CV_8UC1 || arena.size() != window.size())))
        return false;
    out.create(window.size(), CV_8UC1);
    const bool colour = reference.channels() == 3;
    for (int y = 0; y < window.rows; ++y)
    {
        const uchar* a = arena.empty() ? nullptr : arena.ptr<uchar>(y);
        if (colour)
            DifferenceRow<true>(window.ptr<uchar>(y), reference.ptr<uchar>(y), a, threshold,
                                out.ptr<uchar>(y), window.cols);
        else
            DifferenceRow<false>(window.ptr<uchar>(y), reference.ptr<uchar>(y), a, threshold,
                                 out.ptr<uchar>(y), window.cols);
    }
    return true;
}

void RangeRow(const uchar* bgr, int low, int high, uchar* out, int n)
{
    int x = 0;
#if CV_SIMD128
    const cv::v_uint8x16 from = cv::v_setall_u8(static_cast<uchar>(low));
    const cv::v_uint8x16 to = cv::v_setall_u8(static_cast<uchar>(high));
    for (; x + 16 <= n; x += 16)
    {
        const cv::v_uint8x16 grey = Grey16(bgr + 3 * x);
        cv::v_store(out + x, (grey >= from) & (grey <= to));
    }
#endif
    for (; x < n; ++x)
    {
        const int grey = GreyOfRgb(bgr + 3 * x);
        out[x] = grey >= low && grey <= high ? 255 : 0;
    }
}

} // namespace

uchar GreyOfRgb(const uchar* pixel)
{
    return static_cast<uchar>((pixel[0] * kWeightR + pixel[1] * kWeightG + pixel[2] * kWeightB + kHalf) >>
                              kShift);
}

bool GreyDifference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, int threshold,
                    cv::Mat& out)
{
    if (threshold < 0 || threshold > 254)
        return false;
    return Difference(window, reference, arena, threshold, out);
}

bool GreyDifference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, cv::Mat& out)
{
    return Difference(window, reference, arena, kNoThreshold, out);
}

bool GreyInRange(const cv::Mat& window, int low, int high, cv::Mat& mask)
{
    if (window.type() != CV_8UC3)
        return false;
    mask.create(window.size(), CV_8UC1);
    // Bounds beyond the bytes: the range of the bytes it still holds, or none.
    if (high < 0 || low > 255 || low > high)
    {
        mask.setTo(cv::Scalar(0));
        return true;
    }
    for (int y = 0; y < window.rows; ++y)
        RangeRow(window.ptr<uchar>(y), std::max(low, 0), std::min(high, 255), mask.ptr<uchar>(y),
                 window.cols);
    return true;
}
