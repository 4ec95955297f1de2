#pragma once

#include <filesystem>
#include <string>

namespace testlib
{

// Runs a script with the system's Python, which has the Debian workbook writers (openpyxl for
// .xlsx, xlwt for .xls); the script finds the output path in the variable `path`. True when the
// script ran without error and wrote the file.
bool WriteWorkbookWithPython(const std::filesystem::path& path, const std::string& script);

} // namespace testlib

namespace testlib
{

// Runs a script with the system's Python on an existing file (the variable `path`) and returns what
// it printed; empty when the script failed.
std::string RunPythonOnFile(const std::filesystem::path& path, const std::string& script);

} // namespace testlib
