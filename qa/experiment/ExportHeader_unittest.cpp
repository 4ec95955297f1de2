/*
 * Checks the export header in its two forms, cells on a sheet and plain text, against one table of
 * expected counts. AddTest turns each small state into a test and, where asked, a video inside a
 * fresh experiment; the header is then written and read back cell by cell, with Count fetching the
 * numbers. The height that the header reports is checked as well, with a sheet and without one.
 */
#include "experiment/Experiment.h"

#include "experiment/VideoFile.h"
#include "platform/WorkbookWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct tTestState
{
    bool excluded;
    bool analysed;
    // -1 no video, 0 a video without a date, 1 a dated video.
    int video;
};

// Each test gets a video of its own, numbered 100 + id, so test 2 points to video 102. With a
// state of -1 no video is made and m_Source keeps its default.
void AddTest(CExperiment& experiment, int id, const tTestState& state)
{
    auto test = std::make_unique<CInfosTest>();
    test->m_Id = id;
    test->m_bExcluded = state.excluded;
    test->m_DateAnalyse = state.analysed ? 1700000000 : 0;
    if (state.video >= 0)
    {
        auto video = std::make_unique<CVideoFile>();
        video->m_Id = 100 + id;
        video->m_DateAcq = state.video > 0 ? 1600000000 : 0;
        // The id has to be read before the move below, which leaves the pointer empty.
        test->m_Source = video->m_Id;
        experiment.Videos().Put(std::move(video));
    }
    experiment.Tests().Put(id, std::move(test));
}

// Gives -1 for a missing cell or one that holds no number. Expected counts are zero or more, so
// such a cell fails the comparison instead of passing as 0.
double Count(const platform::WorksheetWriter& sheet, int row)
{
    const platform::WriterCell* cell = sheet.Find(row, 1);
    return cell != nullptr && cell->type == platform::WriterCell::Type::Number ? cell->number : -1;
}

TEST(ExportHeader, CountsEachTestInOneStateOnly)
{
    const struct
    {
        const char* name;
        std::vector<tTestState> tests;
        // Tests, analysed, acquired, pending, excluded.
        std::array<int, 5> counts;
    } cases[] = {
        {"no tests", {}, {0, 0, 0, 0, 0}},
        {"excluded and analysed counts as excluded", {{true, true, 1}}, {1, 0, 0, 0, 1}},
        {"analysed with a dated video counts as analysed", {{false, true, 1}}, {1, 1, 0, 0, 0}},
        {"a dated video, not analysed", {{false, false, 1}}, {1, 0, 1, 0, 0}},
        {"a video without a date, or none", {{false, false, 0}, {false, false, -1}}, {2, 0, 0, 2, 0}},
    };
    for (const auto& c : cases)
    {
        CExperiment experiment;
        experiment.SetTitle("Rats");
        for (std::size_t i = 0; i < c.tests.size(); ++i)
            AddTest(experiment, int(i) + 1, c.tests[i]);
        platform::WorkbookWriter book;
        platform::WorksheetWriter& sheet = book.AddSheet("S");
        int row = 3;
        // Starting at row 3, the header fills rows 3 to 12 and leaves row at 13, while the
        // returned height is 11, one more than the rows advanced.
        EXPECT_EQ(experiment.WriteExportHeaderXls(&sheet, row), 11) << c.name;
        EXPECT_EQ(row, 13) << "ten rows";
        ASSERT_NE(sheet.Find(3, 0), nullptr);
        EXPECT_TRUE(sheet.Find(3, 0)->text.StartsWith("Created by Morvena, version "))
            << sheet.Find(3, 0)->text;
        EXPECT_EQ(sheet.Find(4, 0), nullptr);
        EXPECT_EQ(sheet.Find(5, 0)->text, "Experiment :");
        EXPECT_EQ(sheet.Find(5, 1)->text, "Rats");
        EXPECT_EQ(sheet.Find(6, 0)->text, "File :");
        EXPECT_EQ(sheet.Find(7, 0), nullptr);
        EXPECT_EQ(sheet.Find(12, 0)->text, "Number of tests excluded :");
        // The five counts sit in rows 8 to 12 in the order of the array, so index 4, the excluded
        // tests, is the row whose label was checked above.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Count(sheet, 8 + i), c.counts[std::size_t(i)]) << c.name << " line " << i;
        for (const auto& [place, cell] : sheet.Cells())
            EXPECT_EQ(cell.format, 0) << "no cell format";

        wxString text;
        experiment.GetExportHeaderText(text);
        // The text opens with a line holding the version, so it is compared from its end and,
        // separately, from its start.
        const wxString expected = wxString::Format(
            "\n\nExperiment : Rats\nFile : \nNumber of tests : %d\nNumber of tests analysed : %d\n"
            "Number of tests acquired : %d\nNumber of pending tests : %d\nNumber of tests excluded : %d\n\n",
            c.counts[0], c.counts[1], c.counts[2], c.counts[3], c.counts[4]);
        EXPECT_TRUE(text.EndsWith(expected)) << c.name << "\n" << text;
        EXPECT_TRUE(text.StartsWith("Created by Morvena")) << text;
    }
}

TEST(ExportHeader, WithoutASheetOnlyTheHeightIsGiven)
{
    CExperiment experiment;
    int row = 5;
    EXPECT_EQ(experiment.WriteExportHeaderXls(nullptr, row), 11);
    EXPECT_EQ(row, 5);
}

} // namespace
