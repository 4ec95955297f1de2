/*
 * Checks the application's window pieces: dockable panes, the menu button, the main title and the
 * folder a file dialog starts in. A global environment loads the English texts before the first
 * test, because many expectations compare against LangString. The pure rules are called as static
 * functions over tables of cases and need no window. The pane tests share a fixture with a real
 * frame and AUI manager, change a pane through the manager or its own methods, then read the state
 * back from the manager. The menu button is driven through a replaced chooser, so no popup waits
 * for a user.
 */
#include "app/ui/MorvenaApp.h"
#include "app/ui/MyDockablePane.h"
#include "app/ui/MyMenuButton.h"
#include "core/AppCore.h"
#include "platform/Settings.h"

#include "LangIds.h"

#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/region.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <memory>

namespace
{

// The texts come from the English database beside the built program.
class EnglishTexts : public ::testing::Environment
{
public:
    // Runs once, when the tests start and before the first of them. The location is set before the
    // language is chosen, so the texts are looked up beside the built program.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};
// The variable exists so that the registration runs during static initialisation, ahead of the
// test run. GoogleTest takes ownership of the environment and deletes it, so it must not be freed
// here. AppCore is not touched until SetUp.
const auto* const kEnglish = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

TEST(PaneBases, CaptionButtonTexts)
{
    struct Case
    {
        int button;
        bool ctrl;
        bool hideAll;
        int text;
    };
    // Close gives the same text whatever the two flags are. Auto-hide switches to its "all" text
    // only when ctrl and hideAll are both set; either one alone keeps the plain tip. Numbers that
    // are no caption button, here 0 and 4, give text id 0.
    const Case cases[] = {
        {CMyDockablePane::BUTTON_CLOSE, false, false, IDS_PANE_CLOSE_TIP},
        {CMyDockablePane::BUTTON_CLOSE, true, true, IDS_PANE_CLOSE_TIP},
        {CMyDockablePane::BUTTON_AUTO_HIDE, false, true, IDS_PANE_AUTO_HIDE_TIP},
        {CMyDockablePane::BUTTON_AUTO_HIDE, true, false, IDS_PANE_AUTO_HIDE_TIP},
        {CMyDockablePane::BUTTON_AUTO_HIDE, true, true, IDS_PANE_AUTO_HIDE_ALL_TIP},
        {CMyDockablePane::BUTTON_MENU, false, false, IDS_PANE_MENU_TIP},
        {0, false, false, 0},
        {4, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.button << c.ctrl << c.hideAll);
        EXPECT_EQ(CMyDockablePane::CaptionButtonTextId(c.button, c.ctrl, c.hideAll), c.text);
    }
    // An AUI button without a counterpart among the pane's own buttons maps to 0, the same value
    // the table above pairs with no text.
    EXPECT_EQ(CMyDockablePane::CaptionButtonFromAui(wxAUI_BUTTON_CLOSE), CMyDockablePane::BUTTON_CLOSE);
    EXPECT_EQ(CMyDockablePane::CaptionButtonFromAui(wxAUI_BUTTON_MAXIMIZE_RESTORE), 0);
}

TEST(PaneBases, FloatingPaneNeedsItsCentralHalfOnScreen)
{
    // One 1000 x 800 monitor.
    auto onDisplay = [](const wxPoint& p) { return p.x >= 0 && p.y >= 0 && p.x < 1000 && p.y < 800; };
    struct Case
    {
        wxRect rect;
        bool onScreen;
    };
    // The part tested is the middle half of each side: a 400 x 300 pane is inset by 100 and 75,
    // leaving 200 x 150. At (-90, -70) that part starts at (10, 5), so it is on screen. At (-250,
    // 100) it starts at x = -150. At (800, 650) it runs from (900, 725) to about (1100, 875), past
    // both limits of the monitor.
    const Case cases[] = {
        {{100, 100, 400, 300}, true},
        {{-90, -70, 400, 300}, true},   // partly off the top-left: the centre stays on
        {{-250, 100, 400, 300}, false}, // the centre's left edge leaves the screen
        {{800, 650, 400, 300}, false},  // the bottom-right corner of the centre is off
        {{2000, 100, 400, 300}, false}, // on a monitor that was removed
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y);
        EXPECT_EQ(CMyDockablePane::IsCentreOnScreen(c.rect, onDisplay), c.onScreen);
    }
}

// A shown frame with one ordinary pane on the right, one on the left that can neither be closed
// nor floated, and a plain panel in the centre. The frame owns the windows; the manager only
// arranges them.
struct PaneFixture : ::testing::Test
{
    PaneFixture() : frame(new wxFrame(nullptr, wxID_ANY, "frame", wxPoint(0, 0), wxSize(800, 600)))
    {
        manager.SetManagedWindow(frame);
        pane = new CMyTasksPane(frame);
        other = new CMyDockablePane(frame);
        manager.AddPane(pane, wxAuiPaneInfo().Name("test").Caption("Test").Right());
        manager.AddPane(
            other, wxAuiPaneInfo().Name("tree").Caption("Tree").Left().CloseButton(false).Floatable(false));
        manager.AddPane(new wxPanel(frame), wxAuiPaneInfo().CenterPane());
        manager.Update();
        frame->Show();
    }
    // The manager is a member and so outlives this body. It has to let go of the frame before the
    // frame is destroyed, or it would stay attached to a dead window.
    ~PaneFixture() override
    {
        manager.UnInit();
        testlib::DestroyNow(frame);
    }
    wxFrame* frame;
    CMyAuiManager manager;
    CMyDockablePane* pane;
    CMyDockablePane* other;
};

TEST_F(PaneFixture, CaptionMenuIsTranslatedWithoutTabbedAndFollowsThePane)
{
    wxMenu menu;
    // Stands for an entry already in the menu. The count of four below shows that it is dropped,
    // not kept beside the pane's own entries.
    menu.Append(wxID_ANY, "Tabbed");
    ASSERT_TRUE(pane->OnBeforeShowPaneMenu(menu));
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_EQ(menu.GetLabel(CMyDockablePane::ID_PANE_FLOATING), LangString(IDS_PANE_FLOATING));
    EXPECT_EQ(menu.GetLabel(CMyDockablePane::ID_PANE_DOCKING), LangString(IDS_PANE_DOCKING));
    EXPECT_EQ(menu.GetLabel(CMyDockablePane::ID_PANE_AUTO_HIDE), LangString(IDS_PANE_AUTO_HIDE));
    EXPECT_EQ(menu.GetLabel(CMyDockablePane::ID_PANE_HIDE), LangString(IDS_PANE_HIDE));
    EXPECT_TRUE(menu.IsChecked(CMyDockablePane::ID_PANE_DOCKING));
    EXPECT_FALSE(menu.IsChecked(CMyDockablePane::ID_PANE_FLOATING));
    EXPECT_TRUE(menu.IsEnabled(CMyDockablePane::ID_PANE_FLOATING));
    EXPECT_TRUE(menu.IsEnabled(CMyDockablePane::ID_PANE_HIDE));

    // The left pane was added without a close button and not floatable, and its menu greys the
    // matching entries instead of leaving them out.
    wxMenu fixed;
    other->OnBeforeShowPaneMenu(fixed);
    EXPECT_FALSE(fixed.IsEnabled(CMyDockablePane::ID_PANE_FLOATING));
    EXPECT_FALSE(fixed.IsEnabled(CMyDockablePane::ID_PANE_HIDE));

    // The menu's entries act on the pane.
    wxCommandEvent floatIt(wxEVT_MENU, CMyDockablePane::ID_PANE_FLOATING);
    pane->ProcessWindowEvent(floatIt);
    EXPECT_TRUE(manager.GetPane(pane).IsFloating());
    // The check marks are set while the menu is being prepared, so a fresh menu is needed to see
    // the new state.
    wxMenu floating;
    pane->OnBeforeShowPaneMenu(floating);
    EXPECT_TRUE(floating.IsChecked(CMyDockablePane::ID_PANE_FLOATING));
    EXPECT_FALSE(floating.IsChecked(CMyDockablePane::ID_PANE_DOCKING));
}

TEST_F(PaneFixture, FloatingPaneOffScreenIsDockedAtItsFirstShowOnly)
{
    manager.GetPane(pane).Float().FloatingPosition(20000, 20000).FloatingSize(300, 200).Hide();
    manager.Update();
    // The layout updates and the fixture's showing of the frame do not use up the first show;
    // ShowPane does. The flag belongs to the pane, so the other pane further down still has its
    // own first show to come.
    EXPECT_TRUE(pane->IsFirstShowPending());
    pane->ShowPane(true, false, false);
    EXPECT_FALSE(pane->IsFirstShowPending());
    EXPECT_TRUE(manager.GetPane(pane).IsDocked());

    // Sent away again, it is left where it is: the check runs once per run.
    manager.GetPane(pane).Float().FloatingPosition(20000, 20000).FloatingSize(300, 200).Hide();
    manager.Update();
    pane->ShowPane(true, false, false);
    EXPECT_TRUE(manager.GetPane(pane).IsFloating());

    // A floating pane on screen stays floating.
    manager.GetPane(other).Floatable(true).Float().FloatingPosition(100, 100).FloatingSize(300, 200).Hide();
    manager.Update();
    other->ShowPane(true, false, false);
    EXPECT_TRUE(manager.GetPane(other).IsFloating());
}

TEST_F(PaneFixture, DockingIsDrawnOnlyWhereNoChildCoversTheRepaint)
{
    // Both rectangles are in the frame's client coordinates, the same ones the regions passed to
    // IsCoveredByChildren use.
    const wxRect test = pane->GetRect();
    const wxRect tree = other->GetRect();
    ASSERT_FALSE(test.IsEmpty());
    // The caption is the manager's, above the pane's window; the sash lies between the panes.
    const wxRect caption(test.x, test.y - 4, test.width, 3);
    wxRegion both(test);
    both.Union(tree);
    wxRegion withCaption(test);
    withCaption.Union(caption);
    struct Case
    {
        const char* name;
        wxRegion region;
        bool covered;
    };
    // One uncovered part is enough for false: the strip of caption, three pixels high and just
    // above the pane, turns a covered region into an uncovered one. An empty region counts as
    // covered, since there is nothing to draw.
    const Case cases[] = {
        {"a pane's window", wxRegion(test), true},
        {"two panes' windows", both, true},
        {"a pane and its caption", withCaption, false},
        {"the whole frame", wxRegion(wxRect(wxPoint(0, 0), frame->GetClientSize())), false},
        {"nothing", wxRegion(), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCoveredByChildren(c.region, *frame), c.covered);
    }
    // A hidden pane covers nothing.
    pane->Hide();
    // The same region was covered in the first case; only the pane's visibility has changed.
    EXPECT_FALSE(IsCoveredByChildren(wxRegion(test), *frame));
    pane->Show();
}

TEST(MenuButton, RefreshBitmapMirrorsTheSettingAndAChoiceClicksTheParent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "menu");
    auto* button = new CMyMenuButton(frame, 4242, "Results");
    // The toolkit's menus take ids below 0x7FFF only.
    constexpr int kRefreshAuto = 3097;
    button->SetRefreshEntryId(kRefreshAuto);
    auto menu = std::make_unique<wxMenu>();
    menu->Append(kRefreshAuto, "Refresh auto");
    menu->Append(3098, "Refresh");
    button->SetMenu(std::move(menu));
    // The sizes differ so that the size seen in the menu tells which of the two bitmaps was used.
    wxBitmap on(16, 16), off(8, 8);
    button->SetRefreshBitmaps(on, off);
    bool autoRefresh = true;
    // The state is asked through a callback and not stored, so changing the variable later is
    // enough for the next opening of the menu to show the other bitmap.
    button->SetRefreshState([&] { return autoRefresh; });
    int clicks = 0;
    // The button's click is a command event and travels up to its parent, where it is counted only
    // if it carries the button's id.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks += event.GetId() == 4242; });

