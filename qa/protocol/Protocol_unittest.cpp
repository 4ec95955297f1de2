/*
 * Tests the protocol record, CProtocol, and the list that holds such records: defaults and reset,
 * copying, comparing, the texts and image bytes kept in storage, and questions asked across zones,
 * events, results and filters. FilledProtocol is the common starting point: tests copy, change or
 * reset it and check the outcome through IsDifferent or ExpectDefaults. The helpers that add
 * events, results and filters hand ownership to the protocol and return a plain pointer for
 * further changes. The list tests rely on the order by id, which UpdateProtocolInList keeps while
 * it inserts or replaces entries.
 */
#include "protocol/Protocol.h"
#include "testlib/WxPrint.h"
#include "zones/DrawBoolean.h"
#include "zones/LayerTestUtil.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <climits>
#include <functional>

namespace
{

// Colours are in OpenCV's order: blue, green, red. Blue grows by 3 per column and green by 5 per
// row, so row 0, column 1 is (3, 0, 90). Beyond column 85 or row 51 the cast to uchar wraps round.
cv::Mat Gradient(int width, int height)
{
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x * 3), static_cast<uchar>(y * 5), 90);
    return image;
}

// The returned pointer stays valid when more events are added: the vector may move its unique_ptr
// entries, but not the event they own. It ends with the event, for instance when m_Events is
// cleared.
CMyEvent* AddEvent(CProtocol& p, int id, int type, int zone)
{
    auto event = std::make_unique<CMyEvent>();
    event->m_Id = id, event->m_Type = static_cast<EventTrigger>(type), event->m_IdZone = zone;
    p.m_Events.push_back(std::move(event));
    return p.m_Events.back().get();
}

// A filter of -1 means that the result has no default filter.
CResultProperties* AddResult(CProtocol& p, int id, int type, int filter = -1)
{
    auto result = std::make_unique<CResultProperties>();
    result->m_Id = id, result->m_Type = type, result->m_DefaultFilter = filter;
    p.m_Results.push_back(std::move(result));
    return p.m_Results.back().get();
}

// In these tests type 0 stands for a formula, type 1 for a hand-made list of tests and type 2 for
// a condition on fields.
CFilter* AddFilter(CProtocol& p, int id, int type)
{
    auto filter = std::make_unique<CFilter>();
    filter->m_Id = id, filter->m_Type = type;
    p.m_Filters.push_back(std::move(filter));
    return p.m_Filters.back().get();
}

// A protocol with something in every stored field.
struct FilledProtocol
{
    FilledProtocol()
    {
        p.m_Id = 4;
        p.m_Name = "Open field";
        p.m_Notes = "notes";
        p.m_HeadDetection = true;
        p.m_InactivityUnit = 2;
        p.m_InactivityDelay = 3;
        p.m_Zones.m_Width = 640;
        p.m_Zones.m_Height = 480;
        AddRect(p.m_Zones, {0, 0, 639, 479}, 1, true);
        AddRect(p.m_Zones, {100, 100, 200, 200}, 2);
        AddRect(p.m_Zones, {300, 100, 400, 200}, 3);
        // Armed, so that there is a run state which the copy test can show to be left behind.
        AddEvent(p, 1, 6, 2)->Restart(50);
        auto action = std::make_unique<CAction>();
        action->m_Id = 2, action->m_IdEvent = 1;
        p.m_Actions.push_back(std::move(action));
        p.m_Diagram = "uml_event:1,2|1|6|2|0|1|1|-1|0|1|;";
        // 5 in unit 1, minutes, is 300 seconds; Differences relies on this when it states the same
        // maximum in unit 2.
        p.m_MaxDuration = 5;
        p.m_MaxTypeDuration = 1;
        p.m_DelayRecordNoA = 2;
        p.m_TypeDelayRecordNoA = 2;
        p.m_FormatRecordNoA = 0x47504A4D;
        p.m_DurationRecordNoA = 30;
        p.m_TypeDurationRecordNoA = 0;
        // Refers to filter 5, added next, through its id.
        AddResult(p, 10, 21, 5);
        AddFilter(p, 5, 0)->m_Formule = "[vt:1] > 2";
        p.m_AllowDifferentSizes = true;
        p.m_Image.SetImage(Gradient(32, 24));
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = 3, behavior->m_Name = "Rearing";
        p.m_Behaviors.m_Items.push_back(std::move(behavior));
        p.m_Behaviors.m_NextBehaviorId = 4;
        p.m_NameTestAuto = "[vt:4]";
        // The stages, the page and the flow members are filled too, although a copy does not take
        // them over and a comparison does not see them.
        p.AddDefaultStage();
        p.m_LastPage = 5;
        p.m_FlowNotStarted = false;
        p.m_FlowStartTime = 1234;
    }
    CProtocol p;
};

