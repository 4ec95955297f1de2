/*
 * Checks the translation of formula texts between stored tags, which hold ids, and the names shown
 * in the interface. Tables of cases run the same function in both directions, with one flag for
 * the direction and another for formula or template text. The names come from the language and
 * unit texts loaded once for the suite, and the field names from a fake experiment.
 */
#include "results/FormulaTags.h"

#include "core/AppCore.h"
#include "testlib/FakeExperiment.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

class FormulaTagsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    }

    FormulaTagsTest()
    {
        auto field = std::make_unique<CField>();
        field->m_Id = 3;
        field->m_Name = "Group";
        experiment.m_Fields.push_back(std::move(field));
    }

    testlib::FakeExperiment experiment;
};

TEST_F(FormulaTagsTest, VariableNamesWithUnits)
{
    struct Case
    {
        int id;
        int unit;
        const char* expected;
    };
    // Only variables 7 to 10 have names here, with units 0 to 2. A unit outside that range, or a
    // variable such as 4 that carries no unit, gives an empty text.
    const Case cases[] = {
        {7, 0, "Total dist. ( mm )"},
        {7, 2, "Total dist. ( m )"},
        {8, 1, "Average speed ( cm/s )"},
        {9, 2, "Max speed ( m/s )"},
        {10, 0, "Max accel. ( mm/s² )"},
        {7, 3, ""},
        {7, -1, ""},
        {4, 0, ""},
        {11, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.expected), FormatVariableWithUnit(c.id, c.unit))
            << c.id << "/" << c.unit;
}

TEST_F(FormulaTagsTest, StoredAndDisplayForms)
{
    // An empty list is not the same as no list: field 3 exists in the experiment, yet with this
    // list its tag vanishes and leaves two spaces behind.
    CFieldArray otherList;
    struct Case
    {
        const char* stored;
        bool formula;
        const CFieldArray* fields;
        const char* display;
    };
    // The flag decides which tags are known: 5 becomes Protocol in a template but is unknown in a
    // formula. A tag without its closing bracket is left as it stands.
    const Case cases[] = {
        {"[vt:u1:7] > 1,5 && [vuf:3] == \"A\"", true, nullptr,
         "[Total dist. ( cm )] > 1,5 && [Group] == \"A\""},
        {"[vt:4] [vt:4]", true, nullptr, "[Animal] [Animal]"},
        {"[vt:30] < [vt:32]", true, nullptr, "[Activity ( % )] < [Inactivity ( % )]"},
        // Not a formula variable, and no unit form for 7 in a template.
        {"[vt:12] > 1", true, nullptr, "[???????] > 1"},
        {"[vt:5] [vt:33]", true, nullptr, "[???????] [???????]"},
        {"[vt:4] - [vt:5] ([vt:33])", false, nullptr, "[Animal] - [Protocol] ([Arena])"},
        {"[vt:u0:7]", false, nullptr, "[???????]"},
        // A field tag unknown to a given list goes; without a list it shows as unknown.
        {"x [vuf:9] y", true, nullptr, "x [???????] y"},
        {"x [vuf:3] y", true, &otherList, "x  y"},
        {"", true, nullptr, ""},
        {"[vt:4", true, nullptr, "[vt:4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.display),
                  TranslateFormulaTags(c.stored, true, c.formula, experiment, c.fields))
            << c.stored;

    // Here display is the input and stored the expected result. [group] fails on its case and
    // [Total dist.] on its missing unit, while [Protocol] is only translated in a template.
    const Case back[] = {
        {"[vt:u1:7] > 1,5 && [vuf:3] == \"A\"", true, nullptr,
         "[Total dist. ( cm )] > 1,5 && [Group] == \"A\""},
        {"[vt:4] - [vt:5]", false, nullptr, "[Animal] - [Protocol]"},
        // Names must match exactly; others are left as written.
        {"[group] [Total dist.] [vt:4]", true, nullptr, "[group] [Total dist.] [Animal]"},
        {"[Protocol]", true, nullptr, "[Protocol]"},
    };
    for (const Case& c : back)
        EXPECT_EQ(wxString::FromUTF8(c.stored),
                  TranslateFormulaTags(c.display, false, c.formula, experiment, c.fields))
            << c.display;
}

} // namespace
