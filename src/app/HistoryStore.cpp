/*
 * Maps an experiment path to one of 20 settings sections and reads or writes that experiment's
 * values there. Reads and writes first go through GetHistoryKey, which finds the slot whose "Name"
 * equals the path or, when asked to create, claims one and moves it to the end of "Order". The
 * front of "Order" is therefore the slot used longest ago, and it is taken over once the numbers
 * run out. The state lives in the settings store, so each call searches it afresh.
 */
#include "app/HistoryStore.h"

#include "core/StringTokenizer.h"
#include "platform/Settings.h"

#include <algorithm>

namespace
{
const wxString kHistory = "History";
const wxString kMissing = "_";

wxString SlotSection(int slot)
{
    return kHistory + "/" + wxString::Format("[%02d]", slot);
}
} // namespace

wxString CHistoryStore::GetHistoryKey(const tExperiment& experiment, bool create)
{
    if (experiment.path.empty() && !experiment.bLoading)
        return wxString();
    int slot = -1;
    for (int n = 0; n < kSlots && slot < 0; ++n)
    {
        if (m_store.ReadString(SlotSection(n), "Name", wxString()) == experiment.path)
            slot = n;
    }
    wxString order = m_store.ReadString(kHistory, "Order", wxString());
    if (slot < 0)
    {
        if (!create)
            return wxString();
        order.Trim(true).Trim(false);
        if (order.empty())
        {
            m_store.WriteString(kHistory, "Order", wxString());
            slot = 0;
        }
        else
        {
            // The new slot is one above the largest number listed: "|3|7|" gives 8. When that
            // reaches 20, as with "|0|1|...|19|", the first one listed, here 0, is taken over
            // instead.
            bool any = false;
            int largest = 0;
            int first = -1;
            CStringTokenizer tokens(order, "|");
            while (tokens.HasMore())
            {
                const wxString token = tokens.NextString();
                long value = 0;
                if (token.empty() || !token.ToLong(&value))
                    continue;
                if (!any)
                    first = static_cast<int>(value);
                largest = any ? std::max(largest, static_cast<int>(value)) : static_cast<int>(value);
                any = true;
            }
            slot = any ? largest + 1 : 0;
            if (slot >= kSlots)
                slot = first;
            if (slot < 0 || slot >= kSlots)
            {
                // A list such as "|25|" yields no slot in range, so the order is dropped and
                // numbering starts again at 0.
                order.clear();
                m_store.WriteString(kHistory, "Order", order);
                slot = 0;
            }
        }
        m_store.WriteString(SlotSection(slot), "Name", experiment.path);
    }
    if (create)
    {
        const wxString number = wxString::Format("%d|", slot);
        if (order.empty())
            order = "|" + number;
        else
        {
            // A bar stands on both sides of each number, so "|1|" cannot match inside "|11|".
            // Using slot 3 turns "|3|7|" into "|7|3|".
            order.Replace("|" + number, "|");
            order += number;
        }
        m_store.WriteString(kHistory, "Order", order);
    }
    return SlotSection(slot);
}

wxString CHistoryStore::ReadHistoryString(const tExperiment& experiment, const wxString& name)
{
    // Looking up without create leaves "Order" as it is, so a single read does not count as a use.
    const wxString key = GetHistoryKey(experiment, false);
    if (key.empty())
        return kMissing;
    return m_store.ReadString(key, name, kMissing);
}

void CHistoryStore::ReadHistoryStrings(const tExperiment& experiment, const std::vector<wxString>& names,
                                       std::vector<wxString>& values)
{
    // Reading a whole set claims a slot for a new path and marks it as the latest used.
    const wxString key = GetHistoryKey(experiment, true);
    values.clear();
    for (const wxString& name : names)
        values.push_back(key.empty() ? kMissing : m_store.ReadString(key, name, kMissing));
}

void CHistoryStore::WriteHistoryString(const tExperiment& experiment, const wxString& name,
                                       const wxString& value)
{
    if (experiment.bReadOnly)
        return;
    const wxString key = GetHistoryKey(experiment, true);
    if (!key.empty())
        m_store.WriteString(key, name, value);
}

void CHistoryStore::WriteHistoryStrings(const tExperiment& experiment, const std::vector<wxString>& names,
                                        const std::vector<wxString>& values)
{
    if (experiment.bReadOnly)
        return;
    const wxString key = GetHistoryKey(experiment, true);
    if (key.empty())
        return;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        m_store.WriteString(key, names[i], values[i]);
}
