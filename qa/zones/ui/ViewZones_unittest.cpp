/*
 * Tests the zones page beside a picture of the same layer, from listing and drawing to undo and
 * the checks before saving. A test prepares the layer, calls Open, then acts through the page's
 * methods or reports a finished edit with OnPictureChanged, and looks at the layer, the list and
 * the recorded boxes. Dialogs and questions run inside those calls, so a DialogDriver or a queued
 * answer has to be in place beforehand. FakeEditor stands in for the protocol editor where the
 * page has to consult it.
 */
#include "zones/ui/ViewZones.h"

#include "DialogDriver.h"
#include "LayerTestUtil.h"
#include "Shot.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "testlib/GuiPump.h"
#include "testlib/UiRecorder.h"
#include "video/ui/MyPict.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawPoly.h"
#include "zones/DrawShape.h"
#include "zones/DrawTools.h"
#include "zones/ui/DlgTransform.h"
#include "zones/ui/DlgZone.h"
#include "zones/ui/DrawObjListCtrl.h"

#include "LangIds.h"
#include "platform/AppMessage.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <memory>

namespace
{

// The protocol editor as the page sees it: what it is asked, and a camera it may show.
struct FakeEditor : IZonesEditor
{
    CFieldArray& GetEditorFields() override { return fields; }
    wxString GetEditorProtocolName() const override { return "Maze"; }
    const CProtocolEditorContext* GetEditorExperiment() const override { return nullptr; }
    void SyncChoiceFieldOfZone(const CDrawObj& zone) override { synced.push_back(zone.GetId()); }
    // Looks each id up at the moment of the call, which is how a test can tell that the page asks
    // before deleting. One missing zone makes stillThere false for good. The layer pointer must be
    // set before ids arrive.
    void CheckZoneFieldLinksOnDelete(const std::vector<int>& ids, const std::vector<wxString>& names) override
    {
        checked.push_back({ids, names});
        for (int id : ids)
            stillThere = stillThere && layer->FindObjectById(id) != nullptr;
    }
    bool CanKeepStillImage() const override { return camera; }
    // Hands out a copy, so nothing done to the still can alter the frame it is later compared
    // with.
    void GetStillImage(cv::Mat& image) override { image = frame.clone(); }
    void KeepStillImage(const cv::Mat& image) override { kept = image.clone(); }

