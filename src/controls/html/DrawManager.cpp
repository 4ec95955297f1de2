/*
 * Paints solid areas, gradients, noise textures, frames, lines, text buttons and images on a
 * Canvas. Solid frames and straight solid lines end up in FillSolid, which takes exclusive right
 * and bottom edges, while DrawRectangle takes inclusive ones. DrawStripFrame and DrawIcon both go
 * through DrawBitmap, which has CreateImageEffect build a changed copy, lays a shadow under it
 * with DrawShadow if asked, and draws the copy last. FillEffect chooses between gradients and
 * FillTexture, whose noise comes from Random. Random keeps its state in the object, so one object
 * must not build textures on two threads at once.
 */
#include "controls/html/DrawManager.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstdint>

using platform::ColourBlue;
using platform::ColourGreen;
using platform::ColourRed;
using platform::MakeColour;

namespace
{

// Styles without a dash pattern fall back to solid. The callers below ask only for patterned
// styles, having dealt with the solid and double ones before.
int ToCanvasPenStyle(int lineStyle)
{
    switch (lineStyle)
    {
    case PEN_DASH:
        return platform::PS_DASH;
    case PEN_DOT:
        return platform::PS_DOT;
    case PEN_DASHDOT:
        return platform::PS_DASHDOT;
    case PEN_DASHDOTDOT:
        return platform::PS_DASHDOTDOT;
    default:
        return platform::PS_SOLID;
    }
}

// OpenCV images here hold blue, green, red, alpha, in that order.
cv::Vec4b ToPixel(Colour colour, std::uint8_t alpha)
{
    return {static_cast<std::uint8_t>(ColourBlue(colour)), static_cast<std::uint8_t>(ColourGreen(colour)),
            static_cast<std::uint8_t>(ColourRed(colour)), alpha};
}

} // namespace

// Cuts the caption at each "[nl]" and always returns at least one entry. Empty parts are kept, so
// "A[nl][nl]B" gives "A", "" and "B", and an empty caption gives one empty line.
std::vector<wxString> SplitButtonCaption(const wxString& caption)
{
    std::vector<wxString> lines;
    wxString rest = caption;
    for (;;)
    {
        const int cut = rest.Find("[nl]");
        if (cut == wxNOT_FOUND)
        {
            lines.push_back(rest);
            return lines;
        }
        lines.push_back(rest.Left(cut));
        rest = rest.Mid(cut + 4);
    }
}

// A linear congruential generator giving 0 to 32767, the range that the divisors in FillTexture
// are worked out for. From a state of 1 the first result is 16838.
int CPPDrawManager::Random()
{
    m_next = m_next * 1103515245UL + 12345UL;
    return static_cast<int>((m_next / 65536UL) % 32768UL);
}

// Right and bottom lie outside the area: 0 to 10 covers pixels 0 to 9. The null pen keeps an
// outline from being added, and the canvas gets its former pen and brush back, so callers need not
// set them again.
void CPPDrawManager::FillSolid(Canvas& canvas, int left, int top, int right, int bottom, Colour colour)
{
    if (right <= left || bottom <= top)
        return;
    const platform::CanvasPen pen = canvas.GetPen();
    const platform::CanvasBrush brush = canvas.GetBrush();
    canvas.SetPen(colour, 1, platform::PS_NULL);
    canvas.SetSolidBrush(colour);
    canvas.DrawRectangle(left, top, right, bottom);
    canvas.SetPen(pen.colour, pen.width, pen.style);
    if (brush.kind == platform::CanvasBrush::Kind::Solid)
        canvas.SetSolidBrush(brush.colour);
    else if (brush.kind == platform::CanvasBrush::Kind::Hatch)
        canvas.SetHatchBrush(brush.hatch, brush.colour);
    else
        canvas.SetNullBrush();
}

