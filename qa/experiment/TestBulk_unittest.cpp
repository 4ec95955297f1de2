/*
 * Checks how many tests a bulk plan yields, which rows a run writes for it, and how animals'
 * arenas carry over to another protocol. The fixture seeds a database file, opens it as an
 * experiment, turns chosen fields and choices into a plan, and runs that plan on a second
 * connection. New summaries then go into the experiment's test map, so a later run in the same
 * test sees what an earlier one wrote. Results are read back both from the run's counters and from
 * the Tests table.
 */
#include "experiment/TestBulk.h"

#include "ModelFixture.h"
#include "animals/Animal.h"
#include "experiment/ExperimentDb.h"

#include <gtest/gtest.h>

#include <tuple>

namespace
{

TEST(BulkCount, AnimalsTimesTheNonZeroChoiceCounts)
{
    // The last row multiplies to 4,900,000,000, more than a 32-bit int can hold, so the expected
    // count stops at the largest int instead of wrapping.
    const std::tuple<int, std::vector<int>, int> cases[] = {
        {2, {2, 1}, 4},     // two of three choices, one of two
        {2, {}, 2},         // no field: one test per animal
        {3, {0, 0}, 3},     // fields without a checked choice count as one combination
        {2, {3, 0, 2}, 12}, // an empty field in the middle does not zero the product
        {0, {2, 2}, 0},     // no animal, no test
        {70000, {70000}, std::numeric_limits<int>::max()},
    };
    for (const auto& [animals, counts, expected] : cases)
        EXPECT_EQ(CountBulkTests(animals, counts), expected) << animals << " animals";
}

// Two protocols, two animals, and two list fields of tests: Dose (A, B, C) and Phase (Day, Night).
class BulkCreation : public ModelFixture
{
protected:
    // The rows have to be in the file before Open(), because the tests look up protocols, animals
    // and fields in the loaded experiment. Choice ids start with their field's id: 71 to 73 belong
    // to field 7, 81 and 82 to field 8.
    void SetUp() override
    {
        RunSql(m_file.Path(),
               {"insert into Protocols(Id, Name) values (3, 'Maze'), (4, 'Open field')",
                "insert into Animals(Id, Name) values (1, 'Rex'), (2, 'Ada')",
                "insert into Fields(Id, Name, Category, Type) values (7, 'Dose', 1, 2), (8, 'Phase', 1, 2)",
                "insert into Choices(Id, IdField, Name, Ordre) values (71, 7, 'A', 0), (72, 7, 'B', 1), "
                "(73, 7, 'C', 2), (81, 8, 'Day', 0), (82, 8, 'Night', 1)"});
        Open();
    }

    // Takes every animal of the experiment, so expected counts are twice the number of
    // combinations. The plan holds plain pointers to protocol, animals and fields that the
    // experiment owns, so it must not outlive them.
    tBulkPlan Plan(int idProtocol, std::vector<std::pair<int, std::vector<int>>> fields, bool duplicates)
    {
        tBulkPlan plan;
        plan.m_pProtocol = m_experiment.FindProtocol(idProtocol);
        for (const auto& animal : m_experiment.Animals())
            plan.m_Animals.push_back(animal.get());
        for (const auto& [id, choices] : fields)
            plan.m_Fields.push_back({m_experiment.FindField(id), choices});
        plan.m_bCreateDuplicates = duplicates;
        return plan;
    }

