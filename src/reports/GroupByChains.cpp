/*
 * Converts the stored group-by text into chains of levels and back, and tells which moves and sort
 * orders the experiment allows. Reading finds the part of the text that belongs to a protocol,
 * parses it item by item, drops fields the protocol cannot use, then fills in the list fields the
 * text does not name, inactive. Writing builds a fresh text from the chains. Nothing is kept
 * between calls: the experiment's current fields decide what a stored id still means.
 */
#include "reports/GroupByChains.h"

#include "animals/Field.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <algorithm>

namespace
{

bool IsListField(const CField& field)
{
    return field.m_Type == kFieldChoice || field.m_Type == kFieldZoneChoice;
}

bool IsAnimalListField(const CField& field)
{
    return field.m_Category == kFieldOfAnimals && IsListField(field);
}

// A negative m_IdProtocol marks a field that is not tied to one protocol, so it passes for
// whichever id is given.
bool IsTestListFieldOf(const CField& field, int idProtocol)
{
    return field.m_Category != kFieldOfAnimals && IsListField(field) &&
           (field.m_IdProtocol < 0 || field.m_IdProtocol == idProtocol);
}

bool HasLevel(const tGroupChain& chain, int idField)
{
    return std::any_of(chain.m_Levels.begin(), chain.m_Levels.end(),
                       [idField](const tGroupLevel& level) { return level.m_nField == idField; });
}

// Appends at the end of the chain, so ReadChain calls it just before it pushes the Animals level;
// that puts the added fields above that level.
void AppendMissingAnimalFields(const CExperiment& experiment, tGroupChain& chain)
{
    for (const auto& field : experiment.Fields())
        if (IsAnimalListField(*field) && !HasLevel(chain, field->m_Id))
            chain.m_Levels.push_back({field->m_Id, false});
}

long IntOf(const wxString& text)
{
    // Text without a number, such as an empty token, gives 0.
    long value = 0;
    text.ToLong(&value);
    return value;
}

// The levels of one protocol, read from text at pos up to the next section or the end.
tGroupChain ReadChain(const CExperiment& experiment, int idProtocol, const wxString& text, std::size_t pos)
{
    tGroupChain chain;
    chain.m_nProtocol = idProtocol;
    bool animals = false;
    // The '\0' escape character turns off wxSplit's backslash handling, so a separator splits
    // wherever it stands.
    const wxArrayString items = wxSplit(text.Mid(pos), '|', '\0');
    for (const wxString& item : items)
    {
        const wxArrayString tokens = wxSplit(item, ';', '\0');
        if (tokens.empty() || tokens[0].empty())
            continue;
        // The header of the next protocol's section ends this one.
        if (tokens[0] == "p")
            break;
        const wxString flag = tokens.size() > 1 ? tokens[1] : wxString();
        const int id = static_cast<int>(IntOf(tokens[0]));
        // An item without a flag is no level, nor is the -2 item that WriteGroupChains puts after
        // a section header.
        if (flag.empty() || id == -2)
            continue;
        if (id == kAnimalsLevel)
        {
            AppendMissingAnimalFields(experiment, chain);
            if (!animals)
                chain.m_Levels.push_back({kAnimalsLevel, flag == "1"});
            animals = true;
            continue;
        }
        const CField* field = experiment.FindField(id);
        if (!field || !IsListField(*field))
            continue;
        if (field->m_Category != kFieldOfAnimals && field->m_IdProtocol >= 0 &&
            field->m_IdProtocol != idProtocol)
            continue;
        chain.m_Levels.push_back({id, flag == "1"});
    }
    if (!animals)
    {
        AppendMissingAnimalFields(experiment, chain);
        chain.m_Levels.push_back({kAnimalsLevel, false});
    }
    // Missing test fields go last, as the innermost levels. With animal field 3 and test fields 7
    // and 9, "7;1|-1;0|" becomes 7 active, then 3, Animals and 9 inactive.
    for (const auto& field : experiment.Fields())
        if (IsTestListFieldOf(*field, idProtocol) && !HasLevel(chain, field->m_Id))
            chain.m_Levels.push_back({field->m_Id, false});
    return chain;
}

// The chain of a protocol's section; the default chain when the text has none.
tGroupChain ReadSection(const CExperiment& experiment, int idProtocol, const wxString& text, int version)
{
    // A version 0 text has no sections, so each protocol reads the same list and differs by the
    // fields it drops or adds.
    if (version == 0)
        return ReadChain(experiment, idProtocol, text, 0);
    // The bars on both sides keep id 1 from matching in "p;12"; the leading one is there even for
    // the first section, as "v;1" ends with it.
    const wxString header = wxString::Format("|p;%d|", idProtocol);
    const std::size_t at = text.find(header);
    // The lone -2 item yields no level, so ReadChain builds the chain from the experiment's
    // fields.
    if (at == wxString::npos)
        return ReadChain(experiment, idProtocol, "-2;1|", 0);
    return ReadChain(experiment, idProtocol, text, at + header.length());
}

bool IsAnimalField(const CExperiment& experiment, int idField)
{
    // The Animals level is negative and must not be looked up as a field.
    const CField* field = idField >= 0 ? experiment.FindField(idField) : nullptr;
    return field && field->m_Category == kFieldOfAnimals;
}

} // namespace

