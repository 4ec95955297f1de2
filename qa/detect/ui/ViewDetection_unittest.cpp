/*
 * Tests the detection settings view on the fixture's live windows: choosing a mode or a size
 * filter, grabbing and saving reference images, importing settings, analysing, and leaving with OK
 * or Cancel. A change made in a control goes into the view's own parameters and on to the engine,
 * while the database is written only when settings are saved. Tests therefore compare three
 * places: GetParams, the engine's Detection under its lock, and the stored text. Dialogs that
 * block are answered by a DialogDriver set up beforehand, and message boxes through queued
 * answers.
 */
#include "DetectionFixture.h"
#include "DialogDriver.h"
#include "controls/RangeSlider.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Screenshot.h"
#include "core/AppCore.h"
#include "detect/ui/DetectionDialogs.h"
#include "detect/ui/DlgWizardImgRef.h"
#include "detect/ui/ViewDetectPages.h"
#include "experiment/RecordRows.h"
#include "platform/Settings.h"
#include "zones/DrawRect.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// Setting the selection from code sends no event in wxWidgets, so the event a user's choice would
// cause is sent by hand. It is handled before this returns.
void Choose(CReadOnlyCB* combo, int index)
{
    combo->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
    event.SetEventObject(combo);
    event.SetInt(index);
    combo->ProcessWindowEvent(event);
}

TEST_F(DetectionFixture, ModesComeInTheirOrderEachWithItsPageHelpAndReachTheEngine)
{
    // The two difference modes share a page but have help topics of their own, so the page alone
    // does not tell which mode is on.
    struct Case
    {
        int item;
        DetectionMode mode;
        const char* page;
        int helpTopic;
    };
    using M = DetectionMode;
    const Case cases[] = {{0, M::Automatic, "auto", 220},          {1, M::Grey, "gray", 1001},
                          {2, M::Difference, "diff", 1000},        {3, M::AdvancedDifference, "diff", 1031},
                          {4, M::SimplifiedColour, "color", 1002}, {5, M::FullColour, "hsv", 1003}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.item);
        Choose(m_view->GetModeCombo(), c.item);
        EXPECT_EQ(c.mode, m_view->GetParams().m_nMode);
        m_helpTopics.clear();
        Click(m_view->FindWindow(CViewDetection::IDC_HELP));
        EXPECT_EQ(m_helpTopics, std::vector<int>{c.helpTopic});
        const std::string page = c.page;
        const wxWindow* expected = m_view->GetHsvPage();
        if (page == "auto")
            expected = m_view->GetAutoPage();
        else if (page == "gray")
            expected = m_view->GetGrayPage();
        else if (page == "diff")
            expected = m_view->GetImgDiffPage();
        else if (page == "color")
            expected = m_view->GetColorPage();
        EXPECT_EQ(expected, m_view->GetShownPage());
        // The engine's settings are shared with its threads, so they are read under its lock. The
        // guard ends with each turn of the loop, before the next mode is chosen.
        CRecursiveLockGuard guard(m_engine.GetLock(), INFINITE);
        EXPECT_EQ(c.mode, m_engine.Detection().m_nMode);
    }
    // Shown parameters of mode 5: the fourth item, its channel offered.
    CParamsDetection advanced;
    advanced.m_nMode = DetectionMode::AdvancedDifference;
    m_view->SetParams(&advanced);
    EXPECT_EQ(3, m_view->GetModeCombo()->GetSelection());
    EXPECT_TRUE(m_view->GetImgDiffPage()->FindWindow(CViewDetectImgDiff::IDC_CHANNEL)->IsShown());
    advanced.m_nMode = DetectionMode::Difference;
    m_view->SetParams(&advanced);
    EXPECT_FALSE(m_view->GetImgDiffPage()->FindWindow(CViewDetectImgDiff::IDC_CHANNEL)->IsShown());
    // The grey range stepped on its page is what the engine detects with.
    Choose(m_view->GetModeCombo(), 1);
    // Moves the upper end down by one, from 255 to 254.
    m_view->GetGrayPage()->StepRange(false, -1);
    CRecursiveLockGuard guard(m_engine.GetLock(), INFINITE);
    EXPECT_EQ(254, m_engine.Detection().m_nGrayMax);
    EXPECT_EQ(254, m_view->GetParams().m_nGrayMax);
}

