/*
 * Imports animals from a workbook or a separated text file into the experiment, creating new ones
 * and updating those whose name is already there. Prepare copies protocols, fields and animals
 * into m_Context, Work reads the file and writes its rows in one database transaction, and Finish
 * hands the results to the experiment and sends the log. They must run in that order for each
 * import, as Run does: Work alters the copies, and only Prepare makes them fresh. Both readers
 * produce the same tTable; ReadHeader turns its header into m_Kinds, which says what each column
 * means for each row. Messages gather in m_Lines until Finish.
 */
#include "animals/ui/AnimalImport.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "core/AppCore.h"
#include "core/Helpers.h"
#include "experiment/AnimalRepository.h"
#include "experiment/AnimalsContext.h"
#include "experiment/ExperimentDb.h"
#include "experiment/FieldRepository.h"
#include "experiment/ProtocolRepository.h"
#include "experiment/TestNameTemplate.h"
#include "experiment/TestRows.h"
#include "platform/WorkbookReader.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/ffile.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{

// Column kinds as kept in m_Kinds. Values from kFieldBase on mean a user field, as kFieldBase plus
// its id: field 7 is kind 107. The fixed kinds must stay below kFieldBase, since that comparison
// tells the two apart.
constexpr int kIgnored = -1;
constexpr int kName = 0;
constexpr int kProtocol = 1;
constexpr int kArena = 2;
constexpr int kNotes = 3;
constexpr int kFieldBase = 100;
// The arena of a row that gave none.
constexpr int kNoArena = -2;

wxString Lower(const wxString& text)
{
    return text.Lower();
}

wxString LowerTrimmed(const wxString& text)
{
    return wxString(text).Trim(true).Trim(false).Lower();
}

// A number cell as the user typed it: whole numbers without decimals.
wxString NumberText(double value)
{
    // A spreadsheet stores 12 as a floating-point number; it becomes "12" here, so it can match a
    // name or choice written that way. Under 1e15 whole numbers are exact in a double and fit the
    // cast.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return wxString::Format("%lld", static_cast<long long>(value));
    return wxString::FromCDouble(value);
}

// The cells of one line, read back as the text export quotes them.
bool SplitLine(const wxString& line, wxUniChar separator, std::vector<wxString>& cells)
{
    cells.clear();
    wxString cell;
    bool quoted = false;
    bool atStart = true;
    for (std::size_t i = 0; i < line.length(); ++i)
    {
        const wxUniChar c = line[i];
        if (quoted)
        {
            if (c == '"' && i + 1 < line.length() && line[i + 1] == '"')
            {
                cell += '"';
                ++i;
            }
            else if (c == '"')
                quoted = false;
            else
                cell += c;
            continue;
        }
        if (c == '"' && atStart)
        {
            // Clearing atStart here also makes a quoted empty cell at the end of the line count as
            // a cell.
            quoted = true;
            atStart = false;
        }
        else if (c == separator)
        {
            cells.push_back(cell);
            cell.clear();
            atStart = true;
        }
        else
        {
            cell += c;
            atStart = false;
        }
    }
    // A separator at the very end gives no further cell.
    if (!cell.empty() || !atStart || cells.empty())
        cells.push_back(cell);
    return !quoted;
}

// An open quote goes on into the next line: a quoted cell may hold line breaks.
bool HasOpenQuote(const wxString& line, wxUniChar separator)
{
    std::vector<wxString> cells;
    return !SplitLine(line, separator, cells);
}

} // namespace

// The database connection and the transaction of one import, living together in m_pWrite while the
// rows are stored.
class CAnimalImport::CWrite
{
public:
    // Members are initialised in the order they are declared, so m_Db must come first, then
    // m_Open, whose initialiser opens it, and then the transaction that starts on it. Destruction
    // runs backwards and ends the transaction before the connection.
    CWrite() : m_Open(OpenExperimentDb(m_Db, nullptr, false, false, false)), m_Transaction(m_Db) {}
    SQLite::Database m_Db;
    bool m_Open;
    SQLite::Transaction m_Transaction;
    bool m_bFailed = false;
};

CAnimalImport::CAnimalImport(CAnimalsContext& experiment, Log log)
    : m_Experiment(experiment), m_Log(std::move(log))
{
}

CAnimalImport::~CAnimalImport() = default;

void CAnimalImport::Write(int textId, int lineBreaks)
{
    Write(Text(textId), lineBreaks);
}

const CAnimalImport::tText& CAnimalImport::CachedText(int id)
{
    // The two lookups are made only when the id is new to the map; later calls return the stored
    // pair until Prepare clears it.
    auto [it, added] = m_Texts.try_emplace(id);
    if (added)
        it->second = {LangString(id), BuiltinLangString(id)};
    return it->second;
}

