/*
 * Puts the report grid in a frame with five tests grouped by protocol and animal, and checks its
 * rows, columns, clicks and drawing. The fixture loads the column layout, sets the grouping and
 * builds the tree, in that order, before the frame is shown. Tests then click at places worked out
 * from GetCellRect, or send header events, and compare the displayed rows through Column. Changes
 * to columns or rows made in the model need RebuildColumns or a new BuildGroupTree before the grid
 * follows.
 */
#include "reports/ui/ReportGridCtrl.h"

#include "animals/Animal.h"
#include "controls/BigHeaderCtrl.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "experiment/VideoFile.h"
#include "protocol/Protocol.h"
#include "testlib/TempDir.h"

#include "controls/Screenshot.h"
#include "testlib/GuiPump.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/headerctrl.h>

#include <set>

namespace
{

// Two protocols, two animals, five tests grouped by animal.
class GridWindow : public testing::Test
{
protected:
    // Names are given against the order of the ids, so the tests can tell sorting by name from
    // sorting by id: Maze (4) comes before Open field (3), and Ada (2) before Rex (1).
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        for (auto [id, name] : {std::pair{3, "Open field"}, std::pair{4, "Maze"}})
        {
            auto p = std::make_unique<CProtocol>();
            p->m_Id = id;
            p->m_Name = name;
            m_Exp.Protocols().Add(std::move(p));
        }
        for (auto [id, name] : {std::pair{1, "Rex"}, std::pair{2, "Ada"}})
        {
            auto a = std::make_unique<CAnimal>();
            a->m_Id = id;
            a->m_Name = name;
            m_Exp.Animals().Add(std::move(a));
        }
        for (auto [id, protocol, animal, duration] :
             {std::tuple{10, 3, 1, 300}, std::tuple{11, 3, 1, 120}, std::tuple{12, 3, 2, 600},
              std::tuple{13, 4, 2, 60}, std::tuple{14, 4, 1, 0}})
        {
            auto t = std::make_unique<CInfosTest>();
            t->m_Id = id;
            t->m_Title = wxString::Format("Trial %d", id);
            t->m_IdProtocol = protocol;
            t->m_IdAnimal = animal;
            t->m_Duration = duration;
            t->m_Distance = duration * 12.5;
            // Trial 14 has duration 0 and gets no analysis date, so it stays apart from the other
            // four.
            if (duration > 0)
                t->m_DateAnalyse = 1700000000 + id;
            m_Exp.Tests().Put(id, std::move(t));
        }
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(900, 420));
        m_Grid = new CReportGridCtrl(m_Frame, wxID_ANY, m_Exp);
        m_Grid->m_nCheckStyle = 2;
        m_Grid->LoadColumnLayout(wxString());
        // Turns on the Animals level for both protocols. It has to be set before the tree is built
        // from it.
        m_Grid->GetModel().SetGroupBy("-1;1", -1);
        m_Grid->BuildGroupTree(kAllProtocols, "", "");
        m_Frame->Show();
        Pump();
    }
    void TearDown() override
    {
        testlib::DestroyNow(m_Frame);
        AppCore().m_Language.SetInterfaceLanguage(1033);
        Pump();
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            wxTheApp->Yield(true);
    }
    // Sent to the body window, so x and y are in the body's own coordinates, the same as those of
    // GetCellRect.
    void ClickAt(int x, int y)
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(m_Grid->GetBody());
        m_Grid->GetBody()->ProcessWindowEvent(event);
    }
    // Row r's box or check, from the drawing's own geometry.
    void ClickBox(long r)
    {
        const wxRect cell = m_Grid->GetCellRect(r, 0);
        const CReportRow* row = m_Grid->GetModel().GetRowItem(int(r));
        // Each level indents by 16 pixels and the box fills the last 16 before the text, so at
        // level 2 its middle is 2 * 16 - 8 = 24 pixels into the cell. Vertically, a 16-pixel box
        // is centred in the row.
        ClickAt(cell.x + row->m_nLevel * 16 - 8, cell.y + (cell.height - 16) / 2 + 8);
    }
    void ClickCheck(long r)
    {
        const wxRect cell = m_Grid->GetCellRect(r, 0);
        const CReportRow* row = m_Grid->GetModel().GetRowItem(int(r));
        // The check lies to the right of the box: at level 1 the click lands 16 + 16 + 2 + 8 = 42
        // pixels into the cell. If the drawing's spacing changes, both helpers must change with
        // it.
        ClickAt(cell.x + row->m_nLevel * 16 + 16 + 2 + 8, cell.y + cell.height / 2);
    }
    // Reads the displayed rows from top to bottom; rows under a collapsed group are not among
    // them.
    std::vector<wxString> Column(int column) const
    {
        std::vector<wxString> texts;
        for (long i = 0; i < m_Grid->GetItemCount(); ++i)
            texts.push_back(m_Grid->GetItemText(i, column));
        return texts;
    }

    CExperiment m_Exp;
    wxFrame* m_Frame = nullptr;
    CReportGridCtrl* m_Grid = nullptr;
};

