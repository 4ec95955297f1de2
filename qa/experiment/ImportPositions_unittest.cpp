/*
 * Tests replacing the current test's track with positions read from a workbook. The fixture opens
 * a temporary experiment whose test 5 already has a track of three samples, Book writes small
 * workbooks through Python, and StoredTracks asks the file whether a track was saved. A good
 * import must change the track, both summaries and the stored row; a failed, cancelled or refused
 * one must leave the three samples and the file alone. The recorded message boxes tell what the
 * user was told.
 */
#include "experiment/ImportPositions.h"

#include "db/SQLite.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/Workbooks.h"

#include <gtest/gtest.h>

namespace
{

class ImportPositions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        CTestRecord& test = m_experiment.m_CurrentTest;
        test.m_Id = 5;
        // An earlier track of three samples, which a failed import must leave as it is.
        for (int frame : {100, 101, 102})
        {
            tMyPoint sample;
            sample.NumFrame = frame;
            sample.ImgX = 7;
            sample.ImgY = 8;
            test.m_Track.AddPoint(sample, true);
        }
        // The experiment's list needs a summary with the same id as the current test, because an
        // import updates both.
        auto summary = std::make_unique<CInfosTest>();
        summary->m_Id = 5;
        m_experiment.Tests().Put(5, std::move(summary));
    }
    void TearDown() override
    {
        // Clearing the flag first lets Close go through without changes left to save.
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    // The given Python lines run between making the sheet and saving the book, with ws as the
    // active sheet. The path is returned even if writing failed, which is then recorded as a test
    // failure.
    wxString Book(const std::string& name, const std::string& rows)
    {
        const auto path = m_file.Dir().File(name);
        EXPECT_TRUE(testlib::WriteWorkbookWithPython(
            path,
            "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\n" + rows + "\nwb.save(path)\n"));
        return wxString::FromUTF8(path.string());
    }
    // Gives 1 when test 5 has an analysed track in the file and 0 when not. A failed query gives
    // -1, so it can't be mistaken for an unchanged file.
    int StoredTracks()
    {
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        auto table =
            db.Query("select count(*) as n from TestsPoints where Id=5 and PointsAnalyse is not null");
        return table && table->MoveFirst() ? table->GetFirstInt() : -1;
    }

    // Members are destroyed in reverse order, so the experiment goes before the temporary file it
    // has open.
    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"import.mvdb"};
    CExperiment m_experiment;
};

TEST_F(ImportPositions, EveryRowReadBecomesTheWholeTrack)
{
    // Rows 3 to 12 of the sheet: frames 20 to 29.
    const wxString path =
        Book("good.xlsx", "for i in range(10):\n    ws.cell(row=3 + i, column=1, value=20 + i)\n"
                          "    ws.cell(row=3 + i, column=2, value=100.7 + i)\n    ws.cell(row=3 + i, "
                          "column=3, value=50 + 2 * i)");
    // The function passed in turns a frame number into milliseconds: frame 20 becomes 800 and
    // frame 29 becomes 1160.
    ASSERT_TRUE(ImportTrackPositions(m_experiment, path, [](int frame) { return frame * 40; }));
    EXPECT_TRUE(m_ui.Boxes().empty());
    const CTestRecord& test = m_experiment.m_CurrentTest;
    ASSERT_EQ(test.m_Track.GetPointCount(), 10);
    EXPECT_EQ(test.m_Track.GetPointAt(0)->NumFrame, 20);
    EXPECT_EQ(test.m_Track.GetPointAt(0)->MilliSec, 800);
    EXPECT_EQ(test.m_Track.GetPointAt(0)->ImgX, 100) << "truncated";
    // The tenth row has i = 9, so its third column is 50 + 2 * 9 = 68.
    EXPECT_EQ(test.m_Track.GetPointAt(9)->ImgY, 68);
    EXPECT_EQ(test.m_InfosAnalyse.m_first[0], 20);
    EXPECT_EQ(test.m_InfosAnalyse.m_last[0], 29);
    EXPECT_EQ(test.m_InfosAnalyse.m_last[1], 29 * 40);
    EXPECT_EQ(test.m_InfosAnalyse.m_last[2], 3);
    // The summary in the experiment's list must follow the current test, or the two would disagree
    // about the analysed range.
    EXPECT_EQ(m_experiment.Tests().Find(5)->m_InfosAnalyse.m_last[0], 29);
    EXPECT_EQ(StoredTracks(), 1);
}

