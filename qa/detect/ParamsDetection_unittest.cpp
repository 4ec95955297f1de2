/*
 * Tests the detection settings record: its text form, comparison, copying, the check before an
 * analysis and the display names. Texts of versions 0 to 5, a later one and many damaged ones are
 * parsed into a record that already holds other values, and the result is compared with a default
 * record changed by the case. Copies are painted over to show that they own their pixels. The
 * check is tested first for the message it returns and then for the box shown to the user. The
 * texts are compared in the language set for the suite.
 */
#include "detect/ParamsDetection.h"

#include "core/AppCore.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <vector>

namespace
{

// The language is set once for the suite, because messages and names are compared as English
// texts.
class ParamsDetectionTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

// The text holds every field but the images, so equal texts mean equal records.
wxString AllFields(const CParamsDetection& p)
{
    return FormatParamsDetection(p);
}

// How the stamp of a parsed record is judged. An empty text, a version 0 text and a present but
// empty stamp field give 0; a version 5 text that ends before the stamp gives the time of the
// parse; otherwise the stamp comes from the text and the case states it.
enum class Stamp
{
    Zero,
    ParseTime,
    Given
};

// The change is applied to a default record with stamp 0 and channel 1, so a case lists just what
// its text alters.
struct ParseCase
{
    const char* name;
    const char* text;
    Stamp stamp;
    std::function<void(CParamsDetection&)> expect;
};

TEST_F(ParamsDetectionTest, ParsesEveryVersionAndDamagedTexts)
{
    const char* v5 = "5|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|1234567890123|4|1|2|5|50|0";
    // Sets what the common part of the longer texts holds: mode 3, the numbers 1 to 13 and the
    // recipe. Cases call it first and then add or override the fields of their version.
    auto full = [](CParamsDetection& p)
    {
        p.m_nMode = DetectionMode::FullColour;
        // The pointers must stand in the order of the text's fields, since the loop numbers them
        // by position: m_nGrayMin gets 1, m_nHue 3 and m_nIdImgRef 13. A swap here would hide or
        // fake a swap in the parser.
        int* ranges[] = {&p.m_nGrayMin, &p.m_nGrayMax,   &p.m_nHue,     &p.m_nSaturation, &p.m_nTolerance,
                         &p.m_nHueMin,  &p.m_nHueMax,    &p.m_nSatMin,  &p.m_nSatMax,     &p.m_nValMin,
                         &p.m_nValMax,  &p.m_nThreshold, &p.m_nIdImgRef};
        int v = 1;
        for (int* f : ranges)
            *f = v++;
        p.m_strRefFrames = "recipe 1;2";
    };
    const std::vector<ParseCase> cases = {
        {"empty text", "", Stamp::Zero, [](CParamsDetection&) {}},
        {"version and mode only", "5|1", Stamp::ParseTime,
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Grey;
             // Reading stops at the first missing field, which gets 0, and the fields after it
             // keep their defaults. Here that is m_nGrayMin, while m_nGrayMax stays at 255. In the
             // next text, with a 7 present, it is m_nGrayMax that drops to 0.
             p.m_nGrayMin = 0;
         }},
        {"cut inside the ranges stores 0 in the missing field", "5|1|7|", Stamp::ParseTime,
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Grey;
             p.m_nGrayMin = 7;
             p.m_nGrayMax = 0;
         }},
        {"mode out of range keeps 0 and reads on", "5|7|1|2|3|4|5|6|7|8|9|10|11|12|13|r|42|2|1|2|5|50|0",
         Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             // A mode outside 0 to 5 falls back to Automatic but does not end the record, so the
             // remaining 21 fields are still read. The cases with 6 and -1 below show the same for
             // shorter texts.
             p.m_nMode = DetectionMode::Automatic;
             p.m_strRefFrames = "r";
             p.m_nStamp = 42;
             p.m_nChannel = 2;
             p.m_bAutoThreshold = true;
             p.m_nSizeFilter = 2;
             p.m_nSizeMin = 5;
             p.m_nSizeMax = 50;
             p.m_bAutoReference = false;
         }},
        {"stored no-detection keeps 0 too", "5|6|9", Stamp::ParseTime,
         [](CParamsDetection& p)
         {
             p.m_nGrayMin = 9;
             p.m_nGrayMax = 0;
         }},
        {"negative mode", "5|-1|9", Stamp::ParseTime,
         [](CParamsDetection& p)
         {
             p.m_nGrayMin = 9;
             p.m_nGrayMax = 0;
         }},
        {"version 0", "0|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2", Stamp::Zero, full},
        {"version 0 ignores what follows the recipe", "0|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|77|3",
         Stamp::Zero, full},
        {"version 1 adds the stamp", "1|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|-5", Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             // A negative stamp is kept as it is; no range is applied to it.
             p.m_nStamp = -5;
         }},
        {"version 1 with an empty stamp", "1|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|", Stamp::Zero, full},
        {"version 2 adds the channel", "2|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|99|4", Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             p.m_nStamp = 99;
             p.m_nChannel = 4;
         }},
        {"channel out of range", "2|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|99|9", Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             // Channel 9 is refused and the default 1 stays, without touching the stamp read just
             // before it.
             p.m_nStamp = 99;
         }},
        {"version 3 adds the automatic threshold", "3|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|99|0|1",
         Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             p.m_nStamp = 99;
             // Channel 0 is a value the parser accepts, so it replaces the default 1.
             p.m_nChannel = 0;
             p.m_bAutoThreshold = true;
         }},
        {"version 4 cut after the size filter", "4|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|99|2|0|0",
         Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             p.m_nStamp = 99;
             p.m_nChannel = 2;
             p.m_nSizeFilter = 0;
             // The text ends right after the filter, so the lower limit is the missing field and
             // gets 0. The upper limit is never reached and keeps its default 30.
             p.m_nSizeMin = 0;
         }},
        {"size filter out of range still reads the limits",
         "4|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|99|2|0|3|1|2", Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             p.m_nStamp = 99;
             p.m_nChannel = 2;
             // Filter 3 is refused and the default 1 stays, but the two limits after it are taken.
             // Version 4 has no automatic reference field, so that flag keeps its default.
             p.m_nSizeMin = 1;
             p.m_nSizeMax = 2;
         }},
        {"version 5", v5, Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             p.m_nStamp = 1234567890123LL;
             p.m_nChannel = 4;
             p.m_bAutoThreshold = true;
             p.m_nSizeFilter = 2;
             p.m_nSizeMin = 5;
             p.m_nSizeMax = 50;
             p.m_bAutoReference = false;
         }},
        {"a later version reads as 5", "9|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|8|4|1|2|5|50|0|extra",
         Stamp::Given,
         [&](CParamsDetection& p)
         {
             // Version 9 is read with the layout of version 5, and the additional field at the end
             // is ignored.
             full(p);
             p.m_nStamp = 8;
             p.m_nChannel = 4;
             p.m_bAutoThreshold = true;
             p.m_nSizeFilter = 2;
             p.m_nSizeMin = 5;
             p.m_nSizeMax = 50;
             p.m_bAutoReference = false;
         }},
        {"empty recipe", "5|3|1|2|3|4|5|6|7|8|9|10|11|12|13||8|4|1|2|5|50|1", Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             // The recipe is the field that may be empty: reading goes on behind it and still
             // finds the stamp 8. An empty number, as in the next case, stops the reading.
             p.m_strRefFrames.clear();
             p.m_nStamp = 8;
             p.m_nChannel = 4;
             p.m_bAutoThreshold = true;
             p.m_nSizeFilter = 2;
             p.m_nSizeMin = 5;
             p.m_nSizeMax = 50;
         }},
        {"empty field in the ranges ends the record", "5|1||40|3", Stamp::ParseTime,
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Grey;
             // The empty field is not skipped over: it counts as the missing one and gets 0, and
             // the 40 and 3 behind it are not read, so m_nGrayMax stays at 255.
             p.m_nGrayMin = 0;
         }},
        {"empty mode", "5||40", Stamp::ParseTime, [](CParamsDetection&) {}},
        {"words", "abc|def", Stamp::Zero, [](CParamsDetection& p) { p.m_nGrayMin = 0; }},
        {"huge numbers saturate", "5|99999999999|-99999999999", Stamp::ParseTime,
         [](CParamsDetection& p)
         {
             // The first huge number is the mode; it is out of range even when limited to an int,
             // so the mode stays Automatic. The second is limited to the smallest int, and
             // m_nGrayMax, which is missing, gets 0.
             p.m_nGrayMin = -2147483647 - 1;
             p.m_nGrayMax = 0;
         }},
        {"stamp with trailing junk", "1|3|1|2|3|4|5|6|7|8|9|10|11|12|13|recipe 1;2|12x", Stamp::Given,
         [&](CParamsDetection& p)
         {
             full(p);
             // The digits before the junk are used: "12x" reads as 12.
             p.m_nStamp = 12;
         }},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamsDetection got;
        // The record starts with another mode and an image, so a parser that only overwrote the
        // fields it finds would leave them behind.
        got.m_nMode = DetectionMode::Difference;
        got.m_imgRef = cv::Mat(2, 2, CV_8UC1, cv::Scalar(1));
        // The clock is read on both sides of the call, so a stamp taken during the parse must lie
        // between the two values, even if the second changes meanwhile.
        const std::int64_t before = std::time(nullptr);
        ParseParamsDetection(got, c.text);
        const std::int64_t after = std::time(nullptr);

        CParamsDetection expected;
        // The stamp is fixed at 0 because a reset record takes a fresh one, which no case could
        // predict.
        expected.m_nStamp = 0;
        expected.m_nChannel = 1;
        c.expect(expected);
        if (c.stamp == Stamp::ParseTime)
        {
            EXPECT_GE(got.m_nStamp, before);
            EXPECT_LE(got.m_nStamp, after);
            // After the bounds have been checked, the parsed stamp is adopted, since the text
            // comparison below includes the stamp and would otherwise fail.
            expected.m_nStamp = got.m_nStamp;
        }
        EXPECT_EQ(AllFields(got), AllFields(expected));
        EXPECT_TRUE(got.m_imgRef.empty()) << "a parse starts from the defaults";
    }
}

