#pragma once

#include "platform/Canvas.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <vector>

using platform::Canvas;
using platform::Colour;

// Effect bits of an image.
inline constexpr int IMAGE_EFFECT_GRAYEN = 0x0001;
inline constexpr int IMAGE_EFFECT_DARKEN = 0x0002;
inline constexpr int IMAGE_EFFECT_LIGHTEN = 0x0004;
inline constexpr int IMAGE_EFFECT_MONOCHROME = 0x0008;
inline constexpr int IMAGE_EFFECT_SHADOW = 0x0100;
inline constexpr int IMAGE_EFFECT_SOFTSHADOW = 0x0200;
inline constexpr int IMAGE_EFFECT_INVERT = 0x8000;
inline constexpr int IMAGE_EFFECT_COLOURS = 0x000F;
inline constexpr int IMAGE_EFFECT_SHADOWS = IMAGE_EFFECT_SHADOW | IMAGE_EFFECT_SOFTSHADOW;

// Line styles of rules, borders and lines.
inline constexpr int PEN_NULL = 0;
inline constexpr int PEN_SOLID = 1;
inline constexpr int PEN_DASH = 2;
inline constexpr int PEN_DOT = 3;
inline constexpr int PEN_DASHDOT = 4;
inline constexpr int PEN_DASHDOTDOT = 5;
inline constexpr int PEN_DOUBLE = 6;

// The lines of a text button's caption, cut at each "[nl]"; one line for a caption without one.
std::vector<wxString> SplitButtonCaption(const wxString& caption);

// The drawing primitives of the HTML-subset text: gradients and generated textures, styled
// rectangles and lines, text buttons, and images with a mask colour or an alpha channel, colour
// effects and a soft shadow. Everything is drawn through a Canvas; images are 8-bit BGRA and are
// composited by their alpha, the mask colour turning into alpha 0. Rectangles are GDI's:
// [left, right) x [top, bottom) pixels. One manager per drawer; not shared between threads.
class CPPDrawManager
{
public:
    virtual ~CPPDrawManager() = default;

    // The textures' generator, 0 to 32767 as the C library's; every texture starts from the seed,
    // so a background looks the same at every paint.
    void SetSeed(unsigned seed) { m_seed = seed; }
    unsigned GetSeed() const { return m_seed; }

    void FillSolid(Canvas& canvas, int left, int top, int right, int bottom, Colour colour);
    // 64 bands from begin to end; the last band is 63/64 of the way.
    void FillGradient(Canvas& canvas, int left, int top, int right, int bottom, Colour begin, Colour end,
                      bool horizontal);
    void FillEffect(Canvas& canvas, int effect, int left, int top, int right, int bottom, Colour begin,
                    Colour middle, Colour end, int granularity, int colouring);
    // Textures 7 to 15 at width x height as a BGRA image; empty for an empty size.
    cv::Mat FillTexture(int width, int height, int effect, int granularity, int colouring, Colour begin,
                        Colour middle, Colour end);

    // GDI's frame of four lines through [left, right] x [top, bottom] (both edges drawn): light
    // colour left and top, dark right and bottom.
    void DrawRectangle(Canvas& canvas, int left, int top, int right, int bottom, Colour light, Colour dark,
                       int lineStyle, int width);
    // From (x1, y1) up to, not including, (x2, y2), as GDI's LineTo. A styled line of width w is w
    // one-pixel lines, one below the other.
    void DrawLine(Canvas& canvas, int x1, int y1, int x2, int y2, Colour colour, int lineStyle, int width);
    // faceColour: the button face when not hot. The caption's lines are split at "[nl]".
    void DrawTextButton(Canvas& canvas, int x, int y, int width, int height, const wxString& caption,
                        bool hot, Colour faceColour);

    // The top-left width x height pixels of a BGRA image with the effects applied. An image whose
    // alpha bytes are all 0 is opaque except for the mask colour (when useMask); one with any
    // alpha keeps its alpha. hasAlpha tells which.
    cv::Mat CreateImageEffect(const cv::Mat& bgra, int width, int height, int effects, bool useMask,
                              Colour maskColour, Colour flatColour, bool* hasAlpha = nullptr) const;
    void DrawBitmap(Canvas& canvas, int x, int y, int width, int height, const cv::Mat& bitmap, bool useMask,
                    Colour maskColour, int effects, bool shadowSpace, int shadowDx, int shadowDy,
                    int blurWidth, int blurHeight, Colour flatColour);
    void DrawStripFrame(Canvas& canvas, int x, int y, int width, int height, const cv::Mat& strip, int frame,
                        int frameWidth, int frameHeight, bool useMask, Colour maskColour, int effects,
                        bool shadowSpace, int shadowDx, int shadowDy, int blurWidth, int blurHeight,
                        Colour flatColour);
    void DrawIcon(Canvas& canvas, int x, int y, int width, int height, const cv::Mat& icon, int effects,
                  bool shadowSpace, int shadowDx, int shadowDy, int blurWidth, int blurHeight,
                  Colour flatColour);
    // shadowMap: one float per pixel, the factor by which what lies below is darkened (1 none).
    void DrawShadow(Canvas& canvas, int x, int y, const cv::Mat& shadowMap, bool soft, int blurWidth,
                    int blurHeight);

private:
    int Random();

    unsigned m_seed = 1;
    unsigned long m_next = 1;
};
