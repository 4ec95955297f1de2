/*
 * Runs the chart window on a model of two tests and two periods, and checks its commands, menu,
 * column titles and tip. The fixture fills the model, points the view at it, adds one series per
 * row, and only then shows the frame and rescales. Tests act through RunCommand or made-up mouse
 * events, and read the result from the view's fields or from the pixels of GetPicture. Before a
 * picture is read, Update and Pump let the drawing catch up.
 */
#include "reports/ui/MyChart.h"

#include "controls/MyToolTipCtrl.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/ui/MenuIds.h"
#include "results/ResultValues.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <chrono>

namespace
{

class ChartWindow : public testing::Test
{
protected:
    // The view is given raw pointers to the model and its rows, so the model has to be filled
    // before the series are added. The rows sit in unique_ptr, so their addresses stay the same
    // when the vector grows.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        m_Model.m_Definition.m_Type = 0;
        m_Model.m_Definition.m_SpeedUnit = 0;
        m_Model.m_Definition.m_Precision = 1;
        m_Model.m_Columns = {{"Period 1\nZone A", 0x3030C0}, {"Period 2\nZone A", 0x30C030}};
        for (auto [id, values, colour] : {std::tuple{1, std::vector<double>{40, 65}, 0x2020D0u},
                                          std::tuple{2, std::vector<double>{55, 20}, 0xD02020u}})
        {
            // The values are put in by the constructor, and the row's extremes are then fed one
            // value at a time.
            auto row = std::make_unique<CResultTest>(values);
            for (double v : row->m_Values)
                row->UpdateMinMax(v);
            row->m_Id = id;
            row->m_Color = colour;
            row->m_ChartOrder = id;
            m_Model.m_Rows.push_back(std::move(row));
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(520, 380));
        m_Chart = new CMyChart(m_Frame, wxID_ANY);
        m_Chart->GetView().m_pModel = &m_Model;
        for (auto& row : m_Model.m_Rows)
            m_Chart->GetView().AddSerie(row.get());
        m_Frame->Show();
        Pump();
        m_Chart->Rescale();
        m_Chart->Update();
        Pump();
    }
    // The frame takes its child chart with it, and this happens before the fixture's members go,
    // so the chart does not outlive m_Model.
    void TearDown() override
    {
        testlib::DestroyNow(m_Frame);
        AppCore().m_Language.SetInterfaceLanguage(1033);
        Pump();
    }
    // Handling one event may queue others, hence several rounds. With true, a Yield inside another
    // one returns quietly instead of raising an assertion.
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);
    }

    tResultsModel m_Model;
    wxFrame* m_Frame = nullptr;
    CMyChart* m_Chart = nullptr;
};

TEST_F(ChartWindow, CommandsZoomAndChangeTheType)
{
    CChartView& view = m_Chart->GetView();
    EXPECT_EQ(2, view.m_nLabelLines) << "titles with a line break take two label lines";
    m_Chart->RunCommand(CMyChart::ID_H_IN);
    m_Chart->RunCommand(CMyChart::ID_V_IN);
    EXPECT_EQ(2, view.m_nZoomX);
    EXPECT_EQ(2, view.m_nZoomY);
    m_Chart->RunCommand(CMyChart::ID_BARS);
    EXPECT_EQ(kChartBars, view.m_nChartType);
    EXPECT_EQ("0|1|2|", view.GetSettingsText().Left(6));
    // Only the horizontal zoom goes back to 1.
    m_Chart->RunCommand(CMyChart::ID_H_FULL);
    EXPECT_EQ(1, view.m_nZoomX);
    m_Chart->Update();
    Pump();
    const cv::Mat picture = m_Chart->GetPicture();
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(m_Chart->GetClientSize().x, picture.cols);
    EXPECT_EQ(4, picture.channels());
    SaveScreenshot(m_Frame, "chart-window-bars");
}

