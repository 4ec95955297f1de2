/*
 * Checks TranslateDialog, TranslateMenu and GetRibbonElementTexts against small SQLite language
 * databases written by the tests themselves. A test lists its texts as Row values, LangFixture
 * stores them on disk and opens them through CAppLanguage and CLangDatabase, and the translation
 * then runs on real wx dialogs and menus that start with old texts. The labels are read back
 * afterwards and compared. The debug flag given to LangFixture switches on marks that put the
 * dialog, menu and item numbers into the texts.
 */
#include "controls/Translate.h"

#include "core/Localisation.h"
#include "testlib/TempDir.h"

#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

struct Row
{
    char table; // 'S' StringTable, 'M' Menu, 'D' Dialog
    int group;  // IdMenu or IdDialog
    // A control or item id; -1 is a dialog's caption, and 0 or a negative number is a menu's
    // popup.
    int id;
    std::string text;
};

// A language folder holding Enu/morvenaEnu.sdb with the given rows, and the objects that read it.
class LangFixture
{
public:
    // Writes and closes the whole database before the reading objects are made, so they find
    // finished tables. The checks are EXPECT_ because ASSERT_ returns from its function and can't
    // be used in a constructor.
    LangFixture(const std::vector<Row>& rows, bool debug)
    {
        const auto dir = m_dir.Path() / "Enu";
        std::filesystem::create_directories(dir);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((dir / "morvenaEnu.sdb").c_str(), &db), SQLITE_OK);
        Exec(db, "create table StringTable (Id integer, String text);"
                 "create table Menu (IdMenu integer, Id integer, String text);"
                 "create table Dialog (IdDialog integer, Id integer, String text);"
                 "create table Infos (Name text, Value text);"
                 "insert into Infos values ('LangId', '1033');");
        Exec(db, std::string("insert into Infos values ('Debug', '") + (debug ? "1" : "0") + "');");
        for (const Row& r : rows)
        {
            // One set of binds serves the three statements: ?1 is the group, ?2 the id, ?3 the
            // text. StringTable has no group, but SQLite numbers parameters up to the highest one
            // used, so binding 1 is still valid there.
            const char* sql = r.table == 'S'   ? "insert into StringTable values (?2, ?3)"
                              : r.table == 'M' ? "insert into Menu values (?1, ?2, ?3)"
                                               : "insert into Dialog values (?1, ?2, ?3)";
            sqlite3_stmt* st = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
            sqlite3_bind_int(st, 1, r.group);
            sqlite3_bind_int(st, 2, r.id);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text; -1 means it ends at the
            // terminating zero.
            sqlite3_bind_text(st, 3, r.text.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        m_lang = std::make_unique<CAppLanguage>(wxString::FromUTF8(m_dir.Path().string()), "morvena");
        m_lang->SetInterfaceLanguage(1033);
        m_db = std::make_unique<CLangDatabase>(m_lang.get());
    }

    CLangDatabase& Db() { return *m_db; }

private:
    static void Exec(sqlite3* db, const std::string& sql)
    {
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }

    // Members are destroyed from last to first. m_db was given a plain pointer to m_lang's object,
    // so it has to go before it, and the folder outlasts both.
    testlib::TempDir m_dir;
    std::unique_ptr<CAppLanguage> m_lang;
    std::unique_ptr<CLangDatabase> m_db;
};

// Lets a unique_ptr dispose of a window through testlib::DestroyNow instead of delete. Child
// controls belong to their wx parent, so the tests hold them by plain pointers.
struct DestroyWindow
{
    void operator()(wxWindow* w) const { testlib::DestroyNow(w); }
};
using DialogPtr = std::unique_ptr<wxDialog, DestroyWindow>;

constexpr int kDialog = 300;

// The first five kinds show a label that may be translated. Edit and Combo hold the user's value,
// which has to survive.
enum class Kind
{
    Button,
    Check,
    Radio,
    Box,
    Label,
    Edit,
    Combo
};

// A control's text before the call and after it in both modes. In debug mode the dialog number and
// control id replace the text, even where the table has none: 1011 stays "Keep" in plain mode but
// becomes "300.1011" in debug mode.
struct ControlCase
{
    const char* what;
    Kind kind;
    int id;
    const char* initial;
    const char* stored; // the Dialog table's text, nullptr for no row
    const char* expected;
    const char* expectedDebug;
};

// Every rule of the translation on one dialog; the test builds it, then the table's rows.
const ControlCase kControls[] = {
    {"button", Kind::Button, 1001, "&Old", "&New", "&New", "300.1001"},
    {"check box", Kind::Check, 1002, "old check", "new check", "new check", "300.1002"},
    {"radio button", Kind::Radio, 1003, "old radio", "new radio", "new radio", "300.1003"},
    {"group box", Kind::Box, 1004, "old group", "new group", "new group", "300.1004"},
    {"static text", Kind::Label, 1005, "old label", "new label", "new label", "300.1005"},
    {"text \"static\"", Kind::Label, 1006, "static", "must not appear", "static", "static"},
    {"text \"Static\" in another case", Kind::Label, 1007, "Static", "must not appear", "Static", "Static"},
    {"empty text", Kind::Label, 1008, "", "must not appear", "", ""},
    {"edit", Kind::Edit, 1009, "typed text", "must not appear", "typed text", "typed text"},
    {"combo box", Kind::Combo, 1010, "chosen", "must not appear", "chosen", "chosen"},
    {"no text in the table", Kind::Button, 1011, "Keep", nullptr, "Keep", "300.1011"},
    {"empty text in the table", Kind::Button, 1012, "Keep too", "", "Keep too", "300.1012"},
};

wxWindow* MakeControl(wxWindow* parent, Kind kind, int id, const wxString& text)
{
    switch (kind)
    {
    case Kind::Button:
        return new wxButton(parent, id, text);
    case Kind::Check:
        return new wxCheckBox(parent, id, text);
    case Kind::Radio:
        return new wxRadioButton(parent, id, text, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    case Kind::Box:
        return new wxStaticBox(parent, id, text);
    case Kind::Label:
        return new wxStaticText(parent, id, text);
    case Kind::Edit:
        return new wxTextCtrl(parent, id, text);
    case Kind::Combo:
        return new wxComboBox(parent, id, text);
    }
    return nullptr;
}

// Text and combo boxes keep what the user sees as their value, so they are asked before falling
// back to the label.
wxString TextOf(wxWindow* w)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        return edit->GetValue();
    if (auto* combo = dynamic_cast<wxComboBox*>(w))
        return combo->GetValue();
    return w->GetLabel();
}

// Derives the rows from kControls, so the two can't drift apart. A null stored text gives no row,
// an empty one gives a row with empty text; 1011 and 1012 cover these two cases.
std::vector<Row> DialogRows()
{
    std::vector<Row> rows{{'D', kDialog, -1, "New caption"}};
    for (const auto& c : kControls)
        if (c.stored)
            rows.push_back({'D', kDialog, c.id, c.stored});
    // The same control ids under another dialog must not be used.
    rows.push_back({'D', kDialog + 1, 1011, "other dialog"});
    return rows;
}

class TranslateDialogTest : public testing::TestWithParam<bool>
{
};

// The controls are built in the order of kControls, so one index finds both a control and its
// expectations. In debug mode the caption's mark stands in front of its text, whereas a control's
// mark takes the place of the text.
TEST_P(TranslateDialogTest, SetsCaptionAndButtonAndStaticTextsOnly)
{
    const bool debug = GetParam();
    LangFixture lang(DialogRows(), debug);
    DialogPtr dialog(new wxDialog(nullptr, wxID_ANY, "Old caption"));
    std::vector<wxWindow*> controls;
    for (const auto& c : kControls)
        controls.push_back(MakeControl(dialog.get(), c.kind, c.id, c.initial));

    TranslateDialog(lang.Db(), dialog.get(), kDialog);

    EXPECT_EQ(dialog->GetTitle(), debug ? "[300]New caption" : "New caption");
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(TextOf(controls[i]), debug ? kControls[i].expectedDebug : kControls[i].expected)
            << kControls[i].what;
}

INSTANTIATE_TEST_SUITE_P(Translate, TranslateDialogTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Debug" : "Plain"; });

// The caption follows a different rule from the controls: without a row for -1 it is cleared,
// where a control without a row keeps its text.
TEST(Translate, DialogCaptionWithoutTextInTheTableBecomesEmpty)
{
    LangFixture lang({{'D', kDialog, 1001, "New"}}, false);
    DialogPtr dialog(new wxDialog(nullptr, wxID_ANY, "Old caption"));
    auto* button = new wxButton(dialog.get(), 1001, "Old");
    TranslateDialog(lang.Db(), dialog.get(), kDialog);
    EXPECT_EQ(dialog->GetTitle(), "");
    EXPECT_EQ(button->GetLabel(), "New");
}

// An empty caption stays empty although a text for -1 exists, and gets no [300] mark either, like
// the empty static text 1008 in kControls.
TEST(Translate, DialogWithEmptyCaptionKeepsItEvenInDebugMode)
{
    LangFixture lang({{'D', kDialog, -1, "New caption"}}, true);
    DialogPtr dialog(new wxDialog(nullptr, wxID_ANY, ""));
    TranslateDialog(lang.Db(), dialog.get(), kDialog);
    EXPECT_EQ(dialog->GetTitle(), "");
}

TEST(Translate, DialogSkipsControlsWithoutAnIdOfTheirOwn)
{
    // The dialog is made before the database here, because wx picks the automatic id at creation
    // and the row has to carry that very id. An unchanged label then shows that the control was
    // skipped, not that its text was missing.
    DialogPtr dialog(new wxDialog(nullptr, wxID_ANY, "Caption"));
    auto* automatic = new wxStaticText(dialog.get(), wxID_ANY, "auto");
    ASSERT_LT(automatic->GetId(), 0);
    LangFixture lang({{'D', kDialog, automatic->GetId(), "must not appear"}}, false);
    TranslateDialog(lang.Db(), dialog.get(), kDialog);
    EXPECT_EQ(automatic->GetLabel(), "auto");
}

// Sizer layouts put controls in panels and in the static box of a wxStaticBoxSizer, where a
// dialog template has them side by side with the group box.
TEST(Translate, DialogReachesControlsInsidePanelsAndGroupBoxes)
{
    LangFixture lang({{'D', kDialog, 1001, "in panel"},
                      {'D', kDialog, 1002, "in nested panel"},
                      {'D', kDialog, 1003, "group"},
                      {'D', kDialog, 1004, "in group"}},
                     false);
    DialogPtr dialog(new wxDialog(nullptr, wxID_ANY, "Caption"));
    auto* panel = new wxPanel(dialog.get());
    auto* inPanel = new wxButton(panel, 1001, "a");
    auto* nested = new wxPanel(panel);
    auto* inNested = new wxCheckBox(nested, 1002, "b");
    auto* box = new wxStaticBox(panel, 1003, "c");
    // A child of the static box itself, so the box has to be searched as well as translated.
    auto* inBox = new wxCheckBox(box, 1004, "d");

    TranslateDialog(lang.Db(), dialog.get(), kDialog);

    EXPECT_EQ(inPanel->GetLabel(), "in panel");
    EXPECT_EQ(inNested->GetLabel(), "in nested panel");
    EXPECT_EQ(box->GetLabel(), "group");
    EXPECT_EQ(inBox->GetLabel(), "in group");
}

// A page made from a template of its own (its window id) keeps its texts: the dialog's texts for
// the same control ids belong to other controls.
TEST(Translate, DialogLeavesPagesWithAnIdOfTheirOwn)
{
    LangFixture lang({{'D', kDialog, 1012, "Help"}, {'D', kDialog, 1001, "in panel"}}, false);
    DialogPtr dialog(new wxDialog(nullptr, wxID_ANY, "Caption"));
    // This page has id 305, while the plain panel below gets an automatic negative id. That
    // decides the outcome: button 1012 has a row under dialog 300 and still keeps "All", but 1001
    // in the plain panel is translated.
    auto* page = new wxPanel(dialog.get(), kDialog + 5);
    auto* onPage = new wxButton(page, 1012, "All");
    auto* plain = new wxPanel(dialog.get());
    auto* inPlain = new wxButton(plain, 1001, "a");

    TranslateDialog(lang.Db(), dialog.get(), kDialog);

    EXPECT_EQ(onPage->GetLabel(), "All");
    EXPECT_EQ(inPlain->GetLabel(), "in panel");
}

// wx lists an owned dialog among its parent's children, so a simple walk over them would reach it.
// Its button shares id 1001 with a row of dialog 300, so a wrong visit would show up as "New".
TEST(Translate, DialogOwnedTopLevelWindowsAreNotTranslated)
{
    LangFixture lang({{'D', kDialog, 1001, "New"}}, false);
    DialogPtr dialog(new wxDialog(nullptr, wxID_ANY, "Caption"));
    auto* owned = new wxDialog(dialog.get(), wxID_ANY, "Owned");
    auto* inOwned = new wxButton(owned, 1001, "Old");
    TranslateDialog(lang.Db(), dialog.get(), kDialog);
    EXPECT_EQ(owned->GetTitle(), "Owned");
    EXPECT_EQ(inOwned->GetLabel(), "Old");
}

constexpr int kMenu = 174;

// 2002 exists only under menu 175 and -9 has no row at all, so the fixture's missing and
// missingPopup find no text.
std::vector<Row> MenuRows()
{
    return {{'M', kMenu, 2001, "New first"},   {'M', kMenu, -2, "Popup two"},
            {'M', kMenu, 2003, "New in two"},  {'M', kMenu, -3, "Popup three"},
            {'M', kMenu, 2004, "New deep"},    {'M', kMenu, 0, "Popup zero"},
            {'M', kMenu, 2005, "New in zero"}, {'M', kMenu + 1, 2002, "other menu"}};
}

// A menu as a resource names it: popups by numbers, one top-level popup by a word.
struct MenuFixture
{
    // Owns the items and submenus that the pointers below refer to.
    wxMenu menu;
    wxMenuItem* first;
    wxMenuItem* separator;
    wxMenuItem* missing;
    wxMenuItem* two;
    wxMenuItem* inTwo;
    wxMenuItem* three;
    wxMenuItem* deep;
    wxMenuItem* zero;
    wxMenuItem* inZero;
    wxMenuItem* missingPopup;

    MenuFixture()
    {
        first = menu.Append(2001, "Old first");
        separator = menu.AppendSeparator();
        missing = menu.Append(2002, "Old missing");
        auto* subTwo = new wxMenu;
        inTwo = subTwo->Append(2003, "Old in two");
        auto* subThree = new wxMenu;
        deep = subThree->Append(2004, "Old deep");
        three = subTwo->AppendSubMenu(subThree, "-3");
        two = menu.AppendSubMenu(subTwo, "-2");
        auto* subZero = new wxMenu;
        inZero = subZero->Append(2005, "Old in zero");
        // A word is no popup number, so this popup is expected to take the text of row 0, whereas
        // "-2" and "-3" lead to the rows with those ids.
        zero = menu.AppendSubMenu(subZero, "&Edit");
        missingPopup = menu.AppendSubMenu(new wxMenu, "-9");
    }
};

TEST(Translate, MenuItemsByIdAndPopupsByTheirNumber)
{
    LangFixture lang(MenuRows(), false);
    MenuFixture m;
    // Noted before the call, to show later that the popup kept its submenu object.
    wxMenu* subTwo = m.two->GetSubMenu();

    TranslateMenu(lang.Db(), &m.menu, kMenu);

    struct Expect
    {
        const char* what;
        wxMenuItem* item;
        const char* label;
    };
    const Expect expects[] = {{"item", m.first, "New first"},
                              {"popup -2", m.two, "Popup two"},
                              {"item in popup", m.inTwo, "New in two"},
                              {"popup -3 in popup", m.three, "Popup three"},
                              {"item two levels down", m.deep, "New deep"},
                              {"popup with a word", m.zero, "Popup zero"},
                              {"item in that popup", m.inZero, "New in zero"}};
    for (const auto& e : expects)
        EXPECT_EQ(e.item->GetItemLabelText(), e.label) << e.what;
    // Set even when the table has no text; the toolkit refuses a truly empty label.
    for (wxMenuItem* item : {m.missing, m.missingPopup})
        EXPECT_EQ(item->GetItemLabelText().Trim(), "") << item->GetItemLabelText();
    EXPECT_EQ(m.first->GetId(), 2001);
    EXPECT_EQ(m.two->GetSubMenu(), subTwo);
    EXPECT_TRUE(m.separator->IsSeparator());
    EXPECT_EQ(m.menu.GetMenuItemCount(), 6u);
}

// The mark is the menu number, a dash and the item's number, so popup -2 gets two dashes:
// [174--2]. An item deep in nested popups still carries 174, not its popup's number.
TEST(Translate, MenuDebugMarksCarryMenuAndItem)
{
    LangFixture lang(MenuRows(), true);
    MenuFixture m;
    TranslateMenu(lang.Db(), &m.menu, kMenu);
    EXPECT_EQ(m.first->GetItemLabelText(), "[174-2001]New first");
    EXPECT_EQ(m.two->GetItemLabelText(), "[174--2]Popup two");
    EXPECT_EQ(m.deep->GetItemLabelText(), "[174-2004]New deep");
    EXPECT_TRUE(m.separator->IsSeparator());
}

// A tooltip text holds a tip and a description, split at the first line feed. Row 12 stores a
// backslash and the letter n, row 13 real line feeds, and both are split. In row 13 the second
// line feed stays in the description; row 14 starts with one, so its tip is empty.
TEST(Translate, RibbonTooltipIsCutAtTheFirstLineFeed)
{
    LangFixture lang({{'S', 0, 10, "Label"},
                      {'S', 0, 11, "Tip only"},
                      {'S', 0, 12, "Tip\\nDescription"},
                      {'S', 0, 13, "Tip\nFirst line\nSecond line"},
                      {'S', 0, 14, "\nDescription only"}},
                     false);
    // An id of -1 means no text: its fields come back empty, and the other id's texts are
    // unaffected.
    struct Case
    {
        int labelId;
        int tooltipId;
        const char* label;
        const char* tooltip;
        const char* description;
    };
    const Case cases[] = {{10, 11, "Label", "Tip only", ""},
                          {10, 12, "Label", "Tip", "Description"},
                          {10, 13, "Label", "Tip", "First line\nSecond line"},
                          {10, 14, "Label", "", "Description only"},
                          {-1, 12, "", "Tip", "Description"},
                          {10, -1, "Label", "", ""},
                          {-1, -1, "", "", ""}};
    for (const auto& c : cases)
    {
        const tRibbonTexts texts = GetRibbonElementTexts(lang.Db(), c.labelId, c.tooltipId);
        EXPECT_EQ(texts.label, c.label) << c.labelId << " " << c.tooltipId;
        EXPECT_EQ(texts.tooltip, c.tooltip) << c.labelId << " " << c.tooltipId;
        EXPECT_EQ(texts.description, c.description) << c.labelId << " " << c.tooltipId;
    }
}

} // namespace
