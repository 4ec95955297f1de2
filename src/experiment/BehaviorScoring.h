#pragma once

// The current test's behaviour scoring apart from its page: the summary of every behaviour of the
// test's protocol (name in its colour with its key, total time and number of occurrences), the
// closing of held keys at Save, and the deletion of listed occurrences.

#include <wx/string.h>

#include <cstdint>
#include <vector>

class CInfosTestContext;
class CListRecBehavior;
class CTestRecord;
struct CRecBehaviors;

// Text 1277 and a table a behaviour; only the heading and an empty table without a test or its
// protocol. Occurrences that do not end after they start count neither in the total nor the number.
wxString BuildBehaviorSummaryHtml(const CInfosTestContext& experiment, const CTestRecord* test);

// Every pending occurrence ends at ms: start and end are put in order, and one that starts at ms is
// dropped. True when one was pending.
bool CloseHeldBehaviors(CRecBehaviors& behaviors, std::uint32_t ms);
bool HasHeldBehaviors(const CRecBehaviors& behaviors);

// The occurrences at those rows (counted from 0, any order); rows outside the list remove nothing.
void DeleteOccurrences(CListRecBehavior& list, std::vector<int> rows);