    // Runs on a connection of its own, as the worker does, then the map takes the new tests.
    tBulkResult Run(const tBulkPlan& plan, tBulkHooks hooks = {})
    {
        tBulkResult result;
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        // The run compares against the map as it stands on entry. Moving the new summaries in
        // afterwards is what lets a second Run() find them; callers should rely on the counters of
        // the returned result, since its summaries have been handed over.
        RunBulkCreation(db, m_experiment, m_experiment.Tests(), plan, hooks, result);
        for (auto& [id, summary] : result.m_Created)
            m_experiment.Tests().Put(id, std::move(summary));
        return result;
    }
};

TEST_F(BulkCreation, EveryAnimalGetsEveryCombinationOfTheCheckedChoices)
{
    std::vector<int> progress;
    tBulkHooks hooks;
    hooks.m_Progress = [&](int percent) { progress.push_back(percent); };
    // Two animals times two doses times one phase make four tests, so each one advances the
    // progress by 25 percent. Choice 72 is left out to show that unchecked choices produce
    // nothing.
    const tBulkResult result = Run(Plan(3, {{7, {71, 73}}, {8, {82}}}, false), hooks);
    EXPECT_EQ(result.m_nCreated, 4);
    EXPECT_FALSE(result.m_bNotWritten);
    // Columns are joined with a bar, and the empty Title shows as two bars in a row. Fields holds
    // one "field;2;choice|" entry per planned field. The order is animal first, then the choices
    // of Dose.
    EXPECT_EQ(Query("select IdAnimal, IdProtocol, IdArena, Title, Fields from Tests order by Id"),
              (std::vector<wxString>{"1|3|-1||7;2;71|8;2;82|", "1|3|-1||7;2;73|8;2;82|",
                                     "2|3|-1||7;2;71|8;2;82|", "2|3|-1||7;2;73|8;2;82|"}));
    EXPECT_EQ(m_experiment.Tests().size(), 4u);
    EXPECT_EQ(progress, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_TRUE(m_experiment.IsModified());
}

TEST_F(BulkCreation, SkippingExistingTestsMakesASecondRunWriteNothing)
{
    // The table grows by 4, 0, 2 and 2 rows, which gives the final 8. The last run allows
    // duplicates, so dose A is written again for both animals.
    ASSERT_EQ(Run(Plan(3, {{7, {71, 72}}}, false)).m_nCreated, 4);
    EXPECT_EQ(Run(Plan(3, {{7, {71, 72}}}, false)).m_nCreated, 0);
    // One more choice: only its own tests are new.
    EXPECT_EQ(Run(Plan(3, {{7, {71, 72, 73}}}, false)).m_nCreated, 2);
    EXPECT_EQ(Run(Plan(3, {{7, {71}}}, true)).m_nCreated, 2);
    EXPECT_EQ(Query("select count(*) from Tests"), std::vector<wxString>{"8"});
}

TEST_F(BulkCreation, TheTestsOfAnotherProtocolDoNotCountAsExisting)
{
    // Same animals and same dose under protocol 4 first; the run for protocol 3 must still create
    // both of its tests.
    ASSERT_EQ(Run(Plan(4, {{7, {71}}}, false)).m_nCreated, 2);
    EXPECT_EQ(Run(Plan(3, {{7, {71}}}, false)).m_nCreated, 2);
}

TEST_F(BulkCreation, WithoutChoicesEachAnimalGetsOneTestEvenWhenItHasTests)
{
    ASSERT_EQ(Run(Plan(3, {}, false)).m_nCreated, 2);
    // Duplicates are off here too, yet two more rows appear: with no planned field there is no
    // combination to compare, so existing tests do not hold the run back.
    const tBulkResult again = Run(Plan(3, {}, false));
    EXPECT_EQ(again.m_nCreated, 2);
    EXPECT_EQ(Query("select IdAnimal, Fields from Tests order by Id"),
              (std::vector<wxString>{"1|", "2|", "1|", "2|"}));
}

TEST_F(BulkCreation, AReadOnlyExperimentWritesNothingAndSaysSo)
{
    m_experiment.Document().SetReadOnlyFlag(true);
    // Duplicates are allowed and the table is empty, so the zero count can come only from the
    // read-only flag.
    const tBulkResult result = Run(Plan(3, {{7, {71}}}, true));
    m_experiment.Document().SetReadOnlyFlag(false);
    EXPECT_EQ(result.m_nCreated, 0);
    EXPECT_TRUE(result.m_bNotWritten);
    EXPECT_EQ(Query("select count(*) from Tests"), std::vector<wxString>{"0"});
}

TEST_F(BulkCreation, ACancelledRunKeepsTheTestsWrittenSoFar)
{
    int written = 0;
    tBulkHooks hooks;
    // Six tests are planned. Progress is reported after a test is written, so the counter reaches
    // 1 after the first and the next cancellation check stops the run.
    hooks.m_Cancelled = [&] { return written >= 1; };
    hooks.m_Progress = [&](int) { ++written; };
    const tBulkResult result = Run(Plan(3, {{7, {71, 72, 73}}}, true), hooks);
    EXPECT_EQ(result.m_nCreated, 1);
    EXPECT_EQ(Query("select count(*) from Tests"), std::vector<wxString>{"1"});
    EXPECT_EQ(m_experiment.Tests().size(), 1u);
}

TEST_F(BulkCreation, ATestFieldOfAnotherProtocolKeepsNoValue)
{
    // The file and the loaded field are changed alike, so both say that Phase belongs to protocol
    // 4 while the plan is for protocol 3.
    RunSql(Working(), {"update Fields set IdProtocol=4 where Id=8"});
    m_experiment.FindField(8)->m_IdProtocol = 4;
    // Its choices give the same test twice: the second one is a duplicate of the first.
    EXPECT_EQ(Run(Plan(3, {{7, {71}}, {8, {81, 82}}}, false)).m_nCreated, 2);
    EXPECT_EQ(Query("select distinct Fields from Tests"), std::vector<wxString>{"7;2;71|"});
}

// Arenas by name: the source protocol Maze has "North" and "South"; the target Open field is set
// per case.
TEST_F(BulkCreation, AnAnimalsSecondaryArenaIsFoundByItsNameInTheTargetProtocol)
{
    struct Case
    {
        std::vector<const char*> target;
        int found;
        eBulkArenas check;
    };
    // The arena looked for is "South", index 1 in Maze. Found at index 1 it counts as the same
    // index; found at 0, or not found, as different. The lower-case "south" does not match, so the
    // comparison is case-sensitive.
    const Case cases[] = {
        {{"East", "South"}, 1, eBulkArenas::SameIndex},
        {{"South", "North"}, 0, eBulkArenas::Different},
        {{"south"}, -1, eBulkArenas::Different},
        {{}, -1, eBulkArenas::Different},
    };
    CProtocol* maze = m_experiment.FindProtocol(3);
    maze->m_Zones.m_SecondaryArenas.resize(2);
    maze->m_Zones.m_SecondaryArenas[0].m_Name = "North";
    maze->m_Zones.m_SecondaryArenas[1].m_Name = "South";
    CAnimal& rex = *m_experiment.FindAnimal(1);
    rex.m_IdDefaultProtocol = 3;
    rex.m_IdDefaultArena = 1;
    for (const Case& c : cases)
    {
        CProtocol* field = m_experiment.FindProtocol(4);
        // Replacing the whole list keeps names of the previous case from being found.
        field->m_Zones.m_SecondaryArenas.assign(c.target.size(), {});
        for (std::size_t i = 0; i < c.target.size(); ++i)
            field->m_Zones.m_SecondaryArenas[i].m_Name = c.target[i];
        EXPECT_EQ(FindSameNamedArena(m_experiment, 1, 3, 4), c.found) << c.target.size();
        EXPECT_EQ(CheckBulkArenas(m_experiment, Plan(4, {}, true)), c.check);
        // In its own protocol the animal keeps its arena and nothing is asked.
        EXPECT_EQ(CheckBulkArenas(m_experiment, Plan(3, {}, true)), eBulkArenas::None);
    }
    // No arena, an index past Maze's two arenas, and an unknown source protocol all give -1.
    EXPECT_EQ(FindSameNamedArena(m_experiment, -1, 3, 4), -1);
    EXPECT_EQ(FindSameNamedArena(m_experiment, 5, 3, 4), -1);
    EXPECT_EQ(FindSameNamedArena(m_experiment, 0, 99, 4), -1);

    // "South" now sits at index 2 of the target, so Rex's new test there stores arena 2, while his
    // test in Maze keeps arena 1.
    m_experiment.FindProtocol(4)->m_Zones.m_SecondaryArenas.assign(3, {});
    m_experiment.FindProtocol(4)->m_Zones.m_SecondaryArenas[2].m_Name = "South";
    Run(Plan(4, {}, true));
    Run(Plan(3, {}, true));
    EXPECT_EQ(Query("select IdProtocol, IdArena from Tests where IdAnimal=1 order by Id"),
              (std::vector<wxString>{"4|2", "3|1"}));
}

TEST_F(BulkCreation, ExistingTestsAreComparedOnEveryPlannedField)
{
    tBulkPlan plan = Plan(3, {{7, {71}}, {8, {81}}}, false);
    // A map built by hand lets the comparison be tested without a run. The stored test starts with
    // Dose only; Phase is added to one side and then to the other, so the match is lost and
    // regained.
    CTestSummaryMap tests;
    auto stored = std::make_unique<CInfosTest>();
    stored->m_IdAnimal = 1;
    stored->m_IdProtocol = 3;
    SetFieldContentChoice(stored->m_Fields, 7, 71, kFieldChoice);
    tests[5] = std::move(stored);

    CInfosTest probe;
    probe.m_IdAnimal = 1;
    probe.m_IdProtocol = 3;
    SetFieldContentChoice(probe.m_Fields, 7, 71, kFieldChoice);
    // Both without Phase: the same test.
    EXPECT_TRUE(BulkTestExists(tests, probe, plan.m_Fields));
    SetFieldContentChoice(probe.m_Fields, 8, 81, kFieldChoice);
    EXPECT_FALSE(BulkTestExists(tests, probe, plan.m_Fields));
    SetFieldContentChoice(tests[5]->m_Fields, 8, 81, kFieldChoice);
    EXPECT_TRUE(BulkTestExists(tests, probe, plan.m_Fields));
    probe.m_IdAnimal = 2;
    EXPECT_FALSE(BulkTestExists(tests, probe, plan.m_Fields));
}

} // namespace
