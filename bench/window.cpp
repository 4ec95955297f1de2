// Prints how fast the main window analyses the real open-field video's test beside the headless
// analysis of the same test, in one run: the test made current on the current-test page, Analyse
// run to its end with the picture, the speed chart and the panels showing it, and the same test
// analysed on an engine of its own with no window.
//
//   xvfb-run -a bench_window [VIDEO] [--rounds N] [--language ID] [--shot FILE.png] [--window-only]
//     VIDEO: the open-field video (the shared data folder's by default). Each round runs the
//     headless analysis, then the window's; the figures are frames/s and the window's rate as a
//     ratio to the headless one, with their medians over the rounds, and the window thread's CPU
//     time during the run and after the engine's end. ID: the interface's language
//     (1033 English, 1036 French). FILE.png: the main window as the last run's end left it. Each
//     round also prints the peak resident memory of its set-up (the video measured and its empty
//     arena made, for both files), of the headless analysis and of the window's, each on its own.
//     --window-only: no headless analysis, one file set up (for a large video's memory alone).
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/RealVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/TestEnvironment.h"
#include "testlib/UiRecorder.h"

#include "BenchCommon.h"
#include "RealVideoRun.h"
#include "SecondApp.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::filesystem::path g_video;
int g_rounds = 1;
int g_language = 1033;
std::string g_shot;
bool g_windowOnly = false;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The calling thread's CPU time, readable from another thread through its clock.
struct tThreadClock
{
    clockid_t id{};
    bool ok = pthread_getcpuclockid(pthread_self(), &id) == 0;
    double Seconds() const
    {
        timespec t{};
        return ok && clock_gettime(id, &t) == 0 ? t.tv_sec + t.tv_nsec * 1e-9 : 0;
    }
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs the program's own event loop until done holds: idle events come as the real loop sends
// them, not at every poll as a yielding pump would send them.
void RunLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    wxGUIEventLoop loop;
    const auto end = std::chrono::steady_clock::now() + timeout;
    const auto check = [&]
    {
        if (loop.IsRunning() && (done() || std::chrono::steady_clock::now() > end))
            loop.Exit();
    };
    const auto onIdle = [&](wxIdleEvent& event)
    {
        event.Skip();
        check();
    };
    wxTheApp->Bind(wxEVT_IDLE, onIdle);
    // The loop may have nothing to do for a while: the engine's end needs no event to be seen.
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { check(); });
    poll.Start(100);
    if (!done())
        loop.Run();
    poll.Stop();
    wxTheApp->Unbind(wxEVT_IDLE, onIdle);
}

// The main window's client area, as the display shows it.
void SaveShot(wxWindow& window, const std::string& file)
{
    window.Raise();
    window.Update();
    RunLoopUntil([] { return !wxTheApp->Pending(); }, std::chrono::seconds(2));
    const wxSize size = window.GetClientSize();
    wxBitmap bitmap(size);
    {
        wxClientDC source(&window);
        wxMemoryDC target(bitmap);
        target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    wxInitAllImageHandlers();
    if (!bitmap.ConvertToImage().SaveFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG))
        std::fprintf(stderr, "cannot save %s\n", file.c_str());
}

// The video with its empty arena, and one test of a protocol long enough for the whole video.
bool MakeExperiment(const wxString& path)
{
    apptest::StoreVideoAndEmptyArena(path, g_video);
    const wxString protocol = wxString::Format(
        "insert into Protocols(Id, Name, Width, Height, Diagram, MaxDuration, MaxTypeDuration, RulerLength, "
        "RulerUnit) values (1, 'Open field', 640, 480, '%s', 30, 1, 420, 1)",
        kDefaultFlow);
    const wxString test = wxString::Format(
        "insert into Tests(Id, Title, IdProtocol, Source, ParamsDetection) values (1, 'Mouse 1', 1, 1, '%s')",
        apptest::kMouseLibraryDetection);
    wxString error;
    if (!testlib::ExecuteSql(
            path,
            {protocol.utf8_str(),
             "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
             "(1, 1, 'arena', 1, 2, '93;20;523;450'), (2, 1, 'ruler', 0, 4, '108;235;508;235')",
             test.utf8_str(), "insert into TestsPoints(Id) values (1)"},
            &error))
    {
        std::fprintf(stderr, "cannot make the experiment: %s\n", error.utf8_string().c_str());
        return false;
    }
    return true;
}

