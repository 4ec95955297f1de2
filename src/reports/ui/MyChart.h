#pragma once

// The chart window of the results page: draws its chart view into a kept bitmap, zooms and pans
// with the mouse, tells the value under the mouse, and offers the chart's menu.

#include "reports/ChartView.h"

#include <wx/bitmap.h>
#include <wx/window.h>

class CMyToolTipCtrl;
class CReportGridModel;

class CMyChart : public wxWindow
{
public:
    enum
    {
        IDM_MENU = 454,
        ID_CURVES = 32906,
        ID_BARS = 32907,
        ID_STACKED = 32908,
        ID_H_FULL = 32912,
        ID_H_OUT = 32913,
        ID_H_IN = 32914,
        ID_V_FULL = 32916,
        ID_V_OUT = 32917,
        ID_V_IN = 32918,
        ID_SAVE = 32919,
    };

    CMyChart(wxWindow* parent, wxWindowID id);

    CChartView& GetView() { return m_View; }
    // The grid whose rows the series are: it names their groups in the tooltip.
    void SetGrid(const CReportGridModel* grid) { m_pGrid = grid; }
    // After a change of the model or its series.
    void Rescale();
    // A chart command of the menu or the ribbon.
    void RunCommand(int id);
    // What the last paint drew, as 8-bit BGRA.
    cv::Mat GetPicture() const;
    // What the window says over empty axes (no test ticked in the grid); empty while it shows
    // series. On screen only: the picture and saved charts keep the chart alone.
    wxString GetEmptyHint() const;
    wxMenu* CreateMenu() const;
    // The value under the mouse as title; the test's description, or its group's path.
    const CMyToolTipCtrl& GetTip() const { return *m_pTip; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void Render();
    void UpdateCursor();
    void SaveAsBitmap();

    CChartView m_View;
    const CReportGridModel* m_pGrid = nullptr;
    wxBitmap m_Bitmap;
    wxPoint m_LastMouse{-1, -1};
    // A child of the window.
    CMyToolTipCtrl* m_pTip = nullptr;
};
