/*
 * Checks the behaviour export in its two forms, a workbook with one sheet per behaviour and a text
 * with one block per behaviour. The fixture scores one behaviour twice, gives a second an empty
 * list and leaves a third without a list. The workbook is saved and read back with openpyxl, while
 * the text is searched directly. Both forms are also run with a null test.
 */
#include "reports/BehaviorExport.h"

#include "GridFixture.h"

#include "experiment/TestRecord.h"
#include "platform/WorkbookReader.h"
#include "protocol/Behavior.h"
#include "protocol/RecBehavior.h"

#include "testlib/TempDir.h"
#include "testlib/Workbooks.h"

#include <gtest/gtest.h>

namespace
{

class BehaviorExportFixture : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        AddBehavior(1, "a/b:c");
        AddBehavior(2, "Grooming");
        AddBehavior(3, "Never scored");
        m_Test.m_Id = 1;
        m_Test.m_Title = "t1";
        m_Test.m_IdProtocol = 3;
        // Occurrences are start and end in milliseconds: 61234 to 122468 comes back as 61.234 s to
        // 122.468 s, a duration of 61.234 s.
        auto list = std::make_unique<CListRecBehavior>(3, 1, 'A', 0);
        list->InsertOccurrence({61234, 122468});
        list->InsertOccurrence({200000, 200500});
        m_Test.m_RecBehaviors.m_Lists.push_back(std::move(list));
        // Behaviour 2 has a list without occurrences and still gets its sheet.
        m_Test.m_RecBehaviors.m_Lists.push_back(std::make_unique<CListRecBehavior>(3, 2, 'B', 0));
        m_Test.m_RecBehaviors.m_IdProtocol = 3;
    }
    void AddBehavior(int id, const char* name)
    {
        auto behavior = std::make_unique<CBehavior>();
        behavior->m_Id = id;
        behavior->m_IdProtocol = 3;
        behavior->m_Name = name;
        m_Exp.Protocols()[0]->m_Behaviors.m_Items.push_back(std::move(behavior));
    }

    CTestRecord m_Test;
    testlib::TempDir m_Dir;
};

TEST_F(BehaviorExportFixture, OneSheetPerBehaviourInComboOrder)
{
    platform::WorkbookWriter book;
    ASSERT_TRUE(WriteBehaviorWorkbook(m_Exp, &m_Test, {2, 1, 99}, book));
    ASSERT_EQ(book.SheetCount(), 2u) << "an id not in the protocol is skipped";
    EXPECT_EQ(book.Sheet(0).Name(), "Grooming");
    // Excel allows neither a slash nor a colon in a sheet name, so both become underscores; the
    // title line inside the sheet keeps a/b:c.
    EXPECT_EQ(book.Sheet(1).Name(), "a_b_c");
    wxString error;
    const auto path = m_Dir.File("b.xlsx");
    ASSERT_TRUE(book.Save(path.string(), error)) << error;
    // The script drops blank rows and finds the first occurrence by the 1 in column A, so it does
    // not depend on the number of lines above. The last number printed, 2, shows that nothing
    // follows the two occurrences.
    const std::string read = testlib::RunPythonOnFile(path, R"(
import openpyxl
ws = openpyxl.load_workbook(path)['a_b_c']
rows = [r for r in ws.iter_rows(values_only=True) if any(v is not None for v in r)]
start = [i for i, r in enumerate(rows) if r[0] == 1][0]
print(rows[start - 2][:2])
print(rows[start - 1][:4])
print(rows[start][:4], ws.cell(row=ws.max_row, column=2).number_format)
print(len(rows) - start)
)");
    EXPECT_EQ(
        read,
        "('Behaviour :', 'a/b:c')\n(None, 'Start', 'End', 'Duration')\n"
        "(1, datetime.timedelta(seconds=61, microseconds=234000), datetime.timedelta(seconds=122, "
        "microseconds=468000), datetime.timedelta(seconds=61, microseconds=234000)) [h]:mm:ss.000\n2\n");

    platform::WorkbookWriter none;
    EXPECT_FALSE(WriteBehaviorWorkbook(m_Exp, nullptr, {1}, none));
    EXPECT_EQ(none.SheetCount(), 0u);
}

TEST_F(BehaviorExportFixture, TextLinesEndWithTheSeparator)
{
    const wxString text = BehaviorExportText(m_Exp, &m_Test, {1, 3}, '\t');
    EXPECT_NE(text.Find("\nBehaviour : a/b:c\n\n\tStart\tEnd\tDuration\t\n1\t00:01:01 234\t00:02:02 468\t"
                        "00:01:01 234\t\n2\t00:03:20 000\t00:03:20 500\t00:00:00 500\t\n"),
              wxNOT_FOUND)
        << text;
    EXPECT_TRUE(text.EndsWith("\nBehaviour : Never scored\n\n\tStart\tEnd\tDuration\t\n"))
        << "titles, no line";
    const wxString alone = BehaviorExportText(m_Exp, nullptr, {1}, ';');
    EXPECT_EQ(alone.Find("Behaviour"), wxNOT_FOUND) << "without a test, the experiment's lines only";
    EXPECT_NE(alone.Find("Number of tests"), wxNOT_FOUND);
}

} // namespace
