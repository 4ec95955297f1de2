/*
 * Checks that display options survive being written to three text records and read back, and that
 * old, short or damaged records fall back to defaults. The first two records also carry flags of
 * zones and behaviours, so their parsers change the protocol array they are given as well as the
 * options. The first record holds most options and decides by its version which fields it has; the
 * second and third are read after it and add their own parts.
 */
#include "experiment/DisplayOptions.h"

#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>
#include <wx/tokenzr.h>

#include <functional>

namespace
{

// Protocol 4 with zones 1 and 2 and behaviours 3 and 7; protocol 5 with nothing to show.
CProtocolArray MakeProtocols()
{
    CProtocolArray protocols;
    auto maze = std::make_unique<CProtocol>();
    maze->m_Id = 4;
    for (int id : {1, 2})
    {
        auto* zone = new CDrawRect(CRect{10 * id, 10, 10 * id + 8, 30});
        zone->SetId(id);
        // The zone list takes ownership here, so the id is set through the raw pointer beforehand.
        maze->m_Zones.AddZone(std::unique_ptr<CDrawObj>(zone));
    }
    for (int id : {3, 7})
    {
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = id;
        maze->m_Behaviors.m_Items.push_back(std::move(behavior));
    }
    protocols.push_back(std::move(maze));
    auto empty = std::make_unique<CProtocol>();
    empty->m_Id = 5;
    protocols.push_back(std::move(empty));
    return protocols;
}

// Empty fields are kept, including one after the last bar, so that an index into the result is the
// position in the record: "8||1" gives three fields, not two.
std::vector<wxString> Fields(const wxString& text)
{
    std::vector<wxString> fields;
    wxStringTokenizer tok(text, "|", wxTOKEN_RET_EMPTY_ALL);
    while (tok.HasMoreTokens())
        fields.push_back(tok.GetNextToken());
    return fields;
}

// Reverses Fields: a bar goes before each field but the first, so splitting and joining a record
// gives the same text.
wxString Join(const std::vector<wxString>& fields)
{
    wxString text;
    for (size_t i = 0; i < fields.size(); ++i)
        text << (i ? "|" : "") << fields[i];
    return text;
}

// Positions in a version 8 record.
constexpr size_t kFieldArena = 4;
// Positions count from 0, where the version stands.
constexpr size_t kFieldBlobs = 7;
constexpr size_t kFieldBehaviorsCurves = 53;
constexpr size_t kFieldTransparency = 56;
constexpr size_t kFieldScheme = 59;
constexpr size_t kFieldSpot = 60;
constexpr size_t kFieldBlur = 61;
constexpr size_t kFieldDurationFormat = 63;
// One more than the last position, 63. Entries of protocols come after these fields and are not
// counted.
constexpr size_t kVersion8Fields = 64;

class DisplayOptionsTest : public testing::Test
{
protected:
    // The body runs once all members exist, so the defaults are taken from finished settings. Each
    // test gets a new fixture, and with it protocols no other test has changed.
    DisplayOptionsTest() { ResetDisplayOptions(m_defaults, m_settings); }

