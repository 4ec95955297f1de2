#pragma once

// The records of one kind the open experiment holds by id, each owned here. Reading is open to
// every window; only the experiment, once the rows are written, puts or removes them.
// User-interface thread.

#include <cstddef>
#include <map>
#include <memory>

template <class T> class CMapRepository
{
public:
    using Map = std::map<int, std::unique_ptr<T>>;

    // The whole map, for the functions that take it.
    const Map& All() const { return m_Items; }
    operator const Map&() const { return m_Items; }

    typename Map::const_iterator begin() const { return m_Items.begin(); }
    typename Map::const_iterator end() const { return m_Items.end(); }
    typename Map::const_iterator find(int id) const { return m_Items.find(id); }
    std::size_t count(int id) const { return m_Items.count(id); }
    // Throws std::out_of_range when no record has that id.
    const std::unique_ptr<T>& at(int id) const { return m_Items.at(id); }
    std::size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }

    // Null when no record has that id.
    T* Find(int id) const
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : it->second.get();
    }

    // The record takes the place of the one held under that id, if any.
    T& Put(int id, std::unique_ptr<T> item)
    {
        std::unique_ptr<T>& held = m_Items[id];
        held = std::move(item);
        return *held;
    }
    // Under the record's own id.
    T& Put(std::unique_ptr<T> item)
    {
        const int id = item->m_Id;
        return Put(id, std::move(item));
    }
    // False when no record had that id.
    bool Remove(int id) { return m_Items.erase(id) != 0; }
    void Clear() { m_Items.clear(); }
    // For the edits that change the map as a whole (bulk creation); the experiment's.
    Map& Edit() { return m_Items; }

private:
    Map m_Items;
};