    CLstZones* layer = nullptr;
    CFieldArray fields;
    std::vector<int> synced;
    // One entry for each call, so its size also tells how often the editor was asked.
    std::vector<std::pair<std::vector<int>, std::vector<wxString>>> checked;
    bool stillThere = true;
    bool camera = false;
    cv::Mat frame;
    cv::Mat kept;
};

// The page beside the editor's picture of a 640 x 480 image, over a protocol with a ruler of 100
// pixels.
struct ZonesPage : testing::Test
{
    // Sets the shared draw shape back to selecting, then links picture and layer. The ruler is the
    // only zone, so each test decides whether there is an arena.
    void SetUp() override
    {
        SetCurrentDrawShape(kShapeSelect);
        layer.m_Width = 640;
        layer.m_Height = 480;
        ruler = AddRect(layer, {10, 470, 110, 470}, 1);
        ruler->SetTypeRect(ZoneKind::Ruler);
        ruler->SetName(LangString(IDS_RULER_LINE));
        frame = new wxFrame(nullptr, wxID_ANY, "zones", wxDefaultPosition, wxSize(1100, 560));
        picture = new CMyPict(frame, wxID_ANY, wxDefaultPosition, wxSize(640, 480), false);
        const cv::Mat image(480, 640, CV_8UC3, cv::Scalar(40, 80, 120));
        picture->SetImage(&image, 0, true);
        picture->m_pZones = &layer;
        picture->SetMode(kPictZones, nullptr, false);
        // The picture tells no parent here: the page is told directly.
        picture->SetNotifyWindow(&sink);
    }
    // Separate from SetUp so that a test can add its zones before the page first fills its list.
    // Without an editor the page gets a null one.
    void Open(IZonesEditor* editor = nullptr)
    {
        page = new CViewZones(frame, protocol, picture, nullptr, editor);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(page, 0, wxEXPAND);
        row->Add(picture, 1, wxEXPAND);
        frame->SetSizer(row);
        frame->Layout();
        frame->Show();
    }
    // The order matters: a tool in mid-drawing is cancelled while the picture still has its layer,
    // then the link is cut, then the windows go. The shape is reset last because it outlives the
    // fixture.
    void TearDown() override
    {
        picture->CancelCurrentTool();
        picture->m_pZones = nullptr;
        testlib::DestroyNow(frame);
        SetCurrentDrawShape(kShapeSelect);
    }
    CDrawRect* Zone(const CRect& r, int id) { return AddRect(layer, r, id); }
    // Clears every row first, so the selection ends up as exactly the given rows. The last
    // argument of SetItemState is a mask: state 0 with the selected mask removes that one bit and
    // leaves the others, such as focus.
    void SelectRows(const std::vector<long>& rows)
    {
        CDrawObjListCtrl* list = page->GetList();
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // Compares pointers, since names may repeat and rows move when the list is refilled. A zone
    // that is not listed gives -1, so callers pass only zones that have a row.
    long RowOf(const CDrawObj* zone) const
    {
        for (long row = 0; row < page->GetList()->GetItemCount(); ++row)
            if (page->GetList()->GetRowZone(row) == zone)
                return row;
        return -1;
    }
    // Leading blanks are stripped, so the comparison does not depend on how far a row is indented.
    std::vector<wxString> RowTexts() const
    {
        std::vector<wxString> texts;
        for (long row = 0; row < page->GetList()->GetItemCount(); ++row)
            texts.push_back(page->GetList()->GetItemText(row).Strip(wxString::leading));
        return texts;
    }

    CProtocol protocol;
    CLstZones& layer = protocol.m_Zones;
    CDrawRect* ruler = nullptr;
    wxFrame* frame = nullptr;
    CMyPict* picture = nullptr;
    CViewZones* page = nullptr;
    wxEvtHandler sink;
    testlib::UiRecorder ui;
};

TEST_F(ZonesPage, AProtocolWithOnlyARulerShowsAnUndefinedArenaAndItsFirstZoneBecomesTheArena)
{
    Open();
    EXPECT_EQ(RowTexts(), (std::vector<wxString>{LangString(IDS_ARENA), LangString(IDS_RULER_LINE)}));
    EXPECT_EQ(page->GetList()->GetCellText(0, CDrawObjListCtrl::kColPosition), LangString(IDS_UNDEFINED));
    // Row 0 has no zone behind it yet, so editing it can only explain that no arena is defined.
    SelectRows({0});
    page->EditSelectedZone(false);
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_NO_ARENA_DEFINED));

    // A rectangle drawn: its properties open at once, and OK keeps it as the hatched arena.
    SetCurrentDrawShape(kShapeRectangle);
    // Puts the rectangle into the layer and selects it, as the drawing tool would have; the page
    // learns of it only from the OnPictureChanged call below.
    CDrawRect* drawn = layer.AddZone(std::make_unique<CDrawRect>(CRect{50, 50, 400, 300}));
    picture->Select(drawn, false);
    // Must exist before OnPictureChanged, which does not return until the dialog is closed. The
    // arena box is expected to be ticked already, because the layer has no arena.
    DialogDriver ok([] { return FindShown<CDlgZone>() != nullptr; },
                    []
                    {
                        CDlgZone* dlg = FindShown<CDlgZone>();
                        Shot(dlg, "zone-first-arena");
                        EXPECT_TRUE(dlg->GetArenaBox()->GetValue());
                        dlg->Accept();
                    });
    page->OnPictureChanged(kPictEditDone, 0);
    EXPECT_TRUE(ok.Ran());
    EXPECT_TRUE(drawn->IsArena());
    EXPECT_EQ(drawn->m_LogBrush.BkgStyle, kBrushHatched);
    // The row that stood for the undefined arena now holds the drawn zone, rather than a second
    // row being added.
    EXPECT_EQ(page->GetList()->GetRowZone(0), drawn);
    Shot(frame, "zones-page");
}