// Checks what a new record and a reset one have in common; the callers check the page and the next
// behaviour id themselves. An id of -1 marks a record not yet saved, and a maximum duration of -1
// means no limit.
void ExpectDefaults(const CProtocol& p)
{
    EXPECT_EQ(p.m_Id, -1);
    EXPECT_TRUE(p.m_Name.empty() && p.m_Notes.empty() && p.m_Diagram.empty() && p.m_NameTestAuto.empty());
    EXPECT_FALSE(p.m_HeadDetection);
    EXPECT_EQ(p.m_InactivityUnit, 1);
    EXPECT_EQ(p.m_InactivityDelay, 1);
    EXPECT_EQ(p.m_Zones.GetZoneCount(), 0);
    EXPECT_TRUE(p.m_Events.empty() && p.m_Actions.empty() && p.m_Results.empty() && p.m_Filters.empty());
    EXPECT_EQ(p.m_MaxDuration, -1);
    EXPECT_EQ(p.m_MaxTypeDuration, 1);
    EXPECT_EQ(p.m_DelayRecordNoA, 0);
    EXPECT_EQ(p.m_TypeDelayRecordNoA, 1);
    EXPECT_EQ(p.m_FormatRecordNoA, kFourccFMP4);
    EXPECT_EQ(p.m_DurationRecordNoA, 10);
    EXPECT_EQ(p.m_TypeDurationRecordNoA, 1);
    EXPECT_FALSE(p.m_AllowDifferentSizes);
    EXPECT_TRUE(p.m_Image.IsEmpty());
    EXPECT_TRUE(p.m_Behaviors.m_Items.empty());
    EXPECT_TRUE(p.m_Stages.empty());
}

TEST(ProtocolRecord, DefaultsAndReset)
{
    CProtocol fresh;
    ExpectDefaults(fresh);
    EXPECT_EQ(fresh.m_Behaviors.m_NextBehaviorId, 1);
    EXPECT_EQ(fresh.m_LastPage, 2);
    EXPECT_TRUE(fresh.m_FlowNotStarted);

    FilledProtocol f;
    f.p.Reset();
    ExpectDefaults(f.p);
    // The editor's page and the next behaviour id are no stored defaults.
    EXPECT_EQ(f.p.m_LastPage, 5);
    EXPECT_EQ(f.p.m_Behaviors.m_NextBehaviorId, 4);
}