// Paints 64 solid bands. Band 0 has the begin colour, but the last one stops just short of the end
// colour: from 0 to 255 it reaches 255 * 63 / 64 = 251.
void CPPDrawManager::FillGradient(Canvas& canvas, int left, int top, int right, int bottom, Colour begin,
                                  Colour end, bool horizontal)
{
    const int span = horizontal ? right - left : bottom - top;
    if (right <= left || bottom <= top)
        return;
    for (int k = 0; k < 64; ++k)
    {
        const auto channel = [k](int b, int e) { return (e * k + b * (64 - k)) / 64; };
        const Colour colour = MakeColour(channel(ColourRed(begin), ColourRed(end)),
                                         channel(ColourGreen(begin), ColourGreen(end)),
                                         channel(ColourBlue(begin), ColourBlue(end)));
        // Each band starts where the one before ended, so rounding leaves no gaps. With a span of
        // 10, bands 0 to 5 are empty and skipped, and band 6 covers the first pixel. The 64-bit
        // product keeps a large span from overflowing.
        const int from = static_cast<int>(static_cast<long long>(k) * span / 64);
        const int to = static_cast<int>(static_cast<long long>(k + 1) * span / 64);
        if (to <= from)
            continue;
        if (horizontal)
            FillSolid(canvas, left + from, top, left + to, bottom, colour);
        else
            FillSolid(canvas, left, top + from, right, top + to, colour);
    }
}

// Effects 1 and 2 run straight across or down, 3 and 4 mirror the gradient about the middle, and 5
// and 6 pass through the middle colour. With an odd size the second half is the larger: 101 pixels
// split into 50 and 51. A number outside 1 to 15 gives a plain fill in the begin colour.
void CPPDrawManager::FillEffect(Canvas& canvas, int effect, int left, int top, int right, int bottom,
                                Colour begin, Colour middle, Colour end, int granularity, int colouring)
{
    const int midX = left + (right - left) / 2;
    const int midY = top + (bottom - top) / 2;
    switch (effect)
    {
    case 1:
        FillGradient(canvas, left, top, right, bottom, begin, end, true);
        break;
    case 2:
        FillGradient(canvas, left, top, right, bottom, begin, end, false);
        break;
    case 3:
        FillGradient(canvas, left, top, midX, bottom, begin, end, true);
        FillGradient(canvas, midX, top, right, bottom, end, begin, true);
        break;
    case 4:
        FillGradient(canvas, left, top, right, midY, begin, end, false);
        FillGradient(canvas, left, midY, right, bottom, end, begin, false);
        break;
    case 5:
        FillGradient(canvas, left, top, midX, bottom, begin, middle, true);
        FillGradient(canvas, midX, top, right, bottom, middle, end, true);
        break;
    case 6:
        FillGradient(canvas, left, top, right, midY, begin, middle, false);
        FillGradient(canvas, left, midY, right, bottom, middle, end, false);
        break;
    default:
        if (effect >= 7 && effect <= 15)
        {
            const cv::Mat texture =
                FillTexture(right - left, bottom - top, effect, granularity, colouring, begin, middle, end);
            if (!texture.empty())
                canvas.DrawImage(texture, {double(left), double(top), double(right), double(bottom)});
        }
        else
            FillSolid(canvas, left, top, right, bottom, begin);
    }
}

