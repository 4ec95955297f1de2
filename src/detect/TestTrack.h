#pragma once

// The track of one test: one sample per analysed frame, with the positions the detection found, the
// filtered and smoothed positions in millimetres and the cumulative distances derived from them.
// No lock of its own: the engine's live track is guarded by its frame snapshot's lock; the current
// test's track belongs to the user-interface thread (the export thread only reads it, and the
// search cursors are atomics for that reason).

#include "detect/InfosAnalyse.h"

#include <opencv2/core/types.hpp>
#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// One sample. Times are unsigned 32-bit milliseconds held in an int; compare them through
// TrackMs(), never as signed numbers.
struct tMyPoint
{
    int NumFrame = 0;
    int MilliSec = 0;
    // Frame pixels; -1 = not detected / no head.
    int ImgX = -1;
    int ImgY = -1;
    int HeadX = -1;
    int HeadY = -1;
    // After the minimum-move filter, pixels.
    int FiltX = -1;
    int FiltY = -1;
    // Filtered and smoothed, mm; negative = no position.
    double RealX = -1.0;
    double RealY = -1.0;
    // Cumulative from the first sample, mm: of RealX/RealY, and of ImgX/ImgY times the scale.
    double Distance = 0.0;
    double RawDistance = 0.0;
    int BlobLeft = -1;
    int BlobTop = -1;
    int BlobRight = -1;
    int BlobBottom = -1;
    std::vector<cv::Point> Contour;

    // Back to the blank sample; the frame number stays.
    void Reset();
};

inline std::uint32_t TrackMs(int ms)
{
    return static_cast<std::uint32_t>(ms);
}

// The run of still samples measured last: m_nStart..m_nEnd each kept the filtered position of the
// sample before, m_nMs is the sum of their steps.
struct tStillRun
{
    int m_nStart = -1;
    int m_nEnd = -1;
    int m_nMs = 0;
};

// Immobile: the first sample, and each sample of a still run lasting at least minimumMs. still(j),
// for 1 <= j < count, tells whether sample j kept sample j - 1's filtered position, stepMs(j) the ms
// from j - 1 to j. run keeps the run last measured, however short, so that a walk sample by sample
// measures each run once; forget it when the samples change.
template <class tStill, class tStepMs>
bool IsImmobileInRun(int index, int count, int minimumMs, tStillRun& run, tStill still, tStepMs stepMs)
{
    if (index <= 0)
        return true;
    // Past the end there is no sample to be immobile.
    if (index >= count)
        return false;
    if (index < run.m_nStart || index > run.m_nEnd)
    {
        if (!still(index))
            return false;
        int start = index, end = index;
        while (end + 1 < count && still(end + 1))
            ++end;
        while (start - 1 >= 1 && still(start - 1))
            --start;
        std::uint32_t ms = 0;
        for (int j = start; j <= end; ++j)
            ms += stepMs(j);
        run = {start, end, static_cast<int>(ms)};
    }
    return run.m_nMs >= minimumMs;
}

// How the positions are smoothed and the minimum move is measured, at the numbers the experiment's
// "Smooth" setting stores. A number no version writes is kept as it is; every switch over the codes
// leaves it out.
enum class SmoothingMethod
{
    None = 0,
    // Local regression over 10 samples, and over 4.
    Regression10 = 1,
    Regression4 = 2,
    // Weights 1-2-3-2-1.
    Weighted = 3,
    SavitzkyGolay = 4,
};
enum class MinMoveUnit
{
    Pixels = 0,
    Millimetres = 1,
    Centimetres = 2,
};
// The experiment's smoothing settings as last applied to this track.
struct tTrackSmoothing
{
    // A SmoothingMethod as stored; a damaged number smooths nothing, as no method is applied.
    int m_nMethod = 0;
    // 0 = off.
    int m_nMinMove = 0;
    // A MinMoveUnit as stored; a damaged number filters nothing.
    int m_nMinMoveUnit = 0;