TEST_F(GridWindow, TreeRowsColumnsAndTheCompletedFilter)
{
    EXPECT_EQ((std::vector<wxString>{"Animals/Tests", "Maze", "Ada", "Trial 13", "Rex", "Trial 14",
                                     "Open field", "Ada", "Trial 12", "Rex", "Trial 10", "Trial 11"}),
              Column(0));
    EXPECT_EQ(0, m_Grid->FindColumnById(0));
    const int duration = m_Grid->FindColumnById(6);
    ASSERT_GT(duration, 0);
    EXPECT_TRUE(m_Grid->GetColumnTitle(1).StartsWith("Acquisition date"));
    // The filter alone does not change the columns; they are worked out again in RebuildColumns.
    m_Grid->GetModel().m_ShowStatus[StatusIndex(TestStatus::Analysed)] = false;
    m_Grid->RebuildColumns();
    EXPECT_EQ(-1, m_Grid->FindColumnById(6)) << "measures hidden with completed tests";
}

TEST_F(GridWindow, BoxesCollapseAndChecksToggle)
{
    // Row 1 is Maze. Closing it hides the four rows below it, so 12 rows become 8, and a second
    // click brings them back.
    ClickBox(1);
    EXPECT_EQ((std::vector<wxString>{"Animals/Tests", "Maze", "Open field", "Ada", "Trial 12", "Rex",
                                     "Trial 10", "Trial 11"}),
              Column(0));
    ClickBox(1);
    EXPECT_EQ(12, m_Grid->GetItemCount());
    m_Grid->GetModel().m_bPropagateChecks = true;
    // With Maze open again, row 6 is Open field, and its check is passed down to trials 12, 10 and
    // 11.
    ClickCheck(6);
    EXPECT_EQ(1, m_Grid->GetModel().GetRowItem(8)->m_nCheck) << "the protocol's tests follow it";
    // The root gets 2, the mixed state, because nothing under Maze is checked.
    EXPECT_EQ(2, m_Grid->GetModel().GetRowItem(0)->m_nCheck);
    // The ids come in row order, with a comma at both ends as well as between them.
    EXPECT_EQ(",12,10,11,", m_Grid->GetModel().GetCheckedTestIds());
}

