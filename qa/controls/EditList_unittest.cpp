/*
 * Clicks and types into an editable list through synthetic events and checks which cell is hit,
 * when an edit opens and which text it leaves behind. Cell positions come from the list's own
 * rectangles, and presses go to its separate row window. An edit needs two presses: the first
 * focuses the row, a later one on an editable cell opens the edit. Return and scrolling keep the
 * typed text, Escape drops it. Press() and Key() pump events afterwards, so the tests can look at
 * the result at once.
 */
#include "controls/InPlaceEdit.h"
#include "controls/MyEditListCtrl.h"

#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace
{

struct EditListFixture : testing::Test
{
    EditListFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Trials", wxPoint(40, 40), wxSize(420, 240)))
    {
        list = new CMyEditListCtrl(frame, 1172);
        // The columns start at 0, 80, 180 and 183 and end at 273. The 3 pixel column is there to
        // be refused as too narrow to edit.
        const std::pair<const char*, int> columns[] = {
            {"Trial", 80}, {"Start", 100}, {"", 3}, {"Duration", 90}};
        for (int n = 0; n < 4; ++n)
            list->AppendColumn(columns[n].first, n == 3 ? wxLIST_FORMAT_RIGHT : wxLIST_FORMAT_LEFT,
                               columns[n].second);
        for (int n = 0; n < 5; ++n)
        {
            list->InsertItem(n, wxString::Format("Trial %d", n + 1));
            list->SetItem(n, 1, "0h30");
            list->SetItem(n, 3, "5m");
        }
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        frame->SetSizer(sizer);
        // List events travel up to the parent, so the frame hears of a finished edit as an owner
        // would.
        frame->Bind(wxEVT_LIST_END_LABEL_EDIT,
                    [this](wxListEvent& event) { ended.push_back(event.GetLabel()); });
        frame->Show();
        frame->Layout();
        testlib::PumpUntil([&] { return list->IsShownOnScreen(); });
    }
    ~EditListFixture() override { testlib::DestroyNow(frame); }

    // The middle of a cell, in the list's client coordinates, from the list's own rectangles.
    wxPoint CellCentre(long item, int column) const
    {
        wxRect rect;
        list->GetSubItemRect(item, column, rect);
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }

    void Press(wxPoint inList)
    {
        wxWindow* rows = list->GetRowWindow();
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        // The rows are a child window with its own origin, below the header, so the point goes
        // from list to screen to row coordinates. Sent unconverted, it would hit another row.
        event.SetPosition(rows->ScreenToClient(list->ClientToScreen(inList)));
        event.SetEventObject(rows);
        event.m_leftDown = true;
        rows->GetEventHandler()->ProcessEvent(event);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetPosition(event.GetPosition());
        up.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(up);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    void Key(wxWindow* window, int key)
    {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }

    wxFrame* frame;
    CMyEditListCtrl* list;
    std::vector<wxString> ended;
};

TEST_F(EditListFixture, CellsAreFoundByColumnWidths)
{
    ASSERT_NE(list->GetRowWindow(), nullptr) << "the row window, found through the list's member";
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    struct Case
    {
        wxPoint point;
        CMyEditListCtrl::tCell cell;
    };
    // The points sit on the column borders: 79 is the last pixel of column 0 and 80 the first of
    // column 1, 181 falls in the narrow column, 272 is the last pixel of column 3 and 273 is
    // outside. One row height further down gives item 2; five rows down from item 1 lies past the
    // last item, 4, so there is no cell.
    const Case cases[] = {
        {{row.x + 2, row.y + 2}, {1, 0}},
        {{row.x + 79, row.y + 2}, {1, 0}},
        {{row.x + 80, row.y + 2}, {1, 1}},
        {{row.x + 181, row.y + row.height - 1}, {1, 2}},
        {{row.x + 183, row.y + 2}, {1, 3}},
        {{row.x + 272, row.y + 2}, {1, 3}},
        {{row.x + 273, row.y + 2}, {-1, -1}},
        {{row.x + 90, row.y + row.height}, {2, 1}},
        {{row.x + 90, row.y + 5 * row.height + 4}, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list->CellHitTest(c.point), c.cell) << c.point.x << "," << c.point.y;
}

TEST_F(EditListFixture, ASecondClickOnAFocusedRowsCellEditsIt)
{
    Press(CellCentre(2, 1));
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 2);
    EXPECT_EQ(list->GetCellEdit(), nullptr) << "the first click only focuses the row";

    Press(CellCentre(2, 0));
    EXPECT_EQ(list->GetCellEdit(), nullptr) << "the first column is not edited";
    Press(CellCentre(2, 2));
    EXPECT_EQ(list->GetCellEdit(), nullptr) << "nor a column under 5 pixels";

    // Row 2 still has the focus from the first press, so this single press is enough to open the
    // edit.
    Press(CellCentre(2, 1));
    CInPlaceEdit* edit = list->GetCellEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetId(), 1254);
    EXPECT_EQ(edit->GetValue(), "0h30");
    wxRect cell;
    list->GetSubItemRect(2, 1, cell);
    EXPECT_EQ(edit->GetPosition().x, cell.x + 4);
    SaveScreenshot(frame, "edit-list");
    edit->ChangeValue("1h15");
    Key(edit, WXK_RETURN);
    EXPECT_EQ(list->GetItemText(2, 1), "1h15") << "the text the edit ends with";
    EXPECT_EQ(ended, std::vector<wxString>{"1h15"}) << "the owner hears of it";

    Press(CellCentre(2, 3));
    edit = list->GetCellEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->HasFlag(wxTE_RIGHT)) << "aligned as its column";
    edit->ChangeValue("9m");
    Key(edit, WXK_ESCAPE);
    EXPECT_EQ(list->GetItemText(2, 3), "5m") << "Escape keeps the old text";

    Press(CellCentre(2, 1));
    ASSERT_NE(list->GetCellEdit(), nullptr);
    list->GetCellEdit()->ChangeValue("2h");
    wxScrollWinEvent scroll(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    list->GetRowWindow()->GetEventHandler()->ProcessEvent(scroll);
    // The edit may close after the scroll event has returned, so the test waits up to 500 ms for
    // it.
    testlib::PumpUntil([&] { return list->GetCellEdit() == nullptr; }, std::chrono::milliseconds(500));
    EXPECT_EQ(list->GetCellEdit(), nullptr) << "scrolling ends the edit";
    EXPECT_EQ(list->GetItemText(2, 1), "2h") << "keeping its text";
}

TEST_F(EditListFixture, NoEditWithoutLabelEditing)
{
    list->SetWindowStyleFlag(list->GetWindowStyleFlag() & ~wxLC_EDIT_LABELS);
    // The same two presses open an edit when the style is set, so the missing style alone makes
    // the difference here.
    Press(CellCentre(1, 1));
    Press(CellCentre(1, 1));
    EXPECT_EQ(list->GetCellEdit(), nullptr);
}

} // namespace
