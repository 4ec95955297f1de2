#include "testlib/Workbooks.h"

#include <cstdio>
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

namespace testlib
{

std::string RunPythonOnFile(const std::filesystem::path& path, const std::string& script)
{
    const std::filesystem::path scriptPath = path.string() + ".read.py";
    {
        std::ofstream out(scriptPath);
        out << "import sys\npath = sys.argv[1]\n" << script << "\n";
    }
    const std::string command = "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "'";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        if (pclose(pipe) != 0)
            output.clear();
    }
    std::error_code ec;
    std::filesystem::remove(scriptPath, ec);
    return output;
}

} // namespace testlib
