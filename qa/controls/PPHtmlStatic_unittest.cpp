/*
 * Shows small pieces of markup in a real control, moves and clicks a simulated mouse over their
 * links, and checks the messages, cursors, tooltips and layout that follow. Link messages go to a
 * separate event handler, which keeps the text of those carrying the expected number. Link
 * positions are known only after painting, so a test shows its markup first, then asks for a
 * link's point and sends mouse events there. The event loop runs after each event so that queued
 * messages arrive before the checks.
 */
#include "controls/PPHtmlStatic.h"

#include "controls/RichToolTip.h"
#include "platform/AppMessage.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;

// The same number is given to the control and tested in the recorder, so other application
// messages are left out of the list.
constexpr int kLinkMessage = WM_APP + 7;

// A frame with the control and a recorder of the numbers its links send.
class HtmlStaticTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        m_frame = new wxFrame(nullptr, wxID_ANY, "html", wxPoint(50, 50), wxSize(500, 300));
        m_html = new CPPHtmlStatic(m_frame, 1090, wxString(), wxPoint(0, 0), wxSize(500, 300));
        m_html->SetLinkTarget(&m_owner, kLinkMessage, 0);
        m_html->CreateToolTip();
        // Bound to a plain event handler instead of a window, so only messages addressed to it
        // arrive, with no others passed up from child windows.
        m_owner.Bind(platform::EVT_APP_MESSAGE,
                     [this](wxThreadEvent& event)
                     {
                         const platform::AppMessage message = platform::GetAppMessage(event);
                         if (message.message == kLinkMessage)
                             m_received.push_back(message.text);
                     });
        m_frame->Show();
        Paint();
    }
    // The frame goes first, while the handler that its control points to still exists as a member.
    void TearDown() override { testlib::DestroyNow(m_frame); }

    void Paint()
    {
        m_frame->Refresh();
        m_frame->Update();
        // The condition is never true, so this runs the event loop for the full 100 ms.
        testlib::PumpUntil([] { return false; }, 100ms);
    }
    void Show(const wxString& markup)
    {
        m_html->SetLabel(markup);
        Paint();
        // Link areas come from drawing, so this wait has to pass before LinkPoint can find
        // anything. ASSERT_TRUE returns from the function, which is why it must return void.
        ASSERT_TRUE(testlib::PumpUntil([&] { return !m_html->GetDrawer().GetLinkAreas().empty(); }));
    }
    // The screen point in the middle of the first area of link n.
    wxPoint LinkPoint(int n)
    {
        for (const auto& area : m_html->GetDrawer().GetLinkAreas())
            if (area.nIndexLink == n)
                return m_html->ClientToScreen(
                    wxPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2));
        // The function returns a value, so a fatal assertion cannot be used here; the failure is
        // recorded and a default point returned.
        ADD_FAILURE() << "no link " << n;
        return {};
    }
    // The mouse is driven by events sent to the control: tests that run at once share the
    // display's one pointer.
    void Send(wxEventType type, const wxPoint& screenPoint)
    {
        wxMouseEvent event(type);
        const wxPoint client = m_html->ScreenToClient(screenPoint);
        event.SetPosition(client);
        event.m_x = client.x;
        event.m_y = client.y;
        // Only the press carries the button state; the moves and the release are sent with the
        // button up.
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        event.SetEventObject(m_html);
        event.SetId(m_html->GetId());
        // The handler runs inside this call, but messages it queues are delivered by the pumping
        // that follows.
        m_html->GetEventHandler()->ProcessEvent(event);
        testlib::PumpUntil([] { return false; }, 40ms);
    }
    void MoveTo(const wxPoint& point) { Send(wxEVT_MOTION, point); }
    void Press(const wxPoint& point)
    {
        // A move comes first, as with a real mouse, so the control already knows which link is
        // under the pointer when the button goes down.
        MoveTo(point);
        Send(wxEVT_LEFT_DOWN, point);
    }
    void Release(const wxPoint& point)
    {
        MoveTo(point);
        Send(wxEVT_LEFT_UP, point);
    }

    wxFrame* m_frame = nullptr;
    CPPHtmlStatic* m_html = nullptr;
    wxEvtHandler m_owner;
    std::vector<wxString> m_received;
};

TEST_F(HtmlStaticTest, AMsgLinkSendsItsNumberOnThePress)
{
    Show("<a msg=\"3\">Start</a>   <a msg=\"3x\">Bad</a>   <a msg=\"-1\">Minus</a>");
    Press(LinkPoint(0));
    // Delivered on the press, before any release.
    EXPECT_EQ(std::vector<wxString>{"3"}, m_received);
    EXPECT_EQ(CPPHtmlDrawer::eCursor::Hand, m_html->GetLinkCursor());
    // This point is inside the client area but away from the text. Releasing there adds no second
    // message, so the press alone counts.
    Release(m_html->ClientToScreen(wxPoint(450, 250)));
    EXPECT_EQ(std::vector<wxString>{"3"}, m_received);

    // Not a number: nothing. "-1": the arrow cursor, and it sends "-1".
    Press(LinkPoint(1));
    Release(LinkPoint(1));
    Press(LinkPoint(2));
    EXPECT_EQ(CPPHtmlDrawer::eCursor::Arrow, m_html->GetLinkCursor());
    Release(LinkPoint(2));
    EXPECT_EQ((std::vector<wxString>{"3", "-1"}), m_received);
}

