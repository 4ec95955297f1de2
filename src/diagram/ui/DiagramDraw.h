#pragma once

#include "diagram/DiagramText.h"
#include "platform/Canvas.h"

class CDiagramEntity;
class CUMLLineSegment;

// How DrawTextInBox places a text in its box.
enum
{
    DIAGRAM_TEXT_LEFT = 0,
    DIAGRAM_TEXT_CENTER = 1,
    DIAGRAM_TEXT_RIGHT = 2,
    DIAGRAM_TEXT_VCENTER = 4,
    // Lines broken between words to the box's width; clipped to the box.
    DIAGRAM_TEXT_WORDBREAK = 8
};

// A device length: value x zoom, plus 0.5, truncated toward zero.
int ZoomLength(double value, double zoom);

void DrawTextInBox(platform::Canvas& canvas, const platform::RectD& box, const wxString& text, int flags);

// Stores the zoom on the object, draws it into its device rectangle and, when it is selected,
// its markers.
void DrawEntityZoomed(platform::Canvas& canvas, CDiagramEntity& object, double zoom);
// The object into its device rectangle, by its kind.
void DrawEntity(platform::Canvas& canvas, CDiagramEntity& object, const platform::PixelRect& rect);
void DrawEntityMarkers(platform::Canvas& canvas, const CDiagramEntity& object,
                       const platform::PixelRect& rect);
// The black square of one handle.
void DrawMarkerSquare(platform::Canvas& canvas, const platform::PixelRect& square);
