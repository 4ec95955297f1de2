/*
 * Turns values into packed colours and durations into short text. A scheme is spread from nine
 * anchor colours into a table of 255 entries; these tables and the grey ramp are built on first
 * use, then handed out by reference for the life of the program. The bar drawer reads the same
 * tables that callers get, so a legend shows the colours of its map. The duration formatter is
 * independent of the tables.
 */
#include "results/ColorScheme.h"

#include "platform/Canvas.h"

#include <cmath>
#include <cstdint>

namespace
{

// Steps of 32 except the last, which is 30 so that it ends on 254, the last index of a table with
// 255 entries.
constexpr int kAnchorIndexes[9] = {0, 32, 64, 96, 128, 160, 192, 224, 254};

struct tRgb
{
    int r, g, b;
};

// The colours each scheme passes through at the anchor indexes; straight lines between them keep
// every step well under 32 per channel.
constexpr tRgb kAnchors[kColorSchemeCount][9] = {
    {{11, 11, 187},
     {0, 255, 105},
     {49, 255, 0},
     {167, 255, 0},
     {254, 247, 0},
     {255, 177, 0},
     {255, 120, 0},
     {255, 80, 0},
     {255, 50, 0}},
    {{0, 0, 255},
     {0, 191, 255},
     {0, 255, 112},
     {0, 255, 0},
     {83, 255, 0},
     {208, 255, 0},
     {255, 184, 0},
     {255, 67, 0},
     {255, 0, 0}},
    {{6, 3, 132},
     {20, 252, 165},
     {70, 255, 0},
     {161, 255, 0},
     {255, 255, 0},
     {226, 192, 0},
     {197, 129, 0},
     {168, 65, 0},
     {140, 4, 0}},
    {{6, 3, 132},
     {1, 8, 250},
     {2, 134, 249},
     {11, 252, 253},
     {127, 254, 120},
     {253, 248, 9},
     {254, 123, 9},
     {240, 4, 3},
     {106, 20, 30}},
    {{2, 2, 186},
     {0, 161, 255},
     {0, 246, 70},
     {116, 255, 0},
     {180, 255, 0},
     {228, 255, 0},
     {255, 228, 0},
     {230, 122, 0},
     {179, 2, 2}},
};

// Expects channels within 0..255: a larger value would spill into the next channel's byte, and a
// negative one would set the higher bits too.
constexpr std::uint32_t Pack(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16 | 0xFF000000u;
}

// Rounds to the nearest step instead of cutting off: from 0 to 49 over a span of 32, step 16 gives
// 24.5, stored as 25. The span must not be 0.
int Lerp(int a, int b, int i, int span)
{
    return static_cast<int>(std::lround(a + static_cast<double>(b - a) * i / span));
}

tColorTable BuildScheme(int scheme)
{
    tColorTable table{};
    for (int k = 0; k < 8; ++k)
    {
        const int from = kAnchorIndexes[k];
        const int to = kAnchorIndexes[k + 1];
        const tRgb a = kAnchors[scheme][k];
        const tRgb b = kAnchors[scheme][k + 1];
        // Both ends are included, so an inner anchor is written twice, with the same colour: as
        // the end of one span and the start of the next.
        for (int i = from; i <= to; ++i)
            table[i] = Pack(Lerp(a.r, b.r, i - from, to - from), Lerp(a.g, b.g, i - from, to - from),
                            Lerp(a.b, b.b, i - from, to - from));
    }
    return table;
}

} // namespace

const tColorTable& GetColorScheme(int scheme)
{
    // The initialiser must list one call per scheme. With a higher count and no added call, the
    // extra tables would be all zero.
    static const tColorTable tables[kColorSchemeCount] = {BuildScheme(0), BuildScheme(1), BuildScheme(2),
                                                          BuildScheme(3), BuildScheme(4)};
    return tables[scheme >= 0 && scheme < kColorSchemeCount ? scheme : 0];
}

const tColorTable& GetGreyRamp()
{
    static const tColorTable ramp = []
    {
        tColorTable t{};
        for (int i = 0; i < kColorSchemeSize; ++i)
            t[i] = Pack(i, i, i);
        return t;
    }();
    return ramp;
}

void DrawColorSchemeBar(int scheme, platform::Canvas& canvas, const platform::PixelRect& rect)
{
    const platform::PixelRect r = rect.Normalized();
    const int w = r.right - r.left;
    if (w <= 0 || r.bottom <= r.top)
        return;
    const tColorTable& table = GetColorScheme(scheme);
    canvas.SetPen(0, 1, platform::PS_NULL);
    for (int x = 0; x < w; ++x)
    {
        // One column fills a bar one pixel wide with the lowest colour.
        const int index =
            w > 1 ? static_cast<int>(254.0f * static_cast<float>(x) / static_cast<float>(w - 1)) : 0;
        // The mask drops the alpha byte, leaving a plain COLORREF.
        canvas.SetSolidBrush(table[index] & 0xFFFFFF);
        canvas.DrawRectangle(r.left + x, r.top, r.left + x + 1, r.bottom);
    }
}

void FormatDurationApprox(wxString& out, double seconds, bool secondsOnly)
{
    // Written as a negation so that NaN ends here too, along with zero and negative durations.
    if (!(seconds > 0))
    {
        out = "0 s";
        return;
    }
    // Rounding comes before the split into units, so 59.6 reads as 1 min 0 s, not as 60 s; 0.3
    // rounds to 0 and gives the "less than" text.
    const double rounded = std::trunc(seconds + 0.5);
    if (rounded == 0)
    {
        out = "< 1 s";
        return;
    }
    // The cap keeps the conversion in range, since casting a huge or infinite double to an integer
    // is undefined.
    const long long n = rounded < 9.0e18 ? static_cast<long long>(rounded) : 9000000000000000000LL;
    if (!secondsOnly && n >= 60)
    {
        const long long m = n / 60;
        const long long s = n % 60;
        if (m >= 60)
            out = wxString::Format("~ %lld h %lld min %lld s", m / 60, m % 60, s);
        else
            out = wxString::Format("~ %lld min %lld s", m, s);
        return;
    }
    out = wxString::Format("~ %lld s", n);
}

wxString FormatDurationApprox(double seconds, bool secondsOnly)
{
    wxString out;
    FormatDurationApprox(out, seconds, secondsOnly);
    return out;
}
