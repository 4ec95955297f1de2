#include "experiment/ui/DlgVideoUseDragDrop.h"

#include "animals/Animal.h"
#include "controls/MyPropertyGridProperty.h"
#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Screenshot.h"
#include "experiment/ui/ViewVideoUseTest.h"
#include "reports/ui/ReportGridCtrl.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictTestUtil.h"
#include "video/ui/TestUseDrop.h"
#include "video/ui/VideoDialogsFixture.h"
#include "video/ui/VideoLabels.h"
#include "video/ui/ViewVideo.h"
#include "zones/DrawRect.h"

#include "LangIds.h"

#include <wx/checkbox.h>
#include <wx/frame.h>

#include <cstring>

namespace
{

std::vector<wxString> Items(const CReadOnlyCB* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

std::vector<int> UsedTests(const CVideoFile& video)
{
    std::vector<int> ids;
    for (const tSourceArenaTest& use : video.m_Uses)
        ids.push_back(use.m_IdTest);
    return ids;
}

// The video of a missing file of protocol 5's size, used by test 7 on the main arena; tests 20
// (no video yet), 21 (on another video) and 22 (analysed) of protocol 5's main arena besides.
class VideoUseDialog : public VideoDialogs
{
protected:
    void SetUp() override
    {
        VideoDialogs::SetUp();
        AddTest(20, 5, -1, "Mouse 20", false);
        AddTest(21, 5, -1, "Mouse 21", false);
        AddTest(22, 5, -1, "Mouse 22", true);
        // The list groups tests under their animal.
        auto rex = std::make_unique<CAnimal>();
        rex->m_Id = 1;
        rex->m_Name = "Rex";
        m_experiment.Animals().Add(std::move(rex));
        for (const auto& [id, test] : m_experiment.Tests())
            test->m_IdAnimal = 1;
        CVideoFile* other = StoreVideo("Other", "/nowhere/other.avi", {{5, -1, 21}});
        ASSERT_NE(other, nullptr);
        m_experiment.FindTestRecord(21)->m_Source = other->m_Id;
        CVideoFile* video = StoreVideo("Day 1", "/nowhere/day 1.avi", {{5, -1, 7}});
        ASSERT_NE(video, nullptr);
        m_experiment.FindTestRecord(7)->m_Source = video->m_Id;
        m_nVideo = video->m_Id;
    }
    const CVideoFile& Video() const { return *m_experiment.FindVideo(m_nVideo); }
    // Inside protocol 5's picture, which has no arena object: its main arena is the whole image.
    const cv::Point kInside{160, 120};
    int m_nVideo = -1;
};

TEST_F(VideoUseDialog, AMissingFileOpensOnABlankImageWithTheFittingProtocolAndItsArenas)
{
    CDlgVideoUseDragDrop dialog(nullptr, m_experiment, Video());
    EXPECT_FALSE(dialog.IsVideoOpen());
    CMyPict* picture = dialog.GetView()->GetPicture();
    EXPECT_EQ(picture->GetMode(), kPictVideoUsesEdit);
    EXPECT_EQ(picture->m_image.cols, 320);
    EXPECT_EQ(picture->m_image.rows, 240);
    CViewVideoUseTest* panel = dialog.GetPanel();
    // Only the protocol of the video's size; its two arms and every arena.
    EXPECT_EQ(Items(panel->GetProtocols()), std::vector<wxString>{"Plus maze"});
    EXPECT_EQ(Items(panel->GetArenas()),
              (std::vector<wxString>{"Main", "Arm 1", "Arm 2", LangString(IDS_ALL_ARENAS)}));
    EXPECT_EQ(picture->m_arenas.GetArenas().size(), 1u);
    // The analysed test and the one the video holds are no candidates; 21 has a recording.
    EXPECT_TRUE(panel->GetHideUsed()->GetValue());
    EXPECT_EQ(panel->GetCandidateIds(), std::vector<int>{20});
    panel->GetHideUsed()->SetValue(false);
    panel->FillTestsGrid();
    EXPECT_EQ(panel->GetCandidateIds(), (std::vector<int>{20, 21}));
}

TEST_F(VideoUseDialog, DropsAskOneQuestionAndChangeOnlyThePanelsCopy)
{
    CDlgVideoUseDragDrop dialog(nullptr, m_experiment, Video());
    CViewVideoUseTest* panel = dialog.GetPanel();
    CMyPict& picture = *dialog.GetView()->GetPicture();

    // A drag whose ids do not describe the test, or outside its pair's arenas, does nothing.
    EXPECT_FALSE(panel->OnPictTestDrop(picture, kInside, 20, 5, 0));
    EXPECT_FALSE(panel->OnPictTestDrop(picture, {900, 900}, 20, 5, -1));
    EXPECT_TRUE(m_ui.Boxes().empty());

    // The arena holds test 7, pending: replacing it is asked, and No keeps it.
    m_ui.QueueAnswer(IDNO);
    EXPECT_FALSE(panel->OnPictTestDrop(picture, kInside, 20, 5, -1));
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, FormatLang(IDS_MSG_REPLACE_TEST_ON_ARENA, "Main", "Mouse 7", "Mouse 20"));
    EXPECT_EQ(UsedTests(panel->GetVideo()), std::vector<int>{7});
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(panel->OnPictTestDrop(picture, kInside, 20, 5, -1));
    EXPECT_EQ(UsedTests(panel->GetVideo()), std::vector<int>{20});
    // The stored video is untouched; the test it loses is offered again though hidden as used.
    EXPECT_EQ(UsedTests(Video()), std::vector<int>{7});
    EXPECT_EQ(panel->GetFreedTests(), std::vector<int>{7});
    EXPECT_EQ(panel->GetCandidateIds(), std::vector<int>{7});

    // A test on another video: only that question, and Yes moves it here.
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(panel->OnPictTestDrop(picture, kInside, 21, 5, -1));
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, FormatLang(IDS_MSG_TEST_USES_OTHER_VIDEO, "Mouse 21", "Other"));
    EXPECT_EQ(UsedTests(panel->GetVideo()), std::vector<int>{21});

