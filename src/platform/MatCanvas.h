#pragma once

#include "platform/Canvas.h"

#include <opencv2/core.hpp>

namespace cv::freetype
{
class FreeType2;
}

namespace platform
{

// Draws into an 8-bit BGR or BGRA image (the image shares its pixels with the caller's). Shapes are
// anti-aliased by 4 x 4 supersampling; BGRA pixels are composited "over", alpha included.
// Text is drawn in DejaVu Sans whatever face is asked for (bold and oblique as asked), through
// OpenCV's FreeType module, so accents and signs such as "²" show and every machine draws alike. Without
// the font files it falls back on OpenCV's Hershey simplex font, which has printable ASCII only
// (any other character is drawn as '?'). Every text of one font shares one baseline.
// No toolkit window class is used: safe on any thread, one canvas per thread.
class MatCanvas : public Canvas
{
public:
    // Throws std::invalid_argument for any other type of image.
    explicit MatCanvas(cv::Mat image);

    SizeD GetTextExtent(const wxString& text) override;
    FontMetrics GetFontMetrics() override;
    PixelRect GetDeviceBounds() const override { return {0, 0, m_image.cols, m_image.rows}; }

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
    struct TextMetrics
    {
        cv::freetype::FreeType2* face = nullptr; // null: the Hershey font
        int em = 0;                              // the face's size in pixels
        double scale = 1;                        // of the Hershey font
        int thickness = 1;
        int ascent = 0;
        int width = 0;
        int height = 0;
    };
    TextMetrics MeasureText(const wxString& text) const;
    // The drawable pixels that the device-space points (grown by margin) can touch; may be empty.
    cv::Rect AreaOf(const std::vector<std::vector<cv::Point2d>>& rings, double margin) const;
    // Blends the colour into the area, each pixel weighted by coverage (0-255) and the alpha.
    void Composite(const cv::Mat& coverage, const cv::Rect& area, Colour colour);

    cv::Mat m_image;
};

} // namespace platform
