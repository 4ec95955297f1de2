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

#include <array>
#include <memory>
#include <optional>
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

// The frame masks a run's first step handed out, each with the part where it may have set pixels,
// for a run whose caller writes into none of them: a mask that comes back is cleared there alone
// rather than whole. A few at a time, as many as go round; the run's own, used by its first step.
class CHandedMasks
{
public:
    void Note(const cv::Mat& mask, const cv::Rect& set);
    // Where mask may be set, its note taken away; the whole mask when it has none.
    cv::Rect Take(const cv::Mat& mask);

private:
    struct tNote
    {
        const uchar* data = nullptr;
        cv::Size size;
        cv::Rect set;
    };
    std::array<tNote, 4> m_notes{};
    size_t m_nNext = 0;
};

// What the head and outline step of one frame reads, left by the segmenting step of that frame: the
// window's masks and the chosen contour. Two of them used in turn let the head step of one frame run
// on another thread while the next frame is segmented.
struct tBlobScratch
{
    // Of the window: the cleaned mask with its holes filled, and the closing alone. Views of stores
    // kept from frame to frame, so that a window of another size allocates nothing; the closing's
    // store is 0 outside m_closedSet (its pixels).
    cv::Mat m_mask;
    cv::Mat m_closed;
    cv::Mat m_maskStore;
    cv::Mat m_closedStore;
    cv::Rect m_closedSet;
    std::vector<std::vector<cv::Point>> m_contours;
    // The chosen contour after its tail cut, and its index in m_contours before the cut.
    std::vector<cv::Point> m_chosen;
    int m_nChosen = 0;
    // The fit of m_contours[m_nChosen], when the size test needed it; it is m_chosen's too when the
    // cut took nothing off.
    std::optional<cv::RotatedRect> m_chosenFit;
    bool m_bChosenFit = false;
    // Frame pixels.
    cv::Rect m_window;
    tSizeFilter m_filter;
    // The frame's mask to come, all 0, and the caller's buffer it replaced, which the second step
    // clears on its own thread: the first step hands out a clear image instead of clearing one.
    cv::Mat m_clearMask;
    cv::Mat m_usedMask;
    // Where m_usedMask may be set.
    cv::Rect m_usedSet;
    // Not owned; given, the masks handed out are noted there, and those coming back cleared where
    // their note says.
    CHandedMasks* m_pHanded = nullptr;
    // The caller's buffer is cleared where it is instead: for large frames, where a clear one kept
    // waiting costs a whole mask.
    bool m_bClearInPlace = false;
    // The window's stores are fresh zero pages for each window instead of kept from frame to frame,
    // the set pixels alone copied in, so that only the pages near them take memory: for large frames,
    // whose window stores would otherwise hold two more window-sized images. ReleaseStores gives them
    // back between frames.
    bool m_bFreshStores = false;
    std::shared_ptr<unsigned char> m_maskPages;
    std::shared_ptr<unsigned char> m_closedPages;
    void ReleaseStores();
    // A blob was chosen, so the frame has a head and outline step to do.
    bool m_bChosen = false;
    bool m_bDetectHead = false;
    // Text of the last image error of this frame's detection.
    wxString m_strError;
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
    // DetectInFrame in two steps. The first does everything but the head and the outline and carries
    // the tracking state on; the second adds the head and the outline to the sample from scratch
    // and carries the head memory on. Each step must see the frames in order, but the second step
    // of a frame may run on another thread while the first step works on the next frame with the
    // other scratch. Errors go to the scratch's m_strError. processed may come back as another
    // buffer: one that nobody else references is swapped for the scratch's clear one, and cleared
    // by the second step.
    void SegmentFrame(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample, CBlobArray& blobs,
                      bool detectHead, tBlobScratch& scratch);
    void FinishFrame(tBlobScratch& scratch, tMyPoint& sample);
    // Back to the state of a new run: the next frame is searched whole and its head by shape alone.
    void ResetTrackingState();
    // Threads that share the first step's per-pixel work; null: that step's thread alone. Not owned:
    // the owner clears it before the threads go.
    void SetPixelSlices(CPixelSlices* slices) { m_pSlices = slices; }
    // Frees what DetectInFrame keeps from one frame to the next, which a run on scratches of its own
    // does not use.
    void ReleaseOwnScratch() { m_scratch = tBlobScratch(); }

    // What the first step carries from frame to frame, to put back when a segmented frame is dropped.
    struct tTrackingState
    {
        int m_nDetectCount = 0;
        tMyPoint m_lastSample;
    };
    tTrackingState SaveTrackingState() const { return {m_nDetectCount, m_lastSample}; }
    void RestoreTrackingState(const tTrackingState& state);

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
    // One detection run on one window (frame pixels) of the frame; processed must be frame-sized and
    // already cleared. Blobs are appended.
    void SegmentAndSelectBlobs(const cv::Mat& frame, cv::Mat& processed, tMyPoint& sample, CBlobArray& blobs,
                               const cv::Rect& window, tBlobScratch& s);
    // The outline stored with the sample: at most 40 points when a 4-pixel simplification allows it.
    void StoreOutline(std::vector<cv::Point>& contour, const cv::Rect& window, tMyPoint& sample);
    void FindHead(tBlobScratch& s, tMyPoint& sample);
    // out: the finest simplification of contour, on a grid of about 0.1 pixel, of at most 40 points.
    void SimplifyOutline(const std::vector<cv::Point>& contour, std::vector<cv::Point>& out);
    void CentreOfBox(const cv::Mat& processed, const cv::Rect& box, cv::Point& centre) const;
    // The caller's buffer that the first step took, cleared for a later frame.
    static void ClearUsedMask(tBlobScratch& s);

    CDetectionSettings& m_detect;
    CDetectionLock* m_pLock;
    // The first step's own.
    CPixelSlices* m_pSlices = nullptr;
    CBlobMeasures m_measures;
    cv::Mat m_kernel;
    double m_dKernelScale = -1.0;
    bool m_bKernel = false;
    // DetectInFrame's scratch.
    tBlobScratch m_scratch;
    // The second step's own.
    std::vector<std::vector<cv::Point>> m_extContours;
    cv::RotatedRect m_extendedFit;
    COutlineSimplifier m_outline;
    // The last outline stored and the contour it came from (frame pixels).
    std::vector<cv::Point> m_lastContour;
    std::vector<cv::Point> m_lastOutline;
    bool m_bLastOutline = false;
};
