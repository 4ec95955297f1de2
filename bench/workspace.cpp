// Prints how long the workspace's tests group takes to fill for a large experiment: 2,000 tests
// of 200 animals across 10 protocols, flat (protocol then tests), grouped by animal, and grouped by
// an animal field's four choices then by animal, sorted by title and by date. The tree is the one
// in memory the pane's logic also drives; the window's tree control adds its own cost on top.
//
//   bench_workspace [ROUNDS]
#include "LargeExperiment.h"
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
    bench::BuildLargeExperiment(experiment, {kTests, kAnimals, kProtocols, kField});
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
