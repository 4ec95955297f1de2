#pragma once

#include "platform/Canvas.h"
#include "platform/RecordingCanvas.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <memory>

namespace platform
{

// Draws through a wxGraphicsContext, on a window (from its wxWindowDC or wxPaintDC) or on a bitmap
// (from the wxMemoryDC it is selected into); anti-aliased. UI thread only. The DC must outlive the
// canvas, and what is drawn reaches the bitmap when the canvas is destroyed.
class GcCanvas : public Canvas
{
public:
    explicit GcCanvas(wxWindowDC& dc);
    explicit GcCanvas(wxMemoryDC& dc);
    explicit GcCanvas(std::unique_ptr<wxGraphicsContext> context);

    SizeD GetTextExtent(const wxString& text) override;
    FontMetrics GetFontMetrics() override;
    PixelRect GetDeviceBounds() const override;
    wxGraphicsContext& GetContext() { return *m_context; }
    // What the recording draws, on a transparent layer of this canvas's device size, as this
    // canvas would draw it: premultiplied 8-bit BGRA, ready for DrawPremultipliedImage.
    cv::Mat RenderLayer(const RecordingCanvas& recording);
    // The bytes of converted pixels of one band of an opaque image's paint (1 MiB, a row at least):
    // an image of more than sixteen bands is painted in bands of rows, pixel for pixel as it would
    // be whole. Returns the previous.
    static size_t SetImageBandBytes(size_t bytes);

protected:
    void FillRings(const std::vector<Ring>& rings) override;
    void StrokeRing(const Ring& points, bool closed) override;
    void PaintText(double x, double y, const wxString& text) override;
    void PaintImage(const cv::Mat& bgra, const RectD& box) override;
    void PaintOpaqueImage(const cv::Mat& image, const RectD& box) override;
    void PaintPremultipliedImage(const cv::Mat& bgra, const RectD& box) override;
    void TransformChanged() override;
    void ClipChanged() override;

private:
    wxColour ToColour(Colour colour) const;
    // Paints a surface of cairo's over the box, alpha and filter as for images.
    void PaintSurface(void* surface, int width, int height, const RectD& box);
    // Where the context is not cairo's.
    void PaintImageThroughToolkit(const cv::Mat& bgra, const RectD& box);
    // Selects the current font into the context; fonts are made again only when it changed.
    void SelectFont(Colour colour);

    struct MadeFont
    {
        CanvasFont font;
        Colour colour;
        wxGraphicsFont made;
    };

    std::unique_ptr<wxGraphicsContext> m_context;
    // Layout measures many prefixes in a few alternating fonts: the fonts made are kept.
    std::vector<MadeFont> m_fonts;
    int m_nSelected = -1;
    std::optional<Colour> m_selectedColour;
    static size_t s_nImageBandBytes;
};

} // namespace platform
