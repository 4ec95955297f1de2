/*
 * Checks how the current video of an experiment is described and acted on in the video pane. The
 * first test feeds hand-made contexts to the HTML builder and needs no window. The others open a
 * temporary experiment, show the pane in a real frame, set m_CurrentVideo and then rebuild the
 * description or send it link codes, reading the outcome from the HTML, the built state, the
 * experiment and the recorded message boxes. The last fixture adds a protocol, tests and a picture
 * page, so that assigning a video to a test can be followed from the link to OK or Cancel.
 */
#include "app/ui/PaneVideo.h"
#include "app/ui/ViewVideoInfos.h"

#include "../../controls/Screenshot.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ui/ViewVideoUseTest.h"
#include "protocol/Protocol.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/ViewVideo.h"

#include <gtest/gtest.h>

#include <LangIds.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace
{

using State = eVideoInfosState;

// The id 5 stands for a video already in the experiment; tests that need a recording not yet kept
// overwrite it with -1 and change the status.
CVideoFile StoredVideo(const wxString& name)
{
    CVideoFile v;
    v.m_Id = 5;
    v.m_Name = name;
    v.m_DateAcq = 1700000000;
    v.m_Width = 640;
    v.m_Height = 480;
    return v;
}

// Seven rows cover the six states, since Described is built once with labels on and once with them
// off.
TEST(VideoInfosHtml, TheSixStatesOfTheCurrentVideo)
{
    CProtocol protocol;
    // The names contain markup on purpose. In the output a literal '<' is doubled while '>' stays
    // as it is, so "<i>Open field" has to come out as "<<i>Open field".
    protocol.m_Name = "<i>Open field";
    protocol.m_Zones.m_bWebcam = true;
    protocol.m_Zones.m_Source = "Camera <1>";
    // Two engines differ only in what the builder asks of them: one reports a non-zero open error,
    // the other has a recording requested.
    CVideoEngine refused;
    refused.Source().SetOpenError(2);
    CVideoEngine recorder;
    recorder.Recorder().SetRequested(true);

    const CVideoFile described = StoredVideo("<a msg=8>x");
    CVideoFile pending = StoredVideo("Recording");
    pending.m_Id = -1;
    pending.m_Status = CVideoFile::kPendingRecording;
    // This video, of a camera protocol, gives three different states below, depending on the
    // engine and the recording flag passed with it.
    CVideoFile toRecord;
    toRecord.m_Status = CVideoFile::kRecorded;
    const CVideoFile none;

    // One row: the context to build from, the state expected, and the pieces of HTML that must or
    // must not occur in the result.
    struct Case
    {
        const char* name;
        tVideoInfosContext context;
        State state;
        std::vector<wxString> present;
        std::vector<wxString> absent;
    };
    // The context keeps plain pointers to the protocol, video and engine, so those locals have to
    // outlive the loop that builds from the rows.
    auto context = [&](const CVideoFile* video, const CVideoEngine* engine, bool recording, bool labels)
    {
        tVideoInfosContext c;
        c.video = video;
        c.protocol = &protocol;
        c.engine = engine;
        c.appRecording = recording;
        c.showLabels = labels;
        c.recordStatus = "<b>00:12</b>";
        return c;
    };
    // Labels on and off are told apart by the picture of link 30: resource 672 when they are
    // shown, 673 when they are not.
    const Case cases[] = {
        {"described, the name shown literally",
         context(&described, nullptr, false, true),
         State::Described,
         {"<b><<a msg=8>x   </b>", "<a msg=19><bmp idres=327>", "<a msg=30><bmp idres=672>"},
         {"<b><a msg=8>"}},
        {"described, labels off",
         context(&described, nullptr, false, false),
         State::Described,
         {"<bmp idres=673>"},
         {}},
        {"a recording to keep or discard",
         context(&pending, nullptr, false, true),
         State::KeepOrDiscard,
         {"<b>Recording</b>"},
         {"msg=19", "msg=30"}},
        {"nothing to show",
         context(&none, nullptr, false, true),
         State::NothingToShow,
         {"No video."},
         {"<table"}},
        {"a camera video without engine",
         context(&toRecord, nullptr, false, true),
         State::Waiting,
         {"<<i>Open field", "Camera <<1>"},
         {"msg=7", "msg=8"}},
        {"the camera refused",
         context(&toRecord, &refused, false, true),
         State::CameraFailure,
         {"Unable to open 'Camera <<1>'", "<a msg=\"7\"><bmp idres=533>"},
         {"<table"}},
        {"recording",
         context(&toRecord, &recorder, true, true),
         State::Recording,
         {"Recording in progress.", "<<b>00:12<</b>", "<a msg=\"10\"><bmp idres=646>"},
         {}},
    };
    for (const Case& c : cases)
    {
        // Adds the row's name to any failure message, as all rows share the same assertions.
        SCOPED_TRACE(c.name);
        const tVideoInfosHtml built = BuildVideoInfosHtml(c.context);
        EXPECT_EQ(built.state, c.state);
        for (const wxString& text : c.present)
            EXPECT_NE(built.html.Find(text), wxNOT_FOUND) << text << " in " << built.html;
        for (const wxString& text : c.absent)
            EXPECT_EQ(built.html.Find(text), wxNOT_FOUND) << text << " in " << built.html;
        // The two flags must agree with the state in every row, so a row that sets one wrongly
        // fails even if its text is right.
        EXPECT_EQ(built.keepOrDiscard, c.state == State::KeepOrDiscard);
        EXPECT_EQ(built.recording, c.state == State::Recording);
    }
}

// Gives each test its own experiment file and a shown frame holding the pane. Message boxes go to
// m_ui, where a test can count them, read their text and queue answers.
class VideoPane : public testing::Test
{
protected:
    void SetUp() override
    {
        // An environment variable can switch the interface to language 1036 for the screenshots.
        // Texts of boxes are therefore compared through LangString and not with fixed wording.
        wxString language;
        if (wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036")
            AppCore().m_Language.SetInterfaceLanguage(1036);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_frame = new wxFrame(nullptr, wxID_ANY, "video", wxDefaultPosition, wxSize(420, 420));
        m_pane = new CPaneVideo(m_frame, &m_experiment);
        m_frame->Show();
        // The pane is sized by hand, so that its layout does not have to wait for a size event of
        // the frame.
        m_pane->SetSize(m_frame->GetClientSize());
        m_infos = m_pane->GetInfos();
    }
    void TearDown() override
    {
        // The windows go first because the pane was given a pointer to m_experiment, which is
        // closed further down.
        testlib::DestroyNow(m_frame);
        // The condition is never true, so this simply handles events for 30 ms.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        // A test may leave the document read-only, so both flags are reset before the experiment
        // is closed.
        m_experiment.Document().SetReadOnlyFlag(false);
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
        // Puts language 1033 back, so that a switch made in SetUp does not reach later tests.
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    testlib::UiRecorder m_ui;
    // Declared before m_experiment and therefore destroyed after it, so the temporary file
    // outlives the experiment opened from it.
    testlib::TempExperiment m_file{"video.mvdb"};
    CExperiment m_experiment;
    // Plain pointers without ownership: the frame is destroyed in TearDown and takes its child
    // windows with it.
    wxFrame* m_frame = nullptr;
    CPaneVideo* m_pane = nullptr;
    CViewVideoInfos* m_infos = nullptr;
};

TEST_F(VideoPane, TheLabelsLinkTogglesAndIsRefusedWhenReadOnly)
{
    m_experiment.m_CurrentVideo = StoredVideo("Mouse 12 <day 1>");
    m_experiment.m_DisplayOptions.m_bShowLabels = 1;
    m_infos->BuildVideoInfosHtml();
    EXPECT_NE(m_infos->GetHtml()->GetLabel().Find("idres=672"), wxNOT_FOUND);
    SaveScreenshot(m_frame, "video-pane-described");

    // The link's press posts its number to the panel.
    platform::PostAppMessage(m_infos, WM_APP + 7, 30);
    // A posted message is handled only when events are pumped, so the new value has to be waited
    // for and cannot be read straight away.
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_experiment.m_DisplayOptions.m_bShowLabels == 0; }));
    EXPECT_NE(m_infos->GetHtml()->GetLabel().Find("idres=673"), wxNOT_FOUND);

    m_experiment.Document().SetReadOnlyFlag(true);
    // Each of the four codes is refused with one box, giving four. Had code 30 passed, the labels
    // would have toggled from 0 back to 1.
    for (int code : {7, 10, 20, 30})
        m_infos->OnLink(code);
    EXPECT_EQ(m_experiment.m_DisplayOptions.m_bShowLabels, 0);
    EXPECT_EQ(m_ui.Boxes().size(), 4u);
    // Codes outside the range do nothing, also read-only.
    m_infos->OnLink(31);
    m_infos->OnLink(1000);
    EXPECT_EQ(m_ui.Boxes().size(), 4u);
}

