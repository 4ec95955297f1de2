#include "platform/Languages.h"

#include <cstdlib>
#include <cstring>

namespace platform
{

namespace
{
const LanguageInfo kLanguages[] = {
    {1033, "ENU", "English", "English", "en_US.UTF-8", "en"},
    {1036, "FRA", "Français", "French", "fr_FR.UTF-8", "fr"},
};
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

} // namespace platform
