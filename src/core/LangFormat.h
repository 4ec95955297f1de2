#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <type_traits>

// Language texts are data: a translated format whose conversions do not match the arguments
// must never reach the formatter. Each text is checked against the arguments and replaced by
// its built-in wording when it does not fit.

namespace langfmt
{

// The kinds of argument a conversion consumes: 'i' int, 'l' 64-bit int, 'f' double, 's' text.
std::string FormatSignature(const wxString& format);

template <class T> constexpr char ArgKind()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool> || std::is_same_v<U, char> || std::is_same_v<U, wchar_t>)
        return 'i';
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        return sizeof(U) > 4 ? 'l' : 'i';
    else if constexpr (std::is_floating_point_v<U>)
        return 'f';
    else
        return 's';
}

template <class... A> bool Matches(const wxString& format)
{
    const std::string expected{ArgKind<A>()...};
    return FormatSignature(format) == expected;
}

} // namespace langfmt

// The built-in (English) text of an id; empty for an id the program does not know.
wxString BuiltinLangString(int id);

// Formats `format` with the arguments when its conversions fit them, else `fallback`, else
// returns `format` unformatted (never a mismatched call).
template <class... A>
wxString FormatChecked(const wxString& format, const wxString& fallback, const A&... args)
{
    if (langfmt::Matches<A...>(format))
        return wxString::Format(format, args...);
    if (langfmt::Matches<A...>(fallback))
        return wxString::Format(fallback, args...);
    return format;
}
