/*
 * Checks CComboTree, a combo whose drop-down is a tree of protocols, groups and tests. The fixture
 * fills the tree, opens it and sends mouse events to the tree in its own coordinates, finding
 * labels and expand buttons from the tree's layout. The tests cover the height and direction of
 * the drop-down, which items give a value when marked, and scrolling with the wheel. Positions are
 * meaningful only for rows that are laid out and visible, so tests open the drop-down and bring an
 * item into view before clicking it.
 */
#include "controls/ComboTree.h"

#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <vector>

namespace
{

struct ComboTreeFixture : testing::Test
{
    // The position is a parameter so that a derived fixture can put the same window elsewhere on
    // the screen.
    explicit ComboTreeFixture(wxPoint at = wxPoint(40, 40))
        : frame(new wxFrame(nullptr, wxID_ANY, "Screenshot of a protocol", at, wxSize(360, 80)))
    {
        auto* panel = new wxPanel(frame);
        combo = new CComboTree(panel, 1140, wxDefaultPosition, wxSize(300, -1));
        combo->m_strPlaceholder = "Choose a test";
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(combo, 0, wxALL, 10);
        panel->SetSizer(sizer);
        // The combo's event travels up to the panel, and its integer is the value of the marked
        // item, or -1 for an item that gives none.
        panel->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) { chosen.push_back(event.GetInt()); });
        frame->Show();
        frame->Layout();
        testlib::PumpUntil([&] { return combo->IsShownOnScreen(); });
    }
    ~ComboTreeFixture() override
    {
        // Closes the drop-down first, so that it is not open while the combo's window goes away.
        if (combo->IsPopupShown())
            combo->Dismiss();
        testlib::DestroyNow(frame);
    }

    // A protocol with a group of tests in their states, then more protocols up to `protocols`.
    void Fill(int protocols = 1)
    {
        CTreeCombo& tree = combo->GetTree();
        const wxTreeItemId root = tree.AddRoot("");
        protocol = tree.AppendItem(root, "Open field", 8);
        group = tree.AppendItem(protocol, "Females", 7);
        // One image per test, in order: test 0 gets image 2, test 4 gets image 9 and test 9 gets
        // image 14. The values run from 100 to 109, so a value tells which test it came from.
        const int images[] = {2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
        for (int n = 0; n < 10; ++n)
        {
            tests.push_back(tree.AppendItem(group, wxString::Format("Test %d", n + 1), images[n]));
            tree.SetItemValue(tests.back(), 100 + n);
        }
        // The group carries a value as well, which shows later that marking a group gives -1 and
        // not this 7.
        tree.SetItemValue(group, 7);
        for (int n = 1; n < protocols; ++n)
            tree.AppendItem(root, wxString::Format("Protocol %d", n + 1), 8);
        // Expanding comes after the children are added, as an item without children has nothing to
        // expand.
        tree.Expand(protocol);
        tree.Expand(group);
    }

    void Open()
    {
        // This is a toggle, so the drop-down must be closed when Open is called.
        combo->ToggleDropDown();
        testlib::PumpUntil([&] { return combo->IsPopupShown() && combo->GetTree().IsShownOnScreen(); });
        // Handles pending painting now, before a test asks where the rows are.
        combo->GetTree().Update();
    }

    void Mouse(wxEventType type, wxPoint at)
    {
        CTreeCombo& tree = combo->GetTree();
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(&tree);
        event.m_leftDown = type == wxEVT_LEFT_DOWN;
        tree.GetEventHandler()->ProcessEvent(event);
    }

    // A click that should close the drop-down is waited for until it does; one that should not
    // is given a little time to do it wrongly.
    void Click(wxPoint at, bool closes = true)
    {
        Mouse(wxEVT_LEFT_DOWN, at);
        Mouse(wxEVT_LEFT_UP, at);
        testlib::PumpUntil([&] { return !combo->IsPopupShown(); },
                           closes ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(300));
    }

    wxPoint LabelOf(const wxTreeItemId& item) const
    {
        wxRect rect;
        // The last argument limits the rectangle to the label, so its middle misses the icon and
        // the expand button. The item must be in view for the rectangle to be valid.
        combo->GetTree().GetBoundingRect(item, rect, true);
        return wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }

    // Where the item's expand button is, found by the tree's own hit test.
    wxPoint ButtonOf(const wxTreeItemId& item) const
    {
        CTreeCombo& tree = combo->GetTree();
        wxRect rect;
        tree.GetBoundingRect(item, rect, true);
        // Tries each pixel to the left of the label at the row's middle height. The result is (-1,
        // -1) if the item has no button there.
        for (int x = 0; x < rect.x; ++x)
        {
            int flags = 0;
            const wxPoint at(x, rect.y + rect.height / 2);
            if (tree.HitTest(at, flags) == item && (flags & wxTREE_HITTEST_ONITEMBUTTON))
                return at;
        }
        return wxPoint(-1, -1);
    }

    wxFrame* frame;
    CComboTree* combo;
    wxTreeItemId protocol;
    wxTreeItemId group;
    std::vector<wxTreeItemId> tests;
    std::vector<int> chosen;
};

