#include "controls/ViewTree.h"

#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace
{

struct TreeFixture : testing::Test
{
    TreeFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Trees", wxPoint(40, 40), wxSize(220, 220))) {}
    // At once: a tree left to a later deletion could still paint the zones of a test that is over.
    ~TreeFixture() override { delete frame; }

    void ShowWith(wxWindow* tree)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(tree, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testlib::PumpUntil([&] { return tree->IsShownOnScreen() && tree->GetClientSize().x > 100; });
        tree->Update();
    }

    wxFrame* frame;
};

// The tooltip the tree sets when the mouse moves over the middle of an item's label.
wxString ToolTipOver(wxTreeCtrl* tree, const wxTreeItemId& item)
{
    wxRect rect;
    if (!tree->GetBoundingRect(item, rect, true))
        return "<not visible>";
    const int x = std::clamp(rect.x + rect.width / 2, 1, tree->GetClientSize().x - 2);
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(x, rect.y + rect.height / 2));
    move.SetEventObject(tree);
    tree->GetEventHandler()->ProcessEvent(move);
    return tree->GetToolTipText();
}

TEST_F(TreeFixture, ViewTreeShowsOnlyCutOffLabelsAsTooltips)
{
    auto* tree = new CViewTree(frame, 4);
    const wxTreeItemId root = tree->AddRoot("Experiment");
    const wxTreeItemId shortItem = tree->AppendItem(root, "Rat 1");
    const wxString longLabel = "Open field, second session with the lights dimmed to ten lux";
    const wxTreeItemId longItem = tree->AppendItem(root, longLabel);
    tree->Expand(root);
    ShowWith(tree);

    EXPECT_EQ(tree->GetCutOffLabel(shortItem), "");
    EXPECT_EQ(tree->GetCutOffLabel(longItem), longLabel);
    EXPECT_EQ(ToolTipOver(tree, longItem), longLabel);
    EXPECT_EQ(ToolTipOver(tree, shortItem), "") << "a whole label drops the tooltip of the one before";
    EXPECT_EQ(tree->GetCutOffLabel(wxTreeItemId()), "");

    // Scrolled far to the right, the short label lies left of the pane: cut off too.
    testlib::PumpUntil(
        [&]
        {
            // The tree sets its scroll range when it is idle.
            tree->Scroll(40, -1);
            return tree->GetViewStart().x > 0;
        });
    ASSERT_GT(tree->GetViewStart().x, 0) << "the long label makes the tree scroll sideways";
    EXPECT_EQ(tree->GetCutOffLabel(shortItem), "Rat 1");
}

} // namespace
