/*
 * These tests drive the protocol editor the way a user does, by filling in its pages, clicking its
 * buttons and answering its questions. An answer is queued in m_ui before the click that raises
 * the question, and the boxes shown are read back afterwards. Outcomes are checked in the dialog's
 * own protocol, in the experiment's list in memory and in the stored file through SQL. The editor
 * works on its own copy, so the last two change only when a save succeeds. LinkedFields builds on
 * the same fixture to test the fields that follow choice zones.
 */
#include "ProtocolEditorFixture.h"
#include "protocol/ui/DlgProtocol.h"

#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Screenshot.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/Experiment.h"
#include "experiment/ProtocolRows.h"
#include "platform/Settings.h"
#include "protocol/ui/ViewSrc.h"
#include "testlib/GuiPump.h"
#include "testlib/SyntheticVideo.h"
#include "testlib/TempDir.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"
#include "video/ui/MyPict.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawRect.h"
#include "zones/ui/DrawObjListCtrl.h"
#include "zones/ui/ViewArena.h"
#include "zones/ui/ViewZones.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>

namespace
{

// The list of pages grows as steps are completed: two pages at first, three once there is a name,
// and all seven once the source's size is known. The IDOK button reads as Next until then and as
// OK afterwards, when it saves.
TEST_F(ProtocolEditor, NewProtocolIsWalkedThroughNameSourceAndArenasThenSaved)
{
    // An id of -1 opens the editor on a new protocol, which has no row in the file yet.
    CDlgProtocol dialog(nullptr, m_experiment, -1);
    dialog.Show();
    EXPECT_EQ((std::vector<int>{0, 1}), dialog.GetListedPages());
    EXPECT_EQ(LangString(IDS_NEXT), dialog.FindWindow(IDOK)->GetLabel());

    // Without a name the first step refuses.
    Click(dialog, IDOK);
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_PLEASE_ENTER_A_NAME)}), BoxTexts());
    EXPECT_EQ(0, dialog.GetCurrentPage());

    // The spaces around the name are there to be trimmed: "Open field" is what gets saved.
    SetName(dialog, "  Open field ");
    Click(dialog, IDOK);
    EXPECT_EQ(1, dialog.GetCurrentPage());
    EXPECT_EQ((std::vector<int>{0, 1, 2}), dialog.GetListedPages());

    // A source whose size is not known yet does not go on.
    m_ui.Clear();
    dialog.GetSourcePage()->GetFileRadio()->SetValue(true);
    // Setting a wxRadioButton from code sends no event, so the page has to be told of the change
    // by hand.
    dialog.GetSourcePage()->OnSourceKind(false);
    Click(dialog, IDOK);
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_CHOOSE_A_SOURCE)}), BoxTexts());
    EXPECT_EQ(1, dialog.GetCurrentPage());

    ASSERT_TRUE(dialog.GetSourcePage()->ChooseFile(m_video640));
    Click(dialog, IDOK);
    EXPECT_EQ(2, dialog.GetCurrentPage());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6}), dialog.GetListedPages());
    EXPECT_EQ("OK", dialog.FindWindow(IDOK)->GetLabel());
    SaveScreenshot(&dialog, "protocol-arenas");

    // The ruler's length is asked for before anything is saved.
    m_ui.Clear();
    Click(dialog, IDOK);
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_MUST_SPECIFY_SIZE_RULER)}), BoxTexts());
    EXPECT_TRUE(dialog.IsShown());
    TypeRulerLength(dialog, 500);

    // No arena drawn: asked, and saved on OK.
    m_ui.Clear();
    // The click returns only after the question has been answered, so the answer must be waiting
    // beforehand.
    m_ui.QueueAnswer(IDOK);
    Click(dialog, IDOK);
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_ARENA_NOT_DEFINED)}), BoxTexts());
    EXPECT_FALSE(dialog.IsShown());
    ASSERT_EQ(1u, m_experiment.Protocols().size());
    const CProtocol& saved = *m_experiment.Protocols()[0];
    EXPECT_EQ("Open field", saved.m_Name);
    EXPECT_GT(saved.m_Id, 0);
    // One save sends exactly one refresh, and it already carries the id given to the new row.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, saved.m_Id}}), m_refreshes);
    // The file holds the default flow byte for byte and the source relative to the experiment.
    EXPECT_EQ(CDlgProtocol::DefaultFlowText(), StoredText("select Diagram as V from Protocols"));
    // The experiment's copy runs that flow at once: an event of type 1 (immediately) and its start
    // of tracking, as a reopened file would give them.
    ASSERT_EQ(1u, saved.m_Events.size());
    EXPECT_EQ(EventTrigger::AtOnce, saved.m_Events[0]->m_Type);
    ASSERT_EQ(1u, saved.m_Actions.size());
    EXPECT_EQ(0, saved.m_Actions[0]->m_Kind);
    // The path is stored with a backslash, the same text on each platform.
    EXPECT_EQ("..\\v640.avi", StoredText("select Source as V from Protocols"));
    EXPECT_EQ("640", StoredText("select Width as V from Protocols"));
}

