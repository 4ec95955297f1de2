// Record texts come from experiment files that may be damaged: the tokenizer must take any
// bytes without crashing or reading past its text.
#include "core/StringTokenizer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const wxString separator = wxString::FromUTF8(reinterpret_cast<const char*>(data), size > 1 ? 1 : size);
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data + 1), size - 1);
    CStringTokenizer tok(text, separator.empty() ? wxString("|") : separator);
    bool end = false;
    for (int i = 0; i < 64 && tok.HasMore(); ++i)
    {
        switch (i % 6)
        {
        case 0:
            tok.NextInt(end);
            break;
        case 1:
            tok.NextInt64(end);
            break;
        case 2:
            tok.NextDouble(end);
            break;
        case 3:
            tok.NextBool(end);
            break;
        case 4:
            tok.NextBOOL(end);
            break;
        default:
            tok.NextString();
            break;
        }
    }
    return 0;
}
