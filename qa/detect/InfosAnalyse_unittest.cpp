/*
 * Pins down the text form of tInfosAnalyse and the captions made from it. Records are formatted,
 * parsed back and compared through their formatted text, so one string comparison covers the whole
 * record. Parsing is tried on each version from 0 to 5, on damaged and cut texts and on an older
 * form with its own parser; a text too short for its version must give the defaults, not a
 * half-filled record. The last tests check the reader description and the labels in the interface
 * language set up for the suite.
 */
#include "detect/InfosAnalyse.h"

#include "core/AppCore.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

// Sets the language once before the first test of the suite, because the descriptions and labels
// below are compared with their English texts.
class InfosAnalyseTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

// Holds every field: equal texts mean equal records.
wxString AllFields(const tInfosAnalyse& r)
{
    return FormatInfosAnalyse(r);
}

// Apart from the last member of m_last, each value differs from the default. Parsing into such a
// record therefore shows up fields that the parser forgot to reset, and the extreme values test
// the number conversions.
tInfosAnalyse Odd()
{
    tInfosAnalyse r;
    r.m_nStamp = -9000000000000000000LL;
    // The smallest int is written as a subtraction because 2147483648 does not fit an int.
    r.m_first = {-2147483647 - 1, -1, 1, 7};
    r.m_last = {2147483647, -2, 3, -1};
    r.m_nPoints = 123456;
    r.m_nMaxGapMs = -40;
    r.m_nReaderApi = 700;
    r.m_nTimeBase = 2;
    r.m_nFirstFrame = 3;
    r.m_nFirstFrameMs = 4294967295u;
    r.m_nLastFrame = 999;
    r.m_nExtraFrames = 2;
    r.m_nVersion = 197121;
    return r;
}

TEST_F(InfosAnalyseTest, FormatsTheStoredTextAndReadsItBack)
{
    const tInfosAnalyse defaults;
    EXPECT_EQ(FormatInfosAnalyse(defaults), "5|-1|0|0|-1|-1|0|0|-1|0|-1|0|1900|-1|-1|0|-1|0|-1|0");
    // The text has 20 fields: the version, four for each sample, then the stamp and the rest. The
    // second member of a sample is written as unsigned 32 bits, so -1 comes out as 4294967295 and
    // -2 as 4294967294. The eighteenth field is 0 in both texts.
    EXPECT_EQ(
        FormatInfosAnalyse(Odd()),
        "5|-2147483648|4294967295|1|7|2147483647|4294967294|3|-1|-9000000000000000000|123456|-40|700|2|3|"
        "4294967295|999|0|2|197121");
    for (const tInfosAnalyse& r : {defaults, Odd()})
    {
        tInfosAnalyse back = Odd();
        // With Odd() as the source, the target would already be equal before the parse; changing
        // one field makes sure that the parse has something to do.
        back.m_nPoints = 5;
        ParseInfosAnalyse(back, FormatInfosAnalyse(r));
        EXPECT_EQ(AllFields(back), AllFields(r));
    }
}

// The change is applied to a default record, so a case names just the fields its text moves away
// from the defaults.
struct ParseCase
{
    const char* name;
    const char* text;
    std::function<void(tInfosAnalyse&)> expect; // null: all defaults
};

