/*
 * Drives the heat map view of a report in a real frame, from painting to export, and then the
 * favourites gallery and the update question of the results export. The fixture fills a results
 * model with drawn images, groups it through the grid and hands both to the view, so the tests
 * compare what the view shows with the model and the grid's rows. Modal windows are answered by a
 * driver set up before the blocking call. The interface language is shared by the whole program,
 * so tests that switch it rely on the fixture to set it back.
 */
#include "reports/ui/ViewReportHeatmap.h"

#include "../GridFixture.h"

#include "reports/ui/ExportCommands.h"
#include "reports/ui/FavoritesGallery.h"

#include "controls/DialogDriver.h"
#include "controls/DlgMyMsgBox.h"
#include "controls/DlgProgress.h"
#include "controls/Screenshot.h"
#include "core/AppCore.h"
#include "platform/ui/MenuIds.h"
#include "protocol/Filter.h"
#include "protocol/ResultProperties.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"

#include "LangIds.h"
#include "testlib/GuiPump.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/gallery.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <fstream>

namespace
{

// Handling one event can queue others, such as a layout followed by a paint, so a single round may
// not be enough.
void Pump()
{
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
}

// Holds the view in a shown frame together with the model it displays. A test calls MakeModel
// first, since SetUp leaves the view without a model.
class HeatmapWindow : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        m_Frame = new wxFrame(nullptr, wxID_ANY, "heat maps", wxDefaultPosition, wxSize(760, 560));
        m_View = new CViewReportHeatmap(m_Frame, m_Exp);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_View, 1, wxEXPAND);
        m_Frame->SetSizer(sizer);
        m_Frame->Show();
        Pump();
    }
    void TearDown() override
    {
        // The frame goes first, and the view with it, while the model and grid whose addresses the
        // view was given still exist.
        testlib::DestroyNow(m_Frame);
        AppCore().m_Language.SetInterfaceLanguage(1033);
        Pump();
    }

    // n tests of "Open field", alternately Rex's and Ada's, each a round heat spot whose maximum
    // is (i + 1) * 5 s.
    void MakeModel(int n, const char* groupBy)
    {
        // Protocol 3 is also the one the tests are added to and the one passed to Build below; the
        // three have to agree.
        m_Model.m_IdProtocol = 3;
        m_Model.m_Definition.m_Type = kResultHeatmap;
        m_Model.m_Definition.m_Name = "Occupation";
        m_Model.m_Definition.m_HeatmapMode = 0;
        for (int i = 0; i < n; ++i)
        {
            // Ids start at 1 while rows start at 0, so in a freshly filled model the row of a test
            // is its id less one. The scrolling test relies on this.
            const int id = i + 1;
            Analyse(AddTest(id, wxString::Format("Test %d", id).utf8_str(), 3, 1 + i % 2));
            auto row = std::make_unique<CResultTest>(std::vector<double>{});
            row->m_Id = id;
            // cv::Mat takes rows before columns, so the image is 160 wide and 120 high. The spot's
            // centre moves with i % 4, from x 60 to 90, which makes neighbouring plots differ.
            row->m_Image = cv::Mat(120, 160, CV_8UC1, cv::Scalar(255));
            cv::circle(row->m_Image, {60 + 10 * (i % 4), 60}, 40, cv::Scalar(60), cv::FILLED);
            cv::circle(row->m_Image, {60 + 10 * (i % 4), 60}, 20, cv::Scalar(180), cv::FILLED);
            // In milliseconds: the first row gets 5000, the 5 s of the comment above.
            row->m_ImageExtra = (i + 1) * 5000;
            m_Model.m_Rows.push_back(std::move(row));
        }
        // The grid needs the model and the grouping before Build, which makes the rows in display
        // order; the view receives both only after that. Refresh followed by Update then paints at
        // once, so the tests can read the layout and the plots.
        m_Grid.m_bResultsMode = true;
        m_Grid.m_pResults = &m_Model;
        m_Grid.SetGroupBy(groupBy, kOrderByName);
        Build(3);
        m_View->SetModel(&m_Model, &m_Grid);
        m_View->Refresh();
        m_View->Update();
        Pump();
    }

    tResultsModel m_Model;
    wxFrame* m_Frame = nullptr;
    CViewReportHeatmap* m_View = nullptr;
    testlib::TempDir m_Dir;
};