// A second connection holds the file's write lock, so the first save fails and the second, after
// the lock is released, succeeds. Nothing of the failed try may remain: no protocol in memory, no
// refresh and no id in the editor's copy.
TEST_F(ProtocolEditor, FailedWriteIsToldAndKeepsTheEditorWithItsEdits)
{
    std::unique_ptr<CDlgProtocol> dialog = WalkNewProtocol("Maze");
    SQLite::Database holder;
    ASSERT_EQ(SQLITE_OK, holder.Open(m_experiment.GetWorkingPath()));
    ASSERT_TRUE(holder.BeginTransaction());
    // SQLite lets one connection write at a time, and a plain begin takes no write lock by itself.
    // This insert takes it, and it is held until the commit below.
    ASSERT_EQ(0, holder.Execute("insert into Animals(Id, Name) values (1, 'held')"));

    m_ui.QueueAnswer(IDOK);
    Click(*dialog, IDOK);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_TRUE(m_experiment.Protocols().empty());
    EXPECT_TRUE(m_refreshes.empty());
    EXPECT_EQ(2u, m_ui.Boxes().size()) << "the arena question, then the failed write";
    EXPECT_EQ("Maze", dialog->GetParamsPage()->GetName());
    // The id is still -1, so the next OK saves the protocol as a new one once more.
    EXPECT_EQ(-1, dialog->GetProtocol().m_Id);

    ASSERT_TRUE(holder.CommitTransaction());
    // The second click repeats the whole save, including the question about the missing arena, so
    // it needs an answer of its own.
    m_ui.QueueAnswer(IDOK);
    Click(*dialog, IDOK);
    EXPECT_FALSE(dialog->IsShown());
    ASSERT_EQ(1u, m_experiment.Protocols().size());
    // A single row shows that the failed try left none behind.
    EXPECT_EQ("1", StoredText("select count(*) as V from Protocols"));
    EXPECT_EQ("Maze", StoredText("select Name as V from Protocols"));
}

