/*
 * Builds the picture's context menu, decides when it opens and carries out its commands.
 * InstallPictMenu connects both ends: a right click reaches OpenPictMenu, which checks the
 * program's state, fills a tPictMenuContext and shows what BuildPictMenu makes of it; the chosen
 * entry comes back as a menu event to RunPictCommand. That function reports whether the command is
 * settled, and events it does not settle go on to the picture's other handlers. The host supplies
 * the experiment, the engine and the run states throughout.
 */
#include "video/ui/PictMenu.h"

#include "controls/SaveImageFile.h"
#include "controls/Translate.h"
#include "controls/WorkbookProgress.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ImportPositions.h"
#include "platform/UiServices.h"
#include "platform/WorkbookWriter.h"
#include "platform/ui/Launch.h"
#include "video/FrameTimesExport.h"
#include "video/VideoEngine.h"
#include "video/ui/DlgDbgAddVideo.h"
#include "video/ui/DlgDebug.h"
#include "video/ui/ExportVideoCommand.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictHost.h"
#include "zones/DrawObj.h"
#include "zones/LstZones.h"

#include <LangIds.h>

#include <opencv2/imgcodecs.hpp>

#include "platform/ui/MenuIds.h"
#include "video/ui/ViewCmdBar.h"
#include <algorithm>

#include <wx/menu.h>

namespace
{

constexpr int kPictMenuId = 341;

// When set, it is called instead of wxWidgets' own PopupMenu.
std::function<void(CMyPict&, wxMenu&, wxPoint)> g_popup;

void Add(wxMenu* menu, int command, const wxString& text, wxItemKind kind = wxITEM_NORMAL)
{
    menu->Append(platform::ToMenuId(command), text, wxString(), kind);
}

} // namespace

bool AskExportFile(wxString& path, wxUniChar& separator)
{
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_EXPORT_FILES);
    if (!platform::Ui().FileSave(request, path) || path.empty())
        return false;
    const wxString extension = path.AfterLast('.').Lower();
    // The extension alone decides the format: tab for .txt, semicolon for .csv, and 0 for anything
    // else, which the caller takes as a workbook. Lower() makes .CSV count as .csv.
    separator = extension == "txt" ? wxUniChar('\t') : extension == "csv" ? wxUniChar(';') : wxUniChar(0);
    return true;
}

