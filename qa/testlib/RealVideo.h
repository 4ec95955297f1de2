#pragma once

#include <opencv2/core.hpp>

#include <string>

namespace testlib
{

// The per-pixel median of count grey frames spread over the file: the empty arena, when the animal
// is elsewhere in most of them. Empty when no frame reads.
cv::Mat MedianGreyBackground(const std::string& path, int count);

} // namespace testlib
