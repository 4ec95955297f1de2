#pragma once

// What the picture control asks of the program around it. The control sits below the
// application's windows, so it reaches the open experiment, the run states and the main window
// through a host the application installs; its companion windows (the pages that give a mode its
// meaning) and the label drawing of the video pages answer through interfaces of their own.
// User-interface thread only.

#include "zones/Geometry.h"

#include <opencv2/core.hpp>
#include <wx/gdicmn.h>

class CDrawObj;
class CExperiment;
class CMyPict;
class CTestRecord;
class CTestViewContext;
class CVideoFile;
class CVideoEngine;
class wxWindow;

namespace platform
{
class Canvas;
}

class IPictHost
{
public:
    virtual ~IPictHost() = default;
    // The open experiment; null when none is open. Only the commands that work on the whole
    // experiment need it: the rest of the picture asks GetTestView.
    virtual CExperiment* GetExperiment() = 0;
    // What the picture shows of the open experiment; null when none is open.
    virtual CTestViewContext* GetTestView() = 0;
    virtual bool IsAnalysing() const = 0;
    virtual bool IsRecording() const = 0;
    // A pane shows one of its task pages (detection settings, arena or zone adjustment, scoring).
    virtual bool IsPaneTask() const = 0;
    // The window that takes the zoom notification; null when none.
    virtual wxWindow* GetMainWindow() const = 0;
    // The application's engine, which shows the current test; null when none.
    virtual CVideoEngine* GetEngine() = 0;
    // The speed curves follow a new track of the main picture.
    virtual void OnMainTrackChanged() {}
    // The debug settings' "Debug Pict Menu": the picture's diagnostic commands.
    virtual bool IsDebugPictMenu() const { return false; }
};

// The installed host, never null: a default that knows no experiment and no run stands in.
IPictHost& PictHost();
// Null puts the default back. The host must outlive every picture.
void SetPictHost(IPictHost* host);
// The current test of the host's experiment; null when there is none (id -1 or no experiment).
CTestRecord* PictCurrentTest();

// The window given with a mode (the detection page, the arena or zone adjustment page, the
// reference-image wizard, the test-selection panel). Every call has a default that does nothing.
class IPictCompanion
{
public:
    virtual ~IPictCompanion() = default;
    // Mode 2: a left click at this image point.
    virtual void OnPictPointPicked(CMyPict& picture, cv::Point point)
    {
        (void)picture;
        (void)point;
    }
    // Modes 3, 6, 7: the arena or the movable zone was moved (drag: the button is still held).
    virtual void OnPictArenaChanged(CMyPict& picture, bool drag)
    {
        (void)picture;
        (void)drag;
    }
    // Modes 7 and 8: another zone became the first selected one.
    virtual void OnPictMovableZoneChosen(CMyPict& picture, CDrawObj* zone)
    {
        (void)picture;
        (void)zone;
    }
    // A drag turned the arena by degrees; true when the companion keeps the arena's angle (it then
    // applies its values itself).
    virtual bool OnPictArenaTurned(CMyPict& picture, int degrees)
    {
        (void)picture;
        (void)degrees;
        return false;
    }
    // The parent of the picture is told that the selection changed (the arenas page's row).
    virtual void OnPictSelectionChanged(CMyPict& picture) { (void)picture; }
    // Mode 13, the video being edited, whose uses the picture shows; null: the current video.
    virtual const CVideoFile* GetEditedVideo() const { return nullptr; }
    // Mode 13: a test dragged over this image point may drop there.
    virtual bool OnPictTestDragOver(CMyPict& picture, cv::Point point)
    {
        (void)picture;
        (void)point;
        return false;
    }
    virtual void OnPictTestDragLeave(CMyPict& picture) { (void)picture; }
    // Mode 13: the drag's three ids dropped at this image point; true when the drop was taken.
    virtual bool OnPictTestDrop(CMyPict& picture, cv::Point point, int idTest, int idProtocol, int idArena)
    {
        (void)picture;
        (void)point;
        (void)idTest;
        (void)idProtocol;
        (void)idArena;
        return false;
    }
    // Mode 13: a label's close icon asks its test to leave the video.
    virtual void OnPictRemoveTest(CMyPict& picture, int idTest)
    {
        (void)picture;
        (void)idTest;
    }
};

// The arenas and label boxes of the tests that use a video (modes 12 and 13).
class IPictLabels
{
public:
    virtual ~IPictLabels() = default;
    // Drawn over the frame at image scale; rect is the part of the image being painted.
    virtual void DrawLabels(CMyPict& picture, platform::Canvas& canvas, const CRect& rect) = 0;
    // The mouse is over this image point (hover tooltip).
    virtual void OnLabelsHover(CMyPict& picture, cv::Point point) = 0;
    // Mode 13: a left press at this image point; true when it was a label's close icon.
    virtual bool OnLabelsClick(CMyPict& picture, cv::Point point) = 0;
};
