// Times the report grid as the tests list and the results page use it: 2,000 tests of 200
// animals across 10 protocols in three levels (protocol, strain, animal), with 100 columns (the
// list's own and numeric animal fields), in a 1600 x 900 window (a display is needed: run under
// xvfb-run). Prints milliseconds, the median of the rounds: the tree built to its first paint,
// fitting every column to its texts, one scroll frame (a page down, then painted), and a header
// sort to its paint. With --png, the body painted at a few places of the tree is saved as
// PREFIX-N.png, to compare the pixels of two builds.
//
//   bench_grid [ROUNDS] [--png PREFIX]
#include "LargeExperiment.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "reports/ui/ReportGridCtrl.h"
#include "testlib/TestEnvironment.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

constexpr int kStrain = 50;
constexpr int kFirstNumber = 200;

double Median(const std::function<void()>& step, int rounds)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// What a paint of the body costs, drawn into a bitmap of its size; saved when a file is given.
void PaintBody(CReportGridCtrl& grid, const wxString& png = wxString())
{
    const wxSize size = grid.GetBody()->GetClientSize();
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y));
    {
        wxMemoryDC dc(bitmap);
        grid.DrawBodyTo(dc);
    }
    if (!png.empty())
        bitmap.SaveFile(png, wxBITMAP_TYPE_PNG);
}

} // namespace

int main(int argc, char** argv)
{
    testlib::SetUpTestEnvironment();
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const wxString png = argc > 3 && std::strcmp(argv[2], "--png") == 0 ? wxString(argv[3]) : wxString();
    int toolkitArgc = 1;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "bench_grid: no display (run under xvfb-run)\n");
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const wxString bin = wxString::FromUTF8(MORVENA_DEFAULT_BIN_DIR);
    AppCore().m_Language.SetLocation(bin, "morvena");
    AppCore().m_Language.SetInterfaceLanguage(1033);
    CResourceFolder::SetDefaultFolder(bin + "/res");

    CExperiment experiment;
    bench::BuildLargeExperiment(experiment, {2000, 200, 10, kStrain});
    auto* frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(1600, 900));
    auto* grid = new CReportGridCtrl(frame, wxID_ANY, experiment);
    grid->LoadColumnLayout(wxString());
    // Numeric animal fields fill the columns up to 100.
    for (int f = 0; grid->GetColumnCount() < 100; ++f)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = kFirstNumber + f;
        field->m_Name = wxString::Format("Measure %d", f + 1);
        field->m_Type = kFieldNumeric;
        field->m_Category = kFieldOfAnimals;
        experiment.Fields().Add(std::move(field));
        for (int a = 1; a <= 200; ++a)
            if (CAnimal* animal = experiment.FindAnimal(a))
                animal->SetFieldNumber(kFirstNumber + f, (a * 7 + f * 13) % 1000 / 10.0);
        grid->AddFieldColumn(kFirstNumber + f);
    }
    grid->GetModel().SetGroupBy(wxString::Format("%d;1|-1;1", kStrain), -1);
    frame->Show();
    for (int i = 0; i < 10; ++i)
        wxTheApp->Yield(true);

    int tests = 0;
    const double build = Median(
        [&]
        {
            grid->DeleteAllRows();
            tests = grid->BuildGroupTree(kAllProtocols, "", "");
            PaintBody(*grid);
        },
        rounds);
    const long rows = grid->GetItemCount();
    const double fit = Median(
        [&]
        {
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                grid->AutoFitColumn(c);
        },
        rounds);
    int page = 0;
    const int perPage = std::max(1, grid->GetBody()->GetClientSize().y / grid->GetRowHeight());
    const double scroll = Median(
        [&]
        {
            page = (page + 1) % std::max<long>(1, rows / perPage);
            grid->GetBody()->Scroll(-1, page * perPage);
            PaintBody(*grid);
        },
        rounds * 5);
    int sortColumn = 0;
    const int sortIds[] = {0, 6, kFirstNumber + 100, kFirstNumber + 1};
    const double sort = Median(
        [&]
        {
            grid->SortByColumn(sortIds[sortColumn++ % std::size(sortIds)]);
            PaintBody(*grid);
        },
        rounds);

    if (!png.empty())
    {
        wxInitAllImageHandlers();
        // The top, a page inside the tree, the end; then scrolled right past the first columns. A
        // few rows selected at each place show the selection's colours.
        const int tops[] = {0, static_cast<int>(rows / 3), static_cast<int>(rows)};
        for (const int top : tops)
            for (const long row : {top + 2L, top + 3L, top + 7L, top - 10L})
                if (row >= 0 && row < rows)
                    grid->SetItemState(row, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
        int n = 0;
        for (const int x : {-1, 5})
            for (const int top : tops)
            {
                grid->GetBody()->Scroll(x, top);
                PaintBody(*grid, wxString::Format("%s-%d.png", png, ++n));
            }
        grid->GetBody()->Scroll(0, 0);
    }
    std::printf("%d tests in %ld rows, %d columns; median of %d rounds (scroll: %d frames)\n", tests, rows,
                grid->GetColumnCount(), rounds, rounds * 5);
    std::printf("build to first paint  %8.1f ms\n", build);
    std::printf("fit every column      %8.1f ms\n", fit);
    std::printf("one scroll frame      %8.1f ms\n", scroll);
    std::printf("header sort and paint %8.1f ms\n", sort);
    frame->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
