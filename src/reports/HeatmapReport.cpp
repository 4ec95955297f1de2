/*
 * Lays out and paints the heatmap or track plots of a report grid, and writes them as an HTML or
 * RTF document. ComputeHeatmapLayout fixes the sizes and the common time scale,
 * BuildHeatmapColorTable the colours, and ListHeatmapItems the order of titles and plots;
 * DrawHeatmapPlot relies on the same offsets as the layout, so the two must change together.
 * WriteHeatmapReport drives a writer through Begin, then titles and pictures, then End. A writer
 * remembers its first failure, which stops the run.
 */
#include "reports/HeatmapReport.h"

#include "reports/ReportGridModel.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "protocol/MyEvent.h"
#include "results/ColorScheme.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/AtomicFile.h"
#include "platform/OwnFile.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <cerrno>

#include <algorithm>
#include <map>
#include <string>

using platform::MakeColour;

namespace
{

// Fills the panel and is also colour 255 of the table, so an image's background blends into the
// panel around it.
constexpr std::uint32_t kPanelGrey = MakeColour(240, 240, 240);

// Drops characters from the end until the rest plus "..." fits: "abcd" is tried as "abc...", then
// "ab...", down to "..." alone. If even that is too wide, the result is empty.
wxString Ellipsize(platform::Canvas& canvas, const wxString& text, double width)
{
    if (canvas.GetTextExtent(text).width <= width)
        return text;
    for (std::size_t n = text.length(); n > 0; --n)
    {
        const wxString cut = text.Left(n - 1) + "...";
        if (canvas.GetTextExtent(cut).width <= width)
            return cut;
    }
    return wxString();
}

// Text wider than the span sticks out equally on both sides, so callers with long text shorten it
// first.
void DrawCentred(platform::Canvas& canvas, const wxString& text, double left, double right, double top,
                 double height)
{
    const platform::SizeD size = canvas.GetTextExtent(text);
    canvas.DrawText(left + (right - left - size.width) / 2, top + (height - size.height) / 2, text);
}

std::map<int, int> ModelRowsById(const tResultsModel& model)
{
    std::map<int, int> rows;
    // When an id occurs twice, emplace keeps the first row.
    for (std::size_t k = 0; k < model.m_Rows.size(); ++k)
        rows.emplace(model.m_Rows[k]->m_Id, int(k));
    return rows;
}

} // namespace

tHeatmapLayout ComputeHeatmapLayout(const tResultsModel& model, int clientWidth, int lineHeight)
{
    tHeatmapLayout layout;
    layout.m_nLineHeight = lineHeight;
    const CResultProperties& d = model.m_Definition;
    const bool heatmap = d.m_Type == kResultHeatmap;
    double average = 0;
    int largest = 0;
    for (const auto& row : model.m_Rows)
    {
        if (heatmap)
        {
            // Each row adds its share, so no division happens without rows. Rows without an image
            // count in the average, but not in the largest value below.
            average += double(row->m_ImageExtra) / double(model.m_Rows.size());
            if (!row->m_Image.empty())
                largest = std::max(largest, row->m_ImageExtra);
        }
        layout.m_nMaxImageHeight = std::max(layout.m_nMaxImageHeight, row->m_Image.rows);
        layout.m_nMaxImageWidth = std::max(layout.m_nMaxImageWidth, row->m_Image.cols);
    }
    // The scale is in milliseconds, like m_ImageExtra: the average, a chosen duration, or else the
    // largest value of a row with an image.
    if (d.m_HeatmapMode == 1)
        layout.m_nScaleMax = int(average);
    else if (d.m_HeatmapMode == 2)
        layout.m_nScaleMax = DurationToSeconds(d.m_HeatmapDuration, d.m_HeatmapDurationUnit) * 1000;
    else
        layout.m_nScaleMax = largest;
    // Images up to 400 wide need a cell of 480, so a client width of 1000 holds two plots of 500.
    // Images 100 wide take the minimum of 300, giving three plots of 333.
    const int cell = std::max(layout.m_nMaxImageWidth + 80, 300);
    layout.m_nPerLine = clientWidth / cell;
    // A window narrower than one cell gives 0 per line; returning here avoids dividing by it and
    // leaves the plot sizes unset, though the scale and image sizes are filled in.
    if (layout.m_nPerLine == 0)
        return layout;
    layout.m_nPlotWidth = clientWidth / layout.m_nPerLine;
    // Mirrors the image's offset in DrawHeatmapPlot: the panel starts at 20 and the image at 45
    // plus a line, or at 60 without a colour bar, which leaves 20 pixels of panel below the
    // tallest image.
    layout.m_nImagePartHeight =
        heatmap ? layout.m_nMaxImageHeight + 45 + lineHeight : layout.m_nMaxImageHeight + 60;
    layout.m_nPlotHeight = layout.m_nImagePartHeight + 30 + lineHeight;
    return layout;
}

