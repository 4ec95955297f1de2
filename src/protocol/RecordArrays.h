#pragma once

// The lists of a protocol's records that their m_Id tells apart: filters, report definitions.

#include <algorithm>
#include <memory>
#include <vector>

// The record of the same id becomes a copy of record; without one, the copy goes at the end.
template <class T> void ReplaceOrAddById(std::vector<std::unique_ptr<T>>& records, const T& record)
{
    for (auto& existing : records)
    {
        if (existing->m_Id == record.m_Id)
        {
            *existing = record;
            return;
        }
    }
    records.push_back(std::make_unique<T>(record));
}

// The first record of the id leaves the list; false when there is none.
template <class T> bool RemoveById(std::vector<std::unique_ptr<T>>& records, int id)
{
    const auto found =
        std::find_if(records.begin(), records.end(), [id](const auto& record) { return record->m_Id == id; });
    if (found == records.end())
        return false;
    records.erase(found);
    return true;
}
