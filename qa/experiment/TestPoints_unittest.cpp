// The current test's points list apart from its window: its rows, its cells in the list's units,
// the workbook's numbers, and the removal of samples and head positions stored at once.
#include "ModelFixture.h"

#include "core/AppCore.h"
#include "detect/TrackBlob.h"
#include "experiment/RecordRows.h"
#include "experiment/TestPoints.h"
#include "experiment/TestRecord.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"

#include <sqlite3.h>

namespace
{

// Gives each test an analysed test with a known track: positions, scale and times are round
// numbers, so expected cells can be worked out by hand.
class TestPoints : public ModelFixture
{
protected:
    void SetUp() override
    {
        // The arena's corner at (20, 40); 0.5 mm a pixel from the ruler (200 px for 100 mm).
        RunSql(m_file.Path(),
               {"insert into Protocols(Id, Name, Width, Height, RulerLength, RulerUnit) "
                "values (1, 'Open field', 640, 480, 100, 1)",
                "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
                "(1, 1, 'arena', 1, 0, '20;40;620;460'), (2, 1, 'ruler', 0, 4, '100;100;300;100')",
                "insert into Videos(Id, Name, File, DateAcq, Width, Height) values "
                "(1, 'v', '/nowhere/v.mp4', 1700000000, 640, 480)",
                "insert into Tests(Id, Title, IdProtocol, Source, DateAnalyse, InfosAnalyse) values "
                "(1, 'Mouse 1', 1, 1, 1700000100, '')",
                "insert into TestsPoints(Id) values (1)"});
        {
            // The track is read back against its video's frame times.
            CVideoFile video;
            // Ten frames at 0, 40, up to 360 ms, the same times that the samples below carry.
            video.m_NbFrames = 10;
            CFrameTimeTable times;
            for (int i = 0; i < 10; ++i)
                times.Add(i * 40);
            // The update needs the video row inserted above. This connection closes at the end of
            // the block, before Open() loads the file.
            SQLite::Database db;
            ASSERT_EQ(SQLITE_OK, db.Open(m_file.Path()));
            db.WriteBlob("update Videos set ListePoints=? where Id=1", BuildFrameTimesBlob(video, &times),
                         {});
        }
        Open();
        m_experiment.SetCurrentTest(1);
        CTestTrack& track = m_experiment.m_CurrentTest.m_Track;
        // Selecting the test may bring its own track, so it is emptied before the samples are
        // added. The scale is 100 mm over 200 px, which makes each 10 px step 5 mm.
        track.RemoveAll();
        track.SetScale(0.5);
        // Ten samples 40 ms apart moving 10 px right each; the last three not detected.
        for (int i = 0; i < 10; ++i)
        {
            tMyPoint p;
            p.NumFrame = i;
            p.MilliSec = i * 40;
            if (i < 7)
            {
                p.ImgX = 100 + 10 * i;
                p.ImgY = 200;
                // Sample 2 alone has a head position; -1 marks a sample without one.
                p.HeadX = i == 2 ? 110 : -1;
                p.HeadY = i == 2 ? 210 : -1;
            }
            track.AddPoint(p, true);
        }
        // Distances depend on neighbouring samples, so the path is computed once all ten are in
        // place.
        track.RecalcPath(0);
    }

