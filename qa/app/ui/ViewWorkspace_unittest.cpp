/*
 * Drives the workspace pane of a real main window with simulated mouse and keys, menu commands and
 * messages, then checks the tree, the experiment, the settings and the database. The fixture fills
 * a temporary experiment by SQL, opens it, builds the frame around it and fills the tree. An
 * action changes the experiment or the application state at once, while the tree may follow
 * through a posted message, so the tests pump the event loop before they look. Tree items are
 * looked up again after a refill. Settings and language are reached through AppCore(), outside the
 * fixture, so they have to be put back between tests.
 */
#include "app/ui/ViewWorkspace.h"

#include "controls/DialogDriver.h"
#include "reports/ui/DlgGroupBy.h"

#include "LangIds.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "controls/Screenshot.h"
#include "controls/ViewTree.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"
#include "platform/Settings.h"
#include "platform/ui/MenuIds.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include <chrono>
#include <set>
#include <tuple>

namespace
{

// A failed assertion here returns from this helper only; the test that called it records the
// failure and goes on.
void RunSql(const wxString& path, std::initializer_list<const char*> statements)
{
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(path, statements, &error)) << error;
}

// Keeps the event loop running for the given time. A plain sleep would leave simulated clicks,
// repaints and posted messages unhandled until it ended.
void Wait(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    testlib::PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
}

// The main window on an experiment of two protocols, two animals and three tests, the
// workspace grouping them by animal.
class WorkspacePaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        CAppSettings& s = AppCore().m_Settings;
        // The settings outlive a test. The close-button test, for one, turns ShowWorkspaceTests
        // off, and this puts it back before the next one.
        s.ShowWorkspaceExperiment = s.ShowWorkspaceTests = s.ShowWorkspaceTest = true;
        s.ShowWorkspaceAnimals = s.ShowWorkspaceReports = s.ShowWorkspaceVideos = s.ShowWorkspaceVideo = true;
        // The rows must be in the file before it is opened below. Day 1 alone has an analysis
        // date, so it is the analysed test. Rat 1 has a test under each of Maze and Open field,
        // and Water maze has none, which lets it be deleted.
        RunSql(m_file.Path(),
               {"insert into Protocols(Id, Name) values (3, 'Maze')",
                "insert into Protocols(Id, Name) values (4, 'Open field')",
                "insert into Protocols(Id, Name) values (5, 'Water maze')",
                "insert into Animals(Id, Name) values (1, 'Rat 1')",
                "insert into Animals(Id, Name) values (2, 'Rat 2')",
                "insert into Tests(Id, Title, IdAnimal, IdProtocol, DateAnalyse) values (10, 'Day 1', 1, 3, "
                "1600000000)",
                "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (11, 'Day 2', 2, 3)",
                "insert into Tests(Id, Title, IdAnimal, IdProtocol) values (12, 'Day 3', 1, 4)"});
        m_state.m_pExperiment = &m_experiment;
        // The frame does not exist yet. The lambda captures the fixture and reads m_frame when a
        // message is posted, so it sees the pointer set below.
        m_experiment.m_Shell.m_PostMessage = [this](int message, std::intptr_t wParam, std::intptr_t lParam)
        { platform::PostAppMessage(m_frame, message, wParam, lParam); };
        // A painted ribbon of the other looks asks for tab pictures it does not have.
        platform::SettingsStore::Get().WriteInt("Workspace", "ApplicationLook", 214);
        m_frame = new CMainFrame(m_state);
        ASSERT_TRUE(m_frame->Create());
        // Whatever page asks gets the fixture's one engine, so a test can read speed and frame
        // from m_engine directly.
        m_frame->m_PageEngine = [this](int) { return &m_engine; };
        m_frame->Show();
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_frame->UpdateExperimentCategories();
        // The tree can be filled only now that the experiment is open. The tests then start from
        // the experiment page with no test current.
        Pane().FillTree(false);
        m_frame->ShowPageCategory(CChildView::PAGE_EXPERIMENT);
        Wait(100);
        // Forgets the boxes recorded while opening, so that a test counts its own from zero.
        m_ui.Clear();
    }

    void TearDown() override
    {
        // Tests leave the experiment changed. The flag is cleared first so that the close does not
        // take it for unsaved work.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        // The frame goes while the state, engine and experiment it works with still exist; those
        // are members and outlive TearDown.
        testlib::DestroyNow(m_frame);
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
        // The language test ends in French; this brings back English for whatever runs next.
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    CViewWorkspace& Pane() { return *m_frame->GetWorkspace(); }
    CViewTree& Tree() { return *Pane().GetTree(); }
    CWorkspaceTree& Logic() { return *Pane().GetWorkspaceTree(); }
    // Looks the item up anew at each call, because a refill replaces the tree's items. For a test
    // that the tree does not show the result is not IsOk(), which the deletion and filter tests
    // rely on.
    wxTreeItemId TestItem(int id) { return Pane().ToTreeItem(Logic().FindTestItem(id)); }

    // A real click of the mouse in the middle of the item's label.
    void Click(const wxTreeItemId& item, bool twice = false)
    {
        ASSERT_TRUE(item.IsOk());
        // GetBoundingRect fails for an item scrolled out of sight, so the item is brought into
        // view and the scrolling given time to settle.
        Tree().EnsureVisible(item);
        Wait(50);
        wxRect rect;
        // The last argument asks for the label alone, not the whole row, so the click lands on the
        // text.
        ASSERT_TRUE(Tree().GetBoundingRect(item, rect, true));
        wxUIActionSimulator sim;
        // The rectangle is in the tree's own coordinates and the simulator wants the screen's. A
        // label at (40, 60) of 80 by 20 is clicked at (80, 70) of the tree, then converted.
        sim.MouseMove(Tree().ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
        Wait(50);
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        // The simulator only queues input with the system. The handlers run during this wait, so
        // callers may check results straight after Click.
        Wait(200);
    }

    void Command(int command)
    {
        // Hands the command to the pane without opening a menu. Its handler has run when
        // ProcessEvent returns; the pumping then gives up to 300 ms to whatever the handler
        // posted.
        wxCommandEvent event(wxEVT_MENU, platform::ToMenuId(command));
        event.SetEventObject(&Pane());
        Pane().GetEventHandler()->ProcessEvent(event);
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(300));
    }

    // Members are destroyed in reverse order, so the experiment goes before the temporary file it
    // was opened from.
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"rats.mvdb"};
    CExperiment m_experiment;
    CAppState m_state;
    CVideoEngine m_engine;
    // Created in SetUp and destroyed in TearDown; Pane(), Tree() and Logic() dereference it and
    // are good only between the two.
    CMainFrame* m_frame = nullptr;
};

