// The program's options sheet and the experiment's settings sheet, driven as a user does.
#include "app/ui/ChildView.h"
#include "app/ui/ExperimentOptions.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainRibbon.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/OptionPages.h"
#include "app/ui/PaneTest.h"
#include "controls/AboutDlg.h"
#include "controls/MyEdit.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/SettingsRows.h"
#include "experiment/ui/ViewLstTests.h"
#include "platform/Settings.h"
#include "reports/ExportFile.h"
#include "reports/ui/ReportGridCtrl.h"

#include "LangIds.h"

#include "../../controls/Screenshot.h"
#include "ProgramWindow.h"

#include "controls/DialogDriver.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WalkingTrack.h"
#include "testlib/Workbooks.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/listbook.h>

#include <algorithm>
#include <memory>

namespace
{

// The main window, its options commands bound, on an experiment file of the test's own.
struct OptionsFixture : ::testing::Test
{
    // The language is shared by the whole process and labels are compared as text, so it is set
    // before each test. The members below are already built here, so the frame can take its
    // command areas from the app at once.
    OptionsFixture()
    {
        AppCore().m_Language.SetInterfaceLanguage(1033);
        frame->SetCommandAreas(window.app->CommandAreas());
    }
    // The language and screenshot tests end in French; without this the next user of the shared
    // language object would start in it.
    ~OptionsFixture() override { AppCore().m_Language.SetInterfaceLanguage(1033); }

    // Reads a named info value through a connection of its own, so a test sees what was written to
    // the database and not what the experiment object holds in memory. If the database can't be
    // opened the text is "no file", which shows up in the failure message.
    wxString Info(const wxString& name) const
    {
        SQLite::Database db;
        return OpenExperimentDb(db, nullptr, true, false, false) ? GetInfoString(db, name) : "no file";
    }

    // The event is handled before this returns. A command that opens a modal sheet therefore keeps
    // the caller here until the sheet ends, which is why RunSheet sets up its driver first.
    void SendCommand(int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
    }

    // The entry of that data chosen, as a click in the list does.
    static void Choose(wxChoice* choice, int data)
    {
        // The entry is found by its client data, a number stored in the pointer, and not by its
        // position. An entry such as -1 for "default" can so stand anywhere in the list.
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            if (reinterpret_cast<std::intptr_t>(choice->GetClientData(i)) == data)
            {
                choice->SetSelection(static_cast<int>(i));
                // wxChoice::SetSelection sends no event, so without this one the page's handlers
                // would not learn of the choice.
                wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
                event.SetEventObject(choice);
                event.SetInt(static_cast<int>(i));
                choice->ProcessWindowEvent(event);
                return;
            }
        // A failure that doesn't return from the step: the step still reaches its OK or Cancel
        // button, and the modal sheet doesn't stay open.
        ADD_FAILURE() << "no entry " << data;
    }

    // For a choice that looks up the data itself. As above, a missing entry is reported and the
    // step goes on to close the sheet.
    static void Choose(tDataChoice& choice, int data)
    {
        EXPECT_TRUE(choice.Select(data)) << "no entry " << data;
    }

    // Runs the command; step gets the sheet once it shows and ends it.
    template <class Sheet>
    bool RunSheet(const std::function<void()>& command, const std::function<void(Sheet&)>& step)
    {
        // The driver must exist before the command runs, since the command doesn't return while
        // the modal sheet is open. It looks for a shown window of the Sheet type and hands that to
        // the step, which has to end it.
        DialogDriver driver([] { return FindShown<Sheet>() != nullptr; }, [&] { step(*FindShown<Sheet>()); });
        command();
        // Callers assert on this. The expectations inside the step would otherwise be skipped
        // without notice if the sheet never came up.
        return driver.Ran();
    }

    // The order of the members matters. The recorder and the temporary file are built before the
    // window and destroyed after it, and the last three members read from the window, so they must
    // follow it.
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"options.mvdb"};
    ProgramWindow window;
    // References, not copies: the app stays owned by the window object, and the tests see its
    // current pointers.
    std::unique_ptr<CMorvenaApp>& app = window.app;
    CMainFrame*& frame = window.frame;
    const bool created = window.created;
};