void CAnimalImport::Run(const wxString& path, bool workbook)
{
    Prepare();
    Work(path, workbook);
    Finish();
}

// Takes everything Work needs from the experiment as copies. Changes made by rows land in these
// copies first, so an import that fails leaves the experiment's own animals untouched.
void CAnimalImport::Prepare()
{
    m_Context = tContext();
    // The interface language may have changed since the last import.
    m_Texts.clear();
    m_Context.m_bReadOnly = m_Experiment.IsReadOnly(false);
    for (const auto& protocol : m_Experiment.Protocols())
    {
        tProtocol copy;
        copy.m_Id = protocol->m_Id;
        copy.m_Name = protocol->m_Name;
        copy.m_MainArena = protocol->m_Zones.m_MainArenaName;
        for (const auto& arena : protocol->m_Zones.m_SecondaryArenas)
            copy.m_Arenas.push_back(arena.m_Name);
        m_Context.m_Protocols.push_back(std::move(copy));
    }
    const ZoneNameLookup names = MakeZoneNameLookup(m_Experiment);
    for (const auto& field : m_Experiment.Fields())
    {
        m_Context.m_Fields.push_back(std::make_unique<CField>(*field));
        // Only list choices of animal fields are matched by text, so only they get a table. Texts
        // are trimmed and in lower case here, once, rather than for each row.
        if (field->m_Category != kFieldOfAnimals || field->m_Type != kFieldChoice)
            continue;
        auto& choices = m_Context.m_Choices[field->m_Id];
        for (const auto& choice : field->m_Choices)
            choices.emplace_back(LowerTrimmed(choice->GetText(false, names)), choice->m_Id);
    }
    m_Context.m_DefaultSize = m_Experiment.GetDefaultAnimalSize();
    for (const auto& animal : m_Experiment.Animals())
    {
        auto copy = std::make_unique<CAnimal>();
        // The animals are copied with the experiment's fields, so values that no longer fit a
        // field are left behind. m_ByName points to objects owned by m_Animals, which keep their
        // addresses when the vector grows.
        copy->CopyFrom(*animal, m_Experiment.Fields());
        m_Context.m_ByName.emplace(copy->m_Name, copy.get());
        m_Context.m_Animals.push_back(std::move(copy));
    }
}

// Checks come in order of cost: read-only state, existence and size before the file is read, row
// and column counts before the header, and the header before the database is opened. Each early
// return leaves a message for Finish to log. All results of an earlier run are cleared first.
void CAnimalImport::Work(const wxString& path, bool workbook, const Progress& progress)
{
    m_nUpdated = m_nCreated = m_nErrors = 0;
    m_bCancelled = false;
    m_Kinds.clear();
    m_Lines.clear();
    m_Created.clear();
    m_Changed.clear();
    m_Marked.clear();
    if (m_Context.m_bReadOnly)
    {
        Write(IDS_MSG_READ_ONLY, 1);
        return;
    }
    const wxString name = wxFileName(path).GetFullName();
    if (path.empty() || !wxFileName::FileExists(path))
    {
        Write(Text(IDS_IMPORT_CANNOT_READ, name), 1);
        return;
    }
    const wxULongLong bytes = wxFileName::GetSize(path);
    if (bytes == wxInvalidSize)
    {
        Write(Text(IDS_IMPORT_CANNOT_READ, name), 1);
        return;
    }
    if (bytes.GetValue() > m_Limits.m_nMaxBytes)
    {
        Write(Text(IDS_IMPORT_TOO_LARGE, static_cast<int>(m_Limits.m_nMaxBytes / (1024 * 1024))), 1);
        return;
    }

    // An empty progress function is allowed, as Run passes none. Returning false from it cancels
    // the import.
    if (progress && !progress(Text(IDS_IMPORT_READING, name), 0))
        m_bCancelled = true;
    tTable table;
    if (m_bCancelled || !(workbook ? ReadWorkbook(path, table, progress) : ReadTextFile(path, table)))
    {
        // A reader that fails by itself has already written its reason. After a cancel the log
        // holds just the cancel message.
        if (m_bCancelled)
        {
            m_Lines.clear();
            Write(IDS_IMPORT_CANCELLED, 1);
        }
        return;
    }
    if (static_cast<int>(table.m_Rows.size()) > m_Limits.m_nMaxRows)
    {
        Write(Text(IDS_IMPORT_TOO_MANY_ROWS, m_Limits.m_nMaxRows), 1);
        return;
    }
    if (static_cast<int>(table.m_Header.m_Cells.size()) > m_Limits.m_nMaxColumns)
    {
        Write(Text(IDS_IMPORT_TOO_MANY_COLUMNS, m_Limits.m_nMaxColumns), 1);
        return;
    }
    if (!ReadHeader(table.m_Header.m_Cells))
        return;

    // Marks the end of the messages written before the rows, so that a failure can remove the row
    // messages and nothing else.
    const std::size_t kept = m_Lines.size();
    m_pWrite = std::make_unique<CWrite>();
    // m_bFailed ends the row loop, and a failed opening keeps it from starting. Whether the import
    // counts as written is decided by the commit below.
    m_pWrite->m_bFailed = !m_pWrite->m_Open || !m_pWrite->m_Transaction;
    const int total = static_cast<int>(table.m_Rows.size());
    for (int i = 0; i < total && !m_pWrite->m_bFailed; ++i)
    {
        // Asked once per 256 rows. Reading takes the first half of the scale and rows the second:
        // row index 256 of 1000 gives 50 + 12800 / 1000 = 62. The long long factor keeps the
        // product from overflowing an int.
        if (progress && i % 256 == 0 &&
            !progress(Text(IDS_IMPORT_PROGRESS, i + 1, total), 50 + static_cast<int>(50LL * i / total)))
        {
            m_bCancelled = true;
            break;
        }
        ImportRow(table.m_Rows[static_cast<std::size_t>(i)]);
    }
    m_Kinds.clear();
    bool written = false;
    if (m_bCancelled)
        m_pWrite->m_Transaction.Rollback();
    else
        // A failed statement is told here, with the database's reason, and rolled back.
        written = CommitExperimentWrite(m_pWrite->m_Transaction);
    // Ends the transaction object and the connection here, before Finish passes the animals on.
    m_pWrite.reset();
    if (!written)
    {
        // Nothing of the file is in the experiment: what the rows said would mislead.
        m_Lines.resize(kept);
        // Dropping the created animals leaves entries in m_ByName without an object, and the
        // copies may hold changes that were rolled back. The context must not be used for another
        // Work after this; Finish discards it.
        m_Created.clear();
        m_Changed.clear();
        m_nUpdated = m_nCreated = m_nErrors = 0;
        Write(m_bCancelled ? IDS_IMPORT_CANCELLED : IDS_IMPORT_NOT_WRITTEN, 1);
        return;
    }
    LogSummary();
}

