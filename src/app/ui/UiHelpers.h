#pragma once

#include "core/Helpers.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

class CAppLanguage;
class CLangDatabase;
class wxDC;
class wxMemoryDC;
class wxItemContainer;

// Dispatches every waiting event so that the interface keeps painting during long work on the
// user-interface thread. While it runs, closing a window is refused and a nested call returns at
// once; commands may still arrive, so callers check IsPumpingMessages() where they must.
void PumpMessages();
bool IsPumpingMessages();

// Draws an 8-bit grey or colour image pixel for pixel; false for an empty image or another type.
bool DrawMatToDC(wxDC& dc, const cv::Mat* image, int x, int y);
// The bitmap selected into a memory context as an opaque 8-bit BGRA image.
void DCBitmapToMat(wxMemoryDC& dc, cv::Mat& image);
// Tints with a colour at constant alpha (0-255) the part of a rectangle where the mask (same
// rectangle, white inside, black outside) is white; pixels outside the mask are untouched.
void AlphaFillMasked(wxMemoryDC& dest, wxMemoryDC& mask, int x, int y, int width, int height, COLORREF colour,
                     int alpha);
// The same on images: dest 8-bit BGR or BGRA, mask 8-bit grey of the rectangle's size.
void AlphaFillMaskedMat(cv::Mat& dest, const cv::Mat& mask, const cv::Rect& rect, COLORREF colour, int alpha);

// The text shortened with "..." to fit a width: mode 0 unchanged, 1 keeps the end, 2 keeps the
// start, 3 shortens a path in its middle. The shortest form is returned even if still too wide.
wxString EllipsizeText(wxDC& dc, const wxString& text, int maxWidth, int mode);

// The listed languages that have help pages, by name with their id as item data; the help
// language selected.
void FillHelpLanguageCombo(const CAppLanguage& language, wxItemContainer* combo);

// The start-up choices (home page, last experiment) with the current one selected.
void FillStartUpCombo(CLangDatabase& db, wxItemContainer* combo, int startUp);
