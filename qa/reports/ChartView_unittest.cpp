/*
 * Tests the results chart from its axis arithmetic to its pixels. Two free functions choose the
 * kind of value and the tick step; the rest drives CChartView, whose series point at rows owned by
 * a model. A paint is RecalcScales followed by Draw for the same canvas size, and the tests then
 * read the plot rectangle, bar sizes and heights, sample the image or ask HitTest about the same
 * points. After a change of type, zoom or series these members are read again only once a new
 * paint has run.
 */
#include "reports/ChartView.h"

#include "platform/MatCanvas.h"
#include "results/ResultValues.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>

namespace
{

TEST(ChartScale, ValueKindsAndTickSteps)
{
    struct Kind
    {
        int type;
        int measure;
        ChartValue kind;
    };
    // The measure does not change every type alike: type 2 turns from a duration into a percentage
    // with measure 1, while type 9 stays a duration with the same measure.
    const Kind kinds[] = {
        {0, 0, ChartValue::Speed},    {1, 0, ChartValue::Percent},  {2, 0, ChartValue::Duration},
        {2, 1, ChartValue::Percent},  {3, 0, ChartValue::Distance}, {3, 2, ChartValue::Percent},
        {9, 1, ChartValue::Duration}, {13, 0, ChartValue::None},    {17, 0, ChartValue::Distance},
        {22, 2, ChartValue::Percent}, {5, 0, ChartValue::Plain},    {28, 0, ChartValue::Plain}};
    for (const Kind& k : kinds)
    {
        CResultProperties d;
        d.m_Type = k.type;
        d.m_Measure = k.measure;
        EXPECT_EQ(k.kind, GetChartValueKind(d)) << k.type << " " << k.measure;
    }
    struct Step
    {
        ChartValue kind;
        int format;
        int zoom;
        double range;
        double step;
    };
    // Zooming in refines the ticks in round numbers: a percentage range of 55 has steps of 20, 10,
    // 5, 2 and 1 at zooms 1 to 16. A duration of 3000 with format 0 steps by 600, but with format
    // 2 a range of 37 gets the same step of 10 as a distance. The step is 0 for the speed range of
    // 1e12 and the duration range of 1e6, so a loop that adds the step must check for 0 or it
    // would not end.
    const Step steps[] = {
        {ChartValue::Percent, 0, 1, 55, 20},     {ChartValue::Percent, 0, 2, 55, 10},
        {ChartValue::Percent, 0, 4, 55, 5},      {ChartValue::Percent, 0, 8, 55, 2},
        {ChartValue::Percent, 0, 16, 55, 1},     {ChartValue::Duration, 0, 1, 3000, 600},
        {ChartValue::Duration, 5, 2, 3000, 300}, {ChartValue::Distance, 0, 1, 37, 10},
        {ChartValue::Distance, 0, 1, 25, 5},     {ChartValue::Plain, 0, 1, 0.4, 0.1},
        {ChartValue::Speed, 0, 1, 1e12, 0},      {ChartValue::Duration, 2, 1, 37, 10},
        {ChartValue::Duration, 0, 1, 1e6, 0},
    };
    for (const Step& s : steps)
        EXPECT_DOUBLE_EQ(s.step, GetChartYStep(s.kind, s.format, s.zoom, s.range))
            << static_cast<int>(s.kind) << " " << s.zoom << " " << s.range;
}

TEST(ChartView, SettingsTexts)
{
    struct Case
    {
        const char* text;
        std::array<int, 5> values;
    };
    // The values are chart type, horizontal zoom and offset, then vertical zoom and offset; the
    // first field of the text is not compared. "0|2|8|5|4" lacks only its last field: type 2, zoom
    // 8 and offset 5 fall back to 0, 1 and 0, while the vertical zoom of 4 stays.
    const Case cases[] = {
        {"0|1|4|120|2|30", {1, 4, 120, 2, 30}},
        // The horizontal fields return to their defaults when a field is missing.
        {"0|1|2", {0, 1, 0, 1, 0}},
        {"0|2|8|5|4", {0, 1, 0, 4, 0}},
        {"", {0, 1, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        CChartView chart;
        chart.SetSettingsText(c.text);
        EXPECT_EQ(c.values, (std::array<int, 5>{chart.m_nChartType, chart.m_nZoomX, chart.m_nOffsetX,
                                                chart.m_nZoomY, chart.m_nOffsetY}))
            << c.text;
    }
    CChartView chart;
    chart.SetSettingsText("0|1|4|120|2|30");
    EXPECT_EQ("0|1|4|120|2|30", chart.GetSettingsText());
}

class ChartFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Model.m_Definition.m_Type = 1;
        m_Model.m_Definition.m_Measure = 0;
        m_Model.m_Columns = {{"a", platform::MakeColour(255, 0, 0)},
                             {"b", platform::MakeColour(0, 255, 0)},
                             {"c", platform::MakeColour(0, 0, 255)}};
        AddRow({10, 50, 30}, platform::MakeColour(200, 40, 40));
        AddRow({-1, -1, -1}, platform::MakeColour(40, 40, 200));
        m_Chart.m_pModel = &m_Model;
        for (auto& row : m_Model.m_Rows)
            m_Chart.AddSerie(row.get());
    }
    void AddRow(std::vector<double> values, platform::Colour colour)
    {
        auto row = std::make_unique<CResultTest>(std::move(values));
        for (double v : row->m_Values)
            row->UpdateMinMax(v);
        row->m_Color = colour;
        row->m_ChartOrder = static_cast<int>(m_Model.m_Rows.size());
        m_Model.m_Rows.push_back(std::move(row));
    }
    cv::Mat Paint()
    {
        // The image starts black, so a background that Draw left unpainted would be counted as
        // dark pixels by the test without series.
        m_Image = cv::Mat(kHeight, kWidth, CV_8UC3, cv::Scalar(0, 0, 0));
        platform::MatCanvas canvas(m_Image);
        m_Chart.RecalcScales(canvas, kWidth, kHeight);
        m_Chart.Draw(canvas, kWidth, kHeight);
        // For looking at the drawing, as the window tests save theirs.
        if (const char* dir = std::getenv("MORVENA_SHOT_DIR"))
            cv::imwrite(std::string(dir) + "/chart-" + std::to_string(m_Chart.m_nChartType) + ".png",
                        m_Image);
        return m_Image;
    }
    // OpenCV takes the row first, hence y before x, and the pixels are stored as blue, green, red,
    // so index 2 is red.
    cv::Vec3b At(int x, int y) const { return m_Image.at<cv::Vec3b>(y, x); }

    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    // Declared before the chart, so it is destroyed after it: the series hold plain pointers to
    // the rows the model owns.
    tResultsModel m_Model;
    CChartView m_Chart;
    cv::Mat m_Image;
};

TEST_F(ChartFixture, PercentagesScaleToAHundredAndMissingValuesDrawNothing)
{
    for (int type : {kChartCurves, kChartBars, kChartStacked})
    {
        SCOPED_TRACE(type);
        m_Chart.m_nChartType = type;
        Paint();
        // The largest single value is 50 and the largest stack 90, yet the axis goes to 100
        // because type 1 with measure 0 is a percentage.
        EXPECT_DOUBLE_EQ(100, m_Chart.m_dYMax);
        EXPECT_DOUBLE_EQ(20, m_Chart.m_dYStep);
        // A curve marks a missing value with -1 because a height of 0 would be a point on the
        // axis; a bar of height 0 simply has nothing to show.
        const std::vector<int> expected(3, type == kChartCurves ? -1 : 0);
        EXPECT_EQ(expected, m_Chart.m_Series[1].m_Heights);
    }
    m_Chart.m_nChartType = kChartStacked;
    Paint();
    // A stack runs through the columns of one series: 10, 50 and 30 end at 10, 60 and 90, each
    // divided by the value per pixel and cut to whole pixels.
    const std::vector<int>& h = m_Chart.m_Series[0].m_Heights;
    // Stacked: each segment ends at the running sum.
    EXPECT_EQ(static_cast<int>(10 / m_Chart.m_dYScale), h[0]);
    EXPECT_EQ(static_cast<int>(60 / m_Chart.m_dYScale), h[1]);
    EXPECT_EQ(static_cast<int>(90 / m_Chart.m_dYScale), h[2]);
}

TEST_F(ChartFixture, BarsAndCurvesLandWhereTheHitTestFindsThem)
{
    m_Chart.m_nChartType = kChartBars;
    Paint();
    const int x0 = m_Chart.m_PlotRect.left;
    const int yb = m_Chart.m_PlotRect.bottom;
    const int left = x0 + m_Chart.m_nGroupMargin + m_Chart.m_nSlotWidth * 1;
    const int top = yb - m_Chart.m_Series[0].m_Heights[1];
    // The second bar of the first series: its colour at its edge, white in its middle.
    const cv::Vec3b edge = At(left + 1, (top + yb) / 2);
    EXPECT_GT(edge[2], 150);
    EXPECT_LT(edge[0], 120);
    const cv::Vec3b middle = At(left + m_Chart.m_nBarWidth / 2, (top + yb) / 2);
    EXPECT_GT(middle[0], 200);
    const CChartView::tHit hit = m_Chart.HitTest(left + 3, (top + yb) / 2);
    EXPECT_EQ(0, hit.m_nSerie);
    EXPECT_EQ(1, hit.m_nColumn);
    EXPECT_FALSE(m_Chart.HitTest(left + 3, top - 5).IsHit());
    EXPECT_EQ("50.00 %\nRange : b", m_Chart.GetHitText(hit));

    m_Chart.m_nChartType = kChartCurves;
    Paint();
    // A curve point sits in the middle of its slot, with no group margin. x0 and yb are still
    // those of the bar chart, so the plot rectangle must be the same for both types.
    const int cx = x0 + m_Chart.m_nSlotWidth * 2 + m_Chart.m_nSlotWidth / 2;
    const int cy = yb - m_Chart.m_Series[0].m_Heights[2];
    // Three pixels off on each axis still hits the point, four pixels to the side do not.
    EXPECT_EQ(2, m_Chart.HitTest(cx + 3, cy - 3).m_nColumn);
    EXPECT_FALSE(m_Chart.HitTest(cx + 4, cy).IsHit());
    // The black square of the point.
    const cv::Vec3b point = At(cx, cy);
    EXPECT_LT(point[0] + point[1] + point[2], 60);
}

TEST_F(ChartFixture, AChartWithoutSeriesDrawsNoColumnTitle)
{
    // The results page shows its chart before any row is checked.
    m_Chart.RemoveAllSeries();
    m_Model.m_Columns = {{"0 - 1 min\narena", platform::MakeColour(255, 0, 0)},
                         {"1 - 2 min\narena", platform::MakeColour(0, 255, 0)}};
    for (int type : {kChartCurves, kChartBars})
    {
        SCOPED_TRACE(type);
        m_Chart.m_nChartType = type;
        Paint();
        const cv::Mat band = m_Image.rowRange(m_Chart.m_PlotRect.bottom + 2, kHeight);
        cv::Mat dark;
        cv::inRange(band, cv::Scalar(0, 0, 0), cv::Scalar(100, 100, 100), dark);
        EXPECT_EQ(0, cv::countNonZero(dark));
    }
    // With a series the titles are there.
    m_Chart.AddSerie(m_Model.m_Rows[0].get());
    Paint();
    cv::Mat dark;
    cv::inRange(m_Image.rowRange(m_Chart.m_PlotRect.bottom + 2, kHeight), cv::Scalar(0, 0, 0),
                cv::Scalar(100, 100, 100), dark);
    EXPECT_GT(cv::countNonZero(dark), 20);
}

TEST_F(ChartFixture, ZoomButtonsLimitsAndDrags)
{
    Paint();
    // Button 0 zooms out and button 1 zooms in horizontally; an empty rectangle is a button that
    // is not offered. The paint comes first because the click below uses the rectangles it leaves.
    EXPECT_TRUE(m_Chart.m_Buttons[0].IsEmpty()) << "no zoom-out at 1";
    EXPECT_FALSE(m_Chart.m_Buttons[1].IsEmpty());
    EXPECT_FALSE(m_Chart.ZoomOut(true));
    ASSERT_TRUE(m_Chart.OnLeftDown(m_Chart.m_Buttons[1].left + 2, m_Chart.m_Buttons[1].top + 2));
    EXPECT_EQ(2, m_Chart.m_nZoomX);
    const int plot = m_Chart.m_PlotRect.right - m_Chart.m_PlotRect.left;
    // At zoom 1 the centre is at plot / 2. At zoom 2 the same point lies at plot, and half a plot
    // less is the new left edge.
    EXPECT_EQ(plot / 2, m_Chart.m_nOffsetX) << "zooming keeps the centre";
    for (int i = 0; i < 10; ++i)
        m_Chart.ZoomIn(true);
    EXPECT_EQ(kChartMaxZoom, m_Chart.m_nZoomX);
    EXPECT_FALSE(m_Chart.ZoomIn(true));
    Paint();
    EXPECT_TRUE(m_Chart.m_Buttons[1].IsEmpty()) << "no zoom-in at the largest zoom";

    // Panning stops at the ends.
    m_Chart.SetSettingsText("0|0|2|0|1|0");
    Paint();
    const int midY = (m_Chart.m_PlotRect.top + m_Chart.m_PlotRect.bottom) / 2;
    // The press itself changes nothing, hence false, but it starts drag mode 2, the pan.
    EXPECT_FALSE(m_Chart.OnLeftDown(200, midY));
    EXPECT_EQ(2, m_Chart.GetDragMode());
    EXPECT_TRUE(m_Chart.OnDrag(150, midY));
    EXPECT_EQ(50, m_Chart.m_nOffsetX);
    m_Chart.OnDrag(-5000, midY);
    // At zoom 2 the drawing is two plots wide and one is visible, so the offset ends at one plot.
    EXPECT_EQ(plot, m_Chart.m_nOffsetX);
    EXPECT_FALSE(m_Chart.OnDrag(-6000, midY)) << "against the stop";
    m_Chart.OnLeftUp();
    // A horizontal zoom of 256 from a text is held to the largest at the next paint.
    m_Chart.SetSettingsText("0|0|256|0|1|0");
    Paint();
    EXPECT_EQ(kChartMaxZoom, m_Chart.m_nZoomX);
    // A vertical full view keeps its offset until the paint brings it back into the plot.
    m_Chart.ZoomIn(false);
    m_Chart.ZoomIn(false);
    ASSERT_GT(m_Chart.m_nOffsetY, 0);
    m_Chart.ZoomFull(false);
    Paint();
    EXPECT_EQ(0, m_Chart.m_nOffsetY);
    // The corner square puts both axes back.
    EXPECT_TRUE(m_Chart.OnLeftDown(5, 5));
    EXPECT_EQ(1, m_Chart.m_nZoomX);
    EXPECT_EQ(0, m_Chart.m_nOffsetX);
}

// Keeps the box of every text it draws.
class TextBoxCanvas : public platform::MatCanvas
{
public:
    using MatCanvas::MatCanvas;
    struct Box
    {
        double left, top, right, bottom;
        wxString text;
    };
    std::vector<Box> boxes;

protected:
    // The box is measured with the font that is set when the text is drawn, and the text is then
    // passed on, so the image is still painted.
    void PaintText(double x, double y, const wxString& text) override
    {
        const platform::SizeD size = GetTextExtent(text);
        boxes.push_back({x, y, x + size.width, y + size.height, text});
        MatCanvas::PaintText(x, y, text);
    }
};

// Twenty periods of a zone, as a results grid with many columns shows them.
TEST_F(ChartFixture, ColumnTitlesThatDoNotFitAreShortenedNotDrawnOverEachOther)
{
    struct Case
    {
        const char* name;
        int type;
        bool twoLines;
        int series;
        std::size_t titles; // drawn at the least
    };
    // Twenty columns share less than 400 pixels, under 20 for each, so "0 - 1 min" cannot fit.
    // With two lines each title makes two texts, 40 in all, of which at least 30 are wanted. A
    // stacked chart has one bar per series and titles it with the row's caption, so there the
    // number of series counts.
    const Case cases[] = {
        {"curves", kChartCurves, false, 20, 15},
        {"bars", kChartBars, false, 20, 15},
        {"two lines", kChartBars, true, 20, 30},
        {"stacked", kChartStacked, false, 8, 8},
        // Bars narrower than a letter and an ellipsis: no title at all rather than a smear.
        {"stacked, crowded", kChartStacked, false, 20, 0},
    };
    const wxString ellipsis(wxUniChar(0x2026));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Model.m_Columns.clear();
        m_Model.m_Rows.clear();
        m_Chart.RemoveAllSeries();
        std::vector<double> values;
        for (int k = 0; k < 20; ++k)
        {
            const wxString period = wxString::Format("%d - %d min", k, k + 1);
            m_Model.m_Columns.push_back({c.twoLines ? period + "\ncentre zone" : period, 0});
            values.push_back(k + 1);
        }
        for (int s = 0; s < c.series; ++s)
        {
            AddRow(values, platform::MakeColour(10 * s, 40, 40));
            m_Model.m_Rows.back()->m_Caption = wxString::Format("Group of mice %d", s);
            m_Chart.AddSerie(m_Model.m_Rows.back().get());
        }
        m_Chart.m_nChartType = c.type;
        m_Image = cv::Mat(kHeight, kWidth, CV_8UC3, cv::Scalar(255, 255, 255));
        TextBoxCanvas canvas(m_Image);
        m_Chart.RecalcScales(canvas, kWidth, kHeight);
        m_Chart.Draw(canvas, kWidth, kHeight);
        std::vector<TextBoxCanvas::Box> titles;
        // A text that starts at or under the plot's bottom is a title; labels of the vertical axis
        // begin higher.
        for (const auto& box : canvas.boxes)
            if (box.top >= m_Chart.m_PlotRect.bottom)
                titles.push_back(box);
        EXPECT_GE(titles.size(), c.titles) << "the titles are still there, shortened";
        wxString whole;
        wxString overlaps;
        for (std::size_t i = 0; i < titles.size(); ++i)
        {
            const auto& a = titles[i];
            if (!a.text.EndsWith(ellipsis))
                whole += a.text + ";";
            for (std::size_t j = i + 1; j < titles.size(); ++j)
            {
                const auto& b = titles[j];
                if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                    overlaps += a.text + " | " + b.text + ";";
            }
        }
        EXPECT_EQ("", whole) << "none of these titles fits its slot";
        EXPECT_EQ("", overlaps);
    }

