/*
 * Builds the main ribbon in a plain frame from the program's own language databases and checks its
 * structure, its texts, its folding and the commands behind its buttons. A fixture opens the
 * database, builds the bar and gives it to a sizer; the tests then change state through the
 * ribbon's methods and read panels, labels and visibility back. A language change builds the bar
 * again, so many tests make one to see that state survives it. Tests of widths and popups also
 * need the event loop to run, because the toolkit delivers new sizes late. The command tests set
 * the ribbon against the table in CMainCommands, so the two have to be changed together.
 */
#include "LangIds.h"
#include "app/ui/MainCommands.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/RibbonPictures.h"
#include "controls/MyRibbonBar.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/Localisation.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

namespace
{
// The environment variable wins over the folder compiled in. One that is set but empty counts as
// not set, since getenv then returns a pointer to an empty string and not null.
wxString BinDir()
{
    const char* env = std::getenv("MORVENA_BIN_DIR");
    return wxString::FromUTF8(env && *env ? env : MORVENA_DEFAULT_BIN_DIR);
}

bool Contains(const std::vector<int>& v, int id)
{
    return std::find(v.begin(), v.end(), id) != v.end();
}

// A frame with the ribbon built from the program's own language databases.
class RibbonTest : public ::testing::Test
{
protected:
    // Each step needs the one before: the location to find the databases, the language to choose
    // one, the open database for the texts, and a finished Build before there is a bar to put in
    // the sizer.
    void SetUp() override
    {
        m_Language.SetLocation(BinDir(), "morvena");
        m_Language.SetInterfaceLanguage(1033);
        OpenLanguageDatabase(m_Db);
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "ribbon", wxDefaultPosition, wxSize(1200, 800));
        m_pRibbon = std::make_unique<CMainRibbon>(m_pFrame, m_Db);
        ASSERT_TRUE(m_pRibbon->Build());
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pRibbon->GetBar(), 0, wxEXPAND);
        m_pFrame->SetSizer(sizer);
        m_pFrame->Show();
    }
    void TearDown() override
    {
        // The ribbon goes first because it was made on the frame and its bar lives in that window;
        // the other way round it would be left pointing at destroyed windows.
        m_pRibbon.reset();
        testlib::DestroyNow(m_pFrame);
    }
    // Runs in the order a language change needs: choose, open the database again, then
    // Retranslate. The last step replaces the bar's controls, so panels and combos fetched earlier
    // must be fetched again after it.
    void SwitchLanguage(int language)
    {
        m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
        OpenLanguageDatabase(m_Db);
        m_pRibbon->Retranslate();
    }
    CMainRibbon& Ribbon() { return *m_pRibbon; }

    // Declared before m_Db, which takes its address on construction and is destroyed ahead of it.
    CAppLanguage m_Language;
    CLangDatabase m_Db{&m_Language};
    wxFrame* m_pFrame = nullptr;
    std::unique_ptr<CMainRibbon> m_pRibbon;
};
} // namespace

TEST(MainRibbonMap, CategoriesAndPagesMapBothWays)
{
    struct Case
    {
        int category, page;
    };
    // Listed by page, which shows that pages 6 and 7 belong to categories 3 and 4, in the middle
    // of the ribbon. Both functions are checked on each pair, so a change to one table alone is
    // caught.
    const Case cases[] = {{1, 0}, {2, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {3, 6}, {4, 7}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CMainRibbon::PageOfCategory(c.category), c.page) << c.category;
        EXPECT_EQ(CMainRibbon::CategoryOfPage(c.page), c.category) << c.page;
    }
    // The application menu has no page; out-of-range values map to nothing.
    for (int v : {-1, 9, 100})
        EXPECT_EQ(CMainRibbon::PageOfCategory(v), -1) << v;
    // The application menu is a valid category without a page, so callers of PageOfCategory have
    // to handle -1 for it too and not only for numbers out of range.
    EXPECT_EQ(CMainRibbon::PageOfCategory(0), -1);
    for (int v : {-1, 8, 100})
        EXPECT_EQ(CMainRibbon::CategoryOfPage(v), -1) << v;
}

TEST_F(RibbonTest, EveryCategoryIsAPageOfTheBarAtItsIndex)
{
    // Other code takes the category number as the index of the bar's page. A page added or moved
    // in Build would shift that index, so the count is compared first and then the position of
    // each one.
    ASSERT_EQ(Ribbon().GetBar()->GetPageCount(), size_t(CMainRibbon::CAT_COUNT));
    for (int c = 0; c < CMainRibbon::CAT_COUNT; ++c)
        EXPECT_EQ(Ribbon().GetCategory(Ribbon().GetPage(c)), c);
    EXPECT_EQ(Ribbon().GetCategory(nullptr), -1);
    EXPECT_EQ(Ribbon().GetPage(CMainRibbon::CAT_COUNT), nullptr);
    // Panels per category, the workspace panel last in 2 to 8.
    const int panels[] = {2, 0, 3, 3, 3, 4, 4, 5, 7};
    for (int c = 0; c < CMainRibbon::CAT_COUNT; ++c)
        EXPECT_EQ(Ribbon().GetPanelCount(c), panels[c]) << c;
    for (int c = 2; c < CMainRibbon::CAT_COUNT; ++c)
        EXPECT_TRUE(Contains(Ribbon().GetPanelCommands(c, panels[c] - 1), ID_CHK_RIBB_SHOW_WORKSPACE)) << c;
}