TEST_F(ParamsDetectionTest, FormatsTheStoredTextAndReadsItBack)
{
    CParamsDetection defaults;
    // A fixed stamp makes the expected text repeatable. The text has 23 fields; the sixteenth, the
    // recipe, is empty.
    defaults.m_nStamp = 1700000000;
    EXPECT_EQ(FormatParamsDetection(defaults),
              "5|0|0|255|90|127|50|0|179|0|255|0|255|20|-1||1700000000|1|0|1|10|30|1");

    CParamsDetection odd;
    odd.m_nMode = DetectionMode::AdvancedDifference;
    // Values outside the usual ranges must come back unchanged: a negative grey limit, a hue range
    // from 170 down to 10, a lower size limit of -1. The parser restricts the mode, channel and
    // size filter, not these.
    odd.m_nGrayMin = -3;
    odd.m_nHueMin = 170;
    odd.m_nHueMax = 10;
    odd.m_nThreshold = 2147483647;
    odd.m_nIdImgRef = 0;
    // The recipe uses ";" inside, which does not clash with the "|" between the fields, and an
    // accented letter to test the conversion.
    odd.m_strRefFrames = wxString::FromUTF8("0;10;20;Médiane");
    odd.m_nStamp = -9000000000000000000LL;
    odd.m_nChannel = 3;
    odd.m_bAutoThreshold = true;
    odd.m_nSizeFilter = 0;
    odd.m_nSizeMin = -1;
    odd.m_nSizeMax = 1000;
    odd.m_bAutoReference = false;
    for (const CParamsDetection* p : {&defaults, &odd})
    {
        CParamsDetection back;
        ParseParamsDetection(back, FormatParamsDetection(*p));
        EXPECT_FALSE(back.IsDifferent(*p));
        // IsDifferent ignores the stamp, so the stamp needs a check of its own.
        EXPECT_EQ(back.m_nStamp, p->m_nStamp);
        EXPECT_EQ(AllFields(back), AllFields(*p));
    }
}