// This test adds no protocol before pressing link 20, and expects exactly one box with the
// no-free-arena text.
TEST_F(VideoPane, AssigningAVideoNoArenaCanTakeIsRefused)
{
    m_experiment.m_CurrentVideo = StoredVideo("Mouse 12");
    m_infos->OnLink(20);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_NO_FREE_ARENA));
}

TEST_F(VideoPane, KeepAndDiscardButtonsSitCentredUnderTheText)
{
    CVideoFile pending = StoredVideo("Recording of test 3");
    pending.m_Id = -1;
    pending.m_Status = CVideoFile::kPendingRecording;
    m_experiment.m_CurrentVideo = pending;
    m_infos->BuildVideoInfosHtml();
    wxButton* keep = m_infos->GetKeepButton();
    wxButton* discard = m_infos->GetDiscardButton();
    ASSERT_TRUE(keep->IsShown());
    ASSERT_TRUE(discard->IsShown());
    EXPECT_EQ(keep->GetPosition().y, discard->GetPosition().y);
    EXPECT_GT(keep->GetPosition().y, m_infos->GetHtml()->GetRect().GetBottom());
    const int left = keep->GetPosition().x;
    // Measures the gap to the right of Discard. GetRight is the last column inside the button, so
    // in a client 400 wide with Keep at 100 and Discard ending at column 299, left is 100 and
    // right is 101. The tolerance of 12 absorbs this and small layout differences.
    const int right = m_infos->GetClientSize().x - discard->GetRect().GetRight();
    EXPECT_LE(std::abs(left - right), 12) << left << " " << right;
    SaveScreenshot(m_frame, "video-pane-keep");

    // Going back to a stored video must hide the button again, as the same button objects are
    // reused between builds.
    m_experiment.m_CurrentVideo = StoredVideo("Mouse 12");
    m_infos->BuildVideoInfosHtml();
    EXPECT_FALSE(keep->IsShown());
}