TEST_F(ProtocolEditor, CancelAsksOnlyWhenSomethingChanged)
{
    const int id = StoreProtocol("Maze");
    struct Case
    {
        const char* what;
        int protocol;
        const char* name;
        bool asked;
    };
    // A new protocol is dropped without a question even though a name was typed; for an existing
    // one the question depends on a real difference from what is stored.
    const Case cases[] = {
        {"a new protocol with its name typed", -1, "Anything", false},
        {"an existing protocol left as it was", id, "Maze", false},
        {"an existing protocol renamed", id, "Maze 2", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_ui.Clear();
        CDlgProtocol dialog(nullptr, m_experiment, c.protocol);
        dialog.Show();
        // An existing protocol opens on the page it was last left on, so the page with the name is
        // brought up first.
        if (c.protocol >= 0)
            dialog.GoToPage(0);
        SetName(dialog, c.name);
        // Cancel on the question keeps the editor.
        m_ui.QueueAnswer(IDCANCEL);
        Click(dialog, IDCANCEL);
        EXPECT_EQ(c.asked, !m_ui.Boxes().empty());
        if (c.asked)
        {
            EXPECT_EQ(LangString(IDS_MSG_PROTOCOL_MODIFIED_WANT_SAVE), m_ui.Boxes()[0].text);
        }
        // Where the question came, its Cancel keeps the editor open; where it did not, the click
        // closed it. One flag therefore covers both checks.
        EXPECT_EQ(c.asked, dialog.IsShown());
    }
    // The new name stayed in the editor's copy and did not reach the experiment.
    EXPECT_EQ("Maze", m_experiment.Protocols()[0]->m_Name);
}

TEST_F(ProtocolEditor, ClassDiagramObjectsOfAStoredFlowAreKeptThroughTheEditor)
{
    // The elements a flow may hold besides its nodes, each as the program writes it.
    const wxString classes =
        "uml_package:0.000000,0.000000,400.000000,300.000000,Outer,940,0,,Arial,16768477;"
        "uml_class:10.000000,100.000000,200.000000,240.000000,Shape,920,0,940,Arial,14286847,abstract,"
        "author=me\\hashquery=,0,2,2,1|1|m_count|int|0..5|0||,0|2|m_name|std\\colon\\colonstring||||,"
        "2|2|Area|double|query=||0|0||,"
        "0|2|Move||||0|0||dx\\hashint\\hash0\\hash0\\hash1\\hash0@dy\\hashint\\hash\\hash1\\hash0\\hash1;"
        "uml_template:220.000000,100.000000,380.000000,180.000000,TList,921,0,,Arial,14286847,,,0,class "
        "T,1,1,"
        "0|0|m_items|T*||||,0|2|Add||||0|0||item\\hashT\\hash\\hash1\\hash1\\hash0;"
        "uml_interface:300.000000,20.000000,332.000000,52.000000,IShape,960,0,,Arial,14286847;"
        "uml_note:20.000000,250.000000,116.000000,314.000000,A note,930,0,,Arial,14680031;"
        "uml_label:150.000000,250.000000,250.000000,264.000000,Hi,950,0,,Arial,0,12,0,0,0;";
    // The expected result is this same string, so a number written with other decimals, a lost
    // escape or a changed order of elements fails the test.
    const wxString stored = CDlgProtocol::DefaultFlowText() + classes;
    const int id = StoreProtocol("Maze", stored);
    CDlgProtocol dialog(nullptr, m_experiment, id);
    dialog.Show();
    // The flow page is brought up before the save, so the test covers a flow that has been on
    // screen and not just one carried along unseen.
    dialog.ShowPage(CDlgProtocol::kPageFlow);
    dialog.GoToPage(0);
    // The new name gives the editor a change to save, while the flow itself is left as it was.
    SetName(dialog, "Maze 2");
    Click(dialog, IDOK);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(stored, StoredText("select Diagram as V from Protocols"));
}

TEST_F(ProtocolEditor, AnalysedTestsMakeOnlyChangesThatAffectResultsAsk)
{
    const int id = StoreProtocol("Maze");
    // The analysed test is written straight into the experiment's file, before either editor is
    // opened.
    MarkAnalysedTest(id);
    {
        // A new name changes no result: saved without a question.
        CDlgProtocol dialog(nullptr, m_experiment, id);
        dialog.Show();
        EXPECT_EQ(CDlgProtocol::kPageArenas, dialog.GetCurrentPage()) << "the remembered page";
        dialog.GoToPage(0);
        // The quotes in the name also check that it reaches the database unharmed by SQL quoting.
        SetName(dialog, "Maze 'B'");
        Click(dialog, IDOK);
        EXPECT_TRUE(m_ui.Boxes().empty());
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ("Maze 'B'", StoredText("select Name as V from Protocols"));
    }
    {
        // A moved arena asks; No keeps the editor and writes nothing.
        CDlgProtocol dialog(nullptr, m_experiment, id);
        dialog.Show();
        // The arena is moved in the editor's copy only, from 100 to 110. After No, the
        // experiment's own arena must still be at 100.
        dialog.GetProtocol().m_Zones.FindArenaObject()->m_Position.OffsetRect(10, 0);
        m_ui.QueueAnswer(IDNO);
        Click(dialog, IDOK);
        ASSERT_EQ(1u, m_ui.Boxes().size());
        EXPECT_EQ(LangString(IDS_MSG_PROTOCOL_USED_CONFIRM_EDIT), m_ui.Boxes()[0].text);
        EXPECT_TRUE(dialog.IsShown());
        EXPECT_EQ(100, m_experiment.Protocols()[0]->m_Zones.FindArenaObject()->m_Position.left);
    }
}

TEST_F(ProtocolEditor, PagesBeyondTheListShowTheFirstAndTheLastPageIsRemembered)
{
    const int id = StoreProtocol("Maze");
    // The page is set on the experiment's protocol, where the editor looks for it when it opens.
    m_experiment.Protocols()[0]->m_LastPage = 4;
    {
        CDlgProtocol dialog(nullptr, m_experiment, id);
        EXPECT_EQ(4, dialog.GetCurrentPage());
        // The two calls differ on a page that is not listed: ShowPage falls back to page 0, while
        // GoToPage returns false.
        dialog.ShowPage(9);
        EXPECT_EQ(0, dialog.GetCurrentPage());
        EXPECT_FALSE(dialog.GoToPage(8));
        EXPECT_TRUE(dialog.GoToPage(1));
    }
    // This is checked once the editor is gone. The page is remembered although nothing was saved
    // with OK.
    EXPECT_EQ(1, m_experiment.Protocols()[0]->m_LastPage);
}

// Zones keep their proportions when the source changes size, because one factor, the smaller of
// the two ratios, is used for both directions. From 640 x 480 to 1280 x 720 the ratios are 2 and
// 1.5, so a left edge of 100 becomes 150.
TEST_F(ProtocolEditor, SourceOfAnotherSizeRescalesTheZonesAndSaysSo)
{
    const int id = StoreProtocol("Maze");
    CDlgProtocol dialog(nullptr, m_experiment, id);
    dialog.Show();
    dialog.GoToPage(1);
    m_ui.Clear();
    // The pointer is used again after both changes of source, so rescaling has to alter the zones
    // in place and not replace them.
    const CDrawObj* arena = dialog.GetProtocol().m_Zones.FindArenaObject();
    ASSERT_TRUE(dialog.GetSourcePage()->ChooseFile(m_video720));
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_OBJECTS_RESIZED_FIT_SIZE)}), BoxTexts());
    EXPECT_EQ((CRect{150, 120, 810, 600}), arena->m_Position) << "scaled by the smaller factor, 1.5";
    EXPECT_EQ(1280, dialog.GetProtocol().m_Zones.m_Width);
    EXPECT_EQ(FormatLang(IDS_SIZE_W_H, 1280, 720), dialog.GetSourcePage()->GetSizeText()->GetValue());
    ASSERT_TRUE(dialog.GetSourcePage()->ChooseFile(m_video640));
    // The way back has ratios 0.5 and 0.67, so 150 becomes 75 and not the original 100. Going
    // there and back shrinks the zones to three quarters.
    EXPECT_EQ((CRect{75, 60, 405, 300}), arena->m_Position) << "and back by 0.5";
}

