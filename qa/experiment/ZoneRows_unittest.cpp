/*
 * Checks how zones travel between CDrawRect objects and rows of the Zones table through
 * WriteZoneRows, InsertZoneRow and ReadZoneRows. Each test starts with an empty table in a new
 * database, fills it by saving zones or by raw SQL, then looks at the stored cells, the zones read
 * back, or both. Raw SQL supplies content such as null cells, unknown shapes or a table that lacks
 * columns. Reads take a protocol id and a frame size, and the size matters when a row's points are
 * all zero.
 */
#include "core/AppCore.h"
#include "db/RowColumns.h"
#include "db/SQLite.h"
#include "experiment/ZoneRows.h"
#include "testlib/TempDir.h"
#include "zones/DrawRect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

// The table as a new experiment file creates it.
const char* const kCreateZones =
    "create table Zones(Id integer, IdProtocol integer, Name text default '', bArena integer default 0, "
    "bPoly "
    "integer default 0, TypeRect integer default 0, Points text default '', LineColor integer default "
    "16610052, LineWidth integer default 2, BkgColor integer default 16777215, BkgStyle integer default 0, "
    "BkgHatch integer default 3, BkgOutside integer default 0, Ordre integer default 0, DetectInZone integer "
    "default 0, PercentEntry integer default 70, PercentExit integer default 50, CountEntryIfInZoneAtStart "
    "integer default 0, HiddenZone text default '', bMovable integer default 0)";

class ZoneRows : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a database
        // that did not open or has no table.
        ASSERT_EQ(m_db.Open(m_dir.FileW("experiment.mvdb")), 0);
        ASSERT_EQ(m_db.Execute(kCreateZones), 0);
    }

    // Reads the protocol's zones without a layer, for a 640 by 480 frame, and hands the first to
    // the caller. The count is checked with EXPECT because gtest's fatal assertions need a
    // function returning void. An empty result therefore comes back as null, and callers must
    // assert the pointer before using it.
    std::unique_ptr<CDrawObj> ReadOne(int protocolId = 1)
    {
        auto zones = ReadZoneRows(m_db, protocolId, nullptr, 640, 480);
        EXPECT_EQ(zones.size(), 1u);
        return zones.empty() ? nullptr : std::move(zones.front());
    }

    // Declared before m_db on purpose: members are destroyed in reverse order, so the database
    // object is gone before the directory's destructor runs.
    testlib::TempDir m_dir;
    SQLite::Database m_db;
};

TEST_F(ZoneRows, DefaultZoneWritesItsDefaults)
{
    CDrawRect zone(CRect{10, 20, 30, 40});
    zone.SetId(5);
    // The apostrophe would end a quoted SQL literal early, so this name shows that the text
    // reaches the cell unchanged.
    zone.SetName("O'Brien");
    ASSERT_EQ(WriteZoneRows(m_db, 1, {&zone}), 0);

    SQLite::TablePtr row = m_db.Query("select * from Zones");
    ASSERT_TRUE(row.MoveFirst());
    // The four fields are a leading 0, the hidden flag, the distance and the unit. The column's
    // own default is an empty string, so this value must come from the writer.
    EXPECT_EQ(row->GetString("HiddenZone"), "0|0|5|0");
    EXPECT_EQ(row->GetString("Name"), "O'Brien");
    EXPECT_EQ(row->GetInt("DetectInZone"), 0);
    EXPECT_EQ(row->GetInt("PercentEntry"), 70);
    EXPECT_EQ(row->GetInt("PercentExit"), 50);
    EXPECT_EQ(row->GetInt("Ordre"), 0);
    EXPECT_EQ(row->GetInt("CountEntryIfInZoneAtStart"), 0);
    EXPECT_EQ(row->GetString("Points"), "10;20;30;40");
    EXPECT_EQ(row->GetInt("LineWidth"), 2);
    // The table's default for this column is 0, so a 1 shows that the zone's own brush style was
    // written.
    EXPECT_EQ(row->GetInt("BkgStyle"), 1);

    auto back = ReadOne();
    ASSERT_TRUE(back);
    bool affects = true;
    // Read zones have a one-pixel pen height from the width column: compare the rest.
    back->m_LogPen.Width.y = zone.m_LogPen.Width.y;
    EXPECT_FALSE(back->IsDifferent(affects, zone));
    EXPECT_EQ(back->GetDisplayName(), "O'Brien");
}

