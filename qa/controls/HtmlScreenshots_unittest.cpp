// Screenshots of panel markup in both languages, with the tip of a hovered link.
#include "controls/PPHtmlStatic.h"
#include "controls/RichToolTip.h"
#include "core/AppCore.h"
#include "core/HtmlEscape.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"

#include "Screenshot.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <chrono>

namespace
{
using namespace std::chrono_literals;

// Builds an image link with a tip. Title and description are escaped here because they land inside
// quoted attributes, so callers pass plain text; escaping it beforehand would do it twice. The
// number is what the drawer later reports as the link's target.
wxString Link(int number, const wxString& title, const wxString& description, int bitmap)
{
    return wxString::Format("<a msg=\"%d\" tticon=1 tttitle=\"%s\" ttdescr=\"%s\"><bmp idres=%d></a>", number,
                            EscapeHtmlAttribute(title), EscapeHtmlAttribute(description), bitmap);
}

// Puts headings, a rule, tables, image-list icons and links into one label. Texts are fetched
// while the string is built, so the interface language must be set before the call.
wxString AnalysisPanel()
{
    const wxString B = "<br>";
    wxString html =
        wxString::Format("<icon idres=%d width=32 height=32><font size=16pt color=#444444><b> %s </b>"
                         "</font><br>",
                         128, EscapeHtmlText("Open field <2> & maze"));
    html += "<hr color=#808080 size=2 width=100% style=3>";
    html += wxString::Format(
        "<table><tr><td width=\"2000\" bgeffect=\"hgradient\" bgcolor=\"#d2d2d2\" "
        "bgendcolor=\"#ffffff\" valign=\"vcenter\"><b><font size=14pt>%s</font></b>   %s</td></tr>"
        "</table>",
        EscapeHtmlText("Rat 12 <day 3>"), Link(0, LangString(427), LangString(427), 327));
    html += LangString(IDS_HTML_NOT_YET_ANALYSED) + B + B;
    html += FormatLang(IDS_HTML_CLICK_START_ANALYSIS, 3, 361) + B + B;
    html += FormatLang(IDS_HTML_CLICK_RECORD_PROTOCOL, 9, 645) + B + B;
    // Link 5 is the one the test hovers, so its number has to match the search there. The angle
    // brackets in its description check that escaped text comes through in the tip.
    html += LangString(IDS_HTML_ANIMAL_NOT_DETECTED) + "  " +
            Link(5, LangString(IDS_TRACKING_TOOLTIP),
                 LangString(IDS_DETECTION_SETTINGS) + "[nl]Rat 12 <day 3>", 312) +
            B + B;
    html += "<table><tr><td><ilst idres=175 cx=16 cy=15 index=2>" + FormatLang(IDS_COUNT_PENDING, 4) +
            "</td><td><ilst idres=175 cx=16 cy=15 index=3>" + FormatLang(IDS_COUNT_ACQUIRED, 7) +
            "</td></tr></table>";
    html += B + FormatLang(IDS_HTML_TOTAL_DISTANCE, "12.40 m") + B + B;
    html += FormatLang(IDS_HTML_SPEEDS, "3.1 cm/s", "18.0 cm/s") + B + B;
    html += " " + Link(26, "Charts", "Results as charts", 348) + "  " +
            Link(27, "Grid", "Results as a grid", 634);
    return html;
}

// Names with brackets, such as "Rat <1>", go through EscapeHtmlText so they show as text instead
// of being parsed as tags; "&lt;missing&gt;" is written already escaped. Link numbers appear both
// with and without quotes, so both spellings get drawn.
wxString VideoPanel()
{
    const wxString B = "<br>";
    wxString html = wxString::Format("<b>%s   </b><a msg=%d><bmp idres=%d></a>",
                                     EscapeHtmlText("maze_day3.avi"), 19, 327) +
                    B + B;
    html += "<b>" + LangString(IDS_VIDEO_TESTS_HEADING) + "</b>   <a msg=\"20\"><bmp idres=328></a><br><br>";
    html += "<ilst idres=175 cx=16 cy=15 index=5>  " + EscapeHtmlText("Rat <1> ( Arena, Open field )") +
            "  <a msg=\"500\"><bmp idres=329></a><br>";
    html += "<ilst idres=175 cx=16 cy=15 index=4>  " + EscapeHtmlText("Rat 3 ( Arena, Maze )") +
            "  <a msg=\"501\"><bmp idres=329></a><br>";
    html +=
        "<br><table><tr><td valign=\"center\" width=20><bmp idres=357></td><td valign=\"center\" width=300>" +
        LangString(IDS_VIDEO_SOURCE) + " <font color=\"red\">&lt;missing&gt;</font></td></tr></table>";
    return html;
}

TEST(HtmlScreenshots, PanelsInBothLanguages)
{
    // Set before the language database is opened and the panels are built.
    CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
    for (const auto& [language, suffix] : {std::pair{1033, "en"}, std::pair{1036, "fr"}})
    {
        // The language is switched and its database reopened before the panels call LangString for
        // their markup; otherwise the picture would show the previous language under the new
        // suffix.
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
        OpenLanguageDatabase(AppCore().m_LangDb);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Morvena", wxPoint(0, 0), wxSize(560, 720));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* panel = new CPPHtmlStatic(frame, 1090, wxString(), wxDefaultPosition, wxSize(540, 430));
        panel->SetMargins(10, 10);
        panel->CreateToolTip();
        panel->SetLabel(AnalysisPanel());
        auto* video = new CPPHtmlStatic(frame, 1091, wxString(), wxDefaultPosition, wxSize(540, 250));
        video->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
        video->SetMargins(10, 10);
        video->SetRoundCorners(12, 12);
        video->SetFrame(wxColour(160, 160, 160));
        video->SetLabel(VideoPanel());
        // With proportion 0 the panels keep their heights: 430 + 250 plus four borders of 5 make
        // 700, within the frame's 720.
        sizer->Add(panel, 0, wxALL, 5);
        sizer->Add(video, 0, wxALL, 5);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // The condition never holds, so events are pumped for the full 300 ms and the panels get
        // painted before the picture is taken.
        testlib::PumpUntil([] { return false; }, 300ms);
        SaveScreenshot(frame, wxString("panels_") + suffix);
        // Hover the tracking link to show its tip.
        bool hovered = false;
        for (const auto& area : panel->GetDrawer().GetLinkAreas())
            if (area.sHyperlink == "5")
            {
                // Link areas are in the panel's client coordinates, while the simulator wants
                // screen coordinates. The middle of the area is used, so an edge that is a pixel
                // off does not matter.
                wxUIActionSimulator().MouseMove(panel->ClientToScreen(
                    wxPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2)));
                hovered = true;
                break;
            }
        EXPECT_TRUE(hovered) << "the tracking link is laid out";
        // The tip appears some time after the mouse arrives, so the wait ends as soon as it is
        // shown and fails after two seconds.
        EXPECT_TRUE(testlib::PumpUntil([&] { return panel->GetToolTipWindow()->IsShown(); }, 2s))
            << "the hovered link shows its tip";
        // The tip is a window of its own, so the screen is captured here instead of the frame.
        SaveScreenScreenshot(wxString("panels_tip_") + suffix);
        // The frame must be gone before the next language opens another one at the same place.
        testlib::DestroyNow(frame);
        testlib::PumpUntil([] { return false; }, 100ms);
    }
    // The language is shared by the whole process, so later tests get 1033 back.
    AppCore().m_Language.SetInterfaceLanguage(1033);
    OpenLanguageDatabase(AppCore().m_LangDb);
}

} // namespace