TEST_F(HtmlStaticTest, AnEmptyTargetShowsNoHandAndDoesNothing)
{
    // Neither link has a target that can be sent: one is empty, the other is a script address. The
    // first has a tip text as well, and still no tip may appear.
    Show("<a msg=\"\" ttdescr=\"tip\">Empty</a> <a href=\"javascript:alert(1)\">Script</a>");
    MoveTo(LinkPoint(0));
    EXPECT_EQ(CPPHtmlDrawer::eCursor::Unchanged, m_html->GetLinkCursor());
    EXPECT_FALSE(m_html->GetToolTipWindow()->IsActive());
    Press(LinkPoint(0));
    Release(LinkPoint(0));
    Press(LinkPoint(1));
    Release(LinkPoint(1));
    EXPECT_TRUE(m_received.empty());
}

TEST_F(HtmlStaticTest, HoverRedrawsWithoutANewLayoutAndShowsTheTip)
{
    Show("<a msg=1 tticon=2 ttdescr=\"one[nl]two\">First</a>   <a msg=2 tticon=7 tttitle=\"T\">Second</a>");
    // Taken after the label has been laid out, so any increase by the end of the test would come
    // from hovering.
    const int layouts = m_html->GetLayoutCount();
    MoveTo(LinkPoint(0));
    // The tip may come up some time after the move, so it is waited for. Its text is split at [nl]
    // into two lines.
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_html->GetToolTipWindow()->IsShown(); }));
    EXPECT_EQ((std::vector<wxString>{"one", "two"}), m_html->GetToolTipWindow()->GetLines());
    EXPECT_EQ(2, m_html->GetToolTipWindow()->GetIcon());
    EXPECT_EQ(0, m_html->GetDrawer().GetHoverLink());
    MoveTo(LinkPoint(1));
    Paint();
    EXPECT_EQ(1, m_html->GetDrawer().GetHoverLink());
    // Icon 7 is no icon.
    EXPECT_EQ(0, m_html->GetToolTipWindow()->GetIcon());
    EXPECT_EQ("T", m_html->GetToolTipWindow()->GetTitle());
    MoveTo(m_html->ClientToScreen(wxPoint(450, 250)));
    Paint();
    // -2 is what the drawer reports when the pointer is over no link.
    EXPECT_EQ(-2, m_html->GetDrawer().GetHoverLink());
    EXPECT_FALSE(m_html->GetToolTipWindow()->IsShown());
    EXPECT_EQ(layouts, m_html->GetLayoutCount());
}

TEST_F(HtmlStaticTest, MarginsPlaceTheTextUnlessCentred)
{
    m_html->SetMargins(20, 20);
    Show("<a msg=1>x</a>");
    EXPECT_EQ(wxPoint(20, 20), m_html->GetTextRect().GetTopLeft());
    m_html->SetAlignment(CPPHtmlStatic::ALIGN_HCENTER | CPPHtmlStatic::ALIGN_VCENTER);
    Paint();
    const wxRect r = m_html->GetTextRect();
    const wxSize client = m_html->GetClientSize();
    // Centring wins over the margins of 20 still set: in a client area 500 wide, a text 40 wide
    // would start at (500 - 40) / 2 = 230.
    EXPECT_EQ(wxPoint((client.x - r.width) / 2, (client.y - r.height) / 2), r.GetTopLeft());
}

TEST_F(HtmlStaticTest, ADisabledControlIsEmbossedAndIgnoresClicks)
{
    Show("<a msg=\"4\">Stop</a>");
    // Taken while the control is enabled and used again for all the clicks, so both halves of the
    // test press the same spot.
    const wxPoint link = LinkPoint(0);
    m_html->Enable(false);
    Paint();
    // The embossed look takes two passes over the text, the normal look one.
    EXPECT_EQ(2, m_html->GetLastPaintPasses());
    // The events go straight to the control's handler, so the system does not hold them back from
    // a disabled window; the control itself has to ignore them.
    Press(link);
    Release(link);
    EXPECT_TRUE(m_received.empty());
    m_html->Enable(true);
    Paint();
    EXPECT_EQ(1, m_html->GetLastPaintPasses());
    Press(link);
    Release(link);
    EXPECT_EQ(std::vector<wxString>{"4"}, m_received);
}

} // namespace
