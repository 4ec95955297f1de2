/*
 * Tests the page that lists the user-defined fields and adds, edits and deletes them. Changes go
 * first into the dialog's own field list and reach the database only when the editor is saved, so
 * the storage tests save, reload the experiment's fields from the database and compare those.
 * Where a test needs a certain state of the id sequences, it writes the rows with SQL before
 * opening the editor. The field dialog is replaced by m_runFieldDialog, which has to be set before
 * OnAdd or OnEdit.
 */
#include "protocol/ui/ViewProtFields.h"

#include "PagesFixture.h"
#include "animals/ui/DlgField.h"
#include "controls/ReadOnlyCB.h"
#include "core/AppCore.h"
#include "protocol/ui/PageControls.h"

#include "LangIds.h"

#include <wx/checkbox.h>
#include <wx/listctrl.h>

namespace
{

class FieldsPage : public EditorPages
{
protected:
    CViewProtFields& PageOf(CDlgProtocol& dialog)
    {
        dialog.ShowPage(CDlgProtocol::kPageFields);
        return *dynamic_cast<CViewProtFields*>(dialog.GetPage(CDlgProtocol::kPageFields));
    }
    // Every cell of the list, row by row, so that a whole table can be compared at once.
    static std::vector<std::vector<wxString>> Rows(const wxListCtrl* list)
    {
        std::vector<std::vector<wxString>> rows;
        for (long row = 0; row < list->GetItemCount(); ++row)
        {
            std::vector<wxString> cells;
            for (int column = 0; column < list->GetColumnCount(); ++column)
                cells.push_back(list->GetItemText(row, column));
            rows.push_back(cells);
        }
        return rows;
    }
    static std::vector<wxString> Names(const wxListCtrl* list)
    {
        std::vector<wxString> names;
        for (long row = 0; row < list->GetItemCount(); ++row)
            names.push_back(list->GetItemText(row));
        return names;
    }
    // Runs one statement in a transaction of its own and commits it. A failed assertion leaves
    // only this helper, not the calling test, which goes on.
    void Exec(const wxString& sql)
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        SQLite::Transaction write(db);
        ASSERT_EQ(0, db.Execute(sql));
        ASSERT_TRUE(CommitExperimentWrite(write));
    }
    // Reads the fields from the database again. Without it the checks after a save would look at
    // what was already in memory.
    void ReloadFields()
    {
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        m_experiment.LoadAllFields(db);
    }
    // The field dialog as the user fills it: a name, the choice type and new choices.
    static std::function<int(CDlgField&)> FillDialog(const wxString& name, int newChoices)
    {
        // An empty name leaves the dialog's name as it is, which the editing test needs. The type
        // is set and its handler run before choices are added, because choices belong to that
        // type. A refused entry is returned as Cancel.
        return [name, newChoices](CDlgField& dialog)
        {
            if (!name.empty())
                dynamic_cast<wxTextCtrl*>(dialog.FindWindow(CDlgField::IDC_NAME))->ChangeValue(name);
            dynamic_cast<CReadOnlyCB*>(dialog.FindWindow(CDlgField::IDC_TYPE))->SetSelection(kFieldChoice);
            dialog.OnSelChangeType();
            for (int i = 0; i < newChoices; ++i)
                dialog.AddChoice();
            return dialog.TransferDataFromWindow() ? int(IDOK) : int(IDCANCEL);
        };
    }
    void Save(CDlgProtocol& dialog)
    {
        // No arena drawn: saved all the same.
        m_ui.QueueAnswer(IDOK);
        ASSERT_TRUE(dialog.TransferDataFromWindow());
    }
    static std::vector<wxString> ChoiceNames(const CField& field)
    {
        std::vector<wxString> names;
        for (const auto& choice : field.m_Choices)
            names.push_back(choice->m_Name);
        return names;
    }
};

