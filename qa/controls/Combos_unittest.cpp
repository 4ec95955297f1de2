/*
 * Checks a set of small controls: the brush and pen style combos, the recent files list, the
 * read-only combo and the file name field. Much of it calls a control's own functions and compares
 * texts, indexes and widths, without mouse events. One test instead lays the controls out in a
 * window of its own and saves pictures in French and English. The fixture supplies a parent frame
 * that it does not show itself, and it does not restore the language, so each test that changes it
 * ends in English.
 */
#include "controls/FilenameEdit.h"
#include "controls/ListBoxRecent.h"
#include "controls/MyEdit.h"
#include "controls/MyTimeEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/StyleCombos.h"

#include "core/AppCore.h"
#include "platform/Canvas.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <fstream>

#include <unistd.h>

namespace
{

struct ComboFixture : testing::Test
{
    ComboFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Combos", wxPoint(30, 30), wxSize(420, 200))) {}
    ~ComboFixture() override { testlib::DestroyNow(frame); }
    wxFrame* frame;
};

TEST_F(ComboFixture, BrushStylesAreEightAndAHatchOutsideTheSixSelectsNothing)
{
    auto* brush = new CStyleBrushCombo(frame, wxID_ANY);
    brush->InitStyles();
    // A second call must leave the list as it is, since the entry's index is what ties it to its
    // style and hatch.
    brush->InitStyles();
    ASSERT_EQ(brush->GetCount(), 8u) << "a ninth entry is never added";
    EXPECT_EQ(brush->GetString(0), LangString(213));
    struct Case
    {
        int style;
        int hatch;
        int selected;
    };
    // Entry 0 is hollow, 1 is solid and 2 to 7 are the six hatches in an order of their own: hatch
    // 0 is entry 6 and hatch 5 is entry 4. Hatch 7 does not exist and selects nothing. The hatch
    // is ignored for other styles, and the unknown style 9 falls back to entry 0.
    const Case cases[] = {
        {CStyleBrushCombo::STYLE_HATCHED, 0, 6},
        {CStyleBrushCombo::STYLE_HATCHED, 1, 7},
        {CStyleBrushCombo::STYLE_HATCHED, 2, 5},
        {CStyleBrushCombo::STYLE_HATCHED, 3, 2},
        {CStyleBrushCombo::STYLE_HATCHED, 4, 3},
        {CStyleBrushCombo::STYLE_HATCHED, 5, 4},
        {CStyleBrushCombo::STYLE_HATCHED, 7, wxNOT_FOUND},
        {CStyleBrushCombo::STYLE_SOLID, 0, 1},
        {CStyleBrushCombo::STYLE_HOLLOW, 3, 0},
        {9, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starts each case from the solid entry, so that a case expecting no selection has to
        // clear it.
        brush->SetSelection(1);
        brush->SelectStyle(c.style, c.hatch);
        EXPECT_EQ(brush->GetSelection(), c.selected) << c.style << " " << c.hatch;
        // What the owner reads back is what was asked for.
        if (c.selected > 1)
        {
            // The array leads from entry back to hatch: hatch 2 selects entry 5, and m_nHatches[5]
            // must be 2 again.
            EXPECT_EQ(brush->m_nHatches[c.selected], c.hatch);
        }
    }

    auto* pen = new CStylePenCombo(frame, wxID_ANY);
    pen->InitStyles();
    pen->InitStyles();
    ASSERT_EQ(pen->GetCount(), 9u) << "a tenth entry is never added";
    EXPECT_EQ(pen->m_nStyles[4], platform::PS_DASHDOTDOT);
    EXPECT_EQ(pen->m_nWidths[4], 1);
    EXPECT_EQ(pen->m_nStyles[8], platform::PS_SOLID);
    EXPECT_EQ(pen->m_nWidths[8], 5);
}

TEST_F(ComboFixture, RecentFilesShowNameSizeAndFolder)
{
    testlib::TempDir dir;
    const std::string big = (dir.Path() / "Big study.mvdb").string();
    {
        // Creates the file, because truncate changes the length of a file that already exists.
        std::ofstream(big).put('x');
    }
    // Sparse: five gigabytes without writing them.
    ASSERT_EQ(truncate(big.c_str(), 5LL * 1024 * 1024 * 1024), 0);
    const wxString path = wxString::FromUTF8(big);
    EXPECT_EQ(CListBoxRecent::SizeText(path), "( 5242880 KB )");
    AppCore().m_Language.SetInterfaceLanguage(1036);
    EXPECT_EQ(CListBoxRecent::SizeText(path), "( 5242880 Ko )");
    AppCore().m_Language.SetInterfaceLanguage(1033);
    // A file that is not there gives an empty text, not a size of 0.
    EXPECT_EQ(CListBoxRecent::SizeText(path + ".gone"), "");
    EXPECT_EQ(CListBoxRecent::NameOf(path), "Big study");
    EXPECT_EQ(CListBoxRecent::FolderOf(path), wxString::FromUTF8(dir.Path().string()));
    // Backslashes separate folders too, so paths written on Windows are split correctly on other
    // systems.
    EXPECT_EQ(CListBoxRecent::FolderOf("C:\\data\\rats\\open field.mvdb"), "C:\\data\\rats");
}

TEST_F(ComboFixture, LongItemsEndInAnEllipsis)
{
    wxClientDC dc(frame);
    // Widths depend on the font, so the one used for shortening is also the one used for the
    // check.
    dc.SetFont(frame->GetFont());
    const wxString longText = "Elevated plus maze, second series of the autumn batch";
    const wxString shown = CReadOnlyCB::ShortenedText(dc, longText, 120);
    // Either the single ellipsis character or three dots will do.
    EXPECT_TRUE(shown.EndsWith(wxString::FromUTF8("\xE2\x80\xA6")) || shown.EndsWith("...")) << shown;
    EXPECT_LE(dc.GetTextExtent(shown).x, 120);
    EXPECT_EQ(CReadOnlyCB::ShortenedText(dc, "Rat 12", 120), "Rat 12");
}

// A window of the controls for looking at them in both languages.
TEST_F(ComboFixture, ControlsWindowInBothLanguages)
{
    // English comes last, which leaves the application's language at 1033 for the tests after this
    // one.
    for (int language : {1036, 1033})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        auto* window = new wxFrame(nullptr, wxID_ANY, "Controls", wxPoint(20, 20), wxSize(520, 400));
        auto* panel = new wxPanel(window);
        auto* grid = new wxFlexGridSizer(2, wxSize(10, 8));
        grid->AddGrowableCol(1);
        auto add = [&](const wxString& label, wxWindow* control)
        {
            grid->Add(new wxStaticText(panel, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
            grid->Add(control, 1, wxEXPAND);
        };
        auto* number = new CMyEdit(panel, wxID_ANY);
        // The separator is set before the number, so that SetDouble can write 12,5 in French and
        // 12.5 in English.
        number->m_cDecimalSeparator = language == 1036 ? ',' : '.';
        number->SetDouble(12.5, "%.1f");
        add("CMyEdit", number);
        auto* time = new CMyTimeEdit(panel, wxID_ANY);
        time->ChangeValue("01:02:03");
        add("CMyTimeEdit", time);
        auto* list = new CReadOnlyCB(panel, wxID_ANY, wxDefaultPosition, wxSize(160, -1));
        list->Append(LangString(1207).BeforeFirst('\n'));
        list->Append("Rat 12");
        list->SetSelection(0);
        add("CReadOnlyCB", list);
        auto* brush = new CStyleBrushCombo(panel, wxID_ANY);
        brush->m_crColor = 0x0000FF;
        brush->InitStyles();
        // Hatch 5 is entry 4 in the table of the brush test above.
        brush->SelectStyle(CStyleBrushCombo::STYLE_HATCHED, 5);
        add("CStyleBrushCombo", brush);
        auto* pen = new CStylePenCombo(panel, wxID_ANY);
        pen->m_crColor = 0xFF0000;
        pen->InitStyles();
        pen->SetSelection(3);
        add("CStylePenCombo", pen);
        auto* recent = new CListBoxRecent(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 120));
        recent->SetFiles({"/home/lab/experiments/Open field 2026.mvdb", "/tmp/gone/Missing.mvdb"});
        recent->SetSelection(0);
        add("CListBoxRecent", recent);
        auto* top = new wxBoxSizer(wxVERTICAL);
        top->Add(grid, 1, wxEXPAND | wxALL, 10);
        panel->SetSizer(top);
        window->Show();
        testlib::PumpUntil([&] { return recent->IsShownOnScreen(); });
        EXPECT_GE(list->GetSize().x, 160);
        SaveScreenshot(window, language == 1036 ? "controls-fr" : "controls-en");
        // Opened for the second picture and closed again before the window is destroyed.
        brush->Popup();
        SaveScreenshot(window, language == 1036 ? "controls-brush-open-fr" : "controls-brush-open-en");
        brush->Dismiss();
        testlib::DestroyNow(window);
    }
}

TEST_F(ComboFixture, FilenameKeepsBothEndsAndShowsTheWholePathAsTip)
{
    const wxString path = "/home/lab/experiments/2026/autumn series/open field/Rat 12 day 3.avi";
    auto* edit = new CFilenameEdit(frame, wxID_ANY, wxDefaultPosition, wxSize(200, -1));
    frame->Show();
    edit->SetPath(path);
    const wxString shown = edit->GetValue();
    EXPECT_TRUE(shown.StartsWith("/home")) << shown;
    EXPECT_TRUE(shown.EndsWith("day 3.avi")) << shown;
    EXPECT_LT(shown.length(), path.length());
    // All of it fits inside the field's margins, the last letters too.
    EXPECT_LE(edit->GetSizeFromTextSize(edit->GetTextExtent(shown).x).x, edit->GetSize().x) << shown;
    EXPECT_EQ(edit->GetToolTipText(), path);
    EXPECT_FALSE(edit->IsEditable());
    // The full path has to come back after it was shortened, so the field must keep it apart from
    // the text it shows and fit it again when the size changes.
    edit->SetSize(2000, -1);
    EXPECT_EQ(edit->GetValue(), path) << "a wide field shows the whole path";
}

} // namespace
