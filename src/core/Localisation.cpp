/*
 * Chooses the interface language, finds its files and looks up the program's texts in them.
 * CAppLanguage turns a language number into a folder and a database path, and settles on a
 * language that can be used; CLangDatabase then asks it for the paths. Each lookup takes the
 * store's mutex and reopens the primary database if the path has changed. It then queries the
 * primary and, where needed, a fallback in another language. Methods ending in "Locked" expect the
 * caller to hold that mutex already.
 */
#include "core/Localisation.h"

#include "platform/Languages.h"
#include "platform/Settings.h"
#include "platform/Shell.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <climits>
#include <clocale>

namespace
{
wxString WithSeparator(const wxString& folder)
{
    if (folder.empty() || folder.EndsWith("/"))
        return folder;
    return folder + "/";
}

// Marks a lookup with one key only.
constexpr int kNoParam = INT_MIN;

void TurnLineFeeds(wxString& text)
{
    text.Replace("\\n", "\n");
}
} // namespace

CAppLanguage::CAppLanguage() : CAppLanguage(platform::ExecutableDir(), platform::ExecutableBaseName()) {}

CAppLanguage::CAppLanguage(const wxString& folder, const wxString& baseName)
{
    SetLocation(folder, baseName);
}

void CAppLanguage::SetLocation(const wxString& folder, const wxString& baseName)
{
    m_Folder = WithSeparator(folder);
    m_BaseName = baseName;
}

// Only the first letter is a capital, as in "Fra" for the abbreviation "FRA". With base name
// "Morvena" the database is then "Fra/MorvenaFra.sdb"; the case matters on a case-sensitive file
// system.
wxString CAppLanguage::FolderName(std::uint16_t language)
{
    const platform::LanguageInfo* info = platform::FindLanguage(language);
    if (!info)
        return wxString();
    wxString abbr = wxString::FromUTF8(info->abbreviation).Lower();
    abbr[0] = wxToupper(abbr[0]);
    return abbr;
}

wxString CAppLanguage::GetDatabasePath(std::uint16_t language) const
{
    const wxString dir = FolderName(language);
    if (dir.empty())
        return wxString();
    return m_Folder + dir + "/" + m_BaseName + dir + ".sdb";
}

bool CAppLanguage::IsUsable(std::uint16_t language) const
{
    // The built-in language counts as usable even without a database file.
    if (language == m_BuiltInLanguage)
        return true;
    const wxString path = GetDatabasePath(language);
    return !path.empty() && wxFileName::FileExists(path);
}

// Tries the exact language, then its bare primary language, then that language's default variant.
// For 3084 these are 3084, 3084 & 0x3FF = 12, and 12 | 0x400 = 1036. The member is changed along
// the way and keeps the last number tried even on failure, so the caller has to set it again.
bool CAppLanguage::IsLanguageAvailable()
{
    const std::uint16_t l = m_InterfaceLanguage;
    if (l == 0)
        return false;
    if (IsUsable(l))
        return true;
    if (l > 1023)
    {
        m_InterfaceLanguage = l & 0x3FF;
        if (IsUsable(m_InterfaceLanguage))
            return true;
    }
    // The number was already the default variant, so building it again would only repeat the first
    // test.
    if ((l >> 10) == 1)
        return false;
    m_InterfaceLanguage = static_cast<std::uint16_t>((l % 1024) | 0x400);
    return IsUsable(m_InterfaceLanguage);
}

// The order is the stored language, the user's default, English (1033), then the built-in one. The
// result may be a variant of the one asked for, so it is compared with the stored number and
// written back only if it differs. Returns true when the setting was changed.
bool CAppLanguage::SelectLanguage(platform::SettingsStore& settings)
{
    const auto stored = static_cast<std::uint16_t>(settings.ReadInt("", "LanguageId", 0));
    m_InterfaceLanguage = stored;
    if (!IsLanguageAvailable())
    {
        bool found = false;
        for (std::uint16_t candidate : {platform::UserDefaultLanguage(), std::uint16_t{1033}})
        {
            m_InterfaceLanguage = candidate;
            if (IsLanguageAvailable())
            {
                found = true;
                break;
            }
        }
        if (!found)
            m_InterfaceLanguage = m_BuiltInLanguage;
    }
    if (m_InterfaceLanguage == stored)
        return false;
    settings.WriteInt("", "LanguageId", m_InterfaceLanguage);
    return true;
}

// English is preferred to French (1036). An interface in either of these gets no fallback at all.
wxString CAppLanguage::GetFallbackDatabasePath() const
{
    if (m_InterfaceLanguage == 1033 || m_InterfaceLanguage == 1036)
        return wxString();
    for (std::uint16_t language : {std::uint16_t{1033}, std::uint16_t{1036}})
    {
        const wxString path = GetDatabasePath(language);
        if (wxFileName::FileExists(path))
            return path;
    }
    return wxString();
}