void CAnimalImport::Finish()
{
    wxString log;
    for (const auto& [text, breaks] : m_Lines)
    {
        log += text;
        // A break count below zero is taken as none, since the conversion to an unsigned size
        // would make it huge.
        log += wxString('\n', static_cast<std::size_t>(std::max(breaks, 0)));
    }
    m_Lines.clear();
    // m_Changed points to animals owned by m_Context, so they must be adopted before the context
    // is replaced below. The created animals are moved and change owner.
    m_Experiment.AdoptWrittenAnimals(std::move(m_Created), m_Changed);
    m_Created.clear();
    m_Changed.clear();
    m_Marked.clear();
    m_Context = tContext();
    // Called last, with the import's state already cleared, and as one text rather than line by
    // line.
    if (!log.empty())
        m_Log(log, 0);
}

const CAnimalImport::tProtocol* CAnimalImport::FindProtocol(int id) const
{
    for (const tProtocol& protocol : m_Context.m_Protocols)
        if (protocol.m_Id == id)
            return &protocol;
    return nullptr;
}

const CField* CAnimalImport::FindField(int id) const
{
    return FindFieldById(m_Context.m_Fields, id);
}

// Takes the first sheet only and turns each cell into text, so that the rest of the import need
// not know which kind of file it came from. Returns false with a message written, except after a
// cancel, which Work reports.
bool CAnimalImport::ReadWorkbook(const wxString& path, tTable& table, const Progress& progress)
{
    platform::Workbook book;
    const wxString name = wxFileName(path).GetFullName();
    platform::WorkbookReadOptions options;
    // The header and the rows the import takes, and one more to tell that there are too many.
    options.maxRows = m_Limits.m_nMaxRows + 2;
    // Scales the reader's share done, 0 to 1, to the first half of the progress range. The empty
    // text leaves the file message to the caller's first report.
    if (progress)
        options.progress = [&](double done) { return progress(wxString(), static_cast<int>(done * 50)); };
    platform::WorkbookFailure failure = platform::WorkbookFailure::None;
    std::string reason;
    // Read by its content, so that the name's extension and its case do not matter.
    const bool read = platform::ReadWorkbook(std::string(path.utf8_str()), book, &reason, options, &failure);
    if (failure == platform::WorkbookFailure::Cancelled)
    {
        m_bCancelled = true;
        return false;
    }
    if (failure == platform::WorkbookFailure::TooManyRows)
    {
        Write(Text(IDS_IMPORT_TOO_MANY_ROWS, m_Limits.m_nMaxRows), 1);
        return false;
    }
    if (failure == platform::WorkbookFailure::TooLarge)
    {
        Write(Text(IDS_IMPORT_INFLATES_TOO_MUCH, name,
                   static_cast<int>(options.maxInflatedBytes / (1024 * 1024))),
              1);
        return false;
    }
    if (!read || book.sheets.empty())
    {
        Write(Text(IDS_IMPORT_CANNOT_READ, name), 1);
        return false;
    }
    const platform::WorkbookSheet& sheet = book.sheets.front();
    const int first = sheet.FirstRow();
    if (first < 0)
    {
        Write(IDS_IMPORT_NO_COLUMN, 2);
        return false;
    }
    const int lastColumn = sheet.LastColumn();
    // LastColumn counts from 0, so a sheet of exactly m_nMaxColumns columns ends at one less than
    // the limit.
    if (lastColumn >= m_Limits.m_nMaxColumns)
    {
        Write(Text(IDS_IMPORT_TOO_MANY_COLUMNS, m_Limits.m_nMaxColumns), 1);
        return false;
    }
    // The difference is the number of rows after the header: with the header at 0 and the last row
    // at 1000 there are 1000.
    if (sheet.LastRow() - first > m_Limits.m_nMaxRows)
    {
        Write(Text(IDS_IMPORT_TOO_MANY_ROWS, m_Limits.m_nMaxRows), 1);
        return false;
    }
    // A fault is noted in the row rather than stopping the read, so one bad row costs only itself.
    // With several faults in a row, the last one found is reported.
    auto readRow = [&](int r, std::size_t columns)
    {
        tRow row;
        // As the user's spreadsheet numbers its rows.
        row.m_nNumber = r + 1;
        for (std::size_t c = 0; c < columns; ++c)
        {
            const platform::WorkbookCell& cell = sheet.Cell(r, static_cast<int>(c));
            if (cell.formula)
                // A formula is never evaluated here: its row is not imported.
                row.m_Fault = Text(IDS_IMPORT_FAULT_FORMULA);
            switch (cell.type)
            {
            case platform::WorkbookCell::Type::Text:
                row.m_Cells.push_back(wxString::FromUTF8(cell.text));
                // FromUTF8 gives an empty string for invalid bytes, so a non-empty cell that turns
                // empty was wrongly encoded.
                if (cell.text.find('\0') != std::string::npos)
                    row.m_Fault = Text(IDS_IMPORT_FAULT_NUL);
                else if (!cell.text.empty() && row.m_Cells.back().empty())
                    row.m_Fault = Text(IDS_IMPORT_FAULT_ENCODING);
                break;
            case platform::WorkbookCell::Type::Number:
                row.m_Cells.push_back(NumberText(cell.number));
                break;
            case platform::WorkbookCell::Type::Boolean:
                row.m_Cells.push_back(cell.number != 0 ? "1" : "0");
                break;
            default:
                row.m_Cells.push_back(wxString());
                break;
            }
        }
        return row;
    };
    // The header decides the width: every later row is read to the same number of columns. A fault
    // in it ends the import, as the columns would be uncertain.
    table.m_Header = readRow(first, static_cast<std::size_t>(lastColumn + 1));
    if (table.m_Header.m_Fault)
    {
        Write(Text(IDS_IMPORT_BAD_ROW, table.m_Header.m_nNumber, *table.m_Header.m_Fault), 1);
        return false;
    }
    for (int r = first + 1; r <= sheet.LastRow(); ++r)
        table.m_Rows.push_back(readRow(r, table.m_Header.m_Cells.size()));
    return true;
}