TEST(ProtocolRecord, CopiesAreDeepAndLeaveTheRunBehind)
{
    FilledProtocol f;
    CProtocol copied;
    // Set before the copy: CopyFrom must leave the target's page alone, neither taking over 5 nor
    // going back to the initial 2.
    copied.m_LastPage = 7;
    copied.CopyFrom(f.p);
    CProtocol constructed(f.p);

    for (const CProtocol* c : {&copied, &constructed})
    {
        bool affects = true;
        // The copies lack the source's stages, page and run and must still count as equal.
        EXPECT_FALSE(c->IsDifferent(f.p, affects));
        EXPECT_EQ(c->m_Id, 4);
        EXPECT_EQ(c->m_Zones.GetZoneCount(), 3);
        ASSERT_EQ(c->m_Events.size(), 1u);
        EXPECT_EQ(c->m_Events[0]->m_State, 0);
        // Separate addresses show that the copy has events of its own; with shared ones an edit of
        // one protocol would show up in the other.
        EXPECT_NE(c->m_Events[0].get(), f.p.m_Events[0].get());
        EXPECT_NE(c->m_Results[0].get(), f.p.m_Results[0].get());
        EXPECT_EQ(c->m_Filters[0]->m_Formule, "[vt:1] > 2");
        EXPECT_EQ(c->m_Behaviors.m_NextBehaviorId, 4);
        EXPECT_TRUE(c->m_Stages.empty());
        // Assigning a cv::Mat shares its pixel buffer, so a different address shows that the
        // pixels themselves were cloned.
        EXPECT_NE(c->m_Image.GetImage().data, f.p.m_Image.GetImage().data);
    }
    EXPECT_EQ(copied.m_LastPage, 7);
    // The source's run (started at 1234) stays with it.
    EXPECT_TRUE(copied.m_FlowNotStarted);
    EXPECT_EQ(copied.m_FlowStartTime, 0u);
    EXPECT_EQ(constructed.m_LastPage, 2);
    EXPECT_TRUE(constructed.m_FlowNotStarted);
    EXPECT_EQ(constructed.m_FlowStartTime, 0u);

    // Edits of the original reach no copy.
    f.p.m_Image.SetImage(cv::Mat(24, 32, CV_8UC3, cv::Scalar(1, 2, 3)));
    // GetZone takes a position in the list, not an id: index 1 is the zone with id 2, whose left
    // edge was 100.
    f.p.m_Zones.GetZone(1)->m_Position.left = 0;
    f.p.m_Results[0]->m_Name = "changed";
    bool affects = false;
    EXPECT_TRUE(copied.IsDifferent(f.p, affects));
    // Row 0, column 1 of the gradient, where the source now holds (1, 2, 3).
    EXPECT_EQ(copied.m_Image.GetImage().at<cv::Vec3b>(0, 1), cv::Vec3b(3, 0, 90));
    EXPECT_EQ(copied.m_Zones.GetZone(1)->m_Position.left, 100);
    EXPECT_TRUE(copied.m_Results[0]->m_Name.empty());
}