TEST_F(VideoPane, CameraStatesInThePane)
{
    auto protocol = std::make_unique<CProtocol>();
    protocol->m_Id = 4;
    protocol->m_Name = "Open field";
    protocol->m_Zones.m_bWebcam = true;
    protocol->m_Zones.m_Source = "USB camera";
    m_experiment.Protocols().Add(std::move(protocol));
    CVideoFile toRecord;
    toRecord.m_Status = CVideoFile::kRecorded;
    // Ties the video to protocol 4 added above, whose zones name a webcam as the source.
    toRecord.m_IdProtocol = 4;
    m_experiment.m_CurrentVideo = toRecord;
    CVideoEngine engine;
    engine.Source().SetOpenError(1);
    // The callback hands out the same engine each time, so later changes to it show at the next
    // build without setting the callback again.
    m_infos->m_engineOfPage = [&] { return &engine; };
    m_infos->BuildVideoInfosHtml();
    EXPECT_EQ(m_infos->GetBuilt().state, State::CameraFailure);
    SaveScreenshot(m_frame, "video-pane-camera-failure");

    bool recording = true;
    // The open error set earlier is not reset, and the state expected below is still Recording: a
    // running recording takes precedence over a camera failure.
    engine.Recorder().SetRequested(true);
    m_infos->m_isRecording = [&] { return recording; };
    // Starts from no status, so that the first "00:00:12" counts as a change and returns true,
    // while the same text again returns false.
    m_infos->SetRecordStatus(nullptr);
    const wxString status = "00:00:12";
    EXPECT_TRUE(m_infos->SetRecordStatus(&status));
    EXPECT_FALSE(m_infos->SetRecordStatus(&status));
    m_infos->BuildVideoInfosHtml();
    EXPECT_EQ(m_infos->GetBuilt().state, State::Recording);
    SaveScreenshot(m_frame, "video-pane-recording");
    // The stop link of the panel ends the engine's recording request.
    m_infos->OnLink(10);
    EXPECT_FALSE(engine.Recorder().IsRequested());
    EXPECT_TRUE(engine.Recorder().IsUntimed());
}

