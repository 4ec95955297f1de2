/*
 * Checks the heat map report from single pixels up to finished HTML and RTF files. The fixture
 * adds a results model to the grid; a case fills it with MakeModel, sets the grouping, calls
 * Build, and then lists the items to draw or write. The layout and drawing checks read colours
 * back from an image, while the writer checks use a stub picture and examine the file's text. The
 * grouping has to be set before Build and the items listed after it, because the list follows the
 * rows as they are shown.
 */
#include "reports/HeatmapReport.h"

#include "GridFixture.h"

#include "core/AppCore.h"
#include "platform/MatCanvas.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"

#include "testlib/TempDir.h"
#include "testlib/Workbooks.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

std::string ReadAll(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HeatmapReport, PixelsFollowTheCommonScale)
{
    cv::Mat grey(1, 5, CV_8UC1);
    const std::uint8_t values[] = {0, 100, 127, 200, 255};
    for (int i = 0; i < 5; ++i)
        grey.at<std::uint8_t>(0, i) = values[i];
    // Levels are multiplied by the scale, without the fraction: 127 at 0.5 gives 63. Results stop
    // at 254, so 200 at 2.0 does not become 255, the level kept for places without a visit. A
    // stored 255 stays 255 at every scale.
    const struct
    {
        double s;
        std::array<int, 5> expected;
    } cases[] = {
        {0.5, {0, 50, 63, 100, 255}},
        {2.0, {0, 200, 254, 254, 255}},
        {1.0, {0, 100, 127, 200, 255}},
    };
    for (const auto& c : cases)
    {
        const cv::Mat out = ScaleHeatmapPixels(grey, c.s);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(out.at<std::uint8_t>(0, i), c.expected[std::size_t(i)]) << c.s << " at " << i;
    }
}

TEST(HeatmapReport, TextsAreEscapedForEachFormat)
{
    // One text holds the special characters of both formats, a letter outside ASCII and a
    // character beyond 16 bits.
    const wxString hostile = wxString::FromUTF8("<script>{\\b} é 😀");
    EXPECT_EQ(EscapeHtmlReportText(hostile), wxString::FromUTF8("&lt;script&gt;{\\b} é 😀"));
    // RTF writes UTF-16 units as signed 16-bit numbers, each followed by a substitute character.
    // The emoji is the pair D83D DE00, that is 55357 and 56832, and subtracting 65536 gives -10179
    // and -8704.
    EXPECT_EQ(EscapeRtfText(hostile), "<script>\\{\\\\b\\} \\u233? \\u-10179?\\u-8704?");
    // Link names are percent-encoded by UTF-8 byte, so é takes two groups. The # must be encoded
    // too, or a browser would read the rest as a fragment.
    EXPECT_EQ(EncodeLinkName(wxString::FromUTF8("Rapport été #1")), "Rapport%20%C3%A9t%C3%A9%20%231");
}

class HeatmapFixture : public GridFixture
{
protected:
    // Tests 1..n of "Open field" with 40 x 30 heat maps whose maxima are the given ms.
    void MakeModel(const std::vector<int>& maxima)
    {
        m_Model.m_IdProtocol = 3;
        m_Model.m_Definition.m_Type = kResultHeatmap;
        m_Model.m_Definition.m_HeatmapMode = 0;
        m_Model.m_Definition.m_TimeFormat = 0;
        for (std::size_t i = 0; i < maxima.size(); ++i)
        {
            const int id = int(i) + 1;
            // Odd test ids go to animal 1 (Rex) and even ones to animal 2 (Ada). Call MakeModel
            // once per case, since a second call would add the same ids again.
            Analyse(AddTest(id, "t", 3, 1 + int(i % 2)));
            auto row = std::make_unique<CResultTest>(std::vector<double>{});
            row->m_Id = id;
            // OpenCV takes rows before columns, so this is 40 wide and 30 high. The level is 200
            // everywhere except for one 255 in the corner, which lets a case tell scaled pixels
            // from unvisited ones.
            row->m_Image = cv::Mat(30, 40, CV_8UC1, cv::Scalar(200));
            row->m_Image.at<std::uint8_t>(0, 0) = 255;
            // The maximum is kept beside the picture, whose levels are relative to it. That is why
            // pictures with different maxima need rescaling before they can share a scale.
            row->m_ImageExtra = maxima[i];
            m_Model.m_Rows.push_back(std::move(row));
        }
        m_Grid.m_bResultsMode = true;
        // The grid gets a pointer to the model, so later changes to m_Model are seen through it.
        m_Grid.m_pResults = &m_Model;
    }

