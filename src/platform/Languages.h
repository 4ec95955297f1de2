#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>

namespace platform
{

// The interface languages this system knows, in place of the platform's national language
// support: Windows language ids as stored in settings and language databases.
struct LanguageInfo
{
    std::uint16_t id;
    const char* abbreviation; // three letters, upper case: "ENU"
    const char* nativeName;   // "English", "Français"
    const char* englishName;  // "English", "French"
    const char* localeName;   // C runtime locale: "en_US.UTF-8"
    const char* isoCode;      // "en", "fr"
    char decimalSeparator;    // of numbers written in the language: '.', ','
};

// Null for a language the table does not know.
const LanguageInfo* FindLanguage(std::uint16_t id);
// Language of the user's environment (LC_ALL, LC_MESSAGES, LANG), 0 when it is none we know.
std::uint16_t UserDefaultLanguage();

// The toolkit's own texts (its file dialogs, the menus of text fields) come from the system's
// message catalogs, which follow LANGUAGE before the locale: they are given the interface
// language here. Only the messages category may change; numbers keep their format.
void SetToolkitLanguage(std::uint16_t id);

// While it lives, programs started from here get the user's own LANGUAGE, not the interface's.
class UserLanguageForChildren
{
public:
    UserLanguageForChildren();
    ~UserLanguageForChildren();
    UserLanguageForChildren(const UserLanguageForChildren&) = delete;
    UserLanguageForChildren& operator=(const UserLanguageForChildren&) = delete;

private:
    bool m_bInterfaceSet = false;
    std::string m_Interface;
};

} // namespace platform