struct tRun
{
    int frames = 0;
    double seconds = 0;
    int shown = 0;
    // From the start to the engine's last frame (the window's run only).
    double engineSeconds = 0;
    // The window thread's CPU time until then, and after it.
    double cpuRun = 0;
    double cpuEnd = 0;
    double Fps() const { return seconds > 0 ? frames / seconds : 0; }
};

tRun Headless(const wxString& path, const testlib::UiRecorder& ui)
{
    tRun r;
    CExperiment experiment;
    if (!experiment.Open(path, false) || !experiment.FinishWorkingCopy())
        return r;
    const auto start = std::chrono::steady_clock::now();
    apptest::AnalyseToTheEnd(experiment, 1, ui);
    r.seconds = Seconds(start);
    r.frames = experiment.m_CurrentTest.CountAnalysedFrames(false);
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
    return r;
}

// The program's application object and main window beside the bench's own running one, wired
// as start-up wires them.
tRun InTheWindow(const wxString& path)
{
    tRun r;
    CSecondApp second;
    CMorvenaApp& app = second.App();
    CMainFrame& frame = second.Frame();
    if (!second.IsCreated())
        return r;
    app.InstallMainFrame(frame);
    frame.SetSize(0, 0, 1280, 1000);
    if (!app.OpenExperimentFile(path, false))
        return r;
    app.TestCommands().Show(1);
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::seconds(10));
    const int shownBefore = frame.GetChildView()->GetRunFramesShown();
    const tThreadClock cpu;
    const double cpuStart = cpu.Seconds();
    double cpuEngineDone = 0;
    const auto start = std::chrono::steady_clock::now();
    app.AnalysisCommands().Start();
    if (app.m_nAnalysisState == 0)
        return r;
    // The engine's end and the window's: what comes between is the end's handling. The engine's
    // is watched off the window's thread, which is busy with the end when it comes.
    std::atomic<bool> ended{false};
    std::thread watch(
        [&]
        {
            while (!ended && !app.Engine().IsThreadDone())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            r.engineSeconds = Seconds(start);
            cpuEngineDone = cpu.Seconds();
        });
    RunLoopUntil([&] { return app.m_nAnalysisState == 0; }, std::chrono::minutes(10));
    r.seconds = Seconds(start);
    const double cpuDone = cpu.Seconds();
    ended = true;
    watch.join();
    r.cpuRun = cpuEngineDone - cpuStart;
    r.cpuEnd = cpuDone - cpuEngineDone;
    r.frames = app.Experiment().m_CurrentTest.CountAnalysedFrames(false);
    r.shown = frame.GetChildView()->GetRunFramesShown() - shownBefore;
    if (!g_shot.empty())
        SaveShot(frame, g_shot);
    return r;
}

