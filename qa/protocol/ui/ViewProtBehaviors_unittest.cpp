/*
 * Tests the behaviours page of the protocol editor and the two dialogs for a behaviour and for its
 * position display. The page doesn't open its dialog directly but hands it to m_runDialog, which
 * each test sets before calling OnNew or OnEdit. The function plays the user: it looks at the
 * controls, fills them and returns the closing code. Results are then read from the dialog's
 * working protocol, from the list control and, after saving, from the experiment. The last two
 * tests build their dialogs without a page.
 */
#include "protocol/ui/ViewProtBehaviors.h"

#include "PagesFixture.h"
#include "controls/MyColorButton.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "protocol/ui/DlgBehavior.h"
#include "protocol/ui/PageControls.h"

#include "LangIds.h"

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>

namespace
{

class BehaviorsPage : public EditorPages
{
protected:
    CViewProtBehaviors& PageOf(CDlgProtocol& dialog)
    {
        dialog.ShowPage(CDlgProtocol::kPageBehaviors);
        return *dynamic_cast<CViewProtBehaviors*>(dialog.GetPage(CDlgProtocol::kPageBehaviors));
    }
    // Appends straight to the protocol's list without touching m_NextBehaviorId, so a test that
    // creates further behaviours sets the counter itself, above the ids it used here.
    static void AddBehavior(CProtocol& protocol, int id, const wxString& name, char key, int type)
    {
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = id;
        behavior->m_Name = name;
        behavior->m_Key = std::uint8_t(key);
        behavior->m_Type = type;
        protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
    }
    // Copies the key texts out in the order of the combo, so a test can search them with the
    // standard algorithms.
    static std::vector<wxString> KeysOffered(const CDlgBehavior& dialog)
    {
        std::vector<wxString> keys;
        for (unsigned i = 0; i < dialog.GetKeyCombo()->GetCount(); ++i)
            keys.push_back(dialog.GetKeyCombo()->GetString(i));
        return keys;
    }
    static std::vector<wxString> Row(const wxListCtrl* list, long row)
    {
        return {list->GetItemText(row, 0), list->GetItemText(row, 1), list->GetItemText(row, 2)};
    }
    // The dialog as the user fills it: a name, a key by its text, the simple type.
    static std::function<int(CDlgBehavior&)> Fill(const wxString& name, const wxString& key)
    {
        // Name and key are captured by value, since the function is stored in the page and runs
        // after the arguments are gone. It returns IDOK only when the dialog accepts its input, so
        // a refused entry counts as Cancel.
        return [name, key](CDlgBehavior& dialog)
        {
            dialog.GetNameEdit()->ChangeValue(name);
            dialog.GetKeyCombo()->SetStringSelection(key);
            dynamic_cast<wxRadioButton*>(dialog.FindWindow(CDlgBehavior::IDC_SIMPLE))->SetValue(true);
            return dialog.TransferDataFromWindow() ? int(IDOK) : int(IDCANCEL);
        };
    }
};

TEST_F(BehaviorsPage, NewBehavioursTakeTheNextIdAndOnlyFreeKeys)
{
    const int id = StoreProtocol("Maze",
                                 [](CProtocol& protocol)
                                 {
                                     AddBehavior(protocol, 2, "Grooming", 'G', 1);
                                     AddBehavior(protocol, 3, "Rearing", 'R', 0);
                                     protocol.m_Behaviors.m_NextBehaviorId = 4;
                                 });
    auto dialog = OpenEditor(id);
    CViewProtBehaviors& page = PageOf(*dialog);
    const wxListCtrl* list = page.GetList();
    ASSERT_EQ(2, list->GetItemCount());
    // Type 0 reads as simple and type 1 as toggle. The rows keep the order in which the behaviours
    // were added.
    EXPECT_EQ((std::vector<wxString>{"Rearing", "R", LangString(IDS_BEHAVIOR_SIMPLE)}), Row(list, 1));
    EXPECT_EQ((std::vector<wxString>{"Grooming", "G", LangString(IDS_BEHAVIOR_TOGGLE)}), Row(list, 0));

    // The checks run inside the call, the only time at which the dialog of OnNew exists. G and R
    // belong to the two stored behaviours and must be missing, while S is free.
    page.m_runDialog = [](CDlgBehavior& behavior)
    {
        const std::vector<wxString> keys = KeysOffered(behavior);
        for (const char* taken : {"G", "R"})
            EXPECT_EQ(keys.end(), std::find(keys.begin(), keys.end(), taken)) << taken;
        EXPECT_NE(keys.end(), std::find(keys.begin(), keys.end(), "S"));
        return Fill("Sniffing", "S")(behavior);
    };
    page.OnNew();
    CProtocol& protocol = dialog->GetProtocol();
    ASSERT_EQ(3, GetBehaviorCount(protocol.m_Behaviors));
    const CBehavior& added = *GetBehaviorAt(protocol.m_Behaviors, 2);
    // The new behaviour takes the counter's value, 4, and the counter moves on to 5.
    EXPECT_EQ(4, added.m_Id);
    EXPECT_EQ('S', added.m_Key);
    EXPECT_EQ(0, added.m_Type);
    EXPECT_EQ(5, protocol.m_Behaviors.m_NextBehaviorId);
    EXPECT_EQ((std::vector<wxString>{"Sniffing", "S", LangString(IDS_BEHAVIOR_SIMPLE)}), Row(list, 2));

    // Deleting it gives its id back to nobody.
    SelectRow(page.GetList(), 2);
    page.OnDelete();
    EXPECT_EQ(2, GetBehaviorCount(protocol.m_Behaviors));
    // The counter stays at 5 although id 4 is free again, so the behaviour added next gets 5.
    EXPECT_EQ(5, protocol.m_Behaviors.m_NextBehaviorId);
    page.m_runDialog = Fill("Digging", "D");
    page.OnNew();
    EXPECT_EQ(5, GetBehaviorAt(protocol.m_Behaviors, 2)->m_Id);

    // The saved protocol reads its behaviours back.
    m_ui.QueueAnswer(IDOK);
    // Saving writes the counter too: Digging took 5, so 6 must be read back.
    ASSERT_TRUE(dialog->TransferDataFromWindow());
    const CProtocol& saved = *m_experiment.FindProtocol(id);
    ASSERT_EQ(3, GetBehaviorCount(saved.m_Behaviors));
    EXPECT_EQ("Digging", GetBehaviorAt(saved.m_Behaviors, 2)->m_Name);
    EXPECT_EQ(6, saved.m_Behaviors.m_NextBehaviorId);
}

TEST_F(BehaviorsPage, EditingKeepsItsOwnKeyAndCancelChangesNothing)
{
    const int id = StoreProtocol("Maze",
                                 [](CProtocol& protocol)
                                 {
                                     AddBehavior(protocol, 1, "Grooming", 'G', 1);
                                     AddBehavior(protocol, 2, "Rearing", 'R', 1);
                                 });
    auto dialog = OpenEditor(id);
    CViewProtBehaviors& page = PageOf(*dialog);
    // Both buttons need a selected row. The test calls UpdateButtons itself after selecting one,
    // so it doesn't have to wait for the list's own event.
    EXPECT_FALSE(page.FindWindow(CViewProtBehaviors::IDC_EDIT)->IsEnabled());
    EXPECT_FALSE(page.FindWindow(CViewProtBehaviors::IDC_DELETE)->IsEnabled());
    SelectRow(page.GetList(), 1);
    page.UpdateButtons();
    EXPECT_TRUE(page.FindWindow(CViewProtBehaviors::IDC_EDIT)->IsEnabled());

    page.m_runDialog = [](CDlgBehavior& behavior)
    {
        // The key of the behaviour being edited has to stay on offer and be selected, though a new
        // behaviour could not take it.
        EXPECT_EQ("R", behavior.GetKeyCombo()->GetStringSelection());
        // The text reaches the behaviour only when the dialog transfers its data. With IDCANCEL
        // the name must still be the old one.
        behavior.GetNameEdit()->ChangeValue("changed");
        return int(IDCANCEL);
    };
    page.OnEdit();
    const CProtocol& protocol = dialog->GetProtocol();
    EXPECT_EQ("Rearing", GetBehaviorAt(protocol.m_Behaviors, 1)->m_Name);

    page.m_runDialog = Fill("Rearing up", "R");
    page.OnEdit();
    EXPECT_EQ("Rearing up", GetBehaviorAt(protocol.m_Behaviors, 1)->m_Name);
    // It was stored with type 1. Fill picks the simple type, so OK must change it to 0 along with
    // the name.
    EXPECT_EQ(0, GetBehaviorAt(protocol.m_Behaviors, 1)->m_Type);
    EXPECT_EQ("Rearing up", page.GetList()->GetItemText(1));
}

TEST_F(BehaviorsPage, NamesWithTheStoredSeparatorsAreRefused)
{
    CBehaviorArray behaviors;
    // The bar and the semicolon divide the stored text, and a name holding either could not be
    // read back as one piece.
    for (const char* name : {"Groom|ing", "Groom;ing"})
    {
        SCOPED_TRACE(name);
        // A new target for each name, so the later check for the old name can't be met by what an
        // earlier pass left behind.
        CBehavior target;
        target.m_Name = "before";
        CDlgBehavior dialog(nullptr, target, &target, behaviors);
        dialog.GetNameEdit()->ChangeValue(name);
        // Cleared so that BoxTexts holds this pass's message alone; otherwise the second name
        // would find two.
        m_ui.Clear();
        EXPECT_FALSE(dialog.TransferDataFromWindow());
        EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_BEHAVIOR_NAME_SEPARATORS)}), BoxTexts());
        EXPECT_EQ("before", target.m_Name);
    }
}

