#pragma once

#include <opencv2/core.hpp>
#include <wx/bitmap.h>
#include <wx/image.h>

namespace platform
{

// cv::Mat (8-bit grey, BGR or BGRA) to a wxImage; an empty or other image gives an invalid one.
wxImage MatToImage(const cv::Mat& mat);
// A wxImage to an 8-bit BGRA cv::Mat; alpha 255 where the image has none.
cv::Mat ImageToMat(const wxImage& image);
wxBitmap MatToBitmap(const cv::Mat& mat);

} // namespace platform
