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

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace testlib
{

// One part of a package written by WriteXlsxPackage: its bytes come from a generator called
// until it returns false, so that parts far larger than memory can be made.
struct tPackagePart
{
    std::string name;
    std::function<bool(std::string& chunk)> next;
    // When set, the directory declares this size instead of the real one (a lying package).
    std::int64_t declaredSize = -1;
};

// A deflated zip package of the parts, in order; false on a write error.
bool WriteXlsxPackage(const std::filesystem::path& path, const std::vector<tPackagePart>& parts);

// The parts of a one-sheet book around the sheet's <sheetData> content, which the generator
// gives row by row; a shared string table when sharedStrings is not empty.
std::vector<tPackagePart> OneSheetBook(std::function<bool(std::string& rows)> sheetData,
                                       std::vector<std::string> sharedStrings = {});

// A generator of one fixed text.
std::function<bool(std::string&)> Once(std::string text);

} // namespace testlib
