#pragma once

// Places the head at one end of the blob's long axis by weighted votes: the width profile (a thin
// end, the widest slice), the balance of the two halves and the motion since the last decision, with
// a small memory of agreements so that single noisy frames do not flip it. One object per detecting
// thread; its memory is the head part of the tracking state.

#include "detect/BlobMeasures.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <vector>

class CHeadTailFinder
{
public:
    CHeadTailFinder() { Reset(); }

    void Reset();

    // window: the size of the detection window, whose top left is origin in the frame. The blob is
    // the pixels of mask (8 bits, of the window) inside shape's box, or with extended shape itself
    // filled (mask is not read then); shape gives the axis; main: the chosen contour (extended manner
    // only). centre, result and the memory are frame pixels, so the memory stays right when the
    // window moves between frames. (-1, -1) when no head is decided; an image error leaves its text
    // in error and the memory as it was. fitted: FitContourOrientedRect of shape when the caller has
    // it, else null.
    cv::Point FindHeadAndTail(const cv::Mat& mask, cv::Size window, const std::vector<cv::Point>& shape,
                              const std::vector<cv::Point>& main, cv::Point centre, cv::Point origin,
                              bool extended, wxString& error, const cv::RotatedRect* fitted = nullptr);

    // Frame pixels; (-1, -1) when not set.
    cv::Point m_ptLastHead;
    cv::Point m_ptLastTail;
    cv::Point m_ptLastCentre;
    // Agreements of shape and motion, 0..10.
    int m_nHeadConfirm = 0;
    // Disagreements while the animal moved, 0..10.
    int m_nHeadDisagree = 0;

private:
    cv::Point Decide(const cv::Mat& mask, cv::Size window, const std::vector<cv::Point>& shape,
                     const std::vector<cv::Point>& main, cv::Point centre, cv::Point origin, bool extended,
                     const cv::RotatedRect* fitted);
    // The centroid of the mask's end, moved further in up to tries times while it is empty.
    cv::Point Tip(CMaskTable& mask, const cv::RotatedRect& rect, float f, bool farEnd, int tries);

    CBlobMeasures m_measures;
    // The memory of the images of the blob's box (see ScratchImage).
    cv::Mat m_blobStore;
    cv::Mat m_coverStore;
    cv::Mat m_grownStore;
    cv::Mat m_mainStore;
    cv::Mat m_kernel;
    CMaskTable m_blobTable;
    CMaskTable m_mainTable;
    std::vector<std::vector<cv::Point>> m_contours;
};
