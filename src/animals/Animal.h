#pragma once

// One row of Animals. User-interface thread; workers get copies.

#include "animals/AnimalSize.h"

#include <wx/string.h>

class CAnimal
{
public:
    CAnimal();

    void CopyFrom(const CAnimal& other);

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

    int m_Id = -1;
    wxString m_Name;
    // Written to the Status column; always 0.
    int m_Status = 0;
    wxString m_Notes;
    // -1: no default arena.
    int m_IdDefaultProtocol = -1;
    // -1 the protocol's main arena, k >= 0 its secondary arena k.
    int m_IdDefaultArena = -1;
    bool m_bUseExpSize = true;
    tAnimalSize m_Size;
};
