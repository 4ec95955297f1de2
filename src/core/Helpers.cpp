/*
 * Converts between program values and their stored, typed or displayed forms, and handles the
 * program's data folder and the trash. Two things outlive a call: the user's decimal separator,
 * read once, and a random generator held by each thread. Parsing a typed number depends on that
 * separator and on the numeric locale staying at "C".
 */
#include "core/Helpers.h"

#include "platform/Shell.h"

#include <wx/filename.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <langinfo.h>
#include <locale.h>
#include <random>

namespace
{
// Writes the lowest byte first by shifting, so the record does not depend on the machine's byte
// order.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The offset is not checked; the caller must make sure that four bytes follow it.
std::uint32_t Get32(const std::vector<std::uint8_t>& in, size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(in[offset + i]) << (8 * i);
    return v;
}

} // namespace

wxString UserDecimalSeparator()
{
    static const wxString separator = []
    {
        // A separate locale object is queried, so the process's own numeric locale stays
        // untouched.
        locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0))
            return wxString(".");
        // The text belongs to the locale object and must be copied before that is freed.
        wxString sep = wxString::FromUTF8(nl_langinfo_l(RADIXCHAR, loc));
        freelocale(loc);
        return sep.empty() ? wxString(".") : sep;
    }();
    return separator;
}

std::vector<std::uint8_t> tWindowPlacement::Encode() const
{
    std::vector<std::uint8_t> out;
    out.reserve(44);
    for (std::uint32_t v : {length, flags, showCmd})
        Put32(out, v);
    for (std::int32_t v : {minX, minY, maxX, maxY, left, top, right, bottom})
        Put32(out, static_cast<std::uint32_t>(v));
    return out;
}

std::optional<tWindowPlacement> tWindowPlacement::Decode(const std::vector<std::uint8_t>& bytes)
{
    // Both the real size and the length stored in the record must be 44, which also keeps every
    // read below in range.
    if (bytes.size() != 44 || Get32(bytes, 0) != 44)
        return std::nullopt;
    tWindowPlacement p;
    p.length = Get32(bytes, 0);
    p.flags = Get32(bytes, 4);
    p.showCmd = Get32(bytes, 8);
    // Same order as in Encode; these eight follow the three unsigned fields, hence the start at
    // byte 12.
    std::int32_t* fields[] = {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom};
    for (size_t i = 0; i < 8; ++i)
        *fields[i] = static_cast<std::int32_t>(Get32(bytes, 12 + 4 * i));
    return p;
}

// The top left corner stays put and only the right and bottom edges move: left 100, right 300 and
// width 400 give right 500.
void tWindowPlacement::GrowTo(int width, int height)
{
    if (bottom - top < height)
        bottom = top + height;
    if (right - left < width)
        right = left + width;
}

wxString FormatMsTime(std::uint32_t ms)
{
    const std::uint32_t seconds = ms / 1000;
    const std::uint32_t millis = ms % 1000;
    const std::uint32_t minutes = seconds / 60;
    const std::uint32_t hours = minutes / 60;
    // 3723004 ms is 3723 s, 62 min and 1 h, which gives "01:02:03 004".
    return wxString::Format("%02u:%02u:%02u %03u", hours, minutes - 60 * hours, seconds - 60 * minutes,
                            millis);
}

COLORREF GetRandomColor()
{
    // One generator per thread: results workers colour their rows while the interface colours its own.
    thread_local std::minstd_rand generator{std::random_device{}()};
    auto next = [] { return static_cast<int>(generator() % 0x7FFF); };
    int a = next() % 255;
    int b = next() % 255;
    int c = next() % 255;
    const int k = next() % 6;
    int r = 0, g = 0, bl = 0;
    switch (k)
    {
    case 0:
        r = a, g = b, bl = c;
        break;
    case 1:
        r = a, g = c, bl = b;
        break;
    case 2:
        r = b, g = a, bl = c;
        break;
    case 3:
        r = b, g = c, bl = a;
        break;
    case 4:
        r = c, g = b, bl = a;
        break;
    default:
        r = c, g = a, bl = b;
        break;
    }
    // Each step darkens all three components by one until their weighted sum is at most 200. The
    // lightest start, 254 for each, stops at 202 after 52 steps, well within the limit of 250.
    for (int step = 0; step < 250 && 0.33 * r + 0.33 * g + 0.33 * bl > 200; ++step)
    {
        r = r > 0 ? r - 1 : 0;
        g = g > 0 ? g - 1 : 0;
        bl = bl > 0 ? bl - 1 : 0;
    }
    return RGB(r, g, bl);
}

double ParseDecimal(const wxString& text)
{
    wxString t = text;
    // Commas become points whatever the locale, so digit grouping is not understood: "1,234.5"
    // reads as 1.234.
    t.Replace(",", ".");
    const wxString sep = UserDecimalSeparator();
    if (sep != ".")
        t.Replace(sep, ".");
    // The program's numeric locale is "C": the point is the separator.
    return std::wcstod(t.wc_str(), nullptr);
}

wxString GetAppDataFolder()
{
    const wxString root = platform::UserDataRoot();
    if (root.empty())
        return wxString();
    const wxString folder = root + "/Morvena";
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    return folder;
}

bool DeleteFolderToRecycleBin(const wxString& folder, wxString& error)
{
    wxString path = folder;
    if (path.length() > 1 && (path.EndsWith("/") || path.EndsWith("\\")))
        path.RemoveLast();
    if (!wxFileName::Exists(path))
        return true;
    return platform::MoveToTrash(path, error);
}

void StripHtmlTags(wxString& text)
{
    // Must come before the tag pass, which would drop "<br>" without leaving a line feed.
    text.Replace("<br>", "\n");
    size_t p = text.find('<');
    while (p != wxString::npos)
    {
        // One of the two is erased and the search goes on after the other, so "a<<b>" keeps its
        // "<b>" as text.
        if (p + 1 < text.length() && text[p + 1] == '<')
        {
            text.erase(p, 1);
            p = text.find('<', p + 1);
            continue;
        }
        const size_t close = text.find('>', p);
        if (close != wxString::npos)
        {
            text.erase(p, close - p + 1);
            p = text.find('<', p);
        }
        else
            p = text.find('<', p + 1);
    }
    text.Replace(">>", ">");
}

wxString GetExcelColumnName(int column)
{
    if (column < 1)
        return wxString();
    // There is no zero digit, hence the column - 1: 26 gives q = 0 and "Z", 28 gives q = 1 and
    // "AB".
    const int q = (column - 1) / 26;
    return GetExcelColumnName(q) + wxString(static_cast<wchar_t>(L'A' + (column - 1 - 26 * q)));
}

wxString FourccToString(std::uint32_t fourcc)
{
    // 0x34363248 gives "H264"; a zero byte ends the text early.
    char bytes[5] = {static_cast<char>(fourcc & 0xFF), static_cast<char>((fourcc >> 8) & 0xFF),
                     static_cast<char>((fourcc >> 16) & 0xFF), static_cast<char>((fourcc >> 24) & 0xFF), 0};
    return wxString(bytes, wxConvISO8859_1);
}