// Reads the bytes, cuts them into lines, takes the first line that is not blank as the header, and
// joins lines again where a quoted cell spans them. Rows with a fault are kept in the table, so
// that ImportRow can report them by number.
bool CAnimalImport::ReadTextFile(const wxString& path, tTable& table)
{
    const wxString name = wxFileName(path).GetFullName();
    wxFFile file(path, "rb");
    std::string bytes;
    if (!file.IsOpened())
    {
        Write(Text(IDS_IMPORT_CANNOT_READ, name), 1);
        return false;
    }
    {
        char buffer[65536];
        std::size_t read = 0;
        while ((read = file.Read(buffer, sizeof buffer)) > 0)
        {
            bytes.append(buffer, read);
            // Checked again while reading, because the file may have grown since Work asked for
            // its size.
            if (bytes.size() > m_Limits.m_nMaxBytes)
            {
                Write(Text(IDS_IMPORT_TOO_LARGE, static_cast<int>(m_Limits.m_nMaxBytes / (1024 * 1024))), 1);
                return false;
            }
        }
        if (file.Error())
        {
            Write(Text(IDS_IMPORT_CANNOT_READ, name), 1);
            return false;
        }
    }
    // Removes a UTF-8 byte order mark, which would otherwise stick to the first column's name and
    // keep it from being recognised.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);

    // Physical lines, "\r" dropped.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size())
    {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        std::erase(line, '\r');
        lines.push_back(std::move(line));
        start = end + 1;
    }
    // Counts physical lines, one of them for the header, so blank lines and the extra lines of
    // quoted cells use up the limit too.
    if (lines.size() > static_cast<std::size_t>(m_Limits.m_nMaxRows) + 1)
    {
        Write(Text(IDS_IMPORT_TOO_MANY_ROWS, m_Limits.m_nMaxRows), 1);
        return false;
    }

    std::size_t i = 0;
    wxUniChar separator = ';';
    bool header = false;
    while (i < lines.size())
    {
        // The row's first line, as a spreadsheet opening the file numbers it.
        const int number = static_cast<int>(i) + 1;
        tRow row;
        row.m_nNumber = number;
        const std::string& raw = lines[i++];
        wxString line = wxString::FromUTF8(raw);
        if (raw.size() > m_Limits.m_nMaxLineBytes)
            row.m_Fault = Text(IDS_IMPORT_FAULT_LENGTH);
        else if (raw.find('\0') != std::string::npos)
            row.m_Fault = Text(IDS_IMPORT_FAULT_NUL);
        else if (!raw.empty() && line.empty())
            row.m_Fault = Text(IDS_IMPORT_FAULT_ENCODING);
        if (!header)
        {
            if (row.m_Fault)
            {
                Write(Text(IDS_IMPORT_BAD_ROW, number, *row.m_Fault), 1);
                return false;
            }
            if (wxString(line).Trim(true).Trim(false).empty())
                continue;
            const auto tabs = std::count(raw.begin(), raw.end(), '\t');
            const auto semicolons = std::count(raw.begin(), raw.end(), ';');
            // At least one separator is required, so a header of a single bare column name is
            // refused.
            if (tabs == 0 && semicolons == 0)
            {
                Write(IDS_IMPORT_NO_COLUMN, 2);
                return false;
            }
            // The more frequent character wins, and a tie goes to the semicolon. The choice holds
            // for the whole file.
            separator = tabs > semicolons ? '\t' : ';';
            SplitLine(line, separator, table.m_Header.m_Cells);
            table.m_Header.m_nNumber = number;
            header = true;
            continue;
        }
        // A quoted cell may run over several lines.
        while (!row.m_Fault && HasOpenQuote(line, separator) && i < lines.size())
        {
            const std::string& next = lines[i++];
            const wxString more = wxString::FromUTF8(next);
            if (next.find('\0') != std::string::npos)
                row.m_Fault = Text(IDS_IMPORT_FAULT_NUL);
            else if (!next.empty() && more.empty())
                row.m_Fault = Text(IDS_IMPORT_FAULT_ENCODING);
            line += "\n" + more;
            if (line.utf8_str().length() > m_Limits.m_nMaxLineBytes)
                row.m_Fault = Text(IDS_IMPORT_FAULT_LENGTH);
        }
        // Empty lines are not rows.
        if (!row.m_Fault && wxString(line).Trim(true).Trim(false).empty())
            continue;
        // Still open here means that the file ended inside a quoted cell.
        if (!row.m_Fault && !SplitLine(line, separator, row.m_Cells))
            row.m_Fault = Text(IDS_IMPORT_FAULT_QUOTE);
        // Cells beyond the header have no column kind and are cut off. Shorter rows stay short,
        // and ImportRow reads the absent cells as empty.
        if (row.m_Cells.size() > table.m_Header.m_Cells.size())
            row.m_Cells.resize(table.m_Header.m_Cells.size());
        table.m_Rows.push_back(std::move(row));
    }
    if (!header)
    {
        Write(IDS_IMPORT_NO_COLUMN, 2);
        return false;
    }
    return true;
}