    // Back on its own arena, the test is named twice and kept once.
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(panel->OnPictTestDrop(picture, kInside, 7, 5, -1));
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    EXPECT_TRUE(panel->OnPictTestDrop(picture, kInside, 7, 5, -1));
    EXPECT_EQ(m_ui.Boxes()[0].text, FormatLang(IDS_MSG_REPLACE_TEST_ON_ARENA, "Main", "Mouse 7", "Mouse 7"));
    EXPECT_EQ(UsedTests(panel->GetVideo()), std::vector<int>{7});
}

TEST_F(VideoUseDialog, AnAnalysedTestKeepsItsArenaAndItsUse)
{
    CVideoFile video = Video();
    video.m_Uses = {{5, -1, 22}};
    CDlgVideoUseDragDrop dialog(nullptr, m_experiment, video);
    CViewVideoUseTest* panel = dialog.GetPanel();
    EXPECT_FALSE(panel->OnPictTestDrop(*dialog.GetView()->GetPicture(), kInside, 20, 5, -1));
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, FormatLang(IDS_MSG_DROP_ANALYSED, "Main"));
    m_ui.Clear();
    // Link 499 is no use; 500 is the first, which may not leave.
    panel->OnHtmlLink(499);
    EXPECT_TRUE(m_ui.Boxes().empty());
    panel->OnHtmlLink(500);
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_USE_ANALYSED));
    EXPECT_EQ(UsedTests(panel->GetVideo()), std::vector<int>{22});
}

TEST_F(VideoUseDialog, AFreeArenaTakesATestWithoutAQuestionAndALinkRemovesIt)
{
    CVideoFile video = Video();
    video.m_Uses.clear();
    CDlgVideoUseDragDrop dialog(nullptr, m_experiment, video);
    CViewVideoUseTest* panel = dialog.GetPanel();
    EXPECT_TRUE(panel->OnPictTestDrop(*dialog.GetView()->GetPicture(), kInside, 20, 5, -1));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(UsedTests(panel->GetVideo()), std::vector<int>{20});
    panel->OnHtmlLink(500);
    EXPECT_TRUE(panel->GetVideo().m_Uses.empty());
    // A read-only experiment changes nothing and says so.
    m_experiment.Document().SetReadOnlyFlag(true);
    EXPECT_FALSE(panel->OnPictTestDrop(*dialog.GetView()->GetPicture(), kInside, 20, 5, -1));
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_READ_ONLY));
}

