/*
 * Decides which end of a long blob is the head and returns its tip in frame pixels. Decide cuts
 * the blob out, measures its width in slices along the fitted rectangle and collects votes from
 * its shape: a thin end, the place of the widest slice and the lighter half. A remembered head
 * adds a vote from motion, and two counters settle which side prevails when shape and motion
 * differ. A positive score stands for end B, a negative one for end A. The memory passes from call
 * to call, so frames have to come in order, with Reset before an unrelated sequence.
 */
#include "detect/HeadTail.h"

#include "zones/Geometry.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace
{

constexpr int kMaxSlices = 20;
constexpr int kMemoryMax = 10;

float Distance(cv::Point a, cv::Point b)
{
    const int dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy));
}

// Signed angle from m to v, degrees.
double AngleTo(cv::Point m, cv::Point v)
{
    // Runs from -180 to 180: m (1, 0) and v (0, 1) give cross 1 and dot 0, so 90. A zero vector
    // gives 0.
    const double cross = static_cast<double>(m.x) * v.y - static_cast<double>(m.y) * v.x;
    const double dot = static_cast<double>(m.x) * v.x + static_cast<double>(m.y) * v.y;
    return std::atan2(cross, dot) * 360 / 6.28318;
}

void FillQuad(cv::Mat& image, const cv::Point2f* p, const cv::Scalar& value)
{
    cv::Point q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = cv::Point(static_cast<int>(p[i].x), static_cast<int>(p[i].y));
    // The fill clips to the image, so corners of a tilted rectangle that lie outside the crop need
    // no clamping.
    cv::fillConvexPoly(image, q, 4, value, cv::LINE_8);
}

} // namespace

void CHeadTailFinder::Reset()
{
    // Negative points switch the motion vote off in Decide, so the next frame is judged by shape
    // alone.
    m_ptLastHead = cv::Point(-1, -1);
    m_ptLastTail = cv::Point(-1, -1);
    m_ptLastCentre = cv::Point(-1, -1);
    m_nHeadConfirm = 0;
    m_nHeadDisagree = 0;
}

cv::Point CHeadTailFinder::FindHeadAndTail(const cv::Mat& mask, cv::Size window,
                                           const std::vector<cv::Point>& shape,
                                           const std::vector<cv::Point>& main, cv::Point centre,
                                           cv::Point origin, bool extended, wxString& error,
                                           const cv::RotatedRect* fitted)
{
    // Decide changes the memory only after its last image operation, so an error leaves it as it was.
    try
    {
        return Decide(mask, window, shape, main, centre, origin, extended, fitted);
    }
    catch (const cv::Exception& e)
    {
        // Written only on an OpenCV error; a frame that is merely undecided also returns (-1, -1)
        // but leaves error untouched.
        error = wxString::FromUTF8(e.what());
        return cv::Point(-1, -1);
    }
}

cv::Point CHeadTailFinder::Tip(CMaskTable& mask, const cv::RotatedRect& rect, float f, bool farEnd, int tries)
{
    for (int t = 1; t <= tries; ++t)
    {
        cv::Point quad[4];
        // Tries the fraction f, then 2f, 3f and so on, until some pixel is left outside the quad;
        // the tip is the rounded mean of those pixels.
        GetMaskEndQuad(rect, static_cast<double>(f * static_cast<float>(t)), farEnd, quad);
        const tMaskStats kept = mask.Outside(quad);
        if (kept.count > 0)
            return cv::Point(static_cast<int>(static_cast<double>(kept.sumX) / kept.count + 0.5),
                             static_cast<int>(static_cast<double>(kept.sumY) / kept.count + 0.5));
    }
    return cv::Point(-1, -1);
}

