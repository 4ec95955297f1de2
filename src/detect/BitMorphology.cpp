/*
 * Closes and opens 8-bit masks with a flat kernel, handling 64 cells per machine word. SetKernel
 * first turns the kernel into runs of column offsets, and must have returned true before a mask is
 * processed. Each operation then sets the sizes in Prepare, packs the mask into bits, runs
 * dilating and eroding passes that swap the buffers m_a and m_b, and unpacks the result as 0 or
 * 255. The buffers stay with the object between calls, so one object serves one call at a time.
 */
#include "detect/BitMorphology.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace
{

constexpr std::uint64_t kAll = ~std::uint64_t{0};
// Bounds the stack arrays in Pass. A kernel row gives at most one run, so limiting the rows limits
// the runs too.
constexpr int kMostRuns = 128;

template <bool Dilate> inline std::uint64_t Combine(std::uint64_t a, std::uint64_t b)
{
    return Dilate ? a | b : a & b;
}

// Word w of the row as read d cells further on (|d| < 64); the guard words lie either side.
inline std::uint64_t Shifted(const std::uint64_t* row, int w, int d)
{
    if (d > 0)
        return (row[w] >> d) | (row[w + 1] << (64 - d));
    if (d < 0)
        return (row[w] << -d) | (row[w - 1] >> (64 + d));
    // Zero needs its own case, since shifting a 64-bit word by 64 is undefined.
    return row[w];
}

// A row in the input and output takes stride words, two of them guards; a row in the per-run
// buffers takes just words.
struct tPassShape
{
    int rows;
    int words;
    int stride;
    int cols;
    int anchorY;
};

// Works in two stages: each distinct run is first combined along the rows into its own buffer,
// then each output row combines the buffered rows that the kernel rows point to. Kernel rows of
// the same shape thus share the horizontal work.
template <bool Dilate>
void RunPass(std::uint64_t* in, std::uint64_t* out, std::uint64_t* const* byRun, const tPassShape& s,
             const std::vector<int>& rowRuns, const int* low, const int* high, int runs)
{
    // The border reads as clear for a dilation and as set for an erosion, cells past the last
    // column too.
    constexpr std::uint64_t border = Dilate ? 0 : kAll;
    const int tail = s.cols & 63;
    const std::uint64_t inside = tail == 0 ? kAll : (std::uint64_t{1} << tail) - 1;
    for (int y = 0; y < s.rows; ++y)
    {
        std::uint64_t* row = in + static_cast<size_t>(y) * s.stride;
        row[0] = border;
        row[s.words + 1] = border;
        // An earlier pass can leave anything in the bits past the last column, so they are reset
        // here. With 70 columns the last word holds 6 cells and inside is 0x3F.
        row[s.words] = Dilate ? (row[s.words] & inside) : (row[s.words] | ~inside);
    }
    for (int k = 0; k < runs; ++k)
    {
        const int a = low[k], b = high[k];
        for (int y = 0; y < s.rows; ++y)
        {
            const std::uint64_t* row = in + static_cast<size_t>(y) * s.stride + 1;
            std::uint64_t* o = byRun[k] + static_cast<size_t>(y) * s.words;
            for (int w = 0; w < s.words; ++w)
            {
                std::uint64_t v = Shifted(row, w, a);
                for (int d = a + 1; d <= b; ++d)
                    v = Combine<Dilate>(v, Shifted(row, w, d));
                o[w] = v;
            }
        }
    }
    const int kernelRows = static_cast<int>(rowRuns.size());
    for (int y = 0; y < s.rows; ++y)
    {
        std::uint64_t* o = out + static_cast<size_t>(y) * s.stride + 1;
        // The border value is also the neutral start: OR with 0 and AND with all ones change
        // nothing.
        std::fill(o, o + s.words, border);
        for (int i = 0; i < kernelRows; ++i)
        {
            const int run = rowRuns[static_cast<size_t>(i)];
            // With 5 kernel rows the anchor is 2, so i = 0 reads row y - 2 and i = 4 reads row y +
            // 2.
            const int from = y + i - s.anchorY;
            // Rows beyond the border change nothing.
            if (run < 0 || from < 0 || from >= s.rows)
                continue;
            const std::uint64_t* r = byRun[run] + static_cast<size_t>(from) * s.words;
            for (int w = 0; w < s.words; ++w)
                o[w] = Combine<Dilate>(o[w], r[w]);
        }
    }
}

bool SameCells(const cv::Mat& a, const cv::Mat& b)
{
    if (a.empty() || b.empty() || a.size() != b.size() || a.type() != b.type())
        return false;
    // Compared row by row, as the rows of a matrix may lie apart in memory.
    const size_t bytes = static_cast<size_t>(a.cols) * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), bytes) != 0)
            return false;
    return true;
}

} // namespace

