#include "reports/ui/MyChart.h"

#include "controls/MyToolTipCtrl.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "experiment/InfosTest.h"
#include "platform/ImageFile.h"
#include "platform/UiServices.h"
#include "platform/ui/GcCanvas.h"
#include "platform/ui/ImageConvert.h"
#include "platform/ui/MenuIds.h"
#include "reports/ReportGridModel.h"
#include "reports/ui/TestTipText.h"
#include "results/ResultValues.h"

#include "LangIds.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>

namespace
{

platform::CanvasFont GuiFont(const wxWindow* window)
{
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    platform::CanvasFont out;
    out.face = font.GetFaceName();
    // Ascent plus descent of the toolkit's font.
    out.pixelHeight = window->GetCharHeight();
    return out;
}

} // namespace

CMyChart::CMyChart(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_View.m_Font = GuiFont(this);
    m_pTip = new CMyToolTipCtrl(this);
    m_pTip->SetMaxWidth(600);
    m_pTip->SetDelays(10, 20, 32767);
    m_pTip->SetIconId(453);
    Bind(wxEVT_LEAVE_WINDOW,
         [this](wxMouseEvent& event)
         {
             m_pTip->Deactivate();
             m_LastMouse = {-1, -1};
             event.Skip();
         });
    Bind(wxEVT_PAINT, &CMyChart::OnPaint, this);
    Bind(wxEVT_SIZE, &CMyChart::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CMyChart::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CMyChart::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CMyChart::OnMotion, this);
    Bind(wxEVT_CONTEXT_MENU, &CMyChart::OnContextMenu, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_View.OnLeftUp(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { RunCommand(platform::FromMenuId(event.GetId())); });
}

void CMyChart::Render()
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (!m_Bitmap.IsOk() || m_Bitmap.GetSize() != size)
        m_Bitmap = wxBitmap(size, 24);
    wxMemoryDC dc(m_Bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (!m_View.m_pModel)
        return;
    platform::GcCanvas canvas(dc);
    m_View.Draw(canvas, size.x, size.y);
}

void CMyChart::Rescale()
{
    const wxSize size = GetClientSize();
    if (m_View.m_pModel && size.x > 0 && size.y > 0)
    {
        wxBitmap scratch(1, 1, 24);
        wxMemoryDC dc(scratch);
        platform::GcCanvas canvas(dc);
        m_View.RecalcScales(canvas, size.x, size.y);
    }
    Refresh(false);
}

wxString CMyChart::GetEmptyHint() const
{
    return m_View.m_pModel && m_View.m_Series.empty() ? LangString(IDS_CHART_TICK_TESTS) : wxString();
}

void CMyChart::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render();
    if (m_Bitmap.IsOk())
        dc.DrawBitmap(m_Bitmap, 0, 0);
    // Empty axes alone read as a report without values. The hint is on screen only: a saved
    // chart keeps what the chart draws.
    if (const wxString hint = GetEmptyHint(); !hint.empty())
    {
        const platform::PixelRect& plot = m_View.m_PlotRect;
        wxRect area(GetClientSize());
        if (plot.right - plot.left > 0 && plot.bottom - plot.top > 0)
            area = wxRect(wxPoint(plot.left, plot.top), wxPoint(plot.right - 1, plot.bottom - 1));
        dc.SetFont(GetFont());
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        dc.DrawLabel(hint, area, wxALIGN_CENTRE);
    }
}

void CMyChart::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!m_View.m_Series.empty())
        Rescale();
}

void CMyChart::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    if (m_View.OnLeftDown(event.GetX(), event.GetY()))
    {
        Rescale();
        return;
    }
    if (!HasCapture())
        CaptureMouse();
    UpdateCursor();
}

void CMyChart::OnLeftUp(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
    m_View.OnLeftUp();
    SetCursor(wxNullCursor);
}

void CMyChart::UpdateCursor()
{
    const bool x = m_View.m_nZoomX != 1;
    const bool y = m_View.m_nZoomY != 1;
    wxStockCursor cursor = wxCURSOR_ARROW;
    switch (m_View.GetDragMode())
    {
    case 0:
        cursor = x ? wxCURSOR_SIZEWE : wxCURSOR_ARROW;
        break;
    case 1:
        cursor = y ? wxCURSOR_SIZENS : wxCURSOR_ARROW;
        break;
    default:
        cursor = x && y ? wxCURSOR_SIZING : x ? wxCURSOR_SIZEWE : y ? wxCURSOR_SIZENS : wxCURSOR_ARROW;
        break;
    }
    SetCursor(wxCursor(cursor));
}