TEST_F(BehaviorsPage, PositionsDialogShowsTheDistanceForStartAndEndOnly)
{
    CBehavior behavior;
    behavior.m_Name = "Rearing";
    // Mode 3 is the one that uses the distance, so the dialog opens with a distance and a unit to
    // show.
    behavior.m_PositionMode = 3;
    behavior.m_Distance = 25;
    behavior.m_DistanceInBaseUnit = 1;
    {
        CDlgDisplayBehaviorPos dialog(nullptr, behavior);
        dialog.Show();
        EXPECT_EQ(FormatLang(IDS_BEHAVIOR_POSITIONS_CAPTION, "Rearing"), dialog.GetTitle());
        EXPECT_EQ(1, dialog.GetUnitCombo()->GetSelection());
        EXPECT_EQ("25", dialog.GetDistanceEdit()->GetValue());
        // Each mode is selected and its handler called by hand, as SetSelection sends no event.
        // Both distance controls must follow the mode, hidden for 0, 1 and 2 and back again for 3.
        for (int mode : {0, 1, 2, 3})
        {
            dialog.GetModeCombo()->SetSelection(mode);
            dialog.OnModeChanged();
            EXPECT_EQ(mode == 3, dialog.GetDistanceEdit()->IsShown()) << mode;
            EXPECT_EQ(mode == 3, dialog.GetUnitCombo()->IsShown()) << mode;
        }
        // Cancel: the behaviour is left as it was.
        dialog.GetModeCombo()->SetSelection(0);
    }
    EXPECT_EQ(3, behavior.m_PositionMode);
    {
        // A second dialog on the same behaviour still finds mode 3, so the distance counts. The
        // selected indices are stored as they are: size 4 becomes marker size 4, and unit 0
        // replaces 1.
        CDlgDisplayBehaviorPos dialog(nullptr, behavior);
        dialog.GetSizeCombo()->SetSelection(4);
        dialog.GetUnitCombo()->SetSelection(0);
        dialog.GetDistanceEdit()->ChangeValue("40");
        EXPECT_TRUE(dialog.TransferDataFromWindow());
    }
    EXPECT_EQ(4, behavior.m_MarkerSize);
    EXPECT_EQ(0, behavior.m_DistanceInBaseUnit);
    EXPECT_EQ(40, behavior.m_Distance);
}

} // namespace
