#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string>

namespace testlib
{

// A fresh folder on a real disk (not tmpfs: the desktop trash refuses tmpfs), removed with its
// contents when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    // Path of a file inside the folder (not created).
    std::filesystem::path File(const std::string& name) const { return m_path / name; }
    wxString FileW(const wxString& name) const;
    // Writes bytes to a file inside the folder and returns its path.
    std::filesystem::path Write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

// The test's own copy of an environment variable, put back when the object goes.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    bool m_had = false;
    std::string m_old;
};

// Folder of the built program (language databases beside it), from MORVENA_BIN_DIR.
std::filesystem::path BinDir();
// Top of the source tree: MORVENA_SOURCE_DIR, else the tree the tests were built from.
std::filesystem::path SourceDir();
// A file of the project's shared sample data (the real recordings), beside the source tree or in
// the workplace's shared folder; empty when neither has it.
std::filesystem::path SharedDataFile(const std::string& name);

} // namespace testlib
