/*
 * Opens a file or a camera for the engine and lists the frame sizes a camera offers. OpenSource
 * closes what was open and picks the kind. OpenCamera looks the camera up by name, insists on the
 * size asked for and only then starts the capture threads. OpenCameraIndex takes whatever size the
 * camera gives and starts no threads, which is what the size probe in GetCameraSizes needs.
 */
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
    // A failed open leaves no file name behind, so GetFile() does not name a video that is not
    // open.
    m_source.ForgetFile();
    return false;
}

bool CVideoEngine::OpenCamera(const wxString& name, int rate, int width, int height)
{
    // A rate of 0 is stored and compared as 60, while CameraRateFor below still receives the 0.
    const int effectiveRate = rate != 0 ? rate : kDefaultCameraRate;
    // The same camera already open at this size and rate keeps running, without a restart.
    if (IsCameraOpened() && m_source.Camera().FindIndex(name) == m_source.Camera().GetIndex() &&
        m_source.GetWidth() == width && m_source.GetHeight() == height && m_source.GetFps() == effectiveRate)
        return true;
    CloseSource(true);
    if (m_pPicture != nullptr)
        m_pPicture->InvalidatePicture();
    m_source.SetFirstFrame(0);
    m_source.Camera().Forget();
    const int index = m_source.Camera().FindIndex(name);
    if (index < 0)
    {
        m_source.SetOpenError(kCameraNotFound);
        return false;
    }
    m_source.Camera().SetIndex(index);
    m_source.SetFps(effectiveRate);
    int cameraRate = 0;
    int frameSkip = 0;
    CameraRateFor(rate, cameraRate, frameSkip);
    m_source.Camera().SetFrameSkip(frameSkip);
    m_source.Camera().Configure(index, width, height, cameraRate, MjpgFourcc());
    SetPositionText(nullptr, 0.0);
    PostSourceState();
    if (!m_source.Camera().IsOpened())
    {
        m_source.Camera().Forget();
        return false;
    }
    const cv::Size got = m_source.Camera().GetSize();
    // The match must be exact: a camera asked for 1280 x 720 that answers 640 x 480 is released
    // and the open fails.
    if (got.width != width || got.height != height)
    {
        m_source.SetOpenError(kCameraRefusedSize);
        m_source.Camera().Release();
        return false;
    }
    m_source.SetSize(width, height);
    StopThreads();
    StartCameraThreads();
    return true;
}

bool CVideoEngine::OpenCameraIndex(int index)
{
    CloseSource(true);
    m_source.SetFirstFrame(0);
    m_source.Camera().Forget();
    m_source.Camera().SetIndex(index);
    // The size here is only a request; the one the camera reports is stored below.
    const bool opened = m_source.Camera().Configure(index, 640, 480, -1, -1);
    PostSourceState();
    if (!opened)
    {
        m_source.Camera().Forget();
        m_source.ForgetSize();
        return false;
    }
    const cv::Size size = m_source.Camera().GetSize();
    m_source.SetSize(size.width, size.height);
    return true;
}

std::vector<int> CVideoEngine::GetCameraSizes(const wxString& name, int index, bool probe)
{
    // With probe set the cache is not consulted, but a successful probe still refreshes it.
    if (!probe)
    {
        std::vector<int> cached = m_source.Camera().CachedSizes(name);
        if (!cached.empty())
            return cached;
    }
    // Probing is slow (each size is set and read back), hence the cache. A camera that cannot
    // be opened, or answers no size, leaves the cache as it was.
    if (index < 0)
        return {};
    // The capture thread owns a camera it reads: the probe opens its own, without threads.
    if ((m_source.Camera().GetIndex() != index || m_bMainThreadAlive) && !OpenCameraIndex(index))
        return {};
    std::vector<int> probed = m_source.Camera().ProbeSizes();
    if (!probed.empty())
        m_source.Camera().CacheSizes(name, probed);
    return probed;
}
