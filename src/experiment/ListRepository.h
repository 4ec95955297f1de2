#pragma once

// The records of one kind the open experiment holds, each owned here, in the order they were
// added (the rows' id order when loaded). Reading is open to every window; only the experiment,
// once the rows are written, adds or removes them. User-interface thread.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T> class CListRepository
{
public:
    using List = std::vector<std::unique_ptr<T>>;

    // The whole list, for the functions that take it.
    const List& All() const { return m_Items; }
    operator const List&() const { return m_Items; }

    typename List::const_iterator begin() const { return m_Items.begin(); }
    typename List::const_iterator end() const { return m_Items.end(); }
    std::size_t size() const { return m_Items.size(); }
    bool empty() const { return m_Items.empty(); }
    T* operator[](std::size_t index) const { return m_Items[index].get(); }
    T* front() const { return m_Items.front().get(); }
    T* back() const { return m_Items.back().get(); }

    // Null when no record has that id.
    T* Find(int id) const
    {
        auto it = std::find_if(m_Items.begin(), m_Items.end(),
                               [id](const auto& item) { return item && item->m_Id == id; });
        return it == m_Items.end() ? nullptr : it->get();
    }

    T& Add(std::unique_ptr<T> item)
    {
        m_Items.push_back(std::move(item));
        return *m_Items.back();
    }
    // Nothing when the record is not one of the list's.
    void Remove(const T& item)
    {
        std::erase_if(m_Items, [&](const auto& mine) { return mine.get() == &item; });
    }
    template <class Pred> void RemoveIf(Pred pred)
    {
        std::erase_if(m_Items, [&](const auto& mine) { return pred(*mine); });
    }
    void Clear() { m_Items.clear(); }
    // For the edits that change the list as a whole (loading, reordering); the experiment's.
    List& Edit() { return m_Items; }

private:
    List m_Items;
};
