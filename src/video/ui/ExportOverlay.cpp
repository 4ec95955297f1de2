/*
 * Draws a test's overlays onto video frames. The constructor does the costly work once: it copies
 * the samples, collects the trace points, renders a mask per filled zone with a flag per sample,
 * and paints what stays the same on each frame into one transparent layer. Compose then finds the
 * sample of a frame and lays masks, layer, moving traces and markers over the picture. Display
 * options and track are read at construction, so later changes to them do not show.
 */
#include "video/ui/ExportOverlay.h"

#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "platform/MatCanvas.h"
#include "video/ui/MyPict.h"
#include "video/ui/SceneParts.h"
#include "zones/LstZones.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace
{

using platform::Colour;

// Takes the points from "from" up to but not including "to". A reversed range gives an empty ring;
// the max keeps the reserve size from going negative.
platform::Canvas::Ring RingOf(const std::vector<cv::Point>& points, int from, int to)
{
    platform::Canvas::Ring ring;
    ring.reserve(static_cast<size_t>(std::max(0, to - from)));
    for (int i = from; i < to; ++i)
        ring.push_back({static_cast<double>(points[i].x), static_cast<double>(points[i].y)});
    return ring;
}

// The premultiplied layer's used part, for a lay-over that touches only what it must.
cv::Rect UsedPart(const cv::Mat& bgra)
{
    cv::Mat alpha;
    cv::extractChannel(bgra, alpha, 3);
    return cv::boundingRect(alpha);
}

// The blocks of a premultiplied layer with any pixel not transparent, joined along each band of
// rows into runs.
std::vector<cv::Rect> UsedBlocks(const cv::Mat& bgra)
{
    constexpr int kBlock = 16;
    std::vector<cv::Rect> parts;
    cv::Mat alpha;
    cv::extractChannel(bgra, alpha, 3);
    for (int y = 0; y < alpha.rows; y += kBlock)
    {
        // Blocks at the right and bottom edges are cut to the image: a width of 40 gives blocks of
        // 16, 16 and 8.
        const int h = std::min(kBlock, alpha.rows - y);
        int runStart = -1;
        for (int x = 0; x < alpha.cols; x += kBlock)
        {
            const bool used =
                cv::countNonZero(alpha(cv::Rect(x, y, std::min(kBlock, alpha.cols - x), h))) > 0;
            if (used && runStart < 0)
                runStart = x;
            else if (!used && runStart >= 0)
            {
                parts.emplace_back(runStart, y, x - runStart, h);
                runStart = -1;
            }
        }
        // Closes a run that reaches the right edge. With a width of 40 and the blocks at 16 and 32
        // used, the run starts at 16 and is 24 wide.
        if (runStart >= 0)
            parts.emplace_back(runStart, y, alpha.cols - runStart, h);
    }
    return parts;
}

} // namespace

