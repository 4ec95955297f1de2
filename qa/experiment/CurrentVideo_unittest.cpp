/*
 * Checks how the experiment steps through its stored videos, opens the current one, and answers
 * the lookups that tie videos, tests and fields together. Each test writes its rows into the file,
 * opens the experiment and then compares the lists, ids and messages it gets back. Only the test
 * that opens real files attaches an engine and a picture; the others run without a view.
 */
#include "ModelFixture.h"
#include "testlib/SyntheticVideo.h"
#include "video/VideoEngine.h"

#include <wx/file.h>
#include <wx/filename.h>

namespace
{

class CurrentVideoTest : public ModelFixture
{
protected:
    // Clears the view for every test, attached or not. The engine and the picture are destroyed
    // before the members of the base, so the pointers must be gone by then.
    void TearDown() override
    {
        m_experiment.CurrentVideo().View() = {};
        ModelFixture::TearDown();
    }

    // Keeps the order and the repeats of the posted codes, so comparing with a list of one also
    // proves that nothing was posted twice.
    std::vector<int> StatusCodes() const
    {
        std::vector<int> codes;
        for (const tPostedMessage& m : Messages(kMsgStatus))
            codes.push_back(static_cast<int>(m.m_wParam));
        return codes;
    }

    CVideoEngine m_engine;
    CRecordingPicture m_picture;
};

TEST_F(CurrentVideoTest, PreviousAndNextWrapRoundTheIds)
{
    RunSql(m_file.Path(), {"insert into Videos(Id, Name) values (3, 'a'), (8, 'b'), (12, 'c')"});
    Open();
    // The ids have gaps, so a neighbour is the next stored id and not the id plus or minus one: 3
    // goes on to 8. At the ends it wraps, 12 to 3 and 3 back to 12.
    struct Case
    {
        int from;
        bool next;
        int to;
    } cases[] = {{3, true, 8}, {8, true, 12}, {12, true, 3}, {12, false, 8}, {8, false, 3}, {3, false, 12}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("%d %s", c.from, c.next ? "next" : "previous"));
        m_experiment.SetCurrentVideo(c.from, -1, true, -1);
        // Cleared after the starting video is chosen, so the one code expected below belongs to
        // SelectAdjacent.
        m_Messages.clear();
        m_experiment.CurrentVideo().SelectAdjacent(c.next);
        EXPECT_EQ(c.to, m_experiment.GetCurrentVideo().m_Id);
        // True on both sides or false on both: the name has to follow the id, which shows that the
        // whole record was changed and not the number alone.
        EXPECT_EQ("c" == m_experiment.GetCurrentVideo().m_Name, c.to == 12);
        // Its source was opened: code 10.
        EXPECT_EQ((std::vector<int>{kStatusVideoOpened}), StatusCodes());
    }
}

