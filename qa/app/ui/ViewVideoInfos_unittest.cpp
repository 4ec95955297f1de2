#include "app/ui/PaneVideo.h"
#include "app/ui/ViewVideoInfos.h"

#include "../../controls/Screenshot.h"
#include "controls/PPHtmlStatic.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <LangIds.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/utils.h>

namespace
{

using State = eVideoInfosState;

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

TEST(VideoInfosHtml, TheSixStatesOfTheCurrentVideo)
{
    CProtocol protocol;
    protocol.m_Name = "<i>Open field";
    protocol.m_Zones.m_bWebcam = true;
    protocol.m_Zones.m_Source = "Camera <1>";
    CVideoEngine refused;
    refused.m_nOpenError = 2;
    CVideoEngine recorder;
    recorder.m_bRecordRequested = true;

    const CVideoFile described = StoredVideo("<a msg=8>x");
    CVideoFile pending = StoredVideo("Recording");
    pending.m_Id = -1;
    pending.m_Status = CVideoFile::kPendingRecording;
    CVideoFile toRecord;
    toRecord.m_Status = CVideoFile::kRecorded;
    const CVideoFile none;

    struct Case
    {
        const char* name;
        tVideoInfosContext context;
        State state;
        std::vector<wxString> present;
        std::vector<wxString> absent;
    };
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
        SCOPED_TRACE(c.name);
        const tVideoInfosHtml built = BuildVideoInfosHtml(c.context);
        EXPECT_EQ(built.state, c.state);
        for (const wxString& text : c.present)
            EXPECT_NE(built.html.Find(text), wxNOT_FOUND) << text << " in " << built.html;
        for (const wxString& text : c.absent)
            EXPECT_EQ(built.html.Find(text), wxNOT_FOUND) << text << " in " << built.html;
        EXPECT_EQ(built.keepOrDiscard, c.state == State::KeepOrDiscard);
        EXPECT_EQ(built.recording, c.state == State::Recording);
    }
}

class VideoPane : public testing::Test
{
protected:
    void SetUp() override
    {
        wxString language;
        if (wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036")
            AppCore().m_Language.SetInterfaceLanguage(1036);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        m_frame = new wxFrame(nullptr, wxID_ANY, "video", wxDefaultPosition, wxSize(420, 420));
        m_pane = new CPaneVideo(m_frame, &m_experiment);
        m_frame->Show();
        m_pane->SetSize(m_frame->GetClientSize());
        m_infos = m_pane->GetInfos();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        m_experiment.m_bReadOnly = false;
        m_experiment.m_bModified = false;
        m_experiment.Close(true);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    testlib::UiRecorder m_ui;
    testlib::TempExperiment m_file{"video.mvdb"};
    CExperiment m_experiment;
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
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_experiment.m_DisplayOptions.m_bShowLabels == 0; }));
    EXPECT_NE(m_infos->GetHtml()->GetLabel().Find("idres=673"), wxNOT_FOUND);

    m_experiment.m_bReadOnly = true;
    for (int code : {7, 10, 20, 30})
        m_infos->OnLink(code);
    EXPECT_EQ(m_experiment.m_DisplayOptions.m_bShowLabels, 0);
    EXPECT_EQ(m_ui.Boxes().size(), 4u);
    // Codes outside the range do nothing, also read-only.
    m_infos->OnLink(31);
    m_infos->OnLink(1000);
    EXPECT_EQ(m_ui.Boxes().size(), 4u);
}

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
    const int right = m_infos->GetClientSize().x - discard->GetRect().GetRight();
    EXPECT_LE(std::abs(left - right), 12) << left << " " << right;
    SaveScreenshot(m_frame, "video-pane-keep");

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
    m_experiment.m_Protocols.push_back(std::move(protocol));
    CVideoFile toRecord;
    toRecord.m_Status = CVideoFile::kRecorded;
    toRecord.m_IdProtocol = 4;
    m_experiment.m_CurrentVideo = toRecord;
    CVideoEngine engine;
    engine.m_nOpenError = 1;
    m_infos->m_engineOfPage = [&] { return &engine; };
    m_infos->BuildVideoInfosHtml();
    EXPECT_EQ(m_infos->GetBuilt().state, State::CameraFailure);
    SaveScreenshot(m_frame, "video-pane-camera-failure");

    bool recording = true;
    engine.m_bRecordRequested = true;
    m_infos->m_isRecording = [&] { return recording; };
    m_infos->SetRecordStatus(nullptr);
    const wxString status = "00:00:12";
    EXPECT_TRUE(m_infos->SetRecordStatus(&status));
    EXPECT_FALSE(m_infos->SetRecordStatus(&status));
    m_infos->BuildVideoInfosHtml();
    EXPECT_EQ(m_infos->GetBuilt().state, State::Recording);
    SaveScreenshot(m_frame, "video-pane-recording");
    // The stop link of the panel ends the engine's recording request.
    m_infos->OnLink(10);
    EXPECT_FALSE(engine.m_bRecordRequested);
    EXPECT_TRUE(engine.m_bRecordUntimed);
}

} // namespace
