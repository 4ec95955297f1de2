#pragma once

// Tests made in bulk for one protocol: one for every chosen animal and every combination of the
// chosen choices of the protocol's list fields. The plan points into the experiment's records,
// which must stay unchanged while it is counted and run. The run writes each test in its own
// transaction on the connection its caller opened for it (a worker's own), and hands back the
// summaries of what it wrote: the caller adds them to the experiment's map on its own thread.

#include "experiment/TestRows.h"

#include <functional>
#include <vector>

class CAnimal;
class CField;
class CProtocol;

struct tBulkField
{
    const CField* m_pField = nullptr;
    // The chosen choice ids, in the field's order.
    std::vector<int> m_Choices;
};

struct tBulkPlan
{
    const CProtocol* m_pProtocol = nullptr;
    std::vector<const CAnimal*> m_Animals;
    // Only fields with at least one chosen choice.
    std::vector<tBulkField> m_Fields;
    // False skips a combination that an animal already has.
    bool m_bCreateDuplicates = true;
};

// Animals times the product of the non-zero choice counts (one combination without any).
int CountBulkTests(int animals, const std::vector<int>& choiceCounts);
int CountBulkTests(const tBulkPlan& plan);

// The index of the target protocol's secondary arena that bears the name of secondary arena
// idArena of idProtocol (names compared exactly); -1 when none does, for a negative arena or
// protocol, or an unknown one. The main arena is never matched.
int FindSameNamedArena(const CInfosTestContext& experiment, int idArena, int idProtocol, int idTarget);

// The animals of the plan whose default arena is a secondary arena of another protocol.
enum class eBulkArenas
{
    None,
    // Each finds an arena of the same name at the same index.
    SameIndex,
    // At least one finds none, or finds it at another index.
    Different,
};
eBulkArenas CheckBulkArenas(const CInfosTestContext& experiment, const tBulkPlan& plan);

// A test of the same animal and protocol with the same values for every field of the plan (both
// without a value, or the same text, number or choice). Without fields, any such test counts.
bool BulkTestExists(const CTestSummaryMap& tests, const CInfosTest& test,
                    const std::vector<tBulkField>& fields);

struct tBulkResult
{
    int m_nCreated = 0;
    // A test was not written because the experiment is read-only.
    bool m_bNotWritten = false;
    // A write failed (the user was told); the run stopped there.
    bool m_bFailed = false;
    // The written tests' summaries by id.
    CTestSummaryMap m_Created;
};

struct tBulkHooks
{
    std::function<bool()> m_Cancelled;
    // Percent of the planned combinations handled.
    std::function<void(int percent)> m_Progress;
};

// existing: the experiment's tests, read only. Tests written earlier in the run count as existing.
void RunBulkCreation(SQLite::Database& db, CInfosTestContext& experiment, const CTestSummaryMap& existing,
                     const tBulkPlan& plan, const tBulkHooks& hooks, tBulkResult& result);
