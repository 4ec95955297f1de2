#include "experiment/ChoiceZones.h"

#include "animals/Field.h"
#include "experiment/TestRecord.h"
#include "testlib/FakeExperiment.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

constexpr int kChoiceZone = 40;
constexpr int kProtocol = 2;

// Zones 3 and 5 and the choice 40 between them; the experiment links 40 to three fields, of which
// only the test field of protocol 2 counts: the animal field and the other protocol's come first.
struct ChoiceFixture : ::testing::Test
{
    ChoiceFixture()
    {
        for (int id : {3, 5})
        {
            auto* zone = new CDrawRect(CRect{id * 10, 0, id * 10 + 9, 9});
            zone->SetId(id);
            layer.AddZone(std::unique_ptr<CDrawObj>(zone));
        }
        auto* choice = new CDrawBoolean(CRect{});
        choice->SetId(kChoiceZone);
        layer.AddZone(std::unique_ptr<CDrawObj>(choice));
        choice->SetFromPointsText("0;2;2;3;5;", layer.GetWidth(), layer.GetHeight());
        m_choice = choice;

        AddField(8, kFieldOfAnimals, -1, {{1, 5}});
        AddField(9, kFieldOfTests, 4, {{1, 5}});
        AddField(10, kFieldOfTests, kProtocol, {{1, 3}, {2, 5}, {3, 77}, {4, -1}});
        test.m_IdProtocol = kProtocol;
        m_previous = SetChoiceZoneSource(&source);
    }
    ~ChoiceFixture() override { SetChoiceZoneSource(m_previous); }

    void AddField(int id, int category, int protocol, std::initializer_list<std::pair<int, int>> choices)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = id;
        field->m_Type = kFieldZoneChoice;
        field->m_Category = category;
        field->m_IdProtocol = protocol;
        field->m_IdZone = kChoiceZone;
        for (const auto& [choiceId, zoneId] : choices)
        {
            auto choice = std::make_unique<tChoices>();
            choice->m_Id = choiceId;
            choice->m_IdZone = zoneId;
            field->m_Choices.push_back(std::move(choice));
        }
        experiment.m_Fields.push_back(std::move(field));
    }

    void SetValue(int field, int choice, int type = kFieldZoneChoice)
    {
        test.m_Fields.clear();
        auto value = std::make_unique<tFieldContent>();
        value->m_IdField = field;
        value->m_Type = type;
        value->m_IdChoice = choice;
        test.m_Fields.push_back(std::move(value));
    }

    testlib::FakeExperiment experiment;
    CExperimentChoiceZones source{experiment};
    CLstZones layer;
    CTestRecord test;
    CDrawBoolean* m_choice = nullptr;
    const CChoiceZoneSource* m_previous = nullptr;
};

TEST_F(ChoiceFixture, TheTestsValueOfItsProtocolsFieldNamesTheMember)
{
    struct Case
    {
        int field;
        int choice;
        int type;
        std::optional<int> zone;
    };
    const Case cases[] = {
        {10, 1, kFieldZoneChoice, 3},
        {10, 2, kFieldZoneChoice, 5},
        // A value read as a plain list still names its choice.
        {10, 2, kFieldChoice, 5},
        {10, 3, kFieldZoneChoice, std::nullopt}, // the zone is gone
        {10, 4, kFieldZoneChoice, std::nullopt}, // a choice without a zone
        {10, -1, kFieldZoneChoice, std::nullopt},
        {10, 9, kFieldZoneChoice, std::nullopt},
        {10, 1, kFieldNumeric, std::nullopt},
        // Only the first linked field of the protocol is read: the others' values do not count.
        {9, 1, kFieldZoneChoice, std::nullopt},
        {8, 1, kFieldZoneChoice, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SetValue(c.field, c.choice, c.type);
        const CDrawObj* member = m_choice->ResolveChoiceZone(&test);
        if (c.zone)
        {
            ASSERT_NE(member, nullptr) << c.field << " " << c.choice;
            EXPECT_EQ(member->GetId(), *c.zone) << c.field << " " << c.choice;
        }
        else
        {
            EXPECT_EQ(member, nullptr) << c.field << " " << c.choice << " " << c.type;
        }
    }
}

TEST_F(ChoiceFixture, AnotherProtocolsTestReadsItsOwnField)
{
    test.m_IdProtocol = 4;
    SetValue(9, 1);
    const CDrawObj* member = m_choice->ResolveChoiceZone(&test);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetId(), 5);
    // A test of a protocol no field is linked for has no choice.
    test.m_IdProtocol = 6;
    EXPECT_EQ(m_choice->ResolveChoiceZone(&test), nullptr);
}

} // namespace
