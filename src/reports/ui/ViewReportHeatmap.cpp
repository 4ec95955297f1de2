/*
 * Shows the heatmap plots of a results model in a scrolling window, under the group titles of the
 * report grid, and copies, saves or exports them. Each paint runs Render, which computes the
 * layout, measures the total height, sets the scroll bar, then draws what is visible and records
 * the plots' rectangles. The context menu searches those rectangles, and RunCommand turns the plot
 * found into a model row. Copying, saving and the report export draw their plots afresh through
 * RenderPlot, using the layout left by the last Render.
 */
#include "reports/ui/ViewReportHeatmap.h"

#include "reports/ExportFile.h"
#include "reports/ReportGridModel.h"
#include "reports/ReportOutput.h"

#include "controls/SaveImageFile.h"
#include "controls/Translate.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/MatCanvas.h"
#include "platform/UiServices.h"
#include "platform/Version.h"
#include "platform/ui/GcCanvas.h"
#include "platform/ui/ImageConvert.h"
#include "platform/ui/MenuIds.h"
#include "results/ResultTypes.h"
#include "results/ResultValues.h"

#include "LangIds.h"

#include <opencv2/imgproc.hpp>

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <cmath>
#include <cstdio>
#include <future>

using platform::FromMenuId;
using platform::MakeColour;
using platform::ToMenuId;

namespace
{

// Longer contents are scaled to 32500 steps, which leaves room under this limit for the extra step
// that UpdateScrollBar adds to the range.
constexpr int kScrollLimit = 32768;

platform::CanvasFont ToCanvasFont(const wxFont& font, double height, bool bold)
{
    platform::CanvasFont f;
    f.face = font.GetFaceName();
    f.pixelHeight = height;
    f.bold = bold;
    f.weight = bold ? 700 : 400;
    return f;
}

// A memory DC needs a bitmap selected before it can measure; a tiny one is enough, as nothing is
// drawn on it.
int TextHeight(const wxFont& font, const wxString& text)
{
    wxBitmap bitmap(8, 8);
    wxMemoryDC dc(bitmap);
    dc.SetFont(font);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h);
    return h;
}

} // namespace

CViewReportHeatmap::CViewReportHeatmap(wxWindow* parent, CExperiment& experiment)
    : wxWindow(parent, ID_VIEW, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxFULL_REPAINT_ON_RESIZE),
      m_Experiment(experiment)
{
    // The paint covers the whole area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CViewReportHeatmap::OnPaint, this);
    // One handler serves all the scroll events and tells them apart by their type.
    Bind(wxEVT_SCROLLWIN_TOP, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_BOTTOM, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEUP, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_LINEDOWN, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEUP, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_SCROLLWIN_THUMBRELEASE, &CViewReportHeatmap::OnScroll, this);
    Bind(wxEVT_MOUSEWHEEL, &CViewReportHeatmap::OnMouseWheel, this);
    Bind(wxEVT_CONTEXT_MENU, &CViewReportHeatmap::OnContextMenu, this);
    // Bound without an id, so every menu command reaches RunCommand, which ignores those it does
    // not know.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { RunCommand(FromMenuId(event.GetId())); });
    SetScrollbar(wxVERTICAL, 0, 0, 0);
}

// Only the pointers are kept, so both objects must stay alive while they are set here. Null is
// accepted for either: Render then leaves a white page. The scroll position is not touched;
// ResetScroll does that.
void CViewReportHeatmap::SetModel(tResultsModel* model, CReportGridModel* grid)
{
    m_pModel = model;
    m_pGrid = grid;
    Refresh();
}

// Position 0 and scale 1.0 go together, since Render converts the old position with the old scale.
// The zero plot line also turns the mouse wheel off until a Render has laid out the plots again.
// Nothing is repainted here.
void CViewReportHeatmap::ResetScroll()
{
    m_nTotal = 0;
    m_nPage = 0;
    m_nLineStep = 10;
    m_dPosition = 0;
    m_dPlotLine = 0;
    m_dScale = 1.0;
    SetScrollbar(wxVERTICAL, 0, 0, 0);
}

