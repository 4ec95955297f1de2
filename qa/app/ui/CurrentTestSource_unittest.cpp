// The current test's video from the current-test pane: the links the program's own pane offers,
// a video of the experiment chosen for a pending test, a new video file attached to it, and the
// video taken off again with the question about a video no test uses.
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "app/ui/PaneTest.h"
#include "app/ui/TestPanels.h"
#include "app/ui/ViewSelectAffichage.h"
#include "controls/DlgMyMsgBox.h"
#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "experiment/ModelFixture.h"
#include "experiment/ui/ColorTreeCtrl.h"
#include "experiment/ui/DlgVideo.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/ui/DlgSelectVideo.h"

#include "LangIds.h"
#include "Screenshot.h"
#include "SecondApp.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace
{

// Runs the current test's video commands in a second application instance, on a temporary
// experiment that holds pending test 12 and video 5, which no test uses yet. Each case queues its
// answers first, a callback for the next modal dialog and file paths or replies for the recorder,
// then calls the command, which returns once those dialogs are done. The link is then read back
// from the working database and, where it matters, from the current test and the test's record,
// which must agree. Reopening the video comes later, from a notice, so cases that need the engine
// pump events until it is open.
wxString ShotSuffix()
{
    return AppCore().m_Language.GetInterfaceLanguage() == 1036 ? "fr" : "en";
}

// Protocol 1 of 320 x 240 with its arena; test 12 pending; video 5 of another test's file, unused.
class CurrentTestSource : public testing::Test
{
protected:
    // The files and rows must exist before the application opens the experiment. A failed ASSERT
    // here keeps the test body from running with null pointers.
    void SetUp() override
    {
        wxString language;
        // With the variable unset wxGetEnv returns false and the comparison is skipped. Only the
        // exact text 1036 picks the other language, so a misspelt value falls back to 1033.
        AppCore().m_Language.SetInterfaceLanguage(
            wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036" ? 1036 : 1033);
        m_video = wxString::FromUTF8((m_file.Dir().Path() / "cage.avi").string());
        m_other = wxString::FromUTF8((m_file.Dir().Path() / "second day.avi").string());
        // Both files have the protocol's 320 x 240, since a video of another size is refused for
        // the test. Only the first gets a row in Videos; the second stays a plain file until a
        // case adds it.
        for (const wxString& path : {m_video, m_other})
            testlib::SyntheticVideo(testlib::CompactSpec(320, 240, 30))
                .Write(path.utf8_string(), testlib::VideoFormat::MjpgAvi);
        const wxString video = wxString::Format(
            "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
            "(5, 'cage', '%s', 1700000000, 30, 1000, 320, 240)",
            m_video);
        wxString error;
        // Source -1 is a test without a video, which is what makes test 12 pending.
        ASSERT_TRUE(testlib::ExecuteSql(
            m_file.Path(),
            {"insert into Protocols(Id, Name, Width, Height) values (1, 'Cage', 320, 240)",
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '10;10;310;230')",
             "insert into Animals(Id, Name) values (1, 'M1')",
             "insert into Tests(Id, Title, IdAnimal, IdProtocol, IdArena, Source) values "
             "(12, 'Day 1', 1, 1, -1, -1)",
             "insert into TestsPoints(Id) values (12)", video.utf8_str()},
            &error))
            << error;
        ASSERT_TRUE(m_second.IsCreated());
        // Both pointers lead into m_second, which owns the application and the frame.
        m_app = &m_second.App();
        m_frame = &m_second.Frame();
        m_frame->SetSize(1200, 800);
        m_app->AttachSourceViews(*m_frame);
        ASSERT_TRUE(m_app->OpenExperimentFile(m_file.Path(), false));
        m_frame->ShowPageCategory(CChildView::PAGE_TEST);
        m_app->Experiment().SetCurrentTest(12);
        // Rebuilt last, so that the links the cases read are those of test 12.
        Pane().Rebuild();
    }

    CPaneTest& Pane() { return *dynamic_cast<CPaneTest*>(m_frame->GetTestPane()); }
    // Reads the working copy, where the commands store their changes before any save. The leading
    // :: is needed because this method hides the free function of the same name.
    std::vector<wxString> Rows(const char* sql) { return ::Rows(m_app->Experiment().GetWorkingPath(), sql); }
    // The next modal dialog of that kind gets answered by what.
    template <class Dialog> void WhenShown(std::function<void(Dialog&)> what)
    {
        // The callback waits in the event queue and runs inside the dialog's own modal loop. It
        // must therefore be queued before the command that opens the dialog, as that call does not
        // return until the dialog ends. If no such dialog is modal by then, nothing is answered.
        wxTheApp->CallAfter(
            [what]
            {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal())
                        what(*dialog);
            });
    }

    testlib::UiRecorder m_ui;
    // Members are destroyed in reverse order, so the application declared below is gone before the
    // temporary folder and the recorder.
    testlib::TempExperiment m_file{"sources.mvdb"};
    wxString m_video;
    wxString m_other;
    CSecondApp m_second;
    CMorvenaApp* m_app = nullptr;
    CMainFrame* m_frame = nullptr;
};