// Protocol 5 of 320 x 240 with one secondary arena; tests 7 and 8 of it; the current video, stored,
// holds test 7 on the main arena. The page's picture is in a frame of its own.
class VideoPaneSelection : public VideoPane
{
protected:
    // Builds on the base fixture. The protocol and tests are added before the video that refers to
    // them by id.
    void SetUp() override
    {
        VideoPane::SetUp();
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 5;
        protocol->m_Name = "Plus maze";
        protocol->m_Zones.m_Width = 320;
        protocol->m_Zones.m_Height = 240;
        protocol->m_Zones.m_MainArenaName = "Main";
        tSecondaryArena arm;
        arm.m_Name = "Arm 1";
        protocol->m_Zones.m_SecondaryArenas.push_back(arm);
        m_experiment.Protocols().Add(std::move(protocol));
        for (const int id : {7, 8})
        {
            auto test = std::make_unique<CInfosTest>();
            test->m_Id = id;
            test->m_IdProtocol = 5;
            test->m_Title = wxString::Format("Mouse %d", id);
            m_experiment.Tests().Put(id, std::move(test));
        }
        CVideoFile video = StoredVideo("Day 1");
        // The video is passed in with id -1; the id to use from then on is read from the record
        // UpdateVideo returns.
        video.m_Id = -1;
        video.m_File = "/nowhere/day 1.avi";
        video.m_Width = 320;
        video.m_Height = 240;
        video.m_NbFrames = 20;
        video.m_Duration = 760;
        // Protocol 5, -1 for the main arena, and test 7. Test 8 stays unassigned and the secondary
        // arena empty, which leaves something to assign.
        video.m_Uses = {{5, -1, 7}};
        const CVideoFile* stored = m_experiment.UpdateVideo(video, true, false, true);
        ASSERT_NE(stored, nullptr);
        m_nVideo = stored->m_Id;
        // The link is kept on both sides: the video lists the test among its uses, and the test
        // names the video as its source.
        m_experiment.FindTestRecord(7)->m_Source = m_nVideo;
        m_experiment.m_CurrentVideo = *stored;

        m_pageFrame = new wxFrame(nullptr, wxID_ANY, "page", wxPoint(440, 0), wxSize(420, 340));
        m_page = new CViewVideo(m_pageFrame, wxID_ANY);
        m_pageFrame->Show();
        // Made taller than in the base fixture, so that the selection panel has room below the
        // description.
        m_frame->SetSize(420, 720);
        m_pane->SetSize(m_frame->GetClientSize());
        // These callbacks stand in for the page: one records the edit state the pane asks for, the
        // other supplies the picture that the selection drives.
        m_pane->m_setEditState = [this](int state) { m_nEditState = state; };
        m_pane->m_pictureOfPage = [this] { return m_page->GetPicture(); };
    }
    void TearDown() override
    {
        testlib::DestroyNow(m_pageFrame);
        VideoPane::TearDown();
    }
    // Reads the experiment's stored video, not the panel's copy or m_CurrentVideo, so it tells
    // what has really been saved.
    std::vector<int> StoredUses() const
    {
        std::vector<int> ids;
        for (const tSourceArenaTest& use : m_experiment.FindVideo(m_nVideo)->m_Uses)
            ids.push_back(use.m_IdTest);
        return ids;
    }
    void Press(int button)
    {
        // Looks the button up by id inside the panel and handles the click at once, so its effects
        // can be checked on return without pumping events.
        wxWindow* window = m_pane->GetUseTest()->FindWindow(button);
        ASSERT_NE(window, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, button);
        press.SetEventObject(window);
        window->ProcessWindowEvent(press);
    }

