/*
 * Opens the group-by dialog on a small experiment and checks both what its tree displays and the
 * text it writes back. A grouping is a chain in that tree: each level is the first child of the
 * one above it, and Protocol, Level and Chain walk it on that basis. Tests change the chain with
 * ClickState, MoveUp and MoveDown, then call TransferDataFromWindow before they read GetGroupBy
 * and GetOrder. In the written text p;3 opens the chain of protocol 3, and 12;0 is field 12 with
 * its box unticked.
 */
#include "reports/ui/DlgGroupBy.h"

#include "animals/Field.h"
#include "controls/ReadOnlyCB.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "protocol/Protocol.h"
#include "testlib/TempDir.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>

namespace
{

// Protocols 3 and 4, an animal list field 12, a test list field 15 of protocol 3.
class GroupByDialog : public testing::Test
{
protected:
    // Dose is tied to protocol 3, while Sex has protocol -1 and so turns up under both protocols.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        for (auto [id, name] : {std::pair{3, "Open field"}, std::pair{4, "Maze"}})
        {
            auto p = std::make_unique<CProtocol>();
            p->m_Id = id;
            p->m_Name = name;
            m_Exp.Protocols().Add(std::move(p));
        }
        for (auto [id, name, category, protocol] :
             {std::tuple{12, "Sex", kFieldOfAnimals, -1}, std::tuple{15, "Dose", kFieldOfTests, 3}})
        {
            auto f = std::make_unique<CField>();
            f->m_Id = id;
            f->m_Name = name;
            f->m_Type = kFieldChoice;
            f->m_Category = category;
            f->m_IdProtocol = protocol;
            m_Exp.Fields().Add(std::move(f));
        }
    }
    // The interface language belongs to the application-wide AppCore(), so without this a test
    // that ends in French would pass it on to the next one.
    void TearDown() override { AppCore().m_Language.SetInterfaceLanguage(1033); }

    // Uses Show and not ShowModal, so the call returns and the test can drive the dialog itself.
    // The caller owns the result.
    std::unique_ptr<CDlgGroupBy> Open(int mode, int protocol, const wxString& text, int order)
    {
        auto dlg = std::make_unique<CDlgGroupBy>(nullptr, m_Exp, mode, protocol, text, order);
        dlg->Show();
        return dlg;
    }
    // The labels of a chain from the first level down, "[x]" for an active level.
    static std::vector<wxString> Chain(wxTreeCtrl* tree, wxTreeItemId item)
    {
        std::vector<wxString> labels;
        wxTreeItemIdValue cookie;
        // Each turn goes down to the first child of the level just read; siblings are not visited,
        // and the loop ends at the level that has no child.
        for (item = tree->GetFirstChild(item, cookie); item.IsOk(); item = tree->GetFirstChild(item, cookie))
            labels.push_back((tree->GetItemState(item) == 1 ? "[x]" : "[ ]") + tree->GetItemText(item));
        return labels;
    }
    // The index counts the top rows from 0 and is not the protocol's id: 0 gives Open field, whose
    // id is 3. Past the last row the result is an invalid item.
    static wxTreeItemId Protocol(wxTreeCtrl* tree, int index)
    {
        wxTreeItemIdValue cookie;
        wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
        while (index-- > 0 && item.IsOk())
            item = tree->GetNextSibling(item);
        return item;
    }
    // Depth 0 is the level right under parent, so the loop takes depth + 1 steps. The chain must
    // be that long, because each step's result is the parent for the next.
    static wxTreeItemId Level(wxTreeCtrl* tree, wxTreeItemId parent, int depth)
    {
        wxTreeItemIdValue cookie;
        wxTreeItemId item = parent;
        for (int i = 0; i <= depth; ++i)
            item = tree->GetFirstChild(item, cookie);
        return item;
    }
    // Hands the event straight to the tree's handlers without a real mouse, so its effect can be
    // checked as soon as this returns.
    static void ClickState(wxTreeCtrl* tree, const wxTreeItemId& item)
    {
        wxTreeEvent event(wxEVT_TREE_STATE_IMAGE_CLICK, tree, item);
        tree->ProcessWindowEvent(event);
    }
    template <class T> static T* Child(wxWindow* dlg, int id)
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(id, dlg));
    }

    // A test's dialog is a local of the test body, so it is gone before this experiment is
    // destroyed.
    CExperiment m_Exp;
};