// The index is the grey level of a pixel. For tracks, level 0 takes the track's colour and the
// levels from 1 to 254 stay 0.
std::array<std::uint32_t, 256> BuildHeatmapColorTable(int type, int scheme, std::uint32_t trackColour)
{
    std::array<std::uint32_t, 256> table{};
    if (type == kResultHeatmap)
    {
        const tColorTable& colours = GetColorScheme(scheme);
        for (int i = 0; i < kColorSchemeSize; ++i)
            table[std::size_t(i)] = colours[std::size_t(i)] & 0xFFFFFF;
    }
    else
        table[0] = trackColour & 0xFFFFFF;
    // Set last, so that it replaces whatever the scheme put at the background level.
    table[255] = kPanelGrey;
    return table;
}

// Level 255 is background and stays as it is; scaled levels stop at 254 so that a hot pixel cannot
// turn into background. With s = 2, 100 becomes 200 and 150 becomes 254. Works on a clone because
// the argument may share its pixels with the model's image.
cv::Mat ScaleHeatmapPixels(const cv::Mat& grey, double s)
{
    cv::Mat out = grey.clone();
    for (int y = 0; y < out.rows; ++y)
    {
        std::uint8_t* p = out.ptr<std::uint8_t>(y);
        for (int x = 0; x < out.cols; ++x)
            if (p[x] != 255)
                p[x] = std::uint8_t(std::min(254.0, std::trunc(p[x] * s)));
    }
    return out;
}

// Nested group rows in a run make one title, placed when the first test after them is met. Groups
// A and B followed by two tests give one title and two plots; a group with no displayed test below
// it gives none. The title item holds that first test's row, from whose parents
// GetHeatmapGroupPath builds the text.
std::vector<tHeatmapItem> ListHeatmapItems(const CReportGridModel& grid, const tResultsModel& model)
{
    const std::map<int, int> rows = ModelRowsById(model);
    std::vector<tHeatmapItem> items;
    bool newGroup = false;
    for (std::size_t i = 1; i < grid.m_DisplayedRows.size(); ++i)
    {
        const CReportRow* row = grid.m_DisplayedRows[i];
        if (!row->IsTest())
        {
            newGroup = true;
            continue;
        }
        if (newGroup)
        {
            items.push_back({tHeatmapItem::Kind::GroupTitle, row, -1});
            newGroup = false;
        }
        // Grid rows and model rows are matched by test id, since their orders may differ; a test
        // the model lacks gets no plot.
        const auto found = rows.find(row->m_Value.m_nId);
        if (found != rows.end())
            items.push_back({tHeatmapItem::Kind::Plot, row, found->second});
    }
    return items;
}

wxString GetHeatmapGroupPath(const CReportGridModel& grid, const CReportRow& row)
{
    wxString path;
    // Walks from the innermost group outwards, putting each name in front, and stops before the
    // root, whose title is left out. A test in B inside A gives "A,B".
    for (const CReportRow* parent = row.m_pParent; parent && parent->m_pParent; parent = parent->m_pParent)
    {
        const wxString name = parent->m_Value.GetText(grid.m_Experiment);
        path = path.empty() ? name : name + "," + path;
    }
    return path;
}