TEST_F(ZoneRows, EveryShapeRoundTripsInIdOrder)
{
    // Saved in list order C (3), A (1), B (2), with a ruler and a line; they come back by id.
    CDrawRect c(CRect{1, 2, 3, 4}), a(CRect{5, 6, 70, 80}), b(CRect{-5, 10, 20, 40}),
        ruler(CRect{10, 470, 320, 470}), line(CRect{300, 200, 100, 150});
    c.SetId(3);
    c.SetName("C");
    c.SetTypeRect(ZoneKind::Ellipse);
    a.SetId(1);
    a.SetName("A");
    a.SetTypeRect(ZoneKind::RoundRect);
    // Zone A moves away from the defaults (detection 0, percentages 70 and 50, not hidden,
    // distance 5, unit 0), so a column dropped on either side of the round trip would show up as a
    // difference.
    a.m_DetectInZone = 2;
    a.m_PercentEntry = 90;
    a.m_PercentExit = 10;
    a.m_bHidden = true;
    a.m_HiddenDistance = 3;
    a.m_HiddenUnit = 1;
    a.SetMovable(true);
    b.SetId(2);
    b.SetName("B");
    ruler.SetId(5);
    ruler.SetTypeRect(ZoneKind::Ruler);
    // A ruler is stored under the interface's name for it, as a layer names its own.
    ruler.SetName(ruler.GetDisplayName());
    line.SetId(4);
    line.SetName("L");
    line.SetTypeRect(ZoneKind::Line);
    ASSERT_EQ(WriteZoneRows(m_db, 7, {&c, &a, &b, &ruler, &line}), 0);
    // Another protocol's rows stay out of it.
    CDrawRect foreign(CRect{0, 0, 5, 5});
    // Inserted one row at a time under protocol 8; the count of 5 below would become 6 if the read
    // ignored the protocol.
    ASSERT_EQ(InsertZoneRow(m_db, 8, foreign), 0);

    auto zones = ReadZoneRows(m_db, 7, nullptr, 640, 480);
    // Must be fatal: the loop indexes expected, which has exactly five entries, by the number of
    // zones read.
    ASSERT_EQ(zones.size(), 5u);
    // Ids 1 to 5 in ascending order, whereas the list was saved as 3, 1, 2, 5, 4.
    const CDrawObj* expected[] = {&a, &b, &c, &line, &ruler};
    for (size_t i = 0; i < zones.size(); ++i)
    {
        // LineWidth is a single number and the reader fills both pen dimensions from it, so the
        // height cannot survive the trip and is levelled before comparing.
        zones[i]->m_LogPen.Width.y = expected[i]->m_LogPen.Width.y;
        bool affects = false;
        EXPECT_FALSE(zones[i]->IsDifferent(affects, *expected[i])) << i;
    }
    EXPECT_TRUE(zones[4]->IsRuler());
    // The line runs from right to left and upwards, so its right and bottom are smaller than its
    // left and top. The corners must not be sorted, or the line would lose its direction.
    EXPECT_EQ(zones[3]->m_Position, (CRect{300, 200, 100, 150}));

    // Writing again replaces the rows.
    ASSERT_EQ(WriteZoneRows(m_db, 7, {&b}), 0);
    // Five rows become one because a write first drops what the protocol held; if it only added,
    // this would read 6.
    EXPECT_EQ(ReadZoneRows(m_db, 7, nullptr, 640, 480).size(), 1u);
}

