/*
 * Replaces the track of the current test with positions read from a workbook. The sheet is first
 * read and checked in full into a local list, so a bad row ends the import before the test is
 * touched. Then the old analysis is backed up, the track and its summary are rebuilt, and the
 * result is stored in one transaction. The test exists twice, as the current record and as its
 * entry in the experiment's list, and both are brought forward or put back together.
 */
#include "experiment/ImportPositions.h"

#include "core/AppCore.h"
#include "db/Transaction.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRows.h"
#include "platform/UiServices.h"
#include "platform/WorkbookReader.h"

#include <LangIds.h>

#include <cmath>
#include <vector>

namespace
{

void Tell(const wxString& text)
{
    platform::Ui().MessageBox(text, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

} // namespace

bool ImportTrackPositions(CExperiment& experiment, const wxString& path,
                          const std::function<int(int)>& frameToMs, const platform::WorkbookReadFn& read)
{
    CTestRecord& test = experiment.m_CurrentTest;
    if (test.m_Id < 0 || experiment.IsReadOnly(true))
        return false;

    platform::Workbook book;
    const platform::WorkbookReadOptions options;
    platform::WorkbookFailure failure = platform::WorkbookFailure::None;
    // A workbook that opens but has no sheet is reported as unreadable too.
    if (!read(std::string(path.utf8_str()), book, nullptr, options, &failure) || book.sheets.empty())
    {
        if (failure == platform::WorkbookFailure::Cancelled)
            return false;
        // The shift by 20 turns bytes into megabytes for the message, so 268435456 becomes 256.
        Tell(failure == platform::WorkbookFailure::TooLarge
                 ? FormatLang(IDS_IMPORT_INFLATES_TOO_MUCH, path,
                              static_cast<int>(options.maxInflatedBytes >> 20))
                 : FormatLang(IDS_IMPORT_POSITIONS_UNREADABLE, path));
        return false;
    }
    const platform::WorkbookSheet& sheet = book.sheets.front();
    if (sheet.IsEmpty())
    {
        Tell(FormatLang(IDS_IMPORT_POSITIONS_EMPTY, path));
        return false;
    }
    std::vector<tMyPoint> samples;
    for (int row = sheet.FirstRow(); row <= sheet.LastRow(); ++row)
    {
        double frame = 0;
        double x = 0;
        double y = 0;
        // The finite checks are needed because NaN passes every range comparison. The limit of 2e9
        // keeps the casts below within an int, whose maximum is 2147483647.
        if (!sheet.Number(row, 0, frame) || !sheet.Number(row, 1, x) || !sheet.Number(row, 2, y) ||
            !std::isfinite(frame) || !std::isfinite(x) || !std::isfinite(y) || frame < 0 || frame > 2e9 ||
            std::fabs(x) > 2e9 || std::fabs(y) > 2e9)
        {
            // Sheet rows count from 0 here, while the user sees them from 1.
            Tell(FormatLang(IDS_IMPORT_POSITIONS_BAD_ROW, row + 1, path));
            return false;
        }
        tMyPoint sample;
        // The casts drop the fraction, so a position of 12.7 is stored as 12.
        sample.NumFrame = static_cast<int>(frame);
        sample.MilliSec = frameToMs ? frameToMs(sample.NumFrame) : 0;
        sample.ImgX = static_cast<int>(x);
        sample.ImgY = static_cast<int>(y);
        samples.push_back(std::move(sample));
    }

    // The track is the rows alone: earlier samples kept without a position would be stored as
    // detected at (0, 0).
    test.BackupAnalysis(false);
    // The list entry gets its own copy, since the backup above belongs to the current test only.
    CInfosTest* summary = experiment.Tests().Find(test.m_Id);
    CInfosTest oldSummary;
    if (summary)
        oldSummary.CopyAnalysisFrom(*summary);
    test.m_Track.RemoveAll();
    for (const tMyPoint& sample : samples)
        test.m_Track.AddPoint(sample, true);
    // The third value of m_last is the one EndReasonText turns into words; 3 reads as ended by the
    // user.
    test.m_InfosAnalyse.m_first = {samples.front().NumFrame, samples.front().MilliSec, 3, -1};
    test.m_InfosAnalyse.m_last = {samples.back().NumFrame, samples.back().MilliSec, 3, -1};
    test.UpdateAnalysisSummary(experiment, nullptr, true);
    if (summary)
        summary->CopyAnalysisFrom(test);

    bool stored = false;
    {
        SQLite::Database db;
        if (OpenExperimentDb(db, nullptr, false, false, false))
        {
            SQLite::Transaction write(db);
            if (write)
                SaveTestPoints(db, experiment, test);
            stored = CommitExperimentWrite(write);
        }
    }
    // The restore must come before the backup is discarded, and the list entry goes back with it
    // so that both records agree again.
    if (!stored)
    {
        test.RestoreAnalysisBackup(false);
        if (summary)
            summary->CopyAnalysisFrom(oldSummary);
    }
    test.DiscardAnalysisBackup(false);
    return stored;
}
