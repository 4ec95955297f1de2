/*
 * Checks the Zones rows of polygons and combined zones, whose shape is packed into the Points
 * text. Tests save zones or insert raw rows, load them into a CLstZones layer through
 * ReadIntoLayer, and question the layer's zones. The layer matters because a combined zone holds
 * only the ids of its members. The last test feeds in combined zones that refer to each other in a
 * loop and expects finite answers.
 */
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "experiment/ZoneRows.h"
#include "platform/MatCanvas.h"
#include "testlib/TempDir.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>

namespace
{

// The table as a new experiment file creates it.
const char* const kCreateZones =
    "create table Zones(Id integer, IdProtocol integer, Name text default '', bArena integer default 0, "
    "bPoly integer default 0, TypeRect integer default 0, Points text default '', LineColor integer default "
    "16610052, LineWidth integer default 2, BkgColor integer default 16777215, BkgStyle integer default 0, "
    "BkgHatch integer default 3, BkgOutside integer default 0, Ordre integer default 0, DetectInZone integer "
    "default 0, PercentEntry integer default 70, PercentExit integer default 50, CountEntryIfInZoneAtStart "
    "integer default 0, HiddenZone text default '', bMovable integer default 0)";

class ZoneShapeRows : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_db.Open(m_dir.FileW("experiment.mvdb")), 0);
        ASSERT_EQ(m_db.Execute(kCreateZones), 0);
        // The layer's size matches the 100 by 100 frame that ReadIntoLayer passes to the reader.
        m_layer.m_Width = 100;
        m_layer.m_Height = 100;
    }

    // The layer is given to the reader as the zones' owner and then takes each zone over by move,
    // keeping the order read. Nothing is cleared first, so a second call in a test would add the
    // same zones again.
    void ReadIntoLayer()
    {
        for (auto& zone : ReadZoneRows(m_db, 1, &m_layer, 100, 100))
            m_layer.AppendZone(std::move(zone));
    }

    testlib::TempDir m_dir;
    SQLite::Database m_db;
    CLstZones m_layer;
};

TEST_F(ZoneShapeRows, BothKindsAreWrittenAndReadBack)
{
    CDrawPoly poly(CRect{});
    for (const CPoint p : {CPoint{10, 10}, CPoint{50, 10}, CPoint{30, 40}})
        poly.AddVertex(p, nullptr);
    poly.SetId(2);
    poly.SetName("Nest");
    poly.m_DetectInZone = 2;
    poly.m_bHidden = true;
    CDrawBoolean combined(CRect{});
    combined.SetId(9);
    combined.SetName("Open part");
    // No zone with id 4 exists here; the ids are stored as they stand, and the minus sign has to
    // survive the trip.
    combined.m_Members = {2, -4};
    combined.m_nOperation = CDrawBoolean::kIntersection;
    ASSERT_EQ(WriteZoneRows(m_db, 1, {&poly, &combined}), 0);

    SQLite::TablePtr rows = m_db.Query("select bPoly, TypeRect, Points from Zones order by Id");
    ASSERT_TRUE(rows.MoveFirst());
    EXPECT_EQ(rows->GetInt("bPoly"), 1);
    EXPECT_EQ(rows->GetInt("TypeRect"), 6);
    // The bounding box comes first (x from 10 to 50, y from 10 to 40), then the number of
    // vertices, then each vertex closed by a bar.
    EXPECT_EQ(rows->GetString("Points"), "10;10;50;40|3|10;10|50;10|30;40|");
    ASSERT_TRUE(rows->MoveNext());
    EXPECT_EQ(rows->GetInt("bPoly"), 0);
    EXPECT_EQ(rows->GetInt("TypeRect"), 5);
    // The third number is the member count, 2, followed by the members 2 and -4.
    EXPECT_EQ(rows->GetString("Points"), "0;1;2;2;-4;");

    ReadIntoLayer();
    ASSERT_EQ(m_layer.GetZoneCount(), 2);
    const CDrawObj* expected[] = {&poly, &combined};
    for (int i = 0; i < 2; ++i)
    {
        CDrawObj* back = m_layer.GetZone(i);
        EXPECT_EQ(back->m_pOwner, &m_layer);
        // The table has one width column, so the pen height is levelled before the comparison.
        back->m_LogPen.Width.y = expected[i]->m_LogPen.Width.y;
        bool affects = false;
        EXPECT_FALSE(back->IsDifferent(affects, *expected[i])) << i;
    }
    EXPECT_TRUE(m_layer.GetZone(0)->IsPolygon());
    EXPECT_TRUE(m_layer.GetZone(1)->IsCombined());
    EXPECT_EQ(m_layer.GetZone(1)->m_bPen, 0);
}