TEST_F(ZoneRows, ColumnsReadAsTheRowSays)
{
    // One row of input and the zone expected from it. The members from lineWidth to movable are
    // bound to the insert's placeholders; the rest are compared with the zone after reading.
    struct Case
    {
        const char* what;
        SQLite::Param lineWidth;
        SQLite::Param bArena;
        SQLite::Param detect;
        // A Param can also carry null, which the odd detection case uses to show that null
        // percentages read as 70 and 50.
        SQLite::Param entry;
        SQLite::Param exit;
        const char* hidden;
        SQLite::Param movable;
        // expected
        int bPen;
        // A width of 0 turns the pen off and leaves the size at {2, 1}; a width of 4 gives {4, 4}.
        CPoint width;
        int detectInZone;
        int percentEntry;
        int percentExit;
        bool isHidden;
        int distance;
        int unit;
        bool isMovable;
    };
    // A hiding place counts only as a whole: with unit 2, or with three fields, even the valid
    // distance 3 is dropped and 5 returns, while spaces around the text do no harm. Detection 9
    // falls back to 0, and an arena loses both its detection 2 and its movable flag. Percentages
    // keep their low byte, so 300 reads as 300 - 256 = 44 and 256 as 0.
    const Case cases[] = {
        {"no outline", 0, 0, 0, 70, 50, "0|0|5|0", 0, 0, {2, 1}, 0, 70, 50, false, 5, 0, false},
        {"wide outline", 4, 0, 1, 70, 50, "", 1, 1, {4, 4}, 1, 70, 50, false, 5, 0, true},
        {"hiding place", 2, 0, 2, 80, 20, " 0|1|3|1 ", 0, 1, {2, 2}, 2, 80, 20, true, 3, 1, false},
        {"other unit", 2, 0, 0, 70, 50, "0|1|3|2", 0, 1, {2, 2}, 0, 70, 50, false, 5, 0, false},
        {"missing unit", 2, 0, 0, 70, 50, "0|1|3", 0, 1, {2, 2}, 0, 70, 50, false, 5, 0, false},
        {"arena", 2, 1, 2, 70, 50, "0|0|5|0", 1, 1, {2, 2}, 0, 70, 50, false, 5, 0, false},
        {"odd detection", 2, 0, 9, nullptr, nullptr, "x", 0, 1, {2, 2}, 0, 70, 50, false, 5, 0, false},
        {"wide percentages", 2, 0, 2, 300, 256, "0|0|5|0", 0, 1, {2, 2}, 2, 44, 0, false, 5, 0, false},
    };
    for (const auto& c : cases)
    {
        // ReadOne expects exactly one row, so the previous case's row has to go first.
        ASSERT_EQ(m_db.Execute("delete from Zones"), 0);
        // The seven placeholders follow the column list, in which LineWidth comes before bArena;
        // the bound values must keep that same order.
        ASSERT_EQ(
            m_db.Execute(
                "insert into Zones(Id,IdProtocol,Name,TypeRect,Points,LineWidth,bArena,DetectInZone,"
                "PercentEntry,PercentExit,HiddenZone,bMovable) values (1,1,'z',0,'1;2;30;40',?,?,?,?,?,?,?)",
                {c.lineWidth, c.bArena, c.detect, c.entry, c.exit, c.hidden, c.movable}),
            0);
        auto zone = ReadOne();
        ASSERT_TRUE(zone) << c.what;
        EXPECT_EQ(zone->m_bPen, c.bPen) << c.what;
        EXPECT_EQ(zone->m_LogPen.Width, c.width) << c.what;
        EXPECT_EQ(zone->m_DetectInZone, c.detectInZone) << c.what;
        EXPECT_EQ(zone->m_PercentEntry, c.percentEntry) << c.what;
        EXPECT_EQ(zone->m_PercentExit, c.percentExit) << c.what;
        EXPECT_EQ(zone->m_bHidden, c.isHidden) << c.what;
        EXPECT_EQ(zone->m_HiddenDistance, c.distance) << c.what;
        EXPECT_EQ(zone->m_HiddenUnit, c.unit) << c.what;
        EXPECT_EQ(zone->IsMovable(), c.isMovable) << c.what;
    }
}

