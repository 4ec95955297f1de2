#pragma once

// Per-protocol grouping levels read from a group-by text: for each protocol, the list fields and
// the Animals level (-1) by which its tests are grouped, outermost first. The experiment keeps
// those of its general grouping; the report grid reads its own at every build. The lookups take
// the experiment's fields because a field deleted since the text was written must drop out.

#include "animals/Field.h"
#include "protocol/Protocol.h"

#include <wx/string.h>

#include <memory>
#include <vector>

struct CTabStructProt
{
    // -1 stands for every protocol; the reader never makes such an entry.
    int m_IdProtocol = -1;
    // Field ids (0 or more) and -1 for the Animals level.
    std::vector<int> m_Items;
};

using CTabStructProtArray = std::vector<std::unique_ptr<CTabStructProt>>;

void FreeProtocolIntLists(CTabStructProtArray& lists);
// Replaces the lists by those of the text; entries left without items are dropped.
void ParseProtocolIntLists(CTabStructProtArray& lists, const wxString& text, const CFieldArray& fields,
                           const CProtocolArray& protocols);
// Removes the field items that no longer exist or belong to a test field of another protocol.
void PurgeProtocolIntList(CTabStructProt& entry, const CFieldArray& fields);
// The levels of the protocol's entry (purged first); 0 when it has none.
int GetProtocolIntListCount(CTabStructProtArray& lists, int idProtocol, const CFieldArray& fields);
int GetMaxProtocolIntListCount(const CTabStructProtArray& lists);
// INT_MAX when the protocol has no entry or the entry no such level.
int GetProtocolIntListItem(const CTabStructProtArray& lists, int idProtocol, int index);
