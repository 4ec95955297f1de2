#include "testlib/RealVideo.h"

#include "platform/FfmpegReader.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace testlib
{

namespace
{

// From this size on a frame is read through the program's own reader on one decoding thread:
// OpenCV's decoder keeps pictures for every core, 3.4 GB of them at 8192x8192. Both give the
// same bytes for a frame.
constexpr size_t kLargeFrameBytes = size_t{64} << 20;

// The grey pictures read, each with the number of samples it stands for. Past the budget they go to
// an unnamed temporary file, read back a band of rows at a time: an 8K video's fifty greys would be
// 3.2 GB in memory.
class CGreyStore
{
public:
    explicit CGreyStore(size_t budget) : m_budget(budget) {}
    ~CGreyStore()
    {
        if (m_spill != nullptr)
            std::fclose(m_spill);
    }
    CGreyStore(const CGreyStore&) = delete;
    CGreyStore& operator=(const CGreyStore&) = delete;

    void Add(const cv::Mat& grey)
    {
        if (m_count.empty())
            m_size = grey.size();
        const size_t bytes = grey.total();
        if (m_spill == nullptr && (m_count.size() + 1) * bytes > m_budget)
        {
            m_spill = std::tmpfile();
            if (m_spill == nullptr)
                throw std::runtime_error("no temporary file for the greys");
            for (const cv::Mat& kept : m_greys)
                Write(kept);
            m_greys.clear();
        }
        if (m_spill != nullptr)
            Write(grey);
        else
            m_greys.push_back(grey);
        m_count.push_back(1);
    }
    // The last one added stands for one more sample.
    void Repeat() { ++m_count.back(); }
    bool Empty() const { return m_count.empty(); }

    cv::Mat Median() const
    {
        cv::Mat median(m_size, CV_8UC1);
        const size_t n = m_count.size();
        const size_t cols = static_cast<size_t>(m_size.width);
        // Every picture's rows of one band side by side, within the budget.
        const int band = m_spill == nullptr
                             ? m_size.height
                             : static_cast<int>(std::clamp<size_t>(m_budget / (n * cols), 1, m_size.height));
        std::vector<cv::Mat> rows(n);
        std::vector<std::uint8_t> values;
        for (int top = 0; top < m_size.height; top += band)
        {
            const int height = std::min(band, m_size.height - top);
            for (size_t i = 0; i < n; ++i)
                rows[i] = m_spill == nullptr ? m_greys[i].rowRange(top, top + height) : Read(i, top, height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < m_size.width; ++x)
                {
                    values.clear();
                    for (size_t i = 0; i < n; ++i)
                        values.insert(values.end(), m_count[i], rows[i].at<std::uint8_t>(y, x));
                    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
                    median.at<std::uint8_t>(top + y, x) = values[values.size() / 2];
                }
        }
        return median;
    }

private:
    void Write(const cv::Mat& grey)
    {
        const cv::Mat whole = grey.isContinuous() ? grey : grey.clone();
        if (std::fwrite(whole.data, 1, whole.total(), m_spill) != whole.total())
            throw std::runtime_error("cannot write the greys' temporary file");
    }
    cv::Mat Read(size_t index, int top, int height) const
    {
        cv::Mat rows(height, m_size.width, CV_8UC1);
        const auto at = static_cast<off_t>((index * m_size.height + top) * static_cast<size_t>(m_size.width));
        if (fseeko(m_spill, at, SEEK_SET) != 0 ||
            std::fread(rows.data, 1, rows.total(), m_spill) != rows.total())
            throw std::runtime_error("cannot read the greys' temporary file");
        return rows;
    }

    size_t m_budget;
    cv::Size m_size;
    std::vector<cv::Mat> m_greys;
    std::vector<int> m_count;
    std::FILE* m_spill = nullptr;
};

} // namespace

cv::Mat MedianGreyBackground(const std::string& path, int count, size_t memoryBytes)
{
    cv::VideoCapture capture(path);
    const int frames = static_cast<int>(capture.get(cv::CAP_PROP_FRAME_COUNT));
    const size_t frameBytes = static_cast<size_t>(std::max(0.0, capture.get(cv::CAP_PROP_FRAME_WIDTH))) *
                              static_cast<size_t>(std::max(0.0, capture.get(cv::CAP_PROP_FRAME_HEIGHT))) * 3;
    platform::CFfmpegReader reader;
    const bool large = frameBytes >= kLargeFrameBytes && reader.Open(path, 1, 1);
    if (large)
        capture.release();
    const auto readAt = [&](double position, cv::Mat& frame)
    {
        if (large)
            return reader.SeekToIndex(static_cast<int>(position)) && reader.Read(frame);
        capture.set(cv::CAP_PROP_POS_FRAMES, position);
        return capture.read(frame);
    };
    CGreyStore greys(memoryBytes);
    // A sample on the frame of the one before is that frame again: a short video has fewer frames
    // than samples.
    double previous = -1;
    bool previousRead = false;
    cv::Mat frame, grey;
    for (int i = 0; i < count; ++i)
    {
        const double position = static_cast<double>(i) * (frames - 1) / (count - 1);
        if (previous >= 0 && static_cast<int>(position) == static_cast<int>(previous))
        {
            if (previousRead)
                greys.Repeat();
            continue;
        }
        previous = position;
        previousRead = readAt(position, frame);
        if (!previousRead)
            continue;
        cv::cvtColor(frame, grey, cv::COLOR_RGB2GRAY);
        greys.Add(grey);
        // Kept pictures keep their own buffers.
        grey = cv::Mat();
    }
    if (greys.Empty())
        return {};
    return greys.Median();
}

} // namespace testlib