// Every cell of a zone's row as the file holds it, and a row left by another writer read member by
// member.
TEST_F(ZoneRows, CellsAreStoredAsTheyStandAndReadBack)
{
    CDrawRect zone(CRect{});
    zone.SetTypeRect(ZoneKind::Ellipse);
    // Assigning through the base reference replaces that whole part of the zone at once, so a
    // member not named here gets its default value instead of what it held.
    static_cast<tZoneMeaning&>(zone) = {.m_Position = {10, 20, 30, 40},
                                        .m_Id = 6,
                                        .m_bMovable = 1,
                                        .m_DetectInZone = 2,
                                        .m_PercentEntry = 85,
                                        .m_PercentExit = 15,
                                        .m_bHidden = true,
                                        .m_HiddenDistance = 7,
                                        .m_HiddenUnit = 1};
    static_cast<tZoneLook&>(zone) = {.m_LogPen = {.Width = {3, 3}, .LineColor = 0x00A0B0C0},
                                     .m_LogBrush = {kBrushHatched, 0x00102030, 4},
                                     .m_Name = wxString::FromUTF8("Coin « nord »"),
                                     .m_BkgOutside = 1};
    ASSERT_EQ(WriteZoneRows(m_db, 4, {&zone}), 0);
    // The columns are named one by one because the expected cells are matched by position; a
    // changed order here needs the same change in the list below.
    SQLite::TablePtr t = m_db.Query(
        "select Id, IdProtocol, Name, bArena, bPoly, TypeRect, Points, LineColor, LineWidth, "
        "BkgColor, BkgStyle, BkgHatch, BkgOutside, Ordre, DetectInZone, PercentEntry, PercentExit, "
        "CountEntryIfInZoneAtStart, HiddenZone, bMovable from Zones");
    ASSERT_EQ(t->GetRowCount(), 1);
    // Colours are stored as decimal numbers: 0x00A0B0C0 is 160 * 65536 + 176 * 256 + 192 =
    // 10531008, and 0x00102030 is 1056816. The hiding place 0|1|7|1 says hidden, distance 7, unit
    // 1.
    const std::vector<wxString> stored{"6",           "4",        wxString::FromUTF8("Coin « nord »"),
                                       "0",           "0",        "2",
                                       "10;20;30;40", "10531008", "3",
                                       "1056816",     "2",        "4",
                                       "1",           "0",        "2",
                                       "85",          "15",       "0",
                                       "0|1|7|1",     "1"};
    // The loop runs over the query's columns, so the list must have an entry for each of the 20 or
    // the index would run past its end.
    for (int col = 0; col < t->GetColCount(); ++col)
        EXPECT_EQ(t->GetCell(0, col), stored[static_cast<size_t>(col)]) << t->GetColName(col);

    // An arena as a hand or an older version left it: its detection falls back to the centre, an
    // outline of width 0 is none, and an empty hiding place keeps the defaults.
    ASSERT_EQ(m_db.Execute("update Zones set Name='A', bArena=1, TypeRect=1, LineColor=255, LineWidth=0, "
                           "BkgColor=65280, BkgStyle=0, BkgHatch=5, BkgOutside=0, DetectInZone=1, "
                           "PercentEntry=40, PercentExit=30, HiddenZone='', bMovable=1"),
              0);
    auto read = ReadOne(4);
    ASSERT_TRUE(read);
    // A read can return a zone and still have failed on a column, so the error state is checked as
    // well as the pointer.
    EXPECT_EQ(m_db.GetLastError(), SQLITE_OK);
    EXPECT_EQ(read->GetId(), 6);
    EXPECT_EQ(read->m_Name, "A");
    EXPECT_TRUE(read->IsArena());
    EXPECT_EQ(read->GetTypeRect(), ZoneKind::RoundRect);
    EXPECT_EQ(read->m_Position, (CRect{10, 20, 30, 40}));
    EXPECT_EQ(read->m_LogPen.LineColor, 255u);
    EXPECT_EQ(read->m_bPen, 0);
    EXPECT_EQ(read->m_LogBrush.BkgColor, 65280u);
    EXPECT_EQ(read->m_LogBrush.BkgStyle, kBrushSolid);
    EXPECT_EQ(read->m_LogBrush.BkgHatch, 5u);
    EXPECT_EQ(read->GetBkgOutside(), 0);
    EXPECT_EQ(read->m_DetectInZone, 0);
    EXPECT_EQ(read->m_PercentEntry, 40);
    EXPECT_EQ(read->m_PercentExit, 30);
    EXPECT_FALSE(read->m_bHidden);
    EXPECT_EQ(read->m_HiddenDistance, 5);
    // The member keeps the raw 1 from the cell while IsMovable() answers no for an arena, so code
    // asking whether a zone can move must call the method.
    EXPECT_EQ(read->m_bMovable, 1);
    EXPECT_FALSE(read->IsMovable());
}

// A table that lacks a column the zone is read from (a file of version 15, before HiddenZone) is
// an error, not a row of defaults; what comes before it is read.
TEST_F(ZoneRows, MissingColumnIsAnError)
{
    ASSERT_EQ(m_db.Execute("drop table Zones"), 0);
    ASSERT_EQ(
        m_db.Execute("create table Zones(Id integer, IdProtocol integer, Name text, bArena integer, bPoly "
                     "integer, TypeRect integer, Points text, LineColor integer, LineWidth integer, "
                     "BkgColor integer, BkgStyle integer, BkgHatch integer, BkgOutside integer, Ordre "
                     "integer, DetectInZone integer, PercentEntry integer, PercentExit integer, "
                     "CountEntryIfInZoneAtStart integer)"),
        0);
    // There is no column list, so the 18 values must follow the order of the create statement
    // above.
    ASSERT_EQ(
        m_db.Execute("insert into Zones values (3, 1, 'z', 0, 0, 2, '1;2;30;40', 9, 2, 7, 0, 0, 0, 0, 1, "
                     "80, 20, 0)"),
        0);
    auto zone = ReadOne();
    ASSERT_TRUE(zone);
    // The failure is reported only through the database's error state; the list still holds the
    // zone, so a caller that looks at the result alone would miss it.
    EXPECT_EQ(m_db.GetLastError(), SQLite::kMissingColumnError);
    EXPECT_TRUE(m_db.GetErrorMessage().Contains("HiddenZone")) << m_db.GetErrorMessage();
    EXPECT_EQ(zone->m_Name, "z");
    EXPECT_EQ(zone->GetTypeRect(), ZoneKind::Ellipse);
    EXPECT_EQ(zone->m_Position, (CRect{1, 2, 30, 40}));
    // Detection 1 and entry 80 differ from the defaults 0 and 70, so they can only have come from
    // the row.
    EXPECT_EQ(zone->m_DetectInZone, 1);
    EXPECT_EQ(zone->m_PercentEntry, 80);
}

