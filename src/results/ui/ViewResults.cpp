/*
 * Runs the results page: it ties together the combos for protocol, report and filter, the
 * favourites, and the grid, chart and pictures that show one shared model, m_Results. A choice
 * first saves the display state of the report being left, then loads definition, filter, grouping
 * and layout, and ends in RefreshResults, which computes on a worker and rebuilds the views.
 * Checked rows, collapsed groups and selection survive a rebuild through the grid model's memo,
 * stored before the rows are deleted. m_bMessage, m_bIncomplete, m_bComputing and the experiment's
 * m_nResultsOutOfDate decide whether a refresh runs, waits or may trust the rows on screen.
 */
#include "results/ui/ViewResults.h"

#include "LangIds.h"
#include "controls/MyColorDialog.h"
#include "controls/MyRibbonBar.h"
#include "controls/PPHtmlStatic.h"
#include "controls/SplitterControl.h"
#include "controls/Translate.h"
#include "controls/UPDialog.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/ExperimentRows.h"
#include "experiment/RecordRows.h"
#include "experiment/TestRows.h"
#include "platform/AppMessage.h"
#include "platform/UiServices.h"
#include "platform/ui/MenuIds.h"
#include "protocol/Filter.h"
#include "protocol/Protocol.h"
#include "reports/RowColors.h"
#include "reports/ui/DlgGroupBy.h"
#include "reports/ui/ExportCommands.h"
#include "reports/ui/FavoritesGallery.h"
#include "reports/ui/MyChart.h"
#include "reports/ui/ReportGridCtrl.h"
#include "reports/ui/ViewReportHeatmap.h"
#include "results/ReportData.h"
#include "results/ResultTypes.h"
#include "results/ui/DlgFavoris.h"
#include "results/ui/DlgFilters.h"
#include "results/ui/DlgReport.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/ribbon/gallery.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>

namespace
{

// Pictures of the page's buttons and messages, in the resource folder by their numbers.
constexpr int kBmpRefresh = 314;
constexpr int kBmpRecompute = 596;
constexpr int kBmpMessage = 532;
constexpr int kBmpUnavailable = 386;
// Message number of a moved splitter; OnAppMessage answers it with OnSplitterMoved.
constexpr int kMsgSplitterMoved = 0x8000 + 109;
constexpr int kSplitterWidth = 6;
// Smallest distance in pixels between the body's left edge and the middle of the splitter, as long
// as the body is wide enough for it.
constexpr int kSplitterMin = 200;

// A picture that is missing or cannot be loaded is replaced by a 20 by 20 bitmap, so the buttons
// still get a valid one.
wxBitmap ResourceBitmap(int id)
{
    wxBitmap bitmap;
    const wxString path = CResourceFolder::Default().GetFolder() + wxString::Format("/bitmaps/%d.png", id);
    if (wxFileExists(path))
        bitmap.LoadFile(path, wxBITMAP_TYPE_PNG);
    if (!bitmap.IsOk())
        bitmap = wxBitmap(20, 20);
    return bitmap;
}

// Opens the experiment's working file. An empty path gives false without trying, so callers treat
// an experiment without a file like one that failed to open.
bool OpenDb(SQLite::Database& db, const CExperiment& experiment, bool readOnly)
{
    const wxString path = experiment.GetWorkingPath();
    return !path.empty() && OpenExperimentDb(db, &path, readOnly, false, false);
}

// The default work runner: the worker on its own thread under the progress window.
bool RunUnderProgress(wxWindow* parent, const std::function<bool(const tWorkerProgress&)>& work)
{
    // The worker writes this variable and reads work by reference from this call's frame, so it
    // must have finished with both when DoModal returns.
    bool result = false;
    CUPDialog dialog(
        parent,
        [&work, &result](tUPWorkerData* data)
        {
            if (data->HasDialog() && !data->IsCancelled())
                data->SetText(LangString(IDS_RESULT_CALCULATION_PROGRESS));
            tWorkerProgress progress;
            // Progress is passed on until the user cancels. The computation learns of the cancel
            // through m_IsCancelled, which it has to ask for itself; nothing here stops it by
            // force.
            progress.m_SetProgress = [data](int percent)
            {
                if (!data->IsCancelled())
                    data->SetProgress(percent);
            };
            progress.m_IsCancelled = [data] { return data->IsCancelled(); };
            result = work(progress);
            return result;
        },
        nullptr, LangString(IDS_UPDATING_RESULT), true);
    dialog.DoModal();
    return result;
}

} // namespace

CViewResults::CViewResults(wxWindow* parent, wxWindowID id, CExperiment& experiment)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxCLIP_CHILDREN),
      m_Experiment(experiment)
{
    // An id and a type of -1 mean that no report is shown; RefreshResults then empties the views
    // and computes nothing.
    m_Results.m_Definition.m_Id = -1;
    m_Results.m_Definition.m_Type = -1;
    // The worker and the three dialogs are run through replaceable functions. By default the
    // computation runs under the progress window and the dialogs are shown modally; whoever
    // replaces one must return the same kind of result.
    m_RunWorker = [this](const std::function<bool(const tWorkerProgress&)>& work)
    { return RunUnderProgress(this, work); };
    m_RunFavoriteDialog = [](CDlgFavoris& dialog) { return dialog.ShowModal(); };
    m_RunReportDialog = [](CDlgReport& dialog) { return dialog.ShowModal(); };
    m_RunFiltersDialog = [](CDlgFilters& dialog) { return dialog.ShowModal(); };
    SetBackgroundColour(*wxWHITE);
    CreateChildren();
    BindCommands();
    ApplyLanguage();
    // The last mode shown is kept per report; a page without report starts beside its chart.
    SetDisplayMode(MODE_GRID_CHART, true);
    ShowDisplayMode();
}

CViewResults::~CViewResults()
{
    // The chart and the grid point into the model, which goes before them.
    if (m_pChart)
        m_pChart->GetView().RemoveAllSeries();
}

// Creates the children and joins them to one model: grid, chart and pictures all get the address
// of m_Results, and chart and pictures also get the grid's model. The grid and the chart must both
// exist before they are connected to each other.
void CViewResults::CreateChildren()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    m_pHeader = new CPPHtmlStatic(this, IDC_HEADER, wxString(), wxDefaultPosition, wxSize(-1, 48));
    top->Add(m_pHeader, 1, wxEXPAND);
    m_pRefresh = new wxBitmapButton(this, IDC_REFRESH, ResourceBitmap(kBmpRefresh));
    m_pRefreshMenu = new wxBitmapButton(
        this, IDC_REFRESH_MENU, wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_BUTTON, wxSize(16, 16)));
    m_pRecompute = new wxBitmapButton(this, IDC_RECOMPUTE, ResourceBitmap(kBmpRecompute));
    top->Add(m_pRefresh, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 6);
    top->Add(m_pRefreshMenu, 0, wxEXPAND);
    top->Add(m_pRecompute, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
    column->Add(top, 0, wxEXPAND | wxALL, 6);

    // The body's children follow the split ratio, so they are placed by RecalcLayout.
    m_pBody = new wxWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN);
    m_pBody->SetBackgroundColour(*wxWHITE);
    column->Add(m_pBody, 1, wxEXPAND | wxTOP, 6);
    SetSizer(column);

    m_pChart = new CMyChart(m_pBody, IDC_CHART);
    m_pPictures = new CViewReportHeatmap(m_pBody, m_Experiment);
    m_pGrid = new CReportGridCtrl(m_pBody, IDC_GRID, m_Experiment);
    m_pGrid->GetModel().m_bResultsMode = true;
    m_pGrid->GetModel().m_pResults = &m_Results;
    m_pGrid->GetModel().m_bPropagateChecks = true;
    m_pGrid->m_nCheckStyle = 2;
    m_pGrid->SetChart(m_pChart);
    m_pGrid->BuildResultColumns(nullptr);
    m_pChart->GetView().m_pModel = &m_Results;
    m_pChart->SetGrid(&m_pGrid->GetModel());
    m_Results.m_pChart = &m_pChart->GetView();
    m_pPictures->SetModel(&m_Results, &m_pGrid->GetModel());
    // Callbacks let the pictures ask the page to group or to open a test. The export path is
    // shared by address, so the pictures and the grid export use the same m_strExportFile.
    m_pPictures->m_OnGroupSort = [this] { OnGroupBy(); };
    m_pPictures->m_OnShowTest = [this](int idTest) { ShowTest(idTest); };
    m_pPictures->m_pExportPath = &m_strExportFile;
    m_pSplitter = new CSplitterControl(m_pBody, wxRect(0, 0, kSplitterWidth, 100));
    m_pSplitter->m_clrBackground = *wxWHITE;
    m_pMessage = new CPPHtmlStatic(m_pBody, IDC_MESSAGE, wxString(), wxDefaultPosition, wxDefaultSize,
                                   CPPHtmlStatic::SS_CENTER);
    m_pMessage->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pMessage->SetLinkTarget(this, kMsgMessageLink);
    m_pMessage->Hide();
}

