/*
 * Cuts a text into fields one after another and converts each on request; free functions split a
 * whole text and wrap words into lines. The readers share ReadToken, which moves m_position past
 * the field and its separator, so calls must follow the order of the fields. A typed reader turns
 * an exception into the end flag and zero.
 */
#include "core/StringTokenizer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include <wx/tokenzr.h>

CStringTokenizer::CStringTokenizer(const wxString& text, const wxString& separator)
    : m_text(text), m_separator(separator)
{
    // Starting at the end makes HasMore false at once, so a loop over it never runs.
    if (m_separator.empty())
        m_position = m_text.length();
}

void CStringTokenizer::ReadToken()
{
    if (m_separator.empty())
    {
        m_token.clear();
        return;
    }
    const size_t found = m_text.find(m_separator, m_position);
    if (found != wxString::npos)
    {
        m_token = m_text.substr(m_position, found - m_position);
        m_position = found + m_separator.length();
        return;
    }
    if (m_position < m_text.length())
        m_token = m_text.substr(m_position);
    else
        m_token.clear();
    m_position = m_text.length();
}

wxString CStringTokenizer::NextString()
{
    ReadToken();
    return m_token;
}

std::int64_t CStringTokenizer::NextInt64(bool& end)
{
    try
    {
        ReadToken();
        if (m_token.empty())
        {
            end = true;
            return 0;
        }
        errno = 0;
        // Text that starts with no number gives 0 without setting end; a value out of range
        // becomes the nearest 64-bit limit.
        const long long v = std::wcstoll(m_token.wc_str(), nullptr, 10);
        return v;
    }
    catch (...)
    {
        end = true;
        return 0;
    }
}

int CStringTokenizer::NextInt(bool& end)
{
    try
    {
        ReadToken();
        if (m_token.empty())
        {
            end = true;
            return 0;
        }
        return LeadingInt(m_token);
    }
    catch (...)
    {
        end = true;
        return 0;
    }
}

double CStringTokenizer::NextDouble(bool& end)
{
    try
    {
        ReadToken();
        if (m_token.empty())
        {
            end = true;
            return 0.0;
        }
        // The program keeps LC_NUMERIC at "C", so the decimal separator is a point.
        return std::wcstod(m_token.wc_str(), nullptr);
    }
    catch (...)
    {
        end = true;
        return 0.0;
    }
}

bool CStringTokenizer::NextBool(bool& end)
{
    return NextBOOL(end) != 0;
}

int CStringTokenizer::NextBOOL(bool& end)
{
    try
    {
        ReadToken();
        if (m_token.empty())
        {
            end = true;
            return 0;
        }
        // Only the exact text "0" is false: "00" and "false" both give 1.
        return m_token == "0" ? 0 : 1;
    }
    catch (...)
    {
        end = true;
        return 0;
    }
}

bool CStringTokenizer::HasMore() const
{
    // An empty field after a trailing separator is not announced: once "a" is read from "a;", the
    // position is 2, the length.
    return !m_text.empty() && m_position < m_text.length();
}

int LeadingInt(const wxString& text)
{
    // Read wide and then clamped: "3000000000" gives 2147483647, not a wrapped negative.
    const long long v = std::wcstoll(text.wc_str(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

std::vector<wxString> SplitFields(const wxString& text, const wxString& separators)
{
    std::vector<wxString> fields;
    // Each character of separators splits by itself, unlike the tokenizer class, which matches its
    // separator whole: "a; b" over "; " gives "a", "" and "b".
    wxStringTokenizer tok(text, separators, wxTOKEN_RET_EMPTY_ALL);
    while (tok.HasMoreTokens())
        fields.push_back(tok.GetNextToken());
    return fields;
}

void AppendWrappedLines(std::vector<wxString>& lines, const std::vector<wxString>& words,
                        const std::function<bool(const wxString&)>& fits)
{
    wxString line;
    for (const wxString& word : words)
    {
        const wxString candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && !fits(candidate))
        {
            lines.push_back(line);
            line = word;
        }
        else
            line = candidate;
    }
    lines.push_back(line);
}
