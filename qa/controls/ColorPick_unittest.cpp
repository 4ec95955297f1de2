/*
 * Checks picking a colour from the screen in CMyColorDialog, copying a colour as text, and the
 * pop-up palette of CMyColorButton. The first fixture puts a patch of a known colour on the
 * display and sends the dialog mouse and key events in screen terms, so a pick has to read RGB(20,
 * 180, 90). The second opens the button's pop-up, clicks on its cells and entries, and records the
 * button events that reach the parent frame. Both wait until their windows are on screen before a
 * test acts, and the second also puts the interface language back.
 */
#include "controls/MyColorButton.h"
#include "controls/MyColorDialog.h"
#include "controls/MyEdit.h"

#include "core/AppCore.h"
#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace
{

// The pick reads the display: a patch of a known colour lies beside the dialog.
struct ColorPickFixture : testing::Test
{
    // The patch starts at x 700 and the dialog is moved to (20, 20), so that the dialog does not
    // cover the pixel to be picked.
    ColorPickFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Patch", wxPoint(700, 60), wxSize(200, 200)))
    {
        auto* patch = new wxPanel(frame);
        patch->SetBackgroundColour(wxColour(20, 180, 90));
        frame->Show();
        // The dialog has no parent, so destroying the frame would not remove it; the destructor
        // destroys both.
        dialog = new CMyColorDialog(RGB(200, 10, 10), nullptr);
        dialog->Move(20, 20);
        dialog->Show();
        testlib::PumpUntil([&] { return dialog->IsShownOnScreen() && patch->IsShownOnScreen(); });
        // Refresh marks the patch for painting and Update paints it at once, so that its colour is
        // there to be read.
        patch->Refresh();
        patch->Update();
        // Kept in screen coordinates, because the patch and the dialog are separate windows and
        // Mouse converts the point for the dialog.
        centre = patch->ClientToScreen(wxPoint(100, 100));
    }
    ~ColorPickFixture() override
    {
        testlib::DestroyNow(dialog);
        testlib::DestroyNow(frame);
    }

    void Mouse(wxEventType type, wxPoint onScreen)
    {
        wxMouseEvent event(type);
        // The patch lies outside the dialog, so the converted point is beyond the dialog's own
        // area, as it would be for a window that has captured the mouse.
        event.SetPosition(dialog->ScreenToClient(onScreen));
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
    }

    void Key(int key, int modifiers = wxMOD_NONE)
    {
        // A char hook event reaches the dialog ahead of normal key handling, which is how Escape
        // and Enter can end a pick without closing the dialog.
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
    // The condition is never true, so this simply runs the event loop for 200 milliseconds and
    // gives the windows time to settle before a pixel is read.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    Mouse(wxEVT_MOTION, centre);
    EXPECT_EQ(dialog->GetColor(), RGB(20, 180, 90)) << "the pixel under the mouse";
    Key('A');
    EXPECT_TRUE(dialog->IsPicking()) << "other keys are swallowed";
    Key(WXK_ESCAPE);
    EXPECT_FALSE(dialog->IsPicking());
    EXPECT_EQ(dialog->GetColor(), RGB(200, 10, 10)) << "the colour from before the pick";
    EXPECT_TRUE(dialog->IsShown()) << "Escape ends only the pick";
    // The restored colour must reach the edit fields too: red goes from the picked 20 back to 200.
    EXPECT_EQ(dialog->GetCustomPage()->GetEdit(CMyCustomColorsPropertyPage::kRed)->GetIntValue(), 200);
}

TEST_F(ColorPickFixture, AClickKeepsThePixelOnBothPagesAndEnterKeepsItInTheSample)
{
    dialog->StartPicking();
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    // No move comes first, so the click itself has to read the pixel.
    Mouse(wxEVT_LEFT_DOWN, centre);
    EXPECT_FALSE(dialog->IsPicking());
    EXPECT_EQ(dialog->GetColor(), RGB(20, 180, 90));
    EXPECT_EQ(dialog->GetCustomPage()->GetEdit(CMyCustomColorsPropertyPage::kGreen)->GetIntValue(), 180);

    // A third colour, neither the starting one nor the patch's, so the final check can pass only
    // if the second pick sets the colour.
    dialog->SetNewColor(RGB(1, 2, 3));
    dialog->StartPicking();
    Mouse(wxEVT_MOTION, centre);
    // Enter keeps the pixel of the last move, where Escape in the test above goes back to the
    // earlier colour.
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
    // The locker opens the clipboard and closes it when the if statement ends. If it cannot be
    // opened, copied stays empty and the comparison below fails.
    if (wxClipboardLocker lock; !!lock)
    {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            copied = data.GetText();
    }
    EXPECT_EQ(copied, "RGB(12, 200, 7)");
}

// The pop-up holds the display's grab, which other windows on the display would take.
struct ColorButtonFixture : testing::Test
{
    ColorButtonFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Style", wxPoint(40, 40), wxSize(300, 120)))
    {
        button = new CMyColorButton(frame, 1290);
        button->EnableAutomaticButton(LangString(211), RGB(12, 34, 56));
        button->EnableOtherButton(LangString(212));
        button->SetColumnsNumber(10);
        button->SetColor(RGB(255, 0, 0));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(button, 0, wxALL, 10);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testlib::PumpUntil([&] { return button->IsShownOnScreen(); });
        // Button events are command events and travel up to the parent, so the frame sees them as
        // the button's owner would.
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { clicks.push_back(event.GetId()); });
    }
    ~ColorButtonFixture() override
    {
        testlib::DestroyNow(frame);
        // The language belongs to the whole application, so a test that switched to French must
        // not leave it so for the tests that follow.
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // Opens the pop-up if it is closed and returns its colour bar, or null if there is still no
    // pop-up after the wait. The bar belongs to the pop-up, so a test must fetch it again after
    // each closing.
    CMyColorBar* OpenBar()
    {
        // Toggling an open pop-up would close it, hence the check.
        if (!button->GetPopup())
            button->TogglePopup();
        testlib::PumpUntil([&] { return button->GetPopup() && button->GetPopup()->IsShownOnScreen(); });
        return button->GetPopup() ? button->GetPopup()->GetBar() : nullptr;
    }

    void ClickOn(CMyColorBar* bar, const wxRect& rect)
    {
        wxMouseEvent up(wxEVT_LEFT_UP);
        // The middle of the rectangle, in the bar's own coordinates. A release alone is enough to
        // choose.
        up.SetPosition(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        up.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(up);
    }

    wxFrame* frame;
    CMyColorButton* button;
    std::vector<int> clicks;
};

TEST_F(ColorButtonFixture, PopupOffersNamedStandardColoursInTenColumns)
{
    // The button starts without colours of its own; the first opening fills its palette with the
    // standard set.
    EXPECT_TRUE(button->GetPalette().empty());
    CMyColorBar* bar = OpenBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(button->GetPopup()->GetScreenPosition().y, button->GetScreenRect().GetBottom())
        << "under the button";
    ASSERT_EQ(bar->GetSettings().colors.size(), 40u) << "the standard set, taken at the first opening";
    EXPECT_EQ(button->GetPalette().size(), 40u);
    // With ten columns, cell 9 ends the first row and cell 10 starts the second under cell 0. The
    // 40 cells make four rows, with the automatic entry above cell 0 and the other entry below
    // cell 39.
    EXPECT_EQ(bar->GetCellRect(9).y, bar->GetCellRect(0).y);
    EXPECT_GT(bar->GetCellRect(10).y, bar->GetCellRect(9).y) << "10 columns";
    EXPECT_EQ(bar->GetCellRect(10).x, bar->GetCellRect(0).x);
    EXPECT_LT(bar->GetAutomaticRect().GetBottom(), bar->GetCellRect(0).y);
    EXPECT_GT(bar->GetOtherRect().y, bar->GetCellRect(39).GetBottom());
    EXPECT_EQ(bar->HitTest(bar->GetCellRect(13).GetPosition() + wxPoint(3, 3)), 13);
    EXPECT_EQ(bar->GetColorName(0), "Black");
    EXPECT_EQ(bar->GetColorName(39), "White");
    SaveScreenScreenshot("color-button-popup-en");

    button->TogglePopup();
    EXPECT_EQ(button->GetPopup(), nullptr) << "a second activation closes it";

    AppCore().m_Language.SetInterfaceLanguage(1036);
    // Both texts were looked up when they were handed to the button, so they must be set again
    // after the change of language.
    button->EnableAutomaticButton(LangString(211), RGB(12, 34, 56));
    button->EnableOtherButton(LangString(212));
    bar = OpenBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetColorName(0), "Noir");
    EXPECT_EQ(bar->GetSettings().automaticText, "Automatique");
    SaveScreenScreenshot("color-button-popup-fr");
}

TEST_F(ColorButtonFixture, ChoosingStoresTheColourAndTellsTheParent)
{
    CMyColorBar* bar = OpenBar();
    ASSERT_NE(bar, nullptr);
    // Read before the click, because the choice closes the pop-up that the bar belongs to.
    const COLORREF fourth = bar->GetSettings().colors[3].colour;
    ClickOn(bar, bar->GetCellRect(3));
    EXPECT_EQ(button->GetColor(), fourth);
    EXPECT_EQ(clicks, std::vector<int>{1290});
    EXPECT_EQ(button->GetPopup(), nullptr) << "a choice closes the pop-up";

    bar = OpenBar();
    ClickOn(bar, bar->GetAutomaticRect());
    EXPECT_EQ(button->GetColor(), RGB(12, 34, 56)) << "the automatic colour";

    // The other entry runs the colour dialog on the colour under the bar; OK there chooses.
    for (bool accept : {true, false})
    {
        bar = OpenBar();
        const std::size_t before = clicks.size();
        // In the first round this is RGB(12, 34, 56), left by the automatic entry above.
        const COLORREF initial = button->GetColor();
        // The click on the other entry does not return until the modal dialog ends, so the answer
        // is queued beforehand and runs inside the dialog's own event loop.
        wxTheApp->CallAfter(
            [accept, initial]
            {
                for (wxWindow* window : wxTopLevelWindows)
                    if (auto* dialog = dynamic_cast<CMyColorDialog*>(window); dialog && dialog->IsModal())
                    {
                        EXPECT_EQ(dialog->GetStartColor(), initial);
                        dialog->SetNewColor(RGB(1, 2, 3));
                        if (accept)
                            dialog->Accept();
                        else
                            dialog->CloseDialog(IDCANCEL);
                    }
            });
        ClickOn(bar, bar->GetOtherRect());
        if (accept)
        {
            EXPECT_EQ(button->GetColor(), RGB(1, 2, 3));
            EXPECT_EQ(clicks.size(), before + 1);
        }
        else
        {
            EXPECT_EQ(button->GetColor(), RGB(1, 2, 3)) << "cancelled: unchanged";
            EXPECT_EQ(clicks.size(), before);
        }
    }
}

} // namespace
