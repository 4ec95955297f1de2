/*
 * Tests the first page of the protocol editor, with its name, head detection, inactivity delay and
 * naming rule, and the dialog that edits the rule. The tests set controls from code and call the
 * page's handlers themselves where wxWidgets sends no event, then read the working protocol or the
 * controls. A naming rule has two forms: the protocol stores tags such as [vt:5], while the
 * controls show a translated word in brackets, and several tests follow a rule from one form to
 * the other. The naming dialog is replaced through m_runNamingDialog, set before OnEditNamingRule.
 */
#include "protocol/ui/ViewProtParams.h"

#include "PagesFixture.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "protocol/ui/DlgNameTestAuto.h"

#include "LangIds.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/treectrl.h>

namespace
{

// Takes the page without showing it first. A test that wants it in front calls ShowPage itself.
CViewProtParams& ParamsOf(CDlgProtocol& dialog)
{
    return *dynamic_cast<CViewProtParams*>(dialog.GetParamsPage());
}

// The beeps of the pages, counted while the object lives.
class BeepCounter
{
public:
    // The hook is static and captures this object, so it must not outlive it. One counter at a
    // time: a second would take over the beeps of the first.
    BeepCounter()
    {
        CViewProtParams::s_Beep = [this] { ++m_count; };
    }
    // Leaves a hook that does nothing, not the one that was there before, so later beeps in the
    // tests stay silent.
    ~BeepCounter()
    {
        CViewProtParams::s_Beep = [] {};
    }
    int m_count = 0;
};

// The texts of a tree item's children, in order.
std::vector<wxString> Children(wxTreeCtrl* tree, const wxTreeItemId& parent)
{
    // The cookie holds the position of the walk and has to be the same variable in both calls. The
    // item stops being OK after the last child.
    std::vector<wxString> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
        texts.push_back(tree->GetItemText(item));
    return texts;
}

// Searches below the parent, depth first, and returns the first item with that text; the parent's
// own text isn't compared. Each level of the recursion has its own cookie. An item that is not OK
// means nothing was found.
wxTreeItemId FindItem(wxTreeCtrl* tree, const wxTreeItemId& parent, const wxString& text)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk();
         item = tree->GetNextChild(parent, cookie))
    {
        if (tree->GetItemText(item) == text)
            return item;
        if (const wxTreeItemId inner = FindItem(tree, item, text); inner.IsOk())
            return inner;
    }
    return wxTreeItemId();
}

TEST_F(EditorPages, ParamsPageShowsTheStoredSettingsAndStoresTheEditedOnes)
{
    const int id = StoreProtocol("Maze",
                                 [](CProtocol& protocol)
                                 {
                                     protocol.m_HeadDetection = true;
                                     protocol.m_InactivityDelay = 3;
                                     protocol.m_InactivityUnit = 1;
                                     protocol.m_Notes = "cage B";
                                     // The stored tag form. The page must show it as the word for
                                     // protocol in brackets, checked below.
                                     protocol.m_NameTestAuto = "[vt:5]";
                                 });
    auto dialog = OpenEditor(id);
    dialog->ShowPage(CDlgProtocol::kPageParams);
    CViewProtParams& page = ParamsOf(*dialog);
    EXPECT_EQ("Maze", page.GetNameEdit()->GetValue());
    EXPECT_TRUE(page.GetHeadYes()->GetValue());
    EXPECT_EQ("3", page.GetInactivityEdit()->GetValue());
    EXPECT_EQ(1, page.GetInactivityUnit()->GetSelection());
    EXPECT_EQ("[" + LangString(IDS_PROTOCOL) + "]", page.GetNamingEdit()->GetValue());

    // Each keystroke retitles the editor.
    page.GetNameEdit()->AppendText(" 2");
    // AppendText sends a text event, unlike ChangeValue, and that event is what updates the title.
    EXPECT_EQ(LangString(IDS_PROTOCOL_LABEL) + " 'Maze 2'", dialog->GetTitle());
    dynamic_cast<wxRadioButton*>(page.FindWindow(CViewProtParams::IDC_HEAD_NO))->SetValue(true);
    page.GetInactivityEdit()->ChangeValue("250");
    page.GetInactivityUnit()->SetSelection(0);
    page.OnInactivityUnitChanged();
    dynamic_cast<wxTextCtrl*>(page.FindWindow(CViewProtParams::IDC_NOTES))->ChangeValue("cage C");
    // Copies the controls into the dialog's protocol. The values set with ChangeValue above sent
    // no event, so this call has to pick them up.
    page.StoreValues();
    const CProtocol& edited = dialog->GetProtocol();
    EXPECT_EQ("Maze 2", edited.m_Name);
    EXPECT_FALSE(edited.m_HeadDetection);
    EXPECT_EQ(250, edited.m_InactivityDelay);
    EXPECT_EQ(0, edited.m_InactivityUnit);
    EXPECT_EQ("cage C", edited.m_Notes);
}

