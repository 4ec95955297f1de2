#include "video/Recording.h"

#include "core/AppCore.h"
#include "core/LangFormat.h"
#include "platform/OwnFile.h"

#include "LangIds.h"

#include <opencv2/videoio.hpp>
#include <wx/dir.h>
#include <wx/filename.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fstream>
#include <regex>
#include <string>

namespace
{

// "Video_tmp-<pid>-<n>.avi", the names the recorder makes for itself.
const std::regex kRecordingName(R"(Video_tmp-([0-9]{1,9})-[0-9]{1,9}\.avi)");

// Frames the file gives from its start, and their size; 0 for a file that does not open.
int CountReadableFrames(const wxString& path, cv::Size& size)
{
    int frames = 0;
    try
    {
        cv::VideoCapture reader(std::string(path.utf8_str()), cv::CAP_FFMPEG);
        cv::Mat frame;
        while (reader.isOpened() && reader.read(frame) && !frame.empty())
        {
            size = frame.size();
            ++frames;
        }
    }
    catch (const cv::Exception&)
    {
    }
    return frames;
}

} // namespace

bool LinkRecordingTo(const tRecording& recording, const wxString& destination, wxString& reason)
{
    if (recording.IsEmpty())
    {
        reason = LangString(IDS_RECORDING_FILE_MISSING);
        return false;
    }
    // A second name first: an existing file there is never replaced.
    if (::link(recording.m_strPath.utf8_str(), destination.utf8_str()) != 0)
    {
        reason = FormatLang(IDS_RECORDING_NOT_MOVED_FMT, destination, platform::SystemErrorText(errno));
        return false;
    }
    bool reads = false;
    try
    {
        cv::VideoCapture check(std::string(destination.utf8_str()), cv::CAP_FFMPEG);
        cv::Mat frame;
        reads = check.isOpened() && check.read(frame) && !frame.empty();
    }
    catch (const cv::Exception&)
    {
        reads = false;
    }
    if (!reads)
    {
        ::unlink(destination.utf8_str());
        reason = FormatLang(IDS_RECORDING_UNREADABLE_FMT, destination);
        return false;
    }
    return true;
}

void ReleaseRecordingNames(tRecording& recording, const wxString& destination)
{
    // The temporary name is a second name of the kept file now, so RemoveOwnFile would refuse it.
    ::unlink(recording.m_strPath.utf8_str());
    platform::RemoveOwnFile(recording.m_strTimesPath);
    recording.m_strPath = destination;
    recording.m_strTimesPath.clear();
}

bool MoveRecordingTo(tRecording& recording, const wxString& destination, wxString& reason)
{
    if (!LinkRecordingTo(recording, destination, reason))
        return false;
    ReleaseRecordingNames(recording, destination);
    return true;
}

void DeleteRecordingFiles(tRecording& recording)
{
    if (!recording.m_strPath.empty())
        platform::RemoveOwnFile(recording.m_strPath);
    if (!recording.m_strTimesPath.empty())
        platform::RemoveOwnFile(recording.m_strTimesPath);
    recording = tRecording();
}

std::vector<tRecording> FindLeftRecordings(const wxString& folder)
{
    std::vector<tRecording> found;
    wxDir dir;
    if (folder.empty() || !wxDirExists(folder) || !dir.Open(folder))
        return found;
    const pid_t self = ::getpid();
    wxString name;
    for (bool more = dir.GetFirst(&name, "Video_tmp-*.avi", wxDIR_FILES); more; more = dir.GetNext(&name))
    {
        std::smatch match;
        const std::string text = name.utf8_string();
        if (!std::regex_match(text, match, kRecordingName))
            continue;
        // A recording of this run, or of a run still going, is someone's work in progress.
        const pid_t pid = static_cast<pid_t>(std::stol(match[1].str()));
        if (pid == self || platform::IsProcessRunning(pid))
            continue;
        const wxString path = wxFileName(folder, name).GetFullPath();
        if (platform::LookAtFile(path).kind != platform::FoundFile::OwnFile)
            continue;
        tRecording recording;
        recording.m_strPath = path;
        const wxString times = path + ".times";
        if (platform::LookAtFile(times).kind == platform::FoundFile::OwnFile)
            recording.m_strTimesPath = times;
        found.push_back(recording);
    }
    std::sort(found.begin(), found.end(),
              [](const tRecording& a, const tRecording& b) { return a.m_strPath < b.m_strPath; });
    return found;
}

bool ReadLeftRecording(tRecording& recording)
{
    cv::Size size;
    const int frames = CountReadableFrames(recording.m_strPath, size);
    std::vector<std::int32_t> times;
    if (!recording.m_strTimesPath.empty())
    {
        const int fd = platform::OpenOwnFile(recording.m_strTimesPath, O_RDONLY);
        std::string text;
        if (fd >= 0)
        {
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                text.append(buffer, static_cast<size_t>(n));
            ::close(fd);
        }
        // Whole lines only: the last one may have been cut by the end of the run.
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        {
            const std::string line = text.substr(start, end - start);
            if (line.empty() || line.size() > 10 || line.find_first_not_of("0123456789") != std::string::npos)
                break;
            const long long ms = std::stoll(line);
            // Times rise; anything else ends what can be trusted.
            if (ms > INT32_MAX || (!times.empty() && ms <= times.back()))
                break;
            times.push_back(static_cast<std::int32_t>(ms));
        }
    }
    // The file keeps what its writer had flushed; times past its last frame go.
    const size_t kept = std::min(times.size(), static_cast<size_t>(frames));
    times.resize(kept);
    recording.m_times.Free();
    for (const std::int32_t ms : times)
        recording.m_times.Add(ms);
    recording.m_nWidth = size.width;
    recording.m_nHeight = size.height;
    struct stat info = {};
    recording.m_nDate =
        ::stat(recording.m_strPath.utf8_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_mtime) : 0;
    recording.m_nWriterApi = kWriterFfmpeg;
    return kept > 0;
}
