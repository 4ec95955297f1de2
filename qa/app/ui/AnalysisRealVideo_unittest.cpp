// The road of one analysis on the real video: a test made current, analysed on an engine, its end
// stored, and the file opened again.
#include "RealVideoRun.h"

#include "core/AppCore.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "experiment/RecordRows.h"
#include "testlib/RealVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <sqlite3.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <filesystem>

namespace
{

// Mode 4 against a library image, threshold 50, no size filter; or mode 0 with the reference its
// automatic set-up makes, 2 to 40 cm², asking nothing.
const char* const kLibraryDetection = apptest::kMouseLibraryDetection;
const char* const kAutomaticDetection = "5|0|0|255|90|127|50|0|179|0|255|0|255|50|0||77|1|0|2|2|40|1";

class AnalysisRealVideo : public testing::TestWithParam<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(Detections, AnalysisRealVideo,
                         testing::Values(kLibraryDetection, kAutomaticDetection),
                         [](const testing::TestParamInfo<const char*>& info)
                         { return std::string(info.param == kLibraryDetection ? "Library" : "Automatic"); });

TEST_P(AnalysisRealVideo, FirstMinuteIsTrackedStoredAndReadBackAlike)
{
    const std::filesystem::path video = testlib::SharedDataFile("open-field-mouse.mp4");
    if (!std::filesystem::exists(video))
        GTEST_SKIP() << "open-field-mouse.mp4 is not here";
    AppCore().m_Language.SetInterfaceLanguage(1033);
    testlib::UiRecorder ui;
    testlib::TempExperiment file("open field.mvdb");
    ASSERT_NO_FATAL_FAILURE(apptest::StoreVideoAndEmptyArena(file.Path(), video));
    // A one-minute protocol.
    const wxString protocol = wxString::Format(
        "insert into Protocols(Id, Name, Width, Height, Diagram, MaxDuration, MaxTypeDuration, RulerLength, "
        "RulerUnit) values (1, 'Open field', 640, 480, '%s', 1, 1, 420, 1)",
        kDefaultFlow);
    const wxString testRow = wxString::Format(
        "insert into Tests(Id, Title, IdProtocol, Source, ParamsDetection) values (1, 'Mouse 1', 1, 1, '%s')",
        GetParam());
    wxString error;
    ASSERT_TRUE(testlib::ExecuteSql(
        file.Path(),
        {protocol.utf8_str(),
         "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
         // The ruler: 400 pixels for 420 mm, 1.05 mm a pixel.
         "(1, 1, 'arena', 1, 2, '93;20;523;450'), (2, 1, 'ruler', 0, 4, '108;235;508;235')",
         testRow.utf8_str(), "insert into TestsPoints(Id) values (1)"},
        &error))
        << error;
    // A copy of the experiment before its analysis, to open in the program by hand.
    if (wxString folder; wxGetEnv("MORVENA_E2E_COPY", &folder) && !folder.empty())
        wxCopyFile(file.Path(), folder + "/open-field.mvdb");

    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    ASSERT_NO_FATAL_FAILURE(apptest::AnalyseToTheEnd(experiment, 1, ui));
    EXPECT_TRUE(ui.Boxes().empty());

    const CTestRecord& test = experiment.m_CurrentTest;
    const int frames = test.CountAnalysedFrames(false);
    // A minute at 30 frames a second, ended by the protocol's maximum.
    EXPECT_NEAR(1800, frames, 2);
    EXPECT_EQ(2, test.m_InfosAnalyse.m_last[2]);
    EXPECT_GE(test.m_Track.GetPointCount() * 100, frames * 99);
    EXPECT_NEAR(1.05, test.m_Track.GetScale(), 1e-9);
    EXPECT_GT(test.m_Distance, 0);
    const int points = test.m_Track.GetPointCount();
    const double distance = test.m_Distance;
    const double speed = test.m_MaxSpeed;
    std::vector<std::pair<int, int>> samples;
    for (int i = 0; i < points; ++i)
        samples.emplace_back(test.m_Track.GetPointAt(i)->ImgX, test.m_Track.GetPointAt(i)->ImgY);
    ASSERT_TRUE(experiment.Save(false));
    experiment.Close(true);

    CExperiment reopened;
    ASSERT_TRUE(reopened.Open(file.Path(), false));
    ASSERT_TRUE(reopened.FinishWorkingCopy());
    const CInfosTest& summary = *reopened.Tests().at(1);
    EXPECT_TRUE(summary.IsAnalysed());
    // The rows are read as text, which keeps 15 digits.
    EXPECT_NEAR(distance, summary.m_Distance, distance * 1e-13);
    EXPECT_NEAR(speed, summary.m_MaxSpeed, speed * 1e-13);
    SQLite::Database db;
    ASSERT_EQ(SQLITE_OK, db.Open(reopened.GetWorkingPath()));
    CTestRecord stored;
    stored.m_Id = 1;
    ASSERT_TRUE(LoadTest(db, reopened, stored, true));
    ASSERT_EQ(points, stored.m_Track.GetPointCount());
    int same = 0;
    for (int i = 0; i < points; ++i)
        same +=
            samples[i] == std::pair{stored.m_Track.GetPointAt(i)->ImgX, stored.m_Track.GetPointAt(i)->ImgY};
    EXPECT_EQ(points, same);
    reopened.Document().SetModifiedFlag(false);
    reopened.Close(true);
}

} // namespace
