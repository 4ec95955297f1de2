#pragma once

// The still image a camera protocol keeps of its set-up.

#include <opencv2/core/mat.hpp>

// Whether frames of that size have the protocol's shape: the two ratios of the sizes, in
// hundredths, rounded, are equal.
bool HasProtocolAspect(int width, int height, int protocolWidth, int protocolHeight);
// The image as the protocol stores it: as it is at the protocol's size, else resized (bilinear).
// False, out untouched, for an image of another shape.
bool FitStoredImage(const cv::Mat& image, int protocolWidth, int protocolHeight, cv::Mat& out);
