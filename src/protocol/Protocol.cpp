/*
 * Keeps a protocol consistent in memory: copies it deeply, compares it with another, rebuilds its
 * flow from text and renumbers its ids. The diagram text is the stored source of the flow and
 * m_Events and m_Actions are derived from it, so a change to one side has to reach the other, as
 * in MakeZoneIdsUnique. IsDifferent first tests what can change analysed results and then the
 * rest, so the order of its tests carries meaning. The free functions at the end work on the list
 * ordered by id that owns the protocols.
 */
#include "protocol/Protocol.h"

#include "core/StringTokenizer.h"
#include "db/SQLite.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace
{
// Seconds of a run's maximum duration; -1 for none, as the flow reads it.
std::int64_t MaxDurationSeconds(int value, int unit)
{
    // A value below 1 gives -1 whatever its unit, so two protocols without a maximum count as
    // equally long even when their units differ.
    if (value < 1)
        return -1;
    switch (unit)
    {
    case 0:
        // Widened before multiplying: 1,000,000 hours make 3,600,000,000 seconds, more than a
        // 32-bit int can hold.
        return static_cast<std::int64_t>(value) * 3600;
    case 1:
        return static_cast<std::int64_t>(value) * 60;
    case 2:
        return value;
    default:
        return 0;
    }
}

bool ImagesDiffer(const cv::Mat& a, const cv::Mat& b)
{
    // Size and channels come first because cv::norm needs matrices of the same shape. Two empty
    // pictures pass this test and are equal by the next one.
    if (a.rows != b.rows || a.cols != b.cols || a.channels() != b.channels())
        return true;
    if (a.empty() || b.empty())
        return false;
    // With the channels already equal, only the depth can still differ here; cv::norm would throw
    // on such a pair.
    if (a.type() != b.type())
        return true;
    // NORM_INF is the largest absolute difference of any channel value, so it is 0 only when every
    // pixel matches.
    return cv::norm(a, b, cv::NORM_INF) != 0;
}

// The ids count as well: behaviours alike in name, key, type and colour still differ when they
// belong to different protocols.
bool BehaviorsDiffer(const CBehavior& a, const CBehavior& b)
{
    return a.m_Id != b.m_Id || a.m_IdProtocol != b.m_IdProtocol || a.m_Name != b.m_Name ||
           a.m_Key != b.m_Key || a.m_Type != b.m_Type || a.m_Color != b.m_Color;
}
// The elements of a diagram text, empty ones left out.
std::vector<wxString> SplitFlowText(const wxString& text)
{
    std::vector<wxString> pieces;
    CStringTokenizer reader(text, ";");
    // Leaving out empty pieces means that a trailing or doubled ";" does not alter the number of
    // elements that IsFlowDifferent compares.
    while (reader.HasMore())
        if (wxString piece = reader.NextString(); !piece.empty())
            pieces.push_back(std::move(piece));
    return pieces;
}

// Two elements of one kind whose texts differ: the same when the geometry before the last ","
// is the same and the records read alike. An element without a "," carries no node and is
// passed over.
template <typename Record, typename Read, typename Differ>
bool FlowElementsDiffer(const wxString& a, const wxString& b, Read read, Differ differ)
{
    // Searched from the end, because the geometry may hold commas of its own; the record after the
    // last one must not.
    const int commaA = a.Find(',', true);
    const int commaB = b.Find(',', true);
    if (commaA == wxNOT_FOUND || commaB == wxNOT_FOUND)
        return false;
    if (a.Left(commaA) != b.Left(commaB))
        return true;
    Record recordA;
    Record recordB;
    read(recordA, a.Mid(commaA + 1));
    read(recordB, b.Mid(commaB + 1));
    return differ(recordA, recordB);
}

// Two lists of a protocol differ in their lengths, or at the first pair of items that differs.
template <class Items, class Differs> bool ItemsDiffer(const Items& a, const Items& b, const Differs& differs)
{
    // Equal lengths make b[i] valid in the loop below. Items are paired by position, so the same
    // items in another order count as a difference.
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (differs(*a[i], *b[i]))
            return true;
    }
    return false;
}

} // namespace

void CProtocolImage::SetImage(const cv::Mat& image)
{
    // Plain assignment of a cv::Mat shares the pixel buffer, and a later write by the caller would
    // then alter this picture too.
    m_Image = image.clone();
    m_Jpeg.clear();
}

