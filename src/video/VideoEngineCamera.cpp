#include "video/VideoEngine.h"

#include "platform/VideoDevices.h"

namespace
{

constexpr int kDefaultCameraRate = 60;
constexpr int kSlowestCameraRate = 5;

// The four-character code the V4L2 back end takes.
int MjpgFourcc()
{
    return cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
}

} // namespace

void CameraRateFor(int requested, int& cameraRate, int& frameSkip)
{
    frameSkip = 0;
    if (requested <= 0)
        cameraRate = kDefaultCameraRate;
    else if (requested >= kSlowestCameraRate)
        cameraRate = requested;
    else
    {
        cameraRate = kSlowestCameraRate;
        // 1 of 5, 1 of 3, 1 of 2 give 1, 5/3 and 2.5 frames a second; 4 takes every frame.
        static constexpr int kSkip[] = {0, 5, 3, 2, 0};
        frameSkip = kSkip[requested];
    }
}

bool CVideoEngine::OpenSource(const tSourceSettings& source)
{
    CloseSource(true);
    if (source.m_bCamera)
        return OpenCamera(source.m_strSource, source.m_nFps, source.m_nWidth, source.m_nHeight);
    if (OpenVideoFile(&source.m_strSource, nullptr, true) == kOpenDone)
        return true;
    m_strFile.clear();
    return false;
}

std::vector<platform::tVideoDevice> CVideoEngine::ListCameras() const
{
    if (m_pCameras != nullptr)
        return m_pCameras->ListDevices();
    return platform::EnumVideoDevices(m_strDeviceFolder);
}

int CVideoEngine::FindCameraIndex(const wxString& name) const
{
    const std::vector<platform::tVideoDevice> devices = ListCameras();
    for (size_t i = 0; i < devices.size(); ++i)
    {
        if (devices[i].m_strName == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool CVideoEngine::ConfigureCamera(int index, int width, int height, int rate, int fourcc)
{
    if (m_pCamera)
        m_pCamera->Close();
    m_pCamera =
        m_pCameras != nullptr ? m_pCameras->Create(index) : CV4l2Cameras(m_strDeviceFolder).Create(index);
    if (!m_pCamera)
        return false;
    m_nCameraRate = rate;
    m_nCameraFourcc = fourcc;
    return m_pCamera->Open(width, height, rate, fourcc);
}

bool CVideoEngine::OpenCamera(const wxString& name, int rate, int width, int height)
{
    const int effectiveRate = rate != 0 ? rate : kDefaultCameraRate;
    if (IsCameraOpened() && FindCameraIndex(name) == m_nCameraIndex && m_nWidth == width &&
        m_nHeight == height && m_dFps == effectiveRate)
        return true;
    CloseSource(true);
    if (m_pPicture != nullptr)
        m_pPicture->InvalidatePicture();
    m_nFirstFrame = 0;
    m_pCamera.reset();
    m_nCameraIndex = FindCameraIndex(name);
    if (m_nCameraIndex < 0)
    {
        m_nCameraIndex = -1;
        m_nOpenError = kCameraNotFound;
        return false;
    }
    m_dFps = effectiveRate;
    int cameraRate = 0;
    CameraRateFor(rate, cameraRate, m_nFrameSkip);
    ConfigureCamera(m_nCameraIndex, width, height, cameraRate, MjpgFourcc());
    SetPositionText(nullptr, 0.0);
    PostSourceState();
    if (!m_pCamera || !m_pCamera->IsOpened())
    {
        m_pCamera.reset();
        m_nCameraIndex = -1;
        return false;
    }
    const cv::Size got = m_pCamera->GetSize();
    if (got.width != width || got.height != height)
    {
        m_nOpenError = kCameraRefusedSize;
        m_pCamera->Close();
        m_pCamera.reset();
        m_nCameraIndex = -1;
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    StopThreads();
    StartCameraThreads();
    return true;
}