namespace
{

// The frame times of the application's engine, as a workbook or as text with tabs (.txt) or ";".
void ExportInfosFrames(IPictHost& host)
{
    CVideoEngine* engine = host.GetEngine();
    if (!engine)
        return;
    wxString path;
    wxUniChar separator = 0;
    if (!AskExportFile(path, separator))
        return;
    if (separator != 0)
    {
        ExportFrameTimesText(engine->Source(), path, separator);
        return;
    }
    // The name actually written may differ from the chosen path, so the program opened afterwards
    // and the message both use this one.
    const wxString written = platform::WorkbookPathForWriting(path);
    if (ExportFrameTimesXls(engine->Source(), path) && !platform::OpenWithDefaultProgram(written))
        platform::Ui().MessageBox(FormatLang(IDS_MSG_UNABLE_OPEN_CHECK_MICROSOFT, written),
                                  LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

} // namespace

wxString ZoneDistancesText(CMyPict& picture)
{
    CLstZones* zones = picture.GetZones();
    // Without zones the scale stays 0 and the text ends after the ratio line.
    const double ratio = zones ? zones->GetRulerScale() : 0.0;
    const CPoint point{picture.m_ptContextMenu.x, picture.m_ptContextMenu.y};
    wxString text = wxString::Format("Point %d * %d\n\n", point.x, point.y);
    text << wxString::Format("Ratio = %.6f mm/pixel\n", ratio);
    if (!zones)
        return text;
    for (const auto& zone : zones->GetZones())
    {
        if (zone->IsRuler())
            continue;
        // The distance is measured in image pixels and turned into millimetres by the ruler's
        // scale: 120 pixels at 0.5 mm/pixel print as 60.00 mm.
        const double distance = zone->GetDistance(point, picture.GetAdjustArena(), PictCurrentTest(), 1);
        const CRect& at = zone->m_Position;
        text << wxString::Format("Distance to '%s' ( %d * %d - %d * %d ) = %.2f mm\n", zone->GetDisplayName(),
                                 at.left, at.top, at.Width(), at.Height(), distance * ratio);
    }
    return text;
}

bool PictMenuOpens(int mode)
{
    return mode == 0 || mode == 1 || mode == 3 || mode == 6 || mode == 7 || mode == 8 || mode == 10;
}

// Has to name the same commands as the debug submenu in BuildPictMenu: RunPictCommand puts only
// these behind the debug switch.
bool IsDiagnosticCommand(int command)
{
    return command == kPictDebugDialog || command == kPictZoneDistances || command == kPictExportFrames ||
           command == kPictImportPositions || command == kPictRecordInfo || command == kPictFrameCaption ||
           command == kPictAddVideo;
}

// Works from the context and the language database alone, without asking the picture or the host.
std::unique_ptr<wxMenu> BuildPictMenu(const tPictMenuContext& c)
{
    // The entries as the menu resource holds them; the texts come from the language database.
    auto menu = std::make_unique<wxMenu>();
    // AppendSubMenu gives each submenu to its parent, which deletes it; the plain pointer stays
    // usable for the entries added after the translation.
    auto* zoom = new wxMenu;
    Add(zoom, kPictZoomFit, "Ajuster");
    Add(zoom, kPictZoomIn, "Zoom +");
    Add(zoom, kPictZoomOut, "Zoom -");
    menu->AppendSubMenu(zoom, "-1");
    menu->AppendSeparator();
    if (c.mode == 1)
        Add(menu.get(), kPictDelete, "Delete");
    // The analysis picture, mode 10, can be captured without an open video; elsewhere it takes the
    // main picture in mode 0 with a file open.
    const bool snapshot = c.mode == 10 || (c.mainPicture && c.mode == 0 && c.fileOpen);
    const bool exportVideo = c.mode != 10 && c.mainPicture && c.mode == 0 && c.fileOpen;
    if (snapshot)
        Add(menu.get(), kPictSnapshot, "Capture");
    if (exportVideo)
        Add(menu.get(), kPictExportVideo, "Export vidéo");
    if (c.debug)
    {
        auto* debug = new wxMenu;
        Add(debug, kPictDebugDialog, "Goto");
        Add(debug, kPictZoneDistances, "Distance avec les zones");
        Add(debug, kPictExportFrames, "Export Infos Frames");
        Add(debug, kPictImportPositions, "Import Infos Frames");
        Add(debug, kPictRecordInfo, "Infos Record");
        Add(debug, kPictFrameCaption, "Infos Lecture");
        Add(debug, kPictAddVideo, "Ajouter une vidéo");
        menu->AppendSubMenu(debug, "-4");
    }
    if (c.mode == 10)
    {
        auto* time = new wxMenu;
        Add(time, kPictTimeHms, "Heures minutes secondes", wxITEM_CHECK);
        Add(time, kPictTimeSeconds, "Seconds", wxITEM_CHECK);
        menu->AppendSubMenu(time, "-3");
        auto* schemes = new wxMenu;
        Add(schemes, kPictFirstScheme, "1", wxITEM_CHECK);
        menu->AppendSubMenu(schemes, "-2");
        Add(menu.get(), kPictHeatmapSettings, "HeatMap configuration");
    }
    // Translation comes before the zoom steps and the further scheme numbers are added, so it sees
    // only the fixed entries.
    TranslateMenu(AppCore().m_LangDb, menu.get(), kPictMenuId);
    AppendZoomSteps(zoom);
    if (c.mode == 10)
    {
        // The schemes submenu is found by position, second from the end, with the heat map
        // settings after it. An entry appended behind them in mode 10 would make this pick the
        // wrong item.
        wxMenu* schemes = menu->FindItemByPosition(menu->GetMenuItemCount() - 2)->GetSubMenu();
        for (int i = 1; i < kPictSchemeCount; ++i)
            Add(schemes, kPictFirstScheme + i, wxString::Format("%d", i + 1), wxITEM_CHECK);
        // An unknown scheme falls back to the first, so that the id to check is one that exists in
        // the menu.
        const int scheme = c.colorScheme >= 0 && c.colorScheme < kPictSchemeCount ? c.colorScheme : 0;
        schemes->Check(platform::ToMenuId(kPictFirstScheme + scheme), true);
        menu->Check(platform::ToMenuId(c.timeFormat != 0 ? kPictTimeSeconds : kPictTimeHms), true);
    }
    return menu;
}

// Needs a current test, since the imported positions go into the experiment's test. The engine
// turns frame numbers into milliseconds and has to live until the import ends; the main window is
// told only if it succeeded.
void RunImportPositions(CExperiment& experiment, const CVideoEngine& engine, wxEvtHandler* mainWindow)
{
    if (experiment.m_CurrentTest.m_Id < 0)
        return;
    platform::FileDialogRequest request;
    request.wildcard = "Microsoft Excel (*.xlsx)|*.xlsx";
    std::vector<wxString> paths;
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
        return;
    if (ImportTrackPositions(
            experiment, paths.front(), [&engine](int frame) { return engine.Source().FrameToMs(frame); },
            ReadWorkbookUnderProgress(wxDynamicCast(mainWindow, wxWindow), "Morvena")))
        platform::PostAppMessage(mainWindow, kMsgStatus, kStatusTestInfo, 0);
}

void InstallPictMenu(CMyPict& picture)
{
    picture.m_onContextMenu = [](CMyPict& p, wxPoint at) { OpenPictMenu(p, at); };
    // Bound after the picture's own handler, so it runs first and leaves it the zoom and delete.
    picture.Bind(wxEVT_MENU,
                 [&picture](wxCommandEvent& event)
                 {
                     if (!RunPictCommand(picture, platform::FromMenuId(event.GetId())))
                         event.Skip();
                 });
}

void OpenPictMenu(CMyPict& picture, wxPoint at)
{
    IPictHost& host = PictHost();
    // These states are checked at the click, and a refusal simply shows no menu.
    if (host.IsAnalysing() || host.IsRecording() || host.IsPaneTask())
        return;
    if (picture.IsMainPicture() && PictCurrentTest() == nullptr)
        return;
    const int mode = picture.GetMode();
    if (!PictMenuOpens(mode))
        return;
    if (mode == kPictZones)
    {
        // The topmost zone under the point becomes the only selected one, and shows so at once.
        if (CLstZones* zones = picture.GetZones())
        {
            const CPoint p{picture.m_ptContextMenu.x, picture.m_ptContextMenu.y};
            const CRect pixel{p.x, p.y, p.x + 1, p.y + 1};
            // Later zones lie on top, so the search runs backwards and stops at the first hit,
            // selected or not.
            for (int i = zones->GetZoneCount() - 1; i >= 0; --i)
            {
                CDrawObj* zone = zones->GetZone(i);
                if (!zone->Intersects(pixel))
                    continue;
                const auto& selected = picture.GetSelection();
                // A zone that is already selected leaves the selection alone, so a right click on
                // one of several selected zones keeps them all.
                if (std::find(selected.begin(), selected.end(), zone) == selected.end())
                {
                    picture.Select(zone, false);
                    picture.Refresh(true);
                    picture.Update();
                }
                break;
            }
        }
        const auto& selection = picture.GetSelection();
        // One zone other than an arena or ruler is enough. With an empty selection any_of is false
        // and no menu opens.
        const bool editable = std::any_of(selection.begin(), selection.end(),
                                          [](const CDrawObj* zone) { return !zone->IsArenaOrRuler(); });
        if (!editable)
            return;
    }
    tPictMenuContext c;
    c.mode = mode;
    c.mainPicture = picture.IsMainPicture();
    // The file state comes from the application's engine, which may be absent; the video entries
    // are then left out.
    const CVideoEngine* engine = host.GetEngine();
    c.fileOpen = engine && engine->Source().Capture().isOpened();
    c.debug = host.IsDebugPictMenu();
    // Without an experiment the context keeps its defaults for scheme and time format.
    if (const CExperiment* experiment = host.GetExperiment())
    {
        c.colorScheme = experiment->m_DisplayOptions.m_nHeatmapScheme;
        c.timeFormat = experiment->m_DisplayOptions.m_nHeatmapDurationFormat;
    }
    // The menu dies when this function returns, so a function set with SetPictMenuPopup must not
    // keep a reference to it.
    std::unique_ptr<wxMenu> menu = BuildPictMenu(c);
    if (g_popup)
        g_popup(picture, *menu, at);
    else
        picture.PopupMenu(menu.get(), at);
}

void SetPictMenuPopup(std::function<void(CMyPict&, wxMenu&, wxPoint)> popup)
{
    g_popup = std::move(popup);
}

// True means the command is settled, even when it had nothing to do; the handler bound in
// InstallPictMenu then does not skip the event. Zoom and delete return false and travel on.
bool RunPictCommand(CMyPict& picture, int command)
{
    IPictHost& host = PictHost();
    if (IsDiagnosticCommand(command))
    {
        // Without the debug switch a diagnostic command sent directly does nothing either.
        if (!host.IsDebugPictMenu())
            return true;
        if (command == kPictImportPositions)
        {
            CExperiment* experiment = host.GetExperiment();
            const CVideoEngine* engine = host.GetEngine();
            if (experiment && engine)
                RunImportPositions(*experiment, *engine, host.GetMainWindow());
        }
        else if (command == kPictExportFrames)
            ExportInfosFrames(host);
        else if (command == kPictFrameCaption)
        {
            // The caption belongs to the engine of the clicked picture, whereas the frame export
            // takes the host's engine.
            if (CVideoEngine* engine = picture.GetEngine())
                engine->Display().m_bShowFrameCaption = !engine->Display().m_bShowFrameCaption;
        }
        else if (command == kPictDebugDialog)
        {
            // Modeless, and gone with the picture whose engine it works on.
            CMyPict* owner = &picture;
            // The dialog gets a function rather than an engine pointer, so it can ask the picture
            // for its present engine each time.
            auto* dialog = new CDlgDebug(owner, [owner] { return owner->GetEngine(); });
            dialog->Show();
        }
        else if (command == kPictAddVideo)
        {
            if (CExperiment* experiment = host.GetExperiment(); experiment && experiment->IsOpen())
            {
                CDlgDbgAddVideo dialog(&picture, *experiment);
                dialog.ShowModal();
            }
        }
        else if (command == kPictZoneDistances)
            platform::Ui().MessageBox(ZoneDistancesText(picture), "Debug", MB_OK | MB_ICONINFORMATION);
        return true;
    }
    if (command == kPictSnapshot)
    {
        // An empty image means there was nothing to render, and no file dialog appears.
        const cv::Mat image = picture.RenderSceneImage();
        if (image.empty())
            return true;
        // The file dialog, the JPEG quality and what goes wrong, as every picture the program saves.
        SaveImageFile(image, &picture);
        return true;
    }
    if (command == kPictExportVideo)
    {
        // The menu offers the export only on the main picture; the test is repeated here for
        // commands that arrive without the menu.
        if (CExperiment* experiment = host.GetExperiment(); experiment && picture.IsMainPicture())
            ExportTestVideo(host.GetMainWindow(), *experiment);
        return true;
    }
    // The analysis picture's schemes, time format and settings belong to its view, which answers them first.
    return command == kPictHeatmapSettings || command == kPictTimeHms || command == kPictTimeSeconds ||
           (command >= kPictFirstScheme && command < kPictFirstScheme + kPictSchemeCount);
}
