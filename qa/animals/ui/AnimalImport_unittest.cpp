/*
 * Checks the import of animals from text files and workbooks into an experiment, both by running
 * CAnimalImport directly and through its dialog. A test writes a small file and imports it, then
 * compares the log, the counters, the database rows and the animals in memory; rows and memory
 * have to agree after a success as after a cancel. The expected values rest on the fixture's
 * experiment: animals 1 Rex and 2 Ada, protocols 3 and 4, field 5 for the weight and 6 for the
 * sex, so a first created animal gets id 3.
 */
#include "animals/ui/AnimalImport.h"
#include "animals/ui/DlgImportAnimals.h"

#include "testlib/GuiPump.h"
#include "testlib/Workbooks.h"

#include "ExperimentFixture.h"
#include "controls/DialogDriver.h"
#include "controls/DlgProgress.h"
#include "controls/Screenshot.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/gauge.h>

#include <fstream>

namespace
{

class AnimalImportTest : public ExperimentUiTest
{
protected:
    // Written in binary mode so that line ends, byte-order marks, NULs and broken UTF-8 reach the
    // file exactly as the test spells them.
    wxString WriteText(const std::string& name, const std::string& bytes)
    {
        const auto path = m_file.Dir().File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return wxString::FromUTF8(path.string());
    }
    // Takes the rows as a Python list literal, which is pasted into a script. The extension picks
    // the library: xlwt writes the old .xls format, openpyxl the .xlsx one.
    wxString WriteBook(const std::string& name, const std::string& rows)
    {
        const auto path = m_file.Dir().File(name);
        const bool xls = name.size() > 4 &&
                         (name.substr(name.size() - 4) == ".xls" || name.substr(name.size() - 4) == ".XLS");
        const std::string script =
            xls ? "import xlwt\nwb = xlwt.Workbook()\nws = wb.add_sheet('Sheet1')\nfor r, row in enumerate(" +
                      rows + "):\n    for c, v in enumerate(row):\n        ws.write(r, c, v)\nwb.save(path)\n"
                : "import openpyxl\nwb = openpyxl.Workbook()\nws = wb.active\nfor row in " + rows +
                      ":\n    ws.append(row)\nwb.save(path)\n";
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and this
        // function has to return the path.
        EXPECT_TRUE(testlib::WriteWorkbookWithPython(path, script)) << name;
        return wxString::FromUTF8(path.string());
    }
    // The log, one text a line.
    wxString Run(const wxString& path, bool workbook, const CAnimalImport::tLimits* limits = nullptr)
    {
        wxString log;
        // The importer hands over each text with the number of line breaks to put after it.
        CAnimalImport import(m_experiment,
                             [&](const wxString& text, int breaks) { log += text + wxString('\n', breaks); });
        if (limits)
            import.m_Limits = *limits;
        import.Run(path, workbook);
        // The importer ends with this call, so its counters are copied to the fixture. They
        // describe the latest Run and do not add up over several.
        m_nCreated = import.m_nCreated;
        m_nUpdated = import.m_nUpdated;
        m_nErrors = import.m_nErrors;
        return log;
    }
    // The animals as the database holds them, one text a row with '|' between columns. Taken
    // before and after an import, it shows whether something was written.
    std::vector<wxString> Animals() const
    {
        return Query("select Id, Name, Notes, Fields, DefaultArena from Animals order by Id");
    }

