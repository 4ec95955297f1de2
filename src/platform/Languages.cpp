#include "platform/Languages.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

// The C library's count of message catalog changes, which its translation cache checks.
extern "C" int _nl_msg_cat_cntr;

namespace platform
{

namespace
{
const LanguageInfo kLanguages[] = {
    {1033, "ENU", "English", "English", "en_US.UTF-8", "en", '.'},
    {1036, "FRA", "Français", "French", "fr_FR.UTF-8", "fr", ','},
};

// The user's LANGUAGE as the program started, before the interface's replaced it.
struct tUserLanguage
{
    bool bSet = false;
    std::string value;
};
const tUserLanguage g_UserLanguage = []
{
    const char* value = std::getenv("LANGUAGE");
    return tUserLanguage{value != nullptr, value ? value : ""};
}();

void PutLanguage(bool bSet, const std::string& value)
{
    if (bSet)
        setenv("LANGUAGE", value.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}
} // namespace

const LanguageInfo* FindLanguage(std::uint16_t id)
{
    for (const auto& lang : kLanguages)
        if (lang.id == id)
            return &lang;
    return nullptr;
}

std::uint16_t UserDefaultLanguage()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        for (const auto& lang : kLanguages)
            if (std::strncmp(value, lang.isoCode, 2) == 0)
                return lang.id;
        return 0;
    }
    return 0;
}

void SetToolkitLanguage(std::uint16_t id)
{
    const LanguageInfo* lang = FindLanguage(id);
    if (!lang)
        return;
    setenv("LANGUAGE", lang->isoCode, 1);
    // The catalogs ignore LANGUAGE under the plain C locale; its UTF-8 twin has the same messages.
    const char* messages = std::setlocale(LC_MESSAGES, nullptr);
    if (messages && (std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    // The C library keeps the texts it has translated until this counter moves.
    ++_nl_msg_cat_cntr;
}

UserLanguageForChildren::UserLanguageForChildren()
{
    const char* value = std::getenv("LANGUAGE");
    m_bInterfaceSet = value != nullptr;
    m_Interface = value ? value : "";
    PutLanguage(g_UserLanguage.bSet, g_UserLanguage.value);
}

UserLanguageForChildren::~UserLanguageForChildren()
{
    PutLanguage(m_bInterfaceSet, m_Interface);
}

} // namespace platform
