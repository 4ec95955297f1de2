/*
 * Checks the conversion between RGB and hue, luminance and saturation, and then the two pages of
 * CMyColorDialog that rest on it. A colour can be typed into the custom page's fields or clicked
 * in the honeycomb or the greys of the standard page; each way must update the dialog's colour,
 * and the other page must follow. The fixture holds one dialog at a time, which a test creates
 * with Open.
 */
#include "controls/MyColorDialog.h"
#include "controls/MyEdit.h"

#include "core/AppCore.h"
#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

namespace
{

TEST(ColorConversion, HueLuminanceSaturationOfKnownColours)
{
    struct Case
    {
        COLORREF colour;
        tHls hls;
    };
    // Hue, luminance and saturation each run from 0 to 255. For RGB(255, 255, 0) the hue is 60 of
    // 360 degrees, 255 / 6 = 42.5, rounded to 43, and the luminance is (255 + 0) / 2 = 127.5,
    // rounded to 128. Greys have neither hue nor saturation, so both are 0.
    const Case cases[] = {
        {RGB(255, 0, 0), {0, 128, 255}},     {RGB(0, 255, 0), {85, 128, 255}},
        {RGB(0, 0, 255), {170, 128, 255}},   {RGB(255, 255, 255), {0, 255, 0}},
        {RGB(0, 0, 0), {0, 0, 0}},           {RGB(128, 128, 128), {0, 128, 0}},
        {RGB(255, 255, 0), {43, 128, 255}},  {RGB(128, 0, 0), {0, 64, 255}},
        {RGB(255, 128, 128), {0, 192, 255}}, {RGB(51, 102, 255), {159, 153, 255}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RgbToHls(c.colour), c.hls) << std::hex << c.colour;
        // At full saturation a channel crosses 0 to 255 within a sixth of the circle, about 6 per
        // hue step, so a hue off by half a step shifts it by about 3.
        const COLORREF back = HlsToRgb(c.hls);
        // A hue rounded to 1/255 of the circle moves a channel by 3 at most.
        EXPECT_NEAR(GetRValue(back), GetRValue(c.colour), 3) << std::hex << c.colour;
        EXPECT_NEAR(GetGValue(back), GetGValue(c.colour), 3) << std::hex << c.colour;
        EXPECT_NEAR(GetBValue(back), GetBValue(c.colour), 3) << std::hex << c.colour;
    }
    // The luminance of 300 is held to 255, which gives white whatever the other two become.
    EXPECT_EQ(HlsToRgb({300, 300, -4}), RGB(255, 255, 255)) << "values held to 0..255";
}

struct ColorDialogFixture : testing::Test
{
    ~ColorDialogFixture() override
    {
        // The pointer is null if a test never opened a dialog or has already destroyed it.
        if (dialog)
            testlib::DestroyNow(dialog);
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // Overwrites the pointer, so an earlier dialog must be destroyed first or it is lost to the
    // destructor.
    void Open(COLORREF initial)
    {
        dialog = new CMyColorDialog(initial, nullptr);
        dialog->Show();
        testlib::PumpUntil([&] { return dialog->IsShownOnScreen(); });
    }

    CMyColorDialog* dialog = nullptr;
};

TEST_F(ColorDialogFixture, TypedValuesAreHeldTo255AndBothPagesFollow)
{
    Open(RGB(10, 20, 30));
    CMyCustomColorsPropertyPage* custom = dialog->GetCustomPage();
    EXPECT_EQ(custom->GetEdit(CMyCustomColorsPropertyPage::kRed)->GetIntValue(), 10);
    EXPECT_EQ(custom->GetEdit(CMyCustomColorsPropertyPage::kBlue)->GetIntValue(), 30);

    CMyEdit* red = custom->GetEdit(CMyCustomColorsPropertyPage::kRed);
    // With the whole text selected, the typed digits replace the old value instead of joining it.
    red->SelectAll();
    red->InsertFiltered("300");
    EXPECT_EQ(red->GetText(), "255");
    EXPECT_EQ(dialog->GetColor(), RGB(255, 20, 30)) << "the bound is what is stored";
    // The expected fields come from the bounded colour with red 255, not from the 300 that was
    // typed.
    const tHls hls = RgbToHls(RGB(255, 20, 30));
    EXPECT_EQ(custom->GetEdit(CMyCustomColorsPropertyPage::kHue)->GetIntValue(), hls.h);
    EXPECT_EQ(custom->GetEdit(CMyCustomColorsPropertyPage::kLum)->GetIntValue(), hls.l);

    // Luminance 255 is white whatever the hue.
    CMyEdit* lum = custom->GetEdit(CMyCustomColorsPropertyPage::kLum);
    lum->SelectAll();
    lum->InsertFiltered("255");
    EXPECT_EQ(dialog->GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(custom->GetEdit(CMyCustomColorsPropertyPage::kGreen)->GetIntValue(), 255);
    CHexColorPicker* hexagon = dialog->GetStandardPage()->GetHexagon();
    // A selection of -1 means no cell, and must be ruled out before it is used as an index below.
    ASSERT_GE(hexagon->GetSelectedCell(), 0) << "white is a cell of the honeycomb";
    EXPECT_EQ(hexagon->GetCells()[std::size_t(hexagon->GetSelectedCell())].colour, RGB(255, 255, 255));
    EXPECT_EQ(dialog->GetStartColor(), RGB(10, 20, 30));
}

TEST_F(ColorDialogFixture, ACellClickSetsTheColourAndADoubleClickAccepts)
{
    Open(RGB(255, 255, 255));
    CMyStandardColorsPropertyPage* standard = dialog->GetStandardPage();
    CHexColorPicker* hexagon = standard->GetHexagon();
    // A honeycomb with 7 cells on a side has 1 + 6 * (1 + 2 + 3 + 4 + 5 + 6) = 127 cells. Index 63
    // is the middle one, with 63 before it and 63 after.
    ASSERT_EQ(hexagon->GetCells().size(), 127u);
    EXPECT_EQ(hexagon->GetSelectedCell(), hexagon->CellAt(hexagon->GetCells()[63].centre))
        << "the starting colour's cell is the centre";
    auto press = [](wxWindow* window, wxEventType type, wxPoint at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    };
    const CHexColorPicker::Cell cell = hexagon->GetCells()[5];
    // Slightly off the centre, so the cell is found by its area and not by its exact middle.
    press(hexagon, wxEVT_LEFT_DOWN, cell.centre + wxPoint(2, 1));
    EXPECT_EQ(dialog->GetColor(), cell.colour);
    EXPECT_EQ(dialog->GetCustomPage()->GetEdit(CMyCustomColorsPropertyPage::kRed)->GetIntValue(),
              GetRValue(cell.colour));
    // The two pickers show the one colour of the dialog, so a colour that a picker lacks leaves it
    // with no selected cell.
    CHexColorPicker* greys = standard->GetGreys();
    EXPECT_EQ(greys->GetSelectedCell(), -1) << "not a grey";

    const CHexColorPicker::Cell grey = greys->GetCells()[8];
    press(greys, wxEVT_LEFT_DOWN, grey.centre);
    EXPECT_EQ(dialog->GetColor(), grey.colour);
    EXPECT_EQ(hexagon->GetSelectedCell(), -1);

    press(hexagon, wxEVT_LEFT_DCLICK, cell.centre);
    // The dialog runs without a modal loop here, so acceptance is read from its return code.
    EXPECT_EQ(dialog->GetReturnCode(), IDOK);
}

TEST_F(ColorDialogFixture, PagesInBothLanguages)
{
    for (int language : {1036, 1033})
    {
        // Set before the dialog is created, so that its title and tab names are built in this
        // language.
        AppCore().m_Language.SetInterfaceLanguage(language);
        Open(RGB(51, 102, 255));
        const wxString suffix = language == 1036 ? "-fr" : "-en";
        EXPECT_EQ(dialog->GetTabs()->GetPageText(1),
                  language == 1036 ? wxString::FromUTF8("Personnalisées") : "Custom");
        EXPECT_EQ(dialog->GetTitle(), language == 1036 ? "Couleurs" : "Colors");
        SaveScreenshot(dialog, "color-dialog-standard" + suffix);
        dialog->GetTabs()->SetSelection(1);
        SaveScreenshot(dialog, "color-dialog-custom" + suffix);
        // Destroyed within the loop so that the next Open does not lose it; clearing the pointer
        // keeps the destructor from destroying it twice.
        testlib::DestroyNow(dialog);
        dialog = nullptr;
    }
}

} // namespace
