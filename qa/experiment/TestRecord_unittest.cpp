/*
 * Exercises CTestRecord from its defaults to its export headers, against an experiment kept in
 * memory. A test adds protocols, videos or animals to the fake experiment, links the record to
 * them through plain ids, calls one of its operations and compares the outcome, often a table of
 * cases run under SCOPED_TRACE. The record holds a stored arena adjustment and an effective one
 * derived from it, the protocol's arena and the video size, so those ids have to be set before the
 * adjustment is. Analyses take the same route: samples and the frame span go in first, then the
 * summary, scale, backup or gap statistics are worked out from them.
 */
#include "experiment/TestRecord.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "experiment/VideoFile.h"
#include "testlib/FakeExperiment.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <ostream>

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

namespace
{

// The open experiment as a full test record sees it.
class FakeExperiment : public testlib::FakeExperiment
{
public:
    // Sets just the id and the picture size, which the effective adjustment is scaled by. A test
    // links the video to a record by putting the same id in m_Source.
    CVideoFile& AddVideo(int id, int width, int height)
    {
        CVideoFile& v = m_Videos[id];
        v.m_Id = id;
        v.m_Width = width;
        v.m_Height = height;
        return v;
    }
    // 640 by 480 picture, ruler of 0.5 mm per pixel, arena (100, 40)-(301, 441), two secondary arenas.
    CProtocol& AddProtocol(int id, bool withArena = true)
    {
        // The qualified call is needed: this method hides the base one, so a plain AddProtocol(id)
        // would pick this overload again and recurse without end.
        CProtocol& p = testlib::FakeExperiment::AddProtocol(id);
        // The position in this list is what a record's m_IdArena refers to: 0 is "Left", 1 is
        // "Right", and -1 stands for the main arena.
        p.m_Zones.m_SecondaryArenas = {{"Left", {0, 0, 320, 240}}, {"Right", {320, 0, 640, 240}}};
        AddRulerAndArena(p.m_Zones, withArena);
        return p;
    }
};

tMyPoint Sample(int frame, int ms, int x, int y)
{
    tMyPoint p;
    p.NumFrame = frame;
    p.MilliSec = ms;
    p.ImgX = x;
    p.ImgY = y;
    return p;
}

// The path is recalculated once, after the last sample is in. Tests that fill a track with
// AddPoint alone skip this step and leave the measuring to the operation under test.
void AddSamples(CTestTrack& track, std::initializer_list<tMyPoint> samples)
{
    for (const tMyPoint& p : samples)
        track.AddPoint(p, true);
    track.RecalcPath(0);
}

// Slot 0 holds a frame number and slot 1 a time in milliseconds. The end reason in m_last[2] is
// left alone, so a test that needs it sets it separately. A frame of -1 at both ends stands for no
// analysed span.
void SetInfoSpan(tInfosAnalyse& infos, int firstFrame, int startMs, int lastFrame, int endMs)
{
    infos.m_first[0] = firstFrame;
    infos.m_first[1] = startMs;
    infos.m_last[0] = lastFrame;
    infos.m_last[1] = endMs;
}

// Packs reference rectangle, current rectangle, angle and the two scales into one string, so that
// one comparison covers them all. Example: 100,40,301,441 shown at 150,60,451,661 gives 301/201 =
// 1.498 and 601/401 = 1.499. Movable-zone entries are not part of the text and have to be compared
// on their own.
wxString GeometryText(const CAdjustArena& a)
{
    const CRect& r = a.GetReferenceRect();
    const CRect& c = a.GetCurrentRect();
    return wxString::Format("%d,%d,%d,%d|%d,%d,%d,%d|%d|%.3f|%.3f", r.left, r.top, r.right, r.bottom, c.left,
                            c.top, c.right, c.bottom, a.GetAngle(), a.GetScaleX(), a.GetScaleY());
}

// Empty rectangles, no turn and scale 1. This is both the state of a new adjustment and the
// effective result when the arena is shown just where the protocol has it.
const wxString kIdentity = "0,0,0,0|0,0,0,0|0|1.000|1.000";

// The same expectations run twice: first on a new record, then on one that was filled at the end
// of the first pass and reset. A field added to the record needs a line in both halves, or a Reset
// that forgets it goes unnoticed.
TEST(TestRecord, FreshAndResetRecordsHoldTheDefaults)
{
    FakeExperiment experiment;
    // The behaviour makes SetProtocol create an occurrence list, so that the second pass can tell
    // that Reset removed it.
    experiment.AddProtocol(1).m_Behaviors.m_Items.push_back(std::make_unique<CBehavior>());
    CTestRecord record;
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "fresh" : "reset");
        EXPECT_FALSE(record.GetBackup(true).m_bPresent);
        EXPECT_FALSE(record.GetBackup(false).m_bPresent);
        EXPECT_EQ(record.m_Track.GetPointCount(), 0);
        EXPECT_FALSE(record.m_ParamsDetection.IsDifferent(CParamsDetection()));
        EXPECT_EQ(GeometryText(record.m_StoredAdjust), kIdentity);
        EXPECT_EQ(GeometryText(record.m_EffectiveAdjust), kIdentity);
        EXPECT_TRUE(record.m_StoredAdjust.GetObjectAdjusts().empty());
        EXPECT_EQ(record.m_Protocol.m_Id, -1);
        EXPECT_EQ(record.m_Protocol.m_Zones.GetZoneCount(), 0);
        EXPECT_TRUE(record.m_RecBehaviors.m_Lists.empty());
        EXPECT_EQ(record.m_Id, -1);
        EXPECT_TRUE(record.m_Fields.empty());
        EXPECT_TRUE(record.HasEmptyInfosAnalyse());

        // The id has to be set before RefreshProtocol below, because a record without one gets no
        // protocol copy and Reset would then have nothing to empty.
        record.m_Id = 4;
        record.SetFieldText(3, "x");
        record.m_ParamsDetection.m_nMode = DetectionMode::Difference;
        AddSamples(record.m_Track, {Sample(0, 0, 1, 1), Sample(1, 40, 2, 2)});
        record.SetProtocol(experiment, 1);
        record.RefreshProtocol(experiment);
        // After the leading 2 the text holds the reference rectangle, the current rectangle and
        // the angle, then one group per movable zone: zone number first, its x in the protocol
        // second. Here the arena has moved 10 pixels to the right and is turned by 5, and zone 2
        // has an entry.
        record.SetArenaAdjustment(experiment, "2|100|40|301|441|110|40|311|441|5|2;100;40;7;8;0|", -1);
        record.Reset();
    }
}