TEST_F(DetectionFixture, SizeSpinsPushTheOtherEndAndTheFilterShowsItsControls)
{
    Choose(m_view->GetSizeCombo(), 2);
    EXPECT_TRUE(m_view->GetRange()->IsShown());
    EXPECT_FALSE(m_view->GetSizeText()->IsShown());
    // Stepping the lower end from 40 gives 41, then 42, where it meets the upper end and pushes it
    // along, then 43 for both.
    m_view->GetRange()->SetSelection(40, 41);
    for (int i = 0; i < 3; ++i)
        m_view->StepSizeRange(true, 1);
    EXPECT_EQ(43, m_view->GetParams().m_nSizeMin);
    EXPECT_EQ(43, m_view->GetParams().m_nSizeMax);
    EXPECT_EQ("43", m_view->GetMaxEdit()->GetValue());
    m_view->GetRange()->SetSelection(0, 0);
    // At 0 the upper end cannot go down, and the range stays 0 to 0 instead of turning negative.
    m_view->StepSizeRange(false, -1);
    EXPECT_EQ(0, m_view->GetParams().m_nSizeMin);
    EXPECT_EQ(0, m_view->GetParams().m_nSizeMax);
    CRecursiveLockGuard guard(m_engine.GetLock(), INFINITE);
    EXPECT_EQ(2, m_engine.Detection().m_nSizeFilter);

    Choose(m_view->GetSizeCombo(), 1);
    EXPECT_FALSE(m_view->GetRange()->IsShown());
    EXPECT_TRUE(m_view->GetSizeText()->IsShown());
    EXPECT_FALSE(m_view->GetSizeText()->GetLabel().empty());
    // With no current test there is no animal size to describe, so the text is cleared and does
    // not keep the last test's.
    m_experiment.SetCurrentTest(-1);
    m_view->UpdateAnimalSizeText();
    EXPECT_TRUE(m_view->GetSizeText()->GetLabel().empty());
}

