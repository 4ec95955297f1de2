/*
 * Gives tests a folder and environment values of their own, both undone by destructors, and finds
 * the built program, the source tree and the sample data. Variables set by the caller win over the
 * paths worked out here, and the sample data lookup starts from the source tree found that way.
 */
#include "TempDir.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>

namespace testlib
{

namespace
{
std::filesystem::path TempRoot()
{
    // /var/tmp is disk-backed on Debian; /tmp may be tmpfs.
    for (const char* dir : {"/var/tmp", "/tmp"})
    {
        std::error_code ec;
        if (std::filesystem::is_directory(dir, ec))
            return dir;
    }
    return std::filesystem::temp_directory_path();
}
} // namespace

TempDir::TempDir()
{
    std::random_device rd;
    std::mt19937_64 gen(rd());
    for (;;)
    {
        auto candidate = TempRoot() / ("morvena-test-" + std::to_string(gen() % 100000000000ULL));
        std::error_code ec;
        // True only when this call made the folder; a name already taken gives false and another
        // number is drawn, so two tests never share a folder.
        if (std::filesystem::create_directory(candidate, ec))
        {
            m_path = candidate;
            return;
        }
    }
}

TempDir::~TempDir()
{
    // With an error code a failed removal is dropped instead of thrown out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

wxString TempDir::FileW(const wxString& name) const
{
    return wxString::FromUTF8(m_path.string()) + "/" + name;
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& content) const
{
    auto p = m_path / name;
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name)
{
    // The old value is copied because setenv may invalidate the pointer from getenv; m_had tells
    // an unset variable from an empty one.
    if (const char* old = std::getenv(name))
    {
        m_had = true;
        m_old = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv()
{
    if (m_had)
        setenv(m_name.c_str(), m_old.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

std::filesystem::path BinDir()
{
    if (const char* dir = std::getenv("MORVENA_BIN_DIR"))
        return dir;
    // Test programs live in build/qa/, the program and its files in build/bin/.
    std::error_code ec;
    // For /x/build/qa/test the two parent steps leave /x/build, giving /x/build/bin.
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin";
}

std::filesystem::path SourceDir()
{
    const char* dir = std::getenv("MORVENA_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path(MORVENA_SOURCE_ROOT);
}

std::filesystem::path SharedDataFile(const std::string& name)
{
    for (const std::filesystem::path& folder :
         {SourceDir() / ".." / "shared" / "data", std::filesystem::path("/work/shared/data")})
    {
        std::error_code ec;
        if (std::filesystem::exists(folder / name, ec))
            return folder / name;
    }
    return {};
}

} // namespace testlib