// Paints row k of the model in the given column and returns the area it takes, or an empty
// rectangle, with nothing drawn, when k is out of range or the row has no image. The layout must
// come from the same model, since its largest image sizes the panel.
platform::PixelRect DrawHeatmapPlot(platform::Canvas& canvas, const CExperiment& experiment,
                                    const tResultsModel& model, const tHeatmapLayout& layout,
                                    const tHeatmapLook& look, int k, int column, int top)
{
    if (k < 0 || std::size_t(k) >= model.m_Rows.size())
        return {};
    const CResultTest& row = *model.m_Rows[std::size_t(k)];
    if (row.m_Image.empty())
        return {};
    const int x0 = layout.m_nPlotWidth * column;
    const platform::PixelRect rect{x0, top, x0 + layout.m_nPlotWidth, top + 20 + layout.m_nPlotHeight};
    const CResultProperties& d = model.m_Definition;
    const bool heatmap = d.m_Type == kResultHeatmap;

    cv::Mat grey;
    if (row.m_Image.channels() == 1)
        grey = row.m_Image;
    else
        cv::cvtColor(row.m_Image, grey, cv::COLOR_BGR2GRAY);
    if (heatmap)
    {
        // Brings the row from its own maximum to the common scale: with 3000 against a scale of
        // 6000, s is 0.5 and level 200 becomes 100. A zero on either side leaves the levels
        // unscaled.
        const double s = row.m_ImageExtra != 0 && layout.m_nScaleMax != 0
                             ? double(row.m_ImageExtra) / layout.m_nScaleMax
                             : 1.0;
        grey = ScaleHeatmapPixels(grey, s);
    }
    cv::Mat lut(1, 256, CV_8UC3);
    for (int i = 0; i < 256; ++i)
    {
        const std::uint32_t c = look.m_Colors[std::size_t(i)];
        // The colours hold blue in the third byte and red in the lowest, while OpenCV wants blue
        // first.
        lut.at<cv::Vec3b>(0, i) = cv::Vec3b(std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c));
    }
    cv::Mat bgr;
    // A table with three channels needs a source with three channels, so the grey level is copied
    // into each before the lookup.
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    cv::LUT(bgr, lut, bgr);

    // The panel leaves 20 pixels on either side of the widest image, and fits because a cell is at
    // least 80 wider than that image.
    const int panelWidth = layout.m_nMaxImageWidth + 40;
    const int panelLeft = x0 + (layout.m_nPlotWidth - panelWidth) / 2;
    canvas.SetPen(kPanelGrey, 1, platform::PS_NULL);
    canvas.SetSolidBrush(kPanelGrey);
    canvas.DrawRectangle(panelLeft, top + 20, panelLeft + panelWidth, top + 20 + layout.m_nImagePartHeight);

    int imageTop = top + 60;
    if (heatmap)
    {
        const platform::PixelRect bar{panelLeft, top + 20, panelLeft + panelWidth, top + 40};
        DrawColorSchemeBar(look.m_nScheme, canvas, bar);
        const bool secondsOnly = d.m_TimeFormat != 0;
        canvas.SetFont(look.m_Bold);
        canvas.SetTextColour(look.m_nScheme == 0 ? MakeColour(0, 0, 0) : MakeColour(255, 255, 255));
        const wxString low = FormatDurationApprox(0, secondsOnly);
        const platform::SizeD lowSize = canvas.GetTextExtent(low);
        canvas.DrawText(bar.left + 10, bar.top + (20 - lowSize.height) / 2, low);
        if (layout.m_nScaleMax != 0)
        {
            const wxString high = FormatDurationApprox(layout.m_nScaleMax / 1000.0, secondsOnly);
            const platform::SizeD size = canvas.GetTextExtent(high);
            canvas.DrawText(bar.right - 10 - size.width, bar.top + (20 - size.height) / 2, high);
        }
        const int width = bar.right - bar.left;
        // The product is taken in 64 bits: 400 pixels times 7200000 ms is already beyond a 32-bit
        // int.
        const int xm =
            layout.m_nScaleMax != 0
                ? bar.left + int((static_cast<long long>(width) * row.m_ImageExtra) / layout.m_nScaleMax)
                : bar.left;
        // With an average or chosen scale a row can exceed the maximum: 6000 on a scale of 3000
        // would lie at twice the bar's width. Such a row gets neither marker nor label.
        if (xm >= bar.left && xm <= bar.right)
        {
            canvas.SetPen(MakeColour(0, 0, 0), 1, platform::PS_NULL);
            canvas.SetSolidBrush(MakeColour(0, 0, 0));
            canvas.DrawPolygon({{double(xm), double(bar.bottom)},
                                {double(xm + 5), double(bar.bottom + 5)},
                                {double(xm - 5), double(bar.bottom + 5)}});
            canvas.SetFont(look.m_Regular);
            canvas.SetTextColour(MakeColour(0, 0, 0));
            const wxString own = FormatDurationApprox(row.m_ImageExtra / 1000.0, secondsOnly);
            const double boxWidth = canvas.GetTextExtent(own).width + 10;
            double left = xm - boxWidth / 2;
            // Keeps the label within the bar when the marker is near an end; if the label is wider
            // than the bar, the left edge wins.
            left = std::max(double(bar.left), std::min(left, bar.right - boxWidth));
            DrawCentred(canvas, own, left, left + boxWidth, bar.bottom + 5, layout.m_nLineHeight);
        }
        imageTop = top + 45 + layout.m_nLineHeight;
    }
    const int imageLeft = x0 + (layout.m_nPlotWidth - bgr.cols) / 2;
    // Smaller images are centred in the height of the tallest, so the titles of one line of plots
    // stay level.
    const int imageY = imageTop + std::max(0, (layout.m_nMaxImageHeight - bgr.rows) / 2);
    canvas.DrawOpaqueImage(
        bgr, {double(imageLeft), double(imageY), double(imageLeft + bgr.cols), double(imageY + bgr.rows)});

    wxString title;
    if (const CInfosTest* test = experiment.FindTest(row.m_Id))
        title = test->m_Title.empty() ? experiment.FormatTestTitle(*test) : test->m_Title;
    canvas.SetFont(look.m_Regular);
    canvas.SetTextColour(MakeColour(0, 0, 0));
    const double left = x0 + 20;
    const double right = x0 + layout.m_nPlotWidth - 20;
    DrawCentred(canvas, Ellipsize(canvas, title, right - left), left, right,
                imageTop + layout.m_nMaxImageHeight + 30, layout.m_nLineHeight);
    return rect;
}

