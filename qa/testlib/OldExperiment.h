#pragma once

#include <wx/string.h>

#include <set>

namespace SQLite
{
class Database;
}

namespace testlib
{

// An empty experiment file as a program of schema version 0 to 23 made it: the current schema
// less what later upgrade steps add, with the intermediate forms (the Tests table before and
// after its rebuild at 6, no TestsPoints before 6, no Videos before 13). A version-0 file has
// no VersionDB row. db is left open on it.
void MakeOldExperimentFile(SQLite::Database& db, const wxString& path, int version);

// The per-test point table of a version-0 file.
void CreateOldPointTable(SQLite::Database& db, int idTest);

// Column names of a table, as PRAGMA table_info gives them.
std::set<wxString> ColumnsOf(SQLite::Database& db, const wxString& table);

} // namespace testlib
