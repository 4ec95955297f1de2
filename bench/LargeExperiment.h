#pragma once

// A large experiment in memory, as the tree and grid benchmarks fill their windows from: tests
// spread over protocols and animals, the animals sorted apart from their ids, a choice field of
// four strains on the animals, a third of the tests analysed and most scheduled.

#include "animals/Animal.h"
#include "animals/Field.h"
#include "experiment/Experiment.h"
#include "protocol/Protocol.h"

#include <memory>

namespace bench
{

struct tLargeExperiment
{
    int tests = 2000;
    int animals = 200;
    int protocols = 10;
    // The id of the strain field.
    int strainField = 50;
};

inline void BuildLargeExperiment(CExperiment& experiment, const tLargeExperiment& size = {})
{
    for (int p = 1; p <= size.protocols; ++p)
    {
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = p;
        protocol->m_Name = wxString::Format("Protocol %d", p);
        experiment.Protocols().Add(std::move(protocol));
    }
    auto field = std::make_unique<CField>();
    field->m_Id = size.strainField;
    field->m_Name = "Strain";
    field->m_Type = kFieldChoice;
    field->m_Category = kFieldOfAnimals;
    for (int c = 1; c <= 4; ++c)
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = 100 + c;
        choice->m_Name = wxString::Format("Strain %d", c);
        field->m_Choices.push_back(std::move(choice));
    }
    experiment.Fields().Add(std::move(field));
    for (int a = 1; a <= size.animals; ++a)
    {
        auto animal = std::make_unique<CAnimal>();
        animal->m_Id = a;
        animal->m_Name = wxString::Format("Animal %03d", (a * 37) % size.animals);
        animal->m_IdDefaultProtocol = 1 + a % size.protocols;
        animal->SetFieldChoice(size.strainField, 100 + 1 + a % 4);
        experiment.Animals().Add(std::move(animal));
    }
    for (int t = 1; t <= size.tests; ++t)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = t;
        test->m_Title = wxString::Format("Test %04d", (t * 7919) % size.tests);
        test->m_IdProtocol = 1 + t % size.protocols;
        test->m_IdAnimal = 1 + t % size.animals;
        test->m_DateAnalyse = t % 3 == 0 ? 1700000000 + t : 0;
        test->m_ForecastDateAcq = t % 5 == 0 ? 0 : 1600000000 + (t * 13) % 100000;
        if (test->m_DateAnalyse)
        {
            test->m_Duration = 600 + t % 300;
            test->m_Distance = 12000.0 + (t * 31) % 5000;
        }
        experiment.Tests().Put(t, std::move(test));
    }
}

} // namespace bench