TEST_F(ProtocolEditor, FileOutsideTheExperimentFolderNeedsAYes)
{
    CDlgProtocol dialog(nullptr, m_experiment, -1);
    testlib::TempDir other;
    // No file is written at this path. The result of ChooseFile here follows the answer to the
    // question, not whether a video could be opened.
    const wxString outside = wxString::FromUTF8((other.Path() / "v.avi").string());
    for (const int answer : {IDNO, IDYES})
    {
        m_ui.Clear();
        m_ui.QueueAnswer(answer);
        EXPECT_EQ(answer == IDYES, dialog.GetSourcePage()->ChooseFile(outside));
        EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_VIDEO_OUTSIDE_EXPERIMENT_FOLDER)}), BoxTexts());
    }
    m_ui.Clear();
    EXPECT_TRUE(dialog.GetSourcePage()->ChooseFile(m_video640));
    EXPECT_TRUE(m_ui.Boxes().empty()) << "inside the folder nothing is asked";
}

TEST_F(ProtocolEditor, CameraListKeepsTheProtocolsCameraAndAPlaceholder)
{
    using Devices = std::vector<platform::tVideoDevice>;
    struct Case
    {
        const char* what;
        const char* source;
        Devices devices;
        std::vector<std::pair<wxString, int>> items;
    };
    // The placeholder appears only while the protocol names no camera. A camera that is named but
    // not connected is added after the connected ones and marked as missing, so the protocol does
    // not lose it.
    const Case cases[] = {
        {"no camera at all", "", {}, {{LangString(IDS_NO_WEBCAM_CONNECTED), CViewSrc::kDevicePlaceholder}}},
        {"cameras, none chosen",
         "",
         {{"Cam A", "/dev/video0"}},
         {{LangString(IDS_SELECT_A_WEBCAM), CViewSrc::kDevicePlaceholder},
          {"Cam A", CViewSrc::kDeviceListed}}},
        {"the protocol's camera not connected",
         "USB cam",
         {{"Cam A", "/dev/video0"}},
         {{"Cam A", CViewSrc::kDeviceListed}, {"USB cam", CViewSrc::kDeviceMissing}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDlgProtocol dialog(nullptr, m_experiment, -1);
        CViewSrc& page = *dialog.GetSourcePage();
        // The source is set before the refresh, because the list is built around the protocol's
        // own camera.
        dialog.GetProtocol().m_Zones.SetSource(true, c.source, wxString());
        // The page asks this function for the cameras, so the result does not depend on what is
        // plugged into the machine.
        page.m_enumDevices = [&c] { return c.devices; };
        page.RefreshDevices(false);
        std::vector<std::pair<wxString, int>> items;
        // Each item's client data is a small number stored in the pointer itself, not an address,
        // so it is cast back to an integer and must not be dereferenced.
        for (unsigned i = 0; i < page.GetDevices()->GetCount(); ++i)
            items.push_back({page.GetDevices()->GetString(i),
                             int(reinterpret_cast<std::intptr_t>(page.GetDevices()->GetClientData(i)))});
        EXPECT_EQ(c.items, items);
        // With a named camera, the missing "USB cam" at position 1 is selected; otherwise the
        // placeholder at 0 is.
        EXPECT_EQ(c.source[0] ? 1 : 0, page.GetDevices()->GetSelection());
        EXPECT_FALSE(page.HasUsableSource());
        // Nothing chosen: an empty camera source is kept.
        page.GetCameraRadio()->SetValue(true);
        // Saving must not take the placeholder's text for a camera name: an empty source stays
        // empty, and "USB cam" is kept although it is not connected.
        page.SaveSettings();
        EXPECT_TRUE(dialog.GetProtocol().m_Zones.m_bWebcam);
        EXPECT_EQ(c.source, dialog.GetProtocol().m_Zones.m_Source);
    }
}

TEST_F(ProtocolEditor, ChoosingARealCameraDropsThePlaceholder)
{
    CDlgProtocol dialog(nullptr, m_experiment, -1);
    CViewSrc& page = *dialog.GetSourcePage();
    // The device path does not exist, so opening the camera fails on each machine in the same way.
    page.m_enumDevices = [] { return std::vector<platform::tVideoDevice>{{"Cam A", "/nonexistent/video0"}}; };
    page.RefreshDevices(false);
    ASSERT_EQ(2u, page.GetDevices()->GetCount());
    page.GetDevices()->SetSelection(1);
    // SetSelection sends no event, so the one a user's choice would raise is built and sent by
    // hand.
    wxCommandEvent chosen(wxEVT_COMBOBOX, CViewSrc::IDC_DEVICES);
    chosen.SetEventObject(page.GetDevices());
    page.GetDevices()->ProcessWindowEvent(chosen);
    // Once the placeholder is removed, the camera moves from position 1 to 0, and the selection
    // has to move with it.
    ASSERT_EQ(1u, page.GetDevices()->GetCount());
    EXPECT_EQ("Cam A", page.GetDevices()->GetString(0));
    EXPECT_EQ(0, page.GetDevices()->GetSelection());
    // The camera does not open here: the picture says so.
    EXPECT_EQ(FormatLang(IDS_UNABLE_TO_OPEN_SOURCE, wxString("Cam A")), dialog.GetPicture()->m_strMessage);
}

TEST_F(ProtocolEditor, ANewProtocolStartsOnTheCameraOnlyWhenOneIsConnected)
{
    struct Case
    {
        const char* what;
        std::vector<platform::tVideoDevice> devices;
        bool camera;
    };
    const Case cases[] = {
        {"no camera", {}, false},
        {"one camera", {{"Cam A", "/nonexistent/video0"}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDlgProtocol dialog(nullptr, m_experiment, -1);
        // The list of cameras is replaced before the source page is reached, because the choice
        // between camera and file depends on it.
        dialog.GetSourcePage()->m_enumDevices = [&c] { return c.devices; };
        dialog.Show();
        SetName(dialog, "New");
        Click(dialog, IDOK);
        ASSERT_EQ(CDlgProtocol::kPageSource, dialog.GetCurrentPage());
        CViewSrc& page = *dialog.GetSourcePage();
        EXPECT_EQ(c.camera, page.GetCameraRadio()->GetValue());
        EXPECT_EQ(!c.camera, page.GetFileRadio()->GetValue());
        // The two kinds of source share the page: the select button is shown for a file, the list
        // of devices for a camera.
        EXPECT_EQ(!c.camera, page.FindWindow(CViewSrc::IDC_SELECT)->IsShown());
        EXPECT_EQ(c.camera, page.GetDevices()->IsShown());
        // Choosing the camera later still lists what there is.
        page.GetCameraRadio()->SetValue(true);
        page.OnSourceKind(true);
        EXPECT_EQ(LangString(c.camera ? IDS_SELECT_A_WEBCAM : IDS_NO_WEBCAM_CONNECTED),
                  page.GetDevices()->GetString(0));
    }
}

TEST_F(ProtocolEditor, TheFirstOpeningHasRoomForTheZonesList)
{
    // Settings kept for this dialog would decide its size; without them it opens as on a first
    // run.
    platform::SettingsStore::Get().DeleteSection("Dialog/Protocol");
    const int id = StoreProtocol("Spacious");
    wxString language;
    // The environment variable chooses the language of the screenshots: 1036 gives French,
    // anything else English.
    const bool french = wxGetEnv("MORVENA_SHOT_LANGUAGE", &language) && language == "1036";
    AppCore().m_Language.SetInterfaceLanguage(french ? 1036 : 1033);
    CDlgProtocol dialog(nullptr, m_experiment, id);
    const wxSize least = dialog.GetMinSize();
    // 90 % of the test display's 1280 pixels.
    EXPECT_GE(dialog.GetSize().x, 1152);
    EXPECT_GT(dialog.GetSize().y, least.y + 200);
    dialog.Show();
    dialog.GoToPage(CDlgProtocol::kPageSource);
    SaveScreenshot(&dialog, french ? "protocol-first-source-fr" : "protocol-first-source-en");
    dialog.GoToPage(CDlgProtocol::kPageArenas);
    // The page gets time to lay itself out; the number of rows that fit is only meaningful after
    // that.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_GE(ZonesPage(dialog).GetList()->GetCountPerPage(), 6);
    SaveScreenshot(&dialog, french ? "protocol-first-opening-fr" : "protocol-first-opening-en");
    // The language belongs to the shared AppCore() and outlasts this test, so it is put back to
    // English for the tests that follow.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

// Every shown child of root, and of its panels and group boxes, that reaches out of its parent.
void ExpectInside(wxWindow* root, const wxString& what)
{
    // A child's rectangle is relative to its parent, so the bounds start at 0,0. A group box is
    // measured by its whole size, other windows by their client area.
    const bool group = dynamic_cast<wxStaticBox*>(root) != nullptr;
    const wxRect inside(wxPoint(0, 0), group ? root->GetSize() : root->GetClientSize());
    for (wxWindow* child : root->GetChildren())
    {
        // Hidden controls take no room on the page, and a top-level child is placed on the screen,
        // not inside its parent.
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        const wxRect rect = child->GetRect();
        EXPECT_TRUE(inside.Contains(rect))
            << what << ": " << child->GetClassInfo()->GetClassName() << " " << child->GetId() << " at "
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        // The check goes down only into panels and group boxes; the inner windows of other
        // controls are left to those controls.
        if (dynamic_cast<wxStaticBox*>(child) || child->IsKindOf(wxCLASSINFO(wxPanel)))
            ExpectInside(child, what);
    }
}

TEST_F(ProtocolEditor, TheEditorNarrowsToWhereEveryPageStillFits)
{
    platform::SettingsStore::Get().DeleteSection("Dialog/Protocol");
    const int id = StoreProtocol("Narrow");
    wxString language;
    // wxGetEnv tells whether the variable is set at all. Without it no screenshots are taken and
    // the test runs in English.
    const bool shots = wxGetEnv("MORVENA_SHOT_LANGUAGE", &language);
    const bool french = shots && language == "1036";
    AppCore().m_Language.SetInterfaceLanguage(french ? 1036 : 1033);
    CDlgProtocol dialog(nullptr, m_experiment, id);
    const wxSize least = dialog.GetMinSize();
    // The first opening takes 90 % of the test display's 1280 pixels; it can be narrowed from there.
    EXPECT_LT(least.x, dialog.GetSize().x - 100);
    dialog.Show();
    // All the checks below run at the smallest size the dialog allows, so a page that needs more
    // room than this minimum fails.
    dialog.SetSize(least);
    for (int page = CDlgProtocol::kPageParams; page < CDlgProtocol::kPageCount; ++page)
    {
        SCOPED_TRACE(page);
        dialog.GoToPage(page);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
        wxWindow* shown = dialog.GetPageWindow(page);
        ASSERT_TRUE(shown->IsShown());
        // The page and the picture may have different parents, so all the rectangles are compared
        // in screen coordinates.
        const wxRect client(dialog.ClientToScreen(wxPoint(0, 0)), dialog.GetClientSize());
        EXPECT_TRUE(client.Contains(shown->GetScreenRect()));
        ExpectInside(shown, wxString::Format("page %d", page));
        // These two pages stand beside the picture, which must stay inside the dialog, keep a
        // width of at least 320 units scaled to the display and not overlap the page.
        if (page == CDlgProtocol::kPageSource || page == CDlgProtocol::kPageArenas)
        {
            const wxRect picture = dialog.FindWindow(CDlgProtocol::IDC_PICTURE)->GetScreenRect();
            EXPECT_TRUE(client.Contains(picture));
            EXPECT_GE(picture.width, dialog.FromDIP(320));
            EXPECT_FALSE(picture.Intersects(shown->GetScreenRect()));
        }
    }
    // The camera's controls, wider than the file's, fit as well.
    dialog.GoToPage(CDlgProtocol::kPageSource);
    CViewSrc& source = *dialog.GetSourcePage();
    source.m_enumDevices = [] {
        return std::vector<platform::tVideoDevice>{{"Cam A", "/nonexistent/video0"}};
    };
    source.GetCameraRadio()->SetValue(true);
    source.OnSourceKind(true);
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(30));
    ExpectInside(&source, "camera");
    EXPECT_GE(dialog.FindWindow(CDlgProtocol::IDC_PICTURE)->GetSize().x, dialog.FromDIP(320));
    if (shots)
        SaveScreenshot(&dialog, wxString::Format("protocol-narrowest-camera-%s", french ? "fr" : "en"));
    // The file controls are put back, so the screenshots of the pages show the source page as it
    // is with a file.
    source.GetFileRadio()->SetValue(true);
    source.OnSourceKind(false);
    if (shots)
        for (const int page :
             {CDlgProtocol::kPageSource, CDlgProtocol::kPageArenas, CDlgProtocol::kPageReports})
        {
            dialog.GoToPage(page);
            testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
            SaveScreenshot(&dialog, wxString::Format("protocol-narrowest-%d-%s", page, french ? "fr" : "en"));
        }
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

TEST_F(ProtocolEditor, RecordingOptionsStoreNoMaximumWhenUnticked)
{
    CDlgProtocol dialog(nullptr, m_experiment, -1);
    CViewRecord& record = *dialog.GetSourcePage()->GetRecord();
    CProtocol& protocol = dialog.GetProtocol();
    // The value 25 is entered in both rounds. Unticked, the field is hidden and its number
    // ignored, so -1 is stored for no maximum, while the delay of 3 is stored either way.
    for (const bool ticked : {true, false})
    {
        SCOPED_TRACE(ticked);
        record.GetMaxCheck()->SetValue(ticked);
        // Setting the check box from code sends no event, so the controls that depend on it are
        // updated by hand.
        record.UpdateMaxDurationControls();
        record.GetMax()->SetIntValue(25);
        record.GetMaxUnit()->SetSelection(2);
        record.GetDelay()->SetIntValue(3);
        record.StoreIntoProtocol(protocol);
        EXPECT_EQ(ticked ? 25 : -1, protocol.m_DurationRecordNoA);
        EXPECT_EQ(ticked, record.GetMax()->IsShown());
        EXPECT_EQ(3, protocol.m_DelayRecordNoA);
    }
}

TEST_F(ProtocolEditor, StoredImageIsChosenOfTheProtocolsShapeAndDeletedOnlyOnYes)
{
    CDlgProtocol dialog(nullptr, m_experiment, -1);
    CProtocol& protocol = dialog.GetProtocol();
    protocol.m_Zones.m_Width = 640;
    protocol.m_Zones.m_Height = 480;
    cv::Size offered;
    // This replaces the dialog that picks an image. It reads the size in "offered" at the time of
    // the call, so each step below sets that first.
    dialog.m_chooseImage = [&offered](int, int, cv::Mat& image)
    {
        image = cv::Mat(offered, CV_8UC3, cv::Scalar(0, 0, 200));
        return true;
    };
    // 1280 x 720 is 16:9 against the protocol's 4:3, so the image is refused and nothing is
    // stored.
    offered = {1280, 720};
    dialog.OnChooseStoredImage();
    EXPECT_TRUE(protocol.m_Image.IsEmpty());
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_IMAGE_SIZE_DIFFERENT_VIDEO)}), BoxTexts());

    m_ui.Clear();
    offered = {1280, 960};
    dialog.OnChooseStoredImage();
    ASSERT_FALSE(protocol.m_Image.IsEmpty());
    // An image of the right shape may be larger; it is scaled down to the protocol's size, here
    // from 1280 to 640 wide.
    EXPECT_EQ(640, protocol.m_Image.GetImage().cols);
    EXPECT_TRUE(dialog.IsShowingStoredImage());
    EXPECT_TRUE(m_ui.Boxes().empty());

    // No camera to fall back on: asked, and No keeps the image.
    m_ui.QueueAnswer(IDNO);
    dialog.OnCaptionLink(CDlgProtocol::kLinkDelete);
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_DELETE_STORED_IMAGE_NO_CAMERA)}), BoxTexts());
    EXPECT_FALSE(protocol.m_Image.IsEmpty());
    EXPECT_TRUE(dialog.IsShowingStoredImage());
    m_ui.QueueAnswer(IDYES);
    dialog.OnCaptionLink(CDlgProtocol::kLinkDelete);
    EXPECT_TRUE(protocol.m_Image.IsEmpty());
    EXPECT_FALSE(dialog.IsShowingStoredImage());
}

