/*
 * Paints overlay pieces (tinted masks, style markers, behaviour pins) on the canvas it is handed,
 * and works out the turn and fill colour that go with them. The functions keep no state between
 * calls, but the drawing ones change the canvas's pen or brush and leave it changed, so a caller
 * sets its own before it draws on. Behaviour pins take the longest path: from the test to its
 * protocol, from each shown behaviour to its recorded occurrences, and from an occurrence's times
 * to the track samples whose image positions get a pin.
 */
#include "video/ui/SceneParts.h"

#include "experiment/TestRecord.h"
#include "protocol/Protocol.h"
#include "protocol/RecBehavior.h"
#include "video/ui/MyPict.h"
#include "zones/AdjustArena.h"
#include "zones/DrawBoolean.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace scene
{

using platform::Colour;

void SelectStylePen(platform::Canvas& canvas, const tStyle& style, Colour colour)
{
    canvas.SetPen(colour, std::max(1, style.nWidth), style.nStyle);
}

void SelectStylePen(platform::Canvas& canvas, const tStyle& style)
{
    SelectStylePen(canvas, style, static_cast<Colour>(style.nColor));
}

void TintMask(platform::Canvas& canvas, const cv::Mat& layer, Colour colour, int alpha, int left, int top)
{
    // A null layer or an alpha of 0 or less draws nothing, while an alpha above 255 is cut to 255
    // further down.
    if (layer.empty() || alpha <= 0)
        return;
    // Only the rectangle around the non-zero pixels becomes an image, so a small zone in a large
    // layer costs little. A layer of zeros gives an empty rectangle and ends here.
    const cv::Rect used = cv::boundingRect(layer);
    if (used.empty())
        return;
    // The pixels are in blue, green, red, alpha order. Uncovered pixels hold the colour too, with
    // alpha 0, so alpha is all that differs across the mask's edge.
    cv::Mat tint(used.size(), CV_8UC4,
                 cv::Scalar(platform::ColourBlue(colour), platform::ColourGreen(colour),
                            platform::ColourRed(colour), 0));
    cv::Mat coverage = layer(used) != 0;
    tint.setTo(cv::Scalar(platform::ColourBlue(colour), platform::ColourGreen(colour),
                          platform::ColourRed(colour), std::clamp(alpha, 0, 255)),
               coverage);
    // The crop's offset is added back to keep the layer's place: with left 10 and used.x 5, a crop
    // 20 wide is drawn from 15 to 35.
    const double x = left + used.x, y = top + used.y;
    canvas.DrawImage(tint, {x, y, x + used.width, y + used.height});
}

void DrawStyleMarker(platform::Canvas& canvas, cv::Point c, const tStyle& style)
{
    // The box runs from c - r + 1 to c + r, which is 2r - 1 wide: radius 3 at x 10 gives 8 to 13.
    // The outline around it has the style's width as well.
    const int r = style.nWidth;
    SelectStylePen(canvas, style);
    canvas.SetSolidBrush(static_cast<Colour>(style.nColor));
    canvas.DrawEllipse(platform::RectD{static_cast<double>(c.x - r + 1), static_cast<double>(c.y - r + 1),
                                       static_cast<double>(c.x + r), static_cast<double>(c.y + r)});
}

platform::Affine ArenaTurn(const CAdjustArena& adjust)
{
    if (adjust.GetAngle() == 0)
        return {};
    // The centre is in whole pixels, halved as integers, so an odd sum loses its half.
    const CRect arena = adjust.GetCurrentRect();
    const CPoint centre{(arena.left + arena.right) / 2, (arena.top + arena.bottom) / 2};
    // GDI's world transform of the turn, in single precision as it was computed there.
    const float t = static_cast<float>(adjust.GetAngle()) * 3.1415926f / 180.0f, cs = std::cos(t),
                sn = std::sin(t);
    const float cx = static_cast<float>(centre.x), cy = static_cast<float>(centre.y);
    // The last two terms shift the result so that the centre maps to itself. For 90 degrees about
    // (100, 50) they are 150 and -50, and (100, 50) goes to (-50 + 150, 100 - 50), the same point.
    return {cs, sn, -sn, cs, cx - cs * cx + sn * cy, cy - cs * cy - sn * cx};
}

Colour ZoneFillColour(const tDisplayOptions& options, const CDrawObj& zone, const CTestRecord* test)
{
    // A fixed colour from the options wins over every zone's own; -1 means that none is set.
    if (options.m_nZoneFillColor != -1)
        return static_cast<Colour>(options.m_nZoneFillColor);
    // Choice zones are tested before combined ones because their colour depends on the test: it is
    // the line colour of the member resolved for it, or dark blue when there is none. The cast
    // relies on IsChoiceZone being true for CDrawBoolean objects alone.
    if (zone.IsChoiceZone())
    {
        const auto& choice = static_cast<const CDrawBoolean&>(zone);
        const CDrawObj* member = choice.ResolveChoiceZone(test);
        return member ? member->m_LogPen.LineColor : platform::MakeColour(0, 0, 100);
    }
    if (zone.IsCombined())
        return zone.m_LogBrush.BkgColor;
    return zone.m_LogPen.LineColor;
}

void DrawBehaviourMarkers(platform::Canvas& canvas, const CInfosTestContext& experiment,
                          const CTestRecord& test)
{
    if (test.GetStatus(experiment, false) != TestStatus::Analysed)
        return;
    const CProtocol* protocol = experiment.FindProtocol(test.m_IdProtocol);
    if (protocol == nullptr || protocol->m_Behaviors.m_Items.empty())
        return;
    const CTestTrack& track = test.m_Track;
    const std::uint32_t start = static_cast<std::uint32_t>(test.GetStartTime());
    const std::uint32_t end = start + static_cast<std::uint32_t>(test.GetAnalysisDuration(false, false));
    const double scale = protocol->m_Zones.GetRulerScale();
    for (const auto& behaviour : protocol->m_Behaviors.m_Items)
    {
        if (!behaviour->m_Visible)
            continue;
        const CListRecBehavior* list = FindRecBehavior(test.m_RecBehaviors, behaviour->m_Id);
        if (list == nullptr)
            continue;
        const Colour colour = static_cast<Colour>(behaviour->m_Color);
        canvas.SetSolidBrush(colour);
        canvas.SetPen(colour, 1);
        for (const tRecBehavior& occurrence : list->GetOccurrences())
        {
            // An occurrence that only partly overlaps the analysis is kept, also when it just
            // touches one end of it.
            if (occurrence.m_End < start || occurrence.m_Start > end)
                continue;
            // Marker sizes 1 to 5 give 20, 28, 36, 44 and 52. Size 0 picks one from the
            // occurrence's length, so 1500 ms gives index 2 and 28. An index outside 1 to 5 keeps
            // 28.
            int size = 28;
            int index = behaviour->m_MarkerSize;
            if (index == 0)
            {
                const std::uint32_t d = occurrence.m_End - occurrence.m_Start;
                index = d <= 1000 ? 1 : d <= 2000 ? 2 : d <= 5000 ? 3 : d <= 10000 ? 4 : 5;
            }
            if (index >= 1 && index <= 5)
                size = 20 + 8 * (index - 1);
            // The sample nearest to a time can lie far from it where the track has a gap, so a pin
            // needs a sample within 500 ms of the occurrence. The sums are signed 64-bit: a start
            // of 200 gives -300 instead of wrapping round.
            const auto inTime = [&](const tMyPoint& p)
            {
                const long long ms = TrackMs(p.MilliSec);
                return ms >= static_cast<long long>(occurrence.m_Start) - 500 &&
                       ms <= static_cast<long long>(occurrence.m_End) + 500;
            };
            const auto mark = [&](int sampleIndex)
            {
                const tMyPoint* p = track.GetPointAt(sampleIndex);
                if (p != nullptr && p->ImgX >= 0 && inTime(*p))
                    CMyPict::DrawPinMarker(canvas, size, p->ImgX, p->ImgY);
            };
            int first = -1, last = -1;
            switch (behaviour->m_PositionMode)
            {
            case 0:
                track.FindPointNearTime(occurrence.m_Start, first);
                mark(first);
                break;
            case 1:
                track.FindPointNearTime(occurrence.m_End, first);
                mark(first);
                break;
            case 2:
                track.FindPointNearTime((occurrence.m_Start + occurrence.m_End) / 2, first);
                mark(first);
                break;
            case 3:
            {
                // Pins go on the first and last samples, then on samples between them that are far
                // enough apart.
                track.FindPointNearTime(occurrence.m_Start, first);
                track.FindPointNearTime(occurrence.m_End, last);
                mark(first);
                mark(last);
                double spacing = std::max(0, behaviour->m_Distance);
                // The distance is multiplied by 10 when the flag is 0, so 5 becomes 50, to be
                // compared with pixel distances multiplied by the ruler scale. A distance of 0
                // makes every positioned sample in between a candidate.
                if (behaviour->m_DistanceInBaseUnit == 0)
                    spacing *= 10;
                const tMyPoint* marked = first >= 0 ? track.GetPointAt(first) : nullptr;
                for (int i = first + 1; marked != nullptr && i < last; ++i)
                {
                    const tMyPoint* p = track.GetPointAt(i);
                    if (p == nullptr || p->ImgX < 0)
                        continue;
                    // This is the straight line from the last marked sample, not the length of the
                    // path, so an animal circling near a pin adds no more of them.
                    const double distance =
                        std::hypot(p->ImgX - marked->ImgX, p->ImgY - marked->ImgY) * scale;
                    if (distance >= spacing)
                    {
                        mark(i);
                        marked = p;
                    }
                }
                break;
            }
            default:
                break;
            }
        }
    }
}

} // namespace scene
