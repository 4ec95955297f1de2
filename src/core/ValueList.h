#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// A list of owned records that copies as a value: a copy holds copies of the records, never the
// same ones, so a record copied to a worker or kept as a backup shares nothing with the original.
// Null entries are left out of a copy. Moves hand the records over as they are.
template <class T> class CValueList : public std::vector<std::unique_ptr<T>>
{
    using Base = std::vector<std::unique_ptr<T>>;

public:
    CValueList() = default;
    CValueList(const CValueList& other) : Base() { CopyRecords(other); }
    CValueList(CValueList&&) noexcept = default;
    CValueList(Base&& records) noexcept : Base(std::move(records)) {}
    CValueList& operator=(const CValueList& other)
    {
        if (this != &other)
        {
            CValueList copy(other);
            Base::swap(copy);
        }
        return *this;
    }
    CValueList& operator=(CValueList&&) noexcept = default;
    CValueList& operator=(Base&& records) noexcept
    {
        Base::operator=(std::move(records));
        return *this;
    }

    // The records compared in order by their own comparison; a null entry equals only a null one.
    bool operator==(const CValueList& other) const
    {
        if (this->size() != other.size())
            return false;
        for (std::size_t i = 0; i < this->size(); ++i)
        {
            const T* a = (*this)[i].get();
            const T* b = other[i].get();
            if (a == nullptr || b == nullptr ? a != b : !(*a == *b))
                return false;
        }
        return true;
    }

private:
    void CopyRecords(const Base& other)
    {
        this->reserve(other.size());
        for (const auto& record : other)
        {
            if (record)
                this->push_back(std::make_unique<T>(*record));
        }
    }
};
