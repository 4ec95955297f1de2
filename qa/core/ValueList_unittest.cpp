/*
 * Checks that a CValueList behaves as a value: copying clones the records and drops null entries,
 * moving hands over the same record objects, and comparing looks at contents in order, nulls
 * included. The tests start from MakeList, which puts a null between two records.
 */
#include "core/ValueList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct tRecord
{
    int m_Id = 0;
    std::string m_Name;
    bool operator==(const tRecord&) const = default;
};

CValueList<tRecord> MakeList()
{
    CValueList<tRecord> list;
    list.push_back(std::make_unique<tRecord>(tRecord{1, "one"}));
    list.push_back(nullptr);
    list.push_back(std::make_unique<tRecord>(tRecord{2, "two"}));
    return list;
}

TEST(ValueList, CopiesShareNoRecordAndLeaveNullsOut)
{
    const CValueList<tRecord> original = MakeList();
    CValueList<tRecord> constructed(original);
    CValueList<tRecord> assigned;
    // A record already present shows that assignment replaces the old contents and does not append
    // to them.
    assigned.push_back(std::make_unique<tRecord>(tRecord{9, "replaced"}));
    assigned = original;
    for (CValueList<tRecord>* copy : {&constructed, &assigned})
    {
        // Three entries went in and the null at index 1 was left out, so "two" moves from index 2
        // to index 1.
        ASSERT_EQ(copy->size(), 2u);
        EXPECT_EQ((*copy)[0]->m_Name, "one");
        EXPECT_EQ((*copy)[1]->m_Name, "two");
        EXPECT_NE((*copy)[0].get(), original[0].get());
        (*copy)[0]->m_Name = "changed";
        EXPECT_EQ(original[0]->m_Name, "one");
    }

    // Assigning a list to itself keeps its records.
    tRecord* const first = assigned[0].get();
    CValueList<tRecord>& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned[0].get(), first);
}

TEST(ValueList, MovesHandTheRecordsOver)
{
    CValueList<tRecord> original = MakeList();
    tRecord* const first = original[0].get();
    CValueList<tRecord> moved(std::move(original));
    EXPECT_EQ(moved[0].get(), first);

    std::vector<std::unique_ptr<tRecord>> plain;
    plain.push_back(std::make_unique<tRecord>(tRecord{3, "three"}));
    tRecord* const third = plain[0].get();
    // A plain vector of pointers can be moved in too; what the list held before is gone, hence the
    // size of 1.
    moved = std::move(plain);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].get(), third);
}

TEST(ValueList, EqualWhenTheRecordsAreEqualInOrder)
{
    const CValueList<tRecord> list = MakeList();
    struct Case
    {
        const char* what;
        void (*change)(CValueList<tRecord>& list);
        bool equal;
    };
    const Case cases[] = {
        {"unchanged", [](CValueList<tRecord>&) {}, true},
        {"a member", [](CValueList<tRecord>& l) { l[2]->m_Name = "Two"; }, false},
        {"a null filled", [](CValueList<tRecord>& l) { l[1] = std::make_unique<tRecord>(); }, false},
        {"one more", [](CValueList<tRecord>& l) { l.push_back(nullptr); }, false},
        {"swapped", [](CValueList<tRecord>& l) { std::swap(l[0], l[2]); }, false},
    };
    for (const Case& c : cases)
    {
        CValueList<tRecord> other;
        // Cloned by hand, since the copy constructor would leave out the null: other would then
        // have two entries, and the changes that use l[2] would reach past its end.
        for (const auto& record : list)
            other.push_back(record ? std::make_unique<tRecord>(*record) : nullptr);
        c.change(other);
        EXPECT_EQ(other == list, c.equal) << c.what;
        EXPECT_EQ(list == other, c.equal) << c.what;
    }
}

} // namespace