// A walked new protocol with an arena and two zones, and choice zones made over them.
class LinkedFields : public ProtocolEditor
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, since WalkNewProtocol uses the experiment it
        // prepares. The protocol walked here is still unsaved, so it has no id yet.
        ProtocolEditor::SetUp();
        m_dialog = WalkNewProtocol("Maze");
        CLstZones& layer = m_dialog->GetProtocol().m_Zones;
        for (int id : {2, 3, 4})
        {
            auto zone = std::make_unique<CDrawRect>(CRect{10 * id, 10, 10 * id + 8, 30});
            zone->SetId(id);
            zone->SetName(wxString::Format("Z%d", id));
            // Zone 2 is the arena, so the save at the end of a test raises no question about a
            // missing one. Zones 3 and 4 are ordinary.
            zone->SetArena(id == 2);
            layer.AddZone(std::move(zone));
        }
    }
    CDrawBoolean* AddChoice(int id, const wxString& name, const std::vector<int>& members)
    {
        auto zone = std::make_unique<CDrawBoolean>(CRect{});
        zone->SetId(id);
        zone->SetName(name);
        // The layer owns the zone, and the pointer it returns stays usable only as long as the
        // zone is there.
        CDrawBoolean* held = m_dialog->GetProtocol().m_Zones.AddZone(std::move(zone));
        EXPECT_TRUE(held->SetMembers(members, CDrawBoolean::kChoice));
        return held;
    }
    // The zone ids come in the order of the choices, so comparing them checks the order as well.
    static std::vector<int> ChoiceZones(const CField& field)
    {
        std::vector<int> zones;
        for (const auto& choice : field.m_Choices)
            zones.push_back(choice->m_IdZone);
        return zones;
    }
    // This compares the zone id only and takes the first match, so it suits tests where no other
    // protocol's field has the same zone. The dialog keeps ownership of the field; null means that
    // none was found.
    CField* FieldOfZone(int idZone)
    {
        for (const auto& field : m_dialog->GetFields())
            if (field->m_IdZone == idZone)
                return field.get();
        return nullptr;
    }

    std::unique_ptr<CDlgProtocol> m_dialog;
};

