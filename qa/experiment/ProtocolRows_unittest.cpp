/*
 * Saves protocols with their zones, results and filters to a temporary experiment database and
 * checks what is stored, read back, copied and rolled back. The usual path is Fill, which builds a
 * protocol with varied content, then WriteProtocol, which stores it and puts the new ids into the
 * object, then Load, which reads the row into a fresh object. Text, StoredScreenShot and Dump look
 * at the tables past the loader, and equal dumps before and after a call show that it changed
 * nothing stored. m_ui collects the message boxes and m_host counts the notices of a modified
 * experiment. The failure tests use a second connection to the same file to obstruct a save.
 */
#include "experiment/ProtocolRows.h"

#include "FakeExperimentHost.h"
#include "LangIds.h"
#include "core/AppCore.h"
#include "db/RowColumns.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/ExperimentDb.h"
#include "protocol/Behavior.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace
{

// Two events and two actions.
const char* const kFlow = kPresetStopAfterDelay;

// Hands the zone over to the protocol's layer and returns it under its concrete type, so that
// callers can go on setting members of CDrawRect, CDrawPoly or CDrawBoolean.
template <class Zone> Zone& AddZone(CProtocol& protocol, std::unique_ptr<Zone> zone, int id, const char* name)
{
    // Taken before the move: the pointer is empty afterwards, while the zone itself stays where it
    // is on the heap.
    Zone& ref = *zone;
    zone->SetId(id);
    zone->SetName(wxString::FromUTF8(name));
    zone->m_pOwner = &protocol.m_Zones;
    zone->m_LogPen.Width = {2, 2};
    protocol.m_Zones.AppendZone(std::move(zone));
    return ref;
}

// A gradient 64 wide and 48 high; cv::Mat takes the rows first. The largest values are 63 * 4 =
// 252 and 47 * 5 = 235, so no channel wraps around.
cv::Mat MakePicture()
{
    cv::Mat picture(48, 64, CV_8UC3);
    for (int y = 0; y < picture.rows; ++y)
        for (int x = 0; x < picture.cols; ++x)
            picture.at<cv::Vec3b>(y, x) = {static_cast<uchar>(x * 4), static_cast<uchar>(y * 5), 128};
    return picture;
}

class ProtocolRows : public testing::Test
{
protected:
    // Opened here and not in a constructor because ASSERT_TRUE can only be used in a function
    // returning void. When it fails, googletest skips the test body.
    void SetUp() override { ASSERT_TRUE(OpenExperimentDb(m_db, &m_path, false, true, false)); }

    // Callers append relative names such as "videos/day 1.avi" directly, so the result has to end
    // in a separator.
    wxString Folder() const { return m_experiment.Dir().FileW(""); }

    // A protocol with something in every stored field.
    void Fill(CProtocol& p)
    {
        // The quotes would end an SQL literal if the text were pasted into a statement, and the
        // accents show a wrong encoding on the way in or out.
        p.m_Name = wxString::FromUTF8("Rat's « été » maze");
        p.m_Notes = wxString::FromUTF8("Notes with 'quotes', \"doubles\" and ünïcode");
        p.m_HeadDetection = true;
        p.m_InactivityDelay = 1500;
        // Differs from the 1 that a NULL cell is read as in ColumnsReadAsTheRowSays, so a unit
        // lost on the way would show.
        p.m_InactivityUnit = 0;
        p.m_Zones.m_Width = 640;
        p.m_Zones.m_Height = 480;
        p.m_Zones.m_MaxFps = 25;
        p.m_Zones.SetSource(false, Folder() + "videos/day 1.avi", Folder());
        // One more than the highest zone id below, which is 8. A maximum worked out again from the
        // zones would give 8 and be noticed.
        p.m_Zones.m_MaxIdZone = 9;
        // RowCellsAreStoredAsTheyStand repeats this text, like most values set here, as the
        // expected cell; change both together.
        p.m_Zones.ParseSecondaryArenas("2|Main|1|Left;10;20;100;200");
        p.BuildEventsActionsFromFlow(kFlow);
        p.m_MaxDuration = 10;
        p.m_MaxTypeDuration = 1;
        p.m_DelayRecordNoA = 3;
        p.m_TypeDelayRecordNoA = 2;
        p.m_FormatRecordNoA = kFourccFMP4;
        p.m_DurationRecordNoA = 4;
        p.m_TypeDurationRecordNoA = 1;
        p.m_AllowDifferentSizes = true;
        p.m_NameTestAuto = "Test %n";
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = 1;
        behavior->m_Name = wxString::FromUTF8("Grooming 'é'");
        behavior->m_Key = 'G';
        p.m_Behaviors.m_Items.push_back(std::move(behavior));
        p.m_Behaviors.m_NextBehaviorId = 2;

        // The zones carry the ids 1 to 8 in the order they are added. The round trip expects zone
        // i to have id i + 1 and the kind at types[i], and other tests count 8 zones, so a zone
        // added here has to be added there too.
        AddZone(p, std::make_unique<CDrawRect>(CRect{0, 0, 639, 479}), 1, "Arène").SetArena(true);
        auto& rect = AddZone(p, std::make_unique<CDrawRect>(CRect{10, 20, 110, 120}), 2, "Corner 'A'");
        rect.m_DetectInZone = 2;
        rect.m_PercentEntry = 90;
        rect.m_PercentExit = 10;
        rect.m_bHidden = true;
        rect.m_HiddenDistance = 12;
        rect.m_HiddenUnit = 1;
        rect.SetMovable(true);
        AddZone(p, std::make_unique<CDrawRect>(CRect{200, 20, 300, 80}), 3, "Ellipse")
            .SetTypeRect(ZoneKind::Ellipse);
        AddZone(p, std::make_unique<CDrawRect>(CRect{200, 100, 300, 180}), 4, "Round")
            .SetTypeRect(ZoneKind::RoundRect);
        // Runs from (300, 200) to (100, 150), with left greater than right and top greater than
        // bottom. Sorting the corners would turn the line's direction round.
        AddZone(p, std::make_unique<CDrawRect>(CRect{300, 200, 100, 150}), 5, "Line")
            .SetTypeRect(ZoneKind::Line);
        auto& ruler = AddZone(p, std::make_unique<CDrawRect>(CRect{10, 470, 320, 470}), 6, "");
        ruler.SetTypeRect(ZoneKind::Ruler);
        // The ruler is stored under the ruler text of the language in use.
        ruler.SetName(LangString(IDS_RULER_LINE));
        auto& poly = AddZone(p, std::make_unique<CDrawPoly>(CRect{}), 7, "Nest");
        for (const CPoint v : {CPoint{10, 10}, CPoint{50, 10}, CPoint{30, 40}})
            poly.AddVertex(v, nullptr);
        auto& combined = AddZone(p, std::make_unique<CDrawBoolean>(CRect{}), 8, "Open part");
        // Members name other zones of the layer by id. The minus sign is part of the stored value
        // and has to come back with it.
        combined.m_Members = {2, -7};
        combined.m_nOperation = CDrawBoolean::kIntersection;
        // The ruler zone, 310 pixels long, is already in the layer when its length is set; after
        // loading, the scale has to be above 0 again.
        p.m_Zones.m_RulerLength = 50;
        p.m_Zones.m_RulerUnit = 0;
        p.m_Zones.SetRuler(50, 0);

        // The definitions and the filters below get no id here; WriteProtocol assigns the ids and
        // writes them into these objects.
        for (const auto& [type, name] : {std::pair{0, "Distance 'total'"}, std::pair{6, "Entrées"}})
        {
            auto definition = std::make_unique<CResultProperties>();
            definition->m_Type = type;
            definition->m_PeriodMode = 0;
            definition->m_Name = wxString::FromUTF8(name);
            p.m_Results.push_back(std::move(definition));
        }
        // One filter of each type 1, 2 and 0. The first, a list of chosen tests, is the one that
        // CopyProtocol leaves out, which is why a copy has two filters and the original three.
        auto list = std::make_unique<CFilter>();
        list->m_Name = "Chosen 'by hand'";
        list->m_Type = 1;
        list->m_List = ",5,7,";
        auto conditions = std::make_unique<CFilter>();
        conditions->m_Name = wxString::FromUTF8("Mâles");
        conditions->m_Type = 2;
        conditions->m_IdField1 = -1;
        conditions->m_Values1 = ",3,";
        conditions->m_BothConditions = false;
        auto formula = std::make_unique<CFilter>();
        formula->m_Name = "Formula";
        formula->m_Type = 0;
        formula->m_Formule = "[vuf:4]>2";
        p.m_Filters.push_back(std::move(list));
        p.m_Filters.push_back(std::move(conditions));
        p.m_Filters.push_back(std::move(formula));
        p.m_Image.SetImage(MakePicture());
    }

    // The protocol of that id as the experiment's loading reads it.
    std::unique_ptr<CProtocol> Load(int id)
    {
        // The checks are EXPECT and not ASSERT because the function returns a value. After a
        // failed load the caller still gets a protocol that is not null, only not filled from the
        // row.
        auto protocol = std::make_unique<CProtocol>();
        EXPECT_TRUE(LoadProtocolRow(m_db, *protocol, id));
        EXPECT_EQ(protocol->m_Id, id);
        return protocol;
    }

    // The bytes as they lie in the column, not decoded, so that tests can tell a picture left
    // alone from one that was encoded again.
    std::vector<std::uint8_t> StoredScreenShot(int id)
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(m_db.ReadBlob("select ScreenShot from Protocols where Id=?", bytes, {id}), SQLITE_OK);
        return bytes;
    }

    wxString Text(const char* sql, SQLite::Params params = {})
    {
        SQLite::TablePtr t = m_db.Query(sql, params);
        return t.MoveFirst() ? t->GetCell(0, 0) : wxString("<none>");
    }

    // Every row a protocol's save touches, as text; with an id, only that protocol's rows.
    wxString Dump(int id = -1)
    {
        // "where 1" holds for every row, so without an id the same statements list whole tables.
        const wxString mine = id < 0 ? wxString("1") : wxString::Format("IdProtocol=%d", id);
        wxString out;
        // Each statement has a fixed order, since two dumps are compared as plain text.
        // ReportsData is not narrowed to one protocol here; with an id its place is taken by
        // "select 0", which adds the same line to every such dump.
        for (const wxString& sql :
             {(id < 0 ? wxString("select * from Protocols")
                      : wxString::Format("select * from Protocols where Id=%d", id)) +
                  " order by Id",
              "select * from Zones where " + mine + " order by IdProtocol, Id",
              "select * from Results where " + mine + " order by Id",
              "select * from Filters where " + mine + " order by Id",
              wxString(id < 0 ? "select * from ReportsData order by IdReport" : "select 0")})
        {
            SQLite::TablePtr t = m_db.Query(sql);
            for (int r = 0; t && r < t->GetRowCount(); ++r)
                for (int c = 0; c < t->GetColCount(); ++c)
                    out << t->GetCell(r, c) << (c + 1 < t->GetColCount() ? "|" : "\n");
        }
        return out;
    }

    // The order of these members matters: m_path is made from m_experiment and m_host from m_path.
    // Members are destroyed in reverse, so the database object goes before the temporary
    // experiment that holds its file.
    testlib::TempExperiment m_experiment;
    wxString m_path = m_experiment.Path();
    FakeExperimentHost m_host{m_path, m_path};
    testlib::UiRecorder m_ui;
    SQLite::Database m_db;
};