// Connects buttons, ribbon commands and combos to the page's methods. Ribbon commands arrive as
// menu events with the ribbon's ids and combo choices as combo box events.
void CViewResults::BindCommands()
{
    Bind(wxEVT_SIZE, &CViewResults::OnSize, this);
    Bind(platform::EVT_APP_MESSAGE, &CViewResults::OnAppMessage, this);
    // Bound on the body as well as on the page: a wxThreadEvent does not climb to the parent
    // window by itself, so a message sent to the body would otherwise not reach OnAppMessage.
    m_pBody->Bind(platform::EVT_APP_MESSAGE, &CViewResults::OnAppMessage, this);
    m_pBody->Bind(wxEVT_SIZE, [this](wxSizeEvent&) { RecalcLayout(); });
    m_pRefresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefreshButton(false); });
    m_pRefreshMenu->Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            wxMenu menu;
            menu.AppendCheckItem(platform::ToMenuId(ID_REFRESH_AUTO), LangString(IDS_REFRESH_AUTO));
            menu.Check(platform::ToMenuId(ID_REFRESH_AUTO), m_Experiment.m_bRefreshResultAuto);
            // The menu opens just below the arrow button. Nothing is toggled when the menu is
            // closed without a choice.
            const int chosen = GetPopupMenuSelectionFromUser(
                menu, m_pRefreshMenu->GetPosition() + wxPoint(0, m_pRefreshMenu->GetSize().y));
            if (platform::FromMenuId(chosen) == ID_REFRESH_AUTO)
                OnRefreshButton(true);
        });
    m_pRecompute->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DiscardCachedResults(); });
    m_pGrid->GetBody()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { ShowSelectedTest(); });
    m_pGrid->GetBody()->Bind(wxEVT_CONTEXT_MENU,
                             [this](wxContextMenuEvent& event)
                             {
                                 // A context menu asked for from the keyboard has no mouse
                                 // position and opens in the page's corner; otherwise the screen
                                 // position is turned into the page's own coordinates.
                                 const wxPoint at = event.GetPosition() == wxDefaultPosition
                                                        ? wxPoint(0, 0)
                                                        : ScreenToClient(event.GetPosition());
                                 OnGridContextMenu(at);
                             });

    const auto on = [this](int id, std::function<void()> action)
    {
        Bind(
            wxEVT_MENU, [action](wxCommandEvent&) { action(); }, id);
    };
    on(ID_BT_RIBB_REPORTS_NEW_REPORT, [this] { OnNewReport(false); });
    on(ID_BT_RIBB_REPORTS_COPY_REPORT, [this] { OnNewReport(true); });
    on(ID_BT_RIBB_REPORTS_EDIT_REPORT, [this] { OnEditReport(); });
    on(ID_BT_RIBB_REPORTS_DELETE_REPORT, [this] { OnDeleteReport(); });
    on(ID_BT_RIBB_REPORTS_NEW_FILTER, [this] { OnNewFilter(false); });
    on(ID_BT_RIBB_REPORTS_COPY_FILTER, [this] { OnNewFilter(true); });
    on(ID_BT_RIBB_REPORTS_EDIT_FILTER, [this] { OnEditFilter(); });
    on(ID_BT_RIBB_REPORTS_DELETE_FILTER, [this] { OnDeleteFilter(); });
    on(ID_CHK_RIBB_REPORTS_SHOW_GRID, [this] { ToggleGrid(); });
    on(ID_CHK_RIBB_REPORTS_SHOW_CHART, [this] { ToggleChart(); });
    on(ID_BT_RIBB_REPORTS_EXPAND, [this] { ExpandAllGroups(); });
    on(ID_BT_RIBB_REPORTS_COLLAPSE_ALL, [this] { CollapseAllGroups(); });
    on(ID_BT_RIBB_REPORTS_COLLAPSE_TESTS, [this] { CollapseTestGroups(); });
    on(ID_BT_RIBB_REPORTS_GROUP_BY, [this] { OnGroupBy(); });
    on(ID_CHK_RIBB_REPORTS_CHART_CURVES, [this] { SetChartType(kChartCurves); });
    on(ID_CHK_RIBB_REPORTS_CHART_BARS, [this] { SetChartType(kChartBars); });
    on(ID_CHK_RIBB_REPORTS_CHART_STACKED, [this] { SetChartType(kChartStacked); });
    // Saving applies to a chart that is on screen, so the command does nothing in the grid and
    // picture modes.
    on(ID_BT_RIBB_REPORTS_SAVE_CHART,
       [this]
       {
           if (m_nMode == MODE_GRID_CHART || m_nMode == MODE_CHART)
               m_pChart->RunCommand(CMyChart::ID_SAVE);
       });
    on(ID_BT_RIBB_REPORTS_EDIT_PROTOCOL, [this] { OnEditProtocol(); });
    on(ID_BT_RIBB_REPORTS_EXPORT_GRID, [this] { ExportResults(); });
    on(ID_BT_RIBB_REPORTS_SAVE_HEATMAP, [this] { SaveHeatmapReport(); });
    on(ID_GAL_RIBB_FAVORITES, [this] { OnFavoriteSelected(GetGallerySelection()); });
    on(ID_BT_RIBB_REPORTS_NEW_FAVORITE, [this] { OnNewFavorite(); });
    on(ID_BT_RIBB_REPORTS_EDIT_FAVORITE, [this] { OnDeleteFavorite(GetGallerySelection()); });
    // The combos tell the index the user chose.
    const auto combo = [this](int id, void (CViewResults::*select)(int))
    {
        Bind(
            wxEVT_COMBOBOX, [this, select](wxCommandEvent& event) { (this->*select)(event.GetInt()); }, id);
    };
    combo(ID_CB_RIBB_REPORTS_PROTOCOL, &CViewResults::SelectProtocolItem);
    combo(ID_CB_RIBB_REPORTS_REPORT, &CViewResults::SelectReportItem);
    combo(ID_CB_RIBB_REPORTS_FILTER, &CViewResults::SelectFilterItem);
}

// Layout

void CViewResults::OnSize(wxSizeEvent& event)
{
    // Skip lets the sizer place the body first. The layout is put off with CallAfter so that it
    // measures the body's new size and not the old one.
    event.Skip();
    CallAfter([this] { RecalcLayout(); });
}

// Asks the definition whether it needs head detection, given the zones of the protocol and whether
// that protocol detects heads. True puts a message in place of the results. Without a protocol
// nothing is reported as unavailable.
bool CViewResults::IsUnavailable() const
{
    const CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol);
    if (!protocol)
        return false;
    const tResultProtocol owner{&protocol->m_Zones, protocol->m_HeadDetection ? 1 : 0};
    return m_Results.m_Definition.NeedsHeadDetection(&owner);
}

// Places the body's children for the display mode, or covers the body with a message. It is called
// again after a change of size, mode, split or message state, and works from the members alone, so
// callers set those first.
void CViewResults::RecalcLayout()
{
    if (!m_pBody)
        return;
    const wxSize area = m_pBody->GetClientSize();
    const bool unavailable = IsUnavailable();
    if (m_bMessage || unavailable)
    {
        for (wxWindow* child :
             {(wxWindow*)m_pGrid, (wxWindow*)m_pChart, (wxWindow*)m_pPictures, (wxWindow*)m_pSplitter})
            child->Hide();
        // When both messages apply, unavailability wins, because a refresh could not bring the
        // result.
        m_pMessage->SetLabel(unavailable ? m_strUnavailableMessage : m_strRefreshMessage);
        m_pMessage->SetSize(0, 0, area.x, area.y);
        m_pMessage->Show();
        m_pMessage->Refresh();
        return;
    }
    m_pMessage->Hide();
    switch (m_nMode)
    {
    case MODE_GRID:
        m_pGrid->SetSize(0, 0, area.x, area.y);
        break;
    case MODE_GRID_CHART:
    {
        // The ratio gives the middle of the splitter. With a width of 1000 and a ratio of 0.5, x
        // is 500: the grid takes 0 to 497, the bar its 6 pixels, and the chart starts at 503 with
        // a width of 497.
        const int width = area.x;
        int x = static_cast<int>(std::trunc(width * m_dSplitRatio));
        // The lower limit is applied first, so the right edge wins in a narrow body. A width of
        // 150 and a ratio of 0.5 give 75, raised to 200 and then cut to 144, which keeps the bar
        // inside.
        x = std::min(std::max(x, kSplitterMin), width - kSplitterWidth);
        m_pSplitter->m_nMin = kSplitterMin;
        m_pSplitter->m_nMax = width - kSplitterWidth;
        m_pSplitter->SetSize(x - 3, 0, kSplitterWidth, area.y);
        m_pGrid->SetSize(0, 0, std::max(x - 3, 0), area.y);
        m_pChart->SetSize(x + 3, 0, std::max(width - x - 3, 0), area.y);
        break;
    }
    case MODE_CHART:
        m_pChart->SetSize(0, 0, area.x, area.y);
        break;
    case MODE_PICTURES:
        m_pPictures->SetSize(0, 0, area.x, area.y);
        m_pPictures->Refresh();
        break;
    }
    // Hidden together first, then shown by mode, so a child left over from the mode before does
    // not stay visible.
    for (wxWindow* child :
         {(wxWindow*)m_pGrid, (wxWindow*)m_pChart, (wxWindow*)m_pPictures, (wxWindow*)m_pSplitter})
        child->Show(false);
    m_pSplitter->Show(m_nMode == MODE_GRID_CHART);
    m_pChart->Show(m_nMode == MODE_GRID_CHART || m_nMode == MODE_CHART);
    m_pGrid->Show(m_nMode == MODE_GRID || m_nMode == MODE_GRID_CHART);
    m_pPictures->Show(m_nMode == MODE_PICTURES);
    if (m_pChart->IsShown())
        m_pChart->Rescale();
    m_pGrid->Refresh();
}

// The reverse of the layout's calculation: it turns the bar's middle back into a ratio. wxRect's
// right edge is the last pixel inside, hence the + 1. A bar at 497 with width 6 ends at 502, and
// (497 + 502 + 1) / (2 * 1000) gives 0.5 again.
void CViewResults::OnSplitterMoved()
{
    const int width = m_pBody->GetClientSize().x;
    if (width <= 0)
        return;
    const wxRect bar = m_pSplitter->GetRect();
    m_dSplitRatio = (bar.GetLeft() + bar.GetRight() + 1) / (2.0 * width);
    RecalcLayout();
}

// Messages come from the splitter, from the grid's colour mark, with the display row as parameter,
// and from the links in the message text, with the link's code. Unknown ones are skipped so that
// other handlers can see them.
void CViewResults::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    switch (message.message)
    {
    case kMsgSplitterMoved:
        OnSplitterMoved();
        break;
    case kMsgGridColourMark:
        ChooseRowColor(static_cast<int>(message.wParam));
        break;
    case kMsgMessageLink:
        OnMessageLink(static_cast<int>(message.wParam));
        break;
    default:
        event.Skip();
        break;
    }
}

// Display mode

void CViewResults::SetDisplayMode(int mode, bool silent)
{
    // Returns without laying anything out when the mode is unchanged. Callers that also changed
    // the split ratio therefore call ShowDisplayMode themselves.
    if (mode == m_nMode)
        return;
    m_nMode = mode;
    // The mode is stored with the report, so a change by the user marks the experiment as
    // modified. Loading, silent calls and a page without a report do not.
    if (m_Experiment.IsOpen() && !m_Experiment.IsLoading() && !silent && m_nReport != -1)
        MarkModified();
    ShowDisplayMode();
}