// IsDifferent gives two answers: whether the records differ and, through its second argument,
// whether the difference is of the kind named affects here. The rows expect that kind for head
// detection, events, actions, zone positions and a maximum that changes in seconds. Run state,
// stages, the row id and the visibility of a behaviour make no difference at all. A maximum of 300
// in unit 2 equals the 5 minutes of the source: the stored numbers differ, so the records do, but
// affects stays false.
TEST(ProtocolRecord, Differences)
{
    struct Case
    {
        const char* name;
        std::function<void(CProtocol&)> change;
        bool differs;
        bool affects;
    };
    const Case cases[] = {
        {"nothing", [](CProtocol&) {}, false, false},
        {"head detection", [](CProtocol& p) { p.m_HeadDetection = false; }, true, true},
        {"one event more", [](CProtocol& p) { AddEvent(p, 9, 1, -1); }, true, true},
        {"event count", [](CProtocol& p) { p.m_Events[0]->m_Count = 2; }, true, true},
        {"event state only", [](CProtocol& p) { p.m_Events[0]->Restart(99); }, false, false},
        {"action parameter", [](CProtocol& p) { p.m_Actions[0]->m_ParamA = 3; }, true, true},
        {"zone moved", [](CProtocol& p) { p.m_Zones.GetZone(2)->m_Position.left = 310; }, true, true},
        {"zone style", [](CProtocol& p) { p.m_Zones.GetZone(1)->m_LogPen.LineColor ^= 1; }, true, false},
        // The style change comes first in the list: it must not hide the move after it.
        {"zone style before a move",
         [](CProtocol& p)
         {
             // Flips the lowest bit of the colour, so the smallest change of style has to be
             // noticed.
             p.m_Zones.GetZone(1)->m_LogPen.LineColor ^= 1;
             p.m_Zones.GetZone(2)->m_Position.left = 310;
         },
         true, true},
        {"same maximum in seconds", [](CProtocol& p) { p.m_MaxDuration = 300, p.m_MaxTypeDuration = 2; },
         true, false},
        {"longer maximum", [](CProtocol& p) { p.m_MaxDuration = 6; }, true, true},
        {"maximum removed", [](CProtocol& p) { p.m_MaxDuration = -1; }, true, true},
        {"zone style and the same maximum",
         [](CProtocol& p)
         {
             // Neither change sets affects alone, and the two together must not do so either.
             p.m_Zones.GetZone(1)->m_LogPen.LineColor ^= 1;
             p.m_MaxDuration = 300, p.m_MaxTypeDuration = 2;
         },
         true, false},
        {"name", [](CProtocol& p) { p.m_Name = "Other"; }, true, false},
        {"flow text", [](CProtocol& p) { p.m_Diagram += "uml_line:1;"; }, true, false},
        {"recording format", [](CProtocol& p) { p.m_FormatRecordNoA = kFourccFMP4; }, true, false},
        {"notes", [](CProtocol& p) { p.m_Notes += "."; }, true, false},
        {"inactivity unit", [](CProtocol& p) { p.m_InactivityUnit = 0; }, true, false},
        {"recording delay", [](CProtocol& p) { p.m_DelayRecordNoA += 1; }, true, false},
        {"recording delay unit", [](CProtocol& p) { p.m_TypeDelayRecordNoA = 0; }, true, false},
        {"recording length", [](CProtocol& p) { p.m_DurationRecordNoA += 1; }, true, false},
        {"recording length unit", [](CProtocol& p) { p.m_TypeDurationRecordNoA = 2; }, true, false},
        {"row id only", [](CProtocol& p) { p.m_Id += 5; }, false, false},
        {"result", [](CProtocol& p) { p.m_Results[0]->m_Type = 22; }, true, false},
        {"filter", [](CProtocol& p) { p.m_Filters[0]->m_Formule = "1"; }, true, false},
        {"inactivity", [](CProtocol& p) { p.m_InactivityDelay = 4; }, true, false},
        {"other sizes", [](CProtocol& p) { p.m_AllowDifferentSizes = false; }, true, false},
        {"image pixel",
         [](CProtocol& p)
         {
             // Without the clone this Mat would share its pixels with the stored picture, and the
             // edit would write straight into it instead of going through SetImage.
             cv::Mat image = p.m_Image.GetImage().clone();
             // The last pixel of the 32 x 24 picture: a comparison that stopped early would miss
             // this change of one bit.
             image.at<cv::Vec3b>(23, 31)[2] ^= 1;
             p.m_Image.SetImage(image);
         },
         true, false},
        {"image size", [](CProtocol& p) { p.m_Image.SetImage(Gradient(32, 25)); }, true, false},
        {"image removed", [](CProtocol& p) { p.m_Image.Clear(); }, true, false},
        {"image re-set to the same pixels",
         [](CProtocol& p) { p.m_Image.SetImage(p.m_Image.GetImage().clone()); }, false, false},
        {"behaviour name", [](CProtocol& p) { p.m_Behaviors.m_Items[0]->m_Name = "Grooming"; }, true, false},
        {"behaviour display only", [](CProtocol& p) { p.m_Behaviors.m_Items[0]->m_Visible = 0; }, false,
         false},
        {"next behaviour id", [](CProtocol& p) { p.m_Behaviors.m_NextBehaviorId = 8; }, true, false},
        {"naming rule", [](CProtocol& p) { p.m_NameTestAuto.clear(); }, true, false},
        {"stages only", [](CProtocol& p) { p.AddDefaultStage(); }, false, false},
    };
    for (const Case& c : cases)
    {
        // A new pair for each row, so no change carries over to the next one.
        FilledProtocol f;
        CProtocol changed(f.p);
        c.change(changed);
        // Starts at the opposite of the expected value, so a call that leaves the argument
        // unwritten fails.
        bool affects = !c.affects;
        EXPECT_EQ(changed.IsDifferent(f.p, affects), c.differs) << c.name;
        // For equal records the second answer is not checked.
        if (c.differs)
        {
            EXPECT_EQ(affects, c.affects) << c.name;
        }
    }
}

