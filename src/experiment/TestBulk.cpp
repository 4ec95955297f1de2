/*
 * Works out and stores one test for each pairing of an animal with a combination of field choices.
 * RunBulkCreation builds a CBulkRun, which takes the animals in turn and recurses through the
 * plan's fields, one level per field, until a full combination can be stored. The count made
 * beforehand is the denominator of the progress, so both must walk the same plan. The result
 * object is shared by the whole run: it collects the summaries that the duplicate check reads
 * back, and its failure flag ends the recursion.
 */
#include "experiment/TestBulk.h"

#include "animals/Animal.h"
#include "animals/Field.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRecord.h"
#include "protocol/Protocol.h"
#include "zones/LstZones.h"

#include <algorithm>
#include <cmath>
#include <limits>

int CountBulkTests(int animals, const std::vector<int>& choiceCounts)
{
    if (animals <= 0)
        return 0;
    // Clamping after each factor keeps both operands below 2^31, so the 64-bit product cannot
    // overflow. With 3 animals and counts {2, 0, 4} the total goes 3, 6, 6, 24.
    constexpr long long kMost = std::numeric_limits<int>::max();
    long long total = animals;
    for (const int count : choiceCounts)
        if (count > 0)
            total = std::min(total * count, kMost);
    return int(total);
}

int CountBulkTests(const tBulkPlan& plan)
{
    std::vector<int> counts;
    for (const tBulkField& field : plan.m_Fields)
        counts.push_back(int(field.m_Choices.size()));
    return CountBulkTests(int(plan.m_Animals.size()), counts);
}

int FindSameNamedArena(const CInfosTestContext& experiment, int idArena, int idProtocol, int idTarget)
{
    if (idArena < 0 || idProtocol < 0)
        return -1;
    const CLstZones* source = experiment.FindProtocolZones(idProtocol);
    const CLstZones* target = experiment.FindProtocolZones(idTarget);
    // The index comes from an animal's record and may exceed the arenas the protocol has now, so
    // it is checked before the name is read.
    if (!source || !target || idArena >= int(source->m_SecondaryArenas.size()))
        return -1;
    const wxString name = source->GetSecondaryArenaName(idArena);
    for (int k = 0; k < int(target->m_SecondaryArenas.size()); ++k)
        if (target->GetSecondaryArenaName(k) == name)
            return k;
    return -1;
}

eBulkArenas CheckBulkArenas(const CInfosTestContext& experiment, const tBulkPlan& plan)
{
    if (!plan.m_pProtocol)
        return eBulkArenas::None;
    const int target = plan.m_pProtocol->m_Id;
    eBulkArenas found = eBulkArenas::None;
    for (const CAnimal* animal : plan.m_Animals)
    {
        // Animals without a default arena, or whose default protocol is already the target, need
        // no translation and leave the answer as it is.
        if (animal->m_IdDefaultArena == -1 || animal->m_IdDefaultProtocol == target)
            continue;
        found = eBulkArenas::SameIndex;
        // A missing name gives -1, which differs from the index kept here, so it counts as
        // Different just as a moved arena does. One such animal settles the answer.
        if (FindSameNamedArena(experiment, animal->m_IdDefaultArena, animal->m_IdDefaultProtocol, target) !=
            animal->m_IdDefaultArena)
            return eBulkArenas::Different;
    }
    return found;
}

namespace
{

// Two absent values are equal, an absent and a present one are not. A number that is NaN and a
// type not listed here match nothing, so such tests are not taken for duplicates.
bool SameValue(const tFieldContent* a, const tFieldContent* b)
{
    if (!a || !b)
        return !a && !b;
    if (a->m_IdField != b->m_IdField || a->m_Type != b->m_Type)
        return false;
    switch (a->m_Type)
    {
    case kFieldText:
        return a->m_Text == b->m_Text;
    case kFieldNumeric:
        return !std::isnan(a->m_dValue) && a->m_dValue == b->m_dValue;
    case kFieldChoice:
    case kFieldZoneChoice:
        return a->m_IdChoice == b->m_IdChoice;
    default:
        return false;
    }
}

bool SameTest(const CInfosTest& stored, const CInfosTest& test, const std::vector<tBulkField>& fields)
{
    // Another protocol's test is another test, whatever its values.
    if (stored.m_IdAnimal != test.m_IdAnimal || stored.m_IdProtocol != test.m_IdProtocol)
        return false;
    // Fields outside the plan are ignored: tests that differ only in one of those are the same
    // test here.
    for (const tBulkField& field : fields)
    {
        const int id = field.m_pField ? field.m_pField->m_Id : -1;
        if (!SameValue(FindFieldById(stored.m_Fields, id), FindFieldById(test.m_Fields, id)))
            return false;
    }
    return true;
}

// Holds references to all its arguments, so it must not outlive the call that made it.
class CBulkRun
{
public:
    CBulkRun(SQLite::Database& db, CInfosTestContext& experiment, const CTestSummaryMap& existing,
             const tBulkPlan& plan, const tBulkHooks& hooks, tBulkResult& result)
        : m_db(db), m_experiment(experiment), m_existing(existing), m_plan(plan), m_hooks(hooks),
          m_result(result), m_nPlanned(CountBulkTests(plan))
    {
    }