TEST_F(LinkedFields, AChoiceZoneKeepsAFieldOfItsZonesThatTheUserKeepsOrDeletesWithIt)
{
    // A field deleted from the file leaves its id taken.
    {
        // The block closes this connection before the editor needs to write to the same file.
        SQLite::Database db;
        ASSERT_TRUE(OpenExperimentDb(db, nullptr, false, false, false));
        SQLite::Transaction write(db);
        // The row is deleted again, but the sequence still remembers 12, so its next id is 13. The
        // editor numbers its new fields above that: 14 for the first and 15 for the second.
        ASSERT_EQ(0, db.Execute("insert into Fields(Id, Name) values (12, 'gone')"));
        ASSERT_EQ(0, db.Execute("delete from Fields where Id=12"));
        ASSERT_TRUE(CommitExperimentWrite(write));
    }
    // A field already in the editor with the low id 7 must not pull the new number down to 8.
    auto plain = std::make_unique<CField>();
    plain->m_Id = 7;
    m_dialog->GetFields().push_back(std::move(plain));

    CDrawBoolean* choice = AddChoice(9, "Side", {3, 4});
    m_dialog->SyncChoiceFieldOfZone(*choice);
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_LINKED_FIELD_CREATED)}), BoxTexts());
    CField* field = FieldOfZone(9);
    ASSERT_NE(nullptr, field);
    // As the fields page numbers its new fields: above the sequence's next id.
    EXPECT_EQ(14, field->m_Id);
    EXPECT_EQ(kFieldZoneChoice, field->m_Type);
    EXPECT_EQ(kFieldOfTests, field->m_Category);
    EXPECT_EQ("Side", field->m_Name);
    // The value -2 stands for this unsaved protocol. It cannot be -1, which marks a field shared
    // by every protocol.
    EXPECT_EQ(-2, field->m_IdProtocol) << "the protocol has no id yet";
    EXPECT_EQ((std::vector<int>{3, 4}), ChoiceZones(*field));
    // The choices hold only a zone id, with no id or name of their own, for as long as they follow
    // the zone.
    for (const auto& c : field->m_Choices)
        EXPECT_TRUE(c->m_Id == -1 && c->m_Name.empty() && c->m_IdProtocol == -2);

    struct Case
    {
        const char* what;
        std::vector<int> members;
        std::vector<int> choices;
        bool told;
    };
    // The cases build on each other. The first turns {3, 4} into {3, 2} and is announced; the
    // second sets the same members again, so nothing changes and no box may appear.
    const Case cases[] = {
        {"one member dropped, one added", {3, 2}, {3, 2}, true},
        {"nothing changed", {3, 2}, {3, 2}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_ui.Clear();
        ASSERT_TRUE(choice->SetMembers(c.members, CDrawBoolean::kChoice));
        m_dialog->SyncChoiceFieldOfZone(*choice);
        EXPECT_EQ(c.choices, ChoiceZones(*FieldOfZone(9)));
        EXPECT_EQ(c.told ? std::vector<wxString>{LangString(IDS_MSG_LINKED_FIELD_UPDATED)}
                         : std::vector<wxString>{},
                  BoxTexts());
    }

    // A second choice zone has a field of its own.
    m_ui.Clear();
    m_dialog->SyncChoiceFieldOfZone(*AddChoice(10, "Ends", {2, 4}));
    ASSERT_NE(nullptr, FieldOfZone(10));
    EXPECT_EQ(15, FieldOfZone(10)->m_Id);
    EXPECT_EQ((std::vector<wxString>{LangString(IDS_MSG_LINKED_FIELD_CREATED)}), BoxTexts());

    // Deleting both: Yes deletes the first field, No keeps the second as a list named by its zones.
    m_ui.Clear();
    // The answers are used in the order of the ids passed below: Yes goes to zone 9, No to zone
    // 10.
    m_ui.QueueAnswer(IDYES);
    m_ui.QueueAnswer(IDNO);
    m_dialog->CheckZoneFieldLinksOnDelete({9, 10}, {"Side", "Ends"});
    EXPECT_EQ((std::vector<wxString>{FormatLang(IDS_MSG_DELETE_LINKED_FIELD, wxString("Side")),
                                     FormatLang(IDS_MSG_DELETE_LINKED_FIELD, wxString("Ends"))}),
              BoxTexts());
    EXPECT_EQ(nullptr, FindFieldById(m_dialog->GetFields(), 14));
    // The kept field can no longer take its texts from the zones, so the names Z2 and Z4 are
    // written into its choices and each link to a zone is set to -1.
    CField* kept = FindFieldById(m_dialog->GetFields(), 15);
    ASSERT_NE(nullptr, kept);
    EXPECT_EQ(kFieldChoice, kept->m_Type);
    EXPECT_EQ(-1, kept->m_IdZone);
    ASSERT_EQ(2u, kept->m_Choices.size());
    EXPECT_EQ("Z2", kept->m_Choices[0]->m_Name);
    EXPECT_EQ("Z4", kept->m_Choices[1]->m_Name);
    EXPECT_EQ(-1, kept->m_Choices[1]->m_IdZone);
    // It follows no zone any more.
    m_ui.Clear();
    // Zone 10 is reported as deleted a second time; with the link gone no field matches, so no
    // question comes.
    m_dialog->CheckZoneFieldLinksOnDelete({10}, {"Ends"});
    EXPECT_TRUE(m_ui.Boxes().empty());

    // Saved with the protocol, which gives it its id.
    Click(*m_dialog, IDOK);
    ASSERT_FALSE(m_dialog->IsShown()) << (m_ui.Boxes().empty() ? wxString() : m_ui.Boxes().back().text);
    const int id = m_experiment.Protocols()[0]->m_Id;
    // The stored field has the protocol's real id in place of -2, and no zone.
    EXPECT_EQ(wxString::Format("%d|-1|2", id),
              StoredText("select IdProtocol || '|' || IdZone || '|' || Type as V from Fields where Id=15"));
    // The inner select sorts the choices before they are joined, so the text also checks their
    // stored order.
    EXPECT_EQ("Z2,Z4", StoredText("select group_concat(Name, ',') as V from (select Name from Choices "
                                  "where IdField=15 order by Ordre)"));
    // Field 14 was created and deleted within the editor, so the file must not have it.
    EXPECT_EQ("0", StoredText("select count(*) as V from Fields where Id=14"));
}

