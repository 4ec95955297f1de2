#pragma once

#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"

#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include <filesystem>
#include <vector>

// A short lossless file and its frames as a plain read gives them: what the frame readers must
// hand out, byte for byte.
struct tDecodedClip
{
    explicit tDecodedClip(const testlib::SyntheticVideoSpec& spec)
    {
        path = dir.File("clip.mkv");
        testlib::SyntheticVideo(spec).Write(path, testlib::VideoFormat::Ffv1Mkv);
        cv::VideoCapture plain(path.string(), cv::CAP_FFMPEG);
        cv::Mat frame;
        while (plain.read(frame))
            frames.push_back(frame.clone());
    }
    testlib::TempDir dir;
    std::filesystem::path path;
    std::vector<cv::Mat> frames;
};

inline bool SameFrame(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}
