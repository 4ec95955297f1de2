/*
 * Checks what adding, changing and deleting animals, tests, protocols and videos does to an open
 * experiment. Tests start from the rows and files of OpenFixture, call one of the experiment's
 * methods and compare what can drift apart: the database rows, the objects in memory, the posted
 * messages and the message boxes. A question takes its answer from a queue, so the answer has to
 * be queued before the call that asks. One test holds a lock on the working copy to show that a
 * failed write leaves both the rows and the model as they were.
 */
#include "ModelFixture.h"
#include "db/Transaction.h"

#include <wx/file.h>
#include <wx/filename.h>

namespace
{

class ExperimentModelTest : public ModelFixture
{
protected:
    // Protocol 1 with tests 4 and 12, protocol 2 without tests, protocol 3 with test 112 of a
    // field of its own; animals 1 (tests 4, 12), 2 and 3 (none), 5 (test 112); videos 5
    // (recorded, in the side folder), 6 (the user's file), 7 (File pointing outside the side
    // folder, yet marked recorded).
    void OpenFixture()
    {
        wxFileName::Mkdir(Folder() + "mice_files", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFile(Folder() + "mice_files/Video_5.mvf", wxFile::write).Write("x");
        wxFile(Folder() + "own.avi", wxFile::write).Write("x");
        wxFile(Folder() + "outside.avi", wxFile::write).Write("x");
        // The paths differ from run to run, so this statement is formatted here. It stays in a
        // named string because RunSql receives plain character pointers.
        const wxString videos = wxString::Format(
            "insert into Videos(Id, Name, File, Status) values (5, 'recorded', '', 1), (6, 'own', '%s', 0), "
            "(7, 'outside', '%s', 1)",
            Folder() + "own.avi", Folder() + "outside.avi");
        // Ids 12 and 112 are chosen because one contains the other's digits, so a search in a text
        // of ids would confuse them. Tests 4 and 12 come from videos 6 and 5, test 112 from none.
        // Report 40 belongs to protocol 2 but holds data of test 4, which belongs to protocol 1.
        RunSql(
            m_file.Path(),
            {
                "insert into Protocols(Id, Name) values (1, 'one'), (2, 'two'), (3, 'three')",
                "insert into Zones(Id, IdProtocol, Name) values (1, 2, 'arena')",
                "insert into Fields(Id, Name, Type, Category, IdProtocol) values (20, 'colour', 2, 0, -1), "
                "(21, 'stage', 2, 1, 2), (22, 'dose', 2, 1, 3)",
                "insert into Choices(Id, IdField, Name) values (1, 21, 'early'), (2, 22, 'low'), "
                "(3, 20, 'white')",
                "insert into Favorites(Id, Name, IdProtocol, IdReport) values (1, 'of two', 2, 40), "
                "(2, 'of one', 1, 42)",
                "insert into Results(Id, IdProtocol, Name) values (40, 2, 'r'), (42, 1, 's')",
                "insert into ReportsData(IdReport, IdTest, Data) values (40, 4, x'00'), (41, 12, x'00')",
                "insert into Animals(Id, Name) values (1, 'busy'), (2, 'idle'), (3, 'also idle'), (5, "
                "'five')",
                "insert into Tests(Id, Title, IdAnimal, IdProtocol, Source) values (4, 'four', 1, 1, 6), "
                "(12, 'twelve', 1, 1, 5), (112, 'hundred and twelve', 5, 3, -1)",
                "insert into TestsPoints(Id) values (4), (12), (112)",
                videos.utf8_str(),
            });
        Open();
    }

    // The rows every table holds, for before-and-after comparisons.
    std::vector<wxString> Dump() const
    {
        std::vector<wxString> all;
        for (const char* sql :
             {"select Id from Animals order by Id",
              "select Id, Source, Status, ForecastDateAcq from Tests order by Id",
              "select Id from TestsPoints order by Id", "select Id from Protocols order by Id",
              "select Id from Fields order by Id", "select Id from Choices order by Id",
              "select Id from Videos order by Id", "select Id from Favorites order by Id",
              "select IdReport, IdTest from ReportsData order by IdReport", "select Id from Zones"})
        {
            // The query's text goes in front of its rows, so a mismatch names the table it came
            // from.
            const std::vector<wxString> rows = Query(sql);
            all.push_back(wxString(sql) + ": " + wxJoin(wxArrayString(rows.size(), rows.data()), ' '));
        }
        return all;
    }

    // The counterpart of Dump() in memory. It includes each test's source and each video's number
    // of uses, links that a half-applied deletion would change even where the lists keep their
    // length.
    std::vector<wxString> ModelDump() const
    {
        wxString animals, tests, protocols, fields, videos;
        for (const auto& a : m_experiment.Animals())
            animals += wxString::Format("%d ", a->m_Id);
        for (const auto& [id, t] : m_experiment.Tests())
            tests += wxString::Format("%d:%d ", id, t->m_Source);
        for (const auto& p : m_experiment.Protocols())
            protocols += wxString::Format("%d ", p->m_Id);
        for (const auto& f : m_experiment.Fields())
            fields += wxString::Format("%d ", f->m_Id);
        for (const auto& [id, v] : m_experiment.Videos())
            videos += wxString::Format("%d:%zu ", id, v->m_Uses.size());
        return {animals, tests, protocols, fields, videos, m_experiment.m_CurrentVideo.m_Name};
    }

    std::vector<wxString> BoxTexts() const
    {
        std::vector<wxString> texts;
        for (const auto& box : m_ui.Boxes())
            texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
};

TEST_F(ExperimentModelTest, AnimalsWithTestsAreRefusedTheOthersAsked)
{
    OpenFixture();
    // Animal 1 has tests 4 and 12, so it is refused with an error and no question; the one answer
    // queued afterwards is for animal 2.
    m_experiment.DeleteAnimal(*m_experiment.FindAnimal(1));
    m_ui.QueueAnswer(IDNO);
    m_experiment.DeleteAnimal(*m_experiment.FindAnimal(2));
    EXPECT_EQ((std::vector<wxString>{
                  "Error: This animal has already run several tests.\n\nYou must remove these tests "
                  "first.",
                  "Confirmation: Do you really want to delete the animal : 'idle'?"}),
              BoxTexts());
    EXPECT_EQ(4u, Query("select Id from Animals").size());
    // Nothing was deleted, so no pane is told to refresh.
    EXPECT_TRUE(m_Messages.empty());

    // Forgets the earlier boxes, so the checks that follow see only what comes next.
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    m_experiment.DeleteAnimal(*m_experiment.FindAnimal(2));
    EXPECT_EQ((std::vector<wxString>{"1", "3", "5"}), Query("select Id from Animals order by Id"));
    EXPECT_EQ(nullptr, m_experiment.FindAnimal(2));
    // After a deletion the last id is -1, as there is no animal left to select. Adding or updating
    // passes the animal's own id instead.
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgRefreshPanes, 2, -1, false}}), m_Messages);
}

