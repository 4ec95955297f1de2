/*
 * Lists the capture nodes of the folder and wraps the chosen one in an OpenCV capture. Create
 * turns a position into a device path, and the device itself is touched only in Open, so a list
 * that changes later does not redirect a source already made. OpenCV exceptions in Open and Read
 * come out as false.
 */
#include "video/CameraSource.h"

namespace
{

class CV4l2Camera : public ICameraSource
{
public:
    explicit CV4l2Camera(std::string path) : m_path(std::move(path)) {}

    bool Open(int width, int height, int rate, int fourcc) override
    {
        try
        {
            if (!m_capture.open(m_path, cv::CAP_V4L2))
                return false;
            if (fourcc >= 0)
                m_capture.set(cv::CAP_PROP_FOURCC, fourcc);
            if (rate >= 0)
                m_capture.set(cv::CAP_PROP_FPS, rate);
            // A zero height first makes the driver negotiate the format again.
            m_capture.set(cv::CAP_PROP_FRAME_HEIGHT, 0);
            m_capture.set(cv::CAP_PROP_FRAME_WIDTH, width);
            m_capture.set(cv::CAP_PROP_FRAME_HEIGHT, height);
        }
        catch (const cv::Exception&)
        {
            // Releasing makes isOpened false below, so an exception half way through the settings
            // counts as a failed open.
            m_capture.release();
        }
        // The results of set are not looked at: true means that the device is open, and GetSize
        // tells the size in force.
        return m_capture.isOpened();
    }
    bool IsOpened() const override { return m_capture.isOpened(); }
    bool Read(cv::Mat& frame) override
    {
        try
        {
            return m_capture.read(frame) && !frame.empty();
        }
        catch (const cv::Exception&)
        {
            return false;
        }
    }
    cv::Size GetSize() const override
    {
        return {static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_WIDTH)),
                static_cast<int>(m_capture.get(cv::CAP_PROP_FRAME_HEIGHT))};
    }
    void Close() override { m_capture.release(); }

private:
    std::string m_path;
    cv::VideoCapture m_capture;
};

} // namespace

std::vector<platform::tVideoDevice> CV4l2Cameras::ListDevices() const
{
    return platform::EnumVideoDevices(m_strFolder);
}

std::unique_ptr<ICameraSource> CV4l2Cameras::Create(int index) const
{
    const std::vector<platform::tVideoDevice> devices = ListDevices();
    // With two devices, 0 and 1 pass and 2 gives null.
    if (index < 0 || index >= static_cast<int>(devices.size()))
        return nullptr;
    return std::make_unique<CV4l2Camera>(std::string(devices[index].m_strPath.utf8_str()));
}
