#include "testlib/TempExperiment.h"

#include "experiment/ExperimentDb.h"

#include <stdexcept>

namespace testlib
{

TempExperiment::TempExperiment(const wxString& name) : m_path(m_dir.FileW(name))
{
    SQLite::Database db;
    if (!OpenExperimentDb(db, &m_path, false, false, true))
        throw std::runtime_error("cannot create the experiment file " + m_path.utf8_string());
}

} // namespace testlib