TEST_F(ChartWindow, MenuInBothLanguagesFollowsTheZoom)
{
    for (const auto& [language, curves, horizontal] :
         {std::tuple{1033, "Curves", "Horizontal zoom"}, std::tuple{1036, "Courbes", "Zoom horizontal"}})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // The menu is built anew on each call, so its texts, ticks and greyed entries fit the
        // language and zoom of that moment. The caller owns it.
        std::unique_ptr<wxMenu> menu(m_Chart->CreateMenu());
        // Menu entries carry the translated id from ToMenuId, while RunCommand takes the plain
        // one; looking up the plain id would miss the entry.
        EXPECT_EQ(curves, menu->GetLabelText(platform::ToMenuId(CMyChart::ID_CURVES)));
        EXPECT_TRUE(menu->IsChecked(platform::ToMenuId(CMyChart::ID_CURVES)));
        EXPECT_EQ(horizontal, menu->FindItemByPosition(4)->GetItemLabelText());
        EXPECT_FALSE(menu->IsEnabled(platform::ToMenuId(CMyChart::ID_H_OUT))) << "nothing to zoom out at 1";
        EXPECT_TRUE(menu->IsEnabled(platform::ToMenuId(CMyChart::ID_H_IN)));
    }
    // Seven steps from zoom 1 are enough to reach the upper limit, where zooming in is greyed.
    for (int i = 0; i < 7; ++i)
        m_Chart->RunCommand(CMyChart::ID_V_IN);
    std::unique_ptr<wxMenu> menu(m_Chart->CreateMenu());
    EXPECT_FALSE(menu->IsEnabled(platform::ToMenuId(CMyChart::ID_V_IN))) << "the largest zoom";
    EXPECT_TRUE(menu->IsEnabled(platform::ToMenuId(CMyChart::ID_V_FULL)));
    m_Chart->RunCommand(CMyChart::ID_V_FULL);
    m_Chart->Update();
    Pump();
    SaveScreenshot(m_Frame, "chart-window-curves");
}

// Twenty periods across a results page: with the toolkit's own font no title's ink may cross
// into the next slot.
TEST_F(ChartWindow, ManyColumnTitlesStayInsideTheirSlots)
{
    m_Frame->SetSize(1000, 380);
    for (const auto& [language, zone] : {std::tuple{1033, "Centre zone"}, std::tuple{1036, "Zone centrale"}})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        m_Model.m_Columns.clear();
        for (int k = 0; k < 20; ++k)
            m_Model.m_Columns.push_back({wxString::Format("%d - %d min\n%s", k, k + 1, zone), 0x3030C0});
        // Each row needs as many values as there are columns. The row objects are kept and only
        // refilled, so the series added in SetUp still point at them.
        for (auto& row : m_Model.m_Rows)
        {
            row->m_Values.assign(20, 30);
            row->UpdateMinMax(30);
        }
        CChartView& view = m_Chart->GetView();
        m_Chart->RunCommand(CMyChart::ID_BARS);
        m_Chart->Rescale();
        m_Chart->Update();
        Pump();
        const cv::Mat picture = m_Chart->GetPicture();
        ASSERT_FALSE(picture.empty());
        ASSERT_EQ(20, view.m_nMaxCount);
        // Slot edges are counted from the plot's left side, shifted by the view's horizontal
        // offset; edge k then lies k slot widths further on.
        const int x0 = view.m_PlotRect.left - view.m_nOffsetX;
        wxString crossed;
        int inked = 0;
        // Twenty slots have twenty-one edges, so k = 20 is looked at as an edge only.
        for (int k = 0; k <= 20; ++k)
        {
            const int x = x0 + k * view.m_nSlotWidth;
            for (int y = view.m_PlotRect.bottom + 3; y < picture.rows; ++y)
            {
                // The last edge can fall on the picture's right border, so x is held to its last
                // column.
                const cv::Vec4b p = picture.at<cv::Vec4b>(y, std::min(x, picture.cols - 1));
                // White adds up to 765. A grey of 199 in each channel gives 597 and counts as ink,
                // while 200 gives 600 and does not, so even faint smoothing on an edge is noticed.
                if (p[0] + p[1] + p[2] < 600)
                {
                    crossed += wxString::Format("%d ", k);
                    break;
                }
            }
            if (k < 20)
            {
                // The slot's inside without its two edges. This is a view into the picture, not a
                // copy, and OpenCV throws if the rectangle leaves the picture.
                const cv::Mat slot =
                    picture(cv::Rect(x + 1, view.m_PlotRect.bottom + 3, view.m_nSlotWidth - 2,
                                     picture.rows - view.m_PlotRect.bottom - 3));
                cv::Mat dark;
                // Stricter than the edge check: a pixel counts only if its first three channels
                // are each 120 or less, so pale traces do not pass for a title.
                cv::inRange(slot, cv::Scalar(0, 0, 0, 0), cv::Scalar(120, 120, 120, 255), dark);
                inked += cv::countNonZero(dark) > 0 ? 1 : 0;
            }
        }
        EXPECT_EQ("", crossed) << "slot edges with ink on them";
        // Up to five of the twenty slots may lack dark ink. Without this check, a chart that drew
        // no titles would pass the one above.
        EXPECT_GE(inked, 15) << "the shortened titles are drawn";
        SaveScreenshot(m_Frame, language == 1036 ? "chart-many-columns-fr" : "chart-many-columns-en");
    }
}