TEST_F(CurrentVideoTest, NothingMovesWithoutAStoredVideoOrWithASingleOne)
{
    RunSql(m_file.Path(), {"insert into Videos(Id, Name) values (3, 'a')"});
    Open();
    m_experiment.SetCurrentVideo(3, -1, true, -1);
    m_experiment.CurrentVideo().SelectAdjacent(true);
    EXPECT_EQ(3, m_experiment.GetCurrentVideo().m_Id);
    // A second video now exists in the working file and in the loaded list. The new video
    // therefore has candidates to move to, and staying at -1 is due to its not being stored.
    RunSql(Working(), {"insert into Videos(Id, Name) values (4, 'b')"});
    m_experiment.Videos().Put(4, std::make_unique<CVideoFile>());
    m_experiment.Videos().Find(4)->m_Id = 4;
    // A new video (not stored yet) has no neighbours.
    m_experiment.SetCurrentVideo(-1, 2, true, -1);
    m_experiment.CurrentVideo().SelectAdjacent(true);
    EXPECT_EQ(-1, m_experiment.GetCurrentVideo().m_Id);
    EXPECT_EQ(2, m_experiment.GetCurrentVideo().m_IdProtocol);
    // The messages were not cleared anywhere in this test, so this covers both refused moves as
    // well as the choices before them.
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(CurrentVideoTest, OpeningTheCurrentVideoShowsWhyItFailed)
{
    const testlib::SyntheticVideoSpec spec = testlib::CompactSpec(320, 240, 10);
    const wxString video = Folder() + "clip.avi";
    testlib::SyntheticVideo(spec).Write(std::string(video.utf8_str()), testlib::VideoFormat::MjpgAvi);
    wxFile(Folder() + "notes.txt", wxFile::write).Write("not a video");
    const wxString sql = wxString::Format("insert into Videos(Id, Name, File, Width, Height) values "
                                          "(1, 'clip', '%s', 320, 240), (2, 'gone', '%s', 640, 480), "
                                          "(3, 'text', '%s', 160, 120)",
                                          video, Folder() + "gone.avi", Folder() + "notes.txt");
    RunSql(m_file.Path(), {sql.utf8_str()});
    Open();
    m_experiment.CurrentVideo().View() = {&m_engine, &m_picture};
    // The blank image takes its size from the stored row, 640x480 and 160x120. A file that does
    // not exist and a file that exists but is no video give different texts.
    struct Case
    {
        int id;
        bool opened;
        wxString message;
    } cases[] = {
        {1, true, ""},
        {2, false, "blank 640x480 2: Unable to find the video file"},
        {3, false, "blank 160x120 2: Unable to open file '" + Folder() + "notes.txt'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        m_experiment.SetCurrentVideo(c.id, -1, false, -1);
        m_picture.m_Calls.clear();
        m_Messages.clear();
        m_experiment.OpenCurrentVideoSource();
        EXPECT_EQ(c.opened, m_engine.Source().Capture().isOpened());
        if (!c.message.empty())
        {
            // The expected text must be the first call after the clearing, not just one among
            // several.
            EXPECT_EQ(c.message, m_picture.m_Calls.front());
        }
        else
        {
            EXPECT_TRUE(m_picture.m_strMessage.empty());
        }
        // The whole message list is compared: success and failure alike post one opened message
        // and nothing else.
        EXPECT_EQ((std::vector<tPostedMessage>{{kMsgStatus, kStatusVideoOpened, 0, false}}), m_Messages);
    }
}

TEST_F(CurrentVideoTest, TheComboTakesVideosOfTheSameQuotientOnBothAxes)
{
    RunSql(m_file.Path(),
           {"insert into Videos(Id, Name, File, Width, Height) values (1, 'quarter', '/v/q.avi', 320, "
            "240), (2, 'wide', '/v/w.avi', 640, 360), (3, 'tall', '/v/t.avi', 320, 480), "
            "(4, 'unknown', '/v/u.avi', 0, 0)",
            "insert into Videos(Id, Name, Status, DateAcq, Width, Height) values "
            "(5, 'recorded', 1, 0, 640, 480)"});
    Open();
    // The quotients are whole numbers. For 640x480, 'quarter' gives 2 and 2, and 'wide' gives 1
    // and 1, since 480/360 is cut to 1; both are taken. 'tall' gives 2 and 1 and is left out. A
    // video of unknown size 0x0 is taken as well.
    std::vector<wxString> names;
    for (const auto& item : m_experiment.Videos().ListForCombo(640, 480))
    {
        names.push_back(item.m_pVideo->m_Name);
        EXPECT_TRUE(item.m_Text.StartsWith(item.m_pVideo->GetDisplayName() + " ( ")) << item.m_Text;
    }
    EXPECT_EQ((std::vector<wxString>{"quarter", "wide", "unknown", "recorded"}), names);
    // The acquisition date is 0, so the place of the date stays empty and two spaces remain.
    EXPECT_EQ("recorded ( Recorded on  )", m_experiment.Videos().ListForCombo(640, 480).back().m_Text);
    // Asking with size 0 by 0 turns the filter off: all five videos come back, 'tall' included.
    EXPECT_EQ(5u, m_experiment.Videos().ListForCombo(0, 0).size());
}

TEST_F(CurrentVideoTest, TheListBoxLeavesOutOtherSizesAndVideosTheArenaUses)
{
    RunSql(m_file.Path(),
           {"insert into Protocols(Id, Name) values (1, 'p')",
            "insert into Videos(Id, Name, Width, Height) values (1, 'used', 320, 240), "
            "(2, 'free', 320, 240), (3, 'other size', 640, 480), (4, 'second arena', 320, 240)",
            "insert into Tests(Id, IdProtocol, Source, IdArena) values (7, 1, 1, -1), (8, 1, 4, 0)"});
    Open();
    const auto names = [&](int protocol, int arena, const CVideoFile* keep)
    {
        std::vector<wxString> found;
        for (const CVideoFile* video : m_experiment.Videos().ListForListBox(320, 240, protocol, arena, keep))
            found.push_back(video->m_Name);
        return found;
    };
    // Without a protocol only the size counts, which drops video 3. With protocol 1, arena -1
    // drops video 1, used by test 7, but not video 4, whose test is in arena 0. Arena -2 stands
    // for every arena and drops both, and the video passed as the one to keep comes back although
    // it is used.
    EXPECT_EQ((std::vector<wxString>{"used", "free", "second arena"}), names(-1, -1, nullptr));
    EXPECT_EQ((std::vector<wxString>{"free", "second arena"}), names(1, -1, nullptr));
    EXPECT_EQ((std::vector<wxString>{"free"}), names(1, -2, nullptr));
    EXPECT_EQ((std::vector<wxString>{"used", "free"}), names(1, -2, m_experiment.FindVideo(1)));
}

TEST_F(CurrentVideoTest, TestIdsByProtocolArenaAndChoices)
{
    RunSql(m_file.Path(),
           {"insert into Protocols(Id, Name) values (1, 'p'), (2, 'q')",
            "insert into Fields(Id, Name, Type, Category, IdProtocol) values (5, 'group', 2, 1, -1)",
            "insert into Choices(Id, IdField, Name) values (3, 5, 'A'), (6, 5, 'B')",
            "insert into Videos(Id, Name, DateAcq) values (1, 'recorded', 1000), (2, 'to record', 0)",
            "insert into Tests(Id, IdProtocol, IdArena, Source, Fields, DateAnalyse, Status) values "
            "(4, 1, -1, 2, '5;2;3|', 0, 0), (9, 1, -1, 1, '', 0, 0), (11, 1, 0, 2, '5;2;6|', 0, 0), "
            "(13, 2, -1, 2, '', 0, 0), (14, 1, -1, 2, '', 77, 0), (15, 1, -1, 2, '', 0, 1)"});
    Open();
    // Test 14 is analysed and test 15 has status 1, so neither appears anywhere. Asking for
    // pending tests also drops 9, whose video is already recorded. Choice -1 selects tests without
    // a value for field 5, hence 9 and 13. Ids are enclosed in commas on both sides, and an empty
    // result is "()".
    struct Case
    {
        int protocol;
        int arena;
        std::vector<tFieldChoice> filters;
        bool pendingOnly;
        const char* ids;
    } cases[] = {
        {1, -1, {}, false, ",4,9,"},     {1, -1, {}, true, ",4,"},
        {1, -2, {}, false, ",4,9,11,"},  {-1, -2, {{5, -1}}, false, ",9,13,"},
        {1, -2, {{5, 3}}, false, ",4,"}, {1, -2, {{5, 7}}, false, "()"},
        {2, 0, {}, false, "()"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ids);
        EXPECT_EQ(c.ids, m_experiment.GetTestIdsOfVideo(c.protocol, c.arena, c.filters, c.pendingOnly));
    }
}

TEST_F(CurrentVideoTest, FindingByFileAndFieldsUsedElsewhere)
{
    const wxString copy = Folder() + "mice_files/Video_2.mvf";
    RunSql(m_file.Path(),
           {"insert into Protocols(Id, Name) values (1, 'p'), (2, 'q')",
            "insert into Fields(Id, Name, Type, Category, IdProtocol) values (5, 'group', 2, 1, -1)",
            "insert into Choices(Id, IdField, Name) values (3, 5, 'A')",
            "insert into Tests(Id, IdProtocol, Fields) values (4, 1, '5;2;3|'), (6, 2, '')",
            "insert into Videos(Id, Name, File, Status) values (1, 'plain', '/v/plain.avi', 0), "
            "(2, 'copied', '/v/copied.avi', 2), (3, 'copied again', '/v/again.avi', 2)"});
    Open();
    // The folder has to exist before the copy can be written into it.
    wxFileName::Mkdir(Folder() + "mice_files", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxFile(copy, wxFile::write).Write("x");
    EXPECT_EQ(1, m_experiment.Videos().FindByFile("/v/plain.avi")->m_Id);
    EXPECT_EQ(nullptr, m_experiment.Videos().FindByFile("/v/PLAIN.avi"));
    // Its copy in the side folder is there: another video than the file it came from.
    EXPECT_EQ(nullptr, m_experiment.Videos().FindByFile("/v/copied.avi"));
    // Video 3 has the same status as video 2 but no copy in the side folder, so it is still found
    // by its original path.
    EXPECT_EQ(3, m_experiment.Videos().FindByFile("/v/again.avi")->m_Id);

    // Only test 4, of protocol 1, has a value for field 5. Seen from protocol 2, or from none
    // (-1), that is another protocol; seen from protocol 1 it is not, and test 6 has no values.
    EXPECT_TRUE(m_experiment.IsFieldUsedByOtherProtocols(5, 2));
    EXPECT_TRUE(m_experiment.IsFieldUsedByOtherProtocols(5, -1));
    EXPECT_FALSE(m_experiment.IsFieldUsedByOtherProtocols(5, 1));
}

} // namespace
