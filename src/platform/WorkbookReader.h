#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

struct WorkbookCell
{
    enum class Type
    {
        Empty,
        Number,
        Text,
        Boolean
    };
    Type type = Type::Empty;
    // Numbers and booleans (1, 0); dates and times as text.
    double number = 0.0;
    std::string text;
    // The cell holds a formula (.xlsx): the value is its cached result.
    bool formula = false;
};

// The cells of one sheet; rows and columns count from 0.
class WorkbookSheet
{
public:
    std::string name;

    // The first and last row holding a cell; -1 for both on an empty sheet.
    int FirstRow() const;
    int LastRow() const;
    // The last column holding a cell in any row; -1 on an empty sheet.
    int LastColumn() const;
    // An empty cell where the sheet has none.
    const WorkbookCell& Cell(int row, int col) const;
    // True with the value when the cell holds a number.
    bool Number(int row, int col, double& value) const;
    void Set(int row, int col, WorkbookCell cell);
    bool IsEmpty() const { return m_cells.empty(); }
    // By (row, column), row by row.
    using Entry = std::pair<std::pair<int, int>, WorkbookCell>;
    const std::vector<Entry>& Cells() const { return m_cells; }

private:
    // Sorted; readers give the cells in order, so a sheet is built by appending.
    std::vector<Entry> m_cells;
};

struct Workbook
{
    std::vector<WorkbookSheet> sheets;
};

enum class WorkbookFailure
{
    None,
    Unreadable,
    // Its parts inflate past the reader's limit.
    TooLarge,
    // A sheet holds more rows than the caller takes.
    TooManyRows,
    Cancelled
};

struct WorkbookReadOptions
{
    // The most bytes the parts read may inflate to, all together: ten times the largest file an
    // import takes, far above what such a file holds when it is no deflate bomb.
    std::uint64_t maxInflatedBytes = 512ull * 1024 * 1024;
    // The most rows a sheet may hold, so that a caller with a limit of its own stops reading
    // there; 0 for none.
    int maxRows = 0;
    // Called now and then from the reading thread with the share read, 0 to 1; false stops.
    std::function<bool(double done)> progress;
};

// Reads a workbook by its content: Office Open XML (.xlsx, .xlsm) or the older binary form (.xls).
// Cached results of formulas are read as values. An Open XML sheet is inflated and read in one
// streamed pass, so memory follows its cells, not its size; a package that declares or inflates
// past the limit is refused before anything is read into the book. False with a reason
// (English, for logs) when the file cannot be read; the book is then empty.
bool ReadWorkbook(const std::string& path, Workbook& book, std::string* reason = nullptr,
                  const WorkbookReadOptions& options = {}, WorkbookFailure* failure = nullptr);

// How a caller has a workbook read: ReadWorkbook itself, or the window layer's run of it under the
// progress window, whose Cancel ends it as WorkbookFailure::Cancelled.
using WorkbookReadFn = std::function<bool(const std::string& path, Workbook& book, std::string* reason,
                                          const WorkbookReadOptions& options, WorkbookFailure* failure)>;

} // namespace platform