TEST_F(ExperimentModelTest, SeveralAnimalsDeleteThoseWithoutTestsInOneGo)
{
    OpenFixture();
    // Both animals have tests, so nothing can be deleted, and a single box says so instead of one
    // for each animal.
    m_experiment.DeleteAnimals({1, 5});
    EXPECT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ("Information", m_ui.Boxes().front().caption);
    EXPECT_TRUE(m_ui.Boxes().front().text.StartsWith("None of the selected animals"))
        << m_ui.Boxes().front().text;
    EXPECT_EQ(4u, m_experiment.Animals().size());

    m_ui.Clear();
    // Animal 1 is kept for its tests while 2 and 3 go without a question. One box reports the
    // animals kept, and one refresh covers both deletions.
    m_experiment.DeleteAnimals({1, 2, 3});
    EXPECT_EQ((std::vector<wxString>{"1", "5"}), Query("select Id from Animals order by Id"));
    EXPECT_EQ(2u, m_experiment.Animals().size());
    ASSERT_EQ(1u, m_ui.Boxes().size());
    EXPECT_TRUE(m_ui.Boxes().front().text.StartsWith("The animals that have already run tests"));
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgRefreshPanes, 2, -1, false}}), m_Messages);
}

TEST_F(ExperimentModelTest, OneTestIsAskedForSeveralAreNot)
{
    OpenFixture();
    m_experiment.SetCurrentTest(12);
    ASSERT_EQ(12, m_experiment.m_CurrentTest.m_Id);
    // Choosing the current test posts messages of its own, which would otherwise mix with those of
    // the deletion.
    m_Messages.clear();

    // No answer is queued, and that does not count as a yes: the question is shown and the three
    // tests stay.
    m_experiment.DeleteTests({12});
    EXPECT_EQ(1u, m_ui.Boxes().size());
    EXPECT_EQ(3u, Query("select Id from Tests").size());

    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    m_experiment.DeleteTests({12});
    EXPECT_EQ((std::vector<wxString>{"4", "112"}), Query("select Id from Tests order by Id"));
    EXPECT_EQ((std::vector<wxString>{"4", "112"}), Query("select Id from TestsPoints order by Id"));
    // The data row of test 12 goes although it hangs on report 41; the row of test 4 is untouched.
    EXPECT_EQ((std::vector<wxString>{"40|4"}), Query("select IdReport, IdTest from ReportsData"));
    EXPECT_EQ(-1, m_experiment.m_CurrentTest.m_Id);
    EXPECT_EQ(nullptr, m_experiment.FindTest(12));
    // Video 5 was the source of test 12, so the deletion also has to take the test off the video's
    // list of uses.
    EXPECT_EQ(0u, m_experiment.FindVideo(5)->m_Uses.size());
    // No test is current before the panes refresh.
    std::vector<tPostedMessage> order;
    // Zoom messages are left out, since only the order of the others matters here.
    for (const tPostedMessage& m : m_Messages)
        if (m.m_nMessage != kMsgZoomStep)
            order.push_back(m);
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgStatus, kStatusTestChanged, 0, false},
                                           {kMsgRefreshPanes, 8, 12, false}}),
              order);

    m_ui.Clear();
    m_Messages.clear();
    // No answer is queued for this call either, yet both tests go: a list of several is not asked
    // about here.
    m_experiment.DeleteTests({4, 112});
    EXPECT_TRUE(m_ui.Boxes().empty());
    EXPECT_TRUE(Query("select Id from Tests").empty());
    EXPECT_TRUE(m_experiment.Tests().empty());
    // Several tests give one general refresh with zeros, where a single test named itself by its
    // id.
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgRefreshPanes, 0, 0, false}}), m_Messages);
}

