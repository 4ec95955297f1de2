/*
 * Drives the zoom, fit and scroll arithmetic of a picture in a real window and compares it with
 * values worked out by hand. The tests set an image and a zoom step or fit mode, then read back
 * the scroll state, the mapping between image and client points, or the messages queued for the
 * host's main window. Those messages arrive only once pending events have been processed, so they
 * are drained through the recording host. The exact numbers hold because the client stays at 800 x
 * 600.
 */
#include "PictTestUtil.h"

#include "platform/ui/MenuIds.h"

#include <wx/combobox.h>
#include <wx/menu.h>

namespace
{

// The zoom arithmetic on a picture without scroll bars, so the client keeps its size whatever the
// zoom (the scroll state is kept all the same).
struct PictZoom : PictFixture
{
    PictZoom() : PictFixture({800, 600}, false) {}

    // Empties the host's whole record, so messages of other kinds are dropped and a second call
    // returns only what was sent in between.
    std::vector<std::intptr_t> ZoomMessages()
    {
        std::vector<std::intptr_t> steps;
        for (const auto& m : host.Take())
            if (m.message == kMsgZoomStep)
                steps.push_back(m.wParam);
        return steps;
    }
};

TEST_F(PictZoom, FromFitTheFirstStepAboveOrTheLastBelow)
{
    // 1000 x 750 in 800 x 600: fitted at 0.8.
    const cv::Mat frame = Frame(1000, 750);
    picture->m_nOwnerKind = 0;
    picture->SetImage(&frame, 0, true);
    EXPECT_DOUBLE_EQ(picture->GetFitZoom(), 0.8);
    picture->Zoom(true);
    EXPECT_FALSE(picture->IsFitToWindow());
    EXPECT_DOUBLE_EQ(picture->GetZoom(), 1.0);
    picture->SetFitToWindow();
    picture->Zoom(false);
    EXPECT_DOUBLE_EQ(picture->GetZoom(), 0.75);
    // Discards what the fit and zoom calls above have sent, so that the list checked next starts
    // with the end cases.
    host.Take();

    // At the ends nothing changes, but the main picture still tells the ribbon.
    picture->SetZoomStep(13);
    picture->Zoom(true);
    EXPECT_EQ(picture->GetZoomStep(), 13);
    picture->SetZoomStep(0);
    picture->Zoom(false);
    EXPECT_EQ(picture->GetZoomStep(), 0);
    // The parameter is the step plus one: step 13 gives 14 and step 0 gives 1. SetZoomStep sends
    // one message and the Zoom call that cannot move sends another, hence the pairs.
    EXPECT_EQ(ZoomMessages(), (std::vector<std::intptr_t>{14, 14, 1, 1}));

    // The menu's commands; past the fourteen steps the last one.
    EXPECT_TRUE(picture->OnZoomCommand(32960));
    // Step commands count from 32941: 32960 would be step 19 and is held at 13, while 32943 below
    // is step 2.
    EXPECT_EQ(picture->GetZoomStep(), 13);
    EXPECT_TRUE(picture->OnZoomCommand(32943));
    EXPECT_EQ(picture->GetZoomStep(), 2);
    EXPECT_TRUE(picture->OnZoomCommand(32932));
    EXPECT_TRUE(picture->IsFitToWindow());
    EXPECT_FALSE(picture->OnZoomCommand(32972));
    // Fit is sent as 0, which is why steps are sent plus one. The refused command adds no message.
    EXPECT_EQ(ZoomMessages(), (std::vector<std::intptr_t>{14, 3, 0}));

    // An ordinary picture tells nobody.
    picture->m_nOwnerKind = 2;
    picture->Zoom(true);
    EXPECT_TRUE(ZoomMessages().empty());
}

TEST_F(PictZoom, FitWithoutAnImageAndNeverAboveEightHundred)
{
    EXPECT_EQ(picture->GetFitZoom(), -1.0);
    const cv::Mat tiny = Frame(1, 1);
    picture->SetImage(&tiny, 0, true);
    // The tighter side decides: 800 columns and 600 rows for a single pixel give 600.
    EXPECT_EQ(picture->GetFitZoom(), 600.0);
    EXPECT_EQ(picture->GetFitZoomFor({9000, 9000}), 800.0);
}

TEST_F(PictZoom, ScrollMaximaKeepTheMiddleWhenTheZoomChanges)
{
    const cv::Mat frame = Frame(640, 480);
    picture->SetImage(&frame, 0, true);
    picture->SetZoomStep(7); // 200 %
    // At 200 % the image is 1280 x 960, so 480 columns and 360 rows lie outside the client. The
    // maximum is 99 more than the furthest position that can be reached: 480 + 99 = 579 and 360 +
    // 99 = 459.
    EXPECT_EQ(picture->GetScrollMaximum(wxHORIZONTAL), 579);
    EXPECT_EQ(picture->GetScrollMaximum(wxVERTICAL), 459);
    picture->SetScrollPosition(wxHORIZONTAL, 10000);
    picture->SetScrollPosition(wxVERTICAL, 10000);
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 480);
    EXPECT_EQ(picture->GetScrollPosition(wxVERTICAL), 360);

