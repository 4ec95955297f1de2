/*
 * Sets up what the detection view and wizard tests share: a video and an experiment written to
 * disk, then the engine, picture and view wired together as live windows. SetUp writes the rows
 * before the experiment is opened, fills in the host's callbacks before the view is made with it,
 * and ends by making test 4 current. Tests then act through m_view, m_pict and m_engine, and check
 * the result in memory, in the working copy through StoredParams and ImageRows, or in the counters
 * the callbacks update. TearDown takes the links apart before the windows go.
 */
#pragma once

// An experiment with one file protocol (an arena of radius 80 on a 320 x 240 frame), test 4 on a
// lossless 320-frame synthetic video made current on an engine, and test 6, analysed, for the
// import. The detection view sits in a frame beside the test page's picture.

#include "detect/ui/DetectionHost.h"
#include "detect/ui/ViewDetection.h"
#include "diagram/DiagramTestTexts.h"
#include "experiment/Experiment.h"
#include "experiment/VideoFile.h"
#include "experiment/VideoRows.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <memory>
#include <vector>

class DetectionFixture : public testing::Test
{
protected:
    // Used for the video file as well as its row, so the two agree; at 40 ms a frame the row's
    // duration is 12800 ms.
    static constexpr int kFrames = 320;

    void SetUp() override
    {
        const testlib::SyntheticVideo video(testlib::SmallSpec(25, kFrames));
        const wxString path = m_file.Dir().FileW("run.avi");
        video.Write(std::string(path.utf8_str()), testlib::VideoFormat::Ffv1Avi);
        // The tests lean on some of these fields. The second is the stored mode, which reads 2
        // once simplified colour is saved, and 1234 is the stamp that a trial analysis has to
        // replace. Test 6 below differs in its mode, 2, and its tolerance, 33, which the import
        // test looks for.
        const wxString params = "5|1|0|100|90|127|50|0|179|0|255|0|255|30|-1||1234|1|0|0|10|30|0";
        const wxString tests =
            wxString::Format("insert into Tests(Id, Title, IdProtocol, Source, ParamsDetection) values (4, "
                             "'four', 1, 5, '%s'), "
                             "(6, 'six', 1, 5, '%s')",
                             params, "5|2|0|255|40|127|33|0|179|0|255|0|255|60|-1||99|1|0|2|3|9|0");
        const wxString videos = wxString::Format(
            "insert into Videos(Id, Name, File, DateAcq, NbFrames, Duration, Width, Height) values "
            "(5, 'run', '%s', 1000, %d, %d, 320, 240)",
            path, kFrames, kFrames * 40);
        const wxString protocols = wxString::Format(
            "insert into Protocols(Id, Name, Width, Height, Diagram) values (1, 'open', 320, 240, '%s')",
            kDefaultFlow);
        wxString error;
        // Test 6 gets an analysis date and test 4 none, which is why the import offers test 6
        // only. If an assertion fails here, SetUp ends and gtest skips the test's body.
        ASSERT_TRUE(
            testlib::ExecuteSql(m_file.Path(),
                                {protocols.utf8_str(),
                                 "insert into Zones(Id, IdProtocol, Name, bArena, TypeRect, Points) values "
                                 "(1, 1, 'arena', 1, 2, '80;60;240;220')",
                                 tests.utf8_str(), "insert into TestsPoints(Id) values (4), (6)",
                                 "update Tests set DateAnalyse=1700000000 where Id=6", videos.utf8_str()},
                                &error))
            << error;
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());

        m_frame = new wxFrame(nullptr, wxID_ANY, "detection", wxDefaultPosition, wxSize(900, 700));
        m_pict = new CMyPict(m_frame, wxID_ANY, wxDefaultPosition, wxSize(480, 400));
        // The callbacks capture the fixture and read its members when they are called. Leaving and
        // help only leave a trace, in m_left and m_helpTopics.
        m_host.m_pExperiment = &m_experiment;
        m_host.m_engine = [this] { return &m_engine; };
        m_host.m_picture = [this] { return m_pict; };
        m_host.m_leave = [this] { ++m_left; };
        m_host.m_mainWindow = [this] { return static_cast<wxWindow*>(m_frame); };
        m_host.m_help = [this](int topic) { m_helpTopics.push_back(topic); };
        m_view = new CViewDetection(m_frame, m_host);
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(m_pict, 1, wxEXPAND);
        sizer->Add(m_view, 0, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_experiment.CurrentTest().View() = {&m_engine, m_pict};
        m_engine.SetPicture(m_pict);
        MakeCurrent(4);
    }
    void TearDown() override
    {
        // The order matters: the threads stop first, then the engine and the current test let go
        // of the picture, and only then is the frame destroyed, taking its child windows with it.
        m_engine.StopThreads();
        m_engine.SetPicture(nullptr);
        m_experiment.CurrentTest().View() = {};
        testlib::DestroyNow(m_frame);
        // The condition is never true, so this just handles events for 20 ms.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    // The test current, its source open at a frame and shown, the view on its parameters as the
    // pane shows them.
    void MakeCurrent(int id, int frame = 10)
    {
        m_experiment.SetCurrentTest(id);
        m_experiment.OpenCurrentTestSource(true);
        ShowFrame(frame);
        // The backup holds the parameters as they were on entry, so it has to be taken before a
        // test changes anything; answering No to unsaved changes returns to it.
        m_experiment.m_CurrentTest.BackupAnalysis(true);
        m_engine.Display().m_bDetectionPreview = true;
        m_view->SetParams(&m_experiment.m_CurrentTest.m_ParamsDetection);
        // Message boxes raised while setting up are forgotten, so a test counts only its own.
        m_ui.Clear();
    }
    void ShowFrame(int frame)
    {
        m_engine.GotoFrame(frame);
        // The picture is given the image's address, so the frame is copied into a member that
        // outlives the call and does not change when the engine moves on.
        m_shown = m_engine.Source().Frame().clone();
        m_pict->SetImage(&m_shown, frame, true);
    }
    // Reads the working copy through a connection of its own, so it sees what was written and not
    // what the view holds in memory. A "?" means that the file did not open or the row was not
    // found.
    wxString StoredParams(int id) const
    {
        SQLite::Database db;
        if (db.Open(m_experiment.GetWorkingPath()) != SQLITE_OK)
            return "?";
        const SQLite::TablePtr rows =
            db.Query(wxString::Format("select ParamsDetection from Tests where Id=%d", id));
        return rows.MoveFirst() ? rows->GetString("ParamsDetection") : wxString("?");
    }
    // Returns -1 if the count could not be read, which keeps a failure apart from an empty table.
    int ImageRows() const
    {
        SQLite::Database db;
        if (db.Open(m_experiment.GetWorkingPath()) != SQLITE_OK)
            return -1;
        const SQLite::TablePtr rows = db.Query("select count(*) from ImgRef");
        return rows.MoveFirst() ? rows->GetFirstInt() : -1;
    }

    testlib::UiRecorder m_ui;
    // Members are destroyed in reverse order, so the temporary file outlasts the experiment opened
    // on it.
    testlib::TempExperiment m_file{"detection.mvdb"};
    CExperiment m_experiment;
    CVideoEngine m_engine;
    tDetectionHost m_host;
    wxFrame* m_frame = nullptr;
    CMyPict* m_pict = nullptr;
    CViewDetection* m_view = nullptr;
    cv::Mat m_shown;
    int m_left = 0;
    std::vector<int> m_helpTopics;
};