void PressButton(wxDialog& sheet, int id)
{
    // The cast gives null both for an unknown id and for a control that is no button. The
    // assertion then leaves this helper only, not the step that called it.
    wxButton* button = dynamic_cast<wxButton*>(sheet.FindWindow(id));
    ASSERT_NE(nullptr, button);
    Click(button);
}

TEST_F(OptionsFixture, ProgramOptionsTakeEffectOnOkAndNotOnCancel)
{
    ASSERT_TRUE(created);
    CAppSettings& settings = AppCore().m_Settings;
    // Known start values, each different from what the steps choose below (0 against 1, true
    // against false), so an unchanged value can't be taken for a changed one.
    settings.m_Units.nDistUnit = 0;
    settings.HideTrackOnAnalysis = true;
    settings.StartUp = 0;
    // Starting from page 0 makes the 2 expected after Cancel a page that the sheet itself has
    // remembered.
    app->OptionsCommands().SetLastOptionsPage(0);

    // Cancel after every page was changed keeps every setting.
    ASSERT_TRUE(RunSheet<NewControlsPropSheet>(
        [&] { SendCommand(ID_BT_RIBB_OPTIONS); },
        [&](NewControlsPropSheet& sheet)
        {
            sheet.SetActivePage(1);
            // Choice 2 of the units page is the distance unit; its data is the number that
            // nDistUnit holds after OK.
            Choose(sheet.GetUnits()->GetChoice(2), 1);
            sheet.SetActivePage(2);
            SetTicked(dynamic_cast<wxCheckBox*>(sheet.FindWindow(COptMisc::IDC_HIDE_TRACK)), false);
            PressButton(sheet, IDCANCEL);
        }));
    EXPECT_EQ(0, settings.m_Units.nDistUnit);
    EXPECT_TRUE(settings.HideTrackOnAnalysis);
    // The sheet comes back on the page it was closed on.
    EXPECT_EQ(2, app->OptionsCommands().GetLastOptionsPage());

    ASSERT_TRUE(RunSheet<NewControlsPropSheet>(
        [&] { app->OptionsCommands().Options(); },
        [&](NewControlsPropSheet& sheet)
        {
            // No page has been set in this run yet, so the 2 comes from the previous sheet,
            // although that one was cancelled.
            EXPECT_EQ(2, sheet.GetActivePage());
            SetTicked(dynamic_cast<wxCheckBox*>(sheet.FindWindow(COptMisc::IDC_HIDE_TRACK)), false);
            sheet.SetActivePage(1);
            Choose(sheet.GetUnits()->GetChoice(2), 1);
            sheet.SetActivePage(0);
            Choose(sheet.GetGeneralities()->GetStartUp(), 1);
            PressButton(sheet, IDOK);
        }));
    EXPECT_EQ(1, settings.m_Units.nDistUnit);
    EXPECT_FALSE(settings.HideTrackOnAnalysis);
    EXPECT_EQ(1, settings.StartUp);
    // Saved with the Options command.
    const platform::SettingsStore& store = platform::SettingsStore::Get();
    // The default passed to each read is the opposite of the expected value. A key that was never
    // written would give 1 here and 0 on the next line, and both checks would fail.
    EXPECT_EQ(0, store.ReadInt("Config/Misc", "HideTrackOnAnalysis", 1));
    EXPECT_EQ(1, store.ReadInt("Config/Generalities", "StartUp", 0));
    // The settings object outlives the test, so later tests would otherwise start with these
    // choices.
    settings.m_Units.nDistUnit = 0;
    settings.HideTrackOnAnalysis = true;
    settings.StartUp = 0;
}

TEST_F(OptionsFixture, RestoringHiddenMessagesForgetsTheirAnswers)
{
    platform::SettingsStore& store = platform::SettingsStore::Get();
    // An answer is stored under the message's number. The last read has -1 as its default, so it
    // gives -1 once the entry is gone, while a surviving entry would give 6.
    store.WriteInt("MsgBox", "14", 6);
    COptMisc::RestoreHiddenMessages();
    EXPECT_EQ(-1, store.ReadInt("MsgBox", "14", -1));
}

