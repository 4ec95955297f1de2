/*
 * Pins the texts shown for results: the grouped tree of variables, column titles, units, formatted
 * values, notices and the labels of duration and distance units. Tables of cases fill a
 * CResultProperties through Def, call one text function and compare its wxString, turned into
 * UTF-8 by Str, with a literal. The interface language is state shared through AppCore: the
 * literals are English except where tFrench switches it for one scope.
 */
#include "results/ResultTypes.h"

#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "protocol/ResultProperties.h"
#include "results/UnitLabels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{

CResultProperties Def(int type, int measure = 0)
{
    CResultProperties d;
    d.m_Type = type;
    d.m_Measure = measure;
    return d;
}

// Converts explicitly to UTF-8, so that "mm²" or an accented letter compares the same whatever the
// machine's locale.
std::string Str(const wxString& s)
{
    return s.ToStdString(wxConvUTF8);
}

// Scope guard around the shared language; 1036 is French and 1033 English as Windows language
// identifiers. The destructor restores English even when an ASSERT leaves the test early;
// otherwise later tests in the process would compare English literals with French texts.
struct tFrench
{
    tFrench() { AppCore().m_Language.SetInterfaceLanguage(1036); }
    ~tFrench() { AppCore().m_Language.SetInterfaceLanguage(1033); }
};

TEST(ResultTypes, TreeHoldsEveryTypeOnceInItsGroup)
{
    const tVariableTree tree = BuildVariableTree(kResultAverageSpeed, true);
    ASSERT_EQ(tree.m_Groups.size(), 8u);
    // Counts how often each type appears, indexed by the type number itself, so numbers must stay
    // below kResultTypeCount.
    std::vector<int> seen(kResultTypeCount, 0);
    for (const auto& group : tree.m_Groups)
    {
        EXPECT_FALSE(group.m_Text.empty());
        for (const auto& item : group.m_Items)
        {
            ++seen[item.m_Type];
            EXPECT_FALSE(item.m_Text.empty()) << item.m_Type;
        }
    }
    // kResultTimeInZoneMeasure has no entry of its own; as current type it selects
    // kResultTimeInZone, as the next test shows.
    for (int type = 0; type < kResultTypeCount; ++type)
        EXPECT_EQ(seen[type], type == kResultTimeInZoneMeasure ? 0 : 1) << "type " << type;
    EXPECT_EQ(Str(tree.m_Groups[3].m_Text), "Speed");
    EXPECT_EQ(tree.m_Groups[1].m_Items[0].m_Type, kResultTimeInZone)
        << "durations start with the time in zone";
}

TEST(ResultTypes, TreeSelectionAndHeadItems)
{
    struct Case
    {
        int current;
        bool head;
        int selectedType; // -1: nothing selected
        bool headItems;
    };
    // A current type of -1 selects nothing. With head detection off, a head type that is already
    // current keeps its entry and stays selected.
    const Case cases[] = {
        {kResultTimeInZoneMeasure, false, kResultTimeInZone, false},
        {kResultMinHeadDistance, false, kResultMinHeadDistance, false},
        {kResultHeadTrackImage, false, kResultHeadTrackImage, false},
        {kResultMaxDistance, true, kResultMaxDistance, true},
        {-1, true, -1, true},
    };
    for (const Case& c : cases)
    {
        const tVariableTree tree = BuildVariableTree(c.current, c.head);
        int selected = -1;
        if (tree.m_SelectedGroup >= 0)
            selected = tree.m_Groups[tree.m_SelectedGroup].m_Items[tree.m_SelectedItem].m_Type;
        EXPECT_EQ(selected, c.selectedType) << c.current;
        int head = 0;
        for (const auto& group : tree.m_Groups)
            for (const auto& item : group.m_Items)
                if (item.m_Type == kResultMinHeadDistance || item.m_Type == kResultMaxHeadDistance ||
                    item.m_Type == kResultHeadTrackImage)
                    ++head;
        // Without head detection only the current type of the three stays.
        const bool currentIsHead = c.current == kResultMinHeadDistance || c.current == kResultHeadTrackImage;
        EXPECT_EQ(head, c.headItems ? 3 : currentIsHead ? 1 : 0) << c.current;
    }
}

