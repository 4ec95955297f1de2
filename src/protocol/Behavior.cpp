/*
 * Keeps a protocol's behaviours, converts them to and from text, and builds the choice lists for
 * editing them. Definitions and display settings travel in separate texts: ParseBehaviorDefs
 * rebuilds the list, and SetBehaviorDisplayFromText then finds behaviours in it by id, so
 * definitions must be read first. The array owns its behaviours, so clearing, copying into or
 * parsing into it ends the life of pointers got from GetBehaviorAt.
 */
#include "protocol/Behavior.h"

#include "core/AppCore.h"
#include "core/Helpers.h"
#include "core/StringTokenizer.h"

#include "LangIds.h"

#include <algorithm>

namespace
{
constexpr int kDefsVersion = 0;
constexpr int kPositionModeText = IDS_BEHAVIOR_POS_START;
constexpr int kMarkerSizeText = 1374;

// The texts need consecutive ids, as entry i shows text firstText + i and carries the value i.
tChoiceList NumberedChoices(int firstText, int count, int value, int fallback)
{
    tChoiceList list;
    for (int i = 0; i < count; ++i)
        list.m_Entries.push_back({LangString(firstText + i), i});
    // Value and index are the same here, so a value in range selects itself: of six sizes, 4
    // selects entry 4, while 6 or -1 selects the fallback.
    list.m_Selection = value >= 0 && value < count ? value : fallback;
    return list;
}
} // namespace

// The position and marker members are not part of the definitions text, so parsed behaviours keep
// these defaults until display settings are applied. The random colour is replaced by the stored
// one.
CBehavior::CBehavior()
    : m_Id(-1), m_IdProtocol(-1), m_Key(0), m_Type(1), m_Color(static_cast<int>(GetRandomColor())),
      m_Visible(1), m_ShowPositions(0), m_PositionMode(2), m_MarkerSize(2), m_Distance(2),
      m_DistanceInBaseUnit(0)
{
}

int GetBehaviorCount(const CBehaviorArray& behaviors)
{
    return static_cast<int>(behaviors.m_Items.size());
}

CBehavior* GetBehaviorAt(CBehaviorArray& behaviors, int index)
{
    if (index < 0 || index >= GetBehaviorCount(behaviors))
        return nullptr;
    return behaviors.m_Items[static_cast<std::size_t>(index)].get();
}

const CBehavior* GetBehaviorAt(const CBehaviorArray& behaviors, int index)
{
    // The cast only reuses the lookup above, which changes nothing, and the result is const again.
    return GetBehaviorAt(const_cast<CBehaviorArray&>(behaviors), index);
}

void DeleteAllBehaviors(CBehaviorArray& behaviors)
{
    // m_NextBehaviorId is left as it was.
    behaviors.m_Items.clear();
}

void CopyBehaviors(CBehaviorArray& destination, const CBehaviorArray& source)
{
    // Clearing the destination would otherwise empty the source before it is read.
    if (&destination == &source)
        return;
    destination.m_Items.clear();
    destination.m_NextBehaviorId = source.m_NextBehaviorId;
    for (const auto& behavior : source.m_Items)
        destination.m_Items.push_back(std::make_unique<CBehavior>(*behavior));
}

wxString FormatBehaviorDefs(const CBehaviorArray& behaviors)
{
    // With next id 3 and one behaviour the text is "0|3|1|2;Rest;82;1;255": version, next id,
    // count, then one record of id, name, key, type and colour.
    wxString text =
        wxString::Format("%d|%d|%d", kDefsVersion, behaviors.m_NextBehaviorId, GetBehaviorCount(behaviors));
    for (const auto& b : behaviors.m_Items)
        // The name is joined rather than formatted: "%s" would cut it at a stray NUL.
        text += wxString::Format("|%d;", b->m_Id) + b->m_Name +
                wxString::Format(";%d;%d;%d", static_cast<int>(b->m_Key), b->m_Type, b->m_Color);
    return text;
}

