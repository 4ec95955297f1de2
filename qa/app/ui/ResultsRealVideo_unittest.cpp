// A user's road from the real video to a workbook: a test analysed, its report shown on the results
// page, exported through the ribbon and read back by another program.
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/ResultsCommands.h"

#include "core/AppCore.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "protocol/ResultProperties.h"
#include "reports/ExportFile.h"
#include "reports/ui/ReportGridCtrl.h"
#include "results/ResultTypes.h"
#include "results/ui/ViewResults.h"
#include "testlib/GuiPump.h"
#include "testlib/RealVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/Workbooks.h"
#include "testlib/WxPrint.h"

#include "LangIds.h"
#include "ProgramWindow.h"
#include "RealVideoRun.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>

namespace
{

// The mouse video as test 1 of a protocol analysing it for duration (unit 1 minutes, 2 seconds).
void BuildMouseExperiment(const testlib::TempExperiment& file, const std::filesystem::path& video,
                          int duration, int durationUnit)
{
    ASSERT_NO_FATAL_FAILURE(apptest::StoreVideoAndEmptyArena(file.Path(), video));
    const wxString protocol = wxString::Format(
        "insert into Protocols(Id, Name, Width, Height, Diagram, MaxDuration, MaxTypeDuration, RulerLength, "
        "RulerUnit) values (1, 'Open field', 640, 480, '%s', %d, %d, 420, 1)",
        kDefaultFlow, duration, durationUnit);
    const wxString testRow =
        wxString::Format("insert into Tests(Id, Title, IdAnimal, IdProtocol, Source, ParamsDetection) values "
                         "(1, 'Mouse 1', 1, 1, 1, '%s')",
                         apptest::kMouseLibraryDetection);
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(
        file.Path(),
        {protocol.utf8_str(),
         "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
         // The ruler: 400 pixels for 420 mm, 1.05 mm a pixel.
         "(1, 1, 'arena', 1, 2, '93;20;523;450'), (2, 1, 'ruler', 0, 4, '108;235;508;235')",
         "insert into Animals(Id, Name) values (1, 'Mouse')", testRow.utf8_str(),
         "insert into TestsPoints(Id) values (1)"},
        &error))
        << error;
}

// A user's road to a workbook: the analysed test's report on the results page, exported through
// the ribbon's command and read back by another program.
TEST(ResultsRealVideo, AnalysedTestIsExportedFromTheResultsPageAsAWorkbook)
{
    const std::filesystem::path video = testlib::SharedDataFile("open-field-mouse.mp4");
    if (!std::filesystem::exists(video))
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    AppCore().m_Language.SetInterfaceLanguage(1033);
    testlib::TempExperiment file("open field.mvdb");
    ASSERT_NO_FATAL_FAILURE(BuildMouseExperiment(file, video, 20, 2));
    {
        // The distance walked in the arena, in millimetres with two decimals.
        CResultProperties report;
        report.m_Type = kResultDistanceInZone;
        report.m_PeriodMode = 0;
        report.m_DistanceUnit = 0;
        report.m_Precision = 2;
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(file.Path()));
        ASSERT_EQ(
            SQLITE_OK,
            db.Execute("insert into Results (Id, Name, Config, IdProtocol) values (1, 'Distance', ?, 1)",
                       {report.ToText()}));
        ASSERT_EQ(SQLITE_OK, db.Execute("update Protocols set DefaultResult=1 where Id=1"));
    }
    double distance = 0;
    {
        CExperiment experiment;
        ASSERT_TRUE(experiment.Open(file.Path(), false));
        ASSERT_TRUE(experiment.FinishWorkingCopy());
        const testlib::UiRecorder quiet;
        ASSERT_NO_FATAL_FAILURE(apptest::AnalyseToTheEnd(experiment, 1, quiet));
        distance = experiment.m_CurrentTest.m_Distance;
        ASSERT_GT(distance, 0);
        ASSERT_TRUE(experiment.Save(false));
        experiment.Close(true);
    }

    testlib::UiRecorder ui;
    ProgramWindow program;
    CMainFrame* frame = program.frame;
    ASSERT_TRUE(program.created);
    frame->SetSize(wxSize(1280, 900));
    ASSERT_TRUE(program.app->OpenExperimentFile(file.Path(), false));
    ASSERT_TRUE(program.app->Experiment().FinishWorkingCopy());
    frame->ShowPageCategory(CChildView::PAGE_RESULTS);
    CViewResults* page = GetResultsPage(*frame);
    ASSERT_NE(nullptr, page);
    testlib::PumpUntil([page] { return page->GetGrid()->GetItemCount() >= 2; }, std::chrono::seconds(60));
    ASSERT_GE(page->GetGrid()->GetItemCount(), 2);
    SaveScreenshot(frame, "results-real-video-en");

    wxUpdateUIEvent update(ID_BT_RIBB_REPORTS_EXPORT_GRID);
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetSetEnabled() && update.GetEnabled());
    const std::filesystem::path book = file.Dir().File("distance.xlsx");
    ui.QueueSavePath(wxString::FromUTF8(book.string()), kExportFilterWorkbook);
    ui.QueueAnswer(IDNO);
    wxCommandEvent command(wxEVT_MENU, ID_BT_RIBB_REPORTS_EXPORT_GRID);
    frame->ProcessWindowEvent(command);
    ASSERT_TRUE(std::filesystem::exists(book));
    const std::string read = testlib::RunPythonOnFile(book, R"(
import openpyxl
ws = openpyxl.load_workbook(path).active
print('|'.join(str(ws.cell(row=r, column=2).value) for r in range(12, 15)))
for row in ws.iter_rows(min_row=18, values_only=True):
    cells = [c for c in row if c is not None]
    if cells and cells[0] == 'Mouse 1':
        print(cells[1])
)");
    std::istringstream lines(read);
    std::string reportLines;
    double written = -1;
    std::getline(lines, reportLines);
    lines >> written;
    EXPECT_EQ("Open field|Distance|None", reportLines) << read;
    // What the page shows, and the walk the analysis measured.
    CReportGridCtrl* grid = page->GetGrid();
    wxString shown;
    for (long i = 0; i < grid->GetItemCount(); ++i)
        if (grid->GetItemText(i, 0) == "Mouse 1")
            shown = grid->GetItemText(i, 1);
    EXPECT_EQ(shown, wxString::Format("%.2f", written)) << read;
    // The report and the analysis measure the same smoothed walk; the cache narrows it to float.
    EXPECT_NEAR(distance, written, 1e-4 * distance) << read;
    program.app->Experiment().Document().SetModifiedFlag(false);
}

} // namespace