void CViewResults::ShowDisplayMode()
{
    RecalcLayout();
    Refresh();
    if (m_AdaptRibbon)
        m_AdaptRibbon(m_nMode == MODE_PICTURES);
}

void CViewResults::ToggleGrid()
{
    // Indexed by the present mode, so the order of the entries depends on the numbers of the mode
    // constants; a new mode needs an entry here and in ToggleChart.
    static constexpr int next[] = {MODE_CHART, MODE_CHART, MODE_GRID_CHART, MODE_GRID};
    SetDisplayMode(next[m_nMode], false);
}

void CViewResults::ToggleChart()
{
    // Zone sequences and image results have no chart, so the command is ignored for them.
    const int type = GetReportType();
    if (type == kResultZoneSequence || IsImageResult(type))
        return;
    static constexpr int next[] = {MODE_GRID_CHART, MODE_GRID, MODE_GRID, MODE_CHART};
    SetDisplayMode(next[m_nMode], false);
}

int CViewResults::GetChartType() const
{
    return m_pChart->GetView().m_nChartType;
}

void CViewResults::SetChartType(int type)
{
    if (m_nMode != MODE_GRID_CHART && m_nMode != MODE_CHART)
        return;
    // The chart's command ids must follow each other in the order of the chart types, since the
    // type is added to the first of them.
    m_pChart->RunCommand(CMyChart::ID_CURVES + type);
}

// Marks the experiment as changed and renews the main title. A read-only experiment is left alone,
// so display changes there leave no modified state.
void CViewResults::MarkModified()
{
    if (m_Experiment.IsReadOnly())
        return;
    m_Experiment.SetModified();
    platform::Ui().RefreshMainTitle();
}

// Header and texts

void CViewResults::UpdateHeader()
{
    // Builds the title as HTML. Report name, column title and unit pass through EscapeHtmlText
    // because they go into markup: a name with a "<" in it would otherwise be read as a tag.
    wxString part;
    const CResultProperties& definition = m_Results.m_Definition;
    if (definition.m_Type == -1)
        part = wxString::Format("<b><font color=#5386fc size=14pt>%s</font></b>",
                                EscapeHtmlText(LangString(IDS_NO_REPORT)));
    else
    {
        const wxString detail = IsImageResult(definition.m_Type) ? GetResultImageDescription(definition)
                                                                 : GetResultUnitText(definition, true);
        part =
            wxString::Format("<b><font color=#5386fc size=14pt>%s : </font><font size=14pt>%s %s</font></b>",
                             EscapeHtmlText(definition.m_Name),
                             EscapeHtmlText(GetResultColumnTitle(definition)), EscapeHtmlText(detail));
    }
    m_pHeader->SetLabel(
        "<table cellpadding=10><tr><td width=\"2000\" bgeffect=\"hgradient\" bgcolor=\"#d2d2d2\" "
        "bgendcolor=\"#ffffff\" valign=\"vcenter\">" +
        part + "</td></tr></table>");
}

// Renews the texts that the page keeps itself. The placeholder entries for no filter and no report
// sit in lists already filled, so they are recognised by their data of -1 and changed in place.
void CViewResults::ApplyLanguage()
{
    if (!m_FilterItems.m_Items.empty() && m_FilterItems.m_Items[0].m_Data == -1)
        m_FilterItems.m_Items[0].m_Text = LangString(IDS_NO_FILTER_ALL_TESTS);
    if (m_ReportItems.m_Items.size() == 1 && m_ReportItems.m_Items[0].m_Data == -1)
        m_ReportItems.m_Items[0].m_Text = LangString(IDS_NO_REPORT);
    UpdateHeader();
    m_pRefresh->SetToolTip(LangString(IDS_TIP_REFRESH_RESULTS));
    m_pRefreshMenu->SetToolTip(LangString(IDS_REFRESH_AUTO));
    m_pRecompute->SetToolTip(LangString(IDS_TIP_RECOMPUTE_RESULTS));
    // The picture numbers and link codes are worked into the translated text; OnMessageLink later
    // receives those same codes.
    m_strRefreshMessage = FormatLang(IDS_HTML_CLICK_REFRESH, kBmpMessage, kLinkRefresh, kBmpRefresh,
                                     kLinkRecompute, kBmpRecompute);
    m_strUnavailableMessage = FormatLang(IDS_HTML_RESULT_UNAVAILABLE, kBmpUnavailable);
    if (m_bMessage || IsUnavailable())
        RecalcLayout();
    PushCombos();
    if (CMyRibbonGallery* gallery = GetGallery())
    {
        gallery->ApplyLanguage();
        gallery->Redraw();
    }
}

// Combos and gallery

void CViewResults::PushCombo(CMyRibbonComboBox* combo, const tComboList& list)
{
    if (!combo)
        return;
    combo->Clear();
    for (const tComboItem& item : list.m_Items)
        combo->AddItem(item.m_Text, item.m_Data);
    if (list.m_nSelected >= 0 && list.m_nSelected < static_cast<int>(combo->GetCount()))
        combo->SetSelection(list.m_nSelected);
}

void CViewResults::PushCombos()
{
    const tRibbon ribbon = m_GetRibbon ? m_GetRibbon() : tRibbon();
    PushCombo(ribbon.m_pProtocol, m_ProtocolItems);
    PushCombo(ribbon.m_pReport, m_ReportItems);
    PushCombo(ribbon.m_pFilter, m_FilterItems);
}

// Returns the wrapper over the ribbon's present favourites gallery, or null when there is none.
// The pointer may be replaced by a later call, so callers fetch it anew and do not keep it.
CMyRibbonGallery* CViewResults::GetGallery()
{
    const tRibbon ribbon = m_GetRibbon ? m_GetRibbon() : tRibbon();
    if (!ribbon.m_pFavorites)
    {
        m_pGallery.reset();
        return nullptr;
    }
    // A language change makes the ribbon's gallery anew (perhaps at the same address): its rows
    // are made again over it.
    if (!m_pGallery || m_pGallery->GetWindow() != ribbon.m_pFavorites ||
        static_cast<int>(ribbon.m_pFavorites->GetCount()) != std::max(m_pGallery->GetCount(), 0))
    {
        m_pGallery = std::make_unique<CMyRibbonGallery>(ribbon.m_pFavorites, m_Experiment);
        m_pGallery->ApplyLanguage();
        ribbon.m_pFavorites->Bind(wxEVT_ENTER_WINDOW,
                                  [this](wxMouseEvent& event)
                                  {
                                      event.Skip();
                                      // Asked for again inside the handler, because the wrapper
                                      // may have been replaced since the binding.
                                      if (CMyRibbonGallery* gallery = GetGallery())
                                          gallery->CheckCount();
                                  });
        m_pGallery->Rebuild(static_cast<int>(m_Experiment.m_Favorites.size()), -1);
    }
    return m_pGallery.get();
}

// Makes the rows again from the experiment's favourites, in their order, so a gallery index is
// also an index into m_Favorites. selectLast picks the one just added; with an empty list that is
// -1, no selection.
void CViewResults::RebuildGallery(bool selectLast)
{
    CMyRibbonGallery* gallery = GetGallery();
    if (!gallery)
        return;
    const int count = static_cast<int>(m_Experiment.m_Favorites.size());
    gallery->Rebuild(count, selectLast ? count - 1 : -1);
}

void CViewResults::RedrawGallery()
{
    if (CMyRibbonGallery* gallery = GetGallery())
        gallery->Redraw();
}

int CViewResults::GetGallerySelection()
{
    CMyRibbonGallery* gallery = GetGallery();
    return gallery ? gallery->GetSelection() : -1;
}

void CViewResults::FillProtocolCombo()
{
    m_ProtocolItems = tComboList();
    for (const auto& protocol : m_Experiment.Protocols())
        m_ProtocolItems.m_Items.push_back({protocol->m_Name, protocol->m_Id});
    m_ProtocolItems.SelectByData(m_nProtocol);
}

// The display state is saved before m_nProtocol changes, because it is written under the present
// protocol and report. Choosing the same protocol saves the state but reloads nothing.
void CViewResults::SelectProtocolItem(int index)
{
    if (index < 0 || index >= static_cast<int>(m_ProtocolItems.m_Items.size()))
        return;
    SaveResultDisplayState();
    m_ProtocolItems.m_nSelected = index;
    const int id = m_ProtocolItems.GetSelectedData();
    if (id == m_nProtocol)
        return;
    m_nProtocol = id;
    MarkModified();
    FillReportCombo(false);
}

void CViewResults::SelectReportItem(int index)
{
    if (index < 0 || index >= static_cast<int>(m_ReportItems.m_Items.size()))
        return;
    m_ReportItems.m_nSelected = index;
    OnReportSelected(false, false);
}

void CViewResults::SelectFilterItem(int index)
{
    if (index < 0 || index >= static_cast<int>(m_FilterItems.m_Items.size()))
        return;
    m_FilterItems.m_nSelected = index;
    OnFilterSelected();
}

void CViewResults::OnProtocolSelected()
{
    SelectProtocolItem(m_ProtocolItems.m_nSelected);
}

// Gives the definition's checks the zones and head flag of the current protocol, or null without
// one. The result points to a member that the next call overwrites and that refers to the
// protocol's own zones, so it is for immediate use.
const tResultProtocol* CViewResults::ResultProtocol()
{
    const CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol);
    if (!protocol)
        return nullptr;
    m_ResultProtocol = {&protocol->m_Zones, protocol->m_HeadDetection ? 1 : 0};
    return &m_ResultProtocol;
}

bool CViewResults::IsImageType() const
{
    return IsImageResult(GetReportType());
}

// Takes the settings of a newly made chart view, so the defaults stay in one place.
void CViewResults::ResetChartSettings()
{
    m_pChart->GetView().SetSettingsText(CChartView().GetSettingsText());
}

// Opening, showing, choosing

