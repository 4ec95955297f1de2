/*
 * Runs filter formulas from text to verdict: a formula is compiled against an experiment, its tags
 * become variables, and the compiled expression is evaluated for one test after another. The
 * fixture supplies a fake experiment with one analysed and one pending test, while the tree and
 * filter tests build a real one. Error texts and display names depend on the interface language,
 * which is state shared through AppCore(), so it is set before the suite and put back after each
 * test.
 */
#include "results/Evaluator.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "protocol/Filter.h"
#include "results/EvaluatorTestSource.h"
#include "results/FormulaTags.h"
#include "testlib/FakeExperiment.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

// The language comes first because the unit texts are then loaded from the language database. 1033
// is English and 1036 French.
void UseLanguage(int language)
{
    AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
    AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
    AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
}

// The caller owns the field and moves it into an experiment; the category defaults to fields of
// tests, so an animal field has to say so.
std::unique_ptr<CField> Field(int id, const wxString& name, int type, int category = kFieldOfTests)
{
    auto field = std::make_unique<CField>();
    field->m_Id = id;
    field->m_Name = name;
    field->m_Type = type;
    field->m_Category = category;
    return field;
}

// Protocol 1; animal 4 "Rex" holds weight 310 (animal field 2); field 3 is a text of tests, 5 a
// choice of tests. Test 10 is analysed (200 mm, 40 mm/s, 25 % inactive), test 11 is not.
class EvaluatorTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { UseLanguage(1033); }
    // Restores English after a test that ended in French, since the other tests compare English
    // names and messages.
    void TearDown() override { UseLanguage(1033); }

    EvaluatorTest()
    {
        experiment.AddProtocol(1);
        experiment.m_Animals[4].m_Id = 4;
        experiment.m_Animals[4].m_Name = "Rex";
        experiment.m_Fields.push_back(Field(2, "Weight", kFieldNumeric, kFieldOfAnimals));
        experiment.m_Fields.push_back(Field(3, "Note", kFieldText));
        experiment.m_Fields.push_back(Field(5, "Group", kFieldChoice));
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = 7;
        choice->m_Name = "Control";
        // back() is the Group field only because it was pushed last; a field added in between
        // would receive the choice instead.
        experiment.m_Fields.back()->m_Choices.push_back(std::move(choice));
        tFieldContent weight;
        weight.m_IdField = 2;
        weight.m_Type = kFieldNumeric;
        weight.m_dValue = 310;
        // The key is the animal and then the field, so the weight belongs to animal 4 and reaches
        // both tests through their m_IdAnimal.
        experiment.m_AnimalValues[{4, 2}] = weight;

        CInfosTest& analysed = experiment.m_Tests[10];
        analysed.m_Id = 10;
        analysed.m_IdProtocol = 1;
        analysed.m_IdAnimal = 4;
        analysed.m_DateAnalyse = 1700000000;
        analysed.m_Distance = 200;
        analysed.m_AverageSpeed = 40;
        analysed.m_MaxSpeed = 95.5;
        analysed.m_MaxAccel = 1000;
        analysed.m_Duration = 100;
        analysed.m_Inactive = 25;
        analysed.SetFieldText(3, "a,b");
        auto group = std::make_unique<tFieldContent>();
        group->m_IdField = 5;
        group->m_Type = kFieldChoice;
        group->m_IdChoice = 7;
        analysed.m_Fields.push_back(std::move(group));

        // Only the ids are filled in. With no analysis date and no measurements, this test shows
        // which values a formula can still read.
        CInfosTest& pending = experiment.m_Tests[11];
        pending.m_Id = 11;
        pending.m_IdProtocol = 1;
        pending.m_IdAnimal = 4;
    }

    // A formula that does not compile is reported as a failure of its own; otherwise a case that
    // expects false would pass on a mere typing error. tagForm picks between the stored tags and
    // the displayed names.
    bool Passes(const wxString& formula, int idTest, bool tagForm = true)
    {
        CMathExpression expression;
        if (!expression.Compile(formula, tagForm, experiment))
        {
            ADD_FAILURE() << formula << ": " << expression.GetErrorText();
            return false;
        }
        return expression.Evaluate(experiment.m_Tests[idTest], experiment);
    }

    testlib::FakeExperiment experiment;
};