// The saved and the loaded protocol are compared as wholes, after the two things that rightly
// differ, the picture and the behaviour's protocol id, have been made equal. Single fields are
// then checked by name, which also tells which one went wrong.
TEST_F(ProtocolRows, WholeProtocolRoundTrips)
{
    CProtocol saved;
    Fill(saved);
    ASSERT_TRUE(WriteProtocol(m_db, saved, false));
    ASSERT_GT(saved.m_Id, 0);
    for (const auto& r : saved.m_Results)
        EXPECT_GT(r->m_Id, 0);
    for (const auto& f : saved.m_Filters)
    {
        EXPECT_GT(f->m_Id, 0);
        EXPECT_EQ(f->m_IdProtocol, saved.m_Id);
    }
    EXPECT_TRUE(m_ui.Boxes().empty());
    // One save gives one notice, although it writes rows in several tables.
    EXPECT_EQ(m_host.m_nModified, 1);

    auto loaded = Load(saved.m_Id);
    // JPEG is lossy: the first encoding is the reference, and the stored bytes come back as they were.
    const std::vector<std::uint8_t> jpeg = StoredScreenShot(saved.m_Id);
    ASSERT_FALSE(jpeg.empty());
    // The saved object still holds the raw pixels. With the stored encoding in its place, both
    // sides stem from the same bytes.
    saved.m_Image.SetFromJpeg(jpeg);
    // Behaviours take the id of the protocol they are read with.
    EXPECT_EQ(loaded->m_Behaviors.m_Items[0]->m_IdProtocol, saved.m_Id);
    // The behaviour in Fill was made before the protocol had an id, so the saved side is brought
    // in line before the comparison.
    saved.m_Behaviors.m_Items[0]->m_IdProtocol = saved.m_Id;
    bool affects = false;
    EXPECT_FALSE(loaded->IsDifferent(saved, affects));
    EXPECT_EQ(loaded->m_Name, saved.m_Name);
    EXPECT_EQ(loaded->m_Notes, saved.m_Notes);
    EXPECT_EQ(loaded->m_Events.size(), 2u);
    EXPECT_EQ(loaded->m_Actions.size(), 2u);
    EXPECT_EQ(loaded->m_Diagram, kFlow);
    EXPECT_EQ(loaded->m_Behaviors.m_Items.size(), 1u);
    EXPECT_EQ(loaded->m_Behaviors.m_Items[0]->m_Name, saved.m_Behaviors.m_Items[0]->m_Name);
    EXPECT_EQ(loaded->m_Zones.FormatSecondaryArenas(), saved.m_Zones.FormatSecondaryArenas());
    EXPECT_EQ(loaded->m_Zones.m_MaxIdZone, 9);
    EXPECT_EQ(loaded->m_Zones.m_RulerLength, 50);
    EXPECT_EQ(loaded->m_Zones.m_RulerUnit, 0);
    EXPECT_GT(loaded->m_Zones.GetRulerScale(), 0);
    EXPECT_TRUE(loaded->m_AllowDifferentSizes);
    EXPECT_EQ(loaded->m_InactivityUnit, 0);
    EXPECT_EQ(loaded->m_FormatRecordNoA, kFourccFMP4);

    // Each kind comes back as itself, in id order.
    ASSERT_EQ(loaded->m_Zones.GetZoneCount(), 8);
    // In the order in which Fill adds the zones, the entry at index i belonging to id i + 1.
    const ZoneKind types[] = {ZoneKind::Rectangle, ZoneKind::Rectangle, ZoneKind::Ellipse,
                              ZoneKind::RoundRect, ZoneKind::Line,      ZoneKind::Ruler,
                              ZoneKind::Polygon,   ZoneKind::Combined};
    for (int i = 0; i < 8; ++i)
    {
        const CDrawObj* zone = loaded->m_Zones.GetZone(i);
        EXPECT_EQ(zone->GetId(), i + 1);
        EXPECT_EQ(zone->GetTypeRect(), types[i]) << i;
        // The zones have to point to the layer of the protocol just loaded, not to one that was
        // only used while reading.
        EXPECT_EQ(zone->m_pOwner, &loaded->m_Zones);
    }
    EXPECT_TRUE(loaded->m_Zones.GetZone(0)->IsArena());
    EXPECT_NE(dynamic_cast<const CDrawPoly*>(loaded->m_Zones.GetZone(6)), nullptr);
    const auto* combined = dynamic_cast<const CDrawBoolean*>(loaded->m_Zones.GetZone(7));
    ASSERT_NE(combined, nullptr);
    EXPECT_EQ(combined->GetMembers(), (std::vector<int>{2, -7}));
    const CDrawObj* corner = loaded->m_Zones.GetZone(1);
    EXPECT_EQ(corner->GetDisplayName(), wxString("Corner 'A'"));
    EXPECT_TRUE(corner->m_bHidden);
    EXPECT_EQ(corner->m_HiddenDistance, 12);
    EXPECT_TRUE(corner->IsMovable());

    // Saving what was read changes no stored value, the picture's bytes included.
    const wxString before = Dump();
    // An unchanged picture has to keep the bytes it was read from, since encoding decoded JPEG
    // pixels again does not in general give the same bytes. The ids of results and filters have to
    // stay as well, because the dump contains them.
    ASSERT_TRUE(WriteProtocol(m_db, *loaded, false));
    EXPECT_EQ(Dump(), before);
}