TEST(ZonesArenaRow, TheArenasRowNamesItWithTheWordOnce)
{
    const wxString word = LangString(IDS_ARENA);
    struct Case
    {
        wxString name;
        wxString row;
    };
    // A name of blanks counts as none and gives the word alone. \"Open field\" lacks the word and
    // gets it in brackets, while a name that already starts with it is shown unchanged.
    const Case cases[] = {
        {"", word},
        {"  ", word},
        {"Open field", "Open field ( " + word + " )"},
        {word + " 2", word + " 2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDrawRect arena(CRect{0, 0, 10, 10});
        arena.SetArena(true);
        arena.SetName(c.name);
        EXPECT_EQ(c.row, CViewZones::ArenaRowText(&arena));
    }
    EXPECT_EQ(word, CViewZones::ArenaRowText(nullptr));
}

TEST_F(ZonesPage, TheRulerAndTheArenaOfSecondaryArenasAreNeverDeleted)
{
    CDrawRect* arena = AddRect(layer, {0, 0, 639, 469}, 2, true);
    CDrawRect* zone = Zone({100, 100, 200, 200}, 3);
    layer.m_SecondaryArenas.push_back({"B", {10, 10, 100, 100}});
    Open();
    // The ruler blocks the whole deletion: the zone selected with it stays too, which the count of
    // 3 further down confirms, and no question follows the message.
    SelectRows({RowOf(ruler), RowOf(zone)});
    page->DeleteSelectedZones();
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_RULER_DELETED));
    SelectRows({RowOf(arena)});
    page->DeleteSelectedZones();
    ASSERT_EQ(ui.Boxes().size(), 2u);
    EXPECT_EQ(ui.Boxes()[1].text, LangString(IDS_UNABLE_TO_DELETE_THE_ARENA));
    EXPECT_EQ(layer.GetZoneCount(), 3);

    // A zone goes after the question, and undo brings it back.
    SelectRows({RowOf(zone)});
    ui.QueueAnswer(IDOK);
    page->DeleteSelectedZones();
    EXPECT_EQ(layer.GetZoneCount(), 2);
    EXPECT_EQ(layer.FindObjectById(3), nullptr);
    page->Undo();
    // Found again by its id: the pointer from before the deletion need not be the object that undo
    // puts back.
    ASSERT_NE(layer.FindObjectById(3), nullptr);
    EXPECT_EQ(layer.FindObjectById(3)->m_Position, (CRect{100, 100, 200, 200}));
}

TEST_F(ZonesPage, CopiesOfTheSameZoneMoveFifteenPixelsFurtherEachTime)
{
    CDrawRect* zone = Zone({100, 100, 200, 200}, 3);
    Open();
    std::vector<int> offsets;
    for (int i = 0; i < 3; ++i)
    {
        // The original is selected anew in each round, so that every copy is made from it and not
        // from the copy before.
        SelectRows({RowOf(zone)});
        page->CopySelectedZones();
        // A new copy is the last zone of the layer. Measured from the original's left edge at 100,
        // the three copies start at 115, 130 and 145.
        offsets.push_back(layer.GetZone(layer.GetZoneCount() - 1)->m_Position.left - 100);
    }
    EXPECT_EQ(offsets, (std::vector<int>{15, 30, 45}));
    // Even the third copy is named after Z3 itself, not after an earlier copy.
    EXPECT_EQ(layer.GetZone(layer.GetZoneCount() - 1)->GetDisplayName(),
              FormatLang(IDS_NAME_COPY_FMT, wxString("Z3")));
}

