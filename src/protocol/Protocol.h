#pragma once

// One row of Protocols with everything that hangs on it: zones, flow, recording options, result
// definitions and filters, picture, behaviours, test-naming rule and the in-memory stages.
// User-interface thread; a run uses its own copy, whose events hold that run's state.

#include "animals/Field.h"
#include "protocol/Action.h"
#include "protocol/Behavior.h"
#include "protocol/Filter.h"
#include "protocol/MyEvent.h"
#include "protocol/ResultProperties.h"
#include "protocol/Stage.h"
#include "zones/LstZones.h"

#include <opencv2/core/mat.hpp>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

using CMyEventArray = std::vector<std::unique_ptr<CMyEvent>>;

// The protocol's picture with the JPEG bytes it came from. Saving writes those bytes again as long
// as the picture is unchanged, so storing a protocol never costs a generation of JPEG loss.
class CProtocolImage
{
public:
    CProtocolImage() = default;
    // Copies own their pixels.
    CProtocolImage(const CProtocolImage& other) : m_Image(other.m_Image.clone()), m_Jpeg(other.m_Jpeg) {}
    CProtocolImage& operator=(const CProtocolImage& other)
    {
        if (this != &other)
        {
            m_Image = other.m_Image.clone();
            m_Jpeg = other.m_Jpeg;
        }
        return *this;
    }

    const cv::Mat& GetImage() const { return m_Image; }
    bool IsEmpty() const { return m_Image.empty(); }
    // Takes a deep copy; the stored bytes no longer match and are dropped.
    void SetImage(const cv::Mat& image);
    void Clear();
    // The ScreenShot blob: decoded as a colour image. Bytes that do not decode leave the picture
    // empty; false then (an empty blob is no error).
    bool SetFromJpeg(const std::vector<std::uint8_t>& bytes);
    // The bytes to store: those read, else the picture encoded now; empty for no picture (NULL).
    std::vector<std::uint8_t> GetJpeg() const;
    bool HoldsStoredBytes() const { return !m_Jpeg.empty(); }

private:
    cv::Mat m_Image;
    // Encoded form of m_Image, when known.
    std::vector<std::uint8_t> m_Jpeg;
};

// The protocol's stored settings that no analysis reads: what it is called, the recording
// options, the inactivity shown, the test-naming rule. A change here changes the protocol, never
// the results of its analysed tests.
struct tProtocolSettings
{
    wxString m_Name;
    wxString m_Notes;
    bool m_AllowDifferentSizes = false;
    // 0 milliseconds, 1 seconds, 2 minutes.
    int m_InactivityUnit = 1;
    int m_InactivityDelay = 1;
    // 0 hours, 1 minutes, 2 seconds, as the maximum duration's unit.
    int m_DelayRecordNoA = 0;
    int m_TypeDelayRecordNoA = 1;
    std::uint32_t m_FormatRecordNoA = kFourccFMP4;
    // -1: no maximum.
    int m_DurationRecordNoA = 10;
    int m_TypeDurationRecordNoA = 1;
    wxString m_NameTestAuto;

    bool operator==(const tProtocolSettings&) const = default;
};

// The protocol's own stored values, copied as they stand; a new protocol starts with these. Those
// beyond its settings are compared by rules of their own (the flow as a flow, the maximum
// duration in seconds) or not at all (the id).
struct tProtocolValues : tProtocolSettings
{
    int m_Id = -1;
    bool m_HeadDetection = false;
    // The flow diagram text the events and actions come from.
    wxString m_Diagram;
    // Below 1: none.
    int m_MaxDuration = -1;
    // 0 hours, 1 minutes, 2 seconds.
    int m_MaxTypeDuration = 1;
};

class CProtocol final : public CEventProtocol, public tProtocolValues
{
public:
    CProtocol();
    // The stored fields as CopyFrom; a fresh flow state and the default page.
    CProtocol(const CProtocol& other);
    CProtocol& operator=(const CProtocol&) = delete;
    ~CProtocol();

