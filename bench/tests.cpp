// Prints how long the tests list page takes to rebuild its grid for a large experiment: 2,000
// tests of 200 animals across 10 protocols, grouped as the workspace is (by animal, by an animal
// field's four choices then by animal), with the selection kept across the rebuild and with the
// columns rebuilt too. Needs a display (run under xvfb-run).
//
//   bench_tests [ROUNDS]
#include "LargeExperiment.h"
#include "controls/html/HtmlResources.h"
#include "experiment/Experiment.h"
#include "experiment/ui/ViewLstTests.h"
#include "platform/Shell.h"
#include "reports/ui/ReportGridCtrl.h"

#include <wx/app.h>
#include <wx/frame.h>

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
    bench::BuildLargeExperiment(experiment, {kTests, kAnimals, kProtocols, kField});
    // Some excluded tests, so that every status filter has rows.
    for (auto& [id, test] : experiment.Tests())
        test->m_bExcluded = id % 17 == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The toolkit sees no argument of ours.
    int toolkitArgc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    CResourceFolder::SetDefaultFolder(platform::ExecutableDir() + "/res");
    {
        CExperiment experiment;
        Build(experiment);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(1200, 800));
        auto* page = new CViewLstTests(frame, wxID_ANY, experiment);
        frame->Show();
        struct Case
        {
            const char* name;
            const char* groupBy;
            bool fresh;
            bool columns;
        } cases[] = {
            {"by animal, selection kept", "-1;1|", false, false},
            {"by strain and animal, selection kept", "50;1|-1;1|", false, false},
            {"by strain and animal, columns rebuilt", "50;1|-1;1|", false, true},
            {"by strain and animal, fresh", "50;1|-1;1|", true, false},
        };
        std::printf("%d tests, %d animals, %d protocols; median of %d rounds\n", kTests, kAnimals, kProtocols,
                    rounds);
        for (const Case& c : cases)
        {
            experiment.m_strGroupBy = c.groupBy;
            page->RefreshList(true, true);
            // A few selected rows, as a user leaves them.
            for (long item = 10; item < page->GetGrid()->GetItemCount() && item < 200; item += 37)
                page->GetGrid()->SetItemState(item, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
            std::vector<double> ms;
            for (int r = 0; r < rounds; ++r)
            {
                const auto start = std::chrono::steady_clock::now();
                page->RefreshList(c.fresh, c.columns);
                ms.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count());
            }
            std::sort(ms.begin(), ms.end());
            std::printf("%-40s %8.1f ms  (%ld rows)\n", c.name, ms[ms.size() / 2],
                        page->GetGrid()->GetItemCount());
        }
        frame->Destroy();
    }
    wxEntryCleanup();
    return 0;
}