TEST_F(FieldsPage, TheFilterHidesTheFieldsOfOtherProtocols)
{
    const int id = StoreProtocol("Maze");
    const int other = StoreProtocol("Open field");
    // The last argument is the protocol the field belongs to: -1 stands for all of them, and 99 is
    // one that doesn't exist. With the filter on, the page keeps fields with -1 or this protocol's
    // id, so Dose and Old are left out.
    AddField(1, "Sex", kFieldChoice, kFieldOfAnimals, -1);
    AddField(2, "Batch", kFieldText, kFieldOfTests, -1);
    AddField(3, "Group", kFieldChoice, kFieldOfTests, id);
    AddField(4, "Dose", kFieldNumeric, kFieldOfTests, other);
    AddField(5, "Old", kFieldChoice, kFieldOfTests, 99);
    auto dialog = OpenEditor(id);
    CViewProtFields& page = PageOf(*dialog);
    EXPECT_TRUE(page.GetFilter()->GetValue());
    EXPECT_EQ((std::vector<wxString>{"Sex", "Batch", "Group"}), Names(page.GetList()));

    // The name being typed shows for this protocol's fields.
    dialog->GetParamsPage()->GetNameEdit()->ChangeValue("Maze 2");
    // Setting the box from code doesn't notify the page, so the list is filled again by hand.
    page.GetFilter()->SetValue(false);
    page.FillList();
    const wxString all = LangString(IDS_ALL_PROTOCOLS);
    const wxString tests = LangString(IDS_TESTS);
    // Group shows the text of the name edit although the protocol is still stored as Maze, while
    // Dose shows the stored name of the other protocol. No protocol has id 99, so Old gets the
    // word for none.
    EXPECT_EQ((std::vector<std::vector<wxString>>{
                  {"Sex", LangString(IDS_LIST_OF_ANIMALS), LangString(IDS_CHOICE), all},
                  {"Batch", tests, LangString(IDS_TEXT), all},
                  {"Group", tests, LangString(IDS_CHOICE), "Maze 2"},
                  {"Dose", tests, LangString(IDS_NUMERIC), "Open field"},
                  {"Old", tests, LangString(IDS_CHOICE), LangString(IDS_NONE)},
              }),
              Rows(page.GetList()));
}

TEST_F(FieldsPage, NewFieldsAndChoicesTakeIdsAboveTheSequencesAndAreStored)
{
    const int id = StoreProtocol("Maze");
    // The sequences are at 10 for fields and 4 for choices, their rows gone.
    Exec("insert into Fields(Id, Name) values (10, 'gone')");
    Exec("insert into Choices(Id, Name, IdField) values (4, 'gone', 10)");
    // Choices refer to their field, so they go first. Deleting the rows doesn't turn the sequences
    // back, and ids must not start again from what is left in the tables.
    Exec("delete from Choices");
    Exec("delete from Fields");
    auto dialog = OpenEditor(id);
    CViewProtFields& page = PageOf(*dialog);
    // The first id handed out lies two above the sequence: 10 gives 12 here, and for the choices
    // below 4 gives 6, then 7.
    EXPECT_EQ(12, page.GetNextFieldId());

    page.m_runFieldDialog = FillDialog("Group", 2);
    page.OnAdd();
    // This is the list the editor works on. The new field is already in it, though nothing has
    // been saved yet.
    ASSERT_EQ(1u, dialog->GetFields().size());
    const CField& added = *dialog->GetFields()[0];
    EXPECT_EQ(12, added.m_Id);
    EXPECT_EQ(id, added.m_IdProtocol);
    ASSERT_EQ(2u, added.m_Choices.size());
    EXPECT_EQ(6, added.m_Choices[0]->m_Id);
    EXPECT_EQ(7, added.m_Choices[1]->m_Id);
    EXPECT_EQ((std::vector<wxString>{"Group"}), Names(page.GetList()));
    // The naming rule takes the new list field at once.
    EXPECT_EQ("[" + LangString(IDS_ANIMAL_COLUMN) + "] - [Group]",
              dynamic_cast<wxTextCtrl*>(dialog->FindWindow(1595))->GetValue());
    // Field and choices are written together with the protocol. The reload that follows proves it,
    // as it sees nothing but the database.
    Save(*dialog);

    ReloadFields();
    ASSERT_EQ(1u, m_experiment.Fields().size());
    EXPECT_EQ("Group", m_experiment.Fields()[0]->m_Name);
    EXPECT_EQ(2u, m_experiment.Fields()[0]->m_Choices.size());
}

