/*
 * Checks the dialog that turns a field with a list of choices into one whose choices are linked to
 * the members of a choice zone. The fixture builds the experiment, the field and the zones, and
 * Open puts the dialog over them. Accepting writes type, protocol and zone ids straight into the
 * fixture's field, while a refusal shows one message and leaves those values as they were. Tests
 * therefore compare the field before and after TransferDataFromWindow.
 */
#include "zones/ui/DlgConvertField.h"

#include "animals/Field.h"
#include "controls/MyPropertyGridProperty.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "testlib/UiRecorder.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/propgrid/manager.h>
#include <wx/textctrl.h>

namespace
{

// A list field "Cage" of protocol 3 with three choices, and an exclusive-choice zone 40 whose
// members are the rectangles 12, 11 and 13 of the layer, in that order.
class ConvertField : public testing::Test
{
protected:
    // The work is in Build so that a test can start afresh between its cases.
    void SetUp() override { Build(); }
    // The language belongs to the application and outlives the fixture, so the French of the
    // screenshot test would reach later tests.
    void TearDown() override { AppCore().m_Language.SetInterfaceLanguage(1033); }
    // Looks among the windows under the parent and gives null when the id is missing or the
    // control is of another type.
    template <class T> static T* Child(wxWindow* parent, int id)
    {
        return dynamic_cast<T*>(wxWindow::FindWindowById(id, parent));
    }
    // Empties the members before filling them, so it can run more than once per test. Zones of an
    // earlier run are gone afterwards: no dialog or zone pointer from before may still be in use.
    void Build()
    {
        m_Field = CField();
        m_Zones.DeleteAllZones();
        m_Exp.Protocols().Clear();
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 3;
        protocol->m_Name = "Open field";
        m_Exp.Protocols().Add(std::move(protocol));
        m_Field.m_Id = 8;
        m_Field.m_Name = "Cage";
        m_Field.m_Type = kFieldChoice;
        m_Field.m_Category = kFieldOfTests;
        m_Field.m_IdProtocol = 3;
        for (auto [id, name] : {std::pair{21, "left"}, std::pair{22, "middle"}, std::pair{23, "right"}})
        {
            auto choice = std::make_unique<tChoices>();
            choice->m_Id = id;
            choice->m_Name = name;
            m_Field.m_Choices.push_back(std::move(choice));
        }
        for (auto [id, name] :
             {std::pair{11, "Corner B"}, std::pair{12, "Corner A"}, std::pair{13, "Corner C"}})
        {
            // The plain pointer is used to set the zone up before m_Zones takes ownership of it.
            auto* rect = new CDrawRect(CRect{0, 0, 10, 10});
            rect->SetId(id);
            rect->m_Name = name;
            m_Zones.AddZone(std::unique_ptr<CDrawObj>(rect));
        }
        m_pChoice = new CDrawBoolean(CRect{});
        m_pChoice->SetId(40);
        m_pChoice->m_Name = "Corners";
        m_Zones.AddZone(std::unique_ptr<CDrawObj>(m_pChoice));
        // The order 12, 11, 13 differs from the order in the layer, so a dialog that paired
        // choices by layer order would fail the tests.
        ASSERT_TRUE(m_pChoice->SetMembers({12, 11, 13}, CDrawBoolean::kChoice));
    }

    // Protocol 5 differs from the field's own protocol 3, which makes the move to the new protocol
    // visible.
    std::unique_ptr<CDlgConvertField> Open(int idProtocol = 5)
    {
        auto dlg = std::make_unique<CDlgConvertField>(nullptr, m_Field, *m_pChoice, m_Zones, "Maze v2",
                                                      idProtocol, m_Exp);
        dlg->Show();
        return dlg;
    }
    std::vector<int> ZonesOfChoices() const
    {
        std::vector<int> zones;
        for (const auto& choice : m_Field.m_Choices)
            zones.push_back(choice->m_IdZone);
        return zones;
    }