void CProtocolImage::Clear()
{
    m_Image.release();
    m_Jpeg.clear();
}

bool CProtocolImage::SetFromJpeg(const std::vector<std::uint8_t>& bytes)
{
    // Cleared first, so that a failed decode leaves neither the old picture nor its old bytes
    // behind.
    Clear();
    if (bytes.empty())
        return true;
    try
    {
        m_Image = cv::imdecode(bytes, cv::IMREAD_COLOR);
    }
    catch (const cv::Exception&)
    {
        m_Image.release();
    }
    // imdecode reports most unreadable data by an empty matrix, not by an exception; both ways of
    // failing meet here.
    if (m_Image.empty())
        return false;
    // Kept only after a successful decode, so m_Jpeg is never filled while m_Image is empty.
    m_Jpeg = bytes;
    return true;
}

std::vector<std::uint8_t> CProtocolImage::GetJpeg() const
{
    if (m_Image.empty())
        return {};
    if (!m_Jpeg.empty())
        return m_Jpeg;
    std::vector<std::uint8_t> bytes;
    try
    {
        // The result is not stored in m_Jpeg, so each call for a picture set by SetImage encodes
        // again. A failed encoding returns the same empty vector as no picture.
        if (!cv::imencode(".jpg", m_Image, bytes))
            bytes.clear();
    }
    catch (const cv::Exception&)
    {
        bytes.clear();
    }
    return bytes;
}

// Reset leaves the next behaviour id and the page alone, so they get their first values here.
CProtocol::CProtocol()
{
    Reset();
    m_Behaviors.m_NextBehaviorId = 1;
    m_LastPage = 2;
}

// Delegates to the default constructor so that the members CopyFrom leaves out, such as the
// stages, start from their defaults and not from the other protocol.
CProtocol::CProtocol(const CProtocol& other) : CProtocol()
{
    CopyFrom(other);
    m_FlowNotStarted = true;
    m_FlowStartTime = 0;
    m_LastPage = 2;
}

CProtocol::~CProtocol() = default;

void CProtocol::Reset()
{
    // Assigning a default-built tProtocolValues also covers its base tProtocolSettings; a field
    // added to either struct is reset without a change here.
    tProtocolValues::operator=(tProtocolValues());
    m_Zones.Reset();
    m_Events.clear();
    m_Actions.clear();
    DeleteResultPropertiesArray(m_Results);
    DeleteAllFilters(m_Filters);
    m_Image.Clear();
    DeleteAllBehaviors(m_Behaviors);
    DeleteAllStages(m_Stages);
}

void CProtocol::CopyFrom(const CProtocol& other)
{
    // Needed for correctness, not speed: on self-copy, the clear below would empty the very list
    // about to be read.
    if (this == &other)
        return;
    // Takes m_Id along too, so a caller who wants a separate row must assign the new id after
    // copying.
    tProtocolValues::operator=(other);
    m_Events.clear();
    for (const auto& event : other.m_Events)
        m_Events.push_back(std::make_unique<CMyEvent>(*event));
    m_Actions.clear();
    for (const auto& action : other.m_Actions)
        m_Actions.push_back(std::make_unique<CAction>(*action));
    m_Zones.CopyFrom(other.m_Zones);
    CopyResultPropertiesArray(m_Results, other.m_Results);
    CopyFilters(m_Filters, other.m_Filters);
    m_Image = other.m_Image;
    CopyBehaviors(m_Behaviors, other.m_Behaviors);
}

std::uint32_t CProtocol::GetInactivityDelayMs() const
{
    std::int64_t factor = 0;
    switch (m_InactivityUnit)
    {
    case 0:
        factor = 1;
        break;
    case 1:
        factor = 1000;
        break;
    case 2:
        factor = 60000;
        break;
    default:
        return 0;
    }
    // The product is formed in 64 bits before narrowing: a delay of 5 with unit 1 gives 5 * 1000 =
    // 5000.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(m_InactivityDelay) * factor);
}

