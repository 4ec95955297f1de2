#pragma once

// A whole protocol in the experiment file: its row of Protocols with the screenshot, its rows of
// Zones, Results and Filters. Each call takes a database the caller opened on the working file.
// User-interface thread, or a worker with its own database and protocol.

#include "animals/Field.h"
#include "db/SQLite.h"
#include "protocol/Protocol.h"

#include <wx/string.h>

#include <functional>
#include <map>
#include <vector>

// Fills the protocol, whose id the caller set, from row (positioned on its row of Protocols) and
// from the other tables; the caller passes a reset protocol. A failing query leaves that part
// empty, a screenshot that does not decode leaves the picture empty. Opens no transaction.
// Returns the zones that took new ids (old id to new id) because the file gave them no unique
// positive one; the protocol's own references already follow.
std::map<int, int> LoadProtocol(SQLite::Database& db, CProtocol& protocol, const SQLite::Table& row);

// The same from the protocol's row of that id, which the protocol then takes. False, the protocol
// as passed, when the file has no such row; a failing read stays in the database's last error.
bool LoadProtocolRow(SQLite::Database& db, CProtocol& protocol, int idProtocol);

// Writes the protocol inside the caller's transaction and stops at the first failing statement,
// whose code and message stay in the database's last error. A protocol of id -1, and new results
// and filters, take their new row ids, which the caller puts back (tProtocolIds) when the commit
// fails. dropCached deletes the cached values of its reports and calls markResultsOutOfDate.
void SaveProtocol(SQLite::Database& db, CProtocol& protocol, bool dropCached,
                  const std::function<void()>& markResultsOutOfDate = {});

// The ids SaveProtocol may hand out. A rolled-back write keeps none of its rows, so the protocol
// must go back to its ids of before, or its next save would update rows that do not exist.
struct tProtocolIds
{
    int m_Protocol = -1;
    std::vector<int> m_Results;
    std::vector<int> m_Filters;
    std::vector<int> m_FilterProtocols;
};
tProtocolIds GetProtocolIds(const CProtocol& protocol);
void RestoreProtocolIds(CProtocol& protocol, const tProtocolIds& ids);

// SaveProtocol in a transaction of its own, ended by CommitExperimentWrite; on failure the
// protocol keeps its ids of before. True when committed.
bool WriteProtocol(SQLite::Database& db, CProtocol& protocol, bool dropCached,
                   const std::function<void()>& markResultsOutOfDate = {});

// What a copy needs of the open experiment.
struct tProtocolCopyContext
{
    // The experiment's protocols: names the copy must not take; the copy joins them once committed.
    CProtocolArray* m_pProtocols = nullptr;
    // The experiment's user fields, for the filters that cannot follow the copy.
    const CFieldArray* m_pFields = nullptr;
    std::function<void()> m_MarkResultsOutOfDate;
    // Copies the user fields bound to one protocol to another, inside the copy's transaction.
    std::function<void(SQLite::Database& db, int fromProtocol, int toProtocol)> m_CopyProtocolFields;
};

// The name of a copy: text 259 with the name, then "%s ( %d )" of it with 2 to 11 while taken;
// the last one tried is taken anyway. Names compared case-sensitively.
wxString MakeProtocolCopyName(const wxString& name, const CProtocolArray& protocols);

// The caller passes a protocol just loaded; it becomes the copy (new name, id -1, results and
// filters renumbered) before anything is written, then is written and committed. True when
// committed; the copy then carries its new id and is in the experiment's list.
bool CopyProtocol(SQLite::Database& db, CProtocol& protocol, const tProtocolCopyContext& context);

// Some test of the protocol is analysed. False when the database is closed or the query fails.
bool CountAnalysedTestsOfProtocol(SQLite::Database& db, int idProtocol);