TEST_F(OptionsFixture, ExperimentSettingsAreWrittenOnOkOnly)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    CExperiment& experiment = app->Experiment();
    // The texts are kept for comparison, so the test doesn't depend on what a fresh experiment
    // file holds for them.
    const wxString unitsBefore = Info("Units");
    const wxString animalsBefore = Info("Animals");

    // Cancel: the pages were changed, nothing is written.
    ASSERT_TRUE(RunSheet<CDlgOptExperiment>([&] { SendCommand(ID_BT_RIBB_EXP_OPT); },
                                            [&](CDlgOptExperiment& sheet)
                                            {
                                                sheet.SetActivePage(1);
                                                Choose(sheet.GetUnits()->GetChoice(0), 2);
                                                // Escape never closes this sheet.
                                                PressKey(&sheet, WXK_ESCAPE);
                                                EXPECT_TRUE(sheet.IsShown());
                                                PressButton(sheet, IDCANCEL);
                                            }));
    EXPECT_EQ(unitsBefore, Info("Units"));
    // -1 means the experiment has no speed unit of its own and the program's unit applies.
    EXPECT_EQ(-1, experiment.m_Units.nSpeedUnit);

    // OK: the units, the fourth size class (30 to 100 g) and the report font.
    ASSERT_TRUE(RunSheet<CDlgOptExperiment>(
        [&] { app->OptionsCommands().EditExperimentSettings(false); },
        [&](CDlgOptExperiment& sheet)
        {
            EXPECT_TRUE(sheet.FindWindow(IDCANCEL)->IsShown());
            sheet.SetActivePage(0);
            // The index counts from 0, so 3 is the fourth class. Its limits 30 and 100 are then
            // expected both in memory and at the end of the stored text.
            EXPECT_TRUE(sheet.GetAnimals()->ChooseSizeClass(3));
            sheet.SetActivePage(1);
            Choose(sheet.GetUnits()->GetChoice(0), 2);
            Choose(sheet.GetUnits()->GetChoice(1), 1);
            sheet.SetActivePage(2);
            SetTicked(dynamic_cast<wxCheckBox*>(sheet.FindWindow(COptExpReport::IDC_BOLD)), false);
            PressButton(sheet, IDOK);
        }));
    // Ten fields joined by semicolons, in the order of the choices on the page. Choices 0 and 1
    // gave 2 and 1; the eight that were not touched stay at -1.
    EXPECT_EQ("2;1;-1;-1;-1;-1;-1;-1;-1;-1", Info("Units"));
    EXPECT_EQ(2, experiment.m_Units.nSpeedUnit);
    const tAnimalSize& size = experiment.m_DefaultAnimalSize;
    EXPECT_EQ(3, size.m_Class);
    EXPECT_EQ(30, size.m_Min);
    EXPECT_EQ(100, size.m_Max);
    EXPECT_NE(animalsBefore, Info("Animals"));
    EXPECT_TRUE(Info("Animals").EndsWith("|30|100")) << Info("Animals");
    EXPECT_EQ("0|0|1|1", Info("ReportsFont"));
    // The program's units follow the experiment's while it is open, its defaults elsewhere.
    EXPECT_EQ(2, AppCore().m_Settings.GetSpeedUnit());

    // The default entry gives the program's unit back.
    ASSERT_TRUE(RunSheet<CDlgOptExperiment>([&] { app->OptionsCommands().EditExperimentSettings(false); },
                                            [&](CDlgOptExperiment& sheet)
                                            {
                                                sheet.SetActivePage(1);
                                                Choose(sheet.GetUnits()->GetChoice(0), -1);
                                                PressButton(sheet, IDOK);
                                            }));
    // Just the first field goes back to -1. The 1 beside it was stored by the previous OK and must
    // survive a sheet in which that choice was left alone.
    EXPECT_EQ("-1;1;-1;-1;-1;-1;-1;-1;-1;-1", Info("Units"));
    // With -1 stored, the getter falls back from the experiment's unit to the one in m_Units.
    EXPECT_EQ(AppCore().m_Settings.m_Units.nSpeedUnit, AppCore().m_Settings.GetSpeedUnit());
}

