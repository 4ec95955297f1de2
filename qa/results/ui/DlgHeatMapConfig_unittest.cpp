/*
 * Drives the heat map settings dialog against a real experiment: the fixture writes a one-test
 * database to a temporary file, opens it as an experiment and shows a picture in a frame for the
 * dialog to draw on. A test sets the display options before it constructs the dialog, because the
 * dialog takes its starting scheme and stamp from them. Changes then go through the controls and
 * the dialog's handlers, called directly, and reach the options when TransferDataFromWindow runs.
 */
#include "results/ui/DlgHeatMapConfig.h"

#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "db/SQLite.h"
#include "detect/TrackBlob.h"
#include "experiment/Experiment.h"
#include "experiment/ZoneRows.h"
#include "results/ui/UnitCombos.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/ui/MyPict.h"
#include "zones/DrawRect.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>

#include <chrono>
#include <cmath>

namespace
{

// The wait for pending events is bounded: after 100 ms the test goes on even if more keep coming.
void Pump()
{
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(100));
}

// Test 1 walks across a 400 x 400 arena for a second; its picture is the preview's target.
class HeatMapSettings : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        {
            // This scope ends the writing connection before m_Exp opens the same file below.
            SQLite::Database db;
            ASSERT_EQ(SQLITE_OK, db.Open(m_file.Path()));
            db.Execute("insert into Animals(Id, Name) values (1, 'Rex')");
            db.Execute("insert into Protocols(Id, Name, Width, Height, RulerLength, RulerUnit) values "
                       "(1, 'Open field', 400, 400, 100, 1)");
            CDrawRect arena(CRect{0, 0, 400, 400});
            arena.SetId(10);
            arena.SetName("Arena");
            arena.SetArena(true);
            ASSERT_EQ(SQLITE_OK, InsertZoneRow(db, 1, arena));
            CTestTrack track;
            // Ten turns of a circle, slower on its left half.
            for (int i = 0; i < 300; ++i)
            {
                tMyPoint p;
                p.NumFrame = i;
                p.MilliSec = i * 100;
                // The sine term varies the pace: near i = 0 the angle grows 1.6 times as fast as
                // the mean 2 * pi / 30, near i = 15 just 0.4 times. Points therefore crowd on the
                // left and the map has an uneven density to show.
                const double angle = i * 2 * M_PI / 30 + 0.6 * std::sin(i * 2 * M_PI / 30);
                p.ImgX = 200 + static_cast<int>(std::lround(120 * std::cos(angle)));
                p.ImgY = 200 + static_cast<int>(std::lround(80 * std::sin(angle)));
                track.AddPoint(p, true);
            }
            db.WriteBlob(
                "insert into Videos (Id, Name, IdProtocol, NbFrames, Duration, Width, Height, ListePoints) "
                "values (1, 'v', 1, 300, 30, 400, 400, ?1)",
                EncodeFrameTimesBlob(300, 30000), {});
            db.Execute(
                "insert into Tests (Id, Title, IdAnimal, IdProtocol, Source, Status, DateAnalyse) values "
                "(1, 'test 1', 1, 1, 1, 0, 1700000000)");
            db.WriteBlob("insert into TestsPoints (PointsAnalyse, Id) values (?, 1)",
                         EncodePointsBlob(track, false), {});
            ASSERT_EQ(SQLITE_OK, db.GetLastError()) << db.GetErrorMessage();
        }
        ASSERT_TRUE(m_Exp.Open(m_file.Path(), false));
        ASSERT_TRUE(m_Exp.FinishWorkingCopy());
        m_Exp.SetCurrentTest(1);
        // The preview draws the current test's track, so the fixture stops here if that test did
        // not load.
        ASSERT_EQ(1, m_Exp.m_CurrentTest.m_Id);
        m_Frame = new wxFrame(nullptr, wxID_ANY, "picture", wxDefaultPosition, wxSize(500, 500));
        m_Pict = new CMyPict(m_Frame, wxID_ANY);
        m_Frame->Show();
        Pump();
    }
    void TearDown() override
    {
        // The frame takes its child picture with it while the experiment is still open; the
        // experiment closes after that, marked as unmodified.
        testlib::DestroyNow(m_Frame);
        Pump();
        m_Exp.Document().SetModifiedFlag(false);
        m_Exp.Close(true);
        // The language is shared by the whole program, and the screenshot test leaves it at 1036.
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    testlib::UiRecorder m_Ui;
    // Declared before m_Exp, so it is destroyed after it and outlasts the experiment that uses the
    // file.
    testlib::TempExperiment m_file{"heat.mvdb"};
    CExperiment m_Exp;
    wxFrame* m_Frame = nullptr;
    CMyPict* m_Pict = nullptr;
};