// The Protocols row as the file holds it, read back with plain SQL.
TEST_F(ProtocolRows, RowCellsAreStoredAsTheyStand)
{
    CProtocol saved;
    Fill(saved);
    ASSERT_TRUE(WriteProtocol(m_db, saved, false));
    SQLite::TablePtr t = m_db.Query(
        "select Name, Notes, Width, Height, RulerLength, RulerUnit, Source, Webcam, MaxFps, Crop, Diagram, "
        "MaxDuration, MaxTypeDuration, DelayRecordNoA, TypeDelayRecordNoA, FormatRecordNoA, "
        "DurationRecordNoA, "
        "TypeDurationRecordNoA, SecArenas, HeadDetection, InactivityDelay, InactivityUnit, Params, "
        "Behaviors, "
        "NameTestAuto, MaxIdZone from Protocols where Id=?",
        {saved.m_Id});
    ASSERT_TRUE(t.MoveFirst());
    // In the order of the columns in the select above. The source lies inside the experiment
    // folder and is therefore expected in its relative form with backslashes.
    const std::vector<wxString> stored{saved.m_Name,
                                       saved.m_Notes,
                                       "640",
                                       "480",
                                       "50",
                                       "0",
                                       "..\\videos\\day 1.avi",
                                       "0",
                                       "25",
                                       "0",
                                       kFlow,
                                       "10",
                                       "1",
                                       "3",
                                       "2",
                                       wxString::Format("%u", kFourccFMP4),
                                       "4",
                                       "1",
                                       "2|Main|1|Left;10;20;100;200",
                                       "1",
                                       "1500",
                                       "0",
                                       "0|1|",
                                       FormatBehaviorDefs(saved.m_Behaviors),
                                       "Test %n",
                                       "9"};
    // Checked first because the loop below indexes both by the same column number.
    ASSERT_EQ(t->GetColCount(), static_cast<int>(stored.size()));
    for (int col = 0; col < t->GetColCount(); ++col)
        EXPECT_EQ(t->GetCell(0, col), stored[static_cast<size_t>(col)]) << t->GetColName(col);
    // The Behaviors cell was compared with the output of the same formatter, which would also
    // match if both were empty. This makes sure that the behaviour is really in it.
    EXPECT_TRUE(FormatBehaviorDefs(saved.m_Behaviors).Contains("Grooming"));
}