TEST_F(VideoUseDialog, TheListFieldFiltersNarrowTheCandidates)
{
    auto dose = std::make_unique<CField>();
    dose->m_Id = 30;
    dose->m_Name = "Dose";
    dose->m_Category = kFieldOfTests;
    dose->m_Type = kFieldChoice;
    for (const auto& [id, name] : {std::pair{301, "Low"}, std::pair{302, "High"}})
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = id;
        choice->m_Name = name;
        dose->m_Choices.push_back(std::move(choice));
    }
    m_experiment.Fields().Add(std::move(dose));
    SetFieldContentChoice(m_experiment.FindTestRecord(20)->m_Fields, 30, 301, kFieldChoice);
    SetFieldContentChoice(m_experiment.FindTestRecord(21)->m_Fields, 30, 302, kFieldChoice);

    CDlgVideoUseDragDrop dialog(nullptr, m_experiment, Video());
    CViewVideoUseTest* panel = dialog.GetPanel();
    panel->GetHideUsed()->SetValue(false);
    panel->GetFilter()->SetValue(true);
    auto* property = dynamic_cast<CMyPropertyGridProperty*>(*panel->GetFilters()->GetIterator());
    ASSERT_NE(property, nullptr);
    // Any value, none, then the choices in order.
    ASSERT_EQ(property->GetOptionCount(), 4);
    const std::pair<int, std::vector<int>> cases[] = {{0, {20, 21}}, {1, {}}, {2, {20}}, {3, {21}}};
    for (const auto& [option, expected] : cases)
    {
        property->SetCurOption(option);
        panel->FillTestsGrid();
        EXPECT_EQ(panel->GetCandidateIds(), expected) << option;
    }
    // Unticked, the filters count for nothing.
    panel->GetFilter()->SetValue(false);
    panel->FillTestsGrid();
    EXPECT_EQ(panel->GetCandidateIds(), (std::vector<int>{20, 21}));
}

TEST_F(VideoUseDialog, InAPaneAChangedCopyAsksBeforeItIsLeft)
{
    wxFrame frame(nullptr, wxID_ANY, "pane");
    auto* panel = new CViewVideoUseTest(&frame, m_experiment, true);
    int ended = 0;
    panel->m_EndEditing = [&ended] { ++ended; };
    panel->SetVideo(&Video());
    // Unchanged: it ends at once.
    EXPECT_TRUE(panel->SaveIfModified(true));
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_EQ(ended, 1);

    panel->OnHtmlLink(500);
    ASSERT_TRUE(panel->GetVideo().m_Uses.empty());
    const struct
    {
        int answer;
        bool ends;
        std::vector<int> stored;
    } cases[] = {{IDCANCEL, false, {7}}, {IDNO, true, {7}}, {IDYES, true, {}}};
    for (const auto& c : cases)
    {
        m_ui.Clear();
        m_ui.QueueAnswer(c.answer);
        ended = 0;
        EXPECT_EQ(panel->SaveIfModified(true), c.ends) << c.answer;
        ASSERT_EQ(m_ui.Boxes().size(), 1u);
        EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_SAVE_VIDEO_USES));
        EXPECT_EQ(ended, c.ends ? 1 : 0);
        EXPECT_EQ(UsedTests(Video()), c.stored) << c.answer;
    }
}

