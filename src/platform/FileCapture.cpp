/*
 * Decides when a video file is opened whether OpenCV's VideoCapture or the own CFfmpegReader
 * decodes it, by weighing the decoders' estimated picture memory against a budget. From then on a
 * non-null m_own routes the calls to the own reader, and a null one passes them to m_capture. For
 * the own reader the class keeps the position itself: grab, read and set update m_nNext and m_dMs,
 * which get reports. Calls that depend on the position first run the op left by Later.
 */
#include "platform/FileCapture.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace platform
{

namespace
{

// VideoCapture's decoder: a frame thread per core and one more, 16 at most; each keeps about two
// pictures, and a few more stand as references and output.
constexpr unsigned kCaptureMostThreads = 16;
constexpr size_t kPicturesPerThread = 2;
constexpr size_t kPicturesBeside = 4;

size_t PictureBytes(int width, int height)
{
    // 4:2:0, the usual; larger formats only make the choice safer.
    return static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)) * 3 / 2;
}

int ThreadsWithin(size_t budget, size_t picture, unsigned cores)
{
    // An unknown size sets no bound, and dividing by it below would trap.
    if (picture == 0)
        return static_cast<int>(cores);
    const size_t pictures = budget / picture;
    // The comparison guards the unsigned subtraction. With a 256 MiB budget, a 3840x2160 picture
    // takes 12441600 bytes, so 21 fit and (21 - 4) / 2 gives 8 threads. At 8192x8192 only 2 fit,
    // which gives 0, raised to 1 below.
    const size_t threads = pictures > kPicturesBeside ? (pictures - kPicturesBeside) / kPicturesPerThread : 0;
    return static_cast<int>(std::clamp<size_t>(threads, 1, std::max(1u, cores)));
}

} // namespace

int CFileCapture::OwnDecoderThreads(int width, int height, unsigned cores, size_t budget)
{
    const size_t picture = PictureBytes(width, height);
    // With 8 cores this is 9 threads, or 22 pictures. At 1920x1080 they take about 68 MB, within
    // 256 MiB, so 0 leaves the file to VideoCapture; at 3840x2160 they take about 274 MB, which is
    // over.
    const size_t captureThreads = std::min<size_t>(kCaptureMostThreads, std::max(1u, cores) + 1);
    if (picture * (captureThreads * kPicturesPerThread + kPicturesBeside) <= budget)
        return 0;
    return ThreadsWithin(budget, picture, cores);
}

int CFileCapture::DecoderThreadsWithin(int width, int height, unsigned cores, size_t budget)
{
    return ThreadsWithin(budget, PictureBytes(width, height), cores);
}

bool CFileCapture::open(const std::string& path, int apiPreference)
{
    release();
    const bool ffmpeg = apiPreference == cv::CAP_ANY || apiPreference == cv::CAP_FFMPEG;
    CFfmpegReader::tStreamInfo info;
    if (ffmpeg && CFfmpegReader::Probe(path, info))
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        if (const int threads = OwnDecoderThreads(info.width, info.height, cores, m_nDecoderBytes);
            threads > 0)
        {
            auto own = std::make_unique<CFfmpegReader>();
            // A failure here does not fall back to VideoCapture, whose decoder would exceed the
            // budget. m_own is still null, so isOpened stays false.
            if (!own->Open(path, 1, threads))
                return false;
            m_own = std::move(own);
            m_info = m_own->GetStreamInfo();
            return true;
        }
    }
    return m_capture.open(path, apiPreference);
}

bool CFileCapture::isOpened() const
{
    return m_own != nullptr || m_capture.isOpened();
}

void CFileCapture::RunLater() const
{
    if (!m_later)
        return;
    // Taken first: the op reads through this capture.
    const std::function<void()> op = std::move(m_later);
    // A moved-from std::function may still hold something. Unless it is emptied, the op's own grab
    // or set could come back here and run it again.
    m_later = nullptr;
    op();
}

void CFileCapture::release()
{
    m_later = nullptr;
    m_own.reset();
    m_capture.release();
    m_info = {};
    m_bGrabbed = m_bLost = false;
    m_nNext = 0;
    m_dMs = 0.0;
}