TEST_F(CurrentTestSource, TheProgramsPaneOffersTheLinksItsHooksReach)
{
    // The label holds the page's HTML, where a link carries its number in quotes. Searching with
    // both quotes keeps link 12 from being found in msg="112".
    const wxString analysis = Pane().GetAnalyse()->GetHtml()->GetLabel();
    const wxString infos = Pane().GetInfos()->GetHtml()->GetLabel();
    // A pending test without a camera: choose a video, add a file.
    for (const int link : {kTestLinkSelectVideo, kTestLinkAddVideoFile})
        EXPECT_TRUE(analysis.Contains(wxString::Format("msg=\"%d\"", link))) << link << "\n" << analysis;
    EXPECT_TRUE(infos.Contains(wxString::Format("msg=\"%d\"", kTestLinkEditTest))) << infos;
}

TEST_F(CurrentTestSource, TheDisplayTreeNamesTheZonesOfTheTestMadeCurrent)
{
    auto* display = dynamic_cast<CViewSelectAffichage*>(m_frame->GetDisplayPane());
    ASSERT_NE(nullptr, display);
    // Reads the tree afresh at each call, so the same lambda serves before and after the current
    // test changes.
    const auto zonesUnder = [&](int kind)
    {
        std::vector<wxString> names;
        CColorTreeCtrl* tree = display->GetTree();
        wxTreeItemIdValue cookie;
        const wxTreeItemId parent = display->GetItem(kind);
        // The cookie carries the position from one call to the next and belongs to this walk
        // alone. Trim drops trailing blanks before the names are compared.
        for (auto c = tree->GetFirstChild(parent, cookie); c.IsOk(); c = tree->GetNextChild(parent, cookie))
            names.push_back(tree->GetItemText(c).Trim());
        return names;
    };
    EXPECT_EQ((std::vector<wxString>{"arena"}), zonesUnder(CViewSelectAffichage::kArena));
    EXPECT_EQ((std::vector<wxString>{"arena"}), zonesUnder(CViewSelectAffichage::kZonesCurve));
    // With -1 no test is current. The tree has to empty itself on that change, as nothing here
    // rebuilds it.
    m_app->Experiment().SetCurrentTest(-1);
    EXPECT_TRUE(zonesUnder(CViewSelectAffichage::kArena).empty());
}

