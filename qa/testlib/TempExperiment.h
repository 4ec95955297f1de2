#pragma once

#include "testlib/TempDir.h"

#include <wx/string.h>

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

} // namespace testlib