TEST_F(OptionsFixture, ReadOnlyExperimentRefusesOkAndNewExperimentSheetNeedsOk)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    CExperiment& experiment = app->Experiment();
    const wxString before = Info("Units");
    // The flag is set on the open document, after the file was opened normally, so the refusal on
    // OK is what gets tested and not the opening.
    experiment.Document().SetReadOnlyFlag(true);
    ASSERT_TRUE(RunSheet<CDlgOptExperiment>([&] { app->OptionsCommands().EditExperimentSettings(false); },
                                            [&](CDlgOptExperiment& sheet)
                                            {
                                                sheet.SetActivePage(1);
                                                Choose(sheet.GetUnits()->GetChoice(0), 2);
                                                PressButton(sheet, IDOK);
                                                // The refused OK leaves the modal sheet open. The
                                                // step must then press Cancel, or the command would
                                                // never return to the test.
                                                EXPECT_TRUE(sheet.IsShown());
                                                PressButton(sheet, IDCANCEL);
                                            }));
    // Cleared before the second half, where OK has to be accepted.
    experiment.Document().SetReadOnlyFlag(false);
    const auto boxes = ui.Boxes();
    // Fatal, because the first box is read on the next line. One box means that OK gave the
    // message once and that Cancel added none.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(LangString(IDS_MSG_READ_ONLY), boxes[0].text);
    EXPECT_EQ(before, Info("Units"));

    // The sheet of a new experiment: no Cancel, and the close box does nothing.
    ASSERT_TRUE(RunSheet<CDlgOptExperiment>([&] { app->OptionsCommands().EditExperimentSettings(true); },
                                            [&](CDlgOptExperiment& sheet)
                                            {
                                                // The button still exists and is merely hidden, so
                                                // FindWindow finds it and its visibility can be
                                                // asked.
                                                EXPECT_FALSE(sheet.FindWindow(IDCANCEL)->IsShown());
                                                sheet.Close();
                                                EXPECT_TRUE(sheet.IsShown());
                                                PressKey(&sheet, WXK_ESCAPE);
                                                EXPECT_TRUE(sheet.IsShown());
                                                // The check box is the program's setting, written when it
                                                // changed.
                                                SetTicked(sheet.GetShowOnNew(), false);
                                                PressButton(sheet, IDOK);
                                            }));
    EXPECT_FALSE(AppCore().m_Settings.ShowParamsOnNewExperiment);
    EXPECT_EQ(0, platform::SettingsStore::Get().ReadInt("Config/Misc", "ShowParamsOnNewExperiment", 1));
    // Puts the shared setting back for the tests that follow.
    AppCore().m_Settings.ShowParamsOnNewExperiment = true;
}

TEST_F(OptionsFixture, TypedMinimalDistanceOutOfRangeIsHeldAndMalformedRefused)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    // The sheet is built directly and never run as a modal dialog, so nothing is written to the
    // experiment. 3 is the index of the smoothing page.
    CDlgOptExperiment sheet(frame, app->Experiment(), false, 3);
    COptExpSmoothing* page = sheet.GetSmoothing();
    SetTicked(page->GetUseMinDistance(), true);
    EXPECT_TRUE(page->GetMinDistance()->IsShown());
    CMyEdit* edit = page->GetMinDistance();
    edit->SetValue(wxString());
    // The text goes in through the edit's filter, as typing does: the digits stay and the x is
    // dropped. The field is emptied before each insertion, or the second one would be added to the
    // 12.
    edit->InsertFiltered("12x");
    EXPECT_EQ("12", edit->GetText());
    edit->SetValue(wxString());
    edit->InsertFiltered("999999");
    // 999999 is above the upper limit, so the field holds the limit, 10000.
    EXPECT_EQ(10000, edit->GetIntValue());
    SetTicked(page->GetUseMinDistance(), false);
    EXPECT_FALSE(page->GetMinDistance()->IsShown());
}

