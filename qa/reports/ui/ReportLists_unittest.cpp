/*
 * Exercises the report lists and their header, mostly through real windows: lists are created in a
 * shown frame, sent synthetic events, then checked by their state, their written text or the
 * pixels of an off-screen drawing. ListFixture holds the frame, the experiment the lists point to
 * and the messages reaching the panel; one derived fixture adds rows with check boxes and
 * alignment marks, another a multi-line header. The column tests follow a stored layout text into
 * column records, whose visible entries become the shown columns. The interface language outlives
 * a test, so those that switch it finish by setting 1033 again.
 */
#include "controls/BigHeaderCtrl.h"
#include "controls/InPlaceEdit.h"
#include "controls/ListCtrlCol.h"
#include "reports/ui/FFListCtrl.h"

#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/TestRecord.h"
#include "platform/AppMessage.h"
#include "testlib/GuiPump.h"
#include "testlib/WxPrint.h"

#include "controls/Pixels.h"
#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/arrstr.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <chrono>
#include <map>
#include <optional>

using namespace std::chrono_literals;

namespace
{

// Draws the list's body off screen at its current client size, so a test can look at pixels
// without waiting for a paint event. Any area DrawBodyTo leaves alone stays black and stands out
// from a light window colour.
wxImage DrawnBody(CReportList& list)
{
    wxBitmap bitmap = Filled(list.GetBody()->GetClientSize(), *wxBLACK);
    {
        // The inner scope destroys the DC, which releases the bitmap, before the bitmap is
        // converted to an image.
        wxMemoryDC dc(bitmap);
        list.DrawBodyTo(dc);
    }
    return bitmap.ConvertToImage();
}

// Gives the ids of all column records in stored order, hidden ones included, unlike
// m_DisplayedIds, which the tests compare with the shown columns alone.
std::vector<int> RecordIds(const CColumnArray& columns)
{
    std::vector<int> ids;
    for (const auto& column : columns)
        ids.push_back(column->m_nId);
    return ids;
}

// Base of the window tests. The lists are children of the panel, so destroying the frame destroys
// those a test has not destroyed itself. The experiment is a member and therefore outlives the
// frame, which matters because the lists keep a raw pointer to it.
struct ListFixture : testing::Test
{
    ListFixture()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Lists", wxPoint(20, 20), wxSize(700, 400));
        panel = new wxPanel(frame);
        panel->Bind(platform::EVT_APP_MESSAGE, &ListFixture::Record, this);
        frame->Show();
    }
    ~ListFixture() override
    {
        // Unbinding comes first so that no message can reach Record while the windows are being
        // torn down. The arguments must match those given to Bind.
        panel->Unbind(platform::EVT_APP_MESSAGE, &ListFixture::Record, this);
        testlib::DestroyNow(frame);
    }
    void Record(wxThreadEvent& event) { messages.push_back(platform::GetAppMessage(event)); }

    // Builds a list from a stored layout text. The experiment is set before SetColumns because the
    // choice of shown columns depends on the current test's protocol; call SetHeadDetection before
    // this when a test needs the head columns.
    CFFListCtrl* MakeSampleList(const wxString& layout)
    {
        auto* list = new CFFListCtrl(panel, 1128, wxPoint(0, 0), wxSize(680, 300));
        list->m_pExperiment = &experiment;
        list->SetColumns(layout);
        return list;
    }
    // The current test's protocol detects the head or not.
    void SetHeadDetection(bool on)
    {
        // Clearing first leaves a single protocol with id 5 however often this is called. The
        // current test then refers to it by that id.
        experiment.Protocols().Clear();
        auto protocol = std::make_unique<CProtocol>();
        protocol->m_Id = 5;
        protocol->m_HeadDetection = on;
        experiment.Protocols().Add(std::move(protocol));
        experiment.m_CurrentTest.m_Id = 7;
        experiment.m_CurrentTest.m_IdProtocol = 5;
    }
    // Sends a header event straight to the header's handlers, without a mouse. The one value fills
    // both the new order and the width: a reorder test reads it as a target position, a resize
    // test as pixels.
    static void Header(CReportList* list, wxEventType type, int column, int value)
    {
        wxHeaderCtrlEvent event(type, list->GetHeader()->GetId());
        event.SetEventObject(list->GetHeader());
        event.SetColumn(column);
        event.SetNewOrder(unsigned(value));
        event.SetWidth(value);
        list->GetHeader()->ProcessWindowEvent(event);
    }
    // Sends a left press to the list's body and returns once its handlers have run. The point is
    // in body coordinates, as GetCellRect gives them. Messages the press causes may still be
    // queued, so callers pump events before looking at them.
    static void Press(CReportList* list, const wxPoint& point)
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.m_x = point.x;
        event.m_y = point.y;
        event.SetEventObject(list->GetBody());
        list->GetBody()->ProcessWindowEvent(event);
    }

    wxFrame* frame;
    wxPanel* panel;
    // Declared as a value, so it is destroyed only after the destructor body has destroyed the
    // frame and its lists.
    CExperiment experiment;
    std::vector<platform::AppMessage> messages;
};