    // Every stored field, with deep copies; not the stages, the editor's page or the flow's state.
    void CopyFrom(const CProtocol& other);
    // Stored fields and stages to their defaults; NextBehaviorId and LastPage stay.
    void Reset();

    const CLstZones& GetEventZones() const override { return m_Zones; }
    // 0 for an unknown unit.
    std::uint32_t GetInactivityDelayMs() const override;

    // An event of type 5..8 names the zone, or a combined zone of the layer that uses it.
    bool IsZoneUsedByEvent(int zoneId) const;
    // "(11,12)": the results of types 20 to 25, for SQL "in" clauses; empty when none.
    wxString GetResultIdListSql() const;
    // Two hiding places come closer than their distances. Builds the zones' margin regions.
    bool HiddenZonesOverlap();
    // affectsAnalysis: the difference may change the protocol's analysed tests.
    bool IsDifferent(const CProtocol& other, bool& affectsAnalysis) const;
    // Keeps the diagram text and rebuilds the events and actions from its "uml_event" and
    // "uml_action" elements, in text order. The run itself is in protocol/FlowInterpreter.h.
    void BuildEventsActionsFromFlow(const wxString& diagram);
    // Whether another diagram text describes another flow: the same nodes at the same places with
    // the same definitions, however their records are written, are the same flow.
    bool IsFlowDifferent(const wxString& otherDiagram) const;
    // The SecArenas column.
    wxString FormatSecondaryArenas() const;
    // Gives the layer unique positive zone ids (CLstZones::MakeZoneIdsUnique) and makes the zone
    // events (in the diagram text too) and the zone selections of the result definitions follow
    // the zones that moved. Returns what moved.
    std::map<int, int> MakeZoneIdsUnique();

    // Readies a copy of a protocol for another experiment row: drops the filters that cannot follow
    // it and renumbers filters from firstFilterId and results from firstResultId. fields: the
    // experiment's user fields.
    void PurgeFiltersForCopy(int firstResultId, int firstFilterId, const CFieldArray& fields);
    CStage& AddDefaultStage();

    // The Params column: "%d|%d|", version 0 and AllowDifferentSizes.
    wxString FormatParams() const;
    // A missing flag reads false.
    void ParseParams(const wxString& text);
    // HeadDetection and Webcam: set unless empty or "0".
    static bool ReadFlagColumn(const wxString& value);
    // 1 and 2 stay, other numbers become 0 (milliseconds); a missing value is 1.
    static int ReadInactivityUnitColumn(const wxString& value);

    CLstZones m_Zones;
    CMyEventArray m_Events;
    CActionArray m_Actions;
    CResultPropertiesArray m_Results;
    CFilterArray m_Filters;
    CProtocolImage m_Image;
    CBehaviorArray m_Behaviors;
    CStageArray m_Stages;
    // Run state of the flow.
    bool m_FlowNotStarted = true;
    // The editor's page shown last.
    int m_LastPage = 2;
    std::uint32_t m_FlowStartTime = 0;
};

// Ordered by id; owns its protocols.
using CProtocolArray = std::vector<std::unique_ptr<CProtocol>>;

// Null for a negative or unknown id.
CProtocol* FindProtocolById(const CProtocolArray& protocols, int id);
// Copies onto the entry of the same id, or inserts a copy where the order by id wants it.
void UpdateProtocolInList(CProtocolArray& protocols, const CProtocol& protocol);
void DeleteAllProtocols(CProtocolArray& protocols);
// 0 when none.
int GetMaxResultId(const CProtocolArray& protocols);
int GetMaxFilterId(const CProtocolArray& protocols);
// The protocols' names with their ids, the entry of id selected; with selectFirst the first entry
// when the id is not listed (the ribbon's combo always asks for it).
tChoiceList GetProtocolChoices(const CProtocolArray& protocols, int id, bool selectFirst);