CExportOverlay::CExportOverlay(const CTestViewContext& experiment, const CTestRecord& test, cv::Size frame)
    : m_options(experiment.DisplayOptions()), m_size(frame)
{
    const CTestTrack& track = test.m_Track;
    const int n = track.GetPointCount();
    m_samples.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        m_samples.push_back(*track.GetPointAt(i));
    m_bHeadMarker = experiment.IsHeadDetectionEnabled();

    // Points and frames grow together, so one index serves both. Negative coordinates mean no
    // position and are left out, as is a point equal to the last one kept. DrawTempTrace searches
    // the frames by bisection, so the samples must come in ascending frame order.
    if (m_options.m_bShowCenterTrace || m_options.m_bShowCenterTmpTrace)
        for (const tMyPoint& p : m_samples)
            if (p.ImgX >= 0 && p.ImgY >= 0 &&
                (m_centre.points.empty() || m_centre.points.back() != cv::Point(p.ImgX, p.ImgY)))
            {
                m_centre.points.emplace_back(p.ImgX, p.ImgY);
                m_centre.frames.push_back(p.NumFrame);
            }
    if (m_options.m_bShowHeadTrace || m_options.m_bShowHeadTmpTrace)
        for (const tMyPoint& p : m_samples)
            if (p.HeadX >= 0 && p.HeadY >= 0)
            {
                // Repeated head positions are kept, unlike those of the centre.
                m_head.points.emplace_back(p.HeadX, p.HeadY);
                m_head.frames.push_back(p.NumFrame);
            }

    // The zones are mutable for their drawing caches only; the test is the export's alone while
    // the modal windows run.
    CTestRecord& shown = const_cast<CTestRecord&>(test);
    CLstZones& zones = shown.m_Protocol.m_Zones;
    const CAdjustArena& adjust = test.m_EffectiveAdjust;
    const platform::Affine turn = scene::ArenaTurn(adjust);
    const CDrawObj* arena = zones.FindArenaObject();
    // Without an arena object the whole frame bounds the zones.
    const CRect bounds = arena ? arena->GetArenaRect() : CRect{0, 0, frame.width, frame.height};

    if (m_options.m_bShowZoneFill)
        for (const auto& owned : zones.GetZones())
        {
            CDrawObj* zone = owned.get();
            if (!zone->m_bShow || zone->IsRuler() || zone->IsArena())
                continue;
            // The zone is painted white on black, so any single channel of the result serves as
            // its mask.
            cv::Mat drawn = cv::Mat::zeros(frame, CV_8UC3);
            {
                platform::MatCanvas work(drawn);
                work.Transform(turn);
                zone->FillArea(work, 0xFFFFFF, false, bounds, &test);
            }
            cv::Mat mask;
            cv::extractChannel(drawn, mask, 0);
            const cv::Rect used = cv::boundingRect(mask);
            if (used.empty())
                continue;
            // Only the used rectangle is kept, with its place in the frame. The clone lets the
            // full-size image go, which matters with many zones.
            tZoneFill fill;
            fill.mask = mask(used).clone();
            fill.origin = used.tl();
            fill.colour = scene::ZoneFillColour(m_options, *zone, &test);
            // An undecided sample takes the state of the samples before it, newest first.
            fill.holds.assign(m_samples.size(), 0);
            int state = 2;
            const int span = track.GetFrameSpan();
            for (size_t i = 0; i < m_samples.size(); ++i)
            {
                const tMyPoint& p = m_samples[i];
                const int decided =
                    zone->LocateAnimal(p.ImgX, p.ImgY, p.HeadX, p.HeadY, p.Contour, &adjust, &test);
                // State 0 marks the zone as filled and 2 means undecided. Within the span, results
                // of 2, 0, 2, 1, 2 become 2, 0, 0, 1, 1, so only the second and third samples
                // hold. From the span's end on, each result counts as it is, and an undecided
                // sample does not hold.
                state = decided != 2 || static_cast<int>(i) >= span ? decided : state;
                fill.holds[i] = state == 0;
            }
            m_fills.push_back(std::move(fill));
        }

    cv::Mat layer(frame, CV_8UC4, cv::Scalar::all(0));
    {
        platform::MatCanvas canvas(layer);
        if (m_options.m_bShowArena)
        {
            // The arena's turn applies to the zones only; it is undone before the markers and
            // traces are drawn, whose points are used as they are.
            canvas.PushTransform();
            canvas.Transform(turn);
            zones.Draw(canvas, nullptr, 0, false, 1.0, &test);
            canvas.PopTransform();
        }
        if (m_options.m_bShowBehaviorsTracking && !test.IsExcluded())
            scene::DrawBehaviourMarkers(canvas, experiment, test);
        canvas.SetNullBrush();
        if (m_options.m_bShowCenterTrace && m_centre.points.size() >= 2)
        {
            scene::SelectStylePen(canvas, m_options.m_Styles[tDisplayOptions::kCenterTrace]);
            canvas.DrawPolyline(RingOf(m_centre.points, 0, static_cast<int>(m_centre.points.size())));
        }
        if (m_options.m_bShowHeadTrace && m_head.points.size() >= 2)
        {
            scene::SelectStylePen(canvas, m_options.m_Styles[tDisplayOptions::kHeadTrace]);
            canvas.DrawPolyline(RingOf(m_head.points, 0, static_cast<int>(m_head.points.size())));
        }
    }
    // The layer is cropped to its used part. The blocks are measured within that crop, so Compose
    // must add the layer's origin to each of them.
    const cv::Rect used = UsedPart(layer);
    if (!used.empty())
    {
        m_layer = layer(used).clone();
        m_layerOrigin = used.tl();
        m_layerParts = UsedBlocks(m_layer);
    }
}

CExportOverlay::~CExportOverlay() = default;

// Returns the sample of exactly this frame, or null with index -1. The cursor makes forward
// playback a short walk, and a step back falls to a binary search. With samples at frames 10, 12
// and 15, frame 13 leaves the cursor on 15 and returns null. The cursor moves although the method
// is const, so one object must not serve two threads at once.
const tMyPoint* CExportOverlay::FindSample(int frame, int& index) const
{
    index = -1;
    if (m_samples.empty())
        return nullptr;
    int i = std::clamp(m_nCursor, 0, static_cast<int>(m_samples.size()) - 1);
    if (m_samples[i].NumFrame > frame)
    {
        const auto it = std::lower_bound(m_samples.begin(), m_samples.end(), frame,
                                         [](const tMyPoint& p, int f) { return p.NumFrame < f; });
        i = static_cast<int>(it - m_samples.begin());
    }
    else
        while (i < static_cast<int>(m_samples.size()) && m_samples[i].NumFrame < frame)
            ++i;
    m_nCursor = i;
    if (i >= static_cast<int>(m_samples.size()) || m_samples[i].NumFrame != frame)
        return nullptr;
    index = i;
    return &m_samples[i];
}

