// The experiment page's buttons and the bulk-creation commands as the application joins them.

#include "LangIds.h"
#include "animals/ui/DlgAnimal.h"
#include "animals/ui/DlgFields.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "controls/DialogDriver.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/ui/DlgCreateTests.h"
#include "experiment/ui/ViewExperiment.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <memory>

namespace
{

// Sends the frame an update-UI event, the way wx asks for a command's state, and reads the answer
// back. An event that no handler answers reads as disabled.
bool CommandEnabled(CMainFrame* frame, int id)
{
    wxUpdateUIEvent event(id);
    frame->ProcessWindowEvent(event);
    return event.GetEnabled();
}

// A second application object beside the test program's own, on an experiment with one protocol
// and two animals.
struct ExperimentPageApp : ::testing::Test
{
    ExperimentPageApp() : running(wxApp::GetInstance())
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        app = std::make_unique<CMorvenaApp>();
        // The constructor of a wxApp makes the new object the current instance. The test program's
        // own one is put back because its event loop is the one that runs.
        wxApp::SetInstance(running);
        frame = new CMainFrame(*app);
        created = frame->Create();
        frame->Show();
        app->SetTopWindow(frame);
    }
    ~ExperimentPageApp() override
    {
        app->m_Experiment.m_bModified = false;
        app->m_Experiment.Close(true);
        // Destroy only schedules the frame for deletion, so events are pumped before app goes: the
        // frame was built on *app and must not outlive it.
        frame->Destroy();
        testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
        app.reset();
        // Destroying a wxApp clears the global instance, so it has to be set again for the tests
        // that follow.
        wxApp::SetInstance(running);
    }

    // Fills the file by SQL before the application opens it, then joins commands and pages to the
    // frame. Returns null if the page window is absent or of another type, so callers check it
    // first.
    CViewExperiment* Open()
    {
        wxString error;
        // Fatal ASSERT macros need a function returning void, hence EXPECT here and the null check
        // left to the caller.
        EXPECT_TRUE(testlib::ExecuteSql(file.Path(),
                                        {"insert into Protocols(Id, Name) values (3, 'Maze')",
                                         "insert into Animals(Id, Name) values (1, 'Rex'), (2, 'Ada')"},
                                        &error))
            << error;
        EXPECT_TRUE(app->OpenExperimentFile(file.Path(), false));
        EXPECT_TRUE(app->m_Experiment.FinishWorkingCopy());
        app->BindAnimalCommands(*frame);
        app->InstallTestPages(*frame);
        auto* page =
            dynamic_cast<CViewExperiment*>(frame->GetChildView()->GetPageWindow(CChildView::PAGE_EXPERIMENT));
        if (page)
            page->BuildSummaryHtml();
        return page;
    }

    wxAppConsole* running;
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"page.mvdb"};
    std::unique_ptr<CMorvenaApp> app;
    CMainFrame* frame = nullptr;
    // Kept from the constructor, where a fatal assertion cannot be used; each test asserts it
    // before anything else.
    bool created = false;
};

TEST_F(ExperimentPageApp, TheSummaryButtonsOpenTheirWindows)
{
    ASSERT_TRUE(created);
    CViewExperiment* page = Open();
    ASSERT_NE(page, nullptr);
    for (const int id : {CViewExperiment::IDC_ADD_ANIMAL, CViewExperiment::IDC_IMPORT_ANIMALS,
                         CViewExperiment::IDC_ADD_TESTS, CViewExperiment::IDC_FIELDS})
        EXPECT_TRUE(page->GetButton(id)->IsEnabled()) << id;
    // The options sheet is not there yet.
    EXPECT_FALSE(page->GetButton(CViewExperiment::IDC_SETTINGS)->IsEnabled());

    // The driver is set up before the click, because the dialog has to be found and answered while
    // the click is still being handled: Ran is asked as soon as Click returns.
    DialogDriver create([] { return FindShown<CDlgCreateTests>() != nullptr; },
                        [] { Click(FindShown<CDlgCreateTests>()->FindWindow(IDOK)); });
    Click(page->GetButton(CViewExperiment::IDC_ADD_TESTS));
    ASSERT_TRUE(create.Ran());
    // One protocol with two animals gives 1 x 2 = 2 tests, and the message box below must name the
    // same count.
    EXPECT_EQ(app->m_Experiment.m_Tests.size(), 2u);
    ASSERT_FALSE(ui.Boxes().empty());
    EXPECT_EQ(ui.Boxes().back().text, LangString(1121) + "\n\n" + FormatLang(1120, 2));

    DialogDriver fields([] { return FindShown<CDlgFields>() != nullptr; },
                        [] { FindShown<CDlgFields>()->CloseDialog(IDCANCEL); });
    Click(page->GetButton(CViewExperiment::IDC_FIELDS));
    EXPECT_TRUE(fields.Ran());

    DialogDriver animal([] { return FindShown<CDlgAnimal>() != nullptr; },
                        [] { FindShown<CDlgAnimal>()->CloseDialog(IDCANCEL); });
    Click(page->GetButton(CViewExperiment::IDC_ADD_ANIMAL));
    EXPECT_TRUE(animal.Ran());
}

TEST_F(ExperimentPageApp, TheTestsRibbonMakesTestsInBulkOnceThereAreAnimalsAndProtocols)
{
    ASSERT_TRUE(created);
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_TESTS_ADD_MULTIPLE));
    EXPECT_TRUE(CommandEnabled(frame, ID_BT_RIBB_EXP_ADD_MULTIPLE));
    DialogDriver cancel([] { return FindShown<CDlgCreateTests>() != nullptr; },
                        [] { FindShown<CDlgCreateTests>()->CloseDialog(IDCANCEL); });
    // The command goes straight to the frame as a menu event. Cancelling the dialog must leave the
    // list of tests empty.
    wxCommandEvent command(wxEVT_MENU, ID_BT_RIBB_TESTS_ADD_MULTIPLE);
    frame->ProcessWindowEvent(command);
    EXPECT_TRUE(cancel.Ran());
    EXPECT_TRUE(app->m_Experiment.m_Tests.empty());
}

} // namespace