TEST_F(LinkedFields, FieldsOfOtherProtocolsAreNotTouched)
{
    // Every protocol's field (-1) and another protocol's share the zone id, not the protocol.
    for (const int protocol : {-1, 5})
    {
        auto other = std::make_unique<CField>();
        // The ids become 19 for the field of every protocol and 25 for the field of protocol 5;
        // the checks at the end look them up by these numbers.
        other->m_Id = 20 + protocol;
        other->m_Type = kFieldZoneChoice;
        other->m_Category = kFieldOfTests;
        other->m_IdProtocol = protocol;
        other->m_IdZone = 9;
        m_dialog->GetFields().push_back(std::move(other));
    }
    const size_t before = m_dialog->GetFields().size();
    // Both fields name zone 9, but neither belongs to the protocol being edited, so deleting the
    // zone asks nothing.
    m_dialog->CheckZoneFieldLinksOnDelete({9}, {"Side"});
    EXPECT_TRUE(m_ui.Boxes().empty());
    m_dialog->SyncChoiceFieldOfZone(*AddChoice(9, "Side", {3, 4}));
    // The new choice zone must get a field of its own and not take over one of the two that
    // already name zone 9.
    EXPECT_EQ(before + 1, m_dialog->GetFields().size()) << "a field of this protocol's own";
    EXPECT_EQ(kFieldZoneChoice, FindFieldById(m_dialog->GetFields(), 19)->m_Type);
    // Had field 25 been taken over, it would now hold choices for zones 3 and 4.
    EXPECT_TRUE(FindFieldById(m_dialog->GetFields(), 25)->m_Choices.empty());
}

} // namespace