TEST_F(RibbonTest, CurrentTestPanelStartsWithTheFixedButtonsOnly)
{
    // These three come first whatever the state. Buttons set through SetTestStateButtons follow
    // them: asked for as stop then analyse, they appear below as analyse then stop.
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_TEST, 0),
              (std::vector<int>{ID_BT_RIBB_TEST_EDIT, ID_BT_RIBB_ADJUST, ID_BT_RIBB_DETECT}));
    // Put back in their fixed order whatever the order asked, and kept over a language change.
    Ribbon().SetTestStateButtons({ID_BT_RIBB_STOP_ANALYSE, ID_BT_RIBB_ANALYSE});
    SwitchLanguage(1036);
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_TEST, 0),
              (std::vector<int>{ID_BT_RIBB_TEST_EDIT, ID_BT_RIBB_ADJUST, ID_BT_RIBB_DETECT,
                                ID_BT_RIBB_ANALYSE, ID_BT_RIBB_STOP_ANALYSE}));
    EXPECT_EQ(Ribbon().GetElementLabel(ID_BT_RIBB_ANALYSE, CMainRibbon::CAT_TEST), "Analyser");
}

// A run's start and end change these buttons: only their panel changes, and it comes out as a
// build of the whole bar makes it, in French too (its labels are the longest).
TEST_F(RibbonTest, StateButtonsChangeInPlaceAsABuildPlacesThem)
{
    // Switched before the first change, so that both the panel changed in place and the one built
    // again carry French labels.
    SwitchLanguage(1036);
    // The lists differ in length and content, so buttons are both added and taken away from one
    // state to the next. The empty list at the end must leave the three fixed buttons.
    const std::vector<std::vector<int>> states = {
        {ID_BT_RIBB_DEL_ANALYSE, ID_BT_RIBB_ANALYSE, ID_BT_RIBB_BEHAVIOR},
        {ID_BT_RIBB_STOP_ANALYSE},
        {ID_BT_RIBB_RECORD_NOW, ID_BT_RIBB_ADD_VIDEO, ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_RECORD_PROT},
        {ID_BT_RIBB_SAVE_REC, ID_BT_RIBB_CANCEL_REC, ID_BT_RIBB_DEL_SRC},
        {}};
    // What is compared between a panel changed in place and one from a full build: commands,
    // labels and best size, plus the rectangle of the neighbour, which is wrong if the page was
    // not laid out again.
    struct tPanel
    {
        std::vector<int> commands;
        std::vector<wxString> labels;
        wxSize size;
        // The next panel moves with this one's width.
        wxRect next;
    };
    const auto panel = [&]
    {
        tPanel p;
        p.commands = Ribbon().GetPanelCommands(CMainRibbon::CAT_TEST, 0);
        for (int id : p.commands)
            p.labels.push_back(Ribbon().GetElementLabel(id, CMainRibbon::CAT_TEST));
        p.size = Ribbon().GetPanel(CMainRibbon::CAT_TEST, 0)->GetBestSize();
        p.next = Ribbon().GetPanel(CMainRibbon::CAT_TEST, 1)->GetRect();
        return p;
    };
    // The rectangles are only meaningful on the page being laid out, so the category has to be
    // active before they are read.
    Ribbon().ActivateCategory(CMainRibbon::CAT_TEST);
    for (const std::vector<int>& state : states)
    {
        // The address of the combo serves as a mark of the current build: it stays the same as
        // long as the bar is not built again. It is read anew in each round because the
        // Retranslate below replaces the combo.
        const wxComboBox* zoom = Ribbon().GetZoomCombo();
        Ribbon().SetTestStateButtons(state);
        EXPECT_EQ(Ribbon().GetZoomCombo(), zoom) << "the bar was built again";
        const tPanel inPlace = panel();
        // A full build with the same buttons gives the reference. The result of the change in
        // place was copied out just before, so the two can be compared although the first controls
        // are gone.
        Ribbon().Retranslate();
        const tPanel built = panel();
        EXPECT_EQ(inPlace.commands, built.commands) << state.size();
        EXPECT_EQ(inPlace.labels, built.labels) << state.size();
        EXPECT_EQ(inPlace.size, built.size) << state.size();
        EXPECT_EQ(inPlace.next, built.next) << state.size();
    }
}

// The button clicked stays until its click is done: its bar goes on handling the mouse.
TEST_F(RibbonTest, StateButtonsChangeAfterTheClickThatChangesThem)
{
    Ribbon().SetTestStateButtons({ID_BT_RIBB_ANALYSE});
    std::vector<int> duringClick;
    // Asks for other buttons while the click on one of the old ones is still being handled, and
    // notes what the panel holds right after the request.
    m_pFrame->Bind(
        wxEVT_MENU,
        [&](wxCommandEvent&)
        {
            Ribbon().SetTestStateButtons({ID_BT_RIBB_STOP_ANALYSE});
            duringClick = Ribbon().GetPanelCommands(CMainRibbon::CAT_TEST, 0);
        },
        ID_BT_RIBB_ANALYSE);
    wxRibbonButtonBar* bar = Ribbon().FindButtonBar(ID_BT_RIBB_ANALYSE, CMainRibbon::CAT_TEST);
    ASSERT_NE(bar, nullptr);
    wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, ID_BT_RIBB_ANALYSE, bar);
    click.SetEventObject(bar);
    // Handled at once, so the menu handler has run when this returns. The clicked button must
    // still have been there during the handler; the new set appears only when the loop runs, which
    // is why the last check pumps.
    bar->ProcessWindowEvent(click);
    EXPECT_TRUE(Contains(duringClick, ID_BT_RIBB_ANALYSE));
    const std::vector<int> after = {ID_BT_RIBB_TEST_EDIT, ID_BT_RIBB_ADJUST, ID_BT_RIBB_DETECT,
                                    ID_BT_RIBB_STOP_ANALYSE};
    EXPECT_TRUE(
        testlib::PumpUntil([&] { return Ribbon().GetPanelCommands(CMainRibbon::CAT_TEST, 0) == after; }));
}

