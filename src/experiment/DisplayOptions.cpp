#include "experiment/DisplayOptions.h"

#include "core/StringTokenizer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

constexpr int kDisplayOptionsVersion = 8;

// The fields of a record in order; an empty or missing field ends the record, and every read
// after it fails too.
class CFieldReader
{
public:
    explicit CFieldReader(const wxString& text) : m_fields(SplitFields(text, "|")) {}

    bool Ended() const { return m_bEnded; }
    size_t Position() const { return m_position; }
    const std::vector<wxString>& Fields() const { return m_fields; }

    bool Next(wxString& field)
    {
        if (!m_bEnded && m_position < m_fields.size() && !m_fields[m_position].empty())
        {
            field = m_fields[m_position++];
            return true;
        }
        m_bEnded = true;
        return false;
    }
    // The member keeps its value when the record has ended.
    void Int(int& value)
    {
        wxString field;
        if (Next(field))
            value = LeadingInt(field);
    }
    // "0" is off, anything else on.
    void Flag(int& value)
    {
        wxString field;
        if (Next(field))
            value = field == "0" ? 0 : 1;
    }

private:
    std::vector<wxString> m_fields;
    size_t m_position = 0;
    bool m_bEnded = false;
};

std::array<tStyle, tDisplayOptions::kStyleCount> SettingsStyles(const CAppSettings& s)
{
    return {s.m_PathStyle, s.m_TmpPathStyle, s.m_HeadPathStyle, s.m_HeadTmpPathStyle, s.m_CenterStyle,
            s.m_BlobStyle, s.m_SpeedStyle,   s.m_RawSpeedStyle, s.m_HeadStyle};
}

// The fourteen flags in stored order.
template <class Options> auto StoredFlags(Options& o)
{
    return std::array{&o.m_bShowTracking,   &o.m_bShowCurves,        &o.m_bShowVideo,
                      &o.m_bShowArena,      &o.m_bShowCenterTrace,   &o.m_bShowCenterTmpTrace,
                      &o.m_bShowBlobs,      &o.m_bShowAnimal,        &o.m_bShowCenter,
                      &o.m_bShowSpeedCurve, &o.m_bShowRawSpeedCurve, &o.m_bShowZonesCurve,
                      &o.m_bShowActivity,   &o.m_bShowDetection};
}

// The display text of a protocol's behaviours as the protocol reads it back.
wxString FormatBehaviorDisplay(const CBehaviorArray& behaviors)
{
    wxString text = "0";
    for (const auto& b : behaviors.m_Items)
        text += wxString::Format(",%d,%d,%d,%d,%d,%d", b->m_Id, b->m_ShowPositions != 0 ? 1 : 0,
                                 b->m_PositionMode, b->m_MarkerSize, b->m_Distance, b->m_DistanceInBaseUnit);
    return text;
}

} // namespace

void ResetDisplayOptions(tDisplayOptions& options, const CAppSettings& settings)
{
    const int headTrace = options.m_bShowHeadTrace;
    const int headTmpTrace = options.m_bShowHeadTmpTrace;
    options = tDisplayOptions{};
    options.m_bShowHeadTrace = headTrace;
    options.m_bShowHeadTmpTrace = headTmpTrace;
    options.m_Styles = SettingsStyles(settings);
    options.m_nAnimalColor = settings.m_nAnimalColor;
    options.m_nActivityColor = settings.m_nActivityColor;
    options.m_nDetectionColor = settings.m_nDetectionColor;
}

void ParseDisplayOptions(tDisplayOptions& options, const wxString& text, CProtocolArray& protocols,
                         const CAppSettings& settings)
{
    ResetDisplayOptions(options, settings);
    if (text.empty())
        return;
    CFieldReader r(text);
    int version = -1;
    r.Int(version);
    if (r.Ended() || version < 0)
        return;
    for (int* flag : StoredFlags(options))
        r.Flag(*flag);
    for (size_t i = 0; i <= tDisplayOptions::kBranchZones; ++i)
        r.Flag(options.m_Branches[i]);
    if (version >= 1)
        r.Flag(options.m_bShowHead);
    if (version >= 2)
    {
        r.Flag(options.m_bShowHeadTrace);
        r.Flag(options.m_bShowHeadTmpTrace);
        for (tStyle& style : options.m_Styles)
        {
            r.Int(style.nStyle);
            r.Int(style.nWidth);
            r.Int(style.nColor);
        }
        r.Int(options.m_nAnimalColor);
        r.Int(options.m_nActivityColor);
        r.Int(options.m_nDetectionColor);
    }
    if (version >= 3)
    {
        r.Flag(options.m_Branches[tDisplayOptions::kBranchBehaviorsCurves]);
        r.Flag(options.m_bShowBehaviorsCurves);
    }
    if (version >= 4)
    {
        r.Flag(options.m_bShowZoneFill);
        r.Int(options.m_nZoneFillColor);
        r.Int(options.m_nZoneFillTransparency);
        options.m_nZoneFillTransparency = std::clamp(options.m_nZoneFillTransparency, 0, 255);
    }
    if (version >= 5)
    {
        r.Int(options.m_PanelValues[0]);
        r.Int(options.m_PanelValues[1]);
    }
    else
        options.m_PanelValues = {0, 0};
    if (version >= 6)
    {
        r.Int(options.m_nHeatmapScheme);
        if (options.m_nHeatmapScheme > 4)
            options.m_nHeatmapScheme = 2;
        int ignored = 0;
        r.Int(ignored);
        r.Int(ignored);
    }
    options.m_nHeatmapSpot = 0;
    options.m_nHeatmapBlur = 0;
    if (version >= 7)
    {
        int ignored = 0;
        r.Int(ignored);
    }
    options.m_nHeatmapFurther = 1;
    if (version >= 8)
    {
        int format = 2;
        r.Int(format);
        options.m_nHeatmapDurationFormat = format == 2 ? 2 : 0;
    }
    if (r.Ended())
        return;
    const std::vector<wxString>& fields = r.Fields();
    for (size_t i = r.Position(); i < fields.size(); ++i)
    {
        if (!fields[i].empty())
            ParseDisplayOptionsProtocol(fields[i], version, protocols);
    }
}

