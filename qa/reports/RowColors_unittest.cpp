/*
 * Checks how a test's row and a group's row get their chart colour, and how that colour is kept. A
 * test's colour goes into the row, the experiment in memory and the Tests table; a group's colour
 * is kept by its key in the model's m_NodeColors and in the file. The fixture prepares the same
 * test in the file and in memory, and further models play the part of other reports on that
 * experiment.
 */
#include "reports/RowColors.h"

#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "reports/ChartView.h"
#include "results/ResultValues.h"
#include "testlib/TempExperiment.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{

// Test 5 in the file and in memory, without a colour yet; one result row for it and one group row.
class RowColorsFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(m_File.Path()));
        ASSERT_EQ(SQLITE_OK, db.Execute("insert into Tests (Id, Color) values (5, -1)"));
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = 5;
        // As a COLORREF, -1 is 0xFFFFFFFF, the mark for "no colour yet", the same as the -1 stored
        // in the file.
        test->m_Color = static_cast<COLORREF>(-1);
        m_Exp.Tests().Put(5, std::move(test));
        m_Model = MakeModel();
    }
    std::unique_ptr<tResultsModel> MakeModel()
    {
        auto model = std::make_unique<tResultsModel>();
        auto row = std::make_unique<CResultTest>(std::vector<double>{1, 2});
        // The id ties the row to test 5 of the experiment. The group row gets none, as groups are
        // told apart by the key passed with them.
        row->m_Id = 5;
        model->m_Rows.push_back(std::move(row));
        model->m_GroupRows.push_back(std::make_unique<CResultTest>(std::vector<double>{1, 2}));
        model->m_pChart = &m_Chart;
        return model;
    }
    long long StoredTestColour()
    {
        SQLite::Database db;
        db.Open(m_File.Path());
        SQLite::TablePtr t = db.Query("select Color from Tests where Id=5");
        // -2 means that the row was not found, which keeps it apart from a stored -1.
        return t.MoveFirst() ? t->GetInt64("Color") : -2;
    }

    testlib::TempExperiment m_File;
    CExperiment m_Exp;
    CChartView m_Chart;
    // Declared last and so destroyed first: the model points to m_Chart, which must outlive it.
    std::unique_ptr<tResultsModel> m_Model;
};

TEST_F(RowColorsFixture, ATestKeepsTheColourItWasFirstShownIn)
{
    const wxString path = m_File.Path();
    ShowTestSerie(*m_Model, m_Exp, 0, 7, true, &path);
    const COLORREF colour = m_Exp.Tests().Find(5)->m_Color;
    EXPECT_NE(static_cast<COLORREF>(-1), colour);
    EXPECT_EQ(colour, m_Model->m_Rows[0]->m_Color);
    EXPECT_EQ(7, m_Model->m_Rows[0]->m_ChartOrder);
    EXPECT_TRUE(m_Chart.HasSerie(m_Model->m_Rows[0].get()));
    EXPECT_EQ(static_cast<long long>(colour), StoredTestColour());

    // Another report shows it in the same colour; hiding takes its series out.
    CChartView other;
    auto second = MakeModel();
    second->m_pChart = &other;
    ShowTestSerie(*second, m_Exp, 0, 2, true, &path);
    EXPECT_EQ(colour, second->m_Rows[0]->m_Color);
    ShowTestSerie(*second, m_Exp, 0, 2, false, &path);
    EXPECT_FALSE(other.HasSerie(second->m_Rows[0].get()));
    // Row 9 does not exist, and the call has to put up with that. The colours asked for below are
    // also of rows outside the model and come back as white.
    ShowTestSerie(*second, m_Exp, 9, 2, true, &path);
    EXPECT_EQ(0xFFFFFFu, GetRowColor(*second, -1, true));
    EXPECT_EQ(0xFFFFFFu, GetRowColor(*second, 3, false));
}

TEST_F(RowColorsFixture, AGroupKeyHasOneColourInEveryReport)
{
    const wxString path = m_File.Path();
    ShowGroupSerie(*m_Model, 0, 1, "p3a12", true, &path);
    const COLORREF colour = m_Model->m_GroupRows[0]->m_Color;
    ASSERT_EQ(1u, m_Model->m_NodeColors.size());

    // A report loaded later reads the stored colours first.
    auto later = MakeModel();
    {
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(path));
        ASSERT_TRUE(LoadColors(db, later->m_NodeColors));
    }
    // The key is found among the loaded colours, so the group takes that colour and no second
    // entry is added.
    ShowGroupSerie(*later, 0, 1, "p3a12", true, &path);
    EXPECT_EQ(colour, later->m_GroupRows[0]->m_Color);
    EXPECT_EQ(1u, later->m_NodeColors.size());

    // A chosen colour replaces the stored one.
    SetResultNodeColor(*later, 0, "p3a12", 0x123456, &path);
    auto third = MakeModel();
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(path));
    ASSERT_TRUE(LoadColors(db, third->m_NodeColors));
    // Still one entry: the new colour has overwritten the stored one for this key instead of
    // adding a record.
    ASSERT_EQ(1u, third->m_NodeColors.size());
    EXPECT_EQ(0x123456u, third->m_NodeColors[0]->m_Color);
}

TEST_F(RowColorsFixture, AColourThatCannotBeStoredStaysInMemory)
{
    // SQLite creates a missing file but not a missing folder, so this path cannot be opened.
    const wxString missing = wxString::FromUTF8((m_File.Dir().Path() / "nowhere" / "none.mvdb").string());
    ShowTestSerie(*m_Model, m_Exp, 0, 0, true, &missing);
    EXPECT_NE(static_cast<COLORREF>(-1), m_Exp.Tests().Find(5)->m_Color);
    EXPECT_EQ(m_Exp.Tests().Find(5)->m_Color, m_Model->m_Rows[0]->m_Color);
    // The fixture's own file was not the one passed, so it still holds the -1 from SetUp.
    EXPECT_EQ(-1, StoredTestColour());
    ShowGroupSerie(*m_Model, 0, 0, "u4", true, &missing);
    EXPECT_EQ(1u, m_Model->m_NodeColors.size());
}

} // namespace
