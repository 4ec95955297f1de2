// The hatch outside an arena drawn on the window's canvas at the zooms that fit a picture: the
// rows beside the arena are hatched as the rows above it, without lighter streaks.
#include "platform/ui/GcCanvas.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace
{

TEST(ArenaHatch, RowsBesideAnArenaAreHatchedWithoutStreaksWhenScaledDown)
{
    // A 640 x 480 image whose ellipse arena leaves bands on its left and right.
    CDrawRect arena({200, 100, 440, 380});
    arena.SetTypeRect(ZoneKind::Ellipse);
    arena.SetArena(true);
    arena.m_bPen = 0;
    arena.m_LogBrush.BkgStyle = kBrushHatched;
    arena.m_LogBrush.BkgHatch = platform::HS_BDIAGONAL;
    arena.m_LogBrush.BkgColor = 0x000000;
    for (const double zoom : {0.5, 0.55, 0.73})
    {
        SCOPED_TRACE(zoom);
        wxBitmap bitmap(int(640 * zoom), int(480 * zoom), 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            platform::GcCanvas canvas(dc);
            canvas.Scale(zoom, zoom);
            arena.Draw(canvas, nullptr);
        }
        const wxImage image = bitmap.ConvertToImage();
        // The band left of the arena, a pixel in from every edge a fill may blur.
        const int right = int(195 * zoom), top = int(110 * zoom), bottom = int(370 * zoom);
        int grey = 0;
        for (int y = top; y < bottom; ++y)
        {
            int black = 0;
            for (int x = 1; x < right; ++x)
            {
                const int value = image.GetRed(x, y);
                black += value == 0;
                if (value != 0 && value != 255 && ++grey < 5)
                    ADD_FAILURE() << "a partly drawn hatch pixel at " << x << ", " << y << ": " << value;
            }
            EXPECT_GE(black, (right - 1) / 8) << "row " << y;
        }
        EXPECT_EQ(0, grey);
    }
}

} // namespace
