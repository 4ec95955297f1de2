/*
 * Rewrites text so that the HTML-subset markup shows it literally, one character at a time into a
 * new string. Between tags the special characters are escaped and can be recovered; inside an
 * attribute they are replaced for good.
 */
#include "core/HtmlEscape.h"

// "a<b&c" becomes "a<<b&<>c", which StripHtmlTags turns back into "a<b&c".
wxString EscapeHtmlText(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length() + 8);
    for (const wxUniChar c : text)
    {
        if (c == '<')
            escaped += "<<";
        else if (c == '&')
            escaped += "&<>";
        else
            escaped += c;
    }
    return escaped;
}

wxString EscapeHtmlAttribute(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '"':
            escaped += wxUniChar(0x201D);
            break;
        case '>':
            escaped += wxUniChar(0x203A);
            break;
        case '<':
            escaped += wxUniChar(0x2039);
            break;
        case '&':
            escaped += wxUniChar(0xFF06);
            break;
        case '\r':
        case '\n':
        case '\t':
            escaped += ' ';
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}
