/*
 * Creates protocols, fields and animals in memory and hands them to an experiment. Each function
 * fills a new object, moves it into the experiment's collection and returns a reference to the
 * stored one, so a caller can go on setting values on it. The experiment owns the object, and the
 * reference must not be used after it is gone.
 */
#pragma once

#include "animals/Animal.h"
#include "animals/Field.h"
#include "experiment/Experiment.h"
#include "protocol/Protocol.h"

#include <memory>

// Builders of the experiment's model for the animal windows.
namespace animalsmodel
{

inline CProtocol& AddProtocol(CExperiment& exp, int id, const wxString& name,
                              std::initializer_list<const char*> secondaryArenas = {})
{
    auto protocol = std::make_unique<CProtocol>();
    protocol->m_Id = id;
    protocol->m_Name = name;
    protocol->m_Zones.m_MainArenaName = "Main arena";
    for (const char* arena : secondaryArenas)
        protocol->m_Zones.m_SecondaryArenas.push_back({arena, CRect{0, 0, 10, 10}});
    exp.Protocols().Add(std::move(protocol));
    return *exp.Protocols().back();
}

// Choices keep the order given here, and the list's sort follows it. Pass another category for a
// field that does not belong to animals.
inline CField& AddField(CExperiment& exp, int id, int type, const wxString& name,
                        std::initializer_list<std::pair<int, const char*>> choices = {},
                        int category = kFieldOfAnimals)
{
    auto field = std::make_unique<CField>();
    field->m_Id = id;
    field->m_Type = type;
    field->m_Name = name;
    field->m_Category = category;
    for (const auto& [idChoice, text] : choices)
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = idChoice;
        choice->m_Name = text;
        field->m_Choices.push_back(std::move(choice));
    }
    exp.Fields().Add(std::move(field));
    return *exp.Fields().back();
}

// With the defaults the animal has no protocol.
inline CAnimal& AddAnimal(CExperiment& exp, int id, const wxString& name, int idProtocol = -1,
                          int idArena = -1)
{
    auto animal = std::make_unique<CAnimal>();
    animal->m_Id = id;
    animal->m_Name = name;
    animal->m_IdDefaultProtocol = idProtocol;
    animal->m_IdDefaultArena = idArena;
    exp.Animals().Add(std::move(animal));
    return *exp.Animals().back();
}

} // namespace animalsmodel
