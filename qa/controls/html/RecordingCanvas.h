#pragma once

#include "platform/Canvas.h"

#include <cmath>
#include <vector>

// A canvas with exact, made-up metrics that records what is drawn: every character is half the
// font's height wide (one more when bold), ascent is 3/4 of the height. Layout expectations are
// then plain arithmetic.
class RecordingCanvas : public platform::Canvas
{
public:
    struct Text
    {
        double x, y;
        wxString text;
        platform::CanvasFont font;
        platform::Colour colour;
    };
    struct Fill
    {
        platform::RectD box; // bounds of the filled rings, in drawing coordinates
        platform::Colour colour;
    };
    struct Image
    {
        platform::RectD box;
        cv::Mat image;
    };

    static int CharWidth(const platform::CanvasFont& font)
    {
        return static_cast<int>(font.pixelHeight) / 2 + (font.bold ? 1 : 0);
    }
    static int Width(const wxString& text, int size, bool bold = false)
    {
        platform::CanvasFont font;
        font.pixelHeight = size;
        font.bold = bold;
        return static_cast<int>(text.length()) * CharWidth(font);
    }
    static int Ascent(int size) { return size * 3 / 4; }

    platform::SizeD GetTextExtent(const wxString& text) override
    {
        if (text.empty())
            return {0, 0};
        return {double(text.length() * CharWidth(GetFont())), std::floor(GetFont().pixelHeight)};
    }
    platform::FontMetrics GetFontMetrics() override
    {
        const double h = std::floor(GetFont().pixelHeight);
        const double ascent = std::floor(h * 3 / 4);
        return {ascent, h - ascent, h};
    }
    platform::PixelRect GetDeviceBounds() const override { return {0, 0, 4000, 4000}; }

    std::vector<Text> texts;
    std::vector<Fill> fills;
    std::vector<Image> images;
    int strokes = 0;

    // The drawn texts joined, in drawing order.
    wxString AllText() const
    {
        wxString all;
        for (const auto& t : texts)
            all += t.text;
        return all;
    }
    const Text* Find(const wxString& text) const
    {
        for (const auto& t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }

protected:
    void FillRings(const std::vector<Ring>& rings) override
    {
        platform::RectD box{1e9, 1e9, -1e9, -1e9};
        for (const auto& ring : rings)
            for (const auto& p : ring)
                box = {std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                       std::max(box.bottom, p.y)};
        // Rings of a rectangle lie half a pixel outside the pixel centres.
        fills.push_back(
            {{box.left + 0.5, box.top + 0.5, box.right + 0.5, box.bottom + 0.5}, GetBrush().colour});
    }
    void StrokeRing(const Ring&, bool) override { ++strokes; }
    void PaintText(double x, double y, const wxString& text) override
    {
        texts.push_back({x, y, text, GetFont(), GetTextColour()});
    }
    void PaintImage(const cv::Mat& bgra, const platform::RectD& box) override
    {
        images.push_back({box, bgra.clone()});
    }
    void TransformChanged() override {}
    void ClipChanged() override {}
};
