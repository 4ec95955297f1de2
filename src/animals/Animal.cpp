/*
 * Converts an animal's size and default arena to and from stored text, and sets or copies the
 * values of its user-defined fields. The setters share FieldValue, which finds or creates the
 * entry.
 */
#include "animals/Animal.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"

#include "LangIds.h"

namespace
{
const wxString kExperimentSize = "Exp";
}

CAnimal::CAnimal()
{
    m_Name = LangString(IDS_NEW_ANIMAL);
}

// Field values are held by pointer, so they are copied by writing them as text and parsing that
// back; the base assignment copies the rest.
void CAnimal::CopyFrom(const CAnimal& other, const CFieldArray& fields)
{
    if (&other != this)
        ParseFieldContents(m_Fields, FormatFieldContents(other.m_Fields, fields), fields, nullptr, nullptr);
    tAnimalValues::operator=(other);
}

namespace
{
// Adds a missing entry and overwrites the type in either case. The reference stays good when the
// array grows, because entries live on the heap.
tFieldContent& FieldValue(CFieldContentArray& values, int idField, int type)
{
    tFieldContent* value = FindFieldById(values, idField);
    if (value == nullptr)
    {
        values.push_back(std::make_unique<tFieldContent>());
        value = values.back().get();
        value->m_IdField = idField;
        value->m_IdChoice = 0;
    }
    value->m_Type = type;
    return *value;
}
} // namespace

void CAnimal::SetFieldText(int idField, const wxString& text)
{
    FieldValue(m_Fields, idField, kFieldText).m_Text = text;
}

void CAnimal::SetFieldChoice(int idField, int idChoice)
{
    FieldValue(m_Fields, idField, kFieldChoice).m_IdChoice = idChoice;
}

void CAnimal::SetFieldNumber(int idField, double value)
{
    FieldValue(m_Fields, idField, kFieldNumeric).m_dValue = value;
}

// The word for the experiment's size must match exactly once trimmed; m_Size then gets defaults
// instead of keeping old numbers.
void CAnimal::ParseSize(const wxString& text, int legacyMin, int legacyMax)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    if (trimmed == kExperimentSize)
    {
        m_bUseExpSize = true;
        m_Size = tAnimalSize();
        SetAnimalSizeRange(m_Size, 10, 70);
        return;
    }
    m_bUseExpSize = false;
    ParseAnimalSize(m_Size, text, legacyMin, legacyMax);
}

wxString CAnimal::FormatSize() const
{
    return m_bUseExpSize ? kExperimentSize : FormatAnimalSize(m_Size);
}

// Both ids are reset first, so empty or incomplete text leaves -1. \"0,4,1\" gives protocol 4,
// arena 1; the first number is skipped.
void CAnimal::ParseDefaultArena(const wxString& text)
{
    m_IdDefaultProtocol = -1;
    m_IdDefaultArena = -1;
    if (text.empty())
        return;
    CStringTokenizer tok(text, ",");
    bool end = false;
    tok.NextInt(end);
    const int protocol = tok.NextInt(end);
    const int arena = tok.NextInt(end);
    if (end)
        return;
    m_IdDefaultProtocol = protocol;
    m_IdDefaultArena = arena;
}

wxString CAnimal::FormatDefaultArena() const
{
    if (m_IdDefaultProtocol < 0)
        return wxString();
    return wxString::Format("%d,%d,%d", 0, m_IdDefaultProtocol, m_IdDefaultArena);
}