TEST_F(InfosAnalyseTest, ReadsWhatTheVersionPromisesOrNothing)
{
    // Version 0 is read from 9 fields, 1 from 10, 3 from 13, 4 from 19 and 5 from 20. Version 2
    // with 11 fields and version 5 with 19 fall short and give the defaults.
    const std::vector<ParseCase> cases = {
        {"empty", "", nullptr},
        {"separators only", "|||", nullptr},
        {"version 0", "0|10|400|1|-1|900|36000|2|-1",
         [](tInfosAnalyse& r)
         {
             r.m_first = {10, 400, 1, -1};
             r.m_last = {900, 36000, 2, -1};
         }},
        {"version 0 ignores what follows", "0|10|400|1|-1|900|36000|2|-1|77|88",
         [](tInfosAnalyse& r)
         {
             r.m_first = {10, 400, 1, -1};
             r.m_last = {900, 36000, 2, -1};
         }},
        {"version 1 adds the stamp", "1|10|400|1|-1|900|36000|2|-1|1234567890123",
         [](tInfosAnalyse& r)
         {
             r.m_first = {10, 400, 1, -1};
             r.m_last = {900, 36000, 2, -1};
             r.m_nStamp = 1234567890123LL;
         }},
        {"version 2 without its gap", "2|10|400|1|-1|900|36000|2|-1|5|100", nullptr},
        {"version 3 with 13 fields", "3|10|400|1|-1|900|36000|2|-1|5|100|33|1400",
         [](tInfosAnalyse& r)
         {
             r.m_first = {10, 400, 1, -1};
             r.m_last = {900, 36000, 2, -1};
             r.m_nStamp = 5;
             r.m_nPoints = 100;
             r.m_nMaxGapMs = 33;
             r.m_nReaderApi = 1400;
         }},
        {"version 4, field 18 ignored", "4|10|400|1|-1|900|36000|2|-1|5|100|33|1400|1|0|0|999|12345|0",
         [](tInfosAnalyse& r)
         {
             r.m_first = {10, 400, 1, -1};
             r.m_last = {900, 36000, 2, -1};
             r.m_nStamp = 5;
             r.m_nPoints = 100;
             r.m_nMaxGapMs = 33;
             r.m_nReaderApi = 1400;
             r.m_nTimeBase = 1;
             r.m_nFirstFrame = 0;
             r.m_nLastFrame = 999;
             r.m_nExtraFrames = 0;
         }},
        {"version 5 ending after field 19", "5|10|400|1|-1|900|36000|2|-1|5|100|33|1400|1|0|0|999|0|0",
         nullptr},
        {"version 5 with a trailing separator", "5|10|400|1|-1|900|36000|2|-1|5|100|33|1400|1|0|0|999|0|0|",
         nullptr},
        {"empty fields are skipped", "5||10|400|1|-1|900|36000|2|-1|5|100|33|1400|1|0|0|999|0|0||197121",
         [](tInfosAnalyse& r)
         {
             // Without its two empty fields the text has exactly the 20 that version 5 needs. The
             // same skipping is why a trailing separator does not count as a twentieth field.
             r.m_first = {10, 400, 1, -1};
             r.m_last = {900, 36000, 2, -1};
             r.m_nStamp = 5;
             r.m_nPoints = 100;
             r.m_nMaxGapMs = 33;
             r.m_nReaderApi = 1400;
             r.m_nTimeBase = 1;
             r.m_nFirstFrame = 0;
             r.m_nLastFrame = 999;
             r.m_nExtraFrames = 0;
             r.m_nVersion = 197121;
         }},
        {"times past 32 bits keep their low bits", "0|1|4294967297|0|-1|2|8589934591|0|-1",
         [](tInfosAnalyse& r)
         {
             // 4294967297 is 2^32 + 1 and keeps 1; 8589934591 is 2^33 - 1, whose low 32 bits are
             // all ones and read as -1.
             r.m_first = {1, 1, 0, -1};
             r.m_last = {2, -1, 0, -1};
         }},
        {"words read as 0", "x|y|z|w|v|u|t|s|r",
         [](tInfosAnalyse& r)
         {
             // The version word reads as 0 too, so nine words make a complete version 0 record of
             // zeros, which differs from the defaults with their -1.
             r.m_first = {0, 0, 0, 0};
             r.m_last = {0, 0, 0, 0};
         }},
        {"cut inside the first sample", "5|10|400", nullptr},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        tInfosAnalyse got = Odd();
        ParseInfosAnalyse(got, c.text);
        tInfosAnalyse expected;
        if (c.expect)
            c.expect(expected);
        EXPECT_EQ(AllFields(got), AllFields(expected));
    }
}

TEST_F(InfosAnalyseTest, EveryTextWithAFieldMissingGivesTheDefaults)
{
    const wxString text = FormatInfosAnalyse(Odd());
    // Each round cuts just before a separator. The 20 fields have 19 separators, so the cuts leave
    // 1 to 19 whole fields, each too few for version 5.
    for (size_t cut = text.find('|'); cut != wxString::npos; cut = text.find('|', cut + 1))
    {
        tInfosAnalyse got = Odd();
        ParseInfosAnalyse(got, text.Left(cut));
        EXPECT_EQ(AllFields(got), AllFields(tInfosAnalyse())) << text.Left(cut);
    }
}