// Fills m_Kinds with one entry per column, in file order, since ImportRow uses the same index for
// cells and kinds. Columns without a title are ignored, but an unknown title or a missing name
// column abandons the import. All such errors are collected before returning, so the user sees
// them together.
bool CAnimalImport::ReadHeader(const std::vector<wxString>& cells)
{
    int errors = 0;
    bool hasName = false;
    wxString unknown;
    for (const wxString& cell : cells)
    {
        const wxString text = Lower(cell);
        int kind = kIgnored;
        if (text.empty())
            kind = kIgnored;
        else if (text == "nom" || text == "name")
            kind = kName;
        else if (text == "protocole" || text == "protocol")
            kind = kProtocol;
        else if (text == wxString::FromUTF8("arène") || text == "arene" || text == "arena")
            kind = kArena;
        else if (text == "note" || text == "notes")
            kind = kNotes;
        else
        {
            // Reached only when no fixed title matched, so a user field called "name" or "notes"
            // cannot be addressed by a column. Among fields with the same name the first is used.
            for (const auto& field : m_Context.m_Fields)
            {
                if (field->m_Category == kFieldOfAnimals && LowerTrimmed(field->m_Name) == text)
                {
                    kind = kFieldBase + field->m_Id;
                    break;
                }
            }
            if (kind == kIgnored)
            {
                ++errors;
                unknown += Text(IDS_IMPORT_UNKNOWN_COLUMN, cell) + "\r\n\r\n";
            }
        }
        hasName = hasName || kind == kName;
        m_Kinds.push_back(kind);
    }
    if (m_Kinds.empty())
    {
        Write(IDS_IMPORT_NO_COLUMN, 2);
        return false;
    }
    if (!hasName)
    {
        Write(IDS_IMPORT_NO_NAME_COLUMN, 2);
        ++errors;
    }
    if (!unknown.empty())
        Write(unknown.Left(unknown.length() - 4), 2);
    if (errors > 0)
    {
        Write(Text(IDS_IMPORT_ABANDONED, errors), 1);
        m_Kinds.clear();
        return false;
    }
    return true;
}