    // A unit of -1 means the unit chosen for the list. Origin 2 measures from the arena's corner,
    // origin 3 from its centre.
    wxString Cell(int row, int id, int unit = -1, int origin = 2)
    {
        tPointColumn column;
        column.m_nId = id;
        column.m_nUnit = unit;
        column.m_nOrigin = origin;
        return PointCellText(m_experiment, m_experiment.m_CurrentTest, row, column);
    }
    // An empty result stands for a cell without a value, so callers must test it before reading
    // the number.
    std::optional<double> Value(int row, int id)
    {
        tPointColumn column;
        column.m_nId = id;
        return PointCellValue(m_experiment, m_experiment.m_CurrentTest, row, column);
    }
};

TEST_F(TestPoints, RowsLeaveOutTheTrailingSamplesWithoutPosition)
{
    // Ten samples less the three undetected ones at the end.
    EXPECT_EQ(7, CountPointRows(m_experiment.m_CurrentTest));
}

TEST_F(TestPoints, CellsFollowTheListsUnitsAndTheWorkbookToo)
{
    m_experiment.m_Units.nDistUnit = 0;
    m_experiment.m_Units.nDistPrecision = 1;
    m_experiment.m_Units.nDistTotUnit = 0;
    m_experiment.m_Units.nDistTotPrecision = 1;
    // Frames are shown counting from 1, so row 0 reads "1". RawY is (200 - 40) x 0.5 = 80 mm and a
    // step is 10 x 0.5 = 5 mm. An unknown column and a row past the end give an empty cell rather
    // than an error.
    struct
    {
        int row;
        int id;
        const char* text;
    } cells[] = {
        {0, ColumnId(PointColumn::Frame), "1"},
        {2, ColumnId(PointColumn::Time), "00:00:00 080"},
        {3, ColumnId(PointColumn::X), "130"},
        // (130 - 20) px from the arena's corner.
        {3, ColumnId(PointColumn::RawX), "55.0"},
        {3, ColumnId(PointColumn::RawY), "80.0"},
        {3, ColumnId(PointColumn::RawStep), "5.0"},
        // The first sample has travelled nothing: no cumulative cells.
        {0, ColumnId(PointColumn::Total), ""},
        {0, ColumnId(PointColumn::RawTotal), ""},
        // No head detection in the protocol.
        {2, ColumnId(PointColumn::HeadX), ""},
        {2, 99, ""},
        {12, ColumnId(PointColumn::Frame), ""},
    };
    for (const auto& c : cells)
        EXPECT_EQ(c.text, Cell(c.row, c.id)) << "row " << c.row << ", column " << c.id;
    EXPECT_EQ("5.50", Cell(3, ColumnId(PointColumn::RawX), 1))
        << "a column's own unit: centimetres, two decimals";
    // (100 - 320) x 0.5 = -110 mm: positions left of the centre are negative.
    EXPECT_EQ("-110.0", Cell(0, ColumnId(PointColumn::RawX), -1, 3)) << "from the arena's centre, x 320";

    // Metres in the list, and in the workbook the same unit, never centimetres.
    m_experiment.m_Units.nDistUnit = 2;
    // Row 4 is at x 140, so (140 - 20) x 0.5 = 60 mm, or 0.06 m.
    m_experiment.m_Units.nDistPrecision = 2;
    EXPECT_EQ("0.06", Cell(4, ColumnId(PointColumn::RawX)));
    ASSERT_TRUE(Value(4, ColumnId(PointColumn::RawX)));
    EXPECT_DOUBLE_EQ(0.06, *Value(4, ColumnId(PointColumn::RawX)));
    ASSERT_TRUE(Value(0, ColumnId(PointColumn::Total)));
    EXPECT_DOUBLE_EQ(0.0, *Value(0, ColumnId(PointColumn::Total)))
        << "the workbook writes the first sample's 0";
    // Sample 2 does have a head in the track, but the protocol does not detect heads, so the
    // workbook gets no value either.
    EXPECT_FALSE(Value(2, ColumnId(PointColumn::HeadX)));
    EXPECT_DOUBLE_EQ(3, *Value(2, ColumnId(PointColumn::Frame)));
}

TEST_F(TestPoints, ExcludedSamplesLeaveTheTrackAndTheFileKeepingTheRange)
{
    CTestRecord& test = m_experiment.m_CurrentTest;
    // The range covers frames 0 to 9; removing the first two samples must not shrink it.
    test.m_InfosAnalyse.m_first = {0, 0, 1};
    test.m_InfosAnalyse.m_last = {9, 360, 2};
    const int samples = test.m_Track.GetPointCount();
    // Rows are passed out of order, and both must go: frame 2 becomes the first sample, and the
    // seven rows drop to five.
    ASSERT_TRUE(ExcludeTestPoints(m_experiment, {1, 0}, false));
    ASSERT_EQ(samples - 2, test.m_Track.GetPointCount());
    EXPECT_EQ(2, test.m_Track.GetPointAt(0)->NumFrame);
    EXPECT_EQ(0.0, test.m_Track.GetPointAt(0)->Distance) << "the path starts again at the new first sample";
    EXPECT_EQ(9, test.m_InfosAnalyse.m_last[0]) << "the run's range is not the engine's";
    EXPECT_EQ(5, CountPointRows(test));

    // Loading into a fresh record over a separate connection shows what was really written, not
    // what the current test holds in memory. The id is set first because it tells LoadTest which
    // test to read.
    CTestRecord stored;
    stored.m_Id = 1;
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(Working()));
    ASSERT_TRUE(LoadTest(db, m_experiment, stored, true));
    ASSERT_EQ(samples - 2, stored.m_Track.GetPointCount());
    EXPECT_EQ(2, stored.m_Track.GetPointAt(0)->NumFrame);
    EXPECT_EQ(test.m_Distance, m_experiment.Tests().at(1)->m_Distance) << "the lists show the new summary";

    // Head positions only: the sample stays, its head goes.
    test.m_Track.GetPointAt(0)->HeadX = 110;
    test.m_Track.GetPointAt(0)->HeadY = 210;
    // One row with a head is enough, even though row 1 has none.
    EXPECT_TRUE(AnyRowHasHead(test, {0, 1}));
    ASSERT_TRUE(ExcludeTestPoints(m_experiment, {0}, true));
    EXPECT_EQ(samples - 2, test.m_Track.GetPointCount());
    EXPECT_EQ(-1, test.m_Track.GetPointAt(0)->HeadX);
    // False means that nothing was changed, whether there was no head left to clear or no such
    // row.
    EXPECT_FALSE(ExcludeTestPoints(m_experiment, {0}, true)) << "nothing left to clear";
    EXPECT_FALSE(ExcludeTestPoints(m_experiment, {40}, false)) << "a row beyond the track";

    // The refusal has to come before the track in memory is touched, otherwise memory and file
    // would differ.
    m_experiment.Document().SetReadOnlyFlag(true);
    EXPECT_FALSE(ExcludeTestPoints(m_experiment, {0}, false));
    EXPECT_EQ(samples - 2, test.m_Track.GetPointCount()) << "read-only: the track stays";
}

} // namespace
