/*
 * Drives the position column dialog through its choices and OK button, and checks the column it
 * hands back and its texts in two languages. The dialog is given a column, shows or hides the
 * decimals according to the unit, and has the chosen values in m_Column after OK.
 */
#include "reports/ui/DlgPosition.h"

#include "controls/DialogDriver.h"
#include "controls/FillChoices.h"
#include "core/AppCore.h"
#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/stattext.h>

namespace
{

// Picks the entry whose client data equals data, then sends the event by hand, because
// SetSelection does not raise wxEVT_CHOICE and the dialog would not react. When no entry matches,
// the old selection stays and is announced again.
void Choose(wxChoice* choice, int data)
{
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        if (int(reinterpret_cast<std::intptr_t>(choice->GetClientData(i))) == data)
            choice->SetSelection(int(i));
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(choice->GetSelection());
    choice->ProcessWindowEvent(event);
}

TEST(CDlgPosition, DefaultUnitHidesTheDecimalsAndOkCopiesTheChoices)
{
    CColumnPosition column;
    column.m_nId = 21;
    column.m_nUnit = -1;
    column.m_nDecimals = 2;
    column.m_nOrigin = 3;
    CDlgPosition dialog(nullptr, column);
    dialog.Show();
    EXPECT_EQ(GetSelectedData(dialog.GetUnit(), -9), -1);
    EXPECT_EQ(dialog.GetUnit()->GetString(0), LangString(552));
    EXPECT_EQ(dialog.GetUnit()->GetCount(), 4u);
    EXPECT_EQ(GetSelectedData(dialog.GetOrigin(), -9), 3);
    EXPECT_FALSE(dialog.GetDecimals()->IsShown());
    EXPECT_FALSE(dialog.GetDecimalsLabel()->IsShown());

    Choose(dialog.GetUnit(), 1);
    EXPECT_TRUE(dialog.GetDecimals()->IsShown());
    EXPECT_TRUE(dialog.GetDecimalsLabel()->IsShown());
    EXPECT_EQ(dialog.GetDecimals()->GetCount(), 3u) << "no default for the decimals";
    Choose(dialog.GetDecimals(), 0);
    Choose(dialog.GetOrigin(), 1);
    // The dialog was opened with Show, so OK hides it and sets the return code, and the object can
    // still be used below.
    Click(dialog.GetButton(IDOK));
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), IDOK);
    EXPECT_EQ(dialog.m_Column.m_nUnit, 1);
    EXPECT_EQ(dialog.m_Column.m_nDecimals, 0);
    EXPECT_EQ(dialog.m_Column.m_nOrigin, 1);
    EXPECT_EQ(dialog.m_Column.m_nId, 21);

    // IsShown on a control reports its own flag, not its parent's, so this check works although
    // the dialog is now hidden.
    Choose(dialog.GetUnit(), -1);
    EXPECT_FALSE(dialog.GetDecimals()->IsShown()) << "back to the settings' unit";
}

TEST(CDlgPosition, TextsInBothLanguages)
{
    struct Case
    {
        int language;
        const char* caption;
        const char* unit;
        const char* origin;
        const char* shot;
    };
    // English comes last, which leaves the global interface language at 1033; no fixture here
    // restores it.
    const Case cases[] = {
        {1036, "Colonne de position", "Unité :", "Centre de l'arène", "position-fr"},
        {1033, "Position column", "Unit:", "Centre of the arena", "position-en"},
    };
    for (const Case& c : cases)
    {
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        CColumnPosition column;
        column.m_nUnit = 2;
        column.m_nOrigin = 3;
        CDlgPosition dialog(nullptr, column);
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8(c.caption));
        EXPECT_EQ(dialog.FindWindow(CDlgPosition::IDC_UNIT_LABEL)->GetLabel(), wxString::FromUTF8(c.unit));
        EXPECT_EQ(dialog.GetOrigin()->GetStringSelection(), wxString::FromUTF8(c.origin));
        // The longest origin fits its combo.
        EXPECT_GE(dialog.GetOrigin()->GetSize().x, dialog.GetOrigin()->GetBestSize().x);
        dialog.Show();
        SaveScreenshot(&dialog, c.shot);
    }
}

} // namespace