TEST_F(GridWindow, HeaderClicksSortAndScreenshots)
{
    const int duration = m_Grid->FindColumnById(6);
    // Goes through the header's own handlers, as a real click on the title would, and needs no
    // mouse.
    wxHeaderCtrlEvent click(wxEVT_HEADER_CLICK, m_Grid->GetHeader()->GetId());
    click.SetEventObject(m_Grid->GetHeader());
    click.SetColumn(duration);
    m_Grid->GetHeader()->ProcessWindowEvent(click);
    EXPECT_EQ(6, m_Grid->GetModel().m_nSortColumn);
    // Sorting works inside each group and leaves the groups in name order: under Rex, trial 11
    // with 120 now precedes trial 10 with 300.
    EXPECT_EQ((std::vector<wxString>{"Animals/Tests", "Maze", "Ada", "Trial 13", "Rex", "Trial 14",
                                     "Open field", "Ada", "Trial 12", "Rex", "Trial 11", "Trial 10"}),
              Column(0));
    // A second click on the same column turns the direction round, so trial 10 is back at row 10.
    m_Grid->GetHeader()->ProcessWindowEvent(click);
    EXPECT_FALSE(m_Grid->GetModel().m_bAscending);
    EXPECT_EQ("Trial 10", Column(0)[10]);
    m_Grid->GetModel().GetRowItem(10)->m_nCheck = 1;
    m_Grid->SetItemState(8, CReportList::STATE_SELECTED, CReportList::STATE_SELECTED);
    for (int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // The status texts are loaded once and kept, so a change of language does not reach them
        // until they are loaded again.
        LoadTestStatusTexts();
        m_Grid->RebuildColumns();
        m_Grid->GetModel().m_strRootText = LangString(246);
        // The root row holds its own copy of the text, so setting the model's string would not
        // change a tree already built.
        m_Grid->GetModel().m_Roots.front()->m_Value.m_strText = m_Grid->GetModel().m_strRootText;
        m_Frame->Refresh();
        m_Frame->Update();
        Pump();
        SaveScreenshot(m_Frame, language == 1033 ? "grid-en" : "grid-fr");
    }
    LoadTestStatusTexts();
}

TEST_F(GridWindow, ColumnsMoveAndFitTheirTexts)
{
    // A copy, since the move below changes the model's own list.
    const std::vector<int> before = m_Grid->GetModel().m_DisplayedColumns;
    // Onto itself: refused.
    EXPECT_FALSE(m_Grid->MoveColumn(2, 2, true));
    EXPECT_FALSE(m_Grid->MoveColumn(2, 3, true)) << "before its right neighbour is where it is";
    // The second argument is the column to insert before: columns 0 1 2 3 become 0 3 1 2.
    ASSERT_TRUE(m_Grid->MoveColumn(3, 1, true));
    m_Grid->RebuildColumns();
    EXPECT_EQ(before[3], m_Grid->GetModel().m_DisplayedColumns[1]);
    EXPECT_EQ(before[1], m_Grid->GetModel().m_DisplayedColumns[2]);
    EXPECT_EQ(before[3], m_Grid->GetColumns()[1]->m_nId) << "the saved layout follows";

    // Four hundred wide letters are far beyond the limit, so the fitted width shows the cap and
    // not the text's own width.
    m_Exp.Tests().Find(10)->m_Title = wxString('W', 400);
    // The rows have to be built again for the new title to reach them.
    m_Grid->GetModel().DeleteAllRows();
    m_Grid->BuildGroupTree(kAllProtocols, "", "");
    // Here -1 fits all the columns. The first is capped at 320 and the others at 310.
    m_Grid->AutoFitColumn(-1);
    EXPECT_EQ(320, m_Grid->GetColumnWidth(0));
    for (int column = 1; column < m_Grid->GetColumnCount(); ++column)
        EXPECT_LE(m_Grid->GetColumnWidth(column), 310);
    // A width dragged below 50 is held at 50 and kept in the layout.
    m_Grid->SetColumnWidth(1, 20);
    // The end of a drag is where the lower limit is applied and the width is stored, so the event
    // is needed on top of SetColumnWidth.
    wxHeaderCtrlEvent resized(wxEVT_HEADER_END_RESIZE, m_Grid->GetHeader()->GetId());
    resized.SetEventObject(m_Grid);
    resized.SetColumn(1);
    resized.SetWidth(20);
    m_Grid->ProcessWindowEvent(resized);
    EXPECT_EQ(50, m_Grid->GetColumnWidth(1));
    EXPECT_EQ(50, m_Grid->GetColumns()[1]->m_nWidth);
}

