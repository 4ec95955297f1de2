// Prints how long the workspace's tests group takes to fill for a large experiment: 2,000 tests
// of 200 animals across 10 protocols, flat (protocol then tests), grouped by animal, and grouped by
// an animal field's four choices then by animal, sorted by title and by date. The tree is the one
// in memory the pane's logic also drives; the window's tree control adds its own cost on top.
//
//   bench_workspace [ROUNDS]
#include "experiment/Experiment.h"
#include "experiment/TestTree.h"
#include "experiment/TestTreeFill.h"
#include "testlib/TestEnvironment.h"

#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kTests = 2000;
constexpr int kAnimals = 200;
constexpr int kProtocols = 10;
constexpr int kField = 50;

void Build(CExperiment& experiment)
{
    for (int p = 1; p <= kProtocols; ++p)
    {
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = p;
        protocol->m_Name = wxString::Format("Protocol %d", p);
        experiment.m_Protocols.push_back(std::move(protocol));
    }
    auto field = std::make_unique<CField>();
    field->m_Id = kField;
    field->m_Name = "Strain";
    field->m_Type = kFieldChoice;
    field->m_Category = kFieldOfAnimals;
    for (int c = 1; c <= 4; ++c)
    {
        auto choice = std::make_unique<tChoices>();
        choice->m_Id = 100 + c;
        choice->m_Name = wxString::Format("Strain %d", c);
        field->m_Choices.push_back(std::move(choice));
    }
    experiment.m_Fields.push_back(std::move(field));
    for (int a = 1; a <= kAnimals; ++a)
    {
        auto animal = std::make_unique<CAnimal>();
        animal->m_Id = a;
        animal->m_Name = wxString::Format("Animal %03d", (a * 37) % kAnimals);
        animal->m_IdDefaultProtocol = 1 + a % kProtocols;
        experiment.m_Animals.push_back(std::move(animal));
        SetFieldContentChoice(experiment.m_AnimalFields[a], kField, 100 + 1 + a % 4, kFieldChoice);
    }
    for (int t = 1; t <= kTests; ++t)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = t;
        test->m_Title = wxString::Format("Test %04d", (t * 7919) % kTests);
        test->m_IdProtocol = 1 + t % kProtocols;
        test->m_IdAnimal = 1 + t % kAnimals;
        test->m_DateAnalyse = t % 3 == 0 ? 1700000000 + t : 0;
        test->m_ForecastDateAcq = t % 5 == 0 ? 0 : 1600000000 + (t * 13) % 100000;
        experiment.m_Tests[t] = std::move(test);
    }
}

void GroupBy(CExperiment& experiment, std::vector<int> levels)
{
    FreeProtocolIntLists(experiment.m_GroupByLists);
    if (levels.empty())
        return;
    auto entry = std::make_unique<CTabStructProt>();
    entry->m_IdProtocol = -1;
    entry->m_Items = std::move(levels);
    experiment.m_GroupByLists.push_back(std::move(entry));
}

} // namespace

int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    CExperiment experiment;
    Build(experiment);
    struct Case
    {
        const char* name;
        std::vector<int> levels;
        int order;
    } cases[] = {
        {"flat, by title", {}, -1},
        {"by animal, by title", {-1}, -1},
        {"by strain and animal, by title", {kField, -1}, -1},
        {"by strain and animal, by date", {kField, -1}, -2},
    };
    std::printf("%d tests, %d animals, %d protocols; median of %d rounds\n", kTests, kAnimals, kProtocols,
                rounds);
    for (const Case& c : cases)
    {
        GroupBy(experiment, c.levels);
        experiment.m_nOrderField = c.order;
        std::vector<double> seconds;
        std::size_t items = 0;
        int inserted = 0;
        for (int r = 0; r < rounds; ++r)
        {
            CTestTree tree;
            const auto start = std::chrono::steady_clock::now();
            inserted = FillTestTree(experiment, tree, tree.AddRoot("Tests", kTreeImgTestsGroup), {},
                                    {true, true, true, true});
            seconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            items = tree.GetCount();
        }
        std::sort(seconds.begin(), seconds.end());
        std::printf("%-34s %7.3f s  (%d tests, %zu items)\n", c.name, seconds[seconds.size() / 2], inserted,
                    items);
    }
    return 0;
}
