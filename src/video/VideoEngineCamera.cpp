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

int CVideoEngine::FindCameraIndex(const wxString& name) const
{
    const std::vector<platform::tVideoDevice> devices = platform::EnumVideoDevices(m_strDeviceFolder);
    for (size_t i = 0; i < devices.size(); ++i)
    {
        if (devices[i].m_strName == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool CVideoEngine::ConfigureCamera(int index, int width, int height, int rate, int fourcc)
{
    const std::vector<platform::tVideoDevice> devices = platform::EnumVideoDevices(m_strDeviceFolder);
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return false;
    const std::string path(devices[index].m_strPath.utf8_str());
    for (const int api : {int(cv::CAP_V4L2), int(cv::CAP_ANY)})
    {
        if (!m_capCamera.open(path, api))
            continue;
        if (fourcc >= 0)
            m_capCamera.set(cv::CAP_PROP_FOURCC, fourcc);
        if (rate >= 0)
            m_capCamera.set(cv::CAP_PROP_FPS, rate);
        m_capCamera.set(cv::CAP_PROP_FRAME_WIDTH, width);
        m_capCamera.set(cv::CAP_PROP_FRAME_HEIGHT, height);
        return true;
    }
    return false;
}

bool CVideoEngine::OpenCamera(const wxString& name, int rate, int width, int height)
{
    const int effectiveRate = rate != 0 ? rate : kDefaultCameraRate;
    if (m_capCamera.isOpened() && FindCameraIndex(name) == m_nCameraIndex && m_nWidth == width &&
        m_nHeight == height && m_dFps == effectiveRate)
        return true;
    CloseSource(true);
    if (m_pPict != nullptr)
        m_pPict->InvalidatePicture();
    m_nFirstFrame = 0;
    m_capCamera.release();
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
    if (!m_capCamera.isOpened())
    {
        m_nCameraIndex = -1;
        return false;
    }
    const int gotWidth = static_cast<int>(m_capCamera.get(cv::CAP_PROP_FRAME_WIDTH));
    const int gotHeight = static_cast<int>(m_capCamera.get(cv::CAP_PROP_FRAME_HEIGHT));
    if (gotWidth != width || gotHeight != height)
    {
        m_nOpenError = kCameraRefusedSize;
        m_capCamera.release();
        m_nCameraIndex = -1;
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    StopThreads();
    return true;
}
