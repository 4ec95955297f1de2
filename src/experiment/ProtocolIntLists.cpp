/*
 * Turns a group-by text into one list of grouping levels per protocol and answers lookups on those
 * lists. ParseProtocolIntLists chooses a reader from the version mark at the head of the text, and
 * both readers pass their items through AppendItems, which checks them against the current fields.
 * The lists hold bare ids, so a field deleted later stays in them until a purge. Counting purges
 * the entry and reading an item does not, so take the count first and then walk the indexes.
 */
#include "experiment/ProtocolIntLists.h"

#include "core/StringTokenizer.h"

#include <algorithm>
#include <climits>

namespace
{

// A field item may stand in the list of that protocol.
bool IsFieldValidFor(const CField& field, int idProtocol)
{
    // A field of animals fits every protocol, and so does a field with a negative protocol id.
    // Otherwise the ids must match: a field of protocol 3 is refused in the list of protocol 5.
    return field.m_Category == kFieldOfAnimals || field.m_IdProtocol < 0 || field.m_IdProtocol == idProtocol;
}

bool IsListField(const CField& field)
{
    return field.m_Type == kFieldChoice || field.m_Type == kFieldZoneChoice;
}

// An active item "id;1": false for anything else (empty, no ";", ";" first, another flag).
bool ReadItem(const wxString& item, int& id)
{
    const int sep = item.Find(';');
    if (sep == wxNOT_FOUND || sep == 0)
        return false;
    // The rest must be exactly "1": "12;1" gives 12, while "12;0" and "12;1;1" are refused.
    if (item.Mid(static_cast<size_t>(sep) + 1) != "1")
        return false;
    id = LeadingInt(item.Left(static_cast<size_t>(sep)));
    return true;
}

// The items of one section after its protocol id; -2 and other negative ids are headers.
void AppendItems(CTabStructProt& entry, const std::vector<wxString>& items, size_t first,
                 const CFieldArray& fields)
{
    for (size_t i = first; i < items.size(); ++i)
    {
        int id = 0;
        if (!ReadItem(items[i], id))
            continue;
        // The Animals level has no field record, so it is taken before the lookup that would drop
        // it.
        if (id == -1)
        {
            entry.m_Items.push_back(-1);
            continue;
        }
        if (id < 0)
            continue;
        const CField* field = FindFieldById(fields, id);
        if (field && IsListField(*field) && IsFieldValidFor(*field, entry.m_IdProtocol))
            entry.m_Items.push_back(id);
    }
}

// A flat text: one list for every protocol.
void ParseVersion0(CTabStructProtArray& lists, const wxString& text, const CFieldArray& fields,
                   const CProtocolArray& protocols)
{
    // Each protocol gets an entry here even if no item suits it; the caller drops the entries left
    // empty.
    for (const auto& protocol : protocols)
    {
        auto entry = std::make_unique<CTabStructProt>();
        entry->m_IdProtocol = protocol->m_Id;
        lists.push_back(std::move(entry));
    }
    const std::vector<wxString> items = SplitFields(text, "|");
    for (const auto& entry : lists)
        AppendItems(*entry, items, 0, fields);
}

// Each "|p;" opens a section, and what stands before the first one is skipped.
// "v;1|p;3|12;1|-1;1|p;5|14;1" is cut into "3|12;1|-1;1" and "5|14;1", so item 0 of a section is
// its protocol id and the levels start at item 1.
void ParseVersion1(CTabStructProtArray& lists, wxString text, const CFieldArray& fields,
                   const CProtocolArray& protocols)
{
    const wxString header = "|p;";
    const size_t first = text.find(header);
    if (first != wxString::npos)
        text = text.Mid(first + header.length());
    std::vector<wxString> sections;
    for (size_t start = 0;;)
    {
        const size_t next = text.find(header, start);
        sections.push_back(text.substr(start, next == wxString::npos ? wxString::npos : next - start));
        if (next == wxString::npos)
            break;
        start = next + header.length();
    }
    for (const wxString& section : sections)
    {
        const std::vector<wxString> items = SplitFields(section, "|");
        if (items.empty())
            continue;
        const int idProtocol = LeadingInt(items[0]);
        // The section of a protocol that no longer exists is left out.
        if (idProtocol < 0 || !FindProtocolById(protocols, idProtocol))
            continue;
        auto entry = std::make_unique<CTabStructProt>();
        entry->m_IdProtocol = idProtocol;
        AppendItems(*entry, items, 1, fields);
        PurgeProtocolIntList(*entry, fields);
        if (!entry->m_Items.empty())
            lists.push_back(std::move(entry));
    }
}

// From the last entry: the one for that protocol or for every protocol.
CTabStructProt* FindEntry(const CTabStructProtArray& lists, int idProtocol)
{
    // When two sections name the same protocol, the later one wins.
    for (size_t i = lists.size(); i-- > 0;)
    {
        if (lists[i]->m_IdProtocol == -1 || lists[i]->m_IdProtocol == idProtocol)
            return lists[i].get();
    }
    return nullptr;
}

} // namespace