int GetGroupByVersion(const wxString& text)
{
    const wxString first = text.BeforeFirst('|');
    if (first.BeforeFirst(';') != "v")
        return 0;
    const int version = static_cast<int>(IntOf(first.AfterFirst(';').BeforeFirst(';')));
    return version > 1 ? 0 : version;
}

std::vector<tGroupChain> ReadGroupChains(const CExperiment& experiment, int mode, int idProtocol,
                                         const wxString& text)
{
    const wxString first = text.BeforeFirst('|');
    // GetGroupByVersion gives 0 both for a later version and for an old flat text. The later one
    // must be told apart here and emptied, or its items would be parsed as a flat chain.
    const bool newer = first.BeforeFirst(';') == "v" && IntOf(first.AfterFirst(';').BeforeFirst(';')) > 1;
    const wxString source = newer ? wxString() : text;
    const int version = GetGroupByVersion(source);

    std::vector<tGroupChain> chains;
    if (mode == kGroupByResults)
    {
        // A text without a section for this protocol shows the default chain, as the other modes do.
        if (idProtocol >= 0 && experiment.FindProtocol(idProtocol))
        {
            chains.push_back(ReadSection(experiment, idProtocol, source, version));
            // The section is found by the real id, which is cleared afterwards; WriteGroupChains
            // therefore needs idProtocol again in this mode.
            chains.back().m_nProtocol = -1;
        }
        return chains;
    }
    for (const auto& protocol : experiment.Protocols())
        chains.push_back(ReadSection(experiment, protocol->m_Id, source, version));
    return chains;
}

wxString WriteGroupChains(int mode, int idProtocol, const std::vector<tGroupChain>& chains,
                          const wxString& text)
{
    if (chains.empty())
        return text;
    // The old text is not merged in. Protocol 5 with field 3 active and Animals inactive gives
    // "v;1|p;5|-2;1|3;1|-1;0|".
    wxString out = "v;1|";
    for (const tGroupChain& chain : chains)
    {
        out += wxString::Format("p;%d|-2;%d|", mode == kGroupByResults ? idProtocol : chain.m_nProtocol, 1);
        for (const tGroupLevel& level : chain.m_Levels)
            out += wxString::Format("%d;%d|", level.m_nField, level.m_bActive ? 1 : 0);
        if (mode == kGroupByResults)
            break;
    }
    return out;
}

bool CanMoveLevelUp(const CExperiment& experiment, const tGroupChain& chain, std::size_t index)
{
    if (index == 0 || index >= chain.m_Levels.size())
        return false;
    // Moving up swaps with the level above, so Animals may pass a test field but not an animal
    // field.
    if (chain.m_Levels[index].m_nField == kAnimalsLevel)
        return !IsAnimalField(experiment, chain.m_Levels[index - 1].m_nField);
    return true;
}

bool CanMoveLevelDown(const CExperiment& experiment, const tGroupChain& chain, std::size_t index)
{
    // Adding to index, rather than subtracting from the size, keeps an empty chain from wrapping
    // round.
    if (index + 1 >= chain.m_Levels.size())
        return false;
    if (IsAnimalField(experiment, chain.m_Levels[index].m_nField))
        return chain.m_Levels[index + 1].m_nField != kAnimalsLevel;
    return true;
}

std::vector<tOrderChoice> GetOrderChoices(const CExperiment& experiment)
{
    std::vector<tOrderChoice> choices{{LangString(IDS_ALPHABETICAL_ORDER), -1},
                                      {LangString(IDS_ACQUISITION_DATE), -2}};
    for (const auto& field : experiment.Fields())
        if (field->m_Category != kFieldOfAnimals && IsListField(*field))
            choices.push_back({field->m_Name, field->m_Id});
    return choices;
}
