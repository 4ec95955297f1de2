// The protocol editor's drawn page list: the packing of its entries, the entries it mirrors, a
// choice in it going to that page, and how an entry is drawn hot or chosen.
#include "protocol/ui/ListBoxProtPages.h"

#include "controls/Screenshot.h"
#include "experiment/Experiment.h"
#include "protocol/ui/DlgProtocol.h"
#include "testlib/GuiPump.h"
#include "testlib/TempExperiment.h"
#include "testlib/UiRecorder.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

namespace
{

// The page takes bits 0 to 15, the stage 16 to 31, the icon 32 to 47 and the level the bits from
// 48 up. Packing and unpacking are each checked against literal values, so a mistake made alike in
// both cannot cancel out.
TEST(ProtPageEntry, FieldsSitInTheirBits)
{
    struct Case
    {
        tProtPageEntry entry;
        std::uint64_t packed;
    };
    // The first row pins kNoStage to 0xFFFF in the stage bits. The last fills stage, icon and
    // level with high values, so a field that spilled into its neighbour or came back
    // sign-extended would show.
    const Case cases[] = {
        {{2, tProtPageEntry::kNoStage, 0, 0}, 0x0000'0000'FFFF'0002ULL},
        {{9, 7, 4, 1}, 0x0001'0004'0007'0009ULL},
        {{10, 0xFFFE, 0xFFFF, 0xFF}, 0x00FF'FFFF'FFFE'000AULL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(c.packed, c.entry.Pack());
        const tProtPageEntry back = tProtPageEntry::Unpack(c.packed);
        EXPECT_EQ(c.entry.m_nPage, back.m_nPage);
        EXPECT_EQ(c.entry.m_nStage, back.m_nStage);
        EXPECT_EQ(c.entry.m_nIcon, back.m_nIcon);
        EXPECT_EQ(c.entry.m_nLevel, back.m_nLevel);
    }
}

TEST(ProtocolPageBox, MirrorsTheIconListAndAChoiceGoesToItsPage)
{
    testlib::UiRecorder ui;
    testlib::TempExperiment file{"pagebox.mvdb"};
    CExperiment experiment;
    ASSERT_TRUE(experiment.Open(file.Path(), false));
    ASSERT_TRUE(experiment.FinishWorkingCopy());
    {
        // The dialog works on the experiment by reference, so this block ends its life before the
        // experiment is closed below.
        CDlgProtocol dialog(nullptr, experiment, -1);
        dialog.Show();
        CListBoxProtPages& box = *dialog.GetPageBox();
        EXPECT_FALSE(box.IsShown());
        const auto entries = [&]
        {
            std::vector<std::pair<int, wxString>> found;
            for (size_t i = 0; i < box.GetEntryCount(); ++i)
                found.push_back({tProtPageEntry::Unpack(box.GetEntryData(i)).m_nPage, box.GetEntryText(i)});
            return found;
        };
        // Page numbers and texts are gathered in list order, so the comparison also catches a
        // missing, extra or misplaced entry.
        std::vector<std::pair<int, wxString>> listed;
        for (int i = 0; i < dialog.GetPageList()->GetItemCount(); ++i)
            listed.push_back(
                {int(dialog.GetPageList()->GetItemData(i)), dialog.GetPageList()->GetItemText(i)});
        EXPECT_EQ(listed, entries());
        // An ASSERT, because the next line reads entry 1.
        ASSERT_EQ(2u, box.GetEntryCount());
        EXPECT_EQ(tProtPageEntry::kNoStage, tProtPageEntry::Unpack(box.GetEntryData(1)).m_nStage);

        // The source page from the drawn list; a stage page (9) is never shown.
        const auto choose = [&box](int index)
        {
            // The box is hidden, so the event that a user's choice would raise is built by hand,
            // once the selection is set.
            box.SetSelection(index);
            wxCommandEvent event(wxEVT_LISTBOX, box.GetId());
            event.SetEventObject(&box);
            event.SetInt(index);
            box.ProcessWindowEvent(event);
        };
        dialog.GetParamsPage()->GetNameEdit()->ChangeValue("Drawn");
        choose(1);
        EXPECT_EQ(CDlgProtocol::kPageSource, dialog.GetCurrentPage());
        // This entry is added to the drawn list alone, at index 2. Choosing it must leave the
        // source page current, and it is then removed to leave the two mirrored entries.
        box.AddEntry("Trials", tProtPageEntry{9, 3, 4, 1}.Pack());
        choose(2);
        EXPECT_EQ(CDlgProtocol::kPageSource, dialog.GetCurrentPage());
        box.RemoveEntriesFrom(2);
        EXPECT_EQ(2u, box.GetEntryCount());
    }
    experiment.Document().SetModifiedFlag(false);
    experiment.Close(true);
}

// The list with its rows drawn into a bitmap, as its own painting draws them, so that no other
// window on the display can cover what is probed.
class CDrawnPages : public CListBoxProtPages
{
public:
    using CListBoxProtPages::CListBoxProtPages;
    // Needs at least one entry, since the bitmap's height is the row height times the count. The
    // height of row 0 serves for every row.
    wxImage DrawRows(int width) const
    {
        const int height = OnMeasureItem(0);
        wxBitmap bitmap(width, height * int(GetEntryCount()));
        {
            // The inner block destroys the DC, which releases the bitmap before it is converted to
            // an image.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            for (size_t i = 0; i < GetEntryCount(); ++i)
            {
                const wxRect row(0, int(i) * height, width, height);
                OnDrawBackground(dc, row, i);
                OnDrawItem(dc, row, i);
            }
        }
        return bitmap.ConvertToImage();
    }
};

wxColour PixelAt(const wxImage& image, const wxPoint& at)
{
    return wxColour(image.GetRed(at.x, at.y), image.GetGreen(at.x, at.y), image.GetBlue(at.x, at.y));
}

TEST(ProtocolPageBox, RowsFitTheirIconsAndTheHotEntryTakesTheLooksHighlight)
{
    // OpenCV orders channels blue, green, red, so this is a pure red strip of three 24-pixel
    // icons, probed below as (255, 0, 0).
    cv::Mat icons(24, 72, CV_8UC3, cv::Scalar(0, 0, 255));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "pages", wxDefaultPosition, wxSize(220, 300));
    // The frame is the parent and deletes the box with itself.
    auto* box = new CDrawnPages(frame, icons, 214);
    box->SetSize(frame->GetClientSize());
    for (int i = 0; i < 3; ++i)
        box->AddEntry(wxString::Format("Page %d", i),
                      tProtPageEntry{i, tProtPageEntry::kNoStage, i, i == 2}.Pack());
    frame->Show();
    testlib::PumpUntil([frame] { return frame->IsShownOnScreen(); });
    EXPECT_EQ(24, box->GetIconSize());
    int width = 0, height = 0, descent = 0, leading = 0;
    box->GetTextExtent("Ag", &width, &height, &descent, &leading);
    // The larger of one and a half text lines plus 4 and the icon plus 10. With a text height of
    // 15 and no leading, 23 + 4 = 27 loses to 34.
    const int row = std::max(int(std::lround((height + leading) * 1.5)) + 4, 24 + 10);
    EXPECT_EQ(row, box->OnMeasureItem(0));

    // The mouse over the second row makes it hot; leaving the list, none.
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(150, row + row / 2));
    box->ProcessWindowEvent(move);
    EXPECT_EQ(1, box->GetHot());
    // Row 0 is chosen while row 1 stays hot, so one drawing shows both backgrounds.
    box->SetSelection(0);
    const wxImage rows = box->DrawRows(200);
    EXPECT_EQ(wxColour(178, 216, 244), PixelAt(rows, wxPoint(150, row + row / 2)));
    EXPECT_EQ(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT), PixelAt(rows, wxPoint(150, row / 2)));
    // The icon of the third row is indented by half an icon for its level.
    EXPECT_EQ(wxColour(255, 0, 0), PixelAt(rows, wxPoint(5 + 12 + 2, 2 * row + row / 2)));
    // An unindented icon starts at x 5, the third row's at 5 + 12 = 17. So x 7 misses the icon
    // here but hits it in the first row.
    EXPECT_NE(wxColour(255, 0, 0), PixelAt(rows, wxPoint(5 + 2, 2 * row + row / 2)));
    EXPECT_EQ(wxColour(255, 0, 0), PixelAt(rows, wxPoint(5 + 2, row / 2)));
    SaveScreenshot(frame, "protocol-page-box");
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    box->ProcessWindowEvent(leave);
    EXPECT_EQ(-1, box->GetHot());
    testlib::DestroyNow(frame);
    // The condition is never true, so events are pumped until the 50 ms run out.
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

} // namespace