// The value under the mouse is the tip's title, the test its description; off the bars nothing.
TEST_F(ChartWindow, TheTipNamesTheValueAndTheTestUnderTheMouse)
{
    CExperiment experiment;
    auto test = std::make_unique<CInfosTest>();
    // The id equals that of the model's first row, which is how the tip can find this test's
    // title.
    test->m_Id = 1;
    test->m_Title = "Mouse 7";
    experiment.Tests().Put(1, std::move(test));
    m_Model.m_Rows[0]->m_Kind = ResultRowKind::Values;
    CChartView& view = m_Chart->GetView();
    view.m_pExperiment = &experiment;
    m_Chart->RunCommand(CMyChart::ID_BARS);
    m_Chart->Update();
    Pump();
    const int yb = view.m_PlotRect.bottom;
    // Left side of the first series' bar in the second slot, the one for value 65.
    const int left = view.m_PlotRect.left + view.m_nGroupMargin + view.m_nSlotWidth;
    // Three pixels into the bar and halfway up: with the bottom at 300 and a height of 100, y is
    // (200 + 300) / 2 = 250.
    const wxPoint onBar(left + 3, (yb - view.m_Series[0].m_Heights[1] + yb) / 2);
    const CChartView::tHit hit = view.HitTest(onBar.x, onBar.y);
    ASSERT_TRUE(hit.IsHit());
    const auto move = [&](wxEventType type, wxPoint p)
    {
        wxMouseEvent event(type);
        event.SetPosition(p);
        event.SetEventObject(m_Chart);
        m_Chart->ProcessWindowEvent(event);
    };
    const CMyToolTipCtrl& tip = m_Chart->GetTip();
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // Leaving first drops the tip of the previous pass, so the motion has to make it again in
        // the new language.
        move(wxEVT_LEAVE_WINDOW, onBar);
        move(wxEVT_MOTION, onBar);
        EXPECT_TRUE(tip.IsActive());
        EXPECT_EQ(tip.GetTitle(), view.GetHitText(hit));
        EXPECT_TRUE(tip.GetDescription().StartsWith("Test : Mouse 7")) << tip.GetDescription();
        // The tip is active at once but may appear later, so events are pumped until it shows, for
        // two seconds at most.
        EXPECT_TRUE(testlib::PumpUntil([&] { return tip.IsShown(); }, std::chrono::seconds(2)));
        SaveScreenScreenshot(language == 1036 ? "chart-tip-fr" : "chart-tip-en");
    }
    move(wxEVT_MOTION, {onBar.x, view.m_PlotRect.top - 5});
    EXPECT_FALSE(tip.IsActive());
    move(wxEVT_MOTION, onBar);
    move(wxEVT_LEAVE_WINDOW, onBar);
    EXPECT_FALSE(tip.IsActive());
}

} // namespace