TEST_F(RibbonTest, TextsComeFromTheLanguageAndFollowItsChange)
{
    struct Case
    {
        int id, category;
        const char *english, *french;
    };
    // Covers several categories and a label with an accented letter, which comes out garbled if
    // the text is not handled as UTF-8 all the way from the database.
    const Case labels[] = {
        {ID_BT_RIBB_FILE_NEW, 2, "New", "Nouvelle"},
        {ID_APP_EXIT, 0, "Exit", "Quitter"},
        {ID_BT_RIBB_EXP_ADD_TEST, 2, "Add a test", "Ajouter un test"},
        {ID_CHK_RIBB_SHOW_WORKSPACE, 5, "Show", "Afficher"},
        {ID_BT_RIBB_VIDEO_NEXT, 4, "Next video", "Vidéo suivante"},
        // Small toggles carry no label; their tooltip says what they are.
        {ID_CHK_RIBB_TESTS_PENDING, 6, "", ""},
    };
    // Keep state that the rebuild must not lose.
    Ribbon().ShowExperimentCategories(true);
    Ribbon().ShowCategory(CMainRibbon::CAT_VIDEOS, false);
    ASSERT_TRUE(Ribbon().ActivateCategory(CMainRibbon::CAT_ANIMALS));
    // Goes to French and back. The return shows that the English texts are read again and that
    // nothing from the French build is left over.
    for (int language : {1033, 1036, 1033})
    {
        SwitchLanguage(language);
        for (const Case& c : labels)
            EXPECT_EQ(Ribbon().GetElementLabel(c.id, c.category), language == 1036 ? c.french : c.english)
                << c.id << " " << language;
        const bool fr = language == 1036;
        EXPECT_EQ(Ribbon().GetPage(CMainRibbon::CAT_HOME)->GetLabel(), fr ? "Accueil" : "Home");
        EXPECT_EQ(Ribbon().GetPanel(CMainRibbon::CAT_TEST, 1)->GetLabel(), fr ? "Suivi" : "Tracking");
        // The tooltip's first line, then its description.
        EXPECT_EQ(Ribbon().GetElementHelp(ID_BT_RIBB_FILE_OPEN),
                  fr ? "Ouvrir une expérience\nOuvre un fichier d'expérience existant."
                     : "Open an experiment\nOpens an existing experiment file.");
        EXPECT_EQ(Ribbon().GetZoomCombo()->GetString(0), fr ? "Ajuster" : "Fit");
        // Visibility and the active tab belong to the bar that was replaced, so each build has to
        // carry them over: videos stays hidden, video stays shown and animals stays the active
        // category.
        EXPECT_FALSE(Ribbon().IsCategoryShown(CMainRibbon::CAT_VIDEOS));
        EXPECT_TRUE(Ribbon().IsCategoryShown(CMainRibbon::CAT_VIDEO));
        EXPECT_EQ(Ribbon().GetActiveCategory(), int(CMainRibbon::CAT_ANIMALS));
    }
}

TEST_F(RibbonTest, ResultsPanelsFollowTheHeatMapDisplay)
{
    EXPECT_EQ(Ribbon().GetPanel(CMainRibbon::CAT_RESULTS, 4)->GetLabel(), "Charts");
    EXPECT_EQ(Ribbon().GetPanelCount(CMainRibbon::CAT_RESULTS), 7);
    // Sets which panels the next build makes; the language change that follows does the build.
    // With it the count goes from 7 to 6 and the picture panel stands at index 3, where the charts
    // panel stood at 4.
    Ribbon().SetResultsHeatmap(true);
    SwitchLanguage(1036);
    // The spreadsheet panel goes; the pictures' panel takes the charts' place.
    EXPECT_EQ(Ribbon().GetPanelCount(CMainRibbon::CAT_RESULTS), 6);
    EXPECT_EQ(Ribbon().GetPanel(CMainRibbon::CAT_RESULTS, 3)->GetLabel(), "Carte de chaleur");
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_RESULTS, 3),
              (std::vector<int>{ID_BT_RIBB_REPORTS_SAVE_HEATMAP, ID_BT_RIBB_REPORTS_GROUP_BY}));
    Ribbon().SetResultsHeatmap(false);
    SwitchLanguage(1033);
    EXPECT_EQ(Ribbon().GetPanelCount(CMainRibbon::CAT_RESULTS), 7);
    // A button left behind by the heat map build would still be found here, so going back must
    // remove it and not only bring the charts back.
    EXPECT_FALSE(Ribbon().HasElement(ID_BT_RIBB_REPORTS_SAVE_HEATMAP, CMainRibbon::CAT_RESULTS));
}

TEST_F(RibbonTest, ResultsCombosKeepTheirItemsOverALanguageChange)
{
    Ribbon().GetReportsReportCombo()->Append("Distance");
    Ribbon().GetReportsReportCombo()->Append("Speed");
    // Item 1 is chosen because the default choices, 0 or none, could also come from a combo that
    // was merely filled again.
    Ribbon().GetReportsReportCombo()->SetSelection(1);
    SwitchLanguage(1036);
    ASSERT_EQ(Ribbon().GetReportsReportCombo()->GetCount(), 2u);
    EXPECT_EQ(Ribbon().GetReportsReportCombo()->GetSelection(), 1);
}

