#pragma once

// One frame's detection: the animal mask, the candidate blobs and the track sample, with the tracking
// state carried from frame to frame (consecutive detections, last detected sample, head memory) that
// narrows the search to where the animal can be. The engine holds one per engine over its working
// settings and lock; a test or a benchmark can run one alone on settings of its own.
//
// One thread detects at a time; the settings may be changed by another thread only under the lock.

#include "detect/DetectionSettings.h"
#include "detect/HeadTail.h"
#include "detect/Segmentation.h"
#include "detect/TestTrack.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <vector>

// The lock that guards the settings the pass reads (the engine lock for the engine's settings).
class CDetectionLock
{
public:
    virtual ~CDetectionLock() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// Holds a detection lock (when there is one) until released or out of scope.
class CDetectionLockHold
{
public:
    explicit CDetectionLockHold(CDetectionLock* lock) : m_pLock(lock)
    {
        if (m_pLock != nullptr)
            m_pLock->Lock();
    }
    ~CDetectionLockHold() { Release(); }
    CDetectionLockHold(const CDetectionLockHold&) = delete;
    CDetectionLockHold& operator=(const CDetectionLockHold&) = delete;

    void Release()
    {
        if (m_pLock != nullptr)
            m_pLock->Unlock();
        m_pLock = nullptr;
    }

private:
    CDetectionLock* m_pLock;
};

class CDetectionPass
{
public:
    // settings and lock are not owned and must outlive the pass; no lock for private settings.
    explicit CDetectionPass(CDetectionSettings& settings, CDetectionLock* lock = nullptr);

    // frame: BGR. processed: the mask in the detection window, 0 elsewhere and all 0 when nothing was
    // found (made frame-sized, 8 bits). sample comes in with its frame number and time and leaves
    // with the detection, or without a position. blobs: emptied, then every candidate listed.
    void DetectInFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample, CBlobArray& blobs,
                       bool detectHead);
    // One detection run on one window (frame pixels) of the frame; processed must be frame-sized and
    // already cleared. Blobs are appended.
    void SegmentAndSelectBlobs(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample, CBlobArray& blobs,
                               const cv::Rect& window, bool detectHead);
    // Back to the state of a new run: the next frame is searched whole and its head by shape alone.
    void ResetTrackingState();

    // During an analysis a frame is accepted only when exactly one plausible blob remains; otherwise
    // every candidate is listed and one picked only when the choice is unambiguous.
    bool m_bAnalysing = false;
    // Consecutive successes, 0..100; from 10 the search window and the distance test apply.
    int m_nDetectCount = 0;
    // The last sample in which the analysis found the animal: time, centre and box.
    tMyPoint m_lastSample;
    CHeadTailFinder m_head;
    // Text of the last image error caught in the pass.
    wxString m_strLastError;

private:
    // The outline stored with the sample: at most 40 points when a 4-pixel simplification allows it.
    void StoreOutline(std::vector<cv::Point>& contour, const cv::Rect& window, tMyPoint& sample);
    void FindHead(const std::vector<cv::Point>& contour, const cv::Rect& window, const tSizeFilter& filter,
                  tMyPoint& sample);
    void CentreOfBox(const cv::Mat& processed, const cv::Rect& box, cv::Point& centre) const;

    CDetectionSettings& m_detect;
    CDetectionLock* m_pLock;
    CBlobMeasures m_measures;
    // Scratch kept from frame to frame.
    cv::Mat m_mask;
    cv::Mat m_closed;
    cv::Mat m_extended;
    cv::Mat m_kernel;
    double m_dKernelScale = -1.0;
    bool m_bKernel = false;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<std::vector<cv::Point>> m_extContours;
    std::vector<cv::Point> m_chosen;
    // The index in m_contours of the chosen contour, before its cut; m_chosenFit is its fit.
    int m_nChosen = 0;
    // Oriented rectangles already fitted this frame, so that no contour is fitted twice.
    cv::RotatedRect m_chosenFit;
    bool m_bChosenFit = false;
    cv::RotatedRect m_extendedFit;
};
