#pragma once

// Rows of the experiment file read or written on their own, outside the loading of a whole
// experiment: an animal of another file for the import, a result filter from its editor, the
// compaction of the file.

#include "db/SQLite.h"

#include <wx/string.h>

class CAnimal;
class CFilter;

// The animal of the record's id; fields receives its Fields text unparsed. True when the row
// was found and no error is recorded.
bool LoadAnimal(SQLite::Database& db, CAnimal& animal, wxString& fields);

// The id the table's next new row takes: one past the highest it ever gave, 1 before its first
// row or when the read fails.
int ReadNextRowId(SQLite::Database& db, const wxString& table);

// Rebuilds the file at path without its free pages, on a connection of its own; the SQLite code
// of the open or of the rebuild.
int CompactExperimentFile(const wxString& path);

// Inserts or updates the filter's row in its own transaction; a new filter takes the new row id.
bool SaveFilter(SQLite::Database& db, CFilter& filter);
// The filter's row, inside the caller's write transaction; the SQLite code.
int DeleteFilterRow(SQLite::Database& db, int idFilter);