// A Protocols table that lacks columns (a file being upgraded) is read as before, a missing column
// as an empty cell, and the read says which column it missed.
TEST_F(ProtocolRows, RowLackingColumnsReadsThemAsEmptyAndSaysSo)
{
    // SetUp made the table with its columns; dropping two of them leaves the table of an
    // experiment that lacks them.
    ASSERT_EQ(m_db.Execute("alter table Protocols drop column InactivityDelay"), SQLITE_OK);
    ASSERT_EQ(m_db.Execute("alter table Protocols drop column MaxIdZone"), SQLITE_OK);
    ASSERT_EQ(
        m_db.Execute("insert into Protocols (Id, Name, Width, Height, RulerLength, RulerUnit, MaxDuration) "
                     "values (5, 'Old', 320, 240, 30, 0, 7)"),
        SQLITE_OK);
    SQLite::TablePtr row = m_db.Query("select * from Protocols where Id=5");
    ASSERT_TRUE(row.MoveFirst());
    CProtocol protocol;
    // Gives the delay a value other than 0, as the check below confirms. The 0 found after the
    // read then shows that a missing column is treated as an empty cell and not passed over.
    protocol.Reset();
    protocol.m_Id = 5;
    ASSERT_EQ(protocol.m_InactivityDelay, 1);
    // Takes the row already fetched, where LoadProtocolRow takes an id. The fields whose columns
    // exist have to be filled in spite of the error that is left on the database.
    LoadProtocol(m_db, protocol, *row);
    EXPECT_EQ(m_db.GetLastError(), SQLite::kMissingColumnError);
    EXPECT_TRUE(m_db.GetErrorMessage().Contains("InactivityDelay")) << m_db.GetErrorMessage();
    EXPECT_EQ(protocol.m_Name, "Old");
    EXPECT_EQ(protocol.m_Zones.m_Width, 320);
    EXPECT_EQ(protocol.m_Zones.m_RulerLength, 30);
    EXPECT_EQ(protocol.m_Zones.m_RulerUnit, 0);
    EXPECT_EQ(protocol.m_MaxDuration, 7);
    EXPECT_EQ(protocol.m_InactivityDelay, 0);
    EXPECT_EQ(protocol.m_Zones.m_MaxIdZone, 0);
}

// Only one protocol is stored, so the next id has no row. The object passed in has to keep its own
// id and name; a caller must not find it half cleared after a false.
TEST_F(ProtocolRows, AMissingRowLoadsNothing)
{
    CProtocol saved;
    Fill(saved);
    ASSERT_TRUE(WriteProtocol(m_db, saved, false));
    CProtocol protocol;
    protocol.m_Id = 77;
    protocol.m_Name = "kept";
    EXPECT_FALSE(LoadProtocolRow(m_db, protocol, saved.m_Id + 1));
    EXPECT_EQ(protocol.m_Id, 77);
    EXPECT_EQ(protocol.m_Name, "kept");
    EXPECT_EQ(protocol.m_Zones.GetZoneCount(), 0);
}

// Follows one stored picture through a new image, no image and bytes that cannot be decoded.
TEST_F(ProtocolRows, ScreenShotIsStoredAsJpegAndDamagedBytesLoseNothingElse)
{
    CProtocol p;
    Fill(p);
    ASSERT_TRUE(WriteProtocol(m_db, p, false));
    const std::vector<std::uint8_t> jpeg = StoredScreenShot(p.m_Id);
    ASSERT_GE(jpeg.size(), 3u);
    // 0xFF 0xD8 is the marker every JPEG stream starts with. The size was asserted above so that
    // these two reads stay within the vector.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    // A new picture is encoded anew.
    auto loaded = Load(p.m_Id);
    cv::Mat other = MakePicture();
    // OpenCV keeps the channels in the order blue, green, red, so this is plain red. MakePicture
    // returns a new matrix, and filling it touches no other picture.
    other.setTo(cv::Scalar(0, 0, 255));
    loaded->m_Image.SetImage(other);
    ASSERT_TRUE(WriteProtocol(m_db, *loaded, false));
    EXPECT_NE(StoredScreenShot(p.m_Id), jpeg);

    // No picture: NULL, and loading leaves the picture empty.
    loaded->m_Image.Clear();
    ASSERT_TRUE(WriteProtocol(m_db, *loaded, false));
    EXPECT_EQ(Text("select typeof(ScreenShot) from Protocols where Id=?", {p.m_Id}), "null");
    EXPECT_TRUE(Load(p.m_Id)->m_Image.IsEmpty());

    // Bytes that are no image: the picture is empty, the rest of the protocol is read.
    const std::vector<std::uint8_t> broken = {0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37};
    // Written directly into the column, past the encoder. The bytes begin with the JPEG marker, so
    // looking at the start is not enough to reject them; the decoding has to fail.
    ASSERT_EQ(m_db.WriteBlob("update Protocols set ScreenShot=? where Id=?", broken, {p.m_Id}), SQLITE_OK);
    auto damaged = Load(p.m_Id);
    EXPECT_TRUE(damaged->m_Image.IsEmpty());
    EXPECT_EQ(damaged->m_Zones.GetZoneCount(), 8);
    EXPECT_EQ(damaged->m_Results.size(), 2u);
    EXPECT_EQ(damaged->m_Filters.size(), 3u);
}

// A file inside the experiment folder is stored relative to it and comes back as a full path; a
// file elsewhere and a camera name are stored as they are. A camera name must not be treated as a
// path, even with a colon in it.
TEST_F(ProtocolRows, SourceKeepsItsStoredFormAndIsUsedAsAPathOfThisSystem)
{
    struct Case
    {
        const char* what;
        bool camera;
        wxString source; // in memory
        wxString stored;
    };
    const Case cases[] = {
        {"inside the experiment folder", false, Folder() + "videos/day 1.avi", "..\\videos\\day 1.avi"},
        {"elsewhere", false, "/srv/videos/rat.avi", "/srv/videos/rat.avi"},
        {"camera", true, "USB Camera: HD", "USB Camera: HD"},
    };
    for (const Case& c : cases)
    {
        CProtocol p;
        p.m_Name = c.what;
        // The folder is passed along because the same path may lie inside one experiment's folder
        // and outside another's.
        p.m_Zones.SetSource(c.camera, c.source, Folder());
        ASSERT_TRUE(WriteProtocol(m_db, p, false)) << c.what;
        EXPECT_EQ(Text("select Source from Protocols where Id=?", {p.m_Id}), c.stored) << c.what;
        EXPECT_EQ(Text("select Webcam from Protocols where Id=?", {p.m_Id}), c.camera ? "1" : "0") << c.what;
        auto loaded = Load(p.m_Id);
        EXPECT_EQ(loaded->m_Zones.m_Source, c.source) << c.what;
        EXPECT_EQ(loaded->m_Zones.m_bWebcam, c.camera) << c.what;
    }
}

