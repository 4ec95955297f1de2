/*
 * Checks the page that lists the animals, placed in a real frame and working on the experiment
 * that the fixture opens. The tests select rows, call the page's commands and compare the list,
 * the animals in memory, the working file and the recorded message boxes. The column layout passes
 * through two shell hooks that lead to a map here, so a test can read what was saved or plant a
 * layout before loading it. Answers and save paths must be queued before the command that asks for
 * them.
 */
#include "animals/ui/ViewAnimals.h"

#include "animals/ui/AnimalListCtrl.h"
#include "platform/ui/MenuIds.h"
#include "testlib/GuiPump.h"
#include "testlib/Workbooks.h"

#include "ExperimentFixture.h"
#include "controls/DialogDriver.h"
#include "controls/Screenshot.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <fstream>

namespace
{

class AnimalsPage : public ExperimentUiTest
{
protected:
    void SetUp() override
    {
        ExperimentUiTest::SetUp();
        // An unknown name reads as "_", which the page takes as no saved layout. The hooks are set
        // before the page exists and before its layout is first loaded.
        m_experiment.m_Shell.m_ReadHistoryString = [this](const wxString& name)
        { return m_History.count(name) ? m_History[name] : wxString("_"); };
        m_experiment.m_Shell.m_WriteHistoryString = [this](const wxString& name, const wxString& value)
        { m_History[name] = value; };
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Animals", wxPoint(20, 20), wxSize(800, 300));
        m_pPage = new CViewAnimals(m_pFrame, wxID_ANY, m_experiment);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pPage, 1, wxEXPAND);
        m_pFrame->SetSizer(sizer);
        m_pFrame->Show();
        m_pFrame->Layout();
        testlib::PumpUntil([&] { return m_pPage->IsShownOnScreen(); });
        m_pPage->LoadColumnsLayout();
    }
    void TearDown() override
    {
        // The frame owns the page and deletes it too. This comes before the base TearDown, which
        // closes the experiment the page still refers to.
        delete m_pFrame;
        ExperimentUiTest::TearDown();
    }
    CAnimalListCtrl& List() { return *m_pPage->GetList(); }
    void SelectRows(std::initializer_list<long> rows)
    {
        // Clears every row first, so an empty list of rows leaves nothing selected.
        for (long i = 0; i < List().GetItemCount(); ++i)
            List().SetItemState(i, 0, CReportList::STATE_SELECTED);
        for (const long row : rows)
            List().SetItemState(row, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
    }
    // Finds the row by name, so the tests don't depend on how the list is sorted. Gives -1 when no
    // animal has that name.
    long RowOf(const wxString& name)
    {
        for (long i = 0; i < List().GetItemCount(); ++i)
            if (List().GetAnimalAt(i)->m_Name == name)
                return i;
        return -1;
    }

    std::map<wxString, wxString> m_History;
    wxFrame* m_pFrame = nullptr;
    CViewAnimals* m_pPage = nullptr;
};

TEST_F(AnimalsPage, TheLayoutComesFromInfosUnlessTheHistoryHoldsOne)
{
    EXPECT_EQ(2, List().GetItemCount());
    m_pPage->SaveColumnsLayout();
    const wxString saved = m_History["ColumnsListeAnimals"];
    // The second number is the sort column, -1 for none, and the third is 1 for ascending. Each
    // group after them starts with a column and a flag that is 1 when it is shown.
    EXPECT_EQ("0|-1|1|0;1;150|1;1;150|2;1;150|3;1;300|4;1;200|", saved);

    // Written straight into the working file. This layout sorts descending by column 0 and hides
    // column 3, the notes.
    ASSERT_TRUE(testlib::ExecuteSql(m_experiment.GetWorkingPath(),
                                    {"insert into Infos(Name, Value) values ('ColumnsListeAnimals', "
                                     "'0|0|0|3;0;100|')"}));
    // "_" is no layout: the experiment's own is read.
    m_History["ColumnsListeAnimals"] = "_";
    m_pPage->LoadColumnsLayout();
    EXPECT_EQ(-1, List().FindColumn(CAnimalListCtrl::COL_NOTES));
    EXPECT_EQ(0, List().m_nSortColumn);
    EXPECT_FALSE(List().m_bAscending);
    // Sorts ascending by column 2 and names no columns. Notes is visible again, so a layout in the
    // history replaces the one in Infos and is not merged with it.
    m_History["ColumnsListeAnimals"] = "0|2|1|";
    m_pPage->LoadColumnsLayout();
    EXPECT_EQ(2, List().m_nSortColumn);
    EXPECT_NE(-1, List().FindColumn(CAnimalListCtrl::COL_NOTES));
}

TEST_F(AnimalsPage, QuickAddStoresADefaultAnimalAndSelectsIt)
{
    m_pPage->NewAnimal(false);
    ASSERT_EQ(3u, m_experiment.Animals().size());
    // Ids 1 and 2 are taken by Rex and Ada, so the new animal is number 3.
    EXPECT_EQ((std::vector<wxString>{"New animal|Exp"}),
              Query("select Name, AnimalSize from Animals where Id=3"));
    ASSERT_EQ(1, List().GetSelectedCount());
    EXPECT_EQ(3, List().GetAnimalAt(List().GetSelectedItems().front())->m_Id);
    EXPECT_TRUE(m_Posted.empty()) << "the page refills itself";

    m_experiment.Document().SetReadOnlyFlag(true);
    m_pPage->NewAnimal(false);
    // The boxes were not cleared after the first call, so this also shows that the successful
    // addition raised none.
    EXPECT_EQ(std::vector<wxString>{"Read only"}, BoxTexts());
    EXPECT_EQ(3u, m_experiment.Animals().size());
    m_experiment.Document().SetReadOnlyFlag(false);
}

TEST_F(AnimalsPage, DeletionKeepsAnimalsWithTests)
{
    // Rex has a test: alone it is refused.
    SelectRows({RowOf("Rex")});
    m_pPage->DeleteSelectedAnimals();
    EXPECT_EQ(
        std::vector<wxString>{
            "This animal has already run several tests.\n\nYou must remove these tests first."},
        BoxTexts());
    EXPECT_EQ(2u, m_experiment.Animals().size());

    m_ui.Clear();
    // Rex has test 9 and Ada has none. The question counts both animals, but only Ada is deleted.
    SelectRows({RowOf("Rex"), RowOf("Ada")});
    m_ui.QueueAnswer(IDYES);
    m_pPage->DeleteSelectedAnimals();
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_TRUE(BoxTexts().front().StartsWith("Do you really want to delete these 2 animals?"))
        << BoxTexts().front();
    EXPECT_EQ((std::vector<wxString>{"Rex"}), Query("select Name from Animals"));
    EXPECT_EQ(1, List().GetItemCount());
}

TEST_F(AnimalsPage, MenusFollowTheSelectionAndTheClickedColumn)
{
    SelectRows({});
    // The caller owns the menu it gets, hence the unique_ptr.
    std::unique_ptr<wxMenu> list(m_pPage->MakeListMenu());
    EXPECT_FALSE(list->IsEnabled(platform::ToMenuId(CViewAnimals::ID_MENU_EDIT)));
    EXPECT_FALSE(list->IsEnabled(platform::ToMenuId(CViewAnimals::ID_MENU_DELETE)));
    EXPECT_TRUE(list->IsEnabled(platform::ToMenuId(CViewAnimals::ID_MENU_EXPORT)));
    // Editing is off for two rows as it is for none, while deleting accepts several.
    SelectRows({0, 1});
    list.reset(m_pPage->MakeListMenu());
    EXPECT_FALSE(list->IsEnabled(platform::ToMenuId(CViewAnimals::ID_MENU_EDIT)));
    EXPECT_TRUE(list->IsEnabled(platform::ToMenuId(CViewAnimals::ID_MENU_DELETE)));

    // Notes is a built-in column and no field, so there is nothing to edit behind it.
    std::unique_ptr<wxMenu> header(m_pPage->MakeHeaderMenu(List().FindColumn(CAnimalListCtrl::COL_NOTES)));
    EXPECT_FALSE(header->IsEnabled(platform::ToMenuId(CViewAnimals::ID_EDIT_FIELD)));
    // A field's column has the identifier 100 plus the field's id, so 105 is Weight, field 5.
    // FindColumn turns it into the position that the menu and DeleteField take.
    header.reset(m_pPage->MakeHeaderMenu(List().FindColumn(105)));
    EXPECT_TRUE(header->IsEnabled(platform::ToMenuId(CViewAnimals::ID_DELETE_FIELD)));
    EXPECT_EQ("Delete Field", header->GetLabelText(platform::ToMenuId(CViewAnimals::ID_DELETE_FIELD)));

    m_ui.QueueAnswer(IDYES);
    m_pPage->DeleteField(List().FindColumn(105));
    EXPECT_EQ(-1, List().FindColumn(105)) << "its column goes with it";
    EXPECT_EQ(nullptr, m_experiment.FindField(5));
}

TEST_F(AnimalsPage, ExportsWriteTheHeaderBlockThenTheList)
{
    const auto text = m_file.Dir().File("animals.csv");
    m_ui.QueueSavePath(wxString::FromUTF8(text.string()));
    m_pPage->ExportAnimals();
    std::ifstream in(text);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each cell ends with a semicolon, the last one too. Rex has seven cells, of which only the
    // name and the notes are filled. The text is searched for, since a header block comes before
    // the list.
    EXPECT_NE(std::string::npos, content.find("Name;Protocol;Arena;Notes;Weight;Sex;Origin;\n")) << content;
    EXPECT_NE(std::string::npos, content.find("Rex;;;calm;;;;\n")) << content;

    // An old workbook name is written as .xlsx, read back by another reader.
    const auto book = m_file.Dir().File("animals.xls");
    m_ui.QueueSavePath(wxString::FromUTF8(book.string()));
    m_ui.QueueAnswer(IDNO);
    m_pPage->ExportAnimals();
    // The script drops empty cells, so Rex shrinks to his name and notes, and Ada to her name
    // because her notes are empty. Rows that start with anything else, such as the header block,
    // are skipped.
    const std::string cells = testlib::RunPythonOnFile(
        m_file.Dir().File("animals.xlsx"),
        "import openpyxl\nws = openpyxl.load_workbook(path).active\n"
        "rows = [[c for c in r if c is not None] for r in ws.iter_rows(values_only=True)]\n"
        "print([r for r in rows if r and r[0] in ('Name', 'Rex', 'Ada')])\n");
    EXPECT_EQ(
        "[['Name', 'Protocol', 'Arena', 'Notes', 'Weight', 'Sex', 'Origin'], ['Rex', 'calm'], ['Ada']]\n",
        cells);
}

TEST_F(AnimalsPage, ScreenshotsInBothLanguages)
{
    for (const int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // The page was built once in SetUp, so its columns are loaded again after each change of
        // language.
        m_pPage->LoadColumnsLayout();
        SelectRows({0});
        // The condition is never true, so this handles events for the full 100 ms and gives the
        // window time to repaint.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        SaveScreenshot(m_pFrame, language == 1033 ? "animals-page-en" : "animals-page-fr");
    }
}

} // namespace
