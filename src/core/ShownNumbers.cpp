/*
 * Swaps the point of a printed number for the interface language's decimal separator, unless a
 * CExportNumbers object is alive.
 */
#include "core/ShownNumbers.h"

#include "core/AppCore.h"
#include "platform/Languages.h"

namespace
{
// A count rather than a flag, so an inner export ending leaves an outer one in force.
int g_nExportNumbers = 0;
} // namespace

CExportNumbers::CExportNumbers()
{
    ++g_nExportNumbers;
}

CExportNumbers::~CExportNumbers()
{
    --g_nExportNumbers;
}

wxString ShownDecimal(const wxString& number)
{
    if (g_nExportNumbers > 0)
        return number;
    const platform::LanguageInfo* language =
        platform::FindLanguage(AppCore().m_Language.GetInterfaceLanguage());
    if (language == nullptr || language->decimalSeparator == '.')
        return number;
    wxString shown = number;
    shown.Replace(".", wxString(language->decimalSeparator));
    return shown;
}
