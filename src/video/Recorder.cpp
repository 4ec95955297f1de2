/*
 * Writes camera frames to a uniquely named AVI file and each frame's time to a text file beside
 * it. Open comes first, then Write for each frame, then Close, which completes the description of
 * the recording and puts it in m_recorded. Take fetches it from there under a mutex, once.
 */
#include "video/Recorder.h"

#include "platform/OwnFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>

namespace
{

constexpr auto kTimesFlushInterval = std::chrono::seconds(1);

bool TryWriter(const wxString& folder, int fourcc)
{
    const wxString probe = platform::CreateUniqueOwnFile(folder, "Probe_tmp", "avi");
    if (probe.empty())
        return false;
    bool opened = false;
    {
        cv::VideoWriter writer;
        try
        {
            opened = writer.open(std::string(probe.utf8_str()), cv::CAP_FFMPEG, fourcc, 25.0,
                                 cv::Size(320, 240), true);
        }
        catch (const cv::Exception&)
        {
            opened = false;
        }
    }
    // Only the probe's own file goes.
    platform::RemoveOwnFile(probe);
    return opened;
}

} // namespace

void CRecorder::ProbeWriterBackend()
{
    if (m_nWriterApi == kWriterFfmpeg)
        return;
    // Set before the probes, so that they run once for this recorder even when both fail.
    m_nWriterApi = kWriterFfmpeg;
    const wxString folder =
        m_strFolder.empty() ? wxString(std::filesystem::temp_directory_path().string() + "/") : m_strFolder;
    // Raw video is chosen only when its probe opens and the MPEG-4 one does not; if neither opens,
    // MPEG-4 stays the choice.
    m_bWriterMp4 = TryWriter(folder, kRecordFourccMpeg4) || !TryWriter(folder, kRecordFourccRaw);
}

bool CRecorder::Open(double rate, cv::Size size, CFrameTimeTable& times)
{
    ProbeWriterBackend();
    times.Free();
    // The caller's table is filled by Write and copied by Close, so it has to live until then.
    m_pTimes = &times;
    m_nFramesWritten = 0;
    m_recording = tRecording();
    const wxString path = platform::CreateUniqueOwnFile(m_strFolder, "Video_tmp", "avi");
    if (path.empty())
        return false;
    bool opened = false;
    try
    {
        // A whole rate: MPEG-4 refuses the long fractions of a measured one. The frames' own times
        // are kept beside the file.
        const double whole = rate > 0 ? std::clamp<double>(std::lround(rate), 1, 240) : 25.0;
        // A measured 29.6 is opened as 30 and 0.3 as 1; a rate of 0 or less becomes 25.
        opened = m_writer.open(std::string(path.utf8_str()), cv::CAP_FFMPEG, GetFourcc(), whole, size, true);
    }
    catch (const cv::Exception&)
    {
        opened = false;
    }
    if (!opened)
    {
        platform::RemoveOwnFile(path);
        return false;
    }
    m_recording.m_strPath = path;
    m_recording.m_strTimesPath = path + ".times";
    m_recording.m_nFourcc = GetFourcc();
    // A negative descriptor does not fail the recording: Write then keeps the times only in the
    // table.
    m_nTimesFd = platform::CreateOwnFile(m_recording.m_strTimesPath);
    return true;
}

void CRecorder::Write(const cv::Mat& frame, std::uint32_t ms)
{
    m_writer.write(frame);
    m_pTimes->Add(static_cast<std::int32_t>(ms));
    ++m_nFramesWritten;
    if (m_nTimesFd >= 0)
    {
        const std::string line = std::to_string(ms) + "\n";
        (void)!::write(m_nTimesFd, line.data(), line.size());
        // Synced about once a second: often enough that a power cut costs few times, without a
        // disk wait on each frame.
        if (std::chrono::steady_clock::now() - m_lastFlush >= kTimesFlushInterval)
        {
            ::fdatasync(m_nTimesFd);
            m_lastFlush = std::chrono::steady_clock::now();
        }
    }
}

void CRecorder::Close(cv::Size size)
{
    m_writer.release();
    if (m_nTimesFd >= 0)
    {
        ::fsync(m_nTimesFd);
        ::close(m_nTimesFd);
        m_nTimesFd = -1;
    }
    if (m_pTimes != nullptr)
        m_recording.m_times = *m_pTimes;
    m_pTimes = nullptr;
    m_recording.m_nWidth = size.width;
    m_recording.m_nHeight = size.height;
    m_recording.m_nDate = static_cast<std::int64_t>(std::time(nullptr));
    m_recording.m_nWriterApi = m_nWriterApi;
    std::lock_guard<std::mutex> hold(m_recordedMutex);
    // A recording not taken yet is not lost: its files stay for the next opening to find.
    m_recorded = m_recording;
    m_recording = tRecording();
}

bool CRecorder::Take(tRecording& out)
{
    std::lock_guard<std::mutex> hold(m_recordedMutex);
    // Empty when no recording was finished since the last Take; out is then left alone.
    if (m_recorded.IsEmpty())
        return false;
    out = m_recorded;
    m_recorded = tRecording();
    return true;
}