TEST_F(WorkspacePaneTest, ShowsTheExperimentTreeInBothLanguages)
{
    ASSERT_TRUE(m_frame->IsPaneVisible(&Pane()));
    for (const auto& [language, groups, shot] :
         {std::tuple{1033, "Protocols|Animals|Tests", "workspace-en"},
          std::tuple{1036, "Protocoles|Animaux|Tests", "workspace-fr"}})
    {
        // The order counts: the language is chosen first, then the frame takes it over, then the
        // tree is refilled so that its group names are made in that language.
        AppCore().m_Language.SetInterfaceLanguage(language);
        m_frame->ApplyLanguage(false);
        Pane().FillTree(false);
        // The id is set directly, without a click, so the test is marked as current while the page
        // stays as it was.
        m_experiment.m_CurrentTest.m_Id = 11;
        Pane().UpdateCurrentTestItem(true);
        const wxTreeItemId root = Tree().GetRootItem();
        EXPECT_EQ("rats", Tree().GetItemText(root));
        EXPECT_TRUE(Tree().IsBold(root));
        wxString texts;
        wxTreeItemIdValue cookie;
        // Joins the captions of the root's direct children with bars, so one comparison checks
        // their names, number and order.
        for (wxTreeItemId group = Tree().GetFirstChild(root, cookie); group.IsOk();
             group = Tree().GetNextSibling(group))
            texts += (texts.empty() ? "" : "|") + Tree().GetItemText(group);
        EXPECT_EQ(groups, texts);
        EXPECT_TRUE(Tree().IsBold(TestItem(11)));
        // The picture of the current test is the plain one of its state moved on by 8. Test 11 is
        // pending and current, while test 10 is analysed and not current, so it keeps the plain
        // picture.
        EXPECT_EQ(kTreeImgPending + 8, Tree().GetItemImage(TestItem(11)));
        EXPECT_EQ(kTreeImgAnalysed, Tree().GetItemImage(TestItem(10)));
        EXPECT_EQ(CViewWorkspace::CurrentTestColour(m_frame->GetAppLook()),
                  Tree().GetItemBackgroundColour(TestItem(11)));
        // Every image is drawn: none of the fifteen is a blank or uniform square.
        wxImageList* images = Tree().GetImageList();
        ASSERT_NE(nullptr, images);
        ASSERT_EQ(kTreeImageCount, images->GetImageCount());
        for (int i = 0; i < images->GetImageCount(); ++i)
        {
            const wxImage image = images->GetBitmap(i).ConvertToImage();
            // GetAlpha may be called only on an image that has an alpha channel, hence the fatal
            // check before the pixels are read.
            ASSERT_TRUE(image.HasAlpha()) << "image " << i;
            int opaque = 0;
            // Collects the distinct colours of the pixels more than half opaque. A flat square
            // gives one colour and a square with a plain border two; both fail, as more than two
            // are required.
            std::set<std::tuple<int, int, int>> colours;
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x)
                    if (image.GetAlpha(x, y) > 128)
                    {
                        ++opaque;
                        colours.insert({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
                    }
            EXPECT_GT(opaque, 30) << "image " << i;
            EXPECT_GT(colours.size(), 2u) << "image " << i;
        }
        const std::unique_ptr<wxMenu> menu = Pane().BuildContextMenu();
        EXPECT_EQ(language == 1033 ? "Delete" : "Supprimer",
                  menu->GetLabelText(platform::ToMenuId(ID_DELETE_ITEM)));
        EXPECT_EQ(wxNOT_FOUND, menu->FindItem(language == 1033 ? "Exclude" : "Exclure"));
        // The string of a command can hold a second part after a line break; the tooltip is its
        // first line. BeforeFirst gives the whole text when there is no break.
        EXPECT_EQ(LangString(ID_NEW_PROTOCOL).BeforeFirst('\n'),
                  Pane().GetToolBar()->GetToolShortHelp(platform::ToMenuId(ID_NEW_PROTOCOL)));
        SaveScreenshot(m_frame, shot);
    }
}

TEST_F(WorkspacePaneTest, AClickMakesATestCurrentAndShowsItOnTheTestPage)
{
    // The fixture leaves the experiment page showing, so this one click has to change both the
    // current test and the page.
    Click(TestItem(11));
    EXPECT_EQ(11, m_experiment.m_CurrentTest.m_Id);
    EXPECT_EQ(CChildView::PAGE_TEST, m_frame->GetPage());
    EXPECT_TRUE(Tree().IsBold(TestItem(11)));
    // On the test page another test stays on it; the former one loses its mark.
    Click(TestItem(12));
    EXPECT_EQ(12, m_experiment.m_CurrentTest.m_Id);
    EXPECT_EQ(CChildView::PAGE_TEST, m_frame->GetPage());
    EXPECT_FALSE(Tree().IsBold(TestItem(11)));
    // Without the offset of 8: test 11 is back to the plain pending picture.
    EXPECT_EQ(kTreeImgPending, Tree().GetItemImage(TestItem(11)));
    // The root and the tests group go to their pages.
    Click(Tree().GetRootItem());
    EXPECT_EQ(CChildView::PAGE_EXPERIMENT, m_frame->GetPage());
    Click(Pane().ToTreeItem(Logic().GetTestsGroup()));
    EXPECT_EQ(CChildView::PAGE_TESTS, m_frame->GetPage());
}

TEST_F(WorkspacePaneTest, WhileAnalysingClicksAndSelectionChangesAreRefused)
{
    // Puts the selection on a known item, so that a refused click shows as a selection that has
    // not moved.
    Tree().SelectItem(Tree().GetRootItem());
    m_state.m_nAnalysisState = 1;
    Click(TestItem(11));
    // The id is -1 as long as no test is current, which is how the fixture starts.
    EXPECT_EQ(-1, m_experiment.m_CurrentTest.m_Id);
    EXPECT_EQ(Tree().GetRootItem(), Tree().GetSelection());
    EXPECT_EQ(CChildView::PAGE_EXPERIMENT, m_frame->GetPage());
    m_state.m_nAnalysisState = 0;
    // Editing a test lets no click through until the editing panels end their edit.
    m_state.m_nEditState = 1;
    Click(TestItem(11));
    EXPECT_EQ(-1, m_experiment.m_CurrentTest.m_Id);
    m_state.m_nEditState = 0;
}

TEST_F(WorkspacePaneTest, WhileEditingOnlyAnotherTestIsChosenAndOnlyOnceTheEditingPanelsEnded)
{
    Click(TestItem(11));
    ASSERT_EQ(11, m_experiment.m_CurrentTest.m_Id);
    m_state.m_nEditState = 1;
    int asked = 0;
    bool ends = false;
    // Stands in for the question to the editing panels. It counts the calls and, when it agrees,
    // also leaves the edit state, as the last check expects. It holds locals by reference and must
    // not be called after the test body ends.
    Pane().m_AskEditingPanels = [&]
    {
        ++asked;
        if (ends)
            m_state.m_nEditState = 0;
        return ends;
    };
    // The current test and the other items are refused without a question.
    Click(TestItem(11));
    Click(Tree().GetRootItem());
    EXPECT_EQ(0, asked);
    EXPECT_EQ(CChildView::PAGE_TEST, m_frame->GetPage());
    // Another test: a panel that stays in its mode refuses the click, one that ends lets it through.
    Click(TestItem(12));
    EXPECT_EQ(1, asked);
    EXPECT_EQ(11, m_experiment.m_CurrentTest.m_Id);
    ends = true;
    // Past the double-click time, or the second press would be a double click.
    Wait(600);
    // The same click as before; only the panels' answer differs, so the count goes from 1 to 2 and
    // the test changes.
    Click(TestItem(12));
    EXPECT_EQ(2, asked);
    EXPECT_EQ(12, m_experiment.m_CurrentTest.m_Id);
    EXPECT_EQ(0, m_state.m_nEditState);
}

TEST_F(WorkspacePaneTest, ADoubleClickNeverTogglesANode)
{
    // One group is open and the other closed, so a toggle in either direction would show. A tree
    // control's own habit is to toggle a node on a double click.
    const wxTreeItemId tests = Pane().ToTreeItem(Logic().GetTestsGroup());
    const wxTreeItemId animals = Pane().ToTreeItem(Logic().GetAnimalsGroup());
    ASSERT_TRUE(Tree().IsExpanded(tests));
    ASSERT_FALSE(Tree().IsExpanded(animals));
    Click(tests, true);
    Click(animals, true);
    EXPECT_TRUE(Tree().IsExpanded(tests));
    EXPECT_FALSE(Tree().IsExpanded(animals));
}

TEST_F(WorkspacePaneTest, TheMenuDeletesTestsAnimalsAndProtocolsAfterTheirQuestions)
{
    // The selected item decides what the menu offers and what the delete command acts on, so it is
    // selected before either is used.
    Tree().SelectItem(TestItem(11));
    const std::unique_ptr<wxMenu> menu = Pane().BuildContextMenu();
    EXPECT_TRUE(menu->IsEnabled(platform::ToMenuId(ID_DELETE_ITEM)));
    // Copy of a test, edit, new and group-by wait for their dialogs.
    EXPECT_FALSE(menu->IsEnabled(platform::ToMenuId(ID_COPY_ITEM)));
    EXPECT_FALSE(menu->IsEnabled(platform::ToMenuId(ID_EDIT_ITEM)));
    EXPECT_TRUE(menu->IsEnabled(platform::ToMenuId(ID_EXPAND_ALL)));

    // Answers are queued before the command, because the box is answered while the command is
    // still running. With No, one box has been shown and the test is still there.
    m_ui.QueueAnswer(IDNO);
    Command(ID_DELETE_ITEM);
    EXPECT_TRUE(TestItem(11).IsOk());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    Command(ID_DELETE_ITEM);
    // The experiment has lost the test as soon as the command returns; only the tree needs the
    // wait below.
    EXPECT_EQ(0u, m_experiment.Tests().count(11));
    // The tree follows the refresh message the deletion posts.
    testlib::PumpUntil([&] { return !TestItem(11).IsOk(); }, std::chrono::seconds(3));
    EXPECT_FALSE(TestItem(11).IsOk());
    EXPECT_TRUE(TestItem(10).IsOk());

    // An animal of the animals group.
    wxTreeItemIdValue cookie;
    // The first child serves only as the way to its sibling; that second item is the one checked
    // by name and deleted.
    const wxTreeItemId rat2 = Tree().GetFirstChild(Pane().ToTreeItem(Logic().GetAnimalsGroup()), cookie);
    const wxTreeItemId second = Tree().GetNextSibling(rat2);
    ASSERT_EQ("Rat 2", Tree().GetItemText(second));
    Tree().SelectItem(second);
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    Command(ID_DELETE_ITEM);
    EXPECT_EQ(nullptr, m_experiment.FindAnimal(2));
    testlib::PumpUntil(
        [&] { return Tree().GetChildrenCount(Pane().ToTreeItem(Logic().GetAnimalsGroup()), false) == 1; },
        std::chrono::seconds(3));
    EXPECT_EQ(1u, Tree().GetChildrenCount(Pane().ToTreeItem(Logic().GetAnimalsGroup()), false));

    // A protocol with tests is refused; one without goes after its question.
    const wxTreeItemId protocols = Pane().ToTreeItem(Logic().GetProtocolsGroup());
    const wxTreeItemId maze = Tree().GetFirstChild(protocols, cookie);
    ASSERT_EQ("Maze", Tree().GetItemText(maze));
    Tree().SelectItem(maze);
    m_ui.Clear();
    // No answer is queued: Maze still has test 10 after the deletion of test 11, so the one box is
    // a refusal and the protocol stays.
    Command(ID_DELETE_ITEM);
    EXPECT_EQ(1u, m_ui.Boxes().size());
    EXPECT_NE(nullptr, m_experiment.FindProtocol(3));
    const wxTreeItemId water = Tree().GetLastChild(protocols);
    ASSERT_EQ("Water maze", Tree().GetItemText(water));
    Tree().SelectItem(water);
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    Command(ID_DELETE_ITEM);
    EXPECT_EQ(nullptr, m_experiment.FindProtocol(5));
    testlib::PumpUntil(
        [&] { return Tree().GetChildrenCount(Pane().ToTreeItem(Logic().GetProtocolsGroup()), false) == 2; },
        std::chrono::seconds(3));
    EXPECT_EQ(2u, Tree().GetChildrenCount(Pane().ToTreeItem(Logic().GetProtocolsGroup()), false));
}

TEST_F(WorkspacePaneTest, ExpandAndCollapseFromTheMenuAndTheRibbon)
{
    // The tree runs protocol, animal, test, so two steps up from test 10 lead to Maze.
    const wxTreeItemId maze = Tree().GetItemParent(Tree().GetItemParent(TestItem(10)));
    Command(ID_COLLAPSE_ALL);
    EXPECT_FALSE(Tree().IsExpanded(maze));
    wxCommandEvent expand(wxEVT_MENU, ID_CHK_RIBB_WORKSPACE_EXPAND);
    m_frame->GetEventHandler()->ProcessEvent(expand);
    EXPECT_TRUE(Tree().IsExpanded(maze));
    EXPECT_TRUE(Tree().IsExpanded(Tree().GetItemParent(TestItem(10))));
    // Closes just the level that holds the tests: the animal under Maze is shut while Maze itself
    // stays open.
    wxCommandEvent collapseTests(wxEVT_MENU, ID_CHK_RIBB_WORKSPACE_COLLAPSE_TESTS);
    m_frame->GetEventHandler()->ProcessEvent(collapseTests);
    EXPECT_TRUE(Tree().IsExpanded(maze));
    EXPECT_FALSE(Tree().IsExpanded(Tree().GetItemParent(TestItem(10))));
    // The ribbon's filters refill the tree.
    wxCommandEvent analysed(wxEVT_MENU, ID_CHK_RIBB_WORKSPACE_ANALYSED);
    // Test 10 is the one with an analysis date. Its item leaves the tree with the analysed tests
    // while the pending test 11 stays, and the command for all tests brings it back.
    m_frame->GetEventHandler()->ProcessEvent(analysed);
    EXPECT_FALSE(TestItem(10).IsOk());
    EXPECT_TRUE(TestItem(11).IsOk());
    wxCommandEvent all(wxEVT_MENU, ID_CHK_RIBB_WORKSPACE_ALL_TESTS);
    m_frame->GetEventHandler()->ProcessEvent(all);
    EXPECT_TRUE(TestItem(10).IsOk());
}

TEST_F(WorkspacePaneTest, RefreshMessagesRefillTheTree)
{
    auto animal = std::make_unique<CAnimal>();
    animal->m_Id = 7;
    animal->m_Name = "Rat 0";
    // Added in memory only, which the tree does not learn of until the message below arrives.
    m_experiment.Animals().Add(std::move(animal));
    // The message is queued, so the refill happens while the loop is pumped. Rat 0 was added last
    // and has the highest id, yet it must come first by name.
    platform::PostAppMessage(m_frame, kMsgRefreshPanes, 2, -1);
    const auto firstAnimal = [this]
    {
        wxTreeItemIdValue cookie;
        return Tree().GetItemText(Tree().GetFirstChild(Pane().ToTreeItem(Logic().GetAnimalsGroup()), cookie));
    };
    testlib::PumpUntil([&] { return firstAnimal() == "Rat 0"; }, std::chrono::seconds(2));
    EXPECT_EQ("Rat 0", firstAnimal());
}

TEST_F(WorkspacePaneTest, TheCloseButtonClearsTheSettingOfThePage)
{
    m_frame->ShowPageCategory(CChildView::PAGE_TESTS);
    Wait(100);
    ASSERT_TRUE(m_frame->IsPaneVisible(&Pane()));
    // The close button of the caption, found where the pane manager has it.
    wxWindow* host = Pane().GetParent();
    CMyAuiManager& manager = m_frame->GetPaneManager();
    // A negative x means not found yet; it ends both loops at the first hit and makes the
    // assertion after them fail if there was none.
    wxPoint close(-1, -1);
    // The pane's rectangle is in its parent's coordinates and leaves out the caption, so the
    // search covers the 30 rows of pixels above it.
    const wxRect area = Pane().GetRect();
    for (int y = area.y - 30; y < area.y && close.x < 0; ++y)
        for (int x = area.x; x < area.GetRight() && close.x < 0; ++x)
        {
            int button = 0;
            // PaneAt also reports which button lies under the point. The click goes two pixels
            // inside the first hit, off the button's edge: a hit at (300, 85) is clicked at (302,
            // 87).
            if (manager.PaneAt(wxPoint(x, y), button) == &Pane() && button == CMyDockablePane::BUTTON_CLOSE)
                close = wxPoint(x + 2, y + 2);
        }
    ASSERT_GE(close.x, 0);
    wxUIActionSimulator sim;
    sim.MouseMove(host->ClientToScreen(close));
    Wait(50);
    sim.MouseClick();
    Wait(300);
    EXPECT_FALSE(m_frame->IsPaneVisible(&Pane()));
    EXPECT_FALSE(AppCore().m_Settings.ShowWorkspaceTests);
    EXPECT_TRUE(AppCore().m_Settings.ShowWorkspaceExperiment);
    // The default passed is the opposite of the value expected, so a setting that was never
    // written fails the check.
    EXPECT_EQ(0, platform::SettingsStore::Get().ReadInt("Config/Generalities", "ShowWorkspaceTests", 1));
    // The pane comes back on a page whose setting is still set.
    m_frame->ShowPageCategory(CChildView::PAGE_EXPERIMENT);
    Wait(100);
    EXPECT_TRUE(m_frame->IsPaneVisible(&Pane()));
}

TEST_F(WorkspacePaneTest, PaneTogglesWriteTheirSettings)
{
    CAppSettings& s = AppCore().m_Settings;
    // The ribbon's workspace button stores the page's setting; the menu's stores nothing.
    m_frame->OnShowWorkspace();
    EXPECT_FALSE(m_frame->IsPaneVisible(&Pane()));
    EXPECT_FALSE(s.ShowWorkspaceExperiment);
    EXPECT_EQ(0, platform::SettingsStore::Get().ReadInt("Config/Generalities", "ShowWorkspaceExperiment", 1));
    // Shows the pane again while the page's setting stays off, so visibility and setting differ
    // until the ribbon's button is used.
    m_frame->OnToggleWorkspace();
    EXPECT_TRUE(m_frame->IsPaneVisible(&Pane()));
    EXPECT_FALSE(s.ShowWorkspaceExperiment);
    m_frame->OnToggleWorkspace();
    EXPECT_FALSE(m_frame->IsPaneVisible(&Pane()));
    m_frame->OnShowWorkspace();
    EXPECT_TRUE(m_frame->IsPaneVisible(&Pane()));
    EXPECT_TRUE(s.ShowWorkspaceExperiment);
    EXPECT_EQ(1, platform::SettingsStore::Get().ReadInt("Config/Generalities", "ShowWorkspaceExperiment", 0));

    // Away from the test page the current-test pane's setting changes and the pane waits.
    const bool info = s.ShowPaneTestInfo;
    m_frame->OnToggleTestInfoPane();
    EXPECT_EQ(!info, s.ShowPaneTestInfo);
    EXPECT_EQ(!info ? 1 : 0,
              platform::SettingsStore::Get().ReadInt("Config/Generalities", "ShowPaneTestInfo", -1));
    EXPECT_FALSE(m_frame->IsPaneVisible(m_frame->GetTestPane()));
    m_frame->OnToggleTestInfoPane();
    EXPECT_EQ(info, s.ShowPaneTestInfo);
}

TEST_F(WorkspacePaneTest, PlayerKeysOnTheTestPageButNotInAnEdit)
{
    m_experiment.SetCurrentTest(10);
    m_frame->ShowPageCategory(CChildView::PAGE_TEST);
    Wait(100);
    ASSERT_EQ(CChildView::PAGE_TEST, m_frame->GetPage());
    // Speed 1 is the start for the counts below: v raises it to 2, Control+x leaves it at 2 and x
    // alone brings it back to 1.
    m_engine.SetSpeed(1, true);
    m_frame->GetChildView()->SetFocus();
    Wait(100);
    wxUIActionSimulator sim;
    sim.Char('v');
    Wait(150);
    EXPECT_EQ(2, m_engine.GetSpeed());
    EXPECT_TRUE(m_engine.IsFaster());
    // With Control the key is another command's.
    sim.Char('x', wxMOD_CONTROL);
    Wait(150);
    EXPECT_EQ(2, m_engine.GetSpeed());
    sim.Char('x');
    Wait(150);
    EXPECT_EQ(1, m_engine.GetSpeed());

    // Typed into an edit of a pane, the keys are the edit's.
    auto* edit = new wxTextCtrl(m_frame->GetTestPane(), wxID_ANY);
    edit->SetSize(0, 0, 200, 30);
    edit->SetFocus();
    // Simulated keys go to the window that has the focus, and the focus may arrive late, so typing
    // waits for it.
    testlib::PumpUntil([&] { return wxWindow::FindFocus() == edit; }, std::chrono::seconds(2));
    sim.Text("v x");
    Wait(200);
    EXPECT_EQ("v x", edit->GetValue());
    EXPECT_EQ(1, m_engine.GetSpeed());
    edit->Destroy();
}

// The end of an analysis through the frame: the test is stored, the tree shows it analysed and
// the source is opened again, unless the user stopped the pass.
TEST_F(WorkspacePaneTest, TheEndOfAnAnalysisStoresTheTestAndReopensItsSource)
{
    // Thirty small frames are quick to write and still contain frame 12, to which the loop below
    // moves.
    testlib::SyntheticVideoSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.frameCount = 30;
    const std::filesystem::path file = m_file.Dir().Path() / "rat.avi";
    testlib::SyntheticVideo(spec).Write(file, testlib::VideoFormat::MjpgAvi);
    auto video = std::make_unique<CVideoFile>();
    video->m_Id = 5;
    video->m_File = wxString::FromUTF8(file.string());
    video->m_DateAcq = 1600000000;
    m_experiment.Videos().Put(5, std::move(video));
    m_experiment.Tests().at(11)->m_Source = 5;
    // The current test is read from its row.
    RunSql(m_experiment.GetWorkingPath(), {"update Tests set Source=5 where Id=11"});
    m_experiment.CurrentTest().View().m_pEngine = &m_engine;
    m_experiment.SetCurrentTest(11);
    m_experiment.OpenCurrentTestSource(true);
    ASSERT_TRUE(m_engine.IsOpened());
    // Kept as the engine reports it, to compare like with like after the source is opened again.
    const wxString testPath = m_engine.Source().GetFile();

    // Another file in the engine meanwhile: the test's own is opened again.
    const std::filesystem::path other = m_file.Dir().Path() / "other.avi";
    testlib::SyntheticVideo(spec).Write(other, testlib::VideoFormat::MjpgAvi);
    const wxString otherPath = wxString::FromUTF8(other.string());
    const struct
    {
        bool stopped, otherOpen;
    } cases[] = {{true, false}, {false, false}, {false, true}};
    // The order matters: the first two cases run with the test's own file in the engine, and the
    // last one swaps in the other file before the analysis ends.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stopped << c.otherOpen);
        if (c.otherOpen)
        {
            ASSERT_EQ(kOpenDone, m_engine.OpenVideoFile(&otherPath));
        }
        // Away from the start, so that opening the file again shows as a return from 12 to 0.
        m_engine.GotoFrame(12);
        m_engine.Run().SetStoppedByUser(c.stopped);
        m_experiment.m_CurrentTest.m_InfosAnalyse.m_last[2] = 0;
        m_state.m_nAnalysisState = 1;
        // Sent, not posted: the handler has finished when this returns, and the checks follow
        // without pumping.
        platform::SendAppMessage(m_frame, kMsgStatus, kStatusAnalysisEnded, 0);
        EXPECT_EQ(0, m_state.m_nAnalysisState);
        EXPECT_TRUE(m_experiment.Tests().at(11)->IsAnalysed());
        EXPECT_EQ(kTreeImgAnalysed + 8, Tree().GetItemImage(TestItem(11)));
        EXPECT_TRUE(m_engine.IsOpened());
        // The file is back at its first frame; a stopped pass stays where it was.
        EXPECT_EQ(c.stopped ? 12 : 0, m_engine.Source().GetCurrentFrame());
        // The number is read out of the picture itself, so the frame shown has to agree with the
        // position the engine reports.
        EXPECT_EQ(c.stopped ? 12 : 0, testlib::ReadFrameNumberMark(m_engine.Source().Frame()));
        if (!c.stopped)
        {
            EXPECT_EQ(testPath, m_engine.Source().GetFile());
        }
    }
    // Reads the row from the working copy, to see that the end of the analysis reached the
    // database and not just the objects in memory.
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.OpenReadOnly(m_experiment.GetWorkingPath()));
    SQLite::TablePtr row = db.Query("select DateAnalyse from Tests where Id=11");
    ASSERT_TRUE(row.MoveFirst());
    EXPECT_EQ(m_experiment.m_CurrentTest.m_DateAnalyse, row->GetInt64("DateAnalyse"));
    // Lets go of the engine pointer that was put into the view above.
    m_experiment.CurrentTest().View() = {};
}

