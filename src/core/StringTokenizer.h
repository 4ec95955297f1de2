#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

// Reads a record text field by field over a separator. Every typed reader takes an empty field
// as the end of the record: it returns zero and sets the caller's end flag, which it never
// clears. Holds its own copy of the text.
class CStringTokenizer
{
public:
    // An empty separator is refused: every read then gives an empty field at the end.
    CStringTokenizer(const wxString& text, const wxString& separator);

    wxString NextString();
    std::int64_t NextInt64(bool& end);
    int NextInt(bool& end);
    double NextDouble(bool& end);
    bool NextBool(bool& end);
    int NextBOOL(bool& end);
    bool HasMore() const;

private:
    // Cuts the next field into m_token.
    void ReadToken();

    wxString m_text;
    wxString m_token;
    wxString m_separator;
    size_t m_position = 0;
};

// The leading decimal integer of a text as the C library reads it, held to the range of int; 0
// when the text starts with no number.
int LeadingInt(const wxString& text);
// Every field between the separator characters, empty ones included.
std::vector<wxString> SplitFields(const wxString& text, const wxString& separators);
// The words of a paragraph, joined by spaces into lines while fits(line) holds, added to lines; a
// word that does not fit alone still makes a line. An empty paragraph adds one empty line.
void AppendWrappedLines(std::vector<wxString>& lines, const std::vector<wxString>& words,
                        const std::function<bool(const wxString&)>& fits);
