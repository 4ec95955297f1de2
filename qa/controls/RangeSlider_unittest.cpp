/*
 * Checks a slider that marks ranges of values on a channel: the conversion between values and
 * pixels, dragging with limits and wrap-around, keys, the messages sent to the parent, and the
 * drawing. The fixture sends mouse and key events straight to the slider and reads its public
 * zones, while a panel around it collects the messages. A zone holds both values and pixels, and a
 * drag changes the pixels first and derives the values from them. Messages are queued, so the loop
 * must run before they are counted. Drawing is checked pixel by pixel on a bitmap, and a last test
 * only makes a screenshot.
 */
#include "controls/RangeSlider.h"

#include "controls/html/HtmlResources.h"
#include "platform/AppMessage.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"

#include "Pixels.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace
{

struct SliderFixture : testing::Test
{
    SliderFixture()
    {
        // Set before any slider is made, since the sliders load their bitmaps from this folder.
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        frame = new wxFrame(nullptr, wxID_ANY, "Slider", wxPoint(20, 20), wxSize(300, 200));
        panel = new wxPanel(frame);
        // The panel is the parent of the sliders, and it is the parent that they notify.
        panel->Bind(platform::EVT_APP_MESSAGE, &SliderFixture::Record, this);
        // The slider grabs the pointer on a press, which needs a shown window.
        frame->Show();
    }
    ~SliderFixture() override
    {
        // What the frame still has queued as it goes must not reach a fixture being destroyed.
        panel->Unbind(platform::EVT_APP_MESSAGE, &SliderFixture::Record, this);
        testlib::DestroyNow(frame);
    }
    void Record(wxThreadEvent& event) { messages.push_back(platform::GetAppMessage(event)); }

    // A slider as the detection pages set one up.
    CRangeSlider* MakeSlider(int min, int max, bool wrap, int low, int high)
    {
        // The panel owns the slider. A test that makes many of them destroys each one itself; the
        // others go with the frame.
        auto* slider = new CRangeSlider(panel, 4711, wxPoint(10, 10));
        EXPECT_TRUE(slider->SetChannelBitmaps());
        EXPECT_TRUE(slider->SetThumbBitmap());
        // The range is set before the zone is added, because the zone's pixels are worked out from
        // it.
        slider->m_nMin = min;
        slider->m_nMax = max;
        slider->m_bWrap = wrap;
        slider->m_nThumbOffset = 10;
        slider->AddZone(low, high);
        return slider;
    }

    static void Mouse(CRangeSlider* slider, wxEventType type, int x)
    {
        wxMouseEvent event(type);
        event.m_x = x;
        // The height is fixed inside the control, so only x decides what is hit. An x outside the
        // control is allowed, as happens with a grabbed pointer.
        event.m_y = 12;
        event.SetEventObject(slider);
        event.SetId(slider->GetId());
        slider->ProcessWindowEvent(event);
    }
    static void Key(CRangeSlider* slider, int key)
    {
        // Sent to the slider directly, so it does not need the keyboard focus.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(slider);
        slider->ProcessWindowEvent(event);
    }
    void Pump()
    {
        // The condition is never true: the loop runs for the whole 50 ms and delivers what the
        // slider has queued.
        testlib::PumpUntil([] { return false; }, 50ms);
    }

    wxFrame* frame;
    wxPanel* panel;
    std::vector<platform::AppMessage> messages;
};

TEST_F(SliderFixture, ValuesAndPixelsFollowTheChannel)
{
    struct Case
    {
        int min, max, value, pixel, back;
    };
    // pixel = 3 + trunc(223 (v - min) / (max - min)); back = trunc((pixel - 3) / 223 (max - min) + min).
    const Case cases[] = {
        {0, 255, 0, 3, 0},       {0, 255, 128, 114, 126}, {0, 255, 255, 226, 255}, {0, 359, 180, 114, 178},
        {0, 359, 359, 226, 359}, {0, 200, 1, 4, 0},       {0, 200, 199, 224, 198}, {0, 600, 300, 114, 298},
        {0, 600, 599, 225, 597}, {-50, 50, 0, 114, 0},
    };
    auto* slider = MakeSlider(0, 255, false, 0, 0);
    EXPECT_EQ(slider->GetSize(), wxSize(230, 20)) << "the control takes the channel's size";
    for (const Case& c : cases)
    {
        // One slider serves all the cases: the conversions read the range at each call, so
        // changing the two fields is enough.
        slider->m_nMin = c.min;
        slider->m_nMax = c.max;
        EXPECT_EQ(slider->ValueToPixel(c.value), c.pixel) << c.min << ".." << c.max << " value " << c.value;
        EXPECT_EQ(slider->PixelToValue(c.pixel), c.back) << c.min << ".." << c.max << " pixel " << c.pixel;
    }
}

TEST_F(SliderFixture, AnEmptyRangeNeverDividesByZero)
{
    auto* slider = MakeSlider(50, 50, false, 50, 50);
    // With minimum and maximum equal, every value sits on the first pixel, even 80, which is
    // outside the range, and every pixel reads as the minimum.
    EXPECT_EQ(slider->ValueToPixel(50), 3);
    EXPECT_EQ(slider->ValueToPixel(80), 3);
    EXPECT_EQ(slider->PixelToValue(200), 50);
    // A whole drag runs through the same conversions and must leave both thumbs and both values
    // where they were.
    Mouse(slider, wxEVT_LEFT_DOWN, 3);
    Mouse(slider, wxEVT_MOTION, 60);
    Mouse(slider, wxEVT_LEFT_UP, 60);
    const auto& zone = slider->m_Zones[0];
    EXPECT_EQ(zone.nLowValue, 50);
    EXPECT_EQ(zone.nHighValue, 50);
    EXPECT_EQ(zone.nHighPixel, 3);
}

// One press and the moves after it: the pixels and values of zone 0 at the end.
struct DragCase
{
    const char* what;
    // The range and zone set up first, then the pixel of the press, the pixels of the moves, and
    // the state expected after the last move.
    int min, max;
    bool wrap;
    int low, high;
    int press;
    std::vector<int> moves;
    // 0 means the press caught nothing, 1 the whole zone, 2 the low thumb, 3 the high thumb, and 4
    // that two thumbs on one spot still wait for a direction.
    int mode;
    int lowPixel, highPixel, lowValue, highValue;
};

TEST_F(SliderFixture, DragsStopWhereTheThumbsAndTheChannelEnd)
{
    // On 0..255: value 50 is pixel 46, 100 pixel 90; 0 and 255 are pixels 3 and 226.
    const DragCase cases[] = {
        {"low thumb stops one pixel before the high one",
         0,
         255,
         false,
         50,
         100,
         46,
         {120, 200},
         2,
         89,
         90,
         98,
         100},
        {"high thumb stops one pixel after the low one", 0, 255, false, 50, 100, 90, {0}, 3, 46, 47, 50, 50},
        {"low thumb stops at the start", 0, 255, false, 50, 100, 46, {-100}, 2, 3, 90, 0, 100},
        {"high thumb stops at the end", 0, 255, false, 50, 100, 90, {400}, 3, 46, 226, 50, 255},
        {"back to the press point restores the saved values",
         0,
         255,
         false,
         50,
         100,
         46,
         {80, 46},
         2,
         46,
         90,
         50,
         100},
        {"the zone keeps its width against the end",
         0,
         255,
         false,
         50,
         100,
         70,
         {270},
         1,
         182,
         226,
         204,
         255},
        {"the zone keeps its width against the start", 0, 255, false, 50, 100, 70, {-130}, 1, 3, 47, 0, 50},
        {"equal values wait for three pixels", 0, 255, false, 100, 100, 90, {92, 88}, 4, 90, 90, 100, 100},
        {"then the direction picks the high thumb",
         0,
         255,
         false,
         100,
         100,
         90,
         {92, 93},
         3,
         90,
         93,
         100,
         102},
        {"then the direction picks the low thumb", 0, 255, false, 100, 100, 90, {87}, 2, 87, 90, 96, 100},
        {"an undecided thumb at the start keeps its stop", 0, 255, false, 0, 0, 3, {-5}, 2, 3, 3, 0, 0},
        {"an undecided thumb at the end keeps its stop",
         0,
         255,
         false,
         255,
         255,
         226,
         {240},
         3,
         226,
         226,
         255,
         255},
        // Hue: 10 is pixel 9, 50 pixel 34, 340 pixel 214, 20 pixel 15.
        {"the low thumb past the start jumps to the end", 0, 359, true, 10, 50, 9, {-1}, 2, 226, 34, 359, 50},
        {"a wrapped low thumb stops one pixel after the high one",
         0,
         359,
         true,
         340,
         20,
         214,
         {-300},
         2,
         16,
         15,
         20,
         20},
        {"a wrapped high thumb past the end comes back at the start",
         0,
         359,
         true,
         300,
         50,
         34,
         {-40},
         3,
         189,
         226,
         300,
         359},
        {"a wrapped zone moved past the end becomes whole again",
         0,
         359,
         true,
         340,
         20,
         220,
         {240},
         1,
         11,
         35,
         12,
         51},
        {"a press in a wrapped zone's gap moves nothing",
         0,
         359,
         true,
         340,
         20,
         100,
         {150},
         0,
         214,
         15,
         340,
         20},
    };
    for (const DragCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets its own slider, so no drag state or zone is left over from the case
        // before.
        auto* slider = MakeSlider(c.min, c.max, c.wrap, c.low, c.high);
        Mouse(slider, wxEVT_LEFT_DOWN, c.press);
        for (int x : c.moves)
            Mouse(slider, wxEVT_MOTION, x);
        // Checked while the button is still down, so the mode is that of the drag in progress.
        EXPECT_EQ(slider->m_nDragMode, c.mode);
        // The thumb that was not dragged keeps its exact value. In the first case the high value
        // stays 100, although converting its pixel 90 back would give trunc(87 / 223 * 255) = 99.
        const auto& zone = slider->m_Zones[0];
        EXPECT_EQ(zone.nLowPixel, c.lowPixel);
        EXPECT_EQ(zone.nHighPixel, c.highPixel);
        EXPECT_EQ(zone.nLowValue, c.lowValue);
        EXPECT_EQ(zone.nHighValue, c.highValue);
        // The press grabbed the pointer, and a window must let go of it before it is destroyed.
        Mouse(slider, wxEVT_LEFT_UP, c.moves.back());
        slider->Destroy();
    }
}

TEST_F(SliderFixture, AZoneStopsAtItsNeighbourAndPressesFindTheZoneUnderThem)
{
    // Zone 0 is pixels 20..55, zone 1 pixels 134..177.
    auto* slider = MakeSlider(0, 255, false, 20, 60);
    // On 0..255 the value 150 is 3 + trunc(131.2) = 134 and 200 is 3 + trunc(174.9) = 177.
    slider->AddZone(150, 200);
    Mouse(slider, wxEVT_LEFT_DOWN, 40);
    EXPECT_EQ(slider->m_nCurrentZone, 0);
    EXPECT_EQ(slider->m_nDragMode, CRangeSlider::DRAG_ZONE);
    // The move asks for 200 pixels to the right, but the high end may go only from 55 to 134. The
    // low end follows by the same 79 pixels, from 20 to 99.
    Mouse(slider, wxEVT_MOTION, 240);
    Mouse(slider, wxEVT_LEFT_UP, 240);
    // Two zones may share a pixel, unlike the two thumbs of one zone, which stop one pixel apart.
    EXPECT_EQ(slider->m_Zones[0].nHighPixel, 134);
    EXPECT_EQ(slider->m_Zones[0].nLowPixel, 99);

    Mouse(slider, wxEVT_LEFT_DOWN, 177);
    EXPECT_EQ(slider->m_nCurrentZone, 1);
    EXPECT_EQ(slider->m_nDragMode, CRangeSlider::DRAG_HIGH);
    Mouse(slider, wxEVT_LEFT_UP, 177);

    // Zone 1's low thumb moving left stops at zone 0's high thumb.
    Mouse(slider, wxEVT_LEFT_DOWN, 134);
    // Both zones now have a thumb on pixel 134, and the press takes the low one.
    EXPECT_EQ(slider->m_nDragMode, CRangeSlider::DRAG_LOW);
    Mouse(slider, wxEVT_MOTION, 10);
    Mouse(slider, wxEVT_LEFT_UP, 10);
    EXPECT_EQ(slider->m_Zones[1].nLowPixel, 134);

    // Right of the last zone: no zone, nothing moves.
    Mouse(slider, wxEVT_LEFT_DOWN, 210);
    EXPECT_EQ(slider->m_nDragMode, CRangeSlider::DRAG_NONE);
    Mouse(slider, wxEVT_MOTION, 150);
    Mouse(slider, wxEVT_LEFT_UP, 150);
    EXPECT_EQ(slider->m_Zones[1].nLowPixel, 134);
    EXPECT_EQ(slider->m_Zones[1].nHighPixel, 177);
}

TEST_F(SliderFixture, TheParentHearsOfPressesMovesReleasesAndKeys)
{
    auto* slider = MakeSlider(0, 255, false, 50, 100);
    Mouse(slider, wxEVT_LEFT_DOWN, 70);
    Mouse(slider, wxEVT_MOTION, 80);
    Mouse(slider, wxEVT_LEFT_UP, 80);
    Pump();
    // The low thumb goes from pixel 46 to 56, and trunc(53 / 223 * 255) = 60.
    EXPECT_EQ(slider->m_Zones[0].nLowValue, 60) << "moved by 10 pixels";
    // The press and the move each report a change in progress, and the release reports the final
    // one. Had the loop not run, the list would still be empty.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, WM_RANGESLIDER_MOVING);
    EXPECT_EQ(messages[1].message, WM_RANGESLIDER_MOVING);
    EXPECT_EQ(messages[2].message, WM_RANGESLIDER_MOVED);
    for (const auto& message : messages)
    {
        // The first number is the slider's id, by which a parent with several sliders can tell
        // them apart.
        EXPECT_EQ(message.wParam, 4711);
        EXPECT_EQ(message.lParam, 0);
    }

    struct KeyCase
    {
        int key;
        int pos;
    };
    // The keys run as one chain, each starting from where the last one left the position. Page
    // keys step by 20 and arrows by 1, and both stop at the ends: Page Down at 255 and Left at 0
    // change nothing.
    const KeyCase keys[] = {
        {WXK_END, 255}, {WXK_PAGEDOWN, 255}, {WXK_PAGEUP, 235}, {WXK_LEFT, 234}, {WXK_UP, 233},
        {WXK_HOME, 0},  {WXK_LEFT, 0},       {WXK_RIGHT, 1},    {WXK_DOWN, 2},
    };
    for (const KeyCase& k : keys)
    {
        // Emptied for each key, so the count below belongs to that key alone.
        messages.clear();
        Key(slider, k.key);
        Pump();
        EXPECT_EQ(slider->m_nPos, k.pos) << k.key;
        // A key of the slider sends its message even when the position was already at the end.
        ASSERT_EQ(messages.size(), 1u) << k.key;
        EXPECT_EQ(messages[0].message, WM_RANGESLIDER_MOVED);
        // For keys the second number carries the new position; in the mouse messages above it was
        // 0.
        EXPECT_EQ(messages[0].lParam, k.pos);
    }
    messages.clear();
    Key(slider, 'A');
    Pump();
    EXPECT_TRUE(messages.empty()) << "other keys are not the slider's";
    EXPECT_EQ(slider->m_Zones[0].nLowValue, 60) << "keys never move the zone";
}

TEST_F(SliderFixture, AWrappedZoneIsDrawnAsTwoStripsOfItsBand)
{
    auto* slider = MakeSlider(0, 359, true, 300, 50);
    slider->m_nZoneBand = 4;
    const auto& zone = slider->m_Zones[0];
    // 300 of 359 is 3 + trunc(186.4) = 189 and 50 is 3 + trunc(31.1) = 34. The low end is right of
    // the high one, so the zone covers 189..226 and 3..34.
    ASSERT_EQ(zone.nLowPixel, 189);
    ASSERT_EQ(zone.nHighPixel, 34);
    const wxImage image = Drawn(*slider);
    const cv::Mat bands = CResourceFolder::Default().LoadBitmap(384);
    // The bitmap stacks six bands of seven rows each; the row arithmetic below depends on that
    // height.
    ASSERT_EQ(bands.rows, 42);
    auto band = [&](int x)
    {
        // Band 4 starts at row 28, and three rows further is its middle row, 31. The matrix stores
        // blue, green, red, so the order is turned round for wxColour.
        const auto& p = bands.at<cv::Vec4b>(4 * 7 + 3, x);
        return wxColour(p[2], p[1], p[0]);
    };
    // Pixel 100 lies in the gap between the two strips, so it gives the colour of the bare
    // channel.
    const wxColour groove = At(image, 100, 4);
    // Includes the first and last pixel of both strips, so a strip one pixel short fails here.
    for (int x : {3, 20, 34, 189, 200, 226})
        EXPECT_EQ(At(image, x, 4), band(x)) << "strip at " << x;
    // 36 and 187 lie just outside the two strips and catch one that is drawn too long.
    for (int x : {36, 100, 187})
        EXPECT_EQ(At(image, x, 4), groove) << "gap at " << x;
    // If the band had the groove's colour at this place, the gap check there could not tell a
    // drawn strip from a bare channel.
    EXPECT_NE(band(100), groove);

    // The thumbs hang under the channel at their centres; the key colour never shows.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // Row 15 is below the channel, so away from the thumbs it shows the dialog's background.
    EXPECT_EQ(At(image, 100, 15), face);
    EXPECT_NE(At(image, 189, 16), face);
    EXPECT_NE(At(image, 34, 16), face);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            ASSERT_NE(At(image, x, y), wxColour(255, 0, 255)) << x << "," << y;

    // Unwrapped, the same range is one strip.
    slider->m_bWrap = false;
    const wxImage whole = Drawn(*slider);
    EXPECT_EQ(At(whole, 100, 4), groove);
    EXPECT_EQ(At(whole, 20, 4), groove);
}

TEST_F(SliderFixture, WithoutItsBitmapsOnlyTheBackgroundIsDrawn)
{
    // The size is given here because there will be no channel bitmap to take it from.
    auto* slider = new CRangeSlider(panel, wxID_ANY, wxPoint(0, 0), wxSize(120, 20));
    // Either bitmap missing makes the whole call fail, whichever of the two numbers is the wrong
    // one.
    EXPECT_FALSE(slider->SetChannelBitmaps(99999, 384));
    EXPECT_FALSE(slider->SetChannelBitmaps(383, 99999));
    EXPECT_FALSE(slider->SetThumbBitmap(99999));
    slider->AddZone(10, 50);
    // The zone is added although nothing can show it, so drawing has to cope with a zone and no
    // bitmaps.
    const wxImage image = Drawn(*slider);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    for (int x : {0, 20, 60, 119})
        EXPECT_EQ(At(image, x, 4), face);
}

// Not based on the fixture, so it sets the resource folder and destroys the frame itself. It
// compares nothing and only saves a picture of several bands, ranges and zones, one of them
// wrapped.
TEST(SliderScreenshots, ChannelsOfTheDetectionPages)
{
    CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Sliders", wxPoint(0, 0), wxSize(260, 200));
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    struct Setup
    {
        int band, min, max;
        bool wrap;
        int low, high;
    };
    const Setup setups[] = {{5, 0, 255, false, 40, 180},
                            {0, 0, 255, false, 90, 250},
                            {4, 0, 359, true, 300, 60},
                            {4, 0, 359, false, 100, 200},
                            {3, 0, 200, false, 20, 120}};
    for (const Setup& s : setups)
    {
        auto* slider = new CRangeSlider(panel, wxID_ANY);
        // The bitmaps go in before the slider joins the sizer, because the channel gives the
        // slider its size.
        slider->SetChannelBitmaps();
        slider->SetThumbBitmap();
        slider->m_nZoneBand = s.band;
        slider->m_nMin = s.min;
        slider->m_nMax = s.max;
        slider->m_bWrap = s.wrap;
        slider->m_nThumbOffset = 10;
        slider->AddZone(s.low, s.high);
        sizer->Add(slider, 0, wxALL, 6);
    }
    panel->SetSizer(sizer);
    frame->Show();
    // Places the sliders at once, so the picture does not depend on a size event that may come
    // later.
    frame->Layout();
    SaveScreenshot(frame, "sliders");
    testlib::DestroyNow(frame);
}

} // namespace