// A plain zone row whose TypeRect names no plain zone's shape (a damaged file) keeps its number
// through a save; it covers and contains nothing, and is no polygon to edit.
TEST_F(ZoneRows, UnknownShapeIsKeptAndCoversNothing)
{
    // 6 is the number polygon rows carry, but with bPoly at 0 it must not make a polygon; 9 and -3
    // lie on either side of the known shapes.
    for (const int stored : {6, 9, -3})
    {
        SCOPED_TRACE(stored);
        ASSERT_EQ(m_db.Execute("delete from Zones"), 0);
        ASSERT_EQ(m_db.Execute("insert into Zones(Id,IdProtocol,Name,bPoly,TypeRect,Points) values "
                               "(1,1,'z',0,?,'10;10;40;40')",
                               {stored}),
                  0);
        auto zone = ReadOne();
        ASSERT_TRUE(zone);
        ASSERT_NE(dynamic_cast<const CDrawRect*>(zone.get()), nullptr);
        EXPECT_FALSE(zone->IsPolygon());
        EXPECT_EQ(zone->GetArea(), 0);
        // The point lies well inside 10;10;40;40, and the rectangle tested next encloses it
        // entirely, so a known shape would answer yes to both.
        EXPECT_FALSE(zone->ContainsPoint(20, 20, nullptr));
        EXPECT_FALSE(zone->Intersects(CRect{0, 0, 100, 100}));
        // The write replaces the inserted row, so the query below sees the number that went
        // through the zone object. The pointer is only lent; zone still owns the object.
        ASSERT_EQ(WriteZoneRows(m_db, 1, {zone.get()}), 0);
        SQLite::TablePtr row = m_db.Query("select TypeRect from Zones");
        ASSERT_TRUE(row.MoveFirst());
        EXPECT_EQ(row->GetInt("TypeRect"), stored);
    }
}

TEST_F(ZoneRows, ArenaAndRulerAreWrittenAsTheirRoles)
{
    // An arena marked movable is written not movable; a ruler read under another name is written with
    // the ruler text of the language in use.
    ASSERT_EQ(m_db.Execute("insert into Zones(Id,IdProtocol,Name,bArena,TypeRect,Points,bMovable) values "
                           "(1,1,'Arène',1,0,'0;0;0;0',1), (2,1,'Règle',0,4,'0;0;0;0',0)"),
              0);
    auto zones = ReadZoneRows(m_db, 1, nullptr, 640, 480);
    ASSERT_EQ(zones.size(), 2u);
    // All-zero points are replaced using the frame size: the arena gets the full 640 by 480 frame,
    // whose last pixel is 639, 479.
    EXPECT_EQ(zones[0]->m_Position, (CRect{0, 0, 639, 479}));
    EXPECT_EQ(zones[1]->m_Position, (CRect{10, 470, 320, 470}));
    ASSERT_EQ(WriteZoneRows(m_db, 1, {zones[0].get(), zones[1].get()}), 0);
    // Ordering by Id puts the arena (1) first and the ruler (2) second, which the checks below
    // rely on.
    SQLite::TablePtr rows = m_db.Query("select Name, bMovable from Zones order by Id");
    ASSERT_TRUE(rows.MoveFirst());
    EXPECT_EQ(rows->GetInt("bMovable"), 0);
    ASSERT_TRUE(rows->MoveNext());
    EXPECT_EQ(rows->GetString("Name"), LangString(221));
    // Guards the check above: if the language in use had the same word, an unchanged name would
    // pass unnoticed.
    EXPECT_NE(rows->GetString("Name"), wxString::FromUTF8("Règle"));
}

} // namespace