bool CProtocol::IsZoneUsedByEvent(int zoneId) const
{
    for (const auto& event : m_Events)
    {
        if (!WatchesZone(event->m_Type))
            continue;
        if (event->m_IdZone == zoneId)
            return true;
        // The event may name a combined zone that is built from zoneId; a plain zone, or an id the
        // layer does not know, is no use of it.
        const CDrawObj* named = m_Zones.FindObjectById(event->m_IdZone);
        if (named && named->IsCombined() && named->UsesZone(&m_Zones, zoneId))
            return true;
    }
    return false;
}

wxString CProtocol::GetResultIdListSql() const
{
    std::vector<int> ids;
    for (const auto& result : m_Results)
    {
        if (result->m_Type >= 20 && result->m_Type <= 25)
            ids.push_back(result->m_Id);
    }
    return SQLite::IdList(ids);
}

// Grows each hidden zone by its own distance in pixels, then tests each pair once and stops at the
// first overlap. The regions it builds stay in the zones.
bool CProtocol::HiddenZonesOverlap()
{
    const double scale = m_Zones.GetRulerScale();
    std::vector<CDrawObj*> hidden;
    for (const auto& zone : m_Zones.GetZones())
    {
        if (zone->m_bHidden)
            hidden.push_back(zone.get());
    }
    // Without a ruler scale, millimetres cannot be turned into pixels. Written as a negation so
    // that NaN is turned away too.
    if (!(scale > 0) || hidden.empty())
        return false;
    // A margin beyond the picture's extent covers the whole picture already; capping it keeps a
    // typing slip in the distance from rasterising an enormous region.
    const double cap = m_Zones.GetWidth() + m_Zones.GetHeight() > 0
                           ? static_cast<double>(m_Zones.GetWidth()) + m_Zones.GetHeight() + 1
                           : 65536.0;
    auto marginOf = [&](const CDrawObj* zone)
    {
        // Unit 0 is centimetres, anything else is taken as millimetres. A distance of 2 in unit 0
        // is 20 mm, which at a scale of 0.5 mm per pixel gives 40 pixels and a margin of 41.
        const double mm = zone->m_HiddenUnit == 0 ? zone->m_HiddenDistance * 10.0 : zone->m_HiddenDistance;
        const double pixels = mm / scale;
        // Compared as a double before the cast, since converting a value too large for int is
        // undefined. For a 640 by 480 picture the cap is 1121 and the largest margin 1122.
        return pixels >= cap ? static_cast<int>(cap) + 1 : static_cast<int>(pixels) + 1;
    };
    for (size_t i = 0; i < hidden.size(); ++i)
    {
        hidden[i]->BuildMarginRegion(marginOf(hidden[i]));
        for (size_t j = i + 1; j < hidden.size(); ++j)
        {
            hidden[j]->BuildMarginRegion(marginOf(hidden[j]));
            if (hidden[j]->m_MarginRegion && hidden[i]->MarginOverlaps(*hidden[j]->m_MarginRegion))
                return true;
        }
    }
    return false;
}

bool CProtocol::IsDifferent(const CProtocol& other, bool& affectsAnalysis) const
{
    // Set ahead of the early returns: each difference found before the duration test leaves it
    // true.
    affectsAnalysis = true;
    if (m_HeadDetection != other.m_HeadDetection)
        return true;
    if (ItemsDiffer(m_Events, other.m_Events,
                    [](const CMyEvent& a, const CMyEvent& b) { return a.Definition() != b.Definition(); }))
        return true;
    if (ItemsDiffer(m_Actions, other.m_Actions, [](const CAction& a, const CAction& b) { return !(a == b); }))
        return true;
    bool zonesAffect = false;
    const bool zonesDiffer = m_Zones.IsDifferent(other.m_Zones, zonesAffect);
    // A zone difference that cannot affect the analysis is held back until the duration has been
    // compared, as that may still affect it.
    if (zonesDiffer && zonesAffect)
        return true;
    const bool durationDiffers =
        m_MaxDuration != other.m_MaxDuration || m_MaxTypeDuration != other.m_MaxTypeDuration;
    // 1 hour against 60 minutes is 3600 seconds both ways: the protocols differ, but
    // affectsAnalysis becomes false. The same holds when only harmless zone changes were found.
    if (durationDiffers || zonesDiffer)
    {
        // A maximum written in another unit but as long changes no run.
        affectsAnalysis =
            durationDiffers && MaxDurationSeconds(m_MaxDuration, m_MaxTypeDuration) !=
                                   MaxDurationSeconds(other.m_MaxDuration, other.m_MaxTypeDuration);
        return true;
    }

    // From here on a difference changes the protocol only. Anything that can alter results has to
    // be compared above this line.
    affectsAnalysis = false;
    const tProtocolSettings& settings = *this;
    if (!(settings == static_cast<const tProtocolSettings&>(other)) || IsFlowDifferent(other.m_Diagram))
        return true;
    if (ItemsDiffer(m_Results, other.m_Results,
                    [](const CResultProperties& a, const CResultProperties& b) { return a.Differs(b); }))
        return true;
    if (ItemsDiffer(m_Filters, other.m_Filters, [](const CFilter& a, const CFilter& b) { return a != b; }))
        return true;
    if (ImagesDiffer(m_Image.GetImage(), other.m_Image.GetImage()))
        return true;
    if (m_Behaviors.m_NextBehaviorId != other.m_Behaviors.m_NextBehaviorId ||
        ItemsDiffer(m_Behaviors.m_Items, other.m_Behaviors.m_Items, BehaviorsDiffer))
        return true;
    return false;
}

