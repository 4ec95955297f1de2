// Prints how fast workbooks are read and imported, and the peak memory of each step, every step
// in a process of its own:
// - a sheet of 200,000 rows x 10 cells with an inline-text header, read (rows a second, MiB);
// - a 1 MB package whose sheet inflates to 1 GB, declared honestly, then with a lying size;
// - the animals import of 90,000 rows (name, notes and eight number fields) from a text file and
//   from a workbook, and the 200,000-row sheet through the import (its row limit raised).
//
//   bench_workbook [FOLDER] [read|import]
#include "animals/ui/AnimalImport.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/WorkbookReader.h"
#include "testlib/TempExperiment.h"
#include "testlib/TestEnvironment.h"
#include "testlib/UiRecorder.h"
#include "testlib/Workbooks.h"

#include <wx/init.h>
#include <wx/log.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace
{

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the step in a child and prints its line with the child's peak memory.
void Measure(const char* name, const std::function<std::string()>& step)
{
    // A child inherits a copy of the unwritten output buffer, and its own flush would print that
    // text a second time.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    // The child runs the step and prints the start of the line; the parent waits, then completes
    // it with the memory figure.
    if (pid == 0)
    {
        const std::string line = step();
        std::printf("%-44s %s", name, line.c_str());
        // Needed because _exit doesn't flush the output buffer. Leaving that way also keeps the
        // child from running the exit handlers and destructors of objects it shares by copy with
        // the parent.
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // Linux gives ru_maxrss in KiB, hence the division by 1024. wait4 reports this child alone, so
    // an earlier, larger step doesn't hide a smaller one.
    std::printf(", peak %.0f MiB\n", usage.ru_maxrss / 1024.0);
}

// Column 'C' and row 5 give the reference C5. The column is a single letter, and the value goes
// into the XML as it is, so it must hold no characters that need escaping.
std::string Cell(char column, int row, const std::string& value, bool text)
{
    const std::string ref = std::string(1, column) + std::to_string(row);
    return text ? "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>"
                : "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
}

// Header "Name, Notes, F1..F8" inline; then per row a name, a text and eight numbers.
std::function<bool(std::string&)> AnimalRows(int rows)
{
    // The row counter is shared by all copies of the returned function and isn't reset, so each
    // package needs a new generator. Row 0 is the header, and row n is written as sheet row n + 1.
    auto row = std::make_shared<int>(0);
    return [=](std::string& chunk)
    {
        // At most 2,000 rows a call keep the chunk small. For 200,000 rows and the header, 100
        // full calls are followed by one that adds the last row and returns false, so a chunk
        // returned with false still has to be used.
        for (int n = 0; n < 2000 && *row <= rows; ++n, ++*row)
        {
            const int r = *row + 1;
            chunk += "<row r=\"" + std::to_string(r) + "\">";
            if (*row == 0)
            {
                chunk += Cell('A', r, "Name", true) + Cell('B', r, "Notes", true);
                for (int f = 1; f <= 8; ++f)
                    chunk += Cell(char('B' + f), r, "F" + std::to_string(f), true);
            }
            else
            {
                chunk += Cell('A', r, "Mouse " + std::to_string(*row), true) +
                         Cell('B', r, "cage " + std::to_string(*row % 40), true);
                // The remainder is taken before the division, so values run from 0 to 99.9: row 1
                // has 2.0 in F1, from (7 + 13) % 1000 / 10. The text list uses the same formula,
                // so both imports get the same numbers.
                for (int f = 1; f <= 8; ++f)
                    chunk += Cell(char('B' + f), r, std::to_string((*row * 7 + f * 13) % 1000 / 10.0), false);
            }
            chunk += "</row>";
        }
        return *row <= rows;
    };
}

// Gives the wanted number of spaces in pieces of at most 1 MiB, so 1 GiB takes 1,024 calls without
// ever being held whole. The last piece comes with false, and the count left is used up by a
// single pass.
std::function<bool(std::string&)> Spaces(std::int64_t bytes)
{
    auto left = std::make_shared<std::int64_t>(bytes);
    return [left](std::string& chunk)
    {
        const std::int64_t n = std::min<std::int64_t>(*left, 1 << 20);
        chunk.assign(static_cast<std::size_t>(n), ' ');
        *left -= n;
        return *left > 0;
    };
}

// The row count serves only to work out the rate of a successful read, and must include the
// header. A failed read reports its time and the reader's reason instead.
std::string ReadStep(const std::filesystem::path& path, int rows)
{
    platform::Workbook book;
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = platform::ReadWorkbook(path.string(), book, &reason);
    const double s = Seconds(start);
    char line[200];
    if (ok)
        std::snprintf(line, sizeof line, "%.2f s, %.0f rows/s, %zu cells", s, rows / s,
                      book.sheets[0].Cells().size());
    else
        std::snprintf(line, sizeof line, "refused in %.3f s: %s", s, reason.c_str());
    return line;
}

std::string ImportStep(const wxString& experimentPath, const std::filesystem::path& list, bool workbook,
                       int maxRows)
{
    testlib::UiRecorder ui;
    CExperiment experiment;
    if (!experiment.Open(experimentPath, false) || !experiment.FinishWorkingCopy())
        return "cannot open the experiment";
    CAnimalImport import(experiment, [](const wxString&, int) {});
    import.m_Limits.m_nMaxRows = maxRows;
    // Only the import is timed, including its reading of the list; opening the experiment is left
    // out.
    const auto start = std::chrono::steady_clock::now();
    import.Run(wxString::FromUTF8(list.string()), workbook);
    const double s = Seconds(start);
    char line[200];
    // The rate counts the animals created, not the rows of the list, so rows that create none
    // lower it.
    std::snprintf(line, sizeof line, "%.2f s, %.0f rows/s, %d created, %zu animals", s, import.m_nCreated / s,
                  import.m_nCreated, experiment.Animals().size());
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    // SetActiveTarget hands back the previous target, which the caller then owns.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    // The log's texts come from the language database, as in the program.
    AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
    AppCore().m_Language.SetInterfaceLanguage(1033);
    // The choice is the second argument, so a folder must come before it. "read" leaves out the
    // imports, "import" leaves out the reading, and anything else runs both.
    const std::string only = argc > 2 ? argv[2] : "";
    // mkdtemp replaces the six X's in place, so it needs a writable string, and the path is taken
    // from it only afterwards.
    std::string folderTemplate = std::string(argc > 1 ? argv[1] : "/var/tmp") + "/bench_workbook_XXXXXX";
    if (!mkdtemp(folderTemplate.data()))
        return 1;
    const std::filesystem::path folder = folderTemplate;

    const auto big = folder / "rows.xlsx";
    // Made whatever the choice, as both the first reading and the last import use it.
    testlib::WriteXlsxPackage(big, testlib::OneSheetBook(AnimalRows(200000)));
    std::printf("200,000 x 10 sheet: %.1f MB\n", std::filesystem::file_size(big) / 1e6);
    if (only != "import")
        Measure("read 200,000 rows x 10 cells", [&] { return ReadStep(big, 200001); });

    for (const bool lying : {false, true})
    {
        if (only == "import")
            break;
        const auto bomb = folder / "bomb.xlsx";
        // Built anew on each pass, because writing a package uses up its generator.
        auto parts = testlib::OneSheetBook(Spaces(1ll << 30));
        // Only the declared size changes, to 4,096 bytes; the content is still 1,073,741,824 bytes
        // of spaces.
        if (lying)
            parts.back().declaredSize = 4096;
        testlib::WriteXlsxPackage(bomb, parts);
        std::printf("bomb: %.1f MB inflating to 1 GiB%s\n", std::filesystem::file_size(bomb) / 1e6,
                    lying ? ", declaring 4 KiB" : "");
        Measure(lying ? "read the lying bomb" : "read the bomb", [&] { return ReadStep(bomb, 0); });
    }

    if (only != "read")
    {
        testlib::TempExperiment experiment("animals.mvdb");
        std::string fields;
        // Builds one row of values per field, with Ids 101 to 108. The names F1 to F8 match the
        // column headers of both lists.
        for (int f = 1; f <= 8; ++f)
            fields += std::string(f > 1 ? "," : "") + "(" + std::to_string(100 + f) + ", 'F" +
                      std::to_string(f) + "', 1, 0, -1, '', " + std::to_string(f) + ")";
        const std::string insert =
            "insert into Fields(Id, Name, Type, Category, IdProtocol, Unit, Ordre) values " + fields;
        testlib::ExecuteSql(experiment.Path(),
                            {"insert into Protocols(Id, Name) values (1, 'Maze')", insert.c_str()});
        const auto text = folder / "animals.txt";
        {
            // The inner block closes the stream, so the whole list is on disk before a child reads
            // it.
            std::ofstream out(text);
            out << "Name;Notes;F1;F2;F3;F4;F5;F6;F7;F8\n";
            for (int i = 1; i <= 90000; ++i)
            {
                out << "Mouse " << i << ";cage " << i % 40;
                for (int f = 1; f <= 8; ++f)
                    out << ";" << (i * 7 + f * 13) % 1000 / 10.0;
                out << "\n";
            }
        }
        const auto book = folder / "animals.xlsx";
        testlib::WriteXlsxPackage(book, testlib::OneSheetBook(AnimalRows(90000)));
        Measure("import 90,000 animals from text",
                [&] { return ImportStep(experiment.Path(), text, false, 100000); });
        Measure("import 90,000 animals from a workbook",
                [&] { return ImportStep(experiment.Path(), book, true, 100000); });
        // The limit is raised from the 100,000 of the other two imports, which would be too low
        // for this sheet.
        Measure("import the 200,000-row sheet",
                [&] { return ImportStep(experiment.Path(), big, true, 200000); });
    }
    std::filesystem::remove_all(folder);
    return 0;
}