TEST(ProtocolRecord, InactivityDelay)
{
    struct Case
    {
        const char* column;
        int delay;
        std::uint32_t ms;
    };
    // The column holds the unit: 0 is milliseconds, 1 seconds and 2 minutes, so a delay of 2 with
    // column 2 is 120000 ms. An empty column reads as seconds, whereas 5 and x read as
    // milliseconds.
    const Case cases[] = {{"0", 250, 250}, {"1", 3, 3000}, {"2", 2, 120000},
                          {"5", 7, 7},     {"", 2, 2000},  {"x", 9, 9}};
    for (const Case& c : cases)
    {
        CProtocol p;
        p.m_InactivityUnit = CProtocol::ReadInactivityUnitColumn(c.column);
        p.m_InactivityDelay = c.delay;
        EXPECT_EQ(p.GetInactivityDelayMs(), c.ms) << c.column;
    }
    CProtocol p;
    // Set directly, past the column reader, an unknown unit gives a delay of 0 instead of falling
    // back to milliseconds.
    p.m_InactivityUnit = 3;
    EXPECT_EQ(p.GetInactivityDelayMs(), 0u);
}

TEST(ProtocolRecord, ColumnTexts)
{
    struct Case
    {
        const char* text;
        bool allow;
    };
    // The flag is the second field, and 00 counts as true because it is not the text 0. A missing
    // field, or an empty first one as in the sixth text, gives false.
    const Case cases[] = {{"0|1|", true}, {"0|0|", false}, {"0|00|", true},   {"0|", false},
                          {"", false},    {"|1|", false},  {"garbage", false}};
    for (const Case& c : cases)
    {
        CProtocol p;
        // Starts at the opposite value, so ParseParams has to write the member even when the text
        // is empty or damaged.
        p.m_AllowDifferentSizes = !c.allow;
        p.ParseParams(c.text);
        EXPECT_EQ(p.m_AllowDifferentSizes, c.allow) << c.text;
        EXPECT_EQ(p.FormatParams(), c.allow ? "0|1|" : "0|0|");
    }
    // Text that is not a number still counts as set; an empty column and 0 do not.
    for (const char* flag : {"1", "2", "-1", "yes"})
        EXPECT_TRUE(CProtocol::ReadFlagColumn(flag)) << flag;
    for (const char* flag : {"", "0"})
        EXPECT_FALSE(CProtocol::ReadFlagColumn(flag)) << flag;

    CProtocol p;
    // Read through the zone layer but written through the protocol: both must agree on one text
    // form.
    p.m_Zones.ParseSecondaryArenas("2|Main|1|Left;1;2;30;40");
    EXPECT_EQ(p.FormatSecondaryArenas(), "2|Main|1|Left;1;2;30;40");
}

