/*
 * Records drawing calls as a list of ops and can compare that list with another or play it back on
 * a canvas. The painting overrides go through Add(), which stamps the current alpha, transform and
 * clip on a new op, and then fill in what their kind of drawing needs. Replay() feeds the ops in
 * order to the same painting methods of the target, setting the state of each op first. Font
 * measurements are passed to the source canvas, which is held by reference and so must outlive the
 * recording.
 */
#include "platform/RecordingCanvas.h"

#include <cstring>

namespace platform
{

namespace
{

bool SamePen(const CanvasPen& a, const CanvasPen& b)
{
    return a.colour == b.colour && a.width == b.width && a.style == b.style;
}

bool SameBrush(const CanvasBrush& a, const CanvasBrush& b)
{
    return a.kind == b.kind && a.colour == b.colour && a.hatch == b.hatch;
}

bool SameAffine(const Affine& a, const Affine& b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}

// Points are compared as raw bytes, so coordinates must match bit for bit: 0.0 and -0.0 count as
// different here, while SameAffine's == takes them as equal. The empty test keeps memcmp from
// being handed the possibly null data pointer of an empty ring.
bool SamePoints(const Canvas::Ring& a, const Canvas::Ring& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(PointD)) == 0);
}

bool SameImage(const cv::Mat& a, const cv::Mat& b)
{
    // Two empty images are equal whatever their type, and an empty one never equals one with
    // pixels.
    if (a.empty() || b.empty())
        return a.empty() == b.empty();
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    // Rows are compared one at a time because a cv::Mat may have padding between rows, whose bytes
    // are not pixels. A row of 100 four-byte pixels compares 400 bytes, however far apart the rows
    // lie.
    const size_t row = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y)
        if (std::memcmp(a.ptr(y), b.ptr(y), row) != 0)
            return false;
    return true;
}

} // namespace

// Compares the shared state first, then just the fields that this kind of drawing uses. A pen
// changed between two fills therefore makes no difference, since a fill does not record it.
bool RecordingCanvas::Op::operator==(const Op& other) const
{
    if (kind != other.kind || alpha != other.alpha || !SameAffine(transform, other.transform) ||
        clip.has_value() != other.clip.has_value())
        return false;
    if (clip && (clip->left != other.clip->left || clip->top != other.clip->top ||
                 clip->right != other.clip->right || clip->bottom != other.clip->bottom))
        return false;
    switch (kind)
    {
    case Kind::Fill:
        if (!SameBrush(brush, other.brush) || rings.size() != other.rings.size())
            return false;
        for (size_t i = 0; i < rings.size(); ++i)
            if (!SamePoints(rings[i], other.rings[i]))
                return false;
        return true;
    case Kind::Stroke:
        // rings[0] exists for a stroke because StrokeRing() pushes exactly one ring.
        return SamePen(pen, other.pen) && closed == other.closed && SamePoints(rings[0], other.rings[0]);
    case Kind::Text:
        return font == other.font && textColour == other.textColour && at.x == other.at.x &&
               at.y == other.at.y && text == other.text;
    // The three image kinds share this case. The kinds were found equal above, so an opaque image
    // never matches a premultiplied one with the same bytes.
    default:
        return box.left == other.box.left && box.top == other.box.top && box.right == other.box.right &&
               box.bottom == other.box.bottom && SameImage(image, other.image);
    }
}

// The bounds are read once here, so a later change of the source's bounds does not show in the
// recording.
RecordingCanvas::RecordingCanvas(Canvas& from) : m_from(from), m_bounds(from.GetDeviceBounds())
{
    CopyState(from, *this);
    m_clip = from.m_clip;
}

// Copies plain fields and calls no hook. The clip is not among them, so callers copy it themselves
// and, where the receiver needs it, call TransformChanged() and ClipChanged().
void RecordingCanvas::CopyState(const Canvas& from, Canvas& to)
{
    to.m_pen = from.m_pen;
    to.m_brush = from.m_brush;
    to.m_alpha = from.m_alpha;
    to.m_font = from.m_font;
    to.m_textColour = from.m_textColour;
    to.m_transform = from.m_transform;
}

SizeD RecordingCanvas::GetTextExtent(const wxString& text)
{
    // The source measures with its own font, so this canvas's font is lent to it for the call and
    // the old one put back. The copy is needed because the next line overwrites the original.
    const CanvasFont font = m_from.m_font;
    m_from.m_font = m_font;
    const SizeD extent = m_from.GetTextExtent(text);
    m_from.m_font = font;
    return extent;
}

FontMetrics RecordingCanvas::GetFontMetrics()
{
    const CanvasFont font = m_from.m_font;
    m_from.m_font = m_font;
    const FontMetrics metrics = m_from.GetFontMetrics();
    m_from.m_font = font;
    return metrics;
}