// Works in three steps: build a 256-entry palette, fill a grid of palette indices according to the
// effect, then turn the indices into opaque pixels. An empty size gives an empty image.
cv::Mat CPPDrawManager::FillTexture(int width, int height, int effect, int granularity, int colouring,
                                    Colour begin, Colour middle, Colour end)
{
    const int W = width, H = height;
    if (W < 1 || H < 1)
        return {};
    // Restarting from the seed makes the same arguments give the same texture again, so a repaint
    // does not make the noise flicker.
    m_next = m_seed;
    const int G = std::clamp(granularity, 0, 255);

    // Palette: 0 the end colour, about 128 the middle one, 255 the begin colour.
    std::array<std::array<int, 3>, 256> palette{};
    const int b[3] = {ColourRed(begin), ColourGreen(begin), ColourBlue(begin)};
    const int m[3] = {ColourRed(middle), ColourGreen(middle), ColourBlue(middle)};
    const int e[3] = {ColourRed(end), ColourGreen(end), ColourBlue(end)};
    // The halves meet without a jump: entry 127 is 127 parts middle to 1 part end, entry 128 is
    // 127 parts middle to 1 part begin.
    for (int k = 0; k < 256; ++k)
        for (int c = 0; c < 3; ++c)
            palette[k][c] =
                k < 128 ? (e[c] * (128 - k) + m[c] * k) / 128 : (m[c] * (255 - k) + b[c] * (k - 127)) / 128;
    // Pulls each entry towards the begin colour; at 100 the whole palette is that colour.
    const int C = std::clamp(colouring, 0, 100);
    for (auto& entry : palette)
        for (int c = 0; c < 3; ++c)
            entry[c] = std::clamp((entry[c] * (100 - C) + b[c] * C) / 100, 0, 255);

    // Scales the generator to about 2 * G + 1 steps centred on 0. For G = 10, D is 1638, Random()
    // / D runs from 0 to 20 and the noise from -10 to 10. The lower limit of 1 guards the
    // division.
    const int D = G == 0 ? 32767 : std::max(1, 32767 / (2 * G));
    const auto noise = [&] { return ((Random() / D) % 256) - G; };
    // The sweeps leave a margin of G at both ends for the noise. For G = 10, bb is 235, so a base
    // of 10 to 245 stays within 0 to 255 after noise of up to 10 either way.
    const int a = (255 - 2 * G) / 2;
    const int bb = 255 - 2 * G;

    // Palette indices, row r counted from the bottom.
    std::vector<int> pixels(static_cast<size_t>(W) * H, 0);
    const auto at = [&](int c, int r) -> int& { return pixels[static_cast<size_t>(r) * W + c]; };
    // A cubic curve, nearly flat around 0 and steep at the ends: 32 gives 2 and 127 gives 125. It
    // makes a broad middle-coloured zone with the other two colours at the edges.
    const auto bump = [](int t) { return t * t * t / 16384; };
    switch (effect)
    {
    case 7:
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                at(c, r) = 128 + noise();
        break;
    case 8:
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                at(c, r) = G + a * (W - c) / W + r * a / H + noise();
        break;
    case 9:
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                at(c, r) = r * bb / H + G + noise();
        break;
    case 10:
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                at(c, r) = bb * (W - c) / W + G + noise();
        break;
    case 11:
        for (int r = 0; r < H; ++r)
        {
            const int t = 255 * r / H - 127;
            for (int c = 0; c < W; ++c)
                at(c, r) = bump(t) * (128 - G) / 128 + 128 + noise();
        }
        break;
    case 12:
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
            {
                const int t = 255 * (W - c) / W - 127;
                at(c, r) = bump(t) * (128 - G) / 128 + 128 + noise();
            }
        break;
    case 13:
        for (int r = 0; r < H; ++r)
        {
            const int tr = 255 * r / H - 127;
            for (int c = 0; c < W; ++c)
            {
                const int tc = 255 * (W - c) / W - 127;
                const int v = (bump(tc) + bump(tr)) * (128 - G);
                // The two bumps can add up to about twice the range, hence the clamp. The inner
                // max keeps the upper limit from falling below the lower one when G is over 127,
                // which std::clamp does not allow.
                at(c, r) = std::clamp(v / 128 + 128, G, std::max(G, 255 - G)) + noise();
            }
        }
        break;
    case 14:
    {
        for (int r = 0; r < H; ++r)
        {
            const int t = 255 * r / H - 127;
            // The factor takes off 2 * G, not G, because the bevel loop below adds noise to these
            // pixels a second time. For G = 10 the base runs from 23 to 233, leaving room for 20
            // either way.
            for (int c = 0; c < W; ++c)
                at(c, r) = bump(t) * (128 - 2 * G) / 128 + 128 + noise();
        }
        const int bw = std::max(1, std::min(W / 6, 16));
        // One pixel high, H² / 4 is 0: the bevel then lies flat.
        const long long quarter = std::max(1LL, static_cast<long long>(H) * H / 4);
        for (int r = 0; r < H; ++r)
        {
            // The bevel's inner edge is a parabola, widest at mid-height and gone at top and
            // bottom. With W = 120 and H = 40, bw is 16 and quarter 400: the middle row has p = 0
            // and edge = 44, so columns 0 to 15 and 105 to 119 are bevelled, while row 0 has p =
            // 16 and edge = 60, so none are.
            const long long d = r - H / 2;
            const int p = static_cast<int>(bw * d * d / quarter);
            const int edge = p + W / 2 - bw;
            for (int c = 0; c < W; ++c)
            {
                if (c - W / 2 > edge)
                    at(c, r) = (128 * (W - c) / bw) % 256 + G;
                else if (c - W / 2 + edge < 0)
                    at(c, r) = (255 - G) - 128 * c / bw;
                at(c, r) += noise();
            }
        }
        break;
    }
    case 15:
    {
        // Wider or higher than the generator's range, the divisor would be 0.
        const int dx = std::max(1, 32767 / W), dy = std::max(1, 32767 / H);
        const int dl = std::max(1, 32767 / std::min(W, H));
        for (int stroke = 0; stroke < 200; ++stroke)
        {
            // The start can land on the border itself: for W = 100, dx is 327 and x0 reaches 100.
            // The bounds tests in the loop below are therefore needed for each point.
            const int x0 = Random() / dx;
            const int y0 = Random() / dy;
            const int length = Random() / dl;
            // Strokes hold small values, 0 to 40, which the shading below is added to.
            const int value = Random() / 819;
            // Rows counted from the top here.
            for (int k = 0; k < length / 2; ++k)
            {
                if (x0 - k >= 1 && y0 + k < H && x0 - k < W)
                    at(x0 - k, H - 1 - (y0 + k)) = value;
                // The second arm starts at the mirrored column and climbs to the right, while the
                // first one descends to the left.
                const int x = W - x0 + k, y = y0 - k;
                if (x0 + k < W && y > 0 && x >= 0 && x < W && y < H)
                    at(x, H - 1 - y) = value;
            }
        }
        // Sized so that the sum stays within the palette: a stroke gives up to 40, the two slopes
        // up to 2 * s and the noise up to 2 * G. For G = 10, s is 97 and the largest sum is 40 +
        // 97 + 96 + 20 = 253.
        const int s = (215 - 2 * G) / 2;
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c)
                at(c, r) += s * (W - c) / W + r * s / H + (Random() / D) % 256;
        break;
    }
    default:
        break;
    }

    cv::Mat image(H, W, CV_8UC4);
    for (int row = 0; row < H; ++row)
    {
        auto* out = image.ptr<cv::Vec4b>(row);
        const int r = H - 1 - row;
        for (int c = 0; c < W; ++c)
        {
            // The mask keeps each lookup inside the palette; an index outside 0 to 255 wraps, so
            // 260 reads entry 4.
            const auto& entry = palette[static_cast<unsigned>(at(c, r)) & 0xFF];
            out[c] = {static_cast<std::uint8_t>(entry[2]), static_cast<std::uint8_t>(entry[1]),
                      static_cast<std::uint8_t>(entry[0]), 255};
        }
    }
    return image;
}