    CAppSettings m_settings;
    tDisplayOptions m_defaults;
    CProtocolArray m_protocols = MakeProtocols();
};

TEST_F(DisplayOptionsTest, ResetTakesThePensOfTheSettingsAndKeepsTheHeadTraces)
{
    EXPECT_EQ(m_settings.m_PathStyle, m_defaults.m_Styles[tDisplayOptions::kCenterTrace]);
    EXPECT_EQ(m_settings.m_HeadStyle, m_defaults.m_Styles[tDisplayOptions::kHead]);
    EXPECT_EQ(m_settings.m_nDetectionColor, m_defaults.m_nDetectionColor);
    tDisplayOptions options = m_defaults;
    // The head traces are the exception to the reset: both keep the 1 set here, while the blobs go
    // from 0 back to 1.
    options.m_bShowHeadTrace = 1;
    options.m_bShowHeadTmpTrace = 1;
    options.m_bShowBlobs = 0;
    ResetDisplayOptions(options, m_settings);
    EXPECT_EQ(1, options.m_bShowHeadTrace);
    EXPECT_EQ(1, options.m_bShowHeadTmpTrace);
    EXPECT_EQ(1, options.m_bShowBlobs);
}

TEST_F(DisplayOptionsTest, ThreeRecordsReadBackWithTheProtocolsFlags)
{
    tDisplayOptions o = m_defaults;
    o.m_bShowTracking = 0;
    o.m_bShowCenterTrace = 1;
    o.m_bShowDetection = 1;
    o.m_bShowHead = 0;
    o.m_bShowHeadTrace = 1;
    o.m_bShowBehaviorsCurves = 0;
    o.m_bShowZoneFill = 1;
    o.m_bShowBehaviorsTracking = 0;
    o.m_Styles[tDisplayOptions::kBlobs] = {3, 5, 0x123456};
    o.m_nActivityColor = 0x654321;
    o.m_nZoneFillColor = -1;
    o.m_nZoneFillTransparency = 12;
    o.m_bShowLabels = 0;
    o.m_PanelValues = {1, 0};
    o.m_nHeatmapScheme = 4;
    o.m_nHeatmapDurationFormat = 2;
    o.m_Branches = {0, 1, 0, 1, 0, 0};
    CProtocol& maze = *m_protocols[0];
    // GetZone takes an index, not an id: index 1 is zone 2 and index 0 is zone 1. Each loses a
    // different flag, which lets the two zone lists in the record be told apart.
    maze.m_Zones.GetZone(1)->m_bShow = 0;
    maze.m_Zones.GetZone(0)->m_bShow2 = 0;
    maze.m_Behaviors.m_Items[1]->m_Visible = 0;
    CBehavior& scored = *maze.m_Behaviors.m_Items[0];
    scored.m_ShowPositions = 1;
    scored.m_PositionMode = 3;
    scored.m_MarkerSize = 4;
    scored.m_Distance = 250;
    scored.m_DistanceInBaseUnit = 1;

    const wxString first = FormatDisplayOptions(o, m_protocols);
    const wxString second = FormatDisplayOptions2(o, m_protocols);
    const wxString third = FormatDisplayOptions3(o);
    EXPECT_TRUE(first.StartsWith("8|0|1|1|1|1|0|1|1|1|1|0|1|1|1|0|1|0|1|0|1|0|"));
    // The entry reads as protocol 4, zone 2 without its first flag, zone 1 without its second, and
    // behaviour 7 hidden.
    EXPECT_TRUE(first.EndsWith("|4;2;1;7")) << first;
    // After three leading fields comes protocol 4 with its list: a 0, then six numbers for each
    // behaviour. "3,1,3,4,250,1" is behaviour 3 with positions shown, mode 3, marker size 4,
    // distance 250 and the base-unit flag; behaviour 7 follows with the values it was created
    // with.
    EXPECT_EQ("0|0|0|4|0,3,1,3,4,250,1,7,0,2,2,2,0", second);
    EXPECT_EQ("0|0", third);

    // Fresh protocols with nothing hidden, so every flag found in them afterwards must have come
    // from the text.
    CProtocolArray loaded = MakeProtocols();
    tDisplayOptions back;
    ParseDisplayOptions(back, first, loaded, m_settings);
    ParseDisplayOptions2(back, second, loaded, m_settings);
    ParseDisplayOptions3(back, third);
    EXPECT_EQ(o, back);
    EXPECT_EQ(maze.m_Zones.GetDisplayFlagsText(), loaded[0]->m_Zones.GetDisplayFlagsText());
    EXPECT_EQ("7", GetHiddenBehaviorsText(loaded[0]->m_Behaviors));
    const CBehavior& read = *loaded[0]->m_Behaviors.m_Items[0];
    EXPECT_EQ(1, read.m_ShowPositions);
    EXPECT_EQ(3, read.m_PositionMode);
    EXPECT_EQ(4, read.m_MarkerSize);
    EXPECT_EQ(250, read.m_Distance);
    EXPECT_EQ(1, read.m_DistanceInBaseUnit);

    // Nothing hidden: no protocol entry at all.
    EXPECT_EQ(Fields(FormatDisplayOptions(o, {})).size(), kVersion8Fields);
    // Protocol 4 adds a single field, its parts being divided by semicolons, and protocol 5 hides
    // nothing and adds none: 65 fields less 1.
    EXPECT_EQ(kVersion8Fields, Fields(FormatDisplayOptions(o, loaded)).size() - 1);
}

TEST_F(DisplayOptionsTest, OlderAndDamagedRecordsFallBackField_by_field)
{
    // Every member away from its default, so that a field left unread shows.
    tDisplayOptions stored = m_defaults;
    stored.m_bShowZoneFill = 1;
    stored.m_nZoneFillColor = 5;
    stored.m_nZoneFillTransparency = 10;
    stored.m_nHeatmapScheme = 4;
    stored.m_PanelValues = {1, 0};
    stored.m_bShowBlobs = 0;
    stored.m_bShowBehaviorsCurves = 0;
    const std::vector<wxString> fields = Fields(FormatDisplayOptions(stored, {}));
    ASSERT_EQ(kVersion8Fields, fields.size());
    // Works on a copy of the fields, so that one case's damage does not reach the next.
    const auto edited = [&](std::function<void(std::vector<wxString>&)> edit)
    {
        std::vector<wxString> f = fields;
        edit(f);
        return Join(f);
    };
    // Writes another version into field 0 and cuts the record to the length given, as a shorter
    // old record would be.
    const auto version = [&](const char* v, size_t count)
    {
        return edited(
            [=](auto& f)
            {
                f[0] = v;
                f.resize(count);
            });
    };
    struct Case
    {
        const char* name;
        wxString text;
        std::function<void(const tDisplayOptions&)> check;
    } cases[] = {
        {"version 2 has no zone fill, panels or heat map", version("2", 52),
         [&](const tDisplayOptions& o)
         {
             // The blobs are inside the 52 fields and are read as 0. What lies beyond them takes
             // its default and not the value held before: the scheme goes from 4 to 2, and the
             // curves, at position 53, from 0 to 1.
             EXPECT_EQ(0, o.m_bShowBlobs);
             EXPECT_EQ(0, o.m_bShowZoneFill);
             EXPECT_EQ(0x640000, o.m_nZoneFillColor);
             EXPECT_EQ(179, o.m_nZoneFillTransparency);
             EXPECT_EQ(2, o.m_nHeatmapScheme);
             EXPECT_EQ(1, o.m_bShowBehaviorsCurves);
             EXPECT_EQ((std::array<int, 2>{0, 0}), o.m_PanelValues);
             EXPECT_EQ(0, o.m_nHeatmapDurationFormat);
         }},
        {"version 0 takes the pens of the settings", version("0", 19),
         [&](const tDisplayOptions& o)
         {
             EXPECT_EQ(0, o.m_bShowBlobs);
             EXPECT_EQ(m_defaults.m_Styles, o.m_Styles);
             EXPECT_EQ(1, o.m_bShowHead);
         }},
        {"transparency above 255", edited([](auto& f) { f[kFieldTransparency] = "300"; }),
         [](const tDisplayOptions& o) { EXPECT_EQ(255, o.m_nZoneFillTransparency); }},
        {"transparency below 0", edited([](auto& f) { f[kFieldTransparency] = "-5"; }),
         [](const tDisplayOptions& o) { EXPECT_EQ(0, o.m_nZoneFillTransparency); }},
        {"unknown colour scheme, stored spot and blur",
         edited(
             [](auto& f)
             {
                 f[kFieldScheme] = "7";
                 f[kFieldSpot] = "20";
                 f[kFieldBlur] = "30";
             }),
         [](const tDisplayOptions& o)
         {
             // Scheme 7 is not accepted and becomes 2. Spot and blur come out as 0 whatever the
             // record says, here 20 and 30.
             EXPECT_EQ(2, o.m_nHeatmapScheme);
             EXPECT_EQ(0, o.m_nHeatmapSpot);
             EXPECT_EQ(0, o.m_nHeatmapBlur);
             EXPECT_EQ(1, o.m_nHeatmapFurther);
         }},
        {"duration format 2", edited([](auto& f) { f[kFieldDurationFormat] = "2"; }),
         [](const tDisplayOptions& o) { EXPECT_EQ(2, o.m_nHeatmapDurationFormat); }},
        {"duration format 1", edited([](auto& f) { f[kFieldDurationFormat] = "1"; }),
         [](const tDisplayOptions& o) { EXPECT_EQ(0, o.m_nHeatmapDurationFormat); }},
        {"version 8 ending before the duration format", version("8", 63),
         [](const tDisplayOptions& o)
         {
             // The scheme at position 59 is still within the 63 fields and is read as 4. The
             // duration format at 63 is missing and becomes 2, unlike a stored 1, which becomes 0.
             EXPECT_EQ(4, o.m_nHeatmapScheme);
             EXPECT_EQ(2, o.m_nHeatmapDurationFormat);
         }},
        {"an empty flag ends the record", edited([](auto& f) { f[kFieldArena] = ""; }),
         [&](const tDisplayOptions& o)
         {
             // Reading stops at position 4, so the blobs at 7 are never reached: they get the
             // default 1 although the text says 0.
             EXPECT_EQ(1, o.m_bShowBlobs);
             EXPECT_EQ(0, o.m_bShowZoneFill);
             EXPECT_EQ(m_defaults.m_PanelValues, o.m_PanelValues);
         }},
        {"any flag but 0 is on", edited([](auto& f) { f[kFieldBlobs] = "5"; }),
         [](const tDisplayOptions& o) { EXPECT_EQ(1, o.m_bShowBlobs); }},
        {"behaviours of the curves", edited([](auto& f) { f[kFieldBehaviorsCurves] = "1"; }),
         [](const tDisplayOptions& o) { EXPECT_EQ(1, o.m_bShowBehaviorsCurves); }},
        {"negative version", version("-1", 64), [&](const tDisplayOptions& o) { EXPECT_EQ(m_defaults, o); }},
        {"empty text", "", [&](const tDisplayOptions& o) { EXPECT_EQ(m_defaults, o); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Parsing starts from options that differ from the defaults, with the spot moved to 9 as
        // well. A parser that forgot to reset something would leave the old value visible.
        tDisplayOptions o = stored;
        o.m_nHeatmapSpot = 9;
        ParseDisplayOptions(o, c.text, m_protocols, m_settings);
        c.check(o);
    }
}

TEST_F(DisplayOptionsTest, ProtocolEntriesOfDeletedProtocolsAreSkipped)
{
    // Protocol 9 does not exist and its entry is passed over without stopping the reading: the
    // entry of protocol 4 behind it still hides zone 2 and behaviour 7. The entry of protocol 5 is
    // empty.
    const wxString text = FormatDisplayOptions(m_defaults, {}) + "|9;1,2;;3|4;2;;7|5;;;";
    ParseDisplayOptions(m_defaults, text, m_protocols, m_settings);
    EXPECT_EQ("2;", m_protocols[0]->m_Zones.GetDisplayFlagsText());
    EXPECT_EQ("7", GetHiddenBehaviorsText(m_protocols[0]->m_Behaviors));

    // Before version 3 the entries hold no behaviours.
    std::vector<wxString> old = Fields(FormatDisplayOptions(m_defaults, {}));
    old[0] = "2";
    old.resize(52);
    // The zone lists of this entry are empty and clear the flags set above. The 3 in the place of
    // the behaviours is ignored, so behaviour 7 stays hidden from the first parsing.
    ParseDisplayOptions(m_defaults, Join(old) + "|4;;;3", m_protocols, m_settings);
    EXPECT_EQ("", m_protocols[0]->m_Zones.GetDisplayFlagsText());
    EXPECT_EQ("7", GetHiddenBehaviorsText(m_protocols[0]->m_Behaviors));
}

TEST_F(DisplayOptionsTest, SecondRecordOwnsTheBehaviorsOfTracking)
{
    tDisplayOptions o = m_defaults;
    // Two values the second record does not hold, both away from their default 1. Still 0 after
    // parsing means the first record's block was kept; 1 means it was reset.
    o.m_Branches[tDisplayOptions::kBranchBehaviorsCurves] = 0;
    o.m_bShowBlobs = 0;
    struct Case
    {
        const char* text;
        int branchTracking;
        int showTracking;
        // The block of the first record survives.
        bool kept;
    } cases[] = {
        {"0|0|0", 0, 0, true},
        {"0|1|0|9|0,3,1,3,4,250,1", 1, 0, true},
        // Ends before its two flags: the whole block goes back to its defaults.
        {"0|0", 1, 1, false},
        // No record at all (a file older than it).
        {"", 1, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tDisplayOptions read = o;
        ParseDisplayOptions2(read, c.text, m_protocols, m_settings);
        EXPECT_EQ(c.branchTracking, read.m_Branches[tDisplayOptions::kBranchBehaviorsTracking]);
        EXPECT_EQ(c.showTracking, read.m_bShowBehaviorsTracking);
        EXPECT_EQ(c.kept ? 0 : 1, read.m_Branches[tDisplayOptions::kBranchBehaviorsCurves]);
        EXPECT_EQ(c.kept ? 0 : 1, read.m_bShowBlobs);
    }
    // The second case listed settings for behaviour 3, but under protocol 9. They must not end up
    // in protocol 4, which has a behaviour of the same id.
    EXPECT_EQ(0, m_protocols[0]->m_Behaviors.m_Items[0]->m_ShowPositions);
    // After the three leading fields, ids and lists come in pairs. The pair of protocol -1 is
    // skipped and the first pair of protocol 4 has an empty list; neither ends the reading, so the
    // last pair still sets distance 250.
    ParseDisplayOptions2(o, "0|1|1|-1|0,3,1,0,1,5,0|4||4|0,3,1,3,4,250,1", m_protocols, m_settings);
    EXPECT_EQ(1, m_protocols[0]->m_Behaviors.m_Items[0]->m_ShowPositions);
    EXPECT_EQ(250, m_protocols[0]->m_Behaviors.m_Items[0]->m_Distance);
}

TEST_F(DisplayOptionsTest, ThirdRecordHidesLabelsOnlyWhenItSaysSo)
{
    // Labels are hidden only by a readable 0 after a version that is not negative; a higher
    // version such as 3 is accepted. A missing or unreadable flag, or a missing or negative
    // version, shows them.
    struct Case
    {
        const char* text;
        int labels;
    } cases[] = {{"0|0", 0}, {"3|0", 0}, {"0|1", 1}, {"0|x", 1}, {"", 1}, {"0", 1}, {"-1|0", 1}, {"|0", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        tDisplayOptions o = m_defaults;
        // Starts hidden, so every expected 1 proves that the parser turned the labels back on.
        o.m_bShowLabels = 0;
        ParseDisplayOptions3(o, c.text);
        EXPECT_EQ(c.labels, o.m_bShowLabels);
    }
}

} // namespace
