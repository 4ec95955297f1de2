/*
 * Checks how a report panel of the ribbon lays out a combo with the buttons under it, first as
 * pure arithmetic and then in a live window. PlaceElements takes the sizes, combo first, and gives
 * back one position per element plus the panel's width. The second test builds a real bar and
 * checks the same pattern by comparing window positions, since pixel heights depend on the
 * platform.
 */
#include "reports/ui/RibbonPanelCombo.h"

#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/page.h>

#include <chrono>
#include <vector>

namespace
{

TEST(RibbonPanelCombo, TheComboTakesTheFirstRowAndTheButtonsTheTwoBelow)
{
    const wxSize combo(200, 30);
    // With these sizes the second row starts at y 30, under the combo, and the third at 50, one
    // button lower. The right column starts at half the panel's width, so 100 of 200; in the last
    // case 60 + 70 gives 130 and the column starts at 65.
    const wxSize button(60, 20);
    const struct
    {
        const char* name;
        std::vector<wxSize> sizes;
        std::vector<wxPoint> places;
        int width;
    } cases[] = {
        {"one button goes to the third row", {combo, button}, {{0, 0}, {0, 60}}, 200},
        {"two buttons under each other", {combo, button, button}, {{0, 0}, {0, 30}, {0, 50}}, 200},
        {"four buttons two by two, the even ones right",
         {combo, button, button, button, button},
         {{0, 0}, {0, 30}, {100, 30}, {0, 50}, {100, 50}},
         200},
        {"buttons wider than the combo widen the panel",
         {wxSize(80, 30), button, wxSize(70, 20), button, button},
         {{0, 0}, {0, 30}, {65, 30}, {0, 50}, {65, 50}},
         130},
    };
    for (const auto& c : cases)
    {
        int width = 0;
        EXPECT_EQ(c.places, CMyRibbonPanelCombo::PlaceElements(c.sizes, width)) << c.name;
        EXPECT_EQ(c.width, width) << c.name;
    }
}

TEST(RibbonPanelCombo, APanelInTheBarPlacesItsWindowsSo)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "panel", wxDefaultPosition, wxSize(600, 200));
    auto* bar = new wxRibbonBar(frame);
    auto* page = new wxRibbonPage(bar, wxID_ANY, "Reports");
    auto* panel = new CMyRibbonPanelCombo(page, "Report", wxNullBitmap);
    std::vector<wxWindow*> windows;
    windows.push_back(
        new wxButton(panel, wxID_ANY, "a long combo stands in", wxDefaultPosition, wxSize(240, -1)));
    for (const char* label : {"New", "Delete", "Edit", "Copy"})
        windows.push_back(new wxButton(panel, wxID_ANY, label));
    for (wxWindow* window : windows)
        panel->AddElement(window);
    bar->Realize();
    frame->Show();
    // Positions are read only after the pending events have run.
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
    const wxPoint combo = windows[0]->GetPosition();
    EXPECT_EQ(combo.x, windows[1]->GetPosition().x);
    EXPECT_GT(windows[1]->GetPosition().y, combo.y);
    EXPECT_EQ(windows[1]->GetPosition().y, windows[2]->GetPosition().y);
    EXPECT_EQ(combo.x + 120, windows[2]->GetPosition().x) << "the right column starts half way";
    EXPECT_GT(windows[3]->GetPosition().y, windows[1]->GetPosition().y);
    EXPECT_LE(panel->GetBestSize().x, 240 + 40) << "as wide as the combo, not as all its windows";
    testlib::DestroyNow(frame);
}

} // namespace