// All four edges belong to the frame, so a frame from 0 to 9 is ten pixels wide. Light goes to the
// left and top, dark to the right and bottom, which gives a raised look when the two differ.
void CPPDrawManager::DrawRectangle(Canvas& canvas, int left, int top, int right, int bottom, Colour light,
                                   Colour dark, int lineStyle, int width)
{
    if (lineStyle == PEN_NULL || width < 1)
        return;
    const auto frame = [&](int l, int t, int r, int b)
    {
        if (r < l || b < t)
            return;
        if (lineStyle == PEN_SOLID || lineStyle == PEN_DOUBLE || lineStyle > PEN_DOUBLE || lineStyle < 0)
        {
            // A frame thinner than the pen is filled without spilling past its edges.
            const int w = std::min({width, r - l + 1, b - t + 1});
            FillSolid(canvas, l, t, l + w, b + 1, light);
            FillSolid(canvas, l, t, r + 1, t + w, light);
            // The dark sides come last and so own the top-right and bottom-left corners.
            FillSolid(canvas, r + 1 - w, t, r + 1, b + 1, dark);
            FillSolid(canvas, l, b + 1 - w, r + 1, b + 1, dark);
            return;
        }
        // Patterned frames are built from nested one-pixel outlines, each one pixel further in.
        for (int i = 0; i < width; ++i)
        {
            canvas.SetPen(light, 1, ToCanvasPenStyle(lineStyle));
            canvas.DrawLine(l + i, b - i, l + i, t + i);
            canvas.DrawLine(l + i, t + i, r - i, t + i);
            canvas.SetPen(dark, 1, ToCanvasPenStyle(lineStyle));
            canvas.DrawLine(r - i, t + i, r - i, b - i);
            canvas.DrawLine(r - i, b - i, l + i, b - i);
        }
    };
    frame(left, top, right, bottom);
    // The inset leaves a gap as wide as the line: with width 2 the outer line takes pixels 0 and
    // 1, and the inner one starts at 4. In a small rectangle the inner frame turns inside out and
    // is dropped.
    if (lineStyle == PEN_DOUBLE)
        frame(left + 2 * width, top + 2 * width, right - 2 * width, bottom - 2 * width);
}