TEST_F(ExperimentModelTest, ProtocolsInUseAreRefusedOthersTakeTheirRowsAlong)
{
    OpenFixture();
    // Without this the loop over the favourites further down would pass on an empty list.
    ASSERT_FALSE(m_experiment.m_Favorites.empty());
    m_experiment.DeleteProtocol(1);
    EXPECT_EQ((std::vector<wxString>{"Error: This protocol is used in several tests"}), BoxTexts());
    EXPECT_TRUE(m_Messages.empty());

    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    // Protocol 2 has no tests but owns a zone, field 21 with choice 1, a favourite and report 40,
    // and these have to go with it. Field 20 belongs to every protocol and field 22 to protocol 3,
    // so both stay.
    m_experiment.DeleteProtocol(2);
    EXPECT_EQ((std::vector<wxString>{"Confirmation: Do you really want to delete the protocol : 'two'?"}),
              BoxTexts());
    EXPECT_EQ((std::vector<wxString>{"1", "3"}), Query("select Id from Protocols order by Id"));
    EXPECT_TRUE(Query("select Id from Zones").empty());
    EXPECT_EQ((std::vector<wxString>{"20", "22"}), Query("select Id from Fields order by Id"));
    EXPECT_EQ((std::vector<wxString>{"2", "3"}), Query("select Id from Choices order by Id"));
    EXPECT_EQ((std::vector<wxString>{"2"}), Query("select Id from Favorites"));
    // The row 40|4 goes because its report belonged to protocol 2, even though test 4 itself
    // remains.
    EXPECT_EQ((std::vector<wxString>{"41|12"}), Query("select IdReport, IdTest from ReportsData"));
    EXPECT_EQ(nullptr, m_experiment.FindProtocol(2));
    EXPECT_EQ(nullptr, m_experiment.FindField(21));
    EXPECT_NE(nullptr, m_experiment.FindField(20));
    for (const auto& favorite : m_experiment.m_Favorites)
        EXPECT_NE(2, favorite->m_IdProtocol) << favorite->m_Name;
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgRefreshPanes, 1, 0, false}}), m_Messages);
}