TEST_F(ComboTreeFixture, DropHeightFollowsTheItemsUpTo250Pixels)
{
    Fill();
    CTreeCombo& tree = combo->GetTree();
    // Leaves three rows: the protocol, the group and one test. The root has no row of its own, as
    // the height below shows.
    for (std::size_t n = 1; n < tests.size(); ++n)
        tree.Delete(tests[n]);
    // Drops the ids of the deleted items, which must not be used again.
    tests.resize(1);
    Open();
    wxRect row;
    ASSERT_TRUE(tree.GetBoundingRect(tests[0], row));
    EXPECT_EQ(combo->GetDropHeight(), 3 * row.height + 2) << "three rows and the border";
    EXPECT_EQ(tree.GetSize().y, combo->GetDropHeight());
    EXPECT_EQ(tree.GetSize().x, combo->GetSize().x) << "as wide as the combo";
    combo->Dismiss();

    // 37 more tests bring the count to 40. With rows of 7 pixels that would already need 40 * 7 +
    // 2 = 282, so the limit of 250 applies.
    for (int n = 0; n < 37; ++n)
        tree.AppendItem(group, wxString::Format("Test %d", n + 2), 3);
    ASSERT_EQ(tree.GetCount(), 40u);
    EXPECT_EQ(combo->GetDropHeight(), 250);
    Open();
    EXPECT_EQ(combo->GetTree().GetSize().y, 250);
    const wxRect comboOnScreen = combo->GetScreenRect();
    EXPECT_GE(combo->GetTree().GetScreenRect().y, comboOnScreen.GetBottom()) << "opens downward";
    SaveScreenScreenshot("combo-tree-dropped");
}

struct ComboTreeAtBottom : ComboTreeFixture
{
    // The 80 pixel high frame starts 90 above the bottom of the usable screen, which leaves too
    // little room under the combo for the twelve rows that Fill makes.
    ComboTreeAtBottom() : ComboTreeFixture(wxPoint(40, wxDisplay(0u).GetClientArea().GetBottom() - 90)) {}
};

TEST_F(ComboTreeAtBottom, OpensUpwardWhenTheTreeWouldPassTheScreensBottom)
{
    Fill();
    Open();
    const wxRect comboOnScreen = combo->GetScreenRect();
    const wxRect treeOnScreen = combo->GetTree().GetScreenRect();
    EXPECT_LE(treeOnScreen.GetBottom(), comboOnScreen.y) << "above the combo";
    EXPECT_EQ(treeOnScreen.height, combo->GetDropHeight());
}