void CPPDrawManager::DrawLine(Canvas& canvas, int x1, int y1, int x2, int y2, Colour colour, int lineStyle,
                              int width)
{
    // A line without length has to stop here, as the slanted case divides by the length.
    if (lineStyle == PEN_NULL || width < 1 || (x1 == x2 && y1 == y2))
        return;
    const auto line = [&](int ax, int ay, int bx, int by)
    {
        const bool solid =
            lineStyle == PEN_SOLID || lineStyle == PEN_DOUBLE || lineStyle > PEN_DOUBLE || lineStyle < 0;
        if (solid && (ay == by || ax == bx))
        {
            // A pen of width w centred on the line, as GDI's geometric pens.
            const int from = -(width / 2), to = from + width;
            // The start point is painted and the end point is not, in either direction: from 10 to
            // 20 covers 10 to 19, from 20 to 10 covers 20 down to 11.
            if (ay == by)
                FillSolid(canvas, std::min(ax, bx + (bx > ax ? 0 : 1)), ay + from,
                          std::max(ax + 1, bx + (bx > ax ? 0 : 1)), ay + to, colour);
            else
                FillSolid(canvas, ax + from, std::min(ay, by + (by > ay ? 0 : 1)), ax + to,
                          std::max(ay + 1, by + (by > ay ? 0 : 1)), colour);
            return;
        }
        // The last point is left out, as LineTo does.
        const double length = std::hypot(bx - ax, by - ay);
        // Moves the end back by one unit along the line: (0,0) to (3,4) has length 5 and ends at
        // (2.4, 3.2).
        const double ex = bx - (bx - ax) / length, ey = by - (by - ay) / length;
        // A patterned line gets its width from one-pixel copies, each one pixel lower.
        const int copies = solid ? 1 : width;
        canvas.SetPen(colour, solid ? width : 1, solid ? platform::PS_SOLID : ToCanvasPenStyle(lineStyle));
        for (int i = 0; i < copies; ++i)
            canvas.DrawLine(ax, ay + i, ex, ey + i);
    };
    line(x1, y1, x2, y2);
    if (lineStyle == PEN_DOUBLE)
    {
        // The second line is shifted across the first: down for a horizontal line, right for a
        // vertical one, both for a slanted one.
        const int ox = y1 == y2 ? 0 : 2 * width, oy = x1 == x2 ? 0 : 2 * width;
        line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
    }
}

