/*
 * Drives the export dialog and the command that opens it over a real 100-frame AVI written to a
 * temporary folder. The fixture fills the experiment's current test, and each dialog built on that
 * experiment opens the test's video and starts from its state. Some tests call the step, range and
 * area methods directly and read the outcome through a reference to the dialog's settings. The
 * command tests queue the answers in m_ui first, then let a DialogDriver press the buttons while
 * the command runs, and finally look at the written file or the recorded message boxes.
 */
#include "DialogDriver.h"
#include "PictTestUtil.h"
#include "Screenshot.h"
#include "VideoDialogsFixture.h"

#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/UPDialog.h"
#include "experiment/TestRecord.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/ui/DlgExportVideo.h"
#include "video/ui/ExportVideoCommand.h"
#include "zones/DrawRect.h"

#include "LangIds.h"

#include <opencv2/videoio.hpp>
#include <wx/button.h>
#include <wx/slider.h>

namespace
{

// The current test is test 8 of protocol 5 on a 100-frame synthetic video of 320 x 240, with an
// arena (100, 50, 300, 250) and a track of every frame.
class ExportVideo : public VideoDialogs
{
protected:
    void SetUp() override
    {
        // Must run first, because the video store and the experiment used below belong to the base
        // fixture.
        VideoDialogs::SetUp();
        SetPictHost(&m_host);
        m_host.m_pExperiment = &m_experiment;
        m_video = m_dir.File("mouse 8.avi");
        // The file has to exist before a dialog is built, since the dialog opens the test's video
        // on its own.
        testlib::SyntheticVideo(testlib::SmallSpec(25, 100)).Write(m_video, testlib::VideoFormat::MjpgAvi);
        CVideoFile* video = StoreVideo("Mouse 8", wxString::FromUTF8(m_video.string()));
        video->m_NbFrames = 100;
        // 3960 is 99 x 40 ms, the time stamp of the last of the 100 frames, in step with the track
        // below.
        video->m_Duration = 3960;
        CTestRecord& test = m_experiment.m_CurrentTest;
        test.m_Id = 8;
        test.m_IdProtocol = 5;
        // The title holds characters a file name cannot have, so the command test can check that
        // "abc.mp4" is proposed.
        test.m_Title = "a<b>:c";
        test.m_Source = video->m_Id;
        test.m_DateAnalyse = 1700000000;
        test.m_Protocol.m_Zones.m_Width = 320;
        test.m_Protocol.m_Zones.m_Height = 240;
        auto arena = std::make_unique<CDrawRect>(CRect{100, 50, 300, 250});
        arena->SetId(1);
        arena->SetArena(true);
        // Colours are in COLORREF order with red in the lowest byte, so this pen is blue and
        // 0x0000FF below is red.
        arena->m_LogPen.LineColor = 0xFF0000;
        test.m_Protocol.m_Zones.AddZone(std::move(arena));
        for (int k = 0; k < 100; ++k)
        {
            tMyPoint p;
            p.NumFrame = k;
            p.MilliSec = 40 * k;
            // Integer division moves the animal one pixel every two frames, from 160 to 160 + 99 /
            // 2 = 209, which stays inside the arena.
            p.ImgX = 160 + k / 2;
            p.ImgY = 120;
            test.m_Track.AddPoint(p, false);
        }
        tDisplayOptions& o = m_experiment.m_DisplayOptions;
        o.m_bShowCenterTrace = 1;
        o.m_Styles[tDisplayOptions::kCenterTrace] = {0, 2, 0x0000FF};
    }
    void TearDown() override
    {
        m_experiment.m_CurrentTest.m_Id = -1;
        VideoDialogs::TearDown();
        // The host goes last: m_host is a member of this fixture, so it is still valid during the
        // base tear-down and is gone soon after.
        SetPictHost(nullptr);
    }

    // The condition given to PumpUntil never holds, so events are pumped for the full 5 ms and the
    // dialog can follow the engine before a test sets an end of the range "here".
    static void Seek(CDlgExportVideo& dialog, int frame)
    {
        dialog.GetEngine().GotoFrame(frame);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(5));
    }

    CRecordingHost m_host;
    testlib::TempDir m_dir;
    // Kept so that a test can delete the file and export a video that has gone.
    std::filesystem::path m_video;
};

