#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Colours are 0x00BBGGRR: red in the low byte.
using COLORREF = std::uint32_t;
inline constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int GetRValue(COLORREF c)
{
    return c & 0xFF;
}
inline constexpr int GetGValue(COLORREF c)
{
    return (c >> 8) & 0xFF;
}
inline constexpr int GetBValue(COLORREF c)
{
    return (c >> 16) & 0xFF;
}

// A window's placement as kept in the settings: a 44-byte little-endian record.
struct tWindowPlacement
{
    std::uint32_t length = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 1; // 1 normal, 2 minimised, 3 maximised
    std::int32_t minX = 0, minY = 0;
    std::int32_t maxX = 0, maxY = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;

    std::vector<std::uint8_t> Encode() const;
    // Null for a record of another length.
    static std::optional<tWindowPlacement> Decode(const std::vector<std::uint8_t>& bytes);
    // A window never comes back smaller than it was created.
    void GrowTo(int width, int height);
    bool operator==(const tWindowPlacement&) const = default;
};
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;

// "hh:mm:ss mmm"; hours are not limited to two digits.
wxString FormatMsTime(std::uint32_t ms);
// A random colour that is never too light (sum of the components below 607).
COLORREF GetRandomColor();
// A number typed with a point, a comma or the user's decimal separator; 0 when there is none.
double ParseDecimal(const wxString& text);
// The decimal separator of the user's own numeric locale (the program keeps LC_NUMERIC at "C").
wxString UserDecimalSeparator();
// The program's own folder in the user's data folder, made when missing; empty on failure.
wxString GetAppDataFolder();
// Moves a folder to the desktop trash; true for a folder that does not exist. On failure the
// reason is in error.
bool DeleteFolderToRecycleBin(const wxString& folder, wxString& error);
// An HTML-subset text as plain text: tags dropped, "<br>" as a line feed, "<<" and ">>" as one.
void StripHtmlTags(wxString& text);
// 1 is "A", 27 "AA"; empty below 1.
wxString GetExcelColumnName(int column);
// The four characters of a codec code, lowest byte first.
wxString FourccToString(std::uint32_t fourcc);
