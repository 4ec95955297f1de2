/*
 * Looks up, words, reads, writes and compares user-defined fields and the values animals or tests
 * hold for them. Values refer to fields and choices by id alone, so nearly every step starts by
 * finding the field in a list the caller passes in. ParseFieldContents and FormatFieldContents are
 * the two halves of the stored text, and both leave out values that no longer fit their field. The
 * two choice types are treated as one kind when reading and writing, with the field's own type
 * winning.
 */
#include "animals/Field.h"

#include "core/AppCore.h"
#include "core/StringTokenizer.h"

#include "LangIds.h"

#include <algorithm>

namespace
{

constexpr int kTextUndefined = IDS_UNDEFINED_PLACEHOLDER;
constexpr int kTextNoChoice = IDS_NO_CHOICE;

bool IsChoiceType(int type)
{
    return type == kFieldChoice || type == kFieldZoneChoice;
}

// The new id of the first pair with that old id.
std::optional<int> MapId(const std::vector<tIdLink>& map, int oldId)
{
    for (const tIdLink& link : map)
    {
        if (link.m_OldId == oldId)
            return link.m_NewId;
    }
    return std::nullopt;
}

// The position in m_Choices, which is the display order; -1 when no choice has that id.
int ChoiceIndex(const CField& field, int idChoice)
{
    for (std::size_t i = 0; i < field.m_Choices.size(); ++i)
    {
        if (field.m_Choices[i] && field.m_Choices[i]->m_Id == idChoice)
            return static_cast<int>(i);
    }
    return -1;
}

// Every choice value of a has the same choice in b.
bool ChoicesCoveredBy(const CFieldContentArray& a, const CFieldContentArray& b)
{
    // Texts and numbers are passed over. The test runs one way only: a choice that b alone holds
    // goes unnoticed, so a caller who wants equality must ask both ways.
    for (const auto& value : a)
    {
        if (!value || !IsChoiceType(value->m_Type))
            continue;
        const tFieldContent* other = FindFieldById(b, value->m_IdField);
        if (!other || other->m_Type != value->m_Type || other->m_IdChoice != value->m_IdChoice)
            return false;
    }
    return true;
}

} // namespace

wxString GetUndefinedPlaceholder()
{
    return "<" + LangString(kTextUndefined) + ">";
}

wxString GetNoChoicePlaceholder()
{
    return "<" + LangString(kTextNoChoice) + ">";
}

wxString tChoices::GetText(bool placeholder, const ZoneNameLookup& zoneNames) const
{
    // A choice that carries a protocol stands for a zone and takes the zone's current name; the
    // others use their own stored name.
    if (m_IdProtocol == -1)
        return m_Name;
    if (zoneNames)
    {
        if (std::optional<wxString> name = zoneNames(m_IdProtocol, m_IdZone))
            return *name;
    }
    return placeholder ? GetUndefinedPlaceholder() : wxString();
}

tChoices* CField::FindChoice(int idChoice) const
{
    const int index = ChoiceIndex(*this, idChoice);
    return index < 0 ? nullptr : m_Choices[index].get();
}

// Sorts by position in the choice list, not by id: with choices listed as 7 then 3, comparing 7
// with 3 gives -1. An id that is not in the list comes before one that is.
int CField::CompareChoiceOrder(int idChoiceA, int idChoiceB) const
{
    if (idChoiceA == idChoiceB)
        return 0;
    const int a = ChoiceIndex(*this, idChoiceA);
    const int b = ChoiceIndex(*this, idChoiceB);
    if (a >= 0 && b >= 0)
        return a > b ? 1 : -1;
    if (b < 0)
        return a >= 0 ? 1 : -1;
    return -1;
}

wxString CField::GetChoiceText(int idChoice, bool placeholder, const ZoneNameLookup& zoneNames) const
{
    wxString text;
    // The placeholder is only a starting value, replaced when the choice is found. Without
    // placeholder set, an unknown choice gives an empty text.
    if (placeholder)
        text = idChoice == -2 ? GetNoChoicePlaceholder() : GetUndefinedPlaceholder();
    if (IsChoiceType(m_Type))
    {
        if (const tChoices* choice = FindChoice(idChoice))
            text = choice->GetText(placeholder, zoneNames);
    }
    return text;
}

wxString tFieldContent::GetText(bool withName, bool placeholder, const CFieldArray& fields,
                                const ZoneNameLookup& zoneNames) const
{
    const CField* field = FindFieldById(fields, m_IdField);
    if (!field)
        return wxString();
    wxString value;
    // The value's own type picks the member to show, while name and unit come from the field. With
    // unit "g", 12.5 reads "12.50 g".
    if (m_Type == kFieldText)
        value = m_Text;
    else if (m_Type == kFieldNumeric)
        value = wxString::FromCDouble(m_dValue, 2) + " " + field->m_Unit;
    else if (IsChoiceType(m_Type))
        value = field->GetChoiceText(m_IdChoice, placeholder, zoneNames);
    return withName ? field->m_Name + " : " + value : value;
}