TEST_F(FieldsPage, ChoicesAddedToAStoredFieldAreStoredAndReloaded)
{
    const int id = StoreProtocol("Maze");
    Exec(wxString::Format(
        "insert into Fields(Id, Name, IdProtocol, Category, Type) values (5, 'Group', %d, 1, 2)", id));
    Exec("insert into Choices(Id, Name, IdField) values (8, 'control', 5)");
    // Has to come before the editor opens, which takes its fields from the experiment and not from
    // the database.
    ReloadFields();
    auto dialog = OpenEditor(id);
    CViewProtFields& page = PageOf(*dialog);
    SelectRow(page.GetList(), 0);
    // No name is given, so Group keeps its own and the one new choice is the only change.
    page.m_runFieldDialog = FillDialog(wxString(), 1);
    page.OnEdit();
    const CField& edited = *dialog->GetFields()[0];
    ASSERT_EQ(2u, edited.m_Choices.size());
    // The stored choice keeps its id and place. The new one is numbered from the sequence, which
    // stands at 8, and so gets 10.
    EXPECT_EQ(8, edited.m_Choices[0]->m_Id);
    EXPECT_EQ(10, edited.m_Choices[1]->m_Id);
    // The dialog names the new choice itself, so the test remembers that name and looks for it
    // among the choices read back.
    const wxString added = edited.m_Choices[1]->m_Name;
    Save(*dialog);

    ReloadFields();
    ASSERT_EQ(1u, m_experiment.Fields().size());
    EXPECT_EQ((std::vector<wxString>{"control", added}), ChoiceNames(*m_experiment.Fields()[0]));
}

TEST_F(FieldsPage, DeletionAsksOnlyForFieldsOtherProtocolsShare)
{
    struct Case
    {
        const char* name;
        int category;
        int type;
        bool ownProtocol;
        bool secondProtocol;
        int answer; // 0: no question expected
        int expectedText;
        bool deleted;
    };
    // A question is expected when the field is open to every protocol and a second protocol
    // exists. A field of this protocol goes without one, and so does a shared field when there is
    // no other protocol. A zone list field is refused with a message, whatever the answer.
    const Case cases[] = {
        {"animal field, answered No", kFieldOfAnimals, kFieldChoice, false, true, IDNO,
         IDS_MSG_FIELD_OF_OTHER_PROTOCOLS, false},
        {"animal field, answered Yes", kFieldOfAnimals, kFieldChoice, false, true, IDYES,
         IDS_MSG_FIELD_OF_OTHER_PROTOCOLS, true},
        {"field of every protocol", kFieldOfTests, kFieldText, false, true, IDYES,
         IDS_MSG_FIELD_OF_OTHER_PROTOCOLS, true},
        {"field of this protocol", kFieldOfTests, kFieldChoice, true, true, 0, 0, true},
        {"animal field, no other protocol", kFieldOfAnimals, kFieldChoice, false, false, 0, 0, true},
        {"zone list field", kFieldOfTests, kFieldZoneChoice, true, true, IDOK,
         IDS_MSG_ZONE_FIELD_NOT_DELETED_HERE, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases run in one fixture, so the protocols and fields of the previous one are
        // removed first. A leftover protocol would bring up the question where none is expected.
        m_experiment.Protocols().Clear();
        m_experiment.Fields().Clear();
        const int id = StoreProtocol("Maze");
        if (c.secondProtocol)
            StoreProtocol("Open field");
        // A neighbour on either side puts the target in row 1 and shows afterwards that no other
        // field was removed.
        AddField(1, "First", kFieldText, kFieldOfAnimals, -1);
        AddField(2, "Target", c.type, c.category, c.ownProtocol ? id : -1);
        AddField(3, "Last", kFieldText, kFieldOfAnimals, -1);
        auto dialog = OpenEditor(id);
        CViewProtFields& page = PageOf(*dialog);
        EXPECT_FALSE(page.FindWindow(CViewProtFields::IDC_DELETE)->IsEnabled());
        SelectRow(page.GetList(), 1);
        page.UpdateButtons();
        EXPECT_TRUE(page.FindWindow(CViewProtFields::IDC_DELETE)->IsEnabled());
        m_ui.Clear();
        // Nothing is queued for the silent cases, and the text list below then has to be empty.
        if (c.answer)
            m_ui.QueueAnswer(c.answer);
        page.OnDelete();
        EXPECT_EQ(c.expectedText ? std::vector<wxString>{LangString(c.expectedText)}
                                 : std::vector<wxString>(),
                  BoxTexts());
        const std::vector<wxString> expected = c.deleted ? std::vector<wxString>{"First", "Last"}
                                                         : std::vector<wxString>{"First", "Target", "Last"};
        EXPECT_EQ(expected, Names(page.GetList()));
        // The list control and the fields behind it must agree: a row removed from the display
        // alone would fail here.
        EXPECT_EQ(expected.size(), dialog->GetFields().size());
        // The row that took the deleted one's place is the one selected.
        EXPECT_EQ(1, SelectedRow(page.GetList()));
        EXPECT_EQ(c.deleted ? "Last" : "Target", page.GetList()->GetItemText(SelectedRow(page.GetList())));
    }
}

} // namespace
