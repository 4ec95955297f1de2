#pragma once

// The results page's view of a picture report (heat maps, track pictures): the plots of the tests
// in the grid's order under their group titles, scrolled vertically, with a context menu, and the
// report saved as an HTML page or an RTF document under the progress dialog. The results page
// owns it and sets the model and the grid it shows. User-interface thread.

#include "reports/HeatmapReport.h"

#include <opencv2/core.hpp>

#include <wx/bitmap.h>
#include <wx/window.h>

#include <functional>
#include <vector>

class CExperiment;
class CReportGridModel;
class wxMenu;
struct tResultsModel;

class CViewReportHeatmap : public wxWindow
{
public:
    enum
    {
        ID_VIEW = 2743,
        IDM_MENU = 640,
        ID_GROUP_SORT = 33179,
        ID_SAVE_REPORT = 33180,
        ID_COPY_PLOT = 33182,
        ID_SAVE_PLOT = 33184,
        ID_SHOW_TEST = 33190,
    };

    struct tPlot
    {
        platform::PixelRect m_Rect;
        int m_nModelRow = -1;
    };

    CViewReportHeatmap(wxWindow* parent, CExperiment& experiment);

    // Both owned by the results page; null shows a white view.
    void SetModel(tResultsModel* model, CReportGridModel* grid);
    // Before the page builds a new picture report.
    void ResetScroll();

    // What the results page answers: its group-by command, and showing a test on the test page.
    std::function<void()> m_OnGroupSort;
    std::function<void(int idTest)> m_OnShowTest;
    // The page's remembered export path, the dialog's first name and the name chosen; may be null.
    wxString* m_pExportPath = nullptr;

    // The Save command: file choice, then ExportReport. True when a report was written.
    bool SaveReport();
    // Writes the report under the progress dialog; the plots are drawn here, on the user-interface
    // thread, when the worker asks for them. A cancel removes the partial file and its pictures and
    // says so. True when the whole report was written.
    bool ExportReport(const wxString& path, bool rtf);
    // A command of the menu.
    void RunCommand(int id);

    // What the last paint laid out and drew (tests).
    const tHeatmapLayout& GetLayout() const { return m_Layout; }
    const std::vector<tPlot>& GetPlots() const { return m_Plots; }
    int GetTotalHeight() const { return m_nTotal; }
    double GetScaleFactor() const { return m_dScale; }
    double GetScrollPosition() const { return m_dPosition; }
    const wxBitmap& GetBitmap() const { return m_Bitmap; }
    // The plot under a point of the view, -1 for none; it becomes the menu's plot.
    int SelectPlotAt(const wxPoint& point);
    // The menu for the plot under the last right click (or none).
    wxMenu* CreateMenu() const;
    // Plot k drawn alone, blue first.
    cv::Mat RenderPlot(int k) const;
    // Moves to a position as the scroll bar counts it.
    void ScrollTo(double position);

private:
    void OnPaint(wxPaintEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void Render();
    tHeatmapLook MakeLook() const;
    void UpdateScrollBar();
    double MaxPosition() const;

    CExperiment& m_Experiment;
    tResultsModel* m_pModel = nullptr;
    CReportGridModel* m_pGrid = nullptr;
    tHeatmapLayout m_Layout;
    wxBitmap m_Bitmap;
    int m_nTitleHeight = -1;
    int m_nTotal = 0;
    int m_nPage = 0;
    int m_nLineStep = 10;
    double m_dPosition = 0;
    double m_dPlotLine = 0;
    double m_dScale = 1.0;
    std::vector<tPlot> m_Plots;
    int m_nMenuPlot = -1;
};