// Replaces both lists outright, so pointers to earlier events or actions dangle afterwards.
// Elements of other kinds, and those without a comma, stay in the text but yield nothing.
void CProtocol::BuildEventsActionsFromFlow(const wxString& diagram)
{
    m_Diagram = diagram;
    m_Events.clear();
    m_Actions.clear();
    for (const wxString& piece : SplitFlowText(diagram))
    {
        const int comma = piece.Find(',', true);
        if (comma == wxNOT_FOUND)
            continue;
        if (piece.StartsWith("uml_event"))
        {
            auto event = std::make_unique<CMyEvent>();
            event->FromText(piece.Mid(comma + 1), "|");
            m_Events.push_back(std::move(event));
        }
        else if (piece.StartsWith("uml_action"))
        {
            auto action = std::make_unique<CAction>();
            action->ParseParams(piece.Mid(comma + 1));
            m_Actions.push_back(std::move(action));
        }
    }
}

namespace
{

bool IsZoneEvent(const CMyEvent& event)
{
    return WatchesZone(event.m_Type);
}

bool FollowZone(CMyEvent& event, const std::map<int, int>& moved)
{
    // In events of other types m_IdZone is not treated as a zone id, so a chance match with a
    // moved id must not rewrite it.
    if (!IsZoneEvent(event))
        return false;
    // Looked up once and not followed further: with 3 to 5 and 5 to 9 in the map, an event on 3
    // ends on 5.
    const auto it = moved.find(event.m_IdZone);
    if (it == moved.end())
        return false;
    event.m_IdZone = it->second;
    return true;
}

// ",%d," items: the moved ids follow; a negative item is the outside of a positive id.
wxString FollowZoneSelection(const wxString& selection, const std::map<int, int>& moved)
{
    CStringTokenizer reader(selection, ",");
    // The loop writes a comma after each item only, so a leading one has to be put back here.
    wxString text = selection.StartsWith(",") ? wxString(",") : wxString();
    bool changed = false;
    while (reader.HasMore())
    {
        const wxString item = reader.NextString();
        if (item.empty())
            continue;
        long id = 0;
        if (item.ToLong(&id))
        {
            const auto it = moved.find(static_cast<int>(id));
            if (it != moved.end() && id == 0)
            {
                text += wxString::Format("%d,", it->second);
                changed = true;
                continue;
            }
        }
        text += item + ",";
    }
    // Unless something changed, the text goes back exactly as written, empty items included.
    return changed ? text : selection;
}

} // namespace

