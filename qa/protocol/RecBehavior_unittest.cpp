/*
 * Exercises recorded behaviour occurrences: how times are inserted and merged, how key events
 * score them, and how a container of lists becomes a byte blob and is read back. The larger tests
 * are tables whose rows hold an input and its expected result, and each row starts from a new list
 * or container so that nothing carries over. Loading fills lists that already exist and makes
 * none, so the tests create the lists first, then fill or load them, then compare. One test also
 * sends the same numbers through the track decoder, to hold both formats to the same limits.
 */
#include "protocol/RecBehavior.h"

#include "db/Varint.h"
#include "detect/TrackBlob.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

namespace
{

using Occurrences = std::vector<tRecBehavior>;

// Goes through InsertOccurrence, so occurrences that overlap or share an end are merged. To get
// exactly what is passed in, leave at least one millisecond between them.
void Fill(CListRecBehavior& list, std::initializer_list<tRecBehavior> occurrences)
{
    for (const tRecBehavior& o : occurrences)
        list.InsertOccurrence(o);
}

// Protocol 12 with behaviours 3 (key G) and 5 (key 1), as a loaded test has them.
void MakeLists(CRecBehaviors& behaviors, int idProtocol = 12)
{
    // Container and lists get the same protocol id, because saving leaves out a list whose id
    // differs from the container's. The lists are appended, so behaviour 3 is at index 0 and
    // behaviour 5 at index 1 only if the container starts empty; the tests rely on these
    // positions.
    behaviors.m_IdProtocol = idProtocol;
    behaviors.m_Lists.push_back(std::make_unique<CListRecBehavior>(idProtocol, 3, 'G', 1));
    behaviors.m_Lists.push_back(std::make_unique<CListRecBehavior>(idProtocol, 5, '1', 0));
}

// Both ends belong to an occurrence, so {100, 200} and {200, 250} touch and become {100, 250},
// while {201, 250} stays separate. The result is sorted by start whatever the order of insertion.
TEST(RecBehaviorInsert, OverlapsMergeIntoOneOccurrence)
{
    struct Case
    {
        const char* name;
        Occurrences before;
        tRecBehavior inserted;
        Occurrences after;
    };
    // One insertion can swallow several entries: {50, 700} replaces the three within it and leaves
    // {900, 950}. Start and end may be equal, but a start after the end, as in {1, 0}, leaves the
    // list as it was.
    const Case cases[] = {
        {"into an empty list", {}, {5, 9}, {{5, 9}}},
        {"after the others", {{100, 200}}, {300, 400}, {{100, 200}, {300, 400}}},
        {"before the others", {{300, 400}}, {100, 200}, {{100, 200}, {300, 400}}},
        {"between two", {{100, 200}, {500, 600}}, {300, 400}, {{100, 200}, {300, 400}, {500, 600}}},
        {"across two keeps both outer parts", {{100, 200}, {300, 400}}, {150, 350}, {{100, 400}}},
        {"sharing one millisecond", {{100, 200}}, {200, 250}, {{100, 250}}},
        {"one millisecond apart stays apart", {{100, 200}}, {201, 250}, {{100, 200}, {201, 250}}},
        {"inside another", {{100, 400}}, {150, 200}, {{100, 400}}},
        {"covering several",
         {{100, 200}, {300, 400}, {500, 600}, {900, 950}},
         {50, 700},
         {{50, 700}, {900, 950}}},
        {"ending where the next begins", {{100, 200}, {300, 400}}, {250, 300}, {{100, 200}, {250, 400}}},
        {"a single instant", {{100, 200}}, {200, 200}, {{100, 200}}},
        {"the no-occurrence value is refused", {{100, 200}}, {1, 0}, {{100, 200}}},
    };
    for (const Case& c : cases)
    {
        CListRecBehavior list(12, 3, 'G', 0);
        for (const tRecBehavior& o : c.before)
            list.InsertOccurrence(o);
        list.InsertOccurrence(c.inserted);
        EXPECT_EQ(list.GetOccurrences(), c.after) << c.name;
    }
}

// Key events in order: key code, released, time; then the occurrences they leave.
struct tKeyEvent
{
    int key;
    bool released;
    std::uint32_t ms;
    // What OnKey should return: whether the list takes the key event as its own, even if nothing
    // comes of it, as with a release that had no press.
    bool handled;
    bool added;
};

// Type 0 takes its times from press and release, type 1 from two presses; there the release only
// tells a new press from key repeat. The start stays pending in the list until the closing event,
// and a repeated press does not move it: presses at 1000 and 1100 and a release at 1500 give
// {1000, 1500}.
TEST(RecBehaviorKeys, SimpleAndToggleScoring)
{
    struct Case
    {
        const char* name;
        int type;
        std::vector<tKeyEvent> events;
        Occurrences after;
        bool pending;
    };
    // A closing event at the start time drops the pending start, so after two presses at 2000 the
    // press at 3000 opens a new occurrence that 4000 closes. Times that run backwards are swapped:
    // 3000, then 2000, is stored as {2000, 3000}. The key 'G' + 256 shows that the whole key code
    // is compared, not just its low byte.
    const Case cases[] = {
        {"simple: held from press to release",
         0,
         {{'G', false, 1000, true, false}, {'G', false, 1100, true, false}, {'G', true, 1500, true, true}},
         {{1000, 1500}},
         false},
        {"simple: released at the press time leaves nothing",
         0,
         {{'G', false, 1000, true, false}, {'G', true, 1000, true, false}},
         {},
         false},
        {"simple: released after seeking back keeps the order of times",
         0,
         {{'G', false, 3000, true, false}, {'G', true, 2000, true, true}},
         {{2000, 3000}},
         false},
        {"simple: a release without a press", 0, {{'G', true, 1000, true, false}}, {}, false},
        {"simple: another key",
         0,
         {{'H', false, 1000, false, false}, {'G' + 256, false, 1000, false, false}},
         {},
         false},
        {"toggle: press, release, press",
         1,
         {{'G', false, 2000, true, false},
          {'G', false, 2100, true, false},
          {'G', true, 2500, false, false},
          {'G', false, 5000, true, true},
          {'G', true, 5100, false, false}},
         {{2000, 5000}},
         false},
        {"toggle: a held key repeats without closing",
         1,
         {{'G', false, 2000, true, false}, {'G', false, 2040, true, false}, {'G', false, 2080, true, false}},
         {},
         true},
        {"toggle: the second press at the same time drops it",
         1,
         {{'G', false, 2000, true, false},
          {'G', true, 2000, false, false},
          {'G', false, 2000, true, false},
          {'G', false, 3000, true, false},
          {'G', true, 3000, false, false},
          {'G', false, 4000, true, true}},
         {{3000, 4000}},
         false},
        {"toggle: two occurrences",
         1,
         {{'G', false, 100, true, false},
          {'G', true, 150, false, false},
          {'G', false, 200, true, true},
          {'G', true, 250, false, false},
          {'G', false, 400, true, false},
          {'G', true, 450, false, false},
          {'G', false, 800, true, true}},
         {{100, 200}, {400, 800}},
         false},
    };
    for (const Case& c : cases)
    {
        CListRecBehavior list(12, 3, 'G', c.type);
        for (std::size_t i = 0; i < c.events.size(); ++i)
        {
            const tKeyEvent& e = c.events[i];
            // Starts as false for each event, so that a true from an earlier event cannot pass for
            // this one's answer.
            bool added = false;
            EXPECT_EQ(list.OnKey(e.key, e.released, e.ms, added), e.handled) << c.name << ", event " << i;
            EXPECT_EQ(added, e.added) << c.name << ", event " << i;
        }
        EXPECT_EQ(list.GetOccurrences(), c.after) << c.name;
        EXPECT_EQ(list.HasPending(), c.pending) << c.name;
    }
}

TEST(RecBehaviorKeys, ClearingDropsThePendingOccurrence)
{
    CListRecBehavior list(12, 3, 'G', 0);
    bool added = false;
    list.OnKey('G', false, 1000, added);
    // The start at 1000 must go with the occurrences; otherwise the release at 2000 would add
    // {1000, 2000} to a list that was just cleared.
    list.ClearOccurrences();
    list.OnKey('G', true, 2000, added);
    EXPECT_FALSE(added);
    EXPECT_EQ(list.GetOccurrenceCount(), 0);
    // An index past the end or below 0 gives the no-occurrence value, recognisable by a start
    // after its end.
    EXPECT_EQ(list.GetOccurrence(0), (tRecBehavior{1, 0}));
    EXPECT_EQ(list.GetOccurrence(-1), (tRecBehavior{1, 0}));
}

TEST(RecBehaviorBlob, WritesTheDocumentedBytes)
{
    CRecBehaviors behaviors;
    MakeLists(behaviors);
    Fill(*FindRecBehavior(behaviors, 3), {{1000, 1500}, {2000, 2100}});

    // Version 1, protocol 12, one list, then behaviour 3, key 71 ('G') and a count of 2. Each
    // occurrence is its distance from the previous end and its duration, in seven-bit groups,
    // lowest first, with the high bit set when more follow. 232, 7 is 104 + 7 * 128 = 1000 and
    // 244, 3 is 116 + 3 * 128 = 500, so the first runs from 1000 to 1500; another 500 leads to
    // 2000 and 100 ends at 2100.
    const std::vector<std::uint8_t> expected = {1, 12, 1, 3, 71, 2, 232, 7, 244, 3, 244, 3, 100};
    EXPECT_EQ(SaveBehaviorsBlob(behaviors), expected);
}

TEST(RecBehaviorBlob, RoundTripsExactly)
{
    CRecBehaviors source;
    MakeLists(source, 300);
    // Times near the top of the range and a negative id need five-byte numbers.
    source.m_Lists.push_back(std::make_unique<CListRecBehavior>(300, -7, 'Z', 1));
    // Neighbours here are one millisecond apart, the closest that stays unmerged. As distance and
    // duration the first three become 0 and 0, 1 and 126, 1 and 16256; the last one ends at the
    // largest 32-bit time.
    Fill(*source.m_Lists[0], {{0, 0}, {1, 127}, {128, 16384}, {4294967000u, 4294967295u}});
    Fill(*source.m_Lists[2], {{70000, 70001}});
    // No occurrence: not written, and stays empty.
    const std::vector<std::uint8_t> blob = SaveBehaviorsBlob(source);
    ASSERT_FALSE(blob.empty());

    CRecBehaviors loaded;
    // Loading looks up lists by behaviour id, so the receiving container needs the same three
    // lists, the one with id -7 included.
    MakeLists(loaded, 300);
    loaded.m_Lists.push_back(std::make_unique<CListRecBehavior>(300, -7, 'Z', 1));
    wxString error;
    ASSERT_TRUE(LoadBehaviorsBlob(loaded, blob.data(), blob.size(), 300, &error)) << error;
    EXPECT_TRUE(EqualRecBehaviors(source, loaded));
    EXPECT_EQ(loaded.m_IdProtocol, 300);
    EXPECT_EQ(SaveBehaviorsBlob(loaded), blob);
}

TEST(RecBehaviorBlob, WritesOnlyListsOfItsProtocolThatHoldOccurrences)
{
    CRecBehaviors behaviors;
    MakeLists(behaviors);
    // With nothing to store the result is no bytes at all, not a header with a count of 0.
    EXPECT_TRUE(SaveBehaviorsBlob(behaviors).empty());

    // A list left from the test's previous protocol is not the container's.
    behaviors.m_Lists.push_back(std::make_unique<CListRecBehavior>(9, 8, 'K', 0));
    Fill(*behaviors.m_Lists[2], {{10, 20}});
    EXPECT_TRUE(SaveBehaviorsBlob(behaviors).empty());

    Fill(*behaviors.m_Lists[1], {{10, 20}});
    // The list count covers only what is written: behaviour 3 is empty and behaviour 8 belongs to
    // protocol 9, which leaves one list.
    const std::vector<std::uint8_t> expected = {1, 12, 1, 5, '1', 1, 10, 10};
    EXPECT_EQ(SaveBehaviorsBlob(behaviors), expected);
}

// Occurrences are taken only when the blob's protocol id equals the one passed in. On a mismatch
// the load still succeeds, with empty lists and the blob's id in the container. An empty blob or
// version 0 carries no id, so the passed one is used.
TEST(RecBehaviorBlob, ReadsWhatMatchesItsProtocolAndLists)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> blob;
        int idProtocol;
        int expectedProtocol;
        Occurrences behavior3;
        Occurrences behavior5;
    };
    // Lists are read up to the end of the bytes, so a count of 0 does not hide the list behind it,
    // and an unknown behaviour's occurrences must be read past to reach the next list. In the
    // merged row 100, 100 gives {100, 200} and 0, 50 gives {200, 250}; they share 200 and become
    // {100, 250}.
    const Case cases[] = {
        {"empty blob takes the test's protocol", {}, 14, 14, {}, {}},
        {"another protocol gives nothing", {1, 12, 1, 3, 71, 1, 10, 10}, 14, 12, {}, {}},
        {"version 0 has no protocol id", {0, 1, 3, 71, 1, 10, 10}, 12, 12, {{10, 20}}, {}},
        {"unknown behaviour is skipped", {1, 12, 2, 9, 71, 1, 10, 10, 5, 49, 1, 1, 1}, 12, 12, {}, {{1, 2}}},
        {"the key in the blob is not checked", {1, 12, 1, 3, 0, 1, 10, 10}, 12, 12, {{10, 20}}, {}},
        {"the list count is not trusted", {1, 12, 0, 3, 71, 1, 10, 10}, 12, 12, {{10, 20}}, {}},
        {"overlapping occurrences of a damaged order are merged",
         {1, 12, 1, 3, 71, 2, 100, 100, 0, 50},
         12,
         12,
         {{100, 250}},
         {}},
        {"a list twice in the blob",
         {1, 12, 2, 3, 71, 1, 10, 10, 3, 71, 1, 100, 1},
         12,
         12,
         {{10, 20}, {100, 101}},
         {}},
    };
    for (const Case& c : cases)
    {
        CRecBehaviors behaviors;
        MakeLists(behaviors, c.idProtocol);
        // Left from before: loading starts from empty lists.
        Fill(*behaviors.m_Lists[1], {{7000, 8000}});
        wxString error;
        EXPECT_TRUE(LoadBehaviorsBlob(behaviors, c.blob.data(), c.blob.size(), c.idProtocol, &error))
            << c.name << ": " << error;
        EXPECT_EQ(behaviors.m_IdProtocol, c.expectedProtocol) << c.name;
        EXPECT_EQ(FindRecBehavior(behaviors, 3)->GetOccurrences(), c.behavior3) << c.name;
        EXPECT_EQ(FindRecBehavior(behaviors, 5)->GetOccurrences(), c.behavior5) << c.name;
    }
}

