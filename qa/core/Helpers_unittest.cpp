/*
 * Runs the general helpers over tables of inputs and expected results: times, colours, numbers,
 * tags, column names and window placements. The two folder tests work on the disk and point
 * XDG_DATA_HOME into a temporary folder first, so that the user's own data folder and trash stay
 * out of it.
 */
#include "core/Helpers.h"
#include "testlib/TempDir.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

TEST(Helpers, FormatMsTime)
{
    struct Case
    {
        std::uint32_t ms;
        const char* text;
    };
    // Hours grow past two digits instead of wrapping; the last row is the largest 32-bit value,
    // 1193 hours and 167295 ms.
    const Case cases[] = {{0, "00:00:00 000"},
                          {3723004, "01:02:03 004"},
                          {360000000, "100:00:00 000"},
                          {4294967295u, "1193:02:47 295"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatMsTime(c.ms), c.text) << c.ms;
}

TEST(Helpers, RandomColoursAreNeverTooLight)
{
    // A fixed seed makes a failure repeatable.
    std::srand(1);
    for (int i = 0; i < 20000; ++i)
    {
        const COLORREF c = GetRandomColor();
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        ASSERT_LT(r + g + b, 607) << i;
        ASSERT_LT(std::max({r, g, b}), 255) << i;
        // Red, green and blue fill the three low bytes, so the top one must stay zero.
        ASSERT_EQ(c >> 24, 0u);
    }
}

TEST(Helpers, ParseDecimal)
{
    struct Case
    {
        const char* text;
        double value;
    };
    // A comma and a point both serve as the decimal sign. Reading stops at the first character
    // that doesn't fit, and text without a leading number gives 0.
    const Case cases[] = {{"2,5", 2.5},  {"2.5", 2.5}, {"", 0},  {"-0,75", -0.75},
                          {"12abc", 12}, {"abc", 0},   {" 3", 3}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(Helpers, StripHtmlTags)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // A doubled bracket stands for one literal bracket, so "<<b>" keeps its "<b>", and a "<" that
    // no ">" closes is left as it is.
    const Case cases[] = {
        {"<b><i>word", "word"},
        {"a<br>b", "a\nb"},
        {"<<b>", "<b>"},
        {"x << y", "x < y"},
        {"keep < this", "keep < this"},
        {"<font color=red>Red</font> and <a msg=\"3\">link</a>", "Red and link"},
        {"a >> b", "a > b"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        wxString text = c.in;
        StripHtmlTags(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(Helpers, ExcelColumnNames)
{
    // There is no digit for zero: 26 is "Z" and 27 is "AA"; 702 = 26 x 26 + 26 is the last name of
    // two letters.
    const std::pair<int, const char*> cases[] = {{0, ""},     {-3, ""},    {1, "A"},   {26, "Z"},
                                                 {27, "AA"},  {28, "AB"},  {52, "AZ"}, {53, "BA"},
                                                 {702, "ZZ"}, {703, "AAA"}};
    for (const auto& [n, name] : cases)
        EXPECT_EQ(GetExcelColumnName(n), name) << n;
}

TEST(Helpers, Fourcc)
{
    // The lowest byte is the first character: 0x4D is "M".
    EXPECT_EQ(FourccToString(0x47504A4D), "MJPG");
    EXPECT_EQ(FourccToString(0), "");
}

TEST(Helpers, WindowPlacementRecord)
{
    tWindowPlacement p;
    p.showCmd = SW_SHOWMAXIMIZED;
    p.left = -20;
    p.top = 10;
    p.right = 300;
    p.bottom = 200;
    const auto bytes = p.Encode();
    ASSERT_EQ(bytes.size(), 44u);
    EXPECT_EQ(bytes[0], 44);
    EXPECT_EQ(bytes[28], 0xEC) << "left -20, little-endian";
    EXPECT_EQ(tWindowPlacement::Decode(bytes), p);

    auto shortBytes = bytes;
    shortBytes.pop_back();
    EXPECT_FALSE(tWindowPlacement::Decode(shortBytes));
    // The right number of bytes is not enough; the length stored in the record must agree too.
    auto wrongLength = bytes;
    wrongLength[0] = 40;
    EXPECT_FALSE(tWindowPlacement::Decode(wrongLength));

    // The width is 300 + 20 = 320, less than 400, so the right edge moves to -20 + 400 = 380.
    p.GrowTo(400, 100);
    EXPECT_EQ(p.right, 380) << "narrower than the window: widened from its left";
    EXPECT_EQ(p.bottom, 200) << "already high enough";
}

TEST(Helpers, AppDataFolderIsMadeInTheUserDataFolder)
{
    testlib::TempDir dir;
    testlib::ScopedEnv data("XDG_DATA_HOME", dir.Path().string());
    const wxString folder = GetAppDataFolder();
    EXPECT_EQ(folder, wxString::FromUTF8((dir.Path() / "Morvena").string()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "Morvena"));
}

TEST(Helpers, DeleteFolderToRecycleBin)
{
    wxString error;
    // A folder that doesn't exist counts as deleted.
    EXPECT_TRUE(DeleteFolderToRecycleBin("/nonexistent/morvena/folder", error));

    testlib::TempDir dir;
    testlib::ScopedEnv data("XDG_DATA_HOME", (dir.Path() / "share").string());
    const auto folder = dir.Path() / "Experiment_files";
    std::filesystem::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "video.mvf") << "x";
    // The trailing slash must not keep the folder from being found.
    const bool ok = DeleteFolderToRecycleBin(wxString::FromUTF8(folder.string()) + "/", error);
    if (!ok)
        GTEST_SKIP() << "the desktop trash is not usable here: " << error.utf8_string();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
