/*
 * Compares a test's detection parameters, checks that they are complete enough to start an
 * analysis, and turns them into text and back. The text is positional: FormatParamsDetection and
 * ParseParamsDetection must name the fields in the same order, and the version at its head tells
 * the parser how far to read. Images are not part of the text, so they have to be loaded after a
 * parse.
 */
#include "detect/ParamsDetection.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"
#include "platform/UiServices.h"

#include "LangIds.h"

namespace
{

// _wtoi64 of one field: leading digits, 0 when there are none.
std::int64_t FieldToInt64(const wxString& field)
{
    bool end = false;
    return CStringTokenizer(field, "|").NextInt64(end);
}

bool HoldsImage(const cv::Mat& image)
{
    // A header without pixels does not count, such as an image of 0 rows.
    return image.data != nullptr && image.dims > 0 && image.total() > 0;
}

} // namespace

bool CParamsDetection::IsDifferent(const CParamsDetection& other) const
{
    // Copies only the choices, without images or stamp, so no pixels are cloned and the flag can
    // be changed without touching other.
    tDetectionChoices theirs = other;
    // The automatic-reference flag means something only where the floor reference is built.
    if (!ModeTraits(m_nMode).m_bFloorReference)
        theirs.m_bAutoReference = m_bAutoReference;
    // The cast picks the defaulted comparison of tDetectionChoices, so a field added there is
    // compared without a change here.
    return !(static_cast<const tDetectionChoices&>(*this) == theirs);
}

bool CParamsDetection::Check(wxString& message) const
{
    message.clear();
    switch (m_nMode)
    {
    case DetectionMode::Grey:
        // 0..255 lets every grey through and counts as not set; moving one bound, as in 0..254, is
        // enough.
        if (!(m_nGrayMin > 0 || m_nGrayMax < 255))
            message = LangString(IDS_PLEASE_SET_THE_DETECTION_SETTINGS);
        break;
    case DetectionMode::FullColour:
        // Hue ends at 179, since OpenCV halves the 360 degrees to fit 8 bits.
        if (!(m_nHueMin > 0 || m_nHueMax < 179 || m_nSatMin > 0 || m_nSatMax < 255 || m_nValMin > 0 ||
              m_nValMax < 255))
            message = LangString(IDS_PLEASE_SET_THE_DETECTION_SETTINGS);
        break;
    case DetectionMode::Automatic:
    case DetectionMode::Difference:
    case DetectionMode::AdvancedDifference:
        // 671 is for a reference to be made from the test's own video (row 0, not the automatic
        // set-up); every other missing reference gives 670.
        if (!HoldsImage(m_imgRef))
            message = LangString(!BuildsFloorReference() && m_nIdImgRef == 0 ? 671 : 670);
        break;
    case DetectionMode::SimplifiedColour:
    case DetectionMode::None:
        break;
    }
    return message.empty();
}

bool CParamsDetection::CheckBeforeAnalysis() const
{
    wxString message;
    if (Check(message))
        return true;
    platform::Ui().MessageBox(FormatLang(IDS_UNABLE_TO_START_THE_ANALYSIS, message), LangString(IDS_ERROR),
                              MB_ICONWARNING | MB_OK);
    return false;
}

wxString FormatParamsDetection(const CParamsDetection& p)
{
    // m_strRefFrames goes in unescaped, so a "|" in it would shift every field after it. The mode
    // is written as its stored number.
    return wxString::Format(
        "%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%d|%s|%lld|%d|%d|%d|%d|%d|%d", 5,
        StoredDetectionMode(p.m_nMode), p.m_nGrayMin, p.m_nGrayMax, p.m_nHue, p.m_nSaturation, p.m_nTolerance,
        p.m_nHueMin, p.m_nHueMax, p.m_nSatMin, p.m_nSatMax, p.m_nValMin, p.m_nValMax, p.m_nThreshold,
        p.m_nIdImgRef, p.m_strRefFrames, static_cast<long long>(p.m_nStamp), p.m_nChannel,
        p.m_bAutoThreshold ? 1 : 0, p.m_nSizeFilter, p.m_nSizeMin, p.m_nSizeMax, p.m_bAutoReference ? 1 : 0);
}

void ParseParamsDetection(CParamsDetection& p, const wxString& text)
{
    p.SetDefaults();
    CStringTokenizer tok(text, "|");
    bool end = false;
    const int version = tok.NextInt(end);
    if (!end)
    {
        const int mode = tok.NextInt(end);
        if (!end)
        {
            // A damaged number keeps the default mode.
            p.m_nMode = DetectionModeFromStored(mode).value_or(p.m_nMode);
            // The order of these pointers is the order of the fields in the text, from the grey
            // range to the reference's row.
            int* const ranges[] = {&p.m_nGrayMin,   &p.m_nGrayMax, &p.m_nHue,    &p.m_nSaturation,
                                   &p.m_nTolerance, &p.m_nHueMin,  &p.m_nHueMax, &p.m_nSatMin,
                                   &p.m_nSatMax,    &p.m_nValMin,  &p.m_nValMax, &p.m_nThreshold,
                                   &p.m_nIdImgRef};
            // A missing field still stores its 0: old files were read that way.
            for (int* field : ranges)
            {
                *field = tok.NextInt(end);
                if (end)
                    break;
            }
            if (!end)
                p.m_strRefFrames = tok.NextString();
        }
    }

    // Replaces the current time that SetDefaults put in the stamp.
    if (version < 1)
    {
        p.m_nStamp = 0;
        p.m_nChannel = 1;
    }
    else if (!end)
    {
        // Taken as a string, so that an empty stamp gives 0 without setting end, which would stop
        // the reading of later fields.
        const wxString stamp = tok.NextString();
        p.m_nStamp = stamp.empty() ? 0 : FieldToInt64(stamp);
    }
    if (version >= 2)
    {
        // Read even after the end, as old files were.
        const int channel = tok.NextInt(end);
        // The cast makes a negative number huge, so one comparison tests 0..4: both -1 and 7 give
        // channel 1.
        p.m_nChannel = !end && static_cast<unsigned>(channel) <= 4 ? channel : 1;
    }
    p.m_bAutoThreshold = version >= 3 && !end ? tok.NextBool(end) : false;
    if (version >= 4 && !end)
    {
        const int filter = tok.NextInt(end);
        if (!end)
        {
            // A filter outside 0..2 keeps the default, but the bounds behind it are still read.
            if (static_cast<unsigned>(filter) <= 2)
                p.m_nSizeFilter = filter;
            p.m_nSizeMin = tok.NextInt(end);
            if (!end)
                p.m_nSizeMax = tok.NextInt(end);
        }
    }
    // Texts before version 5 get true here, while those before version 3 get false for the
    // automatic threshold.
    p.m_bAutoReference = version >= 5 && !end ? tok.NextBool(end) : true;
}

wxString GetDetectionModeName(DetectionMode mode)
{
    const int name = ModeTraits(mode).m_nName;
    return name != 0 ? LangString(name) : wxString();
}

wxString GetChannelName(int channel)
{
    if (channel < 1 || channel > 4)
        return wxString();
    // Needs four string ids in a row: channel 1 takes IDS_RGB, channel 4 takes IDS_RGB + 3.
    return LangString(IDS_RGB + channel - 1);
}
