/*
 * Writes the numbered tags of test-name templates and turns templates into titles. FormatTestTitle
 * fills a template from a stored test, while ExpandTestNameTemplate fills it with sample values
 * for a protocol that may still be in editing. Both fall back on the same default template,
 * replace the built-in tags, then the field tags, and last delete what is left. That deletion has
 * to come last, since it removes any numbered tag, whether or not a value exists for it.
 */
#include "experiment/TestNameTemplate.h"

#include "experiment/Experiment.h"
#include "experiment/InfosTest.h"
#include "zones/LstZones.h"

wxString FormatVariableTag(int id)
{
    return wxString::Format("[vt:%d]", id);
}

wxString FormatUnitVariableTag(int unit, int id)
{
    return wxString::Format("[vt:u%d:%d]", unit, id);
}

wxString FormatFieldTag(int idField)
{
    return wxString::Format("[vuf:%d]", idField);
}

wxString FormatDisplayTag(const wxString& name)
{
    return "[" + name + "]";
}

void ReplaceOpenTags(wxString& text, const wxString& start, const wxString& replacement)
{
    size_t from = 0;
    while ((from = text.find(start, from)) != wxString::npos)
    {
        // The search for the bracket begins after the start text, so the number between them may
        // have any length.
        const size_t end = text.find(']', from + start.length());
        if (end == wxString::npos)
            return;
        text.replace(from, end - from + 1, replacement);
        // Stepping over the replacement keeps it from being scanned again, so a replacement that
        // itself contains the start text cannot loop forever.
        from += replacement.length();
    }
}

ZoneNameLookup MakeZoneNameLookup(const CInfosTestContext& experiment)
{
    // The lookup keeps a reference to the experiment and must not be used after it is gone. An
    // unknown protocol or zone gives no value, which a caller can tell from a zone with an empty
    // name.
    return [&experiment](int idProtocol, int idZone) -> std::optional<wxString>
    {
        const CLstZones* zones = experiment.FindProtocolZones(idProtocol);
        if (!zones || !zones->FindObjectById(idZone))
            return std::nullopt;
        return zones->GetZoneName(idZone);
    };
}

namespace
{

bool IsFieldOfOtherProtocol(const CField& field, int idProtocol)
{
    // A negative protocol id ties the field to no protocol in particular, and fields of animals
    // are not bound to one either.
    return field.m_Category != kFieldOfAnimals && field.m_IdProtocol >= 0 && field.m_IdProtocol != idProtocol;
}

// The tags no value was found for go, so that a title never shows a tag.
void RemoveRemainingTags(wxString& text)
{
    ReplaceOpenTags(text, "[vt:", wxString());
    ReplaceOpenTags(text, "[vuf:", wxString());
}

bool IsListField(const CField& field)
{
    return field.m_Type == kFieldChoice || field.m_Type == kFieldZoneChoice;
}

} // namespace

// Only list fields of the tests enter the default. For two of them, with ids 3 and 8, the result
// is "[vt:4] - [vuf:3] [vuf:8]". The caller may pass fields that are not stored yet; null takes
// the experiment's own.
wxString CExperiment::BuildDefaultTestNameTemplate(int idProtocol, const CFieldArray* fields) const
{
    wxString text = FormatVariableTag(kTagAnimal);
    bool first = true;
    for (const auto& field : fields ? *fields : m_Fields)
    {
        if (field->m_Category == kFieldOfAnimals || !IsListField(*field))
            continue;
        if (field->m_IdProtocol >= 0 && field->m_IdProtocol != idProtocol)
            continue;
        text += (first ? " - " : " ") + FormatFieldTag(field->m_Id);
        first = false;
    }
    return text;
}