void FreeProtocolIntLists(CTabStructProtArray& lists)
{
    lists.clear();
}

void ParseProtocolIntLists(CTabStructProtArray& lists, const wxString& text, const CFieldArray& fields,
                           const CProtocolArray& protocols)
{
    // Done before the test for an empty text, so that an empty text clears the lists.
    FreeProtocolIntLists(lists);
    if (text.empty())
        return;
    // Stays 0 when the text does not begin with a "v;" item, which makes it a flat text.
    int version = 0;
    {
        const wxString firstItem = text.BeforeFirst('|');
        if (firstItem.BeforeFirst(';') == "v")
            version = LeadingInt(firstItem.AfterFirst(';'));
    }
    // A later version cannot be read: the empty text gives entries without items, and the loop
    // below drops them all.
    if (version > 1)
        ParseVersion0(lists, wxString(), fields, protocols);
    else if (version <= 0)
        ParseVersion0(lists, text, fields, protocols);
    else
        ParseVersion1(lists, text, fields, protocols);
    // Backwards, so that an erase does not shift the entries still to be visited.
    for (size_t i = lists.size(); i-- > 0;)
    {
        PurgeProtocolIntList(*lists[i], fields);
        if (lists[i]->m_Items.empty())
            lists.erase(lists.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void PurgeProtocolIntList(CTabStructProt& entry, const CFieldArray& fields)
{
    std::erase_if(entry.m_Items,
                  [&](int id)
                  {
                      if (id < 0)
                          return false;
                      const CField* field = FindFieldById(fields, id);
                      if (!field)
                          return true;
                      return entry.m_IdProtocol >= 0 && field->m_Category != kFieldOfAnimals &&
                             field->m_IdProtocol >= 0 && field->m_IdProtocol != entry.m_IdProtocol;
                  });
}

// The lists are not const because the purge shortens the entry, which can move its later items to
// lower indexes.
int GetProtocolIntListCount(CTabStructProtArray& lists, int idProtocol, const CFieldArray& fields)
{
    CTabStructProt* entry = FindEntry(lists, idProtocol);
    if (!entry)
        return 0;
    PurgeProtocolIntList(*entry, fields);
    return static_cast<int>(entry->m_Items.size());
}

// Counts without a purge, so an item whose field was deleted since is still included.
int GetMaxProtocolIntListCount(const CTabStructProtArray& lists)
{
    size_t most = 0;
    for (const auto& entry : lists)
        most = std::max(most, entry->m_Items.size());
    return static_cast<int>(most);
}

// The failure value cannot be -1, which is a valid item here.
int GetProtocolIntListItem(const CTabStructProtArray& lists, int idProtocol, int index)
{
    const CTabStructProt* entry = FindEntry(lists, idProtocol);
    if (!entry || index < 0 || index >= static_cast<int>(entry->m_Items.size()))
        return INT_MAX;
    return entry->m_Items[static_cast<size_t>(index)];
}
