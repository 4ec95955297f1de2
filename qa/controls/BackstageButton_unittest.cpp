/*
 * Drives one CMyBackstageButton with made-up mouse events and checks its pressed, highlighted and
 * checked states, the click events it sends and the pixels it paints. The fixture builds a real
 * window and waits until the button has a size, because the tests take their mouse positions and
 * bitmap size from it. Tests send events through Mouse, which bypasses the real pointer, and then
 * read the button's state, the ids gathered in clicks, or a picture that Drawn renders off screen.
 * State carries over from step to step within a test, so the order of the events matters.
 */
#include "controls/MyBackstageButton.h"

#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace
{

struct BackstageFixture : testing::Test
{
    BackstageFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Home", wxPoint(40, 40), wxSize(320, 260)))
    {
        panel = new wxPanel(frame);
        panel->SetBackgroundColour(wxColour(250, 250, 250));
        button = new CMyBackstageButton(panel, 1002, "Open an experiment");
        button->SetImage(389);
        button->m_nTextMargin = 40;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(button, 0, wxEXPAND | wxALL, 10);
        panel->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // Drawn makes a bitmap of the client size and the tests halve the height, so the button
        // must have a real height before a test begins.
        testlib::PumpUntil([&] { return button->IsShownOnScreen() && button->GetClientSize().y > 0; });
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
    }
    // Destroying the frame takes the panel and the button with it. It happens in the destructor's
    // body, while clicks, which the bound handler writes to, still exists.
    ~BackstageFixture() override { testlib::DestroyNow(frame); }

    void Mouse(wxEventType type, wxPoint at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(button);
        // A motion counts as a drag with the left button held; entering, leaving and releasing are
        // sent with it up.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION;
        button->GetEventHandler()->ProcessEvent(event);
    }

    // What the button draws now, read back from a bitmap of its size.
    wxImage Drawn() const
    {
        wxBitmap bitmap(button->GetClientSize(), 24);
        {
            // The inner scope ends the memory DC, which lets go of the bitmap before it is
            // converted to an image.
            wxMemoryDC dc(bitmap);
            button->DrawButton(dc);
        }
        return bitmap.ConvertToImage();
    }

    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* frame;
    wxPanel* panel;
    CMyBackstageButton* button;
    std::vector<int> clicks;
};

TEST_F(BackstageFixture, ClickOnlyWhenReleasedOverTheButton)
{
    const wxPoint inside(20, button->GetClientSize().y / 2);
    // An x of -20 lies left of the client area, at the same height as the inside point.
    const wxPoint outside(-20, inside.y);
    Mouse(wxEVT_ENTER_WINDOW, inside);
    EXPECT_TRUE(button->IsHighlighted());
    Mouse(wxEVT_LEFT_DOWN, inside);
    EXPECT_TRUE(button->IsPushed());
    Mouse(wxEVT_LEFT_UP, inside);
    EXPECT_EQ(clicks, std::vector<int>{1002});
    EXPECT_FALSE(button->IsPushed());

    Mouse(wxEVT_LEFT_DOWN, inside);
    Mouse(wxEVT_MOTION, outside);
    EXPECT_FALSE(button->IsPushed()) << "dragged off, the button comes up";
    Mouse(wxEVT_LEFT_UP, outside);
    EXPECT_EQ(clicks.size(), 1u) << "a press let go elsewhere is no click";

    button->SetCheck(true);
    Mouse(wxEVT_LEAVE_WINDOW, outside);
    EXPECT_TRUE(button->IsPushed()) << "checked: drawn pressed without the mouse";
    button->Enable(false);
    // The events go straight to the button's handlers, so it is the button's own handling that
    // must ignore them while disabled.
    Mouse(wxEVT_LEFT_DOWN, inside);
    Mouse(wxEVT_LEFT_UP, inside);
    EXPECT_EQ(clicks.size(), 1u) << "a disabled button gives no click";
}

TEST_F(BackstageFixture, DrawsPageBackgroundHighlightAndPushedStates)
{
    const wxSize size = button->GetClientSize();
    // These sizes keep the sampled points apart. A pointer 20 pixels high and centred in 31 rows
    // would start at about row 5, clear of the row 1 sampled below.
    ASSERT_GT(size.x, 60);
    ASSERT_GT(size.y, 30) << "tall enough for its picture and text";
    const int mid = size.y / 2;

    wxImage plain = Drawn();
    EXPECT_EQ(At(plain, size.x - 3, 2), wxColour(250, 250, 250)) << "the page shows through";

    Mouse(wxEVT_ENTER_WINDOW, wxPoint(20, mid));
    wxImage over = Drawn();
    // Both samples lie on row 2, so they differ by column alone: the highlight is darker at the
    // left edge than at half width.
    const wxColour edge = At(over, 0, 2);
    const wxColour middle = At(over, size.x / 2, 2);
    EXPECT_NEAR(edge.Red(), 9, 3);
    EXPECT_NEAR(edge.Green(), 83, 3);
    EXPECT_NEAR(edge.Blue(), 181, 3);
    EXPECT_NEAR(middle.Red(), 89, 3);
    EXPECT_NEAR(middle.Green(), 155, 3);
    EXPECT_NEAR(middle.Blue(), 244, 3);
    EXPECT_EQ(At(over, size.x - 3, mid), *wxWHITE) << "the pointer at the right edge";
    EXPECT_NE(At(over, size.x - 3, 1), *wxWHITE) << "the pointer is 20 pixels high at most";

    // The mouse is still over the button here, so this also shows that the checked look wins over
    // the highlight.
    button->SetCheck(true);
    wxImage pushed = Drawn();
    EXPECT_EQ(At(pushed, size.x / 2, 2), wxColour(0xE8, 0xF1, 0xFC));
    EXPECT_EQ(At(pushed, size.x / 2, 0), wxColour(0x52, 0x7D, 0xE0)) << "framed";
    EXPECT_EQ(At(pushed, 0, mid), wxColour(0x52, 0x7D, 0xE0));
    // Drawn paints into a bitmap of its own, so the window needs a repaint before its picture is
    // saved.
    button->Refresh();
    SaveScreenshot(frame, "backstage-checked");
    button->SetCheck(false);
    button->Refresh();
    SaveScreenshot(frame, "backstage-highlighted");
}

} // namespace