void CViewResults::OnExperimentOpened()
{
    m_nProtocol = -1;
    m_nReport = -1;
    m_bIncomplete = false;
    m_Experiment.m_nResultsOutOfDate = 1;
    SQLite::Database db;
    if (OpenDb(db, m_Experiment, true))
    {
        wxString text;
        long id = -1;
        // Text that is missing, empty or not a number leaves the protocol at -1, and the first
        // protocol of the list is used further down.
        if (GetInfoValue(db, "Result Id", text) && !text.empty() && text.ToLong(&id))
            m_nProtocol = static_cast<int>(id);
        LoadColors(db, m_Results.m_NodeColors);
    }
    RebuildGallery(false);
    FillProtocolCombo();
    // A protocol that is gone is no protocol; the first one is shown instead.
    if (m_ProtocolItems.GetSelectedData() == -1 && !m_ProtocolItems.m_Items.empty())
    {
        m_ProtocolItems.m_nSelected = 0;
        m_nProtocol = m_ProtocolItems.GetSelectedData();
    }
    else if (m_ProtocolItems.GetSelectedData() == -1)
        m_nProtocol = -1;
    FillReportCombo(true);
}

// Brings the page up to date when it is shown again or something was edited elsewhere. Lists are
// refilled, a protocol, report or filter that has gone is replaced, and the results are recomputed
// when forced or out of date.
void CViewResults::SyncWithRibbon(bool force)
{
    if (m_Experiment.m_nResultsOutOfDate)
        force = true;
    FillProtocolCombo();
    const int selected = m_ProtocolItems.GetSelectedData();
    // The present protocol is no longer in the list. The first one takes its place, or none when
    // the list is empty, and FillReportCombo loads what belongs to it.
    if (m_ProtocolItems.m_nSelected < 0)
    {
        if (!m_ProtocolItems.m_Items.empty())
        {
            m_ProtocolItems.m_nSelected = 0;
            m_nProtocol = m_ProtocolItems.GetSelectedData();
        }
        else
            m_nProtocol = -1;
        FillReportCombo(false);
        return;
    }
    if (selected != m_nProtocol)
    {
        m_nProtocol = selected;
        if ((m_Experiment.IsModified() && !m_Experiment.IsReadOnly()) || !AppCore().m_Settings.UseTempFile)
        {
            SQLite::Database db;
            if (OpenDb(db, m_Experiment, false))
                SetInfoValue(db, "Result Id", wxString::Format("%d", m_nProtocol));
        }
        FillReportCombo(false);
        return;
    }
    SQLite::Database db;
    if (OpenDb(db, m_Experiment, true))
    {
        // A local copy goes into the filling, which may change it when the report is no longer
        // there. Comparing it with m_nReport afterwards shows whether another report has to be
        // loaded.
        int report = m_nReport;
        FillResultsCombo(db, m_ReportItems, m_nProtocol, report);
        if (report == -1 && Usable(m_ReportItems))
        {
            m_ReportItems.m_nSelected = 0;
            report = m_ReportItems.GetSelectedData();
        }
        PushCombos();
        if (report != m_nReport)
            OnReportSelected(false, false);
        int filter = m_Results.m_FilterId;
        FillFiltersCombo(db, m_FilterItems, m_nProtocol, filter);
        PushCombos();
        if (filter != m_Results.m_FilterId)
            OnFilterSelected();
    }
    if (m_Experiment.m_nResultsOutOfDate || force)
        RefreshResults(false, true, false);
    RecalcLayout();
}

// Fills the report and filter lists for the current protocol and loads the protocol's default
// report with its stored display state. initial is passed on as the silent flag, so opening an
// experiment does not mark it as modified.
void CViewResults::FillReportCombo(bool initial)
{
    if (m_nProtocol == -1)
    {
        // Without a protocol the model is reset to no report and the filter list keeps one entry,
        // no filter, so that the page still has a valid selection.
        m_nReport = -1;
        m_Results.m_Definition.Reset();
        m_Results.m_Definition.m_Id = -1;
        m_Results.m_Definition.m_Type = -1;
        m_ReportItems = tComboList();
        m_FilterItems = tComboList();
        m_FilterItems.m_Items.push_back({LangString(IDS_NO_FILTER_ALL_TESTS), -1});
        m_FilterItems.m_nSelected = 0;
        m_Results.m_FilterId = -1;
        PushCombos();
        RefreshIfVisible();
        return;
    }
    SQLite::Database db;
    int report = 0;
    if (OpenDb(db, m_Experiment, true))
        report = ReadDefaultResult(db, m_nProtocol);
    FillResultsCombo(db, m_ReportItems, m_nProtocol, report);
    // A stored report that is gone leaves the first one shown rather than none.
    if (report == -1 && Usable(m_ReportItems))
    {
        m_ReportItems.m_nSelected = 0;
        report = m_ReportItems.GetSelectedData();
    }
    m_nReport = report;
    m_Results.m_Definition.Reset();
    m_Results.m_Definition.m_Id = report;
    // Reset to no type before the loading, so that a report that cannot be read does not appear
    // under the type of the one before.
    m_Results.m_Definition.m_Type = -1;
    m_Results.m_IdProtocol = m_nProtocol;
    m_strGroupBy = "Wks";
    m_nGroupOrder = -1;
    m_strExportFile.clear();
    tResultDisplayState state;
    // Default position of the splitter in percent. It becomes the ratio 50 / 100.0 = 0.5 unless
    // the stored state brings another.
    state.m_SldCurve = 50;
    int idProtocol = m_nProtocol;
    int filter = -1;
    if (report >= 0 && LoadResult(db, m_Results.m_Definition, idProtocol, filter, state,
                                  [this](int id) -> std::optional<tResultProtocol>
                                  {
                                      const CProtocol* p = m_Experiment.FindProtocol(id);
                                      if (!p)
                                          return std::nullopt;
                                      return tResultProtocol{&p->m_Zones, p->m_HeadDetection ? 1 : 0};
                                  }))
    {
        m_Results.m_FilterId = filter;
        if (!state.m_GroupBy.empty())
        {
            m_strGroupBy = state.m_GroupBy;
            m_nGroupOrder = state.m_GroupMode;
        }
        m_strExportFile = state.m_File;
    }
    else
    {
        m_Results.m_FilterId = -1;
        if (report < 0)
            m_Results.m_Definition.m_Type = -1;
    }
    // Stored modes outside 0 to 3 fall back to grid and chart side by side.
    SetDisplayMode(state.m_ShowCurve >= 0 && state.m_ShowCurve <= 3 ? state.m_ShowCurve : MODE_GRID_CHART,
                   initial);
    m_pChart->GetView().SetSettingsText(state.m_Chart);
    m_pGrid->GetModel().m_Memo.m_strCollapsed = state.m_Collapsed;
    m_pGrid->GetModel().m_Memo.m_strChecked = state.m_Checked;
    m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nGroupOrder);
    m_dSplitRatio = state.m_SldCurve / 100.0;
    // Handed over in a variable because the filling may change it; what comes back is the filter
    // in force.
    int selectedFilter = m_Results.m_FilterId;
    FillFiltersCombo(db, m_FilterItems, m_nProtocol, selectedFilter);
    m_Results.m_FilterId = selectedFilter;
    PushCombos();
    // Needed even though the mode was set above: SetDisplayMode does nothing when the mode is
    // unchanged, and the split ratio was set after it.
    ShowDisplayMode();
    RefreshIfVisible();
}

// Computes at once when the page can be seen. A hidden page is marked out of date instead, and
// SyncWithRibbon does the work when it next runs.
void CViewResults::RefreshIfVisible()
{
    const bool shown = m_IsShown ? m_IsShown() : IsShownOnScreen();
    if (shown)
        RefreshResults(true, true, false);
    else
        m_Experiment.m_nResultsOutOfDate = 1;
}

// Loads the report selected in the list. An existing report comes with its stored display, a new
// one starts with defaults, and a copy keeps the grouping, mode, split and chart on screen. The
// same report again is ignored unless it is new.
void CViewResults::OnReportSelected(bool isNew, bool isCopy)
{
    const int selected = m_ReportItems.GetSelectedData();
    if (selected == m_nReport && !isNew)
        return;
    // Has to come before m_nReport changes, since the state on screen belongs to the report being
    // left.
    SaveResultDisplayState();
    m_nReport = selected;
    m_Results.m_Definition.Reset();
    m_Results.m_Definition.m_Id = selected;
    m_Results.m_FilterId = -1;
    const wxString keptGroupBy = m_strGroupBy;
    const int keptOrder = m_nGroupOrder;
    const int comboFilter = m_FilterItems.GetSelectedData();
    int currentFilter = comboFilter;
    SQLite::Database db;
    OpenDb(db, m_Experiment, true);
    if (selected >= 0)
    {
        tResultDisplayState state;
        state.m_SldCurve = 50;
        int idProtocol = m_nProtocol;
        int storedFilter = -1;
        LoadResult(db, m_Results.m_Definition, idProtocol, storedFilter, state,
                   [this](int id) -> std::optional<tResultProtocol>
                   {
                       const CProtocol* p = m_Experiment.FindProtocol(id);
                       if (!p)
                           return std::nullopt;
                       return tResultProtocol{&p->m_Zones, p->m_HeadDetection ? 1 : 0};
                   });
        const int defaultFilter = m_Results.m_Definition.m_DefaultFilter;
        if (!(isNew && isCopy))
        {
            currentFilter = storedFilter;
            // A default filter of -2 leaves the stored filter in force. Another value, -1 for no
            // filter included, replaces it if the list has it: stored filter 4 and default 7 open
            // the report with 7.
            if (defaultFilter != -2 && defaultFilter != currentFilter &&
                m_FilterItems.SelectByData(defaultFilter))
                currentFilter = defaultFilter;
            if (isNew)
            {
                m_strExportFile.clear();
                // Set directly and not through SetDisplayMode, so that opening a report does not
                // mark the experiment as modified. ShowDisplayMode below applies it.
                m_nMode = IsImageType() ? MODE_PICTURES : MODE_GRID;
                ResetChartSettings();
                m_dSplitRatio = 0.5;
                m_strGroupBy = "Wks";
                m_nGroupOrder = -1;
                state.m_Collapsed.clear();
                state.m_Checked.clear();
            }
            else
            {
                m_strExportFile = state.m_File;
                m_nMode =
                    state.m_ShowCurve >= 0 && state.m_ShowCurve <= 3 ? state.m_ShowCurve : MODE_GRID_CHART;
                m_pChart->GetView().SetSettingsText(state.m_Chart);
                m_dSplitRatio = state.m_SldCurve / 100.0;
                if (!state.m_GroupBy.empty())
                {
                    m_strGroupBy = state.m_GroupBy;
                    m_nGroupOrder = state.m_GroupMode;
                }
            }
            FillFiltersCombo(db, m_FilterItems, m_nProtocol, currentFilter);
            m_Results.m_FilterId = currentFilter;
            ShowDisplayMode();
            m_pGrid->GetModel().m_Memo.m_strCollapsed = state.m_Collapsed;
            m_pGrid->GetModel().m_Memo.m_strChecked = state.m_Checked;
        }
        else
        {
            // For a copy the grouping of the original goes on, while the export file is dropped,
            // so the copy does not start with the original's target.
            m_strGroupBy = keptGroupBy;
            m_nGroupOrder = keptOrder;
            m_strExportFile.clear();
            if (defaultFilter != -2 && m_FilterItems.SelectByData(defaultFilter))
                currentFilter = defaultFilter;
            else
                m_FilterItems.SelectByData(comboFilter);
            // Read back from the list, so the model and the combo agree whichever of the two
            // selections succeeded.
            m_Results.m_FilterId = m_FilterItems.GetSelectedData();
        }
        m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nGroupOrder);
    }
    else
    {
        m_Results.m_Definition.Reset();
        m_Results.m_Definition.m_Id = -1;
        m_Results.m_Definition.m_Type = -1;
        m_Results.m_FilterId = -1;
        ResetChartSettings();
        ShowDisplayMode();
        m_pGrid->GetModel().m_Memo.m_strCollapsed.clear();
        m_pGrid->GetModel().m_Memo.m_strChecked.clear();
        m_pGrid->GetModel().SetGroupBy(wxString(), -1);
    }
    PushCombos();
    RefreshResults(false, true, false);
}

