/*
 * Builds a grey picture of the arena without its animal by covering the animal in one frame with
 * floor copied from another. AutoDetectSetup collects up to four sample frames spread over the
 * video, patches them against one another with PatchPair and averages the results. When that
 * yields no image, it hands over to AutoDetectSetupFallback, which walks on from the middle frame
 * and patches one frame of each usable pair. Both work in coordinates relative to the clipped
 * region from SearchRegion, and hold a CSearchState while they seek.
 */
#include "video/VideoEngine.h"

#include "detect/Segmentation.h"
#include "zones/LstZones.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace
{

// Puts the engine back on its frame, with its per-frame processing as it was, however the search
// ends: the seeks of the search run without processing.
class CSearchState
{
public:
    // Frame and flag are read before processing is switched off, so the destructor can restore
    // what the caller had.
    explicit CSearchState(CVideoEngine& engine)
        : m_engine(engine), m_nFrame(engine.Source().GetCurrentFrame()),
          m_bProcess(engine.IsProcessOnChange())
    {
        m_engine.SetProcessOnChange(false);
    }
    ~CSearchState()
    {
        // An exception leaving a destructor would end the program, so a failed seek is swallowed
        // and the flag below is still restored.
        try
        {
            m_engine.GotoFrame(m_nFrame);
        }
        catch (...)
        {
        }
        // Set after the seek, so that going back to the old frame runs without processing too.
        m_engine.SetProcessOnChange(m_bProcess);
    }
    CSearchState(const CSearchState&) = delete;
    CSearchState& operator=(const CSearchState&) = delete;

private:
    CVideoEngine& m_engine;
    int m_nFrame;
    bool m_bProcess;
};

// Where both methods look: the arena rectangle on the frame, or the whole frame, with the part of
// the arena mask over it (empty when the mask does not match the rectangle).
struct tSearchRegion
{
    // Unclipped, in frame coordinates: it may reach outside the frame.
    cv::Rect m_arena;
    // The part that lies on the frame. The grey images and boxes of the search count from its top
    // left corner.
    cv::Rect m_roi;
    cv::Mat m_mask;
};

tSearchRegion SearchRegion(const CDetectionSettings& settings, int width, int height)
{
    tSearchRegion region;
    const cv::Rect frame(0, 0, width, height);
    region.m_arena = cv::Rect(settings.m_rcArena.left, settings.m_rcArena.top, settings.m_rcArena.Width(),
                              settings.m_rcArena.Height());
    // An arena at x = -10, 100 wide, on a 640-wide frame gives a region at x = 0, 90 wide.
    region.m_roi = region.m_arena & frame;
    // An empty arena, or one wholly off the frame, means the whole frame without a mask, since the
    // mask is laid out for the arena rectangle.
    if (region.m_arena.area() <= 0 || region.m_roi.area() <= 0)
    {
        region.m_arena = frame;
        region.m_roi = frame;
        return region;
    }
    // The mask counts from the arena's corner, so the region is shifted by it: columns 10 to 99
    // for an arena at x = -10, 100 wide. The result shares the settings' pixels, so writing to it
    // would change their mask.
    if (settings.m_mskArena.cols == region.m_arena.width && settings.m_mskArena.rows == region.m_arena.height)
        region.m_mask = settings.m_mskArena(region.m_roi - region.m_arena.tl());
    return region;
}

// Reads the frame as RGB. The result has pixels of its own, so a base image survives the seeks
// that follow.
cv::Mat GreyOf(const cv::Mat& frame, const cv::Rect& roi)
{
    cv::Mat grey;
    cv::cvtColor(frame(roi), grey, cv::COLOR_RGB2GRAY);
    return grey;
}

// The detection of mode 0 cuts the reference by the arena rectangle's origin, so the image covers
// that rectangle even where it leaves the frame.
cv::Mat OnArenaRectangle(const cv::Mat& average, const tSearchRegion& region)
{
    if (region.m_arena == region.m_roi)
        return average;
    // Parts of the arena outside the frame stay black.
    cv::Mat out = cv::Mat::zeros(region.m_arena.size(), CV_8UC1);
    average.copyTo(out(region.m_roi - region.m_arena.tl()));
    return out;
}

// The sum is in doubles, so adding many 8-bit images neither overflows nor rounds; the rounding
// happens once, here. A pixel sum of 400 over 3 images gives 133.
cv::Mat Average(const cv::Mat& sum, int count)
{
    cv::Mat out;
    sum.convertTo(out, CV_8U, count > 1 ? 1.0 / count : 1.0);
    return out;
}

// Rectangles that merely touch along an edge share no area and do not meet, so patches may end
// side by side.
bool Meet(const cv::Rect& a, const cv::Rect& b)
{
    return (a & b).area() > 0;
}

cv::Rect Grown(const cv::Rect& r, int margin)
{
    return {r.x - margin, r.y - margin, r.width + 2 * margin, r.height + 2 * margin};
}

// A base frame and the box around all motion between it and a slightly later frame, in the
// region's coordinates.
struct tSample
{
    cv::Mat m_image;
    cv::Rect m_box;
};

// Covers the animal of sample i by the floor sample j shows at that spot. False when the boxes
// overlap or the margin between them is too thin to take the animal whole.
bool PatchPair(const tSample& i, const tSample& j, int maxSide, const cv::Rect& bounds, cv::Mat& patched)
{
    if (Meet(i.m_box, j.m_box))
        return false;
    cv::Rect gi = i.m_box;
    cv::Rect gj = j.m_box;
    // The largest equal margins that keep the two apart: by 3 pixels, then by 1.
    for (const int margin : {3, 1})
    {
        while (!Meet(Grown(gi, margin), Grown(gj, margin)))
        {
            gi = Grown(gi, margin);
            gj = Grown(gj, margin);
        }
    }
    // The longer side alone is stretched further, up to about three times maxSide; gj stays as it
    // is.
    if (gi.width > gi.height)
    {
        while (!Meet(gi, gj) && gi.width < 3 * maxSide)
        {
            gi.x -= 1;
            gi.width += 2;
        }
        // The loop ends one step too far, on meeting gj or reaching the limit, so that step is
        // taken back.
        gi.x += 1;
        gi.width -= 2;
        // Take boxes 10 wide and less high, side by side with 5 pixels between: gi grows to 14, is
        // stretched to 16, and fails the 20 needed here.
        if (gi.width < 2 * i.m_box.width)
            return false;
    }
    else
    {
        while (!Meet(gi, gj) && gi.height < 3 * maxSide)
        {
            gi.y -= 1;
            gi.height += 2;
        }
        gi.y += 1;
        gi.height -= 2;
        if (gi.height < 2 * i.m_box.height)
            return false;
    }
    // A clone, because sample i is used again in other pairs. On a false return patched still
    // holds the previous pair's image.
    patched = i.m_image.clone();
    // Growing may have passed the image border, and copying outside it would throw.
    const cv::Rect g = gi & bounds;
    if (g.area() > 0)
        j.m_image(g).copyTo(patched(g));
    return true;
}

} // namespace