// Builds a temporary animal from the cells, then lets StoreAnimal decide whether it is new or an
// update. A faulty row is counted and skipped before any of its cells are used.
void CAnimalImport::ImportRow(const tRow& row)
{
    if (row.m_Fault)
    {
        Write(Text(IDS_IMPORT_BAD_ROW, row.m_nNumber, *row.m_Fault), 1);
        ++m_nErrors;
        return;
    }
    CAnimal animal;
    animal.m_Name.clear();
    animal.m_IdDefaultProtocol = -1;
    animal.m_IdDefaultArena = kNoArena;
    std::optional<wxString> arenaLater;
    for (std::size_t c = 0; c < m_Kinds.size(); ++c)
    {
        const wxString text = c < row.m_Cells.size() ? row.m_Cells[c] : wxString();
        // An arena name has a meaning only within a protocol. When the arena column stands before
        // the protocol column, its text waits until all cells are read; if no protocol was
        // recognised by then, it is dropped.
        if (m_Kinds[c] == kArena && animal.m_IdDefaultProtocol < 0)
            arenaLater = text;
        else
            SetAnimalCell(animal, m_Kinds[c], text, row.m_nNumber);
    }
    if (arenaLater && animal.m_IdDefaultProtocol >= 0)
        SetAnimalCell(animal, kArena, *arenaLater, row.m_nNumber);
    StoreAnimal(animal, row.m_nNumber);
}

// Puts one cell into the animal. A protocol or arena name that matches nothing is left unset
// without a message, as StoreAnimal reports it once for the row. A refused field value is reported
// and counted here, and the rest of the row goes on.
void CAnimalImport::SetAnimalCell(CAnimal& animal, int kind, const wxString& text, int row)
{
    const wxString lower = Lower(text);
    switch (kind)
    {
    case kName:
        animal.m_Name = text;
        return;
    case kNotes:
        animal.m_Notes = text;
        return;
    case kProtocol:
        for (const tProtocol& protocol : m_Context.m_Protocols)
        {
            if (LowerTrimmed(protocol.m_Name) == lower)
            {
                animal.m_IdDefaultProtocol = protocol.m_Id;
                break;
            }
        }
        return;
    case kArena:
    {
        // Needs the protocol set beforehand, which ImportRow sees to. The main arena is tried
        // before the secondary ones, so it wins if they share a name.
        const tProtocol* protocol = FindProtocol(animal.m_IdDefaultProtocol);
        if (protocol == nullptr)
            return;
        if (LowerTrimmed(protocol->m_MainArena) == lower)
            animal.m_IdDefaultArena = -1;
        else
        {
            for (std::size_t k = 0; k < protocol->m_Arenas.size(); ++k)
            {
                if (LowerTrimmed(protocol->m_Arenas[k]) == lower)
                {
                    animal.m_IdDefaultArena = static_cast<int>(k);
                    break;
                }
            }
        }
        return;
    }
    default:
        break;
    }
    if (kind < kFieldBase)
        return;
    const CField* field = FindField(kind - kFieldBase);
    if (field == nullptr || field->m_Category != kFieldOfAnimals)
        return;
    if (field->m_Type == kFieldText)
    {
        // The stored text of the values would cut such a value.
        if (text.find_first_of("|;") != wxString::npos)
        {
            Write(Text(IDS_IMPORT_SEPARATOR_VALUE, row, field->m_Name), 1);
            ++m_nErrors;
            return;
        }
        animal.SetFieldText(field->m_Id, text);
    }
    else if (field->m_Type == kFieldNumeric)
    {
        wxString number = text;
        // Accepts a decimal comma: "12,5" is read as 12.5. A text that is not a number, the empty
        // text included, is stored as 0.
        number.Replace(",", ".");
        double value = 0;
        if (!wxString(number).Trim(true).Trim(false).ToCDouble(&value))
            value = 0;
        animal.SetFieldNumber(field->m_Id, value);
    }
    else if (field->m_Type == kFieldChoice)
    {
        if (text.empty())
        {
            Write(Text(IDS_IMPORT_EMPTY_CHOICE, row, field->m_Name), 1);
            ++m_nErrors;
            return;
        }
        for (const auto& [choice, id] : m_Context.m_Choices[field->m_Id])
        {
            // Both sides are in lower case, but the cell is not trimmed while the choice texts
            // are.
            if (choice == lower)
            {
                animal.SetFieldChoice(field->m_Id, id);
                return;
            }
        }
        Write(Text(IDS_IMPORT_NO_CHOICE_MATCH, row, text, field->m_Name), 1);
        ++m_nErrors;
    }
}

