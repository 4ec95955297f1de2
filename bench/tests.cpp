// Prints how long the tests list page takes to rebuild its grid for a large experiment: 2,000
// tests of 200 animals across 10 protocols, grouped as the workspace is (by animal, by an animal
// field's four choices then by animal), with the selection kept across the rebuild and with the
// columns rebuilt too. Needs a display (run under xvfb-run).
//
//   bench_tests [ROUNDS]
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
        animal->SetFieldChoice(kField, 100 + 1 + a % 4);
        experiment.m_Animals.push_back(std::move(animal));
    }
    for (int t = 1; t <= kTests; ++t)
    {
        auto test = std::make_unique<CInfosTest>();
        test->m_Id = t;
        test->m_Title = wxString::Format("Test %04d", (t * 7919) % kTests);
        test->m_IdProtocol = 1 + t % kProtocols;
        test->m_IdAnimal = 1 + t % kAnimals;
        test->m_DateAnalyse = t % 3 == 0 ? 1700000000 + t : 0;
        test->m_bExcluded = t % 17 == 0;
        test->m_Duration = t % 3 == 0 ? 600 : 0;
        test->m_Distance = t * 3.5;
        experiment.m_Tests[t] = std::move(test);
    }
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