// The bar is built again several times in a session.
TEST_F(RibbonTest, ZoomStepsAreListedOnceAfterRebuildsAndKeepTheChoice)
{
    // The list as the first build made it. If a build added the steps to those carried over, the
    // list would be longer after the three builds below, so the comparison is with the whole list
    // and not its first entries.
    const wxArrayString first = Ribbon().GetZoomCombo()->GetStrings();
    ASSERT_GT(first.size(), 2u);
    Ribbon().GetZoomCombo()->SetSelection(3);
    Ribbon().Retranslate();
    Ribbon().Retranslate();
    SwitchLanguage(1033);
    EXPECT_EQ(Ribbon().GetZoomCombo()->GetStrings(), first);
    EXPECT_EQ(Ribbon().GetZoomCombo()->GetSelection(), 3);
}

TEST_F(RibbonTest, SaveCommandFollowsTheWorkingCopySetting)
{
    // Looks for the save command in its three places at once: the experiment panel, the
    // application menu and the quick access bar. ShowSaveCommand has to treat them alike, or the
    // user would see the command in one place and miss it in another.
    auto saveEverywhere = [&]
    {
        return std::make_tuple(Ribbon().HasElement(ID_BT_RIBB_FILE_SAVE, CMainRibbon::CAT_EXPERIMENT),
                               Ribbon().HasElement(ID_BT_RIBB_FILE_SAVE, CMainRibbon::CAT_APP_MENU),
                               Contains(Ribbon().GetQuickAccessCommands(), ID_BT_RIBB_FILE_SAVE));
    };
    EXPECT_EQ(saveEverywhere(), std::make_tuple(true, true, true));
    // Save is the third button of the experiment panel.
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_EXPERIMENT, 0)[2], ID_BT_RIBB_FILE_SAVE);
    // Each value comes twice, so a second call in the same direction may neither remove a
    // neighbouring button nor add save again.
    for (bool on : {false, false, true, true})
    {
        Ribbon().ShowSaveCommand(on);
        EXPECT_EQ(saveEverywhere(), std::make_tuple(on, on, on)) << on;
        EXPECT_TRUE(Contains(Ribbon().GetQuickAccessCommands(), ID_APP_EXIT));
        // Checks the position too: without save the close button moves up to index 2, and save
        // must come back in front of it, not at the end.
        EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_EXPERIMENT, 0)[2],
                  on ? ID_BT_RIBB_FILE_SAVE : ID_BT_RIBB_FILE_CLOSE);
    }
}

TEST_F(RibbonTest, BusyLeavesOnlyTheCategoryOfThePageInUse)
{
    struct Case
    {
        bool idle;
        int page;
        std::vector<int> shown;
    };
    // Page 4 leaves category 7 and page 7 leaves category 4, each with the application menu. The
    // last row is busy on page 1, whose own category is 2, and still expects category 7: category
    // 4 is tied to the video page and is not the general fallback.
    const Case cases[] = {
        {false, 4, {0, 7}}, {true, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {false, 7, {0, 4}}, {true, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {false, 1, {0, 7}},
    };
    Ribbon().ShowExperimentCategories(true);
    for (const Case& c : cases)
    {
        Ribbon().UpdateRibbonCategories(c.idle, c.page);
        std::vector<int> shown;
        for (int cat = 0; cat < CMainRibbon::CAT_COUNT; ++cat)
            if (Ribbon().IsCategoryShown(cat))
                shown.push_back(cat);
        EXPECT_EQ(shown, c.shown) << c.idle << " page " << c.page;
        // Without the pages realised again, the ribbon lies as a whole realisation lays it out.
        auto* bar = dynamic_cast<CMyRibbonBar*>(Ribbon().GetBar());
        ASSERT_NE(bar, nullptr);
        // Gathers what a realisation decides: the rectangles of the tabs, the bar's minimum size,
        // the active page and its children. GetTabRect is the reason for the cast to CMyRibbonBar.
        const auto layout = [bar]
        {
            std::vector<wxRect> rects;
            for (size_t i = 0; i < bar->GetPageCount(); ++i)
                rects.push_back(bar->GetTabRect(i));
            rects.push_back(wxRect(bar->GetMinSize()));
            if (wxRibbonPage* page = bar->GetPage(bar->GetActivePage()))
            {
                rects.push_back(page->GetRect());
                for (const wxWindow* child : page->GetChildren())
                    rects.push_back(child->GetRect());
            }
            return rects;
        };
        // Taken before Realize, which lays the whole bar out again. Equal lists show that the
        // cheaper update left nothing at an old position, for example a tab still leaving room for
        // a hidden one.
        const std::vector<wxRect> kept = layout();
        bar->Realize();
        EXPECT_EQ(kept, layout()) << c.idle << " page " << c.page;
    }
}

TEST_F(RibbonTest, NoExperimentLeavesTheHomeCategoryActive)
{
    Ribbon().ShowExperimentCategories(true);
    // The category being used is one of those about to be hidden, so the ribbon has to move to
    // home by itself. Activating it again is refused at the end, and the return value tells so.
    ASSERT_TRUE(Ribbon().ActivateCategory(CMainRibbon::CAT_TESTS));
    Ribbon().ShowExperimentCategories(false);
    for (int c = 2; c < CMainRibbon::CAT_COUNT; ++c)
        EXPECT_FALSE(Ribbon().IsCategoryShown(c)) << c;
    EXPECT_TRUE(Ribbon().IsCategoryShown(CMainRibbon::CAT_HOME));
    EXPECT_EQ(Ribbon().GetActiveCategory(), int(CMainRibbon::CAT_HOME));
    EXPECT_FALSE(Ribbon().ActivateCategory(CMainRibbon::CAT_TESTS));
}

TEST_F(RibbonTest, WorkspacePanelShrinksAndGrowsInTheActiveCategory)
{
    Ribbon().ShowExperimentCategories(true);
    ASSERT_TRUE(Ribbon().ActivateCategory(CMainRibbon::CAT_TESTS));
    const int last = Ribbon().GetPanelCount(CMainRibbon::CAT_TESTS) - 1;
    const std::vector<int> full = Ribbon().GetPanelCommands(CMainRibbon::CAT_TESTS, last);
    // Fixes the size of the full panel, so that the single toggle expected below is a real
    // reduction from ten commands.
    ASSERT_EQ(full.size(), 10u);

    // Works on the active category only. The toggle itself stays, as it is the one way back to the
    // full panel.
    Ribbon().UpdateWorkspacePanel(false);
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_TESTS, last),
              std::vector<int>{ID_CHK_RIBB_SHOW_WORKSPACE});
    // Other categories keep theirs.
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_ANIMALS, 3).size(), 10u);

    // Shown again after a language change: the full panel, in the new language.
    SwitchLanguage(1036);
    // The short form has to survive a build, or a language change would open a panel that the
    // user's workspace setting keeps closed.
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_TESTS, last).size(), 1u);
    Ribbon().UpdateWorkspacePanel(true);
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_TESTS, last), full);
    EXPECT_EQ(Ribbon().GetElementLabel(ID_CHK_RIBB_WORKSPACE_EXPAND, CMainRibbon::CAT_TESTS),
              "Tout développer");
    // Twice in the same direction changes nothing.
    Ribbon().UpdateWorkspacePanel(true);
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_TESTS, last), full);

    // The results category starts short and grows the same way.
    ASSERT_TRUE(Ribbon().ActivateCategory(CMainRibbon::CAT_RESULTS));
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_RESULTS, 6).size(), 1u);
    Ribbon().UpdateWorkspacePanel(true);
    EXPECT_EQ(Ribbon().GetPanelCommands(CMainRibbon::CAT_RESULTS, 6).size(), 10u);
}

