#pragma once

#include <opencv2/core.hpp>

// An image member of a record that copies as a value: a copy gets pixels of its own, so two
// records never share them and a copy may be handed to another thread. Everything else is the
// cv::Mat's: a cv::Mat assigned to it is shared as cv::Mat shares, and moves take the pixels.
class CImageValue : public cv::Mat
{
public:
    CImageValue() = default;
    CImageValue(const cv::Mat& image) : cv::Mat(image) {}
    CImageValue(const CImageValue& other) : cv::Mat(other.clone()) {}
    CImageValue(CImageValue&&) = default;
    // A fresh buffer, never copyTo: the old pixels may still be seen through another cv::Mat.
    CImageValue& operator=(const CImageValue& other)
    {
        if (this != &other)
            cv::Mat::operator=(other.clone());
        return *this;
    }
    CImageValue& operator=(CImageValue&&) = default;
    using cv::Mat::operator=;
};
