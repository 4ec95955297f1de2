/*
 * Runs the experiment check dialog against small databases and reads its report text. Each test
 * fills the file through Open(), builds the dialog, sets its rule boxes and calls RunCheck(),
 * which has finished the report when it returns. The tests cover a run with nothing to report,
 * rules that depend on each other, and a cancelled run.
 */
#include "experiment/ui/DlgCheck.h"

#include "ExperimentFileTest.h"

#include "controls/MyEdit.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <chrono>

using namespace std::chrono_literals;

namespace
{

class CheckDialog : public ExperimentFileTest
{
protected:
    CheckDialog() : ExperimentFileTest("check.mvdb") {}
};

TEST_F(CheckDialog, AnEmptyExperimentEndsAtOnceWithNoError)
{
    Open({});
    CDlgCheck dialog(nullptr, m_experiment);
    dialog.Show();
    dialog.RunCheck();
    EXPECT_EQ(dialog.GetReportText(), LangString(910));
    // After a run the clipboard button is on view and the start button is not.
    EXPECT_TRUE(dialog.FindWindow(CDlgCheck::IDC_CLIPBOARD)->IsShown());
    EXPECT_FALSE(dialog.FindWindow(CDlgCheck::IDC_START)->IsShown());
}

TEST_F(CheckDialog, UncheckingTheFileRuleHidesAndSkipsTheFolderRule)
{
    Open({"insert into Protocols(Id, Name) values (3, 'Maze')",
          "insert into Animals(Id, Name) values (1, 'Rex')",
          "insert into Videos(Id, Name, File, DateAcq) values (5, 'v', '/elsewhere/v.avi', 1700000000)",
          "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source) values (10, 'Rex day 1', 1, 3, 5)"});
    {
        CDlgCheck dialog(nullptr, m_experiment);
        dialog.Show();
        // Switched off in both runs of this test, so that the two reports differ by the video
        // rules alone.
        dialog.GetRule(CDlgCheck::IDC_ARENA)->SetValue(false);
        dialog.RunCheck();
        // The video's path does not exist and lies outside the experiment's folder, so one video
        // yields two lines.
        EXPECT_TRUE(dialog.GetReportText().Contains(LangString(911))) << dialog.GetReportText();
        EXPECT_TRUE(dialog.GetReportText().Contains(LangString(918)));
        EXPECT_TRUE(dialog.GetReportText().StartsWith("Test 'Rex day 1' : Rex\r\n"));
    }
    CDlgCheck dialog(nullptr, m_experiment);
    dialog.Show();
    dialog.GetRule(CDlgCheck::IDC_VIDEO_EXISTS)->SetValue(false);
    // SetValue() sends no event, so the update that a click would trigger is called by hand.
    dialog.ShowRuleControls();
    EXPECT_FALSE(dialog.GetRule(CDlgCheck::IDC_VIDEO_IN_FOLDER)->IsShown());
    dialog.GetRule(CDlgCheck::IDC_ARENA)->SetValue(false);
    dialog.RunCheck();
    // The folder rule was hidden, not unticked, and still adds no line: a hidden rule does not
    // run.
    EXPECT_EQ(dialog.GetReportText(), LangString(910));
}

TEST_F(CheckDialog, CancellingEndsTheReportWithItsLine)
{
    Open({"insert into Tests(Id, Title) values (10, 'a'), (11, 'b'), (12, 'c')"});
    CDlgCheck dialog(nullptr, m_experiment);
    dialog.Show();
    int checked = 0;
    // Called after a test has been checked. Cancelling at the first of three leaves checked at 1;
    // a run that went on would raise it.
    dialog.m_AfterTest = [&](int number)
    {
        checked = number;
        dialog.CancelCheck();
    };
    dialog.RunCheck();
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(dialog.GetReportText().EndsWith(LangString(914) + "\r\n")) << dialog.GetReportText();
    // OK has to be usable again after a cancelled run, or the dialog could not be closed with it.
    EXPECT_TRUE(dialog.GetButton(IDOK)->IsEnabled());
}

TEST_F(CheckDialog, ScreenshotsInBothLanguages)
{
    Open({"insert into Tests(Id, Title) values (10, 'a')"});
    // English comes last, so the loop leaves the interface in English.
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgCheck dialog(nullptr, m_experiment);
        dialog.Show();
        // The condition is never true, so this pumps events for the full 50 ms and gives the
        // dialog time to paint.
        testlib::PumpUntil([] { return false; }, 50ms);
        SaveScreenshot(&dialog, language == 1036 ? "check-fr" : "check-en");
        dialog.RunCheck();
        testlib::PumpUntil([] { return false; }, 50ms);
        SaveScreenshot(&dialog, language == 1036 ? "check-report-fr" : "check-report-en");
    }
}

} // namespace