TEST_F(ParamsDetectionTest, EveryCutOfATextParsesWithinRange)
{
    CParamsDetection p;
    p.m_nMode = DetectionMode::FullColour;
    p.m_nChannel = 4;
    p.m_nSizeFilter = 2;
    p.m_strRefFrames = "1;2;3";
    // Two records are joined so that the cuts fall everywhere. The right-hand piece often begins
    // in the middle of a field, which puts recipe parts and large stamps where the parser expects
    // the version, the mode or the channel.
    const wxString text = FormatParamsDetection(p) + "|" + FormatParamsDetection(p);
    for (size_t n = 0; n <= text.length(); ++n)
    {
        for (const wxString& t : {text.Left(n), text.Mid(n)})
        {
            CParamsDetection got;
            ParseParamsDetection(got, t);
            // The cast turns a negative number into a very large one, so a single comparison
            // checks both bounds: -1 becomes 4294967295 and fails.
            EXPECT_LE(static_cast<unsigned>(StoredDetectionMode(got.m_nMode)), 5u) << t;
            EXPECT_LE(static_cast<unsigned>(got.m_nChannel), 4u) << t;
            EXPECT_LE(static_cast<unsigned>(got.m_nSizeFilter), 2u) << t;
        }
    }
}

TEST_F(ParamsDetectionTest, IsDifferentComparesTheDetectionFields)
{
    // One changed field and whether IsDifferent must notice it, stated for Automatic (mode 0) and
    // for Difference (mode 4).
    struct Change
    {
        const char* name;
        std::function<void(CParamsDetection&)> change;
        bool differentInMode0;
        bool differentInMode4;
    };
    // Each change moves a field away from its default, or the case would prove nothing. The
    // automatic reference flag counts in mode 0 but not in mode 4; the stamp and the images count
    // in neither. The recipe case changes "a" to "A", so the comparison must respect case.
    const std::vector<Change> changes = {
        {"gray min", [](CParamsDetection& p) { p.m_nGrayMin = 1; }, true, true},
        {"gray max", [](CParamsDetection& p) { p.m_nGrayMax = 1; }, true, true},
        {"hue", [](CParamsDetection& p) { p.m_nHue = 1; }, true, true},
        {"saturation", [](CParamsDetection& p) { p.m_nSaturation = 1; }, true, true},
        {"tolerance", [](CParamsDetection& p) { p.m_nTolerance = 1; }, true, true},
        {"hue min", [](CParamsDetection& p) { p.m_nHueMin = 1; }, true, true},
        {"hue max", [](CParamsDetection& p) { p.m_nHueMax = 1; }, true, true},
        {"sat min", [](CParamsDetection& p) { p.m_nSatMin = 1; }, true, true},
        {"sat max", [](CParamsDetection& p) { p.m_nSatMax = 1; }, true, true},
        {"val min", [](CParamsDetection& p) { p.m_nValMin = 1; }, true, true},
        {"val max", [](CParamsDetection& p) { p.m_nValMax = 1; }, true, true},
        {"threshold", [](CParamsDetection& p) { p.m_nThreshold = 1; }, true, true},
        {"auto threshold", [](CParamsDetection& p) { p.m_bAutoThreshold = true; }, true, true},
        {"image id", [](CParamsDetection& p) { p.m_nIdImgRef = 3; }, true, true},
        {"recipe case", [](CParamsDetection& p) { p.m_strRefFrames = "A"; }, true, true},
        {"channel", [](CParamsDetection& p) { p.m_nChannel = 2; }, true, true},
        {"size filter", [](CParamsDetection& p) { p.m_nSizeFilter = 2; }, true, true},
        {"size min", [](CParamsDetection& p) { p.m_nSizeMin = 1; }, true, true},
        {"size max", [](CParamsDetection& p) { p.m_nSizeMax = 1; }, true, true},
        {"auto reference", [](CParamsDetection& p) { p.m_bAutoReference = false; }, true, false},
        {"stamp", [](CParamsDetection& p) { p.m_nStamp += 1000; }, false, false},
        {"images", [](CParamsDetection& p) { p.m_imgRef = p.m_imgRefRaw = cv::Mat(3, 3, CV_8UC1); }, false,
         false},
    };
    for (const Change& c : changes)
    {
        SCOPED_TRACE(c.name);
        for (DetectionMode mode : {DetectionMode::Automatic, DetectionMode::Difference})
        {
            CParamsDetection a;
            a.m_nMode = mode;
            a.m_strRefFrames = "a";
            // The second record is a copy, so the two differ in the changed field alone. The
            // comparison is then made in both directions, as the answer must not depend on which
            // record asks.
            CParamsDetection b(a);
            c.change(b);
            const bool expected = mode == DetectionMode::Automatic ? c.differentInMode0 : c.differentInMode4;
            EXPECT_EQ(a.IsDifferent(b), expected) << "mode " << StoredDetectionMode(mode);
            EXPECT_EQ(b.IsDifferent(a), expected) << "mode " << StoredDetectionMode(mode);
        }
    }
    CParamsDetection a;
    CParamsDetection b;
    // The table keeps the mode equal on both sides, so a difference in the mode itself is checked
    // here.
    b.m_nMode = DetectionMode::Grey;
    EXPECT_TRUE(a.IsDifferent(b));
}