// Built again for each drawing, so a change of the display options shows at the next paint.
// Without a model the colours are those of a plain heatmap.
tHeatmapLook CViewReportHeatmap::MakeLook() const
{
    tHeatmapLook look;
    const wxFont regular = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const int height = TextHeight(regular, "Wpfj");
    look.m_Regular = ToCanvasFont(regular, height, false);
    look.m_Bold = ToCanvasFont(regular, height, true);
    // Truncated to whole pixels: a text height of 15 gives a title of 22.
    look.m_Title = ToCanvasFont(regular, std::trunc(height * 1.5), true);
    const tDisplayOptions& options = m_Experiment.m_DisplayOptions;
    look.m_nScheme = options.m_nHeatmapScheme;
    const int type = m_pModel != nullptr ? m_pModel->m_Definition.m_Type : kResultHeatmap;
    const int pen =
        type == kResultHeadTrackImage ? tDisplayOptions::kHeadTrace : tDisplayOptions::kCenterTrace;
    look.m_Colors = BuildHeatmapColorTable(type, look.m_nScheme, std::uint32_t(options.m_Styles[pen].nColor));
    return look;
}

// The range given to the scroll bar is m_nTotal + 1, hence the added 1: a total of 1000 with a
// page of 400 can scroll to 601. When everything fits, Render sets the page to total + 1 and the
// result is 0.
double CViewReportHeatmap::MaxPosition() const
{
    return std::max(0, m_nTotal - m_nPage + 1);
}

void CViewReportHeatmap::UpdateScrollBar()
{
    // The position keeps its fraction and only the bar gets a rounded value, so small wheel
    // movements add up instead of being lost.
    m_dPosition = std::clamp(m_dPosition, 0.0, MaxPosition());
    SetScrollbar(wxVERTICAL, int(std::lround(m_dPosition)), m_nPage, m_nTotal + 1);
}

// Works in two passes over the same items, one to measure and one to draw. Both must break lines
// in the same way, or the scroll range would no longer match what is drawn.
void CViewReportHeatmap::Render()
{
    // Cleared before any early return, so that the menu cannot find plots that are no longer
    // shown.
    m_Plots.clear();
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // The bitmap is kept between paints and created again only when the window's size changes.
    if (!m_Bitmap.IsOk() || m_Bitmap.GetSize() != size)
        m_Bitmap.Create(size, 24);
    wxMemoryDC dc(m_Bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_pModel == nullptr || m_pGrid == nullptr)
        return;
    if (m_pModel->m_Rows.empty() || m_pGrid->m_DisplayedRows.empty())
    {
        ResetScroll();
        return;
    }
    const tHeatmapLook look = MakeLook();
    const int lineHeight = int(look.m_Regular.pixelHeight * 1.5);
    m_Layout = ComputeHeatmapLayout(*m_pModel, size.x, lineHeight);
    // With no plot per line, the tests on cell below would never end a line.
    if (m_Layout.m_nPerLine == 0)
        return;
    platform::GcCanvas canvas(dc);
    // A negative height means not measured yet; the title band is measured once and then kept,
    // with 10 pixels of spacing.
    if (m_nTitleHeight < 0)
    {
        canvas.SetFont(look.m_Title);
        m_nTitleHeight = int(canvas.GetTextExtent("AWjgf").height) + 10;
    }
    const std::vector<tHeatmapItem> items = ListHeatmapItems(*m_pGrid, *m_pModel);
    const int plotLine = m_Layout.m_nPlotHeight + 20;

    // The height of everything, for the scroll bar.
    int total = 0;
    // Counts the plots on the current, unfinished line. A title closes such a line before taking
    // its own height. With 3 plots per line, a title followed by 7 plots gives the title height
    // plus 3 plot lines: two full ones and the one holding the last plot.
    int cell = 0;
    for (const tHeatmapItem& item : items)
    {
        if (item.m_Kind == tHeatmapItem::Kind::GroupTitle)
        {
            if (cell > 0)
                total += plotLine;
            cell = 0;
            total += m_nTitleHeight;
        }
        else if (++cell == m_Layout.m_nPerLine)
        {
            total += plotLine;
            cell = 0;
        }
    }
    if (cell > 0)
        total += plotLine;

    // A scroll bar tracks at most 32768 steps: above that every quantity is scaled.
    int page = total <= size.y ? total + 1 : size.y;
    double line = plotLine;
    int step = 10;
    double scale = 1.0;
    if (total > kScrollLimit)
    {
        // For example, a total of 65000 pixels gives a scale of 0.5: the total becomes 32500, a
        // page of 800 becomes 400 and the step of 10 becomes 5.
        scale = 32500.0 / total;
        total = int(total * scale);
        page = int(page * scale);
        line *= scale;
        // At least 1, or the line arrows would stop moving very long contents.
        step = std::max(1, int(step * scale));
    }
    // Back to pixels with the old scale, then to the new one, so the same place stays in view when
    // the scale changes: position 100 at scale 0.5 is pixel 200, and becomes 200 at scale 1.
    m_dPosition = m_dScale != 0 ? m_dPosition / m_dScale * scale : 0;
    m_nTotal = total;
    m_nPage = page;
    m_dPlotLine = line;
    m_nLineStep = step;
    m_dScale = scale;
    // Needs the new total and page, and must come before y is computed, because it clamps the
    // position.
    UpdateScrollBar();

    // From here on y is in real pixels, negative for what is scrolled off the top: position 150 at
    // scale 0.5 starts at -300.
    int y = -int(m_dPosition / m_dScale + 0.5);
    cell = 0;
    for (const tHeatmapItem& item : items)
    {
        // y only grows, so nothing further down can be visible.
        if (y > size.y)
            break;
        if (item.m_Kind == tHeatmapItem::Kind::GroupTitle)
        {
            if (cell > 0)
                y += plotLine;
            cell = 0;
            // A title above the window is not drawn, but y still advances past it.
            if (y + m_nTitleHeight > 0)
            {
                canvas.SetFont(look.m_Title);
                canvas.SetTextColour(MakeColour(83, 134, 252));
                const wxString path = GetHeatmapGroupPath(*m_pGrid, *item.m_pRow);
                const double height = canvas.GetTextExtent(path).height;
                canvas.DrawText(20, y + (m_nTitleHeight - height) / 2, path);
            }
            y += m_nTitleHeight;
            continue;
        }
        if (y + m_Layout.m_nPlotHeight > 0)
        {
            const platform::PixelRect rect =
                DrawHeatmapPlot(canvas, m_Experiment, *m_pModel, m_Layout, look, item.m_nModelRow, cell, y);
            // Only plots drawn in this pass are recorded, so an index into m_Plots holds until the
            // next Render and is not a model row.
            if (!rect.IsEmpty())
                m_Plots.push_back({rect, item.m_nModelRow});
        }
        if (++cell == m_Layout.m_nPerLine)
        {
            y += plotLine;
            cell = 0;
        }
    }
}

