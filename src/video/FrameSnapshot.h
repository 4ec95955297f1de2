#pragma once

#include "platform/SoleBuffer.h"
#include "video/RecursiveLock.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <array>

// {frame number, time in ms, flow state, flow argument}; {-1, 0, 0, -1} = none.
using tSampleMark = std::array<int, 4>;
inline constexpr tSampleMark kNoSampleMark = {-1, 0, 0, -1};

// The engine's latest frame, its processed image, blobs and caption, and the track of the current
// run. Engine threads write it with Store; the window that shows the frames reads the public
// fields only while it holds m_lock (Hold ... ReleaseHold, or a guard of its own).
//
// Point is the track sample (NumFrame, MilliSec, ImgX, HeadX, HeadY); Track keeps the samples
// (AddPoint(point, derive), FindPointByFrame(frame) giving a pointer or null, RemoveAll());
// BlobList owns its blobs and copies them deeply.
template <class Point, class Track, class BlobList> class CFrameSnapshotOf
{
public:
    CFrameSnapshotOf() { Reset(); }
    ~CFrameSnapshotOf()
    {
        Reset();
        ReleaseHold();
    }
    CFrameSnapshotOf(const CFrameSnapshotOf&) = delete;
    CFrameSnapshotOf& operator=(const CFrameSnapshotOf&) = delete;

    // flow may be null. With append, a detected sample extends the track and the flow sample the
    // run's first and last tracked samples.
    void Store(const cv::Mat& source, const cv::Mat& processed, const BlobList& blobs, const Point& sample,
               int dropped, bool append, const wxString& text, double fps, int fpsLevel,
               const tSampleMark* flow)
    {
        CRecursiveLockGuard guard(m_lock, INFINITE);
        CopyInto(source, m_source);
        CopyInto(processed, m_processed);
        StoreRest(blobs, sample, dropped, append, text, fps, fpsLevel, flow);
    }

    // As Store, but the images change hands instead of being copied: source and processed leave
    // with the snapshot's previous buffers, whose contents are stale (or empty when a reader still
    // holds those). For a writer that overwrites both before it reads them again.
    void StoreSwapping(cv::Mat& source, cv::Mat& processed, const BlobList& blobs, const Point& sample,
                       int dropped, bool append, const wxString& text, double fps, int fpsLevel,
                       const tSampleMark* flow)
    {
        CRecursiveLockGuard guard(m_lock, INFINITE);
        SwapInto(source, m_source);
        SwapInto(processed, m_processed);
        StoreRest(blobs, sample, dropped, append, text, fps, fpsLevel, flow);
    }

    // As Store, but source is shared, not copied, and processed changes hands: for a frame its
    // writer will not write into again while another holds it.
    void StoreSharing(const cv::Mat& source, cv::Mat& processed, const BlobList& blobs, const Point& sample,
                      int dropped, bool append, const wxString& text, double fps, int fpsLevel,
                      const tSampleMark* flow)
    {
        CRecursiveLockGuard guard(m_lock, INFINITE);
        m_source = source;
        SwapInto(processed, m_processed);
        StoreRest(blobs, sample, dropped, append, text, fps, fpsLevel, flow);
    }

    // False when the track has no sample of that frame.
    bool GetTrackPoint(int frame, Point& out)
    {
        CRecursiveLockGuard guard(m_lock, INFINITE);
        const Point* found = m_track.FindPointByFrame(frame);
        if (found == nullptr)
            return false;
        out = *found;
        return true;
    }

    void Reset()
    {
        CRecursiveLockGuard guard(m_lock, INFINITE);
        m_source.release();
        m_processed.release();
        m_blobs = BlobList();
        m_track.RemoveAll();
        m_strText.clear();
        m_dFps = -1.0;
        m_nFrame = -1;
        m_nTimeMs = 0;
        m_ptHead = cv::Point(-1, -1);
        m_first = kNoSampleMark;
        m_last = kNoSampleMark;
    }

    // Holds the lock across several calls of the calling thread. Only the thread that holds the
    // lock touches m_hold, and ReleaseHold by any other thread does nothing, so two threads can
    // never both believe they hold it. Nested holds and guards are released by the outermost one.
    void Hold()
    {
        bool acquired = false;
        m_lock.Lock(acquired, INFINITE);
        if (acquired)
        {
            m_hold.m_pLock = &m_lock;
            m_hold.m_bAcquired = true;
            m_hold.m_bLocked = true;
        }
    }
    void ReleaseHold()
    {
        if (m_lock.IsOwnedByCurrentThread())
            m_hold.Unlock();
    }

private:
    void StoreRest(const BlobList& blobs, const Point& sample, int dropped, bool append, const wxString& text,
                   double fps, int fpsLevel, const tSampleMark* flow)
    {
        m_blobs = blobs;
        m_nFrame = sample.NumFrame;
        m_nTimeMs = sample.MilliSec;
        m_ptHead = cv::Point(sample.HeadX, sample.HeadY);
        if (append && sample.NumFrame >= 0)
        {
            if (sample.ImgX >= 0)
                m_track.AddPoint(sample, false);
            if (flow != nullptr)
            {
                if (m_first[0] == -1)
                {
                    m_first = *flow;
                    m_last[0] = (*flow)[0];
                    m_last[1] = (*flow)[1];
                }
                else if ((*flow)[0] > m_last[0])
                    m_last = *flow;
            }
        }
        m_nDropped = dropped;
        m_strText = text;
        m_dFps = fps;
        m_nFpsLevel = fpsLevel;
    }

    // A reader may still hold the previous image by reference, and writing into it would change a
    // frame it is drawing: it keeps that buffer and the snapshot takes a fresh one. Otherwise the
    // buffer is reused, so a steady run allocates nothing. References are only taken under m_lock,
    // which the caller holds.
    static void CopyInto(const cv::Mat& from, cv::Mat& to)
    {
        if (!platform::IsSoleBuffer(to))
            to.release();
        from.copyTo(to);
    }
    // Only a buffer that nobody else references changes hands: the writer will overwrite what it
    // gets back, and a reader must never see its image change.
    static void SwapInto(cv::Mat& from, cv::Mat& to)
    {
        if (!platform::IsSoleBuffer(from) || !from.isContinuous())
        {
            CopyInto(from, to);
            return;
        }
        if (to.u != nullptr && !platform::IsSoleBuffer(to))
            to.release();
        cv::swap(from, to);
    }

public:
    CRecursiveLock m_lock;
    CRecursiveLockGuard m_hold;
    cv::Mat m_source;
    cv::Mat m_processed;
    BlobList m_blobs;
    Track m_track;
    // Frames the recording queue dropped before this frame.
    int m_nDropped = 0;
    wxString m_strText;
    // -1.0 = no rate shown.
    double m_dFps = -1.0;
    // 0 = none, else 0x10000 + level.
    int m_nFpsLevel = 0;
    int m_nFrame = -1;
    int m_nTimeMs = 0;
    tSampleMark m_first = kNoSampleMark;
    tSampleMark m_last = kNoSampleMark;
    cv::Point m_ptHead{-1, -1};
};