// Reads cells that are empty, NULL, out of range or unreadable. Each has to end in a usable value
// or in a dropped entry, and the rest of the protocol has to be read all the same.
TEST_F(ProtocolRows, ColumnsReadAsTheRowSays)
{
    // A row another program version or a damaged file might hold.
    ASSERT_EQ(
        m_db.Execute("insert into Protocols (Id, Name, Width, Height, Webcam, HeadDetection, InactivityUnit, "
                     "Params, MaxFps, Behaviors) values (5, 'Old', 640, 480, '', '0', NULL, '', '', 'x|y')"),
        SQLITE_OK);
    ASSERT_EQ(m_db.Execute("insert into Zones (Id, IdProtocol, Name, bPoly, TypeRect, Points, PercentEntry, "
                           "PercentExit) values (1, 5, 'wide', 0, 0, '1;2;30;40', 300, -5), "
                           "(2, 5, 'poly', 1, 5, '10;10;50;40|3|10;10|50;10|30;40|', NULL, NULL)"),
              SQLITE_OK);
    // Its own text form gives the second row a Config that can be read; the first row holds
    // 'garbage' and has to be left out, so that only the result with id 2 remains.
    CResultProperties good;
    good.m_Type = 0;
    ASSERT_EQ(
        m_db.Execute("insert into Results (Id, IdProtocol, Name, Config) values (1, 5, 'bad', 'garbage'), "
                     "(2, 5, 'good', ?)",
                     {good.ToText()}),
        SQLITE_OK);
    ASSERT_EQ(
        m_db.Execute("insert into Filters (Id, IdProtocol, Name, Type, Logic) values (1, 5, 'a', 7, ''), "
                     "(2, 5, 'b', -3, 'garbage'), (3, 5, 'c', NULL, ''), (4, 5, 'd', 2, '')"),
        SQLITE_OK);

    auto p = Load(5);
    EXPECT_FALSE(p->m_Zones.m_bWebcam);
    EXPECT_FALSE(p->m_HeadDetection);
    // The cell is NULL and is read as 1, not as 0.
    EXPECT_EQ(p->m_InactivityUnit, 1);
    EXPECT_FALSE(p->m_AllowDifferentSizes);
    EXPECT_EQ(p->m_Zones.m_MaxFps, 0);
    // 'x|y' is no list of behaviours and gives an empty one.
    EXPECT_TRUE(p->m_Behaviors.m_Items.empty());
    ASSERT_EQ(p->m_Zones.GetZoneCount(), 2);
    // Percentages stay percentages whatever the file holds; a NULL gives the defaults.
    EXPECT_EQ(p->m_Zones.GetZone(0)->m_PercentEntry, 100);
    // The row of zone 1 holds 300 and -5, which are brought to 100 and 0. Zone 2 holds NULL in
    // both columns and gets 70 and 50.
    EXPECT_EQ(p->m_Zones.GetZone(0)->m_PercentExit, 0);
    EXPECT_EQ(p->m_Zones.GetZone(1)->m_PercentEntry, 70);
    EXPECT_EQ(p->m_Zones.GetZone(1)->m_PercentExit, 50);
    EXPECT_TRUE(p->m_Zones.GetZone(1)->IsPolygon());
    ASSERT_EQ(p->m_Results.size(), 1u);
    EXPECT_EQ(p->m_Results[0]->m_Id, 2);
    ASSERT_EQ(p->m_Filters.size(), 4u);
    const int types[] = {1, 1, 0, 2};
    // The stored types are 7, -3, NULL and 2: the two outside the known range become 1, NULL
    // becomes 0, and 2 stays. No filter is dropped for its type.
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p->m_Filters[i]->m_Type, types[i]) << i;
        EXPECT_EQ(p->m_Filters[i]->m_IdProtocol, 5);
    }
    // The Logic cell of this filter is 'garbage', and the field id is then -2.
    EXPECT_EQ(p->m_Filters[1]->m_IdField1, -2);
}

// The limit holds when writing as well as when reading: 200 and 101 are both stored as 100.
TEST_F(ProtocolRows, PercentagesAreStoredWithinAHundred)
{
    CProtocol p;
    auto& zone = AddZone(p, std::make_unique<CDrawRect>(CRect{1, 2, 30, 40}), 1, "z");
    zone.m_PercentEntry = 200;
    zone.m_PercentExit = 101;
    ASSERT_TRUE(WriteProtocol(m_db, p, false));
    EXPECT_EQ(Text("select PercentEntry || ',' || PercentExit from Zones where IdProtocol=?", {p.m_Id}),
              "100,100");
    // The protocol in memory is not changed by its save.
    EXPECT_EQ(zone.m_PercentEntry, 200);
}

// A save brings the stored rows in line with the arrays: rows of kept entries are updated under
// their ids, rows of removed entries go, and new entries are inserted. Rows of other protocols
// must stay untouched even when an id collides.
TEST_F(ProtocolRows, ResultAndFilterRowsFollowTheProtocolsArrays)
{
    CProtocol p;
    Fill(p);
    ASSERT_TRUE(WriteProtocol(m_db, p, false));
    // Remembered now, because the second definition is destroyed below while its id is still
    // needed for comparison.
    const int first = p.m_Results[0]->m_Id;
    const int second = p.m_Results[1]->m_Id;
    // Another protocol's rows, one of them with the id the next save asks for.
    ASSERT_EQ(
        m_db.Execute("insert into Results (Id, IdProtocol, Name, Config) values (50, 99, 'other', 'x')"),
        SQLITE_OK);
    ASSERT_EQ(
        m_db.Execute("insert into ReportsData (IdReport, IdTest, Data) values (?, 1, x'11'), (?, 2, x'22'),"
                     " (50, 1, x'33')",
                     {first, second}),
        SQLITE_OK);

    // The first kept and renamed, the second removed, one new, one under an id of the other protocol's.
    p.m_Results[0]->m_Name = "Renamed";
    p.m_Results.erase(p.m_Results.begin() + 1);
    p.m_Results.push_back(std::make_unique<CResultProperties>());
    p.m_Results.back()->m_Type = 0;
    p.m_Results.push_back(std::make_unique<CResultProperties>());
    p.m_Results.back()->m_Type = 0;
    // Id 50 belongs to a row of protocol 99. The save has to give this result another id instead
    // of overwriting that row.
    p.m_Results.back()->m_Id = 50;
    p.m_Filters.clear();
    int marked = 0;
    // Here the third argument is true and a callback is passed; the callback has to run exactly
    // once for the whole save.
    ASSERT_TRUE(WriteProtocol(m_db, p, true, [&marked] { ++marked; }));

    EXPECT_EQ(p.m_Results[0]->m_Id, first);
    // The new result must not take over the id of the one just removed; it gets a higher one.
    EXPECT_GT(p.m_Results[1]->m_Id, second);
    EXPECT_NE(p.m_Results[2]->m_Id, 50);
    // Sorted by id, the three names are "Renamed" and two empty ones, which joined by commas give
    // "Renamed,,". The count of rows is thus checked too.
    EXPECT_EQ(
        Text("select group_concat(Name, ',') from (select Name from Results where IdProtocol=? order by Id)",
             {p.m_Id}),
        "Renamed,,");
    EXPECT_EQ(Text("select Name from Results where Id=50"), "other");
    EXPECT_EQ(Text("select count(*) from Filters where IdProtocol=?", {p.m_Id}), "0");
    // Cached values of the protocol's reports go, another protocol's stay.
    EXPECT_EQ(Text("select count(*) from ReportsData where IdReport=?", {first}), "0");
    EXPECT_EQ(Text("select count(*) from ReportsData where IdReport=50"), "1");
    EXPECT_EQ(marked, 1);
}

