#pragma once

// A camera for the recording tests: the synthetic video's frames, numbered, at about 100 a second
// whatever it is asked for, that can be unplugged; and a provider of such cameras.

#include "video/CameraSource.h"

#include "testlib/SyntheticVideo.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

struct tCameraState
{
    std::atomic<bool> plugged{true};
    std::atomic<int> reads{0};
    std::atomic<int> opens{0};
    cv::Size size{320, 240};
    // Frames of noise: a file grows by tens of kilobytes a frame, as from a real camera.
    bool noisy = false;
    // Sizes it takes beside its own.
    std::vector<cv::Size> accepted;
};

class CSyntheticCamera : public ICameraSource
{
public:
    explicit CSyntheticCamera(tCameraState& state)
        : m_state(state), m_video(testlib::CompactSpec(state.size.width, state.size.height, 1000))
    {
    }
    bool Open(int width, int height, int, int) override
    {
        ++m_state.opens;
        m_bOpen = m_state.plugged;
        m_asked = {width, height};
        return m_bOpen;
    }
    bool IsOpened() const override { return m_bOpen; }
    bool Read(cv::Mat& frame) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!m_state.plugged)
            return false;
        ++m_state.reads;
        frame = m_video.Frame(m_nFrame++ % 1000);
        if (m_state.noisy)
        {
            frame = frame.clone();
            cv::randu(frame, 0, 256);
        }
        return true;
    }
    // A camera that only knows its own size.
    cv::Size GetSize() const override
    {
        for (const cv::Size& size : m_state.accepted)
            if (size == m_asked)
                return m_asked;
        return m_asked == m_state.size ? m_asked : m_state.size;
    }
    void Close() override { m_bOpen = false; }

private:
    tCameraState& m_state;
    testlib::SyntheticVideo m_video;
    bool m_bOpen = false;
    cv::Size m_asked;
    int m_nFrame = 0;
};

class CSyntheticCameras : public ICameraProvider
{
public:
    explicit CSyntheticCameras(int count) : m_nCount(count) {}
    std::vector<platform::tVideoDevice> ListDevices() const override
    {
        std::vector<platform::tVideoDevice> devices;
        for (int i = 0; i < m_nCount; ++i)
            devices.push_back({wxString::Format("Bench Camera %d", i), wxString::Format("/synthetic/%d", i)});
        return devices;
    }
    std::unique_ptr<ICameraSource> Create(int index) const override
    {
        ++creates;
        if (index < 0 || index >= m_nCount)
            return nullptr;
        return std::make_unique<CSyntheticCamera>(state);
    }
    mutable tCameraState state;
    mutable std::atomic<int> creates{0};

private:
    int m_nCount;
};