TEST(ProtocolRecord, ScreenshotKeepsItsStoredBytes)
{
    std::vector<std::uint8_t> stored;
    // The low quality makes the loss large, so encoding the decoded picture again would hardly
    // give the same bytes. Equality below then shows that the stored bytes are kept.
    ASSERT_TRUE(cv::imencode(".jpg", Gradient(64, 48), stored, {cv::IMWRITE_JPEG_QUALITY, 40}));

    CProtocolImage image;
    ASSERT_TRUE(image.SetFromJpeg(stored));
    EXPECT_EQ(image.GetImage().size(), cv::Size(64, 48));
    EXPECT_EQ(image.GetImage().channels(), 3);
    // Saved again and again without a change: the same bytes, no new loss.
    EXPECT_EQ(image.GetJpeg(), stored);
    CProtocol p;
    p.m_Image = image;
    CProtocol copy(p);
    // The kept bytes must survive two steps: assigning the image to a protocol and copying that
    // protocol.
    EXPECT_EQ(copy.m_Image.GetJpeg(), stored);

    // A changed picture is encoded anew.
    cv::Mat edited = image.GetImage().clone();
    edited.at<cv::Vec3b>(0, 0) = cv::Vec3b(255, 255, 255);
    image.SetImage(edited);
    const std::vector<std::uint8_t> encoded = image.GetJpeg();
    EXPECT_NE(encoded, stored);
    EXPECT_EQ(cv::imdecode(encoded, cv::IMREAD_COLOR).size(), cv::Size(64, 48));

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> blob;
        bool ok;
    };
    // Begins like a JPEG but ends before the picture data.
    std::vector<std::uint8_t> cut(stored.begin(), stored.begin() + 20);
    const Case cases[] = {
        {"empty blob", {}, true}, {"garbage", {1, 2, 3, 4, 5}, false}, {"cut JPEG", cut, false}};
    for (const Case& c : cases)
    {
        CProtocolImage damaged;
        // Filled first, so a failed read has to clear the old picture rather than keep it. An
        // empty blob clears it as well but counts as success: it stands for a protocol without a
        // picture.
        damaged.SetImage(Gradient(8, 8));
        EXPECT_EQ(damaged.SetFromJpeg(c.blob), c.ok) << c.name;
        EXPECT_TRUE(damaged.IsEmpty()) << c.name;
        EXPECT_TRUE(damaged.GetJpeg().empty()) << c.name;
    }
}

TEST(ProtocolRecord, ZonesUsedByEvents)
{
    FilledProtocol f;
    AddRect(f.p.m_Zones, {500, 100, 600, 200}, 6);
    // The plain pointer remains usable after AddZone has taken ownership, because the layer holds
    // this very object.
    auto* combined = new CDrawBoolean(CRect{});
    combined->SetId(30);
    f.p.m_Zones.AddZone(std::unique_ptr<CDrawObj>(combined));
    ASSERT_TRUE(combined->SetMembers({3, 6}, 0));
    f.p.m_Events.clear();
    AddEvent(f.p, 1, 6, 2);
    // Names the combined zone 30, and through it the members 3 and 6 count as used, although no
    // event names them.
    AddEvent(f.p, 2, 5, 30);
    AddEvent(f.p, 3, 2, 1);
    struct Case
    {
        int zone;
        bool used;
    };
    // Zone 1 is named by an event of type 2 only.
    const Case cases[] = {{2, true}, {30, true}, {3, true}, {6, true}, {1, false}, {99, false}};
    for (const Case& c : cases)
        EXPECT_EQ(f.p.IsZoneUsedByEvent(c.zone), c.used) << c.zone;
}

TEST(ProtocolRecord, ResultIdList)
{
    // Results of types 20, 21 and 25 are listed, those of types 3 and 26 are not. With nothing to
    // list the text is empty rather than a pair of brackets, so a caller has to test for that
    // before building a statement.
    CProtocol p;
    EXPECT_EQ(p.GetResultIdListSql(), "");
    AddResult(p, 10, 3);
    EXPECT_EQ(p.GetResultIdListSql(), "");
    AddResult(p, 11, 21);
    AddResult(p, 12, 25);
    AddResult(p, 13, 26);
    AddResult(p, 14, 20);
    EXPECT_EQ(p.GetResultIdListSql(), "(11,12,14)");
}

TEST(ProtocolRecord, HiddenZonesOverlap)
{
    // Two hiding squares 21 pixels apart at 1 mm per pixel: margins of 6 do not meet, of 11 do.
    struct Case
    {
        const char* name;
        int distance, unit;
        bool withRuler;
        bool overlap;
    };
    // Unit 0 is centimetres and unit 1 millimetres. The squares span 0..20 and 41..61, which
    // leaves 21 between them: 6 + 6 = 12 does not reach that, 11 + 11 = 22 does. Without a ruler
    // the distance cannot be turned into pixels, and no overlap is reported. The INT_MAX row needs
    // a conversion that does not overflow into a small or negative margin.
    const Case cases[] = {
        {"5 mm", 5, 1, true, false},
        {"1 cm", 1, 0, true, true},
        {"no ruler", 1, 0, false, false},
        {"a distance far beyond the picture", INT_MAX, 0, true, true},
    };
    for (const Case& c : cases)
    {
        CProtocol p;
        p.m_Zones.m_Width = 640;
        p.m_Zones.m_Height = 480;
        if (c.withRuler)
        {
            AddRect(p.m_Zones, {0, 470, 100, 470}, 9)->SetTypeRect(ZoneKind::Ruler);
            // The ruler line is 100 pixels long and stands for 100 units, hence 1 mm per pixel.
            p.m_Zones.SetRuler(100, 1);
        }
        // A plain zone between them takes no part.
        AddRect(p.m_Zones, {40, 0, 60, 20}, 3);
        // The plain zone spans 40..60 and covers part of the right square, so the 5 mm row would
        // fail if it were counted.
        for (const auto& [id, left] : {std::pair{1, 0}, std::pair{2, 41}})
        {
            CDrawRect* zone = AddRect(p.m_Zones, {left, 0, left + 20, 20}, id);
            zone->m_bHidden = true;
            zone->m_HiddenDistance = c.distance;
            zone->m_HiddenUnit = c.unit;
        }
        EXPECT_EQ(p.HiddenZonesOverlap(), c.overlap) << c.name;
    }
}