// Checks how SetColumns completes a layout: stored columns keep their order, visibility and width,
// and each missing default id is appended in default order with its default visibility.
TEST_F(ListFixture, AStoredLayoutGainsTheDefaultColumnsItLacks)
{
    struct Case
    {
        const char* what;
        wxString layout;
        std::vector<int> records;
        std::vector<int> shown;
    };
    // The default order is not numeric: 20 comes before 19 and 25 before 24. In the older layout
    // below, 13, 12 and 14 are stored, so the remaining thirteen ids follow them in exactly this
    // order.
    const std::vector<int> defaults = {12, 13, 14, 15, 16, 17, 18, 20, 19, 21, 22, 23, 25, 24, 37, 38};
    const Case cases[] = {
        {"no layout: the default", "", defaults, {12, 13, 23, 25, 24}},
        // The default's visible columns it lacks come in shown.
        {"an older layout",
         "1:13:1:120|1:12:2:50|0:14:1:50|",
         {13, 12, 14, 15, 16, 17, 18, 20, 19, 21, 22, 23, 25, 24, 37, 38},
         {13, 12, 23, 25, 24}},
        {"a layout without 38",
         "1:12:2:50|1:13:1:100|0:14:1:50|0:15:1:50|0:16:1:80:1:-1:2:2|0:17:1:80:1:-1:2:2|"
         "0:18:1:100|0:20:1:100|0:19:1:100|0:21:1:80:1:-1:2:2|0:22:1:80:1:-1:2:2|"
         "1:23:1:100|1:25:1:100|1:24:1:100|0:37:1:60|",
         defaults,
         {12, 13, 23, 25, 24}},
    };
    for (const Case& c : cases)
    {
        auto* list = MakeSampleList(c.layout);
        EXPECT_EQ(RecordIds(list->m_Columns), c.records) << c.what;
        EXPECT_EQ(list->m_DisplayedIds, c.shown) << c.what;
        EXPECT_EQ(list->GetColumnCount(), int(c.shown.size())) << c.what;
        // Destroyed in each round so that the next case does not put a second list with the same
        // id on the panel.
        list->Destroy();
    }
    // Only 13 is stored, so 38, the last default, ends up last in the records: hidden and 60 wide.
    // Column 0 is 13 and keeps its stored 120.
    auto* list = MakeSampleList("1:13:1:120|");
    const tColVisible* head = list->m_Columns.back().get();
    EXPECT_EQ(head->m_nId, 38);
    EXPECT_FALSE(head->m_bVisible);
    EXPECT_EQ(head->m_nWidth, 60);
    EXPECT_EQ(list->GetColumnWidth(0), 120) << "the stored width";
    EXPECT_EQ(list->GetColumnTitle(0), LangString(104));
}

TEST_F(ListFixture, HeadColumnsNeedTheProtocolsHeadDetection)
{
    // Contains every default id, so nothing is appended, and marks only 12, 37 and 38 visible. The
    // shown columns therefore differ between cases only by the two head columns.
    const wxString layout = "1:12:2:50|1:37:1:60|1:38:1:70|0:13:1:100|0:14:1:50|0:15:1:50|0:16:1:80:1:-1:2:2|"
                            "0:17:1:80:1:-1:2:2|0:18:1:100|0:20:1:100|0:19:1:100|0:21:1:80:1:-1:2:2|"
                            "0:22:1:80:1:-1:2:2|0:23:1:100|0:25:1:100|0:24:1:100|";
    struct Case
    {
        const char* what;
        std::optional<bool> detection;
        std::vector<int> shown;
        bool enabled;
    };
    const Case cases[] = {
        {"no current test", std::nullopt, {12}, false},
        {"a protocol without head detection", false, {12}, false},
        {"a protocol with head detection", true, {12, 37, 38}, true},
    };
    for (const Case& c : cases)
    {
        // An id of -1 means no current test. It has to be reset for each case, since
        // SetHeadDetection sets it to 7 and the experiment lasts for the whole test.
        experiment.m_CurrentTest.m_Id = -1;
        if (c.detection)
            SetHeadDetection(*c.detection);
        auto* list = MakeSampleList(layout);
        EXPECT_EQ(list->m_DisplayedIds, c.shown) << c.what;
        // The stored wish to show the head columns stays true in all three cases; only
        // m_bHeadColumnsEnabled follows the protocol. A layout thus keeps its head columns while
        // they cannot be shown.
        EXPECT_TRUE(list->m_bHeadColumnsShown) << c.what;
        EXPECT_EQ(list->m_bHeadColumnsEnabled, c.enabled) << c.what;
        if (c.enabled)
        {
            // Column 12 takes index 0, so 37 and 38 are at 1 and 2, and index 2 has the 70 pixels
            // stored for 38.
            EXPECT_EQ(list->GetColumnTitle(1), "Head X");
            EXPECT_EQ(list->GetColumnTitle(2), "Head Y");
            EXPECT_EQ(list->GetColumnWidth(2), 70);
        }
        list->Destroy();
    }
}