// The layer chooses the new ids, and the map it returns is then applied to whatever names a zone.
// Events and diagram text must both follow, or the next rebuild from the diagram would bring the
// old ids back.
std::map<int, int> CProtocol::MakeZoneIdsUnique()
{
    const std::map<int, int> moved = m_Zones.MakeZoneIdsUnique();
    if (moved.empty())
        return moved;
    for (const auto& event : m_Events)
        FollowZone(*event, moved);
    // The diagram text is what is stored: its zone events follow too, the rest kept as written.
    size_t from = 0;
    // The pieces are copies made before the loop, so m_Diagram can be edited while they are
    // walked.
    for (const wxString& piece : SplitFlowText(m_Diagram))
    {
        // Searching onward from the previous element keeps two identical elements apart: the
        // second is found at its own place.
        const size_t at = m_Diagram.find(piece, from);
        if (at == wxString::npos)
            continue;
        from = at + piece.length();
        const int comma = piece.Find(',', true);
        if (!piece.StartsWith("uml_event") || comma == wxNOT_FOUND)
            continue;
        CMyEvent event;
        event.FromText(piece.Mid(comma + 1), "|");
        if (!FollowZone(event, moved))
            continue;
        const wxString followed = piece.Left(comma + 1) + event.ToText("|");
        m_Diagram.replace(at, piece.length(), followed);
        // Steps over the new text, whose length may differ from the old, for instance when id 9
        // becomes 10.
        from = at + followed.length();
    }
    for (const auto& result : m_Results)
    {
        FollowZone(result->m_StartEvent, moved);
        FollowZone(result->m_EndEvent, moved);
        // Behaviour results list behaviours there, not zones.
        if (result->m_Type < 20 || result->m_Type > 25)
            result->m_Selection = FollowZoneSelection(result->m_Selection, moved);
    }
    return moved;
}

// Equal texts settle it at once; otherwise elements are compared in order, and only event and
// action records are parsed to see whether they mean the same.
bool CProtocol::IsFlowDifferent(const wxString& otherDiagram) const
{
    if (m_Diagram == otherDiagram)
        return false;
    const std::vector<wxString> mine = SplitFlowText(m_Diagram);
    const std::vector<wxString> theirs = SplitFlowText(otherDiagram);
    if (mine.size() != theirs.size())
        return true;
    for (size_t i = 0; i < mine.size(); ++i)
    {
        const wxString& a = mine[i];
        const wxString& b = theirs[i];
        if (a == b)
            continue;
        // Stands for pairs of different kinds and for other elements, whose differing text is all
        // there is to compare.
        bool differ = true;
        if (a.StartsWith("uml_event") && b.StartsWith("uml_event"))
            differ = FlowElementsDiffer<CMyEvent>(
                a, b, [](CMyEvent& e, const wxString& text) { e.FromText(text, "|"); },
                [](const CMyEvent& x, const CMyEvent& y) { return x.Definition() != y.Definition(); });
        else if (a.StartsWith("uml_action") && b.StartsWith("uml_action"))
            differ = FlowElementsDiffer<CAction>(
                a, b, [](CAction& action, const wxString& text) { action.ParseParams(text); },
                [](const CAction& x, const CAction& y) { return !(x == y); });
        if (differ)
            return true;
    }
    return false;
}

wxString CProtocol::FormatSecondaryArenas() const
{
    return m_Zones.FormatSecondaryArenas();
}

