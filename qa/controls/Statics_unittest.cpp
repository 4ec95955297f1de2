/*
 * Checks the small drawing controls and the buffered device context by the pixels they produce.
 * Most tests put a control on the fixture's panel, get its picture from Drawn, and compare single
 * points with At or find the rows holding text with InkRows. Mouse presses and file drops are
 * handed straight to the control, so no real input is needed. The last test shows the controls
 * together in a frame of its own and saves a screenshot for each of two languages, then restores
 * the shared interface language.
 */
#include "controls/MyMemDC.h"
#include "controls/StaticText.h"
#include "controls/Statics.h"

#include "core/AppCore.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include "Pixels.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <utility>

namespace
{

struct StaticsFixture : testing::Test
{
    StaticsFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Statics", wxPoint(30, 30), wxSize(400, 300)))
    {
        panel = new wxPanel(frame);
    }
    // Destroying the frame also destroys the panel and the controls still on it, so tests need not
    // delete those themselves.
    ~StaticsFixture() override { testlib::DestroyNow(frame); }
    wxFrame* frame;
    wxPanel* panel;
};

TEST(MyMemDC, DrawsInTheTargetsCoordinatesAndCopiesBackOnlyItsRectangle)
{
    wxBitmap target = Filled(wxSize(40, 30), *wxBLUE);
    {
        // The scopes matter: each buffer copies its content to dc when it is destroyed, and dc
        // must be gone before the bitmap it has selected is converted to an image.
        wxMemoryDC dc(target);
        // This only sets the brush and paints nothing, so green in the result can come only from a
        // buffer that started from the background.
        dc.SetBackground(*wxGREEN_BRUSH);
        {
            CMyMemDC buffered(dc, wxRect(10, 5, 20, 10), true);
            buffered.SetPen(*wxRED_PEN);
            buffered.SetBrush(*wxRED_BRUSH);
            // Partly outside the rectangle: only the inside reaches the target.
            buffered.DrawRectangle(25, 10, 20, 20);
        }
        {
            // Nothing is drawn here; creating and destroying the buffer is enough to turn its
            // rectangle green.
            CMyMemDC fresh(dc, wxRect(0, 20, 10, 10));
        }
    }
    const wxImage image = target.ConvertToImage();
    // The buffer covers x 10 to 29 and y 5 to 14, and the red rectangle starts at 25, 10. Red
    // therefore reaches only x 25 to 29 and y 10 to 14, which makes 29, 14 its last corner.
    EXPECT_EQ(At(image, 26, 11), *wxRED);
    EXPECT_EQ(At(image, 29, 14), *wxRED);
    EXPECT_EQ(At(image, 31, 11), *wxBLUE) << "right of the rectangle";
    EXPECT_EQ(At(image, 26, 16), *wxBLUE) << "below the rectangle";
    EXPECT_EQ(At(image, 12, 7), *wxBLUE) << "copied first, not started from the background";
    // Without "copy first" the buffer starts from the target's background.
    EXPECT_EQ(At(image, 5, 25), *wxGREEN);
    EXPECT_EQ(At(image, 15, 25), *wxBLUE);
}

TEST_F(StaticsFixture, AxStaticTextStartsAtTheTopOrIsCentredOnOneLine)
{
    const wxColour back(240, 240, 240);
    for (const bool centred : {false, true})
    {
        SCOPED_TRACE(centred ? "centre image" : "top");
        auto* text = new CxStatic(panel, wxID_ANY, "Frame 1234", wxDefaultPosition, wxSize(160, 60),
                                  centred ? CxStatic::XS_CENTERIMAGE : 0u);
        text->SetBkColour(back);
        text->SetTextColour(wxColour(0x46, 0x46, 0x46));
        // The same colour goes to the control and to InkRows, which tells text from background by
        // it. A negative first row means that no text was found.
        const auto [first, last] = InkRows(Drawn(*text), back);
        ASSERT_GE(first, 0) << "the text is drawn";
        if (centred)
        {
            // The control is 60 high, so the middle of the text should be near row 30; the
            // tolerance allows for differences between fonts.
            EXPECT_NEAR((first + last) / 2.0, 30, 4);
        }
        else
        {
            EXPECT_LT(last, 25);
        }
        text->Destroy();
    }
}

TEST_F(StaticsFixture, AxStaticKeepsItsTextInStepWithTheLabel)
{
    auto* text = new CxStatic(panel, wxID_ANY, "00:00:00", wxDefaultPosition, wxSize(100, 20));
    text->SetLabel("00:01:30");
    EXPECT_EQ(text->GetText(), "00:01:30");
    text->SetText("00:02:00");
    EXPECT_EQ(text->GetLabel(), "00:02:00");
    wxFont bold = text->GetFont();
    bold.SetWeight(wxFONTWEIGHT_SEMIBOLD);
    text->SetLogFont(bold);
    // A null font must leave the earlier one in place, so the semibold weight is still expected.
    text->SetLogFont(wxNullFont);
    EXPECT_EQ(text->GetFont().GetWeight(), wxFONTWEIGHT_SEMIBOLD);
}

TEST_F(StaticsFixture, AxStaticTakesOneDroppedBitmapFileThatLoads)
{
    // The PNG below cannot be written without its handler, as wxWidgets registers only the BMP one
    // by itself.
    wxInitAllImageHandlers();
    testlib::TempDir dir;
    wxImage picture(8, 8);
    picture.SetRGB(wxRect(0, 0, 8, 8), 200, 30, 30);
    // The capitals make the accepted drop also prove that the extension is compared without regard
    // to case.
    const wxString bmp = dir.FileW("back.BMP");
    const wxString png = dir.FileW("back.png");
    ASSERT_TRUE(picture.SaveFile(bmp, wxBITMAP_TYPE_BMP));
    ASSERT_TRUE(picture.SaveFile(png, wxBITMAP_TYPE_PNG));
    // The name and the first two letters fit a bitmap, so only an actual attempt to load it can
    // refuse this file.
    const wxString broken = wxString::FromUTF8(dir.Write("broken.bmp", "BM not a picture").string());

    auto* text = new CxStatic(panel, wxID_ANY, "", wxDefaultPosition, wxSize(40, 20));
    auto* target = dynamic_cast<wxFileDropTarget*>(text->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the control takes drops from its creation on";
    struct Case
    {
        const char* what;
        wxArrayString files;
    };
    wxArrayString two;
    // The same loadable file twice, so that the number of files is the only ground for refusal.
    two.Add(bmp);
    two.Add(bmp);
    const Case refused[] = {
        {"two files", two},
        {"a picture that is not a .bmp", wxArrayString(1, &png)},
        {"a .bmp that does not load", wxArrayString(1, &broken)},
        {"nothing", wxArrayString()},
    };
    // The refused drops come first, while the control has no picture yet, so that one set by
    // mistake would be noticed.
    for (const Case& c : refused)
    {
        EXPECT_FALSE(target->OnDropFiles(0, 0, c.files)) << c.what;
        EXPECT_FALSE(text->HasBackgroundPicture()) << c.what;
    }
    EXPECT_TRUE(target->OnDropFiles(0, 0, wxArrayString(1, &bmp)));
    ASSERT_TRUE(text->HasBackgroundPicture());
    // Stretched over the whole control.
    const wxImage image = Drawn(*text);
    // The picture is 8 by 8 and the control 40 by 20, so its colour in both opposite corners shows
    // the stretching.
    EXPECT_EQ(At(image, 0, 0), wxColour(200, 30, 30));
    EXPECT_EQ(At(image, 39, 19), wxColour(200, 30, 30));
}

TEST_F(StaticsFixture, AMyStaticFillsItsColourAndCentresItsLine)
{
    auto* text = new CMyStatic(panel, wxID_ANY, "Morvena", wxDefaultPosition, wxSize(150, 50));
    text->m_clrBack = wxColour(20, 60, 120);
    text->m_clrText = *wxWHITE;
    wxFont big = text->GetFont();
    big.SetPointSize(14);
    text->SetLogFont(big);
    const wxImage image = Drawn(*text);
    // A corner, well away from the centred text, so the colour there is the fill.
    EXPECT_EQ(At(image, 149, 0), wxColour(20, 60, 120));
    const auto [first, last] = InkRows(image, wxColour(20, 60, 120));
    ASSERT_GE(first, 0);
    EXPECT_NEAR((first + last) / 2.0, 25, 4);
    EXPECT_GT(last - first, 9) << "the owner's larger font";
}

TEST_F(StaticsFixture, ATransparentImageLetsItsKeyColourShowTheBackground)
{
    // The left half is red and the right half white. With white as the key the right half shows
    // the green behind it, and with red as the key the left half does.
    wxImage picture(6, 4);
    picture.SetRGB(wxRect(0, 0, 6, 4), 255, 255, 255);
    picture.SetRGB(wxRect(0, 0, 3, 4), 200, 0, 0);
    struct Case
    {
        wxColour key;
        wxColour left, right;
    };
    const Case cases[] = {
        {*wxWHITE, wxColour(200, 0, 0), *wxGREEN},
        {wxColour(200, 0, 0), *wxGREEN, *wxWHITE},
    };
    for (const Case& c : cases)
    {
        auto* image = new CTransparentImage(panel, wxID_ANY, wxDefaultPosition, wxSize(6, 4));
        image->SetBitmap(wxBitmap(picture));
        // Set after the bitmap, so the key has to take effect when drawing and not only when the
        // bitmap is handed over.
        image->m_clrKey = c.key;
        const wxImage drawn = Drawn(*image, *wxGREEN);
        EXPECT_EQ(At(drawn, 1, 1), c.left) << c.key.GetAsString();
        EXPECT_EQ(At(drawn, 4, 2), c.right) << c.key.GetAsString();
        image->Destroy();
    }
    auto* empty = new CTransparentImage(panel, wxID_ANY, wxDefaultPosition, wxSize(6, 4));
    EXPECT_EQ(At(Drawn(*empty, *wxGREEN), 2, 2), *wxGREEN) << "nothing of its own to draw";
}

TEST_F(StaticsFixture, AnImageSelectorPaintsAndPicksWithOneLayout)
{
    wxImageList icons(16, 16, false, 10);
    // Each icon has a colour of its own, so a pixel tells which one was drawn: icon 3 is 60, 100,
    // 140.
    for (int i = 0; i < 10; ++i)
        icons.Add(Filled(wxSize(16, 16), wxColour(i * 20, 100, 200 - i * 20)));
    // Three cells of 36 exactly fill 108 pixels; 120 leaves a margin on the right.
    auto* selector = new CImgSelector(panel, wxID_ANY, wxPoint(0, 0), wxSize(108, 150));
    selector->m_pImageList = &icons;
    selector->m_nCount = 10;
    selector->m_nSelected = 2;
    struct Case
    {
        int width;
        wxPoint click;
        int selected;
    };
    // The index is row times columns plus column, with cells of 36. At width 108, the click at 72,
    // 40 is row 1, column 2: 1 * 3 + 2 = 5. The click at 80, 108 would be 11, past the ten icons,
    // and 110 at width 120 lies in the margin, so both leave the selection at 2. Width 20 is
    // narrower than a cell but still gets one column, and 330 / 36 gives 9.
    const Case cases[] = {
        {108, {5, 5}, 0},    {108, {107, 5}, 2}, {108, {0, 36}, 3},  {108, {5, 108}, 9},
        {108, {80, 108}, 2}, {108, {72, 40}, 5}, {120, {110, 5}, 2}, {120, {110, 40}, 2},
        {72, {36, 36}, 3},   {72, {71, 180}, 2}, {20, {5, 330}, 9},
    };
    for (const Case& c : cases)
    {
        // The height holds all ten cells even in a single column, which needs 360.
        selector->SetClientSize(c.width, 400);
        // Put back for each case, so a click that picks nothing shows as 2.
        selector->m_nSelected = 2;
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.m_x = c.click.x;
        press.m_y = c.click.y;
        press.SetEventObject(selector);
        selector->ProcessWindowEvent(press);
        EXPECT_EQ(selector->m_nSelected, c.selected) << c.width << " " << c.click.x << "," << c.click.y;
        // The picture drawn under the click is the one picked.
        const wxImage image = Drawn(*selector);
        const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
        const wxRect cell = selector->GetCellRect(selector->m_nSelected);
        EXPECT_EQ(At(image, cell.x + 2, cell.y + 2), highlight);
        // A result of 2 may just be the starting selection, in which case the click need not lie
        // in that cell.
        if (c.selected != 2)
        {
            EXPECT_TRUE(cell.Contains(c.click));
            // Twelve pixels into the cell is inside the icon, while two pixels in is still the
            // highlight around it.
            EXPECT_EQ(At(image, cell.x + 12, cell.y + 12),
                      wxColour(c.selected * 20, 100, 200 - c.selected * 20));
        }
    }
    // The list is a local variable and is gone before the fixture destroys the selector, which
    // must not be left pointing to it.
    selector->m_pImageList = nullptr;
}

TEST_F(StaticsFixture, Screenshots)
{
    for (const auto& [language, suffix] : {std::pair{1033, "en"}, std::pair{1036, "fr"}})
    {
        // Set before the controls are built, since LangString fetches the caption while the first
        // one is being created.
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
        auto* shown = new wxFrame(nullptr, wxID_ANY, "Statics", wxPoint(0, 0), wxSize(360, 260));
        auto* back = new wxPanel(shown);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* position = new CxStatic(back, wxID_ANY, LangString(652), wxDefaultPosition, wxSize(320, 24),
                                      CxStatic::XS_CENTERIMAGE | TEXT_CENTER);
        wxFont semibold = position->GetFont();
        semibold.SetWeight(wxFONTWEIGHT_SEMIBOLD);
        position->SetLogFont(semibold);
        position->SetTextColour(wxColour(0x46, 0x46, 0x46));
        auto* about = new CMyStatic(back, wxID_ANY, "Morvena 2.0", wxDefaultPosition, wxSize(320, 30));
        about->m_clrBack = wxColour(40, 80, 140);
        about->m_clrText = *wxWHITE;
        auto* picture = new CTransparentImage(back, wxID_ANY, wxDefaultPosition, wxSize(48, 24));
        wxImage key(48, 24);
        key.SetRGB(wxRect(0, 0, 48, 24), 255, 255, 255);
        key.SetRGB(wxRect(8, 4, 32, 16), 60, 140, 60);
        picture->SetBitmap(wxBitmap(key));
        wxImageList icons(16, 16, false, 10);
        for (int i = 0; i < 10; ++i)
            icons.Add(Filled(wxSize(16, 16), wxColour(i * 25, 120, 250 - i * 25)));
        // 180 by 72 gives five columns and two rows, exactly enough for the ten icons; number 6 is
        // the second cell of the second row.
        auto* selector = new CImgSelector(back, wxID_ANY, wxDefaultPosition, wxSize(180, 72));
        selector->m_pImageList = &icons;
        selector->m_nCount = 10;
        selector->m_nSelected = 6;
        for (wxWindow* control : std::initializer_list<wxWindow*>{position, about, picture, selector})
            sizer->Add(control, 0, wxALL, 6);
        back->SetSizer(sizer);
        shown->Show();
        shown->Layout();
        SaveScreenshot(shown, wxString("statics_") + suffix);
        // The selector lets go of the list before the frame is destroyed and the list leaves its
        // scope.
        selector->m_pImageList = nullptr;
        testlib::DestroyNow(shown);
        // The condition is never true, so this handles events for the whole 50 milliseconds and
        // lets the closed frame go before the next one opens.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
