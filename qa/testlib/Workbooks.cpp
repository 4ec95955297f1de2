#include "testlib/Workbooks.h"

#include <cstdlib>
#include <fstream>

namespace testlib
{

bool WriteWorkbookWithPython(const std::filesystem::path& path, const std::string& script)
{
    // The system interpreter, not one a user installed in front of it: that one lacks the writers.
    const std::filesystem::path scriptPath = path.string() + ".py";
    {
        std::ofstream out(scriptPath);
        out << "import sys\npath = sys.argv[1]\n" << script << "\n";
    }
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "'";
    const bool ran = std::system(command.c_str()) == 0;
    std::error_code ec;
    std::filesystem::remove(scriptPath, ec);
    return ran && std::filesystem::exists(path);
}

} // namespace testlib
