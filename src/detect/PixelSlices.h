#pragma once

// Per-pixel work of one frame shared out in pieces over a few threads of its own and the caller's.
// The caller works too and takes whatever piece no helper has taken yet, so a helper slow to wake
// (a loaded machine) delays nothing but its own piece: at worst the caller does the whole work
// alone, as without helpers. Helpers spin a little after each piece of work, then sleep.
//
// Run is called by one owner thread at a time; the destructor joins the helpers.

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class CPixelSlices
{
public:
    // helpers: threads besides the caller's (0: the caller alone).
    explicit CPixelSlices(int helpers);
    ~CPixelSlices();
    CPixelSlices(const CPixelSlices&) = delete;
    CPixelSlices& operator=(const CPixelSlices&) = delete;

    // Threads that share the work, the caller's included.
    int Threads() const { return static_cast<int>(m_helpers.size()) + 1; }

    // Calls work(from, to) over rows 0 to rows - 1 in pieces of about step rows (at least one), each
    // row in exactly one call; returns when every piece is done. work must not throw.
    template <typename Work> void Rows(int rows, int step, const Work& work)
    {
        const int pieces = PiecesFor(rows, step);
        if (pieces <= 1 || m_helpers.empty())
        {
            if (rows > 0)
                work(0, rows);
            return;
        }
        const tJob job{[](const void* w, int from, int to) { (*static_cast<const Work*>(w))(from, to); },
                       &work, rows, pieces};
        RunJob(job);
    }

    // Rows of a piece for an image that wide: a few pieces a thread, so that a helper late to start
    // leaves its share to the others, none so small that taking it costs more than working it; all
    // the rows for a small image.
    int StepFor(int rows, int cols) const;

private:
    struct tJob
    {
        void (*m_call)(const void* work, int from, int to);
        const void* m_work;
        int m_nRows;
        int m_nPieces;
    };
    static int PiecesFor(int rows, int step);
    void RunJob(const tJob& job);
    // Takes and works pieces of the job of that claim word's generation while any is left.
    void WorkPieces(std::uint64_t claim);
    void Help();

    // Generation (high 32 bits), pieces (16), next piece to take (16): one word, so that a helper
    // late for a job can never take a piece of the next one.
    std::atomic<std::uint64_t> m_claim{0};
    std::atomic<const tJob*> m_pJob{nullptr};
    std::atomic<int> m_nDone{0};
    std::atomic<bool> m_bQuit{false};
    std::vector<std::thread> m_helpers;
};

// work(from, to) over rows 0 to rows - 1 of an image cols wide: shared out by slices when given,
// else in one call on this thread.
template <typename Work> void ForRows(CPixelSlices* slices, int rows, int cols, const Work& work)
{
    if (slices != nullptr)
        slices->Rows(rows, slices->StepFor(rows, cols), work);
    else if (rows > 0)
        work(0, rows);
}

// image set to 0, as setTo would.
void ClearImage(cv::Mat& image, CPixelSlices* slices);
// image set to 0 outside keep (its pixels; the part inside the image), keep's pixels untouched.
void ClearImageAround(cv::Mat& image, const cv::Rect& keep, CPixelSlices* slices);
// from copied into to, of the same size and type, as copyTo would.
void CopyImage(const cv::Mat& from, cv::Mat& to, CPixelSlices* slices);
