/*
 * Tests the protocol's trigger events, CMyEvent: reading and writing their text form, their
 * descriptions, what a copy carries, and the sample on which they fire. The evaluation tests
 * normally follow one path: set the definition, bind it with InitForTest, arm it with Restart,
 * then feed tracking samples to Evaluate in time order. EventProtocol supplies the zones, the
 * ruler scale and the inactivity delay on which those results depend. Two settings reach beyond a
 * single test: the language, loaded once for the program, and the minimum move, set back after
 * each case.
 */
#include "core/AppCore.h"
#include "protocol/MyEvent.h"
#include "protocol/Protocol.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"
#include "zones/AdjustArena.h"
#include "zones/LayerTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace
{

// Texts in English, from the language database the build makes, for the whole program.
class EnglishTexts : public testing::Environment
{
public:
    // GoogleTest runs this once before the first test, so Descriptions can compare whole English
    // sentences. The place of the language data is given before the language is selected.
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }
};
// Runs during static initialisation, so the environment is registered before main starts the
// tests. GoogleTest takes ownership of the object, which must not be deleted here.
testing::Environment* const kEnglishTexts = testing::AddGlobalTestEnvironment(new EnglishTexts);

// Sets the experiment's minimum move for one test.
struct MinimumMoveScope
{
    // The setting is global and outlives the event under test. The destructor puts back a
    // default-constructed value, not the one found on entry, so nested scopes would not restore
    // the outer value.
    explicit MinimumMoveScope(tMinimumMove move) { SetExperimentMinimumMove(move); }
    ~MinimumMoveScope() { SetExperimentMinimumMove({}); }
};

// A 640 x 480 protocol with a ruler of 2 mm per pixel, the arena 0..300 square, zone 2 (100..200 square,
// centre test) and zone 5 (the same square, head test), and an inactivity delay of 1 s.
struct EventProtocol
{
    EventProtocol()
    {
        protocol.m_Zones.m_Width = 640;
        protocol.m_Zones.m_Height = 480;
        AddRect(protocol.m_Zones, {0, 0, 300, 300}, 1, true);
        AddRect(protocol.m_Zones, {100, 100, 200, 200}, 2);
        // Shares its square with zone 2, so a sample whose centre and head lie on different sides
        // tells the two tests apart.
        AddRect(protocol.m_Zones, {100, 100, 200, 200}, 5)->m_DetectInZone = 1;
        AddRect(protocol.m_Zones, {0, 470, 100, 470}, 9)->SetTypeRect(ZoneKind::Ruler);
        // The ruler line runs from x = 0 to 100 and stands for 200 units, hence 2 per pixel.
        protocol.m_Zones.SetRuler(200, 1);
        // Unit 1 is seconds for this delay, whereas unit 1 in the duration of an event is minutes.
        protocol.m_InactivityUnit = 1;
        protocol.m_InactivityDelay = 1;
    }
    CProtocol protocol;
};

