/*
 * Checks how a result definition is written to and read from its '|'-separated text, how two
 * definitions are compared, and which problems are reported before computing. Tables pair a text,
 * or a small change made by a lambda, with the expected outcome; the texts run from version 0 to
 * version 5, and their fields depend on both version and type. Reading replaces what the object
 * held except its id and name, which the text does not carry. The fixture sets up the language
 * texts once for its tests; the period helpers, the owning array and the hidden-zone types are
 * tested without it.
 */
#include "protocol/ResultProperties.h"

#include "core/AppCore.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

class ResultPropertiesTest : public testing::Test
{
protected:
    // Runs once before the tests of this fixture. It changes the program-wide language object, so
    // the location and language remain set for tests that run later in the same process.
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};

// A protocol with its arena (id 1) and one zone (id 3).
struct ProtocolFixture
{
    ProtocolFixture()
    {
        auto arena = std::make_unique<CDrawRect>(CRect{0, 0, 100, 100});
        arena->SetId(1);
        // The arena's id 1 is what a legacy text without a selection receives as ",1,"; the plain
        // zone 3 is not selected.
        arena->SetArena(true);
        zones.AppendZone(std::move(arena));
        auto zone = std::make_unique<CDrawRect>(CRect{10, 10, 20, 20});
        zone->SetId(3);
        zones.AppendZone(std::move(zone));
        // The protocol points at this object's own zones member, so the fixture must outlive every
        // copy of the protocol, and a copied fixture would still refer to the zones of the first
        // one.
        protocol.m_pZones = &zones;
        protocol.m_HeadDetection = 1;
    }
    CLstZones zones;
    tResultProtocol protocol;
};

CResultProperties Read(const wxString& text, bool& ok, const tResultProtocol* protocol = nullptr)
{
    // Starts from a new object, so fields that a text leaves out show their defaults. After a
    // failed read the object is returned all the same, and callers have to test ok before looking
    // at the fields.
    CResultProperties r;
    ok = r.FromText(text, protocol);
    return r;
}

tPeriod Period(const char* name, std::int64_t start, std::int64_t end)
{
    // The millisecond parts and the offset stay at their defaults.
    tPeriod p;
    p.m_Name = name;
    p.m_StartSeconds = start;
    p.m_EndSeconds = end;
    return p;
}

TEST_F(ResultPropertiesTest, WritesTheStoredExample)
{
    CResultProperties r;
    r.m_Type = 0;
    r.m_PeriodMode = 0;
    r.m_DefaultFilter = -1;
    // In order: version 5, type 0, measure 0, an empty selection, speed unit 1, precision -1,
    // period mode 0, segment length 0 and unit 1, filter -1, uniform ranges 1 with step 1.00 and
    // bounds 0.00 and 0.00, then the averages flag 1. The empty selection keeps its place between
    // two separators, and the text ends with a separator.
    const wxString example = "5|0|0||1|-1|0|0|1|-1|1|1.00|0.00|0.00|1|";
    EXPECT_EQ(r.ToText(), example);

    CResultProperties read;
    ASSERT_TRUE(read.FromText(example, nullptr));
    EXPECT_FALSE(read.Differs(r));

    CMyEvent entries;
    entries.m_Id = 5;
    entries.m_Type = EventTrigger::ZoneEntries;
    entries.m_IdZone = 3;
    entries.m_Count = 2;
    // An event text has its own version, 2, followed by id 5, type 6 and zone 3. The count 2 is
    // the seventh field, and the no-entry and no-exit flags come last.
    EXPECT_EQ(entries.ToText("|"), "2|5|6|3|0|1|2|-1|0|1|");
    r.m_PeriodMode = 1;
    r.m_StartEvent = entries;
    // Inside the definition the events separate their fields with ';', so each stays a single
    // field of the '|' text. Mode 1 puts the start and end events where mode 0 has the segment
    // length and unit. The untouched end event is written in full, with id -1 and type 0.
    EXPECT_EQ(r.ToText(),
              "5|0|0||1|-1|1|2;5;6;3;0;1;2;-1;0;1;|2;-1;0;-1;0;1;1;-1;0;1;|-1|1|1.00|0.00|0.00|1|");
}