TEST_F(RibbonTest, EveryElementHasAnUpdateRule)
{
    // Puts the twelve buttons that depend on the test's state on the panel together, a mix no
    // single state shows, so that the loops below reach them too.
    Ribbon().SetTestStateButtons({ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO, ID_BT_RIBB_RECORD_PROT,
                                  ID_BT_RIBB_RECORD_NOW, ID_BT_RIBB_STOP_REC, ID_BT_RIBB_SAVE_REC,
                                  ID_BT_RIBB_CANCEL_REC, ID_BT_RIBB_DEL_SRC, ID_BT_RIBB_ANALYSE,
                                  ID_BT_RIBB_STOP_ANALYSE, ID_BT_RIBB_DEL_ANALYSE, ID_BT_RIBB_BEHAVIOR});
    for (int c = 0; c < CMainRibbon::CAT_COUNT; ++c)
        for (int p = 0; p < Ribbon().GetPanelCount(c); ++p)
            for (int id : Ribbon().GetPanelCommands(c, p))
                EXPECT_NE(CMainCommands::Find(id), nullptr) << "category " << c << " command " << id;
    // The combos and the gallery are checked by id, so the test also fails when one of them is not
    // on the ribbon at all, which the loops over panels could not notice.
    for (int id : {ID_CB_RIBB_ZOOM, ID_CB_RIBB_REPORTS_PROTOCOL, ID_CB_RIBB_REPORTS_REPORT,
                   ID_CB_RIBB_REPORTS_FILTER, ID_GAL_RIBB_FAVORITES})
    {
        EXPECT_TRUE(Ribbon().HasElement(id)) << id;
        EXPECT_NE(CMainCommands::Find(id), nullptr) << id;
    }
}

TEST_F(RibbonTest, EveryButtonHasAPictureAtBothSizes)
{
    // The pictures are loaded from this folder, so it must be set before the first
    // LoadRibbonPicture below.
    CResourceFolder::SetDefaultFolder(BinDir() + "/res");
    Ribbon().SetTestStateButtons({ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO, ID_BT_RIBB_RECORD_PROT,
                                  ID_BT_RIBB_RECORD_NOW, ID_BT_RIBB_STOP_REC, ID_BT_RIBB_SAVE_REC,
                                  ID_BT_RIBB_CANCEL_REC, ID_BT_RIBB_DEL_SRC, ID_BT_RIBB_ANALYSE,
                                  ID_BT_RIBB_STOP_ANALYSE, ID_BT_RIBB_DEL_ANALYSE, ID_BT_RIBB_BEHAVIOR});
    const std::vector<int> combos = {ID_CB_RIBB_ZOOM, ID_CB_RIBB_REPORTS_PROTOCOL, ID_CB_RIBB_REPORTS_REPORT,
                                     ID_CB_RIBB_REPORTS_FILTER, ID_GAL_RIBB_FAVORITES};
    // The results category has other panels while it shows pictures.
    for (const bool heatmap : {false, true})
    {
        // Only stores the choice here; the Retranslate after it builds the other set of panels.
        // Without that call both rounds would check the same buttons.
        Ribbon().SetResultsHeatmap(heatmap);
        Ribbon().Retranslate();
        for (int c = 0; c < CMainRibbon::CAT_COUNT; ++c)
            for (int p = 0; p < Ribbon().GetPanelCount(c); ++p)
                for (int id : Ribbon().GetPanelCommands(c, p))
                {
                    // Combos and the gallery show their own content and have no picture to look
                    // up.
                    if (Contains(combos, id))
                        continue;
                    const wxString name = RibbonPictureOfCommand(id);
                    EXPECT_FALSE(name.empty())
                        << "category " << c << " command " << id << " heat map " << heatmap;
                    // The missing name is already reported, and going on lets one run list the
                    // other commands without a picture too.
                    if (name.empty())
                        continue;
                    // Large pictures are 32 pixels square and small ones 16. Each size is loaded
                    // on its own, so a command with only one of them is found.
                    for (const auto& [large, side] : {std::pair{true, 32}, std::pair{false, 16}})
                    {
                        const wxBitmap bmp = LoadRibbonPicture(name, large);
                        ASSERT_TRUE(bmp.IsOk()) << name << " at " << side;
                        EXPECT_EQ(bmp.GetWidth(), side) << name;
                        EXPECT_EQ(bmp.GetHeight(), side) << name;
                    }
                }
    }
}