// Two analysed tests walking a straight line, 10 samples of 10 and of 20 pixels, 1 mm a pixel.
void StoreWalkingTests(const wxString& path)
{
    // Writes straight into the file, so this has to run before the app opens it. The connection
    // closes when the function returns.
    SQLite::Database db;
    ASSERT_EQ(0, db.Open(path));
    // The ruler is 400 long, and its zone below runs from x 0 to x 400 at y 200. That is 400 units
    // over 400 pixels, hence 1 mm a pixel.
    db.Execute("insert into Protocols(Id, Name, Width, Height, RulerLength, RulerUnit) values "
               "(1, 'Field', 400, 400, 400, 1)");
    db.Execute("insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
               "(1, 1, 'arena', 1, 2, '0;0;400;400'), (2, 1, 'ruler', 0, 4, '0;200;400;200')");
    db.Execute("insert into Animals(Id, Name) values (1, 'Mouse')");
    for (int id = 1; id <= 2; ++id)
    {
        CTestTrack track;
        testlib::AddWalk(track, 10 * id);
        // The blob is parameter 1 and the id parameter 2, although the id column comes first; the
        // numbered marks in the statement allow for that.
        db.WriteBlob(
            "insert into Videos (Id, Name, IdProtocol, NbFrames, Duration, Width, Height, ListePoints) "
            "values (?2, 'v', 1, 11, 1, 400, 400, ?1)",
            EncodeFrameTimesBlob(11, 1000), {id});
        // Source holds the id of the video, and test and video share the same number. Distance is
        // left out on purpose of the later checks: a distance found there has been measured by the
        // program.
        db.Execute("insert into Tests (Id, Title, IdAnimal, IdProtocol, Source, DateAnalyse) values "
                   "(?, ?, 1, 1, ?, 1700000000)",
                   {id, wxString::Format("test %d", id), id});
        db.WriteBlob("insert into TestsPoints (PointsAnalyse, Id) values (?, ?)",
                     EncodePointsBlob(track, false), {id});
    }
}

TEST_F(OptionsFixture, NewSmoothingMeasuresTheAnalysedTestsAgainAndBack)
{
    ASSERT_TRUE(created);
    // An assertion in the helper returns from the helper alone; this wrapper ends the test as
    // well, before a half-filled file is opened.
    ASSERT_NO_FATAL_FAILURE(StoreWalkingTests(file.Path()));
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    CExperiment& experiment = app->Experiment();
    ASSERT_EQ(2u, experiment.Tests().size());
    const auto distance = [&](int id)
    {
        // Reads the stored result through a fresh connection. A missing row gives -1, which no
        // walked distance can be.
        SQLite::Database db;
        SQLite::TablePtr t;
        if (OpenExperimentDb(db, nullptr, true, false, false))
            t = db.Query("select Distance from Tests where Id=?", {id});
        return t.MoveFirst() ? t->GetDouble("Distance") : -1.0;
    };
    // method, minimal move (0: not used), its unit (0 pixels).
    const auto smooth = [&](int method, int minimal)
    {
        // Each call opens a new sheet and sets all four controls, so nothing depends on what the
        // previous call left. A minimal move of 0 unticks the box.
        return RunSheet<CDlgOptExperiment>([&] { app->OptionsCommands().EditExperimentSettings(false); },
                                           [&](CDlgOptExperiment& sheet)
                                           {
                                               sheet.SetActivePage(3);
                                               COptExpSmoothing* page = sheet.GetSmoothing();
                                               Choose(page->GetMethod(), method);
                                               SetTicked(page->GetUseMinDistance(), minimal != 0);
                                               page->GetMinDistance()->SetIntValue(minimal);
                                               Choose(page->GetUnit(), 0);
                                               PressButton(sheet, IDOK);
                                           });
    };
    // No smoothing: the straight walks, 100 and 200 mm.
    ASSERT_TRUE(smooth(0, 0));
    EXPECT_EQ("0|0|0", Info("Smooth"));
    EXPECT_NEAR(100, distance(1), 1e-6);
    EXPECT_NEAR(200, distance(2), 1e-6);
    EXPECT_NEAR(100, experiment.Tests().Find(1)->m_Distance, 1e-6);
    // A move counts from 30 pixels: test 1 keeps x 10, 40, 70 and 100 (90 mm); test 2 every second
    // sample.
    ASSERT_TRUE(smooth(0, 30));
    // The fields are method, minimal move and unit, in the order of the page's values set above.
    EXPECT_EQ("0|30|0", Info("Smooth"));
    // Test 1 needs three steps of 10 to reach 30, which it does three times: 3 x 30 = 90, and the
    // last step of 10 is left over. Test 2 reaches 40 after two steps of 20, five times: 5 x 40 =
    // 200, the same as before.
    EXPECT_NEAR(90, distance(1), 1e-6);
    EXPECT_NEAR(200, distance(2), 1e-6);
    EXPECT_NEAR(90, experiment.Tests().Find(1)->m_Distance, 1e-6);
    EXPECT_EQ(1, experiment.m_nResultsOutOfDate);
    // Undone: the values come back.
    ASSERT_TRUE(smooth(0, 0));
    EXPECT_NEAR(100, distance(1), 1e-6);
    EXPECT_NEAR(100, experiment.Tests().Find(1)->m_Distance, 1e-6);
}

