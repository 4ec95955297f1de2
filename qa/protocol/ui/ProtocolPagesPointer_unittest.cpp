// Driven through the display's pointer: run alone (the program is serial).
#include "ProtocolEditorFixture.h"
#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

namespace
{

// Clicked as a user does: the list's own selection event, not a call of the page change.
TEST_F(ProtocolEditor, AClickOnAPageOfTheListShowsThatPage)
{
    auto dialog = WalkNewProtocol("Maze");
    dialog->SetSize(0, 0, 1100, 800);
    dialog->Raise();
    wxListCtrl* list = dialog->GetPageList();
    ASSERT_TRUE(testlib::PumpUntil([&] { return list->IsShownOnScreen(); }));
    wxUIActionSimulator sim;
    for (int page : {CDlgProtocol::kPageFlow, CDlgProtocol::kPageSource, CDlgProtocol::kPageReports})
    {
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(page, rect, wxLIST_RECT_ICON));
        const wxPoint centre = list->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2);
        sim.MouseMove(centre);
        testlib::PumpUntil([&] { return wxGetMousePosition() == centre; }, std::chrono::seconds(1));
        sim.MouseClick();
        testlib::PumpUntil([&] { return dialog->GetCurrentPage() == page; }, std::chrono::seconds(2));
        EXPECT_EQ(page, dialog->GetCurrentPage());
    }
}

} // namespace