TEST_F(ZoneShapeRows, KindsComeFromTheirColumns)
{
    // The polygon's text has doubled bars and no closing one, unlike what the writer produces, and
    // must still give three vertices. All rows have width 4, so a combined zone without an outline
    // shows that the column was overruled.
    ASSERT_EQ(m_db.Execute("insert into Zones(Id,IdProtocol,bPoly,TypeRect,Points,LineWidth) values "
                           "(1,1,1,0,'10;10;50;40||3||10;10|50;10|30;40',4), (2,1,0,5,'0;0;1;1;',4), "
                           "(3,1,0,0,'1;2;3;4',4)"),
              0);
    ReadIntoLayer();
    ASSERT_EQ(m_layer.GetZoneCount(), 3);
    const auto* poly = dynamic_cast<const CDrawPoly*>(m_layer.GetZone(0));
    ASSERT_TRUE(poly) << "bPoly wins over TypeRect";
    EXPECT_EQ(poly->m_Points, (std::vector<CPoint>{{10, 10}, {50, 10}, {30, 40}}));
    EXPECT_EQ(poly->m_LogPen.Width, (CPoint{4, 4}));
    const auto* combined = dynamic_cast<const CDrawBoolean*>(m_layer.GetZone(1));
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->m_bPen, 0) << "a combined zone keeps its outline off";
    EXPECT_EQ(combined->GetMembers(), std::vector<int>{1});
    EXPECT_TRUE(dynamic_cast<const CDrawRect*>(m_layer.GetZone(2)));
}

// A damaged file in which combined zones hold each other must read and answer without recursing.
TEST_F(ZoneShapeRows, CyclesReadFromRowsContainNothing)
{
    // Zone 20 holds 3 and 21, 21 holds 20, 22 holds itself and 3, and 23 holds 21. Only 24,
    // holding just the plain zone 3, is free of any loop.
    ASSERT_EQ(m_db.Execute("insert into Zones(Id,IdProtocol,TypeRect,Points,DetectInZone) values "
                           "(3,1,0,'10;10;29;29',0), (20,1,5,'0;0;2;3;21;',0), (21,1,5,'0;0;1;20;',2), "
                           "(22,1,5,'0;1;2;22;3;',0), (23,1,5,'0;0;1;21;',0), (24,1,5,'0;0;1;3;',0)"),
              0);
    ReadIntoLayer();
    ASSERT_EQ(m_layer.GetZoneCount(), 6);
    for (int id : {20, 21, 22, 23})
    {
        // The cast is valid because these rows all have TypeRect 5, and a null result stays null
        // for the assertion below.
        auto* zone = static_cast<CDrawBoolean*>(m_layer.FindObjectById(id));
        ASSERT_TRUE(zone) << id;
        // Zone 23 leads into the loop of 20 and 21 but is not part of it, so it does not contain
        // itself, though it still answers as empty below.
        EXPECT_EQ(zone->ContainsItself(), id != 23) << id;
        EXPECT_EQ(zone->GetArea(), 0) << id;
        // The point lies inside zone 3, which 20 and 22 list as a member, yet the loop makes the
        // whole zone empty.
        EXPECT_FALSE(zone->ContainsPoint(15, 15, nullptr)) << id;
        std::vector<cv::Point> contour{{12, 12}, {20, 12}, {20, 20}, {12, 20}};
        EXPECT_EQ(zone->LocateAnimal(15, 15, 15, 15, contour, nullptr, nullptr), 1) << id;
        EXPECT_DOUBLE_EQ(zone->GetDistance({50, 50}, nullptr, nullptr, 1), 0.0) << id;
        EXPECT_FALSE(zone->HoldsMovable()) << id;
        EXPECT_FALSE(zone->UsesZone(&m_layer, 99)) << id;
        cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(255));
        platform::MatCanvas canvas(image);
        // The pixels are not checked; the two drawing calls pass by returning, where endless
        // recursion would crash the test.
        zone->Draw(canvas, nullptr);
        zone->FillArea(canvas, RGB(0, 0, 0), true, {}, nullptr);
    }
    // The loop does not hide a direct member: 20 lists 3 itself.
    EXPECT_TRUE(m_layer.FindObjectById(20)->UsesZone(&m_layer, 3));
    // Zone 3 runs from 10 to 29 with both ends counted, so its area is 20 * 20 = 400.
    EXPECT_EQ(m_layer.FindObjectById(24)->GetArea(), 400) << "its neighbours read as usual";
}

} // namespace
