/*
 * Checks how test titles are built from a template whose tags stand for test properties, [vt:n],
 * or for fields by their id, [vuf:n]. The fixture fills an experiment in memory with one protocol,
 * four fields and one animal. From it the tests derive the default template, the title of a
 * concrete test, and a preview that needs no test.
 */
#include "experiment/TestNameTemplate.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "testlib/TempDir.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>

namespace
{

// Choice ids restart at 1 for each field and follow the order of the list, so choice 2 of "Group"
// is "Drug". An empty list gives a list field with nothing to choose, and an idProtocol of -1
// makes the field valid for every protocol.
std::unique_ptr<CField> ListField(int id, const wxString& name, int idProtocol, std::vector<wxString> choices)
{
    auto field = std::make_unique<CField>();
    field->m_Id = id;
    field->m_Name = name;
    field->m_Type = kFieldChoice;
    field->m_Category = kFieldOfTests;
    field->m_IdProtocol = idProtocol;
    int next = 1;
    for (const wxString& text : choices)
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = next++;
        choice->m_Name = text;
        field->m_Choices.push_back(std::move(choice));
    }
    return field;
}

// Protocol 1 "Maze" with list fields 3 (every protocol), 4 (protocol 2 only) and 6 (protocol 1);
// text field 5; animal 8 "Rex".
class TestNameTemplateTest : public testing::Test
{
protected:
    // The language settings belong to the shared AppCore, not to the fixture, so they are set once
    // for the whole suite.
    static void SetUpTestSuite()
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    TestNameTemplateTest()
    {
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 1;
        protocol->m_Name = "Maze";
        experiment.Protocols().Add(std::move(protocol));
        experiment.Fields().Add(ListField(3, "Group", -1, {"Control", "Drug"}));
        experiment.Fields().Add(ListField(4, "Dose", 2, {"High"}));
        auto text = std::make_unique<CField>();
        text->m_Id = 5;
        text->m_Name = "Note";
        text->m_Type = kFieldText;
        text->m_Category = kFieldOfTests;
        experiment.Fields().Add(std::move(text));
        experiment.Fields().Add(ListField(6, "Day", 1, {}));
        auto animal = std::make_unique<CAnimal>();
        animal->m_Id = 8;
        animal->m_Name = "Rex";
        experiment.Animals().Add(std::move(animal));
        test.m_Id = 20;
        test.m_IdProtocol = 1;
    }

    // The reference points into the experiment, which owns the protocol; edits through it affect
    // the titles built afterwards.
    CProtocol& Protocol() { return *experiment.Protocols().front(); }

    CExperiment experiment;
    CInfosTest test;
};

TEST_F(TestNameTemplateTest, DefaultTemplateIsTheAnimalAndTheListFieldsOfTheProtocol)
{
    // Field 4 is left out as it belongs to protocol 2, and field 5 as it is text. Protocol 2
    // itself is not in the experiment: the binding stored in each field is enough to choose them.
    EXPECT_EQ("[vt:4] - [vuf:3] [vuf:6]", experiment.BuildDefaultTestNameTemplate(1, nullptr));
    EXPECT_EQ("[vt:4] - [vuf:3] [vuf:4]", experiment.BuildDefaultTestNameTemplate(2, nullptr));
    // A null list means the experiment's own fields, while an empty list means no fields at all,
    // which also drops the " - " separator.
    CFieldArray none;
    EXPECT_EQ("[vt:4]", experiment.BuildDefaultTestNameTemplate(1, &none));
}

TEST_F(TestNameTemplateTest, TitlesFromTheProtocolTemplate)
{
    const wxString undefined = GetUndefinedPlaceholder();
    test.m_IdAnimal = 8;
    auto group = std::make_unique<tFieldContent>();
    group->m_IdField = 3;
    group->m_Type = kFieldChoice;
    group->m_IdChoice = 2;
    test.m_Fields.push_back(std::move(group));
    test.SetFieldText(5, "first run");

    struct Case
    {
        const char* nameTemplate;
        int idAnimal;
        wxString expected;
    };
    // An empty template falls back to the default one. Field 6 belongs to the protocol but has no
    // content in the test, so it shows the placeholder, as does an animal id of -1.
    const Case cases[] = {
        {"", 8, "Rex - Drug " + undefined},
        {"[vt:4] [vuf:3]", 8, "Rex Drug"},
        {"[vt:4] [vuf:6]", -1, undefined + " " + undefined},
        {"[vt:5]: [vuf:5]", 8, "Maze: first run"},
        // A field of another protocol and unknown tags leave nothing.
        {"[vt:4][vuf:4][vt:12][vuf:99]!", 8, "Rex!"},
    };
    for (const Case& c : cases)
    {
        // The template is read from the protocol when the title is formatted, so it has to be set
        // before the call.
        Protocol().m_NameTestAuto = c.nameTemplate;
        test.m_IdAnimal = c.idAnimal;
        EXPECT_EQ(c.expected, experiment.FormatTestTitle(test)) << c.nameTemplate;
    }

    // A protocol without template and without list fields: the animal alone.
    experiment.Fields().Clear();
    // The last case left its template in the protocol; without clearing it, the title would not
    // come from the default.
    Protocol().m_NameTestAuto.clear();
    test.m_IdAnimal = 8;
    EXPECT_EQ("Rex", experiment.FormatTestTitle(test));
    // The test has no title of its own, so GetTitle gives the one built from the template.
    EXPECT_EQ("Rex", test.GetTitle(experiment, false));
    // No protocol has id 9, so there is no template to expand and the title is empty, without a
    // placeholder.
    test.m_IdProtocol = 9;
    EXPECT_EQ("", experiment.FormatTestTitle(test));
}

TEST_F(TestNameTemplateTest, PreviewTakesTheFirstAnimalAndChoices)
{
    const wxString undefined = GetUndefinedPlaceholder();
    // With no test to read, "Group" shows its first choice, Control, and "Day", which has no
    // choices, shows the placeholder.
    EXPECT_EQ("Rex - Control " + undefined, experiment.ExpandTestNameTemplate("", Protocol(), nullptr));
    // A text field has no sample value to show and field 4 is not of this protocol, so both tags
    // vanish and the text before them stays.
    EXPECT_EQ("Maze / ", experiment.ExpandTestNameTemplate("[vt:5] / [vuf:5][vuf:4]", Protocol(), nullptr));

    auto bound = std::make_unique<CAnimal>();
    bound->m_Id = 9;
    bound->m_Name = "Bound";
    // An animal whose default protocol is the previewed one wins over Rex, although it was added
    // later.
    bound->m_IdDefaultProtocol = 1;
    experiment.Animals().Add(std::move(bound));
    EXPECT_EQ("Bound", experiment.ExpandTestNameTemplate("[vt:4]", Protocol(), nullptr));
    experiment.Animals().Clear();
    EXPECT_EQ(undefined, experiment.ExpandTestNameTemplate("[vt:4]", Protocol(), nullptr));
}

} // namespace