// The experiment's total-distance unit in the tests grid, the current-test panel and the tests
// workbook: 100 mm, then 10 cm.
TEST_F(OptionsFixture, UnitChangeReachesGridPanelAndWorkbook)
{
    ASSERT_TRUE(created);
    ASSERT_NO_FATAL_FAILURE(StoreWalkingTests(file.Path()));
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    CExperiment& experiment = app->Experiment();
    // The stored tests have no distance yet. This measures them without smoothing, which makes
    // test 1 exactly 100 mm.
    ASSERT_TRUE(experiment.SetSmoothing(0, 0, 0));
    // The experiment has no unit of its own at this point, so the program's applies: 0 is mm, and
    // one decimal gives "100.0".
    AppCore().m_Settings.m_Units.nDistTotUnit = 0;
    AppCore().m_Settings.m_Units.nDistTotPrecision = 1;
    auto* tests = dynamic_cast<CViewLstTests*>(frame->GetChildView()->GetPageWindow(CChildView::PAGE_TESTS));
    ASSERT_NE(nullptr, tests);
    tests->RefreshList(true, true);
    app->TestCommands().Show(1);
    // The condition is never true, so this just runs the event loop for 200 ms and lets the panel
    // fill.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    auto* pane = dynamic_cast<CPaneTest*>(frame->GetTestPane());
    ASSERT_NE(nullptr, pane);

    const auto gridDistance = [&]
    {
        CReportGridModel& model = tests->GetGrid()->GetModel();
        // The row is looked up again on each call, as a refresh may replace the rows. Rows that
        // stand for no test are passed over. Column 7 is the total distance, as a number without
        // its unit.
        for (const CReportRow* row : model.m_DisplayedRows)
            if (const CInfosTest* test = model.GetRowTest(row); test && test->m_Id == 1)
                return model.GetCellText(row, 7, false);
        return wxString("no row");
    };
    const auto bookDistance = [&](const char* name)
    {
        const std::filesystem::path book = file.Dir().File(name);
        // The path must be queued before the export, which asks for a file name and gets this one
        // as the answer.
        ui.QueueSavePath(wxString::FromUTF8(book.string()), kExportFilterWorkbook);
        tests->ExportTests();
        EXPECT_TRUE(std::filesystem::exists(book));
        // Prints the cells to the right of the title "test 1", without the empty ones, so numbers
        // in front of the title can't satisfy the searches below.
        return testlib::RunPythonOnFile(book, R"(
import openpyxl
ws = openpyxl.load_workbook(path).active
for row in ws.iter_rows(values_only=True):
    cells = [c for c in row if c is not None]
    if 'test 1' in cells:
        print(cells[cells.index('test 1') + 1:])
)");
    };
    // All three texts are taken while the unit is still mm; the sheet below changes what each
    // source returns.
    const wxString panelMm = pane->GetAnalyse()->GetHtml()->GetLabel();
    const wxString gridMm = gridDistance();
    const std::string bookMm = bookDistance("mm.xlsx");
    EXPECT_TRUE(panelMm.Contains("100.0 mm")) << panelMm;

    ASSERT_TRUE(RunSheet<CDlgOptExperiment>([&] { app->OptionsCommands().EditExperimentSettings(false); },
                                            [&](CDlgOptExperiment& sheet)
                                            {
                                                sheet.SetActivePage(1);
                                                // Choice 4 is the total-distance unit and 1 is cm,
                                                // so the same 100 mm must now read 10.0.
                                                Choose(sheet.GetUnits()->GetChoice(4), 1);
                                                PressButton(sheet, IDOK);
                                            }));
    // There is no refresh or pumping between OK and this line: accepting the sheet must itself
    // bring the panel and the grid up to date.
    const wxString panelCm = pane->GetAnalyse()->GetHtml()->GetLabel();
    EXPECT_TRUE(panelCm.Contains("10.0 cm")) << panelCm;
    EXPECT_EQ("100.0", gridMm);
    EXPECT_EQ("10.0", gridDistance());
    const std::string bookCm = bookDistance("cm.xlsx");
    EXPECT_NE(std::string::npos, bookMm.find("100")) << bookMm;
    EXPECT_NE(std::string::npos, bookCm.find("10")) << bookCm;
    // Needed beside the check above, because "10" is also found in "100": a workbook still in mm
    // would pass that one.
    EXPECT_EQ(std::string::npos, bookCm.find("100")) << bookCm;
}