void CPPDrawManager::DrawTextButton(Canvas& canvas, int x, int y, int width, int height,
                                    const wxString& caption, bool hot, Colour faceColour)
{
    FillSolid(canvas, x, y, x + width, y + height, hot ? MakeColour(229, 241, 251) : faceColour);
    const Colour border = hot ? MakeColour(0, 120, 215) : MakeColour(196, 196, 196);
    // The frame's edges are inclusive, hence the - 1 after the exclusive fill above.
    DrawRectangle(canvas, x, y, x + width - 1, y + height - 1, border, border, PEN_SOLID, 1);
    const Colour text = canvas.GetTextColour();
    canvas.SetTextColour(0);
    const std::vector<wxString> lines = SplitButtonCaption(caption);
    if (lines.size() == 1)
    {
        const platform::SizeD size = canvas.GetTextExtent(caption);
        canvas.DrawText(x + static_cast<int>((width - size.width) / 2),
                        y + static_cast<int>((height - size.height) / 2), caption);
    }
    else
    {
        std::vector<int> boxes;
        int total = 0;
        for (const auto& line : lines)
        {
            // Each line gets a box 1.2 times its text height. An empty line is measured as a
            // space, so that it still takes up room.
            boxes.push_back(
                static_cast<int>(1.2 * canvas.GetTextExtent(line.empty() ? wxString(" ") : line).height));
            total += boxes.back();
        }
        // Centres the stack of boxes: three boxes of 12 in a height of 50 start 7 pixels down.
        int top = y + (height - total) / 2;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const platform::SizeD size = canvas.GetTextExtent(lines[i]);
            canvas.DrawText(x + static_cast<int>((width - size.width) / 2),
                            top + static_cast<int>((boxes[i] - size.height) / 2), lines[i]);
            top += boxes[i];
        }
    }
    canvas.SetTextColour(text);
}

// Returns a new image cropped to the smaller of the given size and the picture, and leaves the
// input as it was. An empty image or one that is not 8-bit with four channels gives an empty
// result.
cv::Mat CPPDrawManager::CreateImageEffect(const cv::Mat& bgra, int width, int height, int effects,
                                          bool useMask, Colour maskColour, Colour flatColour,
                                          bool* hasAlpha) const
{
    if (bgra.empty() || bgra.type() != CV_8UC4 || width < 1 || height < 1)
        return {};
    const int w = std::min(width, bgra.cols), h = std::min(height, bgra.rows);
    const cv::Mat source = bgra(cv::Rect(0, 0, w, h));
    std::vector<cv::Mat> planes;
    cv::split(source, planes);
    // One non-zero alpha value in the used area means that the picture carries its own
    // transparency. If all are zero, the pixels not masked out are made opaque, or nothing would
    // show.
    const bool alpha = cv::countNonZero(planes[3]) > 0;
    if (hasAlpha)
        *hasAlpha = alpha;
    const cv::Vec4b mask = ToPixel(maskColour, 0);
    const cv::Vec4b flat = ToPixel(flatColour, 0);
    cv::Mat result(h, w, CV_8UC4);
    for (int y = 0; y < h; ++y)
    {
        const auto* in = source.ptr<cv::Vec4b>(y);
        auto* out = result.ptr<cv::Vec4b>(y);
        for (int x = 0; x < w; ++x)
        {
            cv::Vec4b p = in[x];
            // The comparison includes alpha, and the mask has alpha 0, so a pixel with a non-zero
            // alpha is never masked out.
            if (useMask && p == mask)
                p = {0, 0, 0, 0};
            else
            {
                // The effects build on each other in this order: 200 darkened is 150, and
                // lightened after that 187. Monochrome replaces the colour reached so far.
                if (effects & IMAGE_EFFECT_GRAYEN)
                {
                    const auto grey = static_cast<std::uint8_t>(p[2] * 0.299 + p[1] * 0.587 + p[0] * 0.114);
                    p[0] = p[1] = p[2] = grey;
                }
                if (effects & IMAGE_EFFECT_DARKEN)
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>(p[c] * 0.75);
                if (effects & IMAGE_EFFECT_LIGHTEN)
                    for (int c = 0; c < 3; ++c)
                        p[c] = static_cast<std::uint8_t>(std::min(255.0, p[c] * 1.25));
                if (effects & IMAGE_EFFECT_MONOCHROME)
                    for (int c = 0; c < 3; ++c)
                        p[c] = flat[c];
                if (!alpha)
                    p[3] = 255;
            }
            // Masked pixels are inverted too, but keep alpha 0 and stay invisible.
            if (effects & IMAGE_EFFECT_INVERT)
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<std::uint8_t>(255 - p[c]);
            out[x] = p;
        }
    }
    return result;
}