// Some rows hold a complete occurrence before the damage, and still the old {10, 20} has to
// survive, so nothing may reach the container until the whole blob has been read.
TEST(RecBehaviorBlob, DamagedBlobIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> blob;
    };
    // A byte with the high bit set promises another, so 0x81 at the end is a cut number. The huge
    // count is 4294967295 with two bytes behind it. In the rows about the largest time each number
    // fits 32 bits but the sum does not: a start of 4294967295 with duration 1, or a next start 1
    // after that end.
    const Case cases[] = {
        {"cut in the version", {0x81}},
        {"cut in the protocol id", {1, 0x8C}},
        {"no list count", {1, 12}},
        {"cut in a list header", {1, 12, 1, 3, 71}},
        {"cut in an occurrence", {1, 12, 1, 3, 71, 2, 232, 7, 244, 3, 244}},
        {"fewer occurrences than counted", {1, 12, 1, 3, 71, 2, 232, 7, 244, 3}},
        {"a huge count", {1, 12, 1, 3, 71, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1, 1}},
        {"a number longer than six bytes", {1, 12, 1, 3, 71, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 1}},
        {"a number above 32 bits", {1, 12, 1, 3, 71, 1, 0x80, 0x80, 0x80, 0x80, 0x10, 1}},
        {"an end past the largest time", {1, 12, 1, 3, 71, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 1}},
        {"times that add up past the largest", {1, 12, 1, 3, 71, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 1, 0}},
        {"a protocol id above 32 bits", {1, 0x80, 0x80, 0x80, 0x80, 0x10, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CRecBehaviors behaviors;
        MakeLists(behaviors, 12);
        Fill(*behaviors.m_Lists[0], {{10, 20}});
        behaviors.m_IdProtocol = 12;
        wxString error;
        EXPECT_FALSE(LoadBehaviorsBlob(behaviors, c.blob.data(), c.blob.size(), 12, &error)) << c.name;
        EXPECT_TRUE(error.Contains("damaged")) << c.name << ": " << error;
        EXPECT_EQ(behaviors.m_Lists[0]->GetOccurrences(), (Occurrences{{10, 20}})) << c.name;
        EXPECT_EQ(behaviors.m_Lists[1]->GetOccurrenceCount(), 0) << c.name;
        EXPECT_EQ(behaviors.m_IdProtocol, 12) << c.name;
    }
}

// The track and the recorded behaviours share one number reader: each number below is read
// alone, as an outline-free track sample's x and as a behaviour occurrence's duration.
TEST(BlobNumbers, TrackAndBehavioursReadEveryNumberAlike)
{
    using Bytes = std::vector<std::uint8_t>;
    struct Case
    {
        const char* name;
        Bytes number;
        std::optional<std::uint32_t> value;
        VarintFault fault;
        // Whether the writer makes exactly these bytes for the value.
        bool written;
    };
    // Five bytes carry 35 bits, so the fifth can already overflow: 0x10 there is 16 * 2^28 = 2^32.
    // A sixth byte is accepted if it adds nothing, as in the padded 5, while 0x01 there would add
    // 2^35. A seventh byte is refused for length alone, even if the value would still be 5.
    const Case cases[] = {
        {"2^7 - 1", {0x7F}, 127, VarintFault::None, true},
        {"2^7", {0x80, 0x01}, 128, VarintFault::None, true},
        {"2^14 - 1", {0xFF, 0x7F}, 16383, VarintFault::None, true},
        {"2^14", {0x80, 0x80, 0x01}, 16384, VarintFault::None, true},
        {"2^28 - 1", {0xFF, 0xFF, 0xFF, 0x7F}, 268435455, VarintFault::None, true},
        {"2^28", {0x80, 0x80, 0x80, 0x80, 0x01}, 268435456, VarintFault::None, true},
        {"2^32", {0x80, 0x80, 0x80, 0x80, 0x10}, std::nullopt, VarintFault::Overflow, false},
        {"2^63",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
         std::nullopt,
         VarintFault::Overlong,
         false},
        {"a sixth byte that ends the number",
         {0x85, 0x80, 0x80, 0x80, 0x80, 0x00},
         5,
         VarintFault::None,
         false},
        {"a sixth byte that adds bits above 32",
         {0x80, 0x80, 0x80, 0x80, 0x80, 0x01},
         std::nullopt,
         VarintFault::Overflow,
         false},
        {"overlong: seven bytes",
         {0x85, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
         std::nullopt,
         VarintFault::Overlong,
         false},
        {"truncated", {0x80, 0x80}, std::nullopt, VarintFault::Truncated, false},
    };
    const auto cat = [](Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVarintReader reader(c.number);
        const std::uint32_t value = reader.Next();
        EXPECT_EQ(c.fault, reader.Fault());
        // Holds after a fault as well: the reader then stands at the end, even for the ten-byte
        // number, which is too long well before its last byte.
        EXPECT_TRUE(reader.AtEnd());
        if (c.value)
        {
            EXPECT_EQ(*c.value, value);
        }
        if (c.written)
        {
            Bytes written;
            // Rows with written set must have a value, or this dereference is undefined.
            PutVarint(written, *c.value);
            EXPECT_EQ(c.number, written);
        }

        // Frame 1, x, y 5, a box of nothing around the point, no outline.
        const Bytes points = cat(cat({1}, c.number), {5, 0, 0, 0, 0, 0});
        CTestTrack track;
        std::uint32_t lastMs = 0;
        int frames = 0;
        // The truncated row fails here in its own way: 0x80, 0x80 takes the 5 behind it as a third
        // byte, and the sample ends up one number short.
        const bool trackRead = DecodePointsBlob(track, points, {}, lastMs, frames, false);
        EXPECT_EQ(c.value.has_value(), trackRead);
        if (trackRead)
        {
            ASSERT_EQ(1, track.GetPointCount());
            EXPECT_EQ(static_cast<int>(*c.value), track.GetPointAt(0)->ImgX);
        }

        // Protocol 12, one list of behaviour 3 with one occurrence from 0 on.
        const Bytes blob = cat({1, 12, 1, 3, 71, 1, 0}, c.number);
        CRecBehaviors behaviors;
        MakeLists(behaviors);
        wxString error;
        // The number comes last here, so a truncated one meets the end of the bytes. The
        // occurrence starts at 0, which makes its end equal to the number.
        const bool behavioursRead = LoadBehaviorsBlob(behaviors, blob.data(), blob.size(), 12, &error);
        EXPECT_EQ(trackRead, behavioursRead) << error;
        if (behavioursRead)
        {
            EXPECT_EQ(FindRecBehavior(behaviors, 3)->GetOccurrences(), (Occurrences{{0, *c.value}}));
        }
    }
}

TEST(RecBehaviorLists, CopyKeepsProtocolIdsSoTheCopySaves)
{
    CRecBehaviors source;
    MakeLists(source);
    Fill(*source.m_Lists[0], {{100, 200}});
    bool added = false;
    // Leaves a start pending in the source. The copy does not take it over, and the comparison
    // does not count it as a difference.
    source.m_Lists[1]->OnKey('1', false, 50, added);

    CRecBehaviors copy;
    MakeLists(copy, 40);
    copy.m_Lists.push_back(std::make_unique<CListRecBehavior>(40, 9, 'Q', 0));
    CopyRecBehaviors(copy, source);

    EXPECT_TRUE(EqualRecBehaviors(copy, source));
    EXPECT_EQ(copy.m_IdProtocol, 12);
    // The lists' ids must change from 40 to 12 along with the container's, or saving the copy
    // would skip them.
    EXPECT_EQ(copy.m_Lists[0]->m_IdProtocol, 12);
    EXPECT_FALSE(copy.m_Lists[1]->HasPending());
    EXPECT_EQ(SaveBehaviorsBlob(copy), SaveBehaviorsBlob(source));
}

TEST(RecBehaviorLists, ResetClearFindAndCompare)
{
    CRecBehaviors a;
    MakeLists(a);
    EXPECT_FALSE(HasRecBehaviors(a));
    Fill(*a.m_Lists[1], {{1, 2}});
    EXPECT_TRUE(HasRecBehaviors(a));
    EXPECT_EQ(FindRecBehavior(a, 5), a.m_Lists[1].get());
    EXPECT_EQ(FindRecBehavior(a, 4), nullptr);

    CRecBehaviors b;
    MakeLists(b);
    EXPECT_FALSE(EqualRecBehaviors(a, b));
    Fill(*b.m_Lists[1], {{1, 2}});
    EXPECT_TRUE(EqualRecBehaviors(a, b));
    // The scoring type is part of the comparison, so equal times under another type still differ.
    b.m_Lists[1]->m_Type = 1;
    EXPECT_FALSE(EqualRecBehaviors(a, b));

    // Resetting empties the lists but keeps them and the protocol id; clearing, further down,
    // removes the lists and sets the id to -1.
    ResetRecBehaviors(a);
    EXPECT_FALSE(HasRecBehaviors(a));
    EXPECT_EQ(a.m_Lists.size(), 2u);
    EXPECT_EQ(a.m_IdProtocol, 12);
    ClearRecBehaviors(a);
    EXPECT_TRUE(a.m_Lists.empty());
    EXPECT_EQ(a.m_IdProtocol, -1);
}

} // namespace
