#pragma once

// Reads a list of animals from a workbook (its first sheet) or a text file (one animal a line,
// tab or ";" between the cells) and creates or updates the experiment's animals, telling what it
// does through a log. The first row names the columns: name, protocol, arena, notes and the user
// fields of animals. Nothing is written when the file or its header cannot be used, and the rows
// are written in one transaction: a cancel, a failure or a kill leaves no animal of the file.
//
// Prepare and Finish run on the user-interface thread; Work, between them, on any thread: it reads
// only what Prepare copied of the experiment and writes through a connection of its own.

#include "animals/AnimalSize.h"
#include "animals/Field.h"
#include "core/LangFormat.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class CAnimal;
class CAnimalsContext;

class CAnimalImport
{
public:
    // A text and the number of line breaks that follow it.
    using Log = std::function<void(const wxString& text, int lineBreaks)>;
    // Called from Work with a status text (empty: unchanged) and a share done, 0 to 100; false
    // asks the import to stop.
    using Progress = std::function<bool(const wxString& status, int percent)>;

    struct tLimits
    {
        std::uint64_t m_nMaxBytes = 50ull * 1024 * 1024;
        int m_nMaxRows = 100000;
        int m_nMaxColumns = 256;
        std::size_t m_nMaxLineBytes = 64 * 1024;
    };

    CAnimalImport(CAnimalsContext& experiment, Log log);
    ~CAnimalImport();

    // The three steps at once on the calling thread (user-interface thread).
    void Run(const wxString& path, bool workbook);

    void Prepare();
    // workbook: the file is a workbook rather than a text file.
    void Work(const wxString& path, bool workbook, const Progress& progress = {});
    // Gives the experiment what was written and the log its lines.
    void Finish();

    tLimits m_Limits;
    int m_nUpdated = 0;
    int m_nCreated = 0;
    int m_nErrors = 0;
    bool m_bCancelled = false;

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
    struct tProtocol
    {
        int m_Id = -1;
        wxString m_Name;
        wxString m_MainArena;
        std::vector<wxString> m_Arenas;
    };
    // What Work needs of the experiment, copied by Prepare.
    struct tContext
    {
        bool m_bReadOnly = false;
        std::vector<tProtocol> m_Protocols;
        CFieldArray m_Fields;
        // Per list field: the display texts of its choices, lower case and trimmed, with their ids.
        std::map<int, std::vector<std::pair<wxString, int>>> m_Choices;
        tAnimalSize m_DefaultSize;
        // The experiment's animals and those the file creates, found by exact name; the first of
        // a name wins, as in the list.
        std::vector<std::unique_ptr<CAnimal>> m_Animals;
        std::map<wxString, CAnimal*> m_ByName;
    };

    bool ReadWorkbook(const wxString& path, tTable& table, const Progress& progress);
    bool ReadTextFile(const wxString& path, tTable& table);
    bool ReadHeader(const std::vector<wxString>& cells);
    void ImportRow(const tRow& row);
    void SetAnimalCell(CAnimal& animal, int kind, const wxString& text, int row);
    void StoreAnimal(CAnimal& animal, int row);
    bool SameOnImportedColumns(const CAnimal& a, const CAnimal& b) const;
    const tProtocol* FindProtocol(int id) const;
    const CField* FindField(int id) const;
    void LogSummary();
    // The language texts, each read once: the log takes one or two a row.
    struct tText
    {
        wxString m_Text;
        wxString m_Builtin;
    };
    const tText& CachedText(int id);
    wxString Text(int id) { return CachedText(id).m_Text; }
    template <class... A> wxString Text(int id, const A&... args)
    {
        const tText& text = CachedText(id);
        return FormatChecked(text.m_Text, text.m_Builtin, args...);
    }
    void Write(int textId, int lineBreaks);
    void Write(const wxString& text, int lineBreaks) { m_Lines.emplace_back(text, lineBreaks); }

    CAnimalsContext& m_Experiment;
    Log m_Log;
    tContext m_Context;
    // Per header column: -1 ignored, 0 name, 1 protocol, 2 arena, 3 notes, 100 + id a field.
    std::vector<int> m_Kinds;
    // The log of Work, given to Log by Finish.
    std::vector<std::pair<wxString, int>> m_Lines;
    // The database of the running write; null outside it or once a write failed.
    class CWrite;
    std::unique_ptr<CWrite> m_pWrite;
    // Written and committed: given to the experiment by Finish.
    std::vector<std::unique_ptr<CAnimal>> m_Created;
    std::vector<const CAnimal*> m_Changed;
    // Created or changed already.
    std::set<const CAnimal*> m_Marked;
    std::map<int, tText> m_Texts;
};