// Every period mode and every type group written, read back and written again.
TEST_F(ResultPropertiesTest, ConfigRoundTrips)
{
    struct Case
    {
        const char* what;
        std::function<void(CResultProperties&)> set;
    };
    // A field that was neither written nor read would come back at its default and go unnoticed,
    // so rows set the opposite of a default where they can: the no-entry flag true, the no-exit
    // flag false, uniform ranges false.
    const Case cases[] = {
        {"mode 0, speed", [](CResultProperties& r) { r.m_Type = 0, r.m_PeriodMode = 0, r.m_SpeedUnit = 2; }},
        {"mode 1, events",
         [](CResultProperties& r)
         {
             r.m_Type = 3, r.m_PeriodMode = 1, r.m_Measure = 4, r.m_DistanceUnit = 1;
             r.m_StartEvent.m_Id = 5, r.m_StartEvent.m_Type = EventTrigger::ZoneEntries,
             r.m_StartEvent.m_IdZone = 3;
             r.m_StartEvent.m_Count = 2, r.m_StartEvent.m_NoEntryAtStart = true;
             r.m_EndEvent.m_Type = EventTrigger::AfterDuration, r.m_EndEvent.m_Duration = 30,
             r.m_EndEvent.m_DurationUnit = 2;
             r.m_EndEvent.m_NoExitAtStart = false;
         }},
        {"mode 2, segments", [](CResultProperties& r)
         { r.m_Type = 12, r.m_PeriodMode = 2, r.m_SegmentLength = 5, r.m_SegmentUnit = 2; }},
        {"mode 3, periods, one unnamed",
         [](CResultProperties& r)
         {
             r.m_Type = 4, r.m_PeriodMode = 3, r.m_IgnoreStartInZone = true;
             AddPeriod(r.m_Periods, Period("first", 0, 300));
             // The empty name becomes an empty field, which the reader has to keep, or the times
             // after it would move up one place.
             AddPeriod(r.m_Periods, Period("", 300, 7200));
         }},
        {"mode 4, behaviours",
         [](CResultProperties& r) { r.m_Type = 20, r.m_PeriodMode = 4, r.m_Measure = 1; }},
        {"mode 5, behaviour events",
         [](CResultProperties& r)
         {
             r.m_Type = 25, r.m_PeriodMode = 5, r.m_StartEvent.m_Type = EventTrigger::InZoneFor,
             r.m_StartEvent.m_IdZone = 1;
             r.m_StartEvent.m_Duration = 2, r.m_StartEvent.m_DurationUnit = 0;
         }},
        {"mode 6, behaviour segments", [](CResultProperties& r)
         { r.m_Type = 23, r.m_PeriodMode = 6, r.m_SegmentLength = 1, r.m_TimeFormat = 2; }},
        {"mode 7, behaviour periods",
         [](CResultProperties& r)
         {
             r.m_Type = 24, r.m_PeriodMode = 7, r.m_Selection = ",2,5,";
             AddPeriod(r.m_Periods, Period("late", 600, 900));
         }},
        {"listed ranges",
         [](CResultProperties& r)
         {
             r.m_Type = 1, r.m_PeriodMode = 0, r.m_UniformRanges = false, r.m_Precision = 3;
             r.m_Ranges.push_back({"slow", 0.0, 12.5});
             r.m_Ranges.push_back({"", 12.5, 80.25});
         }},
        {"uniform ranges", [](CResultProperties& r)
         { r.m_Type = 1, r.m_PeriodMode = 0, r.m_RangeStep = 2.5, r.m_RangeMin = 1.0, r.m_RangeMax = 40.0; }},
        {"per-surface duration",
         [](CResultProperties& r) { r.m_Type = 6, r.m_PeriodMode = 0, r.m_Measure = 3, r.m_TimeFormat = 7; }},
        {"weighted visits", [](CResultProperties& r) { r.m_Type = 8, r.m_PeriodMode = 0, r.m_Measure = 4; }},
        {"latency",
         [](CResultProperties& r) { r.m_Type = 9, r.m_PeriodMode = 0, r.m_IgnoreStartInZone = true; }},
        {"activity share", [](CResultProperties& r) { r.m_Type = 10, r.m_PeriodMode = 0, r.m_Measure = 2; }},
        {"zone sequence, no averages",
         [](CResultProperties& r) { r.m_Type = 13, r.m_PeriodMode = 0, r.m_ShowGroupAverages = false; }},
        {"head distance", [](CResultProperties& r)
         { r.m_Type = 18, r.m_PeriodMode = 0, r.m_DistanceUnit = 1, r.m_Precision = 6; }},
        {"heat map",
         [](CResultProperties& r)
         {
             // The image types store no selection.
             r.m_Type = 26, r.m_PeriodMode = 0, r.m_HeatmapMode = 2, r.m_TimeFormat = 2,
             r.m_Selection.clear();
             r.m_HeatmapDuration = 90, r.m_HeatmapDurationUnit = 1;
         }},
    };
    for (const Case& c : cases)
    {
        CResultProperties r;
        // Common values come before the row's own changes, so that a row can replace them, as the
        // heat map does with the selection.
        r.m_Id = 8;
        r.m_Name = "kept";
        r.m_DefaultFilter = 4;
        r.m_Selection = ",1,-3,";
        c.set(r);
        const wxString text = r.ToText();
        CResultProperties read;
        // Set to match by hand because the text holds neither id nor name, and Differs compares
        // both.
        read.m_Id = 8;
        read.m_Name = "kept";
        ASSERT_TRUE(read.FromText(text, nullptr)) << c.what << ": " << text;
        EXPECT_FALSE(read.Differs(r)) << c.what << ": " << text;
        EXPECT_TRUE(read.IsSameComputation(r)) << c.what;
        // Differs treats type 2 and type 12 as equal, so the written text is compared too.
        EXPECT_EQ(read.ToText(), text) << c.what;
    }
}

