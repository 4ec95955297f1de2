// Main of the window test programs: a real toolkit application under Xvfb. The tests run
// from the event loop so that windows, timers and posted events behave as in the program.
#include "TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>

// Outside an unnamed namespace: the toolkit's macro gives it a wxGetApp() of outside linkage.
class GuiTestApp : public wxApp
{
public:
    bool OnInit() override
    {
        // A modal log or assert box would block a run with nobody at the screen.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxSetAssertHandler(
            [](const wxString& file, int line, const wxString& func, const wxString& cond,
               const wxString& msg)
            {
                ADD_FAILURE_AT(file.utf8_string().c_str(), line)
                    << "toolkit assertion in " << func.utf8_string() << ": " << cond.utf8_string() << " "
                    << msg.utf8_string();
            });
        CallAfter(
            [this]
            {
                m_result = RUN_ALL_TESTS();
                ExitMainLoop();
            });
        return true;
    }
    int OnExit() override { return m_result; }
    int OnRun() override
    {
        wxApp::OnRun();
        return m_result;
    }

private:
    int m_result = 1;
};

wxIMPLEMENT_APP_NO_MAIN(GuiTestApp);

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testlib::SetUpTestEnvironment();
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    return wxEntry(argc, argv);
}
