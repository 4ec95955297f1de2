/*
 * Lists the video4linux capture devices of a folder. EnumVideoDevices gathers the videoN nodes,
 * sorts them by number and asks the driver of each in turn through QueryCaptureName.
 */
#include "platform/VideoDevices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform
{

namespace
{

// The number of a "videoN" node; -1 for any other name.
int NodeNumber(const std::string& name)
{
    if (name.size() <= 5 || name.compare(0, 5, "video") != 0)
        return -1;
    int number = 0;
    for (size_t i = 5; i < name.size(); ++i)
    {
        // The bound is tested before the next digit is added, so the number never passes 1000009
        // and cannot overflow.
        if (name[i] < '0' || name[i] > '9' || number > 100000)
            return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// The card name of a node that captures video; false for anything else.
bool QueryCaptureName(const std::string& path, wxString& name)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    v4l2_capability caps{};
    const bool answered = ::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
    ::close(fd);
    if (!answered)
        return false;
    // When the driver fills device_caps, that field describes this node alone, while capabilities
    // covers the whole device with its other nodes.
    const std::uint32_t device =
        (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if ((device & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) == 0)
        return false;
    const char* card = reinterpret_cast<const char*>(caps.card);
    // The length is capped at the field's size, so a name that fills it without a final NUL is
    // read no further.
    name = wxString::FromUTF8(card, strnlen(card, sizeof(caps.card)));
    return true;
}

} // namespace

std::vector<tVideoDevice> EnumVideoDevices(const wxString& folder)
{
    std::vector<std::pair<int, std::string>> nodes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder.utf8_str()), error))
    {
        const int number = NodeNumber(entry.path().filename().string());
        if (number >= 0)
            nodes.emplace_back(number, entry.path().string());
    }
    // Sorting by number puts video2 before video10, which sorting by name would not.
    std::sort(nodes.begin(), nodes.end());
    std::vector<tVideoDevice> devices;
    for (const auto& [number, path] : nodes)
    {
        wxString name;
        if (!QueryCaptureName(path, name))
            continue;
        devices.push_back({name, wxString::FromUTF8(path)});
        if (static_cast<int>(devices.size()) == kMaxVideoDevices)
            break;
    }
    return devices;
}

} // namespace platform