TEST_F(HeatmapWindow, PlotsSitInCellsUnderTheirGroupsAndTheMenuFollowsThePoint)
{
    MakeModel(5, "v;1|p;3|-2;1|-1;1|");
    const tHeatmapLayout& layout = m_View->GetLayout();
    // Cells are at least 300 pixels wide and the integer division drops the rest: a client width
    // of 740, say, gives two plots a line.
    EXPECT_EQ(layout.m_nPerLine, m_View->GetClientSize().x / 300);
    const auto& plots = m_View->GetPlots();
    ASSERT_FALSE(plots.empty());
    EXPECT_GT(plots.front().m_Rect.top, 0) << "below Ada's title";
    EXPECT_EQ(plots.front().m_Rect.left, 0);

    // An empty text stands for a separator, whose label is empty too. Away from a plot, the
    // entries about a test or a plot are left out, and eight items become three.
    const struct
    {
        int language;
        bool onPlot;
        std::vector<const char*> items;
    } cases[] = {
        {1033,
         true,
         {"Group / Sort...", "", "Show the test", "", "Save...", "", "Copy the plot", "Save the plot..."}},
        {1033, false, {"Group / Sort...", "", "Save..."}},
        {1036,
         true,
         {"Grouper / Trier...", "", "Voir le test", "", "Enregistrer...", "", "Copier le tracé",
          "Enregistrer le tracé..."}},
    };
    for (const auto& c : cases)
    {
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        const platform::PixelRect& r = plots.front().m_Rect;
        // The point at y 2 falls in the group title above the first plot, so it selects none.
        m_View->SelectPlotAt(c.onPlot ? wxPoint(r.left + 5, r.top + 5) : wxPoint(r.left + 5, 2));
        // The caller owns the menu. Its texts are those of the language current when it is
        // created, hence the switch before it.
        std::unique_ptr<wxMenu> menu(m_View->CreateMenu());
        // The count has to match before the loop, which looks items up by position.
        ASSERT_EQ(menu->GetMenuItemCount(), c.items.size()) << c.language << c.onPlot;
        for (std::size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(menu->FindItemByPosition(i)->GetItemLabelText(), wxString::FromUTF8(c.items[i]));
    }

    int shown = -1;
    m_View->m_OnShowTest = [&](int id) { shown = id; };
    const platform::PixelRect& second = plots[1].m_Rect;
    m_View->SelectPlotAt({second.left + 10, second.top + 10});
    m_View->RunCommand(CViewReportHeatmap::ID_SHOW_TEST);
    // A plot carries its row's index in the model, not its place on the screen: grouping by animal
    // puts Ada's tests, the even ids, ahead of Rex's.
    EXPECT_EQ(shown, m_Model.m_Rows[std::size_t(plots[1].m_nModelRow)]->m_Id);

    for (int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        m_View->Refresh();
        m_View->Update();
        Pump();
        SaveScreenshot(m_Frame, language == 1033 ? "heatmap-view-en" : "heatmap-view-fr");
    }
}

TEST_F(HeatmapWindow, TallReportsScrollInScaledSteps)
{
    // At a few plots a line, 400 tests are far taller than 32500 pixels, so the view has to scale
    // its scroll range, and the factor drops below 1.
    MakeModel(400, "");
    EXPECT_LT(m_View->GetScaleFactor(), 1.0);
    EXPECT_LE(m_View->GetTotalHeight(), 32500);
    EXPECT_GT(m_View->GetTotalHeight(), 32000);
    // Far past the end on purpose: the position must be held within the total height.
    m_View->ScrollTo(1e9);
    m_View->Update();
    Pump();
    EXPECT_LE(m_View->GetScrollPosition(), m_View->GetTotalHeight());
    ASSERT_FALSE(m_View->GetPlots().empty()) << "the last plots show";
    // Tests are in title order: "Test 99" comes last.
    const CReportRow* last = m_Grid.m_DisplayedRows.back();
    // Titles compare as text, so "Test 99" follows "Test 400". Its id 99 gives model row 98.
    EXPECT_EQ(m_View->GetPlots().back().m_nModelRow, last->m_Value.m_nId - 1);
}

TEST_F(HeatmapWindow, ExportsWriteTheWholeReportAndACancelLeavesNothing)
{
    MakeModel(6, "v;1|p;3|-2;1|-1;1|");
    testlib::UiRecorder ui;
    const wxString html = wxString::FromUTF8(m_Dir.File("report.html").string());
    ASSERT_TRUE(m_View->ExportReport(html, false));
    // Images are numbered from 0, so number 5 is the last of six: plots outside the window are
    // exported too.
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("report_files/morvena_img5.png")));
    const cv::Mat first = cv::imread(m_Dir.File("report_files/morvena_img0.png").string());
    EXPECT_EQ(first.cols, m_View->GetLayout().m_nPlotWidth);

    // The second filter writes RTF whatever the name says.
    wxString remembered;
    // The view writes the chosen path through this pointer, so the string has to live as long as
    // the view may save.
    m_View->m_pExportPath = &remembered;
    const wxString named = wxString::FromUTF8(m_Dir.File("named.html").string());
    // Filters count from 0, so 1 is the second.
    ui.QueueSavePath(named, 1);
    ASSERT_TRUE(m_View->SaveReport());
    EXPECT_EQ(remembered, named);
    std::ifstream in(m_Dir.File("named.html"));
    std::string start(6, '\0');
    in.read(start.data(), 6);
    EXPECT_EQ(start, "{\\rtf1");

    // Cancelled as soon as the progress window shows.
    MakeModel(200, "");
    const wxString cancelled = wxString::FromUTF8(m_Dir.File("cancelled.html").string());
    // ExportReport returns only when it is over, so the driver must exist beforehand; it waits for
    // the progress window and clicks in it while the export runs.
    DialogDriver driver([] { return FindShown<CDlgProgress>() != nullptr; },
                        [] { Click(FindShown<CDlgProgress>()->FindWindow(2)); });
    EXPECT_FALSE(m_View->ExportReport(cancelled, false));
    // Without this check, an export that failed for some other reason would look like a cancelled
    // one.
    EXPECT_TRUE(driver.Ran());
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("cancelled.html")));
    EXPECT_FALSE(std::filesystem::exists(m_Dir.File("cancelled_files/morvena_img0.png")));
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_EQ(ui.Boxes().back().text,
              "The export was cancelled: '" + cancelled + "' and its images were not kept.");
}