TEST_F(DetectionFixture, AnUnchangedOkWritesNothingAndLeaves)
{
    const wxString before = StoredParams(4);
    EXPECT_TRUE(m_view->SaveSettings());
    EXPECT_EQ(1, m_left);
    EXPECT_EQ(before, StoredParams(4));
    // Leaving drops the entry backup, so nothing remains that could be restored later.
    EXPECT_FALSE(m_experiment.m_CurrentTest.GetBackup(true).m_bPresent);
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(DetectionFixture, OkKeepsAChangeAndCancelThenNoRestoresTheEntryParameters)
{
    Choose(m_view->GetModeCombo(), 4);
    ASSERT_TRUE(m_view->SaveSettings());
    // The second stored field is the mode, 2 for simplified colour.
    EXPECT_TRUE(StoredParams(4).StartsWith("5|2|"));
    EXPECT_EQ(DetectionMode::SimplifiedColour, m_experiment.m_CurrentTest.m_ParamsDetection.m_nMode);

    // Making the test current again takes a new backup, now with simplified colour. This is what
    // No has to bring back, not the grey mode chosen next nor the parameters the fixture began
    // with.
    MakeCurrent(4);
    Choose(m_view->GetModeCombo(), 1);
    m_ui.QueueAnswer(IDNO);
    EXPECT_TRUE(m_view->CheckUnsavedChanges(false));
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(DetectionMode::SimplifiedColour, m_experiment.m_CurrentTest.m_ParamsDetection.m_nMode);
    EXPECT_TRUE(StoredParams(4).StartsWith("5|2|"));
    // Cancel stays.
    MakeCurrent(4);
    Choose(m_view->GetModeCombo(), 1);
    m_ui.QueueAnswer(IDCANCEL);
    const int left = m_left;
    // False tells the caller to stay, and the view must not have called the leave callback either.
    EXPECT_FALSE(m_view->CheckUnsavedChanges(false));
    EXPECT_EQ(left, m_left);
}

TEST_F(DetectionFixture, GrabsWriteTheRecipeAndSaveStoresTheImageInTheLibrary)
{
    Choose(m_view->GetModeCombo(), 2);
    CViewDetectImgDiff* page = m_view->GetImgDiffPage();
    ShowFrame(125);
    page->OnGrabAll();
    ShowFrame(300);
    // A grab uses up the drawn rectangle's mode, so drawing is switched on again before each
    // selection.
    m_pict->SetMode(kPictDrawRect, nullptr, true);
    ASSERT_NE(m_pict->GetDrawnObj(), nullptr) << "the picture draws one rectangle";
    m_pict->GetDrawnObj()->m_Position = CRect{10, 20, 110, 80};
    page->OnGrabSelection();
    // The whole frame is written as its number alone and the selection as frame, left, top, right,
    // bottom, in the order they were grabbed.
    EXPECT_EQ("125;300,10,20,110,80;", m_view->GetParams().m_strRefFrames);
    EXPECT_TRUE(page->m_bNewImage);
    ASSERT_FALSE(m_view->GetParams().m_imgRefRaw.empty());

    // A rectangle dragged past the frame's edge is written as it lies on the frame.
    m_pict->SetMode(kPictDrawRect, nullptr, true);
    ASSERT_NE(m_pict->GetDrawnObj(), nullptr);
    m_pict->GetDrawnObj()->m_Position = CRect{300, 200, 400, 300};
    page->OnGrabSelection();
    // The frame is 320 x 240, so a right edge of 400 becomes 320 and a bottom of 300 becomes 240.
    EXPECT_EQ("125;300,10,20,110,80;300,300,200,320,240;", m_view->GetParams().m_strRefFrames);

    // Save asks a name, even with a remembered No of the confirmation, and the image gets an id.
    platform::SettingsStore::Get().WriteInt("MsgBox", "11", IDNO);
    // Set up before OnSaveImage because that call does not return until the dialog is closed. The
    // first function tells when the dialog is on screen and the second then fills it in. The
    // quotes in the name check that it reaches the database whole.
    DialogDriver name([] { return FindShown<CDlgSaveImg>() != nullptr; },
                      []
                      {
                          CDlgSaveImg* dialog = FindShown<CDlgSaveImg>();
                          dialog->GetNameEdit()->SetValue("Arena 'A'");
                          SaveScreenshot(dialog, "save-image-naming");
                          Click(dialog->FindWindow(CDlgSaveImg::IDC_YES));
                      });
    page->OnSaveImage();
    // The remembered answer is taken back, since settings outlast this test.
    platform::SettingsStore::Get().WriteInt("MsgBox", "11", -1);
    EXPECT_TRUE(name.Ran());
    EXPECT_EQ(1, ImageRows());
    EXPECT_GE(m_view->GetParams().m_nIdImgRef, 1);
    // The list has to select the new image by its id, and the parameters must refer to that same
    // id.
    EXPECT_EQ(m_view->GetParams().m_nIdImgRef, page->GetSelectedData());
    EXPECT_EQ("Arena 'A'", page->GetCombo()->GetString(page->GetCombo()->GetSelection()));
}

TEST_F(DetectionFixture, AGrabDroppedByNewStoresNothingAtOk)
{
    Choose(m_view->GetModeCombo(), 2);
    CViewDetectImgDiff* page = m_view->GetImgDiffPage();
    page->OnGrabAll();
    // Starting a new image throws away the pixels just grabbed along with their recipe, so nothing
    // is left to offer for saving.
    page->OnNewImage();
    EXPECT_TRUE(m_view->GetParams().m_imgRefRaw.empty());
    // No question about an image that is no longer there.
    ASSERT_TRUE(m_view->SaveSettings());
    EXPECT_EQ(0, ImageRows());
    EXPECT_EQ(nullptr, FindShown<CDlgSaveImg>());
}

TEST_F(DetectionFixture, AMissingLibraryImageIsShownAsNotFound)
{
    CParamsDetection params = m_experiment.m_CurrentTest.m_ParamsDetection;
    params.m_nMode = DetectionMode::Difference;
    // No image has this id. Another one is stored below, so that the library is not empty and
    // there is something to choose instead.
    params.m_nIdImgRef = 77;
    {
        // The connection is closed at the end of this scope, before the view reads the library.
        SQLite::Database db;
        ASSERT_EQ(SQLITE_OK, db.Open(m_experiment.GetWorkingPath()));
        int id = -1;
        ASSERT_TRUE(SaveImgRef(db, id, cv::Mat(240, 320, CV_8UC1, cv::Scalar(128)), "floor", true));
    }
    m_view->SetParams(&params);
    CViewDetectImgDiff* page = m_view->GetImgDiffPage();
    EXPECT_EQ(CViewDetectImgDiff::kEntryNotFound, page->GetSelectedData());
    EXPECT_EQ(LangString(IDS_IMAGE_NOT_FOUND), page->GetCombo()->GetString(page->GetCombo()->GetSelection()));
    // Choosing the library image drops the placeholder.
    Choose(page->GetCombo(), 1);
    EXPECT_EQ(2u, page->GetCombo()->GetCount());
    EXPECT_FALSE(m_view->GetParams().m_imgRef.empty());
}

TEST_F(DetectionFixture, AChangeMadeWhileTheAutomaticPageIsHiddenAppliesWhenItShows)
{
    CParamsDetection params = m_experiment.m_CurrentTest.m_ParamsDetection;
    params.m_nMode = DetectionMode::Automatic;
    params.m_bAutoReference = false;
    params.m_nIdImgRef = 0;
    params.m_strRefFrames = "10;";
    // Hidden before the parameters are set, so the page never has a chance to build the image
    // straight away.
    m_view->Hide();
    m_view->SetParams(&params);
    CViewDetectAuto* page = m_view->GetAutoPage();
    // The page remembers that a build is due but does no work while it cannot be seen.
    EXPECT_TRUE(page->IsBuildPending());
    EXPECT_TRUE(m_view->GetParams().m_imgRef.empty());
    // Shown later than any timer would have waited.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(3000));
    EXPECT_TRUE(m_view->GetParams().m_imgRef.empty());
    m_view->Show();
    // Showing the parent does not change the page's own state, so the page is hidden and shown
    // again to get a show event of its own.
    page->Hide();
    page->Show();
    EXPECT_TRUE(testlib::PumpUntil([&] { return !m_view->GetParams().m_imgRef.empty(); }));
    EXPECT_FALSE(page->IsBuildPending());
}

TEST_F(DetectionFixture, ImportShowsTheOtherTestsSettingsWithoutWritingThem)
{
    // Ready before OnImport, which waits for the dialog. It picks the only row and accepts.
    DialogDriver pick([] { return FindShown<CDlgImportDetection>() != nullptr; },
                      []
                      {
                          CDlgImportDetection* dialog = FindShown<CDlgImportDetection>();
                          // Only the analysed test, never the current one.
                          ASSERT_EQ(1, dialog->GetList()->GetItemCount());
                          EXPECT_EQ("6", dialog->GetList()->GetItemText(0));
                          dialog->GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                          SaveScreenshot(dialog, "import-detection");
                          dialog->Accept();
                      });
    const wxString before = StoredParams(4);
    m_view->OnImport();
    EXPECT_TRUE(pick.Ran());
    // Mode and tolerance 33 come from test 6's stored text. They show that its settings reached
    // the view, while test 4's stored text is unchanged until OK.
    EXPECT_EQ(DetectionMode::SimplifiedColour, m_view->GetParams().m_nMode);
    EXPECT_EQ(33, m_view->GetParams().m_nTolerance);
    EXPECT_EQ(before, StoredParams(4));
}

TEST_F(DetectionFixture, LibraryRenamesWithQuotesAndASameNameWritesNothing)
{
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_experiment.GetWorkingPath()));
    // The -1 asks for a new row; SaveImgRef then puts the row's id here, and the dialog opens on
    // it.
    int id = -1;
    ASSERT_TRUE(SaveImgRef(db, id, cv::Mat(240, 320, CV_8UC1, cv::Scalar(90)), "floor", true));
    CDlgImgRef library(m_frame, &m_experiment, true, false, id);
    library.Show();
    ASSERT_EQ(1, library.GetImageList()->GetItemCount());
    // The test being edited is counted once as a user.
    EXPECT_EQ(1, library.GetImages()[0].m_nTests);
    const bool modified = m_experiment.IsModified();
    // Cleared so that the next check sees only what the rename does. The earlier state is put back
    // at the end.
    m_experiment.Document().SetModifiedFlag(false);
    EXPECT_FALSE(library.Rename(0, "floor"));
    EXPECT_FALSE(m_experiment.IsModified());
    EXPECT_TRUE(library.Rename(0, "Arena 'A'"));
    SaveScreenshot(&library, "image-library");
    // Read from the table and not from the dialog's list, to prove that the quoted name was
    // stored.
    const SQLite::TablePtr rows = db.Query("select Name from ImgRef");
    ASSERT_TRUE(rows.MoveFirst());
    EXPECT_EQ("Arena 'A'", rows->GetString("Name"));
    m_experiment.Document().SetModifiedFlag(modified);
    library.OnOk();
    EXPECT_EQ(id, library.m_nSelectedId);
}

