// Driven through the display's pointer: run alone (the program is serial).

#include "PictTestUtil.h"

#include <wx/uiaction.h>

#include <dlfcn.h>

namespace
{

// The wheel is buttons 4 and 5 of the X pointer, which the toolkit's simulator does not press:
// they go through the XTest extension, looked up at run time.
class CWheel
{
public:
    CWheel()
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
        // Leaves m_display null, as does a missing function or a refused connection, so IsOk
        // covers every way of failing.
        if (!m_x11 || !m_xtst)
            return;
        m_open = reinterpret_cast<void* (*)(const char*)>(dlsym(m_x11, "XOpenDisplay"));
        m_flush = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XFlush"));
        m_close = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XCloseDisplay"));
        m_button = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(m_xtst, "XTestFakeButtonEvent"));
        // All four functions must be found before connecting, because Turn and the destructor call
        // them unchecked. A null name opens the display given by the DISPLAY variable.
        if (m_open && m_flush && m_close && m_button)
            m_display = m_open(nullptr);
    }
    ~CWheel()
    {
        // The connection is closed first, while the library holding m_close is still loaded.
        if (m_display)
            m_close(m_display);
        if (m_xtst)
            dlclose(m_xtst);
        if (m_x11)
            dlclose(m_x11);
    }
    bool IsOk() const { return m_display != nullptr; }
    // up: away from the user, which zooms in.
    void Turn(bool up)
    {
        const unsigned button = up ? 4 : 5;
        // A press and its release make one notch. The flush is needed because this connection has
        // no event loop of its own that would send the buffered requests. Call only when IsOk.
        m_button(m_display, button, 1, 0);
        m_button(m_display, button, 0, 0);
        m_flush(m_display);
    }

private:
    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    void* (*m_open)(const char*) = nullptr;
    int (*m_flush)(void*) = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_button)(void*, unsigned, int, unsigned long) = nullptr;
};

struct PictPointer : PictFixture
{
    PictPointer() : PictFixture({600, 400}, true)
    {
        frame->Raise();
        const cv::Mat image = Frame(600, 400);
        picture->SetImage(&image, 0, true);
        picture->SetZoomStep(4);
        // Screen coordinates and pointer input mean something only once the window is on the
        // screen.
        testlib::PumpUntil([&] { return picture->IsShownOnScreen(); });
        wxYield();
    }

    void Settle()
    {
        // Simulated input travels through the X server and comes back later, so one yield may find
        // nothing yet; ten rounds give it at least 100 ms.
        for (int i = 0; i < 10; ++i)
        {
            wxYield();
            wxMilliSleep(10);
        }
    }

    wxUIActionSimulator sim;
};

TEST_F(PictPointer, TheWheelKeepsThePointUnderTheCursor)
{
    CWheel wheel;
    ASSERT_TRUE(wheel.IsOk());
    // Off the centre of the 600 by 400 client on purpose: zooming about the centre would move the
    // pixel under this point.
    const wxPoint client(420, 130);
    sim.MouseMove(picture->ClientToScreen(client));
    Settle();
    // Measured once, before the first turn, so that small shifts cannot add up unnoticed over the
    // three turns.
    const cv::Point before = picture->ClientToImage(client);
    for (const bool up : {true, true, false})
    {
        const double zoom = picture->GetZoom();
        wheel.Turn(up);
        ASSERT_TRUE(testlib::PumpUntil([&] { return picture->GetZoom() != zoom; })) << up;
        Settle();
        // The scroll range allows it here: the image pixel under the cursor is the same.
        const cv::Point after = picture->ClientToImage(client);
        EXPECT_NEAR(after.x, before.x, 1) << picture->GetZoom();
        EXPECT_NEAR(after.y, before.y, 1) << picture->GetZoom();
    }
    // Two steps in and one out from step 4 end at step 5, which is 125 %.
    EXPECT_DOUBLE_EQ(picture->GetZoom(), 1.25);
}

TEST_F(PictPointer, ARightDragOfTwoPixelsOpensTheMenuAndThreeDoesNot)
{
    int menus = 0;
    picture->m_onContextMenu = [&](CMyPict&, wxPoint) { ++menus; };
    picture->SetZoomStep(7);
    const wxPoint start = picture->ClientToScreen(wxPoint(300, 200));
    // The press without movement comes last, which also shows that the drag of three pixels before
    // it left nothing behind that suppresses the menu.
    for (const auto& [distance, opens] : {std::pair{2, true}, std::pair{3, false}, std::pair{0, true}})
    {
        menus = 0;
        sim.MouseMove(start);
        Settle();
        sim.MouseDown(wxMOUSE_BTN_RIGHT);
        Settle();
        // One pixel at a time: the distance counts from the press, not from the last move.
        for (int d = 1; d <= distance; ++d)
        {
            sim.MouseMove(start + wxPoint(d, 0));
            Settle();
        }
        sim.MouseUp(wxMOUSE_BTN_RIGHT);
        Settle();
        // Where a menu is due, waits up to 2 s and stops as soon as it comes; otherwise the whole
        // 300 ms pass, to catch one that comes late.
        testlib::PumpUntil([&] { return menus > 0; }, std::chrono::milliseconds(opens ? 2000 : 300));
        EXPECT_EQ(menus, opens ? 1 : 0) << distance;
        Settle();
    }
}

TEST_F(PictPointer, ARightDragPansTheImage)
{
    picture->SetZoomStep(7);
    // Starts away from the origin, leaving room to scroll either way.
    picture->SetScrollPosition(wxHORIZONTAL, 200);
    picture->SetScrollPosition(wxVERTICAL, 100);
    const wxPoint start = picture->ClientToScreen(wxPoint(300, 200));
    sim.MouseMove(start);
    Settle();
    sim.MouseDown(wxMOUSE_BTN_RIGHT);
    Settle();
    sim.MouseMove(start + wxPoint(-40, -25));
    Settle();
    sim.MouseUp(wxMOUSE_BTN_RIGHT);
    Settle();
    // The image follows the pointer, so the scroll position moves against it, one unit a pixel:
    // 200 + 40 = 240 across and 100 + 25 = 125 down.
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 240);
    EXPECT_EQ(picture->GetScrollPosition(wxVERTICAL), 125);
}

} // namespace
