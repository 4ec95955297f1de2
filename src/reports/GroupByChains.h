#pragma once

// The group-by text as chains of levels, one chain per protocol: what the group-by dialog shows
// and edits. A text is "v;1|" then, per protocol, "p;<id>|-2;1|" and "<field>;<active>|" levels,
// outermost first (-1 the Animals level); older texts are one flat chain for every protocol.
// Fields that are gone, not lists, or test fields of another protocol drop out; missing list
// fields are added, inactive, so that every chain offers every level it may use, with every
// animal field above the Animals level.

#include <wx/string.h>

#include <vector>

class CExperiment;

inline constexpr int kGroupByWorkspace = 0;
inline constexpr int kGroupByTestsList = 1;
inline constexpr int kGroupByResults = 2;
inline constexpr int kAnimalsLevel = -1;

struct tGroupLevel
{
    // A list field's id, or kAnimalsLevel.
    int m_nField = kAnimalsLevel;
    bool m_bActive = false;
    bool operator==(const tGroupLevel&) const = default;
};

struct tGroupChain
{
    // -1 in the results mode, whose single chain has no protocol row.
    int m_nProtocol = -1;
    std::vector<tGroupLevel> m_Levels;
};

// 0 or 1; a text of a later version counts as empty (0).
int GetGroupByVersion(const wxString& text);
// One chain per protocol of the experiment in its order; in the results mode the protocol's
// chain alone (none when the protocol does not exist).
std::vector<tGroupChain> ReadGroupChains(const CExperiment& experiment, int mode, int idProtocol,
                                         const wxString& text);
// The version 1 text of the chains; text unchanged when there is none.
wxString WriteGroupChains(int mode, int idProtocol, const std::vector<tGroupChain>& chains,
                          const wxString& text);

// Moves that keep every animal field above the Animals level.
bool CanMoveLevelUp(const CExperiment& experiment, const tGroupChain& chain, std::size_t index);
bool CanMoveLevelDown(const CExperiment& experiment, const tGroupChain& chain, std::size_t index);

struct tOrderChoice
{
    wxString m_strText;
    int m_nData = -1;
};
// Alphabetical, acquisition date, then every test list field of every protocol by name.
std::vector<tOrderChoice> GetOrderChoices(const CExperiment& experiment);