TEST_F(ProtocolRows, CopyNames)
{
    struct Case
    {
        std::vector<const char*> taken;
        const char* expected;
    };
    // The name of a first copy in the language in use. In the cases below "@" stands for it, so
    // the test does not depend on the translation.
    const wxString copy = FormatLang(IDS_NAME_COPY_FMT, wxString("Maze"));
    const Case cases[] = {
        {{"Maze"}, ""},
        {{"Maze", "@"}, " ( 2 )"},
        {{"@", "@ ( 2 )"}, " ( 3 )"},
        {{"@", "@ ( 2 )", "@ ( 3 )", "@ ( 4 )", "@ ( 5 )", "@ ( 6 )", "@ ( 7 )", "@ ( 8 )", "@ ( 9 )",
          "@ ( 10 )", "@ ( 11 )"},
         " ( 11 )"},
    };
    // With only "Maze" taken the copy gets no number; with the plain copy name taken too it gets
    // 2, and with that one taken as well it gets 3.
    for (const Case& c : cases)
    {
        CProtocolArray protocols;
        for (const char* name : c.taken)
        {
            protocols.push_back(std::make_unique<CProtocol>());
            wxString n(name);
            n.Replace("@", copy);
            protocols.back()->m_Name = n;
        }
        EXPECT_EQ(MakeProtocolCopyName("Maze", protocols), copy + c.expected);
    }
    // Names are compared case-sensitively.
    CProtocolArray upper;
    upper.push_back(std::make_unique<CProtocol>());
    upper.back()->m_Name = copy.Upper();
    EXPECT_EQ(MakeProtocolCopyName("Maze", upper), copy);
}

// CopyProtocol turns the object it is given into the copy: the loaded original gets a new id, a
// new name and fewer filters, while the stored original stays as it was.
TEST_F(ProtocolRows, CopyIsWrittenUnderNewIdsAndJoinsTheList)
{
    CProtocolArray protocols;
    auto original = std::make_unique<CProtocol>();
    Fill(*original);
    ASSERT_TRUE(WriteProtocol(m_db, *original, false));
    const int originalId = original->m_Id;
    protocols.push_back(std::move(original));
    // Only the rows of the original, because the tables as a whole will grow by the copy.
    const wxString stored = Dump(originalId);

    auto copy = Load(originalId);
    int marked = 0;
    std::vector<std::pair<int, int>> fieldCopies;
    tProtocolCopyContext context;
    // The list serves both to find a free name and to take the new protocol in.
    context.m_pProtocols = &protocols;
    CFieldArray fields;
    context.m_pFields = &fields;
    context.m_MarkResultsOutOfDate = [&marked] { ++marked; };
    // Records the ids instead of copying fields. The callback has to run once, with the original's
    // id first and the new one second.
    context.m_CopyProtocolFields = [&fieldCopies](SQLite::Database&, int from, int to)
    { fieldCopies.emplace_back(from, to); };
    ASSERT_TRUE(CopyProtocol(m_db, *copy, context));

    EXPECT_NE(copy->m_Id, originalId);
    EXPECT_EQ(copy->m_Name, FormatLang(IDS_NAME_COPY_FMT, protocols[0]->m_Name));
    EXPECT_EQ(fieldCopies, (std::vector<std::pair<int, int>>{{originalId, copy->m_Id}}));
    EXPECT_EQ(marked, 1);
    ASSERT_EQ(protocols.size(), 2u);
    // The list owns an entry of its own with the same id; the object passed in still belongs to
    // the test and is used further on.
    EXPECT_EQ(protocols[1]->m_Id, copy->m_Id);
    // The hand-made list of tests cannot follow the copy.
    EXPECT_EQ(copy->m_Filters.size(), 2u);

    // The original's rows are untouched; the copy's stored ids are those it holds.
    auto reloaded = Load(copy->m_Id);
    // The sizes are asserted before the loops, which index both arrays.
    ASSERT_EQ(reloaded->m_Results.size(), copy->m_Results.size());
    for (size_t i = 0; i < copy->m_Results.size(); ++i)
        EXPECT_EQ(reloaded->m_Results[i]->m_Id, copy->m_Results[i]->m_Id);
    ASSERT_EQ(reloaded->m_Filters.size(), copy->m_Filters.size());
    for (size_t i = 0; i < copy->m_Filters.size(); ++i)
        EXPECT_EQ(reloaded->m_Filters[i]->m_Id, copy->m_Filters[i]->m_Id);
    EXPECT_EQ(reloaded->m_Zones.GetZoneCount(), 8);
    EXPECT_FALSE(reloaded->m_Image.IsEmpty());
    // The copy has to carry the same bytes, not a second encoding of the picture.
    EXPECT_EQ(StoredScreenShot(copy->m_Id), StoredScreenShot(originalId));
    auto first = Load(originalId);
    EXPECT_EQ(first->m_Name, protocols[0]->m_Name);
    EXPECT_EQ(first->m_Filters.size(), 3u);
    EXPECT_EQ(Dump(originalId), stored);
}

