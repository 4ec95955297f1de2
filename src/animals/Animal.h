#pragma once

// One row of Animals. User-interface thread; workers get copies.

#include "animals/AnimalSize.h"
#include "animals/Field.h"

#include <wx/string.h>

// The animal's own cells as they are copied; the user-field values and the status are not among
// them.
struct tAnimalValues
{
    int m_Id = -1;
    wxString m_Name;
    wxString m_Notes;
    // -1: no default arena.
    int m_IdDefaultProtocol = -1;
    // -1 the protocol's main arena, k >= 0 its secondary arena k.
    int m_IdDefaultArena = -1;
    bool m_bUseExpSize = true;
    tAnimalSize m_Size;
};

class CAnimal : public tAnimalValues
{
public:
    CAnimal();

    CAnimal(const CAnimal&) = delete;
    CAnimal& operator=(const CAnimal&) = delete;

    // The user-field values go through their stored text with fields, so that values of fields
    // that are gone or changed type are dropped, as a write and a reading back would.
    void CopyFrom(const CAnimal& other, const CFieldArray& fields);

    // The value of that field; null when the animal has none.
    tFieldContent* FindFieldContent(int idField) const { return FindFieldById(m_Fields, idField); }
    // Replace the value (and its type) or append one.
    void SetFieldText(int idField, const wxString& text);
    void SetFieldChoice(int idField, int idChoice);
    void SetFieldNumber(int idField, double value);

    // The experiment's default when the animal follows it, else its own size.
    const tAnimalSize& GetEffectiveSize(const tAnimalSize& experimentDefault) const
    {
        return m_bUseExpSize ? experimentDefault : m_Size;
    }

    // The AnimalSize column; legacyMin and legacyMax are MinSize and MaxSize (0 when null), used
    // only when the text is empty.
    void ParseSize(const wxString& text, int legacyMin, int legacyMax);
    wxString FormatSize() const;
    // The DefaultArena column.
    void ParseDefaultArena(const wxString& text);
    wxString FormatDefaultArena() const;

    // Written to the Status column; always 0, and not copied.
    int m_Status = 0;
    // Values of the user fields of animals.
    CFieldContentArray m_Fields;
};