    CExperiment m_Exp;
    CField m_Field;
    CLstZones m_Zones;
    CDrawBoolean* m_pChoice = nullptr;
};

TEST_F(ConvertField, ChoiceKGoesToMemberKAndOkLinksThemInThatOrder)
{
    auto dlg = Open();
    // The old name comes from the experiment, through the field's protocol id 3; the new one is
    // the text passed to Open.
    EXPECT_EQ("Open field", Child<wxTextCtrl>(dlg.get(), CDlgConvertField::IDC_OLD_PROTOCOL)->GetValue());
    EXPECT_EQ("Zone list", Child<wxTextCtrl>(dlg.get(), CDlgConvertField::IDC_NEW_TYPE)->GetValue());
    EXPECT_EQ("Maze v2", Child<wxTextCtrl>(dlg.get(), CDlgConvertField::IDC_NEW_PROTOCOL)->GetValue());
    const auto& properties = dlg->GetChoiceProperties();
    ASSERT_EQ(3u, properties.size());
    // Names of zones 12, 11 and 13: choice 0, "left", gets "Corner A", which is zone 12.
    const char* shown[] = {"Corner A", "Corner B", "Corner C"};
    for (std::size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(m_Field.m_Choices[k]->m_Name, properties[k]->GetLabel());
        EXPECT_EQ(shown[k], properties[k]->GetValueAsString()) << k;
    }

    // Created before OK, so an empty record shows that the conversion was accepted without a
    // message.
    testlib::UiRecorder ui;
    ASSERT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_TRUE(ui.Boxes().empty());
    EXPECT_EQ(kFieldZoneChoice, m_Field.m_Type);
    EXPECT_EQ(kFieldOfTests, m_Field.m_Category);
    EXPECT_EQ(5, m_Field.m_IdProtocol);
    // The field is linked to the choice zone as a whole, and each choice to one member of it.
    EXPECT_EQ(40, m_Field.m_IdZone);
    EXPECT_EQ((std::vector<int>{12, 11, 13}), ZonesOfChoices());
    for (const auto& choice : m_Field.m_Choices)
        EXPECT_EQ(5, choice->m_IdProtocol);
}

TEST_F(ConvertField, AZoneGivenTwiceOrTwoChoicesWithoutZoneAreRefused)
{
    // Entry k of options is the option set for choice k; -1 leaves that choice at its default. In
    // the first case choices 0 and 1 both take option 0. In the second there are five choices for
    // three members, so the last two have no zone.
    struct Case
    {
        const char* what;
        int extraChoices;
        std::vector<int> options;
    };
    const Case cases[] = {
        {"two choices on one zone", 0, {0, 0, 2}},
        // A fourth and fifth choice have no member to go to by default.
        {"two choices without zone", 2, {0, 1, 2, -1, -1}},
    };
    for (const Case& c : cases)
    {
        // Removes the extra choices and links of the case before.
        Build();
        for (int i = 0; i < c.extraChoices; ++i)
        {
            auto choice = std::make_unique<tChoices>();
            choice->m_Id = 30 + i;
            choice->m_Name = wxString::Format("extra %d", i);
            m_Field.m_Choices.push_back(std::move(choice));
        }
        auto dlg = Open();
        for (std::size_t k = 0; k < c.options.size(); ++k)
        {
            if (c.options[k] >= 0)
                dlg->GetChoiceProperties()[k]->SetCurOption(c.options[k]);
        }
        // A new recorder for each case, so the count of one box covers this refusal alone.
        testlib::UiRecorder ui;
        EXPECT_FALSE(dlg->TransferDataFromWindow()) << c.what;
        ASSERT_EQ(1u, ui.Boxes().size()) << c.what;
        EXPECT_TRUE(ui.Boxes()[0].text.StartsWith("Each choice must have its own zone")) << c.what;
        EXPECT_EQ(kFieldChoice, m_Field.m_Type) << c.what;
        // An unlinked choice has zone -1. The second case expects five of them, so not even the
        // three valid pairs may be written.
        EXPECT_EQ((std::vector<int>(m_Field.m_Choices.size(), -1)), ZonesOfChoices()) << c.what;
    }
}

TEST_F(ConvertField, ScreenshotsInBothLanguages)
{
    for (const int language : {1033, 1036})
    {
        // Set before the dialog is opened, since its title is expected in this language.
        AppCore().m_Language.SetInterfaceLanguage(language);
        auto dlg = Open(-2);
        EXPECT_EQ(language == 1033 ? "User field conversion" : "Conversion d'un champ utilisateur",
                  dlg->GetTitle());
        SaveScreenshot(dlg.get(), language == 1033 ? "convert-field-en" : "convert-field-fr");
    }
}

} // namespace
