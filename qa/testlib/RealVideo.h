#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <string>

namespace testlib
{

// The per-pixel median of count grey frames spread over the file: the empty arena, when the animal
// is elsewhere in most of them. Empty when no frame reads. Greys beyond memoryBytes wait in a
// temporary file.
cv::Mat MedianGreyBackground(const std::string& path, int count, size_t memoryBytes = size_t{256} << 20);

} // namespace testlib
