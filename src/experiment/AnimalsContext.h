#pragma once

// What the animal pages, the animal import and the field dialogs use of the open experiment: its
// animals, fields and protocols, and the edits of animals and fields, each written to the file
// before the model takes it. The experiment object implements it; those windows receive this
// instead of the whole experiment. User-interface thread only.

#include "experiment/InfosTest.h"

#include <memory>
#include <vector>

class CAnimal;
class CAnimalRepository;
class CField;
class CFieldRepository;
class CProtocolRepository;

// On the summaries' look-ups, a virtual base the experiment shares with its other interfaces.
class CAnimalsContext : public virtual CInfosTestContext
{
public:
    // With bShowMessage, a read-only experiment first says so; editing stops when it answers true.
    virtual bool IsReadOnly(bool bShowMessage) const = 0;
    virtual CFieldRepository& Fields() = 0;
    virtual const CFieldRepository& Fields() const = 0;
    virtual const CAnimalRepository& Animals() const = 0;
    virtual const CProtocolRepository& Protocols() const = 0;
    virtual CField* FindField(int idField) const = 0;

    // The animal's id; -1 when it could not be written (it is then not added).
    virtual int AddAnimal(std::unique_ptr<CAnimal> animal, bool notify) = 0;
    // Writes the edited copy of an animal of the list; only once it is stored does the list's
    // animal take it. False when it could not be written (the user was told).
    virtual bool UpdateAnimal(const CAnimal& edited) = 0;
    // The animals an import has already written in one transaction of its own: the new ones with
    // their row ids, the changed ones by id; one refresh for all.
    virtual void AdoptWrittenAnimals(std::vector<std::unique_ptr<CAnimal>> created,
                                     const std::vector<const CAnimal*>& changed) = 0;
    // The field and its choices; the callers ask first.
    virtual void DeleteField(int idField) = 0;
};