namespace
{
const std::vector<int> kEveryTestStateButton = {
    ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO,    ID_BT_RIBB_RECORD_PROT, ID_BT_RIBB_RECORD_NOW,
    ID_BT_RIBB_STOP_REC,      ID_BT_RIBB_SAVE_REC,     ID_BT_RIBB_CANCEL_REC,  ID_BT_RIBB_DEL_SRC,
    ID_BT_RIBB_ANALYSE,       ID_BT_RIBB_STOP_ANALYSE, ID_BT_RIBB_DEL_ANALYSE, ID_BT_RIBB_BEHAVIOR};

// States that turn most rules both ways.
std::vector<std::pair<const char*, tCommandState>> CommandStates()
{
    std::vector<std::pair<const char*, tCommandState>> states;
    // All fields at their defaults, which is how the rules see the program before an experiment is
    // opened.
    states.emplace_back("no experiment", tCommandState{});
    // Filled so that most conditions hold, which lets rules that ask for several at once come out
    // true. The later states start from copies of it, so what they assign is what sets them apart.
    tCommandState open;
    open.available = true;
    open.modified = true;
    open.page = 4;
    open.protocolCount = 1;
    open.animalCount = 2;
    open.videoCount = 2;
    open.favouriteCount = 1;
    open.cameraProtocol = true;
    open.hasCurrentTest = true;
    open.hasCurrentVideo = true;
    open.testStatus = TestStatus::Analysed;
    open.testSourceAvailable = true;
    open.engineSourceOpen = true;
    open.protocolHasArena = true;
    open.protocolHasBehaviour = true;
    open.showTracking = true;
    open.showCurves = true;
    open.workspaceShown = true;
    open.displayPaneShown = true;
    open.showPaneTestInfo = true;
    open.selectedVideos = 1;
    open.videoListItems = 3;
    open.selectedAnimals = 1;
    open.selectedTests = 1;
    open.testsSchedulable = true;
    open.testsExcludable = true;
    open.testsGroupBy = true;
    // Mixed values, so a filter toggle wired to its neighbour's flag would show the wrong pressed
    // state.
    open.workspaceFilters = {true, false, true, true};
    open.testsFilters = {false, true, true, true};
    open.resultsMode = 1;
    open.resultsProtocolId = 3;
    open.resultsReportId = 4;
    open.reportComboUsable = true;
    open.filterComboUsable = true;
    open.chosenFilterId = 0;
    open.chartType = 2;
    open.canExportResults = true;
    open.pageCameraOpen = true;
    states.emplace_back("an experiment, everything chosen", open);
    tCommandState recording = open;
    recording.recording = true;
    recording.recordingPending = true;
    recording.testStatus = TestStatus::Acquired;
    recording.resultsMode = 3;
    // Clear here and set in the other two states with an experiment, so the workspace toggle is
    // seen both pressed and released.
    recording.workspaceShown = false;
    states.emplace_back("recording", recording);
    tCommandState analysing = open;
    analysing.analysing = true;
    analysing.testStatus = TestStatus::Pending;
    analysing.readOnly = true;
    analysing.resultsMode = 2;
    analysing.chartType = 0;
    states.emplace_back("analysing, read-only", analysing);
    return states;
}
} // namespace