void ParseBehaviorDefs(CBehaviorArray& behaviors, const wxString& text, int idProtocol)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    // The old list goes even when the text is empty; the next id then stays.
    behaviors.m_Items.clear();
    if (trimmed.empty())
        return;

    CStringTokenizer tok(trimmed, "|");
    bool end = false;
    tok.NextInt(end);
    const int nextId = tok.NextInt(end);
    if (!end)
        behaviors.m_NextBehaviorId = nextId;
    // The count is not trusted: each behaviour comes with its own record.
    tok.NextInt(end);

    while (tok.HasMore())
    {
        CStringTokenizer fields(tok.NextString(), ";");
        bool missing = false;
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = fields.NextInt(missing);
        behavior->m_Name = fields.NextString();
        behavior->m_Key = static_cast<std::uint8_t>(fields.NextInt(missing));
        behavior->m_Type = fields.NextInt(missing);
        behavior->m_Color = fields.NextInt(missing);
        behavior->m_IdProtocol = idProtocol;
        // A record lacking a number, or with a type of 2 or more, is dropped alone and reading
        // goes on with the next.
        if (!missing && behavior->m_Type < 2)
            behaviors.m_Items.push_back(std::move(behavior));
    }
}

wxString GetHiddenBehaviorsText(const CBehaviorArray& behaviors)
{
    wxString text;
    for (const auto& b : behaviors.m_Items)
    {
        if (b->m_Visible != 0)
            continue;
        if (!text.empty())
            text += ",";
        text += wxString::Format("%d", b->m_Id);
    }
    return text;
}

void SetBehaviorDisplayFromText(CBehaviorArray& behaviors, const wxString& text)
{
    CStringTokenizer tok(text, ",");
    bool end = false;
    // The first number is skipped, then groups of six follow: "0,5,1,2,3,10,0" makes behaviour 5
    // show positions with mode 2, size 3, distance 10 and no base unit.
    tok.NextInt(end);
    while (!end)
    {
        const int id = tok.NextInt(end);
        const bool show = tok.NextBool(end);
        const int mode = tok.NextInt(end);
        const int size = tok.NextInt(end);
        const int distance = tok.NextInt(end);
        const int baseUnit = tok.NextInt(end);
        // An incomplete last group is ignored whole; groups before it have already been applied.
        if (end)
            break;
        for (auto& b : behaviors.m_Items)
        {
            if (b->m_Id != id)
                continue;
            b->m_ShowPositions = show ? 1 : 0;
            // A mode of 4 or more keeps the present one, while the group's other values still
            // apply.
            if (mode < 4)
                b->m_PositionMode = mode;
            b->m_MarkerSize = size;
            b->m_Distance = std::max(distance, 0);
            b->m_DistanceInBaseUnit = baseUnit != 0 ? 1 : 0;
            break;
        }
    }
}

tChoiceList GetBehaviorKeyChoices(const CBehaviorArray& behaviors, int currentKey)
{
    auto taken = [&](int key)
    {
        // The current key is exempt, so a behaviour being edited still finds its own key in the
        // list.
        return key != currentKey && std::any_of(behaviors.m_Items.begin(), behaviors.m_Items.end(),
                                                [key](const auto& b) { return b->m_Key == key; });
    };
    wxString keys;
    for (char c = 'A'; c <= 'Z'; ++c)
        if (c != 'B' && c != 'C' && c != 'N' && c != 'V' && c != 'X')
            keys += c;
    for (char c = '0'; c <= '9'; ++c)
        keys += c;

    tChoiceList list;
    for (wxUniChar c : keys)
    {
        const int code = static_cast<int>(c.GetValue());
        if (taken(code))
            continue;
        // The size before the push is the index this entry is about to get.
        if (code == currentKey)
            list.m_Selection = static_cast<int>(list.m_Entries.size());
        list.m_Entries.push_back({wxString(c), code});
    }
    // A current key outside the letters and digits offered, such as the 0 of a new behaviour,
    // falls to the first free key.
    if (list.m_Selection < 0 && !list.m_Entries.empty())
        list.m_Selection = 0;
    return list;
}

tChoiceList GetPositionModeChoices(int mode)
{
    // The fallback 2 is also the constructor's default mode.
    return NumberedChoices(kPositionModeText, 4, mode, 2);
}

tChoiceList GetMarkerSizeChoices(int size)
{
    return NumberedChoices(kMarkerSizeText, 6, size, 2);
}