// Command 32930 docks the panes where the first start puts them and shows them again; the About
// box opens from its command.
TEST_F(OptionsFixture, ResetLayoutDocksThePanesAgainAndAboutOpens)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    wxAuiManager& panes = frame->GetPaneManager();
    wxAuiPaneInfo& workspace = panes.GetPane(frame->GetWorkspacePane());
    ASSERT_TRUE(workspace.IsOk());
    // The pane is first floated and then hidden by the toggle, so the reset has both a position
    // and a visibility to put right. The assertion below makes sure that it really is hidden.
    workspace.Float().FloatingPosition(300, 300);
    panes.Update();
    frame->OnShowWorkspace();
    AppCore().m_Settings.ShowWorkspaceExperiment = false;
    ASSERT_FALSE(frame->IsPaneVisible(frame->GetWorkspacePane()));

    SendCommand(ID_RESET_WINDOW_LAYOUT);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    // The pane is asked for again, since a reference taken before the reset may no longer be valid
    // once the layout has been rebuilt.
    const wxAuiPaneInfo& docked = panes.GetPane(frame->GetWorkspacePane());
    EXPECT_TRUE(docked.IsDocked());
    EXPECT_EQ(wxAUI_DOCK_LEFT, docked.dock_direction);
    EXPECT_TRUE(frame->IsPaneVisible(frame->GetWorkspacePane()));
    EXPECT_TRUE(AppCore().m_Settings.ShowWorkspaceExperiment);
    EXPECT_EQ(wxAUI_DOCK_RIGHT, panes.GetPane(frame->GetTestPane()).dock_direction);

    // The About box is modal too, so its driver has to be in place before the command is sent.
    DialogDriver about([] { return FindShown<CDlgAbout>() != nullptr; },
                       [] { Click(FindShown<CDlgAbout>()->GetOkButton()); });
    SendCommand(ID_APP_ABOUT);
    EXPECT_TRUE(about.Ran());
}

// "Save the file in background" leaves the working copy: the changes go to the file at once and the
// ribbon drops its Save command; unticked again, a working copy is made.
TEST_F(OptionsFixture, LeavingTheWorkingCopySavesTheExperimentAtOnce)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(AppCore().m_Settings.UseTempFile);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    CExperiment& experiment = app->Experiment();
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    const wxString working = experiment.GetWorkingPath();
    // The rest means something only if the experiment works on a copy, at a path other than the
    // file's.
    ASSERT_NE(file.Path(), working);
    {
        SQLite::Database db;
        // Null opens the database the experiment is working on, here the copy, and the false after
        // it opens it for writing. The block closes the connection before the sheet has to remove
        // that file.
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        ASSERT_TRUE(SetInfoValue(db, "Title", "changed"));
    }
    ASSERT_TRUE(experiment.IsModified());
    // The box and the setting are opposites: ticked means UseTempFile is false.
    const auto background = [&](bool ticked)
    {
        return RunSheet<NewControlsPropSheet>(
            [&] { app->OptionsCommands().Options(); },
            [&](NewControlsPropSheet& sheet)
            {
                sheet.SetActivePage(2);
                SetTicked(dynamic_cast<wxCheckBox*>(sheet.FindWindow(COptMisc::IDC_BACKGROUND_SAVE)), ticked);
                PressButton(sheet, IDOK);
            });
    };
    ASSERT_TRUE(background(true));
    EXPECT_FALSE(AppCore().m_Settings.UseTempFile);
    EXPECT_FALSE(experiment.IsModified());
    EXPECT_FALSE(wxFileName::FileExists(working));
    {
        SQLite::Database db;
        // The path is given here so that the user's own file is read. Finding "changed" in it
        // shows that the edit was carried over before the working copy was deleted.
        ASSERT_TRUE(OpenExperimentDb(db, &file.Path(), true, false, false));
        EXPECT_EQ("changed", GetInfoString(db, "Title"));
    }
    ASSERT_NE(nullptr, frame->GetRibbon());
    EXPECT_FALSE(frame->GetRibbon()->HasSaveCommand());

    ASSERT_TRUE(background(false));
    EXPECT_TRUE(AppCore().m_Settings.UseTempFile);
    EXPECT_TRUE(frame->GetRibbon()->HasSaveCommand());
    // The path is asked for again, as the new working copy need not have the name of the deleted
    // one.
    EXPECT_TRUE(wxFileName::FileExists(experiment.GetWorkingPath()));
}