// The path is meaningful only when the result is true.
bool CAppLanguage::GetHelpFilePath(wxString& path) const
{
    const wxString dir = FolderName(m_HelpLanguage);
    if (dir.empty())
        return false;
    path.clear();
    if (m_HelpLanguage == 0)
        return false;
    const wxString candidate = m_Folder + dir + "/help/index.html";
    if (!wxFileName::FileExists(candidate))
        return false;
    path = candidate;
    return true;
}

// A topic page lies beside the index, such as "120.html" for topic 120; without that page the
// index itself is opened.
wxString CAppLanguage::GetHelpTopicPath(const wxString& index, int topic)
{
    const wxFileName page(wxFileName(index).GetPath(), wxString::Format("%d.html", topic));
    return page.FileExists() ? page.GetFullPath() : index;
}

bool CAppLanguage::ListLanguages()
{
    m_Languages.clear();
    wxDir dir(m_Folder);
    if (dir.IsOpened())
    {
        wxString name;
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = dir.GetNext(&name))
        {
            if (name.length() != 3)
                continue;
            const wxString file = m_Folder + name + "/" + m_BaseName + name + ".sdb";
            if (!wxFileName::FileExists(file))
                continue;
            SQLite::Database db;
            if (db.OpenReadOnly(file) != 0)
                continue;
            // The language number comes from the database, not from the folder name; a database
            // without one, or with 0, is left out.
            SQLite::TablePtr table = db.Query("select Value from Infos where Name='LangId'");
            if (table.MoveFirst())
            {
                const int id = table->GetFirstInt();
                if (id != 0)
                    m_Languages.push_back(static_cast<std::uint16_t>(id));
            }
        }
    }
    if (m_Languages.empty() && m_BuiltInLanguage != 0)
        m_Languages.push_back(m_BuiltInLanguage);
    // True only when there is a choice to offer; a single language is listed but gives false.
    return m_Languages.size() > 1;
}

wxString CAppLanguage::GetLanguageName(std::uint16_t language)
{
    if (const platform::LanguageInfo* info = platform::FindLanguage(language))
        return wxString::FromUTF8(info->nativeName);
    return wxString::Format("%u - ???", static_cast<unsigned>(language));
}

wxString CAppLanguage::GetLocaleName(std::uint16_t language)
{
    if (const platform::LanguageInfo* info = platform::FindLanguage(language))
        return wxString::FromUTF8(info->localeName);
    return wxString();
}

bool CAppLanguage::ApplyLocale() const
{
    const wxString name = GetLocaleName(m_InterfaceLanguage);
    // LC_ALL sets the numeric category too, so the reset to "C" has to come after it. If the
    // system lacks the locale, the rest of the setup still runs and only the result tells.
    const bool ok = !name.empty() && std::setlocale(LC_ALL, name.utf8_string().c_str()) != nullptr;
    // Numbers in files, records and SQL are always written with a point.
    std::setlocale(LC_NUMERIC, "C");
    platform::SetToolkitLanguage(m_InterfaceLanguage);
    return ok;
}

wxString CAppLanguage::GetAbbreviation() const
{
    if (const platform::LanguageInfo* info = platform::FindLanguage(m_InterfaceLanguage))
        return wxString::FromUTF8(info->abbreviation).Lower();
    return wxString();
}

bool CLangDatabase::IsDebug() const
{
    std::lock_guard lock(m_mutex);
    return m_bDebug;
}

// Called at the start of each lookup, so a language change takes effect at the next text asked
// for. With the same path and an open database it returns at once. Otherwise it closes the old
// database, drops the cached texts, which belong to the old language, and reads the debug flag
// afresh.
void CLangDatabase::OpenPrimaryLocked()
{
    const wxString path = m_pLanguage ? m_pLanguage->GetDatabasePath() : wxString();
    if (m_Primary.IsOpen())
    {
        if (path == m_PrimaryPath)
            return;
        m_Primary.Close();
    }
    m_Strings.clear();
    if (!path.empty() && wxFileName::FileExists(path))
        m_Primary.OpenReadOnly(path);
    // A failed open is closed again, so that IsOpen alone tells whether the primary can be
    // queried.
    if (m_Primary.GetLastError() != 0)
        m_Primary.Close();
    m_PrimaryPath = path;
    m_bDebug = false;
    if (m_Primary.IsOpen())
    {
        SQLite::TablePtr table = m_Primary.Query("select Value from Infos where Name='Debug'");
        if (table.MoveFirst())
        {
            const wxString value = table->GetCell(0, 0);
            // Any value except an empty one or "0" turns debug display on.
            m_bDebug = !value.empty() && value != "0";
        }
    }
}

