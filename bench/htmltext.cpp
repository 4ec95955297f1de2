// Prepares and paints HTML-subset texts as the panels do: a 3 KB panel text with links, icons and
// a table, and a 4 KB paragraph wrapped at 400 pixels; on the toolkit's canvas (a display is
// needed: run under xvfb-run) and on the image canvas. Prints milliseconds per text.
//
//   bench_htmltext [--only toolkit|image] [--png PREFIX]
//
// --png saves each text as drawn on each canvas, PREFIX-toolkit-panel.png and so on, to compare the
// pixels of two builds.
#include "controls/html/HtmlDrawer.h"
#include "platform/MatCanvas.h"
#include "platform/Shell.h"
#include "platform/ui/GcCanvas.h"

#include <wx/app.h>
#include <wx/dcmemory.h>

#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace
{

wxString PanelText()
{
    wxString text =
        "<icon idres=128 width=32 height=32><font size=16pt color=#444444><b> Open field test </b>"
        "</font><br><hr color=#808080 size=2 width=100% style=3>";
    text += "<table><tr><td width=\"2000\" bgeffect=\"hgradient\" bgcolor=\"#d2d2d2\" bgendcolor=\"#ffffff\" "
            "valign=\"vcenter\"><b>Test 12</b></td></tr></table>";
    while (text.length() < 3000)
        text += "<b>Not yet analysed.</b><br><br><t>Click <a msg=\"3\" tticon=1 tttitle=\"Start\" "
                "ttdescr=\"Starts "
                "the analysis[nl]of the current test\"><bmp idres=361>   to start analysis</a>.<br>"
                "<ilst idres=175 cx=16 cy=15 index=5>  Rat 3 ( Arena, Maze )  <a msg=\"502\"><bmp "
                "idres=329></a><br>";
    return text;
}

wxString Paragraph()
{
    wxString text;
    while (text.length() < 4000)
        text +=
            "The animal is followed through the arena and its zones in every frame, and its track is stored "
            "with the test. ";
    return text;
}

double Milliseconds(platform::Canvas& canvas, const wxString& text, int maxWidth,
                    const std::function<void()>& save)
{
    CPPHtmlDrawer drawer;
    drawer.SetMaxWidth(maxWidth);
    constexpr int kRounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
    {
        platform::SizeD size;
        drawer.PrepareOutput(canvas, text, size);
        drawer.DrawPrepared(canvas, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height));
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kRounds;
    save();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    int toolkitArgc = 1;
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    CResourceFolder::SetDefaultFolder(platform::ExecutableDir() + "/res");
    std::string only, png;
    for (int i = 1; i + 1 < argc; i += 2)
        (std::strcmp(argv[i], "--only") == 0 ? only : png) = argv[i + 1];
    if (!png.empty())
        wxInitAllImageHandlers();
    const wxString panel = PanelText(), paragraph = Paragraph();
    std::printf("panel text %zu characters, paragraph %zu characters\n", panel.length(), paragraph.length());
    if (only != "image")
    {
        wxBitmap bitmap(1200, 2000);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        // Each text on a white page of its own; the page saved is what the last round drew.
        const auto run = [&](const wxString& text, int maxWidth, const char* name)
        {
            dc.Clear();
            double ms = 0;
            {
                platform::GcCanvas canvas(dc);
                ms = Milliseconds(canvas, text, maxWidth, [] {});
            }
            if (!png.empty())
            {
                dc.SelectObject(wxNullBitmap);
                bitmap.SaveFile(wxString::Format("%s-toolkit-%s.png", png, name), wxBITMAP_TYPE_PNG);
                dc.SelectObject(bitmap);
            }
            return ms;
        };
        const double panelMs = run(panel, 600, "panel");
        const double paragraphMs = run(paragraph, 400, "paragraph");
        std::printf("toolkit canvas: panel %.2f ms, paragraph at 400 px %.2f ms\n", panelMs, paragraphMs);
    }
    if (only != "toolkit")
    {
        cv::Mat image(2000, 1200, CV_8UC3, cv::Scalar::all(255));
        platform::MatCanvas canvas(image);
        const auto save = [&](const char* name)
        {
            return [&, name]
            {
                if (!png.empty())
                    cv::imwrite(png + "-image-" + name + ".png", image);
                image.setTo(cv::Scalar::all(255));
            };
        };
        const double panelMs = Milliseconds(canvas, panel, 600, save("panel"));
        const double paragraphMs = Milliseconds(canvas, paragraph, 400, save("paragraph"));
        std::printf("image canvas:   panel %.2f ms, paragraph at 400 px %.2f ms\n", panelMs, paragraphMs);
    }
    wxEntryCleanup();
    return 0;
}
