#pragma once

// The experiment's animals, in id order.

#include "animals/Animal.h"
#include "experiment/ListRepository.h"

class CAnimalRepository : public CListRepository<CAnimal>
{
public:
    // The value the animal holds for the field; null without that animal or value.
    const tFieldContent* FindFieldContent(int idAnimal, int idField) const
    {
        const CAnimal* animal = Find(idAnimal);
        return animal ? animal->FindFieldContent(idField) : nullptr;
    }
};