// Draws the stretch of a trace around the first point at or after the counter. With a half of 50
// and 200 points, position 30 gives lower 0 and upper 80, so points 0 to 79 are drawn.
void CExportOverlay::DrawTempTrace(platform::Canvas& canvas, const tTrace& trace, const tStyle& style,
                                   int counter, bool onlyWithin) const
{
    const int count = static_cast<int>(trace.points.size());
    if (count == 0)
        return;
    const int i = static_cast<int>(std::lower_bound(trace.frames.begin(), trace.frames.end(), counter) -
                                   trace.frames.begin());
    // Past the trace's last frame, the head trace disappears while the centre trace keeps showing
    // its tail.
    if (onlyWithin && i >= count)
        return;
    const int half = CMyPict::kTempTraceLength / 2;
    const int lower = i - half < 1 ? 0 : i - half;
    const int upper = std::min(i + half, count - 1);
    if (lower >= upper)
        return;
    scene::SelectStylePen(canvas, style);
    canvas.SetNullBrush();
    canvas.DrawPolyline(RingOf(trace.points, lower, upper));
}

// Changes the frame in place, and leaves it untouched if its size or type differs from what the
// masks were built for. The index picks the sample; the counter places the temporary traces. Later
// steps cover earlier ones, so the markers come last.
void CExportOverlay::Compose(cv::Mat& frame, int index, int counter)
{
    if (frame.size() != m_size || frame.type() != CV_8UC3)
        return;
    // With the video switched off, the overlays are drawn on black.
    if (!m_options.m_bShowVideo)
        frame.setTo(cv::Scalar::all(0));
    platform::MatCanvas canvas(frame);
    int sampleIndex = -1;
    const tMyPoint* s = FindSample(index, sampleIndex);
    const bool any = !m_samples.empty();

    if (m_options.m_bShowBlobs && any && s != nullptr)
    {
        scene::SelectStylePen(canvas, m_options.m_Styles[tDisplayOptions::kBlobs]);
        canvas.SetNullBrush();
        canvas.DrawRectangle(s->BlobLeft, s->BlobTop, s->BlobRight, s->BlobBottom);
    }
    if (m_options.m_bShowAnimal && any && s != nullptr && !s->Contour.empty())
    {
        cv::Mat animal = cv::Mat::zeros(m_size, CV_8UC1);
        cv::drawContours(animal, std::vector<std::vector<cv::Point>>{s->Contour}, 0, cv::Scalar(255),
                         cv::FILLED, cv::LINE_8);
        // The contour is tinted only inside its blob box, cut to the frame so that the sub-image
        // stays valid: a box from -5 to 20 becomes 0 to 20. A box wholly outside is empty and is
        // skipped.
        const cv::Rect box =
            cv::Rect(s->BlobLeft, s->BlobTop, s->BlobRight - s->BlobLeft, s->BlobBottom - s->BlobTop) &
            cv::Rect({0, 0}, m_size);
        if (!box.empty())
            scene::TintMask(canvas, animal(box), static_cast<Colour>(m_options.m_nAnimalColor), 100, box.x,
                            box.y);
    }
    // The flags run parallel to the samples, so the sample's index selects them. Transparency is
    // turned round into strength: 55 gives 200.
    if (s != nullptr)
        for (const tZoneFill& fill : m_fills)
            if (fill.holds[static_cast<size_t>(sampleIndex)])
                scene::TintMask(canvas, fill.mask, fill.colour, 255 - m_options.m_nZoneFillTransparency,
                                fill.origin.x, fill.origin.y);
    // Drawing just the used blocks spares the empty areas. A layer origin of (100, 40) and a block
    // at (16, 32) give the frame position (116, 72).
    for (const cv::Rect& part : m_layerParts)
    {
        const double x = m_layerOrigin.x + part.x, y = m_layerOrigin.y + part.y;
        canvas.DrawPremultipliedImage(m_layer(part), {x, y, x + part.width, y + part.height});
    }
    if (m_options.m_bShowCenterTmpTrace)
        DrawTempTrace(canvas, m_centre, m_options.m_Styles[tDisplayOptions::kCenterTmpTrace], counter, false);
    if (m_options.m_bShowHeadTmpTrace)
        DrawTempTrace(canvas, m_head, m_options.m_Styles[tDisplayOptions::kHeadTmpTrace], counter, true);
    // A sample may exist without a position; negative coordinates get no marker.
    if (m_options.m_bShowCenter && any && s != nullptr && s->ImgX >= 0 && s->ImgY >= 0)
        scene::DrawStyleMarker(canvas, {s->ImgX, s->ImgY}, m_options.m_Styles[tDisplayOptions::kCenter]);
    if (m_bHeadMarker && m_options.m_bShowHead && any && s != nullptr && s->HeadX >= 0 && s->HeadY >= 0)
        scene::DrawStyleMarker(canvas, {s->HeadX, s->HeadY}, m_options.m_Styles[tDisplayOptions::kHead]);
}
