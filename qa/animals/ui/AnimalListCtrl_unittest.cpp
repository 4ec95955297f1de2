/*
 * Drives the animal list control against a small experiment held in memory, on a real shown frame,
 * and checks column layouts, cell texts, sorting, selection, text export and pictures. The fixture
 * fills the experiment before it creates the list, because the list reads its columns and rows
 * from there. Tests then pass a layout text to SetColumnsLayout, call FillAnimals where the rows
 * must be rebuilt, and read the result through the fixture's helpers. A field's column id is 100
 * plus the field's id, so Weight (5) is column 105 and Sex (6) is 106.
 */
#include "animals/ui/AnimalListCtrl.h"

#include "controls/BigHeaderCtrl.h"
#include "testlib/GuiPump.h"

#include "AnimalsModel.h"
#include "AnimalsUiFixture.h"
#include "controls/Screenshot.h"

#include <wx/frame.h>
#include <wx/sizer.h>

namespace
{

using namespace animalsmodel;

// Protocols 3 (arenas "Left", "Right") and 4; a number field 5 "Weight", a list field 6 "Sex"
// whose choices run Male (20) then Female (21), a test field 7; five animals, some without
// values.
class AnimalList : public AnimalsUiTest
{
protected:
    void SetUp() override
    {
        // The base sets English texts and the resource folder first; the export test relies on the
        // English headings.
        AnimalsUiTest::SetUp();
        AddProtocol(m_Exp, 3, "Open field", {"Left", "Right"});
        AddProtocol(m_Exp, 4, "Maze");
        AddField(m_Exp, 5, kFieldNumeric, "Weight");
        AddField(m_Exp, 6, kFieldChoice, "Sex", {{20, "Male"}, {21, "Female"}});
        AddField(m_Exp, 7, kFieldText, "Dose", {}, kFieldOfTests);
        // Arena 1 is an index into the secondary arenas counted from 0, so Rex is in "Right"; -1
        // stands for the main arena.
        AddAnimal(m_Exp, 1, "Rex", 3, 1).SetFieldNumber(5, 30);
        AddAnimal(m_Exp, 2, "Ada", 4).SetFieldChoice(6, 21);
        AddAnimal(m_Exp, 3, "Zoe", 3, -1);
        // Bob has no protocol, so his arena cell stays empty although his arena is -1, like Ada's,
        // whose cell reads "Main arena".
        CAnimal& bob = AddAnimal(m_Exp, 4, "Bob");
        bob.SetFieldNumber(5, 4.5);
        bob.SetFieldChoice(6, 20);
        // The name holds both the export separator and quotes, for the quoting test.
        AddAnimal(m_Exp, 5, "Cy;d \"x\"").SetFieldNumber(5, 100);

        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Animals", wxPoint(20, 20), wxSize(900, 300));
        m_pList = new CAnimalListCtrl(m_pFrame, wxID_ANY, m_Exp);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pList, 1, wxEXPAND);
        m_pFrame->SetSizer(sizer);
        m_pFrame->Show();
        m_pFrame->Layout();
        testlib::PumpUntil([&] { return m_pList->IsShownOnScreen(); });
        // A null layout gives the default columns and leaves the animals in id order, which the
        // cell test counts on for its row numbers.
        m_pList->SetColumnsLayout(nullptr);
        m_pList->FillAnimals(true, -1);
    }
    void TearDown() override
    {
        // At once: a deferred destruction could paint the list after the experiment went.
        delete m_pFrame;
        // The screenshot test ends with French (1036) selected; the base puts English back for the
        // next test.
        AnimalsUiTest::TearDown();
    }

