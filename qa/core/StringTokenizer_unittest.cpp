/*
 * Checks how CStringTokenizer cuts a text at a separator and reads the fields as typed values, and
 * how AppendWrappedLines fills lines with words. The main test is a table: each TokenCase gives a
 * text, a separator and the reads to make in order, and the loop plays them on one tokenizer,
 * comparing value and end flag after each. The typed readers only raise that flag, so a caller
 * must start it at false.
 */
#include "core/StringTokenizer.h"

#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <clocale>
#include <variant>
#include <vector>

namespace
{

// One read: which reader, the value it must give and whether the end flag is set after it.
enum class Reader
{
    String,
    Int,
    Int64,
    Double,
    Bool,
    BOOL
};
struct Read
{
    Reader reader;
    // Must hold the alternative its reader asks for: const char* for String, double for Double,
    // long long for the others. std::get throws if it holds another one.
    std::variant<long long, double, const char*> value;
    // The flag after this read, including what earlier reads set. In "12||34" the third read gives
    // 34 and still expects true, because the empty second field raised it.
    bool end;
};
struct TokenCase
{
    const char* name;
    const char* text;
    const char* separator;
    std::vector<Read> reads;
    bool hasMoreAfter;
};

TEST(StringTokenizer, ReadsFieldsAsTheRecordReadersExpect)
{
    const std::vector<TokenCase> cases = {
        {"trailing separator",
         "12|34|",
         "|",
         {{Reader::Int, 12LL, false}, {Reader::Int, 34LL, false}, {Reader::Int, 0LL, true}},
         false},
        {"last field without separator",
         "12|34",
         "|",
         {{Reader::Int, 12LL, false}, {Reader::Int, 34LL, false}},
         false},
        {"empty field ends a typed read",
         "12||34",
         "|",
         {{Reader::Int, 12LL, false}, {Reader::Int, 0LL, true}, {Reader::Int, 34LL, true}},
         false},
        {"empty field as a string",
         "12||34",
         "|",
         {{Reader::String, "12", false}, {Reader::String, "", false}, {Reader::String, "34", false}},
         false},
        {"empty text", "", "|", {{Reader::Int, 0LL, true}, {Reader::String, "", true}}, false},
        {"leading separator", "|5", "|", {{Reader::Int, 0LL, true}, {Reader::Int, 5LL, true}}, false},
        {"blank before digits",
         " 7|7x|abc",
         "|",
         {{Reader::Int, 7LL, false}, {Reader::Int, 7LL, false}, {Reader::Int, 0LL, false}},
         false},
        {"saturating int",
         "99999999999|-99999999999",
         "|",
         {{Reader::Int, 2147483647LL, false}, {Reader::Int, -2147483648LL, false}},
         false},
        {"64-bit",
         "1700000000000|-5",
         "|",
         {{Reader::Int64, 1700000000000LL, false}, {Reader::Int64, -5LL, false}},
         false},
        {"doubles",
         "2.5|2,5|-1e3",
         "|",
         {{Reader::Double, 2.5, false}, {Reader::Double, 2.0, false}, {Reader::Double, -1000.0, false}},
         false},
        {"bools",
         "0|1|2|true|00| 0",
         "|",
         {{Reader::Bool, 0LL, false},
          {Reader::Bool, 1LL, false},
          {Reader::Bool, 1LL, false},
          {Reader::Bool, 1LL, false},
          {Reader::BOOL, 1LL, false},
          {Reader::BOOL, 1LL, false}},
         false},
        {"two-character separator",
         "a, b",
         ", ",
         {{Reader::String, "a", false}, {Reader::String, "b", false}},
         false},
        {"more left", "1;2;3", ";", {{Reader::Int, 1LL, false}}, true},
        {"past the end",
         "1",
         "|",
         {{Reader::Int, 1LL, false},
          {Reader::Int, 0LL, true},
          {Reader::Double, 0.0, true},
          {Reader::String, "", true}},
         false},
        {"non-ASCII text",
         "Souris \xc3\xa9t\xc3\xa9|\xce\xb1\xce\xb2",
         "|",
         {{Reader::String, "Souris \xc3\xa9t\xc3\xa9", false}, {Reader::String, "\xce\xb1\xce\xb2", false}},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CStringTokenizer tok(wxString::FromUTF8(c.text), wxString::FromUTF8(c.separator));
        bool end = false;
        for (size_t i = 0; i < c.reads.size(); ++i)
        {
            SCOPED_TRACE(i);
            const Read& r = c.reads[i];
            switch (r.reader)
            {
            case Reader::String:
                // NextString takes no flag, so an empty field leaves it alone: the middle of
                // "12||34" is "" with end still false.
                EXPECT_EQ(tok.NextString(), wxString::FromUTF8(std::get<const char*>(r.value)));
                break;
            case Reader::Int:
                // Numbers out of range stop at the int limits, so 99999999999 reads as 2147483647.
                // Reading ends at the first character that does not fit: 7x gives 7, and abc gives
                // 0 without raising the flag.
                EXPECT_EQ(tok.NextInt(end), std::get<long long>(r.value));
                break;
            case Reader::Int64:
                EXPECT_EQ(tok.NextInt64(end), std::get<long long>(r.value));
                break;
            case Reader::Double:
                // The comma is no decimal point here: "2,5" is read up to the 2 and gives 2.0.
                EXPECT_DOUBLE_EQ(tok.NextDouble(end), std::get<double>(r.value));
                break;
            case Reader::Bool:
                EXPECT_EQ(tok.NextBool(end), std::get<long long>(r.value) != 0);
                break;
            case Reader::BOOL:
                // The text decides, not its numeric value: "00" and " 0" both give 1, although
                // each is zero as a number.
                EXPECT_EQ(tok.NextBOOL(end), std::get<long long>(r.value));
                break;
            }
            EXPECT_EQ(end, r.end);
        }
        EXPECT_EQ(tok.HasMore(), c.hasMoreAfter);
    }
}

TEST(StringTokenizer, EndFlagIsNeverCleared)
{
    CStringTokenizer tok("|1|2", "|");
    bool end = false;
    tok.NextInt(end);
    ASSERT_TRUE(end);
    EXPECT_EQ(tok.NextInt(end), 1);
    EXPECT_TRUE(end);
}

TEST(StringTokenizer, DecimalPointWhateverTheUserLocale)
{
    // The program runs with LC_NUMERIC "C"; a comma locale elsewhere must not leak into records.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, because a later setlocale call may overwrite the string that old points to.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_NUMERIC, "C");
    CStringTokenizer tok("0.125", "|");
    bool end = false;
    EXPECT_DOUBLE_EQ(tok.NextDouble(end), 0.125);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(StringTokenizer, EmptySeparatorIsRefused)
{
    // Without a separator the tokenizer acts as if already used up: the read gives 0 and raises
    // the flag, and nothing is left, although the text is not empty.
    CStringTokenizer tok("a|b", "");
    bool end = false;
    EXPECT_EQ(tok.NextInt(end), 0);
    EXPECT_TRUE(end);
    EXPECT_FALSE(tok.HasMore());
}

// Lines of at most ten characters: the wrap keeps what came before, breaks only between words,
// and gives a word too long for a line a line of its own rather than dropping or cutting it.
TEST(StringTokenizer, WrappedLinesBreakBetweenWords)
{
    struct Case
    {
        std::vector<wxString> words;
        // The lines expected after the one already there; having no words still adds one empty
        // line.
        std::vector<wxString> lines;
    };
    const Case cases[] = {
        {{}, {""}},
        {{"one", "two", "three"}, {"one two", "three"}},
        {{"abc", "defgh", "ij"}, {"abc defgh", "ij"}},
        {{"a", "elevenchars", "b"}, {"a", "elevenchars", "b"}},
        {{"elevenchars", "twelve_chars"}, {"elevenchars", "twelve_chars"}},
        {{"", "x"}, {"x"}},
    };
    // The caller decides what fits, here by length: "abc defgh" has 9 characters and stays on one
    // line, while adding " ij" would make 12, so ij opens a new one.
    const auto fits = [](const wxString& line) { return line.length() <= 10; };
    for (const Case& c : cases)
    {
        std::vector<wxString> lines{"kept"};
        AppendWrappedLines(lines, c.words, fits);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "kept");
        EXPECT_EQ(std::vector<wxString>(lines.begin() + 1, lines.end()), c.lines);
    }
}

} // namespace
