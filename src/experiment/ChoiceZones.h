#pragma once

// The experiment's answer to a choice zone: which member a test chose, read from the user fields.

#include "zones/DrawBoolean.h"

class CInfosTestContext;

// The first zone-choice field linked to the choice zone for the test's protocol, the test's value
// of it, and the zone that value's choice stands for. Reads the field definitions and the test
// only, which no thread edits while an analysis runs.
class CExperimentChoiceZones : public CChoiceZoneSource
{
public:
    explicit CExperimentChoiceZones(const CInfosTestContext& experiment) : m_experiment(experiment) {}

    std::optional<int> FindChosenZoneId(const CTestRecord& test, int choiceZoneId) const override;

private:
    const CInfosTestContext& m_experiment;
};
