/*
 * Decides whether a still image has the shape of a protocol's picture and, if so, hands back a
 * copy at exactly that size.
 */
#include "protocol/ui/StoredImage.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

bool HasProtocolAspect(int width, int height, int protocolWidth, int protocolHeight)
{
    if (width < 1 || height < 1 || protocolWidth < 1 || protocolHeight < 1)
        return false;
    // 641 x 480 against 640 x 480 gives 100 twice and passes; 650 x 480 gives 102 and 100 and
    // fails.
    const long x = std::lround(100.0 * width / protocolWidth);
    const long y = std::lround(100.0 * height / protocolHeight);
    return x == y;
}

bool FitStoredImage(const cv::Mat& image, int protocolWidth, int protocolHeight, cv::Mat& out)
{
    if (image.empty() || !HasProtocolAspect(image.cols, image.rows, protocolWidth, protocolHeight))
        return false;
    if (image.cols == protocolWidth && image.rows == protocolHeight)
        out = image.clone();
    else
        cv::resize(image, out, cv::Size(protocolWidth, protocolHeight), 0, 0, cv::INTER_LINEAR);
    return true;
}
