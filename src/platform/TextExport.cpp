/*
 * Quotes single cells for delimited text, and writes the finished text as UTF-8 bytes through
 * WriteFileAtomically.
 */
#include "platform/TextExport.h"

#include "platform/AtomicFile.h"

#include <cstdint>
#include <string>

namespace platform
{

wxString QuoteTextField(const wxString& field, wxUniChar separator)
{
    bool quote = false;
    for (wxUniChar c : field)
        if (c == separator || c == '"' || c == '\n' || c == '\r')
        {
            quote = true;
            break;
        }
    if (!quote)
        return field;
    wxString quoted = field;
    // Inner quotes are doubled before the outer pair goes on, else that pair would be doubled too:
    // a"b becomes "a""b".
    quoted.Replace("\"", "\"\"");
    return "\"" + quoted + "\"";
}

bool WriteTextExport(const wxString& path, const wxString& text, wxString& error)
{
    std::string bytes = "\xEF\xBB\xBF";
    bytes += text.utf8_string();
    return WriteFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                               error);
}

} // namespace platform