// Compares just what the file's columns can change. The name is left out, because the two animals
// were paired by it.
bool CAnimalImport::SameOnImportedColumns(const CAnimal& a, const CAnimal& b) const
{
    for (const int kind : m_Kinds)
    {
        if ((kind == kProtocol || kind == kArena) &&
            (a.m_IdDefaultProtocol != b.m_IdDefaultProtocol || a.m_IdDefaultArena != b.m_IdDefaultArena))
            return false;
        if (kind == kNotes && a.m_Notes != b.m_Notes)
            return false;
        if (kind < kFieldBase)
            continue;
        const tFieldContent* va = a.FindFieldContent(kind - kFieldBase);
        const tFieldContent* vb = b.FindFieldContent(kind - kFieldBase);
        // Two absent values are equal; a value on one side only is a difference.
        if (va == nullptr || vb == nullptr)
        {
            if (va != vb)
                return false;
            continue;
        }
        if (va->m_Type != vb->m_Type)
            return false;
        if ((va->m_Type == kFieldText && va->m_Text != vb->m_Text) ||
            (va->m_Type == kFieldNumeric && va->m_dValue != vb->m_dValue) ||
            (va->m_Type == kFieldChoice && va->m_IdChoice != vb->m_IdChoice) ||
            (va->m_Type != kFieldText && va->m_Type != kFieldNumeric && va->m_Type != kFieldChoice))
            return false;
    }
    return true;
}