    void Run()
    {
        // This also guarantees a non-zero divisor in Advance.
        if (m_nPlanned < 1 || !m_plan.m_pProtocol)
            return;
        const int target = m_plan.m_pProtocol->m_Id;
        for (const CAnimal* animal : m_plan.m_Animals)
        {
            if (Cancelled() || m_result.m_bFailed)
                return;
            CTestRecord test;
            test.Reset();
            test.m_IdAnimal = animal->m_Id;
            // An arena index has meaning only within its own protocol. For an animal of another
            // protocol the arena is looked up by name, giving -1 when the target has none of that
            // name.
            const int arena = animal->m_IdDefaultProtocol == target
                                  ? animal->m_IdDefaultArena
                                  : FindSameNamedArena(m_experiment, animal->m_IdDefaultArena,
                                                       animal->m_IdDefaultProtocol, target);
            test.SetProtocol(m_experiment, target);
            // Set after SetProtocol, so that the index found above is the one that stands.
            test.m_IdArena = arena;
            if (m_plan.m_Fields.empty())
            {
                Store(test);
                Advance();
            }
            else
                CreateForLevel(test, 0);
        }
    }

private:
    bool Cancelled() const { return m_hooks.m_Cancelled && m_hooks.m_Cancelled(); }

    // Tests written by this run are not yet in the experiment's map, so both maps are searched.
    bool Exists(const CInfosTest& test) const
    {
        return BulkTestExists(m_existing, test, m_plan.m_Fields) ||
               BulkTestExists(m_result.m_Created, test, m_plan.m_Fields);
    }

    void Store(CTestRecord& test)
    {
        const CExperimentFileHost* host = GetExperimentFileHost();
        // Not treated as a failure: the run goes on and its progress still reaches the end.
        if (host && host->IsReadOnly())
        {
            m_result.m_bNotWritten = true;
            return;
        }
        test.m_Id = -1;
        if (SaveTest(m_db, m_experiment, test, false, &m_result.m_Created))
            ++m_result.m_nCreated;
        else
            // One told failure is enough: the next writes would fail alike.
            m_result.m_bFailed = true;
    }

    void Advance()
    {
        // Skipped combinations count too. The product is taken in 64 bits because an int would
        // overflow from 21,474,837 combinations on; 3 of 8 reports 37.
        ++m_nProcessed;
        if (m_hooks.m_Progress && !Cancelled())
            m_hooks.m_Progress(int(static_cast<long long>(m_nProcessed) * 100 / m_nPlanned));
    }

    // Depth first, with the last field changing fastest: choices {1, 2} and {5, 6} give 1-5, 1-6,
    // 2-5, 2-6. One record serves all branches, each level overwriting its own field before going
    // deeper.
    void CreateForLevel(CTestRecord& test, std::size_t level)
    {
        if (m_result.m_bFailed || Cancelled())
            return;
        if (level == m_plan.m_Fields.size())
        {
            // A combination that leaves the test without any field text is not stored, but it is
            // still counted as handled.
            if (!FormatFieldContents(test.m_Fields, m_experiment.GetFields()).empty())
            {
                test.m_Id = -1;
                if (m_plan.m_bCreateDuplicates || !Exists(test))
                    Store(test);
            }
            Advance();
            return;
        }
        const CField* field = m_plan.m_Fields[level].m_pField;
        if (!field || (field->m_Type != kFieldChoice && field->m_Type != kFieldZoneChoice))
            return;
        for (const int choice : m_plan.m_Fields[level].m_Choices)
        {
            if (level == 0)
                PurgeFieldContents(test.m_Fields, test.m_IdProtocol, m_experiment.GetFields());
            const bool otherProtocol = field->m_Category != kFieldOfAnimals && field->m_IdProtocol >= 0 &&
                                       field->m_IdProtocol != test.m_IdProtocol;
            // A field tied to another protocol gets no value, yet the recursion continues below
            // it, which keeps the number of handled combinations equal to the planned one.
            if (!otherProtocol)
                SetFieldContentChoice(test.m_Fields, field->m_Id, choice, field->m_Type);
            CreateForLevel(test, level + 1);
        }
    }

    SQLite::Database& m_db;
    CInfosTestContext& m_experiment;
    const CTestSummaryMap& m_existing;
    const tBulkPlan& m_plan;
    const tBulkHooks& m_hooks;
    tBulkResult& m_result;
    const int m_nPlanned;
    int m_nProcessed = 0;
};

} // namespace

bool BulkTestExists(const CTestSummaryMap& tests, const CInfosTest& test,
                    const std::vector<tBulkField>& fields)
{
    // A linear scan that stops at the first match; entries without a summary are passed over.
    for (const auto& [id, stored] : tests)
        if (stored && SameTest(*stored, test, fields))
            return true;
    return false;
}

void RunBulkCreation(SQLite::Database& db, CInfosTestContext& experiment, const CTestSummaryMap& existing,
                     const tBulkPlan& plan, const tBulkHooks& hooks, tBulkResult& result)
{
    CBulkRun(db, experiment, existing, plan, hooks, result).Run();
}