// The returned reference points into m_ops and is valid until the next Add(), which may move the
// vector's storage. Callers fill it in at once and do not keep it.
RecordingCanvas::Op& RecordingCanvas::Add(Kind kind)
{
    Op& op = m_ops.emplace_back();
    op.kind = kind;
    op.alpha = m_alpha;
    op.transform = m_transform;
    op.clip = m_clip;
    return op;
}

void RecordingCanvas::FillRings(const std::vector<Ring>& rings)
{
    Op& op = Add(Kind::Fill);
    op.brush = m_brush;
    op.rings = rings;
}

void RecordingCanvas::StrokeRing(const Ring& points, bool closed)
{
    Op& op = Add(Kind::Stroke);
    op.pen = m_pen;
    op.closed = closed;
    op.rings.push_back(points);
}

void RecordingCanvas::PaintText(double x, double y, const wxString& text)
{
    Op& op = Add(Kind::Text);
    op.font = m_font;
    op.textColour = m_textColour;
    op.at = {x, y};
    op.text = text;
}

void RecordingCanvas::PaintImage(const cv::Mat& bgra, const RectD& box)
{
    Op& op = Add(Kind::Image);
    // Copying a cv::Mat shares its pixels, so the clone keeps the recording unchanged when the
    // caller later reuses or alters the buffer. The other two image methods clone for the same
    // reason.
    op.image = bgra.clone();
    op.box = box;
}

void RecordingCanvas::PaintOpaqueImage(const cv::Mat& image, const RectD& box)
{
    Op& op = Add(Kind::OpaqueImage);
    op.image = image.clone();
    op.box = box;
}

void RecordingCanvas::PaintPremultipliedImage(const cv::Mat& bgra, const RectD& box)
{
    Op& op = Add(Kind::PremultipliedImage);
    op.image = bgra.clone();
    op.box = box;
}

bool RecordingCanvas::SameAs(const RecordingCanvas& other) const
{
    return m_ops == other.m_ops;
}

void RecordingCanvas::Replay(Canvas& target) const
{
    // The ops write straight into the target's state fields, so the six values are saved here and
    // put back after the loop.
    const CanvasPen pen = target.m_pen;
    const CanvasBrush brush = target.m_brush;
    const int alpha = target.m_alpha;
    const CanvasFont font = target.m_font;
    const Colour textColour = target.m_textColour;
    const Affine transform = target.m_transform;
    const std::optional<PixelRect> clip = target.m_clip;
    for (const Op& op : m_ops)
    {
        target.m_alpha = op.alpha;
        // The hook runs just when the transform really differs: ten ops under one transform cause
        // at most one TransformChanged() in the loop. The clip below is handled the same way.
        if (!SameAffine(target.m_transform, op.transform))
        {
            target.m_transform = op.transform;
            target.TransformChanged();
        }
        // The first test settles the case where one side has no clip. Past it, a set op.clip means
        // the target's is set too, so both can be dereferenced.
        if (target.m_clip.has_value() != op.clip.has_value() ||
            (op.clip && (target.m_clip->left != op.clip->left || target.m_clip->top != op.clip->top ||
                         target.m_clip->right != op.clip->right || target.m_clip->bottom != op.clip->bottom)))
        {
            target.m_clip = op.clip;
            target.ClipChanged();
        }
        switch (op.kind)
        {
        case Kind::Fill:
            target.m_brush = op.brush;
            target.FillRings(op.rings);
            break;
        case Kind::Stroke:
            target.m_pen = op.pen;
            target.StrokeRing(op.rings[0], op.closed);
            break;
        case Kind::Text:
            target.m_font = op.font;
            target.m_textColour = op.textColour;
            target.PaintText(op.at.x, op.at.y, op.text);
            break;
        case Kind::Image:
            target.PaintImage(op.image, op.box);
            break;
        case Kind::OpaqueImage:
            target.PaintOpaqueImage(op.image, op.box);
            break;
        case Kind::PremultipliedImage:
            target.PaintPremultipliedImage(op.image, op.box);
            break;
        }
    }
    target.m_pen = pen;
    target.m_brush = brush;
    target.m_alpha = alpha;
    target.m_font = font;
    target.m_textColour = textColour;
    if (!SameAffine(target.m_transform, transform))
    {
        target.m_transform = transform;
        target.TransformChanged();
    }
    // A target that had a clip gets it applied again even if it did not change; the hook is
    // skipped when there was no clip before and there is none now.
    if (target.m_clip.has_value() != clip.has_value() || clip)
    {
        target.m_clip = clip;
        target.ClipChanged();
    }
}

void RecordingCanvas::GiveStateBack() const
{
    // Being const protects the recording, not the source canvas, which is changed through the
    // reference. Both hooks run without a comparison, the transform's before the clip's, as in
    // Replay().
    CopyState(*this, m_from);
    m_from.TransformChanged();
    m_from.m_clip = m_clip;
    m_from.ClipChanged();
}

} // namespace platform