void ParseDisplayOptionsProtocol(const wxString& entry, int version, CProtocolArray& protocols)
{
    const std::vector<wxString> parts = SplitFields(entry, ";");
    if (parts.empty() || parts[0].empty())
        return;
    CProtocol* protocol = FindProtocolById(protocols, LeadingInt(parts[0]));
    if (!protocol)
        return;
    const wxString shown = parts.size() > 1 ? parts[1] : wxString();
    const wxString shown2 = parts.size() > 2 ? parts[2] : wxString();
    protocol->m_Zones.SetDisplayFlagsFromText(shown + ";" + shown2);
    if (version < 3)
        return;
    const wxString hidden = "," + (parts.size() > 3 ? parts[3] : wxString()) + ",";
    for (auto& behavior : protocol->m_Behaviors.m_Items)
        behavior->m_Visible = hidden.Contains(wxString::Format(",%d,", behavior->m_Id)) ? 0 : 1;
}

void ParseDisplayOptions2(tDisplayOptions& options, const wxString& text, CProtocolArray& protocols,
                          const CAppSettings& settings)
{
    // Files written before this record existed have no row: what the first record gave stays.
    if (text.empty())
        return;
    CFieldReader r(text);
    wxString skipped;
    r.Next(skipped);
    int branch = 1;
    int shown = 1;
    r.Flag(branch);
    r.Flag(shown);
    if (r.Ended())
    {
        ResetDisplayOptions(options, settings);
        return;
    }
    options.m_Branches[tDisplayOptions::kBranchBehaviorsTracking] = branch;
    options.m_bShowBehaviorsTracking = shown;
    const std::vector<wxString>& fields = r.Fields();
    for (size_t i = r.Position(); i + 1 < fields.size(); i += 2)
    {
        if (fields[i].empty())
            break;
        const int id = LeadingInt(fields[i]);
        if (fields[i + 1].empty() || id < 0)
            continue;
        if (CProtocol* protocol = FindProtocolById(protocols, id))
            SetBehaviorDisplayFromText(protocol->m_Behaviors, fields[i + 1]);
    }
}

void ParseDisplayOptions3(tDisplayOptions& options, const wxString& text)
{
    options.m_bShowLabels = 1;
    CFieldReader r(text);
    wxString version;
    wxString labels;
    if (r.Next(version) && LeadingInt(version) >= 0 && r.Next(labels) && labels == "0")
        options.m_bShowLabels = 0;
}

wxString FormatDisplayOptions(const tDisplayOptions& o, const CProtocolArray& protocols)
{
    wxString text = wxString::Format("%d", kDisplayOptionsVersion);
    const auto add = [&text](int value) { text += wxString::Format("|%d", value); };
    for (const int* flag : StoredFlags(o))
        add(*flag);
    for (size_t i = 0; i <= tDisplayOptions::kBranchZones; ++i)
        add(o.m_Branches[i]);
    add(o.m_bShowHead);
    add(o.m_bShowHeadTrace);
    add(o.m_bShowHeadTmpTrace);
    for (const tStyle& style : o.m_Styles)
    {
        add(style.nStyle);
        add(style.nWidth);
        add(style.nColor);
    }
    add(o.m_nAnimalColor);
    add(o.m_nActivityColor);
    add(o.m_nDetectionColor);
    add(o.m_Branches[tDisplayOptions::kBranchBehaviorsCurves]);
    add(o.m_bShowBehaviorsCurves);
    add(o.m_bShowZoneFill);
    add(o.m_nZoneFillColor);
    add(o.m_nZoneFillTransparency);
    add(o.m_PanelValues[0]);
    add(o.m_PanelValues[1]);
    add(o.m_nHeatmapScheme);
    add(o.m_nHeatmapSpot);
    add(o.m_nHeatmapBlur);
    add(o.m_nHeatmapFurther);
    add(o.m_nHeatmapDurationFormat);
    for (const auto& protocol : protocols)
    {
        const wxString zones = protocol->m_Zones.GetDisplayFlagsText();
        const wxString behaviors = GetHiddenBehaviorsText(protocol->m_Behaviors);
        if (zones.empty() && behaviors.empty())
            continue;
        if (zones.empty())
            text += wxString::Format("|%d;;;%s", protocol->m_Id, behaviors);
        else
            text += wxString::Format("|%d;%s;%s", protocol->m_Id, zones, behaviors);
    }
    return text;
}

wxString FormatDisplayOptions2(const tDisplayOptions& o, const CProtocolArray& protocols)
{
    wxString text = wxString::Format("%d|%d|%d", 0, o.m_Branches[tDisplayOptions::kBranchBehaviorsTracking],
                                     o.m_bShowBehaviorsTracking);
    for (const auto& protocol : protocols)
    {
        if (protocol->m_Behaviors.m_Items.empty())
            continue;
        text += wxString::Format("|%d|%s", protocol->m_Id, FormatBehaviorDisplay(protocol->m_Behaviors));
    }
    return text;
}

wxString FormatDisplayOptions3(const tDisplayOptions& o)
{
    return wxString::Format("%d|%d", 0, o.m_bShowLabels);
}