TEST_F(ZonesPage, TheRulerLengthGivesTheResolution)
{
    Open();
    struct Case
    {
        int language;
        int length, unit;
        const char* shown;
    };
    // The ruler spans 100 pixels. A length of 5 in unit 0 is 50 mm, hence 0.50 mm a pixel; in unit
    // 1 it is 5 mm, hence 0.0500. Language 1036 is French and writes a decimal comma. A length of
    // 0 gives no resolution, which the null text stands for.
    for (const Case& c :
         {Case{1033, 5, 0, "Resolution : 0.50 mm/pixel"}, Case{1033, 5, 1, "Resolution : 0.0500 mm/pixel"},
          Case{1036, 5, 0, "Résolution : 0,50 mm/pixel"}, Case{1033, 0, 0, nullptr}})
    {
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        page->SetRulerLength(c.length, c.unit);
        EXPECT_EQ(page->GetResolutionText(),
                  c.shown ? wxString::FromUTF8(c.shown) : LangString(IDS_RESOLUTION_UNKNOWN))
            << c.length << " " << c.unit;
    }
    // The language belongs to the whole application, so it is set back to English for the tests
    // that follow.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

TEST_F(ZonesPage, AreasFollowTheRulerWhenTheListIsFilledAgain)
{
    // 20 x 10 pixels at 0.5 mm a pixel: 50 mm².
    CDrawRect* zone = Zone({0, 0, 19, 9}, 2);
    Open();
    // 5 in unit 0 over 100 pixels makes 0.5 mm a pixel, so one pixel covers 0.25 mm² and the
    // zone's 200 pixels cover 50 mm². The zone's box includes its edges, hence 20 x 10 from (0,
    // 0)-(19, 9).
    page->SetRulerLength(5, 0);
    // As when the arenas page is shown again: the ruler's row comes last, after the areas.
    page->FillZoneList();
    EXPECT_EQ(AppCore().m_Settings.FormatArea(50, false),
              page->GetList()->GetCellText(RowOf(zone), CDrawObjListCtrl::kColArea));
    // Asks the wx control as well, because GetCellText alone would not prove that the text on
    // screen was brought up to date.
    wxListItem item;
    item.SetId(RowOf(zone));
    item.SetColumn(CDrawObjListCtrl::kColArea);
    item.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(page->GetList()->GetItem(item));
    EXPECT_EQ(AppCore().m_Settings.FormatArea(50, false), item.GetText()) << "what the list shows";
}

TEST_F(ZonesPage, ChoiceZonesAreSettledWithTheEditorBeforeTheyGo)
{
    Zone({10, 10, 100, 100}, 2)->SetArena(true);
    Zone({20, 20, 40, 40}, 3);
    Zone({50, 20, 70, 40}, 4);
    auto choice = std::make_unique<CDrawBoolean>(CRect{});
    choice->SetId(9);
    choice->SetName("Side");
    CDrawBoolean* held = layer.AddZone(std::move(choice));
    ASSERT_TRUE(held->SetMembers({3, 4}, CDrawBoolean::kChoice));
    FakeEditor editor;
    editor.layer = &layer;
    Open(&editor);
    // Selects the choice zone with one of its members. Both are deleted, but only id 9 may reach
    // the editor, as zone 3 is a plain rectangle.
    SelectRows({RowOf(held), RowOf(layer.FindObjectById(3))});
    ui.QueueAnswer(IDOK);
    page->DeleteSelectedZones();
    ASSERT_EQ(1u, editor.checked.size());
    EXPECT_EQ((std::vector<int>{9}), editor.checked[0].first) << "only the choice zone";
    EXPECT_EQ((std::vector<wxString>{"Side"}), editor.checked[0].second);
    EXPECT_TRUE(editor.stillThere) << "asked before the zones go";
    EXPECT_EQ(nullptr, layer.FindObjectById(9));
    EXPECT_EQ(nullptr, layer.FindObjectById(3));

    // Refused at the question: nothing is asked of the editor.
    editor.checked.clear();
    SelectRows({RowOf(layer.FindObjectById(4))});
    ui.QueueAnswer(IDCANCEL);
    page->DeleteSelectedZones();
    EXPECT_TRUE(editor.checked.empty());
    EXPECT_NE(nullptr, layer.FindObjectById(4));
}

TEST_F(ZonesPage, TheCamerasFrameIsOfferedWithANewArenaOnly)
{
    FakeEditor editor;
    editor.layer = &layer;
    editor.frame = cv::Mat(480, 640, CV_8UC3, cv::Scalar(0, 0, 255));
    Open(&editor);
    struct Case
    {
        const char* what;
        bool camera;
        int answer;
        bool asked;
        bool kept;
    };
    const Case cases[] = {
        {"no camera: nothing is asked", false, IDYES, false, false},
        {"a camera, No", true, IDNO, true, false},
        {"a camera, Yes", true, IDYES, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one page and one editor, so the boxes and the kept image of the case
        // before are dropped; otherwise they would count for this one.
        ui.Clear();
        editor.camera = c.camera;
        editor.kept.release();
        SetCurrentDrawShape(kShapeRectangle);
        CDrawRect* drawn = Zone({50, 50, 400, 300}, 5);
        picture->Select(drawn, false);
        DialogDriver ok([] { return FindShown<CDlgZone>() != nullptr; },
                        [] { FindShown<CDlgZone>()->Accept(); });
        ui.QueueAnswer(c.answer);
        page->OnPictureChanged(kPictEditDone, 0);
        EXPECT_TRUE(ok.Ran());
        EXPECT_TRUE(drawn->IsArena());
        EXPECT_EQ(c.asked ? std::vector<wxString>{LangString(IDS_MSG_KEEP_CAMERA_IMAGE)}
                          : std::vector<wxString>{},
                  [this]
                  {
                      std::vector<wxString> texts;
                      for (const auto& box : ui.Boxes())
                          texts.push_back(box.text);
                      return texts;
                  }());
        // Stops here on a mismatch, so the comparison below never gets an empty image.
        ASSERT_EQ(c.kept, !editor.kept.empty());
        if (c.kept)
        {
            // The infinity norm is the largest difference of any pixel, so 0 means the kept image
            // equals the camera's frame throughout.
            EXPECT_EQ(0, cv::norm(editor.kept, editor.frame, cv::NORM_INF));
        }
        EXPECT_TRUE(page->GetStill().empty()) << "kept no longer than the question";
        // Undoes the case so that the next drawn zone is a first arena again. The selection holds
        // plain pointers and is emptied before the zone leaves the layer; the list is refilled
        // last.
        picture->ClearSelection();
        layer.TakeZone(drawn);
        page->FillZoneList();
    }
}

TEST_F(ZonesPage, ChecksBeforeSaving)
{
    Open();
    page->SetRulerLength(0, 1);
    EXPECT_FALSE(page->CheckBeforeSave());
    EXPECT_EQ(ui.Boxes().back().text, LangString(IDS_MSG_MUST_SPECIFY_SIZE_RULER));
    page->SetRulerLength(31, 0);
    EXPECT_TRUE(page->CheckBeforeSave());
    // Two hidden zones whose margins meet.
    for (int id : {4, 5})
    {
        // Zone 4 ends at x = 495 and zone 5 starts at 500, so the boxes themselves do not touch.
        // Only the hidden margins bridge the 5 pixels between them.
        CDrawRect* hidden = Zone({id * 100, 100, id * 100 + 95, 200}, id);
        hidden->m_bHidden = true;
        hidden->m_HiddenDistance = 50;
        hidden->m_HiddenUnit = 1;
    }
    layer.SetRuler(31, 0);
    EXPECT_FALSE(page->CheckBeforeSave());
    EXPECT_EQ(ui.Boxes().back().text, LangString(IDS_MSG_HIDDEN_ZONES_OVERLAP));
    // Both ends of the ruler now fall on one point. The hidden zones still overlap, yet the last
    // message is about the ruler.
    ruler->m_Position = {10, 470, 10, 470};
    EXPECT_FALSE(page->CheckBeforeSave());
    EXPECT_EQ(ui.Boxes().back().text, LangString(IDS_MSG_RULER_NOT_DRAWN));
}

TEST_F(ZonesPage, AMovedArenaOfAnalysedTestsGoesBackOnCancel)
{
    CDrawRect* arena = AddRect(layer, {10, 10, 600, 400}, 2, true);
    Open();
    page->SetAnalysedTests(true);
    // Moves the arena directly, as a drag in the picture would, to (40, 10)-(630, 400). The page
    // can restore it only from the place it remembered itself.
    arena->m_Position.OffsetRect(30, 0);
    ui.QueueAnswer(IDCANCEL);
    page->OnPictureChanged(kPictEditDone, 0);
    EXPECT_EQ(arena->m_Position, (CRect{10, 10, 600, 400}));
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_MSG_PROTOCOL_USED_ARENA_CHANGED));
    // Starts from the restored place, so the accepted move ends at (10, 30)-(600, 420). Were the
    // first move still in effect, the left edge would be 40.
    arena->m_Position.OffsetRect(0, 20);
    ui.QueueAnswer(IDOK);
    page->OnPictureChanged(kPictEditDone, 0);
    EXPECT_EQ(arena->m_Position, (CRect{10, 30, 600, 420}));
}

