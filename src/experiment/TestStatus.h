#pragma once

#include <cstddef>

// How far a test has come. The values are the positions of the tests list's status filter, stored
// with the list's state.
enum class TestStatus
{
    Pending = 0,
    Acquired = 1,
    Analysed = 2,
    Excluded = 3,
};
inline constexpr std::size_t kTestStatusCount = 4;
constexpr std::size_t StatusIndex(TestStatus status)
{
    return static_cast<std::size_t>(status);
}

// The Status column of Tests holds the exclusion alone, 1 for an excluded test. Any other number,
// from a damaged file, reads as a kept test.
inline constexpr int kStoredExcluded = 1;
constexpr bool IsStoredExcluded(long long stored)
{
    return stored == kStoredExcluded;
}
constexpr int StoredExclusion(bool excluded)
{
    return excluded ? kStoredExcluded : 0;
}
