#pragma once

#include "core/LangFormat.h"
#include "db/SQLite.h"

#include <wx/string.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform
{
class SettingsStore;
}

// The choice of the interface language and where its files lie.
class CAppLanguage
{
public:
    // From the running executable's folder and name.
    CAppLanguage();
    // folder: where the language folders lie (with or without a trailing separator);
    // baseName: the executable's name without extension ("morvena").
    CAppLanguage(const wxString& folder, const wxString& baseName);

    void SetLocation(const wxString& folder, const wxString& baseName);

    // Reads "LanguageId" and falls back through the user's language, English and the built-in
    // one; writes the choice back when it differs. Returns true when it differed (the caller
    // then resets the saved window layouts).
    bool SelectLanguage(platform::SettingsStore& settings);
    // May switch the interface language to the variant that is available.
    bool IsLanguageAvailable();
    wxString GetDatabasePath() const { return GetDatabasePath(m_InterfaceLanguage); }
    wxString GetDatabasePath(std::uint16_t language) const;
    wxString GetFallbackDatabasePath() const;
    bool GetHelpFilePath(wxString& path) const;
    // The page of a help topic beside the help index ("<topic>.html"); the index when the topic
    // has no page of its own.
    static wxString GetHelpTopicPath(const wxString& index, int topic);
    bool ListLanguages();
    static wxString GetLanguageName(std::uint16_t language);
    static wxString GetLocaleName(std::uint16_t language);
    // The whole C locale from the interface language, LC_NUMERIC always "C".
    bool ApplyLocale() const;
    // Three letters in lower case ("enu", "fra"); empty for an unknown language.
    wxString GetAbbreviation() const;

    std::uint16_t GetInterfaceLanguage() const { return m_InterfaceLanguage; }
    void SetInterfaceLanguage(std::uint16_t language) { m_InterfaceLanguage = language; }
    std::uint16_t GetHelpLanguage() const { return m_HelpLanguage; }
    void SetHelpLanguage(std::uint16_t language) { m_HelpLanguage = language; }
    std::uint16_t GetBuiltInLanguage() const { return m_BuiltInLanguage; }
    const std::vector<std::uint16_t>& GetLanguages() const { return m_Languages; }
    const wxString& GetFolder() const { return m_Folder; }
    const wxString& GetBaseName() const { return m_BaseName; }

private:
    // True when L is the built-in language or its database exists.
    bool IsUsable(std::uint16_t language) const;
    // Folder name of a language: "Enu", "Fra"; empty when unknown.
    static wxString FolderName(std::uint16_t language);

    std::vector<std::uint16_t> m_Languages;
    // The texts compiled into the program (format fallbacks) are English.
    std::uint16_t m_BuiltInLanguage = 1033;
    std::uint16_t m_InterfaceLanguage = 0;
    std::uint16_t m_HelpLanguage = 0;
    wxString m_Folder;
    wxString m_BaseName;
};

// The open language databases. One lock serialises requests, so worker threads and the
// user-interface thread may ask at once; every text is returned by value.
class CLangDatabase
{
public:
    explicit CLangDatabase(const CAppLanguage* language) : m_pLanguage(language) {}
    CLangDatabase(const CLangDatabase&) = delete;
    CLangDatabase& operator=(const CLangDatabase&) = delete;

    const CAppLanguage* GetLanguage() const { return m_pLanguage; }
    bool IsDebug() const;

private:
    friend void OpenLanguageDatabase(CLangDatabase& store);
    friend wxString GetLangString(CLangDatabase& store, int id);
    friend wxString GetLangMenuString(CLangDatabase& store, wxString& text, int menu, int item);
    friend wxString GetLangDialogString(CLangDatabase& store, wxString& text, int dialog, int control);
    void OpenPrimaryLocked();
    bool OpenFallbackLocked();
    wxString LookupLocked(const wxString& sql, int a, int b, bool fallbackOnEmpty, bool& found);

    const CAppLanguage* m_pLanguage;
    mutable std::mutex m_mutex;
    SQLite::Database m_Primary;
    wxString m_PrimaryPath;
    SQLite::Database m_Fallback;
    bool m_bDebug = false;
    // Texts by id as read from the databases open now: a text is asked for again and again (one
    // a row of an import), each time a query otherwise.
    std::unordered_map<int, wxString> m_Strings;
};

void OpenLanguageDatabase(CLangDatabase& store);
wxString GetLangString(CLangDatabase& store, int id);
void GetLangString(CLangDatabase& store, int id, wxString& text);
void LoadLangString(CLangDatabase& store, wxString& text, int id);
wxString GetLangMenuString(CLangDatabase& store, wxString& text, int menu, int item);
// control -1 is the dialog's caption.
wxString GetLangDialogString(CLangDatabase& store, wxString& text, int dialog, int control);

// A language text used as a format, checked against the arguments (see FormatChecked).
template <class... A> wxString FormatLangString(CLangDatabase& store, int id, const A&... args)
{
    return FormatChecked(GetLangString(store, id), BuiltinLangString(id), args...);
}

// "st", "nd", "rd", "th" in English; "ère", "ème" in French.
wxString GetOrdinalSuffix(const CAppLanguage& language, int n);