TEST_F(EditorPages, NewProtocolStartsWithAnEmptyName)
{
    auto dialog = OpenEditor(-1);
    CViewProtParams& page = ParamsOf(*dialog);
    // The first letter typed must give a title with just that letter, with no default name in
    // front of it.
    EXPECT_TRUE(page.GetNameEdit()->GetValue().empty());
    page.GetNameEdit()->AppendText("O");
    EXPECT_EQ(LangString(IDS_PROTOCOL_LABEL) + " 'O'", dialog->GetTitle());
    page.GetNameEdit()->AppendText("F");
    EXPECT_EQ(LangString(IDS_PROTOCOL_LABEL) + " 'OF'", dialog->GetTitle());
}

TEST_F(EditorPages, InactivityIsHeldToOneHundredMinutesInEachUnit)
{
    struct Case
    {
        int stored;
        int storedUnit;
        int newUnit; // -1: stays
        const char* shown;
        int beeps;
    };
    // One hundred minutes are 6,000,000 in unit 0, 6000 in unit 1 and 100 in unit 2. A change of
    // unit keeps the number and only applies the new limit: 150 in unit 1 becomes 100 with a beep
    // in unit 2, while 90 in unit 2 stays 90 in unit 0. The limit itself is allowed, so 6000000
    // passes and 6000001 is cut.
    const Case cases[] = {
        {7000, 1, -1, "6000", 1},       {150, 1, 2, "100", 1}, {6000000, 0, -1, "6000000", 0},
        {6000001, 0, -1, "6000000", 1}, {90, 2, 0, "90", 0},   {100, 2, 1, "100", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored << " in unit " << c.storedUnit << " to " << c.newUnit);
        const int id = StoreProtocol("P",
                                     [&c](CProtocol& protocol)
                                     {
                                         protocol.m_InactivityDelay = c.stored;
                                         protocol.m_InactivityUnit = c.storedUnit;
                                     });
        // Has to exist before the editor opens: a stored value that is too large, such as 7000 in
        // unit 1, is cut and beeps with no action by the user.
        BeepCounter beeps;
        auto dialog = OpenEditor(id);
        CViewProtParams& page = ParamsOf(*dialog);
        // With -1 no handler is called, so the result comes from loading alone.
        if (c.newUnit >= 0)
        {
            page.GetInactivityUnit()->SetSelection(c.newUnit);
            page.OnInactivityUnitChanged();
        }
        EXPECT_EQ(c.shown, page.GetInactivityEdit()->GetValue());
        EXPECT_EQ(c.beeps, beeps.m_count);
    }
}

TEST_F(EditorPages, HeadDetectionWarnsWhenSwitchedOnInAProtocolInUse)
{
    for (const bool inUse : {false, true})
    {
        SCOPED_TRACE(inUse);
        const int id = StoreProtocol("P");
        if (inUse)
            MarkAnalysedTest(id);
        auto dialog = OpenEditor(id);
        CViewProtParams& page = ParamsOf(*dialog);
        m_ui.Clear();
        // On, off and on again. The warning belongs to switching on, so a protocol in use gives
        // two of them and the step in between none. The value is taken over each time, warning or
        // not.
        for (const bool on : {true, false, true})
        {
            dynamic_cast<wxRadioButton*>(
                page.FindWindow(on ? CViewProtParams::IDC_HEAD_YES : CViewProtParams::IDC_HEAD_NO))
                ->SetValue(true);
            // Setting a radio button from code sends no event, so the handler is called with the
            // state just chosen.
            page.OnHeadDetection(on);
            EXPECT_EQ(on, dialog->GetProtocol().m_HeadDetection);
        }
        const std::vector<wxString> expected(inUse ? 2 : 0, LangString(IDS_MSG_WARNING_PROTOCOL_USED_LEAST));
        EXPECT_EQ(expected, BoxTexts());
        // The editor is closed before the tests table is emptied behind it.
        dialog.reset();
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        db.Execute("delete from Tests");
    }
}