// An empty title means that the test has no known protocol; a missing animal or value does not
// empty it.
wxString CExperiment::FormatTestTitle(const CInfosTest& test) const
{
    if (test.m_IdProtocol < 0)
        return wxString();
    const CProtocol* protocol = FindProtocol(test.m_IdProtocol);
    if (!protocol)
        return wxString();
    wxString title = protocol->m_NameTestAuto.empty() ? BuildDefaultTestNameTemplate(protocol->m_Id, nullptr)
                                                      : protocol->m_NameTestAuto;
    if (title.empty())
        return title;

    const CAnimal* animal = test.GetAnimal(*this);
    title.Replace(FormatVariableTag(kTagAnimal), animal ? animal->m_Name : GetUndefinedPlaceholder());
    title.Replace(FormatVariableTag(kTagProtocol), protocol->m_Name);
    title.Replace(FormatVariableTag(kTagArena), test.GetArenaName(*this));

    const ZoneNameLookup zoneNames = MakeZoneNameLookup(*this);
    for (const auto& field : m_Fields)
    {
        const wxString tag = FormatFieldTag(field->m_Id);
        // Values are looked up and formatted only for fields that the template names.
        if (!title.Contains(tag))
            continue;
        wxString value;
        // A field of another protocol leaves its tag empty. For the others a missing value shows
        // the placeholder, except for text fields, which may well be blank.
        if (!IsFieldOfOtherProtocol(*field, test.m_IdProtocol))
        {
            if (const tFieldContent* content = test.FindFieldContent(*this, field->m_Id))
                value = content->GetText(false, true, m_Fields, zoneNames);
            else if (field->m_Type != kFieldText)
                value = GetUndefinedPlaceholder();
        }
        title.Replace(tag, value);
    }
    RemoveRemainingTags(title);
    return title;
}

wxString CExperiment::ExpandTestNameTemplate(const wxString& nameTemplate, const CProtocol& protocol,
                                             const CFieldArray* fields) const
{
    wxString text = nameTemplate.empty() ? BuildDefaultTestNameTemplate(protocol.m_Id, fields) : nameTemplate;
    if (text.empty())
        return text;

    wxString animalName = GetUndefinedPlaceholder();
    const CAnimal* firstOfProtocol = nullptr;
    // The sample animal is the first one whose default protocol is this one, else the first of the
    // experiment, else the placeholder.
    for (const auto& animal : m_Animals)
    {
        if (animal->m_IdDefaultProtocol == protocol.m_Id)
        {
            firstOfProtocol = animal.get();
            break;
        }
    }
    if (firstOfProtocol)
        animalName = firstOfProtocol->m_Name;
    else if (!m_Animals.empty())
        animalName = m_Animals.front()->m_Name;
    text.Replace(FormatVariableTag(kTagAnimal), animalName);
    text.Replace(FormatVariableTag(kTagProtocol), protocol.m_Name);
    // No test is at hand to name an arena, so the name is the one the protocol's own zones give
    // for index -1.
    text.Replace(FormatVariableTag(kTagArena), protocol.m_Zones.GetArenaName(-1));

    const ZoneNameLookup zoneNames = MakeZoneNameLookup(*this);
    for (const auto& field : fields ? *fields : m_Fields)
    {
        const wxString tag = FormatFieldTag(field->m_Id);
        if (!text.Contains(tag))
            continue;
        wxString value;
        if (!IsFieldOfOtherProtocol(*field, protocol.m_Id))
        {
            // The first choice stands as the sample value. A field without choices gives the
            // placeholder, or nothing when it is a text field.
            const tChoices* choice = field->m_Choices.empty() ? nullptr : field->m_Choices.front().get();
            if (!choice)
            {
                if (field->m_Type != kFieldText)
                    value = GetUndefinedPlaceholder();
            }
            else if (field->m_Type == kFieldZoneChoice)
            {
                // The protocol being edited may not be stored yet: its own zones name the choice.
                if (protocol.m_Zones.FindObjectById(choice->m_IdZone))
                    value = protocol.m_Zones.GetZoneName(choice->m_IdZone);
            }
            else
                value = choice->GetText(false, zoneNames);
        }
        text.Replace(tag, value);
    }
    RemoveRemainingTags(text);
    return text;
}