// MoveColumn takes shown positions, not ids, and puts the column before or after the target. It
// returns false and leaves the order alone when the column is already there or when a position
// lies outside the shown columns.
TEST_F(ListFixture, MovingAColumnRefusesMovesThatChangeNothing)
{
    struct Case
    {
        int from, to;
        bool before;
        bool moved;
        std::vector<int> shown;
    };
    // Shown: 12, 13, 23, 25, 24.
    const Case cases[] = {
        {2, 0, true, true, {23, 12, 13, 25, 24}},   {0, 4, false, true, {13, 23, 25, 24, 12}},
        {0, 1, false, true, {13, 12, 23, 25, 24}},  {3, 2, true, true, {12, 13, 25, 23, 24}},
        {1, 1, true, false, {12, 13, 23, 25, 24}},  {2, 1, false, false, {12, 13, 23, 25, 24}},
        {2, 3, true, false, {12, 13, 23, 25, 24}},  {-1, 2, true, false, {12, 13, 23, 25, 24}},
        {0, 5, false, false, {12, 13, 23, 25, 24}},
    };
    for (const Case& c : cases)
    {
        auto* list = MakeSampleList("");
        EXPECT_EQ(list->MoveColumn(c.from, c.to, c.before), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(list->m_DisplayedIds, c.shown) << c.from << "->" << c.to;
        // The records follow: rebuilt, the list shows the same order.
        list->BuildColumns();
        EXPECT_EQ(list->m_DisplayedIds, c.shown) << c.from << "->" << c.to << " rebuilt";
        list->Destroy();
    }
}

// Follows a user's change through the whole round trip: header event, shown columns, records,
// layout text and a second list built from that text.
TEST_F(ListFixture, AHeaderDragAndAResizeLastInTheStoredLayout)
{
    auto* list = MakeSampleList("1:12:2:50|1:13:1:100|1:23:1:90|");
    ASSERT_EQ(list->m_DisplayedIds, (std::vector<int>{12, 13, 23, 25, 24}));
    // The third header dropped before the first.
    Header(list, wxEVT_HEADER_END_REORDER, 2, 0);
    EXPECT_EQ(list->m_DisplayedIds, (std::vector<int>{23, 12, 13, 25, 24}));
    EXPECT_EQ(list->GetColumnTitleLine(0), GetListColumnTitle(list->m_Columns, 23, true, nullptr));
    EXPECT_EQ(list->GetColumnWidth(0), 90);
    Header(list, wxEVT_HEADER_END_RESIZE, 1, 75);
    EXPECT_EQ(list->GetColumnWidth(1), 75);
    // Only the beginning is compared, because the default columns missing from the layout follow
    // the three stored ones. The 75 belongs to 12, which the drag had moved to index 1 before the
    // resize.
    EXPECT_TRUE(ColumnArrayToText(list->m_Columns).StartsWith("1:23:1:90|1:12:2:75|1:13:1:100|"))
        << ColumnArrayToText(list->m_Columns);
    // Reopened from what the owner stores.
    auto* reopened = MakeSampleList(ColumnArrayToText(list->m_Columns));
    EXPECT_EQ(reopened->m_DisplayedIds, (std::vector<int>{23, 12, 13, 25, 24}));
    EXPECT_EQ(reopened->GetColumnWidth(1), 75);
}

// Keeps what a list writes to a sheet, keyed by row and column. A number is stored as the word
// "number", so a header cell written as a number instead of text would fail the comparison with
// the expected titles.
struct RecordingSheet : CExportSheet
{
    void WriteText(int row, int column, const wxString& text) override { cells[{row, column}] = text; }
    void WriteNumber(int row, int column, double) override { cells[{row, column}] = "number"; }
    std::map<std::pair<int, int>, wxString> cells;
};

TEST_F(ListFixture, TheHeaderIsWrittenToASheetRowAndATextLine)
{
    auto* list = MakeSampleList("1:12:2:50|1:13:1:100|1:38:1:60|1:23:1:90|");
    RecordingSheet sheet;
    int row = 4;
    // The row is passed by reference: the header goes into row 4 and the variable is moved on to
    // 5, the next free row.
    list->WriteHeaderToSheet(sheet, row);
    EXPECT_EQ(row, 5);
    // Head column 38 is not shown without head detection; 25 and 24 come from the default.
    ASSERT_EQ(list->m_DisplayedIds, (std::vector<int>{12, 13, 23, 25, 24}));
    std::map<std::pair<int, int>, wxString> expected;
    wxString line = "before\n";
    // Builds both expected results in one pass: a cell for each shown column in row 4, and a text
    // line in which every title, the last one too, is followed by the separator.
    for (int i = 0; i < 5; ++i)
    {
        // One line each, the unit after the name as the header's second line has it.
        const wxString title =
            GetListColumnTitle(list->m_Columns, list->m_DisplayedIds[size_t(i)], true, nullptr);
        expected[{4, i}] = title;
        line << title << ";";
        EXPECT_FALSE(title.empty()) << i;
    }
    // Comparing whole maps also catches cells written in excess. It must come before the lookups
    // below, since indexing a map adds a missing key.
    EXPECT_EQ(sheet.cells, expected);
    EXPECT_EQ(sheet.cells[std::pair(4, 0)], LangString(272));
    EXPECT_EQ(sheet.cells[std::pair(4, 1)], LangString(104));

    wxString text = "before\n";
    list->WriteHeaderToText(text, ';');
    // The header is appended to the text already there and closed with a line break.
    EXPECT_EQ(text, line + "\n");
}

// In a pane narrower than the columns' stored widths every title still shows whole: its unit goes
// under its name and no column is narrower than its title, not even once dragged narrower.
TEST_F(ListFixture, EveryTitleShowsWholeWithItsUnitUnderItsName)
{
    for (const int language : {1033, 1036})
    {
        // Set before the list is built, because the titles and the widths that depend on them are
        // made for the language in force at that moment.
        AppCore().m_Language.SetInterfaceLanguage(language);
        auto* list = MakeSampleList("");
        ASSERT_EQ(list->m_DisplayedIds, (std::vector<int>{12, 13, 23, 25, 24}));
        EXPECT_EQ(list->GetHeader()->m_nLineCount, 2) << language;
        // Width in pixels of a title's longest line, measured with the header's own font. The '\0'
        // turns off wxSplit's escape character, so a backslash in a title would be kept as it is.
        const auto widest = [list](int column)
        {
            int width = 0;
            for (const wxString& line : wxSplit(list->GetColumnTitle(column), '\n', '\0'))
                width = std::max(width, list->GetHeader()->GetTextExtent(line).x);
            return width;
        };
        for (int i = 0; i < list->GetColumnCount(); ++i)
        {
            const wxString title = list->GetColumnTitle(i);
            EXPECT_LE(title.Freq('\n'), 1) << title;
            // The header draws a title inset by 5 pixels on each side.
            EXPECT_LE(widest(i) + 10, list->GetColumnWidth(i)) << language << " " << title;
        }
        // The distance: its unit under its name.
        EXPECT_TRUE(list->GetColumnTitle(2).Contains("\n( ")) << list->GetColumnTitle(2);
        // A width of 12 is far too small for the title; the next check allows the column to stop
        // only at the widest line plus the 10 pixels of inset.
        Header(list, wxEVT_HEADER_END_RESIZE, 2, 12);
        EXPECT_LE(widest(2) + 10, list->GetColumnWidth(2)) << "dragged narrower, it stops at its title";
        list->Destroy();
    }
    // The language belongs to the application object, not to the fixture, so it would otherwise
    // carry over into later tests.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

TEST_F(ListFixture, WhileAnAnalysisRunsTheListShowsANoticeInsteadOfItsRows)
{
    auto* list = MakeSampleList("");
    // The callback receives the column's id, not its shown position: cell (3, 1) asks for id 13,
    // the second shown column, and gives "3-13".
    list->m_CellText = [](long row, int id) { return wxString::Format("%ld-%d", row, id); };
    list->SetItemCount(40);
    EXPECT_EQ(list->GetItemText(3, 1), "3-13");
    bool analysing = false;
    // The list asks this callback when it draws, so changing the flag is enough for the next
    // drawing to differ. The lambda refers to a local variable, so it must be removed from the
    // list before the test returns.
    list->m_IsAnalysisRunning = [&] { return analysing; };
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    const int height = list->GetBody()->GetClientSize().y;
    ASSERT_GT(height, 100);

    // Rows: text from the top, in the first column among the rest.
    const auto rows = InkRows(DrawnBody(*list), window, 5, 45);
    // With rows drawn, the first ink lies within the first row's height, near the top; this is the
    // contrast to the notice, whose ink is centred in the body.
    EXPECT_LT(rows.first, list->GetRowHeight());

    analysing = true;
    const wxImage notice = DrawnBody(*list);
    const auto [first, last] = InkRows(notice, window);
    ASSERT_GE(first, 0) << "the notice is drawn";
    EXPECT_NEAR((first + last) / 2.0, height / 2.0, 3) << "centred, no rows";
    EXPECT_LT(last - first, 2 * list->GetCharHeight()) << "one line";
    // Grey text: no pixel darker than its colour.
    for (int y = first; y <= last; ++y)
        for (int x = 0; x < notice.GetWidth(); ++x)
            ASSERT_GE(notice.GetRed(x, y), 0x60) << x << "," << y;
    // The frame may still paint after the test.
    list->m_IsAnalysisRunning = nullptr;
}

// The list handles Up and Down itself and passes the other keys tried here on to the application's
// top window, in the order they were pressed.
TEST_F(ListFixture, KeysOtherThanUpAndDownGoToTheMainWindow)
{
    auto* list = MakeSampleList("");
    list->m_CellText = [](long, int) { return wxString("1"); };
    list->SetItemCount(10);
    list->SetItemState(4, CReportList::STATE_SELECTED | CReportList::STATE_FOCUSED, ~0u);
    wxWindow* previous = wxTheApp->GetTopWindow();
    // The fixture's frame stands in as the top window so that forwarded keys can be recorded. The
    // previous one is put back before the fixture destroys the frame.
    wxTheApp->SetTopWindow(frame);
    std::vector<int> received;
    // Kept in a variable because Unbind has to be given the same functor object as Bind; a second,
    // identical lambda would not match.
    auto record = [&](wxKeyEvent& event) { received.push_back(event.GetKeyCode()); };
    frame->Bind(wxEVT_KEY_DOWN, record);
    for (int key : std::vector<int>{WXK_DOWN, WXK_DOWN, WXK_UP, WXK_DELETE, int('E'), WXK_PAGEDOWN})
    {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(list->GetBody());
        list->GetBody()->ProcessWindowEvent(event);
    }
    // Waits for the three forwarded keys but at most one second, so a key that never arrives shows
    // up as a failed comparison, not as a hang.
    testlib::PumpUntil([&] { return received.size() >= 3; }, 1s);
    frame->Unbind(wxEVT_KEY_DOWN, record);
    wxTheApp->SetTopWindow(previous);
    EXPECT_EQ(received, (std::vector<int>{WXK_DELETE, int('E'), WXK_PAGEDOWN}));
    // From row 4, Down, Down, Up goes through 5 and 6 and back to 5. Page Down was passed on, so
    // it did not move the selection.
    EXPECT_EQ(list->GetSelectedItems(), std::vector<long>{5});
}

// Adds a list with check boxes in its first column and alignment marks in its second. The image
// list belongs to the fixture and the list only points to it, hence the pointer is cleared before
// the images go.
struct ColumnChoiceFixture : ListFixture
{
    ColumnChoiceFixture()
    {
        // The order is the image index the list uses: 0 for an empty box, 1 for a ticked one, 2
        // for a mark that is off and 3 for the mark that is on. Plain colours let a single pixel
        // tell them apart.
        const wxColour colours[] = {*wxWHITE, *wxBLACK, wxColour(180, 180, 180), wxColour(0, 160, 0)};
        for (const wxColour& colour : colours)
            images.Add(Filled(wxSize(16, 16), colour));
        list = new CListCtrlCol(panel, 1300, wxPoint(0, 0), wxSize(400, 250));
        list->InsertColumn(0, "Column", CReportList::ALIGN_LEFT, 200);
        list->InsertColumn(1, "Alignment", CReportList::ALIGN_CENTRE, 100);
        list->m_pImageList = &images;
        // Comes after the columns are inserted, since the rows fill the text of column 1.
        FillRows();
    }
    // Rows A to E: alignments L R L R L, data 1 to 5, A ticked, D selected.
    void FillRows()
    {
        // Emptying the list first makes this a full reset, so tests can call it again between
        // cases.
        list->DeleteAllItems();
        for (int i = 0; i < 5; ++i)
        {
            const long item = list->InsertItem(i, wxString(char('A' + i)));
            list->SetItemText(item, 1, i % 2 ? "R" : "L");
            list->SetItemData(item, wxUIntPtr(i + 1));
        }
        list->SetChecked(0, true);
        list->SetItemState(3, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
    }
    // Writes each row as label, alignment, data, then x if ticked and s if selected, with a space
    // after it. "DR4s " is row D, aligned right, data 4, selected. One comparison thus shows
    // whether everything in a row moved together.
    wxString Rows() const
    {
        wxString rows;
        for (long i = 0; i < list->GetItemCount(); ++i)
        {
            rows << list->GetItemText(i, 0) << list->GetItemText(i, 1) << long(list->GetItemData(i));
            rows << (list->IsChecked(i) ? "x" : "")
                 << (list->GetItemState(i, CReportList::STATE_SELECTED) ? "s" : "") << " ";
        }
        return rows;
    }
    // The frame goes with the base fixture, after the image list: the list must not paint with it.
    ~ColumnChoiceFixture() override { list->m_pImageList = nullptr; }

    wxImageList images{16, 16, false, 4};
    CListCtrlCol* list;
};

// MoveItem and SwapItems must carry texts, data, tick and selection along, and must return false
// without changing the rows when the request is out of range or has no effect.
TEST_F(ColumnChoiceFixture, MovedAndSwappedRowsTakeTheirDataStateAndTexts)
{
    const wxString start = "AL1x BR2 CL3 DR4s EL5 ";
    struct Case
    {
        const char* what;
        bool swap;
        int a, b;
        bool before;
        bool done;
        const char* rows;
    };
    // A null in the last field means the rows must equal the starting ones. For swaps the before
    // field is not used. Moving 0 after 2 gives B, C, A, D, E, with A still ticked.
    const Case cases[] = {
        {"first after the third", false, 0, 2, false, true, "BR2 CL3 AL1x DR4s EL5 "},
        {"last before the first", false, 4, 0, true, true, "EL5 AL1x BR2 CL3 DR4s "},
        {"fourth before the second", false, 3, 1, true, true, "AL1x DR4s BR2 CL3 EL5 "},
        {"onto itself", false, 2, 2, true, false, nullptr},
        {"after the row before it", false, 2, 1, false, false, nullptr},
        {"before the row after it", false, 2, 3, true, false, nullptr},
        {"outside the rows", false, 5, 0, true, false, nullptr},
        {"swap first and fourth", true, 0, 3, false, true, "DR4s BR2 CL3 AL1x EL5 "},
        {"swap a row with itself", true, 1, 1, false, false, nullptr},
        {"swap outside the rows", true, 0, 9, false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Rows(), start);
        const bool done = c.swap ? list->SwapItems(c.a, c.b) : list->MoveItem(c.a, c.b, c.before);
        EXPECT_EQ(done, c.done) << c.what;
        EXPECT_EQ(Rows(), c.rows ? wxString(c.rows) : start) << c.what;
        // Put the rows back for the next case.
        FillRows();
    }
}

// A press on a mark sends one message to the parent panel and leaves the selection alone; a press
// beside the marks sends none and selects the row as usual.
TEST_F(ColumnChoiceFixture, AClickOnAnAlignmentMarkTellsTheDialogAndKeepsTheSelection)
{
    EXPECT_EQ(list->GetRowHeight(), 18);
    const wxRect cell = list->GetCellRect(2, 1);
    ASSERT_EQ(cell.width, 100);
    ASSERT_EQ(cell.height, 18);
    struct Case
    {
        int x;
        int mark;
    };
    // Left 6..22, centre 42..58, right 78..94 from the cell's left.
    const Case cases[] = {{6, 0},  {22, 0},  {42, 2}, {50, 2},  {58, 2}, {78, 1},
                          {94, 1}, {30, -1}, {3, -1}, {70, -1}, {97, -1}};
    for (const Case& c : cases)
    {
        messages.clear();
        // Each case starts with row 3 selected and row 2 not, so a press in row 2 that changes the
        // selection can be told from one that does not.
        list->SetItemState(3, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
        list->SetItemState(2, 0, CReportList::STATE_SELECTED);
        Press(list, wxPoint(cell.x + c.x, cell.y + 9));
        // The condition is never true, so this pumps events for the full 5 ms. That is needed for
        // the misses, where there is no message to wait for.
        testlib::PumpUntil([] { return false; }, 5ms);
        if (c.mark < 0)
        {
            EXPECT_TRUE(messages.empty()) << c.x;
            EXPECT_EQ(list->GetSelectedItems(), std::vector<long>{2}) << c.x << ": the usual selection";
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << c.x;
        EXPECT_EQ(messages[0].message, WM_APP + 9);
        // wParam carries the row that was pressed and lParam the code of the mark.
        EXPECT_EQ(messages[0].wParam, 2);
        EXPECT_EQ(messages[0].lParam, c.mark) << c.x;
        EXPECT_EQ(list->GetSelectedItems(), std::vector<long>{3}) << c.x << ": the selection stays";
    }

    // Left of the label: the check box.
    const wxRect first = list->GetCellRect(1, 0);
    Press(list, wxPoint(first.x + 8, first.y + 9));
    EXPECT_TRUE(list->IsChecked(1));
    Press(list, wxPoint(first.x + 60, first.y + 9));
    EXPECT_TRUE(list->IsChecked(1)) << "a press on the label leaves the box";
    // Rows are 18 high, so row 3 starts at 54 and the point at 55 is just inside it.
    EXPECT_EQ(list->HitTest(wxPoint(5, 18 * 3 + 1)), 3);
}

TEST_F(ColumnChoiceFixture, MarksAreDrawnAtTheirPlacesAndColumnsKeepTheirMinimum)
{
    wxBitmap bitmap = Filled(list->GetBody()->GetClientSize(), *wxBLACK);
    {
        wxMemoryDC dc(bitmap);
        list->DrawBodyTo(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour on(0, 160, 0), off(180, 180, 180);
    // Row 0 is "L", row 1 "R".
    const wxRect left = list->GetCellRect(0, 1), right = list->GetCellRect(1, 1);
    // Samples the middle of each mark: its left edge plus 8. In the 100 wide cell these are 14, 50
    // and 86. Exactly one is in the "on" colour, at the left for "L" and at the right for "R".
    EXPECT_EQ(At(image, left.x + 6 + 8, left.y + 9), on);
    EXPECT_EQ(At(image, left.x + 50, left.y + 9), off);
    EXPECT_EQ(At(image, left.x + 100 - 22 + 8, left.y + 9), off);
    EXPECT_EQ(At(image, right.x + 100 - 22 + 8, right.y + 9), on);
    EXPECT_EQ(At(image, right.x + 6 + 8, right.y + 9), off);
    // Row 0's box is ticked, row 1's empty.
    const wxRect box = list->GetCellRect(0, 0), empty = list->GetCellRect(1, 0);
    EXPECT_EQ(At(image, box.x + 10, box.y + 9), *wxBLACK);
    EXPECT_EQ(At(image, empty.x + 10, empty.y + 9), *wxWHITE);

    list->InsertColumn(2, "Narrow", CReportList::ALIGN_LEFT, 30);
    // The minimum of 80 applies both when a column is inserted and when its header is dragged: 30
    // and 40 both become 80, while 120 is taken as given.
    EXPECT_EQ(list->GetColumnWidth(2), 80);
    Header(list, wxEVT_HEADER_END_RESIZE, 2, 40);
    EXPECT_EQ(list->GetColumnWidth(2), 80);
    Header(list, wxEVT_HEADER_END_RESIZE, 2, 120);
    EXPECT_EQ(list->GetColumnWidth(2), 120);
}

// ShortenText keeps a text only if it is strictly narrower than the width given: at full + 1 it
// comes back unchanged, at exactly full it is shortened.
TEST(ReportListText, ShortenedTextsEndInDotsAndFit)
{
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    // The font has to be set before measuring, since both the full width and the shortening depend
    // on it.
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxString longText = "Distance from previous frame";
    const int full = dc.GetTextExtent(longText).x;
    EXPECT_EQ(CReportList::ShortenText(dc, longText, full + 1), longText);
    for (int width : {full, full / 2, 30, 1})
    {
        const wxString shown = CReportList::ShortenText(dc, longText, width);
        EXPECT_TRUE(shown.EndsWith("...")) << width;
        const wxString kept = shown.Left(shown.length() - 3);
        EXPECT_TRUE(longText.StartsWith(kept)) << width;
        // At least one character stays in front of the dots, even when that does not fit, as at a
        // width of 1. With more characters kept, the result must be narrower than the limit.
        EXPECT_TRUE(kept.length() == 1 || dc.GetTextExtent(shown).x < width) << width << " " << shown;
    }
}

// Provides a list whose titles have two, one and three lines. Each column is 140 wide, so item 0
// covers x from 0 to 139 and item 1 from 140 to 279; the pixel positions in the tests rely on
// this.
struct HeaderFixture : ListFixture
{
    HeaderFixture()
    {
        list = new CReportList(panel, wxID_ANY, wxPoint(0, 0), wxSize(500, 200));
        list->InsertColumn(0, "Distance\n( cm )", CReportList::ALIGN_CENTRE, 140);
        list->InsertColumn(1, "Speed", CReportList::ALIGN_LEFT, 140);
        list->InsertColumn(2, "Total\ndistance\n( cm )", CReportList::ALIGN_RIGHT, 140);
        header = list->GetHeader();
    }
    wxImage Drawn()
    {
        wxBitmap bitmap = Filled(header->GetClientSize(), *wxBLACK);
        {
            wxMemoryDC dc(bitmap);
            header->Draw(dc);
        }
        return bitmap.ConvertToImage();
    }
    CReportList* list;
    CBigHeaderCtrl* header;
};

TEST_F(HeaderFixture, ATallHeaderDrawsALineInEachBand)
{
    const int one = header->GetBestSize().y;
    header->SetLineCount(2);
    EXPECT_EQ(header->GetBestSize().y, int(one * 1.5));
    header->SetLineCount(3);
    EXPECT_EQ(header->GetBestSize().y, int(one * 2.3));
    header->SetLineCount(2);
    // Applies the new best height to the child windows; the header's client size and the body's
    // position are read only after it.
    list->Layout();
    const int height = header->GetClientSize().y;
    ASSERT_EQ(height, int(one * 1.5));
    EXPECT_EQ(list->GetBody()->GetPosition().y, height) << "the rows start under the taller header";

    // The text is what differs from the same header without titles.
    const wxImage image = Drawn();
    for (int i = 0; i < 3; ++i)
        list->SetColumnTitle(i, wxString());
    const wxImage blank = Drawn();
    // Finds the first and last row in which the two drawings differ within the rectangle, right
    // and bottom excluded. It returns -1 for both if there is no difference, which the asserts
    // below catch before the middles are computed.
    auto textRows = [&](int left, int right, int top, int bottom)
    {
        int first = -1, last = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (At(image, x, y) != At(blank, x, y))
                {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        return std::pair{first, last};
    };
    // Two lines, one in each half of the first item.
    const auto top = textRows(10, 130, 0, height / 2);
    const auto bottom = textRows(10, 130, height / 2, height);
    ASSERT_GE(top.first, 0);
    ASSERT_GE(bottom.first, 0);
    EXPECT_NEAR((top.first + top.second) / 2.0, height / 4.0, 3);
    EXPECT_NEAR((bottom.first + bottom.second) / 2.0, height * 3 / 4.0, 3);
    // One line, centred on the whole height.
    const auto single = textRows(150, 270, 0, height);
    EXPECT_NEAR((single.first + single.second) / 2.0, height / 2.0, 3);
    // The line along the bottom edge.
    EXPECT_EQ(At(image, 70, height - 1), wxColour(0xF0, 0xF0, 0xF0));
}

// The icon depends on the column and direction given to ShowSortIndicator, and a column of -1
// removes it.
TEST_F(HeaderFixture, TheSortedColumnShowsItsIconAtItsRightEdge)
{
    header->m_bmpAscending = Filled(wxSize(16, 16), wxColour(200, 0, 0));
    header->m_bmpDescending = Filled(wxSize(16, 16), wxColour(0, 0, 200));
    const int height = header->GetClientSize().y;
    // Item 1 spans 140..279: the icon at 140 + 140 - 23 + 2.
    const int x = 140 + 140 - 23 + 2 + 8;
    // Shows that the pixel is not red before a sort is set, so the match after it can only come
    // from the icon.
    EXPECT_NE(At(Drawn(), x, height / 2), wxColour(200, 0, 0));
    header->ShowSortIndicator(1, true);
    EXPECT_EQ(At(Drawn(), x, height / 2), wxColour(200, 0, 0));
    header->ShowSortIndicator(1, false);
    EXPECT_EQ(At(Drawn(), x, height / 2), wxColour(0, 0, 200));
    header->ShowSortIndicator(-1, false);
    EXPECT_NE(At(Drawn(), x, height / 2), wxColour(0, 0, 200));
}

// Builds the controls side by side in English and in French and saves pictures for viewing; it
// makes no checks of its own.
TEST_F(ListFixture, Screenshots)
{
    for (const auto& [language, suffix] : {std::pair{1033, "en"}, std::pair{1036, "fr"}})
    {
        AppCore().m_Language.SetInterfaceLanguage(static_cast<std::uint16_t>(language));
        auto* shown = new wxFrame(nullptr, wxID_ANY, "Lists", wxPoint(0, 0), wxSize(900, 760));
        auto* back = new wxPanel(shown);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // Must come before SetColumns, or columns 37 and 38 of the layout would not be shown.
        SetHeadDetection(true);
        auto* samples = new CFFListCtrl(back, 1128, wxDefaultPosition, wxSize(880, 170));
        samples->m_pExperiment = &experiment;
        samples->SetColumns(
            "1:12:2:60|1:13:1:100|1:16:1:120:1:-1:2:2|1:23:1:120|1:25:1:130|1:24:1:120|1:37:1:70|"
            "1:38:1:70|");
        samples->m_CellText = [](long row, int id) { return wxString::Format("%ld", row * 10 + id); };
        samples->SetItemCount(30);
        samples->SetItemState(2, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
        auto* analysing = new CFFListCtrl(back, 1129, wxDefaultPosition, wxSize(880, 110));
        analysing->SetColumns("");
        analysing->m_IsAnalysisRunning = [] { return true; };
        analysing->SetItemCount(30);

        // Filled in the same index order as in ColumnChoiceFixture: empty box, ticked box, mark
        // off, mark on. It is deleted by hand at the end of the round.
        wxImageList* images = new wxImageList(16, 16, true, 4);
        {
            wxBitmap box = Filled(wxSize(16, 16), *wxWHITE);
            {
                wxMemoryDC dc(box);
                dc.SetPen(*wxGREY_PEN);
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(2, 2, 12, 12);
            }
            wxBitmap ticked = box;
            {
                wxMemoryDC dc(ticked);
                dc.SetPen(wxPen(wxColour(0, 120, 0), 2));
                dc.DrawLine(4, 8, 7, 11);
                dc.DrawLine(7, 11, 12, 4);
            }
            images->Add(box);
            images->Add(ticked);
            images->Add(Filled(wxSize(16, 16), wxColour(210, 210, 210)));
            images->Add(Filled(wxSize(16, 16), wxColour(40, 110, 200)));
        }
        auto* choice = new CListCtrlCol(back, 1300, wxDefaultPosition, wxSize(420, 130));
        choice->InsertColumn(0, LangString(427), CReportList::ALIGN_LEFT, 260);
        choice->InsertColumn(1, LangString(552), CReportList::ALIGN_CENTRE, 100);
        choice->m_pImageList = images;
        const char* marks[] = {"L", "R", "C", "R", "R"};
        const int ids[] = {0, 7, 2, 23, 566};
        for (int i = 0; i < 5; ++i)
        {
            choice->InsertItem(i, i == 4 ? LangString(566) + " " + LangString(566)
                                         : GetTestColumnName(ids[i], true, true, nullptr));
            choice->SetItemText(i, 1, marks[i]);
            choice->SetChecked(i, i != 2);
        }
        choice->SetItemState(1, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);

        auto* grid = new CReportList(back, wxID_ANY, wxDefaultPosition, wxSize(880, 110));
        grid->InsertColumn(0, LangString(427), CReportList::ALIGN_LEFT, 150);
        grid->InsertColumn(1, LangString(159) + "\n( cm )", CReportList::ALIGN_CENTRE, 150);
        grid->InsertColumn(2, LangString(160) + "\n( cm/s )", CReportList::ALIGN_CENTRE, 150);
        grid->InsertColumn(3, LangString(161) + "\n" + LangString(604) + "\n( cm )", CReportList::ALIGN_RIGHT,
                           170);
        // The last column's title has three lines, so the header is given three bands.
        grid->GetHeader()->SetLineCount(3);
        wxBitmap up = Filled(wxSize(16, 16), wxColour(60, 60, 60));
        grid->GetHeader()->m_bmpAscending = up;
        grid->GetHeader()->ShowSortIndicator(1, true);
        for (int i = 0; i < 3; ++i)
        {
            grid->InsertItem(i, wxString::Format("Rat %d", i + 1));
            grid->SetItemText(i, 1, wxString::Format("%d", 1200 + i * 37));
        }
        for (wxWindow* control : std::initializer_list<wxWindow*>{samples, analysing, choice, grid})
            sizer->Add(control, 0, wxALL, 6);
        back->SetSizer(sizer);
        shown->Show();
        shown->Layout();
        // An in-place duration edit over a cell, as the editable lists show one; it ends when
        // it loses the focus, so it comes once the window has it.
        testlib::PumpUntil([&] { return shown->IsActive(); }, 2s);
        // The 1 and 2 name the same row and column as the cell rectangle. The edit is a child of
        // the grid's body, so no pointer is kept here.
        new CInPlaceEditDuration(grid->GetBody(), 1254, 1, 2, "1h30", grid->GetCellRect(1, 2));
        // Pumps events for 300 ms so that the windows are painted before the pictures are taken.
        testlib::PumpUntil([] { return false; }, 300ms);
        SaveScreenshot(shown, wxString("lists_") + suffix);
        // From the screen too: a copy of the window leaves out the edit's own window.
        SaveScreenScreenshot(wxString("lists_edit_") + suffix);
        // The order matters: the list lets go of the images, then the frame is destroyed, and only
        // then are the images deleted, so no paint can reach a deleted image list.
        choice->m_pImageList = nullptr;
        testlib::DestroyNow(shown);
        delete images;
        testlib::PumpUntil([] { return false; }, 50ms);
    }
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