TEST_F(ParamsDetectionTest, CopiesShareNoPixels)
{
    CParamsDetection source;
    source.m_nMode = DetectionMode::AdvancedDifference;
    source.m_nStamp = 77;
    source.m_imgRef = cv::Mat(4, 4, CV_8UC3, cv::Scalar(10, 20, 30));
    source.m_imgRefRaw = cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3));

    // The destination's old image is still seen elsewhere: the copy must not write into it.
    CParamsDetection assigned;
    assigned.m_imgRef = cv::Mat(4, 4, CV_8UC3, cv::Scalar(0, 0, 0));
    // Assigning a cv::Mat shares the pixels, so this second header sees the old buffer. The old
    // image has the size and type of the new one on purpose: copying with copyTo would reuse that
    // buffer and put (10, 20, 30) into it, which the zero count below would reveal.
    const cv::Mat elsewhere = assigned.m_imgRef;
    assigned = source;
    CParamsDetection constructed(source);
    // A copy of a copy, as the analysis backups take them.
    CParamsDetection copied;
    // Taken before the painting below, so it must keep the first colours while the record it was
    // copied from changes.
    copied = constructed;

    // Painting a copy's images leaves the original's and the other copies'.
    constructed.m_imgRef.setTo(cv::Scalar(50, 50, 50));
    constructed.m_imgRefRaw.setTo(cv::Scalar(50, 50, 50));
    EXPECT_EQ(source.m_imgRef.at<cv::Vec3b>(3, 3), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(source.m_imgRefRaw.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));
    // The painted copy is restored from the source before the source is painted in turn; this lets
    // the loop below check it together with the other two.
    constructed = source;

    source.m_imgRef.setTo(cv::Scalar(99, 99, 99));
    source.m_imgRefRaw.setTo(cv::Scalar(99, 99, 99));
    // countNonZero takes one channel, so reshape(1) views the 4x4 image of three channels as 4
    // rows of 12 values.
    EXPECT_EQ(cv::countNonZero(elsewhere.reshape(1)), 0);
    for (const CParamsDetection* p : {&assigned, &constructed, &copied})
    {
        EXPECT_EQ(p->m_nStamp, 77);
        // This covers the settings only, as IsDifferent leaves out the images; the pixels and the
        // buffer address are therefore compared separately.
        EXPECT_FALSE(p->IsDifferent(source));
        EXPECT_EQ(p->m_imgRef.at<cv::Vec3b>(3, 3), cv::Vec3b(10, 20, 30));
        EXPECT_EQ(p->m_imgRefRaw.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));
        EXPECT_NE(p->m_imgRef.data, source.m_imgRef.data);
    }

    // A reset keeps no pixels and stamps the set anew.
    copied.SetDefaults();
    EXPECT_TRUE(copied.m_imgRef.empty());
    EXPECT_TRUE(copied.m_imgRefRaw.empty());
    // The stamp came from the source as 77; after the reset it must be a new one, which does not
    // make the record different from a fresh one.
    EXPECT_GT(copied.m_nStamp, 77);
    EXPECT_FALSE(copied.IsDifferent(CParamsDetection()));
}