bool CBitMorphology::SetKernel(const cv::Mat& kernel)
{
    // The clean-up sets its kernel at every frame, and it changes only with the scale.
    if (SameCells(kernel, m_kernel))
        return m_bKernelSet;
    // Dropped even when the new kernel is empty; otherwise the old one would later compare equal
    // and return the result of the empty one.
    m_kernel.release();
    m_bKernelSet = SetKernelRuns(kernel);
    if (!kernel.empty())
        kernel.copyTo(m_kernel);
    return m_bKernelSet;
}

// Reduces each kernel row to one run of offsets from the anchor and stores equal runs once. A 5x5
// cross gives the runs 0..0 and -2..2, with m_rowRuns 0, 0, 1, 0, 0. A kernel that cannot be
// expressed this way is refused.
bool CBitMorphology::SetKernelRuns(const cv::Mat& kernel)
{
    m_rowRuns.clear();
    m_runs.clear();
    if (kernel.empty() || kernel.type() != CV_8UC1 || kernel.rows > kMostRuns)
        return false;
    m_nKernelCols = kernel.cols;
    const int anchorX = kernel.cols / 2;
    m_nAnchorY = kernel.rows / 2;
    for (int i = 0; i < kernel.rows; ++i)
    {
        const uchar* cells = kernel.ptr<uchar>(i);
        int low = -1, high = -1;
        for (int j = 0; j < kernel.cols; ++j)
            if (cells[j] != 0)
            {
                // A gap splits the row into two runs: for cells 1 0 1, high is still 0 when j is
                // 2.
                if (low >= 0 && high != j - 1)
                    return false;
                if (low < 0)
                    low = j;
                high = j;
            }
        if (low < 0)
        {
            m_rowRuns.push_back(-1);
            continue;
        }
        const tRun run{low - anchorX, high - anchorX};
        // Shifted reaches only into the neighbouring word, so offsets must stay within -63 to 63.
        if (run.m_nLow <= -64 || run.m_nHigh >= 64)
            return false;
        const auto same =
            std::find_if(m_runs.begin(), m_runs.end(),
                         [&](const tRun& r) { return r.m_nLow == run.m_nLow && r.m_nHigh == run.m_nHigh; });
        // For a new run the search ends at end(), whose index is the place the run is about to
        // take. The index is taken before push_back, which may invalidate the iterator.
        m_rowRuns.push_back(static_cast<int>(same - m_runs.begin()));
        if (same == m_runs.end())
            m_runs.push_back(run);
    }
    m_rowsByRun.resize(m_runs.size());
    return !m_runs.empty();
}

void CBitMorphology::Prepare(const cv::Mat& image)
{
    m_nRows = image.rows;
    m_nCols = image.cols;
    m_nWords = (m_nCols + 63) / 64;
    // One guard word on each side: 70 columns give 2 words and a stride of 4.
    m_nStride = m_nWords + 2;
}