// The rule under test is 0 <= start < end <= 99. Whichever end is moved wins, and the other one
// gives way by one frame if it would be met or passed.
TEST_F(ExportVideo, TheRangeStepsAndSetButtonsKeepStartBeforeEnd)
{
    CDlgExportVideo dialog(nullptr, m_experiment);
    // A reference to the dialog's own settings, so the checks below see each change without asking
    // again.
    const tExportVideoSettings& s = dialog.GetSettings();
    ASSERT_TRUE(dialog.GetEngine().IsOpened());
    EXPECT_EQ(0, s.nStartFrame);
    EXPECT_EQ(99, s.nEndFrame);

    // 120 steps are more than the range has. The start stops at 98, one before the end, and does
    // not push the end.
    for (int i = 0; i < 120; ++i)
        dialog.StepStart(true);
    EXPECT_EQ(98, s.nStartFrame);
    EXPECT_EQ(99, s.nEndFrame);
    // Stepping alone switches the choice to the chosen range; nobody selected it.
    EXPECT_EQ(CDlgExportVideo::kRangeChosen, dialog.GetRangeChoice()->GetSelection());
    // The end is already on the last frame, so these steps change nothing.
    for (int i = 0; i < 20; ++i)
        dialog.StepEnd(true);
    EXPECT_EQ(99, s.nEndFrame);
    // Going back, the end pushes the start before it and stops at 1.
    for (int i = 0; i < 120; ++i)
        dialog.StepEnd(false);
    // Starting from 98 to 99, the first step back gives 97 to 98, and so on down to 0 to 1. The
    // remaining steps are ignored because the start cannot go below 0.
    EXPECT_EQ(1, s.nEndFrame);
    EXPECT_EQ(0, s.nStartFrame);

    // Back to 0 to 99, so that the seeks below start from a known range.
    dialog.ApplyRangeChoice(CDlgExportVideo::kRangeWhole);
    Seek(dialog, 40);
    dialog.SetEndHere();
    Seek(dialog, 60);
    // The range is 0 to 40 at this point. A start at 60 lies past that end, so the end is moved to
    // 61.
    dialog.SetStartHere();
    EXPECT_EQ(60, s.nStartFrame);
    EXPECT_EQ(61, s.nEndFrame);
    // An end on frame 0 would leave no room for a start, so it becomes 1, and the start drops from
    // 60 to 0.
    Seek(dialog, 0);
    dialog.SetEndHere();
    EXPECT_EQ(1, s.nEndFrame);
    EXPECT_EQ(0, s.nStartFrame);

    // The analysis period, from its first and last tracked frames.
    m_experiment.m_CurrentTest.m_InfosAnalyse.m_first[0] = 25;
    m_experiment.m_CurrentTest.m_InfosAnalyse.m_last[0] = 80;
    // The period was written after the dialog was built, so the choice has to read the test when
    // it is applied.
    dialog.ApplyRangeChoice(CDlgExportVideo::kRangeAnalysis);
    EXPECT_EQ(25, s.nStartFrame);
    EXPECT_EQ(80, s.nEndFrame);
}

TEST_F(ExportVideo, TheRangeBarFollowsTheRangeUnderTheSlider)
{
    CDlgExportVideo dialog(nullptr, m_experiment);
    dialog.Show();
    // Gives the shown dialog time to lay itself out; the widths read below depend on it.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    const wxRect whole = dialog.GetRangeMarkSpan();
    // Only a coarse bound, because the margins of a native slider differ between platforms.
    EXPECT_GT(whole.width, dialog.GetSlider()->GetSize().x / 2);
    for (int i = 0; i < 50; ++i)
        dialog.StepStart(true);
    const wxRect half = dialog.GetRangeMarkSpan();
    // A start at 50 of 99 puts the left edge near the middle. A third of the width is asked for,
    // which leaves room for the slider's margins and rounding.
    EXPECT_GT(half.x, whole.x + whole.width / 3);
    // The end was not touched, so the right edge must not move by a pixel.
    EXPECT_EQ(whole.GetRight(), half.GetRight());
}

