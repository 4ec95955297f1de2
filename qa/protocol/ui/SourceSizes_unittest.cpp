// The source page's resolution list offers the sizes the chosen camera takes, probed once and then
// read from the cameras' cache, and the camera opens at the one chosen.
#include "protocol/ui/DlgProtocol.h"

#include "controls/ReadOnlyCB.h"
#include "experiment/Experiment.h"
#include "platform/Settings.h"
#include "protocol/ui/ViewSrc.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/SyntheticCamera.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/radiobut.h>

namespace
{

// Runs the same steps twice with a new dialog each time. The settings and the synthetic cameras
// are shared by both rounds, so the second can use what the first one stored, and the count of
// camera openings tells the two apart.
TEST(SourceSizes, TheListHoldsWhatTheCameraTakesAndTheCameraOpensAtTheChoice)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"sizes.mvdb"};
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    // Without this, sizes remembered from an earlier run would answer the first round and nothing
    // would be probed. The same call at the end keeps the synthetic camera out of later tests.
    platform::SettingsStore::Get().DeleteSection("Webcams");
    CSyntheticCameras cameras(1);
    cameras.state.accepted = {{640, 480}};
    for (const bool again : {false, true})
    {
        SCOPED_TRACE(again ? "from the cache" : "probed");
        CDlgProtocol dialog(nullptr, experiment, -1);
        CVideoEngine& engine = dialog.GetEngine();
        // The provider is a plain pointer to a local. It is set before a device is chosen and
        // taken away again at the end of the round, while the cameras still exist.
        engine.Camera().SetProvider(&cameras);
        CViewSrc& page = *dialog.GetSourcePage();
        page.m_enumDevices = [&cameras] { return cameras.ListDevices(); };
        page.GetCameraRadio()->SetValue(true);
        page.OnSourceKind(true);
        page.RefreshDevices(false);
        // Taken just before the device is chosen, so the comparisons below count what the choice
        // itself costs.
        const int opens = cameras.state.opens;
        page.GetDevices()->SetSelection(page.GetDevices()->FindString("Bench Camera 0"));
        // SetSelection sends no event, so the one a user's choice would send is built here and
        // handled on the spot.
        wxCommandEvent chosen(wxEVT_COMBOBOX, CViewSrc::IDC_DEVICES);
        chosen.SetEventObject(page.GetDevices());
        page.GetDevices()->ProcessWindowEvent(chosen);
        wxChoice* sizes = page.GetResolutions();
        ASSERT_EQ(2u, sizes->GetCount());
        EXPECT_EQ(wxSize(640, 480), page.GetChosenResolution())
            << "the last when the protocol's is not there";
        // The probe tried the nine standard sizes; the cache opens only the camera itself.
        if (again)
        {
            // With N openings before the choice, exactly N + 1 are allowed now: one more would
            // mean that a size was tried again.
            EXPECT_EQ(opens + 1, cameras.state.opens.load());
        }
        else
        {
            // At least N + 6 openings. The bound is loose, so the test does not depend on the
            // exact number of tries.
            EXPECT_GT(cameras.state.opens.load(), opens + 5);
        }
        EXPECT_TRUE(engine.IsCameraOpened());
        EXPECT_EQ(640, engine.Source().GetWidth());
        // The source is closed while its provider is still set; only then is the provider removed.
        engine.CloseSource(true);
        engine.Camera().SetProvider(nullptr);
    }
    platform::SettingsStore::Get().DeleteSection("Webcams");
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
}

} // namespace