bool CFileCapture::grab()
{
    RunLater();
    if (m_own == nullptr)
        return m_capture.grab();
    m_bGrabbed = false;
    // Decoded only: a frame that is only counted is never converted.
    if (m_bLost || !m_own->Grab())
        return false;
    m_bGrabbed = true;
    m_nNext = m_own->GetIndex() + 1;
    m_dMs = std::max(0.0, m_own->GetLastStampMs());
    return true;
}

bool CFileCapture::retrieve(cv::OutputArray image)
{
    RunLater();
    if (m_own == nullptr)
        return m_capture.retrieve(image);
    // Straight into the caller's image when it is one.
    cv::Mat frame;
    // A header bound to the caller's Mat lets the reader write there directly; other kinds of
    // output get a copy from the local frame.
    cv::Mat& out = image.kind() == cv::_InputArray::MAT ? image.getMatRef() : frame;
    if (!m_bGrabbed || !m_own->Retrieve(out))
    {
        image.release();
        return false;
    }
    if (&out == &frame)
        frame.copyTo(image);
    return true;
}

bool CFileCapture::read(cv::OutputArray image)
{
    RunLater();
    if (m_own == nullptr)
        return m_capture.read(image);
    // Straight into the caller's image when it is one: a large frame is not held twice.
    if (image.kind() != cv::_InputArray::MAT)
        return grab() ? retrieve(image) : (image.release(), false);
    // The frame goes straight to the caller, so a retrieve after this fails until the next grab.
    m_bGrabbed = false;
    cv::Mat& out = image.getMatRef();
    if (m_bLost || !m_own->Read(out))
    {
        out.release();
        return false;
    }
    m_nNext = m_own->GetIndex() + 1;
    m_dMs = std::max(0.0, m_own->GetLastStampMs());
    return true;
}

double CFileCapture::get(int property) const
{
    switch (property)
    {
    case cv::CAP_PROP_FPS:
    case cv::CAP_PROP_FRAME_COUNT:
    case cv::CAP_PROP_FRAME_WIDTH:
    case cv::CAP_PROP_FRAME_HEIGHT:
    case cv::CAP_PROP_FOURCC:
    case cv::CAP_PROP_BACKEND:
        break;
    default:
        RunLater();
    }
    if (m_own == nullptr)
        return m_capture.get(property);
    const double fps = m_own->GetFps();
    switch (property)
    {
    case cv::CAP_PROP_POS_MSEC:
        return m_dMs;
    case cv::CAP_PROP_POS_FRAMES:
        return m_nNext;
    case cv::CAP_PROP_FPS:
        return fps;
    case cv::CAP_PROP_FRAME_COUNT:
        if (m_info.frames > 0)
            return static_cast<double>(m_info.frames);
        // Without a stored count it is estimated and rounded: 10.01 s at 29.97 fps gives 299.9997,
        // hence 300.
        return std::floor(m_info.durationSeconds * fps + 0.5);
    case cv::CAP_PROP_FRAME_WIDTH:
        return m_info.width;
    case cv::CAP_PROP_FRAME_HEIGHT:
        return m_info.height;
    case cv::CAP_PROP_FOURCC:
        return m_info.codecTag;
    case cv::CAP_PROP_BACKEND:
        return cv::CAP_FFMPEG;
    default:
        return 0.0;
    }
}

bool CFileCapture::set(int property, double value)
{
    // Even a seek from afar: where VideoCapture's lands may depend on where it stood.
    RunLater();
    if (m_own == nullptr)
        return m_capture.set(property, value);
    int index = 0;
    // Both properties become a frame index, with negative values taken as 0: 1000 ms at 25 fps is
    // frame 25.
    if (property == cv::CAP_PROP_POS_FRAMES)
        index = static_cast<int>(std::llround(std::max(0.0, value)));
    else if (property == cv::CAP_PROP_POS_MSEC)
        index = static_cast<int>(std::llround(std::max(0.0, value) * m_own->GetFps() / 1000.0));
    else
        return false;
    m_bGrabbed = false;
    // After a failed seek grab and read keep failing, rather than going on from wherever the
    // reader stopped, until another set succeeds or the file is opened again.
    m_bLost = !m_own->SeekToIndex(index);
    m_nNext = index;
    return !m_bLost;
}

} // namespace platform