    // At 300 % the middle of the window stays on the same image point: (480 + 400) * 1.5 - 400.
    picture->SetScrollPosition(wxHORIZONTAL, 200);
    picture->SetZoomStep(9);
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 500);
    const cv::Point middle = picture->ClientToImage({400, 300});
    EXPECT_NEAR(middle.x, (200 + 400) / 2, 1);

    // Back out while at the left edge: never negative.
    picture->SetScrollPosition(wxHORIZONTAL, 0);
    // Keeping the middle would give 400 * r - 400 with r below 1, a negative position that has to
    // be held at 0.
    picture->SetZoomStep(5);
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 0);
    picture->SetZoomStep(1);
    // At this step the image is narrower than the client, so no scroll range is left.
    EXPECT_EQ(picture->GetScrollMaximum(wxHORIZONTAL), 0);
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 0);
}

TEST_F(PictZoom, TheImageIsCentredWhereSmallerAndScrolledWhereLarger)
{
    const cv::Mat frame = Frame(640, 100);
    picture->SetImage(&frame, 0, true);
    picture->SetZoomStep(7);
    picture->SetScrollPosition(wxHORIZONTAL, 100);
    // 200 rows in 600: 200 above; 1280 columns in 800: scrolled by 100.
    EXPECT_EQ(picture->ImageToClient({0, 0}), wxPoint(-100, 200));
    // Client to image adds the scroll position, takes off the centring margin and divides by the
    // zoom, rounding down: (0 + 100) / 2 = 50, 101 / 2 is still 50 and 102 / 2 = 51.
    EXPECT_EQ(picture->ClientToImage({0, 200}), cv::Point(50, 0));
    EXPECT_EQ(picture->ClientToImage({1, 201}), cv::Point(50, 0));
    EXPECT_EQ(picture->ClientToImage({2, 202}), cv::Point(51, 1));
    CRect visible;
    picture->GetLogicalClientRect(visible);
    // The visible columns run from 100 / 2 = 50 to (100 + 800) / 2 = 450.
    EXPECT_EQ(visible.left, 50);
    EXPECT_EQ(visible.right, 450);
}

TEST_F(PictZoom, LinkedPicturesSettleInOneExchange)
{
    auto* other = new CMyPict(frame, wxID_ANY, wxPoint(0, 0), {800, 600}, false);
    other->SetClientSize(800, 600);
    const cv::Mat image = Frame(640, 480);
    picture->SetImage(&image, 0, true);
    other->SetImage(&image, 0, true);
    // The link is set in both directions, so a change passed to the partner must not bounce back
    // and forth without end.
    picture->SetLinkedPict(other);
    other->SetLinkedPict(picture);

    picture->SetZoomStep(7);
    EXPECT_EQ(other->GetZoomStep(), 7);
    EXPECT_FALSE(other->IsFitToWindow());
    picture->SetScrollPosition(wxVERTICAL, 123);
    EXPECT_EQ(other->GetScrollPosition(wxVERTICAL), 123);
    other->SetScrollPosition(wxHORIZONTAL, 77);
    EXPECT_EQ(picture->GetScrollPosition(wxHORIZONTAL), 77);
    picture->SetFitToWindow();
    EXPECT_TRUE(other->IsFitToWindow());
    // Returning to fit also clears the 123 that the partner had taken over.
    EXPECT_EQ(other->GetScrollPosition(wxVERTICAL), 0);
}

TEST_F(PictZoom, ComboAndSubmenuListTheFourteenSteps)
{
    auto* combo = new wxComboBox(frame, wxID_ANY);
    FillZoomCombo(*combo);
    // Fatal on a mismatch, because the lines below index entries up to 13.
    ASSERT_EQ(combo->GetCount(), 14u);
    EXPECT_EQ(combo->GetString(3), "75 %");
    EXPECT_EQ(combo->GetString(13), "800 %");
    EXPECT_EQ(combo->GetClientData(0), nullptr);

    wxMenu menu;
    picture->FillZoomSubmenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 14u);
    EXPECT_EQ(platform::FromMenuId(menu.FindItemByPosition(0)->GetId()), 32941);
    EXPECT_EQ(platform::FromMenuId(menu.FindItemByPosition(13)->GetId()), 32954);
    EXPECT_EQ(menu.FindItemByPosition(13)->GetItemLabelText(), "800 %");
}

} // namespace