// Every button of a window shows its whole label: at least as large as the toolkit wants it, and
// inside the window.
void ExpectButtonsFit(wxWindow* window, wxWindow* within)
{
    for (wxWindow* child : window->GetChildren())
    {
        // Hidden buttons are passed over, such as those on pages of other modes, whose sizes may
        // not be laid out.
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->IsShownOnScreen())
        {
            const wxSize best = button->GetBestSize();
            EXPECT_GE(button->GetSize().x, best.x) << button->GetLabel();
            EXPECT_GE(button->GetSize().y, best.y) << button->GetLabel();
            // Screen coordinates are used because a button may sit several windows deep, where its
            // own position is relative to another parent.
            EXPECT_LE(button->GetScreenRect().GetRight(), within->GetScreenRect().GetRight())
                << button->GetLabel();
        }
        ExpectButtonsFit(child, within);
    }
}

TEST_F(DetectionFixture, InFrenchThePanesAndTheWizardsButtonsReadWhole)
{
    // The language belongs to the whole application. It is set before the wizard is built, while
    // the view already exists and has to be told through ApplyLanguage.
    AppCore().m_Language.SetInterfaceLanguage(1036);
    {
        auto wizard = std::make_unique<CDlgWizardImgRef>(m_frame, &m_experiment, "");
        wizard->Show();
        // Gives the layout time to settle before sizes are measured.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
        ExpectButtonsFit(wizard.get(), wizard.get());
        SaveScreenshot(wizard.get(), "wizard-fr");
    }
    m_view->ApplyLanguage();
    // As wide as the current-test pane is at its narrowest.
    m_frame->GetSizer()->GetItem(m_view)->SetMinSize(wxSize(400, -1));
    m_frame->GetSizer()->GetItem(m_view)->SetProportion(0);
    m_frame->SetSize(wxSize(880, 700));
    for (int item = 0; item < 6; ++item)
    {
        Choose(m_view->GetModeCombo(), item);
        // The width is forced to 400 for each mode, because choosing one swaps the page and a
        // wider pane would hide a label that does not fit.
        m_view->SetSize(m_view->GetPosition().x, 0, 400, 700);
        m_view->Layout();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        SCOPED_TRACE(item);
        ExpectButtonsFit(m_view, m_view);
        SaveScreenshot(m_frame, wxString::Format("view-mode-%d-fr",
                                                 StoredDetectionMode(CViewDetection::ModeOrder()[item])));
    }
    // Put back to English, or the tests that run after this one would find French texts.
    AppCore().m_Language.SetInterfaceLanguage(1033);
    m_view->ApplyLanguage();
}

