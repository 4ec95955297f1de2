#include "video/TrackedExporter.h"

#include "core/AppCore.h"
#include "platform/OwnFile.h"

#include "LangIds.h"

#include <opencv2/videoio.hpp>
#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

int ExportFourccFor(int fourcc)
{
    static const int mpeg4[] = {kExportFourccMpeg4, cv::VideoWriter::fourcc('W', 'V', 'C', '1'),
                                cv::VideoWriter::fourcc('F', 'M', 'P', '4'),
                                cv::VideoWriter::fourcc('M', 'P', '4', 'V')};
    for (const int code : mpeg4)
        if (fourcc == code)
            return kExportFourccMpeg4;
    return kExportFourccH264;
}

void NormaliseExportRange(tExportVideoSettings& settings, int count)
{
    const auto last = static_cast<std::uint32_t>(count > 0 ? count - 1 : 0);
    if (static_cast<std::uint32_t>(settings.nEndFrame) >= static_cast<std::uint32_t>(count))
        settings.nEndFrame = static_cast<std::int32_t>(last);
    if (static_cast<std::uint32_t>(settings.nStartFrame) >= static_cast<std::uint32_t>(settings.nEndFrame))
    {
        settings.nStartFrame = 0;
        settings.nEndFrame = static_cast<std::int32_t>(last);
    }
}

namespace
{

// One side of the crop made even: the far edge grows when the frame has room, else the near edge.
void MakeEven(std::int32_t& low, std::int32_t& high, int size)
{
    if ((high - low) % 2 == 0)
        return;
    if (high < size)
        ++high;
    else if (low > 0)
        --low;
    else
        --high;
}

// Ends the reading thread on every way out of the export, an exception's too: a thread destroyed
// while it can still be joined ends the program.
class CProducerEnd
{
public:
    CProducerEnd(std::thread& thread, std::mutex& mutex, std::condition_variable& changed, bool& stop)
        : m_thread(thread), m_mutex(mutex), m_changed(changed), m_bStop(stop)
    {
    }
    CProducerEnd(const CProducerEnd&) = delete;
    CProducerEnd& operator=(const CProducerEnd&) = delete;
    ~CProducerEnd() { End(); }

    void End()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_bStop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    std::thread& m_thread;
    std::mutex& m_mutex;
    std::condition_variable& m_changed;
    bool& m_bStop;
};

} // namespace

void NormaliseExportCrop(tExportVideoSettings& settings, int width, int height)
{
    tExportVideoSettings& s = settings;
    if (s.IsCropEmpty())
        s.left = 0, s.top = 0, s.right = width, s.bottom = height;
    else
    {
        s.left = std::max(s.left, 0);
        s.top = std::max(s.top, 0);
        s.right = std::min(s.right, width);
        s.bottom = std::min(s.bottom, height);
        // Outside the frame altogether: the whole frame.
        if (s.IsCropEmpty())
            s.left = 0, s.top = 0, s.right = width, s.bottom = height;
    }
    MakeEven(s.left, s.right, width);
    MakeEven(s.top, s.bottom, height);
}