    // Takes the names from the animals behind the rows, not from the cells, so it shows the row
    // order whatever the columns are.
    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (long row = 0; row < static_cast<long>(m_pList->GetRowIds().size()); ++row)
            names.push_back(m_pList->GetAnimalAt(row)->m_Name);
        return names;
    }
    std::vector<int> ColumnIds() const
    {
        std::vector<int> ids;
        for (int c = 0; c < m_pList->GetColumnCount(); ++c)
            ids.push_back(m_pList->GetColumnId(c));
        return ids;
    }
    std::vector<wxString> Row(long row) const
    {
        std::vector<wxString> cells;
        for (int c = 0; c < m_pList->GetColumnCount(); ++c)
            cells.push_back(m_pList->GetItemText(row, c));
        return cells;
    }

    // The list reads this experiment live: an animal added later appears at the next FillAnimals.
    // It has to outlive the frame.
    CExperiment m_Exp;
    wxFrame* m_pFrame = nullptr;
    // A child of m_pFrame, destroyed with it; it must not be deleted on its own.
    CAnimalListCtrl* m_pList = nullptr;
};

// A layout text is a leading 0, the sort column, 1 for ascending or 0 for descending, then entries
// of id;shown;width. Entry 4 stands for the field columns as a group: hiding it removes both 105
// and 106.
TEST_F(AnimalList, LayoutTextsSetColumnsWidthsAndSort)
{
    struct Case
    {
        const char* layout;
        std::vector<int> columns;
        int sortColumn;
        bool ascending;
        // What the list writes back.
        const char* written;
    };
    // In the first case, "2|0" sorts by Arena descending and "1;0;100" hides Protocol but keeps
    // its width of 100. Columns without an entry are written back with their defaults, such as
    // 3;1;300, while a single field's entry appears only if it was given.
    const Case cases[] = {
        {"0|2|0|1;0;100|105;1;80|",
         {0, 2, 3, 105, 106},
         2,
         false,
         "0|2|0|0;1;150|1;0;100|2;1;150|3;1;300|4;1;200|105;1;80|"},
        // The Name column always starts as it is by default.
        {"0|-1|1|0;0;300|",
         {0, 1, 2, 3, 105, 106},
         -1,
         true,
         "0|-1|1|0;1;150|1;1;150|2;1;150|3;1;300|4;1;200|"},
        // A cut entry is dropped with everything after it; what came before stays.
        {"0|-1|1|3;0;90|1;0",
         {0, 1, 2, 105, 106},
         -1,
         true,
         "0|-1|1|0;1;150|1;1;150|2;1;150|3;0;90|4;1;200|"},
        {"0|-1|1|4;0;200|", {0, 1, 2, 3}, -1, true, "0|-1|1|0;1;150|1;1;150|2;1;150|3;1;300|4;0;200|"},
        {"", {0, 1, 2, 3, 105, 106}, -1, true, "0|-1|1|0;1;150|1;1;150|2;1;150|3;1;300|4;1;200|"},
        {"garbage", {0, 1, 2, 3, 105, 106}, -1, true, "0|-1|1|0;1;150|1;1;150|2;1;150|3;1;300|4;1;200|"},
    };
    // One list takes all the layouts in turn, so each call must also undo the previous one: the
    // second case expects Protocol back at 150 after the first hid it.
    for (const Case& c : cases)
    {
        const wxString layout = c.layout;
        m_pList->SetColumnsLayout(&layout);
        EXPECT_EQ(c.columns, ColumnIds()) << c.layout;
        EXPECT_EQ(c.sortColumn, m_pList->m_nSortColumn) << c.layout;
        EXPECT_EQ(c.ascending, m_pList->m_bAscending) << c.layout;
        EXPECT_EQ(c.written, m_pList->GetColumnsLayout()) << c.layout;
    }

    const wxString layout = "0|2|0|1;0;100|105;1;80|";
    m_pList->SetColumnsLayout(&layout);
    EXPECT_EQ(80, m_pList->GetColumnWidth(m_pList->FindColumn(105)));
    // Arena descending: Right, Main arena, Main arena, then the animals without one.
    EXPECT_EQ("Right", m_pList->GetItemText(0, m_pList->FindColumn(2)));
    m_pList->SetColumnWidth(m_pList->FindColumn(105), 133);
    // Stands for the event the header sends when the user lets go of a column edge.
    // ProcessWindowEvent runs the handlers at once, so the new width can be read from the layout
    // right after.
    wxHeaderCtrlEvent resized(wxEVT_HEADER_END_RESIZE, m_pList->GetHeader()->GetId());
    resized.SetEventObject(m_pList->GetHeader());
    resized.SetColumn(m_pList->FindColumn(105));
    resized.SetWidth(133);
    m_pList->GetHeader()->ProcessWindowEvent(resized);
    const wxString written = m_pList->GetColumnsLayout();
    EXPECT_TRUE(written.EndsWith("105;1;133|")) << written;
    m_pList->SetColumnsLayout(&written);
    EXPECT_EQ(133, m_pList->GetColumnWidth(m_pList->FindColumn(105)));
}

