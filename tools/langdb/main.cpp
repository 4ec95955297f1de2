// Builds the two language databases and the shared id header from res/lang/.
//
//   morvena_langdb <res/lang> <bin folder> <generated folder>
//
// Sources are tab-separated UTF-8 text, one record a line, "#" comments:
//   ids.txt      symbol  number                      dialog, control, menu and command ids
//   strings.txt  id  symbol  English  French         StringTable ("-" for no symbol)
//   dialogs.txt  dialog  control  English  French    Dialog (control -1 is the caption)
//   menus.txt    menu  item  English  French         Menu
// A French text whose printf conversions differ from the English one stops the build:
// the program formats both with the same arguments.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// One translated text for any of the three tables. main fills it by position in braces, so the
// order of the fields matters. A StringTable text keeps group at 0.
struct Text
{
    int table = 0; // 0 StringTable, 1 Dialog, 2 Menu
    int group = 0; // IdDialog or IdMenu
    int id = 0;
    std::string english;
    std::string french;
    std::string where;
};

// Errors are counted instead of ending the run, so one build can report many bad records. main
// tests the count before it writes anything and again at the end.
int g_errors = 0;

void Fail(const std::string& where, const std::string& what)
{
    std::cerr << where << ": error: " << what << "\n";
    ++g_errors;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    // Empty fields are kept: "a<TAB><TAB>b" gives three fields and a trailing tab adds an empty
    // last one. Callers rely on this to check the exact field count.
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;)
    {
        auto tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return out;
}

// Each record with its line, comments and blank lines dropped.
std::vector<std::pair<std::string, std::vector<std::string>>> ReadRecords(const fs::path& file)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> records;
    std::ifstream in(file);
    if (!in)
    {
        // An unreadable file counts as an error and yields no records, so main still checks the
        // other sources before it stops.
        Fail(file.string(), "cannot be read");
        return records;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line))
    {
        // Dropped lines are counted too, so that "ids.txt:12" in a message is the line an editor
        // shows.
        ++number;
        // With Windows line ends the carriage return would otherwise stay in the last field, and a
        // blank line would not look empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        records.emplace_back(file.filename().string() + ":" + std::to_string(number), SplitTabs(line));
    }
    return records;
}