TEST_F(CurrentTestSource, AVideoOfTheExperimentChosenMakesThePendingTestAcquired)
{
    CExperiment& e = m_app->Experiment();
    // Stays -1 if the dialog never opens, which tells that apart from an empty list.
    int listed = -1;
    WhenShown<CDlgSelectVideo>(
        [&](CDlgSelectVideo& dialog)
        {
            listed = static_cast<int>(dialog.GetList()->GetItemCount());
            dialog.GetList()->SetSelection(0);
            dialog.UpdateMessage();
            dialog.Accept();
        });
    m_app->VideoCommands().SelectForCurrentTest();
    EXPECT_EQ(1, listed);
    EXPECT_EQ((std::vector<wxString>{"5"}), Rows("select Source from Tests where Id=12"));
    // The current test and the record are separate objects, so updating only one of them fails one
    // of these two lines.
    EXPECT_EQ(5, e.m_CurrentTest.m_Source);
    EXPECT_EQ(5, e.FindTestRecord(12)->m_Source);
    // The frame reopens the test's source from its notice.
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_app->Engine().IsOpened(); }, std::chrono::seconds(5)));
    EXPECT_EQ(eTestPanelCase::Acquired, Pane().GetAnalyse()->GetBuilt().m_case);
    // Now the video's properties, its removal and the detection settings are offered.
    const wxString infos = Pane().GetInfos()->GetHtml()->GetLabel();
    for (const int link : {kTestLinkEditVideo, kTestLinkRemoveSource, kTestLinkDetection})
        EXPECT_TRUE(infos.Contains(wxString::Format("msg=\"%d\"", link))) << link << "\n" << infos;

    // A read-only experiment only says so.
    e.Document().SetReadOnlyFlag(true);
    // Drops earlier boxes, so the count of one belongs to this call. No dialog answer is queued,
    // because the command must stop before its list opens.
    m_ui.Clear();
    m_app->VideoCommands().SelectForCurrentTest();
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_READ_ONLY), m_ui.Boxes()[0].text);
    e.Document().SetReadOnlyFlag(false);
}

TEST_F(CurrentTestSource, ANewVideoFileIsStoredLinkedToTheTest)
{
    CExperiment& e = m_app->Experiment();
    m_ui.QueueOpenPath(m_other);
    WhenShown<CDlgVideo>([](CDlgVideo& dialog) { dialog.Accept(); });
    m_app->VideoCommands().AddFileToCurrentTest();
    // The fixture's video is the one named 'cage', so this finds the new row whatever Id it was
    // given.
    const std::vector<wxString> stored = Rows("select Id from Videos where Name<>'cage'");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(stored, Rows("select Source from Tests where Id=12"));
    EXPECT_EQ(wxAtoi(stored[0]), e.m_CurrentTest.m_Source);
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_app->Engine().IsOpened(); }, std::chrono::seconds(5)));
    EXPECT_EQ(m_other, m_app->Engine().Source().GetFile());

    // The same file again is a video already: the question, then the list with it chosen.
    m_ui.Clear();
    m_ui.QueueOpenPath(m_other);
    // Answering No ends the command at the question, so the count stays at two: the fixture's
    // video and the one just added.
    m_ui.QueueAnswer(IDNO);
    m_app->VideoCommands().AddFileToCurrentTest();
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith(LangString(IDS_MSG_FILE_ALREADY_VIDEO)));
    EXPECT_EQ(2u, Rows("select Id from Videos").size());
}

// The ribbon's "Video file" of the current test's page shares its command with the videos page's
// "Add a video file": on this page it is the test's own.
TEST_F(CurrentTestSource, TheRibbonsVideoFileButtonOnTheTestsPageLinksTheNewFileToTheTest)
{
    m_ui.QueueOpenPath(m_other);
    WhenShown<CDlgVideo>([](CDlgVideo& dialog) { dialog.Accept(); });
    // Same call as on the videos page; SetUp left the frame on the test page, and that alone makes
    // the file the test's.
    m_app->VideoCommands().AddFile();
    const std::vector<wxString> stored = Rows("select Id from Videos where Name<>'cage'");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(stored, Rows("select Source from Tests where Id=12"));
    EXPECT_EQ(wxAtoi(stored[0]), m_app->Experiment().m_CurrentTest.m_Source);
    EXPECT_EQ(wxAtoi(stored[0]), m_app->Experiment().FindTestRecord(12)->m_Source);

    // Elsewhere the file is a video of the experiment alone.
    m_frame->ShowPageCategory(CChildView::PAGE_VIDEOS);
    // A third file is needed, since the second is now a video and would raise the question about a
    // known file.
    const wxString third = wxString::FromUTF8((m_file.Dir().Path() / "third day.avi").string());
    testlib::SyntheticVideo(testlib::CompactSpec(320, 240, 30))
        .Write(third.utf8_string(), testlib::VideoFormat::MjpgAvi);
    m_ui.QueueOpenPath(third);
    WhenShown<CDlgVideo>([](CDlgVideo& dialog) { dialog.Accept(); });
    m_app->VideoCommands().AddFile();
    EXPECT_EQ(3u, Rows("select Id from Videos").size());
    // stored still holds the second video's Id, so the third one must not have moved the link.
    EXPECT_EQ(stored, Rows("select Source from Tests where Id=12"));
}