TEST_F(AnimalList, CellsOfEveryColumnKind)
{
    const long rex = 0;
    ASSERT_EQ("Rex", m_pList->GetAnimalAt(rex)->m_Name);
    EXPECT_EQ((std::vector<wxString>{"Rex", "Open field", "Right", "", "30", ""}), Row(rex));
    // Ada has no weight, yet her cell shows 0; the text export leaves the same value empty.
    EXPECT_EQ((std::vector<wxString>{"Ada", "Maze", "Main arena", "", "0", "Female"}), Row(1));
    EXPECT_EQ((std::vector<wxString>{"Bob", "", "", "", "4.5", "Male"}), Row(3));
    EXPECT_EQ(wxString(), m_pList->GetCellText(nullptr, 0));
    EXPECT_EQ(wxString(), m_pList->GetCellText(m_pList->GetAnimalAt(0), 107)) << "a test field";
    // 50 is neither a fixed column nor 100 plus a field's id, so the text is empty.
    EXPECT_EQ(wxString(), m_pList->GetCellText(m_pList->GetAnimalAt(0), 50));
}

// Weights compare as numbers: 4.5, 30, 100, where text order would put 100 first. Ada and Zoe have
// none and follow by name. Descending is the exact reverse, so the animals without a value then
// come first.
TEST_F(AnimalList, SortsPutMissingValuesLastAscendingAndFollowTheChoiceOrder)
{
    struct Case
    {
        int column;
        bool ascending;
        std::vector<wxString> names;
    };
    const Case cases[] = {
        {0, true, {"Ada", "Bob", "Cy;d \"x\"", "Rex", "Zoe"}},
        {0, false, {"Zoe", "Rex", "Cy;d \"x\"", "Bob", "Ada"}},
        // Without value, by name after all others.
        {105, true, {"Bob", "Rex", "Cy;d \"x\"", "Ada", "Zoe"}},
        {105, false, {"Zoe", "Ada", "Cy;d \"x\"", "Rex", "Bob"}},
        // Male comes before Female in the field, whatever their texts.
        {106, true, {"Bob", "Ada", "Cy;d \"x\"", "Rex", "Zoe"}},
        // Only a layout names such a column: by id in either direction.
        {50, false, {"Rex", "Ada", "Zoe", "Bob", "Cy;d \"x\""}},
    };
    for (const Case& c : cases)
    {
        // No column entries follow the sort, so the columns themselves stay at their defaults.
        const wxString layout = wxString::Format("0|%d|%d|", c.column, c.ascending ? 1 : 0);
        m_pList->SetColumnsLayout(&layout);
        m_pList->FillAnimals(false, -1);
        EXPECT_EQ(c.names, Names()) << layout;
    }

    // Header clicks: another column sorts in the same direction, the same one turns it.
    const wxString byName = "0|0|1|";
    m_pList->SetColumnsLayout(&byName);
    // ClickColumn takes a position, not an id, hence FindColumn.
    m_pList->ClickColumn(m_pList->FindColumn(105));
    EXPECT_EQ(105, m_pList->m_nSortColumn);
    EXPECT_TRUE(m_pList->m_bAscending);
    m_pList->ClickColumn(m_pList->FindColumn(105));
    EXPECT_FALSE(m_pList->m_bAscending);
    // The click alone reorders the rows, with no FillAnimals. Zoe, last in ascending order for
    // want of a weight, is now first.
    EXPECT_EQ(wxString("Zoe"), Names().front());
}

