/*
 * Builds an HTML page of links from the experiment's scheduled tests and shows it in a child
 * control that the window scrolls. BuildScheduledTestsHtml is the entry point: it takes the time
 * from m_Now, has BuildHtml compose the text, then sizes and places the child. It does not watch
 * the experiment, so whoever changes the tests has to call it; within the class only a resize
 * does. A click comes back as an application message carrying the test's id, which OnAppMessage
 * checks against the experiment before it calls m_ShowTest.
 */
#include "experiment/ui/ViewTodo.h"

#include "controls/PPHtmlStatic.h"
#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "core/HtmlEscape.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"

#include <ctime>

namespace
{

// The link of a line of the list.
constexpr int kMsgTestLink = WM_APP + 7;

wxString Section(const char* colour, int title)
{
    // The blanks widen the coloured title cell.
    return wxString::Format(
        "<tr><td bgeffect=\"vgradient\" bgcolor=\"%s\" bgendcolor=\"white\"><b>%s</b></td></tr>", colour,
        EscapeHtmlText(LangString(title)) + wxString(' ', 80));
}

} // namespace

CViewTodo::CViewTodo(wxWindow* parent, wxWindowID id, CExperiment& experiment)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL),
      m_Experiment(experiment)
{
    SetBackgroundColour(*wxWHITE);
    m_Now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    // The 10 by 10 size is provisional; BuildScheduledTestsHtml gives the real one from the
    // measured text.
    m_pList = new CPPHtmlStatic(this, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(10, 10));
    m_pList->SetBkColors(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
    m_pList->SetLinkTarget(this, kMsgTestLink);
    // One scroll unit is 10 pixels here, and BuildScheduledTestsHtml multiplies the view start by
    // the same 10. Change both together.
    SetScrollRate(10, 10);
    Bind(platform::EVT_APP_MESSAGE, &CViewTodo::OnAppMessage, this);
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             // Skipping lets the base class do its own size handling, scrollbars included. The
             // rebuild is needed because the child is stretched to at least the client area.
             event.Skip();
             BuildScheduledTestsHtml();
         });
}

wxString CViewTodo::FormatScheduledTestLine(const CInfosTest& test, bool withDate) const
{
    wxString label = test.GetTitle(m_Experiment, false);
    // The animal's name is put in front only when the title does not already contain it: "Rat 1"
    // and "Open field" give "Rat 1 - Open field", while "Rat 1 day 2" stays as it is.
    if (const CAnimal* animal = m_Experiment.FindAnimal(test.m_IdAnimal);
        animal && !label.Contains(animal->m_Name))
        label = wxString::Format("%s - %s", animal->m_Name, label);
    wxString line = wxString::Format("<a msg=\"%d\">%s</a><br>", test.m_Id, EscapeHtmlText(label));
    if (withDate)
        line << FormatLang(584, EscapeHtmlText(test.m_ForecastDateAcq
                                                   ? FormatDateTime(test.m_ForecastDateAcq, false)
                                                   : wxString()));
    return line;
}

wxString CViewTodo::BuildHtml(std::int64_t now) const
{
    const tScheduledTests planned = m_Experiment.GetScheduledTests(now);
    wxString text = "<table cellpadding=8><tr><td>";
    if (planned.m_Overdue.empty() && planned.m_Today.empty() && planned.m_Later.empty())
        text << EscapeHtmlText(LangString(585));
    else
    {
        text << "<table cellpadding=8>";
        if (!planned.m_Overdue.empty())
        {
            text << Section("#FE7a49", 582);
            for (const CInfosTest* test : planned.m_Overdue)
                text << "<tr><td>" << FormatScheduledTestLine(*test, true) << "</td></tr>";
            text << "<tr><td> </td></tr>";
        }
        if (!planned.m_Today.empty())
        {
            text << Section("#A5BBFB", 581);
            for (std::size_t i = 0; i < planned.m_Today.size(); ++i)
            {
                // The test comes before the line is written, so 10 tests show without dots, and 12
                // show indices 0 to 9 and then a single "..." row.
                if (i == kTodayLines)
                {
                    text << "<tr><td>...</td></tr>";
                    break;
                }
                text << "<tr><td>" << FormatScheduledTestLine(*planned.m_Today[i], false) << "</td></tr>";
            }
            text << "<tr><td> </td></tr>";
        }
        if (!planned.m_Later.empty())
        {
            text << Section("#4EEFB8", 583);
            for (const CInfosTest* test : planned.m_Later)
                text << "<tr><td>" << FormatScheduledTestLine(*test, true) << "</td></tr>";
            text << "<tr><td> </td></tr>";
        }
        text << "</table>";
    }
    text << "</td></tr></table>";
    return text;
}

void CViewTodo::BuildScheduledTestsHtml()
{
    if (!m_pList)
        return;
    // While an experiment is closed or still loading its tests are not read; the text is emptied
    // so that no links of an earlier one remain.
    if (!m_Experiment.IsOpen() || m_Experiment.IsLoading())
    {
        m_pList->SetLabel(wxString());
        Refresh();
        return;
    }
    const wxString text = BuildHtml(m_Now());
    const wxSize client = GetClientSize();
    // Measuring against a width of 10000 keeps long lines from wrapping at the window's edge; the
    // horizontal scrollbar reaches them instead.
    const wxSize measured = m_pList->MeasureText(text, 10000);
    const wxSize size(std::max(measured.x, client.x), std::max(measured.y, client.y));
    SetVirtualSize(size);
    // A child of a scrolled window is placed in window coordinates, so the current scroll has to
    // be subtracted: scrolled down by 3 units, the control goes to y = -30. Placing it at 0 would
    // make the text jump on each rebuild.
    m_pList->SetSize(wxRect(wxPoint(0, 0) - GetViewStart() * 10, size));
    m_pList->SetLabel(text);
}

void CViewTodo::OnAppMessage(wxThreadEvent& event)
{
    const platform::AppMessage message = platform::GetAppMessage(event);
    if (message.message != kMsgTestLink)
        return;
    // The link's number is the test's id; a test deleted meanwhile does nothing.
    const int id = int(message.wParam);
    if (m_Experiment.FindTest(id) && m_ShowTest)
        m_ShowTest(id);
}
