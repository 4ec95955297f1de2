/*
 * Reduces a printf-style format to one letter per argument it consumes, and supplies the built-in
 * wording of a text id. FormatChecked compares those letters with the types of its real arguments
 * before it formats anything, so the scan must account for each argument in order.
 */
#include "core/LangFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
struct BuiltinText
{
    int id;
    const char* text;
};
const BuiltinText kBuiltin[] = {
#include "LangBuiltin.inc"
};
} // namespace

namespace langfmt
{

std::string FormatSignature(const wxString& format)
{
    std::string sig;
    const std::wstring f = format.ToStdWstring();
    for (size_t i = 0; i < f.size(); ++i)
    {
        if (f[i] != L'%')
            continue;
        size_t j = i + 1;
        if (j < f.size() && f[j] == L'%')
        {
            // "%%" prints a percent sign and consumes no argument.
            i = j;
            continue;
        }
        // wcschr also matches the terminating null, so a null character in the text has to be
        // excluded separately.
        while (j < f.size() && wcschr(L"-+ #0", f[j]) && f[j] != 0)
            ++j;
        auto width = [&]
        {
            // A star takes its width or precision from the arguments, as an int before the value:
            // "%*.*f" gives "iif".
            if (j < f.size() && f[j] == L'*')
            {
                sig += 'i';
                ++j;
                return;
            }
            while (j < f.size() && f[j] >= L'0' && f[j] <= L'9')
                ++j;
        };
        width();
        if (j < f.size() && f[j] == L'.')
        {
            ++j;
            width();
        }
        int longs = 0;
        bool wide64 = false;
        while (j < f.size())
        {
            if (f[j] == L'l')
                ++longs;
            else if (f[j] == L'I' && f.compare(j, 3, L"I64") == 0)
            {
                wide64 = true;
                // Together with the increment below, this skips the three characters of "I64".
                j += 2;
            }
            else if (f[j] == L'j' || f[j] == L'z' || f[j] == L't' || f[j] == L'q')
                wide64 = true;
            else if (f[j] != L'h' && f[j] != L'L')
                break;
            ++j;
        }
        if (j >= f.size())
        {
            // The text ends inside a conversion, as in "100 %". No argument kind is '?', so such a
            // format can never match.
            sig += '?';
            break;
        }
        switch (f[j])
        {
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'o':
            sig += (wide64 || longs > 0) ? 'l' : 'i';
            break;
        case L'c':
            sig += 'i';
            break;
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            sig += 'f';
            break;
        case L's':
        case L'S':
            sig += 's';
            break;
        default:
            // %n, %p and unknown conversions never fit an argument list of ours.
            sig += '?';
            break;
        }
        i = j;
    }
    return sig;
}

} // namespace langfmt

wxString BuiltinLangString(int id)
{
    auto it = std::find_if(std::begin(kBuiltin), std::end(kBuiltin),
                           [id](const BuiltinText& t) { return t.id == id; });
    if (it == std::end(kBuiltin))
        return wxString();
    wxString text = wxString::FromUTF8(it->text);
    // The table writes a line feed as a backslash and an "n".
    text.Replace("\\n", "\n");
    return text;
}