    wxFrame* m_pageFrame = nullptr;
    CViewVideo* m_page = nullptr;
    // Last state the pane reported: 1 while the selection is open, 0 once it has been left.
    int m_nEditState = 0;
    int m_nVideo = -1;
};

TEST_F(VideoPaneSelection, AssigningShowsTheSelectionWhichDrivesThePictureUntilItsOkOrCancel)
{
    CMyPict* picture = m_page->GetPicture();
    CViewVideoUseTest* panel = m_pane->GetUseTest();
    ASSERT_NE(panel, nullptr);
    m_infos->OnLink(20);
    ASSERT_TRUE(m_pane->IsSelectionShown());
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(m_nEditState, 1);
    // The picture takes drops for the panel's copy of the current video.
    EXPECT_EQ(picture->GetMode(), kPictVideoUsesEdit);
    EXPECT_EQ(picture->GetTarget(), static_cast<IPictCompanion*>(panel));
    EXPECT_NE(picture->GetDropTarget(), nullptr);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->GetVideo().m_Id, m_nVideo);
    EXPECT_EQ(panel->GetProtocols()->GetString(unsigned(panel->GetProtocols()->GetSelection())), "Plus maze");
    // Test 7 is already used by this video, so of the protocol's two tests only 8 is offered.
    EXPECT_EQ(panel->GetCandidateIds(), std::vector<int>{8});
    // The description loses its edit and labels links meanwhile and leaves the room to the panel.
    const wxString html = m_infos->GetHtml()->GetLabel();
    EXPECT_EQ(html.Find("msg=19"), wxNOT_FOUND) << html;
    EXPECT_EQ(html.Find("msg=30"), wxNOT_FOUND) << html;
    EXPECT_LT(m_infos->GetRect().GetBottom(), panel->GetRect().GetTop());
    EXPECT_GT(panel->GetRect().height, m_infos->GetRect().height);
    // Handles events for 100 ms so that the newly shown panel is painted before the screenshot.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    SaveScreenshot(m_frame, "video-pane-selection");

    // A changed copy: its Cancel asks; Cancel of the question stays, No leaves storing nothing.
    panel->OnHtmlLink(CViewVideoUseTest::kLinkFirstUse);
    // The answer is queued before the press because the question is asked while the press is being
    // handled.
    m_ui.QueueAnswer(IDCANCEL);
    Press(IDCANCEL);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_SAVE_VIDEO_USES));
    EXPECT_TRUE(m_pane->IsSelectionShown());
    EXPECT_EQ(m_nEditState, 1);
    m_ui.QueueAnswer(IDNO);
    Press(IDCANCEL);
    EXPECT_FALSE(m_pane->IsSelectionShown());
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(m_nEditState, 0);
    EXPECT_EQ(picture->GetMode(), kPictVideoUses);
    EXPECT_EQ(picture->GetTarget(), nullptr);
    // The first use was removed only in the panel's copy, so after No the stored video still holds
    // test 7.
    EXPECT_EQ(StoredUses(), std::vector<int>{7});
    EXPECT_NE(m_infos->GetHtml()->GetLabel().Find("msg=19"), wxNOT_FOUND);

    // OK stores the copy, and the description shows the stored video.
    m_ui.Clear();
    // The second round starts again from the stored use of test 7. Removing it and pressing OK
    // must leave no uses, and no question is asked this time.
    m_infos->OnLink(20);
    ASSERT_TRUE(m_pane->IsSelectionShown());
    panel->OnHtmlLink(CViewVideoUseTest::kLinkFirstUse);
    Press(IDOK);
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_FALSE(m_pane->IsSelectionShown());
    EXPECT_EQ(m_nEditState, 0);
    EXPECT_TRUE(StoredUses().empty());
    // m_CurrentVideo was set separately from the stored record in SetUp, so it is checked on its
    // own to see that OK refreshed it too.
    EXPECT_TRUE(m_experiment.m_CurrentVideo.m_Uses.empty());
}

} // namespace