TEST_F(ResultPropertiesTest, ReadsFieldsByVersionAndType)
{
    struct Case
    {
        const char* text;
        std::function<void(const CResultProperties&)> check;
    };
    // Versions 2 and 3 number the period modes differently: 0 stands for listed periods and
    // becomes 3, while 1 stands for segments and becomes 2, or 0 when the length is 0.
    const Case cases[] = {
        // Written before the filter existed.
        {"5|0|0||1|-1|0|0|1|",
         [](const CResultProperties& r)
         {
             // The text ends right after the segment unit. The missing filter is read as -2, which
             // keeps it apart from a stored -1.
             EXPECT_EQ(r.m_DefaultFilter, -2);
             EXPECT_TRUE(r.m_UniformRanges);
         }},
        // Version 3 has no fifth field for type 4: the period group follows at once.
        {"3|4|0|,1,|0|2|0|0|-1|1|1.00|0.00|0.00|0|",
         [](const CResultProperties& r)
         {
             // After precision 2 come the old mode 0, a period count of 0 and filter -1. Expecting
             // the ignore flag here would take the mode for the flag and shift all that follows.
             EXPECT_FALSE(r.m_IgnoreStartInZone);
             EXPECT_EQ(r.m_Precision, 2);
             EXPECT_EQ(r.m_PeriodMode, 3);
             EXPECT_FALSE(r.m_ShowGroupAverages);
         }},
        // Version 2: no averages flag; mode 0 means listed periods.
        {"2|0|0||1|-1|0|1|morning|0|60|-1|1|1.00|0.00|0.00|",
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_PeriodMode, 3);
             // ASSERT_EQ returns from this lambda only, which is enough to keep the index below
             // from reaching into an empty list.
             ASSERT_EQ(r.m_Periods.m_Items.size(), 1u);
             EXPECT_EQ(r.m_Periods.m_Items[0].m_Name, "morning");
             EXPECT_TRUE(r.m_ShowGroupAverages);
         }},
        // Before version 4 a segment length of 0 is the whole test.
        {"3|0|0||1|-1|1|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r) { EXPECT_EQ(r.m_PeriodMode, 0); }},
        {"3|0|0||1|-1|1|5|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r) { EXPECT_EQ(r.m_PeriodMode, 2); }},
        // Behaviour modes fold for other types; segment units are clamped.
        {"5|0|0||1|-1|6|5|9|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             // Modes 4 to 7 are the behaviour forms of 0 to 3, so type 0 turns 6 into 6 - 4 = 2,
             // while type 21 in the next row keeps 6. Unit 9 comes down to 2, and -3 goes up to 0.
             EXPECT_EQ(r.m_PeriodMode, 2);
             EXPECT_EQ(r.m_SegmentUnit, 2);
         }},
        {"5|21|0||0|-1|6|5|-3|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_PeriodMode, 6);
             EXPECT_EQ(r.m_SegmentUnit, 0);
         }},
        // Measures the type does not offer fall back to 0; the unit field follows the measure.
        {"5|6|3|,1,|7|-1|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_Measure, 3);
             EXPECT_EQ(r.m_TimeFormat, 7);
         }},
        {"5|12|3|,1,|2|-1|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             // Type 12 offers measure 3, which has time formats of its own: type 6 above keeps 7,
             // whereas 2 is replaced by 5.
             EXPECT_EQ(r.m_Measure, 3);
             EXPECT_EQ(r.m_TimeFormat, 5) << "format 2 is not a per-surface format";
         }},
        {"5|9|3|,1,|7|-1|0|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             // The measure has to be settled before the format: type 9 does not offer 3, and once
             // the measure is 0, format 7 no longer fits and falls back to 0 as well.
             EXPECT_EQ(r.m_Measure, 0);
             EXPECT_EQ(r.m_TimeFormat, 0);
         }},
        {"5|10|3|,1,|2|-1|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r) { EXPECT_EQ(r.m_Measure, 0); }},
        {"5|22|2|,1,|2|-1|4|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r) { EXPECT_EQ(r.m_Measure, 0); }},
        {"5|3|3|,1,|12|9|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             // The distance unit is taken as it stands, but a precision of 9 becomes -1. The round
             // trip keeps a precision of 6.
             EXPECT_EQ(r.m_DistanceUnit, 12);
             EXPECT_EQ(r.m_Precision, -1);
         }},
        {"5|17|3|,1,|0|0|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_Measure, 0);
             EXPECT_EQ(r.m_DistanceUnit, 0);
         }},
        {"5|0|0||5|-1|0|0|1|-1|1|1.00|-4.00|-1.00|1|",
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_SpeedUnit, 0);
             // Both bounds are negative in the text, -4.00 and -1.00, and both are raised to 0.
             EXPECT_EQ(r.m_RangeMin, 0.0);
             EXPECT_EQ(r.m_RangeMax, 0.0);
         }},
        // Heat maps: any non-zero format is 2; negative durations and unknown units fall back.
        {"5|26|7||5|-30|9|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             // Type 26 stores a duration and its unit where other types have the precision, so the
             // text gives mode 7, format 5, duration -30 and unit 9.
             EXPECT_EQ(r.m_HeatmapMode, 0);
             EXPECT_EQ(r.m_TimeFormat, 2);
             EXPECT_EQ(r.m_HeatmapDuration, 0);
             EXPECT_EQ(r.m_HeatmapDurationUnit, 2);
         }},
        // The fifth field is kept only where it means something.
        {"5|5|0||0|-1|1|0|0|1|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r) { EXPECT_FALSE(r.m_IgnoreStartInZone); }},
        // A damaged event text leaves that event reset, not the definition.
        {"5|0|0||1|-1|1|2;5;6;3;|2;6;0;-1;0;1;1;-1;0;1;|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             // The broken event still lies between two '|', so the reader finds the end event in
             // its usual place and reads it whole.
             EXPECT_EQ(r.m_StartEvent.m_Type, EventTrigger::AtOnce);
             EXPECT_EQ(r.m_StartEvent.m_Id, -1);
             EXPECT_EQ(r.m_EndEvent.m_Id, 6);
             EXPECT_EQ(r.m_EndEvent.m_Type, EventTrigger::Never);
         }},
        // Older event versions lack the flags.
        {"5|0|0||1|-1|1|0;1;1;-1;0;1;0;-1;0;|1;2;6;3;0;1;1;-1;1;|-1|1|1.00|0.00|0.00|1|",
         [](const CResultProperties& r)
         {
             EXPECT_FALSE(r.m_StartEvent.m_NoEntryAtStart);
             EXPECT_TRUE(r.m_StartEvent.m_NoExitAtStart);
             // A version 1 event stops after the no-entry flag, which is 1 here; the no-exit flag
             // then takes its default, true.
             EXPECT_TRUE(r.m_EndEvent.m_NoEntryAtStart);
             EXPECT_TRUE(r.m_EndEvent.m_NoExitAtStart);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        bool ok = false;
        const CResultProperties r = Read(c.text, ok);
        ASSERT_TRUE(ok);
        c.check(r);
    }
}