    tResultsModel m_Model;
    testlib::TempDir m_Dir;
};

// A word processor checks the spelling of the document in the language it declares.
TEST(HeatmapReport, TheRtfDocumentDeclaresTheInterfaceLanguage)
{
    testlib::TempDir dir;
    for (const int language : {1033, 1036})
    {
        SCOPED_TRACE(language);
        AppCore().m_Language.SetInterfaceLanguage(language);
        const auto path = dir.File("r" + std::to_string(language) + ".rtf");
        std::FILE* file = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(file, nullptr);
        CRtfReportWriter rtf(file);
        rtf.Begin("t", "s");
        rtf.End();
        // The writer does not close the file. Closing it here also flushes the buffered text
        // before ReadAll opens the path.
        std::fclose(file);
        const std::string lang = std::to_string(language);
        EXPECT_NE(ReadAll(path).find("\\deflang" + lang + "\\deflangfe" + lang + "{"), std::string::npos)
            << ReadAll(path);
    }
    // The language is set on the shared core and outlives this test, so later tests get a fixed
    // value again.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

TEST_F(HeatmapFixture, MaximaShareOneScaleAndTheFirstIsDrawnAtHalf)
{
    MakeModel({10000, 20000});
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    // Two cells of at least 300 fit into 700, and each is widened to 700 / 2 = 350. One pixel less
    // than a cell gives zero per line, a value that callers must not divide by.
    const tHeatmapLayout layout = ComputeHeatmapLayout(m_Model, 700, 20);
    EXPECT_EQ(layout.m_nScaleMax, 20000);
    EXPECT_EQ(layout.m_nPerLine, 2) << "cells of 300 pixels";
    EXPECT_EQ(layout.m_nPlotWidth, 350);
    EXPECT_EQ(layout.m_nPlotHeight, 30 + 45 + 20 + 30 + 20);
    EXPECT_EQ(ComputeHeatmapLayout(m_Model, 299, 20).m_nPerLine, 0) << "narrower than a cell";
    m_Model.m_Definition.m_HeatmapMode = 1;
    // The average of 10000 and 20000.
    EXPECT_EQ(ComputeHeatmapLayout(m_Model, 700, 20).m_nScaleMax, 15000) << "the average";
    // The layout used below was computed in this mode, and drawing takes both the layout and the
    // model.
    m_Model.m_Definition.m_HeatmapMode = 0;

    // The grey ramp stands in for a scheme, so drawn colours tell the stored levels.
    tHeatmapLook look;
    for (int i = 0; i < 256; ++i)
        look.m_Colors[std::size_t(i)] = platform::MakeColour(i, i, i);
    // Level 255 gets a colour off the ramp, so an unvisited pixel cannot be mistaken for a very
    // high level.
    look.m_Colors[255] = platform::MakeColour(240, 240, 240);
    // Exactly one cell in size, so both plots are drawn at the origin, one after the other.
    cv::Mat image(layout.m_nPlotHeight, layout.m_nPlotWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    platform::MatCanvas canvas(image);
    const platform::PixelRect rect = DrawHeatmapPlot(canvas, m_Exp, m_Model, layout, look, 0, 0, 0);
    EXPECT_EQ(rect.right, 350);
    // The picture is centred in the cell below the bar and the marker.
    const int left = (350 - 40) / 2;
    const int top = 45 + 20;
    // The first maximum is half the scale, 10000 / 20000, so 200 becomes 100. The channels are
    // equal, so their order does not matter.
    EXPECT_EQ(image.at<cv::Vec3b>(top + 5, left + 5), cv::Vec3b(100, 100, 100)) << "200 at half scale";
    EXPECT_EQ(image.at<cv::Vec3b>(top, left), cv::Vec3b(240, 240, 240)) << "no visit stays light grey";
    // Cleared so that the next reading cannot come from the first plot.
    image.setTo(cv::Scalar(255, 255, 255));
    DrawHeatmapPlot(canvas, m_Exp, m_Model, layout, look, 1, 0, 0);
    EXPECT_EQ(image.at<cv::Vec3b>(top + 5, left + 5), cv::Vec3b(200, 200, 200))
        << "the largest keeps its levels";
}

TEST_F(HeatmapFixture, GroupTitlesComeBeforeTheFirstTestOfEachShownGroup)
{
    MakeModel({1000, 2000, 3000});
    // The active -1 level groups the tests by animal.
    m_Grid.SetGroupBy("v;1|p;3|-2;1|-1;1|", kOrderByName);
    Build(3);
    // Ada (test 2), Rex (tests 1 and 3); Ada collapsed: neither its title nor its test.
    m_Grid.CollapseRow(m_Grid.m_Roots.front()->m_Children.front().get());
    const std::vector<tHeatmapItem> items = ListHeatmapItems(m_Grid, m_Model);
    // One title and two plots. Model rows count from 0, so tests 1 and 3 are rows 0 and 2; Ada's
    // row 1 is skipped.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].m_Kind, tHeatmapItem::Kind::GroupTitle);
    // The path leaves out the root row above the animal.
    EXPECT_EQ(GetHeatmapGroupPath(m_Grid, *items[0].m_pRow), "Rex");
    EXPECT_EQ(items[1].m_nModelRow, 0);
    EXPECT_EQ(items[2].m_nModelRow, 2);

    // An empty text means the default chain, in which the levels are inactive, so the tests have
    // no group rows above them.
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    const std::vector<tHeatmapItem> flat = ListHeatmapItems(m_Grid, m_Model);
    EXPECT_EQ(flat.size(), 3u) << "no groups, no titles";
    for (const auto& item : flat)
        EXPECT_EQ(item.m_Kind, tHeatmapItem::Kind::Plot);
}

// The writers with hostile titles: HTML parsed back, RTF braces balanced, three pictures a row.
TEST_F(HeatmapFixture, ReportFilesEscapeTheirTextsAndPlaceThePictures)
{
    MakeModel({1000, 2000, 3000, 4000, 5000});
    m_Grid.SetGroupBy("v;1|p;3|-2;1|-1;1|", kOrderByName);
    // A group title that is markup: the animal's name.
    m_Exp.Animals()[0]->m_Name = wxString::FromUTF8("<script>alert(1)</script>{\\b}é");
    Build(3);
    const std::vector<tHeatmapItem> items = ListHeatmapItems(m_Grid, m_Model);
    const cv::Mat picture(10, 12, CV_8UC3, cv::Scalar(0, 0, 255));
    // The same picture for every row, since only its place in the file is examined.
    const auto draw = [&](int) { return picture; };
    const wxString title = wxString::FromUTF8("Heat <b>é</b>");

    // The space and the accents make the links to the pictures need encoding.
    const auto htmlPath = m_Dir.File("Rapport été.html");
    std::FILE* file = std::fopen(htmlPath.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::filesystem::create_directory(m_Dir.File("pictures"));
    CHtmlReportWriter html(file, wxString::FromUTF8(htmlPath.string()), "Morvena",
                           wxString::FromUTF8(m_Dir.File("pictures").string()));
    // An empty progress function is accepted. The last argument is the number of pictures, which
    // the progress percentage is based on.
    ASSERT_TRUE(WriteHeatmapReport(
        html, title, "sub", m_Grid, items, draw, [] { return false; }, {}, 5));
    std::fclose(file);
    // Numbering starts at 0, so the fifth picture is img4. The name given to the writer is
    // lowercased for the file.
    EXPECT_TRUE(std::filesystem::exists(m_Dir.File("pictures/morvena_img4.png")));
    // The parser turns entities back into characters before handle_data, so correctly escaped
    // markup arrives as text and prints no TAG line.
    const std::string parsed = testlib::RunPythonOnFile(htmlPath, R"(
from html.parser import HTMLParser
class P(HTMLParser):
    def handle_starttag(self, tag, attrs):
        if tag in ('script', 'b'):
            print('TAG', tag)
        for k, v in attrs:
            if k == 'src':
                print('SRC', v)
            if k == 'charset':
                print('CHARSET', v)
    def handle_data(self, data):
        if 'script' in data or 'Heat' in data:
            print('TEXT', data)
P().feed(open(path, encoding='utf-8').read())
)");
    EXPECT_EQ(parsed.find("TAG"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("CHARSET utf-8"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("TEXT Heat <b>é</b>"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("TEXT <script>alert(1)</script>{\\b}é"), std::string::npos) << parsed;
    // The link folder comes from the report's own file name plus _files, not from the folder the
    // pictures were written to.
    EXPECT_NE(parsed.find("SRC Rapport%20%C3%A9t%C3%A9_files/morvena_img0.png"), std::string::npos) << parsed;

    const auto rtfPath = m_Dir.File("report.rtf");
    file = std::fopen(rtfPath.string().c_str(), "wb");
    CRtfReportWriter rtf(file);
    ASSERT_TRUE(WriteHeatmapReport(
        rtf, title, "sub", m_Grid, items, draw, [] { return false; }, {}, 5));
    std::fclose(file);
    const std::string text = ReadAll(rtfPath);
    int depth = 0;
    bool negative = false;
    // Counts just the braces that form groups. A backslash also skips the character after it, so
    // an escaped brace does not change the depth.
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\')
        {
            ++i;
            continue;
        }
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        // Remembered separately, because a brace closed too early could be made up for later and
        // still end at 0.
        negative = negative || depth < 0;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_FALSE(negative);
    EXPECT_NE(text.find("\\{\\\\b\\}\\u233?"), std::string::npos);
    // Angle brackets have no special meaning in RTF and stay as they are.
    EXPECT_EQ(text.find("<b>\\u233?</b>") != std::string::npos, true);
    // The renamed Rex sorts first with tests 1, 3 and 5 on one row; Ada's two start a row of their own.
    std::size_t pictures = 0;
    std::vector<bool> startsRow;
    for (std::size_t at = text.find("{\\pict"); at != std::string::npos; at = text.find("{\\pict", at + 1))
    {
        ++pictures;
        // A picture starts a row when a paragraph mark stands directly before it. The check on at
        // keeps the unsigned subtraction from wrapping around.
        startsRow.push_back(at >= 4 && text.compare(at - 4, 4, "\\par") == 0);
    }
    ASSERT_EQ(pictures, 5u);
    EXPECT_EQ(startsRow, (std::vector<bool>{true, false, false, true, false}));
}

TEST_F(HeatmapFixture, FourPicturesOfOneGroupMakeTwoRows)
{
    MakeModel({1000, 2000, 3000, 4000});
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    const auto path = m_Dir.File("r.rtf");
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    CRtfReportWriter rtf(file);
    const cv::Mat picture(4, 4, CV_8UC3, cv::Scalar(0, 0, 0));
    ASSERT_TRUE(WriteHeatmapReport(
        rtf, "t", "s", m_Grid, ListHeatmapItems(m_Grid, m_Model), [&](int) { return picture; },
        [] { return false; }, {}, 4));
    std::fclose(file);
    const std::string text = ReadAll(path);
    int rows = 0;
    // A paragraph mark followed by a picture marks a row start: here the first and the fourth
    // picture, as a row holds three.
    for (std::size_t at = text.find("\\par{\\pict"); at != std::string::npos;
         at = text.find("\\par{\\pict", at + 1))
        ++rows;
    EXPECT_EQ(rows, 2) << "the fourth picture starts a new row";
}

TEST_F(HeatmapFixture, ACancelStopsAtTheNextPicture)
{
    MakeModel({1000, 2000, 3000});
    m_Grid.SetGroupBy("", kOrderByName);
    Build(3);
    const auto path = m_Dir.File("r.html");
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    CHtmlReportWriter html(file, wxString::FromUTF8(path.string()), "Morvena",
                           wxString::FromUTF8(m_Dir.Path().string()));
    int drawn = 0;
    const cv::Mat picture(4, 4, CV_8UC3, cv::Scalar(0, 0, 0));
    std::vector<int> progress;
    EXPECT_FALSE(WriteHeatmapReport(
        html, "t", "s", m_Grid, ListHeatmapItems(m_Grid, m_Model),
        [&](int)
        {
            ++drawn;
            return picture;
        },
        [&] { return drawn == 1; }, [&](int p) { progress.push_back(p); }, 3));
    std::fclose(file);
    EXPECT_EQ(drawn, 1);
    // One picture of three is 33 percent. Nothing more is reported after the cancel.
    EXPECT_EQ(progress, std::vector<int>{33});
    EXPECT_EQ(html.Pictures().size(), 1u) << "what the caller removes";
}

} // namespace
