#pragma once

#include "testlib/TempDir.h"

#include <wx/string.h>

#include <initializer_list>

namespace testlib
{

// A fresh experiment file of the current schema in a folder of its own, removed with it.
class TempExperiment
{
public:
    explicit TempExperiment(const wxString& name = "experiment.mvdb");

    const wxString& Path() const { return m_path; }
    const TempDir& Dir() const { return m_dir; }

private:
    TempDir m_dir;
    wxString m_path;
};

// Runs each statement on the file in turn; false with the failing statement and its error in
// error at the first that fails.
bool ExecuteSql(const wxString& path, std::initializer_list<const char*> statements,
                wxString* error = nullptr);

} // namespace testlib