TEST_F(GroupByDialog, EmptyTextShowsEveryLevelAndWritesThemInactive)
{
    auto dlg = Open(kGroupByWorkspace, -1, "", -1);
    wxTreeCtrl* tree = dlg->GetTree();
    EXPECT_EQ("Open field", tree->GetItemText(Protocol(tree, 0)));
    EXPECT_EQ((std::vector<wxString>{"[ ]Sex", "[ ]Animals", "[ ]Dose"}), Chain(tree, Protocol(tree, 0)));
    EXPECT_EQ((std::vector<wxString>{"[ ]Sex", "[ ]Animals"}), Chain(tree, Protocol(tree, 1)));
    EXPECT_FALSE(Child<wxCheckBox>(dlg.get(), CDlgGroupBy::IDC_SAME_AS_WORKSPACE)->IsShown());
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    // Unticked levels are written too, with 0, which keeps their place in the order. Protocol 4
    // gets no 15 entry, since Dose is not one of its fields.
    EXPECT_EQ("v;1|p;3|-2;1|12;0|-1;0|15;0|p;4|-2;1|12;0|-1;0|", dlg->GetGroupBy());
    EXPECT_EQ(-1, dlg->GetOrder());
}

TEST_F(GroupByDialog, ChecksAndMovesEditTheChain)
{
    // This text names no protocol, so it ticks Animals under both: the result below has -1;1 for
    // protocol 4 as well, though only protocol 3 is edited.
    auto dlg = Open(kGroupByWorkspace, -1, "-1;1", -2);
    wxTreeCtrl* tree = dlg->GetTree();
    auto* up = Child<wxBitmapButton>(dlg.get(), CDlgGroupBy::IDC_UP);
    auto* down = Child<wxBitmapButton>(dlg.get(), CDlgGroupBy::IDC_DOWN);
    const wxTreeItemId first = Protocol(tree, 0);
    EXPECT_EQ((std::vector<wxString>{"[ ]Sex", "[x]Animals", "[ ]Dose"}), Chain(tree, first));

    tree->SelectItem(first);
    EXPECT_FALSE(up->IsEnabled());
    EXPECT_FALSE(down->IsEnabled());
    // The Animals level never climbs over an animal field.
    tree->SelectItem(Level(tree, first, 1));
    EXPECT_FALSE(up->IsEnabled());
    EXPECT_TRUE(down->IsEnabled());
    // Dose goes to the top; its check box is ticked by a click on it.
    tree->SelectItem(Level(tree, first, 2));
    // Each call lifts the selected level by one place, so Dose goes from depth 2 to 1 to 0. The
    // second call needs the selection to have followed the level.
    dlg->MoveUp();
    dlg->MoveUp();
    EXPECT_FALSE(up->IsEnabled());
    ClickState(tree, Level(tree, first, 0));
    EXPECT_EQ((std::vector<wxString>{"[x]Dose", "[ ]Sex", "[x]Animals"}), Chain(tree, first));
    EXPECT_EQ(tree->GetSelection(), Level(tree, first, 0));
    // Sex may not go below Animals.
    tree->SelectItem(Level(tree, first, 1));
    EXPECT_FALSE(down->IsEnabled());
    // Called directly, past the disabled button: the order must hold in MoveDown as well.
    dlg->MoveDown();
    EXPECT_EQ((std::vector<wxString>{"[x]Dose", "[ ]Sex", "[x]Animals"}), Chain(tree, first));

    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ("v;1|p;3|-2;1|15;1|12;0|-1;1|p;4|-2;1|12;0|-1;1|", dlg->GetGroupBy());
    EXPECT_EQ(-2, dlg->GetOrder());
}

