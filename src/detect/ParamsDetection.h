#pragma once

#include "detect/DetectionMode.h"
#include "detect/SegmentationValues.h"

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <cstdint>

// The detection parameters of one test. Copies (constructor, assignment, Copy) copy the images
// deeply, so two sets never share pixels and an engine's copy may be handed to another thread.
class CParamsDetection : public tSegmentationValues
{
public:
    CParamsDetection();
    CParamsDetection(const CParamsDetection& source) : tSegmentationValues(source) { Copy(source); }
    CParamsDetection& operator=(const CParamsDetection& source)
    {
        if (this != &source)
            Copy(source);
        return *this;
    }

    // Defaults, images released, stamp = now.
    void SetDefaults();
    void Copy(const CParamsDetection& source);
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

    DetectionMode m_nMode;
    // 8-bit grey; 8-bit colour where the mode takes a colour reference.
    cv::Mat m_imgRef;
    // Row of ImgRef; 0 = built from the test's own video by m_strRefFrames.
    int m_nIdImgRef;
    // Never holds "|".
    wxString m_strRefFrames;
    // The reference built from the video, before JPEG.
    cv::Mat m_imgRefRaw;
    // The bounds of size filter 2, cm².
    int m_nSizeMin;
    int m_nSizeMax;
    // Ties the set to the analysis made with it.
    std::int64_t m_nStamp;
};

// The stored text, version 5, 23 fields.
wxString FormatParamsDetection(const CParamsDetection& params);
// Reads versions 0 to 5; never fails, what it cannot read keeps its default.
void ParseParamsDetection(CParamsDetection& params, const wxString& text);
// Empty for None.
wxString GetDetectionModeName(DetectionMode mode);
// Empty for 0 and outside 1..4.
wxString GetChannelName(int channel);
