#pragma once

#include "detect/DetectionMode.h"
#include "detect/ImageValue.h"
#include "detect/SegmentationValues.h"

#include <wx/string.h>

#include <cstdint>
#include <ctime>

// What a set of parameters decides of a detection: two sets alike here detect alike.
struct tDetectionChoices : tSegmentationValues
{
    DetectionMode m_nMode = DetectionMode::Automatic;
    // Row of ImgRef; 0 = built from the test's own video by m_strRefFrames.
    int m_nIdImgRef = -1;
    // Never holds "|".
    wxString m_strRefFrames;
    // The bounds of size filter 2, cm².
    int m_nSizeMin = 10;
    int m_nSizeMax = 30;

    bool operator==(const tDetectionChoices&) const = default;
};

// The detection parameters of one test: its choices, the images they use and the stamp that ties
// them to an analysis. Copies hold images of their own (CImageValue).
class CParamsDetection : public tDetectionChoices
{
public:
    // Defaults, images released, stamp = now.
    void SetDefaults() { *this = CParamsDetection(); }
    // Images and stamp are not compared; the automatic-reference flag only where the mode may build
    // the floor reference.
    bool IsDifferent(const CParamsDetection& other) const;
    // The reference comes from the automatic set-up, not from the library or the test's video.
    bool BuildsFloorReference() const { return ModeTraits(m_nMode).m_bFloorReference && m_bAutoReference; }
    // The reference is a library image or one made from the test's video by the recipe.
    bool UsesImageReference() const { return ModeTraits(m_nMode).m_bReference && !BuildsFloorReference(); }
    // True when an analysis may start; otherwise message says why.
    bool Check(wxString& message) const;
    // Check, telling the user when it fails.
    bool CheckBeforeAnalysis() const;

    // 8-bit grey; 8-bit colour where the mode takes a colour reference.
    CImageValue m_imgRef;
    // The reference built from the video, before JPEG.
    CImageValue m_imgRefRaw;
    // Ties the set to the analysis made with it.
    std::int64_t m_nStamp = static_cast<std::int64_t>(std::time(nullptr));
};

// The stored text, version 5, 23 fields.
wxString FormatParamsDetection(const CParamsDetection& params);
// Reads versions 0 to 5; never fails, what it cannot read keeps its default.
void ParseParamsDetection(CParamsDetection& params, const wxString& text);
// Empty for None.
wxString GetDetectionModeName(DetectionMode mode);
// Empty for 0 and outside 1..4.
wxString GetChannelName(int channel);