TEST_F(GroupByDialog, SameAsWorkspaceShowsTheGeneralGroupingReadOnly)
{
    // Only Dose is stored for protocol 3; the levels the text leaves out are added below it,
    // unticked.
    m_Exp.m_strGroupBy = "v;1|p;3|-2;1|15;1|";
    m_Exp.m_nOrderField = 15;
    // "Wks" stands in for a chain and makes the dialog take both grouping and order from the
    // experiment, so the -1 passed here comes back as 15.
    auto dlg = Open(kGroupByTestsList, -1, "Wks", -1);
    auto* same = Child<wxCheckBox>(dlg.get(), CDlgGroupBy::IDC_SAME_AS_WORKSPACE);
    auto* order = Child<CReadOnlyCB>(dlg.get(), CDlgGroupBy::IDC_ORDER);
    wxTreeCtrl* tree = dlg->GetTree();
    ASSERT_TRUE(same->IsShown());
    EXPECT_TRUE(same->GetValue());
    EXPECT_FALSE(tree->IsEnabled());
    EXPECT_FALSE(order->IsEnabled());
    EXPECT_EQ("Dose", order->GetString(order->GetSelection()));
    EXPECT_EQ((std::vector<wxString>{"[x]Dose", "[ ]Sex", "[ ]Animals"}), Chain(tree, Protocol(tree, 0)));
    // Read-only: a click on a check box changes nothing.
    ClickState(tree, Level(tree, Protocol(tree, 0), 1));
    EXPECT_EQ("[ ]Sex", Chain(tree, Protocol(tree, 0))[1]);
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ("Wks", dlg->GetGroupBy());
    EXPECT_EQ(15, dlg->GetOrder());

    // Unchecked, the list starts from the general grouping and may differ from it.
    dlg->SetSameAsWorkspace(false);
    EXPECT_TRUE(tree->IsEnabled());
    // The same click that was ignored above now ticks Sex, giving 12;1. Protocol 4, absent from
    // the stored text, is written with its default chain.
    ClickState(tree, Level(tree, Protocol(tree, 0), 1));
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ("v;1|p;3|-2;1|15;1|12;1|-1;0|p;4|-2;1|12;0|-1;0|", dlg->GetGroupBy());
    EXPECT_EQ(15, dlg->GetOrder());
    EXPECT_EQ("v;1|p;3|-2;1|15;1|", m_Exp.m_strGroupBy) << "the workspace's grouping is not touched";
}

TEST_F(GroupByDialog, ResultsModeShowsOneChainWithoutItsProtocol)
{
    // The text leaves out Sex, which is put back above Animals and not at the end, as an animal
    // field has to stand above that level.
    auto dlg = Open(kGroupByResults, 4, "v;1|p;4|-2;1|-1;1|", -1);
    wxTreeCtrl* tree = dlg->GetTree();
    EXPECT_EQ((std::vector<wxString>{"[ ]Sex", "[x]Animals"}), Chain(tree, tree->GetRootItem()));
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ("v;1|p;4|-2;1|12;0|-1;1|", dlg->GetGroupBy());
}

TEST_F(GroupByDialog, TextsInBothLanguages)
{
    const std::pair<int, std::vector<wxString>> cases[] = {
        {1033, {"Group by ...", "Sort the tests by :", "Order of the tests in the list"}},
        {1036, {"Grouper par ...", "Trier les tests par :", "Ordre des tests dans la liste"}},
    };
    for (const auto& [language, texts] : cases)
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        m_Exp.m_strGroupBy = "-1;1";
        auto dlg = Open(kGroupByTestsList, -1, "", -1);
        EXPECT_EQ(texts[0], dlg->GetTitle());
        EXPECT_EQ(
            texts[1],
            Child<wxStaticText>(dlg.get(), CDlgGroupBy::IDC_ORDER_LABEL)->GetLabel().Strip(wxString::both));
        EXPECT_EQ(texts[2], wxWindow::FindWindowById(CDlgGroupBy::IDC_ORDER_BOX, dlg.get())
                                ->GetLabel()
                                .Strip(wxString::both));
        dlg->GetTree()->SelectItem(Level(dlg->GetTree(), Protocol(dlg->GetTree(), 0), 1));
        SaveScreenshot(dlg.get(), language == 1033 ? "group-by-en" : "group-by-fr");
    }
}

} // namespace