// Opened only when a lookup first needs it, then kept open for later ones.
bool CLangDatabase::OpenFallbackLocked()
{
    if (m_Fallback.IsOpen())
        return true;
    const wxString path = m_pLanguage ? m_pLanguage->GetFallbackDatabasePath() : wxString();
    if (path.empty() || !wxFileName::FileExists(path))
        return false;
    if (m_Fallback.OpenReadOnly(path) != 0)
    {
        m_Fallback.Close();
        return false;
    }
    return true;
}

// Looks in the primary, then in the fallback if the row is missing or, when fallbackOnEmpty is
// set, if its text is empty. Menus and dialogs set it; the string table does not, so an empty
// string there stands as the translation. If neither has the row, the text is empty and found is
// false.
wxString CLangDatabase::LookupLocked(const wxString& sql, int a, int b, bool fallbackOnEmpty, bool& found)
{
    found = false;
    wxString text;
    auto lookIn = [&](SQLite::Database& db)
    {
        // The second key is bound only when given. -1 is a real control number in dialogs, so it
        // could not serve as the mark for no key.
        SQLite::TablePtr table = b == kNoParam ? db.Query(sql, {a}) : db.Query(sql, {a, b});
        if (!table.MoveFirst())
            return false;
        text = table->GetCell(0, 0);
        TurnLineFeeds(text);
        return true;
    };
    if (m_Primary.IsOpen())
        found = lookIn(m_Primary);
    if ((!found || (fallbackOnEmpty && text.empty())) && OpenFallbackLocked())
    {
        wxString primaryText = text;
        const bool inFallback = lookIn(m_Fallback);
        if (inFallback)
            found = true;
        else
            text = primaryText;
    }
    return text;
}

void OpenLanguageDatabase(CLangDatabase& store)
{
    std::lock_guard lock(store.m_mutex);
    store.OpenPrimaryLocked();
}

wxString GetLangString(CLangDatabase& store, int id)
{
    std::lock_guard lock(store.m_mutex);
    store.OpenPrimaryLocked();
    auto cached = store.m_Strings.find(id);
    // A text is queried once and then served from memory. An id without a row is cached as empty
    // too, which spares repeated searches.
    if (cached == store.m_Strings.end())
    {
        bool found = false;
        cached = store.m_Strings
                     .emplace(id, store.LookupLocked("Select String from StringTable where Id=?", id,
                                                     kNoParam, false, found))
                     .first;
    }
    // The debug prefix goes on a copy, so the cache keeps the plain text.
    wxString text = cached->second;
    if (store.m_bDebug)
        text = wxString::Format("{%d}", id) + text;
    return text;
}

void GetLangString(CLangDatabase& store, int id, wxString& text)
{
    text = GetLangString(store, id);
}

void LoadLangString(CLangDatabase& store, wxString& text, int id)
{
    text = GetLangString(store, id);
}

wxString GetLangMenuString(CLangDatabase& store, wxString& text, int menu, int item)
{
    std::lock_guard lock(store.m_mutex);
    store.OpenPrimaryLocked();
    bool found = false;
    // Menu texts are not cached; each call runs the query.
    text = store.LookupLocked("Select String from Menu where IdMenu=? and Id=?", menu, item, true, found);
    if (store.m_bDebug)
        text = wxString::Format("[%d-%d]", menu, item) + text;
    return text;
}

wxString GetLangDialogString(CLangDatabase& store, wxString& text, int dialog, int control)
{
    std::lock_guard lock(store.m_mutex);
    store.OpenPrimaryLocked();
    bool found = false;
    text = store.LookupLocked("Select String from Dialog where IdDialog=? and Id=?", dialog, control, true,
                              found);
    if (store.m_bDebug)
    {
        // Control -1 keeps its text behind the dialog number, as in "[12]Title"; other controls
        // show only their numbers, as in "12.5".
        if (control == -1)
            text = wxString::Format("[%d]", dialog) + text;
        else
            text = wxString::Format("%d.%d", dialog, control);
    }
    return text;
}

wxString GetOrdinalSuffix(const CAppLanguage& language, int n)
{
    // GetAbbreviation returns lower case, hence "fra". French has a special form only for 1; other
    // languages get the English endings.
    if (language.GetAbbreviation() == "fra")
        return n == 1 ? wxString::FromUTF8("ère") : wxString::FromUTF8("ème");
    if (n % 10 == 1 && n != 11)
        return "st";
    if (n % 10 == 2 && n != 12)
        return "nd";
    if (n % 10 == 3 && n != 13)
        return "rd";
    return "th";
}