// Goes through the source once, so the ampersands of its own entities are not escaped again.
// Quotes are covered because the generator's name goes into an attribute value.
wxString EscapeHtmlReportText(const wxString& text)
{
    wxString out;
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '<':
            out << "&lt;";
            break;
        case '>':
            out << "&gt;";
            break;
        case '&':
            out << "&amp;";
            break;
        case '"':
            out << "&quot;";
            break;
        case '\'':
            out << "&#39;";
            break;
        default:
            out << c;
        }
    }
    return out;
}

// Encodes the UTF-8 bytes, so a space becomes %20 and "é" becomes %C3%A9. A slash is encoded too,
// so pass one path component, not a whole path.
wxString EncodeLinkName(const wxString& name)
{
    wxString out;
    // The byte must be unsigned, as isalnum is undefined for negative values other than EOF.
    for (unsigned char byte : name.utf8_string())
    {
        if (std::isalnum(byte) || byte == '-' || byte == '_' || byte == '.' || byte == '~')
            out << wxUniChar(byte);
        else
            out << wxString::Format("%%%02X", byte);
    }
    return out;
}

std::string EscapeRtfText(const wxString& text)
{
    std::string out;
    for (wxUniChar c : text)
    {
        const wxUint32 v = c.GetValue();
        if (v == '\\' || v == '{' || v == '}')
        {
            out += '\\';
            out += char(v);
        }
        else if (v < 0x20)
            out += ' ';
        else if (v < 0x80)
            out += char(v);
        else
        {
            // RTF counts in UTF-16 units, each a signed 16-bit number.
            auto unit = [&out](wxUint32 u)
            { out += "\\u" + std::to_string(int(std::int16_t(std::uint16_t(u)))) + "?"; };
            if (v >= 0x10000)
            {
                // Splits a character beyond 16 bits into a surrogate pair: U+1F600 gives 0xD83D
                // and 0xDE00, written as -10179 and -8704.
                unit(0xD800 + ((v - 0x10000) >> 10));
                unit(0xDC00 + ((v - 0x10000) & 0x3FF));
            }
            else
                unit(v);
        }
    }
    return out;
}

void CReportFileWriter::Failed(const wxString& reason)
{
    // The first failure is the reason; what follows it is its consequence.
    if (m_bOk)
        m_strError = reason;
    m_bOk = false;
}

void CReportFileWriter::Failed(int error)
{
    Failed(platform::SystemErrorText(error));
}

CHtmlReportWriter::CHtmlReportWriter(std::FILE* file, const wxString& path, const wxString& generator,
                                     const wxString& picturesFolder)
    : m_pFile(file), m_strPictures(picturesFolder), m_strName(wxFileName(path).GetName()),
      m_strGenerator(generator)
{
}

