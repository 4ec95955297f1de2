/*
 * Gives dialog tests a real experiment on a temporary file, filled with protocols and tests
 * through the experiment's own collections. StoreVideo goes through UpdateVideo, while
 * StoredColumn and StoredCount open the database separately and read the rows with SQL, so a test
 * can compare what a dialog shows with what was stored.
 */
#pragma once

// An open experiment for the video dialogs: camera protocols 3 "Open field" and 4 "Maze", a file
// protocol 5 "Plus maze" of 320 x 240 with two secondary arenas, tests of protocol 5 (7 pending,
// 8 analysed) and the videos each case stores.

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/ExperimentDb.h"
#include "experiment/InfosTest.h"
#include "protocol/Protocol.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>

class VideoDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_experiment.Open(m_file.Path(), false));
        ASSERT_TRUE(m_experiment.FinishWorkingCopy());
        AddProtocol(3, "Open field", true, 640, 480, 0);
        AddProtocol(4, "Maze", true, 640, 480, 0);
        AddProtocol(5, "Plus maze", false, 320, 240, 2);
        AddTest(7, 5, -1, "Mouse 7", false);
        AddTest(8, 5, 0, "Mouse 8", true);
    }
    void TearDown() override
    {
        // The condition is never true, so this runs events for the full 20 ms while the experiment
        // they may refer to is still open.
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(20));
        // Both flags are reset before Close, so that what a test left in them does not affect the
        // closing.
        m_experiment.Document().SetReadOnlyFlag(false);
        m_experiment.Document().SetModifiedFlag(false);
        m_experiment.Close(true);
    }
    CProtocol& AddProtocol(int id, const char* name, bool camera, int width, int height, int secondary)
    {
        auto p = std::make_unique<CProtocol>();
        p->m_Id = id;
        p->m_Name = name;
        p->m_Zones.m_bWebcam = camera;
        p->m_Zones.m_Width = width;
        p->m_Zones.m_Height = height;
        p->m_Zones.m_MainArenaName = "Main";
        for (int i = 0; i < secondary; ++i)
        {
            tSecondaryArena arena;
            arena.m_Name = wxString::Format("Arm %d", i + 1);
            p->m_Zones.m_SecondaryArenas.push_back(arena);
        }
        m_experiment.Protocols().Add(std::move(p));
        // The pointer was moved into the collection, so the reference has to come from there.
        return *m_experiment.Protocols().back();
    }
    CInfosTest& AddTest(int id, int protocol, int arena, const char* title, bool analysed)
    {
        auto t = std::make_unique<CInfosTest>();
        t->m_Id = id;
        t->m_IdProtocol = protocol;
        t->m_IdArena = arena;
        t->m_Title = title;
        // A date of 0 marks the test as pending; a non-zero one makes it analysed.
        t->m_DateAnalyse = analysed ? 1700000000 : 0;
        return m_experiment.Tests().Put(id, std::move(t));
    }
    // A file video of 320 x 240 stored in the file; its map record.
    CVideoFile* StoreVideo(const wxString& name, const wxString& file,
                           std::vector<tSourceArenaTest> uses = {})
    {
        CVideoFile v;
        v.m_Name = name;
        v.m_File = file;
        v.m_Width = 320;
        v.m_Height = 240;
        v.m_DateAcq = 1700000000;
        v.m_NbFrames = 20;
        v.m_Duration = 760;
        v.m_Uses = std::move(uses);
        return m_experiment.UpdateVideo(v, true, false, true);
    }
    // One column of a stored video's row.
    wxString StoredColumn(int id, const char* column)
    {
        SQLite::Database db;
        // An EXPECT is used because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        // A column name cannot be a bound parameter, so it is formatted into the statement and
        // must be a real column of Videos; the id is bound.
        SQLite::TablePtr t = db.Query(wxString::Format("select %s from Videos where Id=?", column), {id});
        // The marker tells a missing row from a column that is empty.
        return t.MoveFirst() ? t->GetCell(0, 0) : wxString("<none>");
    }
    int StoredCount()
    {
        SQLite::Database db;
        EXPECT_TRUE(OpenExperimentDb(db, nullptr, true, false, false));
        SQLite::TablePtr t = db.Query("select count(*) from Videos");
        return t.MoveFirst() ? t->GetFirstInt() : -1;
    }

    testlib::UiRecorder m_ui;
    // Declared before the experiment, so it is destroyed after it and the file outlives its user.
    testlib::TempExperiment m_file{"videos.mvdb"};
    CExperiment m_experiment;
};