TEST_F(ParamsDetectionTest, CheckTellsWhatStopsAnAnalysis)
{
    struct CheckCase
    {
        const char* name;
        std::function<void(CParamsDetection&)> set;
        int textId; // 0 = acceptable
    };
    const cv::Mat image(2, 2, CV_8UC1, cv::Scalar(5));
    // Text 818 belongs to a range that takes in everything, 671 to an image due from the video but
    // still empty, and 670 to a reference that cannot be found. Simplified colour has neither kind
    // of demand and passes with the defaults.
    const std::vector<CheckCase> cases = {
        {"grey full range", [](CParamsDetection& p) { p.m_nMode = DetectionMode::Grey; }, 818},
        {"grey 0..254",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Grey;
             // Narrowing one limit by a single step is enough, at either end: 0 to 254 passes and
             // so does 1 to 255.
             p.m_nGrayMax = 254;
         },
         0},
        {"grey 1..255",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Grey;
             p.m_nGrayMin = 1;
         },
         0},
        {"colour full range", [](CParamsDetection& p) { p.m_nMode = DetectionMode::FullColour; }, 818},
        {"colour value narrowed",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::FullColour;
             // In full colour, hue, saturation and value must all span their full range to be
             // refused; one narrowed limit in any one of them makes the settings usable.
             p.m_nValMax = 254;
         },
         0},
        {"colour hue narrowed",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::FullColour;
             p.m_nHueMin = 1;
         },
         0},
        {"simplified colour", [](CParamsDetection& p) { p.m_nMode = DetectionMode::SimplifiedColour; }, 0},
        {"difference, image from the video, none yet",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Difference;
             // Id 0 selects the message about an empty image; the default -1, or a library id such
             // as 12 without its image, gives the one about an image not found.
             p.m_nIdImgRef = 0;
         },
         671},
        {"difference, no image id", [](CParamsDetection& p) { p.m_nMode = DetectionMode::Difference; }, 670},
        {"difference, library image not loaded",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::AdvancedDifference;
             p.m_nIdImgRef = 12;
         },
         670},
        {"difference with an image",
         [&](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Difference;
             p.m_imgRef = image;
         },
         0},
        {"automatic with its own reference, none yet",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Automatic;
             // While m_bAutoReference keeps its default true, id 0 does not count as an image from
             // the video, so the message is 670. With the flag off, the next case gives 671, the
             // same as mode 4.
             p.m_nIdImgRef = 0;
         },
         670},
        {"automatic with a reference as mode 4",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Automatic;
             p.m_nIdImgRef = 0;
             p.m_bAutoReference = false;
         },
         671},
        {"automatic with an image",
         [&](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::Automatic;
             // Once there are pixels, the image id no longer matters: it is still the default -1
             // here.
             p.m_imgRef = image;
         },
         0},
        {"image without pixels",
         [](CParamsDetection& p)
         {
             p.m_nMode = DetectionMode::AdvancedDifference;
             p.m_nIdImgRef = 0;
             // Five columns but no rows: the matrix has a type and a width, yet holds no pixels
             // and must be treated like a missing one.
             p.m_imgRef = cv::Mat(0, 5, CV_8UC3);
         },
         671},
    };
    for (const CheckCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CParamsDetection p;
        c.set(p);
        // Starts with old text, so an accepted record has to clear the message and not just leave
        // it alone.
        wxString message = "stale";
        EXPECT_EQ(p.Check(message), c.textId == 0);
        EXPECT_EQ(message, c.textId == 0 ? wxString() : LangString(c.textId));
    }
    // The table compares with whatever LangString returns, so one text is written out to show that
    // the ids lead to real messages.
    EXPECT_EQ(LangString(671), "The reference image is empty");
}