// A null file is reported as EBADF, because no call has set errno then. Failures are recorded
// rather than returned, so callers can write on and ask Ok() later.
void CHtmlReportWriter::Write(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    if (m_pFile == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size())
        Failed(m_pFile == nullptr ? EBADF : errno);
}

// Leaves the body, the table and its cell open for the titles and pictures; End closes them.
void CHtmlReportWriter::Begin(const wxString& title, const wxString& subtitle)
{
    const wxString style =
        " font-family: sans-serif; font-style: normal; text-decoration: none; vertical-align: "
        "baseline; background-color: #FFFFFF; margin: 0pt; padding: 0pt; text-indent: 0pt; ";
    Write("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n");
    Write("<meta name=\"generator\" content=\"" + EscapeHtmlReportText(m_strGenerator) + "\">\r\n");
    Write("<title>" + EscapeHtmlReportText(title) + "</title>\r\n<style>\r\n");
    Write(".et1 { font-size: 100%; font-weight: normal; color: #000000; text-align: left;" + style + "}\r\n");
    Write(".et2 { font-size: 140%; font-weight: bold; color: #5386fc; text-align: left;" + style + "}\r\n");
    Write(".et3 { font-size: 140%; font-weight: bold; color: #5386fc; text-align: center;" + style + "}\r\n");
    Write(".et4 { font-size: 100%; font-weight: bold; color: #000000; text-align: center;" + style + "}\r\n");
    Write("</style>\r\n</head>\r\n<body style=\"margin: 14pt\">\r\n");
    Write("<p class=\"et3\">" + EscapeHtmlReportText(title) + "</p>\r\n");
    Write("<p class=\"et4\">" + EscapeHtmlReportText(subtitle) + "</p>\r\n");
    Write("<table border=\"0\" style=\"width: 100%; max-width: 940px\" cellspacing=\"0\" cellpadding=\"0\" "
          "bgcolor=\"#FFFFFF\"><tr><td class=\"am1\">\r\n");
}

void CHtmlReportWriter::GroupTitle(const wxString& path)
{
    // The previous group's div is closed before the next one opens, and End closes the last.
    // Pictures before the first title stand directly in the table cell.
    if (m_bParagraph)
        Write("</div>\r\n");
    Write("<div>");
    m_bParagraph = true;
    Write("<p class=\"et2\">" + EscapeHtmlReportText(path) + "</p>\r\n");
}

void CHtmlReportWriter::Picture(const cv::Mat& bgr)
{
    if (m_pFile == nullptr || bgr.empty())
        return;
    // Links are relative and use the document's own name: "run.html" looks in "run_files". The
    // pictures folder given to the constructor must therefore have that name and lie beside the
    // document.
    const wxString folder = m_strName + "_files";
    const wxString name = wxString::Format("morvena_img%d.png", m_nImage++);
    const wxString file = m_strPictures + "/" + name;
    std::vector<std::uint8_t> png;
    wxString error;
    if (!cv::imencode(".png", bgr, png, {cv::IMWRITE_PNG_COMPRESSION, 9}))
    {
        // The encoder gives no system error, so ENOMEM serves as the reason.
        Failed(ENOMEM);
        return;
    }
    if (!platform::WriteFileAtomically(file, png, error))
    {
        Failed(error);
        return;
    }
    // Listed once the file is on disk and before the tag is written, so a picture is still listed
    // when writing its tag fails.
    m_Pictures.push_back(file);
    Write(wxString::Format("<img src=\"%s/%s\" width=\"%d\" height=\"%d\">&nbsp; &nbsp; &nbsp;",
                           EncodeLinkName(folder), name, bgr.cols, bgr.rows));
}

void CHtmlReportWriter::End()
{
    if (m_bParagraph)
        Write("</div>\r\n");
    Write("</td></tr></table></body>\r\n</html>\r\n");
}

void CRtfReportWriter::Write(const std::string& text)
{
    if (m_pFile == nullptr || std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size())
        Failed(m_pFile == nullptr ? EBADF : errno);
}