// Makes no comparison: it walks through the six modes and leaves pictures to look at.
TEST_F(DetectionFixture, ScreenshotsOfEveryMode)
{
    for (int item = 0; item < 6; ++item)
    {
        Choose(m_view->GetModeCombo(), item);
        m_frame->Layout();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        SaveScreenshot(m_frame, wxString::Format("view-mode-%d",
                                                 StoredDetectionMode(CViewDetection::ModeOrder()[item])));
    }
    CDlgSaveImg confirm(m_frame);
    confirm.Show();
    SaveScreenshot(&confirm, "save-image-confirmation");
}

TEST_F(DetectionFixture, OkAfterATrialAnalysisSavesTheTrackWithItsStamp)
{
    CTestRecord& test = m_experiment.m_CurrentTest;
    m_view->OnAnalyse();
    EXPECT_FALSE(m_view->GetAnalyseButton()->IsShown());
    EXPECT_FALSE(m_view->GetModeCombo()->IsEnabled());
    // The run is marked with a new stamp, written to the parameters and the analysis alike. Equal
    // stamps are what tie a track to the settings that made it.
    const std::int64_t stamp = test.m_ParamsDetection.m_nStamp;
    EXPECT_NE(1234, stamp);
    EXPECT_EQ(stamp, test.m_InfosAnalyse.m_nStamp);
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_engine.IsThreadDone(); }, std::chrono::seconds(60)));
    // The threads are stopped before the result is taken, and the copy is still made under the
    // snapshot's lock.
    m_engine.StopThreads();
    // What the main window does with a run made from the settings, kept.
    {
        CRecursiveLockGuard guard(m_engine.Snapshot().m_lock, INFINITE);
        test.m_Track.Copy(m_engine.Snapshot().m_track);
    }
    ASSERT_GT(test.m_Track.GetPointCount(), 0);
    // The test now counts as analysed, which has to be in place before the controls are refreshed
    // and the settings saved.
    test.m_DateAnalyse = 1800000000;
    m_view->EnableControls();
    EXPECT_TRUE(m_view->GetAnalyseButton()->IsShown());
    // No question: the run is kept with the settings it was made with.
    ASSERT_TRUE(m_view->SaveSettings());
    EXPECT_TRUE(m_ui.Boxes().empty());
    // The bars on both sides make sure that a whole field matches, not part of a longer number.
    EXPECT_TRUE(StoredParams(4).Contains(wxString::Format("|%lld|", static_cast<long long>(stamp))));
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(m_experiment.GetWorkingPath()));
    const SQLite::TablePtr rows =
        db.Query("select PointsAnalyse is not null as Stored from TestsPoints where Id=4");
    ASSERT_TRUE(rows.MoveFirst());
    EXPECT_EQ(1, rows->GetInt("Stored"));
}

TEST_F(DetectionFixture, ARecipeThatWouldBreakTheStoredTextIsRefused)
{
    CParamsDetection params = m_experiment.m_CurrentTest.m_ParamsDetection;
    params.m_nMode = DetectionMode::Difference;
    params.m_nIdImgRef = 0;
    // The parameters are stored as fields separated by bars, so a bar inside the recipe would
    // shift all the fields after it when the text is read back.
    params.m_strRefFrames = "120;|5";
    m_view->SetParams(&params);
    // Leaves the box counted below to SaveSettings alone.
    m_ui.Clear();
    const wxString before = StoredParams(4);
    EXPECT_FALSE(m_view->SaveSettings());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(LangString(IDS_MSG_RECIPE_REFUSED), m_ui.Boxes()[0].text);
    EXPECT_EQ(before, StoredParams(4));
    // A refused save also keeps the view open, so the recipe can still be changed.
    EXPECT_EQ(0, m_left);
}

} // namespace
