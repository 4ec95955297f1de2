// Screenshots of the current-test page in the interface language named by MORVENA_SHOT_LANGUAGE
// (English when unset).
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/MainFrame.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "protocol/ui/ExperimentHost.h"
#include "video/ui/MyPict.h"
#include "zones/DrawRect.h"

#include "LangIds.h"
#include "Screenshot.h"
#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <wx/app.h>
#include <wx/utils.h>

namespace
{

// Opens the real main frame on the test page and saves four pictures of it: without a test, fitted
// to the window, zoomed in, and blank with a message. The test is built in memory; the picture
// reaches it through the host given to SetPictHost, whose experiment is filled in after the first
// shot. The shots are saved without being compared to a reference, so the checks here cover just
// the creation of the frame and the presence of the picture. The frame has to go before the host
// is taken back.
TEST(PageFourShots, TheMainPictureWithAndWithoutATest)
{
    wxString language = "1033";
    wxGetEnv("MORVENA_SHOT_LANGUAGE", &language);
    long id = 1033;
    language.ToLong(&id);
    AppCore().m_Language.SetInterfaceLanguage(static_cast<int>(id));
    AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
    // Language id 1036 gives the suffix "fr"; another id gives "en", so two languages other than
    // French would write the same file names.
    const wxString suffix = id == 1036 ? "fr" : "en";

    ExperimentHost host;
    host.m_bPaneTask = false;
    SetPictHost(&host);
    CAppState state;
    state.m_strExperimentPath = "/tmp/experiment.mvdb";
    auto* frame = new CMainFrame(state);
    ASSERT_TRUE(frame->Create());
    frame->SetSize(1100, 760);
    frame->Show();
    CChildView& view = *frame->GetChildView();
    view.ShowPage(CChildView::PAGE_TEST, false);
    CMyPict* picture = view.GetTestPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->IsShownOnScreen());
    SaveScreenshot(frame, "page4-no-test-" + suffix);

    // A test of an open-field video: its arena and zones, the animal's track and blob.
    CExperiment experiment;
    CTestRecord& test = experiment.m_CurrentTest;
    test.m_Id = 1;
    tDisplayOptions& options = experiment.m_DisplayOptions;
    options.m_bShowCenterTrace = 1;
    options.m_bShowCenterTmpTrace = 1;
    options.m_Styles[tDisplayOptions::kCenterTrace] = {0, 2, 0x00C0FF};
    options.m_Styles[tDisplayOptions::kCenterTmpTrace] = {0, 3, 0x0000FF};
    options.m_Styles[tDisplayOptions::kCenter] = {0, 4, 0x0000FF};
    options.m_Styles[tDisplayOptions::kBlobs] = {0, 1, 0x00FF00};
    options.m_nAnimalColor = 0x00FF00;
    CLstZones& zones = test.m_Protocol.m_Zones;
    zones.m_Width = 640;
    zones.m_Height = 480;
    // Builds one zone and moves it into the list, which owns it from then on. The colour is a
    // COLORREF, with blue in the high byte: 0x00FFFF is yellow and 0xFF8000 a blue.
    const auto add = [&](const CRect& r, int id, ZoneKind shape, COLORREF colour, bool arena)
    {
        auto zone = std::make_unique<CDrawRect>(r);
        zone->m_nShape = shape;
        zone->SetId(id);
        zone->m_LogPen.LineColor = colour;
        zone->SetArena(arena);
        zones.AddZone(std::move(zone));
    };
    add({70, 40, 570, 440}, 1, ZoneKind::Rectangle, 0x00FFFF, true);
    add({220, 140, 420, 340}, 2, ZoneKind::Ellipse, 0xFF8000, false);
    add({80, 50, 180, 150}, 3, ZoneKind::Rectangle, 0x4040FF, false);
    host.m_pExperiment = &experiment;

    cv::Mat image(480, 640, CV_8UC3, cv::Scalar(95, 105, 110));
    // The same corners as the arena zone, so the zone's outline falls on the edge of the painted
    // floor.
    cv::rectangle(image, {70, 40}, {570, 440}, cv::Scalar(200, 205, 208), cv::FILLED);
    cv::ellipse(image, {380, 300}, {18, 9}, 30, 0, 360, cv::Scalar(40, 35, 30), cv::FILLED);
    picture->SetImage(&image, 0, true);
    CTestTrack track;
    // One point per frame, 0 to 599. The sines keep x within 120 to 520 and y within 80 to 400,
    // inside the arena; frame 0 is at (320, 240).
    for (int i = 0; i < 600; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.ImgX = static_cast<int>(320 + 200 * std::sin(i * 0.021) * std::cos(i * 0.005));
        p.ImgY = static_cast<int>(240 + 160 * std::sin(i * 0.013));
        track.AddPoint(p, false);
    }
    picture->SetTrack(&track);
    // The frame of the last point added.
    picture->m_nFrame = 599;
    // The blob surrounds the dark ellipse painted above: centre (380, 300), sides at 380 - 18 =
    // 362 and 380 + 18 = 398.
    picture->m_blobs.push_back({362, 290, 398, 311, 380, 300, 500, true});
    picture->Refresh();
    SaveScreenshot(frame, "page4-fitted-" + suffix);
    picture->SetZoomStep(9);
    SaveScreenshot(frame, "page4-300-" + suffix);
    picture->SetBlankImage("", 0, 0, 0);
    picture->SetMessageText(LangString(IDS_NO_TEST_SELECTED), 2);
    SaveScreenshot(frame, "page4-blank-" + suffix);

    // Destroyed while the experiment, image and track are still alive, since the picture was
    // handed their addresses.
    testlib::DestroyNow(frame);
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(200));
    SetPictHost(nullptr);
    // The language is held by AppCore(), outside this test, so it is put back for the tests that
    // run after it.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
