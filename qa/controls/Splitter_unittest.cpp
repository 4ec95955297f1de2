/*
 * Drives a CSplitterControl through press, motion and release with hand-made mouse events, and
 * checks the two tracking lines during the drag and the single message the page gets at the end.
 * Positions and the allowed range are in page coordinates, while the bar receives points in its
 * own, so Mouse converts them. The page's handler collects the messages in the fixture, and each
 * case empties that list and uses a new bar.
 */
#include "controls/SplitterControl.h"

#include "platform/AppMessage.h"
#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/weakref.h>

#include <vector>

namespace
{

struct SplitterFixture : testing::Test
{
    // Waits until the page is on screen, because Mouse converts points through screen coordinates,
    // which need the window in place.
    SplitterFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Splitter", wxPoint(40, 40), wxSize(420, 320)))
    {
        page = new wxPanel(frame);
        // The handler writes into this fixture. The destructor's body destroys the frame, and the
        // page with it, before the messages member goes away.
        page->Bind(platform::EVT_APP_MESSAGE,
                   [this](wxThreadEvent& event) { messages.push_back(platform::GetAppMessage(event)); });
        frame->Show();
        testlib::PumpUntil([&] { return page->IsShownOnScreen(); });
    }
    ~SplitterFixture() override { testlib::DestroyNow(frame); }

    // A mouse event at a point of the page, as the bar receives it.
    void Mouse(CSplitterControl* bar, wxEventType type, wxPoint onPage)
    {
        wxMouseEvent event(type);
        event.SetPosition(bar->ScreenToClient(page->ClientToScreen(onPage)));
        event.SetEventObject(bar);
        // The button counts as held for the press and the motions and as up for the release, the
        // state a real drag would report.
        event.m_leftDown = type != wxEVT_LEFT_UP;
        bar->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
    wxPanel* page;
    std::vector<platform::AppMessage> messages;
};

TEST_F(SplitterFixture, ReleaseMovesTheBarWithinItsRangeAndTellsTheDistance)
{
    struct Case
    {
        const char* what;
        bool vertical;
        std::vector<int> moves; // along the axis, on the page
        int delta;
    };
    // The distance is the clamped end minus the centre: 242 - 202 = 40, while 500 stops at 300 and
    // gives 98, and 10 stops at 100 and gives -102. For the horizontal bar, 170 - 122 = 48.
    const Case cases[] = {
        {"a click", true, {}, 0},
        {"a drag to the right", true, {230, 242}, 40},
        {"past the maximum", true, {290, 500}, 98},
        {"past the minimum", true, {10}, -102},
        {"a horizontal bar downwards", false, {150, 170}, 48},
        {"a horizontal bar past its maximum", false, {900}, 98},
    };
    for (const Case& c : cases)
    {
        messages.clear();
        // The bar's centre starts at 202 (vertical) or 122 (horizontal); range 100 to 300 or 20 to 220.
        auto* bar = c.vertical ? new CSplitterControl(page, wxRect(200, 10, 30, 200))
                               : new CSplitterControl(page, wxRect(10, 120, 300, 30));
        // No direction is passed in: 30 by 200 has to come out vertical and 300 by 30 horizontal,
        // with the short side reduced to 5. That puts the centre at 200 + 5 / 2 = 202.
        ASSERT_EQ(bar->IsVertical(), c.vertical) << c.what;
        ASSERT_EQ(c.vertical ? bar->GetSize().x : bar->GetSize().y, 5) << c.what;
        bar->m_nMin = c.vertical ? 100 : 20;
        bar->m_nMax = c.vertical ? 300 : 220;
        const int centre = c.vertical ? 202 : 122;
        auto at = [&](int along) { return c.vertical ? wxPoint(along, 50) : wxPoint(50, along); };

        Mouse(bar, wxEVT_LEFT_DOWN, at(centre));
        EXPECT_TRUE(bar->IsDragging());
        for (int move : c.moves)
        {
            Mouse(bar, wxEVT_MOTION, at(move));
            const int expected = std::clamp(move, bar->m_nMin, bar->m_nMax);
            EXPECT_EQ(bar->GetTrackingPoint(), expected) << c.what;
            const wxRect first = bar->GetTrackingLine(0)->GetRect();
            const wxRect second = bar->GetTrackingLine(1)->GetRect();
            EXPECT_TRUE(bar->GetTrackingLine(0)->IsShown()) << c.what;
            // The lines lie on either side of the tracked point: at 242 they are at 241 and 243.
            EXPECT_EQ(c.vertical ? first.x : first.y, expected - 1) << c.what;
            EXPECT_EQ(c.vertical ? second.x : second.y, expected + 1) << c.what;
            EXPECT_EQ(c.vertical ? first.height : first.width, c.vertical ? 200 : 300) << "the bar's length";
        }
        // Taken before the release, which hides the lines. Two cases get here and write the same
        // file, so the later one's picture remains.
        if (c.moves.size() > 1 && c.vertical)
            SaveScreenshot(frame, "splitter-dragging");
        // The release uses the raw last point, even outside the range, so the distance must be
        // clamped here too. A click is released where it was pressed and still sends its message,
        // with distance 0.
        Mouse(bar, wxEVT_LEFT_UP, at(c.moves.empty() ? centre : c.moves.back()));
        EXPECT_FALSE(bar->IsDragging());
        EXPECT_FALSE(bar->GetTrackingLine(0)->IsShown()) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].message, 0x806D);
        EXPECT_EQ(messages[0].wParam, CSplitterControl::kId);
        EXPECT_EQ(messages[0].lParam, c.delta) << c.what;
        const wxRect rect = bar->GetRect();
        EXPECT_EQ(c.vertical ? rect.x + rect.width / 2 : rect.y + rect.height / 2, centre + c.delta)
            << c.what << ": the bar lands where the line was";
        // The weak reference becomes null when the line is destroyed, so it can be tested
        // afterwards, where a plain pointer would dangle. It must be taken while the bar still
        // exists.
        wxWeakRef<wxWindow> line = bar->GetTrackingLine(0);
        bar->Destroy();
        testlib::PumpUntil([&] { return !line; });
        EXPECT_FALSE(line) << "the lines go with the bar";
    }
}

} // namespace