// The selection is stored while the rows of the old filter still exist, and the refresh that
// follows does not store it again. An unchanged filter ends here without a recomputation.
void CViewResults::OnFilterSelected()
{
    if (!m_bIncomplete)
        StoreGridSelection();
    const int selected = m_FilterItems.GetSelectedData();
    if (selected == m_Results.m_FilterId)
        return;
    m_Results.m_FilterId = selected;
    MarkModified();
    RefreshResults(false, true, false);
}

// Returns false when the list has no such filter, and true without further work when it is already
// in force. With notify the results are refreshed through OnFilterSelected; without it the caller
// has to refresh.
bool CViewResults::SelectFilterById(int id, bool notify)
{
    if (id == m_Results.m_FilterId)
        return true;
    if (!m_FilterItems.SelectByData(id))
        return false;
    PushCombos();
    if (notify)
        OnFilterSelected();
    else
        m_Results.m_FilterId = id;
    return true;
}

// Grid state

void CViewResults::StoreGridSelection()
{
    std::vector<int> selected;
    for (long item : m_pGrid->GetSelectedItems())
        selected.push_back(static_cast<int>(item));
    const int rowHeight = std::max(m_pGrid->GetRowHeight(), 1);
    int ppuY = 1;
    m_pGrid->GetBody()->GetScrollPixelsPerUnit(nullptr, &ppuY);
    // Turns scroll units into a row number: a view start of 30 units of 10 pixels with rows 20
    // pixels high gives row 15. The lower limits of 1 on unit and height keep a grid without
    // scrolling or rows from a division by zero.
    const int top = m_pGrid->GetBody()->GetViewStart().y * std::max(ppuY, 1) / rowHeight;
    const int pageRows = std::max(m_pGrid->GetBody()->GetClientSize().y / rowHeight, 1);
    m_pGrid->GetModel().StoreSelection(top, selected, pageRows);
}

// The counterpart of StoreGridSelection, for use after the group tree has been built again. The
// rows are refilled before states are set on them, and a mark below 0 means that no row gets the
// focus.
void CViewResults::RestoreGridSelection()
{
    const CReportGridModel::tRestoredView view = m_pGrid->GetModel().RestoreSelection();
    m_pGrid->RefillRows();
    for (int row : view.m_Selected)
        m_pGrid->SetItemState(row, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
    if (view.m_nMark >= 0)
        m_pGrid->SetItemState(view.m_nMark, CReportList::STATE_FOCUSED, CReportList::STATE_FOCUSED);
}

// Draws a curve or bar for each checked row that has a result behind it. The root is left out,
// tests and groups go through different functions, and the display row is passed on so that the
// series can be matched with its line in the grid.
void CViewResults::ShowCheckedSeries()
{
    CReportGridModel& model = m_pGrid->GetModel();
    for (CReportRow* row : model.m_DisplayedRows)
    {
        if (row->m_nCheck != 1 || row->m_Value.m_nResultRow < 0 || model.IsRootItem(row))
            continue;
        if (row->IsTest())
            ShowTestSerie(m_Results, m_Experiment, row->m_Value.m_nResultRow, row->m_nDisplayRow, true);
        else
            ShowGroupSerie(m_Results, row->m_Value.m_nResultRow, row->m_nDisplayRow, model.GetItemKey(row),
                           true);
    }
}

void CViewResults::ClearChartAndGrid(bool columns)
{
    m_pChart->GetView().RemoveAllSeries();
    m_pGrid->DeleteAllRows();
    if (columns)
        m_pGrid->BuildResultColumns(nullptr);
}

// Refresh

void CViewResults::RefreshResults(bool keepSelection, bool recompute, bool force)
{
    if (m_bComputing)
        return;
    // Image results are computed on each refresh, even when the caller asked for a new grouping
    // alone.
    if (IsImageType())
    {
        recompute = true;
        m_pPictures->ResetScroll();
    }
    UpdateHeader();
    // With automatic refresh off, a request that needs new values puts up the message and stops.
    // While the message stands, further unforced requests do nothing; a forced one, or one made
    // after automatic refresh is on again, takes it down.
    if (!force && !m_Experiment.m_bRefreshResultAuto)
    {
        if (m_bMessage)
            return;
        if (recompute)
        {
            m_bMessage = true;
            RecalcLayout();
            return;
        }
    }
    else if (m_bMessage)
    {
        m_bMessage = false;
        RecalcLayout();
    }
    if (m_Results.m_Definition.m_Type == -1)
    {
        ClearResultsModel(m_Results, false);
        ClearChartAndGrid(true);
        m_pGrid->Refresh();
        return;
    }
    wxBusyCursor wait;
    if (keepSelection && !m_bIncomplete)
        StoreGridSelection();
    m_pChart->GetView().RemoveAllSeries();
    m_pGrid->DeleteAllRows();
    if (recompute)
        m_pGrid->BuildResultColumns(nullptr);
    m_pGrid->Update();
    // Keeps the grid from painting half-built rows. The code down to the matching Thaw must not
    // return early, or the grid would stay frozen.
    m_pGrid->Freeze();
    if (IsImageType())
    {
        m_pPictures->Refresh();
        m_pGrid->GetModel().m_Memo.m_strCollapsed.clear();
        m_pGrid->GetModel().m_Memo.m_strChecked.clear();
    }
    // Without recompute no values are fetched below, so this call is told to clear less and the
    // regrouping works from what the model still holds.
    ClearResultsModel(m_Results, !recompute);
    m_Results.m_IdProtocol = m_nProtocol;

    wxString message;
    bool computed = true;
    // True means that the definition cannot be computed for this protocol. The reason is shown
    // when there is one, and the views stay empty.
    if (m_Results.m_Definition.CheckForTest(ResultProtocol(), message))
    {
        if (!message.empty())
            platform::Ui().MessageBox(message, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        computed = false;
    }
    else if (recompute && !RunComputation())
    {
        // From here until a refresh succeeds, the grid's state is not stored, so the memo keeps
        // the checks and selection of the last complete grid.
        m_bIncomplete = true;
        ClearChartAndGrid(true);
        computed = false;
    }
    if (computed)
    {
        m_bIncomplete = false;
        if (recompute)
            m_pGrid->BuildResultColumns(&m_Results);
        // Grouping, tree and selection follow in this order: the tree is built by the grouping set
        // in the model, and the remembered selection can be found again once the rows exist.
        m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nGroupOrder);
        m_pGrid->BuildGroupTree(m_nProtocol, "", "");
        RestoreGridSelection();
        m_pGrid->AutoFitColumn(-1);
        const int type = GetReportType();
        if (type != kResultZoneSequence && !IsImageResult(type))
        {
            ShowCheckedSeries();
            m_pChart->Rescale();
        }
        else if (IsImageResult(type))
            m_pPictures->Refresh();
        // Cleared after a complete refresh alone. A check that failed or a computation that did
        // not finish leaves the mark as it is.
        m_Experiment.m_nResultsOutOfDate = 0;
    }
    m_pGrid->Thaw();
    m_pGrid->Refresh();
}

// Computes the report through m_RunWorker and returns true if the values were stored and the user
// did not cancel. The filter is turned into a list of test ids beforehand, and null in place of
// the list means no filter.
bool CViewResults::RunComputation()
{
    std::vector<int> filterIds;
    bool filtered = false;
    if (m_Results.m_FilterId >= 0)
    {
        SQLite::Database db;
        filtered = true;
        // A filter that cannot be read passes no test.
        if (!OpenDb(db, m_Experiment, true) ||
            !GetReportFilterTestIds(db, m_Experiment, m_Results.m_FilterId, filterIds))
            filterIds.clear();
    }
    // Taken before the worker starts, so that the computation reads a copy of what it needs and
    // not the experiment that the page works with.
    const CResultsSnapshot snapshot(m_Experiment);
    const wxString path = m_Experiment.GetWorkingPath();
    bool stored = false;
    bool cancelled = false;
    // Set while the worker fills m_Results; RefreshResults returns at once meanwhile and leaves
    // the model untouched.
    m_bComputing = true;
    m_RunWorker(
        [&](const tWorkerProgress& progress)
        {
            // The worker opens a database connection of its own instead of borrowing one from the
            // page.
            SQLite::Database db;
            if (path.empty() || !OpenExperimentDb(db, &path, false, false, false))
                return false;
            stored = ComputeReportData(db, m_Results, m_nProtocol, filtered ? &filterIds : nullptr, snapshot,
                                       progress);
            cancelled = progress.IsCancelled();
            return stored && !cancelled;
        });
    m_bComputing = false;
    // A cancel is the user's wish and brings no message. A failure does, and it also marks the
    // results as out of date.
    if (!stored && !cancelled)
    {
        // The values are not all there: the refresh waits for the next try.
        m_Experiment.m_nResultsOutOfDate = 1;
        platform::Ui().MessageBox(LangString(IDS_MSG_RESULTS_NOT_COMPUTED), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
    }
    return stored && !cancelled;
}

// Writes the display of the current report to the database: grouping, checks, collapsed groups,
// split, mode, chart settings, filter and export file. Negative report ids are skipped, among them
// the -2 that OnDeleteReport sets.
void CViewResults::SaveResultDisplayState()
{
    if (m_nProtocol == -1 || m_nReport < 0)
        return;
    if (!m_bIncomplete)
        StoreGridSelection();
    const CMemoPosition& memo = m_pGrid->GetModel().m_Memo;
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false))
        return;
    SQLite::Transaction write(db);
    if (!write)
        return;
    const wxString file =
        m_strExportFile.empty() ? wxString() : m_Experiment.GetRelativePath(m_strExportFile);
    tResultDisplayState state;
    state.m_GroupBy = m_strGroupBy;
    state.m_GroupMode = m_nGroupOrder;
    state.m_Collapsed = memo.m_strCollapsed;
    state.m_Checked = memo.m_strChecked;
    // Kept in whole percent and cut, not rounded: a ratio of 0.4567 is stored as 45 and comes back
    // as 0.45.
    state.m_SldCurve = static_cast<int>(std::trunc(m_dSplitRatio * 100));
    state.m_ShowCurve = m_nMode;
    state.m_Chart = m_pChart->GetView().GetSettingsText();
    WriteResultDisplayState(db, m_nReport, m_nProtocol, state, m_Results.m_FilterId, file);
    CommitExperimentWrite(write);
}