// Every declared command the ribbon shows: its declared texts and picture, a toggle exactly when it
// has a check rule, and enabled and pressed by the update handlers as its rules say.
TEST_F(RibbonTest, EveryDeclaredCommandOnTheRibbonFollowsItsDeclaration)
{
    CResourceFolder::SetDefaultFolder(BinDir() + "/res");
    Ribbon().SetTestStateButtons(kEveryTestStateButton);
    Ribbon().ShowExperimentCategories(true);
    // Wide enough that no panel folds: a folded panel's buttons are not updated.
    m_pFrame->SetSize(2400, 800);
    // The new size arrives through the event loop. Going on before the client width is 2400 would
    // leave panels folded and their buttons without updates.
    testlib::PumpUntil([&] { return m_pFrame->GetClientSize().x == 2400; }, std::chrono::seconds(2));
    tCommandState state;
    // The callback reads the local state on each request, so assigning to that variable further
    // down is enough to change what the update handlers see; commands needs no new call.
    CMainCommands commands(*m_pFrame, [&] { return state; });
    size_t shown = 0;
    for (const tCommand& c : CMainCommands::Commands())
    {
        if (!Ribbon().HasElement(c.id))
            continue;
        ++shown;
        SCOPED_TRACE(c.name);
        // Elements outside a button bar, such as the combos, have no picture or button label to
        // compare and skip this part.
        if (Ribbon().FindButtonBar(c.id))
        {
            ASSERT_NE(c.picture, nullptr);
            EXPECT_EQ(RibbonPictureOfCommand(c.id), c.picture);
            EXPECT_TRUE(LoadRibbonPicture(c.picture, true).IsOk()) << c.picture;
            // A command can stand in several categories with a different label in each: its full
            // text or, where it declares one, the short text. A shortLabel below 0 means that
            // there is none.
            for (int cat = 0; cat < CMainRibbon::CAT_COUNT; ++cat)
                if (Ribbon().FindButtonBar(c.id, cat))
                {
                    const wxString label = Ribbon().GetElementLabel(c.id, cat);
                    EXPECT_TRUE(label == GetRibbonElementTexts(m_Db, c.label, -1).label ||
                                (c.shortLabel >= 0 && label == GetLangString(m_Db, c.shortLabel)))
                        << cat << " " << label;
                }
            const wxString help = Ribbon().GetElementHelp(c.id);
            EXPECT_EQ(help.BeforeFirst('\n'), GetRibbonElementTexts(m_Db, -1, c.tip).tooltip);
        }
    }
    // Commands that are not on the ribbon are skipped above, so this count keeps the test from
    // passing when a lookup fails and nearly nothing is compared.
    EXPECT_GT(shown, 100u);
    for (const auto& [name, s] : CommandStates())
    {
        SCOPED_TRACE(name);
        state = s;
        for (int cat = 0; cat < CMainRibbon::CAT_COUNT; ++cat)
        {
            // Only the active page is laid out at the window's width.
            ASSERT_TRUE(Ribbon().ActivateCategory(cat));
            m_pFrame->Layout();
            // Sends the update events down through the bar's children now, instead of waiting for
            // idle time, so the buttons match the state just assigned.
            Ribbon().GetBar()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            for (const tCommand& c : CMainCommands::Commands())
            {
                if (!Ribbon().HasElement(c.id, cat))
                    continue;
                // A command with waitsFor set is disabled whatever its rule says. Otherwise a
                // missing rule means enabled, and a rule that is present decides from the state.
                const bool enabled = !c.waitsFor && (!c.enabled || c.enabled(s));
                EXPECT_EQ(Ribbon().IsElementEnabled(c.id, cat), enabled) << c.name << " category " << cat;
                // A command without a check rule must never look pressed, so a null checked counts
                // as false here.
                EXPECT_EQ(Ribbon().IsElementChecked(c.id, cat), c.checked && c.checked(s))
                    << c.name << " category " << cat;
            }
        }
    }
}

// Opens a folded panel's popup with the panel's controls in it. Under load the window's late size
// notice can come after the opening, and a resize of the bar folds popups back: then it is opened
// again.
namespace
{
bool OpenPopup(wxRibbonPanel* panel)
{
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // A condition that is never true makes this a plain wait of 100 ms with events handled,
        // which gives a late size notice the chance to arrive before the opening.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        if (panel->ShowExpanded())
        {
            wxYield();
            // Opening moves the controls into the popup, so an expanded panel together with an
            // empty original shows that it is really open. ShowExpanded returning true is not
            // enough, since the events handled just before may have folded it back.
            if (panel->GetExpandedPanel() != nullptr && panel->GetChildren().empty())
                return true;
        }
        // Clears a half-open popup before the next of the five attempts. After the last one the
        // caller gets false and asserts on it.
        panel->HideExpanded();
    }
    return false;
}
} // namespace

TEST_F(RibbonTest, APanelUnfoldedWhenTheWindowWidensKeepsItsControls)
{
    Ribbon().ShowExperimentCategories(true);
    ASSERT_TRUE(Ribbon().ActivateCategory(CMainRibbon::CAT_RESULTS));
    wxRibbonPage* page = Ribbon().GetBar()->GetPage(CMainRibbon::CAT_RESULTS);
    // Returns only the ribbon panels among the page's children, in page order, so that counts
    // taken at different widths can be compared by index.
    const auto panels = [page]
    {
        std::vector<wxRibbonPanel*> found;
        for (wxWindow* child : page->GetChildren())
            if (auto* panel = dynamic_cast<wxRibbonPanel*>(child))
                found.push_back(panel);
        return found;
    };
    // Counted while the panels are still open, as the reference for the end: controls left behind
    // in the popup would make one of the later counts smaller.
    std::vector<size_t> controls;
    for (wxRibbonPanel* panel : panels())
        controls.push_back(panel->GetChildren().size());

    m_pFrame->SetSize(500, 800);
    m_pFrame->Layout();
    wxYield();
    // The page's first panel stays open; the next ones fold.
    const std::vector<wxRibbonPanel*> narrow = panels();
    const auto it =
        std::find_if(narrow.begin(), narrow.end(), [](wxRibbonPanel* p) { return p->IsMinimised(); });
    ASSERT_NE(narrow.end(), it);
    wxRibbonPanel* folded = *it;
    // Opened and left open: without a window manager nothing takes the focus from the popup.
    ASSERT_TRUE(OpenPopup(folded));

    // Widened while the popup still holds the controls. The panel has to take them back before it
    // shows itself open, or they would be lost with the popup.
    m_pFrame->SetSize(1600, 800);
    m_pFrame->Layout();
    wxYield();
    const std::vector<wxRibbonPanel*> after = panels();
    ASSERT_EQ(controls.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        SCOPED_TRACE(after[i]->GetLabel());
        EXPECT_FALSE(after[i]->IsMinimised());
        EXPECT_EQ(controls[i], after[i]->GetChildren().size());
        // Controls can come back to the panel and still be hidden, so the count alone is not
        // enough.
        for (wxWindow* control : after[i]->GetChildren())
            EXPECT_TRUE(control->IsShown());
    }
}

