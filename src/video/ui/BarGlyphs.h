#pragma once

#include <wx/bitmap.h>

// The pictures of the command bar's buttons and of its position icons, drawn in code.
enum class BarGlyph
{
    Play,
    Pause,
    First,
    Previous,
    Next,
    Last,
    ZoomOut,
    ZoomFit,
    ZoomIn,
    RecordNow,
    RecordProtocol,
    StopRecord,
    // Position icons, 16 x 16.
    NoEntry,
    Warning,
    Tick,
};

// Buttons are 24 x 20; withArrow adds the menu arrow at the right edge.
wxBitmap DrawBarGlyph(BarGlyph glyph, bool withArrow = false);