TEST_F(CurrentTestSource, AVideoOfAnotherSizeIsRefusedWithTheReason)
{
    const wxString wide = wxString::FromUTF8((m_file.Dir().Path() / "wide.avi").string());
    testlib::SyntheticVideo(testlib::CompactSpec(640, 480, 30))
        .Write(wide.utf8_string(), testlib::VideoFormat::MjpgAvi);
    m_ui.QueueOpenPath(wide);
    // No answer is queued for the video dialog: the refusal of 640 x 480 against the protocol's
    // 320 x 240 has to come before it.
    m_app->VideoCommands().AddFileToCurrentTest();
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes()[0].text.StartsWith(LangString(IDS_MSG_VIDEO_NOT_FOR_TEST)));
    EXPECT_FALSE(m_ui.Boxes()[0].text.Contains("<")) << "the reasons are plain text";
    EXPECT_EQ((std::vector<wxString>{"5"}), Rows("select Id from Videos"));
    EXPECT_EQ((std::vector<wxString>{"-1"}), Rows("select Source from Tests where Id=12"));
}

TEST_F(CurrentTestSource, TakingTheVideoOffAsksAboutAVideoNoTestUses)
{
    CExperiment& e = m_app->Experiment();
    CInfosTest* test = e.FindTestRecord(12);
    ASSERT_TRUE(test->SetSource(e, 5, true));
    // Made current again so that m_CurrentTest is loaded with video 5 and the pane has a video to
    // take off.
    e.SetCurrentTest(12);
    struct Case
    {
        const char* what;
        int answer;
        std::vector<wxString> videos;
    };
    // The order matters: the second case deletes video 5, after which it could not be linked
    // again.
    const Case cases[] = {{"kept", 0, {"5"}}, {"deleted", 2, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The first pass starts linked from above. After it the source is -1, so the second pass
        // links the kept video again.
        if (e.m_CurrentTest.m_Source != 5)
        {
            ASSERT_TRUE(test->SetSource(e, 5, true));
            e.SetCurrentTest(12);
        }
        // The program's own box, its answer the button's code.
        wxString asked;
        WhenShown<CDlgMyMsgBox>(
            [&](CDlgMyMsgBox& box)
            {
                asked = box.GetText()->GetLabel();
                SaveScreenshot(&box, wxString("unused-video-question-") + ShotSuffix());
                box.EndModal(c.answer);
            });
        Pane().GetInfos()->OnLink(kTestLinkRemoveSource);
        // asked stays empty if the box never appears, so this also proves that the question was
        // put.
        EXPECT_TRUE(asked.Contains("'cage'")) << asked;
        // The link goes whatever the answer; the answer decides only whether the video's row
        // stays.
        EXPECT_EQ((std::vector<wxString>{"-1"}), Rows("select Source from Tests where Id=12"));
        EXPECT_EQ(c.videos, Rows("select Id from Videos"));
        EXPECT_EQ(-1, e.m_CurrentTest.m_Source);
        EXPECT_EQ(-1, test->m_Source) << "the summary the lists show";
    }
}

} // namespace