// Where the cell texts land: by their column's alignment, at the cell's inner edge or centre;
// after a change of font too, whose measures are others.
TEST_F(GridWindow, CellTextsSitWhereTheirAlignmentPutsThem)
{
    long row = -1;
    for (long i = 0; i < m_Grid->GetItemCount() && row < 0; ++i)
        if (m_Grid->GetItemText(i, 0) == "Trial 12")
            row = i;
    ASSERT_GE(row, 0);
    // The first written column of each alignment, made wide and brought into sight.
    std::vector<int> columns;
    // The set's insert reports true only for an alignment not met before. The test for empty text
    // stands first, so a blank cell does not use up its alignment.
    std::set<int> aligns;
    for (int column = 1; column < m_Grid->GetColumnCount(); ++column)
        if (!m_Grid->GetItemText(row, column).empty() && aligns.insert(m_Grid->GetColumnAlign(column)).second)
            columns.push_back(column);
    // Without these two, a layout lacking one of the alignments would pass with nothing measured.
    ASSERT_GE(aligns.count(CReportList::ALIGN_RIGHT), 1u);
    ASSERT_GE(aligns.count(CReportList::ALIGN_CENTRE), 1u);
    // The measured columns get room around their text, while the others shrink to 50 so that the
    // measured ones fit in the window.
    for (int column = 1; column < m_Grid->GetColumnCount(); ++column)
        m_Grid->SetColumnWidth(column,
                               std::find(columns.begin(), columns.end(), column) != columns.end() ? 200 : 50);
    for (const double scale : {1.0, 1.6})
    {
        SCOPED_TRACE(scale);
        wxFont font = m_Grid->GetFont();
        font.SetFractionalPointSize(font.GetFractionalPointSize() * scale);
        m_Grid->SetFont(font);
        const wxSize size = m_Grid->GetBody()->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner block ends the DC's life, which releases the bitmap before it is converted
            // to an image.
            wxMemoryDC dc(bitmap);
            m_Grid->DrawBodyTo(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        for (const int column : columns)
        {
            SCOPED_TRACE(column);
            const wxRect cell = m_Grid->GetCellRect(row, column);
            ASSERT_LE(cell.GetRight(), size.x) << "the cell shows";
            // The first and last columns of dark pixels in the cell.
            int first = -1, last = -1;
            // Goes through the cell column by column and stops at the first dark pixel in each.
            // The first hit fixes the text's left edge, and each later one moves its right edge
            // on.
            for (int x = std::max(0, cell.x); x <= cell.GetRight(); ++x)
                for (int y = std::max(0, cell.y); y < std::min(size.y, cell.GetBottom() + 1); ++y)
                    if (image.GetRed(x, y) < 128 && image.GetGreen(x, y) < 128)
                    {
                        if (first < 0)
                            first = x;
                        last = x;
                        break;
                    }
            ASSERT_GE(first, 0) << "the text is drawn";
            // Text keeps 6 pixels from the cell's sides. For a cell from 100 to 299 the inner
            // edges are 106 and 293, and centred text should have its middle near 199.5, give or
            // take 2.
            const int left = cell.x + 6, right = cell.GetRight() - 6;
            switch (m_Grid->GetColumnAlign(column))
            {
            case CReportList::ALIGN_RIGHT:
                EXPECT_NEAR(last, right, 2);
                break;
            case CReportList::ALIGN_CENTRE:
                EXPECT_NEAR((first + last) / 2.0, (left + right) / 2.0, 2);
                break;
            default:
                EXPECT_NEAR(first, left, 2);
                break;
            }
        }
    }
}

} // namespace
