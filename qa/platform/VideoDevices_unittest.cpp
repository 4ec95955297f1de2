#include "platform/VideoDevices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace
{

struct TempFolder
{
    TempFolder()
    {
        path = std::filesystem::temp_directory_path() /
               ("morvena-devices-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path File(const char* name) const { return path / name; }
    std::filesystem::path path;
    static inline int counter = 0;
};

// Only nodes the V4L2 driver answers for count: regular files, folders and other names do not.
TEST(VideoDevices, NodesThatAreNoCaptureDevicesAreLeftOut)
{
    TempFolder dir;
    for (const char* name : {"video0", "video12", "videox", "media0"})
        std::ofstream(dir.File(name)) << "x";
    std::filesystem::create_directory(dir.File("video3"));
    EXPECT_TRUE(platform::EnumVideoDevices(dir.path.string()).empty());
    EXPECT_TRUE(platform::EnumVideoDevices(dir.File("no such folder").string()).empty());
}

// Whatever this machine has: every device named, its node a video node, at most 20.
TEST(VideoDevices, TheMachinesDevicesHaveNamesAndNodes)
{
    const auto devices = platform::EnumVideoDevices();
    EXPECT_LE(devices.size(), size_t(platform::kMaxVideoDevices));
    for (const auto& device : devices)
    {
        EXPECT_FALSE(device.m_strName.empty());
        EXPECT_TRUE(device.m_strPath.StartsWith("/dev/video")) << device.m_strPath;
    }
}

} // namespace
