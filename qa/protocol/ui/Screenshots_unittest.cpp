// Screenshots of the editor's windows, in the language MORVENA_SHOT_LANGUAGE names, for looking at.
#include "protocol/ui/DlgProtScreeshot.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ViewAdjustArena.h"
#include "protocol/ui/ViewAdjustZones.h"
#include "protocol/ui/ViewSrc.h"

#include "controls/Screenshot.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "zones/DrawRect.h"
#include "zones/ui/ViewArena.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace
{

// Waits a fixed 300 ms while events are handled, as there is no single condition that tells when a
// window has finished painting.
void Settle()
{
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(300));
}

// Past the opening of the experiment nothing is asserted: the test walks the windows and leaves
// pictures for a person to judge. Each block closes its windows before the next begins, and all
// are gone before the experiment is closed at the end.
TEST(ProtocolEditorShots, PagesAndDialogs)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"shots.mvdb"};
    const std::filesystem::path video = file.Dir().Path() / "cage.avi";
    testlib::SyntheticVideo(testlib::CompactSpec(640, 480, 4)).Write(video, testlib::VideoFormat::MjpgAvi);
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    {
        CDlgProtocol dialog(nullptr, experiment, -1);
        dialog.SetSize(1100, 700);
        dialog.Show();
        dialog.GetParamsPage()->GetNameEdit()->ChangeValue("Open field");
        Settle();
        SaveScreenshot(&dialog, "protocol-page0-name");
        dialog.GoToPage(CDlgProtocol::kPageSource);
        // An empty device list replaces the real one before the refresh, so that the camera
        // picture is the same on machines with and without a camera.
        dialog.GetSourcePage()->m_enumDevices = [] { return std::vector<platform::tVideoDevice>(); };
        dialog.GetSourcePage()->RefreshDevices(true);
        Settle();
        SaveScreenshot(&dialog, "protocol-page1-camera");
        dialog.GetSourcePage()->GetFileRadio()->SetValue(true);
        // Setting a radio button from code sends no event, so the page's handler is called by hand
        // to switch it from camera to file.
        dialog.GetSourcePage()->OnSourceKind(false);
        dialog.GetSourcePage()->ChooseFile(wxString::FromUTF8(video.string()));
        Settle();
        SaveScreenshot(&dialog, "protocol-page1-file");
        // The arena goes straight into the editor's protocol, ahead of the move to the arenas
        // page, so the page finds it when it is shown. The rectangle lies wholly inside the 640 x
        // 480 video and bounds the ellipse.
        auto arena = std::make_unique<CDrawRect>(CRect{120, 60, 520, 420});
        arena->m_nShape = ZoneKind::Ellipse;
        arena->SetArena(true);
        arena->SetName("Open field");
        dialog.GetProtocol().m_Zones.AddZone(std::move(arena));
        dialog.GoToPage(CDlgProtocol::kPageArenas);
        Settle();
        SaveScreenshot(&dialog, "protocol-page2-arenas");
        // A secondary arena placed beside the main one.
        auto& arenas = dynamic_cast<CViewArena&>(*dialog.GetArenaPage()->GetWindow());
        arenas.AddSecondaryArena();
        // A new arena can leave its label open for editing. Ending the edit with false accepts the
        // text instead of cancelling it, and the picture shows the list without an edit box.
        if (arenas.GetList()->GetEditControl())
            arenas.GetList()->EndEditLabel(false);
        Settle();
        SaveScreenshot(&dialog, "protocol-page2-secondary-arena");
        // Back to the main arena before the page is left, so the secondary one is no longer the
        // selection.
        arenas.SelectMainArena();
        dialog.GoToPage(CDlgProtocol::kPageReports);
        Settle();
        SaveScreenshot(&dialog, "protocol-page6-placeholder");
    }
    {
        CDlgProtScreeshot dialog(nullptr, experiment, 640, 480);
        dialog.Show();
        Settle();
        SaveScreenshot(&dialog, "protocol-image-dialog");
    }
    {
        // The frame and both pages are made with new because wxWidgets deletes child windows with
        // their parent; nothing here may delete the pages themselves.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "pages", wxDefaultPosition, wxSize(960, 520));
        auto* arena = new CViewAdjustArena(frame, true);
        arena->SetSize(0, 0, 470, 500);
        auto* zones = new CViewAdjustZones(frame);
        // The pages stand side by side: the first covers x 0 to 470, the second 480 to 950, which
        // fits the frame's width of 960.
        zones->SetSize(480, 0, 470, 500);
        frame->Show();
        Settle();
        SaveScreenshot(frame, "protocol-adjust-pages");
        // The frame is destroyed at once, and the pump after it lets events still queued run out
        // before the experiment closes.
        testlib::DestroyNow(frame);
        Settle();
    }
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
}

} // namespace
