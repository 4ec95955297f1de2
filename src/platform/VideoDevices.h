#pragma once

#include <wx/string.h>

#include <vector>

namespace platform
{

// One video capture device: the name its driver gives, and the node that opens it.
struct tVideoDevice
{
    wxString m_strName;
    wxString m_strPath;
};

// At most this many devices are listed; a camera's index is its position in the list.
inline constexpr int kMaxVideoDevices = 20;

// The capture nodes of folder (video0, video1, ... in number order) that the driver answers for
// as video capture devices; nodes that only carry metadata or output are left out. Empty when
// there are none or the folder cannot be read.
std::vector<tVideoDevice> EnumVideoDevices(const wxString& folder = "/dev");

} // namespace platform