cv::Point CHeadTailFinder::Decide(const cv::Mat& mask, cv::Size window, const std::vector<cv::Point>& shape,
                                  const std::vector<cv::Point>& main, cv::Point centre, cv::Point origin,
                                  bool extended, const cv::RotatedRect* fitted)
{
    const cv::Point none(-1, -1);
    if (shape.empty() || window.width < 1 || window.height < 1 || (!extended && mask.empty()))
        return none;

    // A copy, because the rectangle is shifted and trimmed below while the caller's stays as it
    // is.
    cv::RotatedRect rect = fitted != nullptr ? *fitted : FitContourOrientedRect(shape);
    cv::Point2f p[4];
    rect.points(p);
    const cv::Rect box = cv::boundingRect(shape);
    // A box that reaches the last column counts as touching: x 60 and width 40 in a window 100
    // wide give 100, which is not below 100.
    const bool touches =
        !(box.x > 0 && box.y > 0 && box.x + box.width < window.width && box.y + box.height < window.height);

    const cv::Rect crop = box & cv::Rect(0, 0, window.width, window.height);
    if (crop.width < 1 || crop.height < 1)
        return none;
    const cv::Point2f shift(static_cast<float>(crop.x), static_cast<float>(crop.y));
    // Corners and rect.center shift together: the fills use the corners, the width profile and end
    // quads use rect, and both must mean crop pixels.
    for (cv::Point2f& c : p)
        c -= shift;
    rect.center -= shift;
    // Crop pixels to frame pixels.
    const cv::Point o = crop.tl() + origin;

    // Only the blob inside its rectangle, one pixel wider.
    cv::Mat blob = ScratchImage(m_blobStore, crop.size());
    if (extended)
    {
        // The contour lies inside its box: filled there, it is what filling it in the window and
        // cropping would give.
        blob.setTo(cv::Scalar(0));
        m_contours.resize(1);
        m_contours[0] = shape;
        cv::drawContours(blob, m_contours, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(), INT_MAX,
                         -crop.tl());
    }
    else
        mask(crop).copyTo(blob);
    cv::Mat cover = ScratchImage(m_coverStore, crop.size());
    cover.setTo(cv::Scalar(0));
    FillQuad(cover, p, cv::Scalar(255));
    if (m_kernel.empty())
        m_kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    cv::Mat grown = ScratchImage(m_grownStore, crop.size());
    cv::dilate(cover, grown, m_kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT);
    cv::bitwise_and(blob, grown, blob);

    // In extended mode the widths and halves come from shape, the tips from main.
    cv::Mat mainBlob;
    if (extended)
    {
        mainBlob = ScratchImage(m_mainStore, crop.size());
        mainBlob.setTo(cv::Scalar(0));
        m_contours[0] = main;
        cv::drawContours(mainBlob, m_contours, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8, cv::noArray(),
                         INT_MAX, -crop.tl());
    }

    const float d01 = static_cast<float>(cv::norm(p[1] - p[0]));
    const float d12 = static_cast<float>(cv::norm(p[2] - p[1]));
    const float length = std::max(d01, d12);
    // Picks the long sides: they run from p[k] to p[k + 1] and from p[j] to p[k + 2]. End A is
    // p[k] with p[j], where slice 0 lies; end B is the other pair.
    const int k = d01 <= d12 ? 1 : 0;
    const int j = k == 1 ? 0 : 3;
    if (length <= 0)
        return none;
    // Slices are at least 3 pixels long: a length of 47 gives 15, and from 60 on it stays at 20.
    // Below 15 pixels there are fewer than 5 slices and no width votes.
    const int n = std::min(kMaxSlices, static_cast<int>(length / 3));
    double score = 0, weight = 0;
    // m_blobTable holds blob as it stands.
    bool tableCurrent = false;

    if (n >= 5)
    {
        float prof[kMaxSlices];
        m_blobTable.Build(blob);
        tableCurrent = true;
        m_measures.ComputeWidthProfile(m_blobTable, rect, prof, n);
        const float* top = std::max_element(prof, prof + n);
        const float maxVal = *top;
        const int maxIdx = static_cast<int>(top - prof);
        int first = 0;
        while (first < n && prof[first] == 0)
            ++first;
        int last = n - 1;
        while (last >= 0 && prof[last] == 0)
            --last;
        int rel = maxIdx - first;

        // At least four slices must span the blob, so that each end has a neighbour to be compared
        // with.
        if (first + 2 < last && first < n - 3 && last > 2)
        {
            int w = extended ? 3 : 1;
            const double nearLast = prof[last - 1];
            const double nearFirst = prof[first + 1];
            // End A is thin, so the head is at B. With a maximum of 30, a width of 10 next to the
            // last slice and 3, 4, 9 at the start, slices 3 and 4 lie under both limits of 6: w
            // goes from 1 to 3 and the score is +3.
            if (nearLast * 0.5 > prof[first] && maxVal * 0.2 > prof[first] &&
                (!extended || maxVal * 0.2 > prof[first + 1]))
            {
                while (first < n && nearLast * 0.6 > prof[first] && maxVal * 0.2 > prof[first])
                {
                    ++w;
                    ++first;
                    // Keeps rel counted from the moved first slice.
                    --rel;
                }
                score = w;
                weight = w;
            }
            else if (nearFirst * 0.5 > prof[last] && maxVal * 0.2 > prof[last] &&
                     (!extended || maxVal * 0.2 > prof[last - 1]))
            {
                // The mirror case, voting for A; rel stays, since first does not move.
                while (last >= 0 && nearFirst * 0.6 > prof[last] && maxVal * 0.2 > prof[last])
                {
                    ++w;
                    --last;
                }
                score = -w;
                weight = w;
            }
        }
        if (rel >= 0)
        {
            // The head lies away from the widest slice.
            const int half = (last - first) / 2;
            // With first 2 and last 13, half is 5: the widest slice at 0 to 3 votes for B, from 6
            // on for A, and 4 or 5 gives no vote.
            if (rel < half - 1)
            {
                score += 1;
                weight += 1;
            }
            if (rel > half)
            {
                score -= 1;
                weight += 1;
            }
        }

        // Trim the rectangle to the slices that hold the blob.
        bool moved = false;
        if (first > 0)
        {
            // With 15 slices and first at 3, both A corners move a fifth of the way towards B.
            // Thin slices passed over above are cut off here too.
            const float t = static_cast<float>(first) / n;
            p[k] += (p[k + 1] - p[k]) * t;
            p[j] += (p[k + 2] - p[j]) * t;
            moved = true;
        }
        if (last < n - 1)
        {
            const float t2 = static_cast<float>(n - 1 - last) / n;
            p[k + 1] += (p[k] - p[k + 1]) * t2;
            p[k + 2] += (p[j] - p[k + 2]) * t2;
            moved = true;
        }
        if (moved)
        {
            cover.setTo(cv::Scalar(0));
            FillQuad(cover, p, cv::Scalar(255));
            cv::bitwise_and(blob, cover, blob);
            // The table was built before the cut and would still count the pixels just removed.
            tableCurrent = false;
            if (extended)
                cv::bitwise_and(mainBlob, cover, mainBlob);
            const float side = static_cast<float>(cv::norm(p[k] - p[k + 1]));
            // rect has to follow the corners, as the end quads below are built from it: its longer
            // side takes the new length, its angle stays.
            if (rect.size.width > rect.size.height)
                rect.size.width = side;
            else
                rect.size.height = side;
            rect.center = (p[k] + p[k + 2]) * 0.5f;
        }
    }

    // The lighter half holds the head; a border cuts a half, so it does not vote then.
    if (!tableCurrent)
        m_blobTable.Build(blob);
    if (!touches)
    {
        cv::Point quad[4];
        GetMaskEndQuad(rect, 0.5, false, quad);
        const std::int64_t cA = m_blobTable.Outside(quad).count;
        GetMaskEndQuad(rect, 0.5, true, quad);
        const std::int64_t cB = m_blobTable.Outside(quad).count;
        constexpr double kClear = static_cast<double>(0.9f);
        double d;
        if (cA < cB)
        {
            // Counts of 80 and 100 give a full vote for A, since 90 is above 80; 95 and 100 give
            // half a vote. Equal counts give half a vote for B.
            d = static_cast<double>(cB) * kClear > static_cast<double>(cA) ? 1 : 0.5;
            score -= d;
        }
        else
        {
            d = static_cast<double>(cA) * kClear > static_cast<double>(cB) ? 1 : 0.5;
            score += d;
        }
        weight += d;
    }

    float f = 0.1f;
    // The end strip is at least 3 pixels of the untrimmed length: a length of 20 raises f from 0.1
    // to 0.15.
    if (length * f < 3)
        f = 3 / length;
    if (extended)
        m_mainTable.Build(mainBlob);
    // The rectangle was fitted to shape, and main may stop short of its ends, hence up to three
    // tries in extended mode.
    const cv::Point tipA =
        extended ? Tip(m_mainTable, rect, f, false, 3) : Tip(m_blobTable, rect, f, false, 1);
    const cv::Point tipB = extended ? Tip(m_mainTable, rect, f, true, 3) : Tip(m_blobTable, rect, f, true, 1);
    const cv::Point frameA = tipA + o, frameB = tipB + o;

    enum Choice
    {
        None,
        A,
        B
    };
    Choice choice = None;
    double w3 = 0;
    float dC = 0;
    if (m_ptLastHead.x >= 0 && m_ptLastHead.y >= 0 && m_ptLastCentre.x >= 0)
    {
        const float dA = Distance(m_ptLastHead, frameA);
        const float dB = Distance(m_ptLastHead, frameB);
        const float dAB = Distance(tipA, tipB);
        // Compared with remembered frame positions, so centre must come in frame pixels, unlike
        // shape and main, which are in window pixels.
        dC = Distance(m_ptLastCentre, centre);
        const float dCA = Distance(m_ptLastCentre, frameA);
        const float dCB = Distance(m_ptLastCentre, frameB);
        if (dAB / 6 > dC)
        {
            // Slow: the tip nearer the last head, when near enough.
            w3 = 1;
            // Counted even when neither tip is near enough to win, which weakens the shape's vote.
            // With tips 60 apart and the centre moved by 4, the limit is 34 pixels.
            weight += 1;
            const float thr = dAB * 0.5f + dC;
            if (dB > dA)
            {
                if (thr > dA)
                {
                    score -= 1;
                    choice = A;
                }
            }
            else if (thr > dB)
            {
                score += 1;
                choice = B;
            }
        }
        else
        {
            // A blob cut by the border has less reliable tips, so its vote is halved, which also
            // keeps it away from both counter rules below that ask for more.
            w3 = touches ? 0.5 : 1;
            weight += w3;
            const cv::Point m = m_ptLastHead - m_ptLastCentre;
            const double alphaA = AngleTo(m, frameA - m_ptLastCentre);
            const double alphaB = AngleTo(m, frameB - m_ptLastCentre);
            // Tips in much the same direction from the last centre: the farther one leads.
            // Otherwise the tip closer to the old heading wins: angles of 10 for A and 170 for B
            // choose A.
            const bool bWins =
                std::abs(alphaA - alphaB) < 90 ? dCB > dCA : !(std::abs(alphaB) > std::abs(alphaA));
            score += bWins ? w3 : -w3;
            choice = bWins ? B : A;
        }
    }

    Choice result = None;
    // Each vote enters weight in full, so the ratio stays within -1 to 1. Shape votes of +3 and
    // -0.5 give 2.5 / 3.5 = 0.71 and B; a motion vote of -1 lowers that to 1.5 / 4.5 = 0.33, and
    // the shape no longer decides.
    if (weight > 0 && std::abs(score / weight) >= 0.5)
    {
        const Choice dir = score / weight >= 0 ? B : A;
        result = dir;
        if (dir == choice)
        {
            if (m_nHeadConfirm < kMemoryMax)
                ++m_nHeadConfirm;
            // Ten agreements are needed to clear the disagreements; until then a full count keeps
            // overriding the shape whenever motion contradicts it.
            if (m_nHeadConfirm >= kMemoryMax)
                m_nHeadDisagree = 0;
        }
        else if (choice != None && w3 >= 0.75)
        {
            // An animal that hardly moves says little about its heading: at a length of 50 the
            // centre must have moved 5 pixels for the frame to count.
            if (dC >= 0.1f * length && m_nHeadDisagree < kMemoryMax)
                ++m_nHeadDisagree;
            if (m_nHeadDisagree >= kMemoryMax)
            {
                // Ten disagreements while the animal moved: motion overrides the shape.
                m_nHeadConfirm = 0;
                result = choice;
            }
        }
    }
    else if (choice != None && w3 >= 1 && m_nHeadConfirm >= 5)
    {
        // Each frame decided by motion alone uses up one confirmation: from 10 this works six
        // times, until 4 are left and shape has to agree again.
        --m_nHeadConfirm;
        result = choice;
    }

    const cv::Point head = result == A ? tipA : result == B ? tipB : none;
    // The remembered points stay as they were on such a frame, though the counters may already
    // have changed.
    if (result == None || head.x < 0 || head.y < 0)
        return none;
    m_ptLastCentre = centre;
    // Stored in frame pixels, because the crop moves with the blob from frame to frame.
    m_ptLastHead = (result == A ? tipA : tipB) + o;
    m_ptLastTail = (result == A ? tipB : tipA) + o;
    return m_ptLastHead;
}