// A zone id of 0 or one used twice is replaced when a protocol is loaded or a layer copied, and
// everything that names the zone has to change with it. The new ids must then stay the same over
// copying, saving and loading.
TEST_F(ProtocolRows, ZonesWithoutAUniqueIdTakeNewOnesAndReferencesFollow)
{
    // The arena stored with id 0 beside zones 1 and 2, named by a combined zone, an event of the
    // flow and a result's zone selection.
    CProtocol first;
    first.m_Zones.m_MaxIdZone = 0;
    // Saved as 9 at first; the statements further down turn the zone's id and every mention of it
    // into 0.
    AddZone(first, std::make_unique<CDrawRect>(CRect{0, 0, 639, 479}), 9, "Arena").SetArena(true);
    AddZone(first, std::make_unique<CDrawRect>(CRect{10, 10, 100, 100}), 1, "Left");
    AddZone(first, std::make_unique<CDrawRect>(CRect{200, 10, 300, 100}), 2, "Right");
    auto& combined = AddZone(first, std::make_unique<CDrawBoolean>(CRect{}), 4, "Arena and left");
    combined.m_Members = {9, 1};
    first.BuildEventsActionsFromFlow("uml_event:144.000000,72.000000,344.000000,192.000000,Event,10,0,"
                                     "2|1|6|9|30|2|2|-1|0|0|;");
    auto result = std::make_unique<CResultProperties>();
    result->m_Type = 0;
    result->m_Selection = ",9,2,";
    first.m_Results.push_back(std::move(result));
    ASSERT_TRUE(WriteProtocol(m_db, first, false));
    // Two zones of id 3 in another protocol; references by that id found the first of them.
    CProtocol second;
    AddZone(second, std::make_unique<CDrawRect>(CRect{0, 0, 50, 50}), 3, "First three");
    AddZone(second, std::make_unique<CDrawRect>(CRect{60, 0, 90, 50}), 6, "Second three");
    ASSERT_TRUE(WriteProtocol(m_db, second, false));
    // Besides the zone's own row, the id 9 is replaced in the members of the combined zone, in the
    // flow and in the result's selection. MaxIdZone becomes 0 in both protocols, so it gives no
    // hint of the ids in use. The last statement makes the second protocol hold id 3 twice.
    for (const char* sql :
         {"update Zones set Id=0 where Id=9",
          "update Zones set Points=replace(Points, ';9;', ';0;') where Id=4",
          "update Protocols set Diagram=replace(Diagram, '|6|9|', '|6|0|'), MaxIdZone=0",
          "update Results set Config=replace(Config, ',9,', ',0,')", "update Zones set Id=3 where Id=6"})
        ASSERT_EQ(m_db.Execute(sql), SQLITE_OK) << sql;

    // Sorted because the order can differ between the rounds: the arena is read first while its id
    // is 0 and last once it is stored under 5.
    auto ids = [](const CProtocol& p)
    {
        std::vector<int> out;
        for (const auto& zone : p.m_Zones.GetZones())
            out.push_back(zone->GetId());
        // Stored zones come back in id order.
        std::sort(out.begin(), out.end());
        return out;
    };
    // Loaded, copied as the experiment keeps it, saved and loaded again: the same answers.
    auto loaded = Load(first.m_Id);
    // The stored ids are 0, 1, 2 and 4. The arena gets one more than the highest in use, 4 + 1 =
    // 5, although the stored maximum says 0; the free 3 is not used.
    ASSERT_EQ(ids(*loaded), (std::vector<int>{1, 2, 4, 5}));
    // The first round works on ids replaced while loading, the second on those the first one
    // saved. Another renumbering in the second round would show as different ids.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        CProtocol copy(*loaded);
        EXPECT_EQ(ids(copy), (std::vector<int>{1, 2, 4, 5}));
        EXPECT_TRUE(copy.m_Zones.FindObjectById(5)->IsArena());
        const auto* members = dynamic_cast<const CDrawBoolean*>(copy.m_Zones.FindObjectById(4));
        ASSERT_NE(members, nullptr);
        EXPECT_EQ(members->GetMembers(), (std::vector<int>{5, 1}));
        ASSERT_EQ(copy.m_Events.size(), 1u);
        EXPECT_EQ(copy.m_Events[0]->m_IdZone, 5);
        // The flow is stored as text and the events are built from it, so the text has to carry
        // the new id too; otherwise the old one would return with the next load.
        EXPECT_TRUE(copy.m_Diagram.Contains(",Event,10,0,2|1|6|5|30|")) << copy.m_Diagram;
        ASSERT_EQ(copy.m_Results.size(), 1u);
        EXPECT_EQ(copy.m_Results[0]->m_Selection, ",5,2,");
        ASSERT_TRUE(WriteProtocol(m_db, copy, false));
        loaded = Load(first.m_Id);
    }

    auto twice = Load(second.m_Id);
    // The first zone keeps 3, so references to 3 go on meaning the same zone, and the second gets
    // 3 + 1 = 4.
    ASSERT_EQ(ids(*twice), (std::vector<int>{3, 4}));
    EXPECT_EQ(twice->m_Zones.FindObjectById(3)->m_Name, "First three");
    CProtocol copy(*twice);
    EXPECT_EQ(ids(copy), (std::vector<int>{3, 4}));

    // A layer copied before it was made unique: new ids above every id, the zones still to
    // copy included.
    CProtocol unloaded;
    AddZone(unloaded, std::make_unique<CDrawRect>(CRect{0, 0, 639, 479}), 0, "Arena").SetArena(true);
    AddZone(unloaded, std::make_unique<CDrawRect>(CRect{10, 10, 100, 100}), 1, "Left");
    AddZone(unloaded, std::make_unique<CDrawRect>(CRect{200, 10, 300, 100}), 2, "Right");
    unloaded.m_Zones.m_MaxIdZone = 0;
    CLstZones layer;
    layer.CopyFrom(unloaded.m_Zones);
    std::vector<int> copied;
    for (const auto& zone : layer.GetZones())
        copied.push_back(zone->GetId());
    // The arena is copied first, when no other zone is in the new layer yet. Counting only the
    // zones already copied would give it 1, which "Left" holds; counting the whole source gives 2
    // + 1 = 3.
    EXPECT_EQ(copied, (std::vector<int>{3, 1, 2}));

    // Saving refuses a layer that still holds two zones under one id, and says so.
    m_ui.Clear();
    const wxString stored = Dump(second.m_Id);
    // Sets the second zone's id from 4 back to 3 directly, after the load had made the ids unique.
    twice->m_Zones.GetZone(1)->SetId(3);
    EXPECT_FALSE(WriteProtocol(m_db, *twice, false));
    EXPECT_EQ(Dump(second.m_Id), stored);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_TRUE(m_ui.Boxes()[0].text.Contains("two zones share an id")) << m_ui.Boxes()[0].text;
}

// What keeps a write from ending: each must leave the file as it was and say why.
enum class Obstacle
{
    FailingStatement, // a statement halfway fails
    WriteLock,        // another connection writes for 0.6 s
    ReadLock          // another connection reads for 0.6 s, so the commit cannot take the file
};

class ProtocolRowsFailure : public ProtocolRows, public testing::WithParamInterface<Obstacle>
{
};

