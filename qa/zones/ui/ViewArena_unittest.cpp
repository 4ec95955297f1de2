/*
 * Runs the arenas page in a real frame beside the editor's picture. The fixture builds one
 * protocol whose layer is used by both the picture and the page; Open creates the page afterwards,
 * so a test that needs more arenas pushes them to the layer first. Tests then call the page
 * directly and read back the layer, the list's cells and the picture's mode. Message boxes are
 * recorded in ui instead of being answered by hand. One test needs no window and checks
 * IsSecondaryArenaInUse against a bare experiment.
 */
#include "zones/ui/ViewArena.h"

#include "animals/Animal.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/AppMessage.h"
#include "protocol/Protocol.h"
#include "testlib/GuiPump.h"
#include "testlib/UiRecorder.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "zones/DrawPoly.h"
#include "zones/DrawRect.h"
#include "zones/DrawShape.h"
#include "zones/ui/DrawObjListCtrl.h"
#include "zones/ui/ViewZones.h"

#include "Shot.h"

#include "LangIds.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

namespace
{

// The layer takes ownership; the returned pointer only refers to the zone and is good for as long
// as the layer holds it.
CDrawRect* AddZone(CLstZones& layer, const CRect& r, int id, bool arena = false)
{
    auto zone = std::make_unique<CDrawRect>(r);
    zone->SetId(id);
    zone->SetName(wxString::Format("Z%d", id));
    zone->SetArena(arena);
    return layer.AddZone(std::move(zone));
}

// The arenas page of a protocol of 640 x 480 with an arena (0, 0)-(100, 50), a zone and a ruler.
struct ArenasPage : testing::Test
{
    // The current draw shape is shared by the whole program, so it is put back to selecting before
    // anything is built. The page itself is left to Open.
    void SetUp() override
    {
        SetCurrentDrawShape(kShapeSelect);
        layer.m_Width = 640;
        layer.m_Height = 480;
        layer.m_bAdjustable = true;
        layer.m_MainArenaName = LangString(IDS_MAIN_ARENA);
        arena = AddZone(layer, {0, 0, 100, 50}, 1, true);
        zone = AddZone(layer, {20, 10, 40, 30}, 2);
        CDrawRect* ruler = AddZone(layer, {10, 470, 110, 470}, 3);
        ruler->SetTypeRect(ZoneKind::Ruler);
        frame = new wxFrame(nullptr, wxID_ANY, "arenas", wxDefaultPosition, wxSize(1100, 700));
        picture = new CMyPict(frame, wxID_ANY, wxPoint(500, 0), wxSize(640, 480), false);
        const cv::Mat image(480, 640, CV_8UC3, cv::Scalar(40, 80, 120));
        picture->SetImage(&image, 0, true);
        picture->m_pZones = &layer;
        picture->SetNotifyWindow(&sink);
    }
    void Open()
    {
        // The placement page is the editor's: a plain one here, told which arena it places.
        page = new CViewArena(frame, protocol, picture, &engine, nullptr,
                              [this](wxWindow* parent)
                              {
                                  tArenaAdjustPage adjust;
                                  adjust.m_pWindow = new wxPanel(parent);
                                  adjust.m_Attach = [this](CAdjustArena*, int index) { placed = index; };
                                  return adjust;
                              });
        page->SetSize(0, 0, 480, 680);
        frame->Show();
    }
    // The picture points into the fixture's protocol, so those links are cut before the frame and
    // its children go. A test that deletes the picture itself must null the member, or this would
    // touch a dead window.
    void TearDown() override
    {
        if (picture != nullptr)
        {
            picture->m_pZones = nullptr;
            picture->m_pAdjustArena = nullptr;
        }
        testlib::DestroyNow(frame);
    }
    // Reads the text from the list control itself, not from the layer, so a row the page forgot to
    // refresh shows up. The mask is what makes GetItem fill in the text.
    wxString Cell(long row, int column) const
    {
        wxListItem item;
        item.SetId(row);
        item.SetColumn(column);
        item.SetMask(wxLIST_MASK_TEXT);
        page->GetList()->GetItem(item);
        return item.GetText();
    }

