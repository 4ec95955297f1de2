/*
 * Checks a dialog that edits the colour, line style, width and transparency of something drawn, in
 * a form that depends on its kind. OpenDisplay fills the dialog's fields first, then creates and
 * shows it, so the controls open on those values. The tests look at the controls, change some of
 * them and call TransferDataFromWindow, which writes the choices back into the same fields.
 */
#include "zones/ui/DlgDisplay.h"

#include "Shot.h"
#include "controls/MyColorButton.h"
#include "controls/StyleCombos.h"
#include "platform/Canvas.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <memory>

namespace
{

std::unique_ptr<CDlgDisplay> OpenDisplay(int kind, int style, int width, COLORREF colour, int alpha = 0)
{
    auto dlg = std::make_unique<CDlgDisplay>();
    dlg->m_nKind = kind;
    dlg->m_nLineStyle = style;
    dlg->m_nWidth = width;
    dlg->m_crColor = colour;
    dlg->m_nTransparency = alpha;
    dlg->m_strCaption = "Track";
    dlg->Create(nullptr);
    dlg->Show();
    return dlg;
}

TEST(DlgDisplay, LineStylesOpenOnTheirItemAndOnlySolidLinesKeepAWidth)
{
    struct Case
    {
        int style, width, item, storedStyle, storedWidth;
    };
    // A solid line of width 4 opens on item 7 and keeps its 4, while a dashed one of width 3 opens
    // on item 2 and is stored with width 1. A solid width of 9 falls back to item 0, and 1 is
    // stored.
    for (const Case c : {Case{platform::PS_DASH, 3, 2, platform::PS_DASH, 1},
                         Case{platform::PS_DOT, 1, 1, platform::PS_DOT, 1},
                         Case{platform::PS_DASHDOTDOT, 2, 4, platform::PS_DASHDOTDOT, 1},
                         Case{platform::PS_SOLID, 4, 7, platform::PS_SOLID, 4},
                         Case{platform::PS_SOLID, 9, 0, platform::PS_SOLID, 1}})
    {
        auto dlg = OpenDisplay(CDlgDisplay::kKindLine, c.style, c.width, 0x0000FF);
        EXPECT_EQ(dlg->GetStyleList()->GetSelection(), c.item) << c.style << " " << c.width;
        EXPECT_FALSE(dlg->GetSizeList()->IsShown());
        EXPECT_FALSE(dlg->GetZoneColorBox()->IsShown());
        ASSERT_TRUE(dlg->TransferDataFromWindow());
        EXPECT_EQ(dlg->m_nLineStyle, c.storedStyle);
        EXPECT_EQ(dlg->m_nWidth, c.storedWidth);
        EXPECT_EQ(dlg->m_crColor, 0x0000FFu);
    }
}

TEST(DlgDisplay, SizesAboveTheListOpenOnTheLargest)
{
    auto dlg = OpenDisplay(CDlgDisplay::kKindSize, 0, 12, 0);
    EXPECT_EQ(dlg->GetSizeList()->GetStringSelection(), "10");
    EXPECT_FALSE(dlg->GetStyleList()->IsShown());
    // Items count from 0 and sizes from 1, so item 3 is size 4.
    dlg->GetSizeList()->SetSelection(3);
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ(dlg->m_nWidth, 4);
}

TEST(DlgDisplay, TheZoneColourIsATickThatDisablesTheButton)
{
    auto dlg = OpenDisplay(CDlgDisplay::kKindZoneColor, 0, 1, CDlgDisplay::kZoneColor, 128);
    Shot(dlg.get(), "display-zone-colour");
    EXPECT_TRUE(dlg->GetZoneColorBox()->GetValue());
    EXPECT_FALSE(dlg->GetColorButton()->IsEnabled());
    // 128 of 255 is 50.2 percent, shown as a whole number.
    EXPECT_EQ(dlg->GetPercentText()->GetLabel(), "50 %");
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_EQ(dlg->m_crColor, CDlgDisplay::kZoneColor);

    // Unticked, the colour shown is kept.
    dlg->GetZoneColorBox()->SetValue(false);
    // SetValue changes the tick without sending an event, so the event of a user's click is passed
    // on by hand; the button is enabled in answer to it.
    wxCommandEvent tick(wxEVT_CHECKBOX, CDlgDisplay::IDC_ZONE_COLOR);
    dlg->GetZoneColorBox()->ProcessWindowEvent(tick);
    EXPECT_TRUE(dlg->GetColorButton()->IsEnabled());
    dlg->GetSlider()->SetValue(255);
    wxCommandEvent slide(wxEVT_SLIDER, CDlgDisplay::IDC_ALPHA);
    dlg->GetSlider()->ProcessWindowEvent(slide);
    EXPECT_EQ(dlg->GetPercentText()->GetLabel(), "100 %");
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    // A COLORREF holds blue in its third byte, so this is a blue of 100. With the tick gone it is
    // stored in place of kZoneColor.
    EXPECT_EQ(dlg->m_crColor, 0x640000u);
    EXPECT_EQ(dlg->m_nTransparency, 255);
}

TEST(DlgDisplay, ScreenshotsOfTheLineKind)
{
    auto dlg = OpenDisplay(CDlgDisplay::kKindLine, platform::PS_SOLID, 2, 0x00A000);
    Shot(dlg.get(), "display-line");
}

} // namespace
