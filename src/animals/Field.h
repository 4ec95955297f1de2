#pragma once

// User-defined fields of animals and tests (rows of Fields and Choices) and the values one animal
// or test holds for them, stored as one text in the Fields column of Animals and of Tests:
// "%d;%d;%s|" (text), "%d;%d;%f|" (number), "%d;%d;%d|" (choice) per value. Records of the
// user-interface thread; workers get copies. Functions that need the experiment's field list or
// its zones take them as arguments.

#include "core/ValueList.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The current name of a zone of a protocol; none when the protocol or the zone is missing.
using ZoneNameLookup = std::function<std::optional<wxString>(int idProtocol, int idZone)>;

// Field types.
inline constexpr int kFieldText = 0;
inline constexpr int kFieldNumeric = 1;
inline constexpr int kFieldChoice = 2;
// A choice whose choices stand for the zones of the field's protocol.
inline constexpr int kFieldZoneChoice = 3;

// Categories.
inline constexpr int kFieldOfAnimals = 0;
inline constexpr int kFieldOfTests = 1;

struct tChoices
{
    int m_Id = -1;
    // Only in memory: the field's protocol for a choice of a zone-choice test field, else -1.
    int m_IdProtocol = -1;
    // The zone the choice stands for (zone choices), else -1.
    int m_IdZone = -1;
    wxString m_Name;

    // A zone choice follows renames of its zone; a missing zone gives the empty text, or the
    // Undefined placeholder with placeholder set.
    wxString GetText(bool placeholder, const ZoneNameLookup& zoneNames) const;

    bool operator==(const tChoices&) const = default;
};

// An old id and the id it became, as the import maps them.
struct tIdLink
{
    int m_OldId = -1;
    int m_NewId = -1;
};

class CField;
using CFieldArray = std::vector<std::unique_ptr<CField>>;

// The value of one field for one animal or test.
struct tFieldContent
{
    int m_IdField = -1;
    // The field's type when the value was read or set.
    int m_Type = 0;
    // Numbers.
    double m_dValue = 0;
    // Choices: the choice's id, -1 for none.
    int m_IdChoice = 0;
    // Texts.
    wxString m_Text;

    // Empty when the field is not in fields; with withName, "Name : value".
    wxString GetText(bool withName, bool placeholder, const CFieldArray& fields,
                     const ZoneNameLookup& zoneNames) const;
};
using CFieldContentArray = CValueList<tFieldContent>;

class CField
{
public:
    void RemoveAllChoices() { m_Choices.clear(); }
    tChoices* FindChoice(int idChoice) const;
    // Members and choices alike, names and units compared case-sensitively.
    bool operator==(const CField&) const = default;
    bool IsEqual(const CField* other) const { return other != nullptr && *this == *other; }
    // Sort order of two choice ids: values without a choice come before every chosen one.
    int CompareChoiceOrder(int idChoiceA, int idChoiceB) const;
    // With placeholder, a choice that is not found shows the Undefined placeholder, and id -2
    // the other one.
    wxString GetChoiceText(int idChoice, bool placeholder, const ZoneNameLookup& zoneNames) const;

    int m_Id = -1;
    wxString m_Name;
    int m_Type = kFieldChoice;
    wxString m_Unit;
    int m_Category = kFieldOfAnimals;
    // The protocol of a test field; -1 for every protocol.
    int m_IdProtocol = -1;
    // The combined zone whose members are the choices of a zone-choice field, else -1.
    int m_IdZone = -1;
    // In display order; a copy of the field holds copies of them.
    CValueList<tChoices> m_Choices;
};

// "<Undefined>" and the placeholder of choice id -2, in the interface language.
wxString GetUndefinedPlaceholder();
wxString GetNoChoicePlaceholder();

// Replaces the list with the values of a stored text. Values of unknown fields or of another
// type (2 and 3 stand for each other) are dropped. fieldMap and choiceMap, when given, translate
// old ids: a field not in the map is dropped, a choice not in the map becomes -1.
void ParseFieldContents(CFieldContentArray& list, const wxString& text, const CFieldArray& fields,
                        const std::vector<tIdLink>* fieldMap, const std::vector<tIdLink>* choiceMap);
// The stored text, of the values whose field exists with the same type.
wxString FormatFieldContents(const CFieldContentArray& list, const CFieldArray& fields);
// Sets or appends the value of that field.
void SetFieldContentChoice(CFieldContentArray& list, int idField, int value, int type);
// Drops values of unknown fields and of test fields of another protocol than idProtocol.
void PurgeFieldContents(CFieldContentArray& list, int idProtocol, const CFieldArray& fields);
bool ChoiceFieldContentsDiffer(const CFieldContentArray& a, const CFieldContentArray& b);
inline void DeleteFieldContents(CFieldContentArray& list)
{
    list.clear();
}

// The first record of the list with that id, or null.
template <class T> T* FindFieldById(const std::vector<std::unique_ptr<T>>& list, int id)
{
    for (const auto& item : list)
    {
        if (item && item->m_Id == id)
            return item.get();
    }
    return nullptr;
}
inline tFieldContent* FindFieldById(const CFieldContentArray& list, int idField)
{
    for (const auto& item : list)
    {
        if (item && item->m_IdField == idField)
            return item.get();
    }
    return nullptr;
}
// The zone-choice field of that protocol (-1 for animal fields) standing for that zone.
CField* FindFieldByZone(const CFieldArray& fields, int idProtocol, int idZone);
void DeleteFieldById(CFieldArray& fields, int id);
bool FieldListsEqual(const CFieldArray& a, const CFieldArray& b);
inline void DeleteFields(CFieldArray& fields)
{
    fields.clear();
}
