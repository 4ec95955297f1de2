#pragma once

// Reads a list of animals from a workbook (its first sheet) or a text file (one animal a line,
// tab or ";" between the cells) and creates or updates the experiment's animals row by row,
// telling what it does through a log. The first row names the columns: name, protocol, arena,
// notes and the user fields of animals. Nothing is written when the file or its header cannot
// be used. User-interface thread: it writes through the experiment.

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CAnimal;
class CExperiment;

class CAnimalImport
{
public:
    // A text and the number of line breaks that follow it.
    using Log = std::function<void(const wxString& text, int lineBreaks)>;

    struct tLimits
    {
        std::uint64_t m_nMaxBytes = 50ull * 1024 * 1024;
        int m_nMaxRows = 100000;
        int m_nMaxColumns = 256;
        std::size_t m_nMaxLineBytes = 64 * 1024;
    };

    CAnimalImport(CExperiment& experiment, Log log);

    // workbook: the file is a workbook rather than a text file.
    void Run(const wxString& path, bool workbook);

    tLimits m_Limits;
    int m_nUpdated = 0;
    int m_nCreated = 0;
    int m_nErrors = 0;

private:
    // One row as read: its cells, or why it cannot be used.
    struct tRow
    {
        int m_nNumber = 0;
        std::vector<wxString> m_Cells;
        // Set for a row that is logged and skipped.
        std::optional<wxString> m_Fault;
    };
    struct tTable
    {
        tRow m_Header;
        std::vector<tRow> m_Rows;
    };

    bool ReadWorkbook(const wxString& path, tTable& table);
    bool ReadTextFile(const wxString& path, tTable& table);
    bool ReadHeader(const std::vector<wxString>& cells);
    void ImportRow(const tRow& row);
    void SetAnimalCell(CAnimal& animal, int kind, const wxString& text, int row);
    void StoreAnimal(CAnimal& animal, int row);
    bool SameOnImportedColumns(const CAnimal& a, const CAnimal& b) const;
    void LogSummary();
    void Write(int textId, int lineBreaks);
    void Write(const wxString& text, int lineBreaks) { m_Log(text, lineBreaks); }

    CExperiment& m_Experiment;
    Log m_Log;
    // Per header column: -1 ignored, 0 name, 1 protocol, 2 arena, 3 notes, 100 + id a field.
    std::vector<int> m_Kinds;
};