    bool operator==(const tTrackSmoothing&) const = default;
};

// A hiding place of the test's zone layer, as the gap statistics see it.
struct tHidingPlace
{
    // The zone's shape and hiding-place settings: a change of either invalidates the gap figures.
    wxString m_strKey;
    // True when the animal may have stayed hidden in the zone between the two raw positions (both
    // within its border distance). Bound by the caller to the zone, the test's arena adjustment and
    // the ruler scale.
    std::function<bool(cv::Point from, cv::Point to)> m_isHiddenAcross;
};

// What the gap statistics take from a test, built by its owner so the track needs no zone layer.
struct tGapContext
{
    // Analysed start and end times, ms.
    std::uint32_t m_nStartMs = 0;
    std::uint32_t m_nEndMs = 0;
    // In the zone layer's order.
    std::vector<tHidingPlace> m_hidingPlaces;
    // The test's arena adjustment text.
    wxString m_strAdjustText;
    // mm per pixel of the test's zone layer.
    double m_dRulerScale = 0.0;
};

// The samples of a track in blocks laid side by side: a walk over a long track reads memory in
// order, and a sample keeps its address while the engine appends (readers hold pointers).
class CTrackSamples
{
public:
    int size() const { return m_nCount; }
    bool empty() const { return m_nCount == 0; }
    tMyPoint& operator[](int i) { return m_blocks[std::size_t(i) >> kShift][std::size_t(i) & kMask]; }
    const tMyPoint& operator[](int i) const
    {
        return m_blocks[std::size_t(i) >> kShift][std::size_t(i) & kMask];
    }
    tMyPoint& front() { return (*this)[0]; }
    const tMyPoint& front() const { return (*this)[0]; }
    tMyPoint& back() { return (*this)[m_nCount - 1]; }
    const tMyPoint& back() const { return (*this)[m_nCount - 1]; }
    // A blank sample at the end.
    tMyPoint& Append()
    {
        if ((std::size_t(m_nCount) >> kShift) >= m_blocks.size())
            m_blocks.push_back(std::make_unique<tMyPoint[]>(kBlock));
        return (*this)[m_nCount++];
    }
    void clear()
    {
        m_blocks.clear();
        m_nCount = 0;
    }
    // The later samples move down one place.
    void erase(int index)
    {
        for (int i = index; i + 1 < m_nCount; ++i)
            (*this)[i] = std::move((*this)[i + 1]);
        (*this)[--m_nCount] = tMyPoint();
    }

private:
    static constexpr std::size_t kShift = 10;
    static constexpr std::size_t kBlock = std::size_t(1) << kShift;
    static constexpr std::size_t kMask = kBlock - 1;
    std::vector<std::unique_ptr<tMyPoint[]>> m_blocks;
    int m_nCount = 0;
};

class CTestTrack
{
public:
    CTestTrack();
    ~CTestTrack();
    CTestTrack(const CTestTrack&) = delete;
    CTestTrack& operator=(const CTestTrack&) = delete;

    // Samples, video time and frame count, key and immobility cache go; scale and settings stay.
    void RemoveAll();
    // The derived values of the later samples are left for RecalcPath.
    void RemovePointAt(int index);
    // Appends a copy. With derive, filters it and smooths the sample ten places back, which then
    // has all its neighbours; RecalcPath(count - 11) completes the rest once the track is whole.
    void AddPoint(const tMyPoint& sample, bool derive);
    // The same, taking the outline.
    void AddPoint(tMyPoint&& sample, bool derive);
    // Derived values are recomputed in this track's scale; the scale is the source's afterwards.
    void Copy(const CTestTrack& source);
    // The destination takes this track's scale first, so its derived values are in it.
    void CopyTo(CTestTrack& destination) const;
    void SetScale(double mmPerPixel);
    double GetScale() const { return m_dScale; }
    // Recomputes every derived value when the settings differ from those last applied.
    void SetSmoothing(const tTrackSmoothing& settings);
    const tTrackSmoothing& GetSmoothing() const { return m_smoothing; }