TEST_F(ExperimentModelTest, VideoFilesGoOnlyWhenTheProgramMadeThem)
{
    OpenFixture();
    // Made current first, so that the deletion also has to reset the current video to -1.
    m_experiment.SetCurrentVideo(5, -1, true, -1);
    ASSERT_TRUE(m_experiment.DeleteVideo(5));
    // Several ids are passed as text in the form of an SQL list. Video 6 is not marked as
    // recorded; 7 is, but lies outside the side folder, so the mark alone must not be enough to
    // delete a file.
    ASSERT_TRUE(m_experiment.DeleteVideos("(6,7)"));
    EXPECT_TRUE(Query("select Id from Videos").empty());
    EXPECT_TRUE(m_experiment.Videos().empty());
    EXPECT_EQ(-1, m_experiment.m_CurrentVideo.m_Id);
    // The side folder's file is deleted, or queued until the save while a working copy is edited;
    // the user's own file and a file outside the side folder stay.
    const bool gone = !wxFileName::FileExists(Folder() + "mice_files/Video_5.mvf");
    const bool queued =
        std::find(m_experiment.Document().FilesToDelete().begin(),
                  m_experiment.Document().FilesToDelete().end(),
                  Folder() + "mice_files/Video_5.mvf") != m_experiment.Document().FilesToDelete().end();
    EXPECT_TRUE(gone || queued);
    EXPECT_TRUE(wxFileName::FileExists(Folder() + "own.avi"));
    EXPECT_TRUE(wxFileName::FileExists(Folder() + "outside.avi"));
}

TEST_F(ExperimentModelTest, ExcludedAndPlannedByWholeIds)
{
    OpenFixture();
    m_experiment.SetCurrentTest(12);
    // A search for "12" as text would also exclude test 112.
    m_experiment.SetTestsExcluded("(12)");
    EXPECT_TRUE(m_experiment.FindTest(12)->m_bExcluded);
    EXPECT_FALSE(m_experiment.FindTest(112)->m_bExcluded);
    // The current test is an object apart from the one in the list, so the flag has to be set on
    // both.
    EXPECT_TRUE(m_experiment.m_CurrentTest.m_bExcluded);
    // The opposite check: 112 is in the list and 12 is not, although its digits are.
    m_experiment.SetTestsForecastDate(86400, "(4,112)");
    EXPECT_EQ(86400, m_experiment.FindTest(4)->m_ForecastDateAcq);
    EXPECT_EQ(86400, m_experiment.FindTest(112)->m_ForecastDateAcq);
    EXPECT_EQ(0, m_experiment.FindTest(12)->m_ForecastDateAcq);
}

