#pragma once

#include "detect/ParamsDetection.h"
#include "platform/PixelRect.h"

#include <opencv2/core.hpp>

// Sets the fields of the parameters' mode from the pixels under a click on the frame (8-bit BGR):
// the grey range (widened while the animal stays one region of the arena), the colour, or the
// difference range. arena is the arena's rectangle in frame pixels, empty for the whole frame.
// A point outside the frame, a reference image that does not fit the frame, or an image error
// leaves the parameters as they were; modes 0 and 5 change nothing.
void PickDetectionParams(CParamsDetection& params, const cv::Mat& frame, platform::PixelPoint point,
                         platform::PixelRect arena);
