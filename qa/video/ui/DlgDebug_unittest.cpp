/*
 * Tests two debug dialogs without a user: one stores a video with evenly spaced frame times in the
 * experiment database, the other times the reader as it steps through frames. The tests fill the
 * edit fields, call the dialogs' methods directly and compare the resulting fields, message boxes
 * and stored rows. The first dialog works on the experiment of the VideoDialogs fixture; the
 * second gets its engine through a callback, which in ReaderDebug returns one with a 30-frame clip
 * open.
 */
#include "video/ui/DlgDbgAddVideo.h"
#include "video/ui/DlgDebug.h"

#include "VideoDialogsFixture.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Screenshot.h"
#include "db/FrameTimeTable.h"
#include "experiment/VideoRows.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/VideoEngine.h"

#include "LangIds.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <chrono>

namespace
{

TEST(DebugDialogs, TimingLinesKeepThePointOnlyOnTheFirst)
{
    // The third value comes out 0.01 higher in both lines, 40 as 40,01 and 0 as 0.01, while 480
    // stays 480,00.
    EXPECT_EQ(CDlgDebug::FormatTimingLine(12, 480, 40, false), "12 ; 480,00 ; 40,01\r\n");
    EXPECT_EQ(CDlgDebug::FormatTimingLine(0, 0, 0, true), "0 ; 0.01 ; 0.01\r\n");
}

TEST(DebugDialogs, EvenFrameTimesRunFromZeroToTheDurationWithoutOverflow)
{
    EXPECT_EQ(CDlgDbgAddVideo::EvenFrameTimes(3, 1000), (std::vector<std::int32_t>{0, 500, 1000}));
    // Times are i x duration / (count - 1), rounded: 1000 / 3 gives 333 and 2000 / 3 gives 667. A
    // single frame leaves no interval to divide by, so the result is empty.
    EXPECT_EQ(CDlgDbgAddVideo::EvenFrameTimes(4, 1000), (std::vector<std::int32_t>{0, 333, 667, 1000}));
    EXPECT_TRUE(CDlgDbgAddVideo::EvenFrameTimes(1, 1000).empty());
    // Ten hours in 25 frames a second: i x duration is far beyond 32 bits.
    const std::vector<std::int32_t> hours = CDlgDbgAddVideo::EvenFrameTimes(900001, 36000000);
    ASSERT_EQ(hours.size(), 900001u);
    EXPECT_EQ(hours[450000], 18000000);
    EXPECT_EQ(hours.back(), 36000000);
}

TEST_F(VideoDialogs, TheDebugVideoIsWrittenWithEvenTimesUnderAFreeIdOnly)
{
    CDlgDbgAddVideo dialog(nullptr, m_experiment);
    dialog.GetEdit(CDlgDbgAddVideo::IDC_ID)->SetValue("40");
    EXPECT_EQ(dialog.GetNameEdit()->GetValue(), "Video 40");
    dialog.GetEdit(CDlgDbgAddVideo::IDC_FRAMES)->SetIntValue(1);
    dialog.GetEdit(CDlgDbgAddVideo::IDC_DURATION)->SetIntValue(1000);
    EXPECT_FALSE(dialog.CreateVideo());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_DEBUG_VIDEO_TIMES));
    EXPECT_EQ(StoredCount(), 0);

    m_ui.Clear();
    dialog.GetEdit(CDlgDbgAddVideo::IDC_FRAMES)->SetIntValue(3);
    ASSERT_TRUE(dialog.CreateVideo());
    EXPECT_EQ(StoredColumn(40, "Name"), "Video 40");
    EXPECT_NE(m_experiment.FindVideo(40), nullptr);
    // Reading back from the database checks what was really stored rather than what the dialog
    // holds.
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
    CFrameTimeTable times;
    ASSERT_TRUE(LoadVideoFrameTimes(db, 40, times));
    ASSERT_EQ(times.GetCount(), 3);
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], 500);
    EXPECT_EQ(times[2], 1000);
    db.Close();
    // The next id follows, and no test uses it.
    EXPECT_EQ(dialog.GetEdit(CDlgDbgAddVideo::IDC_ID)->GetIntValue(), 41);
    EXPECT_EQ(dialog.GetNameEdit()->GetValue(), "Video 41");
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_DEBUG_NO_TEST_OF_VIDEO));

    m_ui.Clear();
    // Id 40 was stored above, so this attempt is refused with one message and the stored count
    // stays at 1.
    dialog.GetEdit(CDlgDbgAddVideo::IDC_ID)->SetIntValue(40);
    EXPECT_FALSE(dialog.CreateVideo());
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, FormatLang(IDS_MSG_DEBUG_VIDEO_ID_USED, 40));
    EXPECT_EQ(StoredCount(), 1);
}

