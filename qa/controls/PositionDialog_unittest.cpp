/*
 * Builds small dialogs on the common base and checks how they accept or refuse values, where they
 * put focus and buttons, how they remember their place, and where their texts come from. The
 * values travel through the two transfer methods: one fills the fields when the dialog is shown,
 * the other reads them on OK and can keep the dialog open. The dialogs are shown without a modal
 * loop, so each test presses keys itself and pumps events until the result is there. Settings and
 * interface language outlive a single dialog, so the tests set them before building one.
 */
#include "controls/PositionDialog.h"

#include "DialogDriver.h"
#include "controls/AboutDlg.h"
#include "core/AppCore.h"
#include "platform/Settings.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// A dialog of the kind the program builds: a number from 0 to 100 and a note.
class CNumberDialog : public CPositionDialog
{
public:
    // The placement is the name under which size and position are stored. The extra size becomes
    // an empty space in the layout, which lets a test build the same dialog with a larger fitted
    // size.
    explicit CNumberDialog(const wxString& placement = wxString(), wxSize extra = wxSize())
        : CPositionDialog(nullptr, 0, "Number", placement)
    {
        m_pEdit = new wxTextCtrl(this, 1001, wxString());
        m_pNote = new wxTextCtrl(this, 1002, wxString());
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(new wxStaticText(this, 1003, "Number:"), 0, wxLEFT | wxRIGHT | wxTOP, 10);
        top->Add(m_pEdit, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
        top->Add(m_pNote, 0, wxEXPAND | wxALL, 10);
        if (extra != wxSize())
            top->Add(extra.x, extra.y);
        top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL | DLG_BUTTONS_HELP), 0, wxEXPAND | wxALL, 10);
        SetInitialFocus(m_pNote);
        // Comes last because it needs the complete sizer: the fitted size it gives the dialog is
        // also its minimum size.
        FinishLayout(top);
    }

    bool TransferDataToWindow() override
    {
        m_pEdit->ChangeValue(wxString::Format("%d", m_nValue));
        // Lets a test see that showing the dialog fills the fields exactly once.
        ++m_nToWindow;
        return true;
    }
    bool TransferDataFromWindow() override
    {
        long value = 0;
        // The limits are tested on the long, before the cast to int, so a huge number cannot
        // shrink into the valid range. On a refusal m_nValue keeps its old value.
        if (!m_pEdit->GetValue().ToLong(&value) || value < 0 || value > 100)
            return RefuseValue(m_pEdit, "A number from 0 to 100, please.");
        m_nValue = int(value);
        return true;
    }

    wxTextCtrl* m_pEdit;
    wxTextCtrl* m_pNote;
    int m_nValue = 7;
    int m_nToWindow = 0;
};

TEST(CPositionDialog, EnterAcceptsAValidValueEscapeAndCancelLeaveIt)
{
    struct Case
    {
        const char* name;
        const char* typed;
        int key; // WXK_RETURN, WXK_ESCAPE, or IDCANCEL for the button
        int code;
        int value;
        std::size_t boxes;
    };
    const Case cases[] = {
        {"Enter on a valid number", "42", WXK_RETURN, IDOK, 42, 0},
        {"Escape keeps the old value", "42", WXK_ESCAPE, IDCANCEL, 7, 0},
        {"Cancel button", "55", IDCANCEL, IDCANCEL, 7, 0},
        {"Enter on a number out of range stays", "250", WXK_RETURN, 0, 7, 1},
        {"Enter on letters stays", "abc", WXK_RETURN, 0, 7, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Catches the message boxes, so a refused value leaves a record to compare instead of a
        // box waiting for a click. It is made before the dialog and so outlives it.
        testlib::UiRecorder recorder;
        CNumberDialog dialog;
        // Gives the code a known start: if it is still 0 afterwards, nothing has ended the dialog.
        dialog.SetReturnCode(0);
        dialog.Show();
        ASSERT_TRUE(testlib::PumpUntil([&] { return dialog.IsShownOnScreen(); }));
        EXPECT_EQ(dialog.m_nToWindow, 1);
        EXPECT_EQ(dialog.m_pEdit->GetValue(), "7");
        dialog.m_pEdit->SetFocus();
        dialog.m_pEdit->ChangeValue(c.typed);
        if (c.key == IDCANCEL)
            Click(dialog.GetButton(IDCANCEL));
        else
            PressKey(&dialog, c.key);
        // Either outcome ends the wait: the dialog closes, or a refusal puts up a box and leaves
        // it open.
        testlib::PumpUntil([&] { return !dialog.IsShown() || !recorder.Boxes().empty(); });
        EXPECT_EQ(dialog.IsShown(), c.code == 0);
        EXPECT_EQ(dialog.GetReturnCode(), c.code);
        EXPECT_EQ(dialog.m_nValue, c.value);
        ASSERT_EQ(recorder.Boxes().size(), c.boxes);
        if (c.boxes != 0)
        {
            EXPECT_EQ(recorder.Boxes()[0].text, "A number from 0 to 100, please.");
            EXPECT_EQ(dialog.m_pEdit->GetStringSelection(), c.typed) << "the refused value is selected";
        }
    }
}

TEST(CPositionDialog, InitialFocusAndStandardButtons)
{
    CNumberDialog dialog;
    dialog.Show();
    // The note is the second field, so the focus can only be there because the dialog asked for
    // it, not because it is first in the tab order.
    ASSERT_TRUE(testlib::PumpUntil([&] { return wxWindow::FindFocus() == dialog.m_pNote; }));
    wxButton* ok = dialog.GetButton(IDOK);
    wxButton* cancel = dialog.GetButton(IDCANCEL);
    wxButton* help = dialog.GetButton(IDHELP);
    ASSERT_TRUE(ok && cancel && help);
    EXPECT_EQ(dialog.GetDefaultItem(), ok);
    // Compared with the language table and not with fixed words, so the check holds in whichever
    // language is active.
    EXPECT_EQ(ok->GetLabel(), LangString(40400));
    EXPECT_EQ(cancel->GetLabel(), LangString(321));
    // OK keeps to the right, Help to the left.
    EXPECT_LT(cancel->GetRect().GetRight(), ok->GetRect().x);
    EXPECT_LT(help->GetRect().GetRight(), cancel->GetRect().x);
    SaveScreenshot(&dialog, "position-dialog-en");
}

TEST(CPositionDialog, ReopensWhereItWasLeftAndNeverSmaller)
{
    // A place left by an earlier run would change the size of the first dialog, which has to be
    // the fitted one.
    platform::SettingsStore::Get().DeleteSection("Dialog/DlgPositionTest");
    wxSize fitted;
    {
        CNumberDialog dialog("DlgPositionTest");
        fitted = dialog.GetSize();
        EXPECT_EQ(dialog.GetMinSize(), fitted);
        // Leaving this block destroys the dialog, so its last place must be in the settings by the
        // time the next one is built.
        dialog.SetSize(60, 70, fitted.x + 120, fitted.y + 60);
    }
    CNumberDialog again("DlgPositionTest");
    EXPECT_EQ(again.GetSize(), fitted + wxSize(120, 60));
    EXPECT_EQ(again.GetPosition(), wxPoint(60, 70));

    // A dialog that grew since keeps its new size; a smaller size is refused.
    CNumberDialog bigger("DlgPositionTest", wxSize(400, 300));
    // The stored width is only 120 more than the old fitted width, too little for a dialog with a
    // space 400 wide. The position is still taken from the settings, the size is not.
    EXPECT_GE(bigger.GetSize().x, 400);
    EXPECT_EQ(bigger.GetPosition(), wxPoint(60, 70));
    // Asking for 50 less in each direction gives the minimum, not the size asked for.
    bigger.SetSize(bigger.GetMinSize() - wxSize(50, 50));
    EXPECT_EQ(bigger.GetSize(), bigger.GetMinSize());
}

TEST(CPositionDialog, TextsComeFromTheLanguageByDialogAndControlId)
{
    struct Case
    {
        int language;
        const char* caption;
        const char* shot;
    };
    const Case cases[] = {{1036, "À propos de Morvena", "about-fr"}, {1033, "About Morvena", "about-en"}};
    for (const Case& c : cases)
    {
        // Set before the dialog is built, because the title is read straight after construction.
        // It is not put back, so the last case leaves 1033 in force.
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        CDlgAbout about(nullptr);
        EXPECT_EQ(about.GetTitle(), wxString::FromUTF8(c.caption));
        EXPECT_EQ(about.GetOkButton()->GetLabel(), "OK");
        // Laid out by its sizer: nothing sticks out of the window.
        for (wxWindow* child : about.GetChildren())
        {
            // Hidden children take no part in the layout and may lie anywhere.
            if (child->IsShown())
            {
                EXPECT_TRUE(wxRect(about.GetClientSize()).Contains(child->GetRect())) << child->GetId();
            }
        }
        about.Show();
        SaveScreenshot(&about, c.shot);
    }
}

} // namespace