// The printf conversions of a text, each as its length modifier and conversion letter.
std::vector<std::string> Conversions(const std::string& text)
{
    // Flags, width and precision are skipped because a translation may change them: "%5.2f" and
    // "%f" both give "f", while "%ld" gives "ld". The order is kept, so "%s %d" and "%d %s"
    // differ.
    std::vector<std::string> out;
    for (std::string::size_type i = 0; i < text.size(); ++i)
    {
        if (text[i] != '%')
            continue;
        std::string::size_type j = i + 1;
        if (j < text.size() && text[j] == '%')
        {
            // "%%" prints a percent sign and takes no argument. Moving to the second sign keeps it
            // from starting a conversion of its own.
            i = j;
            continue;
        }
        while (j < text.size() && std::string("-+ #0").find(text[j]) != std::string::npos)
            ++j;
        while (j < text.size() && (isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*'))
            ++j;
        if (j < text.size() && text[j] == '.')
        {
            ++j;
            while (j < text.size() && (isdigit(static_cast<unsigned char>(text[j])) || text[j] == '*'))
                ++j;
        }
        std::string length;
        while (j < text.size() && std::string("hlLqjzt").find(text[j]) != std::string::npos)
            length += text[j++];
        if (j < text.size())
            out.push_back(length + text[j]);
        // Leaves i on the conversion letter, and the loop's increment then steps past it.
        i = j;
    }
    return out;
}

std::string CEscape(const std::string& s)
{
    // Backslashes and quotes are escaped so that the compiled literal gives back the source text.
    // A backslash followed by n in strings.txt stays those two characters, as it does in the
    // database.
    std::string out;
    for (char c : s)
    {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// Fills a temporary file beside the target in one transaction and renames it over the target only
// once all has succeeded, so a failed insert leaves the previous database in place. Both languages
// go through the same code, and french only picks the column, so their ids match.
bool WriteDatabase(const fs::path& path, const std::vector<Text>& texts, bool french, int langId)
{
    fs::create_directories(path.parent_path());
    fs::path temp = path;
    temp += ".tmp";
    // A file left by an interrupted run would already hold the tables and make CREATE TABLE fail.
    fs::remove(temp);
    sqlite3* db = nullptr;
    if (sqlite3_open(temp.string().c_str(), &db) != SQLITE_OK)
    {
        // SQLite usually hands back a handle even when opening fails. It carries the message, so
        // it is read before the close.
        Fail(path.string(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    const char* schema =
        "BEGIN;"
        "CREATE TABLE StringTable (Id integer primary key, String text);"
        "CREATE TABLE Menu (IdMenu integer, Id integer, String text, primary key (IdMenu, Id));"
        "CREATE TABLE Dialog (IdDialog integer, Id integer, String text, "
        "primary key (IdDialog, Id));"
        "CREATE TABLE Infos (Name text primary key, Value text);";
    // The schema runs first because the inserts below can only be prepared once their tables
    // exist. Its BEGIN stays open until the COMMIT, which spares a disk sync for each row.
    bool ok = sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* strings = nullptr;
    sqlite3_stmt* dialogs = nullptr;
    sqlite3_stmt* menus = nullptr;
    sqlite3_stmt* infos = nullptr;
    // After a failure the remaining statements are not prepared and stay null, which
    // sqlite3_finalize accepts.
    ok = ok && sqlite3_prepare_v2(db, "insert into StringTable (Id, String) values (?, ?)", -1, &strings,
                                  nullptr) == 0;
    ok = ok && sqlite3_prepare_v2(db, "insert into Dialog (IdDialog, Id, String) values (?, ?, ?)", -1,
                                  &dialogs, nullptr) == 0;
    ok = ok && sqlite3_prepare_v2(db, "insert into Menu (IdMenu, Id, String) values (?, ?, ?)", -1, &menus,
                                  nullptr) == 0;
    ok = ok &&
         sqlite3_prepare_v2(db, "insert into Infos (Name, Value) values (?, ?)", -1, &infos, nullptr) == 0;
    for (const Text& t : texts)
    {
        if (!ok)
            break;
        const std::string& s = french ? t.french : t.english;
        sqlite3_stmt* st = t.table == 0 ? strings : t.table == 1 ? dialogs : menus;
        int n = 1;
        // StringTable has no group column, so its id is parameter 1 and its text 2. For Dialog and
        // Menu the group takes 1, moving the id to 2 and the text to 3.
        if (t.table != 0)
            sqlite3_bind_int(st, n++, t.group);
        sqlite3_bind_int(st, n++, t.id);
        sqlite3_bind_text(st, n, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
        // A statement that has been stepped must be reset before new values can be bound for the
        // next text.
        sqlite3_reset(st);
    }
    const std::pair<std::string, std::string> rows[] = {{"LangId", std::to_string(langId)}, {"Debug", "0"}};
    for (const auto& [name, value] : rows)
    {
        if (!ok)
            break;
        sqlite3_bind_text(infos, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(infos, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(infos) == SQLITE_DONE;
        sqlite3_reset(infos);
    }
    // The message is read before the statements are finalized and the database closed, while it
    // still describes the failed call.
    if (!ok)
        Fail(path.string(), sqlite3_errmsg(db));
    // sqlite3_close refuses to close a database that still has unfinalized statements, so they go
    // first. Closing without the COMMIT rolls everything back.
    for (sqlite3_stmt* st : {strings, dialogs, menus, infos})
        sqlite3_finalize(st);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok)
        return false;
    // Must follow the close, since Windows may refuse to rename a file that is still open.
    fs::rename(temp, path);
    return true;
}

// Writes only when the content changed, so that sources including it are not rebuilt for nothing.
void WriteIfChanged(const fs::path& path, const std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream old;
    old << in.rdbuf();
    // A missing file leaves the stream failed, so it counts as changed and is written.
    if (in && old.str() == content)
        return;
    in.close();
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out)
        Fail(path.string(), "cannot be written");
}

} // namespace

// Reads and checks all the sources before writing any output. ids.txt and strings.txt come first
// because both define symbols that the dialog and menu records may use. Returns 2 for wrong usage,
// 1 for errors and 0 on success.
int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: morvena_langdb <res/lang> <bin folder> <generated folder>\n";
        return 2;
    }
    const fs::path src = argv[1];
    const fs::path bin = argv[2];
    const fs::path gen = argv[3];

    std::map<std::string, int> symbols;
    // The map serves lookups and sorts by name, while this list keeps the order of the sources for
    // the header.
    std::vector<std::pair<std::string, int>> symbolOrder;
    auto addSymbol = [&](const std::string& where, const std::string& name, int value)
    {
        if (!symbols.emplace(name, value).second)
        {
            Fail(where, "symbol " + name + " defined twice");
            return;
        }
        symbolOrder.emplace_back(name, value);
    };
    for (const auto& [where, f] : ReadRecords(src / "ids.txt"))
    {
        if (f.size() != 2)
        {
            Fail(where, "expected: symbol <TAB> number");
            continue;
        }
        addSymbol(where, f[0], std::atoi(f[1].c_str()));
    }
    auto resolve = [&](const std::string& where, const std::string& token, int& value)
    {
        // A leading digit or minus sign marks a plain number, so the caption's -1 needs no symbol.
        // Anything else, an empty token included, is looked up.
        if (!token.empty() && (isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-'))
        {
            value = std::atoi(token.c_str());
            return true;
        }
        auto it = symbols.find(token);
        if (it == symbols.end())
        {
            Fail(where, "unknown id " + token);
            return false;
        }
        value = it->second;
        return true;
    };

    std::vector<Text> texts;
    // The key mirrors the primary keys of the databases: the same id may appear in two dialogs,
    // but not twice in one.
    std::set<std::tuple<int, int, int>> seen;
    auto addText = [&](Text t)
    {
        // The checks don't exclude one another, so one record can report several errors. A faulty
        // text is still added, which does no harm because main stops before writing.
        if (!seen.emplace(t.table, t.group, t.id).second)
            Fail(t.where, "text defined twice");
        if (t.english.empty() || t.french.empty())
            Fail(t.where, "both the English and the French text are needed");
        if (Conversions(t.english) != Conversions(t.french))
            Fail(t.where, "the French text's conversions differ from the English one's");
        texts.push_back(std::move(t));
    };
    for (const auto& [where, f] : ReadRecords(src / "strings.txt"))
    {
        if (f.size() != 4)
        {
            Fail(where, "expected: id <TAB> symbol <TAB> English <TAB> French");
            continue;
        }
        Text t{0, 0, std::atoi(f[0].c_str()), f[2], f[3], where};
        // The symbol becomes a constant in the header: id 100 with symbol HELLO gives "inline
        // constexpr int HELLO = 100;".
        if (f[1] != "-")
            addSymbol(where, f[1], t.id);
        addText(std::move(t));
    }
    for (int table : {1, 2})
    {
        const char* file = table == 1 ? "dialogs.txt" : "menus.txt";
        for (const auto& [where, f] : ReadRecords(src / file))
        {
            Text t{table, 0, 0, {}, {}, where};
            if (f.size() != 4)
            {
                Fail(where, "expected: group <TAB> id <TAB> English <TAB> French");
                continue;
            }
            if (!resolve(where, f[0], t.group) || !resolve(where, f[1], t.id))
                continue;
            t.english = f[2];
            t.french = f[3];
            addText(std::move(t));
        }
    }
    if (g_errors)
        return 1;

    std::ostringstream header;
    header << "// Generated by morvena_langdb from res/lang/: edit the sources there.\n#pragma once\n\n";
    for (const auto& [name, value] : symbolOrder)
        header << "inline constexpr int " << name << " = " << value << ";\n";
    WriteIfChanged(gen / "LangIds.h", header.str());

    std::ostringstream builtin;
    builtin << "// Generated by morvena_langdb from res/lang/strings.txt: the English texts by id.\n";
    // Only StringTable texts go in, each as a row such as {100, "Hello"}, with a trailing comma,
    // ready to be included inside an initializer list.
    for (const Text& t : texts)
        if (t.table == 0)
            builtin << "{" << t.id << ", \"" << CEscape(t.english) << "\"},\n";
    WriteIfChanged(gen / "LangBuiltin.inc", builtin.str());

    if (!WriteDatabase(bin / "Enu" / "morvenaEnu.sdb", texts, false, 1033) ||
        !WriteDatabase(bin / "Fra" / "morvenaFra.sdb", texts, true, 1036))
        return 1;
    // Writing the generated files may have added errors since the earlier test.
    return g_errors ? 1 : 0;
}
