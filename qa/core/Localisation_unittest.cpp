/*
 * Exercises the localisation layer: texts read from per-language SQLite databases, format checks,
 * language choice, locale and help pages. Several tests turn Row lists into a database with
 * MakeLangDb in a temporary folder, point a CAppLanguage at it, set the language and read through
 * a CLangDatabase; others use what is installed in BinDir. The language must be set before a text
 * is read, but may be set after the database object is made. Locale and environment belong to the
 * whole process, so what one test leaves there reaches the next.
 */
#include "core/Localisation.h"
#include "platform/Languages.h"
#include "platform/Settings.h"
#include "testlib/TempDir.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/filename.h>

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

namespace
{

// A file that cannot be opened gives an empty string, not an error, so a caller searching the
// result for a marker fails its own expectation.
std::string ReadFileText(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One text for MakeLangDb to insert. The pointers are borrowed, so the strings must live until
// that call returns. For table "S" the group is ignored, since StringTable has only an id and a
// text.
struct Row
{
    const char* table; // "S" StringTable, "M" Menu, "D" Dialog
    int group;
    int id;
    const char* text;
};

// Writes <folder>/<Dir>/morvena<Dir>.sdb with the given rows.
void MakeLangDb(const std::filesystem::path& folder, const std::string& dir, int langId, bool debug,
                const std::vector<Row>& rows)
{
    std::filesystem::create_directories(folder / dir);
    const auto path = folder / dir / ("morvena" + dir + ".sdb");
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    // ASSERT_EQ returns from this function only: the calling test is marked as failed but goes on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "create table StringTable (Id integer, String text);"
                           "create table Menu (IdMenu integer, Id integer, String text);"
                           "create table Dialog (IdDialog integer, Id integer, String text);"
                           "create table Infos (Name text, Value text);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Runs one insert. With three set, a is the group, b the id and the text is parameter 3;
    // without it a is the id, b is ignored and the text becomes parameter 2.
    auto exec = [&](const char* sql, int a, int b, const char* text, bool three)
    {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
        sqlite3_bind_int(st, 1, a);
        if (three)
        {
            sqlite3_bind_int(st, 2, b);
            sqlite3_bind_text(st, 3, text, -1, SQLITE_TRANSIENT);
        }
        else
            sqlite3_bind_text(st, 2, text, -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        // sqlite3_close refuses a connection that still has unfinalized statements, so each is
        // released before the next row.
        sqlite3_finalize(st);
    };
    for (const Row& r : rows)
    {
        const std::string t = r.table;
        if (t == "S")
            exec("insert into StringTable values (?, ?)", r.id, 0, r.text, false);
        else if (t == "M")
            exec("insert into Menu values (?, ?, ?)", r.group, r.id, r.text, true);
        else
            exec("insert into Dialog values (?, ?, ?)", r.group, r.id, r.text, true);
    }
    // sqlite3_exec runs both statements of this string in turn. The Debug value 1 is what brings
    // out the marks tested in DebugMarks.
    const std::string infos = "insert into Infos values ('LangId', '" + std::to_string(langId) +
                              "'); insert into Infos values ('Debug', '" + (debug ? "1" : "0") + "');";
    ASSERT_EQ(sqlite3_exec(db, infos.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

wxString Folder(const testlib::TempDir& dir)
{
    return wxString::FromUTF8(dir.Path().string());
}

TEST(LangDatabase, BuiltDatabasesHoldTheProgramTexts)
{
    CAppLanguage lang(testlib::BinDir().string(), "morvena");
    CLangDatabase db(&lang);
    lang.SetInterfaceLanguage(1033);
    EXPECT_EQ(GetLangString(db, 115), "Error");
    const wxString english239 = GetLangString(db, 239);
    EXPECT_TRUE(english239.Contains("\n")) << english239;
    EXPECT_FALSE(english239.Contains("\\n"));
    EXPECT_TRUE(GetLangString(db, 523).Contains("\n"));

    lang.SetInterfaceLanguage(1036);
    EXPECT_EQ(GetLangString(db, 115), "Erreur") << "a language change takes effect at the next request";
    EXPECT_TRUE(GetLangString(db, 239).Contains("\n"));
    EXPECT_NE(GetLangString(db, 239), english239);
}

TEST(LangDatabase, MissingTextsAndFallback)
{
    testlib::TempDir dir;
    // Id 2 is present with an empty text and id 3 is absent: both read as "" because Debug is off.
    // With it on, an absent id shows its number.
    MakeLangDb(dir.Path(), "Enu", 1033, false,
               {{"S", 0, 1, "One"}, {"S", 0, 2, ""}, {"D", 100, -1, "Caption"}, {"M", 7, 40, "Open"}});
    CAppLanguage lang(Folder(dir), "morvena");
    CLangDatabase db(&lang);

    lang.SetInterfaceLanguage(1033);
    EXPECT_EQ(GetLangString(db, 1), "One");
    EXPECT_EQ(GetLangString(db, 2), "") << "an empty text found is kept";
    EXPECT_EQ(GetLangString(db, 3), "");
    wxString text;
    EXPECT_EQ(GetLangDialogString(db, text, 100, -1), "Caption");
    EXPECT_EQ(text, "Caption");
    EXPECT_EQ(GetLangMenuString(db, text, 7, 40), "Open");
    EXPECT_EQ(GetLangMenuString(db, text, 7, 41), "");

    // French without its database: no fallback for French or English.
    lang.SetInterfaceLanguage(1036);
    EXPECT_EQ(GetLangString(db, 1), "");
    EXPECT_EQ(lang.GetFallbackDatabasePath(), "");

    // A language without a database of its own reads the English one.
    CAppLanguage other(Folder(dir), "morvena");
    other.SetInterfaceLanguage(3082);
    CLangDatabase otherDb(&other);
    EXPECT_EQ(GetLangString(otherDb, 1), "One");
    EXPECT_EQ(GetLangDialogString(otherDb, text, 100, -1), "Caption");
}

TEST(LangDatabase, DebugMarks)
{
    testlib::TempDir dir;
    MakeLangDb(
        dir.Path(), "Enu", 1033, true,
        {{"S", 0, 123, "Hello"}, {"D", 100, -1, "Caption"}, {"D", 100, 1001, "OK"}, {"M", 7, 40, "Open"}});
    CAppLanguage lang(Folder(dir), "morvena");
    lang.SetInterfaceLanguage(1033);
    CLangDatabase db(&lang);
    wxString text;
    // With Debug on, a string gets {id} in front, a menu text [menu-id] and a dialog text with id
    // -1 [dialog]. The control text is replaced instead: 1001 of dialog 100 reads 100.1001, not
    // OK.
    EXPECT_EQ(GetLangString(db, 123), "{123}Hello");
    EXPECT_EQ(GetLangString(db, 5), "{5}");
    EXPECT_EQ(GetLangDialogString(db, text, 100, 1001), "100.1001");
    EXPECT_EQ(GetLangDialogString(db, text, 100, -1), "[100]Caption");
    EXPECT_EQ(GetLangMenuString(db, text, 7, 40), "[7-40]Open");
    EXPECT_TRUE(db.IsDebug());
}

TEST(LangDatabase, TranslatedFormatsAreCheckedAgainstTheirArguments)
{
    testlib::TempDir dir;
    MakeLangDb(dir.Path(), "Fra", 1036, false,
               {{"S", 0, 367, "%s h %d"}, {"S", 0, 369, "%d s"}, {"S", 0, 155, "%d %n"}});
    CAppLanguage lang(Folder(dir), "morvena");
    lang.SetInterfaceLanguage(1036);
    CLangDatabase db(&lang);
    EXPECT_EQ(FormatLangString(db, 369, 5), "5 s");
    // "%s h %d" has the signature "si" while three ints are passed, so the whole French text is
    // dropped for the built-in one; the two are not mixed.
    EXPECT_EQ(FormatLangString(db, 367, 1, 2, 3), "1 h 02 min 03 sec")
        << "wrong conversions use the built-in text";
    EXPECT_EQ(FormatLangString(db, 155, wxString("4.00")), "4.00 mm");
    // An id the program does not know and a wrong call: the text comes back unformatted.
    EXPECT_EQ(FormatChecked("%d%%", "", wxString("x")), "%d%%");
}

// A signature has one letter per argument, in order: i for int, l for 64-bit, f for floating
// point, s for strings. "%%" takes no argument, a star takes an int of its own, so "%*d" gives
// "ii", and widths written as digits add nothing. "%n" and a lone "%" give "?".
TEST(LangFormat, Signatures)
{
    struct Case
    {
        const char* format;
        const char* signature;
    };
    const Case cases[] = {
        {"plain", ""},    {"%d of %s", "is"}, {"%02d:%02d", "ii"}, {"%.2f%%", "f"},
        {"%lld ms", "l"}, {"%I64d", "l"},     {"%*d", "ii"},       {"%-10s|%5.1f", "sf"},
        {"%n", "?"},      {"%", "?"},         {"100%%", ""},       {"%u %x %c", "iii"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(langfmt::FormatSignature(c.format), c.signature) << c.format;
}

// IsLanguageAvailable does more than answer: it replaces the interface language with the variants
// it tries and leaves the last one in place even when it returns false. For 3082 the primary part
// is 3082 & 0x3ff = 10, then 10 | 0x400 = 1034, which stays.
TEST(AppLanguage, AvailabilityTriesTheLanguageVariants)
{
    testlib::TempDir dir;
    MakeLangDb(dir.Path(), "Enu", 1033, false, {});
    CAppLanguage lang(Folder(dir), "morvena");
    struct Case
    {
        std::uint16_t asked;
        bool available;
        std::uint16_t chosen;
    };
    const Case cases[] = {
        {0, false, 0},       // nothing asked
        {1033, true, 1033},  // database present (and the built-in language)
        {1036, false, 12},   // no French database: primary 12 tried, 1036 has the default sublanguage
        {2057, true, 1033},  // English (UK): primary 9 unknown, then 9 | 0x400
        {3082, false, 1034}, // Spanish: 10, then 1034, none known
        {12, false, 1036},   // primary French alone, then 1036
    };
    for (const auto& c : cases)
    {
        lang.SetInterfaceLanguage(c.asked);
        EXPECT_EQ(lang.IsLanguageAvailable(), c.available) << c.asked;
        EXPECT_EQ(lang.GetInterfaceLanguage(), c.chosen) << c.asked;
    }
}

TEST(AppLanguage, SelectionAndListing)
{
    testlib::TempDir dir;
    MakeLangDb(dir.Path(), "Enu", 1033, false, {});
    MakeLangDb(dir.Path(), "Fra", 1036, false, {});
    std::filesystem::create_directories(dir.Path() / "Deu"); // no database inside
    testlib::TempDir settingsDir;
    platform::SettingsStore settings(settingsDir.FileW("settings.ini"));
    CAppLanguage lang(Folder(dir), "morvena");

    settings.WriteInt("", "LanguageId", 1036);
    // False means that the stored id could be used as it was; true in the two blocks below means
    // that another language had to be picked.
    EXPECT_FALSE(lang.SelectLanguage(settings));
    EXPECT_EQ(lang.GetInterfaceLanguage(), 1036);

    {
        testlib::ScopedEnv all("LC_ALL", "fr_CA.UTF-8");
        // With 0 stored the locale decides: fr_CA ends at 1036, the French that has a database,
        // and the choice is written back to the settings.
        settings.WriteInt("", "LanguageId", 0);
        EXPECT_TRUE(lang.SelectLanguage(settings));
        EXPECT_EQ(lang.GetInterfaceLanguage(), 1036);
        EXPECT_EQ(settings.ReadInt("", "LanguageId", 0), 1036);
    }
    {
        testlib::ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        // Neither the stored 7 nor the German locale leads to a database, as the Deu folder is
        // empty, so the choice ends at 1033.
        settings.WriteInt("", "LanguageId", 7);
        EXPECT_TRUE(lang.SelectLanguage(settings));
        EXPECT_EQ(lang.GetInterfaceLanguage(), 1033);
    }

    EXPECT_TRUE(lang.ListLanguages());
    auto languages = lang.GetLanguages();
    std::sort(languages.begin(), languages.end());
    EXPECT_EQ(languages, (std::vector<std::uint16_t>{1033, 1036}));

    testlib::TempDir empty;
    CAppLanguage none(Folder(empty), "morvena");
    EXPECT_FALSE(none.ListLanguages());
    EXPECT_EQ(none.GetLanguages(), (std::vector<std::uint16_t>{none.GetBuiltInLanguage()}));
    EXPECT_EQ(CAppLanguage::GetLanguageName(1036), wxString::FromUTF8("Français"));
    EXPECT_EQ(CAppLanguage::GetLanguageName(1031), "1031 - ???");
}

TEST(AppLanguage, LocaleKeepsThePoint)
{
    CAppLanguage lang(testlib::BinDir().string(), "morvena");
    for (std::uint16_t id : {1036, 1033, 9999})
    {
        lang.SetInterfaceLanguage(id);
        lang.ApplyLocale();
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_EQ(wxString::Format("%.1f", 2.5), "2.5");
    }
    std::setlocale(LC_ALL, "C");
}

// A message catalog holding one translated text, laid out as the system's gettext tools write it.
void WriteCatalog(const std::filesystem::path& file, const std::string& original,
                  const std::string& translated)
{
    std::filesystem::create_directories(file.parent_path());
    const std::string header = "Content-Type: text/plain; charset=UTF-8\n";
    // Sorted originals: the empty one of the header first.
    const std::vector<std::pair<std::string, std::string>> entries = {{"", header}, {original, translated}};
    // Before the strings come 32-bit words: 7 header words take 28 bytes, then two tables hold 8
    // bytes (length and offset) per entry. With 2 entries the originals table starts at 28, the
    // translations at 44 and the strings at 60.
    const std::uint32_t count = std::uint32_t(entries.size());
    const std::uint32_t originals = 28, translations = originals + 8 * count;
    std::uint32_t offset = translations + 8 * count;
    // The hash table size is 0, so a lookup goes by binary search and depends on the originals
    // being sorted.
    std::vector<std::uint32_t> words = {0x950412de, 0, count, originals, translations, 0, offset};
    std::string strings;
    // The first pass fills the originals table, the second the translations, and both append to
    // one block of strings. "Cancel" gets length 6 and offset 61, because the empty original
    // before it takes only its zero byte at 60.
    for (int side = 0; side < 2; ++side)
        for (const auto& entry : entries)
        {
            const std::string& text = side == 0 ? entry.first : entry.second;
            words.push_back(std::uint32_t(text.size()));
            words.push_back(offset + std::uint32_t(strings.size()));
            strings += text;
            strings += '\0';
        }
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(words.data()), std::streamsize(words.size() * 4));
    out << strings;
}

// Gives the value a variable had when the process started, which a later setenv does not change
// here as it does for getenv. The empty optional tells an unset variable from one set to nothing.
std::optional<std::string> StartEnvironment(const std::string& name)
{
    std::ifstream in("/proc/self/environ", std::ios::binary);
    std::string entry;
    // Entries end with a zero byte, so a value containing a newline stays whole. The "=" in the
    // prefix keeps LANG from matching LANGUAGE.
    while (std::getline(in, entry, '\0'))
        if (entry.rfind(name + "=", 0) == 0)
            return entry.substr(name.size() + 1);
    return std::nullopt;
}

TEST(AppLanguage, ToolkitTextsFollowTheInterfaceLanguageWhileNumbersKeepThePoint)
{
    testlib::TempDir dir;
    WriteCatalog(dir.Path() / "fr" / "LC_MESSAGES" / "morvena-probe.mo", "Cancel", "Annuler");
    bindtextdomain("morvena-probe", dir.Path().string().c_str());
    // The plain C locale, where catalogs would ignore LANGUAGE.
    std::setlocale(LC_ALL, "C");
    CAppLanguage lang(testlib::BinDir().string(), "morvena");
    // French comes twice, so that a translation gettext has cached must give way to English and
    // then come back.
    for (const auto& [id, text] :
         {std::pair<std::uint16_t, const char*>{1036, "Annuler"}, {1033, "Cancel"}, {1036, "Annuler"}})
    {
        lang.SetInterfaceLanguage(id);
        lang.ApplyLocale();
        EXPECT_STREQ(dgettext("morvena-probe", "Cancel"), text) << id;
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        EXPECT_EQ(wxString::Format("%.1f", 2.5), "2.5");
    }
    {
        // Programs started from here speak the user's language, as the program found it.
        const platform::UserLanguageForChildren children;
        const char* value = std::getenv("LANGUAGE");
        EXPECT_EQ(value ? std::optional<std::string>(value) : std::nullopt, StartEnvironment("LANGUAGE"));
    }
    EXPECT_STREQ(std::getenv("LANGUAGE"), "fr");
    std::setlocale(LC_ALL, "C");
    // Puts LANGUAGE back as the process received it; a variable that was unset is removed again,
    // not set empty.
    if (const auto start = StartEnvironment("LANGUAGE"))
        setenv("LANGUAGE", start->c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

TEST(LangDatabase, ConcurrentRequestsDoNotDisturbOneAnother)
{
    testlib::TempDir dir;
    std::vector<Row> rows;
    std::vector<std::string> texts;
    for (int i = 0; i < 50; ++i)
        texts.push_back("text number " + std::to_string(i));
    // The rows point into the strings of texts, so that vector must be complete first: growing it
    // could move the strings and leave the pointers dangling.
    for (int i = 0; i < 50; ++i)
        rows.push_back({"S", 0, i, texts[i].c_str()});
    MakeLangDb(dir.Path(), "Enu", 1033, false, rows);
    CAppLanguage lang(Folder(dir), "morvena");
    lang.SetInterfaceLanguage(1033);
    CLangDatabase db(&lang);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int n = 0; n < 200; ++n)
                {
                    // 7 and 50 share no factor, so 200 rounds ask for each id four times. Adding t
                    // makes the threads ask for different ids in the same round: at n = 10 thread
                    // 0 reads 70 % 50 = 20 and thread 1 reads 21, so a mixed-up answer shows.
                    const int id = (n * 7 + t) % 50;
                    if (GetLangString(db, id) != texts[id])
                        ++wrong;
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong, 0);
}

TEST(OrdinalSuffix, EnglishAndFrench)
{
    CAppLanguage lang(testlib::BinDir().string(), "morvena");
    struct Case
    {
        std::uint16_t language;
        int n;
        const char* suffix;
    };
    const Case cases[] = {
        {1033, 1, "st"},   {1033, 2, "nd"},         {1033, 3, "rd"},         {1033, 4, "th"},
        {1033, 11, "th"},  {1033, 12, "th"},        {1033, 13, "th"},        {1033, 22, "nd"},
        {1033, 111, "st"}, {1036, 1, "\xc3\xa8re"}, {1036, 2, "\xc3\xa8me"}, {4242, 3, "rd"},
    };
    for (const auto& c : cases)
    {
        lang.SetInterfaceLanguage(c.language);
        EXPECT_EQ(GetOrdinalSuffix(lang, c.n), wxString::FromUTF8(c.suffix)) << c.language << " " << c.n;
    }
}

// The help pages installed beside the language databases: found as the program looks for them, in
// their language, each link reaching a page or place that exists.
TEST(HelpPages, TopicsOfTheDetectionSettingsAndTheWizardInBothLanguages)
{
    const struct
    {
        std::uint16_t language;
        const char* folder;
        const char* lang;
        const char* wizardTitle;
        const char* detectionTitle;
    } cases[] = {
        {1033, "Enu", "lang=\"en\"", "<title>The reference-image wizard</title>",
         "<title>Detection settings</title>"},
        {1036, "Fra", "lang=\"fr\"", "<title>L'assistant d'image de référence</title>",
         "<title>Paramètres de détection</title>"},
    };
    const wxString bin = wxString::FromUTF8(testlib::BinDir().string());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.folder);
        CAppLanguage language(bin, "morvena");
        language.SetHelpLanguage(c.language);
        wxString index;
        ASSERT_TRUE(language.GetHelpFilePath(index));
        EXPECT_TRUE(index.EndsWith(wxString(c.folder) + "/help/index.html")) << index;
        const std::pair<int, const char*> topics[] = {{930, c.wizardTitle}, {200, c.detectionTitle}};
        for (const auto& [topic, title] : topics)
        {
            const wxString path = CAppLanguage::GetHelpTopicPath(index, topic);
            EXPECT_EQ(wxFileName(path).GetFullName(), wxString::Format("%d.html", topic));
            const std::string text = ReadFileText(path);
            EXPECT_NE(text.find(c.lang), std::string::npos) << path;
            EXPECT_NE(text.find(title), std::string::npos) << path;
        }
        // A topic without a page of its own opens the index.
        EXPECT_EQ(CAppLanguage::GetHelpTopicPath(index, 530), index);

        const wxString folder = wxFileName(index).GetPath();
        for (const char* name : {"index.html", "200.html", "930.html"})
        {
            const std::string text = ReadFileText(folder + "/" + name);
            // Group 1 is the file part and group 3 the place after "#": "200.html#x" gives
            // 200.html and x, while "#x" leaves group 1 empty and means the page itself. The
            // iterator refers to both text and link, so they must outlive it.
            const std::regex link("href=\"([^\"#]*)(#([^\"]*))?\"");
            for (std::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it)
            {
                const std::string target = (*it)[1].str().empty() ? std::string(name) : (*it)[1].str();
                const wxString file = folder + "/" + wxString::FromUTF8(target);
                EXPECT_TRUE(wxFileName::FileExists(file)) << name << " links to " << target;
                // Only a link with a "#" has a place to check. The closing quote in the search
                // keeps a place x from being satisfied by id="x1".
                if ((*it)[3].matched)
                {
                    EXPECT_NE(ReadFileText(file).find("id=\"" + (*it)[3].str() + "\""), std::string::npos)
                        << name << " links to " << (*it)[0].str();
                }
            }
        }
    }
}

} // namespace