TEST_F(ImportPositions, ABookThatDoesNotReadChangesNothingAndNamesTheFile)
{
    struct Case
    {
        const char* name;
        wxString path;
    };
    // Several books start with a valid row and fail on a later one. They show that the whole sheet
    // is read before the old track is touched; replacing row by row would leave a partial track. A
    // header row is not skipped but refused.
    const Case cases[] = {
        {"not a workbook", wxString::FromUTF8(m_file.Dir().Write("text.xlsx", "1;2;3\n").string())},
        {"missing", wxString::FromUTF8(m_file.Dir().File("missing.xlsx").string())},
        {"an empty sheet", Book("empty.xlsx", "pass")},
        {"a text in a row", Book("text-row.xlsx", "ws.append([1, 2, 3])\nws.append([2, 'x', 3])")},
        {"a missing column", Book("short-row.xlsx", "ws.append([1, 2, 3])\nws.append([2, 3])")},
        {"a negative frame", Book("negative.xlsx", "ws.append([-1, 2, 3])")},
        {"a header row", Book("header.xlsx", "ws.append(['frame', 'x', 'y'])\nws.append([1, 2, 3])")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the single box expected below belongs to this file.
        m_ui.Clear();
        EXPECT_FALSE(ImportTrackPositions(m_experiment, c.path, [](int f) { return f; }));
        ASSERT_EQ(m_ui.Boxes().size(), 1u);
        EXPECT_NE(m_ui.Boxes()[0].text.Find(c.path), wxNOT_FOUND) << m_ui.Boxes()[0].text;
        // This must hold before the first sample is looked at; the old frame 100 shows that it is
        // still the earlier track.
        ASSERT_EQ(m_experiment.m_CurrentTest.m_Track.GetPointCount(), 3);
        EXPECT_EQ(m_experiment.m_CurrentTest.m_Track.GetPointAt(0)->NumFrame, 100);
    }
    EXPECT_EQ(StoredTracks(), 0);
}

TEST_F(ImportPositions, AReadTheUserCancelsImportsNothingAndSaysNothing)
{
    const wxString path = Book("good.xlsx", "ws.append([1, 2, 3])");
    // Takes the place of the workbook reader. Its false alone would look like a broken file; the
    // failure value is what tells the import to stay silent.
    const auto cancelled = [](const std::string&, platform::Workbook&, std::string*,
                              const platform::WorkbookReadOptions&, platform::WorkbookFailure* failure)
    {
        *failure = platform::WorkbookFailure::Cancelled;
        return false;
    };
    EXPECT_FALSE(ImportTrackPositions(
        m_experiment, path, [](int f) { return f; }, cancelled));
    // The message reads the first box, which would be undefined on an empty list. GoogleTest
    // evaluates it only if the check fails, and then there is a box.
    EXPECT_TRUE(m_ui.Boxes().empty()) << m_ui.Boxes().front().text;
    EXPECT_EQ(m_experiment.m_CurrentTest.m_Track.GetPointCount(), 3);
    EXPECT_EQ(StoredTracks(), 0);
}

TEST_F(ImportPositions, AReadOnlyExperimentIsRefused)
{
    const wxString path = Book("good.xlsx", "ws.append([1, 2, 3])");
    // The workbook itself is valid, so the refusal and its one box can come only from this flag.
    m_experiment.Document().SetReadOnlyFlag(true);
    EXPECT_FALSE(ImportTrackPositions(m_experiment, path, [](int f) { return f; }));
    EXPECT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_experiment.m_CurrentTest.m_Track.GetPointCount(), 3);
    // Set back so that TearDown closes the experiment in the state it was opened in.
    m_experiment.Document().SetReadOnlyFlag(false);
}

} // namespace
