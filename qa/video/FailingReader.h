#pragma once

#include "platform/FfmpegReader.h"

#include <cerrno>

// FFmpeg's reader failing as a decoder may, on the read of that number counted from the first one
// after the seek.
class FailingReader : public platform::CFfmpegReader
{
public:
    explicit FailingReader(int failAt) : m_nFailAt(failAt) {}
    bool Read(cv::Mat& bgr) override
    {
        if (m_nRead++ == m_nFailAt)
            return Fail("decode", -EIO);
        return CFfmpegReader::Read(bgr);
    }

private:
    int m_nFailAt;
    int m_nRead = 0;
};