TEST_F(ExportVideo, TheAreaGivesTheCropCutToTheDialogsOwnFrame)
{
    CDlgExportVideo dialog(nullptr, m_experiment);
    dialog.Show();
    EXPECT_EQ((CRect{100, 50, 300, 250}), dialog.GetArenaBounds());
    // The arena with a margin of 5 grows by 10 on every side and is cut to the 320 x 240 frame.
    dialog.GetAreaChoice()->SetSelection(CDlgExportVideo::kAreaArena);
    // Selecting an entry from code sends no event in wxWidgets, so the handler's work is called
    // for explicitly.
    dialog.ApplyAreaChoice(CDlgExportVideo::kAreaArena);
    EXPECT_TRUE(dialog.GetMarginEdit()->IsShown());
    dialog.GetMarginEdit()->SetIntValue(5);
    // Brings the margin typed in the edit, and the crop worked out from it, into the settings.
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    const tExportVideoSettings& s = dialog.GetSettings();
    // 100 - 10 = 90, 50 - 10 = 40 and 300 + 10 = 310 fit the frame; 250 + 10 = 260 does not and is
    // cut to 240.
    EXPECT_EQ(90, s.left);
    EXPECT_EQ(40, s.top);
    EXPECT_EQ(310, s.right);
    EXPECT_EQ(240, s.bottom);

    // A rectangle drawn on the picture picks the drawn area; the whole frame afterwards forgets it.
    dialog.GetPicture()->GetDrawnObj()->m_Position = {20, 30, 120, 90};
    // The rectangle was placed directly, so the message is sent by hand. It is what makes the
    // dialog switch to the drawn area and hide the margin.
    platform::SendAppMessage(&dialog, kMsgZoneAdded, 0, 0);
    EXPECT_EQ(CDlgExportVideo::kAreaDrawn, dialog.GetAreaChoice()->GetSelection());
    EXPECT_FALSE(dialog.GetMarginEdit()->IsShown());
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    // A drawn area is taken as it is, without the margin of 5 still standing in the hidden edit.
    EXPECT_EQ(20, s.left);
    EXPECT_EQ(90, s.bottom);
    dialog.GetAreaChoice()->SetSelection(CDlgExportVideo::kAreaWhole);
    dialog.ApplyAreaChoice(CDlgExportVideo::kAreaWhole);
    CRect drawn;
    // No rectangle at all and an empty one both count as nothing drawn.
    EXPECT_FALSE(dialog.GetPicture()->GetDrawnRect(&drawn) && !drawn.Normalized().IsRectEmpty());
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    // The whole frame is stored as an empty crop, not as 0, 0, 320, 240.
    EXPECT_TRUE(s.IsCropEmpty());
}