void CBitMorphology::Pack(const cv::Mat& image, Bits& bits) const
{
    bits.assign(static_cast<size_t>(m_nRows) * m_nStride, 0);
    for (int y = 0; y < m_nRows; ++y)
    {
        const uchar* row = image.ptr<uchar>(y);
        std::uint64_t* out = bits.data() + static_cast<size_t>(y) * m_nStride + 1;
        int x = 0;
        const __m128i zero = _mm_setzero_si128();
        for (; x + 16 <= m_nCols; x += 16)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            // The comparison marks the zero cells, so the mask is inverted to mark the others. As
            // x is a multiple of 16, the 16 bits never straddle two words.
            const std::uint64_t m =
                ~static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & 0xFFFFu;
            out[x >> 6] |= m << (x & 63);
        }
        for (; x < m_nCols; ++x)
            if (row[x] != 0)
                out[x >> 6] |= std::uint64_t{1} << (x & 63);
    }
}

void CBitMorphology::Unpack(const Bits& bits, cv::Mat& image) const
{
    const __m128i select = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    for (int y = 0; y < m_nRows; ++y)
    {
        uchar* row = image.ptr<uchar>(y);
        const std::uint64_t* in = bits.data() + static_cast<size_t>(y) * m_nStride + 1;
        int x = 0;
        for (; x + 16 <= m_nCols; x += 16)
        {
            const unsigned m = static_cast<unsigned>(in[x >> 6] >> (x & 63)) & 0xFFFFu;
            // Copies the low byte of m to the first eight lanes and the high byte to the last
            // eight. Each lane then tests its own bit: m = 5 sets cells 0 and 2 to 255.
            const __m128i both = _mm_unpacklo_epi64(_mm_set1_epi8(static_cast<char>(m & 0xFFu)),
                                                    _mm_set1_epi8(static_cast<char>(m >> 8)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x),
                             _mm_cmpeq_epi8(_mm_and_si128(both, select), select));
        }
        for (; x < m_nCols; ++x)
            row[x] = ((in[x >> 6] >> (x & 63)) & 1) != 0 ? 255 : 0;
    }
}

// Overwrites the guard and tail bits of in as well as filling out. The guards of out are left
// unset until it becomes the input of the next pass.
void CBitMorphology::Pass(Bits& in, Bits& out, bool dilate)
{
    out.resize(static_cast<size_t>(m_nRows) * m_nStride);
    std::uint64_t* byRun[kMostRuns];
    int low[kMostRuns], high[kMostRuns];
    const int runs = std::min(kMostRuns, static_cast<int>(m_runs.size()));
    for (int k = 0; k < runs; ++k)
    {
        Bits& rows = m_rowsByRun[static_cast<size_t>(k)];
        rows.resize(static_cast<size_t>(m_nRows) * m_nWords);
        byRun[k] = rows.data();
        low[k] = m_runs[static_cast<size_t>(k)].m_nLow;
        high[k] = m_runs[static_cast<size_t>(k)].m_nHigh;
    }
    const tPassShape shape{m_nRows, m_nWords, m_nStride, m_nCols, m_nAnchorY};
    if (dilate)
        RunPass<true>(in.data(), out.data(), byRun, shape, m_rowRuns, low, high, runs);
    else
        RunPass<false>(in.data(), out.data(), byRun, shape, m_rowRuns, low, high, runs);
}

void CBitMorphology::CloseThenOpen(cv::Mat& mask, cv::Mat& closed)
{
    Prepare(mask);
    closed.create(mask.size(), CV_8UC1);
    if (mask.empty())
        return;
    Pack(mask, m_a);
    Pass(m_a, m_b, true);
    Pass(m_b, m_a, false);
    // Unpacking leaves m_a as it is, so the opening goes on from the closed bits without packing
    // again.
    Unpack(m_a, closed);
    Pass(m_a, m_b, false);
    Pass(m_b, m_a, true);
    Unpack(m_a, mask);
}

void CBitMorphology::Open(const cv::Mat& in, cv::Mat& out)
{
    Prepare(in);
    out.create(in.size(), CV_8UC1);
    if (in.empty())
        return;
    // The input is fully packed before out is written, so both may be the same 8-bit mask.
    Pack(in, m_a);
    Pass(m_a, m_b, false);
    Pass(m_b, m_a, true);
    Unpack(m_a, out);
}
