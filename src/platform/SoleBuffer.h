#pragma once

#include <opencv2/core.hpp>

namespace platform
{

// True when image's buffer has no other reference, so writing into it changes what nobody else sees.
// Another thread may drop its reference at the same moment: the count is read as OpenCV changes it,
// atomically, and acquiring pairs with that thread's release, so its reads of the pixels are done
// before ours writes begin.
inline bool IsSoleBuffer(const cv::Mat& image)
{
    return image.u != nullptr && __atomic_load_n(&image.u->refcount, __ATOMIC_ACQUIRE) == 1;
}

} // namespace platform
