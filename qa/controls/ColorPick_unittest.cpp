#include "controls/MyColorDialog.h"
#include "controls/MyEdit.h"

#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace
{

// The pick reads the display: a patch of a known colour lies beside the dialog.
struct ColorPickFixture : testing::Test
{
    ColorPickFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Patch", wxPoint(700, 60), wxSize(200, 200)))
    {
        auto* patch = new wxPanel(frame);
        patch->SetBackgroundColour(wxColour(20, 180, 90));
        frame->Show();
        dialog = new CMyColorDialog(RGB(200, 10, 10), nullptr);
        dialog->Move(20, 20);
        dialog->Show();
        testlib::PumpUntil([&] { return dialog->IsShownOnScreen() && patch->IsShownOnScreen(); });
        patch->Refresh();
        patch->Update();
        centre = patch->ClientToScreen(wxPoint(100, 100));
    }
    ~ColorPickFixture() override
    {
        dialog->Destroy();
        frame->Destroy();
    }

    void Mouse(wxEventType type, wxPoint onScreen)
    {
        wxMouseEvent event(type);
        event.SetPosition(dialog->ScreenToClient(onScreen));
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
    }

    void Key(int key, int modifiers = wxMOD_NONE)
    {
        wxKeyEvent event(wxEVT_CHAR_HOOK);
        event.m_keyCode = key;
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame;
    CMyColorDialog* dialog;
    wxPoint centre;
};

TEST_F(ColorPickFixture, MovesShowThePixelAndEscapeRestoresTheColour)
{
    dialog->StartPicking();
    ASSERT_TRUE(dialog->IsPicking());
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    Mouse(wxEVT_MOTION, centre);
    EXPECT_EQ(dialog->GetColor(), RGB(20, 180, 90)) << "the pixel under the mouse";
    Key('A');
    EXPECT_TRUE(dialog->IsPicking()) << "other keys are swallowed";
    Key(WXK_ESCAPE);
    EXPECT_FALSE(dialog->IsPicking());
    EXPECT_EQ(dialog->GetColor(), RGB(200, 10, 10)) << "the colour from before the pick";
    EXPECT_TRUE(dialog->IsShown()) << "Escape ends only the pick";
    EXPECT_EQ(dialog->GetCustomPage()->GetEdit(CMyCustomColorsPropertyPage::kRed)->GetIntValue(), 200);
}

TEST_F(ColorPickFixture, AClickKeepsThePixelOnBothPagesAndEnterKeepsItInTheSample)
{
    dialog->StartPicking();
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    Mouse(wxEVT_LEFT_DOWN, centre);
    EXPECT_FALSE(dialog->IsPicking());
    EXPECT_EQ(dialog->GetColor(), RGB(20, 180, 90));
    EXPECT_EQ(dialog->GetCustomPage()->GetEdit(CMyCustomColorsPropertyPage::kGreen)->GetIntValue(), 180);

    dialog->SetNewColor(RGB(1, 2, 3));
    dialog->StartPicking();
    Mouse(wxEVT_MOTION, centre);
    Key(WXK_RETURN);
    EXPECT_FALSE(dialog->IsPicking());
    EXPECT_TRUE(dialog->IsShown()) << "Enter ends the pick, not the dialog";
    EXPECT_EQ(dialog->GetColor(), RGB(20, 180, 90));
}

TEST_F(ColorPickFixture, ControlCCopiesTheNewColourAsText)
{
    dialog->SetNewColor(RGB(12, 200, 7));
    Key('C', wxMOD_CONTROL);
    wxString copied;
    if (wxClipboardLocker lock; !!lock)
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            copied = data.GetText();
    }
    EXPECT_EQ(copied, "RGB(12, 200, 7)");
}

} // namespace