// A record filled with a bit of everything CopyFrom carries.
void FillRecord(CTestRecord& r, FakeExperiment& experiment)
{
    r.m_Id = 9;
    r.m_Title = "Rat 3";
    r.m_DateAnalyse = 1700000000;
    r.m_Distance = 12.5;
    r.SetFieldNumber(5, 2.5);
    r.m_ParamsDetection.m_nMode = DetectionMode::Difference;
    r.m_ParamsDetection.m_nThreshold = 77;
    r.m_Track.SetScale(0.5);
    // More samples than the ten a copy leaves to the source's derivation.
    for (int i = 0; i < 14; ++i)
        r.m_Track.AddPoint(Sample(i, i * 40, 10 + 10 * i, 10), true);
    r.m_Track.RecalcPath(0);
    // SetProtocol builds one list for each behaviour of the protocol, so it must come before the
    // insertion into m_Lists[0], and the caller's protocol 1 must have at least one behaviour. The
    // adjustment follows because its effective form needs the protocol's arena.
    r.SetProtocol(experiment, 1);
    r.m_RecBehaviors.m_Lists[0]->InsertOccurrence({100, 200});
    r.SetArenaAdjustment(experiment, "2|100|40|301|441|110|50|311|451|5|2;100;40;7;8;0|", -1);
}

// Two things stay behind in CopyFrom: the target keeps its own protocol copy and its own
// movable-zone entries. The rest is checked twice, first for equal values and then, by changing
// the copy, for storage that is not shared.
TEST(TestRecord, CopyFromIsDeepAndLeavesProtocolCopyAndMovableEntries)
{
    FakeExperiment experiment;
    CProtocol& protocol = experiment.AddProtocol(1);
    auto behavior = std::make_unique<CBehavior>();
    behavior->m_Id = 3;
    behavior->m_Key = 'A';
    protocol.m_Behaviors.m_Items.push_back(std::move(behavior));

    CTestRecord original;
    FillRecord(original, experiment);
    original.m_Protocol.m_Name = "original's copy";

    CTestRecord copy;
    copy.m_Protocol.m_Name = "copy's own";
    // The copy starts in another scale: its derived distances must still come out in the source's.
    copy.m_Track.SetScale(2.0);
    // Gives the copy an entry of its own with protocol x 1, where the source's entry has 100, so
    // the check after CopyFrom can tell which of the two survived.
    copy.SetArenaAdjustment(experiment, "2|0|0|0|0|0|0|0|0|0|2;1;2;3;4;0|", -1);
    copy.CopyFrom(original);

    EXPECT_EQ(copy.m_Id, 9);
    EXPECT_EQ(copy.m_Title, "Rat 3");
    EXPECT_EQ(copy.m_DateAnalyse, 1700000000);
    EXPECT_DOUBLE_EQ(copy.m_Distance, 12.5);
    ASSERT_EQ(copy.m_Fields.size(), 1u);
    // Equal pointers would mean that both records share one field object, and the later
    // SetFieldNumber on the copy would change the original too.
    EXPECT_NE(copy.m_Fields[0].get(), original.m_Fields[0].get());
    EXPECT_FALSE(copy.m_ParamsDetection.IsDifferent(original.m_ParamsDetection));
    ASSERT_EQ(copy.m_Track.GetPointCount(), 14);
    EXPECT_DOUBLE_EQ(copy.m_Track.GetScale(), 0.5);
    for (int i = 0; i < 14; ++i)
        EXPECT_DOUBLE_EQ(copy.m_Track.GetPointAt(i)->Distance, original.m_Track.GetPointAt(i)->Distance) << i;
    ASSERT_EQ(copy.m_RecBehaviors.m_Lists.size(), 1u);
    EXPECT_EQ(copy.m_RecBehaviors.m_Lists[0]->GetOccurrenceCount(), 1);
    // These comparisons hold although the movable-zone entries of the two records differ, since
    // the geometry text leaves the entries out.
    EXPECT_EQ(GeometryText(copy.m_StoredAdjust), GeometryText(original.m_StoredAdjust));
    EXPECT_EQ(GeometryText(copy.m_EffectiveAdjust), GeometryText(original.m_EffectiveAdjust));
    ASSERT_EQ(copy.m_StoredAdjust.GetObjectAdjusts().size(), 1u);
    EXPECT_EQ(copy.m_StoredAdjust.GetObjectAdjusts()[0].m_nProtocolX, 1);
    EXPECT_EQ(copy.m_Protocol.m_Name, "copy's own");

    // Changing the copy leaves the original as it was.
    copy.m_Track.AddPoint(Sample(14, 560, 40, 10), true);
    copy.m_Track.GetPointAt(0)->ImgX = 99;
    copy.m_RecBehaviors.m_Lists[0]->ClearOccurrences();
    copy.SetFieldNumber(5, 7.0);
    copy.m_Protocol.m_Zones.AddZone(std::make_unique<CDrawRect>(CRect{0, 0, 5, 5}));
    EXPECT_EQ(original.m_Track.GetPointCount(), 14);
    EXPECT_EQ(original.m_Track.GetPointAt(0)->ImgX, 10);
    EXPECT_EQ(original.m_RecBehaviors.m_Lists[0]->GetOccurrenceCount(), 1);
    EXPECT_DOUBLE_EQ(original.m_Fields[0]->m_dValue, 2.5);
    // The original's protocol copy was never filled from the experiment, just given a name, so
    // zero zones is its untouched state.
    EXPECT_EQ(original.m_Protocol.m_Zones.GetZoneCount(), 0);
}