void CViewReportHeatmap::OnPaint(wxPaintEvent&)
{
    // This DC relies on the background style set in the constructor.
    wxAutoBufferedPaintDC dc(this);
    Render();
    // Render's memory DC is gone by now, which releases the bitmap for drawing.
    if (m_Bitmap.IsOk())
        dc.DrawBitmap(m_Bitmap, 0, 0);
}

// Takes a position in scroll bar units, scaled like the total; out of range values are clamped by
// UpdateScrollBar.
void CViewReportHeatmap::ScrollTo(double position)
{
    m_dPosition = position;
    UpdateScrollBar();
    Refresh();
}

// Page events move by one line of plots, not by the window's height, and thumb events carry the
// position itself. Steps and positions are all in the bar's scaled units.
void CViewReportHeatmap::OnScroll(wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    double position = m_dPosition;
    if (type == wxEVT_SCROLLWIN_LINEUP || type == wxEVT_SCROLLWIN_TOP)
        position -= m_nLineStep;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN || type == wxEVT_SCROLLWIN_BOTTOM)
        position += m_nLineStep;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        position -= m_dPlotLine;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        position += m_dPlotLine;
    else
        position = event.GetPosition();
    ScrollTo(position);
}

void CViewReportHeatmap::OnMouseWheel(wxMouseEvent& event)
{
    if (m_dPlotLine > 0 && event.GetWheelDelta() != 0)
    {
        const long before = std::lround(m_dPosition);
        // Turning the wheel forward is positive and moves up: a rotation of 120 with a delta of
        // 120 goes back by one line of plots.
        m_dPosition -= double(event.GetWheelRotation()) / event.GetWheelDelta() * m_dPlotLine;
        UpdateScrollBar();
        // No repaint at either end of the range, nor for a movement too small to change the
        // rounded position.
        if (std::lround(m_dPosition) != before)
            Refresh();
    }
    event.Skip();
}

// Searches the rectangles of the last Render. The right and bottom edges are excluded, so touching
// plots share no pixel. The result stays in m_nMenuPlot for CreateMenu and RunCommand, -1 meaning
// no plot.
int CViewReportHeatmap::SelectPlotAt(const wxPoint& point)
{
    m_nMenuPlot = -1;
    for (std::size_t i = 0; i < m_Plots.size(); ++i)
    {
        const platform::PixelRect& r = m_Plots[i].m_Rect;
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
        {
            m_nMenuPlot = int(i);
            break;
        }
    }
    return m_nMenuPlot;
}

