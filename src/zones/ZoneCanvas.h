#pragma once

// Drawing helpers shared by the zone kinds; internal to the zones library.

#include "platform/PixelRegion.h"

#include "platform/Canvas.h"
#include "platform/MatCanvas.h"

#include "zones/DrawObj.h"

// The zone's brush, or none when filling is off.
void SelectZoneBrush(platform::Canvas& canvas, const CDrawObj& zone);
// The zone's pen with its own width, or none when the outline is off.
void SelectZonePen(platform::Canvas& canvas, const CDrawObj& zone);
// Fills the pixels of the region with the current brush.
void FillZoneRegion(platform::Canvas& canvas, const platform::PixelRegion& region);
// What the canvas may draw, minus the region, filled with the current brush (the outside of an arena).
void FillOutsideRegion(platform::Canvas& canvas, const platform::PixelRegion& region);

// A highlighted list entry in the colours of the interface look (the look's menu id: 213, 214, 218, or any
// other) over [l, r) x [t, b).
void DrawHighlightRect(platform::Canvas& canvas, const CRect& rect, int look);