TEST_F(ResultPropertiesTest, LegacyTexts)
{
    ProtocolFixture fixture;
    struct Case
    {
        const char* text;
        bool withProtocol;
        std::function<void(const CResultProperties&)> check;
    };
    const Case cases[] = {
        {"0|0|1|5|2|", true,
         [](const CResultProperties& r)
         {
             // The third field is the old period mode: 1 means segments, here of length 5 and unit
             // 2, and 0 means listed periods, as in the row with "a" and "b". The text has no
             // selection, so the arena of the protocol supplies it; without a protocol, as in the
             // next row, the selection stays empty.
             EXPECT_EQ(r.m_Type, 0);
             EXPECT_EQ(r.m_PeriodMode, 2);
             EXPECT_EQ(r.m_SegmentLength, 5);
             EXPECT_EQ(r.m_SegmentUnit, 2);
             EXPECT_EQ(r.m_Selection, ",1,");
         }},
        {"0|0|1|0|1|", false,
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_PeriodMode, 0);
             EXPECT_EQ(r.m_Selection, "");
         }},
        {"1|0|0|2|a|0|60|b|60|120|", true,
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_PeriodMode, 3);
             ASSERT_EQ(r.m_Periods.m_Items.size(), 2u);
             EXPECT_EQ(r.m_Periods.m_Items[1].m_Name, "b");
             // Reading also keeps track of the largest bound, here 120 from the second period,
             // which later decides how bounds are shown.
             EXPECT_EQ(r.m_Periods.m_MaxPeriodBound, 120);
         }},
        {"0|1|2|1|0|2|fast|0.5|9.75||9.75|20|", true,
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_Type, 1);
             EXPECT_EQ(r.m_PeriodMode, 4) << "the period mode keeps its default";
             EXPECT_EQ(r.m_Selection, ",1,");
             EXPECT_FALSE(r.m_UniformRanges);
             // The count 2 is followed by name, low and high for each range. The second range is
             // unnamed, hence the two separators in a row before its 9.75.
             ASSERT_EQ(r.m_Ranges.size(), 2u);
             EXPECT_EQ(r.m_Ranges[0].m_Name, "fast");
         }},
        {"1|2|3|,3,|8|", false,
         [](const CResultProperties& r)
         {
             // Version 1 ends with the time format, 8 here. The version 0 text in the next row
             // lacks it and gets 5, the same value that an unsuitable format gets under measure 3.
             EXPECT_EQ(r.m_Measure, 3);
             EXPECT_EQ(r.m_Selection, ",3,");
             EXPECT_EQ(r.m_TimeFormat, 8);
         }},
        {"0|2|3|,3,|", false, [](const CResultProperties& r) { EXPECT_EQ(r.m_TimeFormat, 5); }},
        {"0|3|9|,3,|2|4|", false,
         [](const CResultProperties& r)
         {
             EXPECT_EQ(r.m_Measure, 0);
             EXPECT_EQ(r.m_DistanceUnit, 2);
             EXPECT_EQ(r.m_Precision, 4);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        bool ok = false;
        const CResultProperties r = Read(c.text, ok, c.withProtocol ? &fixture.protocol : nullptr);
        ASSERT_TRUE(ok);
        c.check(r);
    }
}

