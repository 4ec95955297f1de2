/*
 * Checks the text and workbook exports of a test's point list against one small track whose values
 * can be worked out by hand. The fixture puts the track into the experiment's current test and
 * describes the columns in a list object. Each test passes both to an export function and compares
 * the outcome with literal cells. Units and interface language are reached through the application
 * object, so a change made there has to be put back.
 */
#include "reports/PointsExport.h"

#include "GridFixture.h"

#include "core/AppCore.h"
#include "experiment/TestRecord.h"

#include <gtest/gtest.h>

namespace
{

// Four samples, the last one without a position, in columns frame, x pixels and cumulative
// distance.
class PointsExportFixture : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        CTestRecord& test = m_Exp.m_CurrentTest;
        test.m_Id = 1;
        test.m_Title = "t1";
        test.m_IdProtocol = 3;
        test.m_Track.SetScale(1.0);
        for (int i = 0; i < 4; ++i)
        {
            tMyPoint p;
            p.NumFrame = i;
            p.MilliSec = i * 40;
            if (i < 3)
            {
                // Each step goes 3 pixels across and 4 down, so at scale 1.0 it is exactly 5 long
                // and the cumulative distances are 0, 5 and 10.
                p.ImgX = 10 + 3 * i;
                p.ImgY = 20 + 4 * i;
            }
            test.m_Track.AddPoint(p, true);
        }
        test.m_Track.RecalcPath(0);
        for (PointColumn id : {PointColumn::Frame, PointColumn::X, PointColumn::Total, PointColumn::Time})
        {
            tPointColumn column;
            column.m_nId = ColumnId(id);
            m_List.m_Columns.push_back(column);
        }
        m_List.m_Titles = {"Frame", "X; px", "Distance", "Time"};
        m_Exp.m_Units.nDistTotUnit = 0;
        m_Exp.m_Units.nDistTotPrecision = 1;
        // The settings hold only a pointer into the fixture's experiment, so TearDown must reset
        // it before that experiment is destroyed.
        AppCore().m_Settings.m_pExperimentUnits = &m_Exp.m_Units;
    }
    void TearDown() override
    {
        AppCore().m_Settings.m_pExperimentUnits = nullptr;
        m_Exp.m_CurrentTest.m_Id = -1;
    }

    tPointsExport m_List;
};

TEST_F(PointsExportFixture, TextRowsAreTheListsRowsEachCellFollowedByTheSeparator)
{
    const wxString text = PointsExportText(m_Exp, m_List, ';');
    // The comparison starts at the title line and leaves open what precedes it. The X title is
    // quoted because it contains the separator, and frame 0 is listed as 1.
    const int header = text.Find("Frame;\"X; px\";Distance;Time;\n");
    ASSERT_NE(wxNOT_FOUND, header) << text;
    // The first sample's cumulative distance is empty, as in the list; the trailing sample without
    // position is no row. The time is the list's clock, which says its unit.
    EXPECT_EQ("Frame;\"X; px\";Distance;Time;\n1;10;;00:00:00 000;\n2;13;5.0;00:00:00 040;\n"
              "3;16;10.0;00:00:00 080;\n",
              text.Mid(header));
}

// The French window shows the decimal comma; the file written for other programs keeps the point.
TEST_F(PointsExportFixture, TheFrenchListShowsTheCommaAndItsExportThePoint)
{
    AppCore().m_Language.SetInterfaceLanguage(1036);
    const wxString shown = PointCellText(m_Exp, m_Exp.m_CurrentTest, 1, m_List.m_Columns[2]);
    const wxString text = PointsExportText(m_Exp, m_List, ';');
    const wxString after = PointCellText(m_Exp, m_Exp.m_CurrentTest, 1, m_List.m_Columns[2]);
    // The language belongs to the shared application object, so it goes back before the results
    // are checked.
    AppCore().m_Language.SetInterfaceLanguage(1033);
    EXPECT_EQ("5,0", shown);
    EXPECT_NE(wxNOT_FOUND, text.Find("\n2;13;5.0;00:00:00 040;\n")) << text;
    EXPECT_EQ("5,0", after) << "the export gives the window its comma back";
}

TEST_F(PointsExportFixture, WorkbookCellsAreNumbersUnderTheTitles)
{
    platform::WorkbookWriter book;
    WritePointsWorkbook(m_Exp, m_List, book);
    ASSERT_EQ(1u, book.SheetCount());
    platform::WorksheetWriter& sheet = book.Sheet(0);
    int titles = -1;
    for (int r = 0; r <= sheet.LastRow() && titles < 0; ++r)
        if (const platform::WriterCell* cell = sheet.Find(r, 0); cell && cell->text == "Frame")
            titles = r;
    ASSERT_GE(titles, 0);
    EXPECT_EQ(titles + 3, sheet.LastRow()) << "three rows under the titles";
    // The time is written in milliseconds, and its title says so.
    const platform::WriterCell* time = sheet.Find(titles, 3);
    ASSERT_NE(nullptr, time);
    EXPECT_EQ("Time ( ms )", time->text);
    // Rows count from the title row: {2, 2, 5} is the second sample's distance. {1, 2, 0} asks for
    // a number 0 where the text export leaves the cell empty.
    struct
    {
        int row;
        int column;
        double value;
    } cells[] = {{1, 0, 1}, {1, 1, 10}, {1, 2, 0}, {2, 1, 13}, {2, 2, 5}, {3, 0, 3}, {3, 2, 10}, {2, 3, 40}};
    for (const auto& c : cells)
    {
        const platform::WriterCell* cell = sheet.Find(titles + c.row, c.column);
        ASSERT_NE(nullptr, cell) << c.row << ", " << c.column;
        EXPECT_EQ(platform::WriterCell::Type::Number, cell->type);
        EXPECT_DOUBLE_EQ(c.value, cell->number) << c.row << ", " << c.column;
    }
}

} // namespace
