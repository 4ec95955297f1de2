#include "video/VideoEngine.h"

namespace
{

constexpr int kDefaultCameraRate = 60;

// The four-character code the V4L2 back end takes.
int MjpgFourcc()
{
    return cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
}

} // namespace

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

bool CVideoEngine::OpenCamera(const wxString& name, int rate, int width, int height)
{
    const int effectiveRate = rate != 0 ? rate : kDefaultCameraRate;
    if (IsCameraOpened() && m_camera.FindIndex(name) == m_camera.GetIndex() && m_nWidth == width &&
        m_nHeight == height && m_dFps == effectiveRate)
        return true;
    CloseSource(true);
    if (m_pPicture != nullptr)
        m_pPicture->InvalidatePicture();
    m_nFirstFrame = 0;
    m_camera.Forget();
    const int index = m_camera.FindIndex(name);
    if (index < 0)
    {
        m_nOpenError = kCameraNotFound;
        return false;
    }
    m_camera.SetIndex(index);
    m_dFps = effectiveRate;
    int cameraRate = 0;
    int frameSkip = 0;
    CameraRateFor(rate, cameraRate, frameSkip);
    m_camera.SetFrameSkip(frameSkip);
    m_camera.Configure(index, width, height, cameraRate, MjpgFourcc());
    SetPositionText(nullptr, 0.0);
    PostSourceState();
    if (!m_camera.IsOpened())
    {
        m_camera.Forget();
        return false;
    }
    const cv::Size got = m_camera.GetSize();
    if (got.width != width || got.height != height)
    {
        m_nOpenError = kCameraRefusedSize;
        m_camera.Release();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    StopThreads();
    StartCameraThreads();
    return true;
}

bool CVideoEngine::OpenCameraIndex(int index)
{
    CloseSource(true);
    m_nFirstFrame = 0;
    m_camera.Forget();
    m_camera.SetIndex(index);
    const bool opened = m_camera.Configure(index, 640, 480, -1, -1);
    PostSourceState();
    if (!opened)
    {
        m_camera.Forget();
        m_nWidth = m_nHeight = 0;
        return false;
    }
    const cv::Size size = m_camera.GetSize();
    m_nWidth = size.width;
    m_nHeight = size.height;
    return true;
}

std::vector<int> CVideoEngine::GetCameraSizes(const wxString& name, int index, bool probe)
{
    if (!probe)
    {
        std::vector<int> cached = m_camera.CachedSizes(name);
        if (!cached.empty())
            return cached;
    }
    // Probing is slow (each size is set and read back), hence the cache. A camera that cannot
    // be opened, or answers no size, leaves the cache as it was.
    if (index < 0)
        return {};
    // The capture thread owns a camera it reads: the probe opens its own, without threads.
    if ((m_camera.GetIndex() != index || m_bMainThreadAlive) && !OpenCameraIndex(index))
        return {};
    std::vector<int> probed = m_camera.ProbeSizes();
    if (!probed.empty())
        m_camera.CacheSizes(name, probed);
    return probed;
}