// Grouping

void CViewResults::OnGroupBy()
{
    if (m_nMode == MODE_CHART)
        return;
    CDlgGroupBy dialog(this, m_Experiment, kGroupByResults, m_nProtocol, m_strGroupBy, m_nGroupOrder);
    if (dialog.ShowModal() != IDOK)
        return;
    if (dialog.GetGroupBy() == m_strGroupBy && dialog.GetOrder() == m_nGroupOrder)
        return;
    m_strGroupBy = dialog.GetGroupBy();
    m_nGroupOrder = dialog.GetOrder();
    Regroup([this](CReportGridModel& model) { model.SetGroupBy(m_strGroupBy, m_nGroupOrder); });
}

void CViewResults::ReapplyGrouping()
{
    m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nGroupOrder);
}

// Common path of the grouping commands. The old rows' state is stored first and the change applied
// to the memo or model afterwards; keepSelection is false so that the refresh does not store again
// over the change. No values are recomputed.
void CViewResults::Regroup(const std::function<void(CReportGridModel&)>& change)
{
    MarkModified();
    if (!m_bIncomplete)
        StoreGridSelection();
    change(m_pGrid->GetModel());
    RefreshResults(false, false, false);
}

void CViewResults::ExpandAllGroups()
{
    Regroup([](CReportGridModel& model) { model.m_Memo.m_strCollapsed.clear(); });
}

void CViewResults::CollapseAllGroups()
{
    // A star in place of group keys stands for all groups collapsed; CollapseTestGroups sets "t"
    // in the same field, and an empty text means that nothing is collapsed.
    Regroup([](CReportGridModel& model) { model.m_Memo.m_strCollapsed = "*"; });
}

void CViewResults::CollapseTestGroups()
{
    Regroup([](CReportGridModel& model) { model.m_Memo.m_strCollapsed = "t"; });
}

// Rows

void CViewResults::ChooseRowColor(int displayRow)
{
    CReportGridModel& model = m_pGrid->GetModel();
    CReportRow* row = model.GetRowItem(displayRow);
    if (!row)
        return;
    const int index = row->m_Value.m_nResultRow;
    const bool testRow = row->IsTest() && model.GetRowTest(row) != nullptr;
    const COLORREF current = GetRowColor(m_Results, index, testRow);
    CMyColorDialog dialog(current, this);
    if (dialog.ShowModal() != IDOK)
        return;
    const COLORREF colour = dialog.GetColor();
    MarkModified();
    if (testRow && index >= 0 && index < static_cast<int>(m_Results.m_Rows.size()))
    {
        m_Results.m_Rows[static_cast<std::size_t>(index)]->m_Color = colour;
        if (CInfosTest* test = m_Experiment.FindTestRecord(row->m_Value.m_nId))
            test->m_Color = colour;
        SQLite::Database db;
        if (OpenDb(db, m_Experiment, false))
        {
            // The colour is already set in memory here. Without a transaction the database keeps
            // the old one, and the row still shows the new colour.
            SQLite::Transaction write(db);
            if (write)
            {
                SaveTestColor(db, row->m_Value.m_nId, colour);
                CommitExperimentWrite(write);
            }
        }
        m_pChart->Refresh();
    }
    else
        SetResultNodeColor(m_Results, index, model.GetItemKey(row), colour);
    m_pGrid->Refresh();
}

void CViewResults::ShowSelectedTest()
{
    const std::vector<long> selected = m_pGrid->GetSelectedItems();
    if (selected.empty())
        return;
    const CReportRow* row = m_pGrid->GetModel().GetRowItem(static_cast<int>(selected.front()));
    if (!row || !row->IsTest() || !m_pGrid->GetModel().GetRowTest(row))
        return;
    ShowTest(row->m_Value.m_nId);
}

// Makes the test current before its page is shown, so that the page opens on the right one, and
// opens the test's source last. An id without a record is ignored.
void CViewResults::ShowTest(int idTest)
{
    if (!m_Experiment.FindTestRecord(idTest))
        return;
    m_Experiment.SetCurrentTest(idTest);
    if (m_ShowTestPage)
        m_ShowTestPage();
    m_Experiment.OpenCurrentTestSource(true);
}

// Exporting needs a visible grid, no message over it, at least one column and at least two rows.
bool CViewResults::CanExport() const
{
    return (m_nMode == MODE_GRID || m_nMode == MODE_GRID_CHART) && !m_bMessage &&
           m_pGrid->GetItemCount() >= 2 && m_pGrid->GetColumnCount() >= 1;
}

void CViewResults::ExportResults()
{
    if (!CanExport())
        return;
    // The request carries the values both ways: the grid, the title lines and the last path go in,
    // and the path and update choice that the user settled on come back and are kept for the next
    // export.
    tResultsExportRequest request;
    request.m_pExperiment = &m_Experiment;
    request.m_pGrid = &m_pGrid->GetModel();
    request.m_State = m_pGrid->GetExportState();
    const CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol);
    const CResultProperties& definition = m_Results.m_Definition;
    tResultsReportLines& lines = request.m_Lines;
    lines.m_Report = definition.m_Name;
    lines.m_Filter = LangString(IDS_NONE);
    if (protocol)
    {
        lines.m_Protocol = protocol->m_Name;
        for (const auto& filter : protocol->m_Filters)
            if (filter && filter->m_Id == m_Results.m_FilterId)
                lines.m_Filter = filter->m_Name;
    }
    lines.m_ColumnTitle = GetResultColumnTitle(definition);
    lines.m_Unit = GetResultUnitText(definition, false);
    request.m_strExportPath = m_strExportFile;
    RunResultsExport(this, request);
    m_strExportFile = request.m_strExportPath;
    m_bUpdateFile = request.m_bUpdateFile;
}

void CViewResults::SaveHeatmapReport()
{
    if (m_nMode == MODE_PICTURES && !m_bMessage && IsImageType())
        m_pPictures->SaveReport();
}

void CViewResults::OnEditProtocol()
{
    if (m_nProtocol < 0 || !m_EditProtocol)
        return;
    m_EditProtocol(m_nProtocol);
    // A renamed protocol, report or filter shows in the combos; a recalculation marks the
    // results out of date.
    SyncWithRibbon(false);
}

// Builds the full menu, then removes or greys what does not fit the grid and its first selected
// row. The caller owns the menu. A colour can be set on a checked row other than the root, and
// editing needs a row with a test behind it.
wxMenu* CViewResults::CreateGridMenu() const
{
    using platform::ToMenuId;
    auto* menu = new wxMenu;
    menu->Append(ToMenuId(ID_GROUP_BY), "Group by ...");
    menu->Append(ToMenuId(ID_EXPAND_ALL), "Expand all");
    menu->Append(ToMenuId(ID_COLLAPSE_ALL), "Collapse all");
    menu->Append(ToMenuId(ID_COLLAPSE_TESTS), "Collapse tests");
    menu->AppendSeparator();
    menu->Append(ToMenuId(ID_EDIT_TEST), "Edit test");
    menu->Append(ToMenuId(ID_SET_COLOR), "Set color");
    menu->AppendSeparator();
    menu->Append(ToMenuId(ID_EXPORT), "Export");
    TranslateMenu(AppCore().m_LangDb, menu, IDM_GRID);
    const CReportGridModel& model = m_pGrid->GetModel();
    if (!model.HasGroupBy())
        for (int id : {ID_EXPAND_ALL, ID_COLLAPSE_ALL, ID_COLLAPSE_TESTS})
            menu->Destroy(ToMenuId(id));
    menu->Enable(ToMenuId(ID_EXPORT), CanExport());
    const std::vector<long> selected = m_pGrid->GetSelectedItems();
    const CReportRow* row = selected.empty() ? nullptr : model.GetRowItem(static_cast<int>(selected.front()));
    if (!row || model.IsRootItem(row) || row->m_nCheck != 1)
        menu->Destroy(ToMenuId(ID_SET_COLOR));
    if (!row || !row->IsTest() || !model.GetRowTest(row))
        menu->Destroy(ToMenuId(ID_EDIT_TEST));
    return menu;
}

