#pragma once

#include <wx/string.h>

#include <cstdint>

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
};

// Null for a language the table does not know.
const LanguageInfo* FindLanguage(std::uint16_t id);
// Language of the user's environment (LC_ALL, LC_MESSAGES, LANG), 0 when it is none we know.
std::uint16_t UserDefaultLanguage();

} // namespace platform