// Filters go first, then the rest are renumbered, then the results. m_Id must already be the
// copy's own, since it is written into each remaining filter.
void CProtocol::PurgeFiltersForCopy(int firstResultId, int firstFilterId, const CFieldArray& fields)
{
    // Fields of one protocol mean nothing to the protocol's copy.
    std::set<int> protocolFields;
    for (const auto& field : fields)
    {
        if (field && field->m_Category != kFieldOfAnimals && field->m_IdProtocol >= 0)
            protocolFields.insert(field->m_Id);
    }
    auto cannotFollow = [&](const CFilter& filter)
    {
        // Filters of type 1 are dropped without looking at their content; type 2 names up to two
        // fields, and the others are searched for field references in their formula.
        if (filter.m_Type == 1)
            return true;
        if (filter.m_Type == 2)
            return protocolFields.count(filter.m_IdField1) > 0 || protocolFields.count(filter.m_IdField2) > 0;
        // The closing bracket is part of the search, so field 1 is not found in "[vuf:12]".
        return std::any_of(protocolFields.begin(), protocolFields.end(),
                           [&](int id)
                           { return filter.m_Formule.Contains(wxString::Format("[vuf:%d]", id)); });
    };
    // Runs backwards so that an erase shifts only entries already visited.
    for (size_t i = m_Filters.size(); i-- > 0;)
    {
        if (!cannotFollow(*m_Filters[i]))
            continue;
        const int removed = m_Filters[i]->m_Id;
        for (auto& result : m_Results)
        {
            // Results pointing at the dropped filter fall back to -1, no default; otherwise its
            // old id could be taken for a new one later.
            if (result->m_DefaultFilter == removed)
                result->m_DefaultFilter = -1;
        }
        m_Filters.erase(m_Filters.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Old ids are mapped all at once: a new id may equal another filter's old one.
    std::map<int, int> newIds;
    int next = firstFilterId;
    for (auto& filter : m_Filters)
    {
        // With filters 4 and 5 and firstFilterId 5, the map holds 4 to 5 and 5 to 6. A result on 4
        // is looked up once and gets 5, not 6.
        newIds.emplace(filter->m_Id, next);
        filter->m_Id = next++;
        filter->m_IdProtocol = m_Id;
    }
    int nextResult = firstResultId;
    for (auto& result : m_Results)
    {
        const auto found = newIds.find(result->m_DefaultFilter);
        if (found != newIds.end())
            result->m_DefaultFilter = found->second;
        result->m_Id = nextResult++;
    }
}

CStage& CProtocol::AddDefaultStage()
{
    // The "::" is needed: the member of the same name would otherwise hide the free function.
    return ::AddDefaultStage(m_Stages);
}

wxString CProtocol::FormatParams() const
{
    return wxString::Format("%d|%d|", 0, m_AllowDifferentSizes ? 1 : 0);
}

void CProtocol::ParseParams(const wxString& text)
{
    CStringTokenizer tok(text, "|");
    bool end = false;
    // Reads past the leading version number, whose value is not used.
    tok.NextInt(end);
    const bool allow = tok.NextBool(end);
    m_AllowDifferentSizes = !end && allow;
}

bool CProtocol::ReadFlagColumn(const wxString& value)
{
    return !value.empty() && value != "0";
}

int CProtocol::ReadInactivityUnitColumn(const wxString& value)
{
    if (value.empty())
        return 1;
    long unit = 0;
    // Text that is no number gives 0, like an unknown unit: "2" stays 2, while "7" and "x" become
    // 0.
    if (!value.ToLong(&unit))
        return 0;
    return unit == 1 || unit == 2 ? static_cast<int>(unit) : 0;
}

CProtocol* FindProtocolById(const CProtocolArray& protocols, int id)
{
    if (id < 0)
        return nullptr;
    for (const auto& protocol : protocols)
    {
        if (protocol->m_Id == id)
            return protocol.get();
    }
    return nullptr;
}

void UpdateProtocolInList(CProtocolArray& protocols, const CProtocol& protocol)
{
    if (CProtocol* existing = FindProtocolById(protocols, protocol.m_Id))
    {
        // Copied in place, so pointers to the listed protocol stay valid and its stages and page
        // are kept.
        existing->CopyFrom(protocol);
        return;
    }
    auto position = protocols.begin();
    for (auto it = protocols.begin(); it != protocols.end(); ++it)
    {
        // Ends up behind the last smaller id: inserting 7 into 2, 5, 9 puts it before 9. With no
        // smaller id it goes to the front.
        if ((*it)->m_Id < protocol.m_Id)
            position = it + 1;
    }
    protocols.insert(position, std::make_unique<CProtocol>(protocol));
}

void DeleteAllProtocols(CProtocolArray& protocols)
{
    protocols.clear();
}

int GetMaxResultId(const CProtocolArray& protocols)
{
    int highest = 0;
    for (const auto& protocol : protocols)
    {
        for (const auto& result : protocol->m_Results)
            highest = std::max(highest, result->m_Id);
    }
    return highest;
}

int GetMaxFilterId(const CProtocolArray& protocols)
{
    int highest = 0;
    for (const auto& protocol : protocols)
        highest = std::max(highest, GetMaxFilterIdOfArray(protocol->m_Filters));
    return highest;
}

tChoiceList GetProtocolChoices(const CProtocolArray& protocols, int id, bool selectFirst)
{
    tChoiceList list;
    for (const auto& protocol : protocols)
    {
        // Taken before the entry is added, so the current size is its index. The first match wins
        // should an id occur twice.
        if (protocol->m_Id == id && list.m_Selection < 0)
            list.m_Selection = static_cast<int>(list.m_Entries.size());
        list.m_Entries.push_back({protocol->m_Name, protocol->m_Id});
    }
    if (list.m_Selection < 0 && selectFirst && !list.m_Entries.empty())
        list.m_Selection = 0;
    return list;
}