// The ribbon's Group-by opens the dialog on the general grouping; OK regroups the tree and stores
// the text, Cancel changes nothing.
TEST_F(WorkspacePaneTest, GroupByRegroupsTheTreeAndStoresTheGrouping)
{
    const wxString before = m_experiment.m_strGroupBy;
    const wxTreeItemId animal = Tree().GetItemParent(TestItem(10));
    ASSERT_EQ("Rat 1", Tree().GetItemText(animal));
    auto run = [&](bool ok)
    {
        // The driver must exist before the command is sent: it waits for the dialog and works in
        // it while ProcessEvent below has not returned yet.
        DialogDriver driver([] { return FindShown<CDlgGroupBy>() != nullptr; },
                            [ok]
                            {
                                CDlgGroupBy* dialog = FindShown<CDlgGroupBy>();
                                wxTreeCtrl* tree = dialog->GetTree();
                                wxTreeItemIdValue cookie;
                                // The first protocol's first level, the Animals level, is switched off.
                                const wxTreeItemId protocol =
                                    tree->GetFirstChild(tree->GetRootItem(), cookie);
                                const wxTreeItemId level = tree->GetFirstChild(protocol, cookie);
                                // Sends the tree the event of a click on the level's state image,
                                // without needing its place on the screen.
                                wxTreeEvent click(wxEVT_TREE_STATE_IMAGE_CLICK, tree, level);
                                tree->ProcessWindowEvent(click);
                                if (ok)
                                    dialog->Accept();
                                else
                                    dialog->OnEscape();
                            });
        wxCommandEvent command(wxEVT_MENU, ID_CHK_RIBB_WORKSPACE_GROUP_BY);
        m_frame->GetEventHandler()->ProcessEvent(command);
        EXPECT_TRUE(driver.Ran());
    };
    // Both runs switch off the same level, so the way the dialog is closed makes the only
    // difference. Cancel comes first, while the grouping is still the original one.
    run(false);
    EXPECT_EQ(before, m_experiment.m_strGroupBy);
    EXPECT_EQ("Rat 1", Tree().GetItemText(Tree().GetItemParent(TestItem(10))));

    run(true);
    // Only the beginning is compared; what follows it in the text is left open.
    EXPECT_TRUE(m_experiment.m_strGroupBy.StartsWith("v;1|p;3|-2;1|-1;0|")) << m_experiment.m_strGroupBy;
    // Maze's tests now sit right under their protocol; Open field keeps its animals.
    EXPECT_EQ("Maze", Tree().GetItemText(Tree().GetItemParent(TestItem(10))));
    EXPECT_EQ("Rat 1", Tree().GetItemText(Tree().GetItemParent(TestItem(12))));
    // The grouping must also be in the Infos table of the working copy, letter for letter as the
    // experiment holds it.
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_experiment.GetWorkingPath()));
    SQLite::TablePtr t = db.Query("select Value from Infos where Name='GroupByGeneral'");
    ASSERT_TRUE(t.MoveFirst());
    EXPECT_EQ(m_experiment.m_strGroupBy, t->GetString("Value"));
}

} // namespace