// Saves a protocol, obstructs the save of an edited version, and checks that the tables, the ids
// in memory and the count of notices are as before. The same object then has to save without
// trouble once the obstacle is gone.
TEST_P(ProtocolRowsFailure, FailedWriteKeepsWhatIsStoredAndIsReported)
{
    CProtocol p;
    Fill(p);
    ASSERT_TRUE(WriteProtocol(m_db, p, false));
    auto edited = Load(p.m_Id);
    const wxString before = Dump();
    // Taken before the edit, so these are the ids the object has to return to after the rollback.
    const tProtocolIds ids = GetProtocolIds(*edited);

    // The edit: a new name, a zone renamed, a new result and filter, another picture.
    edited->m_Name = "Edited";
    // Together the edits touch the tables Protocols, Zones, Results and Filters, so a write that
    // was only partly undone would show in the dump of any of them.
    edited->m_Zones.GetZone(2)->SetName("Moved");
    edited->m_Results.push_back(std::make_unique<CResultProperties>());
    edited->m_Results.back()->m_Type = 0;
    edited->m_Filters.push_back(std::make_unique<CFilter>());
    edited->m_Image.SetImage(cv::Mat(8, 8, CV_8UC3, cv::Scalar(1, 2, 3)));

    // Has to be a connection of its own, since SQLite does not lock a connection out of the file
    // by its own transaction.
    SQLite::Database other;
    ASSERT_EQ(other.Open(m_path), SQLITE_OK);
    // Declared after the connection that its thread uses by reference. It is therefore destroyed
    // first, and std::jthread joins in its destructor, so the connection outlives the thread even
    // when an ASSERT leaves the test early.
    std::jthread holder;
    wxString expectedMessage;
    switch (GetParam())
    {
    case Obstacle::FailingStatement:
        // The trigger is part of the file's schema and so works on the other connection too. It
        // refuses the new filter inside the save's transaction, and what was written there before
        // has to be undone.
        ASSERT_EQ(other.Execute("create trigger NoFilter before insert on Filters begin select "
                                "raise(abort, 'filters refused'); end"),
                  SQLITE_OK);
        expectedMessage = "filters refused";
        break;
    case Obstacle::WriteLock:
        ASSERT_TRUE(other.BeginTransaction());
        holder = std::jthread(
            [&other]
            {
                // The save has to give up within this time. One that waited longer would find the
                // lock released and succeed, and the check for a failure would not hold.
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                other.RollbackTransaction();
            });
        expectedMessage = "locked";
        break;
    case Obstacle::ReadLock:
        ASSERT_EQ(other.Execute("begin"), SQLITE_OK);
        // A plain "begin" takes no lock yet; this first read does, and the open transaction keeps
        // it. The writer can then still make its changes and is stopped only at the commit.
        ASSERT_TRUE(other.Query("select count(*) from Protocols").MoveFirst());
        holder = std::jthread(
            [&other]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                other.RollbackTransaction();
            });
        expectedMessage = "locked";
        break;
    }
    EXPECT_FALSE(WriteProtocol(m_db, *edited, false));
    // There is no thread in the trigger case, and joining an empty one would throw. Otherwise the
    // lock has to be gone before the dumps and the second save below.
    if (holder.joinable())
        holder.join();
    if (GetParam() == Obstacle::FailingStatement)
    {
        // The save tried again below inserts a filter too and would be refused in the same way.
        ASSERT_EQ(other.Execute("drop trigger NoFilter"), SQLITE_OK);
    }

    const auto boxes = m_ui.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the first line of the translated message is compared, because the text has further
    // parts that depend on the error. The check below looks for the database's own reason among
    // them.
    EXPECT_TRUE(boxes[0].text.StartsWith(LangString(IDS_MSG_DB_WRITE_ERROR).BeforeFirst('\n')))
        << boxes[0].text;
    EXPECT_TRUE(boxes[0].text.Contains(expectedMessage)) << boxes[0].text;
    EXPECT_EQ(Dump(), before);
    // Still the one notice of the first save; a save that was rolled back must not report a
    // change.
    EXPECT_EQ(m_host.m_nModified, 1);
    // The ids handed out by the rolled-back write are taken back, so a new try inserts again.
    const tProtocolIds after = GetProtocolIds(*edited);
    // The protocol was stored before, so it keeps its id; only the new result and the new filter
    // go back to -1.
    EXPECT_EQ(after.m_Protocol, ids.m_Protocol);
    EXPECT_EQ(after.m_Results.back(), -1);
    EXPECT_EQ(after.m_Filters.back(), -1);
    ASSERT_TRUE(WriteProtocol(m_db, *edited, false));
    auto retried = Load(p.m_Id);
    EXPECT_EQ(retried->m_Name, "Edited");
    // Two results and three filters from Fill, and one of each from the edit.
    EXPECT_EQ(retried->m_Results.size(), 3u);
    EXPECT_EQ(retried->m_Filters.size(), 4u);
}

// The returned text becomes part of the test's name, where googletest takes only letters, digits
// and underscores and wants each name once. A new Obstacle needs a case here and a value in the
// suite below.
std::string ObstacleName(const testing::TestParamInfo<Obstacle>& info)
{
    switch (info.param)
    {
    case Obstacle::FailingStatement:
        return "FailingStatement";
    case Obstacle::WriteLock:
        return "WriteLock";
    case Obstacle::ReadLock:
        return "ReadLock";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Obstacles, ProtocolRowsFailure,
                         testing::Values(Obstacle::FailingStatement, Obstacle::WriteLock, Obstacle::ReadLock),
                         ObstacleName);

// When another connection holds the write lock, a copy must leave no trace: no rows, no entry in
// the list, and one message box.
TEST_F(ProtocolRows, CopyOnABusyFileWritesNothing)
{
    CProtocolArray protocols;
    CProtocol p;
    Fill(p);
    ASSERT_TRUE(WriteProtocol(m_db, p, false));
    const wxString before = Dump();
    SQLite::Database other;
    ASSERT_EQ(other.Open(m_path), SQLITE_OK);
    ASSERT_TRUE(other.BeginTransaction());
    std::jthread holder(
        [&other]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            other.RollbackTransaction();
        });
    // Reading has to work while the other connection's transaction is open; only the write that
    // follows is shut out.
    auto copy = Load(p.m_Id);
    tProtocolCopyContext context;
    context.m_pProtocols = &protocols;
    EXPECT_FALSE(CopyProtocol(m_db, *copy, context));
    // Waits until the other transaction has been rolled back, so that the dump below reads a file
    // nobody holds.
    holder.join();
    // The object does not fall back to the original's id. With that id a later save would write
    // over the original; with -1 it counts as not yet stored.
    EXPECT_EQ(copy->m_Id, -1);
    EXPECT_TRUE(protocols.empty());
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(m_ui.Boxes().size(), 1u);
}

// A test counts as analysed when its date is neither 0 nor NULL. Protocol 4 has no tests at all
// and gives no as well.
TEST_F(ProtocolRows, AnalysedTestsOfAProtocol)
{
    ASSERT_EQ(
        m_db.Execute("insert into Tests (IdProtocol, DateAnalyse) values (1, 0), (2, 1700000000), (3, NULL)"),
        SQLITE_OK);
    EXPECT_FALSE(CountAnalysedTestsOfProtocol(m_db, 1));
    EXPECT_TRUE(CountAnalysedTestsOfProtocol(m_db, 2));
    EXPECT_FALSE(CountAnalysedTestsOfProtocol(m_db, 3));
    EXPECT_FALSE(CountAnalysedTestsOfProtocol(m_db, 4));
    // Never opened. The answer has to be no, although the same question on the open database gives
    // yes for protocol 2.
    SQLite::Database closed;
    EXPECT_FALSE(CountAnalysedTestsOfProtocol(closed, 2));
}

} // namespace