void CViewResults::OnGridContextMenu(const wxPoint& point)
{
    std::unique_ptr<wxMenu> menu(CreateGridMenu());
    const int chosen = platform::FromMenuId(GetPopupMenuSelectionFromUser(*menu, point));
    switch (chosen)
    {
    case ID_GROUP_BY:
        OnGroupBy();
        break;
    case ID_EXPAND_ALL:
        ExpandAllGroups();
        break;
    case ID_COLLAPSE_ALL:
        CollapseAllGroups();
        break;
    case ID_COLLAPSE_TESTS:
        CollapseTestGroups();
        break;
    case ID_EDIT_TEST:
        ShowSelectedTest();
        break;
    case ID_EXPORT:
        ExportResults();
        break;
    case ID_SET_COLOR:
    {
        const std::vector<long> selected = m_pGrid->GetSelectedItems();
        if (!selected.empty())
        {
            MarkModified();
            ChooseRowColor(static_cast<int>(selected.front()));
        }
        break;
    }
    default:
        break;
    }
}

// Refresh button, message links, recompute

void CViewResults::OnRefreshButton(bool menuItem)
{
    if (!menuItem)
    {
        RefreshResults(true, true, true);
        return;
    }
    m_Experiment.SetRefreshResultAuto(!m_Experiment.m_bRefreshResultAuto);
    if (m_Experiment.m_bRefreshResultAuto && m_bMessage)
        RefreshResults(true, true, true);
}

void CViewResults::OnMessageLink(int code)
{
    if (code == kLinkRefresh)
        RefreshResults(true, true, true);
    else if (code == kLinkRecompute)
        DiscardCachedResults();
}

// Deletes the stored values of the current report and computes them again. The deletion is
// committed before the refresh, because the worker reads through another connection.
void CViewResults::DiscardCachedResults()
{
    if (m_nReport < 0)
        return;
    SQLite::Database db;
    if (OpenDb(db, m_Experiment, false))
    {
        SQLite::Transaction write(db);
        if (write)
        {
            DeleteResultCache(db, m_nReport);
            CommitExperimentWrite(write);
        }
    }
    m_Experiment.m_nResultsOutOfDate = 1;
    RefreshResults(true, true, true);
}

// Report, filter and favourite commands

void CViewResults::OnNewReport(bool copy)
{
    if (m_Experiment.IsReadOnly(true))
        return;
    CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol);
    if (!protocol)
        return;
    CResultProperties definition;
    if (copy)
    {
        if (m_ReportItems.m_nSelected < 0 || m_nReport < 0)
            return;
        definition = m_Results.m_Definition;
        // With id -1 the saving treats it as a new report and not as a change of the original; the
        // name is left for the user to enter.
        definition.m_Id = -1;
        definition.m_Name.clear();
    }
    CDlgReport dialog(this, definition, &protocol->m_Zones, protocol);
    if (m_RunReportDialog(dialog) != IDOK)
        return;
    definition = dialog.GetResult();
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false) || !SaveResult(db, definition, m_nProtocol, false))
        return;
    CDlgReport::RememberShown(definition.m_Id);
    m_Results.m_Definition = definition;
    // The list may hold nothing but the placeholder for no report, which has to go before the
    // first real entry is added.
    if (!Usable(m_ReportItems))
        m_ReportItems = tComboList();
    m_ReportItems.m_Items.push_back({definition.m_Name, definition.m_Id});
    m_ReportItems.SelectByData(definition.m_Id);
    SetResultProperties(protocol->m_Results, definition);
    if (m_Experiment.m_CurrentTest.m_Protocol.m_Id == m_nProtocol)
        SetResultProperties(m_Experiment.m_CurrentTest.m_Protocol.m_Results, definition);
    PushCombos();
    OnReportSelected(true, copy);
}

// Edits the current report and does as little as the change needs: a changed computation stores
// the definition and refreshes, while a new name or display format redraws from the values at
// hand.
void CViewResults::OnEditReport()
{
    CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol);
    if (!protocol || m_ReportItems.m_nSelected < 0 || m_nReport < 0)
        return;
    const CResultProperties unchanged = m_Results.m_Definition;
    CDlgReport dialog(this, unchanged, &protocol->m_Zones, protocol);
    if (m_RunReportDialog(dialog) != IDOK || !dialog.GetResult().Differs(unchanged))
    {
        // Even without an edit the results may have become out of date, in which case they are
        // refreshed here.
        if (m_Experiment.m_nResultsOutOfDate)
            RefreshResults(false, true, false);
        return;
    }
    CResultProperties edited = dialog.GetResult();
    const bool same = edited.IsSameComputation(unchanged);
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false) ||
        !SaveResult(db, edited, m_nProtocol, !same, [this] { m_Experiment.m_nResultsOutOfDate = 1; }))
        return;
    m_Results.m_Definition = edited;
    if (edited.m_Name != unchanged.m_Name)
        for (tComboItem& item : m_ReportItems.m_Items)
            if (item.m_Data == edited.m_Id)
                item.m_Text = edited.m_Name;
    PushCombos();
    SetResultProperties(protocol->m_Results, edited);
    if (m_Experiment.m_CurrentTest.m_Protocol.m_Id == m_nProtocol)
        SetResultProperties(m_Experiment.m_CurrentTest.m_Protocol.m_Results, edited);
    if (!same || m_Experiment.m_nResultsOutOfDate)
    {
        // SelectFilterById refreshes by itself when it changes the filter, so the explicit refresh
        // is for the other cases. If the default goes from 3 to 5 while 3 is in force, 5 is
        // selected and computed once; if 5 is already in force, nothing would be selected and the
        // refresh is made here.
        const int filter = edited.m_DefaultFilter;
        if (filter == unchanged.m_DefaultFilter || filter == -2 || filter == m_Results.m_FilterId ||
            !SelectFilterById(filter, true))
            RefreshResults(true, true, false);
        return;
    }
    // Only the name or the display changed: the values stay.
    m_pGrid->Refresh();
    m_pGrid->AutoFitColumn(-1);
    if (GetReportType() != kResultZoneSequence && !IsImageType())
        m_pChart->Rescale();
    else if (IsImageType())
        m_pPictures->Refresh();
    UpdateHeader();
}

void CViewResults::OnDeleteReport()
{
    if (m_nProtocol == -1 || m_Experiment.IsReadOnly(true) || m_ReportItems.m_nSelected < 0 || m_nReport < 0)
        return;
    if (platform::Ui().MessageBox(LangString(IDS_MSG_REALLY_WANT_DELETE_REPORT), LangString(IDS_CONFIRMATION),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false))
        return;
    const int id = m_nReport;
    {
        // The block ends the transaction before the lists are changed. If the commit fails, the
        // report stays in memory as it does in the database.
        SQLite::Transaction write(db);
        if (!write)
            return;
        DeleteResultRows(db, id);
        if (!CommitExperimentWrite(write))
            return;
    }
    const int index = m_ReportItems.m_nSelected;
    m_ReportItems.m_Items.erase(m_ReportItems.m_Items.begin() + index);
    // The entry that followed the deleted one has moved to its index and is shown next. Deleting
    // the last of three leaves index 2 outside the list, so the first one is taken.
    if (!m_ReportItems.m_Items.empty())
        m_ReportItems.m_nSelected = index < static_cast<int>(m_ReportItems.m_Items.size()) ? index : 0;
    else
    {
        m_ReportItems.m_Items.push_back({LangString(IDS_NO_REPORT), -1});
        m_ReportItems.m_nSelected = 0;
    }
    if (CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol))
        RemoveResultProperties(protocol->m_Results, id);
    if (m_Experiment.m_CurrentTest.m_Protocol.m_Id == m_nProtocol)
        RemoveResultProperties(m_Experiment.m_CurrentTest.m_Protocol.m_Results, id);
    // Favourites may point to the report just deleted, so they are purged and the gallery is made
    // again.
    m_Experiment.PurgeOrphanFavorites();
    RebuildGallery(false);
    PushCombos();
    // The report left is gone: nothing of it is to be saved, and any selection is a change.
    m_nReport = -2;
    OnReportSelected(false, false);
}

// Creates a filter, or a copy of the selected one, and selects it. The saved filter is added to
// the protocol's list and, where the current test uses the same protocol, to the test's copy as
// well.
void CViewResults::OnNewFilter(bool copy)
{
    if (m_Experiment.IsReadOnly(true))
        return;
    CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol);
    if (!protocol)
        return;
    CFilter filter;
    if (copy)
    {
        m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nGroupOrder);
        filter.m_Id = m_FilterItems.GetSelectedData();
        SQLite::Database db;
        if (filter.m_Id < 0 || !OpenDb(db, m_Experiment, true))
            return;
        {
            // One read transaction covers the loading, so the parts of the filter come from the
            // same state of the database.
            SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
            if (!read || !LoadFilter(db, filter))
                return;
        }
        // The id is cleared after loading, since it was needed to find the original. With -1 the
        // dialog's result is saved as a new filter.
        filter.m_Id = -1;
        filter.m_Name.clear();
    }
    else
        filter.m_IdProtocol = m_nProtocol;
    CDlgFilters dialog(this, m_Experiment, filter, protocol, nullptr);
    if (m_RunFiltersDialog(dialog) != IDOK)
        return;
    filter = dialog.GetFilter();
    filter.m_IdProtocol = m_nProtocol;
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false) || !SaveFilter(db, filter))
        return;
    m_FilterItems.m_Items.push_back({filter.m_Name, filter.m_Id});
    m_FilterItems.SelectByData(filter.m_Id);
    AddFilterCopy(protocol->m_Filters, filter);
    if (m_Experiment.m_CurrentTest.m_Protocol.m_Id == m_nProtocol)
        AddFilterCopy(m_Experiment.m_CurrentTest.m_Protocol.m_Filters, filter);
    PushCombos();
    OnFilterSelected();
}