// The caller owns the menu. The commands on a single plot appear only when SelectPlotAt found one.
wxMenu* CViewReportHeatmap::CreateMenu() const
{
    auto* menu = new wxMenu;
    menu->Append(ToMenuId(ID_GROUP_SORT), "Grouper / Trier");
    menu->AppendSeparator();
    if (m_nMenuPlot >= 0)
    {
        menu->Append(ToMenuId(ID_SHOW_TEST), "Voir le test");
        menu->AppendSeparator();
    }
    menu->Append(ToMenuId(ID_SAVE_REPORT), "Enregistrer");
    if (m_nMenuPlot >= 0)
    {
        menu->AppendSeparator();
        menu->Append(ToMenuId(ID_COPY_PLOT), "Copier le tracé");
        menu->Append(ToMenuId(ID_SAVE_PLOT), "Enregistrer le tracé");
    }
    // Comes last, so that it covers every item appended above.
    TranslateMenu(AppCore().m_LangDb, menu, IDM_MENU);
    return menu;
}

void CViewReportHeatmap::OnContextMenu(wxContextMenuEvent& event)
{
    // A menu opened from the keyboard has no position and opens at the window's corner.
    const wxPoint at =
        event.GetPosition() == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(event.GetPosition());
    // Must precede CreateMenu, whose items depend on the plot selected. PopupMenu returns once the
    // menu is closed, so the menu can be freed at the end.
    SelectPlotAt(at);
    std::unique_ptr<wxMenu> menu(CreateMenu());
    PopupMenu(menu.get(), at);
}

// Here k is a model row, not an index into m_Plots. The plot is drawn alone, in cell 0 at height 0
// of an image of exactly one plot; the image is empty when no layout exists yet.
cv::Mat CViewReportHeatmap::RenderPlot(int k) const
{
    if (m_pModel == nullptr || m_Layout.m_nPlotWidth <= 0 || m_Layout.m_nPlotHeight <= 0)
        return {};
    cv::Mat image(m_Layout.m_nPlotHeight, m_Layout.m_nPlotWidth, CV_8UC3, cv::Scalar(255, 255, 255));
    platform::MatCanvas canvas(image);
    DrawHeatmapPlot(canvas, m_Experiment, *m_pModel, m_Layout, MakeLook(), k, 0, 0);
    return image;
}

void CViewReportHeatmap::RunCommand(int id)
{
    // The range is checked again because a repaint may have changed m_Plots since the menu plot
    // was selected.
    const int k = m_nMenuPlot >= 0 && std::size_t(m_nMenuPlot) < m_Plots.size()
                      ? m_Plots[std::size_t(m_nMenuPlot)].m_nModelRow
                      : -1;
    switch (id)
    {
    case ID_GROUP_SORT:
        if (m_OnGroupSort)
            m_OnGroupSort();
        break;
    case ID_SAVE_REPORT:
        SaveReport();
        break;
    case ID_SHOW_TEST:
        if (k >= 0 && m_OnShowTest)
            m_OnShowTest(m_pModel->m_Rows[std::size_t(k)]->m_Id);
        break;
    case ID_COPY_PLOT:
        if (k >= 0 && wxTheClipboard->Open())
        {
            // The clipboard takes ownership of the data object.
            wxTheClipboard->SetData(new wxBitmapDataObject(platform::MatToBitmap(RenderPlot(k))));
            wxTheClipboard->Close();
        }
        break;
    case ID_SAVE_PLOT:
        if (k >= 0)
        {
            cv::Mat bgra;
            // The conversion adds an opaque alpha channel.
            cv::cvtColor(RenderPlot(k), bgra, cv::COLOR_BGR2BGRA);
            SaveImageFile(bgra, this);
        }
        break;
    default:
        break;
    }
}