// Settles protocol and arena first, then creates or updates by exact name. Nothing in the context
// changes until the database write for the row has succeeded, and a failed write sets m_bFailed,
// which ends the loop in Work.
void CAnimalImport::StoreAnimal(CAnimal& animal, int row)
{
    if (animal.m_Name.empty())
    {
        Write(Text(IDS_IMPORT_NO_NAME, row), 1);
        return;
    }
    if (animal.m_IdDefaultProtocol >= 0)
    {
        // A known protocol without a recognised arena falls back on its main arena. This is
        // counted as an error, yet the animal is still stored.
        if (animal.m_IdDefaultArena == kNoArena)
        {
            animal.m_IdDefaultArena = -1;
            Write(Text(IDS_IMPORT_NO_ARENA_MATCH, row), 1);
            ++m_nErrors;
        }
    }
    else
    {
        // With a single protocol in the context the choice is clear, so it is filled in. With none
        // or several the animal stays without one. Both cases are counted, and the arena becomes
        // -1.
        if (m_Context.m_Protocols.size() == 1)
        {
            animal.m_IdDefaultProtocol = m_Context.m_Protocols.front().m_Id;
            Write(Text(IDS_IMPORT_ONLY_PROTOCOL, row, m_Context.m_Protocols.front().m_Name), 1);
        }
        else
            Write(Text(IDS_IMPORT_NO_PROTOCOL, row), 1);
        ++m_nErrors;
        animal.m_IdDefaultArena = -1;
    }

    const CFieldArray& fields = m_Context.m_Fields;
    auto found = m_Context.m_ByName.find(animal.m_Name);
    if (found == m_Context.m_ByName.end())
    {
        auto added = std::make_unique<CAnimal>();
        added->CopyFrom(animal, fields);
        // The id is unknown until the row is written; WriteAnimalRow returns it through id.
        added->m_Id = -1;
        int id = -1;
        if (!WriteAnimalRow(m_pWrite->m_Db, *added, FormatFieldContents(added->m_Fields, fields),
                            m_Context.m_DefaultSize, id))
        {
            m_pWrite->m_bFailed = true;
            return;
        }
        added->m_Id = id;
        Write(Text(IDS_IMPORT_CREATED, row, animal.m_Name), 2);
        ++m_nCreated;
        // Registered by name, so that a later row with the same name updates this animal instead
        // of creating another. Marking it keeps it out of m_Changed. Both need the raw pointer, so
        // they come before the move, which passes on ownership but leaves the object in place.
        m_Context.m_ByName.emplace(added->m_Name, added.get());
        m_Marked.insert(added.get());
        m_Created.push_back(std::move(added));
        return;
    }
    CAnimal* existing = found->second;

    // What the file does not hold stays as the animal had it.
    const bool hasArena = std::any_of(m_Kinds.begin(), m_Kinds.end(),
                                      [](int kind) { return kind == kProtocol || kind == kArena; });
    CAnimal updated;
    updated.CopyFrom(*existing, fields);
    // An animal that has no protocol yet takes the one settled above even if the file has no such
    // column.
    if (hasArena || existing->m_IdDefaultProtocol < 0)
    {
        updated.m_IdDefaultProtocol = animal.m_IdDefaultProtocol;
        updated.m_IdDefaultArena = animal.m_IdDefaultArena;
    }
    for (const int kind : m_Kinds)
    {
        if (kind == kNotes)
            updated.m_Notes = animal.m_Notes;
        if (kind < kFieldBase)
            continue;
        const int idField = kind - kFieldBase;
        // The old value goes first, so the field cannot end up with two. If the row gave no value
        // for this column, the animal is left without one.
        std::erase_if(updated.m_Fields, [idField](const auto& value) { return value->m_IdField == idField; });
        if (const tFieldContent* value = animal.FindFieldContent(idField))
            updated.m_Fields.push_back(std::make_unique<tFieldContent>(*value));
    }
    // The protocol and arena are compared again because they may have been filled in above without
    // a column for them, a case SameOnImportedColumns does not look at.
    if (SameOnImportedColumns(updated, *existing) &&
        updated.m_IdDefaultProtocol == existing->m_IdDefaultProtocol &&
        updated.m_IdDefaultArena == existing->m_IdDefaultArena)
    {
        Write(Text(IDS_IMPORT_UNCHANGED, row, animal.m_Name), 2);
        return;
    }
    // Copying passes the field values through their stored text once more, so the animal kept in
    // memory holds what reading the row back would give.
    CAnimal copy;
    copy.CopyFrom(updated, fields);
    int id = copy.m_Id;
    if (!WriteAnimalRow(m_pWrite->m_Db, copy, FormatFieldContents(copy.m_Fields, fields),
                        m_Context.m_DefaultSize, id))
    {
        m_pWrite->m_bFailed = true;
        return;
    }
    // Updates the context's animal as well, so that a further row with this name is compared with
    // the new state.
    existing->CopyFrom(copy, fields);
    // An animal the file created is handed over whole; one of the experiment, once.
    if (m_Marked.insert(existing).second)
        m_Changed.push_back(existing);
    Write(Text(IDS_IMPORT_UPDATED, row, animal.m_Name), 2);
    ++m_nUpdated;
}

void CAnimalImport::LogSummary()
{
    // One sentence built from parts: the error count, the animals created and, only when there are
    // some, the animals updated. An error count of 0 uses the singular text.
    wxString summary = Text(IDS_IMPORT_SUMMARY);
    summary += Text(m_nErrors > 1 ? IDS_IMPORT_N_ERRORS : IDS_IMPORT_ONE_ERROR, m_nErrors);
    if (m_nCreated == 0)
        summary += Text(IDS_IMPORT_NO_ANIMAL_CREATED);
    else if (m_nCreated == 1)
        summary += Text(IDS_IMPORT_ONE_ANIMAL_CREATED);
    else
        summary += Text(IDS_IMPORT_N_ANIMALS_CREATED, m_nCreated);
    if (m_nUpdated == 1)
        summary += ", " + Text(IDS_IMPORT_ONE_ANIMAL_UPDATED);
    else if (m_nUpdated > 1)
        summary += ", " + Text(IDS_IMPORT_N_ANIMALS_UPDATED, m_nUpdated);
    // An empty text with one break puts a line end between the row messages and the summary.
    Write(wxString(), 1);
    Write(summary + ".", 0);
}
