#pragma once

// Where an engine's camera frames come from: the machine's capture devices through the V4L2 back
// end, or a source of the caller's (the tests' synthetic camera), behind the same two interfaces.

#include "platform/VideoDevices.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <memory>
#include <vector>

// One open camera. Used by one thread at a time: the engine's set-up, then its capture thread.
class ICameraSource
{
public:
    virtual ~ICameraSource() = default;
    // Asks for the size, then the rate and four-character code when they are not negative; false
    // when the device does not open.
    virtual bool Open(int width, int height, int rate, int fourcc) = 0;
    virtual bool IsOpened() const = 0;
    // Grabs and decodes the next frame, BGR; false when the camera gives none (unplugged).
    virtual bool Read(cv::Mat& frame) = 0;
    // The size the camera delivers.
    virtual cv::Size GetSize() const = 0;
    virtual void Close() = 0;
};

// The cameras an engine may open: listed and opened by their position in the list.
class ICameraProvider
{
public:
    virtual ~ICameraProvider() = default;
    // At most platform::kMaxVideoDevices, in a stable order.
    virtual std::vector<platform::tVideoDevice> ListDevices() const = 0;
    // A closed source for the device of that index; null when there is none.
    virtual std::unique_ptr<ICameraSource> Create(int index) const = 0;
};

// The capture nodes of a folder (/dev), opened through OpenCV's V4L2 back end.
class CV4l2Cameras : public ICameraProvider
{
public:
    explicit CV4l2Cameras(const wxString& folder = "/dev") : m_strFolder(folder) {}
    std::vector<platform::tVideoDevice> ListDevices() const override;
    std::unique_ptr<ICameraSource> Create(int index) const override;

private:
    wxString m_strFolder;
};