    // Zoomed in, the slots are wide enough for whole titles again.
    m_Chart.m_nChartType = kChartCurves;
    // Zoom 8 gives the 20 columns left by the last case up to 160 pixels each, and offset 0 keeps
    // the first ones in view.
    m_Chart.SetSettingsText("0|0|8|0|1|0");
    TextBoxCanvas canvas(m_Image);
    m_Chart.RecalcScales(canvas, kWidth, kHeight);
    m_Chart.Draw(canvas, kWidth, kHeight);
    bool whole = false;
    for (const auto& box : canvas.boxes)
        whole = whole || box.text == "1 - 2 min";
    EXPECT_TRUE(whole);
}

TEST_F(ChartFixture, SeriesFollowTheChartOrder)
{
    m_Chart.RemoveAllSeries();
    // The order is set before the rows are added: 3 goes before 7 though it is added later. Adding
    // row 1 again and removing row 0 twice change nothing.
    m_Model.m_Rows[0]->m_ChartOrder = 7;
    m_Model.m_Rows[1]->m_ChartOrder = 3;
    m_Chart.AddSerie(m_Model.m_Rows[0].get());
    m_Chart.AddSerie(m_Model.m_Rows[1].get());
    m_Chart.AddSerie(m_Model.m_Rows[1].get());
    ASSERT_EQ(2u, m_Chart.m_Series.size());
    EXPECT_EQ(m_Model.m_Rows[1].get(), m_Chart.m_Series[0].m_pRow);
    m_Chart.RemoveSerie(m_Model.m_Rows[0].get());
    m_Chart.RemoveSerie(m_Model.m_Rows[0].get());
    EXPECT_EQ(1u, m_Chart.m_Series.size());
}

} // namespace