TEST_F(ZonesPage, ARectangleTurnedByThirtyBecomesAPolygonWithItsId)
{
    CDrawRect* zone = Zone({100, 100, 200, 160}, 3);
    Open();
    SelectRows({RowOf(zone)});
    // The settings are shared with the dialog, which is accepted without touching its controls, so
    // the turn by 30 has to be set before it opens.
    TransformSettings().m_nOperation = tTransformSettings::kTurn;
    TransformSettings().m_nAngle = 30;
    ui.QueueAnswer(IDYES);
    DialogDriver ok([] { return FindShown<CDlgTransform>() != nullptr; },
                    [] { FindShown<CDlgTransform>()->Accept(); });
    page->TransformSelectedZone();
    EXPECT_TRUE(ok.Ran());
    // A rectangle cannot hold slanted sides, so another object takes its place under the same id.
    // The old zone pointer is not used from here on.
    CDrawObj* turned = layer.FindObjectById(3);
    ASSERT_NE(turned, nullptr);
    EXPECT_TRUE(turned->IsPolygon());
    EXPECT_EQ(turned->GetDisplayName(), "Z3");
    // The selection has to name the new object; a leftover pointer to the rectangle would refer to
    // a zone that was replaced.
    EXPECT_EQ(picture->GetSelection(), (std::vector<CDrawObj*>{turned}));
    ASSERT_EQ(static_cast<CDrawPoly*>(turned)->GetVertexCount(), 4);
    EXPECT_NE(static_cast<CDrawPoly*>(turned)->GetVertices()[0], (CPoint{100, 100}));
}