TEST_F(ComboTreeFixture, ClicksMarkTestsExpandButtonsOnlyExpand)
{
    Fill();
    CTreeCombo& tree = combo->GetTree();
    // Collapsed, so that the expand button has something to open.
    tree.Collapse(group);
    EXPECT_EQ(tree.GetSelectedData(), -1) << "nothing marked";
    Open();

    const wxPoint button = ButtonOf(group);
    ASSERT_NE(button, wxPoint(-1, -1));
    Click(button, false);
    EXPECT_TRUE(tree.IsExpanded(group));
    EXPECT_TRUE(combo->IsPopupShown()) << "the expand button does not close the drop-down";
    EXPECT_FALSE(tree.GetMarkedItem().IsOk());
    EXPECT_TRUE(chosen.empty());

    // Item images to what a mark gives: only tests that are acquired or analysed, current or not.
    struct Case
    {
        int test;
        int data;
    };
    // The tests that give a value are 1, 3, 6 and 8, with images 3, 5, 11 and 13. The others can
    // be marked too, but give -1.
    const Case cases[] = {{0, -1}, {1, 101}, {2, -1}, {3, 103}, {4, -1},
                          {5, -1}, {6, 106}, {7, -1}, {8, 108}, {9, -1}};
    for (const Case& c : cases)
    {
        // Each mark closes the drop-down, so it is opened again for the next case. In the first
        // round it is still open from the expand button.
        if (!combo->IsPopupShown())
            Open();
        // Emptied for each case, so that the comparison below proves exactly one event for this
        // click.
        chosen.clear();
        tree.EnsureVisible(tests[std::size_t(c.test)]);
        // EnsureVisible may scroll, so the tree is brought up to date before LabelOf reads the
        // row's place.
        tree.Update();
        Click(LabelOf(tests[std::size_t(c.test)]));
        EXPECT_FALSE(combo->IsPopupShown()) << "test " << c.test << ": a mark closes the drop-down";
        EXPECT_EQ(tree.GetMarkedItem(), tests[std::size_t(c.test)]);
        EXPECT_EQ(tree.GetSelectedData(), c.data) << "test " << c.test;
        EXPECT_EQ(chosen, std::vector<int>{c.data}) << "the owner is told once";
    }
    combo->Refresh();
    combo->Update();
    SaveScreenshot(frame, "combo-tree-closed");

    Open();
    tree.EnsureVisible(group);
    tree.Update();
    Click(LabelOf(group));
    EXPECT_EQ(tree.GetSelectedData(), -1) << "a group, though it carries a value";
    EXPECT_EQ(combo->GetValue(), "Females");

    combo->ClearSelection();
    EXPECT_FALSE(tree.GetMarkedItem().IsOk());
    EXPECT_EQ(tree.GetSelectedData(), -1);
    EXPECT_EQ(combo->GetValue(), "");
}

TEST_F(ComboTreeFixture, WheelOverTheComboScrollsOneRow)
{
    // One protocol, its group, ten tests and 29 more protocols make 41 rows, too many for the
    // drop-down, so there is room to scroll.
    Fill(30);
    Open();
    CTreeCombo& tree = combo->GetTree();
    std::vector<wxTreeItemId> order{protocol, group};
    order.insert(order.end(), tests.begin(), tests.end());
    ASSERT_EQ(tree.GetFirstWholeItem(), protocol);
    auto wheel = [&](int rotation)
    {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        // The event goes to the combo and not to the tree; the combo has to pass the scrolling on.
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
    };
    wheel(-120);
    EXPECT_EQ(tree.GetFirstWholeItem(), group);
    wheel(-120);
    // Three notches down from row 0 put row 3 on top: the protocol is row 0, the group row 1 and
    // tests[0] row 2, so row 3 is tests[1].
    wheel(-120);
    EXPECT_EQ(tree.GetFirstWholeItem(), tests[1]);
    wheel(0);
    EXPECT_EQ(tree.GetFirstWholeItem(), tests[1]) << "no rotation, no scroll";
    wheel(120);
    EXPECT_EQ(tree.GetFirstWholeItem(), tests[0]);
    // Row 2 is on top here, and the three turns upward ask for more rows than are left above it.
    wheel(240);
    wheel(120);
    wheel(120);
    EXPECT_EQ(tree.GetFirstWholeItem(), protocol) << "stops at the top";
}

} // namespace
