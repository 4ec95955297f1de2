#include "experiment/ChoiceZones.h"

#include "animals/Field.h"
#include "experiment/TestRecord.h"

std::optional<int> CExperimentChoiceZones::FindChosenZoneId(const CTestRecord& test, int choiceZoneId) const
{
    for (const auto& field : m_experiment.GetFields())
    {
        // An animal field has no protocol, so it never stands for a test's choice.
        if (field->m_Type != kFieldZoneChoice || field->m_IdZone != choiceZoneId ||
            field->m_Category == kFieldOfAnimals || field->m_IdProtocol != test.m_IdProtocol)
            continue;
        const tFieldContent* value = test.FindFieldContent(m_experiment, field->m_Id);
        if (!value || (value->m_Type != kFieldZoneChoice && value->m_Type != kFieldChoice))
            return std::nullopt;
        const tChoices* choice = field->FindChoice(value->m_IdChoice);
        if (!choice || choice->m_IdZone < 0)
            return std::nullopt;
        return choice->m_IdZone;
    }
    return std::nullopt;
}