    int answer = wxID_NONE;
    wxSize seen;
    wxPoint anchor;
    // Takes the place of the popup. It runs while the menu is being shown, so it sees the bitmap
    // already chosen, and it returns whatever answer holds at that moment. wxID_NONE means the
    // menu was dismissed: no click follows and the result is 0.
    button->SetMenuChooser(
        [&](wxMenu& m, const wxPoint& at)
        {
            seen = m.FindItem(kRefreshAuto)->GetBitmap().GetSize();
            anchor = at;
            return answer;
        });
    button->OnShowMenu();
    EXPECT_EQ(seen, wxSize(16, 16));
    EXPECT_EQ(anchor, wxPoint(0, button->GetSize().y));
    EXPECT_EQ(clicks, 0) << "nothing chosen, no click";
    EXPECT_EQ(button->GetMenuResult(), 0);

    autoRefresh = false;
    answer = 3098;
    // With the right arrow the menu opens from the button's top right corner, (width, 0), instead
    // of below it at (0, height).
    button->SetRightArrow(true);
    button->OnShowMenu();
    EXPECT_EQ(seen, wxSize(8, 8));
    EXPECT_EQ(anchor, wxPoint(button->GetSize().x, 0));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->GetMenuResult(), 3098);
    EXPECT_FALSE(button->IsMenuOpen());
    testlib::DestroyNow(frame);
}