// The field order, seen in the first row: version 2, id 5, type 6, zone 3, duration 0, unit 1,
// count 2, previous id -1, no-entry flag 0, no-exit flag 1. Versions 0 and 1 stop after the
// no-entry flag; the no-exit flag then takes its default, true, and ToText writes version 2 with
// the tenth field added. The flag text 00 reads as true and is written back as 1, and what follows
// the tenth field is dropped.
TEST(MyEventText, ReadsEveryVersionAndResetsDamagedTexts)
{
    struct Case
    {
        const char* text;
        const char* separator;
        int id, type, zone, count, previous;
        bool noEntry, noExit;
        // Empty: the text itself comes back.
        const char* written;
    };
    // A reset event reads as 2|-1|1|-1|0|1|1|-1|0|1|.
    const Case cases[] = {
        {"2|5|6|3|0|1|2|-1|0|1|", "|", 5, 6, 3, 2, -1, false, true, ""},
        {"2;5;8;3;0;1;4;2;1;0;", ";", 5, 8, 3, 4, 2, true, false, ""},
        {"0|1|1|-1|0|1|0|-1|0|", "|", 1, 1, -1, 0, -1, false, true, "2|1|1|-1|0|1|0|-1|0|1|"},
        {"1|4|6|3|0|1|2|-1|1|", "|", 4, 6, 3, 2, -1, true, true, "2|4|6|3|0|1|2|-1|1|1|"},
        {"2|4|8|3|0|1|2|7|00|0|", "|", 4, 8, 3, 2, 7, true, false, "2|4|8|3|0|1|2|7|1|0|"},
        {"2|4|8|3|0|1|2|7|0|1|trailing|", "|", 4, 8, 3, 2, 7, false, true, "2|4|8|3|0|1|2|7|0|1|"},
        // Damaged: a field missing or empty anywhere leaves the defaults, not half an event.
        {"0|1|1|-1|0|1|0|", "|", -1, 1, -1, 1, -1, false, true, "2|-1|1|-1|0|1|1|-1|0|1|"},
        {"2|4|8|3|0|1|2|7|0|", "|", -1, 1, -1, 1, -1, false, true, "2|-1|1|-1|0|1|1|-1|0|1|"},
        {"2|4|8||0|1|2|7|0|1|", "|", -1, 1, -1, 1, -1, false, true, "2|-1|1|-1|0|1|1|-1|0|1|"},
        {"2|5|6|3|0|1|2|-1|0|1|", ";", -1, 1, -1, 1, -1, false, true, "2;-1;1;-1;0;1;1;-1;0;1;"},
        {"", "|", -1, 1, -1, 1, -1, false, true, "2|-1|1|-1|0|1|1|-1|0|1|"},
        {"garbage", "|", -1, 1, -1, 1, -1, false, true, "2|-1|1|-1|0|1|1|-1|0|1|"},
    };
    for (const Case& c : cases)
    {
        CMyEvent event;
        // Loads values that differ from the defaults first, with both flags reversed. A damaged
        // text must then reset the event; if FromText just returned early, id 9 and zone 9 would
        // remain.
        event.FromText("2|9|5|9|9|9|9|9|1|0|", "|");
        event.FromText(c.text, c.separator);
        EXPECT_EQ(event.m_Id, c.id) << c.text;
        EXPECT_EQ(static_cast<int>(event.m_Type), c.type) << c.text;
        EXPECT_EQ(event.m_IdZone, c.zone) << c.text;
        EXPECT_EQ(event.m_Count, c.count) << c.text;
        EXPECT_EQ(event.m_IdPrevious, c.previous) << c.text;
        EXPECT_EQ(event.m_NoEntryAtStart, c.noEntry) << c.text;
        EXPECT_EQ(event.m_NoExitAtStart, c.noExit) << c.text;
        // The separator is used for writing too, so a row read with semicolons must come back with
        // semicolons, even after a reset.
        EXPECT_EQ(event.ToText(c.separator), *c.written ? wxString(c.written) : wxString(c.text)) << c.text;
    }
}

