#pragma once

// Behaviour definitions of a protocol: what an observer scores by key while a test's video plays.
// User-interface thread, except the protocol copies an engine run gets.

#include "core/ChoiceList.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class CBehavior
{
public:
    CBehavior();

    int m_Id;
    int m_IdProtocol;
    wxString m_Name;
    // Character code of the scoring key: 'A'..'Z' or '0'..'9'.
    std::uint8_t m_Key;
    // 0 simple (lasts while the key is held), 1 toggle (one press starts it, the next ends it).
    int m_Type;
    // RGB, red in the low byte.
    int m_Color;
    // Display options, kept by the experiment rather than the protocol.
    int m_Visible;
    int m_ShowPositions;
    // Positions drawn: 0 start, 1 end, 2 middle frame, 3 start and end with m_Distance.
    int m_PositionMode;
    // Size class 0..5.
    int m_MarkerSize;
    // 0..10 000, in the ruler's base unit when m_DistanceInBaseUnit, else in ten times that unit.
    int m_Distance;
    int m_DistanceInBaseUnit;
};

// The behaviours of a protocol, owned, with the id the next new behaviour takes.
struct CBehaviorArray
{
    CBehaviorArray() = default;
    CBehaviorArray(const CBehaviorArray&) = delete;
    CBehaviorArray& operator=(const CBehaviorArray&) = delete;

    std::vector<std::unique_ptr<CBehavior>> m_Items;
    int m_NextBehaviorId = 1;
};

int GetBehaviorCount(const CBehaviorArray& behaviors);
// Null when the index is out of range.
CBehavior* GetBehaviorAt(CBehaviorArray& behaviors, int index);
const CBehavior* GetBehaviorAt(const CBehaviorArray& behaviors, int index);
void DeleteAllBehaviors(CBehaviorArray& behaviors);
// The next id and new copies of every behaviour.
void CopyBehaviors(CBehaviorArray& destination, const CBehaviorArray& source);

// The Behaviors column of Protocols, version 0; the display options are not in it.
wxString FormatBehaviorDefs(const CBehaviorArray& behaviors);
// Damaged records are dropped; the others take idProtocol and default display options.
void ParseBehaviorDefs(CBehaviorArray& behaviors, const wxString& text, int idProtocol);

// The ids of the hidden behaviours joined by ","; empty when none.
wxString GetHiddenBehaviorsText(const CBehaviorArray& behaviors);
// Position display options of the listed behaviours from the experiment's display text.
void SetBehaviorDisplayFromText(CBehaviorArray& behaviors, const wxString& text);

// The keys a behaviour may take: letters but B, C, N, V and X (the video's own shortcuts), then
// digits, without those another behaviour holds; currentKey is always offered.
tChoiceList GetBehaviorKeyChoices(const CBehaviorArray& behaviors, int currentKey);
tChoiceList GetPositionModeChoices(int mode);
tChoiceList GetMarkerSizeChoices(int size);
