#pragma once

#include <wx/string.h>

// What an engine opens for a protocol: its camera by device name, or its file, with the rate and
// frame size asked of a camera.
struct tSourceSettings
{
    bool m_bCamera = false;
    // The camera's device name, or the file's path.
    wxString m_strSource;
    // Frames per second; 0 the engine's default.
    int m_nFps = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

// Why the last camera open failed.
inline constexpr int kCameraOpened = 0;
inline constexpr int kCameraNotFound = 1;
inline constexpr int kCameraRefusedSize = 2;