TEST(ProtocolList, OrderedByIdAndSearched)
{
    CProtocolArray list;
    for (int id : {2, 5, 9})
    {
        CProtocol p;
        p.m_Id = id;
        p.m_Name = wxString::Format("P%d", id);
        AddResult(p, id * 10, 1);
        AddFilter(p, id + 100, 0);
        // The list must hold a copy of its own, since p ends with this pass of the loop.
        UpdateProtocolInList(list, p);
    }
    CProtocol seven;
    seven.m_Id = 7;
    // Added after 9, yet it has to land between 5 and 9.
    UpdateProtocolInList(list, seven);
    CProtocol unsaved;
    // The id -1 puts this record first in the order, but a search for -1 below finds nothing: an
    // unsaved record cannot be looked up by id.
    UpdateProtocolInList(list, unsaved);
    CProtocol renamed;
    renamed.m_Id = 5;
    renamed.m_Name = "Renamed";
    // The id is already in the list, so the entry is replaced and the list does not grow.
    UpdateProtocolInList(list, renamed);

    std::vector<int> ids;
    for (const auto& p : list)
        ids.push_back(p->m_Id);
    EXPECT_EQ(ids, (std::vector<int>{-1, 2, 5, 7, 9}));
    EXPECT_EQ(FindProtocolById(list, 5)->m_Name, "Renamed");
    EXPECT_EQ(FindProtocolById(list, -1), nullptr);
    EXPECT_EQ(FindProtocolById(list, 4), nullptr);
    // The highest ids come from protocol 9: 9 * 10 = 90 for the result and 9 + 100 = 109 for the
    // filter.
    EXPECT_EQ(GetMaxResultId(list), 90);
    EXPECT_EQ(GetMaxFilterId(list), 109);

    const tChoiceList choices = GetProtocolChoices(list, 7, false);
    ASSERT_EQ(choices.m_Entries.size(), 5u);
    // The selection is a position, not an id: 7 stands at index 3 of -1, 2, 5, 7, 9.
    EXPECT_EQ(choices.m_Selection, 3);
    EXPECT_EQ(choices.m_Entries[3].m_Data, 7);
    // Id 4 is not in the list. The last argument decides what happens then: false selects nothing,
    // true falls back to the first entry, unless the list is empty.
    EXPECT_EQ(GetProtocolChoices(list, 4, false).m_Selection, -1);
    EXPECT_EQ(GetProtocolChoices(list, 4, true).m_Selection, 0);
    EXPECT_EQ(GetProtocolChoices(CProtocolArray{}, 4, true).m_Selection, -1);

    DeleteAllProtocols(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(GetMaxResultId(list), 0);
}

// Filters that cannot serve the copy are dropped: 4 as a hand-made list of tests, 5 and 7 for
// using a test field bound to protocol 3. The filters 6, 8 and 9 stay, in order, and are numbered
// anew from 8. Results are kept, but those whose filter was dropped lose it.
TEST(ProtocolRecord, PurgeFiltersForCopy)
{
    CFieldArray fields;
    auto addField = [&](int id, int category, int protocol)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id, field->m_Category = category, field->m_IdProtocol = protocol;
        fields.push_back(std::move(field));
    };
    addField(10, kFieldOfTests, 3); // bound to one protocol
    addField(11, kFieldOfTests, -1);
    // Bound to no protocol, so filter 6 may keep using it. Field 12 is bound to protocol 3 but
    // belongs to animals, and there the binding does not remove filter 8.
    addField(12, kFieldOfAnimals, 3);

    CProtocol p;
    p.m_Id = 42;
    AddFilter(p, 4, 1);                              // a hand-made list of tests
    AddFilter(p, 5, 2)->m_IdField2 = 10;             // a condition on the bound field
    AddFilter(p, 6, 2)->m_IdField1 = 11;             // kept
    AddFilter(p, 7, 0)->m_Formule = "[vuf:10] > 2";  // formula on the bound field
    AddFilter(p, 8, 0)->m_Formule = "[vuf:12] > 1";  // kept
    // Field 100 begins with the digits of the bound field 10, so the id in a formula has to be
    // compared as a whole.
    AddFilter(p, 9, 0)->m_Formule = "[vuf:100] > 1"; // kept
    AddResult(p, 1, 2, 5);
    AddResult(p, 2, 2, 6);
    AddResult(p, 3, 2, 8);
    AddResult(p, 4, 2, -1);
    AddResult(p, 5, 2, 9);

    // The new filter ids 8, 9, 10 overlap the old ones 6, 8, 9.
    p.PurgeFiltersForCopy(20, 8, fields);

    std::vector<int> filterIds;
    for (const auto& filter : p.m_Filters)
    {
        filterIds.push_back(filter->m_Id);
        // Filters that are kept must carry the id of the protocol they now belong to.
        EXPECT_EQ(filter->m_IdProtocol, 42);
    }
    EXPECT_EQ(filterIds, (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(p.m_Filters[1]->m_Formule, "[vuf:12] > 1");
    std::vector<int> resultIds, resultFilters;
    for (const auto& result : p.m_Results)
    {
        resultIds.push_back(result->m_Id);
        resultFilters.push_back(result->m_DefaultFilter);
    }
    // Numbered from the first argument, 20. The second argument, 8, is where the filter ids start.
    EXPECT_EQ(resultIds, (std::vector<int>{20, 21, 22, 23, 24}));
    // Result 1 pointed to the dropped filter 5 and gets -1. Each old id has to be translated once:
    // result 2 goes from 6 to 8, and if the replacements ran one after another over the same
    // values, that 8 would turn into 9 and then into 10.
    EXPECT_EQ(resultFilters, (std::vector<int>{-1, 8, 9, -1, 10}));
}

} // namespace
