#pragma once

// What the protocol editor's pages and dialogs read of the open experiment: which animals and
// tests use the protocol's arenas and fields, and the test-naming templates. The experiment
// object implements it; those windows receive this instead of the whole experiment.
// User-interface thread only.

#include "animals/Field.h"
#include "experiment/InfosTest.h"

#include <wx/string.h>

class CAnimalRepository;
class CProtocol;
class CTestRepository;

// On the summaries' look-ups, a virtual base the experiment shares with its other interfaces.
class CProtocolEditorContext : public virtual CInfosTestContext
{
public:
    virtual const CAnimalRepository& Animals() const = 0;
    virtual const CTestRepository& Tests() const = 0;
    // A test of another protocol (idProtocol -1: of any) holds one of the field's choices.
    virtual bool IsFieldUsedByOtherProtocols(int idField, int idProtocol) const = 0;
    // The template of a protocol whose NameTestAuto is empty: the animal, then the list fields
    // of its tests. fields: the experiment's when null.
    virtual wxString BuildDefaultTestNameTemplate(int idProtocol, const CFieldArray* fields) const = 0;
    // A sample title for the template editor, from the first animal and choices.
    virtual wxString ExpandTestNameTemplate(const wxString& nameTemplate, const CProtocol& protocol,
                                            const CFieldArray* fields) const = 0;
};
