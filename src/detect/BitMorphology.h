#pragma once

// Binary morphology of 0/255 masks worked on bits, 64 pixels a word, for kernels whose rows are each
// one run of set cells (the elliptic kernels of the clean-up): the same pixels as OpenCV's erode and
// dilate with a constant border of their default value (the outside never sets a pixel in a
// dilation, never clears one in an erosion), for a fraction of their work on the small bands the
// detection cleans.
//
// The scratch is kept from call to call: one object per thread.

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

class CBitMorphology
{
public:
    // False, and nothing may be worked, for an empty kernel or one with a row of two runs, more than
    // 128 rows or a run reaching 64 cells from the anchor.
    bool SetKernel(const cv::Mat& kernel);
    // Whether bits are quicker than OpenCV for an image that wide: always for kernels five cells
    // wide or more, only on narrow images for the smaller ones, whose vector code is cheap.
    bool IsQuickerFor(int width) const { return m_nKernelCols >= 5 || width <= 128; }
    // closed receives the closing of mask, then mask the opening of that: the clean-up's two steps.
    void CloseThenOpen(cv::Mat& mask, cv::Mat& closed);
    // out receives the opening of in (another image).
    void Open(const cv::Mat& in, cv::Mat& out);

private:
    using Bits = std::vector<std::uint64_t>;
    bool SetKernelRuns(const cv::Mat& kernel);
    void Prepare(const cv::Mat& image);
    void Pack(const cv::Mat& image, Bits& bits) const;
    void Unpack(const Bits& bits, cv::Mat& image) const;
    void Pass(Bits& in, Bits& out, bool dilate);

    // A kernel row's run of cells, as offsets from the anchor.
    struct tRun
    {
        int m_nLow;
        int m_nHigh;
    };
    // The kernel last set, and whether it could be.
    cv::Mat m_kernel;
    bool m_bKernelSet = false;
    // Per kernel row, the index of its run in m_runs; -1 for an empty row.
    std::vector<int> m_rowRuns;
    std::vector<tRun> m_runs;
    int m_nAnchorY = 0;
    int m_nKernelCols = 0;
    int m_nRows = 0;
    int m_nCols = 0;
    int m_nWords = 0;
    // Words per row: a guard word on either side, so that shifts read their neighbours freely.
    int m_nStride = 0;
    Bits m_a;
    Bits m_b;
    // Each row worked along by each run.
    std::vector<Bits> m_rowsByRun;
};