// Each entry between bars is read as field id, type and value, and an entry that fails a test is
// skipped without stopping the rest. For example "3;0;abc|" gives field 3 the text abc, provided
// field 3 exists in fields and is a text field.
void ParseFieldContents(CFieldContentArray& list, const wxString& text, const CFieldArray& fields,
                        const std::vector<tIdLink>* fieldMap, const std::vector<tIdLink>* choiceMap)
{
    list.clear();
    CStringTokenizer entries(text, "|");
    while (entries.HasMore())
    {
        const wxString entry = entries.NextString();
        if (entry.empty())
            continue;
        CStringTokenizer parts(entry, ";");
        bool end = false;
        int idField = parts.NextInt(end);
        if (end)
            continue;
        // Ids are translated before the lookup, since fields holds the new ids. The same old id in
        // fieldMap twice uses the first link.
        if (fieldMap)
        {
            const std::optional<int> mapped = MapId(*fieldMap, idField);
            if (!mapped)
                continue;
            idField = *mapped;
        }
        const CField* field = idField < 0 ? nullptr : FindFieldById(fields, idField);
        if (!field)
            continue;
        const int type = parts.NextInt(end);
        if (end)
            continue;
        // The types must agree, except that a list choice and a zone choice may replace each
        // other, as both store a choice id.
        if (type != field->m_Type && !(IsChoiceType(type) && IsChoiceType(field->m_Type)))
            continue;
        const wxString value = parts.NextString();

        auto content = std::make_unique<tFieldContent>();
        content->m_IdField = idField;
        // The value takes the field's present type, so a choice stored as 2 for a field that is
        // now 3 comes out as 3. The branches below still follow the stored type to read the text.
        content->m_Type = field->m_Type;
        bool ignored = false;
        if (type == kFieldNumeric)
            content->m_dValue = CStringTokenizer(value, ";").NextDouble(ignored);
        else if (IsChoiceType(type))
        {
            int idChoice = CStringTokenizer(value, ";").NextInt(ignored);
            // A choice without a link becomes -1 and the value itself stays, unlike a field
            // without a link, which drops the whole value.
            if (choiceMap)
                idChoice = MapId(*choiceMap, idChoice).value_or(-1);
            content->m_IdChoice = idChoice;
        }
        else
            content->m_Text = value;
        list.push_back(std::move(content));
    }
}

wxString FormatFieldContents(const CFieldContentArray& list, const CFieldArray& fields)
{
    wxString text;
    for (const auto& value : list)
    {
        // Values skipped here vanish from the stored text but stay in list, which is not changed.
        if (!value || value->m_IdField < 0)
            continue;
        const CField* field = FindFieldById(fields, value->m_IdField);
        // A choice set by its setter carries the list type, also for a zone-list field.
        const bool choices = field && IsChoiceType(field->m_Type) && IsChoiceType(value->m_Type);
        if (!field || (field->m_Type != value->m_Type && !choices))
            continue;
        if (value->m_Type == kFieldText)
            text += wxString::Format("%d;%d;%s|", value->m_IdField, kFieldText, value->m_Text);
        else if (value->m_Type == kFieldNumeric)
            // Always a point, whatever the locale.
            text += wxString::Format("%d;%d;", value->m_IdField, kFieldNumeric) +
                    wxString::FromCDouble(value->m_dValue, 6) + "|";
        else if (IsChoiceType(value->m_Type))
            text += wxString::Format("%d;%d;%d|", value->m_IdField, field->m_Type, value->m_IdChoice);
    }
    return text;
}

// A value already present for the field is changed in place, so the list gains no second value for
// it. Its text and number members are left as they were; m_Type tells which member counts.
void SetFieldContentChoice(CFieldContentArray& list, int idField, int value, int type)
{
    tFieldContent* content = FindFieldById(list, idField);
    if (!content)
    {
        list.push_back(std::make_unique<tFieldContent>());
        content = list.back().get();
        content->m_IdField = idField;
    }
    content->m_IdChoice = value;
    content->m_Type = type;
}

void PurgeFieldContents(CFieldContentArray& list, int idProtocol, const CFieldArray& fields)
{
    // Runs from the end, because erasing shifts the later items, which have then been visited
    // already. Null items are erased too, as they lead to no field.
    for (std::size_t i = list.size(); i-- > 0;)
    {
        const tFieldContent* value = list[i].get();
        const CField* field =
            value && value->m_IdField >= 0 ? FindFieldById(fields, value->m_IdField) : nullptr;
        // Animal fields and fields with protocol -1 belong to every protocol, so just a test field
        // bound to another protocol is dropped.
        const bool otherProtocol = field && field->m_Category != kFieldOfAnimals &&
                                   field->m_IdProtocol != -1 && field->m_IdProtocol != idProtocol;
        if (!field || otherProtocol)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool ChoiceFieldContentsDiffer(const CFieldContentArray& a, const CFieldContentArray& b)
{
    return !ChoicesCoveredBy(a, b) || !ChoicesCoveredBy(b, a);
}

CField* FindFieldByZone(const CFieldArray& fields, int idProtocol, int idZone)
{
    for (const auto& field : fields)
    {
        if (!field || field->m_Type != kFieldZoneChoice)
            continue;
        // Animal fields are looked up under protocol -1, whatever their m_IdProtocol holds.
        const int protocol = field->m_Category != kFieldOfAnimals ? field->m_IdProtocol : -1;
        if (protocol == idProtocol && field->m_IdZone == idZone)
            return field.get();
    }
    return nullptr;
}

// Erasing destroys the field, so pointers to it must not be used afterwards. An unknown id changes
// nothing.
void DeleteFieldById(CFieldArray& fields, int id)
{
    const auto it =
        std::find_if(fields.begin(), fields.end(), [id](const auto& f) { return f && f->m_Id == id; });
    if (it != fields.end())
        fields.erase(it);
}

// Compares position by position, so the same fields in another order are unequal. A null on either
// side also counts as a difference.
bool FieldListsEqual(const CFieldArray& a, const CFieldArray& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (!a[i] || !a[i]->IsEqual(b[i].get()))
            return false;
    }
    return true;
}
