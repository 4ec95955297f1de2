#pragma once

// The heat-map and path-picture report: one plot per test with a result picture, in the grid's
// order, under the titles of the groups they belong to, as many plots per line as fit. Heat maps
// share one time scale. The layout and the drawing of a plot go through platform::Canvas, so the
// view draws on screen and the export into images alike; the HTML and RTF writers make the report
// files. The layout and the drawing read the results model and the grid: user-interface thread.

#include "platform/Canvas.h"

#include <opencv2/core.hpp>

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

class CExperiment;
class CReportGridModel;
class CReportRow;
struct tResultsModel;

struct tHeatmapLayout
{
    int m_nPerLine = 0;
    int m_nPlotWidth = 0;
    int m_nPlotHeight = 0;
    int m_nImagePartHeight = 0;
    int m_nMaxImageHeight = 0;
    int m_nMaxImageWidth = 0;
    // ms.
    int m_nScaleMax = 0;
    int m_nLineHeight = 0;
};

// The common scale and the cells for a client width; m_nPerLine 0 when not one cell fits.
tHeatmapLayout ComputeHeatmapLayout(const tResultsModel& model, int clientWidth, int lineHeight);

// 256 colours, red in the low byte: for heat maps the scheme's then light grey at 255; for path
// pictures black with the track's pen colour at 0 and light grey at 255.
std::array<std::uint32_t, 256> BuildHeatmapColorTable(int type, int scheme, std::uint32_t trackColour);

// A stored heat map on the common scale: p * s truncated, at most 254; 255 (no visit) stays.
cv::Mat ScaleHeatmapPixels(const cv::Mat& grey, double s);

// The grid's displayed rows from the second one, as the report lays them out.
struct tHeatmapItem
{
    enum class Kind
    {
        GroupTitle,
        Plot
    };
    Kind m_Kind;
    const CReportRow* m_pRow;
    // Plot: the test's row in the model.
    int m_nModelRow = -1;
};
std::vector<tHeatmapItem> ListHeatmapItems(const CReportGridModel& grid, const tResultsModel& model);

// The names of the groups above the row, outermost first, joined by ",".
wxString GetHeatmapGroupPath(const CReportGridModel& grid, const CReportRow& row);

// Fonts and colours of one drawing.
struct tHeatmapLook
{
    std::array<std::uint32_t, 256> m_Colors{};
    int m_nScheme = 0;
    platform::CanvasFont m_Regular;
    platform::CanvasFont m_Bold;
    platform::CanvasFont m_Title;
};

// Plot k of the model in cell column c from top y; the rectangle it takes.
platform::PixelRect DrawHeatmapPlot(platform::Canvas& canvas, const CExperiment& experiment,
                                    const tResultsModel& model, const tHeatmapLayout& layout,
                                    const tHeatmapLook& look, int k, int column, int top);

// Writes the report page by page; a failed write shows in Ok(), its reason in Error().
class CReportFileWriter
{
public:
    virtual ~CReportFileWriter() = default;
    virtual void Begin(const wxString& title, const wxString& subtitle) = 0;
    virtual void GroupTitle(const wxString& path) = 0;
    virtual void Picture(const cv::Mat& bgr) = 0;
    virtual void End() = 0;
    bool Ok() const { return m_bOk; }
    const wxString& Error() const { return m_strError; }

protected:
    void Failed(const wxString& reason);
    void Failed(int error);

    bool m_bOk = true;
    wxString m_strError;
};

// An HTML page in UTF-8 that links to pictures "morvena_img<n>.png" in "<name>_files/" beside
// it; they are written into picturesFolder (the folder that takes that name once the report is
// complete). Every text is escaped; links use "/" and percent-encoded names.
class CHtmlReportWriter : public CReportFileWriter
{
public:
    CHtmlReportWriter(std::FILE* file, const wxString& path, const wxString& generator,
                      const wxString& picturesFolder);
    void Begin(const wxString& title, const wxString& subtitle) override;
    void GroupTitle(const wxString& path) override;
    void Picture(const cv::Mat& bgr) override;
    void End() override;
    // The pictures written so far.
    const std::vector<wxString>& Pictures() const { return m_Pictures; }

private:
    void Write(const wxString& text);

    std::FILE* m_pFile;
    wxString m_strPictures;
    wxString m_strName;
    wxString m_strGenerator;
    int m_nImage = 0;
    bool m_bParagraph = false;
    std::vector<wxString> m_Pictures;
};

// An RTF document with its pictures as PNG inside, three to a row.
class CRtfReportWriter : public CReportFileWriter
{
public:
    explicit CRtfReportWriter(std::FILE* file) : m_pFile(file) {}
    void Begin(const wxString& title, const wxString& subtitle) override;
    void GroupTitle(const wxString& path) override;
    void Picture(const cv::Mat& bgr) override;
    void End() override;

private:
    void Write(const std::string& text);

    std::FILE* m_pFile;
    int m_nCount = 0;
};

// "\", "{" and "}" escaped, non-ASCII characters as \uN? (UTF-16 units, signed).
std::string EscapeRtfText(const wxString& text);
// "<", ">", "&" and quotes as entities.
wxString EscapeHtmlReportText(const wxString& text);
// A file name for a link: percent-encoded UTF-8 outside the unreserved characters.
wxString EncodeLinkName(const wxString& name);

// Writes the report: titles, then per item a group title or the picture drawPlot gives for model
// row k. Stops at the next picture once cancelled() is true; progress receives 0..100. False when
// cancelled or a write failed.
bool WriteHeatmapReport(CReportFileWriter& writer, const wxString& title, const wxString& subtitle,
                        const CReportGridModel& grid, const std::vector<tHeatmapItem>& items,
                        const std::function<cv::Mat(int k)>& drawPlot, const std::function<bool()>& cancelled,
                        const std::function<void(int percent)>& progress, int modelRows);