TEST_F(AnimalList, RefillKeepsTheSelectionOrSelectsTheGivenAnimal)
{
    const wxString byName = "0|0|1|";
    m_pList->SetColumnsLayout(&byName);
    m_pList->FillAnimals(false, -1);
    // By name, rows 0 and 3 are Ada and Rex.
    m_pList->SetItemState(0, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
    m_pList->SetItemState(3, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
    // Abe sorts before Ada and shifts every row by one, so a selection kept by row number would
    // land on Abe and Cy.
    AddAnimal(m_Exp, 6, "Abe");
    m_pList->FillAnimals(false, -1);
    auto selectedNames = [&]
    {
        std::vector<wxString> names;
        for (const long row : m_pList->GetSelectedItems())
            names.push_back(m_pList->GetAnimalAt(row)->m_Name);
        return names;
    };
    EXPECT_EQ((std::vector<wxString>{"Ada", "Rex"}), selectedNames()) << "they moved with their rows";
    // An id other than -1 replaces the old selection: only Bob, animal 4, stays selected.
    m_pList->FillAnimals(false, 4);
    EXPECT_EQ((std::vector<wxString>{"Bob"}), selectedNames());
    EXPECT_EQ(1, m_pList->GetSelectedCount());
}

TEST_F(AnimalList, TextExportHasACellPerColumnOnEveryLineAndQuotesWhatWouldSplit)
{
    const wxString byName = "0|0|1|";
    m_pList->SetColumnsLayout(&byName);
    m_pList->FillAnimals(false, -1);
    const wxString text = m_pList->ExportToText(';');
    // The 0 turns off wxSplit's escape character, so a backslash would be plain text. Seven pieces
    // are the heading, five animals and the empty piece after the last line break.
    const wxArrayString lines = wxSplit(text, '\n', 0);
    ASSERT_EQ(7u, lines.size());
    EXPECT_EQ("Name;Protocol;Arena;Notes;Weight;Sex;", lines[0]);
    EXPECT_EQ("Ada;Maze;Main arena;;;Female;", lines[1]) << "no value: an empty cell, not 0";
    // The name is put in quotes and its own quotes are doubled. Three empty cells follow, then the
    // weight and an empty Sex; each cell, even the last, ends with the separator.
    EXPECT_EQ("\"Cy;d \"\"x\"\"\";;;;100;;", lines[3]);
    EXPECT_EQ("", lines[6]);
    EXPECT_EQ("Bob\t\t\t\t4.5\tMale\t", wxSplit(m_pList->ExportToText('\t'), '\n', 0)[2]);
}

TEST_F(AnimalList, ScreenshotsInBothLanguages)
{
    for (const int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        m_pFrame->SetSize(wxSize(700, 200));
        // Notes is only 60 wide, so the long note set below shows how a cut text is drawn.
        const wxString layout = "0|105|1|3;1;60|";
        m_Exp.Animals().front()->m_Notes = "A very long note that cannot fit in its column";
        m_pList->SetColumnsLayout(&layout);
        m_pList->FillAnimals(true, 1);
        // The condition is never true, so events are handled for the full 100 ms and the list can
        // paint before the picture is taken.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        SaveScreenshot(m_pFrame, language == 1033 ? "animal-list-en" : "animal-list-fr");
    }
}

} // namespace