class ReaderDebug : public testing::Test
{
protected:
    void SetUp() override
    {
        testlib::SyntheticVideo(testlib::SmallSpec(25, 30))
            .Write(m_dir.Path() / "clip.avi", testlib::VideoFormat::MjpgAvi);
        const wxString path = wxString::FromUTF8((m_dir.Path() / "clip.avi").string());
        ASSERT_EQ(m_engine.OpenVideoFile(&path, nullptr, false), kOpenDone);
    }
    void TearDown() override { m_engine.CloseSource(true); }

    // Declared before the engine, so the folder outlives it; TearDown closes the clip before
    // either is destroyed.
    testlib::TempDir m_dir;
    CVideoEngine m_engine;
};

TEST_F(ReaderDebug, GoTimesTheAskedFramesAndAStoredReaderCodeStays)
{
    m_engine.Source().SetReaderApiChoice(1400);
    CDlgDebug dialog(nullptr, [this] { return &m_engine; });
    // Another system's back-end is shown as none and kept.
    EXPECT_EQ(dialog.GetReader()->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(m_engine.Source().GetReaderApiChoice(), 1400);
    // The handler is called by hand because wx sends no event for a selection set from code.
    dialog.GetReader()->SetSelection(1);
    dialog.OnReaderChosen();
    EXPECT_EQ(m_engine.Source().GetReaderApiChoice(), 1900);

    dialog.GetEdit(CDlgDebug::IDC_RUN_COUNT)->SetIntValue(10);
    dialog.RunTiming();
    // '\0' switches off wxSplit's escape character. Splitting at '\n' leaves '\r' on the lines,
    // and the final line end adds an empty entry: 1 + 10 + 1 = 12.
    const wxArrayString lines = wxSplit(dialog.GetRunText(), '\n', '\0');
    // Ten frames after the first, each line ended by "\r\n".
    ASSERT_EQ(lines.size(), 12u) << dialog.GetRunText();
    EXPECT_TRUE(lines.back().empty());
    EXPECT_TRUE(lines[0].Contains(" ; 0.01\r")) << lines[0];
    EXPECT_TRUE(lines[1].EndsWith(" ; 40,01\r")) << lines[1];
    EXPECT_FALSE(dialog.IsRunning());
    // At 25 frames a second the step is 40 ms; Trim(false) strips blanks on the left.
    EXPECT_EQ(dialog.GetEdit(CDlgDebug::IDC_MAX)->GetValue().Trim(false), "40");

    // A step back from 0 does not seek.
    dialog.GetEdit(CDlgDebug::IDC_TARGET)->SetIntValue(0);
    dialog.SeekMs(-1);
    EXPECT_EQ(dialog.GetEdit(CDlgDebug::IDC_TARGET)->GetIntValue(), 0);
    dialog.GetEdit(CDlgDebug::IDC_TARGET)->SetIntValue(5);
    dialog.SeekFrame(0);
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDlgDebug::IDC_POSITION_FRAME))->GetValue(), "6");
}

TEST_F(VideoDialogs, DebugScreenshotsInBothLanguages)
{
    testlib::TempDir dir;
    testlib::SyntheticVideo(testlib::SmallSpec(25, 5))
        .Write(dir.Path() / "clip.avi", testlib::VideoFormat::MjpgAvi);
    const wxString path = wxString::FromUTF8((dir.Path() / "clip.avi").string());
    CVideoEngine engine;
    ASSERT_EQ(engine.OpenVideoFile(&path, nullptr, false), kOpenDone);
    for (const int language : {1036, 1033})
    {
        // The language is set before the dialogs are built, so that their texts are created in it.
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgDebug debug(nullptr, [&engine] { return &engine; });
        debug.Show();
        CDlgDbgAddVideo add(nullptr, m_experiment);
        add.Show();
        // The condition is never true, so events are pumped for the full 100 ms and the windows
        // can paint before the capture.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        SaveScreenshot(&debug, language == 1036 ? "debug-fr" : "debug-en");
        SaveScreenshot(&add, language == 1036 ? "debug-add-video-fr" : "debug-add-video-en");
    }
    // The language belongs to the shared AppCore and would otherwise carry over into later tests.
    AppCore().m_Language.SetInterfaceLanguage(1033);
    engine.CloseSource(true);
}

} // namespace