// Size and type are compared first because cv::norm throws on arrays that differ in them. NORM_INF
// is the largest absolute difference, so 0 means that no value differs.
bool Same(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST_F(HeatMapSettings, ChangesArePreviewedAndCancelDrawsThePictureAsItWas)
{
    m_Exp.m_DisplayOptions.m_nHeatmapScheme = 1;
    m_Exp.m_DisplayOptions.m_nHeatmapSpot = 30;
    CDlgHeatMapConfig dialog(m_Frame, m_Exp, m_Pict);
    std::vector<std::pair<int, double>> legends;
    dialog.m_previewShown = [&](int scheme, int stamp, int, const cv::Mat& image, double maximum)
    {
        legends.push_back({scheme, maximum});
        EXPECT_EQ(dialog.GetStamp(), stamp);
        EXPECT_TRUE(Same(image, dialog.GetPreviewImage()));
    };
    EXPECT_EQ(5u, dialog.Scheme().m_Data.size());
    EXPECT_EQ("Scheme 2", dialog.Scheme().m_pChoice->GetStringSelection());
    EXPECT_FALSE(dialog.GetAutoCheck()->GetValue());
    EXPECT_EQ(30, dialog.GetStampEdit()->GetIntValue());
    dialog.Preview();
    // A cv::Mat copy shares its pixels, so without clone a later preview drawn into the same
    // buffer could change this one too.
    const cv::Mat before = dialog.GetPreviewImage().clone();
    ASSERT_FALSE(before.empty());

    dialog.Scheme().Select(4);
    dialog.OnSchemeChanged();
    EXPECT_FALSE(Same(before, dialog.GetPreviewImage())) << "another scheme, other colours";
    ASSERT_EQ(2u, legends.size()) << "each preview gives its legend";
    EXPECT_EQ(1, legends[0].first);
    EXPECT_EQ(4, legends[1].first);
    EXPECT_GT(legends[1].second, 0);
    EXPECT_EQ(legends[0].second, legends[1].second) << "the same map, in other colours";
    // The stamp keeps to 10..50; a step past a bound draws nothing again.
    const struct
    {
        int steps, step, stamp;
    } spins[] = {{25, 1, 50}, {45, -1, 10}};
    // From 30, 25 steps up would reach 55 but stop at 50; from there 45 steps down would reach 5
    // but stop at 10.
    for (const auto& s : spins)
    {
        for (int i = 0; i < s.steps; ++i)
            dialog.OnStampSpin(s.step);
        EXPECT_EQ(s.stamp, dialog.GetStamp());
        EXPECT_EQ(s.stamp, dialog.GetStampSpin()->GetValue());
        const int previews = dialog.GetPreviewCount();
        dialog.OnStampSpin(s.step);
        EXPECT_EQ(previews, dialog.GetPreviewCount()) << s.stamp;
    }
    dialog.RestorePicture();
    EXPECT_TRUE(Same(before, dialog.GetPreviewImage())) << "the picture as it was";
    EXPECT_EQ(1, legends.back().first) << "and its legend";
    // Nothing was accepted, so the options still hold the values the dialog started from.
    EXPECT_EQ(1, m_Exp.m_DisplayOptions.m_nHeatmapScheme);
    EXPECT_EQ(30, m_Exp.m_DisplayOptions.m_nHeatmapSpot);
    EXPECT_EQ(30, dialog.GetStamp());
}

TEST_F(HeatMapSettings, OkStoresTheSchemeAndAnAutomaticStampAsMinusOne)
{
    // 0 counts as no stamp chosen. The blur gets a value other than 0 so that its reset on OK can
    // be seen.
    m_Exp.m_DisplayOptions.m_nHeatmapSpot = 0;
    m_Exp.m_DisplayOptions.m_nHeatmapBlur = 12;
    CDlgHeatMapConfig dialog(m_Frame, m_Exp, m_Pict);
    EXPECT_TRUE(dialog.GetAutoCheck()->GetValue()) << "no stamp chosen: automatic";
    EXPECT_FALSE(dialog.GetStampEdit()->IsShown());
    EXPECT_EQ(20, dialog.GetStamp());
    // SetValue on a wxCheckBox sends no event, so the handler has to be called by hand.
    dialog.GetAutoCheck()->SetValue(false);
    dialog.OnAutoStamp();
    EXPECT_TRUE(dialog.GetStampEdit()->IsShown());
    dialog.GetAutoCheck()->SetValue(true);
    dialog.OnAutoStamp();
    dialog.Scheme().Select(3);
    dialog.OnSchemeChanged();
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(3, m_Exp.m_DisplayOptions.m_nHeatmapScheme);
    EXPECT_EQ(-1, m_Exp.m_DisplayOptions.m_nHeatmapSpot);
    EXPECT_EQ(0, m_Exp.m_DisplayOptions.m_nHeatmapBlur) << "blur is not offered";
}

TEST_F(HeatMapSettings, ScreenshotsInBothLanguages)
{
    m_Exp.m_DisplayOptions.m_nHeatmapSpot = 40;
    for (int language : {1033, 1036})
    {
        // Set before the dialog is constructed, so that the dialog is built with this language's
        // texts.
        AppCore().m_Language.SetInterfaceLanguage(language);
        CDlgHeatMapConfig dialog(m_Frame, m_Exp, m_Pict);
        dialog.Show();
        dialog.Preview();
        Pump();
        SaveScreenshot(&dialog, language == 1036 ? "heatmap-config-fr" : "heatmap-config-en");
        SaveScreenshot(m_Frame, language == 1036 ? "heatmap-preview-fr" : "heatmap-preview-en");
    }
}

} // namespace
