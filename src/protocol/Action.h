#pragma once

// Actions of a protocol's flow: what a run does when the event they hang on fires. A plain record;
// the flow hands copies to the video engine, which acts on the kind.

#include "protocol/Behavior.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

// The "FMP4" codec, first character in the low byte.
inline constexpr std::uint32_t kFourccFMP4 = 0x34504D46;

class CAction
{
public:
    // "%d|%d|%d|%d|%d|%d|%d|%d|", version 0.
    wxString FormatParams() const;
    // Reads up to the first empty or missing field; the fields after it keep their values.
    void ParseParams(const wxString& text);
    wxString GetDescription() const;

    bool operator==(const CAction&) const = default;

    int m_Id = -1;
    // 0 start tracking, 1 stop tracking, 2 start recording, 3 stop recording.
    int m_Kind = 0;
    std::uint32_t m_Fourcc = kFourccFMP4;
    // Carried through texts, copies and comparisons; nothing reads them.
    int m_ParamA = -1;
    int m_ParamB = 1;
    // The event whose firing emits this action.
    int m_IdEvent = -1;
    // With kind 0: also start recording the video.
    bool m_Record = false;
};

// Owns its actions.
using CActionArray = std::vector<std::unique_ptr<CAction>>;

// The kinds the action dialog offers: start and stop tracking.
tChoiceList GetActionKindChoices();