TEST_F(EditorPages, NamingRuleShowsTheDefaultTemplateAndTakesTheDialogsOne)
{
    const int id = StoreProtocol("Maze");
    // The default rule names the animal and then the choice fields of tests that apply to this
    // protocol, whether its own (Group) or everyone's (Dose). Weight is numeric and Sex belongs to
    // the animals, so neither appears.
    AddField(12, "Group", kFieldChoice, kFieldOfTests, id);
    AddField(15, "Dose", kFieldChoice, kFieldOfTests, -1);
    AddField(20, "Weight", kFieldNumeric, kFieldOfTests, id);
    AddField(30, "Sex", kFieldChoice, kFieldOfAnimals, -1);
    auto dialog = OpenEditor(id);
    CViewProtParams& page = ParamsOf(*dialog);
    const wxString animal = "[" + LangString(IDS_ANIMAL_COLUMN) + "]";
    const wxString protocol = "[" + LangString(IDS_PROTOCOL) + "]";
    EXPECT_EQ(animal + " - [Group] [Dose]", page.GetNamingEdit()->GetValue());

    // Typed in display form, stored in tag form with the separator kept.
    page.m_runNamingDialog = [&](CDlgNameTestAuto& naming)
    {
        EXPECT_TRUE(naming.GetDefaultCheck()->GetValue());
        EXPECT_FALSE(naming.GetTemplateEdit()->IsEnabled());
        EXPECT_EQ(animal + " - [Group] [Dose]", naming.GetTemplateEdit()->GetValue());
        // The template can be edited only after the default is unticked, and the handler has to
        // run for the edit to follow the box.
        naming.GetDefaultCheck()->SetValue(false);
        naming.OnDefaultClicked();
        naming.GetTemplateEdit()->SetValue(animal + " - " + protocol);
        EXPECT_TRUE(naming.TransferDataFromWindow());
        return int(IDOK);
    };
    page.OnEditNamingRule();
    // The words were turned into tags, 4 for the animal and 5 for the protocol, and the text
    // between them was left alone. The page's edit shows the display form again.
    EXPECT_EQ("[vt:4] - [vt:5]", dialog->GetProtocol().m_NameTestAuto);
    EXPECT_EQ(animal + " - " + protocol, page.GetNamingEdit()->GetValue());

    // Back to the default: an empty template.
    page.m_runNamingDialog = [&](CDlgNameTestAuto& naming)
    {
        EXPECT_FALSE(naming.GetDefaultCheck()->GetValue());
        EXPECT_EQ(animal + " - " + protocol, naming.GetTemplateEdit()->GetValue());
        naming.GetDefaultCheck()->SetValue(true);
        naming.OnDefaultClicked();
        EXPECT_TRUE(naming.TransferDataFromWindow());
        return int(IDOK);
    };
    page.OnEditNamingRule();
    // An empty stored rule stands for the default. The page still shows the default written out,
    // so the edit's text doesn't tell whether a rule is stored.
    EXPECT_TRUE(dialog->GetProtocol().m_NameTestAuto.empty());
    EXPECT_EQ(animal + " - [Group] [Dose]", page.GetNamingEdit()->GetValue());

    // Cancel changes nothing.
    page.m_runNamingDialog = [](CDlgNameTestAuto& naming)
    {
        naming.GetDefaultCheck()->SetValue(false);
        naming.OnDefaultClicked();
        // Only the controls change here. TransferDataFromWindow isn't called and the code is
        // Cancel, so the rule has to stay empty.
        naming.GetTemplateEdit()->SetValue("x");
        return int(IDCANCEL);
    };
    page.OnEditNamingRule();
    EXPECT_TRUE(dialog->GetProtocol().m_NameTestAuto.empty());
}