TEST_F(ZonesPage, UndoWhileAPolygonIsDrawnDropsItFirst)
{
    Zone({100, 100, 200, 200}, 3);
    Open();
    page->ChooseTool(kShapePolygon);
    EXPECT_TRUE(page->IsToolPressed(CViewZones::IDC_POLYGON));
    CDrawTool* tool = FindDrawTool();
    ASSERT_NE(tool, nullptr);
    // Two presses with a move between them leave the polygon unfinished, held by the polygon tool
    // and not yet by the layer.
    tool->OnLButtonDown(*picture, 0, {300, 300});
    tool->OnMouseMove(*picture, 0, {350, 300});
    tool->OnLButtonDown(*picture, 0, {350, 300});
    ASSERT_NE(ThePolyTool().GetPolygon(), nullptr);
    page->Undo();
    EXPECT_EQ(ThePolyTool().GetPolygon(), nullptr);
    EXPECT_EQ(GetCurrentDrawShape(), kShapeSelect);
    EXPECT_TRUE(page->IsToolPressed(CViewZones::IDC_SELECT));
    // The dropped polygon must not have reached the layer on its way out.
    for (const auto& held : layer.GetZones())
        EXPECT_FALSE(held->IsPolygon());
}

// Drawn with the pointer as a user draws: the page hears of the release as from the editor, asks
// for the new zone's properties, and Undo takes the zone away again.
TEST_F(ZonesPage, UndoTakesAZoneJustDrawnAway)
{
    Open();
    // Here the sink passes the picture's messages on to the page, which the other tests do by
    // calling OnPictureChanged themselves.
    sink.Bind(platform::EVT_APP_MESSAGE,
              [this](wxThreadEvent& event)
              {
                  const platform::AppMessage message = platform::GetAppMessage(event);
                  page->OnPictureChanged(static_cast<int>(message.wParam), static_cast<int>(message.lParam));
              });
    frame->Raise();
    // Simulated pointer input goes to whatever is on the screen at that point, so the picture must
    // be visible before its coordinates are used.
    testlib::PumpUntil([this] { return picture->IsShownOnScreen(); });
    // Simulated input arrives through the window system some time after the call. Ten rounds of
    // handling events with 10 ms pauses, about 100 ms, let each step take effect before the next.
    const auto settle = []
    {
        for (int i = 0; i < 10; ++i)
        {
            wxYield();
            wxMilliSleep(10);
        }
    };
    page->ChooseTool(kShapeRectangle);
    // Set up before the button goes down, since it is the release that leads to the properties
    // dialog.
    DialogDriver ok([] { return FindShown<CDlgZone>() != nullptr; }, [] { FindShown<CDlgZone>()->Accept(); });
    wxUIActionSimulator sim;
    // The points are given in image pixels and converted to client and then screen coordinates, so
    // the test does not depend on where the picture sits.
    const auto at = [this](int x, int y) { return picture->ClientToScreen(picture->ImageToClient({x, y})); };
    sim.MouseMove(at(200, 150));
    settle();
    sim.MouseDown();
    settle();
    sim.MouseMove(at(250, 200));
    settle();
    sim.MouseMove(at(300, 250));
    settle();
    sim.MouseUp();
    testlib::PumpUntil([&] { return ok.Ran(); });
    settle();
    ASSERT_TRUE(ok.Ran());
    ASSERT_EQ(2, layer.GetZoneCount()) << "the ruler and the new zone";
    Click(page->FindWindow(CViewZones::IDC_UNDO));
    EXPECT_EQ(1, layer.GetZoneCount());
    EXPECT_TRUE(layer.GetZone(0)->IsRuler());
    Click(page->FindWindow(CViewZones::IDC_REDO));
    EXPECT_EQ(2, layer.GetZoneCount()) << "Redo brings it back";
}

TEST_F(ZonesPage, AnEmptyNameIsRefusedInTheList)
{
    CDrawRect* zone = Zone({100, 100, 200, 200}, 3);
    Open();
    // Builds the event that ends a label edit and sends it straight to the list. It is handled
    // before ProcessWindowEvent returns, so the name and the box can be checked at once.
    wxListEvent event(wxEVT_LIST_END_LABEL_EDIT, CViewZones::IDC_LIST);
    event.m_itemIndex = RowOf(zone);
    event.m_item.SetText(wxString());
    event.SetEventObject(page->GetList());
    page->GetList()->ProcessWindowEvent(event);
    EXPECT_EQ(zone->m_Name, "Z3");
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_PLEASE_ENTER_A_NAME));
}

} // namespace