void CMyChart::OnMotion(wxMouseEvent& event)
{
    if (m_View.IsDragging())
    {
        if (m_View.OnDrag(event.GetX(), event.GetY()))
            Refresh(false);
        return;
    }
    if (event.GetPosition() == m_LastMouse)
        return;
    m_LastMouse = event.GetPosition();
    const CChartView::tHit hit = m_View.HitTest(event.GetX(), event.GetY());
    if (!hit.IsHit())
    {
        m_pTip->Deactivate();
        return;
    }
    const CResultTest& row = *m_View.m_Series[static_cast<std::size_t>(hit.m_nSerie)].m_pRow;
    const wxString value = m_View.GetHitText(hit);
    const CInfosTest* test = m_View.m_pExperiment && row.m_Kind == ResultRowKind::Values
                                 ? m_View.m_pExperiment->FindTest(row.m_Id)
                                 : nullptr;
    wxString description;
    if (test != nullptr)
    {
        m_pTip->SetTestText(TestTipText(*test, *m_View.m_pExperiment));
        description = m_pTip->GetDescription();
    }
    else if (m_pGrid)
        description = m_pGrid->GetItemPathText(row.m_ChartOrder);
    if (m_pTip->IsActive() && m_pTip->GetTitle() == value && m_pTip->GetDescription() == description)
        return;
    m_pTip->SetTitle(value);
    m_pTip->SetDescription(description);
    m_pTip->Activate(ClientToScreen(event.GetPosition()));
}

wxMenu* CMyChart::CreateMenu() const
{
    using platform::ToMenuId;
    auto* menu = new wxMenu;
    menu->AppendRadioItem(ToMenuId(ID_CURVES), "Curves");
    menu->AppendRadioItem(ToMenuId(ID_BARS), "Clustered bars");
    menu->AppendRadioItem(ToMenuId(ID_STACKED), "Stacked bars");
    menu->AppendSeparator();
    auto zoomMenu = [](int full, int out, int in, int zoom)
    {
        auto* sub = new wxMenu;
        sub->Append(ToMenuId(full), "Full view");
        sub->Append(ToMenuId(out), "Zoom out");
        sub->Append(ToMenuId(in), "Zoom in");
        sub->Enable(ToMenuId(full), zoom > 1);
        sub->Enable(ToMenuId(out), zoom > 1);
        sub->Enable(ToMenuId(in), zoom < kChartMaxZoom);
        return sub;
    };
    menu->AppendSubMenu(zoomMenu(ID_H_FULL, ID_H_OUT, ID_H_IN, m_View.m_nZoomX), "-1");
    menu->AppendSubMenu(zoomMenu(ID_V_FULL, ID_V_OUT, ID_V_IN, m_View.m_nZoomY), "-2");
    menu->AppendSeparator();
    menu->Append(ToMenuId(ID_SAVE), "Save as image...");
    TranslateMenu(AppCore().m_LangDb, menu, IDM_MENU);
    menu->Check(ToMenuId(ID_CURVES + m_View.m_nChartType), true);
    return menu;
}

void CMyChart::OnContextMenu(wxContextMenuEvent& event)
{
    std::unique_ptr<wxMenu> menu(CreateMenu());
    const wxPoint at =
        event.GetPosition() == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(event.GetPosition());
    PopupMenu(menu.get(), at);
}

void CMyChart::RunCommand(int id)
{
    bool changed = false;
    bool rescale = false;
    switch (id)
    {
    case ID_CURVES:
    case ID_BARS:
    case ID_STACKED:
    {
        const bool stackedBefore = m_View.m_nChartType == kChartStacked;
        changed = m_View.SetChartType(id - ID_CURVES);
        rescale = changed && stackedBefore != (m_View.m_nChartType == kChartStacked);
        break;
    }
    case ID_H_FULL:
        changed = m_View.ZoomFull(true);
        break;
    case ID_H_OUT:
        changed = m_View.ZoomOut(true);
        break;
    case ID_H_IN:
        changed = m_View.ZoomIn(true);
        break;
    case ID_V_FULL:
        changed = rescale = m_View.ZoomFull(false);
        break;
    case ID_V_OUT:
        changed = rescale = m_View.ZoomOut(false);
        break;
    case ID_V_IN:
        changed = rescale = m_View.ZoomIn(false);
        break;
    case ID_SAVE:
        SaveAsBitmap();
        return;
    default:
        return;
    }
    if (rescale)
        Rescale();
    else if (changed)
        Refresh(false);
}

cv::Mat CMyChart::GetPicture() const
{
    return m_Bitmap.IsOk() ? platform::ImageToMat(m_Bitmap.ConvertToImage()) : cv::Mat();
}

void CMyChart::SaveAsBitmap()
{
    const cv::Mat picture = GetPicture();
    if (picture.empty())
        return;
    const wxString filter = LangString(IDS_FILTER_IMAGE_FILES);
    platform::FileDialogRequest request;
    request.wildcard = filter.BeforeLast('|').BeforeLast('|');
    wxString path;
    int index = 0;
    if (!platform::Ui().FileSaveWithFilter(request, path, index) || path.empty())
        return;
    const tImageFileChoice choice = ChooseImageFile(path, filter, index + 1);
    wxString error;
    if (!WriteImageFile(picture, choice, 95, error))
        platform::Ui().MessageBox(error, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}