tExportResult CTrackedExporter::Run(cv::Mat& buffer, const ReadFrame& read, std::uint32_t start,
                                    std::uint32_t span, IExportComposer& composer, IExportProgress* progress)
{
    tExportResult result;
    // A name beside the target that nobody else uses, made ours before the writer opens it.
    int fd = -1;
    const wxString temporary = platform::CreateTemporaryBeside(m_strPath, fd, ".mp4");
    if (fd >= 0)
        ::close(fd);
    cv::VideoWriter writer;
    if (!temporary.empty())
        writer.open(std::string(temporary.utf8_str()), cv::CAP_FFMPEG, ExportFourccFor(m_nFourcc), m_dFps,
                    m_crop.size(), true);
    const auto fail = [&](const wxString& reason)
    {
        writer.release();
        if (!temporary.empty())
            platform::RemoveOwnFile(temporary);
        result.outcome = ExportOutcome::Failed;
        result.reason = reason;
        return result;
    };
    if (!writer.isOpened())
        return fail(FormatLang(IDS_EXPORT_WRITER_FAILED_FMT, m_strPath));

    // Frames are read and drawn on a thread of their own while the writer encodes the ones before
    // them: drawing then costs no time the encoder does not already take. At most kAhead frames
    // wait, and their buffers go round.
    constexpr size_t kAhead = 3;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<cv::Mat> ready;
    std::vector<cv::Mat> spare;
    bool produced = false;
    bool stop = false;
    int failedFrame = -1;
    bool drawFailed = false;
    std::thread producer(
        [&]
        {
            std::uint32_t counter = start;
            int next = -1;
            // Nothing may leave the thread: a throw in reading, stepping or handing over ends the
            // export as a frame that did not come.
            try
            {
                while (true)
                {
                    int index = -1;
                    const ExportFrameRead got = read(next, index);
                    if (got == ExportFrameRead::End)
                        break;
                    // The range was checked against the file's frames: a frame that does not come is
                    // lost.
                    if (got == ExportFrameRead::Lost)
                    {
                        failedFrame = next;
                        break;
                    }
                    if (got == ExportFrameRead::Repeated)
                        continue;
                    try
                    {
                        composer.Compose(buffer, index, static_cast<int>(counter));
                    }
                    catch (...)
                    {
                        failedFrame = index;
                        drawFailed = true;
                        break;
                    }
                    ++counter;
                    std::unique_lock<std::mutex> hold(mutex);
                    changed.wait(hold, [&] { return stop || ready.size() < kAhead; });
                    if (stop)
                        break;
                    // The drawn frame changes hands; the next one is read into a spare buffer.
                    ready.push_back(std::move(buffer));
                    if (!spare.empty())
                    {
                        buffer = std::move(spare.back());
                        spare.pop_back();
                    }
                    changed.notify_all();
                }
            }
            catch (...)
            {
                failedFrame = next;
            }
            std::lock_guard<std::mutex> hold(mutex);
            produced = true;
            changed.notify_all();
        });
    CProducerEnd producerEnd(producer, mutex, changed, stop);
    cv::Mat last;
    try
    {
        while (true)
        {
            if (progress != nullptr && progress->IsCancelled())
            {
                producerEnd.End();
                fail(wxString());
                result.outcome = ExportOutcome::Cancelled;
                return result;
            }
            cv::Mat frame;
            {
                std::unique_lock<std::mutex> hold(mutex);
                // Woken now and then to see a cancel.
                changed.wait_for(hold, std::chrono::milliseconds(50),
                                 [&] { return produced || !ready.empty(); });
                if (ready.empty())
                {
                    if (produced)
                        break;
                    continue;
                }
                frame = std::move(ready.front());
                ready.pop_front();
                changed.notify_all();
            }
            if (m_bWhole)
                writer.write(frame);
            else
                writer.write(frame(m_crop));
            if (progress != nullptr)
                progress->SetProgress(
                    static_cast<int>(static_cast<std::uint32_t>(result.framesWritten) * 100 / span));
            ++result.framesWritten;
            last = frame;
            std::lock_guard<std::mutex> hold(mutex);
            spare.push_back(std::move(frame));
        }
    }
    catch (...)
    {
        producerEnd.End();
        fail(wxString());
        throw;
    }
    producerEnd.End();
    // The reader stands on the last frame written, as drawn.
    if (!last.empty())
        buffer = last;
    if (failedFrame >= 0)
        return fail(
            FormatLang(drawFailed ? IDS_EXPORT_DRAW_FAILED_FMT : IDS_EXPORT_READ_FAILED_FMT, failedFrame));
    writer.release();
    // The temporary was made private; the export gets the mode of any new file of the user.
    ::chmod(temporary.utf8_str(), platform::NewFileMode());
    // A second name, then the temporary one goes: a file that appeared under the path meanwhile is
    // never replaced.
    if (::link(temporary.utf8_str(), m_strPath.utf8_str()) != 0)
        return fail(FormatLang(IDS_EXPORT_MOVE_FAILED_FMT, m_strPath));
    ::unlink(temporary.utf8_str());
    result.outcome = ExportOutcome::Written;
    return result;
}