// Edits the selected filter; no filter, with its id of -1, cannot be edited. The connection stays
// open across the dialog, while the reading transaction is closed before it, so that no
// transaction waits for the user.
void CViewResults::OnEditFilter()
{
    CFilter filter;
    filter.m_Id = m_FilterItems.GetSelectedData();
    SQLite::Database db;
    if (filter.m_Id < 0 || !OpenDb(db, m_Experiment, false))
        return;
    {
        SQLite::Transaction read(db, SQLite::TransactionKind::Deferred);
        if (!read || !LoadFilter(db, filter))
            return;
    }
    const CFilter unchanged(filter);
    CDlgFilters dialog(this, m_Experiment, filter, m_Experiment.FindProtocol(m_nProtocol), nullptr);
    dialog.m_bSkipReadOnlyCheck = false;
    if (m_RunFiltersDialog(dialog) != IDOK)
        return;
    filter = dialog.GetFilter();
    if (filter == unchanged || !SaveFilter(db, filter))
        return;
    if (filter.m_Name != unchanged.m_Name)
        for (tComboItem& item : m_FilterItems.m_Items)
            if (item.m_Data == filter.m_Id)
                item.m_Text = filter.m_Name;
    if (CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol))
        AddFilterCopy(protocol->m_Filters, filter);
    if (m_Experiment.m_CurrentTest.m_Protocol.m_Id == m_nProtocol)
        AddFilterCopy(m_Experiment.m_CurrentTest.m_Protocol.m_Filters, filter);
    PushCombos();
    // Called directly, because the filter's id is unchanged and OnFilterSelected would see nothing
    // to do.
    RefreshResults(true, true, false);
}

void CViewResults::OnDeleteFilter()
{
    const int id = m_FilterItems.GetSelectedData();
    if (m_nProtocol == -1 || m_Experiment.IsReadOnly(true) || id < 0)
        return;
    if (platform::Ui().MessageBox(LangString(IDS_MSG_REALLY_WANT_DELETE_FILTER), LangString(IDS_CONFIRMATION),
                                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false))
        return;
    {
        SQLite::Transaction write(db);
        if (!write)
            return;
        DeleteFilterRow(db, id);
        if (!CommitExperimentWrite(write))
            return;
    }
    // The next filter takes the index of the deleted one, or the first entry, no filter, does when
    // it was the last. The model still holds the deleted id, so OnFilterSelected sees a change and
    // recomputes.
    const int index = m_FilterItems.m_nSelected;
    m_FilterItems.m_Items.erase(m_FilterItems.m_Items.begin() + index);
    m_FilterItems.m_nSelected = index < static_cast<int>(m_FilterItems.m_Items.size()) ? index : 0;
    if (CProtocol* protocol = m_Experiment.FindProtocol(m_nProtocol))
        DeleteFilterById(protocol->m_Filters, id);
    if (m_Experiment.m_CurrentTest.m_Protocol.m_Id == m_nProtocol)
        DeleteFilterById(m_Experiment.m_CurrentTest.m_Protocol.m_Filters, id);
    PushCombos();
    OnFilterSelected();
}

// Restores a favourite: protocol, report, filter, grouping, display and chart settings. One whose
// protocol or report no longer exists is offered for deletion instead. The refresh at the end is
// forced, so it computes even with automatic refresh off.
void CViewResults::OnFavoriteSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Experiment.m_Favorites.size()))
        return;
    const CFavoris favorite = *m_Experiment.m_Favorites[static_cast<std::size_t>(index)];
    const CProtocol* protocol = m_Experiment.FindProtocol(favorite.m_IdProtocol);
    const bool valid = protocol && std::any_of(protocol->m_Results.begin(), protocol->m_Results.end(),
                                               [&](const auto& r) { return r->m_Id == favorite.m_IdReport; });
    if (!valid)
    {
        if (platform::Ui().MessageBox(LangString(IDS_MSG_FAVOURITE_NO_LONGER_VALID),
                                      LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) == IDYES)
            OnDeleteFavorite(index);
        return;
    }
    // Saved first, because the lines below replace the report and the state that belong together
    // on screen.
    SaveResultDisplayState();
    if (favorite.m_IdProtocol != m_nProtocol)
    {
        MarkModified();
        m_nProtocol = favorite.m_IdProtocol;
    }
    m_nReport = favorite.m_IdReport;
    m_ReportItems = tComboList();
    for (const auto& result : protocol->m_Results)
        m_ReportItems.m_Items.push_back({result->m_Name, result->m_Id});
    if (!m_ReportItems.SelectByData(m_nReport))
    {
        m_ReportItems.m_Items.push_back({LangString(IDS_NO_REPORT), -1});
        m_ReportItems.SelectByData(-1);
    }
    for (const auto& result : protocol->m_Results)
        if (result->m_Id == m_nReport)
            m_Results.m_Definition = *result;
    m_Results.m_IdProtocol = m_nProtocol;
    m_Results.m_FilterId = favorite.m_IdFilter;
    m_strExportFile = favorite.m_File.empty() ? wxString() : m_Experiment.GetAbsolutePath(favorite.m_File);
    m_bUpdateFile = favorite.m_bUpdateFile;
    SetDisplayMode(favorite.m_TypeView, false);
    m_pChart->GetView().SetSettingsText(favorite.m_Chart);
    m_pGrid->GetModel().m_Memo.m_strCollapsed = favorite.m_Collapsed;
    m_pGrid->GetModel().m_Memo.m_strChecked = favorite.m_Checked;
    // The grouping text may carry the order after a question mark, as OnNewFavorite writes it:
    // "Wks?1" gives the grouping "Wks" and the order 1. Text after it that is not a number gives
    // -1, and without a question mark the separate order field is used.
    const int question = favorite.m_GroupBy.Find('?');
    if (question == wxNOT_FOUND)
    {
        m_strGroupBy = favorite.m_GroupBy;
        m_nGroupOrder = favorite.m_OrderTests;
    }
    else
    {
        m_strGroupBy = favorite.m_GroupBy.Left(static_cast<std::size_t>(question));
        long order = -1;
        m_nGroupOrder =
            favorite.m_GroupBy.Mid(static_cast<std::size_t>(question) + 1).BeforeFirst('?').ToLong(&order)
                ? static_cast<int>(order)
                : -1;
    }
    m_pGrid->GetModel().SetGroupBy(m_strGroupBy, m_nGroupOrder);
    m_dSplitRatio = favorite.m_SldCurve / 100.0;
    m_FilterItems = tComboList();
    m_FilterItems.m_Items.push_back({LangString(IDS_NO_FILTER_ALL_TESTS), -1});
    for (const auto& filter : protocol->m_Filters)
        m_FilterItems.m_Items.push_back({filter->m_Name, filter->m_Id});
    if (!m_FilterItems.SelectByData(favorite.m_IdFilter))
        m_FilterItems.SelectByData(-1);
    FillProtocolCombo();
    PushCombos();
    // Applies the split ratio, which was set after SetDisplayMode; that call does nothing if the
    // mode stayed the same.
    ShowDisplayMode();
    RefreshResults(false, true, true);
}

// Captures what is on screen as a favourite. Image results have no chart settings or row states to
// keep, so those fields stay empty for them.
void CViewResults::OnNewFavorite()
{
    if (m_Experiment.IsReadOnly(true))
        return;
    CFavoris favorite;
    favorite.m_IdProtocol = m_nProtocol;
    favorite.m_IdReport = m_nReport;
    favorite.m_IdFilter = m_Results.m_FilterId;
    favorite.m_GroupBy = wxString::Format("%s?%d", m_strGroupBy, m_nGroupOrder);
    favorite.m_OrderTests = m_nGroupOrder;
    favorite.m_SldCurve = static_cast<int>(std::trunc(m_dSplitRatio * 100));
    favorite.m_TypeView = m_nMode;
    if (!IsImageType())
    {
        favorite.m_Chart = m_pChart->GetView().GetSettingsText();
        if (!m_bIncomplete)
            StoreGridSelection();
        favorite.m_Collapsed = m_pGrid->GetModel().m_Memo.m_strCollapsed;
        favorite.m_Checked = m_pGrid->GetModel().m_Memo.m_strChecked;
    }
    favorite.m_File = m_strExportFile;
    favorite.m_bUpdateFile = m_bUpdateFile;
    CDlgFavoris dialog(this, favorite, 0, m_Experiment);
    if (m_RunFavoriteDialog(dialog) != IDOK)
        return;
    // Kept in its stored form: relative to the experiment when inside its folder.
    if (!favorite.m_File.empty())
        favorite.m_File = m_Experiment.GetRelativePath(favorite.m_File);
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false) || !SaveFavorite(db, favorite))
        return;
    // The count before tells the two outcomes apart: SetFavorite either replaces an entry, which
    // leaves it the same, or adds one, and then the gallery needs a new row with the selection on
    // it.
    const std::size_t before = m_Experiment.m_Favorites.size();
    SetFavorite(m_Experiment.m_Favorites, favorite);
    // A favourite replaced under its name keeps the rows' count: only their texts change.
    if (m_Experiment.m_Favorites.size() == before)
        RedrawGallery();
    else
        RebuildGallery(true);
}

// Opens the favourites dialog on the entry, or on an empty favourite if the index is out of range.
// The database row goes first, and the list and gallery follow once the commit has succeeded, so a
// failure leaves both sides as they were.
void CViewResults::OnDeleteFavorite(int index)
{
    if (m_Experiment.IsReadOnly(true))
        return;
    CFavoris favorite;
    if (index >= 0 && index < static_cast<int>(m_Experiment.m_Favorites.size()))
        favorite = *m_Experiment.m_Favorites[static_cast<std::size_t>(index)];
    CDlgFavoris dialog(this, favorite, 1, m_Experiment);
    if (m_RunFavoriteDialog(dialog) != IDOK)
        return;
    SQLite::Database db;
    if (!OpenDb(db, m_Experiment, false))
        return;
    SQLite::Transaction write(db);
    if (!write)
        return;
    DeleteFavoriteRow(db, favorite.m_Id);
    if (!CommitExperimentWrite(write))
        return;
    DeleteFavorite(m_Experiment.m_Favorites, favorite.m_Id);
    RebuildGallery(false);
}