TEST(ResultTypes, ColumnTitles)
{
    struct Case
    {
        int type;
        int measure;
        const char* expected;
    };
    // A measure adds its wording after a dash. Where the type has no wording for it, the title
    // falls back to the bare one (kResultInactivity 3, kResultEntries 4), whereas
    // kResultMeanBehavior 2 and type 29 give an empty title.
    const Case cases[] = {
        {kResultAverageSpeed, 0, "Average speed"},
        {kResultTimeInZone, 1, "Time spent in a zone - Percentage of the total duration"},
        {kResultLongestVisit, 3, "Longest visit in a zone - Duration / Surface area"},
        {kResultDistanceInZone, 0, "Distance by zone"},
        {kResultDistanceInZone, 2, "Distance by zone - Percentage of the distance of the selected zones"},
        {kResultActivity, 2, "Activity duration - Percentage of total time spent in the zone"},
        {kResultInactivity, 3, "Inactivity duration"},
        {kResultBehaviorDuration, 1, "Total duration of a behaviour - Percentage of the total duration"},
        {kResultMeanBehavior, 2, ""},
        {kResultEntries, 4, "Number of entries in a zone"},
        {29, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(GetResultColumnTitle(Def(c.type, c.measure))), c.expected)
            << c.type << "/" << c.measure;
}

TEST(ResultTypes, UnitTexts)
{
    struct Case
    {
        int type;
        int measure;
        int speedUnit, timeFormat, distanceUnit;
        bool bracketed;
        const char* expected;
    };
    // Type and measure choose which unit field counts: speed by range is a percentage under speed
    // unit 2 as well as 0, and distance in zone goes from a percentage at measure 1 to length per
    // surface at measure 3. Brackets are added only around a unit that exists, so entries give an
    // empty text.
    const Case cases[] = {
        {kResultAverageSpeed, 0, 1, 0, 0, true, "( cm/s )"},
        {kResultSpeedByRange, 0, 2, 0, 0, true, "( % )"},
        {kResultSpeedByRange, 0, 0, 0, 0, false, "%"},
        {kResultDistanceInZone, 1, 0, 0, 0, true, "( % )"},
        {kResultDistanceInZone, 3, 0, 0, 4, true, "( mm/cm² )"},
        {kResultTimeInZone, 0, 0, 2, 0, true, "( s )"},
        {kResultTimeInZone, 3, 0, 7, 0, false, "s / mm²"},
        {kResultEntryLatency, 0, 0, 0, 0, true, "( h:m:s )"},
        {kResultMaxDistance, 0, 0, 0, 2, false, "m"},
        {kResultEntries, 0, 0, 0, 0, true, ""},
        {kResultHeatmap, 0, 0, 0, 0, true, ""},
    };
    for (const Case& c : cases)
    {
        CResultProperties d = Def(c.type, c.measure);
        d.m_SpeedUnit = c.speedUnit;
        d.m_TimeFormat = c.timeFormat;
        d.m_DistanceUnit = c.distanceUnit;
        EXPECT_EQ(Str(GetResultUnitText(d, c.bracketed)), c.expected) << c.type << "/" << c.measure;
    }
}

TEST(ResultTypes, ValueTexts)
{
    struct Case
    {
        int type;
        int measure;
        double value;
        bool decimals;
        const char* expected;
    };
    // Without decimals a count is cut, 2.75 entries to "2", while 61.5 s rounds to "62".
    // Percentages keep two decimals even with the flag off, 12.346 becoming "12.35". The sequence,
    // the heat map and kResultActivity at measure 3 have no number text.
    const Case cases[] = {
        {kResultEntries, 0, 0.0, false, "0"},
        {kResultEntries, 0, 2.75, false, "2"},
        {kResultVisits, 0, 2.75, true, "2.75"},
        {kResultDistanceInZone, 1, 12.346, false, "12.35"},
        {kResultSpeedByRange, 0, 50, false, "50.00"},
        {kResultTimeInZone, 0, 61.5, false, "62"},
        {kResultActivity, 3, 5, false, ""},
        {kResultZoneSequence, 0, 1, false, ""},
        {kResultHeatmap, 0, 1, false, ""},
    };
    for (const Case& c : cases)
    {
        CResultProperties d = Def(c.type, c.measure);
        d.m_TimeFormat = 2;
        EXPECT_EQ(Str(FormatResultValue(d, c.value, c.decimals)), c.expected) << c.type << " " << c.value;
    }
    // No value: empty whatever the type; nor a value that is not a number.
    for (int type = 0; type < kResultTypeCount; ++type)
    {
        EXPECT_TRUE(FormatResultValue(Def(type), -1.0, false).empty()) << type;
        EXPECT_TRUE(FormatResultValue(Def(type), std::nan(""), true).empty()) << type;
    }
}

TEST(ResultTypes, NoticesAndImageDescriptions)
{
    CProtocol protocol;
    protocol.m_InactivityUnit = 2;
    protocol.m_InactivityDelay = 3;
    protocol.m_HeadDetection = false;
    // Starts true so that the check below proves the call itself clears the flag.
    bool missing = true;
    EXPECT_EQ(Str(GetResultNotice(Def(kResultActivity), &protocol, missing)),
              "The animal is considered inactive if it does not move for 3 minute(s).");
    EXPECT_FALSE(missing);
    protocol.m_InactivityUnit = 5;
    EXPECT_TRUE(GetResultNotice(Def(kResultInactivity), &protocol, missing).empty()) << "unknown unit";
    EXPECT_TRUE(GetResultNotice(Def(kResultTimeInZone), &protocol, missing).empty());

    // Head results warn only while head detection is off: the notice and the missing flag come
    // together, and both clear once it is on.
    EXPECT_FALSE(GetResultNotice(Def(kResultMaxHeadDistance), &protocol, missing).empty());
    EXPECT_TRUE(missing);
    protocol.m_HeadDetection = true;
    EXPECT_TRUE(GetResultNotice(Def(kResultHeadTrackImage), &protocol, missing).empty());
    EXPECT_FALSE(missing);
    EXPECT_TRUE(GetResultNotice(Def(kResultMaxHeadDistance), nullptr, missing).empty());

    // A description needs both a picture type and a fitting period mode: the track picture has one
    // at mode 0 but not at 3, and time in zone has none even at mode 0.
    CResultProperties image = Def(kResultTrackImage);
    image.m_PeriodMode = 0;
    EXPECT_FALSE(GetResultImageDescription(image).empty());
    image.m_PeriodMode = 3;
    EXPECT_TRUE(GetResultImageDescription(image).empty());
    CResultProperties numbers = Def(kResultTimeInZone);
    numbers.m_PeriodMode = 0;
    EXPECT_TRUE(GetResultImageDescription(numbers).empty());
}

TEST(ResultTypes, CatalogueTextsInFrench)
{
    tFrench french;
    EXPECT_EQ(Str(GetResultColumnTitle(Def(kResultAverageSpeed))), "Vitesse moyenne");
    EXPECT_EQ(Str(GetResultColumnTitle(Def(kResultBehaviorCount))), "Nombre d'occurrences d'un comportement");
    CProtocol protocol;
    protocol.m_InactivityUnit = 1;
    protocol.m_InactivityDelay = 2;
    bool missing = false;
    EXPECT_EQ(Str(GetResultNotice(Def(kResultActivity), &protocol, missing)),
              "L'animal est considéré comme inactif s'il ne bouge pas pendant 2 seconde(s).");
    // The true lets the head entries in, so their texts are checked too. A leading brace is taken
    // as the sign of a text without French.
    for (const auto& group : BuildVariableTree(-1, true).m_Groups)
        for (const auto& item : group.m_Items)
            EXPECT_NE(item.m_Text.Left(1), "{") << "missing French text for type " << item.m_Type;
}

TEST(UnitLabels, DurationAndDistanceLabels)
{
    struct Case
    {
        int unit;
        bool longForm;
        const char* expected;
    };
    // Codes 0 to 3 are plain times. From 4 on the surface runs fastest: 7 = 4 + 3 * 1 + 0 is
    // seconds per mm², 12 = 4 + 3 * 2 + 2 is Seconds.ms per m². The codes just outside, -1 and 13,
    // give an empty label.
    const Case durations[] = {
        {0, true, "h:mm:ss"},
        {0, false, "h:m:s"},
        {1, false, "h:m:s ms"},
        {3, true, "Seconds.ms"},
        {4, false, "h:m:s ms / mm²"},
        {7, false, "s / mm²"},
        {12, true, "Seconds.ms / m²"},
        {13, true, ""},
        {-1, true, ""},
    };
    for (const Case& c : durations)
        EXPECT_EQ(Str(GetDurationUnitText(c.unit, c.longForm)), c.expected) << c.unit;

    // The same scheme with three lengths, so surfaces start at 3: 7 = 3 + 3 * 1 + 1 is cm per cm²,
    // 11 = 3 + 3 * 2 + 2 is m per m². Only the long form puts spaces round the slash.
    const Case distances[] = {
        {0, true, "mm"},       {2, false, "m"},     {3, true, "mm / mm²"}, {5, false, "mm/m²"},
        {7, true, "cm / cm²"}, {11, false, "m/m²"}, {12, true, ""},
    };
    for (const Case& c : distances)
        EXPECT_EQ(Str(FormatUnitLabel(c.unit, c.longForm)), c.expected) << c.unit;
}

} // namespace
