#include "controls/BigHeaderCtrl.h"
#include "reports/ui/FFListCtrl.h"

#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{

void Wait(std::chrono::milliseconds time)
{
    testlib::PumpUntil([] { return false; }, time);
}

// With the mouse, as the user does it: the list is rebuilt in the new order.
TEST(HeaderDrag, TheThirdHeaderDroppedBeforeTheFirstComesFirst)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Samples", wxPoint(50, 50), wxSize(500, 250));
    auto* list = new CFFListCtrl(frame, 1128);
    list->SetColumns("1:12:2:80|1:13:1:100|1:23:1:90|");
    frame->Show();
    frame->Raise();
    testlib::PumpUntil([&] { return frame->IsActive(); }, 2s);
    Wait(200ms);
    CBigHeaderCtrl* header = list->GetHeader();
    const int y = header->GetClientSize().y / 2;
    const wxPoint third = header->ClientToScreen(wxPoint(80 + 100 + 45, y));
    const wxPoint first = header->ClientToScreen(wxPoint(15, y));
    wxUIActionSimulator sim;
    sim.MouseMove(third);
    Wait(50ms);
    sim.MouseDown();
    Wait(50ms);
    for (int step = 1; step <= 10; ++step)
    {
        sim.MouseMove(third + (first - third) * step / 10);
        Wait(30ms);
    }
    sim.MouseUp();
    testlib::PumpUntil([&] { return list->m_DisplayedIds.front() == 23; }, 2s);
    // 25 and 24 came from the default layout.
    EXPECT_EQ(list->m_DisplayedIds, (std::vector<int>{23, 12, 13, 25, 24}));
    EXPECT_TRUE(ColumnArrayToText(list->m_Columns).StartsWith("1:23:1:90|1:12:2:80|1:13:1:100|"))
        << ColumnArrayToText(list->m_Columns);
    EXPECT_EQ(list->GetColumnWidth(0), 90);
    // The header's own reordering was cancelled: the columns were rebuilt in the new order.
    const wxArrayInt order = header->GetColumnsOrder();
    ASSERT_EQ(order.size(), 5u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], int(i));
    testlib::DestroyNow(frame);
}

} // namespace
