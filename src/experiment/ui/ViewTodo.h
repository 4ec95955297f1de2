#pragma once

// The to-do list of the experiment page: the pending tests that have a planned acquisition date,
// overdue, today and on the next days, each a link that makes the test current. Rebuilt from the
// experiment each time; user-interface thread only.

#include <wx/scrolwin.h>

#include <cstdint>
#include <functional>

class CExperiment;
class CInfosTest;
class CPPHtmlStatic;
class wxThreadEvent;

class CViewTodo : public wxScrolledWindow
{
public:
    // Lines shown for today; the rest is "...".
    static constexpr std::size_t kTodayLines = 10;

    CViewTodo(wxWindow* parent, wxWindowID id, CExperiment& experiment);

    void BuildScheduledTestsHtml();
    // The text of the list at now (seconds since 1970), as BuildScheduledTestsHtml shows it.
    wxString BuildHtml(std::int64_t now) const;
    wxString FormatScheduledTestLine(const CInfosTest& test, bool withDate) const;

    // Makes the test current and shows the current-test page with its video open.
    std::function<void(int idTest)> m_ShowTest;
    // The clock of the list; tests set it.
    std::function<std::int64_t()> m_Now;

    CPPHtmlStatic* GetList() const { return m_pList; }

private:
    void OnAppMessage(wxThreadEvent& event);

    CExperiment& m_Experiment;
    CPPHtmlStatic* m_pList;
};
