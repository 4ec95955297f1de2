#pragma once

#include <opencv2/core.hpp>
#include <wx/string.h>

#include <cstdint>

// The detection parameters of one test. Copies (constructor, assignment, Copy) copy the images
// deeply, so two sets never share pixels and an engine's copy may be handed to another thread.
class CParamsDetection
{
public:
    CParamsDetection();
    CParamsDetection(const CParamsDetection& source) { Copy(source); }
    CParamsDetection& operator=(const CParamsDetection& source)
    {
        if (this != &source)
            Copy(source);
        return *this;
    }

    // Defaults, images released, stamp = now.
    void SetDefaults();
    void Copy(const CParamsDetection& source);
    // Images and stamp are not compared; the automatic-reference flag only in mode 0.
    bool IsDifferent(const CParamsDetection& other) const;
    // True when an analysis may start; otherwise message says why.
    bool Check(wxString& message) const;
    // Check, telling the user when it fails.
    bool CheckBeforeAnalysis() const;

    // 0 automatic, 1 grey range, 2 simplified colour, 3 full colour, 4 image difference,
    // 5 advanced image difference.
    int m_nMode;
    int m_nGrayMin;
    int m_nGrayMax;
    int m_nHue;
    int m_nSaturation;
    int m_nTolerance;
    // A minimum above the maximum is a hue range through 0.
    int m_nHueMin;
    int m_nHueMax;
    int m_nSatMin;
    int m_nSatMax;
    int m_nValMin;
    int m_nValMax;
    // 8-bit grey; 8-bit colour in mode 5.
    cv::Mat m_imgRef;
    int m_nThreshold;
    bool m_bAutoThreshold;
    // Row of ImgRef; 0 = built from the test's own video by m_strRefFrames.
    int m_nIdImgRef;
    // Mode 5: 0 or 1 all channels, 2 red, 3 green, 4 blue.
    int m_nChannel;
    // Never holds "|".
    wxString m_strRefFrames;
    // The reference built from the video, before JPEG.
    cv::Mat m_imgRefRaw;
    // 0 none, 1 from the animal's weight class, 2 m_nSizeMin .. m_nSizeMax (cm²).
    int m_nSizeFilter;
    int m_nSizeMin;
    int m_nSizeMax;
    // Mode 0 only: reference from the automatic set-up.
    bool m_bAutoReference;
    // Ties the set to the analysis made with it.
    std::int64_t m_nStamp;
};

// The ranges, threshold, channel and filter choices a new set of parameters starts from; the
// working copy the frames are segmented with starts from the same ones.
template <class Settings> void SetDefaultSegmentation(Settings& settings)
{
    settings.m_nGrayMin = 0;
    settings.m_nGrayMax = 255;
    settings.m_nHue = 90;
    settings.m_nSaturation = 127;
    settings.m_nTolerance = 50;
    settings.m_nHueMin = 0;
    settings.m_nHueMax = 179;
    settings.m_nSatMin = 0;
    settings.m_nSatMax = 255;
    settings.m_nValMin = 0;
    settings.m_nValMax = 255;
    settings.m_nThreshold = 20;
    settings.m_bAutoThreshold = false;
    settings.m_nChannel = 1;
    settings.m_nSizeFilter = 1;
    settings.m_bAutoReference = true;
}

// The stored text, version 5, 23 fields.
wxString FormatParamsDetection(const CParamsDetection& params);
// Reads versions 0 to 5; never fails, what it cannot read keeps its default.
void ParseParamsDetection(CParamsDetection& params, const wxString& text);
// Empty for a mode outside 0..5.
wxString GetDetectionModeName(int mode);
// Empty for 0 and outside 1..4.
wxString GetChannelName(int channel);