// Forbidden characters are dropped, not replaced. In "Mouse 1 | day" the blanks on both sides of
// the bar stay, which is why the expected name has two in a row.
TEST_F(ExportVideo, TheProposedNameLeavesOutWhatAFileNameCannotHold)
{
    struct Case
    {
        const char* title;
        const char* name;
    } cases[] = {
        {"a<b>:c", "abc.mp4"}, {"Mouse 1 | day \"2\"?*", "Mouse 1  day 2.mp4"}, {"a/b\\c", "abc.mp4"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.name, ExportVideoFileName(wxString::FromUTF8(c.title)));
}

struct ExportRun
{
    int frames = 0;
    int fourcc = 0;
};

// Counts the frames by decoding them to the end, so the number does not rest on what the
// container's header says. A file that cannot be opened gives 0 frames.
ExportRun ReadExport(const std::filesystem::path& path)
{
    ExportRun run;
    cv::VideoCapture reader(path.string(), cv::CAP_FFMPEG);
    run.fourcc = static_cast<int>(reader.get(cv::CAP_PROP_FOURCC));
    cv::Mat frame;
    while (reader.read(frame))
        ++run.frames;
    return run;
}

// The command from its dialog to the file: the range chosen in the dialog, the codec by the filter.
TEST_F(ExportVideo, TheCommandWritesTheChosenRangeWithTheFiltersCodec)
{
    struct Case
    {
        int filter;
        int fourcc;
        // The second name has no extension, and the command is expected to add it: the file is
        // looked for as "second.mp4".
        const char* name;
    } cases[] = {{0, kExportFourccH264, "first.mp4"}, {1, kExportFourccMpeg4, "second"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto out = m_dir.File(c.name);
        // Queued beforehand, because the command asks for the path while it is running and the
        // test has no turn in between.
        m_ui.QueueSavePath(wxString::FromUTF8(out.string()), c.filter);
        // The command does not return while its dialog is open. The driver waits for the dialog to
        // show and then runs the steps from inside its event loop.
        DialogDriver driver([] { return FindShown<CDlgExportVideo>() != nullptr; },
                            [&]
                            {
                                CDlgExportVideo* dialog = FindShown<CDlgExportVideo>();
                                for (int i = 0; i < 10; ++i)
                                    dialog->StepStart(true);
                                // 99 - 60 = 39, still above the start of 10, so the start is not
                                // pushed.
                                for (int i = 0; i < 60; ++i)
                                    dialog->StepEnd(false);
                                Click(dialog->GetButton(IDOK));
                            });
        tExportVideoState state;
        ExportTestVideo(nullptr, m_experiment, state);
        // If the driver never met the dialog, none of the numbers below would mean anything.
        ASSERT_TRUE(driver.Ran());
        EXPECT_EQ(10, state.m_options.nStartFrame);
        EXPECT_EQ(39, state.m_options.nEndFrame);
        ASSERT_EQ(1u, m_ui.SaveRequests().size());
        EXPECT_EQ("abc.mp4", m_ui.SaveRequests()[0].defaultFile);
        // Emptied so that the next case again finds exactly one save request.
        m_ui.Clear();
        const std::filesystem::path written = c.filter == 0 ? out : m_dir.File("second.mp4");
        const ExportRun run = ReadExport(written);
        // Both ends are included: 39 - 10 + 1 = 30.
        EXPECT_EQ(30, run.frames);
        EXPECT_EQ(c.fourcc, run.fourcc);
        EXPECT_TRUE(m_ui.Boxes().empty());
    }
}

TEST_F(ExportVideo, TheCommandTellsWhyNothingWasWritten)
{
    const auto confirm = [] { Click(FindShown<CDlgExportVideo>()->GetButton(IDOK)); };
    {
        // A destination that cannot be freed: asked again until the user gives up.
        const auto folder = m_dir.File("taken.mp4");
        // A folder with something in it stands where the file should go, and a plain remove fails
        // on a folder that is not empty.
        std::filesystem::create_directories(folder / "inside");
        m_ui.QueueSavePath(wxString::FromUTF8(folder.string()), 0);
        // The answers are used in order: the first box is answered with retry, the next attempt
        // fails as well, and the second box is cancelled. Hence two boxes.
        m_ui.QueueAnswer(IDRETRY);
        m_ui.QueueAnswer(IDCANCEL);
        DialogDriver driver([] { return FindShown<CDlgExportVideo>() != nullptr; }, confirm);
        ExportTestVideo(nullptr, m_experiment);
        const auto boxes = m_ui.Boxes();
        ASSERT_EQ(2u, boxes.size());
        EXPECT_EQ(FormatLang(IDS_MSG_LOCKED_ANOTHER_PROGRAM_CLOSE, wxString::FromUTF8(folder.string())),
                  boxes[0].text);
        // The attempts to free the destination must not have deleted the user's folder.
        EXPECT_TRUE(std::filesystem::is_directory(folder));
        m_ui.Clear();
    }
    {
        // The test's video is gone: 924 with the reason, and no file.
        std::filesystem::remove(m_video);
        const auto out = m_dir.File("gone.mp4");
        m_ui.QueueSavePath(wxString::FromUTF8(out.string()), 0);
        DialogDriver driver([] { return FindShown<CDlgExportVideo>() != nullptr; }, confirm);
        ExportTestVideo(nullptr, m_experiment);
        const auto boxes = m_ui.Boxes();
        ASSERT_EQ(1u, boxes.size());
        // The box starts with the general error text and carries the particular reason further on.
        EXPECT_TRUE(boxes[0].text.StartsWith(LangString(IDS_AN_ERROR_OCCURRED)));
        EXPECT_NE(wxString::npos, boxes[0].text.find(LangString(IDS_EXPORT_VIDEO_MISSING)));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(ExportVideo, ExportDialogScreenshot)
{
    CDlgExportVideo dialog(nullptr, m_experiment);
    dialog.Show();
    for (int i = 0; i < 20; ++i)
        dialog.StepStart(true);
    dialog.GetAreaChoice()->SetSelection(CDlgExportVideo::kAreaArena);
    dialog.ApplyAreaChoice(CDlgExportVideo::kAreaArena);
    // The picture is taken from the screen, so the dialog needs time to paint after the last
    // change.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    SaveScreenScreenshot("dlg-export-video");
}

} // namespace
