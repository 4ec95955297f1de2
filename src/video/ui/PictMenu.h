#pragma once

// The picture's right-button menu: which entries a picture offers in each mode, and the
// diagnostic commands it answers. User-interface thread only.

#include <functional>
#include <memory>
#include <wx/string.h>

class wxMenu;
class wxPoint;

// What decides the menu's entries.
struct tPictMenuContext
{
    int mode = 0;
    // The main picture (page 4's) with a video file open in the application's engine.
    bool mainPicture = false;
    bool fileOpen = false;
    // The debug settings' "Debug Pict Menu".
    bool debug = false;
    // The experiment's display options, for mode 10.
    int colorScheme = 0;
    int timeFormat = 0;
};

// The picture's commands.
enum : int
{
    kPictZoomFit = 32932,
    kPictZoomIn = 32937,
    kPictZoomOut = 32938,
    kPictDelete = 32791,
    kPictSnapshot = 32886,
    kPictExportVideo = 33110,
    kPictDebugDialog = 33323,
    kPictZoneDistances = 33138,
    kPictExportFrames = 32887,
    kPictImportPositions = 33136,
    kPictRecordInfo = 33325,
    kPictFrameCaption = 33326,
    kPictAddVideo = 33333,
    kPictTimeHms = 33186,
    kPictTimeSeconds = 33189,
    kPictFirstScheme = 33157,
    kPictHeatmapSettings = 33178,
    kPictSchemeCount = 5,
};

// True when a picture in this mode opens its menu at all (mode 1 also needs a selected zone).
bool PictMenuOpens(int mode);
// The menu with its texts in the interface language and commands under their menu ids
// (platform::ToMenuId); the zoom popup holds fit, in, out and the zoom steps.
std::unique_ptr<wxMenu> BuildPictMenu(const tPictMenuContext& context);
// The diagnostic commands need the debug switch, also when sent without the menu.
bool IsDiagnosticCommand(int command);

class CExperiment;
class CVideoEngine;
class wxEvtHandler;

// The import of positions: asks for the workbook, replaces the current test's track with its rows
// (times from the engine's frames) and tells the main window (status 7) when it was stored.
void RunImportPositions(CExperiment& experiment, const CVideoEngine& engine, wxEvtHandler* mainWindow);

class CMyPict;
// Gives the picture its right-button menu and the commands of it that the picture itself does
// not answer (snapshot, diagnostics).
void InstallPictMenu(CMyPict& picture);
// Opens the menu at the client point, as the right button does.
void OpenPictMenu(CMyPict& picture, wxPoint at);
// Tests show the menu through this instead of the toolkit's popup; empty puts the popup back.
void SetPictMenuPopup(std::function<void(CMyPict&, wxMenu&, wxPoint)> popup);
// A command of the menu; false when it is not one of these (the picture's own then runs).
// The export file asked for with the four export types: a text type gives its separator (tab for
// .txt, ";" for .csv), a workbook 0. False when cancelled.
bool AskExportFile(wxString& path, wxUniChar& separator);

bool RunPictCommand(CMyPict& picture, int command);
// The diagnostic text of the distances, in mm, from the point the menu was opened at to every
// zone of the picture's layer but the ruler.
wxString ZoneDistancesText(CMyPict& picture);
