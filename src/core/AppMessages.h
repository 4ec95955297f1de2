#pragma once

// The program's private messages, posted with platform::PostAppMessage. Their numbers are the
// program's own; each receiver handles the ones listed for it.

#include "platform/AppMessage.h"

// To the main frame.
// wParam: what to refresh, a mask (0 everything); lParam: the animal, test or video concerned.
inline constexpr int kMsgRefreshPanes = WM_APP + 2;
// wParam: a status code below; lParam: its parameter.
inline constexpr int kMsgStatus = WM_APP + 4;
// wParam: the zoom combo's index (0 fit, n zoom step n - 1).
inline constexpr int kMsgZoomStep = WM_APP + 15;
// wParam: the result of the update check.
inline constexpr int kMsgUpdateCheckResult = WM_APP + 23;
inline constexpr int kMsgNoReferenceImage = WM_APP + 25;

// To an engine's command bar: wParam 0 the position text (lParam 1 when the text travels with
// it), 1 the source state mask in lParam.
inline constexpr int kMsgSourceState = WM_APP + 3;

// To the view that shows an engine's frames: a new frame is in the snapshot (wParam tracking,
// lParam 1 while a run goes on); the camera stopped delivering frames while nothing was recorded.
inline constexpr int kMsgNewFrame = WM_APP + 8;
inline constexpr int kMsgCameraLost = WM_APP + 26;

// To the options sheet: the interface language changed, its pages take its texts.
inline constexpr int kMsgOptionsLanguage = WM_APP + 102;

// To the page of a zone layer: a zone was added.
inline constexpr int kMsgZoneAdded = WM_APP + 5;

// Status codes of kMsgStatus.
enum : int
{
    // The current test or the experiment changed, or an analysis started; lParam 1 reopens the
    // test's source.
    kStatusTestChanged = 1,
    kStatusAnalysisEnded = 3,
    kStatusPlayPause = 4,
    // lParam 1 when a recording ended.
    kStatusRecording = 5,
    kStatusPointsEdited = 6,
    kStatusTestInfo = 7,
    kStatusDisplayOption = 8,
    kStatusRecordFailed = 9,
    kStatusVideoOpened = 10
};