TEST_F(ResultPropertiesTest, DamagedTextsFailAndLeaveTheDefinitionReset)
{
    // Most rows break off early, but type 29 and period modes 8 and -1 are refused outright, where
    // a bad measure or unit would be replaced. A text that stops just before the filter counts as
    // an older one, so the rows cut near there stop a field earlier or later. The averages flag
    // may be missing in version 2 but not in version 5.
    const char* damaged[] = {
        "",
        "|",
        "-1|0|",
        "5|29|0||1|-1|0|0|1|-1|",
        "5|0|0||1|-1|8|0|1|-1|",
        "5|0|0||1|-1|-1|0|1|-1|",
        "5|0|0||1|",
        "5|0|0||1|-1|0|0|",
        "5|0|0||1|-1|1|",
        "5|0|0||1|-1|1|2;1;1;-1;0;1;1;-1;0;1;|",
        "5|0|0||1|-1|3|2|a|0|60|",
        // A count far beyond the text must stop at the text's end.
        "5|0|0||1|-1|3|2000000000|a|0|60|-1|",
        "5|1|0||1|-1|0|0|1|-1|0|2000000000|a|1|2|",
        "5|0|0||1|-1|0|0|1|-1|1|1.00|",
        "5|0|0||1|-1|0|0|1|-1|1|1.00|0.00|0.00|",
        "0|4|1|5|2|",
        "1|0|0|3|a|0|60|",
        "1|2|",
    };
    for (const char* text : damaged)
    {
        CResultProperties r;
        // Type and selection get values that a new object does not have, to show that a failed
        // read puts them back to their defaults while id and name stay.
        r.m_Id = 7;
        r.m_Name = "Visits";
        r.m_Type = 3;
        r.m_Selection = ",4,";
        EXPECT_FALSE(r.FromText(text, nullptr)) << text;
        EXPECT_EQ(r.m_Id, 7) << text;
        EXPECT_EQ(r.m_Name, "Visits") << "the name is not in the text: " << text;
        CResultProperties reset;
        reset.m_Id = 7;
        reset.m_Name = "Visits";
        EXPECT_FALSE(r.Differs(reset)) << text;
    }
}

