/*
 * Builds a test and its animal in a fake experiment, passes the text made from them to the tool
 * tip control and reads it back whole and line by line. The test carries its own field values,
 * while the animal's are looked up in the experiment.
 */
#include "reports/ui/TestTipText.h"

#include "controls/MyToolTipCtrl.h"
#include "experiment/InfosTest.h"
#include "testlib/FakeExperiment.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <tuple>

TEST(TestTipText, NamesTheTestItsAnimalAndTheirFields)
{
    testlib::FakeExperiment experiment;
    for (const auto& [id, name, type] :
         {std::tuple{1, "Dose", kFieldText}, std::tuple{2, "Weight", kFieldText}})
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Name = name;
        field->m_Type = type;
        experiment.m_Fields.push_back(std::move(field));
    }
    CAnimal& animal = experiment.m_Animals[4];
    animal.m_Id = 4;
    animal.m_Name = "Rat <4>";
    tFieldContent weight;
    weight.m_IdField = 2;
    weight.m_Text = "310 g";
    // The key is the animal's id, then the field's: animal 4, field 2, which is "Weight".
    experiment.m_AnimalValues[{4, 2}] = weight;
    CInfosTest test;
    test.m_Id = 12;
    test.m_IdAnimal = 4;
    auto dose = std::make_unique<tFieldContent>();
    dose->m_IdField = 1;
    dose->m_Text = "2 mg";
    test.m_Fields.push_back(std::move(dose));
    // A null entry among the test's fields must be skipped: the expected text has no line for it.
    test.m_Fields.push_back(nullptr);

    wxFrame frame(nullptr, wxID_ANY, "tip");
    CMyToolTipCtrl tip(&frame);
    tip.SetTestText(TestTipText(test, experiment));
    // The title comes from the naming template when the test has none.
    EXPECT_EQ("Test : Test 12\r\n  Dose : 2 mg\r\n\r\nAnimal : Rat <4>\r\n  Weight : 310 g",
              tip.GetTestText());
    // Splitting at the line ends keeps the empty line between the two blocks, so there are five
    // entries.
    EXPECT_EQ((std::vector<wxString>{"Test : Test 12", "  Dose : 2 mg", "", "Animal : Rat <4>",
                                     "  Weight : 310 g"}),
              tip.GetLines());
    // With an icon id set first, the icon set after it reads back as 0.
    tip.SetIconId(357);
    tip.SetIcon(7);
    EXPECT_EQ(0, tip.GetIcon());
}