TEST_F(EditorPages, NamingDialogOffersTheProtocolsFieldsAndInsertsAtTheCaret)
{
    const int id = StoreProtocol("Maze");
    const int other = StoreProtocol("Other");
    AddField(12, "Group", kFieldChoice, kFieldOfTests, id);
    AddField(13, "Elsewhere", kFieldChoice, kFieldOfTests, other);
    AddField(14, "Batch", kFieldText, kFieldOfTests, -1);
    AddField(30, "Sex", kFieldChoice, kFieldOfAnimals, -1);
    CProtocol& protocol = *m_experiment.FindProtocol(id);
    // A rule that isn't empty opens the dialog with the default unticked. It is set on the
    // experiment's protocol directly, as this test uses no editor.
    protocol.m_NameTestAuto = "A-B";
    CDlgNameTestAuto dialog(nullptr, m_experiment, protocol, &m_experiment.Fields().All());
    dialog.Show();
    wxTreeCtrl* tree = dialog.GetTree();
    const wxString fields = LangString(IDS_USER_DEFINED_FIELDS);
    const wxString tests = LangString(IDS_LIST_OF_TESTS) + " ( " + fields + " )";
    const wxString animals = LangString(IDS_LIST_OF_ANIMALS) + " ( " + fields + " )";
    const wxString protocolTag = "[" + LangString(IDS_PROTOCOL) + "]";
    // Three built-in elements come first, then one group for the fields of tests and one for those
    // of animals.
    EXPECT_EQ((std::vector<wxString>{"[" + LangString(IDS_ANIMAL_COLUMN) + "]", protocolTag,
                                     "[" + LangString(IDS_ARENA) + "]", tests, animals}),
              Children(tree, tree->GetRootItem()));
    // Elsewhere belongs to the other protocol and is missing. Batch is a text field and is offered
    // all the same, though the default rule takes choice fields only.
    EXPECT_EQ((std::vector<wxString>{"[Group]", "[Batch]"}),
              Children(tree, FindItem(tree, tree->GetRootItem(), tests)));
    EXPECT_EQ((std::vector<wxString>{"[Sex]"}), Children(tree, FindItem(tree, tree->GetRootItem(), animals)));

    EXPECT_FALSE(dialog.GetDefaultCheck()->GetValue());
    EXPECT_EQ("A-B", dialog.GetTemplateEdit()->GetValue());
    // The selection gives way to the element; a group inserts nothing.
    dialog.GetTemplateEdit()->SetSelection(1, 2);
    tree->SelectItem(FindItem(tree, tree->GetRootItem(), protocolTag));
    // Characters 1 to 2 of A-B are the hyphen, so the protocol's element replaces it and leaves A
    // and B on either side. The example line puts in the real name: AMazeB.
    dialog.InsertSelectedElement();
    EXPECT_EQ("A" + protocolTag + "B", dialog.GetTemplateEdit()->GetValue());
    EXPECT_EQ("AMazeB", dialog.GetExample()->GetValue());
    tree->SelectItem(FindItem(tree, tree->GetRootItem(), tests));
    dialog.InsertSelectedElement();
    EXPECT_EQ("A" + protocolTag + "B", dialog.GetTemplateEdit()->GetValue());

    // While the default is used, nothing goes in.
    dialog.GetDefaultCheck()->SetValue(true);
    // While the default is ticked the insertion must be ignored. Unticking it brings back the
    // template written before, without [Group] in it.
    dialog.OnDefaultClicked();
    tree->SelectItem(FindItem(tree, tree->GetRootItem(), "[Group]"));
    dialog.InsertSelectedElement();
    dialog.GetDefaultCheck()->SetValue(false);
    dialog.OnDefaultClicked();
    EXPECT_EQ("A" + protocolTag + "B", dialog.GetTemplateEdit()->GetValue());
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    // After the transfer the dialog returns the tag form: the protocol's word has become its tag,
    // with A and B still around it.
    EXPECT_EQ("A[vt:5]B", dialog.GetTemplate());
}

} // namespace
