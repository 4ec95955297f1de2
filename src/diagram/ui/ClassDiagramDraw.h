#pragma once

#include "platform/Canvas.h"

class CDiagramEntity;

// Draws a class-diagram object into its device rectangle; false for any other object.
bool DrawClassDiagramObject(platform::Canvas& canvas, const CDiagramEntity& object,
                            const platform::PixelRect& rect);
// An interface is moved, never resized: only its corner handles show.
bool DrawsCornerMarkersOnly(const CDiagramEntity& object);
