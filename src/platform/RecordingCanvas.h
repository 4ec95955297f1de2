#pragma once

#include "platform/Canvas.h"

#include <vector>

namespace platform
{

// Keeps what is drawn on it, with the state each drawing was made in, to draw it again on another
// canvas or to tell whether a later drawing is the same. Texts are measured by the canvas it was
// made from, which it starts from (transform, clip, pen, brush, font) and gives its state back
// to. One thread.
class RecordingCanvas : public Canvas
{
public:
    explicit RecordingCanvas(Canvas& from);

    SizeD GetTextExtent(const wxString& text) override;
    FontMetrics GetFontMetrics() override;
    PixelRect GetDeviceBounds() const override { return m_bounds; }

    bool IsEmpty() const { return m_ops.empty(); }
    // The same drawings, in the same states and order: they would draw the same pixels.
    bool SameAs(const RecordingCanvas& other) const;
    // Draws everything again on the target, then leaves the target's state as it found it.
    void Replay(Canvas& target) const;
    // The pen, brush, font, alpha, transform and clip the drawings left go back to the canvas it
    // was made from, as if they had been made there.
    void GiveStateBack() const;

protected:
    void FillRings(const std::vector<Ring>& rings) override;
    void StrokeRing(const Ring& points, bool closed) override;
    void PaintText(double x, double y, const wxString& text) override;
    void PaintImage(const cv::Mat& bgra, const RectD& box) override;
    void PaintOpaqueImage(const cv::Mat& image, const RectD& box) override;
    void PaintPremultipliedImage(const cv::Mat& bgra, const RectD& box) override;
    void TransformChanged() override {}
    void ClipChanged() override {}

private:
    enum class Kind
    {
        Fill,
        Stroke,
        Text,
        Image,
        OpaqueImage,
        PremultipliedImage
    };
    struct Op
    {
        Kind kind;
        CanvasPen pen;
        CanvasBrush brush;
        int alpha = 255;
        CanvasFont font;
        Colour textColour = 0;
        Affine transform;
        std::optional<PixelRect> clip;
        std::vector<Ring> rings;
        bool closed = false;
        PointD at;
        wxString text;
        cv::Mat image;
        RectD box;

        bool operator==(const Op& other) const;
    };

    Op& Add(Kind kind);
    static void CopyState(const Canvas& from, Canvas& to);

    Canvas& m_from;
    PixelRect m_bounds;
    std::vector<Op> m_ops;
};

} // namespace platform