// A language chosen on the first page applies at once, and stays when the sheet is cancelled.
TEST_F(OptionsFixture, LanguageChosenAppliesAtOnceEvenWhenCancelled)
{
    ASSERT_TRUE(created);
    CAppLanguage& language = AppCore().m_Language;
    // Fills the list that GetLanguages returns. The step uses a position in that list as the
    // position in the choice, so the two must keep the same order.
    language.ListLanguages();
    ASSERT_TRUE(RunSheet<NewControlsPropSheet>(
        [&] { app->OptionsCommands().Options(); },
        [&](NewControlsPropSheet& sheet)
        {
            sheet.SetActivePage(0);
            wxChoice* choice = sheet.GetGeneralities()->GetLanguage();
            const std::vector<std::uint16_t>& languages = language.GetLanguages();
            const auto french = std::find(languages.begin(), languages.end(), std::uint16_t{1036});
            ASSERT_NE(languages.end(), french);
            choice->SetSelection(static_cast<int>(french - languages.begin()));
            // Called directly because SetSelection sends no event.
            sheet.GetGeneralities()->OnLanguageChosen();
            // The labels may change a little after the call, so this waits until Cancel reads in
            // French, for at most 2 seconds. The check after it reports the actual text if the
            // wait ran out.
            testlib::PumpUntil([&] { return sheet.FindWindow(IDCANCEL)->GetLabel() == "Annuler"; },
                               std::chrono::milliseconds(2000));
            EXPECT_EQ("Annuler", sheet.FindWindow(IDCANCEL)->GetLabel());
            EXPECT_EQ("Divers", sheet.GetMisc()->GetCaption());
            PressButton(sheet, IDCANCEL);
        }));
    EXPECT_EQ(1036, language.GetInterfaceLanguage());
    EXPECT_EQ(1036, platform::SettingsStore::Get().ReadInt(wxString(), "LanguageId", 0));
    // The fixture's destructor resets the language in use; this puts the stored id back as well,
    // so that a later start doesn't read French from it.
    platform::SettingsStore::Get().WriteInt(wxString(), "LanguageId", 1033);
}

// Every page of both sheets in both languages, for looking at (MORVENA_SHOT_DIR).
TEST_F(OptionsFixture, ScreenshotsOfEveryPage)
{
    ASSERT_TRUE(created);
    ASSERT_TRUE(app->OpenExperimentFile(file.Path(), false));
    AppCore().m_Language.SetHelpLanguage(1033);
    for (const auto& [language, suffix] : {std::pair{1033, "en"}, std::pair{1036, "fr"}})
    {
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
        // The unit texts depend on the language, so they are loaded again after the switch and
        // before the sheets that show them are built.
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        {
            // Built anew for each language and shown without a modal loop, so the test can step
            // through the pages itself. The block destroys this sheet before the next one is made.
            NewControlsPropSheet sheet(frame, 0);
            sheet.Show();
            for (int page = 0; page < sheet.GetPageCount(); ++page)
            {
                sheet.SetActivePage(page);
                // Gives the page time to paint before it is captured. The first picture is then
                // named options-0-en.
                testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(150));
                SaveScreenshot(&sheet, wxString::Format("options-%d-%s", page, suffix));
            }
            sheet.Hide();
        }
        {
            CDlgOptExperiment sheet(frame, app->Experiment(), false);
            sheet.Show();
            for (int page = 0; page < sheet.GetPageCount(); ++page)
            {
                sheet.SetActivePage(page);
                testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(150));
                SaveScreenshot(&sheet, wxString::Format("experiment-options-%d-%s", page, suffix));
            }
            sheet.Hide();
        }
    }
}

} // namespace