// Nine starting points in two interleaved passes. For 1000 frames the step is 140: 200, 340, 480,
// 620, 760, then 270, 410, 550, 690.
std::vector<int> CVideoEngine::AutoSetupBaseFrames(int frameCount)
{
    std::vector<int> frames;
    const int step = static_cast<int>(frameCount * 0.7000000000000001 / 5.0);
    int start = static_cast<int>(frameCount * 0.2);
    for (int attempts = 0; attempts < 9;)
    {
        frames.push_back(start);
        ++attempts;
        // The second pass half a step after the first.
        if (attempts == 5)
            start = static_cast<int>(frameCount * 0.2 + step * 0.5);
        else
            start += step;
        if (start >= frameCount)
            start -= frameCount;
    }
    return frames;
}

bool CVideoEngine::AutoDetectSetup(cv::Mat& out, const CDetectionSettings* settings, const CLstZones* zones)
{
    if (!m_source.Capture().isOpened() || zones == nullptr || settings == nullptr)
        return false;
    // Emptied first, so that a non-empty image at the end can only come from this search.
    out.release();
    // One frame shows no motion, and the second method's walk has no span to walk.
    if (m_source.GetFrameCount() < 2)
        return false;
    try
    {
        // Lives inside the try block, so frame and flag are restored before the fallback saves
        // them again.
        CSearchState state(*this);
        const tSearchRegion region = SearchRegion(*settings, m_source.GetWidth(), m_source.GetHeight());
        const int n = m_source.GetFrameCount();
        const double scale = settings->m_dScale;
        // Without a ruler or an upper size no sample can be judged: the second method decides.
        const int maxSide = scale > 0 && settings->m_dSizeMax > 0
                                ? static_cast<int>(std::sqrt(settings->m_dSizeMax * 100.0 * 5.0) / scale)
                                : 0;
        // With a scale of 0.5, an upper size of 20 gives maxSide = 100 / 0.5 = 200 and a lower
        // size of 1 gives minSide = 10 / 0.5 = 20. Without a lower size minSide is 0 and that test
        // passes.
        const int minSide = scale > 0 && settings->m_dSizeMin > 0
                                ? static_cast<int>(std::sqrt(settings->m_dSizeMin * 100.0) / scale)
                                : 0;
        cv::Mat opening;
        const bool haveOpening = MakeMorphologyKernel(zones->GetRulerScale(), opening);
        // A maxSide below 2 would make a kernel of no size, so closing is then left out.
        const cv::Mat closing = maxSide / 2 > 0
                                    ? cv::getStructuringElement(cv::MORPH_RECT, {maxSide / 2, maxSide / 2})
                                    : cv::Mat();
        std::vector<tSample> samples;
        cv::Mat difference, moving;
        std::vector<std::vector<cv::Point>> contours;
        for (const int start : AutoSetupBaseFrames(n))
        {
            if (samples.size() >= 4)
                break;
            GotoFrame(start);
            const cv::Mat base = GreyOf(m_source.Frame(), region.m_roi);
            // The first of the ten following frames with motion of a fitting size settles the
            // sample; if none has it, this base frame is dropped.
            for (int k = 1; k <= 10; ++k)
            {
                GotoFrame(start + k);
                cv::absdiff(base, GreyOf(m_source.Frame(), region.m_roi), difference);
                // Applied before the threshold, so that motion outside the arena influences
                // neither Otsu's choice nor the box. An empty mask fails the size test and is
                // ignored.
                if (region.m_mask.size() == difference.size())
                    cv::bitwise_and(difference, region.m_mask, difference);
                // With THRESH_OTSU the call returns the threshold it chose; a value this low means
                // the two frames hardly differ.
                if (cv::threshold(difference, moving, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU) <= 5.0)
                    continue;
                // Closing comes first to join the pieces of one animal; opening first could wipe
                // out small pieces before they are joined.
                if (!closing.empty())
                    cv::morphologyEx(moving, moving, cv::MORPH_CLOSE, closing);
                if (haveOpening)
                    cv::morphologyEx(moving, moving, cv::MORPH_OPEN, opening);
                cv::findContours(moving, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
                cv::Rect box;
                for (const auto& contour : contours)
                    box = box.area() > 0 ? box | cv::boundingRect(contour) : cv::boundingRect(contour);
                // Nothing left of the motion is no animal to patch.
                if (box.area() > 0 && box.width < 2 * maxSide && box.height < 2 * maxSide &&
                    box.width >= minSide && box.height >= minSide)
                {
                    // The base frame is kept, not the later one: the box spans the motion between
                    // both, so it is meant to take in the animal's place in the base.
                    samples.push_back({base.clone(), box});
                    break;
                }
            }
        }
        if (samples.size() >= 2)
        {
            const cv::Rect bounds(cv::Point(), region.m_roi.size());
            cv::Mat sum = cv::Mat::zeros(region.m_roi.size(), CV_64FC1);
            cv::Mat patched;
            int count = 0;
            // Both orders count, as patching i from j and j from i gives different images: four
            // samples yield up to 12.
            for (size_t i = 0; i < samples.size(); ++i)
                for (size_t j = 0; j < samples.size(); ++j)
                    if (j != i && PatchPair(samples[i], samples[j], maxSide, bounds, patched))
                    {
                        cv::accumulate(patched, sum);
                        ++count;
                    }
            if (count >= 1)
                out = OnArenaRectangle(Average(sum, count), region);
        }
    }
    catch (const cv::Exception& e)
    {
        // The error is recorded but does not end the search: the empty result leads to the
        // fallback below.
        m_source.SetLastError(wxString::FromUTF8(e.what()));
        out.release();
    }
    if (!out.empty())
        return true;
    return AutoDetectSetupFallback(out, settings, zones);
}

bool CVideoEngine::AutoDetectSetupFallback(cv::Mat& out, const CDetectionSettings* settings,
                                           const CLstZones* zones)
{
    if (!m_source.Capture().isOpened() || zones == nullptr || settings == nullptr)
        return false;
    out.release();
    // Also the divisor of the walk's modulo, so it must be above zero.
    const int span = m_source.GetLastFrame() - m_source.GetFirstFrame();
    if (span <= 0)
        return false;
    try
    {
        CSearchState state(*this);
        const tSearchRegion region = SearchRegion(*settings, m_source.GetWidth(), m_source.GetHeight());
        const tSizeFilter filter = settings->GetSizeFilter();
        cv::Mat kernel;
        const bool haveKernel = MakeMorphologyKernel(zones->GetRulerScale(), kernel);
        int position = m_source.GetFrameCount() / 2;
        GotoFrame(position);
        cv::Mat base = GreyOf(m_source.Frame(), region.m_roi);
        float arenaMean = 0, low = 0, high = 0;
        // Taken once, from the middle frame, and used as the brightness of the floor for the whole
        // walk.
        GreyStatsUnderMask(base, region.m_mask, &arenaMean, &low, &high);
        const cv::Rect bounds(cv::Point(), region.m_roi.size());
        cv::Mat sum, difference, moving;
        std::vector<std::vector<cv::Point>> contours;
        int count = 0;
        bool searching = true;
        // A cycle adds at most one patched image, so at most ten are averaged; one whose five
        // attempts all fail ends the walk.
        for (int cycle = 0; cycle < 10 && searching; ++cycle)
        {
            // A span of 2220 frames gives jumps of 20 after the first cycle. Failed attempts keep
            // moving on from the last position while the base stays.
            const int jump = cycle == 0 ? 10 : static_cast<int>(span / 111.0);
            bool patchedOne = false;
            for (int attempt = 1; attempt <= 5 && !patchedOne; ++attempt)
            {
                position = (position + jump) % span;
                GotoFrame(position);
                cv::Mat other = GreyOf(m_source.Frame(), region.m_roi);
                cv::absdiff(base, other, difference);
                if (cv::threshold(difference, moving, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU) <= 5.0)
                    continue;
                if (haveKernel)
                {
                    cv::morphologyEx(moving, moving, cv::MORPH_CLOSE, kernel);
                    cv::morphologyEx(moving, moving, cv::MORPH_OPEN, kernel);
                }
                cv::findContours(moving, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
                if (contours.size() < 2)
                    continue;
                // Backwards, so that erasing does not shift contours still to be checked.
                for (size_t c = contours.size(); c-- > 0;)
                    if (!IsBlobSizeAcceptable(filter, contours[c], bounds))
                        contours.erase(contours.begin() + static_cast<std::ptrdiff_t>(c));
                // The animal where it was and where it is: a third blob is something else moving.
                if (contours.size() != 2)
                    continue;
                const cv::Rect a = cv::boundingRect(contours[0]);
                const cv::Rect b = cv::boundingRect(contours[1]);
                const float meanBase = MeanGreyInRect(base, a);
                const float meanOther = MeanGreyInRect(other, a);
                // Twice the size around the same centre: a 40 by 20 box at (100, 50) becomes 80 by
                // 40 at (80, 40), then is clipped to the image.
                const cv::Rect a2 =
                    cv::Rect(a.x - a.width / 2, a.y - a.height / 2, 2 * a.width, 2 * a.height) & bounds;
                const cv::Rect b2 =
                    cv::Rect(b.x - b.width / 2, b.y - b.height / 2, 2 * b.width, 2 * b.height) & bounds;
                // Overlapping areas could copy part of the other frame's animal along with the
                // floor.
                if (Meet(a2, b2))
                    continue;
                // Where the base frame looks like the floor at A, its animal stands at B.
                cv::Mat patched = base.clone();
                // With an arena mean of 200, a base mean of 195 and another mean of 60 at A, the
                // other frame differs more there (140 against 5), so the base is covered at B.
                const cv::Rect cover =
                    std::abs(meanOther - arenaMean) > std::abs(meanBase - arenaMean) ? b2 : a2;
                if (cover.area() > 0)
                    other(cover).copyTo(patched(cover));
                // The first image gives the sum its size and type, which accumulate needs to find
                // in place.
                if (count == 0)
                    patched.convertTo(sum, CV_64F);
                else
                    cv::accumulate(patched, sum);
                ++count;
                // Shares the pixels without copying; other is a new matrix in each attempt, so
                // nothing overwrites them.
                base = other;
                patchedOne = true;
                if (attempt == 5)
                    searching = false;
            }
            if (!patchedOne)
                searching = false;
        }
        if (count >= 1)
            out = OnArenaRectangle(Average(sum, count), region);
    }
    catch (const cv::Exception& e)
    {
        m_source.SetLastError(wxString::FromUTF8(e.what()));
        out.release();
        return false;
    }
    return !out.empty();
}

// Clips the rectangle to the image by its edges: x = -5 with width 20 leaves columns 0 to 14. With
// nothing left the mean is 0.
float CVideoEngine::MeanGreyInRect(const cv::Mat& image, const cv::Rect& rect)
{
    const int x0 = std::max(rect.x, 0);
    const int y0 = std::max(rect.y, 0);
    const int width = std::min(rect.x + rect.width, image.cols) - x0;
    const int height = std::min(rect.y + rect.height, image.rows) - y0;
    if (width <= 0 || height <= 0)
        return 0.0F;
    float sum = 0.0F;
    for (int y = y0; y < y0 + height; ++y)
    {
        const std::uint8_t* row = image.ptr<std::uint8_t>(y);
        for (int x = x0; x < x0 + width; ++x)
            sum += row[x];
    }
    return sum / (static_cast<float>(width) * static_cast<float>(height));
}

// Counts the pixels whose mask value is exactly 255, or all of them when the mask differs from the
// image in size or is not 8-bit. With no pixel counted the mean is 0, the minimum 255 and the
// maximum 0. Null outputs are skipped.
void CVideoEngine::GreyStatsUnderMask(const cv::Mat& image, const cv::Mat& mask, float* mean, float* min,
                                      float* max)
{
    float low = 255.0F, high = 0.0F;
    double sum = 0.0;
    long long count = 0;
    const bool masked = mask.size() == image.size() && mask.type() == CV_8UC1;
    for (int y = 0; y < image.rows; ++y)
    {
        const std::uint8_t* row = image.ptr<std::uint8_t>(y);
        const std::uint8_t* keep = masked ? mask.ptr<std::uint8_t>(y) : nullptr;
        for (int x = 0; x < image.cols; ++x)
        {
            if (keep != nullptr && keep[x] != 255)
                continue;
            const float v = row[x];
            low = std::min(low, v);
            high = std::max(high, v);
            sum += row[x];
            ++count;
        }
    }
    if (mean != nullptr)
        *mean = count > 0 ? static_cast<float>(sum / static_cast<double>(count)) : 0.0F;
    if (min != nullptr)
        *min = low;
    if (max != nullptr)
        *max = high;
}