    int GetPointCount(bool withoutTrailing = false) const;
    // Without the trailing samples that have no smoothed position.
    int GetTrackedPointCount() const { return GetPointCount(true); }
    // Samples with a head.
    int CountDetectedPoints() const;
    int GetFrameSpan() const;
    // Edits must keep frames and times in increasing order: the searches rely on it.
    tMyPoint* GetPointAt(int index);
    const tMyPoint* GetPointAt(int index) const;
    // Every sample in order, for walks that read each one (no call per sample).
    const CTrackSamples& GetSamples() const { return m_points; }
    // Cheap for successive frames: each starts from where the previous search ended.
    const tMyPoint* FindPointByFrame(int frame) const;
    int FindIndexByFrame(int frame) const;
    // The nearest sample at or around that time; a tie goes to the later one.
    const tMyPoint* FindPointNearTime(std::uint32_t ms, int& index) const;
    // The centre (or head) moved by fraction toward the next (forward) or previous sample.
    void GetInterpolatedPosition(int index, bool forward, double fraction, bool head, int& x, int& y) const;

    // Milliseconds, or seconds rounded to the nearest.
    int GetDuration(bool inSeconds) const;
    double GetTotalDistance() const;
    double GetStepDistance(int index, bool raw) const;
    // mm/s; -1 when the time does not increase.
    double GetSpeedAt(int index, bool raw) const;
    double GetMaxSpeed(bool raw) const;
    void GetMaxSpeeds(double& smoothed, double& raw, int start) const;
    // (mm/s) per ms.
    void GetAccelerationStats(double& average, double& maximum) const;
    // Whole seconds, truncated.
    int GetImmobileSeconds(int minimumMs);
    // Uses m_nMinImmobileMs; caches the run found.
    bool IsImmobileAt(int index);
    // ms; the analysed span comes from the analysis information, or 0 .. 0 without it.
    int GetLongestDetectionGap(const tInfosAnalyse* infos) const;

    // Smoothing, minimum move and gap statistics.
    void FilterSmallMove(tMyPoint& sample, const tMyPoint* previous) const;
    void FilterSmallMoves();
    void SmoothPointWeighted(int index, bool savitzkyGolay);
    void SmoothPointMovingAverage(int index, int n);
    void RecalcPath(int first);
    // hidden, when given, receives the hiding places that entered the key.
    void GetZonesKey(wxString& key, const tGapContext* context,
                     std::vector<const tHidingPlace*>* hidden = nullptr) const;
    void UpdateGapStatistics(const tGapContext* context, bool unused = false);
    // At least one frame missing before the sample (the last sample is not tested).
    bool HasFrameGapBefore(int index) const;

    tStillRun m_Run;
    int m_nMinImmobileMs = 0;
    // Samples plus frames hidden in a hiding place; longest gap; longest gap no hiding place explains.
    int m_nGapLostFrames = 0;
    int m_nMaxGapMs = 0;
    int m_nMaxGapInZoneMs = 0;
    wxString m_strGapKey;
    // From the video's frame-time blob.
    int m_nVideoMs = 0;
    int m_nVideoFrames = 0;

private:
    void ForgetRun();
    void AddSample(const tMyPoint& sample, std::vector<cv::Point>&& contour, bool derive);
    // Smoothed position of one sample by the method; other methods leave it.
    void SmoothPoint(int index);
    // Distance and RawDistance of one sample from its predecessor.
    void UpdateDistances(int index);

    CTrackSamples m_points;
    double m_dScale = 0.0;
    tTrackSmoothing m_smoothing;
    // Lets the time search halve the track; false once a sample's time goes back.
    bool m_bTimesSorted = true;
    // Starting points only: any value is safe, each is checked against the count.
    mutable std::atomic<int> m_nPointCursor{0};
    mutable std::atomic<int> m_nIndexCursor{0};
};