// Shows where the effective adjustment comes from. Without a protocol or an arena object it is the
// identity, even with stored text. A stored rectangle is taken as it is, whatever the video size.
// Otherwise the chosen arena is scaled by the video size over the 640 by 480 picture, and a result
// equal to the reference becomes the identity.
TEST(TestRecord, EffectiveAdjustmentFromStored)
{
    struct Case
    {
        const char* name;
        bool withProtocol;
        bool withArena;
        int videoWidth; // 0: no video
        int videoHeight;
        int idArena;
        const char* stored;
        wxString expected;
    };
    // Worked numbers: a 1280 by 960 video doubles 100,40,301,441 to 200,80,602,882. With just the
    // width at 960 the arena becomes 302 pixels wide, and 302/201 = 1.502. The "Right" arena, 320
    // by 240, gives 320/201 = 1.592 and 240/401 = 0.599; "Left" in the doubled video gives 640/201
    // = 3.184 and 480/401 = 1.197. An arena index past the list yields the identity, not the
    // scaled main arena.
    const std::vector<Case> cases = {
        {"no protocol", false, false, 1280, 960, -1, "2|100|40|301|441|150|60|451|661|0|", kIdentity},
        {"no arena object", true, false, 1280, 960, -1, "2|100|40|301|441|150|60|451|661|0|", kIdentity},
        {"same size, main arena", true, true, 640, 480, -1, "", kIdentity},
        {"no video, main arena", true, true, 0, 0, -1, "", kIdentity},
        {"video twice the picture", true, true, 1280, 960, -1, "",
         "100,40,301,441|200,80,602,882|0|2.000|2.000"},
        // 301 x 1.5 = 451.5 rounds away from zero.
        {"only the width differs", true, true, 960, 480, -1, "",
         "100,40,301,441|150,40,452,441|0|1.502|1.000"},
        {"secondary arena, same size", true, true, 640, 480, 1, "",
         "100,40,301,441|320,0,640,240|0|1.592|0.599"},
        {"secondary arena, video twice", true, true, 1280, 960, 0, "",
         "100,40,301,441|0,0,640,480|0|3.184|1.197"},
        {"secondary arena past the last", true, true, 1280, 960, 5, "", kIdentity},
        {"stored adjustment", true, true, 1280, 960, -1, "2|100|40|301|441|150|60|451|661|10|",
         "100,40,301,441|150,60,451,661|10|1.498|1.499"},
        {"stored turn only", true, true, 640, 480, -1, "2|100|40|301|441|100|40|301|441|-30|",
         "100,40,301,441|100,40,301,441|-30|1.000|1.000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeExperiment experiment;
        if (c.withProtocol)
            experiment.AddProtocol(1, c.withArena);
        CTestRecord record;
        record.m_Id = 1;
        record.m_IdProtocol = 1;
        if (c.videoWidth > 0)
        {
            experiment.AddVideo(5, c.videoWidth, c.videoHeight);
            record.m_Source = 5;
        }
        // The effective adjustment is derived during this call, so the protocol and the video must
        // already be linked to the record.
        record.SetArenaAdjustment(experiment, c.stored, c.idArena);
        EXPECT_EQ(record.m_IdArena, c.idArena);
        EXPECT_EQ(GeometryText(record.m_EffectiveAdjust), c.expected);
    }
}

// The geometry in this text is all zeros, so there is no stored rectangle to apply, yet the zone
// entries must still reach the effective adjustment.
TEST(TestRecord, EffectiveAdjustmentCarriesTheMovableEntries)
{
    FakeExperiment experiment;
    experiment.AddProtocol(1);
    CTestRecord record;
    record.m_IdProtocol = 1;
    record.SetArenaAdjustment(experiment, "2|0|0|0|0|0|0|0|0|0|2;100;40;7;8;0|9;1;1;2;2;0|", -1);
    // The entry of a zone the protocol does not have is dropped as the text is read.
    ASSERT_EQ(record.m_StoredAdjust.GetObjectAdjusts().size(), 1u);
    EXPECT_EQ(record.m_EffectiveAdjust.GetObjectAdjusts(), record.m_StoredAdjust.GetObjectAdjusts());
}

// Committing turns the effective adjustment the user sees into stored text, then derives the
// effective one again, and the picture must not jump. A position that the derivation would produce
// anyway, unturned, is stored as zeros: 200,80,602,882 in the doubled video is the arena times
// two, so nothing needs keeping. A turn alone is enough to store the arena as both rectangles, and
// an angle of 60 ends up as 45.
TEST(TestRecord, CommitKeepsWhatIsShown)
{
    struct Case
    {
        const char* name;
        int videoWidth;
        int videoHeight;
        CRect shown; // the effective current rectangle set by the user; empty: not moved
        int angle;
        const char* expectedStored;
        wxString expectedEffective;
    };
    const std::vector<Case> cases = {
        {"moved",
         640,
         480,
         {110, 50, 311, 451},
         0,
         "2|100|40|301|441|110|50|311|451|0|",
         "100,40,301,441|110,50,311,451|0|1.000|1.000"},
        {"at the arena, not turned", 640, 480, {100, 40, 301, 441}, 0, "2|0|0|0|0|0|0|0|0|0|", kIdentity},
        {"not moved but turned",
         640,
         480,
         {},
         20,
         "2|100|40|301|441|100|40|301|441|20|",
         "100,40,301,441|100,40,301,441|20|1.000|1.000"},
        {"at the arena in a larger video",
         1280,
         960,
         {200, 80, 602, 882},
         0,
         "2|0|0|0|0|0|0|0|0|0|",
         "100,40,301,441|200,80,602,882|0|2.000|2.000"},
        {"turned beyond the limit",
         640,
         480,
         {110, 50, 311, 451},
         60,
         "2|100|40|301|441|110|50|311|451|45|",
         "100,40,301,441|110,50,311,451|45|1.000|1.000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeExperiment experiment;
        experiment.AddProtocol(1);
        experiment.AddVideo(5, c.videoWidth, c.videoHeight);
        CTestRecord record;
        record.m_IdProtocol = 1;
        record.m_Source = 5;
        // Empty text is the starting point of a test nobody has adjusted. In the 640 by 480 video
        // the effective rectangles are then empty, which is what the "not moved but turned" case
        // commits from.
        record.SetArenaAdjustment(experiment, "", -1);
        if (!c.shown.IsRectEmpty())
        {
            CRect reference{100, 40, 301, 441};
            record.m_EffectiveAdjust.ComputeAdjustScaleFromRects(reference, c.shown);
        }
        // The angle is set in each case, moved or not, so that the commit sees the position and
        // the turn together.
        record.m_EffectiveAdjust.SetAngle(c.angle);
        record.CommitArenaAdjustment(experiment);
        EXPECT_EQ(record.m_StoredAdjust.ToText(), c.expectedStored);
        EXPECT_EQ(GeometryText(record.m_EffectiveAdjust), c.expectedEffective);
    }
}

// The last argument asks for the change to be saved. Changing to the video already in use succeeds
// even without an open file and keeps the adjustment. A failed save must leave source, stored text
// and effective geometry as they were, and a real change drops the geometry because it was drawn
// on another picture.
TEST(TestRecord, ChangeSource)
{
    FakeExperiment experiment;
    experiment.AddProtocol(1);
    experiment.AddVideo(5, 640, 480);
    experiment.AddVideo(6, 1280, 960);
    const char* stored = "2|100|40|301|441|110|50|311|451|0|2;100;40;7;8;0|";

    CTestRecord record;
    record.m_Id = 3;
    record.m_IdProtocol = 1;
    record.m_Source = 5;
    record.SetArenaAdjustment(experiment, stored, -1);
    EXPECT_TRUE(record.ChangeSource(experiment, 5, true));
    EXPECT_EQ(record.m_StoredAdjust.ToText(), stored);

    // No experiment file is open, so the new video cannot be saved.
    EXPECT_FALSE(record.ChangeSource(experiment, 6, true));
    EXPECT_EQ(record.m_Source, 5);
    EXPECT_EQ(record.m_StoredAdjust.ToText(), stored);
    EXPECT_EQ(GeometryText(record.m_EffectiveAdjust), "100,40,301,441|110,50,311,451|0|1.000|1.000");

    EXPECT_TRUE(record.ChangeSource(experiment, 6, false));
    EXPECT_EQ(record.m_Source, 6);
    // The geometry is reset, the movable-zone entry stays, and the effective adjustment follows the
    // new video's size.
    EXPECT_EQ(record.m_StoredAdjust.ToText(), "2|0|0|0|0|0|0|0|0|0|2;100;40;7;8;0|");
    EXPECT_EQ(GeometryText(record.m_EffectiveAdjust), "100,40,301,441|200,80,602,882|0|2.000|2.000");
}

// The span in the analysis infos goes first, and the track fills in what it lacks. Frames are
// counted from the numbers at both ends, gaps included: 10 to 109 gives 100, and the track's three
// samples at 5, 15 and 25 give 21. Frames and times are judged separately, so with both times at
// 500 the frame count and the start still come from the infos, while the duration is the track's
// 3600 - 1000 = 2600 ms.
TEST(TestRecord, AnalysedFramesStartAndDuration)
{
    struct Case
    {
        const char* name;
        int firstFrame, startMs, lastFrame, endMs;
        bool withTrack; // frames 5..25, 1000..3600 ms
        int frames;
        int startTime;
        int durationMs;
        int durationS;
    };
    const std::vector<Case> cases = {
        {"info span", 10, 400, 109, 4400, true, 100, 400, 4000, 4},
        {"rounded seconds", 0, 0, 10, 1499, false, 11, 0, 1499, 1},
        {"frames valid, times not", 10, 500, 20, 500, true, 11, 500, 2600, 3},
        {"no info, track", -1, 0, -1, 0, true, 21, 1000, 2600, 3},
        {"nothing", -1, 0, -1, 0, false, 0, 0, 0, 0},
        // Times are unsigned: an end past 2^31 ms is still after the start.
        {"unsigned times", 0, 1000, 5, static_cast<int>(0x80000000u + 1000u), false, 6, 1000,
         static_cast<int>(0x80000000u), 2147484},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTestRecord record;
        SetInfoSpan(record.m_InfosAnalyse, c.firstFrame, c.startMs, c.lastFrame, c.endMs);
        if (c.withTrack)
            AddSamples(record.m_Track,
                       {Sample(5, 1000, 1, 1), Sample(15, 2000, 2, 2), Sample(25, 3600, 3, 3)});
        EXPECT_EQ(record.CountAnalysedFrames(false), c.frames);
        EXPECT_EQ(record.GetStartTime(), c.startTime);
        // The first argument asks for whole seconds, rounded to the nearest: 1499 ms gives 1 and
        // 2600 ms gives 3. The second selects the backup. The unsigned case comes back through a
        // signed int, hence the cast in its expected value.
        EXPECT_EQ(record.GetAnalysisDuration(false, false), c.durationMs);
        EXPECT_EQ(record.GetAnalysisDuration(true, false), c.durationS);

        // The backup answers for the earlier analysis, not the current one.
        record.BackupAnalysis(false);
        // Cleared after the backup, never before, since the backup takes what the record holds at
        // that moment. From here on the numbers can come from the backup alone, and the current
        // analysis counts zero frames.
        record.ClearAnalysis();
        EXPECT_EQ(record.CountAnalysedFrames(true), c.frames);
        EXPECT_EQ(record.GetAnalysisDuration(false, true), c.durationMs);
        EXPECT_EQ(record.CountAnalysedFrames(false), 0);
    }
}

// Follows one record through taking a protocol, refreshing its copy and losing the protocol again.
// The order matters, as the middle part relies on the lists made by the first SetProtocol, and the
// end relies on a filled copy that has to be emptied.
TEST(TestRecord, ProtocolBehavioursAndResults)
{
    FakeExperiment experiment;
    CProtocol& protocol = experiment.AddProtocol(1);
    protocol.m_Name = "Open field";
    for (int i = 0; i < 2; ++i)
    {
        auto b = std::make_unique<CBehavior>();
        b->m_Id = 10 + i;
        b->m_Key = static_cast<std::uint8_t>('A' + i);
        b->m_Type = i;
        protocol.m_Behaviors.m_Items.push_back(std::move(b));
    }
    experiment.AddVideo(5, 640, 480);

    CTestRecord record;
    record.SetProtocol(experiment, 1);
    EXPECT_EQ(record.m_IdProtocol, 1);
    EXPECT_EQ(record.m_RecBehaviors.m_IdProtocol, 1);
    ASSERT_EQ(record.m_RecBehaviors.m_Lists.size(), 2u);
    // The second list is checked because its id 11, key 'B' and type 1 all differ from the first
    // behaviour's, which would expose lists built in the wrong order or from one behaviour.
    const CListRecBehavior& second = *record.m_RecBehaviors.m_Lists[1];
    EXPECT_EQ(second.m_IdProtocol, 1);
    EXPECT_EQ(second.m_IdBehavior, 11);
    EXPECT_EQ(second.m_Key, 'B');
    EXPECT_EQ(second.m_Type, 1);
    EXPECT_EQ(second.GetOccurrenceCount(), 0);

    // Without test id the protocol copy stays empty; with one it follows the experiment's.
    record.RefreshProtocol(experiment);
    EXPECT_EQ(record.m_Protocol.m_Id, -1);
    record.m_Id = 2;
    record.RefreshProtocol(experiment);
    EXPECT_EQ(record.m_Protocol.m_Name, "Open field");
    EXPECT_EQ(record.m_Protocol.m_Zones.GetZoneCount(), 2);
    EXPECT_TRUE(record.m_Protocol.m_Zones.m_bAdjustable);
    // Emptying the record's copy must not touch the experiment's protocol, which keeps its ruler
    // and arena.
    record.m_Protocol.m_Zones.DeleteAllZones();
    EXPECT_EQ(protocol.m_Zones.GetZoneCount(), 2);

    struct Case
    {
        const char* name;
        bool analysed;
        bool occurrence;
        int source;
        bool noResults;
        bool noData;
    };
    // An analysis date or a recorded behaviour counts as a result. A video that the experiment
    // knows is not a result, but it is data; id 9 was never added, so it counts for neither.
    const std::vector<Case> cases = {
        {"nothing at all", false, false, -1, true, true},
        {"unknown video", false, false, 9, true, true},
        {"video only", false, false, 5, true, false},
        {"behaviour recorded", false, true, -1, false, false},
        {"analysed", true, false, -1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.m_DateAnalyse = c.analysed ? 1700000000 : 0;
        // One record serves all the cases, so an occurrence left by the case before has to go
        // first.
        record.m_RecBehaviors.m_Lists[0]->ClearOccurrences();
        if (c.occurrence)
            record.m_RecBehaviors.m_Lists[0]->InsertOccurrence({10, 20});
        record.m_Source = c.source;
        EXPECT_EQ(record.HasRecordedBehaviors(), c.occurrence);
        EXPECT_EQ(record.HasNoResults(), c.noResults);
        EXPECT_EQ(record.HasNoData(experiment), c.noData);
    }

    // An unknown protocol leaves no list, but the test still takes its id.
    record.SetProtocol(experiment, 7);
    EXPECT_EQ(record.m_IdProtocol, 7);
    EXPECT_TRUE(record.m_RecBehaviors.m_Lists.empty());
    EXPECT_EQ(record.m_RecBehaviors.m_IdProtocol, -1);
    // The copy still holds "Open field" at this point. Refreshing against an unknown protocol has
    // to empty it and not keep the old one.
    record.RefreshProtocol(experiment);
    EXPECT_EQ(record.m_Protocol.m_Id, -1);
}

// The animal stays at (10, 10) from 0 to 80 s, jumps 40 pixels, stays from 90 to 120 s and moves
// 30 more: 70 mm at scale 1, with a top speed of 40 mm in 10 s = 4. A still period counts in full
// once it reaches the protocol's delay, so 20 s gives 80 + 30 = 110, while one minute or 40000 ms
// leaves just the 80.
TEST(TestRecord, AnalysisSummary)
{
    struct Case
    {
        const char* name;
        int unit;
        int delay;
        int inactive;
    };
    // Still for 80 s, moving, still for 30 s, moving.
    const std::vector<Case> cases = {
        {"a minute", 2, 1, 80},
        {"seconds", 1, 20, 110},
        {"milliseconds", 0, 40000, 80},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeExperiment experiment;
        CProtocol& protocol = experiment.AddProtocol(1);
        protocol.m_InactivityUnit = c.unit;
        protocol.m_InactivityDelay = c.delay;
        CTestRecord record;
        record.m_IdProtocol = 1;
        record.m_Track.SetScale(1.0);
        for (int i = 0; i <= 8; ++i)
            record.m_Track.AddPoint(Sample(i, i * 10000, 10, 10), true);
        for (int i = 9; i <= 12; ++i)
            record.m_Track.AddPoint(Sample(i, i * 10000, 50, 10), true);
        record.m_Track.AddPoint(Sample(13, 130000, 50, 40), true);
        // The span ends 400 ms after the last sample. The duration is rounded to 130 s, and the
        // average speed is taken over those 130 s, not over 130.4.
        SetInfoSpan(record.m_InfosAnalyse, 0, 0, 13, 130400);

        // Read before the call, so the date written by the summary can be compared without knowing
        // the exact second. Passing true as the last argument is what sets that date.
        const std::int64_t before = std::time(nullptr);
        record.UpdateAnalysisSummary(experiment, nullptr, true);
        EXPECT_GE(record.m_DateAnalyse, before);
        EXPECT_EQ(record.m_InfosAnalyse.m_nPoints, 14);
        EXPECT_EQ(record.m_Duration, 130);
        EXPECT_DOUBLE_EQ(record.m_Distance, 70.0);
        EXPECT_NEAR(record.m_AverageSpeed, 70.0 / 130, 1e-9);
        EXPECT_DOUBLE_EQ(record.m_MaxSpeed, 4.0);
        EXPECT_DOUBLE_EQ(record.m_MaxRawSpeed, 4.0);
        EXPECT_EQ(record.m_Inactive, c.inactive);
    }
}

// The engine hands over its track unsmoothed; the summary measures it as a stored track is measured,
// with the experiment's smoothing: a 1 px jitter, then a 19 px step, one sample a second.
TEST(TestRecord, AnalysisSummaryMeasuresWithTheExperimentsSmoothing)
{
    struct Case
    {
        const char* name;
        tTrackSmoothing smoothing;
        double scale;
        double distance;
        double maxSpeed;
        double maxRawSpeed;
    };
    // The second smoothing value is a minimum step and the third its unit: 0 pixels, 1
    // millimetres, 2 centimetres. Unsmoothed, eleven 1-pixel steps and one of 19 add up to 30.
    // With 3 pixels the jitter is ignored and the position stays at 10, so the last step measures
    // 20 while the raw speed stays 19. At 2 mm a pixel, 3 mm is 1.5 pixels, which still swallows
    // the jitter, and the results double.
    const std::vector<Case> cases = {
        {"none", {0, 0, 0}, 1.0, 30.0, 19.0, 19.0},
        {"3 px", {0, 3, 0}, 1.0, 20.0, 20.0, 19.0},
        {"3 mm at 2 mm a pixel", {0, 3, 1}, 2.0, 40.0, 40.0, 38.0},
        // 30 mm: the 20 px from the filtered position are still too small.
        {"3 cm", {0, 3, 2}, 1.0, 0.0, 0.0, 19.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeExperiment experiment;
        experiment.AddProtocol(1);
        experiment.m_Smoothing = c.smoothing;
        CTestRecord record;
        record.m_IdProtocol = 1;
        record.m_Track.SetScale(c.scale);
        for (int i = 0; i < 12; ++i)
            record.m_Track.AddPoint(Sample(i, i * 1000, 10 + i % 2, 10), true);
        record.m_Track.AddPoint(Sample(12, 12000, 30, 10), true);
        SetInfoSpan(record.m_InfosAnalyse, 0, 0, 12, 12000);

        record.UpdateAnalysisSummary(experiment, nullptr, false);
        // The smoothing was given to the experiment, not to the track, so this shows that the
        // summary handed it over before measuring.
        EXPECT_TRUE(record.m_Track.GetSmoothing() == c.smoothing);
        EXPECT_DOUBLE_EQ(record.m_Distance, c.distance);
        EXPECT_DOUBLE_EQ(record.m_MaxSpeed, c.maxSpeed);
        EXPECT_DOUBLE_EQ(record.m_MaxRawSpeed, c.maxRawSpeed);
    }
}

// Passing the engine's run copies its reader, time base and frame figures into the infos. A stop
// by the user turns end reason 0 into 3, but a reason already noted, here 2, is kept. With false
// as the last argument the analysis date stays 0.
TEST(TestRecord, AnalysisSummaryTakesTheEngineRun)
{
    FakeExperiment experiment;
    tVideoRunSummary run;
    run.m_nReaderApi = kReaderFfmpeg;
    run.m_nTimeBase = kTimeBaseFrameTimes;
    run.m_nFirstFrame = 2;
    run.m_nFirstFrameMs = 80;
    run.m_nLastFrame = 500;
    run.m_nExtraFrames = 3;
    run.m_bStoppedByUser = true;

    struct Case
    {
        int endReason;
        int expected;
    };
    for (const Case c : {Case{0, 3}, Case{2, 2}})
    {
        CTestRecord record;
        record.m_InfosAnalyse.m_last[2] = c.endReason;
        record.UpdateAnalysisSummary(experiment, &run, false);
        EXPECT_EQ(record.m_InfosAnalyse.m_last[2], c.expected);
        EXPECT_EQ(record.m_DateAnalyse, 0);
        EXPECT_EQ(record.m_InfosAnalyse.m_nReaderApi, kReaderFfmpeg);
        EXPECT_EQ(record.m_InfosAnalyse.m_nTimeBase, kTimeBaseFrameTimes);
        EXPECT_EQ(record.m_InfosAnalyse.m_nFirstFrame, 2);
        EXPECT_EQ(record.m_InfosAnalyse.m_nFirstFrameMs, 80u);
        EXPECT_EQ(record.m_InfosAnalyse.m_nLastFrame, 500);
        EXPECT_EQ(record.m_InfosAnalyse.m_nExtraFrames, 3);
        EXPECT_NE(record.m_InfosAnalyse.m_nVersion, 0);
    }
}

// Size filter 1 takes the size range from the animal, or from the experiment when the animal
// follows it or there is none; filter 2 uses the limits in the parameters themselves. Head
// detection comes from the protocol, so it is off when the protocol cannot be found. A record
// without an id resolves to nothing, whatever parameters it holds.
TEST(TestRecord, DetectionTakesItsParametersAnimalAndHeadSwitch)
{
    FakeExperiment experiment;
    experiment.AddProtocol(5).m_HeadDetection = true;
    CAnimal& own = experiment.m_Animals[7];
    own.m_Id = 7;
    own.m_bUseExpSize = false;
    SetAnimalSizeRange(own.m_Size, 20, 40);
    CAnimal& follower = experiment.m_Animals[8];
    follower.m_Id = 8;
    follower.m_bUseExpSize = true;
    tAnimalSize experimentSize;
    SetAnimalSizeRange(experimentSize, 10, 70);

    struct Case
    {
        const char* name;
        int id;
        int idProtocol;
        int idAnimal;
        int sizeFilter;
        DetectionMode mode;
        bool head;
        double sizeMin;
    };
    constexpr DetectionMode grey = DetectionMode::Grey;
    const Case cases[] = {
        {"own size class, head asked", 3, 5, 7, 1, grey, true, own.m_Size.m_ScaledMin},
        {"animal following the experiment", 3, 5, 8, 1, grey, true, experimentSize.m_ScaledMin},
        {"no animal", 3, 5, -1, 1, grey, true, experimentSize.m_ScaledMin},
        {"protocol gone: no head", 3, 9, 7, 2, grey, false, 1.0},
        {"no id: nothing although it holds parameters", -1, 5, 7, 2, DetectionMode::None, false, -1.0},
    };
    for (const Case& c : cases)
    {
        CTestRecord test;
        test.m_Id = c.id;
        test.m_IdProtocol = c.idProtocol;
        test.m_IdAnimal = c.idAnimal;
        test.m_ParamsDetection.m_nMode = DetectionMode::Grey;
        test.m_ParamsDetection.m_nSizeFilter = c.sizeFilter;
        // Own limits differ from the ranges of the animal and the experiment, so a minimum of 1.0
        // shows that filter 2 was followed.
        test.m_ParamsDetection.m_nSizeMin = 1;
        test.m_ParamsDetection.m_nSizeMax = 30;
        const tTestDetection detection = ResolveTestDetection(&test, experiment, experimentSize);
        CDetectionSettings settings;
        settings.SetFromParams(detection.m_pParams, detection.m_animal);
        EXPECT_EQ(settings.m_nMode, c.mode) << c.name;
        EXPECT_EQ(detection.m_bDetectHead, c.head) << c.name;
        EXPECT_DOUBLE_EQ(settings.m_dSizeMin, c.sizeMin) << c.name;
    }
    const tTestDetection none = ResolveTestDetection(nullptr, experiment, experimentSize);
    EXPECT_EQ(none.m_pParams, nullptr);
    EXPECT_FALSE(none.m_bDetectHead);
}

// The track's scale is the ruler's real length over its length in pixels, after the arena
// adjustment has stretched it. Unit 0 is centimetres and 1 millimetres: 50 mm over 100 pixels is
// 0.5, 300 mm over 150 pixels is 2.0, and 30 mm over 150 is 0.2. Without a zone layer the scale is
// 0.
TEST(TestRecord, ScaleThroughTheAdjustment)
{
    struct Case
    {
        const char* name;
        bool withProtocol;
        const char* stored;
        int rulerLength;
        int rulerUnit;
        double expected;
    };
    const std::vector<Case> cases = {
        {"no zone layer", false, "", 50, 1, 0.0},
        {"unadjusted: the layer's ruler", true, "", 50, 1, 0.5},
        // The 100-pixel ruler becomes 150 pixels; 30 cm over 150 pixels.
        {"arena enlarged 1.5 times", true, "2|100|40|300|440|100|40|400|640|0|", 30, 0, 2.0},
        {"arena enlarged, millimetres", true, "2|100|40|300|440|100|40|400|640|0|", 30, 1, 0.2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeExperiment experiment;
        CTestRecord record;
        record.m_IdProtocol = 1;
        if (c.withProtocol)
        {
            CLstZones& zones = experiment.AddProtocol(1).m_Zones;
            zones.SetRuler(c.rulerLength, c.rulerUnit);
            // Makes the arena 200 by 400, so that the stored 300 by 600 is exactly 1.5 times as
            // large both ways. The fixture's 201 by 401 would give a fraction and miss the
            // expected values.
            zones.FindArenaObject()->SetPosition(CRect{100, 40, 300, 440});
        }
        record.SetArenaAdjustment(experiment, c.stored, -1);
        record.UpdateScale(experiment, nullptr);
        EXPECT_DOUBLE_EQ(record.m_Track.GetScale(), c.expected);
    }

    // A given protocol wins over the experiment's.
    FakeExperiment experiment;
    CProtocol other;
    // A ruler without width and 40 pixels high; 10 mm over 40 pixels gives the 0.25 expected
    // below. The zone list takes ownership in AddZone, so the raw pointer must not be deleted
    // here.
    auto* ruler = new CDrawRect(CRect{0, 0, 0, 40});
    ruler->SetRuler(true);
    other.m_Zones.AddZone(std::unique_ptr<CDrawObj>(ruler));
    other.m_Zones.SetRuler(10, 1);
    CTestRecord record;
    record.UpdateScale(experiment, &other);
    EXPECT_DOUBLE_EQ(record.m_Track.GetScale(), 0.25);
}

// There are two independent backup slots, chosen by the bool. Restoring brings back the track, the
// infos and the date, but leaves the current detection parameters alone: the threshold stays 40
// although the backup was made with 12. A restore does not use the backup up, as the last check
// shows, and discarding one slot leaves the other.
TEST(TestRecord, BackupsKeepAndRestoreAnalyses)
{
    CTestRecord record;
    AddSamples(record.m_Track, {Sample(0, 0, 1, 1), Sample(1, 40, 2, 2)});
    SetInfoSpan(record.m_InfosAnalyse, 0, 0, 1, 40);
    record.m_DateAnalyse = 111;
    record.m_ParamsDetection.m_nThreshold = 12;

    record.BackupAnalysis(false);
    EXPECT_TRUE(record.GetBackup(false).m_bPresent);
    EXPECT_FALSE(record.GetBackup(true).m_bPresent);
    EXPECT_EQ(record.GetBackup(false).m_Params.m_nThreshold, 12);

    // A new analysis with other parameters replaces the current one.
    record.ClearAnalysis();
    AddSamples(record.m_Track, {Sample(0, 0, 5, 5)});
    record.m_DateAnalyse = 222;
    record.m_ParamsDetection.m_nThreshold = 40;

    // Starts at a count no track can have, so a callback that is never run shows up as a failure.
    int shown = -1;
    record.RestoreAnalysisBackup(false, [&](const CTestTrack& track) { shown = track.GetPointCount(); });
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(record.m_Track.GetPointCount(), 2);
    EXPECT_EQ(record.m_InfosAnalyse.m_last[0], 1);
    EXPECT_EQ(record.m_DateAnalyse, 111);
    EXPECT_EQ(record.m_ParamsDetection.m_nThreshold, 40);

    record.BackupAnalysis(true);
    EXPECT_TRUE(record.GetBackup(true).m_bPresent);
    record.DiscardAnalysisBackup(true);
    const tAnalysisBackup& settings = record.GetBackup(true);
    EXPECT_FALSE(settings.m_bPresent);
    EXPECT_EQ(settings.m_Track.GetPointCount(), 0);
    EXPECT_EQ(settings.m_DateAnalyse, 0);
    EXPECT_EQ(FormatInfosAnalyse(settings.m_InfosAnalyse), FormatInfosAnalyse(tInfosAnalyse()));
    EXPECT_FALSE(settings.m_Params.IsDifferent(CParamsDetection()));
    EXPECT_TRUE(record.GetBackup(false).m_bPresent);
}

// A gap in the track is explained when the animal was near a hiding place both before and after
// it. The context gathers what this depends on: the analysed span, the ruler scale, the adjustment
// and the hiding places.
TEST(TestRecord, GapContextFromTheHidingPlaces)
{
    FakeExperiment experiment;
    CProtocol& protocol = experiment.AddProtocol(1);
    // A hiding place that counts points within 2 cm (40 pixels at 0.5 mm per pixel) of it, and a
    // plain zone beside it.
    auto* hiding = new CDrawRect(CRect{200, 200, 240, 240});
    hiding->SetId(3);
    hiding->m_bHidden = true;
    hiding->m_HiddenDistance = 2;
    hiding->m_HiddenUnit = 0;
    protocol.m_Zones.AddZone(std::unique_ptr<CDrawObj>(hiding));
    auto* plain = new CDrawRect(CRect{0, 0, 50, 50});
    plain->SetId(4);
    protocol.m_Zones.AddZone(std::unique_ptr<CDrawObj>(plain));

    CTestRecord record;
    record.m_Id = 1;
    record.m_IdProtocol = 1;
    // The hiding places are read from the record's own protocol copy, so it has to be refreshed
    // after the zones are added and the test id is set.
    record.RefreshProtocol(experiment);
    SetInfoSpan(record.m_InfosAnalyse, 0, 0, 12, 480);

    const tGapContext context = record.BuildGapContext();
    EXPECT_EQ(context.m_nStartMs, 0u);
    EXPECT_EQ(context.m_nEndMs, 480u);
    EXPECT_DOUBLE_EQ(context.m_dRulerScale, 0.5);
    EXPECT_EQ(context.m_strAdjustText, record.m_EffectiveAdjust.ToText());
    // The plain zone must not be listed, as it is not marked hidden.
    ASSERT_EQ(context.m_hidingPlaces.size(), 1u);
    EXPECT_EQ(context.m_hidingPlaces[0].m_strKey, record.m_Protocol.m_Zones.FindObjectById(3)->GetKeyText());

    struct Case
    {
        const char* name;
        cv::Point before;
        cv::Point after;
        int trackedFrames;
        int unexplainedMs;
    };
    // Samples exist for frames 0 to 2 and 10 to 12, so six are tracked and 3 to 9 are missing, a
    // gap of 400 - 80 = 320 ms. With both ends within 40 pixels, the seven frames count as spent
    // in the hiding place and no time is left unexplained. The point (400, 400) is 160 pixels off
    // each way, so the whole gap remains.
    const std::vector<Case> cases = {
        // 10 and 20 pixels from the hiding place: the seven missing frames were spent in it.
        {"both near", {250, 220}, {230, 260}, 6 + 7, 0},
        {"one far", {250, 220}, {400, 400}, 6, 320},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.m_Track.RemoveAll();
        AddSamples(record.m_Track,
                   {Sample(0, 0, 250, 220), Sample(1, 40, 250, 220), Sample(2, 80, c.before.x, c.before.y),
                    Sample(10, 400, c.after.x, c.after.y), Sample(11, 440, c.after.x, c.after.y),
                    Sample(12, 480, c.after.x, c.after.y)});
        record.UpdateGapStatistics();
        // Despite its name, this field is expected to hold the tracked frames plus those explained
        // by a hiding place, 13 in the first case.
        EXPECT_EQ(record.m_Track.m_nGapLostFrames, c.trackedFrames);
        EXPECT_EQ(record.m_Track.m_nMaxGapMs, 320);
        EXPECT_EQ(record.m_Track.m_nMaxGapInZoneMs, c.unexplainedMs);
    }
}

// Logs cell writes in call order as one string, with ':' for text and '=' for numbers. A test thus
// sees position, kind and order at once, and also a cell that was never written.
class RecordingSheet : public CExportSheet
{
public:
    void WriteText(int row, int column, const wxString& text) override
    {
        m_Cells << wxString::Format("%d,%d:%s;", row, column, text);
    }
    void WriteNumber(int row, int column, double value) override
    {
        m_Cells << wxString::Format("%d,%d=%g;", row, column, value);
    }
    wxString m_Cells;
};

// The sheet gets the scale in full, 0.1234, while the text shows two decimals. For an unknown
// animal the label is still written, but the sheet has no value cell beside it and the text no
// space after the colon.
TEST(TestRecord, ExportHeaders)
{
    FakeExperiment experiment;
    CAnimal& animal = experiment.m_Animals[4];
    animal.m_Id = 4;
    animal.m_Name = "Rat 3";
    CTestRecord record;
    record.m_Id = 8;
    record.m_Title = "Day 1";
    record.m_Track.SetScale(0.1234);

    struct Case
    {
        const char* name;
        int idAnimal;
        wxString cells;
        wxString text;
    };
    const std::vector<Case> cases = {
        {"with animal", 4, "5,0:Test;5,1:Day 1;7,0:Animal;7,1:Rat 3;9,0:Scale ( mm / pixel );9,1=0.1234;",
         "Day 1\nAnimal : Rat 3\nScale ( mm / pixel ) : 0.12\n"},
        {"unknown animal", 9, "5,0:Test;5,1:Day 1;7,0:Animal;9,0:Scale ( mm / pixel );9,1=0.1234;",
         "Day 1\nAnimal :\nScale ( mm / pixel ) : 0.12\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.m_IdAnimal = c.idAnimal;
        RecordingSheet sheet;
        int row = 5;
        record.WriteExportHeaderXls(experiment, sheet, row);
        EXPECT_EQ(sheet.m_Cells, c.cells);
        // The row is passed by reference and ends on the last row written, 9, so a caller that
        // continues has to move on first or it overwrites the scale.
        EXPECT_EQ(row, 9);
        // Starts with some text of its own to show that the header is appended and does not
        // replace what the caller already has.
        wxString text = "header\n";
        record.WriteExportHeaderText(experiment, text);
        EXPECT_EQ(text, "header\n" + c.text);
    }
}

} // namespace
