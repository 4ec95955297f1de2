/*
 * Drives CDlgVideo without a user: a test builds or stores a video record, opens the dialog on it,
 * types into its fields or sends it link codes, then ends it with Accept or OnEscape. The dialog
 * edits a copy, reached with GetVideo(), so the checks compare three places: that copy, the record
 * in m_experiment and the row in the file. Message boxes are collected in m_ui instead of being
 * answered by hand. The last test checks nothing and only saves pictures.
 */
#include "experiment/ui/DlgVideo.h"

#include "controls/PPHtmlStatic.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Screenshot.h"
#include "video/ui/VideoDialogsFixture.h"

#include "LangIds.h"

#include <wx/textctrl.h>

#include <fstream>

namespace
{

// Reads the entries in the order shown, so comparing the result also checks the sorting.
std::vector<wxString> Items(const CReadOnlyCB* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

// Gives null when the id is not found or belongs to another kind of control. The callers use the
// result unchecked, so an id passed here must be that of a text field.
wxTextCtrl* Text(wxWindow* dialog, int id)
{
    return dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
}

TEST_F(VideoDialogs, ARecordedVideoOffersTheCameraProtocolsItMayTake)
{
    const wxString recorded = m_file.Dir().FileW("recorded.avi");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a dialog looks for it.
    std::ofstream(recorded.utf8_string()) << "x";
    struct Case
    {
        const char* what;
        wxString file;
        int protocol;
        std::vector<wxString> items;
        wxString selected;
    };
    const Case cases[] = {
        // Sorted by name; without a protocol of its own the first is chosen.
        {"new recording", wxString(), -1, {"Maze", "Open field"}, "Maze"},
        {"new recording of a protocol", wxString(), 3, {"Maze", "Open field"}, "Open field"},
        {"stored recording", recorded, 3, {"Open field"}, "Open field"},
        {"stored recording of a file protocol",
         recorded,
         5,
         {LangString(IDS_UNKNOWN)},
         LangString(IDS_UNKNOWN)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CVideoFile video;
        video.m_Status = CVideoFile::kRecorded;
        video.m_File = c.file;
        video.m_IdProtocol = c.protocol;
        // A recording without a file counts as never stored and has id -1. The id 40 has no row in
        // the file either, which keeps the stored count at 0 below.
        video.m_Id = c.file.empty() ? -1 : 40;
        m_experiment.m_CurrentVideo = video;
        // The dialog gets the address of the experiment's own record, not of the local one,
        // because the result is read from m_CurrentVideo after Accept.
        CDlgVideo dlg(nullptr, m_experiment, &m_experiment.m_CurrentVideo);
        EXPECT_EQ(Items(dlg.GetProtocolList()), c.items);
        EXPECT_EQ(dlg.GetProtocolList()->GetString(dlg.GetProtocolList()->GetSelection()), c.selected);
        EXPECT_TRUE(dlg.GetProtocolList()->IsShown());
        // The file field stays hidden for a recording, even in the cases where it already has a
        // file.
        EXPECT_FALSE(dlg.FindWindow(CDlgVideo::IDC_FILE)->IsShown());
        dlg.Show();
        dlg.Accept();
        // On the current video record: copied back, nothing written.
        EXPECT_EQ(dlg.GetReturnCode(), IDOK);
        // Without a protocol the first name in the list is taken: "Maze" has id 4 and "Open field"
        // id 3, so the order is by name, not by id. Protocol 5 is kept although the list can only
        // show it as unknown.
        EXPECT_EQ(m_experiment.m_CurrentVideo.m_IdProtocol, c.protocol == -1 ? 4 : c.protocol);
        EXPECT_EQ(StoredCount(), 0);
    }
}

TEST_F(VideoDialogs, OkStoresOnlyAChangeAndANewVideoIsInserted)
{
    CVideoFile* stored = StoreVideo(wxString(), "/data/mouse 1.avi");
    ASSERT_NE(stored, nullptr);
    const int id = stored->m_Id;
    // The row differs from the record: a write would show.
    SQLite::Database db;
    ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
    ASSERT_EQ(db.Execute("update Videos set Notes='in the file' where Id=?", {id}), 0);
    // Closed before the dialog opens, so that this connection is out of the way of the dialog's
    // own access to the file.
    db.Close();
    {
        CDlgVideo dlg(nullptr, m_experiment, stored);
        // An unnamed video shows a name made for it, which OK does not store.
        EXPECT_FALSE(Text(&dlg, CDlgVideo::IDC_NAME)->GetValue().empty());
        EXPECT_EQ(Text(&dlg, CDlgVideo::IDC_FILE)->IsShown(), true);
        dlg.Show();
        dlg.Accept();
        // Accept without a change ends like a cancel. Had the row been written from the record,
        // the note put into the file above would be gone.
        EXPECT_EQ(dlg.GetReturnCode(), IDCANCEL);
        EXPECT_EQ(StoredColumn(id, "Notes"), "in the file");
        EXPECT_TRUE(stored->m_Name.empty());
    }
    {
        CDlgVideo dlg(nullptr, m_experiment, stored);
        // SetValue sends the text event that typing would send; ChangeValue would not.
        Text(&dlg, CDlgVideo::IDC_NAME)->SetValue("Mouse <1>");
        // The line break, semicolon and quotes must come back from the file exactly as typed.
        Text(&dlg, CDlgVideo::IDC_NOTES)->SetValue("first line\nsecond; \"line\"");
        dlg.Show();
        dlg.Accept();
        EXPECT_EQ(dlg.GetReturnCode(), IDOK);
        EXPECT_EQ(StoredColumn(id, "Name"), "Mouse <1>");
        EXPECT_EQ(StoredColumn(id, "Notes"), "first line\nsecond; \"line\"");
        EXPECT_EQ(m_experiment.FindVideo(id)->m_Name, "Mouse <1>");
    }
    // A record that was never stored is inserted.
    CVideoFile fresh;
    // The id -1 makes OK insert a row instead of updating one.
    fresh.m_Id = -1;
    fresh.m_File = "/data/rat.avi";
    fresh.m_Width = 320;
    fresh.m_Height = 240;
    fresh.m_DateAcq = 1700000000;
    CDlgVideo dlg(nullptr, m_experiment, &fresh);
    dlg.Show();
    dlg.Accept();
    EXPECT_EQ(dlg.GetReturnCode(), IDOK);
    // One row from StoreVideo at the top and one for the new video; the two dialogs before added
    // none.
    EXPECT_EQ(StoredCount(), 2);
    EXPECT_NE(m_experiment.Videos().FindByFile("/data/rat.avi"), nullptr);
}

TEST_F(VideoDialogs, RemovingATestChangesOnlyTheCopyAndAnalysedTestsStay)
{
    AddTest(9, 5, 1, "Mouse 9", false);
    // A use lists protocol, arena and test in this order, and arena -1 is the main one. The order
    // of the uses matters, as the links below count by position.
    CVideoFile* stored = StoreVideo("Mouse 7 and 8", "/data/m.avi", {{5, -1, 7}, {5, 0, 8}, {5, 1, 9}});
    ASSERT_NE(stored, nullptr);
    const int id = stored->m_Id;
    CDlgVideo dlg(nullptr, m_experiment, stored);
    dlg.Show();
    const wxString before = dlg.GetInfoPanel()->GetLabel();
    ASSERT_NE(before.Find("Mouse 7"), wxNOT_FOUND) << before;

    // The analysed test of the second line is refused.
    dlg.OnHtmlLink(CDlgVideo::kLinkFirstUse + 1);
    // An assertion rather than an expectation, since the next line reads the first box.
    ASSERT_EQ(m_ui.Boxes().size(), 1u);
    EXPECT_EQ(m_ui.Boxes()[0].text, LangString(IDS_MSG_USE_ANALYSED));
    EXPECT_EQ(dlg.GetVideo().m_Uses.size(), 3u);
    // A link past the list and other codes do nothing.
    for (int code : {CDlgVideo::kLinkFirstUse + 3, 499, 1000, 21})
        dlg.OnHtmlLink(code);
    EXPECT_EQ(dlg.GetVideo().m_Uses.size(), 3u);

    dlg.OnHtmlLink(CDlgVideo::kLinkFirstUse);
    ASSERT_EQ(dlg.GetVideo().m_Uses.size(), 2u);
    EXPECT_EQ(dlg.GetVideo().m_Uses[0].m_IdTest, 8);
    EXPECT_EQ(dlg.GetInfoPanel()->GetLabel().Find("Mouse 7"), wxNOT_FOUND);
    // A use whose test left the experiment goes without a question.
    m_experiment.Tests().Remove(9);
    // The codes count along the current list. With test 7 gone, position 1 is test 9, where it was
    // the analysed test 8 before.
    dlg.OnHtmlLink(CDlgVideo::kLinkFirstUse + 1);
    EXPECT_EQ(dlg.GetVideo().m_Uses.size(), 1u);
    // Still the single box of the refusal above, so neither removal asked anything.
    EXPECT_EQ(m_ui.Boxes().size(), 1u);

    dlg.OnEscape();
    EXPECT_EQ(dlg.GetReturnCode(), IDCANCEL);
    // Looked up again by id: the record keeps its three uses after two were removed from the copy.
    EXPECT_EQ(m_experiment.FindVideo(id)->m_Uses.size(), 3u);
}

TEST_F(VideoDialogs, TheAssignLinkIsRefusedWithoutAFreeArenaAndRunsOnACopy)
{
    // 640 x 480 fits only the camera protocols, which have one arena each.
    CVideoFile* wide = StoreVideo("wide", "/data/wide.avi", {{3, -1, 7}, {4, -1, 8}});
    ASSERT_NE(wide, nullptr);
    // The size is set on the record in memory after storing, and the dialog reads it from there.
    wide->m_Width = 640;
    wide->m_Height = 480;
    CVideoFile* odd = StoreVideo("odd", "/data/odd.avi");
    odd->m_Width = 100;
    odd->m_Height = 100;
    const struct
    {
        CVideoFile* video;
        int text;
    } refusals[] = {{odd, IDS_NO_FREE_ARENA}, {wide, IDS_MSG_VIDEO_ARENAS_TAKEN}};
    for (const auto& r : refusals)
    {
        // Boxes add up over the rounds, so they are cleared for the count of one to hold in each.
        m_ui.Clear();
        CDlgVideo dlg(nullptr, m_experiment, r.video);
        bool ran = false;
        // Stands in for the assignment window. It would set the flag and report success, so a
        // wrongly started run cannot go unnoticed.
        dlg.m_RunAssignment = [&](CVideoFile&) { return ran = true; };
        dlg.OnHtmlLink(CDlgVideo::kLinkAssign);
        EXPECT_FALSE(ran);
        ASSERT_EQ(m_ui.Boxes().size(), 1u);
        EXPECT_EQ(m_ui.Boxes()[0].text, LangString(r.text));
    }

    CVideoFile* free = StoreVideo("free", "/data/free.avi");
    CDlgVideo dlg(nullptr, m_experiment, free);
    Text(&dlg, CDlgVideo::IDC_NAME)->SetValue("typed");
    wxString seenName;
    dlg.m_RunAssignment = [&](CVideoFile& copy)
    {
        // The name was only typed, not accepted, so seeing it here proves that the fields are read
        // into the copy before the assignment starts.
        seenName = copy.m_Name;
        copy.SetSourceArenaTest({5, -1, 7});
        return true;
    };
    dlg.OnHtmlLink(CDlgVideo::kLinkAssign);
    EXPECT_EQ(seenName, "typed");
    ASSERT_EQ(dlg.GetVideo().m_Uses.size(), 1u);
    EXPECT_NE(dlg.GetInfoPanel()->GetLabel().Find("Mouse 7"), wxNOT_FOUND);
    // The map's record waits for OK.
    EXPECT_TRUE(free->m_Uses.empty());
}

TEST_F(VideoDialogs, TheDialogGrowsWithItsDescriptionAndNeverShrinksBelowItsStart)
{
    CVideoFile* few = StoreVideo("few", "/data/few.avi");
    CDlgVideo small(nullptr, m_experiment, few);
    small.Show();
    // Measured after Show, when the dialog has its starting size; the tall dialog is held against
    // these two values at the end.
    const int smallHeight = small.GetSize().y;
    const int panelStart = small.GetInfoPanel()->GetSize().y;

    std::vector<tSourceArenaTest> uses;
    for (int i = 0; i < 30; ++i)
    {
        // Thirty tests with ids 100 to 129 give a description too tall for the starting panel.
        AddTest(100 + i, 5, -1, "A test with a long title to take room", false);
        uses.push_back({100 + i, -1, 100 + i});
    }
    CVideoFile* many = StoreVideo("many", "/data/many.avi");
    many->m_Uses = uses;
    CDlgVideo tall(nullptr, m_experiment, many);
    tall.Show();
    EXPECT_GT(tall.GetSize().y, smallHeight);
    EXPECT_GT(tall.GetInfoPanel()->GetSize().y, panelStart);
    // Removing lines brings it down again, never below the panel it started with.
    tall.GetVideo().m_Uses.clear();
    // The uses were cleared behind the dialog's back, so the description and the height must be
    // refreshed by hand.
    tall.UpdateInfos();
    EXPECT_EQ(tall.GetInfoPanel()->GetSize().y, panelStart);
    EXPECT_EQ(tall.GetSize().y, smallHeight);
}

TEST_F(VideoDialogs, VideoDialogScreenshots)
{
    CVideoFile* stored = StoreVideo("Mouse 7 day 1", "/data/mouse 7.avi", {{5, -1, 7}, {5, 0, 8}});
    stored->m_Notes = "Lights off at 10:00";
    CDlgVideo file(nullptr, m_experiment, stored);
    file.Show();
    // The condition is never true, so events are handled for the full 200 ms and the window has
    // time to paint.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    SaveScreenScreenshot("dlg-video-file");

    CVideoFile recording;
    recording.m_Status = CVideoFile::kRecorded;
    recording.m_Id = -1;
    m_experiment.m_CurrentVideo = recording;
    CDlgVideo recorded(nullptr, m_experiment, &m_experiment.m_CurrentVideo);
    recorded.Show();
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
    SaveScreenScreenshot("dlg-video-recorded");
}

} // namespace