void CRtfReportWriter::Begin(const wxString& title, const wxString& subtitle)
{
    // An A4 page in twips with 2 cm margins; generic families instead of named typefaces.
    // The document's language is the interface's, in which its titles are written.
    const std::string language = std::to_string(AppCore().m_Language.GetInterfaceLanguage());
    // The empty first entry of the colour table makes \cf0 the default colour, so \cf1 is the blue
    // that the HTML headings use as #5386fc. The outer brace stays open until End.
    Write("{\\rtf1\\ansi\\ansicpg1252\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134"
          "\\deff0\\deflang" +
          language + "\\deflangfe" + language +
          "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 serif;}"
          "{\\f1\\fswiss\\fprq2\\fcharset0 sans-serif;}{\\f2\\fswiss\\fprq2\\fcharset0 sans-serif;}}\r"
          "{\\colortbl ;\\red83\\green134\\blue252;}\r");
    // \fs counts half points, so 44 is 22 points.
    Write("\\pard\\qc\\cf1\\b\\f2\\fs44 " + EscapeRtfText(title) + "\\par\r");
    Write("\\pard\\qc\\cf0\\b\\f2\\fs32 " + EscapeRtfText(subtitle) + "\\par\r");
}

void CRtfReportWriter::GroupTitle(const wxString& path)
{
    Write("\\par\\par\\pard\\ql\\cf1\\b\\f2\\fs44 " + EscapeRtfText(path) + "\\par\r");
    // Starts a new line of pictures, however many the previous group left on its last one.
    m_nCount = 0;
}

void CRtfReportWriter::Picture(const cv::Mat& bgr)
{
    if (m_pFile == nullptr || bgr.empty())
        return;
    if (m_nCount == 0)
        Write("\\par");
    // Three pictures side by side across the page's width; 96 pixels an inch.
    const int goalWidth = 3179;
    const int widthTwips = bgr.cols * 1440 / 96;
    const int heightTwips = bgr.rows * 1440 / 96;
    // Keeps the proportions: 400 by 300 pixels are 6000 by 4500 twips, which gives a height of
    // 2384 for the width of 3179. Just the displayed size changes; the PNG keeps its pixels.
    const int goalHeight = int(static_cast<long long>(heightTwips) * goalWidth / std::max(1, widthTwips));
    std::vector<std::uint8_t> png;
    if (!cv::imencode(".png", bgr, png, {cv::IMWRITE_PNG_COMPRESSION, 9}))
    {
        Failed(ENOMEM);
        return;
    }
    char head[160];
    std::snprintf(head, sizeof head, "{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\\hex\r",
                  bgr.cols, bgr.rows, goalWidth, goalHeight);
    std::string text = head;
    static const char digits[] = "0123456789abcdef";
    // Two hex digits a byte, with a line break after 32 bytes and after the last one.
    for (std::size_t i = 0; i < png.size(); ++i)
    {
        text += digits[png[i] >> 4];
        text += digits[png[i] & 15];
        if (i % 32 == 31 || i + 1 == png.size())
            text += '\r';
    }
    text += "}\r";
    Write(text);
    // Goes back to 0 after the third picture, so the fourth begins a new line.
    m_nCount = (m_nCount + 1) % 3;
}

void CRtfReportWriter::End()
{
    Write("}");
}

// Returns false both when cancelled and when writing fails; after a cancellation alone the
// writer's Ok() is still true, which tells the two apart. In either case a return from the loop
// skips End, so the document stays unclosed. cancelled must be callable, while progress may be
// empty.
bool WriteHeatmapReport(CReportFileWriter& writer, const wxString& title, const wxString& subtitle,
                        const CReportGridModel& grid, const std::vector<tHeatmapItem>& items,
                        const std::function<cv::Mat(int k)>& drawPlot, const std::function<bool()>& cancelled,
                        const std::function<void(int percent)>& progress, int modelRows)
{
    writer.Begin(title, subtitle);
    int done = 0;
    for (const tHeatmapItem& item : items)
    {
        if (item.m_Kind == tHeatmapItem::Kind::GroupTitle)
        {
            writer.GroupTitle(GetHeatmapGroupPath(grid, *item.m_pRow));
            continue;
        }
        if (cancelled())
            return false;
        writer.Picture(drawPlot(item.m_nModelRow));
        ++done;
        // Counts plots, not titles, against the model's rows: 3 of 8 gives 37. The grid may
        // display fewer tests than the model has, so the last value can stay below 100.
        if (progress)
            progress(std::min(100, done * 100 / std::max(1, modelRows)));
        // A failure in Begin or in a title is also noticed here, after the next picture, or by the
        // final Ok() when no picture follows.
        if (!writer.Ok())
            return false;
    }
    writer.End();
    return writer.Ok();
}
