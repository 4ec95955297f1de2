/*
 * Tests the video command bar in two layers. The pure functions that turn a source-state mask and
 * a context into button states, and a command id into a speed, are checked with tables and no
 * window. The bar itself is then driven in a frame by synthetic clicks and menu commands, with a
 * recording window or a real engine on a generated video at the other end. Engine state and text
 * reach the bar through the event loop, so those checks pump events first, and an engine local to
 * a test is detached before it goes out of scope.
 */
#include "video/ui/ViewCmdBar.h"

#include "Screenshot.h"
#include "core/AppMessages.h"
#include "platform/ui/MenuIds.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <thread>
#include <vector>

namespace
{

using Button = tCmdBarButtons::Button;

// The first flag is shown, the second enabled. They are independent: a hidden button may still be
// enabled, and comparisons tell {false, true} from {false, false}.
constexpr Button kOn{true, true};
constexpr Button kOffButShown{true, false};
constexpr Button kHidden{false, true};

// The starting state for the mask tests: pause and the record buttons are hidden, and the others
// keep the defaults of the structure.
tCmdBarButtons SetUpState()
{
    tCmdBarButtons b;
    b.pause = kHidden;
    b.recordNow = b.recordProtocol = b.stopRecord = kHidden;
    return b;
}

TEST(CmdBarState, FileMasksEnableTheStepsThatLeadSomewhere)
{
    struct Case
    {
        const char* name;
        std::int64_t mask;
        Button first, previous, next, last, play, pause;
    };
    // Bit 2 stands for the first frame, 4 for the last and 8 for playing, on top of 1 for an open
    // file. Where they meet, bit 2 wins: 1 | 2 | 4 still enables next, last and play although 4
    // alone would disable them, and 1 | 2 | 8 still offers play where 1 | 8 swaps it for pause.
    const Case cases[] = {
        {"1|2|4 a one-frame video", 1 | 2 | 4, kOffButShown, kOffButShown, kOn, kOn, kOn, {false, true}},
        {"1|4 at the end", 1 | 4, kOn, kOn, kOffButShown, kOffButShown, kOffButShown, {false, true}},
        {"1|8 playing", 1 | 8, kOffButShown, kOffButShown, kOffButShown, kOffButShown, {false, false}, kOn},
        {"1|2|8 playing from the first frame",
         1 | 2 | 8,
         kOffButShown,
         kOffButShown,
         kOn,
         kOn,
         kOn,
         {false, true}},
        {"1 in the middle", 1, kOn, kOn, kOn, kOn, kOn, {false, true}},
        {"0 nothing open",
         0,
         kOffButShown,
         kOffButShown,
         kOffButShown,
         kOffButShown,
         kOffButShown,
         {false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tCmdBarButtons b = ApplySourceState(SetUpState(), c.mask, {});
        EXPECT_EQ(b.first, c.first);
        EXPECT_EQ(b.previous, c.previous);
        EXPECT_EQ(b.next, c.next);
        EXPECT_EQ(b.last, c.last);
        EXPECT_EQ(b.play, c.play);
        EXPECT_EQ(b.pause, c.pause);
        // File masks do not bring up record buttons, which start hidden here.
        EXPECT_FALSE(b.recordNow.shown || b.recordProtocol.shown || b.stopRecord.shown);
    }

    // Mask 0 keeps what was shown: a bar left playing keeps pause visible, disabled.
    tCmdBarButtons playing = ApplySourceState(SetUpState(), 1 | 8, {});
    // Playing had left play at {false, false} and pause at {true, true}. Mask 0 clears the enabled
    // flags only, so pause ends as {true, false}.
    const tCmdBarButtons closed = ApplySourceState(playing, 0, {});
    EXPECT_EQ(closed.play, (Button{false, false}));
    EXPECT_EQ(closed.pause, (Button{true, false}));
}

TEST(CmdBarState, AnalysingTheCurrentTestDisablesTheTransport)
{
    // The transport is locked only when bit 16, the application's engine and a usable test come
    // together; the copies below take away one condition at a time.
    tCmdBarContext app;
    app.appEngine = true;
    app.testUsable = true;
    const tCmdBarButtons b = ApplySourceState(SetUpState(), 1 | 16, app);
    for (const Button& button : {b.first, b.previous, b.next, b.last, b.play, b.pause})
        EXPECT_FALSE(button.enabled);
    // Another engine, or no usable test: the analysis flag changes nothing.
    tCmdBarContext other = app;
    other.appEngine = false;
    // With the lock not applying, 1 | 16 behaves like a plain 1, a file in the middle, where next
    // is enabled.
    EXPECT_TRUE(ApplySourceState(SetUpState(), 1 | 16, other).next.enabled);
    other = app;
    other.testUsable = false;
    EXPECT_TRUE(ApplySourceState(SetUpState(), 1 | 16, other).next.enabled);
}

TEST(CmdBarState, CameraMasksChooseTheRecordButtons)
{
    // A usable test is tied to the application's engine here, so the cases for the video page or
    // another window run without one.
    auto context = [](bool app, bool page, bool analysed, bool camera, bool busy, int status, bool dated)
    {
        tCmdBarContext c;
        c.appEngine = app;
        c.videoPageEngine = page;
        c.testUsable = app;
        c.testAnalysed = analysed;
        c.cameraOpen = camera;
        c.recording = busy;
        c.videoStatus = status;
        c.videoHasDate = dated;
        return c;
    };
    struct Case
    {
        const char* name;
        tCmdBarContext context;
        bool now, protocol, stop;
    };
    // For the current test, an open camera and no analysis are required; then recording decides
    // between the two record buttons and stop. For the video page the video must have status 1 and
    // no date instead. A date wins over recording: the case recorded already has both and shows
    // nothing.
    const Case cases[] = {
        {"current test to record", context(true, false, false, true, false, 0, false), true, true, false},
        {"current test recording", context(true, false, false, true, true, 0, false), false, false, true},
        {"current test analysed", context(true, false, true, true, false, 0, false), false, false, false},
        {"current test, camera not open", context(true, false, false, false, false, 0, false), false, false,
         false},
        {"video page, a video to record", context(false, true, false, true, false, 1, false), true, true,
         false},
        {"video page, recording", context(false, true, false, true, true, 1, false), false, false, true},
        {"video page, recorded already", context(false, true, false, true, true, 1, true), false, false,
         false},
        {"video page, a stored video", context(false, true, false, true, false, 0, false), false, false,
         false},
        {"another window", context(false, false, false, true, false, 1, false), false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const tCmdBarButtons b = ApplySourceState(SetUpState(), 32, c.context);
        EXPECT_EQ(b.recordNow.shown, c.now);
        EXPECT_EQ(b.recordProtocol.shown, c.protocol);
        EXPECT_EQ(b.stopRecord.shown, c.stop);
        // A camera has no frames to step through, so all the file buttons are hidden, whatever
        // they were before.
        for (const Button& button : {b.first, b.previous, b.next, b.last, b.play, b.pause})
            EXPECT_FALSE(button.shown);
    }
}

TEST(CmdBarCommands, SpeedMenuFactors)
{
    struct Case
    {
        int id, factor;
        bool faster;
    };
    // The factor slows down when faster is false and speeds up when it is true, so {3, false} is a
    // third of the speed and {5, true} five times. The ids do not follow a formula: 33102 to 33105
    // slow by 2 to 5, but 33106 slows by 10 and 33107 is normal speed. The play button also means
    // normal speed.
    const Case cases[] = {{33106, 10, false},
                          {33105, 5, false},
                          {33104, 4, false},
                          {33103, 3, false},
                          {33102, 2, false},
                          {33107, 1, true},
                          {32856, 2, true},
                          {32857, 5, true},
                          {32858, 10, true},
                          {32859, 20, true},
                          {CViewCmdBar::IDC_PLAY, 1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // Zero is no valid factor, so a call that succeeds without setting it fails the
        // comparison.
        int factor = 0;
        bool faster = false;
        ASSERT_TRUE(CViewCmdBar::SpeedOfCommand(c.id, factor, faster));
        EXPECT_EQ(factor, c.factor);
        EXPECT_EQ(faster, c.faster);
    }
    int factor = 0;
    bool faster = false;
    // A zoom command must be refused, so that the bar does not take it for a change of speed.
    EXPECT_FALSE(CViewCmdBar::SpeedOfCommand(32941, factor, faster));
}

// A picture stand-in that records the zoom commands it receives.
class ZoomRecorder : public wxWindow
{
public:
    explicit ZoomRecorder(wxWindow* parent) : wxWindow(parent, wxID_ANY)
    {
        // Bound without an id, so it receives every menu command. The ids are kept as they arrive,
        // without FromMenuId, which means the bar has to send the plain command numbers.
        Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    }
    std::vector<int> commands;
};

// Puts a bar 900 pixels wide in a shown frame. The frame owns the bar, so destroying the frame is
// enough.
class CmdBarWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "bar", wxDefaultPosition, wxSize(900, 120));
        m_bar = new CViewCmdBar(m_frame);
        m_bar->SetSize(0, 0, 900, 30);
        m_frame->Show();
    }
    void TearDown() override
    {
        testlib::DestroyNow(m_frame);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    // Sends the click straight to the button's handler, from where a command event travels up to
    // the bar. It is handled before the call returns, and the button's enabled state is not
    // consulted, so a click on a disabled button goes through as well.
    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_bar->GetButton(id));
        m_bar->GetButton(id)->GetEventHandler()->ProcessEvent(event);
    }
    void Choose(wxMenu* menu, int command)
    {
        // Makes sure the menu really offers the command before it is sent. A failure leaves this
        // helper only; the calling test goes on.
        ASSERT_NE(menu->FindItem(platform::ToMenuId(command)), nullptr) << command;
        wxCommandEvent event(wxEVT_MENU, platform::ToMenuId(command));
        // The bar gets the event a chosen item would cause, without opening a popup that would
        // wait for a user.
        m_bar->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* m_frame = nullptr;
    CViewCmdBar* m_bar = nullptr;
};

TEST_F(CmdBarWindow, WithoutEngineOrPictureTheButtonsDoNothing)
{
    // Taken before the commands run, so that any change they make to the bar shows up below.
    const wxString position = m_bar->GetPositionText();
    const int icon = m_bar->GetShownIcon();
    for (int id : {1018, 1019, 1020, 1021, 1022, 1023, 1029, 1030, 1031, 1026, 1027, 1028})
        m_bar->RunCommand(id);
    Choose(m_bar->GetSpeedMenu(), 33103);
    Choose(m_bar->GetZoomMenu(), 32950);
    EXPECT_EQ(nullptr, m_bar->GetEngine());
    EXPECT_EQ(position, m_bar->GetPositionText());
    EXPECT_EQ(icon, m_bar->GetShownIcon());
}

TEST_F(CmdBarWindow, ZoomButtonsAndMenuReachThePicture)
{
    auto* picture = new ZoomRecorder(m_frame);
    // Commands go to this window; without it the zoom buttons have no target.
    m_bar->SetFocusWindow(picture);
    Click(CViewCmdBar::IDC_ZOOM_OUT);
    Click(CViewCmdBar::IDC_ZOOM_IN);
    Click(CViewCmdBar::IDC_ZOOM_MENU);
    Choose(m_bar->GetZoomMenu(), 32932);
    Choose(m_bar->GetZoomMenu(), 32941);
    Choose(m_bar->GetZoomMenu(), 32954);
    // The buttons send 32938 for out and 32937 for in. Fit appears twice: once from a click on the
    // zoom menu's own button and once from the menu entry.
    EXPECT_EQ(picture->commands, (std::vector<int>{32938, 32937, 32932, 32932, 32941, 32954}));

    // Fit, in, out, then one entry per step of the zoom table, from 32941.
    wxMenu* menu = m_bar->GetZoomMenu();
    // Three fixed entries come first, so step n stands at position 3 + n and the last one, step
    // 13, at 16 with id 32941 + 13 = 32954.
    ASSERT_EQ(menu->GetMenuItemCount(), 3u + 14u);
    EXPECT_EQ(menu->FindItemByPosition(3)->GetItemLabelText(), "10 %");
    EXPECT_EQ(platform::FromMenuId(menu->FindItemByPosition(3)->GetId()), 32941);
    EXPECT_EQ(menu->FindItemByPosition(16)->GetItemLabelText(), "800 %");
    EXPECT_EQ(platform::FromMenuId(menu->FindItemByPosition(16)->GetId()), 32954);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Fit");
}

TEST_F(CmdBarWindow, ThePositionTextHidesOnANarrowBar)
{
    m_bar->SetSize(0, 0, 200, 30);
    EXPECT_FALSE(m_bar->IsPositionTextShown());
    m_bar->SetSize(0, 0, 900, 30);
    EXPECT_TRUE(m_bar->IsPositionTextShown());
    // Measured once at full width and used for all the widths below, which relies on the buttons
    // keeping their place when the bar is resized.
    const wxRect last = m_bar->GetButton(CViewCmdBar::IDC_LAST)->GetRect();
    // The narrowest bar that still shows the text keeps it right of the last button.
    for (int width = 300; width <= 900; width += 10)
    {
        m_bar->SetSize(0, 0, width, 30);
        if (m_bar->IsPositionTextShown())
        {
            wxWindow* text = m_bar->FindWindow(CViewCmdBar::IDC_POSITION);
            EXPECT_GE(text->GetRect().GetLeft(), last.GetRight()) << width;
        }
    }
    // A bar narrower than the text's usual room still shows it whole when it fits beside the buttons.
    m_bar->SetSize(0, 0, 510, 30);
    ASSERT_TRUE(m_bar->IsPositionTextShown());
    const wxWindow* text = m_bar->FindWindow(CViewCmdBar::IDC_POSITION);
    EXPECT_GE(text->GetRect().GetLeft(), last.GetRight());
    // A text with milliseconds on both sides has to fit, so the control's width is compared with
    // that text as drawn in its own font.
    EXPECT_GE(text->GetSize().x, text->GetTextExtent("00:00:00 000 / 00:05:33 300").x);
}

TEST_F(CmdBarWindow, StateIconsShowOnlyWithImagesAndBit16)
{
    const wxString text = "00:00:01 / 00:00:10";
    // Bit 16 asks for an icon and the low bits choose it: 0x10000 | 2 shows icon 2, while a plain
    // 2 gives -1, no icon.
    m_bar->SetPositionText(&text, 25.0, 0x10000 | 1, true);
    EXPECT_EQ(m_bar->GetShownIcon(), -1) << "no images loaded yet";
    m_bar->LoadImages();
    m_bar->SetPositionText(nullptr, 25.0, 0x10000 | 2, true);
    EXPECT_EQ(m_bar->GetShownIcon(), 2);
    EXPECT_EQ(m_bar->GetPositionText(), text) << "a null text keeps the previous one";
    m_bar->SetPositionText(nullptr, 25.0, 2, true);
    EXPECT_EQ(m_bar->GetShownIcon(), -1);
}

// Adds a small generated video of 40 frames, numbered 0 to 39, each carrying its number in the
// picture. The engine is left to each test.
class CmdBarVideo : public CmdBarWindow
{
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the frame and the bar must be created by this
        // call.
        CmdBarWindow::SetUp();
        testlib::SyntheticVideoSpec spec;
        spec.width = 320;
        spec.height = 240;
        spec.frameCount = 40;
        spec.arena.centre = {160, 140};
        spec.arena.radius = 80;
        spec.path = testlib::CirclePath({160, 140}, 40, 40);
        m_path = m_dir.File("bar.avi");
        testlib::SyntheticVideo(spec).Write(m_path, testlib::VideoFormat::MjpgAvi);
    }

    testlib::TempDir m_dir;
    std::filesystem::path m_path;
};

TEST_F(CmdBarVideo, StepButtonsLandOnTheFrameMarks)
{
    CVideoEngine engine;
    m_bar->SetEngine(&engine);
    EXPECT_EQ(engine.GetBarListener(), m_bar);
    const wxString file = wxString::FromUTF8(m_path.string());
    ASSERT_EQ(kOpenDone, engine.OpenVideoFile(&file));
    ASSERT_EQ(kSeekDone, engine.GotoFrame(10));
    // Reads the number from the pixels of the current frame, so the test checks which frame was
    // really decoded and not what the engine believes.
    auto mark = [&] { return testlib::ReadFrameNumberMark(engine.Source().Frame()); };
    ASSERT_EQ(mark(), 10);

    struct Step
    {
        int button;
        int frame;
    };
    // Each step starts where the previous one ended: 10, 11, 10, 39, 0, 1.
    for (const Step& s :
         {Step{CViewCmdBar::IDC_NEXT, 11}, Step{CViewCmdBar::IDC_PREVIOUS, 10},
          Step{CViewCmdBar::IDC_LAST, 39}, Step{CViewCmdBar::IDC_FIRST, 0}, Step{CViewCmdBar::IDC_NEXT, 1}})
    {
        Click(s.button);
        EXPECT_EQ(mark(), s.frame) << "button " << s.button;
    }

    // The engine's state reaches the bar: at the first frame, first and previous are off.
    Click(CViewCmdBar::IDC_FIRST);
    // The state is posted, not applied at once, so the button changes only while events are
    // pumped.
    engine.PostSourceState();
    ASSERT_TRUE(testlib::PumpUntil([&] { return !m_bar->GetButton(CViewCmdBar::IDC_FIRST)->IsEnabled(); }));
    EXPECT_TRUE(m_bar->GetButton(CViewCmdBar::IDC_NEXT)->IsEnabled());
    Click(CViewCmdBar::IDC_LAST);
    engine.PostSourceState();
    ASSERT_TRUE(testlib::PumpUntil([&] { return !m_bar->GetButton(CViewCmdBar::IDC_NEXT)->IsEnabled(); }));
    // At the last frame there is nothing left to play, as in the 1 | 4 case of the mask table.
    EXPECT_FALSE(m_bar->GetButton(CViewCmdBar::IDC_PLAY)->IsEnabled());
    wxString text;
    double fps = 0;
    engine.FormatTimePosition(text, fps);
    m_bar->LoadImages();
    m_bar->SetPositionText(&text, fps, 0x10000 | 2, true);
    SaveScreenshot(m_frame, "cmdbar-at-last");

    // Playing and pausing from the bar.
    Click(CViewCmdBar::IDC_FIRST);
    // Choosing a speed also starts playback: 33103 means slower by 3. The click before it went
    // back to frame 0, since nothing could play from the last frame.
    Choose(m_bar->GetSpeedMenu(), 33103);
    EXPECT_EQ(engine.GetSpeed(), 3);
    EXPECT_FALSE(engine.IsFaster());
    // Playback starts asynchronously, so the flag is polled. Pausing below is checked without
    // pumping: it must have taken effect on return.
    EXPECT_TRUE(testlib::PumpUntil([&] { return engine.m_bRunning.load(); }));
    m_bar->RunCommand(CViewCmdBar::IDC_PAUSE);
    EXPECT_FALSE(engine.m_bRunning);
    engine.CloseSource(true);
    // The engine is destroyed at the end of the test, before TearDown destroys the bar, so the bar
    // must let go of it first.
    m_bar->SetEngine(nullptr);
}

TEST_F(CmdBarVideo, EngineThreadsHandTheirTextOverByValue)
{
    CVideoEngine engine;
    m_bar->SetEngine(&engine);
    std::vector<wxString> texts;
    for (int i = 0; i < 50; ++i)
        texts.push_back(wxString::Format("00:00:%02d / 00:01:00", i));
    std::thread writer(
        [&]
        {
            for (const wxString& t : texts)
                engine.SetPositionText(&t, 25.0);
        });
    // No events are pumped until the thread has finished, so the texts it sent are still waiting
    // for the main thread.
    writer.join();
    // The texts are gone from the thread before the bar reads any of them.
    texts.assign(texts.size(), "changed");
    // Every source string now reads "changed", so the bar can only show the last text, 49, if its
    // content was copied when it was handed over.
    ASSERT_TRUE(testlib::PumpUntil([&] { return m_bar->GetPositionText() == "00:00:49 / 00:01:00"; }));
    m_bar->SetEngine(nullptr);
}

TEST_F(CmdBarWindow, DestroyingTheBarDetachesTheEngine)
{
    CVideoEngine engine;
    m_bar->SetEngine(&engine);
    // The bar is destroyed while still attached and has to unregister itself. From here on m_bar
    // dangles; TearDown uses only the frame.
    m_bar->Destroy();
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(engine.GetBarListener(), nullptr);
    // Nothing reaches a bar that is gone.
    engine.PostSourceState();
    // Gives a state wrongly addressed to the old bar time to be delivered and fail here.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace
