/*
 * Creates progress windows without running a modal loop and checks that their controls match the
 * layout and that Cancel and Escape do not close them. A layout carries the control ids, so each
 * control is looked up by id and compared with its getter. Clicks and keys are dispatched
 * directly, followed by a short pump for delayed effects.
 */
#include "controls/DlgProgress.h"

#include "DialogDriver.h"
#include "core/AppCore.h"
#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

TEST(CDlgProgress, EveryLayoutHoldsItsControlsUnderTheirIds)
{
    struct Case
    {
        const char* name;
        tProgressLayout layout;
        bool log;
    };
    // The empty layout keeps the default ids. An id of -1 in the third place means no log, and
    // GetLog() is then null.
    const Case cases[] = {
        {"upgrade window", {}, false},
        {"built-in", {IDD_UPDIALOG_BUILTIN, 1026, -1, 1018, 2}, false},
        {"marquee", {IDD_UPDIALOG_MARQUEE, 1026, -1, 1018, 2}, false},
        {"log", {IDD_UPDIALOG_LOG, 1026, 1478, 1018, 2}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDlgProgress dialog(nullptr, "Upgrade", c.layout);
        EXPECT_EQ(dialog.FindWindow(c.layout.nTextId), dialog.GetTextControl());
        EXPECT_EQ(dialog.FindWindow(c.layout.nProgressId), dialog.GetProgress());
        EXPECT_EQ(dialog.FindWindow(c.layout.nCancelId), dialog.GetCancel());
        EXPECT_EQ(dialog.GetLog() != nullptr, c.log);
        dialog.SetStatusText("Converting the tests ...");
        EXPECT_EQ(c.log ? dialog.GetLog() != nullptr
                              ? static_cast<wxTextCtrl*>(dialog.GetTextControl())->GetValue()
                              : wxString()
                        : dialog.GetText()->GetLabel(),
                  "Converting the tests ...");
        for (wxWindow* child : dialog.GetChildren())
        {
            EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(child->GetRect())) << child->GetId();
        }
    }
}

TEST(CDlgProgress, CancelAndEscapeLeaveTheModelessWindowToItsUser)
{
    // English comes last, so the shared language is left as the other tests expect it.
    for (int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        auto* dialog = new CDlgProgress(nullptr);
        EXPECT_EQ(dialog->GetCancel()->GetLabel(), LangString(614));
        dialog->Show();
        dialog->GetProgress()->SetValue(40);
        dialog->SetStatusText(FormatLang(1207, wxString("Essai 3")).BeforeFirst('\n'));
        Click(dialog->GetCancel());
        PressKey(dialog, WXK_ESCAPE);
        // Gives a close that was merely queued the time to happen; otherwise the window could
        // still look open by chance.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        EXPECT_TRUE(dialog->IsShown());
        SaveScreenshot(dialog, language == 1036 ? "progress-fr" : "progress-en");
        testlib::DestroyNow(dialog);
    }
}

} // namespace