TEST_F(EvaluatorTest, FormulasOverTestValuesAndFields)
{
    struct Case
    {
        const char* formula;
        int test;
        bool passes;
    };
    // The number after u picks the unit: 0 for mm, 1 for cm, 2 for m. The distance of 200 mm thus
    // reads 200, 20 or 0.2, which is why > 1,5 holds in cm and fails in m. The top speed of 95.5
    // mm/s is 9.55 cm/s, between 9.5 and 9.6, and 1000 mm/s² is 1 m/s². Variable 30 is activity,
    // 100 - 25 = 75.
    const Case cases[] = {
        // 200 mm is 20 cm; the decimal comma is a point.
        {"[vt:u1:7] > 1,5", 10, true},
        {"[vt:u2:7] > 1,5", 10, false},
        {"[vt:u0:7] == 200 && [vt:u0:8] == 40", 10, true},
        {"[vt:u1:9] > 9,5 && [vt:u1:9] < 9,6", 10, true},
        {"[vt:u2:10] == 1", 10, true},
        {"[vt:30] == 75 && [vt:32] == 25", 10, true},
        // A comma inside quotes stays a comma.
        {"[vuf:3] == \"a,b\"", 10, true},
        {"[vt:4] == \"Rex\" && [vuf:2] > 300", 10, true},
        {"[vuf:5] == \"Control\"", 10, true},
        // Only 1 passes: a number that is not a comparison does not.
        {"1 + 1", 10, false},
        {"2 - 1", 10, true},
        // The same tag twice is one variable.
        {"[vt:u0:7] > 100 && [vt:u0:7] < 300", 10, true},
        // A test that is not analysed has no numbers, whatever the comparison.
        {"[vt:u0:7] < 1000000", 11, false},
        {"[vt:u0:7] >= 0", 11, false},
        {"[vt:30] < 101", 11, false},
        // Its animal and fields are set all the same.
        {"[vt:4] == \"Rex\" && [vuf:2] == 310", 11, true},
        {"[vuf:3] == \"\" && [vuf:5] == \"\"", 11, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.passes, Passes(c.formula, c.test)) << c.formula << " on test " << c.test;
}

TEST_F(EvaluatorTest, TagsBecomeNamesAsLongAsTheTags)
{
    CMathExpression expression;
    ASSERT_TRUE(expression.Compile("[vt:u1:7] > 1,5 && [vt:u1:7] < 9", true, experiment));
    // Both the tag and its replacement take nine characters, so a position the parser reports in
    // the working text is also the position in the formula as written. Both uses of the tag share
    // v0aaaaaaa, hence a single variable.
    EXPECT_EQ("v0aaaaaaa > 1.5 && v0aaaaaaa < 9", expression.GetWorkingText());
    ASSERT_EQ(1u, expression.GetVariables().size());
    EXPECT_EQ(7, expression.GetVariables()[0].m_TagId);
    EXPECT_EQ(1, expression.GetVariables()[0].m_Unit);
}

TEST_F(EvaluatorTest, DisplayFormUsesTheNamesOfTheInterface)
{
    // The name is built by FormatVariableWithUnit rather than typed in, so the test covers the
    // match between the text shown to the user and the text the compiler accepts.
    const wxString display = "[" + FormatVariableWithUnit(7, 1) + "] > 1,5 && [Weight] > 300";
    EXPECT_EQ("[Total dist. ( cm )] > 1,5 && [Weight] > 300", display);
    EXPECT_TRUE(Passes(display, 10, false));
    // The stored tags mean nothing in the display form.
    CMathExpression expression;
    EXPECT_FALSE(expression.Compile("[vt:u1:7] > 1,5", false, experiment));
}

TEST_F(EvaluatorTest, ValuesOfTheLastTestNeverCarryOver)
{
    CMathExpression expression;
    ASSERT_TRUE(expression.Compile("[vt:u0:7] == 200", true, experiment));
    EXPECT_TRUE(expression.Evaluate(experiment.m_Tests[10], experiment));
    // The same compiled expression is reused, as when a filter walks through tests. If the 200 of
    // test 10 stayed in its variable, the pending test 11 would pass here.
    EXPECT_FALSE(expression.Evaluate(experiment.m_Tests[11], experiment));
    EXPECT_TRUE(expression.Evaluate(experiment.m_Tests[10], experiment));
}

TEST_F(EvaluatorTest, ParserErrorsInBothLanguagesWithTheCaret)
{
    struct Case
    {
        int language;
        const char* expected;
    };
    // Positions count from zero: the tag fills 0 to 8, the first > is at 10 and the second at 12.
    // The formula is repeated up to that point and the caret takes the place of the faulty
    // operator.
    const Case cases[] = {
        {1033, "Error in the formula : Unexpected operator \">\" found at position 12.\n\n[vt:u0:7] > ^"},
        {1036, "Erreur dans la formule : Operateur \">\" inattendu à la position 12.\n\n[vt:u0:7] > ^"},
    };
    for (const Case& c : cases)
    {
        UseLanguage(c.language);
        CMathExpression expression;
        EXPECT_FALSE(expression.Compile("[vt:u0:7] > > 2", true, experiment));
        EXPECT_TRUE(expression.HasError());
        EXPECT_EQ(wxString::FromUTF8(c.expected), expression.GetErrorText());
    }
}

TEST_F(EvaluatorTest, CaretCountsCharactersAndLineBreaksKeepTheirPlace)
{
    CMathExpression expression;
    // "é" is two bytes for the parser, one character for the user.
    EXPECT_FALSE(expression.Compile(wxString::FromUTF8("[vt:4] == \"é\"\r\n> > 1"), true, experiment));
    // AfterFirst drops the message line and Mid(1) the empty line after it, which leaves the
    // formula excerpt. Its own \r\n must survive, and a caret placed by bytes would be one
    // character too far.
    EXPECT_EQ(wxString::FromUTF8("[vt:4] == \"é\"\r\n> ^"),
              expression.GetErrorText().AfterFirst('\n').Mid(1));
}

TEST_F(EvaluatorTest, ErrorsNameTheTagsTheUserWrote)
{
    CMathExpression expression;
    EXPECT_FALSE(expression.Compile("1 [vt:u0:7]", true, experiment));
    // The parser only sees the replacement variable, so its name has to be turned back into the
    // tag before the message is shown.
    EXPECT_TRUE(expression.GetErrorText().Contains("\"[vt:u0:7]\"")) << expression.GetErrorText();
}

TEST_F(EvaluatorTest, HostileFormulasAreRefused)
{
    // The sum stays 1 however long it grows, so the formula would be true if it were evaluated;
    // its length is the only reason for refusal.
    wxString tooLong = "1";
    while (tooLong.length() <= kMaxFormulaLength)
        tooLong += " + 0";
    tooLong += " == 1";
    struct Case
    {
        wxString formula;
        const char* why;
    };
    const Case cases[] = {
        {"ones(100000,100000) == 1", "no matrix constructors"},
        {"zeros(3) == 1", "no matrix constructors"},
        {"eye(30000) == 1", "no matrix constructors"},
        {"system(\"ls\") == 1", "no such function"},
        {tooLong, "too long"},
        {"[vt:4] > 1", "a text compared with a number"},
    };
    for (const Case& c : cases)
    {
        CMathExpression expression;
        const bool compiled = expression.Compile(c.formula, true, experiment);
        // The refusal may come from Compile or only from Evaluate, so both are accepted here, but
        // either way an error has to be recorded.
        EXPECT_FALSE(compiled && expression.Evaluate(experiment.m_Tests[10], experiment)) << c.why;
        EXPECT_TRUE(expression.HasError()) << c.why;
        EXPECT_TRUE(expression.GetErrorText().StartsWith("Error in the formula : "))
            << expression.GetErrorText();
    }
    CMathExpression expression;
    // A blank formula is not an error: Compile returns false without a message, and evaluating it
    // afterwards passes no test.
    EXPECT_FALSE(expression.Compile("  \n ", true, experiment));
    EXPECT_FALSE(expression.HasError());
    EXPECT_FALSE(expression.Evaluate(experiment.m_Tests[10], experiment));
}

TEST_F(EvaluatorTest, TreeListsVariablesFieldsAndOperators)
{
    CExperiment real;
    auto animal = std::make_unique<CAnimal>();
    animal->m_Name = "Rex";
    real.Animals().Add(std::move(animal));
    real.Fields().Add(Field(5, "Group", kFieldChoice));
    auto choice = std::make_unique<tChoices>();
    choice->m_Name = "Control";
    // The choice has to go in before the next field is added, while back() is still Group.
    real.Fields().back()->m_Choices.push_back(std::move(choice));
    auto other = Field(6, "Other protocol", kFieldText);
    // The tree is asked for protocol 1, so this field of protocol 2 must not turn up in the
    // expected list.
    other->m_IdProtocol = 2;
    real.Fields().Add(std::move(other));

    CMathExpression expression;
    std::vector<tFormulaTreeItem> items;
    expression.FillVariableTree(items, true, true, 1, real);
    std::vector<wxString> texts;
    for (const auto& item : items)
        texts.push_back(wxString::Format("%d:%s", item.m_Parent, item.m_Text));
    // Each entry is the index of its parent in the same list, then the text, with -1 for the top
    // level. "Control" hangs under item 9, the Group field, which itself hangs under the heading
    // at 8. Adding an item shifts the parent numbers after it and the indices used below.
    const std::vector<wxString> expected = {"-1:[Animal]",
                                            "0:\"Rex\"",
                                            "-1:[Total dist. ( cm )]",
                                            "-1:[Average speed ( cm/s )]",
                                            "-1:[Max speed ( cm/s )]",
                                            "-1:[Max accel. ( mm/s² )]",
                                            "-1:[Activity ( % )]",
                                            "-1:[Inactivity ( % )]",
                                            "-1:User defined fields",
                                            "8:[Group]",
                                            "9:\"Control\"",
                                            "-1:Logical operators",
                                            "11:(",
                                            "11:)",
                                            "11:And ( && )",
                                            "11:Or ( || )",
                                            "11:Equality ( == )",
                                            "11:Not equal ( != )",
                                            "11:Greater than ( > )",
                                            "11:Greater than or equal ( >= )",
                                            "11:Less than ( < )",
                                            "11:Less than or equal ( <= )"};
    ASSERT_EQ(expected.size(), texts.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(wxString::FromUTF8(expected[i].utf8_string()), texts[i]) << i;

    // A variable is inserted as shown, an operator as its bare symbol between spaces, and a
    // heading as nothing.
    EXPECT_EQ("[Animal]", GetTreeInsertText(items[0]));
    EXPECT_EQ(" && ", GetTreeInsertText(items[14]));
    EXPECT_EQ("", GetTreeInsertText(items[8]));

    // What the tree inserts compiles.
    CMathExpression inserted;
    // Item 18 is the greater-than operator, so the text compiled is the total distance in cm, then
    // > 1.
    EXPECT_TRUE(inserted.Compile(items[2].m_Text + GetTreeInsertText(items[18]) + "1", false, real));

    expression.FillVariableTree(items, false, true, 1, real);
    // The list is refilled, not appended to: ten items remain, as many as there are operators in
    // the full tree, and the first now sits at the top level.
    ASSERT_EQ(10u, items.size());
    EXPECT_EQ(-1, items[0].m_Parent);
}

TEST_F(EvaluatorTest, FilterSourcePassesTheTestsOfTheFormula)
{
    CExperiment real;
    real.Fields().Add(Field(2, "Weight", kFieldNumeric, kFieldOfTests));
    for (int id : {20, 21, 22})
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = id;
        // Tests 20 and 21 belong to protocol 1 and test 22 to protocol 2, with distances of 200,
        // 210 and 220 mm.
        test->m_IdProtocol = id == 22 ? 2 : 1;
        test->m_DateAnalyse = 1;
        test->m_Distance = id * 10;
        test->SetFieldNumber(2, id);
        real.Tests().Put(id, std::move(test));
    }
    CFilter filter;
    filter.m_Type = 0;
    filter.m_IdProtocol = 1;
    filter.m_Formule = "[vt:u0:7] > 205 || [vuf:2] == 22";
    CEvaluatorTestSource source(real);
    // Test 20 fails both halves of the formula and 21 passes with 210 > 205. Test 22 satisfies
    // both halves but is left out by its protocol. The list has a comma at each end as well.
    EXPECT_EQ(",21,", filter.GetFilteredTestIds(nullptr, true, source));
    filter.m_Formule = "[vt:u0:7] > > 205";
    // A formula that does not compile gives the special list value, and the reason can still be
    // read from the source's expression afterwards.
    EXPECT_EQ(kNoTestIdList, filter.GetFilteredTestIds(nullptr, true, source));
    EXPECT_TRUE(source.GetExpression().HasError());
}

} // namespace