// The update question and the favourites gallery, as a user sees them.
TEST_F(HeatmapWindow, UpdateQuestionAndGalleryInBothLanguages)
{
    auto* report = new CResultProperties();
    report->m_Id = 7;
    report->m_Name = "Time in zones";
    // The protocol takes ownership here. The favourites below refer to the report and the filter
    // by their ids, 7 and 2.
    m_Exp.Protocols()[0]->m_Results.push_back(std::unique_ptr<CResultProperties>(report));
    auto* filter = new CFilter();
    filter->m_Id = 2;
    filter->m_Name = "Males";
    m_Exp.Protocols()[0]->m_Filters.push_back(std::unique_ptr<CFilter>(filter));
    // A filter of -1 means none. Report 99 does not exist, which makes the third favourite one
    // whose report was deleted.
    const struct
    {
        const char* name;
        int protocol;
        int report;
        int filter;
        int view;
    } favourites[] = {
        {"Zones of the males", 3, 7, 2, 0},
        {"Zones, chart", 3, 7, -1, 2},
        {"Old report", 3, 99, -1, 3},
    };
    for (const auto& f : favourites)
    {
        auto favourite = std::make_unique<CFavoris>();
        // Taken before the favourite is added, so the ids run 1, 2, 3.
        favourite->m_Id = int(m_Exp.m_Favorites.size()) + 1;
        favourite->m_Name = f.name;
        favourite->m_IdProtocol = f.protocol;
        favourite->m_IdReport = f.report;
        favourite->m_IdFilter = f.filter;
        favourite->m_TypeView = f.view;
        m_Exp.m_Favorites.push_back(std::move(favourite));
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "gallery", wxDefaultPosition, wxSize(700, 200));
    auto* bar = new wxRibbonBar(frame);
    auto* page = new wxRibbonPage(bar, wxID_ANY, "Results");
    auto* panel = new wxRibbonPanel(page, wxID_ANY, "Favourites");
    auto* gallery = new wxRibbonGallery(panel, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(gallery, 1, wxEXPAND);
    panel->SetSizer(sizer);
    CMyRibbonGallery favouritesGallery(gallery, m_Exp);
    for (int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        favouritesGallery.ApplyLanguage();
        const tFavoriteTexts texts = favouritesGallery.GetFavoriteTexts(0);
        EXPECT_EQ(texts.m_Description,
                  language == 1033 ? "Protocol : Open field, Report : Time in zones, Filter : Males"
                                   : "Protocole : Open field, Rapport : Time in zones, Filtre : Males");
        // "Filt" begins both "Filter" and "Filtre", so one search serves both languages.
        EXPECT_EQ(favouritesGallery.GetFavoriteTexts(1).m_Description.Find("Filt"), wxNOT_FOUND);
        EXPECT_EQ(favouritesGallery.GetFavoriteTexts(2).m_Description, "")
            << "its report is gone: the name alone";
        EXPECT_EQ(favouritesGallery.GetFavoriteTexts(2).m_Name, "Old report");
        // Only indexes 0 to 2 exist; one past the end gives no image instead of failing.
        EXPECT_EQ(favouritesGallery.GetFavoriteTexts(3).m_nImage, -1);
        // A repeated count is skipped, so this call with another value makes sure the next one
        // really fills the gallery and selects item 2.
        favouritesGallery.Rebuild(-1, -1);
        favouritesGallery.Rebuild(3, 2);
        EXPECT_EQ(gallery->GetCount(), 3u);
        EXPECT_EQ(favouritesGallery.GetSelection(), 2);
        favouritesGallery.Rebuild(3, 0);
        EXPECT_EQ(favouritesGallery.GetSelection(), 2) << "the same count rebuilds nothing";
        bar->Realize();
        frame->Show();
        frame->Layout();
        Pump();
        // The rows as the drop-down shows them, stacked.
        wxBitmap rows(favouritesGallery.GetItemSize().x, favouritesGallery.GetItemSize().y * 3);
        {
            // The inner scope ends the memory DC, which releases the bitmap before the static
            // bitmap below uses it.
            wxMemoryDC dc(rows);
            for (int i = 0; i < 3; ++i)
                dc.DrawBitmap(favouritesGallery.DrawItem(i), 0, i * favouritesGallery.GetItemSize().y);
        }
        auto* shot = new wxFrame(nullptr, wxID_ANY, "rows", wxDefaultPosition, rows.GetSize() + wxSize(0, 0));
        auto* picture = new wxStaticBitmap(shot, wxID_ANY, rows);
        (void)picture;
        // The size given to the constructor includes the frame's borders and title; setting the
        // client size keeps the last row from being cut off.
        shot->SetClientSize(rows.GetSize());
        shot->Show();
        Pump();
        SaveScreenshot(shot, language == 1033 ? "favourites-en" : "favourites-fr");
        testlib::DestroyNow(shot);
        favouritesGallery.Rebuild(0, -1);
    }
    testlib::DestroyNow(frame);

    // The results export's update question.
    for (int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        CExportHost host(m_Frame);
        int answer = 0;
        // The question is modal, so the driver is set up first and answers from within the call
        // below.
        DialogDriver driver([] { return FindShown<CDlgMyMsgBox>() != nullptr; },
                            [&]
                            {
                                CDlgMyMsgBox* box = FindShown<CDlgMyMsgBox>();
                                const auto buttons = box->GetButtonsLeftToRight();
                                ASSERT_EQ(buttons.size(), 4u);
                                EXPECT_EQ(buttons[3]->GetLabel(),
                                          language == 1033 ? "Update the file" : "Mettre à jour le fichier");
                                SaveScreenshot(box, language == 1033 ? "update-question-en"
                                                                     : "update-question-fr");
                                // Counted from the left, button 3 updates the file and button 2
                                // replaces it; clicking the latter makes the call return IDNO.
                                Click(buttons[2]);
                            });
        answer =
            host.AskUpdateOrReplace(FormatLang(IDS_MSG_EXPORT_UPDATE_QUESTION, wxString("results <b>.xlsx"),
                                               FormatLang(IDS_MSG_UPDATE_INSERT_COLUMNS, 4, 2)));
        EXPECT_TRUE(driver.Ran());
        EXPECT_EQ(answer, IDNO) << "Replace";
    }
}

} // namespace
