// A second start while a modal window is on screen: what the display shows decides, so this runs
// alone on it.
#include "app/ui/DlgBatch.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MorvenaApp.h"
#include "experiment/Experiment.h"
#include "platform/ui/ScreenPixel.h"

#include "ProgramWindow.h"

#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace
{

// The program's texts come from the environment that the road's tests register for this program.
struct RaisedWindow : ProgramFixture
{
};

// Any modal window on screen, the batch report here: the program comes forward at once, and the
// file opens when the window closes.
TEST_F(RaisedWindow, SecondStartUnderTheBatchReportRaisesTheWindowAtOnceAndOpensAfterIt)
{
    ASSERT_TRUE(created);
    // Another program's window over the main window, red where the main window would show.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "another program", frame->GetPosition(), frame->GetSize());
    (new wxPanel(cover))->SetBackgroundColour(*wxRED);
    cover->Show();
    const wxPoint corner = frame->GetScreenPosition() + frame->GetSize() - wxSize(12, 12);
    auto coverShows = [&]
    {
        const auto pixel = platform::ReadScreenPixel(corner.x, corner.y);
        return pixel && *pixel == 0x0000FFu;
    };
    ASSERT_TRUE(testlib::PumpUntil(coverShows, std::chrono::milliseconds(3000)));

    CDlgTaskQueueReport report(frame, "t1: analysed\nt2: analysed");
    bool checked = false;
    report.CallAfter(
        [&]
        {
            ASSERT_FALSE(report.GetRect().Contains(corner));
            app->OnInstanceRequestReceived({tInstanceRequest::Open, file.Path()});
            EXPECT_TRUE(testlib::PumpUntil([&] { return !coverShows(); }, std::chrono::milliseconds(3000)))
                << "the main window stays under the other program's";
            EXPECT_TRUE(report.IsShown());
            EXPECT_FALSE(app->Experiment().IsOpen()) << "nothing opens under the report";
            checked = true;
            report.EndModal(wxID_OK);
        });
    report.ShowModal();
    testlib::DestroyNow(cover);
    ASSERT_TRUE(checked);
    ASSERT_TRUE(testlib::PumpUntil([&] { return app->Experiment().GetExperimentPath() == file.Path(); }));
    EXPECT_TRUE(ui.Boxes().empty()) << ui.Boxes().front().text;
}

} // namespace