bool CViewReportHeatmap::SaveReport()
{
    const wxString remembered = m_pExportPath != nullptr ? *m_pExportPath : wxString();
    platform::FileDialogRequest request;
    PrepareSaveDialog(request, IDS_FILTER_HTML_RTF, remembered, m_Experiment.GetFolder());
    // Filter 0 is HTML and 1 is RTF; the ending of the remembered path preselects one.
    request.filterIndex = remembered.Right(4).Lower() == ".rtf" ? 1 : 0;
    wxString path;
    int filter = request.filterIndex;
    if (!platform::Ui().FileSaveWithFilter(request, path, filter) || path.empty())
        return false;
    // The filter chosen decides the kind, whatever the name's ending.
    const bool rtf = filter == 1;
    if (!WaitUntilReplaceable(path))
        return false;
    return ExportReport(path, rtf);
}

// Returns true only when the report has been put in place; a cancellation and an error each show
// their message first.
bool CViewReportHeatmap::ExportReport(const wxString& path, bool rtf)
{
    if (m_pModel == nullptr || m_pGrid == nullptr)
        return false;
    // Written beside the target under temporary names and put in place once whole: an earlier
    // report stays as it was until then.
    CReportOutput output;
    wxString error;
    // Always returns false, so that a failure can be reported and returned in one statement.
    auto tell = [&path](const wxString& reason)
    {
        platform::Ui().MessageBox(FormatLang(IDS_MSG_REPORT_NOT_WRITTEN, path, reason),
                                  LangString(IDS_PRODUCT_NAME), MB_OK | MB_ICONWARNING);
        return false;
    };
    if (!output.Open(path, !rtf, error))
        return tell(error);
    // Declared after output, so it is destroyed first, while the file it writes to still exists.
    std::unique_ptr<CReportFileWriter> writer;
    if (rtf)
        writer = std::make_unique<CRtfReportWriter>(output.File());
    else
        writer = std::make_unique<CHtmlReportWriter>(
            output.File(), path,
            FormatLang(IDS_MORVENA_VERSION, platform::GetProgramVersion().major,
                       platform::GetProgramVersion().minor, platform::GetProgramVersion().patch),
            output.PicturesFolder());
    const CResultProperties& d = m_pModel->m_Definition;
    const wxString title = d.m_Name;
    const wxString subtitle = GetResultColumnTitle(d) + " " + GetResultImageDescription(d);
    const std::vector<tHeatmapItem> items = ListHeatmapItems(*m_pGrid, *m_pModel);
    const int rows = int(m_pModel->m_Rows.size());
    bool written = false;
    bool cancelled = false;
    CUPDialog dialog(
        this,
        [&](tUPWorkerData* data)
        {
            data->SetText(LangString(IDS_MSG_WRITING_REPORT));
            // The plots read the model and the grid, which belong to the user-interface thread:
            // that thread draws each one when asked and hands the picture back.
            auto draw = [this](int k)
            {
                std::promise<cv::Mat> drawn;
                std::future<cv::Mat> picture = drawn.get_future();
                // The call is run by the dialog's modal loop. Capturing drawn by reference works
                // because this function waits in get() until the value is set.
                CallAfter([this, k, &drawn] { drawn.set_value(RenderPlot(k)); });
                return picture.get();
            };
            // The cancel callback assigns as well as returns, so that the cancellation is still
            // known once the dialog has closed.
            written = WriteHeatmapReport(
                *writer, title, subtitle, *m_pGrid, items, draw,
                [data, &cancelled] { return cancelled = data->IsCancelled(); },
                [data](int percent) { data->SetProgress(percent); }, rows);
            return written;
        },
        nullptr, LangString(IDS_SAVE_REPORT_TITLE));
    const int code = dialog.DoModal();
    dialog.Cleanup();
    // Any bit in the upper half of the dialog's code also counts as a cancellation.
    const bool byUser = cancelled || (code & 0xFFFF0000) != 0;
    // The order matters: Commit runs only after a complete, successful write, and it leaves its
    // reason in error when it fails.
    if (code == UPD_SUCCESS && written && output.Commit(error))
    {
        // Remembered only after success, so a failed export does not change the path proposed next
        // time.
        if (m_pExportPath != nullptr)
            *m_pExportPath = path;
        return true;
    }
    // The output's destructor removes what was written; nothing of the earlier report changed.
    if (byUser)
    {
        platform::Ui().MessageBox(FormatLang(IDS_MSG_EXPORT_CANCELLED, path), LangString(IDS_PRODUCT_NAME),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    // The writer's own error comes first, then the output's, and a general message when both are
    // empty.
    const wxString reason = !writer->Ok() ? writer->Error() : error;
    return tell(reason.empty() ? LangString(IDS_MSG_ERROR_OCCURED_UNABLE_WRITE) : reason);
}