    int m_nCreated = 0;
    int m_nUpdated = 0;
    int m_nErrors = 0;
};

TEST_F(AnimalImportTest, TextRowsCreateAnimalsWithTheirValues)
{
    // The weight has a decimal comma, and is stored as 12.500000. The empty third line is passed
    // over but still counted, which makes the nameless row number 4.
    const wxString path = WriteText("animals.txt", "Name;Notes;Weight\nTom;calm;12,5\n\n;no name;3\n");
    const wxString log = Run(path, false);
    EXPECT_EQ(1, m_nCreated);
    // The one error is Tom's missing protocol: the experiment has two, so none can be assumed. Tom
    // is created all the same, and the nameless row is skipped without being counted.
    EXPECT_EQ(1, m_nErrors) << log;
    EXPECT_TRUE(log.Contains("Row 2: no protocol given, and the experiment has not exactly one")) << log;
    EXPECT_TRUE(log.Contains("Row 2: animal 'Tom' created.")) << log;
    EXPECT_TRUE(log.Contains("Row 4: no name, the row is skipped.")) << "the line's number: " << log;
    EXPECT_TRUE(log.EndsWith("Summary : 1 error, 1 animal created.")) << log;
    EXPECT_EQ((std::vector<wxString>{"3|Tom|calm|5;1;12.500000|"}),
              Query("select Id, Name, Notes, Fields from Animals where Name='Tom'"));
    // The list in memory has to hold the new animal too, not just the file.
    EXPECT_EQ(12.5, m_experiment.FindAnimalFieldContent(3, 5)->m_dValue);
}

TEST_F(AnimalImportTest, HeaderFaultsAbandonBeforeAnyWrite)
{
    struct Case
    {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        // The blank after the separator belongs to the column's name.
        {"Name; Notes\nTom;x\n", "The column ' Notes' names nothing"},
        {"Notes;Weight\nx;1\n", "The file has no column of names"},
        {"Name Notes\nTom x\n", "The first row names no column."},
        {"\n\n", "The first row names no column."},
    };
    // Taken once for all cases: as none of them may write, the rows stay the same from one to the
    // next.
    const std::vector<wxString> before = Animals();
    for (const Case& c : cases)
    {
        const wxString log = Run(WriteText("header.txt", c.file), false);
        EXPECT_TRUE(log.Contains(c.logged)) << log;
        EXPECT_EQ(0, m_nCreated) << c.file;
        EXPECT_EQ(before, Animals()) << c.file;
    }
    // A header fault is reported even when no row follows, and counts as one error.
    EXPECT_TRUE(
        Run(WriteText("header.txt", "Name; Notes\n"), false).Contains("The import is abandoned: 1 error"));
}

TEST_F(AnimalImportTest, SeparatorIsTheOneTheHeaderHoldsMore)
{
    // Two tabs against three ";": cells go by ";".
    Run(WriteText("tabs.txt", "Name;Notes;Origin\tx\ty;\nTom;a\tb;c\n"), false);
    // "Origin\tx\ty" names nothing: abandoned.
    EXPECT_EQ(0, m_nCreated);
    // Two tabs against one ';', so this time the cells go by tabs and the third column is called
    // "Origin;x".
    Run(WriteText("tabs.txt", "Name\tNotes\tOrigin;x\nTom\ta;b\tc\n"), false);
    EXPECT_EQ(0, m_nCreated) << "\"Origin;x\" names nothing either";
    // The header alone decides. It holds a tab and no ';', so the ';' in Tom's row stays part of
    // his notes.
    Run(WriteText("tabs.txt", "Name\tNotes\nTom\ta;b\n"), false);
    EXPECT_EQ((std::vector<wxString>{"a;b"}), Query("select Notes from Animals where Name='Tom'"));
}

TEST_F(AnimalImportTest, ASecondRunChangesNothingAndAnUpdateKeepsWhatTheFileLacks)
{
    const wxString path =
        WriteText("animals.txt", "Name;Sex;Protocol;Arena\nTom;female;open field;right\nAda;Male;Maze;\n");
    // Names are matched without regard to case: "female" finds choice 21, "open field" protocol 3
    // and "right" arena 1. Ada exists and is updated. Her arena cell is empty, so she gets
    // protocol 4 with -1, the main arena.
    const wxString first = Run(path, false);
    EXPECT_EQ(1, m_nCreated) << first;
    EXPECT_EQ(1, m_nUpdated) << first;
    EXPECT_TRUE(first.Contains("Row 3: no arena of the protocol matches; the main arena is used.")) << first;
    const std::vector<wxString> after = Animals();
    EXPECT_EQ((std::vector<wxString>{"1|Rex|calm||", "2|Ada||6;2;20||0,4,-1", "3|Tom||6;2;21||0,3,1"}),
              after);

    // The same file again. The values it gives are now the stored ones, so both rows count as
    // unchanged and neither counter moves, Ada's empty arena cell included.
    const wxString second = Run(path, false);
    EXPECT_EQ(0, m_nCreated);
    EXPECT_EQ(0, m_nUpdated);
    EXPECT_TRUE(second.Contains("Row 2: animal 'Tom' unchanged.")) << second;
    EXPECT_TRUE(second.Contains("Row 3: animal 'Ada' unchanged.")) << second;
    EXPECT_EQ(after, Animals());

    // Rex keeps its notes and size: the file names neither.
    Run(WriteText("weights.txt", "Name;Weight\nRex;31\n"), false);
    // A column the file lacks is left as it is; it is not taken for an empty value.
    EXPECT_EQ(1, m_nUpdated);
    EXPECT_EQ((std::vector<wxString>{"calm|5;1;31.000000||Exp"}),
              Query("select Notes, Fields, AnimalSize from Animals where Id=1"));
    EXPECT_EQ("calm", m_experiment.FindAnimal(1)->m_Notes);
}

TEST_F(AnimalImportTest, AnArenaBeforeItsProtocolStillCounts)
{
    // An arena name means something only within a protocol, so it has to wait until the whole row
    // is read. "Left" is arena 0 of protocol 3.
    Run(WriteText("arena.txt", "Arena;Name;Protocol\nLeft;Tom;Open field\n"), false);
    EXPECT_EQ(0, m_nErrors);
    EXPECT_EQ((std::vector<wxString>{"0,3,0"}), Query("select DefaultArena from Animals where Name='Tom'"));
}

TEST_F(AnimalImportTest, ExportedTextReadsBack)
{
    // A byte-order mark, CRLF line ends and the export's quoting, with a line break inside a cell.
    const std::string file = "\xEF\xBB\xBFName;Notes;\r\n\"Tom;<b>x</b>\";\"two\r\nlines \"\"here\"\"\";\r\n";
    // The header ends in a ';', which makes a last column without a name. That is accepted, unlike
    // a column with an unknown name.
    const wxString log = Run(WriteText("export.csv", file), false);
    EXPECT_EQ(1, m_nCreated) << log;
    // Inside quotes the ';' is text, a doubled quote stands for one, and the CRLF is stored as a
    // single line feed.
    EXPECT_EQ((std::vector<wxString>{"Tom;<b>x</b>|two\nlines \"here\""}),
              Query("select Name, Notes from Animals where Id=3"));
    EXPECT_TRUE(log.Contains("animal 'Tom;<b>x</b>' created")) << "logged as it stands: " << log;
}

TEST_F(AnimalImportTest, MalformedRowsAreLoggedAndSkipped)
{
    // 5 + 70 * 1024 = 71,685 bytes, above the limit of 64 KiB, which is 65,536.
    const std::string longLine = "Long;" + std::string(70 * 1024, 'x');
    // The unclosed quote comes last because it swallows what follows, Kim's row included. Put
    // earlier, it would hide the other faults.
    const std::string file = "Name;Notes\nTom;ok\nBad\xFF\xFE;x\n" + longLine + "\n\"Open;x\nKim;fine\n";
    const wxString log = Run(WriteText("faults.txt", file), false);
    EXPECT_TRUE(log.Contains("Row 3 cannot be read (its text is not UTF-8): it is skipped.")) << log;
    EXPECT_TRUE(log.Contains("Row 4 cannot be read (the line is longer than 64 KiB)")) << log;
    EXPECT_TRUE(log.Contains("cannot be read (a quoted cell is not closed)")) << log;
    EXPECT_EQ(1, m_nCreated) << "the open quote takes the rest of the file";
    EXPECT_EQ(4, m_nErrors) << "the three skipped rows and Tom's missing protocol";
    EXPECT_EQ(1u, Query("select Id from Animals where Name='Tom'").size());
}

TEST_F(AnimalImportTest, WorkbooksOfBothKindsWithNumbersAsTextAndFormulasRefused)
{
    // Numeric cells under Name and Notes are read as text, 12 becoming "12". None leaves the
    // name's cell empty, so that row is skipped like a nameless line of a text file.
    const wxString xlsx = WriteBook("animals.xlsx", "[['Name', 'Weight', 'Notes'], [12, 7.25, 3], ['Kim', "
                                                    "'=1+1', 'x'], [None, 4, 'no name'], ['Lou', 2, '']]");
    const wxString log = Run(xlsx, true);
    EXPECT_TRUE(log.Contains("Row 3 cannot be read (a cell holds a formula): it is skipped.")) << log;
    EXPECT_TRUE(log.Contains("Row 4: no name, the row is skipped.")) << log;
    EXPECT_EQ(2, m_nCreated) << log;
    // Ids above 2 leave out the two animals the experiment starts with.
    EXPECT_EQ((std::vector<wxString>{"12|3|5;1;7.250000|", "Lou||5;1;2.000000|"}),
              Query("select Name, Notes, Fields from Animals where Id>2 order by Id"));

    // Tries several things at once: an upper-case extension, the French "nom" as a header, and
    // "sex" in lower case.
    const wxString xls = WriteBook("OLD.XLS", "[['nom', 'sex'], ['Max', 'Female']]");
    Run(xls, true);
    EXPECT_EQ(1, m_nCreated);
    EXPECT_EQ((std::vector<wxString>{"6;2;21|"}), Query("select Fields from Animals where Name='Max'"));
}

TEST_F(AnimalImportTest, RefusalsLeaveTheRowsAsTheyWere)
{
    const wxString text = WriteText("ok.txt", "Name;Notes\nTom;a\nKim;b\n");
    const wxString wide = WriteText("wide.txt", "Name;Notes;Origin\nTom;a;b\n");
    // Begins with the signature of a zip archive, as a real .xlsx does, so a look at the first
    // bytes is not enough to refuse it.
    const wxString garbage = WriteText("garbage.xlsx", "PK\x03\x04 this is no workbook at all");
    const wxString rows = WriteBook("rows.xlsx", "[['Name'], ['a'], ['b'], ['c'], ['d']]");
    // Each set of limits lowers one value and leaves the others at their defaults, so a refusal
    // can be put down to that one.
    CAnimalImport::tLimits small;
    // The text file has 23 bytes. The message gives the limit in megabytes, where 10 bytes show as
    // 0.
    small.m_nMaxBytes = 10;
    CAnimalImport::tLimits fewRows;
    fewRows.m_nMaxRows = 1;
    CAnimalImport::tLimits fewColumns;
    fewColumns.m_nMaxColumns = 2;
    struct Case
    {
        const char* what;
        wxString path;
        bool workbook;
        const CAnimalImport::tLimits* limits;
        const char* logged;
    };
    const Case cases[] = {
        {"too large", text, false, &small, "The file is larger than 0 MB"},
        {"too many rows", text, false, &fewRows, "The file holds more than 1 rows"},
        {"too many rows of a sheet, stopped while reading", rows, true, &fewRows,
         "The file holds more than 1 rows"},
        {"too many columns", wide, false, &fewColumns, "The file holds more than 2 columns"},
        {"garbage", garbage, true, nullptr, "The file 'garbage.xlsx' cannot be read"},
        {"missing", "/nonexistent/none.txt", false, nullptr, "The file 'none.txt' cannot be read"},
    };
    const std::vector<wxString> before = Animals();
    for (const Case& c : cases)
    {
        const wxString log = Run(c.path, c.workbook, c.limits);
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log;
        EXPECT_EQ(before, Animals()) << c.what;
    }
    m_experiment.Document().SetReadOnlyFlag(true);
    // Compared whole: on a read-only document the log holds this one line and nothing about the
    // file or its rows.
    EXPECT_EQ("Read only\n", Run(text, false));
    m_experiment.Document().SetReadOnlyFlag(false);
    EXPECT_EQ(before, Animals());
}

TEST_F(AnimalImportTest, TheDialogRunsOnceShownAndLogsInTheInterfaceLanguage)
{
    // "Nom" is understood with the English interface as well as the French one, so a file does not
    // depend on the language it is imported under.
    const wxString path = WriteText("animals.txt", "Nom;Notes\nTom;<b>x</b>\n");
    for (const int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgImportAnimals dlg(nullptr, m_experiment, path, false);
        dlg.Show();
        // Show returns before the import is over, so events are pumped until the dialog reports
        // that it has run. An ASSERT, since the log would be incomplete otherwise.
        ASSERT_TRUE(testlib::PumpUntil([&] { return dlg.HasRun(); }));
        EXPECT_FALSE(dlg.IsRunning());
        const wxString log = dlg.GetLog();
        EXPECT_TRUE(
            log.StartsWith(language == 1033 ? "Import of the animals of '" : "Importation des animaux de '"))
            << log;
        // The second round finds Tom as the first one left him, so French says "inchangé" where
        // English says "created".
        EXPECT_TRUE(log.Contains(language == 1033 ? "animal 'Tom' created" : "animal 'Tom' inchangé")) << log;
        SaveScreenshot(&dlg, language == 1033 ? "import-animals-en" : "import-animals-fr");
    }
}

// Row numbers as the user's spreadsheet or editor shows them, a NUL inside a cell told rather
// than the cell cut there, and every row skipped for a fault counted among the errors.
TEST_F(AnimalImportTest, RowNumbersNulsAndErrorsAsTheUserSeesThem)
{
    // Builds the workbook from raw XML, which lets a test choose the row numbers and write a NUL
    // as the two escapes below.
    auto book = [&](const std::string& name, const std::string& rows)
    {
        const auto path = m_file.Dir().File(name);
        EXPECT_TRUE(testlib::WriteXlsxPackage(path, testlib::OneSheetBook(testlib::Once(rows))));
        return wxString::FromUTF8(path.string());
    };
    auto text = [](const char* t) { return "<is><t>" + std::string(t) + "</t></is>"; };
    // Writes a row under the number it is given, so a sheet can start at row 3 or leave out row 5.
    // Columns count up from A by single letters, which is enough for 26 cells.
    auto row = [&](int r, std::initializer_list<const char*> cells)
    {
        std::string xml = "<row r=\"" + std::to_string(r) + "\">";
        char col = 'A';
        for (const char* cell : cells)
            xml += std::string("<c r=\"") + col++ + std::to_string(r) + "\" t=\"inlineStr\">" + text(cell) +
                   "</c>";
        return xml + "</row>";
    };
    struct Case
    {
        const char* what;
        wxString path;
        bool workbook;
        std::vector<const char*> logged;
        int created;
        int errors;
    };
    // The errors include the missing protocol of each animal created: the first case has two from
    // Tom and Kim, none from the nameless row 5. The text with a NUL is built with its length, 26,
    // because a string made from the bare literal would end at the NUL.
    const Case cases[] = {
        {"a sheet whose header is its third row",
         book("third.xlsx", row(3, {"Name", "Notes"}) + row(4, {"Tom", "x"}) + row(6, {"Kim", "y"})),
         true,
         {"Row 4: animal 'Tom' created.", "Row 5: no name, the row is skipped.",
          "Row 6: animal 'Kim' created."},
         2,
         2},
        {"a NUL in a sheet's cell, written both ways",
         book("nul.xlsx", row(1, {"Name", "Notes"}) + row(2, {"Tom", "a_x0000_b"}) +
                              row(3, {"Kim", "c&#0;d"}) + row(4, {"Lou", "fine"})),
         true,
         {"Row 2 cannot be read (a cell holds a NUL character): it is skipped.",
          "Row 3 cannot be read (a cell holds a NUL character): it is skipped.",
          "Row 4: animal 'Lou' created.", "Summary : 3 errors, 1 animal created."},
         1,
         3},
        {"a NUL in a text line, after an empty line",
         WriteText("nul.txt", std::string("Name;Notes\n\nTom;a\0b\nKim;k\n", 26)),
         false,
         {"Row 3 cannot be read (a cell holds a NUL character): it is skipped.",
          "Row 4: animal 'Kim' created."},
         1,
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString log = Run(c.path, c.workbook);
        for (const char* line : c.logged)
            EXPECT_TRUE(log.Contains(line)) << line << "\n" << log;
        EXPECT_EQ(c.created, m_nCreated) << log;
        EXPECT_EQ(c.errors, m_nErrors) << log;
        // "a" and "c" are what the notes would be if a reader stopped at the NUL.
        EXPECT_TRUE(Query("select Name from Animals where Notes in ('a', 'c')").empty())
            << "a row with a NUL is not imported cut at it";
        // Takes the created animals out of the file and out of the list, and both are needed: Kim
        // appears again in a later case and has to be created there, not found.
        testlib::ExecuteSql(m_experiment.GetWorkingPath(), {"delete from Animals where Id > 2"});
        m_experiment.Animals().RemoveIf([](const CAnimal& animal) { return animal.m_Id > 2; });
    }
}

// All rows go in one transaction: a cancel at any point, in the reading or among the rows,
// leaves the experiment file and the experiment's list as they were.
TEST_F(AnimalImportTest, ACancelLeavesNothing)
{
    // An update of Rex comes before 2,000 new animals, so a cancel has to undo both kinds of
    // change.
    std::string file = "Name;Notes\nRex;changed\n";
    for (int i = 0; i < 2000; ++i)
        file += "Animal " + std::to_string(i) + ";n\n";
    const wxString path = WriteText("many.txt", file);
    const std::vector<wxString> before = Animals();
    // The callback returns false on the call with this number: with 5 it lets four calls pass and
    // cancels at the fifth. With 1 the first call cancels.
    for (const int stopAt : {1, 2, 5})
    {
        SCOPED_TRACE(stopAt);
        wxString log;
        // Run is taken apart here into Prepare, Work and Finish, in that order, because Work takes
        // the callback that can cancel.
        CAnimalImport import(m_experiment, [&](const wxString& text, int) { log += text; });
        import.Prepare();
        int calls = 0;
        import.Work(path, false, [&](const wxString&, int) { return ++calls < stopAt;
    });
    import.Finish();
    EXPECT_TRUE(import.m_bCancelled);
    EXPECT_EQ(0, import.m_nCreated);
    EXPECT_TRUE(log.EndsWith("The import was cancelled: no animal was created or changed.\n")) << log;
    EXPECT_EQ(before, Animals());
    // The list in memory is checked beside the rows, since a cancel that undid the file alone
    // would leave the two apart.
    EXPECT_EQ(2u, m_experiment.Animals().size());
    EXPECT_EQ("calm", m_experiment.FindAnimal(1)->m_Notes);
}
// Uncancelled, the same file goes in whole, and the list follows the file.
CAnimalImport import(m_experiment, [](const wxString&, int) {});
import.Prepare();
    import.Work(path, false, [](const wxString&, int) { return true;
    } // namespace
);
import.Finish();
// Rex is counted as updated and the rest as created, and the two animals from before bring the
// total to 2,002.
EXPECT_EQ(2000, import.m_nCreated);
EXPECT_EQ(1, import.m_nUpdated);
EXPECT_EQ(2002u, Animals().size());
// An ASSERT because the lines below dereference entries of this list.
ASSERT_EQ(2002u, m_experiment.Animals().size());
EXPECT_EQ("changed", m_experiment.FindAnimal(1)->m_Notes);
// The last animal of the list carries the highest id in the file, so new animals join the list
// under the ids the database gave them.
EXPECT_EQ(Query("select max(Id) from Animals").front(),
          wxString::Format("%d", m_experiment.Animals().back()->m_Id));
}

// The dialog imports on a worker under the progress window; its Cancel leaves nothing.
TEST_F(AnimalImportTest, TheProgressWindowsCancelLeavesNothing)
{
    std::string file = "Name;Notes\n";
    // Long enough that the window is up well after the screenshot.
    for (int i = 0; i < 60000; ++i)
        file += "Mouse " + std::to_string(i) + ";n\n";
    const wxString path = WriteText("many.txt", file);
    // Serves both rounds: the first is cancelled, so the second starts from the same rows.
    const std::vector<wxString> before = Animals();
    for (const int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgImportAnimals dlg(nullptr, m_experiment, path, false);
        // Set up before the dialog is shown, so that it is already watching when the progress
        // window appears. The first function is polled until it returns true, then the second
        // acts.
        DialogDriver driver(
            []
            {
                // The window may not exist yet at a given look, so null means "not yet" and is no
                // failure.
                CDlgProgress* progress = FindShown<CDlgProgress>();
                // As soon as it moves: a loaded machine may let the worker run far between looks.
                return progress != nullptr && progress->GetProgress()->GetValue() > 0;
            },
            [language]
            {
                CDlgProgress* progress = FindShown<CDlgProgress>();
                // Cancel first: the picture may take a while on a shared display, and the worker
                // runs on meanwhile.
                Click(progress->GetCancel());
                SaveScreenshot(progress, language == 1033 ? "import-progress-en" : "import-progress-fr");
            });
        dlg.Show();
        // Waits up to a minute, since a large file and a screenshot are handled before the dialog
        // is done.
        ASSERT_TRUE(testlib::PumpUntil([&] { return dlg.HasRun(); }, std::chrono::seconds(60)));
        // Without this an import that ended before the click would be harder to tell from a cancel
        // that went wrong.
        EXPECT_TRUE(driver.Ran());
        EXPECT_TRUE(dlg.GetLog().Contains(language == 1033 ? "The import was cancelled: no animal was created"
                                                           : "L'importation a été annulée : aucun animal"))
            << dlg.GetLog();
        EXPECT_EQ(before, Animals());
        EXPECT_EQ(2u, m_experiment.Animals().size());
    }
    // The language is shared by the whole program, so it is set back to English for the tests that
    // run after this one.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