TEST_F(ExperimentModelTest, AFailedWriteShowsItAndChangesNothing)
{
    OpenFixture();
    // Both states are kept, because a failed write could spare the database and still change the
    // objects.
    const std::vector<wxString> rows = Dump();
    const std::vector<wxString> model = ModelDump();
    // A second connection with an open transaction on the working copy makes the experiment's own
    // writes fail.
    SQLite::Database locker;
    ASSERT_EQ(SQLITE_OK, locker.Open(Working()));
    ASSERT_TRUE(locker.BeginTransaction());

    struct Case
    {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"add animal",
         [&]
         {
             auto animal = std::make_unique<CAnimal>();
             animal->m_Name = "new";
             EXPECT_EQ(-1, m_experiment.AddAnimal(std::move(animal), true));
         }},
        {"update animal",
         [&]
         {
             // The edit is made on a copy, as the program must do too: a change to the list's own
             // animal would remain after the failure.
             CAnimal edited;
             edited.CopyFrom(*m_experiment.FindAnimal(2), m_experiment.Fields());
             edited.m_Name = "renamed";
             EXPECT_FALSE(m_experiment.UpdateAnimal(edited));
         }},
        {"delete animal", [&] { m_experiment.DeleteAnimal(*m_experiment.FindAnimal(2)); }},
        {"delete animals",
         [&] {
             m_experiment.DeleteAnimals({2, 3});
         }},
        {"delete test", [&] { m_experiment.DeleteTest(4); }},
        {"delete tests",
         [&] {
             m_experiment.DeleteTests({4, 12});
         }},
        {"delete field", [&] { m_experiment.DeleteField(21); }},
        {"delete video", [&] { EXPECT_FALSE(m_experiment.DeleteVideo(6)); }},
        {"delete videos", [&] { EXPECT_FALSE(m_experiment.DeleteVideos("(5,6)")); }},
        {"delete protocol", [&] { m_experiment.DeleteProtocol(2); }},
        {"update video",
         [&]
         {
             CVideoFile video = *m_experiment.FindVideo(6);
             video.m_Name = "renamed";
             EXPECT_EQ(nullptr, m_experiment.UpdateVideo(video, true, true, false));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_ui.Clear();
        // Yes to every question on the way.
        for (int i = 0; i < 3; ++i)
            m_ui.QueueAnswer(IDYES);
        c.run();
        const std::vector<wxString> texts = BoxTexts();
        ASSERT_FALSE(texts.empty());
        // Questions come before the write, so the error has to be the last box.
        EXPECT_TRUE(texts.back().StartsWith("Error: An error occurred while writing")) << texts.back();
        // The lock is released before the comparison and taken again at the end of the pass for
        // the next case.
        locker.RollbackTransaction();
        EXPECT_EQ(rows, Dump());
        EXPECT_EQ(model, ModelDump());
        ASSERT_TRUE(locker.BeginTransaction());
    }
    // The last pass ends with the lock held; it is given up before the experiment is closed.
    locker.RollbackTransaction();
}

TEST_F(ExperimentModelTest, NewAnimalTakesItsIdAfterTheCommit)
{
    OpenFixture();
    auto animal = std::make_unique<CAnimal>();
    // The apostrophe would end a quoted SQL text, so the name arrives whole only if it is bound or
    // escaped.
    animal->m_Name = "o'brien";
    animal->SetFieldChoice(20, 3);
    // Ownership moves to the experiment and the local pointer is empty afterwards, so the animal
    // is looked up through the experiment from here on.
    const int id = m_experiment.AddAnimal(std::move(animal), true);
    // The highest id in use is 5, so the new animal gets 6.
    EXPECT_EQ(6, id);
    EXPECT_EQ(6, m_experiment.Animals().back()->m_Id);
    // The stored value reads field 20, type 2, choice 3, and ends with a bar.
    EXPECT_EQ((std::vector<wxString>{"o'brien|20;2;3|"}),
              Query("select Name, Fields from Animals where Id=6"));
    ASSERT_NE(nullptr, m_experiment.FindAnimalFieldContent(6, 20));
    EXPECT_EQ(3, m_experiment.FindAnimalFieldContent(6, 20)->m_IdChoice);
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgRefreshPanes, 2, 6, false}}), m_Messages);
}