TEST_F(ResultPropertiesTest, ComparisonsTellDisplayFromComputation)
{
    struct Case
    {
        const char* what;
        std::function<void(CResultProperties&)> change;
        bool differs;
        bool sameComputation;
    };
    // Name, units, time format and precision affect only the display: the definitions differ, yet
    // the computation is the same. Types 2 and 12 are the reverse case, so neither answer can be
    // derived from the other. A period's offset counts for neither. NaN must be reported as a
    // difference, which a check for a distance above some tolerance would miss, since comparisons
    // with NaN are false.
    const Case cases[] = {
        {"nothing", [](CResultProperties&) {}, false, true},
        {"name", [](CResultProperties& r) { r.m_Name = "other"; }, true, true},
        {"time format", [](CResultProperties& r) { r.m_TimeFormat = 3; }, true, true},
        {"distance unit", [](CResultProperties& r) { r.m_DistanceUnit = 1; }, true, true},
        {"precision", [](CResultProperties& r) { r.m_Precision = 2; }, true, true},
        {"heat-map duration", [](CResultProperties& r) { r.m_HeatmapDuration = 5; }, true, true},
        {"type 2 as 12", [](CResultProperties& r) { r.m_Type = 12; }, false, false},
        {"type", [](CResultProperties& r) { r.m_Type = 6; }, true, false},
        {"id", [](CResultProperties& r) { r.m_Id = 2; }, true, false},
        {"selection", [](CResultProperties& r) { r.m_Selection = ",4,"; }, true, false},
        {"filter", [](CResultProperties& r) { r.m_DefaultFilter = 3; }, true, false},
        {"averages", [](CResultProperties& r) { r.m_ShowGroupAverages = false; }, true, false},
        {"event flag", [](CResultProperties& r) { r.m_EndEvent.m_NoExitAtStart = false; }, true, false},
        {"period end ms", [](CResultProperties& r) { r.m_Periods.m_Items[0].m_EndMs = 5; }, true, false},
        {"period offset only", [](CResultProperties& r) { r.m_Periods.m_Items[0].m_OffsetMs = 5; }, false,
         true},
        {"period count", [](CResultProperties& r) { AddPeriod(r.m_Periods, tPeriod()); }, true, false},
        {"range bound", [](CResultProperties& r) { r.m_Ranges[0].m_High = 9.0; }, true, false},
        {"range step NaN",
         [](CResultProperties& r) { r.m_RangeStep = std::numeric_limits<double>::quiet_NaN(); }, true, false},
    };
    CResultProperties base;
    base.m_Id = 1;
    base.m_Type = 2;
    base.m_Name = "time";
    // Some rows change entry 0 of the periods or of the ranges, so the base needs one of each.
    AddPeriod(base.m_Periods, Period("p", 0, 60));
    base.m_Ranges.push_back({"r", 0.0, 5.0});
    for (const Case& c : cases)
    {
        CResultProperties other = base;
        c.change(other);
        EXPECT_EQ(other.Differs(base), c.differs) << c.what;
        // Asked from both sides, so that a comparison walking only one object's lists would be
        // caught, for example by the row that adds a period.
        EXPECT_EQ(base.Differs(other), c.differs) << c.what;
        EXPECT_EQ(other.IsSameComputation(base), c.sameComputation) << c.what;
    }
}

