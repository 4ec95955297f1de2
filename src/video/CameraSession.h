#pragma once

// The camera an engine reads: which device is chosen, how it was asked for (to open it again after
// it was lost), the frames it skips to make a slow rate, the standard sizes and the settings' cache
// of the sizes each camera takes. The engine's set-up uses it on the user-interface thread, then its
// capture thread alone while that runs.

#include "video/CameraSource.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <memory>
#include <vector>

// A camera's name as a settings section of its own: letters, digits, space, "_" and "-" kept,
// every other byte as %XX, so that no name reaches outside the cameras' section.
wxString EscapeCameraName(const wxString& name);
wxString UnescapeCameraName(const wxString& section);

// Rates below 5 frames a second are made by keeping one frame in frameSkip of a camera run at 5;
// 0 asks for 60. frameSkip 0 keeps every frame.
void CameraRateFor(int requested, int& cameraRate, int& frameSkip);

class CCameraSession
{
public:
    CCameraSession();
    CCameraSession(const CCameraSession&) = delete;
    CCameraSession& operator=(const CCameraSession&) = delete;

    // Where cameras are listed and opened; null: the V4L2 capture nodes of the device folder.
    void SetProvider(const ICameraProvider* provider) { m_pProvider = provider; }
    const wxString& GetDeviceFolder() const { return m_strDeviceFolder; }
    void SetDeviceFolder(const wxString& folder) { m_strDeviceFolder = folder; }
    // The standard sizes, in the order the sizes' positions count.
    const std::vector<cv::Size>& GetResolutions() const { return m_arResolutions; }

    // The capture devices, from the provider or the V4L2 nodes.
    std::vector<platform::tVideoDevice> List() const;
    // The position of the name (exact, case-sensitive) among the capture devices, listed again; -1.
    int FindIndex(const wxString& name) const;

    // The chosen device's position, -1 for none.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    // A device is chosen and its source is open.
    bool IsOpened() const { return m_nIndex != -1 && m_pCamera && m_pCamera->IsOpened(); }
    bool HasSource() const { return m_pCamera != nullptr; }
    // Makes the source of that index and asks for the size, then the rate and four-character code
    // when they are not negative.
    bool Configure(int index, int width, int height, int rate, int fourcc);
    // True when the chosen camera takes exactly that size.
    bool SetResolution(int width, int height);
    // The size the source delivers; the source must exist.
    cv::Size GetSize() const { return m_pCamera->GetSize(); }

    // The capture thread's: the next frame, false when the source is closed or gives none.
    bool Read(cv::Mat& frame) { return m_pCamera && m_pCamera->IsOpened() && m_pCamera->Read(frame); }
    // The source closed and asked again for that size with the rate and code it was configured with.
    void Reopen(int width, int height);
    // Closes the device; the source stays chosen.
    void CloseDevice();
    // Forgets the source (without closing it) and the choice.
    void Forget();
    // Closes the device, then forgets it.
    void Release();

    int GetFrameSkip() const { return m_nFrameSkip; }
    void SetFrameSkip(int skip) { m_nFrameSkip = skip; }

    // The positions among the standard sizes that the settings' "Webcams" cache holds for the
    // named camera; empty when the cache is missing, of another version or lists none of them.
    std::vector<int> CachedSizes(const wxString& name) const;
    // The positions of the standard sizes the chosen camera takes, trying each one.
    std::vector<int> ProbeSizes();
    // Replaces the camera's cache with those sizes.
    void CacheSizes(const wxString& name, const std::vector<int>& sizes) const;
    // The names of the cached cameras that take at least one standard size.
    std::vector<wxString> CachedNames() const;

private:
    std::unique_ptr<ICameraSource> m_pCamera;
    const ICameraProvider* m_pProvider = nullptr;
    wxString m_strDeviceFolder = "/dev";
    int m_nIndex = -1;
    // What the camera was asked for.
    int m_nRate = 0;
    int m_nFourcc = -1;
    int m_nFrameSkip = 0;
    std::vector<cv::Size> m_arResolutions;
};