void CPPDrawManager::DrawBitmap(Canvas& canvas, int x, int y, int width, int height, const cv::Mat& bitmap,
                                bool useMask, Colour maskColour, int effects, bool shadowSpace, int shadowDx,
                                int shadowDy, int blurWidth, int blurHeight, Colour flatColour)
{
    if (bitmap.empty() || bitmap.type() != CV_8UC4 || width < 1 || height < 1)
        return;
    cv::Mat sized = bitmap;
    // Nearest-neighbour scaling makes no mixed colours, so the mask colour still matches exactly
    // when it is applied afterwards.
    if (bitmap.cols != width || bitmap.rows != height)
        cv::resize(bitmap, sized, {width, height}, 0, 0, cv::INTER_NEAREST);
    const cv::Mat picture = CreateImageEffect(sized, width, height, effects, useMask, maskColour, flatColour);
    if (picture.empty())
        return;
    if (shadowSpace)
    {
        if (effects & IMAGE_EFFECT_SHADOWS)
        {
            // Where the image shows, what lies below is darkened to the flat colour's share.
            const double darkest = ColourBlue(flatColour) / 255.0;
            // Holds one brightness factor per pixel: 1 where the image is transparent, darkest
            // where it is opaque. A flat colour with blue 51 gives 0.2, and half-transparent
            // pixels about 0.6. Only the blue channel counts.
            cv::Mat map(picture.rows, picture.cols, CV_32F);
            for (int v = 0; v < picture.rows; ++v)
            {
                const auto* p = picture.ptr<cv::Vec4b>(v);
                auto* f = map.ptr<float>(v);
                for (int u = 0; u < picture.cols; ++u)
                    f[u] = static_cast<float>(1 - p[u][3] / 255.0 * (1 - darkest));
            }
            DrawShadow(canvas, x + shadowDx, y + shadowDy, map, (effects & IMAGE_EFFECT_SOFTSHADOW) != 0,
                       blurWidth, blurHeight);
        }
        else
        {
            // With the space reserved but no shadow wanted, the picture itself moves to the
            // shadow's place.
            x += shadowDx;
            y += shadowDy;
        }
    }
    canvas.DrawImage(picture, {double(x), double(y), double(x + width), double(y + height)});
}