    CProtocol protocol;
    // The same object the page reaches through protocol, so a change made here is one the page
    // works on.
    CLstZones& layer = protocol.m_Zones;
    CDrawRect* arena = nullptr;
    CDrawRect* zone = nullptr;
    CVideoEngine engine;
    wxFrame* frame = nullptr;
    CMyPict* picture = nullptr;
    CViewArena* page = nullptr;
    // Starts at a value that is no index, so a test expecting 0 passes only once m_Attach has run.
    int placed = -2;
    // Receives the picture's notifications and has no handler bound, so the page reacts only to
    // what a test calls or posts.
    wxEvtHandler sink;
    testlib::UiRecorder ui;
};

TEST_F(ArenasPage, AddedArenasAreNumberedFromTwoWithTheMainArenasPlace)
{
    Open();
    // The main arena has a row even with no secondary arena; the plain zone and the ruler have
    // none.
    ASSERT_EQ(page->GetList()->GetItemCount(), 1);
    EXPECT_EQ(page->GetChosenRow(), 0);
    EXPECT_TRUE(page->IsZonesPageShown());
    page->AddSecondaryArena();
    page->AddSecondaryArena();
    ASSERT_EQ(layer.m_SecondaryArenas.size(), 2u);
    const wxString word = LangString(IDS_ARENA_COLUMN);
    EXPECT_EQ(layer.m_SecondaryArenas[0].m_Name, word + " - 2");
    EXPECT_EQ(layer.m_SecondaryArenas[1].m_Name, word + " - 3");
    EXPECT_EQ(layer.m_SecondaryArenas[1].m_Rect, (CRect{0, 0, 100, 50}));
    // The arena rectangle includes its right and bottom edges.
    EXPECT_EQ(Cell(2, 1), "0 * 0");
    EXPECT_EQ(Cell(2, 2), "101 * 51");
    EXPECT_EQ(page->GetChosenRow(), 2);
    EXPECT_FALSE(page->IsZonesPageShown());
    // The new row's name is open for typing.
    ASSERT_NE(page->GetList()->GetEditControl(), nullptr);
    // True drops the typed text. Pending events are then run so that nothing queued by the edit is
    // left for the teardown.
    page->GetList()->EndEditLabel(true);
    wxTheApp->ProcessPendingEvents();
}

TEST_F(ArenasPage, TheMainArenasSizeIsCountedAsTheZonesListCountsIt)
{
    struct Case
    {
        const char* what;
        bool polygon;
        const char* size;
    };
    // A drawn box covers both its edges; a polygon's vertices are its extent.
    for (const Case& c : {Case{"rectangle", false, "101 * 51"}, Case{"polygon", true, "100 * 50"}})
    {
        SCOPED_TRACE(c.what);
        CDrawObj* shown = arena;
        if (c.polygon)
        {
            // The arena flag is taken off the rectangle first, so that the polygon is the layer's
            // one arena.
            arena->SetArena(false);
            auto polygon = std::make_unique<CDrawPoly>(CRect{});
            // The x values run from 0 to 100 and the y values from 0 to 50, giving 100 * 50, where
            // the rectangle with the same bounds counts 101 * 51.
            for (const CPoint& p : {CPoint{0, 0}, CPoint{100, 0}, CPoint{50, 50}})
                polygon->AddVertex(p, nullptr);
            polygon->SetId(9);
            polygon->SetArena(true);
            shown = layer.AddZone(std::move(polygon));
        }
        Open();
        EXPECT_EQ(c.size, Cell(0, 2));
        EXPECT_EQ(page->GetZonesPage()->GetList()->GetCellText(0, CDrawObjListCtrl::kColDimension),
                  Cell(0, 2));
        // Moved on the zones page: the row follows, counted the same way.
        shown->MoveTo({10, 20, 110, 70}, nullptr);
        // The target box is again 100 by 50, so only the position text may change. The message is
        // queued, and the row is refreshed only when pending events run.
        platform::PostAppMessage(page, kMsgArenaPlaced);
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ("10 * 20", Cell(0, 1));
        EXPECT_EQ(c.size, Cell(0, 2));
        // Both cases share the frame and the picture, so the first page has to go before Open
        // makes another.
        page->Destroy();
        page = nullptr;
    }
}

TEST_F(ArenasPage, ZonesFitIntoTheChosenArenaAndComeBackExactly)
{
    layer.m_SecondaryArenas.push_back({"B", {200, 100, 400, 200}});
    Open();
    page->SelectRow(1);
    EXPECT_EQ(page->GetChosenRow(), 1);
    EXPECT_EQ(arena->m_Position, (CRect{200, 100, 400, 200}));
    // The arena grows from 100 x 50 to 200 x 100, a factor of 2 each way, so the left edge goes
    // from 20 to 200 + 20 * 2 = 240.
    EXPECT_EQ(zone->m_Position.left, 240);
    EXPECT_EQ(picture->GetMode(), kPictArenaOther);
    // Row 0 is the main arena, so row 1 stands for index 0 of m_SecondaryArenas.
    EXPECT_EQ(placed, 0);
    EXPECT_TRUE(page->GetAdjustPage()->IsShown());
    page->SelectMainArena();
    EXPECT_EQ(page->GetChosenRow(), 0);
    EXPECT_EQ(arena->m_Position, (CRect{0, 0, 100, 50}));
    EXPECT_EQ(zone->m_Position, (CRect{20, 10, 40, 30}));
    EXPECT_EQ(picture->GetMode(), kPictZones);
    Shot(frame, "arenas-page");
}

// A window destroys its children in the order they were made, so the editor's picture can go
// before the page that places arenas on it (the sanitizer build shows the page's reading of it).
TEST_F(ArenasPage, APageOutlivingItsPictureLeavesItAlone)
{
    layer.m_SecondaryArenas.push_back({"B", {200, 100, 400, 200}});
    Open();
    page->SelectRow(1);
    ASSERT_EQ(picture->GetMode(), kPictArenaOther);
    delete picture;
    // Tells TearDown to leave the deleted picture alone; the page deleted next must do the same by
    // itself.
    picture = nullptr;
    delete page;
    page = nullptr;
}

TEST_F(ArenasPage, NamesAreNeitherEmptyNorHoldTheStoredSeparators)
{
    Open();
    const wxString name = layer.m_MainArenaName;
    for (const wxString& refused : {wxString(), wxString("Cage|B"), wxString("Cage;B")})
    {
        EXPECT_FALSE(page->RenameRow(0, refused));
        EXPECT_EQ(layer.m_MainArenaName, name);
    }
    ASSERT_EQ(ui.Boxes().size(), 3u);
    EXPECT_EQ(ui.Boxes()[0].text, LangString(IDS_PLEASE_ENTER_A_NAME));
    EXPECT_EQ(ui.Boxes()[1].text, LangString(IDS_MSG_NAME_SEPARATORS));
    EXPECT_TRUE(page->RenameRow(0, "Cage's side"));
    EXPECT_EQ(layer.m_MainArenaName, "Cage's side");
    // Written and read back, the stored text keeps it.
    CLstZones read;
    // The name goes through the stored form and back, which shows that an apostrophe needs no
    // refusal.
    read.ParseSecondaryArenas(layer.FormatSecondaryArenas());
    EXPECT_EQ(read.m_MainArenaName, "Cage's side");
}

TEST(SecondaryArenaUse, AnArenaIsInUseByItsTestsAndAnimalsOrByThoseAfterIt)
{
    CExperiment experiment;
    auto test = std::make_unique<CInfosTest>();
    test->m_Id = 7;
    test->m_IdProtocol = 4;
    test->m_IdArena = 1;
    experiment.Tests().Put(7, std::move(test));
    auto animal = std::make_unique<CAnimal>();
    animal->m_IdDefaultProtocol = 5;
    animal->m_IdDefaultArena = 0;
    experiment.Animals().Add(std::move(animal));
    struct Case
    {
        int protocol, index;
        bool orAbove, used;
    };
    // The test uses arena 1 of protocol 4 and the animal arena 0 of protocol 5. So {4, 0} is free
    // by itself but used with orAbove, because 1 lies above 0, while {4, 2} with orAbove finds
    // nothing. Protocol 6 has no user, whatever the index.
    for (const Case c : {Case{4, 1, false, true}, Case{4, 0, false, false}, Case{4, 0, true, true},
                         Case{4, 2, true, false}, Case{5, 0, false, true}, Case{6, 0, true, false}})
        EXPECT_EQ(IsSecondaryArenaInUse(experiment, c.protocol, c.index, c.orAbove), c.used)
            << c.protocol << " " << c.index << " " << c.orAbove;
}

TEST_F(ArenasPage, KeysTypedIntoAnArenasNameLeaveTheZonesAlone)
{
    Open();
    wxTheApp->ProcessPendingEvents();
    // With a zone selected, a Delete or Left that slipped past the name's edit control would have
    // something to act on.
    picture->Select(zone, false);
    page->GetList()->EditLabel(0);
    ASSERT_NE(page->GetList()->GetEditControl(), nullptr);
    for (const int key : {int(WXK_DELETE), int(WXK_LEFT)})
    {
        wxKeyEvent press(wxEVT_CHAR_HOOK);
        press.m_keyCode = key;
        EXPECT_FALSE(page->OnKey(press)) << key;
    }
    EXPECT_TRUE(ui.Boxes().empty()) << "no question of deleting zones";
    EXPECT_EQ(zone, layer.FindObjectById(2));
    EXPECT_EQ(zone->m_Position, (CRect{20, 10, 40, 30}));
    page->GetList()->EndEditLabel(true);
    wxTheApp->ProcessPendingEvents();

    // Out of the name, Delete is the zones page's again.
    wxKeyEvent press(wxEVT_CHAR_HOOK);
    press.m_keyCode = WXK_DELETE;
    page->GetZonesPage()->GetList()->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_TRUE(page->OnKey(press));
    EXPECT_EQ(1u, ui.Boxes().size());
}

} // namespace