TEST(TestUseData, OnlyTheProgramsOwnFormatWithThreeWholeNumbersIsATest)
{
    CTestUseDataObject sent({20, 5, -1});
    CTestUseDataObject received;
    ASSERT_TRUE(received.SetData(sent.GetSize(), sent.GetData()));
    tTestUseDrag drag;
    ASSERT_TRUE(received.Read(drag));
    EXPECT_EQ(drag.m_nIdTest, 20);
    EXPECT_EQ(drag.m_nIdProtocol, 5);
    EXPECT_EQ(drag.m_nIdArena, -1);
    // Plain text is not among the formats the picture takes.
    EXPECT_FALSE(received.IsSupported(wxDataFormat(wxDF_TEXT), wxDataObject::Set));
    EXPECT_FALSE(received.IsSupported(wxDataFormat(wxDF_UNICODETEXT), wxDataObject::Set));
    for (const char* text : {"", "20\n5\n", "x\n5\n-1\n", "-1\n5\n-1\n", "20\n5\n-1\n7\n", "20\n-3\n-1\n",
                             "99999999999\n5\n-1\n"})
    {
        CTestUseDataObject bad;
        bad.SetData(std::strlen(text), text);
        EXPECT_FALSE(bad.Read(drag)) << text;
    }
}

// Protocol 5 drawn as a maze: a main arena and two arms with their places; test 7 in the main
// arena and test 20 in arm 1 of the copy, none in the experiment's current video.
class VideoUseLabels : public VideoUseDialog
{
protected:
    void SetUp() override
    {
        VideoUseDialog::SetUp();
        m_host.m_pExperiment = &m_experiment;
        SetPictHost(&m_host);
        CLstZones& zones = m_experiment.FindProtocol(5)->m_Zones;
        auto arena = std::make_unique<CDrawRect>(CRect{10, 10, 150, 110});
        arena->m_bArena = true;
        zones.AppendZone(std::move(arena));
        zones.m_SecondaryArenas[0].m_Rect = {170, 10, 310, 110};
        zones.m_SecondaryArenas[1].m_Rect = {10, 125, 150, 230};
        m_experiment.FindTestRecord(20)->m_IdArena = 0;
    }
    void TearDown() override
    {
        SetPictHost(nullptr);
        VideoUseDialog::TearDown();
    }
    CVideoFile Copy() const
    {
        CVideoFile video = Video();
        video.m_Uses = {{5, -1, 7}, {5, 0, 20}};
        return video;
    }
    static void Paint(CMyPict& picture)
    {
        picture.Refresh();
        picture.Update();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    }
    CRecordingHost m_host;
};

TEST_F(VideoUseLabels, ThePictureShowsTheCopysTestsOfTheChosenArenasAndTheirCloseIconsRemoveThem)
{
    CDlgVideoUseDragDrop dialog(nullptr, m_experiment, Copy());
    dialog.Show();
    CMyPict& picture = *dialog.GetView()->GetPicture();
    CViewVideoUseTest* panel = dialog.GetPanel();
    panel->SelectArena(3);
    Paint(picture);
    ASSERT_EQ(picture.m_videoUses.GetUses().size(), 2u);
    // One arm only: its test alone.
    panel->SelectArena(1);
    Paint(picture);
    ASSERT_EQ(picture.m_videoUses.GetUses().size(), 1u);
    const tVideoUsing& label = picture.m_videoUses.GetUses().front();
    EXPECT_EQ(label.m_nValue3, 20);
    EXPECT_EQ(label.m_Label, "Mouse 20");
    // The close icon is the square right of the title.
    CVideoLabels labels;
    EXPECT_FALSE(labels.OnLabelsClick(picture, {label.m_LabelRect.left + 1, label.m_LabelRect.top + 1}));
    EXPECT_TRUE(labels.OnLabelsClick(picture, {label.m_LabelRect.right + 1, label.m_LabelRect.top + 1}));
    EXPECT_EQ(UsedTests(panel->GetVideo()), std::vector<int>{7});
    EXPECT_EQ(UsedTests(Video()), std::vector<int>{7});
}

TEST_F(VideoUseLabels, ScreenshotsInBothLanguages)
{
    for (const int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgVideoUseDragDrop dialog(nullptr, m_experiment, Copy());
        dialog.GetPanel()->SelectArena(3);
        dialog.Show();
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(150));
        SaveScreenshot(&dialog, language == 1036 ? "video-use-fr" : "video-use-en");
    }
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
