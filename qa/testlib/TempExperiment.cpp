/*
 * Creates an experiment file for a test in a temporary folder and runs SQL on such files through a
 * connection of its own.
 */
#include "testlib/TempExperiment.h"

#include "experiment/ExperimentDb.h"

#include <sqlite3.h>

#include <stdexcept>

namespace testlib
{

// m_dir is declared before m_path, so the folder exists when the path is built from it.
TempExperiment::TempExperiment(const wxString& name) : m_path(m_dir.FileW(name))
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, &m_path, false, false, true))
        throw std::runtime_error("cannot create the experiment file " + m_path.utf8_string());
}

bool ExecuteSql(const wxString& path, std::initializer_list<const char*> statements, wxString* error)
{
    SQLite::Database db;
    if (db.Open(path) != SQLITE_OK)
    {
        if (error)
            *error = db.GetErrorMessage();
        return false;
    }
    // No transaction is opened here, so statements before a failing one are not undone.
    for (const char* sql : statements)
    {
        if (db.Execute(sql) != SQLITE_OK)
        {
            if (error)
                *error = wxString(sql) + ": " + db.GetErrorMessage();
            return false;
        }
    }
    return true;
}

} // namespace testlib
