#pragma once

// The grey difference of a BGR window to a reference in one pass over the pixels: the frame's grey
// as cvtColor's RGB2GRAY makes it (the first channel weighed as red), its absolute difference to the
// reference (grey, or BGR turned grey the same way), kept where the arena mask is set, then, for a
// fixed threshold, the 0/255 mask of what lies above it. The same bytes as cvtColor, absdiff,
// bitwise_and and threshold one after the other, without their three intermediate images: at full
// HD those passes over the arena were most of the analysis thread's work.

#include "detect/PixelSlices.h"

#include <opencv2/core.hpp>

// Whether this processor runs the one-pass code; without it callers keep OpenCV's steps.
bool HasGreyDifferencePass();

// window: 8-bit BGR; reference: 8-bit grey or BGR, the window's size; arena: empty, or 8-bit 0/255 of
// the window's size. diff receives |grey(window) - grey(reference)| where arena is set, 0 elsewhere.
// Only where HasGreyDifferencePass() holds. slices, when given, share the rows out.
void GreyDifference(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, cv::Mat& diff,
                    CPixelSlices* slices = nullptr);
// mask receives 255 where that difference is above threshold (0 to 254), 0 elsewhere.
void GreyDifferenceAbove(const cv::Mat& window, const cv::Mat& reference, const cv::Mat& arena, int threshold,
                         cv::Mat& mask, CPixelSlices* slices = nullptr);