TEST_F(ExperimentModelTest, AnUpdatedAnimalReachesTheListOnlyOnceStored)
{
    OpenFixture();
    CAnimal edited;
    // Copying needs the list of fields as well as the animal. The copy keeps the animal's id, by
    // which the update finds the row and the object to change.
    edited.CopyFrom(*m_experiment.FindAnimal(2), m_experiment.Fields());
    edited.m_Name = "re'named";
    edited.SetFieldChoice(20, 3);
    EXPECT_EQ("idle", m_experiment.FindAnimal(2)->m_Name) << "the copy is not the list's";
    ASSERT_TRUE(m_experiment.UpdateAnimal(edited));
    EXPECT_EQ((std::vector<wxString>{"re'named|20;2;3|"}),
              Query("select Name, Fields from Animals where Id=2"));
    EXPECT_EQ("re'named", m_experiment.FindAnimal(2)->m_Name);
    EXPECT_EQ(3, m_experiment.FindAnimalFieldContent(2, 20)->m_IdChoice);
    EXPECT_EQ((std::vector<tPostedMessage>{{kMsgRefreshPanes, 2, 2, false}}), m_Messages);
    CAnimal unknown;
    unknown.m_Id = 99;
    // An id that is not in the list is refused; the update does not turn into an insertion, and
    // the count stays at 4.
    EXPECT_FALSE(m_experiment.UpdateAnimal(unknown));
    EXPECT_EQ(4u, Query("select Id from Animals").size());
}

TEST_F(ExperimentModelTest, UpdatedVideosReachTheMapAndTheCurrentVideo)
{
    OpenFixture();
    CVideoFile added;
    added.m_Name = "added";
    added.m_NbFrames = 3;
    added.m_FrameTimes.Assign({0, 40, 80});
    // The first argument asks for the row to be written and the second for the panes to refresh,
    // as the calls below show by leaving out one or the other.
    CVideoFile* stored = m_experiment.UpdateVideo(added, true, true, false);
    ASSERT_NE(nullptr, stored);
    EXPECT_EQ(8, stored->m_Id);
    // The returned pointer is the map's own entry, not the record passed in, which still belongs
    // to the caller.
    EXPECT_EQ(stored, m_experiment.FindVideo(8));
    EXPECT_EQ((std::vector<wxString>{"added|0328000000"}),
              Query("select Name, hex(ListePoints) from Videos where Id=8"));

    // A recorded video's times are its recording's: none is written from the record.
    CVideoFile recorded;
    recorded.m_Name = "recorded";
    recorded.m_Status = CVideoFile::kRecorded;
    recorded.m_NbFrames = 250;
    recorded.m_Duration = 10000;
    recorded.m_FrameTimes.Assign({0, 40, 80});
    ASSERT_NE(nullptr, m_experiment.UpdateVideo(recorded, true, false, true));
    // The same bytes as for the constant-rate video below, which has the same 250 frames and
    // duration but no times: the three times assigned here left no trace.
    EXPECT_EQ((std::vector<wxString>{"FA01904E"}), Query("select hex(ListePoints) from Videos where Id=9"));

    // A constant-rate file measures no table: its frame count and duration stand for the times, or
    // the tracks of its tests could never be read again.
    CVideoFile constant;
    constant.m_Name = "constant rate";
    constant.m_NbFrames = 250;
    constant.m_Duration = 10000;
    ASSERT_NE(nullptr, m_experiment.UpdateVideo(constant, true, false, true));
    EXPECT_EQ((std::vector<wxString>{"FA01904E"}), Query("select hex(ListePoints) from Videos where Id=10"));

    m_experiment.SetCurrentVideo(6, -1, true, -1);
    CVideoFile renamed = *m_experiment.FindVideo(6);
    renamed.m_Name = "renamed";
    // With the first argument false, the new name reaches the map and the current video, but the
    // row keeps "own".
    m_experiment.UpdateVideo(renamed, false, true, false);
    EXPECT_EQ("renamed", m_experiment.FindVideo(6)->m_Name);
    EXPECT_EQ("renamed", m_experiment.GetCurrentVideo().m_Name);
    EXPECT_EQ("own", Query("select Name from Videos where Id=6").front());
    // Videos 9 and 10 were stored with the second argument false, so they posted no refresh.
    EXPECT_EQ(
        (std::vector<tPostedMessage>{{kMsgRefreshPanes, 16, 8, false}, {kMsgRefreshPanes, 16, 6, false}}),
        Messages(kMsgRefreshPanes));
}

} // namespace