TEST(AppTitle, Forms)
{
    struct Case
    {
        const char* path;
        bool readOnly;
        bool modified;
        bool useTemp;
        wxString expected;
    };
    // Built inside the test because the text can be looked up only after the environment has set
    // the language.
    const wxString readOnly = " ( " + LangString(IDS_READ_ONLY) + " )";
    // Without a path the title is the name and a trailing space. The star needs a modified file,
    // useTemp set and a file that is not read-only: the last row is modified too, yet shows only
    // the read-only note.
    const Case cases[] = {
        {"", false, false, true, "Morvena "},
        {"", true, false, true, "Morvena " + readOnly},
        {"/e/x.mvdb", false, false, true, "Morvena - /e/x.mvdb"},
        {"/e/x.mvdb", false, true, true, "Morvena - /e/x.mvdb*"},
        {"/e/x.mvdb", false, true, false, "Morvena - /e/x.mvdb"},
        {"/e/x.mvdb", true, true, true, "Morvena - /e/x.mvdb" + readOnly},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected.utf8_string());
        EXPECT_EQ(CMorvenaApp::FormatTitle(c.path, c.readOnly, c.modified, c.useTemp), c.expected);
    }
}

// Before any file is chosen in a run a dialog starts with the experiments, not in the working folder.
TEST(AppFileDialogs, TheFirstDialogStartsInTheOpenOrTheMostRecentExperimentsFolder)
{
    // The most recent file comes first, so its folder is the one expected. An open experiment's
    // folder wins over the list and comes back unchanged, with its final slash; a folder taken
    // from a recent file has none. With neither, the result is empty.
    const std::vector<wxString> recent = {"/lab/day2/mice.mvdb", "/lab/day1/mice.mvdb"};
    EXPECT_EQ("/lab/open/", CMorvenaApp::DefaultDialogFolder("/lab/open/", recent));
    EXPECT_EQ("/lab/day2", CMorvenaApp::DefaultDialogFolder("", recent));
    EXPECT_EQ("", CMorvenaApp::DefaultDialogFolder("", {}));
}

} // namespace
