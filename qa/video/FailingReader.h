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

// FFmpeg's reader on a file whose stamps go wrong, counted in reads from the first one after the
// seek: the frames [skipFrom, skipFrom + skip) never come out (a damaged stretch the decoder drops),
// and the frame read at lieAt claims an index moved by lie (a damaged stamp).
class StampingReader : public platform::CFfmpegReader
{
public:
    StampingReader(int skipFrom, int skip, int lieAt, int lie)
        : m_nSkipFrom(skipFrom), m_nSkip(skip), m_nLieAt(lieAt), m_nLie(lie)
    {
    }
    bool Read(cv::Mat& bgr) override
    {
        if (m_nRead == m_nSkipFrom)
            for (int k = 0; k < m_nSkip; ++k, ++m_nRead)
                if (!CFfmpegReader::Read(bgr))
                    return false;
        m_bLying = m_nRead++ == m_nLieAt;
        return CFfmpegReader::Read(bgr);
    }
    int GetIndex() const override { return CFfmpegReader::GetIndex() + (m_bLying ? m_nLie : 0); }

private:
    int m_nSkipFrom;
    int m_nSkip;
    int m_nLieAt;
    int m_nLie;
    int m_nRead = 0;
    bool m_bLying = false;
};