void CPPDrawManager::DrawStripFrame(Canvas& canvas, int x, int y, int width, int height, const cv::Mat& strip,
                                    int frame, int frameWidth, int frameHeight, bool useMask,
                                    Colour maskColour, int effects, bool shadowSpace, int shadowDx,
                                    int shadowDy, int blurWidth, int blurHeight, Colour flatColour)
{
    if (strip.empty() || frameWidth <= 0 || frameHeight <= 0 || frame < 0)
        return;
    const int perRow = strip.cols / frameWidth, rows = strip.rows / frameHeight;
    // Frames are numbered row by row: with five per row, frame 7 is the third in the second row.
    // This test also stops a strip smaller than one frame, where perRow is 0, before the modulo
    // below.
    if (static_cast<long long>(perRow) * rows <= frame)
        return;
    const cv::Mat image =
        strip(cv::Rect(frame % perRow * frameWidth, frame / perRow * frameHeight, frameWidth, frameHeight))
            .clone();
    DrawBitmap(canvas, x, y, width, height, image, useMask, maskColour, effects, shadowSpace, shadowDx,
               shadowDy, blurWidth, blurHeight, flatColour);
}

// An icon has no mask colour; its transparency comes from its alpha channel.
void CPPDrawManager::DrawIcon(Canvas& canvas, int x, int y, int width, int height, const cv::Mat& icon,
                              int effects, bool shadowSpace, int shadowDx, int shadowDy, int blurWidth,
                              int blurHeight, Colour flatColour)
{
    DrawBitmap(canvas, x, y, width, height, icon, false, 0, effects, shadowSpace, shadowDx, shadowDy,
               blurWidth, blurHeight, flatColour);
}

void CPPDrawManager::DrawShadow(Canvas& canvas, int x, int y, const cv::Mat& shadowMap, bool soft,
                                int blurWidth, int blurHeight)
{
    if (shadowMap.empty())
        return;
    cv::Mat factors = shadowMap;
    if (soft)
    {
        // Setting the lowest bit makes the window odd, 4 becoming 5, so that it has a centre pixel
        // and equal borders of bw / 2.
        const int bw = std::max(1, blurWidth | 1), bh = std::max(1, blurHeight | 1);
        const int w = shadowMap.cols, h = shadowMap.rows;
        cv::Mat map(h, w, CV_32F, cv::Scalar(1));
        // Shrinks the shadow by the window size to leave room for its soft edge within the same w
        // by h area. A map no larger than the window stays at 1, and no shadow shows.
        if (w - bw > 0 && h - bh > 0)
        {
            cv::Mat inset;
            cv::resize(shadowMap, inset, {w - bw, h - bh}, 0, 0, cv::INTER_AREA);
            inset.copyTo(map(cv::Rect(bw / 2, bh / 2, w - bw, h - bh)));
        }
        // Running sums over the window, cells outside the image white.
        cv::Mat padded;
        cv::copyMakeBorder(map, padded, bh / 2, bh / 2, bw / 2, bw / 2, cv::BORDER_CONSTANT, cv::Scalar(1));
        cv::Mat blurred;
        cv::blur(padded, blurred, {bw, bh}, {-1, -1}, cv::BORDER_CONSTANT);
        // Cuts the padding off again; for the cells kept, the window never reached past it.
        factors = blurred(cv::Rect(bw / 2, bh / 2, w, h)).clone();
    }
    // Multiplying by f is compositing black with alpha 1 - f.
    cv::Mat shadow(factors.rows, factors.cols, CV_8UC4);
    for (int v = 0; v < factors.rows; ++v)
    {
        const auto* f = factors.ptr<float>(v);
        auto* out = shadow.ptr<cv::Vec4b>(v);
        for (int u = 0; u < factors.cols; ++u)
        {
            const float keep = std::clamp(f[u], 0.0f, 1.0f);
            // Adding 0.5 rounds to the nearest value: a factor of 0.2 gives alpha 204.
            out[u] = {0, 0, 0, static_cast<std::uint8_t>((1 - keep) * 255 + 0.5f)};
        }
    }
    canvas.DrawImage(shadow, {double(x), double(y), double(x + shadow.cols), double(y + shadow.rows)});
}