int RunBench()
{
    const std::string bin = testlib::BinDir().string();
    AppCore().m_Language.SetLocation(wxString::FromUTF8(bin), "morvena");
    AppCore().m_Language.SetInterfaceLanguage(g_language);
    // As start-up loads them: the speed chart's axis names its unit from these.
    AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    testlib::UiRecorder ui;
    std::vector<double> headless, window, ratio, cpuRun, cpuEnd;
    tRun lastHeadless, lastWindow;
    for (int round = 0; round < g_rounds; ++round)
    {
        // A fresh file for each run: the window's run stores its track over the headless one's.
        testlib::TempExperiment first("open field.mvdb"), second("open field.mvdb");
        bench::ResetPeak();
        if ((!g_windowOnly && !MakeExperiment(first.Path())) || !MakeExperiment(second.Path()))
            return 1;
        const long setUpPeak = bench::PeakSinceResetMiB();
        bench::ResetPeak();
        if (!g_windowOnly)
            lastHeadless = Headless(first.Path(), ui);
        else
        {
            lastHeadless.frames = 1;
            lastHeadless.seconds = 1;
        }
        const long headlessPeak = g_windowOnly ? 0 : bench::PeakSinceResetMiB();
        bench::ResetPeak();
        lastWindow = InTheWindow(second.Path());
        const long windowPeak = bench::PeakSinceResetMiB();
        if (lastHeadless.frames == 0 || lastWindow.frames == 0)
        {
            std::fprintf(stderr, "an analysis did not run (%d, %d frames)%s%s\n", lastHeadless.frames,
                         lastWindow.frames, ui.Boxes().empty() ? "" : ": ",
                         ui.Boxes().empty() ? "" : ui.Boxes()[0].text.utf8_string().c_str());
            return 1;
        }
        headless.push_back(lastHeadless.Fps());
        window.push_back(lastWindow.Fps());
        ratio.push_back(lastWindow.Fps() / lastHeadless.Fps());
        cpuRun.push_back(lastWindow.cpuRun);
        cpuEnd.push_back(lastWindow.cpuEnd);
        std::printf(
            "round %d: headless %d frames %.2f s %.1f frames/s; window %d frames %.2f s %.1f frames/s, "
            "%d frames shown, engine done at %.2f s; %.2f x headless; window thread CPU %.2f s in the run, "
            "%.3f s after it\n",
            round + 1, lastHeadless.frames, lastHeadless.seconds, lastHeadless.Fps(), lastWindow.frames,
            lastWindow.seconds, lastWindow.Fps(), lastWindow.shown, lastWindow.engineSeconds, ratio.back(),
            lastWindow.cpuRun, lastWindow.cpuEnd);
        std::printf("round %d: peak resident memory: set-up %ld MiB, headless %ld MiB, window %ld MiB\n",
                    round + 1, setUpPeak, headlessPeak, windowPeak);
    }
    std::printf("%s: %d round%s\n", g_video.c_str(), g_rounds, g_rounds > 1 ? "s" : "");
    std::printf("headless analysis %8.1f frames/s\n", Median(headless));
    std::printf("window analysis   %8.1f frames/s  %5.2f x headless (%.2f to %.2f)\n", Median(window),
                Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
    return 0;
}

class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        // Nobody is at the screen: no modal log or assert box.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxSetAssertHandler(
            [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg)
            {
                std::fprintf(stderr, "toolkit assertion at %s:%d: %s %s\n", file.utf8_string().c_str(), line,
                             cond.utf8_string().c_str(), msg.utf8_string().c_str());
            });
        CallAfter(
            [this]
            {
                m_result = RunBench();
                ExitMainLoop();
            });
        return true;
    }
    int OnRun() override
    {
        wxApp::OnRun();
        return m_result;
    }

private:
    int m_result = 1;
};

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            g_rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc)
            g_language = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
            g_shot = argv[++i];
        else if (std::strcmp(argv[i], "--window-only") == 0)
            g_windowOnly = true;
        else
            g_video = argv[i];
    }
    if (g_video.empty())
        g_video = testlib::SharedDataFile("open-field-mouse.mp4");
    if (!std::filesystem::exists(g_video))
    {
        std::fprintf(stderr, "%s not found\n", g_video.c_str());
        return 1;
    }
    testlib::SetUpTestEnvironment();
    // Made here, not by the toolkit's macro: the program's headers declare its own application.
    wxApp::SetInstance(new BenchApp);
    return wxEntry(argc, argv);
}
