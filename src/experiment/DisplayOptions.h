#pragma once

// What the picture, the curves and the display-options pane show for the current test, with
// which pens, and which branches of the pane are open. Kept by the experiment and stored as three
// records, "DisplayOptions", "DisplayOptions-2" and "DisplayOptions-3", in Infos and in the
// user's history of the experiment. The records also carry the zone and behaviour display flags
// that live in the protocols. The pane, the picture and the charts read and write the members
// directly; user-interface thread.

#include "core/AppSettings.h"
#include "protocol/Protocol.h"

#include <wx/string.h>

#include <array>

struct tDisplayOptions
{
    // The nine pens, in stored order.
    enum Style
    {
        kCenterTrace,
        kCenterTmpTrace,
        kHeadTrace,
        kHeadTmpTrace,
        kCenter,
        kBlobs,
        kSpeedCurve,
        kRawSpeedCurve,
        kHead,
        kStyleCount
    };
    // The six branches of the pane.
    enum Branch
    {
        kBranchTracking,
        kBranchCurves,
        kBranchArena,
        kBranchZones,
        kBranchBehaviorsCurves,
        kBranchBehaviorsTracking,
        kBranchCount
    };

    int m_bShowTracking = 1;
    int m_bShowCurves = 1;
    int m_bShowVideo = 1;
    int m_bShowArena = 1;
    int m_bShowCenterTrace = 0;
    int m_bShowCenterTmpTrace = 0;
    int m_bShowBlobs = 1;
    int m_bShowAnimal = 1;
    int m_bShowCenter = 1;
    int m_bShowHead = 1;
    int m_bShowSpeedCurve = 1;
    int m_bShowRawSpeedCurve = 0;
    int m_bShowZonesCurve = 1;
    int m_bShowActivity = 1;
    int m_bShowDetection = 0;
    // A reset leaves the two head traces as they are.
    int m_bShowHeadTrace = 0;
    int m_bShowHeadTmpTrace = 0;
    int m_bShowBehaviorsCurves = 1;
    int m_bShowZoneFill = 0;
    int m_bShowBehaviorsTracking = 1;
    std::array<tStyle, kStyleCount> m_Styles{};
    int m_nAnimalColor = 0;
    int m_nActivityColor = 0;
    int m_nDetectionColor = 0;
    // -1: each zone's own colour.
    int m_nZoneFillColor = 0x640000;
    // 0..255; the fill is drawn with an opacity of 255 minus it.
    int m_nZoneFillTransparency = 179;
    int m_bShowLabels = 1;
    // The first is only stored; the second is the display mode of the current-test panel.
    std::array<int, 2> m_PanelValues{0, 1};
    // 0..4.
    int m_nHeatmapScheme = 2;
    // Set while the experiment is open, never restored.
    int m_nHeatmapSpot = 0;
    int m_nHeatmapBlur = 0;
    // 0 hours, minutes and seconds; 2 seconds only.
    int m_nHeatmapDurationFormat = 0;
    int m_nHeatmapFurther = 1;
    std::array<int, kBranchCount> m_Branches{1, 1, 1, 1, 1, 1};

    bool operator==(const tDisplayOptions&) const = default;
};

// The defaults, with the pens and colours of the settings.
void ResetDisplayOptions(tDisplayOptions& options, const CAppSettings& settings);

// Each reader starts from the defaults (the second and third only where they say so) and falls
// back to them on a damaged record; entries of protocols not in the list are skipped.
void ParseDisplayOptions(tDisplayOptions& options, const wxString& text, CProtocolArray& protocols,
                         const CAppSettings& settings);
// One protocol entry of the first record: its hidden zones and, from version 3, its hidden
// behaviours.
void ParseDisplayOptionsProtocol(const wxString& entry, int version, CProtocolArray& protocols);
void ParseDisplayOptions2(tDisplayOptions& options, const wxString& text, CProtocolArray& protocols,
                          const CAppSettings& settings);
void ParseDisplayOptions3(tDisplayOptions& options, const wxString& text);

wxString FormatDisplayOptions(const tDisplayOptions& options, const CProtocolArray& protocols);
wxString FormatDisplayOptions2(const tDisplayOptions& options, const CProtocolArray& protocols);
wxString FormatDisplayOptions3(const tDisplayOptions& options);
