#include "detect/PixelSlices.h"

#include <emmintrin.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>

namespace
{

// About twenty microseconds: frames come about every millisecond, so a helper that spins longer
// burns a core for nothing between them.
constexpr int kSpins = 400;
constexpr int kMostPieces = 0xFFFF;

constexpr std::uint64_t Claim(std::uint64_t generation, int pieces, int next)
{
    return generation << 32 | static_cast<std::uint64_t>(pieces) << 16 | static_cast<std::uint64_t>(next);
}
constexpr std::uint64_t GenerationOf(std::uint64_t claim)
{
    return claim >> 32;
}
constexpr int PiecesOf(std::uint64_t claim)
{
    return static_cast<int>(claim >> 16 & 0xFFFF);
}
constexpr int NextOf(std::uint64_t claim)
{
    return static_cast<int>(claim & 0xFFFF);
}

} // namespace

CPixelSlices::CPixelSlices(int helpers)
{
    for (int i = 0; i < helpers; ++i)
        m_helpers.emplace_back(&CPixelSlices::Help, this);
}

CPixelSlices::~CPixelSlices()
{
    m_bQuit.store(true);
    // A generation with nothing to take wakes every helper, which then sees the quit.
    m_claim.store(Claim(GenerationOf(m_claim.load()) + 1, 0, 0));
    m_claim.notify_all();
    for (std::thread& t : m_helpers)
        t.join();
}

int CPixelSlices::PiecesFor(int rows, int step)
{
    if (rows <= 0)
        return 0;
    step = std::max(step, 1);
    return std::min((rows + step - 1) / step, kMostPieces);
}

int CPixelSlices::StepFor(int rows, int cols) const
{
    // Below this a pass takes less than the helpers take to wake, and a helper the system runs late
    // would hold the caller up: the caller works it alone.
    constexpr long long kLeastShared = 512 * 1024;
    if (static_cast<long long>(rows) * cols < kLeastShared)
        return std::max(rows, 1);
    constexpr int kLeastPixels = 16 * 1024;
    const int least = std::max(1, kLeastPixels / std::max(cols, 1));
    return std::max(least, rows / (4 * Threads()));
}

void CPixelSlices::RunJob(const tJob& job)
{
    m_nDone.store(0);
    m_pJob.store(&job);
    const std::uint64_t claim = Claim(GenerationOf(m_claim.load()) + 1, job.m_nPieces, 0);
    m_claim.store(claim);
    m_claim.notify_all();
    WorkPieces(claim);
    // What is left are pieces helpers took and are working: spin a little before sleeping.
    for (int i = 0; i < kSpins; ++i)
    {
        if (m_nDone.load() == job.m_nPieces)
            return;
        _mm_pause();
    }
    for (int done = m_nDone.load(); done != job.m_nPieces; done = m_nDone.load())
        m_nDone.wait(done);
}

void CPixelSlices::WorkPieces(std::uint64_t claim)
{
    const std::uint64_t generation = GenerationOf(claim);
    const int pieces = PiecesOf(claim);
    while (GenerationOf(claim) == generation && NextOf(claim) < pieces)
    {
        // Fails when another thread took that piece, or when that job is over (claim then shows
        // the next one's generation).
        if (!m_claim.compare_exchange_weak(claim, claim + 1))
            continue;
        // The job stays until its last piece is done, and this one is not yet.
        const tJob& job = *m_pJob.load();
        const int next = NextOf(claim);
        const int from = static_cast<int>(static_cast<long long>(job.m_nRows) * next / pieces);
        const int to = static_cast<int>(static_cast<long long>(job.m_nRows) * (next + 1) / pieces);
        job.m_call(job.m_work, from, to);
        ++claim;
        if (m_nDone.fetch_add(1) + 1 == pieces)
            m_nDone.notify_all();
    }
}

void CPixelSlices::Help()
{
    pthread_setname_np(pthread_self(), "pixel slices");
    // The generation when the helpers were made, not when this thread got to run: by then the
    // first job, or the quit, may have come.
    std::uint64_t seen = 0;
    for (;;)
    {
        std::uint64_t claim = m_claim.load();
        for (int i = 0; GenerationOf(claim) == seen; claim = m_claim.load())
        {
            if (i < kSpins)
            {
                ++i;
                _mm_pause();
            }
            else
                m_claim.wait(claim);
        }
        if (m_bQuit.load())
            return;
        seen = GenerationOf(claim);
        WorkPieces(claim);
    }
}

void ClearImage(cv::Mat& image, CPixelSlices* slices)
{
    const size_t bytes = static_cast<size_t>(image.cols) * image.elemSize();
    // The rows of a continuous image in one call: the C library then fills a large block without
    // reading the lines it writes, which row by row it does not.
    const bool whole = image.isContinuous();
    ForRows(slices, image.rows, image.cols,
            [&](int first, int end)
            {
                if (whole)
                    std::memset(image.ptr(first), 0, bytes * static_cast<size_t>(end - first));
                else
                    for (int y = first; y < end; ++y)
                        std::memset(image.ptr(y), 0, bytes);
            });
}

void ClearImageAround(cv::Mat& image, const cv::Rect& keep, CPixelSlices* slices)
{
    const cv::Rect inside = keep & cv::Rect(0, 0, image.cols, image.rows);
    if (inside.empty())
    {
        ClearImage(image, slices);
        return;
    }
    const size_t pixel = image.elemSize();
    const size_t bytes = static_cast<size_t>(image.cols) * pixel;
    const size_t left = static_cast<size_t>(inside.x) * pixel;
    const size_t kept = static_cast<size_t>(inside.width) * pixel;
    ForRows(slices, image.rows, image.cols,
            [&](int first, int end)
            {
                for (int y = first; y < end; ++y)
                {
                    uchar* row = image.ptr(y);
                    if (y < inside.y || y >= inside.y + inside.height)
                        std::memset(row, 0, bytes);
                    else
                    {
                        std::memset(row, 0, left);
                        std::memset(row + left + kept, 0, bytes - left - kept);
                    }
                }
            });
}

void CopyImage(const cv::Mat& from, cv::Mat& to, CPixelSlices* slices)
{
    CV_Assert(from.size() == to.size() && from.type() == to.type());
    const size_t bytes = static_cast<size_t>(from.cols) * from.elemSize();
    ForRows(slices, from.rows, from.cols,
            [&](int first, int end)
            {
                for (int y = first; y < end; ++y)
                    std::memcpy(to.ptr(y), from.ptr(y), bytes);
            });
}