TEST_F(InfosAnalyseTest, ReadsTheOldForm)
{
    // The old form carries three numbers for each sample and nothing else: the fourth member
    // becomes -1, while the stamp, the reader and the other fields keep what the record held
    // before the call.
    tInfosAnalyse kept = Odd();
    kept.m_nReaderApi = 1400;
    ParseInfosAnalyseOld(kept, "x|10|400|0|900|36000|3");
    tInfosAnalyse expected = Odd();
    expected.m_nReaderApi = 1400;
    expected.m_first = {10, 400, 0, -1};
    expected.m_last = {900, 36000, 3, -1};
    EXPECT_EQ(AllFields(kept), AllFields(expected));

    // Damage is treated differently from a good text: nothing is kept and the whole record goes
    // back to the defaults. An empty field counts as damage, even the leading one.
    for (const char* damaged : {"", "x|10|400|0|900|36000", "|10|400|0|900|36000|3", "x|10||0|900|36000|3"})
    {
        tInfosAnalyse got = Odd();
        ParseInfosAnalyseOld(got, damaged);
        EXPECT_EQ(AllFields(got), AllFields(tInfosAnalyse())) << damaged;
    }
}

TEST_F(InfosAnalyseTest, DescribesTheReader)
{
    struct Case
    {
        int version, reader, timeBase;
        const char* expected;
    };
    // The version packs three numbers: 197121 is 3 * 65536 + 2 * 256 + 1, hence 3.2.1. The first
    // is cut to a byte, so 300 shows as 44 (300 - 256). Version 0 replaces the whole description
    // with one word, while an unknown reader or time base replaces just its own part.
    const std::vector<Case> cases = {
        {0, 1400, 1, "Unknown"},
        {197121, 1400, 1, "v 3.2.1, MSMF, Fps, 0 ( 0 ) -> 999, c = 0"},
        {65536 * 300 + 256 * 7, 700, 0, "v 44.7.0, DSHOW, Morv, 0 ( 0 ) -> 999, c = 0"},
        {1, 1900, 2, "v 0.0.1, FFMPEG, mSec, 0 ( 0 ) -> 999, c = 0"},
        {1, 5, 7, "v 0.0.1, Unknown, Unknown, 0 ( 0 ) -> 999, c = 0"},
    };
    for (const Case& c : cases)
    {
        tInfosAnalyse r;
        r.m_nVersion = c.version;
        r.m_nReaderApi = c.reader;
        r.m_nTimeBase = c.timeBase;
        r.m_nFirstFrame = 0;
        r.m_nFirstFrameMs = 0;
        r.m_nLastFrame = 999;
        r.m_nExtraFrames = 0;
        EXPECT_EQ(DescribeInfosAnalyse(r), c.expected);
    }
    tInfosAnalyse big = Odd();
    EXPECT_EQ(DescribeInfosAnalyse(big), "v 3.2.1, DSHOW, mSec, 3 ( 4294967295 ) -> 999, c = 2");
}

TEST_F(InfosAnalyseTest, CaptionPieces)
{
    EXPECT_EQ(GetSpeedStatLabel(0), "Average speed");
    EXPECT_EQ(GetSpeedStatLabel(1), "Max speed");
    EXPECT_EQ(GetSpeedStatLabel(2), "Max speed [raw]");
    // An index outside the known ones gives an empty label, not an error.
    EXPECT_EQ(GetSpeedStatLabel(3), "");
    EXPECT_EQ(GetComparisonLabel(0), wxString::FromUTF8(" \xE2\x89\xA5"));
    EXPECT_EQ(GetComparisonLabel(1), wxString::FromUTF8(" \xE2\x89\xA4"));
    EXPECT_EQ(GetComparisonLabel(2), " =");
    EXPECT_EQ(GetComparisonLabel(-1), "");
}

} // namespace