// Pressed as the bar's own button does it: the click notification from the button bar.
TEST_F(RibbonTest, AButtonPressedInAnUnfoldedPanelFoldsItBack)
{
    Ribbon().ShowExperimentCategories(true);
    ASSERT_TRUE(Ribbon().ActivateCategory(CMainRibbon::CAT_RESULTS));
    m_pFrame->SetSize(500, 800);
    m_pFrame->Layout();
    wxYield();
    wxRibbonPanel* charts = Ribbon().GetPanel(CMainRibbon::CAT_RESULTS, 4);
    ASSERT_TRUE(charts->IsMinimised());
    // Taken while the panel is folded but not yet opened, when the controls still belong to it.
    const size_t controls = charts->GetChildren().size();
    ASSERT_TRUE(OpenPopup(charts));
    wxRibbonPanel* popup = charts->GetExpandedPanel();
    ASSERT_NE(nullptr, popup);
    // The controls were moved to the popup, so the bar to click is searched there and not in the
    // original panel. The first one found is used.
    wxRibbonButtonBar* bar = nullptr;
    for (wxWindow* child : popup->GetChildren())
        if (!bar)
            bar = dynamic_cast<wxRibbonButtonBar*>(child);
    ASSERT_NE(nullptr, bar);
    int commands = 0;
    m_pFrame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++commands; }, ID_CHK_RIBB_REPORTS_CHART_CURVES);
    wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, ID_CHK_RIBB_REPORTS_CHART_CURVES, bar);
    click.SetEventObject(bar);
    bar->ProcessWindowEvent(click);
    // The count is read before the loop runs again, so the command is done within the click. The
    // folding is checked only by pumping afterwards: closing the popup earlier would take the bar
    // away while it still handles its click.
    EXPECT_EQ(1, commands) << "the command runs first";
    EXPECT_TRUE(testlib::PumpUntil([&] { return charts->GetExpandedPanel() == nullptr; }));
    EXPECT_EQ(controls, charts->GetChildren().size()) << "the controls are back in the panel";
}

// French labels make most pages wider than a laptop screen: the page's own commands stay open and
// the panels after them fold, the workspace panel first.
TEST_F(RibbonTest, ANarrowPageFoldsThePanelsAfterItsFirstOne)
{
    Ribbon().ShowExperimentCategories(true);
    // The current test category changes width with its buttons, so it is tried in three typical
    // states; the other categories run once for each width.
    const std::vector<std::vector<int>> testStates = {{ID_BT_RIBB_TEST_ADD_LIST, ID_BT_RIBB_ADD_VIDEO},
                                                      {ID_BT_RIBB_DEL_SRC, ID_BT_RIBB_ANALYSE},
                                                      {ID_BT_RIBB_DEL_ANALYSE, ID_BT_RIBB_BEHAVIOR}};
    for (int language : {1033, 1036})
    {
        SwitchLanguage(language);
        for (int c = CMainRibbon::CAT_EXPERIMENT; c <= CMainRibbon::CAT_RESULTS; ++c)
            for (size_t s = 0; s < (c == CMainRibbon::CAT_TEST ? testStates.size() : 1); ++s)
                for (int width : {1366, 900})
                {
                    SCOPED_TRACE(testing::Message() << "language " << language << ", category " << c
                                                    << ", state " << s << ", width " << width);
                    // Set for the category in question before it is activated and sized, so that
                    // the layout under test already contains these buttons.
                    if (c == CMainRibbon::CAT_TEST)
                        Ribbon().SetTestStateButtons(testStates[s]);
                    ASSERT_TRUE(Ribbon().ActivateCategory(c));
                    // The toolkit gives the frame its new size later, under load after a while:
                    // the bar is laid out once the frame has it.
                    m_pFrame->SetSize(width, 800);
                    testlib::PumpUntil([&] { return m_pFrame->GetClientSize().x == width; },
                                       std::chrono::seconds(2));
                    m_pFrame->Layout();
                    // A short wait after the layout, with events handled, lets folding caused by
                    // late notices finish before the panels are read.
                    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
                    EXPECT_FALSE(Ribbon().GetPanel(c, 0)->IsMinimised());
                    const int last = Ribbon().GetPanelCount(c) - 1;
                    // At 1366 pixels the current test category has a stricter rule: only its last
                    // panel, the workspace one, may fold. At 900 just the first panel is required
                    // to stay open.
                    if (width == 1366 && c == CMainRibbon::CAT_TEST)
                    {
                        for (int p = 0; p < last; ++p)
                            EXPECT_FALSE(Ribbon().GetPanel(c, p)->IsMinimised()) << p;
                    }
                }
    }
}

// The results page's filter combo shows "no filter" first: its French text is longer than the
// combo's usual width and was cut.
TEST_F(RibbonTest, TheFilterComboHoldsItsNoFilterTextInEitherLanguage)
{
    Ribbon().ShowExperimentCategories(true);
    for (int language : {1033, 1036})
    {
        SCOPED_TRACE(language);
        SwitchLanguage(language);
        ASSERT_TRUE(Ribbon().ActivateCategory(CMainRibbon::CAT_RESULTS));
        // Fetched after the language change, which replaced the combos; a pointer kept from the
        // first round would be of a destroyed control.
        CMyRibbonComboBox* combo = Ribbon().GetReportsFilterCombo();
        ASSERT_NE(nullptr, combo);
        const wxString text = GetLangString(m_Db, IDS_NO_FILTER_ALL_TESTS);
        ASSERT_FALSE(text.empty());
        // The toolkit's own measure of the combo holding that text, arrow and margins included.
        combo->Append(text);
        // The toolkit keeps the best size once computed, so without this GetBestSize could still
        // return the width from before the text was added.
        combo->InvalidateBestSize();
        EXPECT_GE(combo->GetSize().x, combo->GetBestSize().x) << text;
        // A lower limit for both languages: a short text must not make the combo shrink, and a
        // longer one may only widen it.
        EXPECT_GE(combo->GetSize().x, 185) << "never narrower than its usual width";
        combo->Clear();
    }
}
