#pragma once

// The grey difference of a BGR window to a reference, or its grey range, in one pass: grey as cvtColor's
// RGB-to-grey gives it (the stored thresholds were chosen on the frame taken as RGB), the absolute
// difference, the arena's mask and, when asked, the fixed threshold, with the very bytes of those four steps
// done one after the other by OpenCV.

#include <opencv2/core.hpp>

// Grey of one pixel of three bytes taken as R, G, B.
uchar GreyOfRgb(const uchar* pixel);

// window: 8-bit BGR; reference: 8 bits, grey or BGR (then its grey), of the window's size; arena:
// 0/255 of that size, or empty for none. out receives the difference, or with threshold in 0..254
// the 0/255 mask of the pixels whose difference exceeds it. False, and nothing written, for any
// other threshold, type or size.
bool GreyDifference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, int threshold,
                    cv::Mat& out);
// The same without threshold: out receives the difference alone.
bool GreyDifference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, cv::Mat& out);
// The 0/255 mask of the pixels of an 8-bit BGR window whose grey lies in low..high, as inRange on
// cvtColor's grey gives it; false, and nothing written, for another type.
bool GreyInRange(const cv::Mat& window, int low, int high, cv::Mat& mask);