TEST(MyEventText, DurationsInSeconds)
{
    struct Case
    {
        int value, unit, seconds;
    };
    // Unit 0 is hours, 1 minutes and 2 seconds, so 2 hours give 7200. An unknown unit gives 0, the
    // value -1 stays -1 instead of becoming -60, and INT_MAX hours stop at INT_MAX rather than
    // overflow.
    const Case cases[] = {{-1, 1, -1}, {2, 0, 7200}, {3, 1, 180}, {4, 2, 4},
                          {5, 3, 0},   {5, -1, 0},   {0, 0, 0},   {INT_MAX, 0, INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(DurationToSeconds(c.value, c.unit), c.seconds) << c.value << " unit " << c.unit;
}

TEST(MyEventText, Descriptions)
{
    EventProtocol f;
    struct Case
    {
        int type, zone, duration, unit, count;
        const char* text;
    };
    // Zone id 0 is described as 'Arena', although the arena rectangle was added with id 1. Types 5
    // and 7 state a duration, types 6 and 8 an ordinal made from the count. The unknown unit 7
    // leaves the unit name empty, and the unknown type 9 gives an empty text.
    const Case cases[] = {
        {0, -1, 0, 1, 1, "Never"},
        {1, -1, 0, 1, 1, "Immediately"},
        {2, -1, 30, 2, 1, "After 30 second(s)."},
        {3, -1, 5, 1, 1, "The animal is active for 5 minute(s)."},
        {4, -1, 2, 0, 1, "The animal is inactive for 2 hour(s)."},
        {5, 2, 10, 2, 1, "The animal enters 'Z2' for 10 second(s)."},
        {6, 2, 0, 1, 2, "The animal enters the zone 'Z2' for the 2nd time."},
        {7, 0, 1, 1, 1, "The animal leaves 'Arena' for 1 minute(s)."},
        {8, 5, 0, 1, 1, "The animal leaves the zone 'Z5' for the 1st time."},
        {2, -1, 30, 7, 1, "After 30 ."},
        {9, -1, 0, 1, 1, ""},
    };
    for (const Case& c : cases)
    {
        CMyEvent event;
        event.m_Type = static_cast<EventTrigger>(c.type), event.m_IdZone = c.zone,
        event.m_Duration = c.duration;
        event.m_DurationUnit = c.unit, event.m_Count = c.count;
        EXPECT_EQ(event.GetDescription(&f.protocol.m_Zones), c.text) << c.type;
    }
    // Without a zone layer the name stays empty, but the sentence is still built. Duration 0 and
    // unit 1, minutes, are what a new event starts with.
    CMyEvent zoneEvent;
    zoneEvent.m_Type = EventTrigger::InZoneFor, zoneEvent.m_IdZone = 2;
    EXPECT_EQ(zoneEvent.GetDescription(nullptr), "The animal enters '' for 0 minute(s).");
}

TEST(MyEventText, MissingZones)
{
    EventProtocol f;
    struct Case
    {
        int type, zone;
        bool missing;
    };
    // Types 5, 6 and 8 need their zone; type 2 depends on time alone, so its id 99 is ignored.
    const Case cases[] = {{5, 2, false}, {6, 99, true}, {8, -1, true}, {2, 99, false}};
    for (const Case& c : cases)
    {
        CMyEvent event;
        event.m_Type = static_cast<EventTrigger>(c.type), event.m_IdZone = c.zone;
        // Old text must be cleared when the zone is found, not left for the caller to show.
        wxString text = "stale";
        EXPECT_EQ(event.GetMissingZoneText(text, &f.protocol.m_Zones), c.missing) << c.type << " " << c.zone;
        EXPECT_EQ(text.empty(), !c.missing);
        // Without a layer nothing can be looked up, and this is not reported as a missing zone.
        EXPECT_FALSE(event.GetMissingZoneText(text, nullptr));
    }
}

TEST(MyEventState, CopiesTakeTheDefinitionOnly)
{
    CMyEvent armed;
    armed.FromText("2|5|6|3|0|1|2|-1|0|1|", "|");
    // Gives the source a run state on top of its definition: an arm time of 500, then a counter
    // and a kept sample.
    armed.Restart(500);
    armed.m_Counter = 1;
    armed.m_KeptSample.ImgX = 4;
    armed.m_KeptSample.ImgY = 4;

    CMyEvent copy(armed);
    CMyEvent assigned;
    // The target is armed as well, so the assignment has to clear its run state; merely skipping
    // those members would leave the arm time at 7.
    assigned.Restart(7);
    assigned = armed;
    for (const CMyEvent* e : {&copy, &assigned})
    {
        EXPECT_TRUE(e->Definition() == armed.Definition());
        EXPECT_EQ(e->m_State, 0);
        EXPECT_EQ(e->m_Counter, 0u);
        EXPECT_EQ(e->m_ArmTime, 0u);
        EXPECT_FALSE(e->HasKeptSample());
    }
}

struct Sample
{
    std::uint32_t time;
    int x, y;
    // A head at -1, -1 means that no head was found.
    int headX = -1, headY = -1;
};

// 150 is the middle of the square 100..200 of zones 2 and 5, and 300 lies outside it. Both serve
// as x and as y.
constexpr int kIn = 150;
constexpr int kOut = 300;

// Expects one firing at the index given in fires, or none. Times are measured from a reference
// that the event moves along: the arming, the first sample inside or outside the zone, or the last
// sample that counted as a move. A limit is reached at equality, so 10 s counted from 1000 are
// missed at 10999 and met at 11000.
TEST(MyEventEvaluation, FiresOnTheExpectedSample)
{
    EventProtocol f;
    ASSERT_DOUBLE_EQ(f.protocol.m_Zones.GetRulerScale(), 2.0);
    struct Case
    {
        const char* name;
        std::function<void(CMyEvent&)> define;
        std::vector<Sample> samples;
        // -1: never.
        int fires;
        // The first number is the amount, the second its unit: 0 for pixels, 1 for ruler units, 2
        // for tens of ruler units. At 2 mm per pixel, {5, 1} is 5 mm, so 3 px or 6 mm is a move;
        // {5, 2} is 50 mm, so 20 px or 40 mm is none.
        tMinimumMove move = {};
        // Passed to Restart. A plain delay counts from here: 30 s armed at 1000 end at 31000.
        std::uint32_t armTime = 0;
    };
    // The returned function holds copies of the arguments, since it runs later, in the test loop,
    // when this call has long ended.
    auto type = [](int t, int zone, int duration, int unit, int count = 1)
    {
        return [=](CMyEvent& e)
        {
            e.m_Type = static_cast<EventTrigger>(t), e.m_IdZone = zone, e.m_Duration = duration,
            e.m_DurationUnit = unit, e.m_Count = count;
        };
    };
    // The base runs first, so the extra change wins over what the base has set.
    auto with = [](std::function<void(CMyEvent&)> base, std::function<void(CMyEvent&)> more)
    { return [=](CMyEvent& e) { base(e), more(e); }; };
    // In the jitter row (48, 52) is about 5.7 px from (52, 48) but 2.8 px from (50, 50): moves are
    // measured from the kept sample, not from the previous one. In the active rows, the pause at
    // 1500 has lasted 500 ms, less than the inactivity delay of 1 s, and is ignored; the pause at
    // 2000 has lasted 1000 ms, so the 5 s start again there and end at 7000. One coordinate at -1
    // is enough to make a sample without position.
    const Case cases[] = {
        {"never", type(0, -1, 0, 1), {{0, kIn, kIn}, {99999, kIn, kIn}}, -1},
        {"at once", type(1, -1, 0, 1), {{5, -1, -1}}, 0},
        {"after 30 s", type(2, -1, 30, 2), {{1000, kIn, kIn}, {30999, -1, -1}, {31000, -1, -1}}, 2, {}, 1000},
        {"negative duration", type(2, -1, -1, 2), {{0, 1, 1}, {4294966000u, 1, 1}}, -1},
        {"in zone 10 s",
         type(5, 2, 10, 2),
         {{0, kOut, kOut}, {1000, kIn, kIn}, {10999, kIn, kIn}, {11000, kIn, kIn}},
         3},
        {"in zone, leaving restarts",
         type(5, 2, 10, 2),
         {{1000, kIn, kIn}, {5000, kOut, kOut}, {6000, kIn, kIn}, {15999, kIn, kIn}, {16000, kIn, kIn}},
         4},
        {"entry inside at start", type(6, 2, 0, 1), {{0, kIn, kIn}}, 0},
        {"entry inside at start not counted",
         with(type(6, 2, 0, 1), [](CMyEvent& e) { e.m_NoEntryAtStart = true; }),
         {{0, kIn, kIn}, {100, kIn, kIn}, {200, kOut, kOut}, {300, kIn, kIn}},
         3},
        {"second entry",
         type(6, 2, 0, 1, 2),
         {{0, kOut, kOut}, {100, kIn, kIn}, {200, kOut, kOut}, {250, kOut, kOut}, {300, kIn, kIn}},
         4},
        {"no position is no answer", type(6, 2, 0, 1), {{0, -1, -1}, {100, -1, kIn}, {200, kIn, kIn}}, 2},
        {"missing zone never fires",
         type(6, 99, 0, 1),
         {{0, kIn, kIn}, {100, kOut, kOut}, {200, kIn, kIn}},
         -1},
        {"out 5 s from the arming",
         type(7, 2, 5, 2),
         {{0, kOut, kOut}, {4999, kOut, kOut}, {5000, kOut, kOut}},
         2},
        {"out 5 s after leaving",
         type(7, 2, 5, 2),
         {{0, kIn, kIn}, {1000, kOut, kOut}, {5999, kOut, kOut}, {6000, kOut, kOut}},
         3},
        {"exit, outside at start not counted",
         type(8, 2, 0, 1),
         {{0, kOut, kOut}, {100, kOut, kOut}, {200, kIn, kIn}, {300, kOut, kOut}},
         3},
        {"exit, outside at start counted",
         with(type(8, 2, 0, 1), [](CMyEvent& e) { e.m_NoExitAtStart = false; }),
         {{0, kOut, kOut}},
         0},
        // The head test answers "undecided" without a head: neither an exit nor an entry.
        {"undecided is no exit",
         type(8, 5, 0, 1),
         {{0, kIn, kIn, kIn, kIn}, {100, kOut, kOut}, {200, kIn, kIn, kIn, kIn}, {300, kIn, kIn, kOut, kOut}},
         3},
        {"undecided keeps the time in zone",
         type(5, 5, 1, 2),
         {{0, kIn, kIn, kIn, kIn}, {500, kOut, kOut}, {1000, kIn, kIn, kIn, kIn}},
         2},
        {"inactive 10 s",
         type(4, -1, 10, 2),
         {{0, 50, 50}, {5000, 50, 50}, {9999, 50, 50}, {10000, 50, 50}},
         3},
        {"inactive, threshold 0 px: any move restarts",
         type(4, -1, 10, 2),
         {{0, 50, 50}, {6000, 50, 51}, {10000, 50, 51}, {16000, 50, 51}},
         3,
         {0, 0}},
        {"inactive, jitter below 3 px",
         type(4, -1, 10, 2),
         {{0, 50, 50}, {4000, 52, 48}, {8000, 48, 52}, {10000, 50, 50}},
         3,
         {3, 0}},
        {"inactive, 3 px is a move",
         type(4, -1, 10, 2),
         {{0, 50, 50}, {4000, 53, 50}, {10000, 53, 50}, {14000, 53, 50}},
         3,
         {3, 0}},
        // 2 mm per pixel: 3 px is 6 mm, 20 px is 40 mm.
        {"inactive, threshold in ruler units",
         type(4, -1, 10, 2),
         {{0, 50, 50}, {4000, 53, 50}, {10000, 53, 50}, {14000, 53, 50}},
         3,
         {5, 1}},
        {"inactive, threshold of ten ruler units",
         type(4, -1, 10, 2),
         {{0, 50, 50}, {4000, 70, 50}, {10000, 70, 50}},
         2,
         {5, 2}},
        {"no position keeps the inactivity",
         type(4, -1, 10, 2),
         {{0, 50, 50}, {5000, -1, -1}, {10000, 50, 50}},
         2},
        {"active 5 s",
         type(3, -1, 5, 2),
         {{0, 0, 0}, {1000, 10, 0}, {2000, 20, 0}, {4000, 30, 0}, {5000, 40, 0}},
         4},
        {"active, a short pause does not break it",
         type(3, -1, 5, 2),
         {{0, 0, 0}, {1000, 10, 0}, {1500, 10, 0}, {5000, 20, 0}},
         3},
        {"active, a pause of the inactivity delay restarts it",
         type(3, -1, 5, 2),
         {{0, 0, 0}, {1000, 10, 0}, {2000, 10, 0}, {5000, 20, 0}, {6999, 30, 0}, {7000, 40, 0}},
         5},
    };
    for (const Case& c : cases)
    {
        // Lives for one pass of the loop, so the next case starts from the default again.
        MinimumMoveScope scope(c.move);
        CMyEvent event;
        c.define(event);
        event.InitForTest(&f.protocol);
        event.Restart(c.armTime);
        int fired = -1;
        for (size_t i = 0; i < c.samples.size(); ++i)
        {
            tMyPoint p;
            // The time is passed twice. The row at 4294966000 does not fit into this int, so the
            // unsigned argument of Evaluate carries the true value.
            p.MilliSec = static_cast<int>(c.samples[i].time);
            p.ImgX = c.samples[i].x, p.ImgY = c.samples[i].y;
            p.HeadX = c.samples[i].headX, p.HeadY = c.samples[i].headY;
            if (event.Evaluate(p, c.samples[i].time, &f.protocol, nullptr, nullptr, false))
            {
                // Needed because fired keeps the latest index: without this check an early firing
                // would be hidden by a second one at the expected index.
                EXPECT_EQ(fired, -1) << c.name << ": fired twice";
                fired = static_cast<int>(i);
                EXPECT_EQ(event.m_State, 2) << c.name;
                EXPECT_EQ(event.m_FireTime, c.samples[i].time) << c.name;
            }
        }
        EXPECT_EQ(fired, c.fires) << c.name;
    }
}

TEST(MyEventEvaluation, TurnedArenaPointsAreTurnedBack)
{
    EventProtocol f;
    CAdjustArena adjust;
    adjust.SetZoneLayer(&f.protocol.m_Zones);
    // The target rectangle equals the arena, so distances are kept and the angle alone moves the
    // points.
    adjust.ComputeAdjustScale({0, 0, 300, 300});
    adjust.SetAngle(45);
    // Turned back by 45 degrees about (150, 150), (220, 150) falls at (199, 101), inside zone 2, and
    // (195, 195) at (214, 150), outside.
    struct Case
    {
        int x, y;
        const CAdjustArena* adjust;
        bool entered;
    };
    // The points change sides in opposite directions, so an adjustment that is ignored fails two
    // rows.
    const Case cases[] = {{220, 150, &adjust, true},
                          {220, 150, nullptr, false},
                          {195, 195, &adjust, false},
                          {195, 195, nullptr, true}};
    for (const Case& c : cases)
    {
        CMyEvent entry;
        // An entry answers on a single sample, because starting inside the zone counts as an entry
        // by default.
        entry.m_Type = EventTrigger::ZoneEntries;
        entry.m_IdZone = 2;
        entry.InitForTest(&f.protocol);
        entry.Restart(0);
        tMyPoint p;
        p.ImgX = c.x, p.ImgY = c.y;
        EXPECT_EQ(entry.Evaluate(p, 0, &f.protocol, c.adjust, nullptr, false), c.entered)
            << c.x << "," << c.y << (c.adjust ? " turned" : "");
    }
}

TEST(MyEventEvaluation, IdleEventsAndNoProtocol)
{
    EventProtocol f;
    CMyEvent event;
    event.m_Type = EventTrigger::AtOnce;
    event.InitForTest(&f.protocol);
    tMyPoint p;
    // AtOnce would fire on this first sample, but without Restart the event is still idle.
    EXPECT_FALSE(event.Evaluate(p, 0, &f.protocol, nullptr, nullptr, false));

    // Without a protocol every sample is a move and zone events have no zone.
    CMyEvent inactive;
    inactive.m_Type = EventTrigger::InactiveFor;
    // A duration of 0 would be met as soon as a sample counted as still, so the false answers show
    // that none of the three does.
    inactive.m_Duration = 0;
    inactive.InitForTest(nullptr);
    inactive.Restart(0);
    p.ImgX = p.ImgY = 50;
    for (std::uint32_t t : {0u, 1000u, 2000u})
        EXPECT_FALSE(inactive.Evaluate(p, t, nullptr, nullptr, nullptr, false)) << t;

    CMyEvent entry;
    entry.m_Type = EventTrigger::ZoneEntries;
    entry.m_IdZone = 2;
    // Evaluate does receive the protocol below, yet the event stays without a zone: the zone is
    // bound here, so InitForTest needs the protocol.
    entry.InitForTest(nullptr);
    entry.Restart(0);
    p.ImgX = p.ImgY = kIn;
    EXPECT_FALSE(entry.Evaluate(p, 0, &f.protocol, nullptr, nullptr, false));
}

} // namespace
