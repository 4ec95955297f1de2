// The layout on the toolkit's canvas with a pinned font: expectations from measured extents.
#include "controls/html/HtmlDrawer.h"
#include "platform/ui/GcCanvas.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <cmath>

namespace
{

// Records where a text was painted and the rounded ascent of the font in use at that moment, then
// paints as usual, so tests can compare positions without reading pixels.
class RecordingGcCanvas : public platform::GcCanvas
{
public:
    using GcCanvas::GcCanvas;
    struct Text
    {
        double x, y;
        wxString text;
        double ascent;
    };
    std::vector<Text> texts;

protected:
    void PaintText(double x, double y, const wxString& text) override
    {
        texts.push_back({x, y, text, std::round(GetFontMetrics().ascent)});
        GcCanvas::PaintText(x, y, text);
    }
};

class CanvasLayout : public testing::Test
{
protected:
    CanvasLayout() : m_bitmap(800, 400), m_dc(m_bitmap), m_canvas(m_dc)
    {
        m_drawer.SetCssStyle("body", "font-size:13px; font-family:DejaVu Sans");
        m_canvas.SetFont("DejaVu Sans", 13);
    }
    int Width(const wxString& text)
    {
        // Rounds up to whole pixels. The 1e-6 keeps an extent such as 41.0000001 at 41 instead of
        // 42.
        return static_cast<int>(std::ceil(m_canvas.GetTextExtent(text).width - 1e-6));
    }
    int LineHeight() { return static_cast<int>(std::round(m_canvas.GetFontMetrics().height)); }
    platform::SizeD Render(const wxString& markup, int maxWidth, int drawWidth = -1)
    {
        platform::SizeD size;
        m_drawer.SetMaxWidth(maxWidth);
        m_drawer.PrepareOutput(m_canvas, markup, size);
        // Clearing between preparing and drawing leaves just this draw's texts in the record.
        m_canvas.texts.clear();
        m_drawer.DrawPrepared(m_canvas, 0, 0, drawWidth < 0 ? static_cast<int>(size.width) : drawWidth, 400);
        return size;
    }

    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
    RecordingGcCanvas m_canvas;
    CPPHtmlDrawer m_drawer;
};

TEST_F(CanvasLayout, WrapsAtTheWiderWordAndSharesBaselines)
{
    const int first = Width("Tracking"), second = Width("zones");
    // Two pixels beyond the first word leave no room for the second, so the line must break
    // between them.
    const platform::SizeD size = Render("Tracking zones", first + 2);
    ASSERT_EQ(2u, m_canvas.texts.size());
    EXPECT_EQ(std::max(first, second) + 1, size.width);
    EXPECT_EQ("zones", m_canvas.texts[1].text);
    EXPECT_EQ(0, m_canvas.texts[1].x);
    EXPECT_EQ(LineHeight(), m_canvas.texts[1].y);

    Render("<font size=24>A</font>b", 0);
    ASSERT_EQ(2u, m_canvas.texts.size());
    // Top plus ascent is the baseline, so the smaller "b" has to start lower than "A" to share it.
    EXPECT_EQ(m_canvas.texts[0].y + m_canvas.texts[0].ascent, m_canvas.texts[1].y + m_canvas.texts[1].ascent);
    EXPECT_GT(m_canvas.texts[1].y, m_canvas.texts[0].y);

    Render("<t>x", 0);
    EXPECT_EQ(32, m_canvas.texts[0].x);
    Render("<center>x<br></center>", 0, 200);
    // Centring goes by the drawing width of 200, not by the maximum of 0: an "x" 8 pixels wide
    // would start at (200 - 8) / 2 = 96.
    EXPECT_EQ((200 - Width("x")) / 2, m_canvas.texts[0].x);
}

} // namespace