TEST_F(ParamsDetectionTest, CheckBeforeAnalysisTellsTheUser)
{
    // Has to exist before the calls, since it collects the boxes that they would show.
    testlib::UiRecorder ui;
    CParamsDetection p;
    // Acceptable settings must stay silent: the call returns true and no box is recorded.
    p.m_nMode = DetectionMode::SimplifiedColour;
    EXPECT_TRUE(p.CheckBeforeAnalysis());
    EXPECT_TRUE(ui.Boxes().empty());

    p.m_nMode = DetectionMode::Difference;
    EXPECT_FALSE(p.CheckBeforeAnalysis());
    const auto boxes = ui.Boxes();
    // ASSERT stops the test here, since boxes[0] below must not be read from an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    // The box puts a fixed heading before the message of Check; the id is still -1, so that
    // message is the one for an image not found.
    EXPECT_EQ(boxes[0].text, "Unable to start the analysis : \n\nThe reference image cannot be found");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, MB_ICONWARNING | MB_OK);
}

TEST_F(ParamsDetectionTest, ModeAndChannelNames)
{
    // The numbers next to both ends, 6 and -1, must give an empty name.
    const std::vector<std::pair<int, const char*>> modes = {{0, "Automatic"},
                                                            {1, "Grayscale"},
                                                            {2, "Color ( Simplified )"},
                                                            {3, "Color ( full )"},
                                                            {4, "Image subtraction"},
                                                            {5, "Image subtraction ( advanced )"},
                                                            {6, ""},
                                                            {-1, ""}};
    for (const auto& [mode, name] : modes)
        EXPECT_EQ(GetDetectionModeName(static_cast<DetectionMode>(mode)), name) << mode;
    // Channel 0 has no name although the parser keeps it as a valid value, so callers can get an
    // empty string for a well-formed record.
    const std::vector<std::pair<int, const char*>> channels = {
        {0, ""}, {1, "RGB"}, {2, "Red"}, {3, "Green"}, {4, "Blue"}, {5, ""}, {-1, ""}};
    for (const auto& [channel, name] : channels)
        EXPECT_EQ(GetChannelName(channel), name) << channel;
}

} // namespace