TEST_F(ResultPropertiesTest, ChecksBeforeComputing)
{
    ProtocolFixture fixture;
    // The copy still points at the fixture's zones; only the head detection setting is changed.
    tResultProtocol noHead = fixture.protocol;
    noHead.m_HeadDetection = 0;
    const wxString cannot = LangString(1093);
    const wxString missing = LangString(1096);
    // The expected return value below is derived from whether the expected message is empty, so
    // with an empty text here a row with a problem would pass for one without.
    ASSERT_FALSE(cannot.empty());

    struct Case
    {
        const char* what;
        std::function<void(CResultProperties&)> set;
        const tResultProtocol* protocol;
        wxString message;
    };
    auto zoneEvent = [](CMyEvent& e, int type, int zone)
    { e.m_Type = static_cast<EventTrigger>(type), e.m_IdZone = zone; };
    // The general message comes first, then one line for each missing zone, start before end, each
    // closed by a newline. Zones 9 and 10 are not in the fixture. The missing zone 9 goes
    // unreported when the event is of type 2, which is not tied to a zone, and when mode 0 leaves
    // the events unused. Without a protocol, head distance is not reported either.
    const Case cases[] = {
        {"head distance without head detection", [](CResultProperties& r) { r.m_Type = 18; }, &noHead,
         cannot},
        {"head distance with head detection", [](CResultProperties& r) { r.m_Type = 19; }, &fixture.protocol,
         ""},
        {"head distance, protocol gone", [](CResultProperties& r) { r.m_Type = 18; }, nullptr, ""},
        {"start zone gone",
         [&](CResultProperties& r) { r.m_PeriodMode = 1, zoneEvent(r.m_StartEvent, 5, 9); },
         &fixture.protocol, cannot + "\n" + FormatLang(1094, missing) + "\n"},
        {"both zones gone",
         [&](CResultProperties& r)
         { r.m_PeriodMode = 5, zoneEvent(r.m_StartEvent, 6, 9), zoneEvent(r.m_EndEvent, 8, 10); },
         &fixture.protocol,
         cannot + "\n" + FormatLang(1094, missing) + "\n" + FormatLang(1095, missing) + "\n"},
        {"zones exist",
         [&](CResultProperties& r)
         { r.m_PeriodMode = 1, zoneEvent(r.m_StartEvent, 7, 3), zoneEvent(r.m_EndEvent, 8, 1); },
         &fixture.protocol, ""},
        {"not a zone event",
         [&](CResultProperties& r) { r.m_PeriodMode = 1, zoneEvent(r.m_StartEvent, 2, 9); },
         &fixture.protocol, ""},
        {"events unused", [&](CResultProperties& r) { r.m_PeriodMode = 0, zoneEvent(r.m_StartEvent, 5, 9); },
         &fixture.protocol, ""},
    };
    for (const Case& c : cases)
    {
        CResultProperties r;
        r.m_Type = 0;
        c.set(r);
        // CheckForTest returns true when it has something to report. It must also replace the old
        // text, so a row without a problem ends with an empty message.
        wxString message = "stale";
        EXPECT_EQ(r.CheckForTest(c.protocol, message), !c.message.empty()) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    // If these two were alike, the row with both zones gone could not tell the start line from the
    // end line.
    EXPECT_NE(FormatLang(1094, missing), FormatLang(1095, missing));
}

TEST(ResultPeriods, BoundsAndNames)
{
    CPeriodArray periods;
    AddPeriod(periods, Period("", 10, 125));
    EXPECT_EQ(FormatPeriodBound(periods, 125), "02:05");
    AddPeriod(periods, Period("", 3000, 3600));
    // The format follows the largest bound added so far, not the value shown: 125 seconds is 2 *
    // 60 + 5, shown as 02:05 while 125 is the largest, and with an hour part once 3600 has been
    // added.
    EXPECT_EQ(FormatPeriodBound(periods, 125), "00:02:05");
    EXPECT_EQ(FormatPeriodBound(periods, 3725), "01:02:05");
    periods.m_Items.clear();
    EXPECT_EQ(FormatPeriodBound(periods, 125), "00:02:05") << "the largest bound is never lowered";

    tPeriod p;
    // The offset is added before a time is split, so it has to be set before the setters are
    // called: 61900 + 250 = 62150 gives 62 s and 150 ms, and 1750 + 250 = 2000 gives 2 s and 0 ms.
    p.m_OffsetMs = 250;
    p.SetStartMs(61900);
    p.SetEndMs(1750);
    EXPECT_EQ(p.m_StartSeconds, 62);
    EXPECT_EQ(p.m_StartMs, 150);
    EXPECT_EQ(p.m_EndSeconds, 2);
    EXPECT_EQ(p.m_EndMs, 0);

    EXPECT_TRUE(IsValidPeriodOrRangeName(""));
    EXPECT_TRUE(IsValidPeriodOrRangeName("first ; 5 min"));
    // '|' separates the fields of the stored text, so a name containing one would be read back as
    // two fields. ';' is allowed because only event texts are split at it, and names are not part
    // of those.
    EXPECT_FALSE(IsValidPeriodOrRangeName("a|b"));
    EXPECT_FALSE(IsValidPeriodOrRangeName("|"));
}

TEST(ResultPropertiesArray, OwnsDeepCopies)
{
    CResultPropertiesArray source;
    for (int id : {3, 5})
    {
        auto r = std::make_unique<CResultProperties>();
        r->m_Id = id;
        r->m_Type = 2;
        AddPeriod(r->m_Periods, Period("p", 0, 60));
        source.push_back(std::move(r));
    }
    CResultPropertiesArray copy;
    // The array holds owning pointers, so a copy needs new objects of its own; the changed period
    // name below must not reach the source.
    CopyResultPropertiesArray(copy, source);
    ASSERT_EQ(copy.size(), 2u);
    copy[0]->m_Periods.m_Items[0].m_Name = "changed";
    EXPECT_EQ(source[0]->m_Periods.m_Items[0].m_Name, "p");

    CResultProperties edited = *source[1];
    edited.m_Name = "edited";
    // Replaces the entry with the same id, here 5 at index 1, so the size stays 2. With id 9,
    // further down, no entry matches and a new one is added.
    SetResultProperties(copy, edited);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1]->m_Name, "edited");
    edited.m_Id = 9;
    SetResultProperties(copy, edited);
    EXPECT_EQ(copy.size(), 3u);

    EXPECT_TRUE(RemoveResultProperties(copy, 5));
    // The entry is already gone, and the result false says that nothing was removed.
    EXPECT_FALSE(RemoveResultProperties(copy, 5));
    ASSERT_EQ(copy.size(), 2u);
    // The remaining entries keep their order: 3 stays first and 9 moves up into the place of 5.
    EXPECT_EQ(copy[1]->m_Id, 9);
    DeleteResultPropertiesArray(copy);
    EXPECT_TRUE(copy.empty());
}

TEST(ResultHiddenZones, TypesThatKeepHiddenZones)
{
    // Runs from below the first type to well past the last one that keeps hidden zones, so a limit
    // that is off by one shows up, as do the gaps at 3, 10 and 11.
    for (int type = -1; type <= 28; ++type)
    {
        CResultProperties r;
        r.m_Type = type;
        const bool expected = type == 2 || (type >= 4 && type <= 9) || (type >= 12 && type <= 15);
        EXPECT_EQ(r.UsesHiddenZones(), expected) << type;
    }
}

} // namespace
