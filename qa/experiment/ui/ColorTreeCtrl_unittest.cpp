/*
 * Checks the colour sample that the tree draws beside an item. The item's parent folder and the
 * number, zone or behaviour attached to it decide the colour. One table of cases runs through
 * DrawSample() on a small white image, and the pixels are read back. The tree keeps pointers to
 * the options and to the drawn objects, so those have to exist before the table is walked. Last,
 * the same tree is shown in a real frame for a screenshot.
 */
#include "experiment/ui/ColorTreeCtrl.h"

#include "experiment/DisplayOptions.h"
#include "platform/MatCanvas.h"
#include "protocol/Behavior.h"
#include "testlib/GuiPump.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawRect.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <functional>

namespace
{

struct ColorTreeFixture : testing::Test
{
    ColorTreeFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Trees", wxPoint(40, 40), wxSize(220, 220))) {}
    // At once: a tree left to a later deletion could still paint the zones of a test that is over.
    ~ColorTreeFixture() override { delete frame; }

    // The tree must already be a child of the frame; the sizer, which the frame then owns, only
    // stretches it to fill the client area.
    void SetTree(wxWindow* window)
    {
        shown = window;
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(shown, 1, wxEXPAND);
        frame->SetSizer(sizer);
    }
    void Show()
    {
        frame->Show();
        frame->Layout();
        // The frame is 220 wide, so a client width above 100 tells that the layout has reached the
        // tree. Until then a screenshot could catch it at its initial size.
        testlib::PumpUntil([&] { return shown->IsShownOnScreen() && shown->GetClientSize().x > 100; });
        // Paints now instead of at some later paint event, so that the screenshot has finished
        // content.
        shown->Update();
    }

    wxFrame* frame;
    wxWindow* shown = nullptr;
};

// A colour as the BGR pixel that MatCanvas writes for it.
cv::Vec3b Pixel(COLORREF colour)
{
    // COLORREF keeps red in its lowest byte and blue in its third: 0x2080F0 gives blue 0x20, green
    // 0x80, red 0xF0, in that order in the pixel.
    return cv::Vec3b(uchar((colour >> 16) & 0xFF), uchar((colour >> 8) & 0xFF), uchar(colour & 0xFF));
}

TEST_F(ColorTreeFixture, DrawsEachItemsSampleByItsParentAndData)
{
    auto* tree = new CColorTreeCtrl(frame, wxID_ANY);
    SetTree(tree);
    tDisplayOptions options;
    // Gives each style a colour of its own, so that a sample drawn from the wrong record fails:
    // record 0 gets 0x100040, record 1 gets 0x200041, record 8 gets 0x900048.
    for (std::size_t n = 0; n < options.m_Styles.size(); ++n)
        options.m_Styles[n] = tStyle{0, 3, int(0x100000 * (n + 1) + 0x40 + n)};
    options.m_nAnimalColor = 0x0000C0;
    options.m_nActivityColor = 0x00C000;
    options.m_nDetectionColor = 0xC00000;
    options.m_nZoneFillColor = 0x808000;
    // An address, not a copy: the change to options near the end of the test reaches the tree
    // without another call.
    tree->m_pDisplayOptions = &options;

    const wxTreeItemId root = tree->AddRoot("Display");
    // DrawSample() compares an item's parent with these four handles, and the case table copies
    // them when it is built, so they are set first.
    tree->m_hZonesSample = tree->AppendItem(root, "Zones");
    tree->m_hZonesColor = tree->AppendItem(root, "Zone curves");
    tree->m_hBehaviors1 = tree->AppendItem(root, "Behaviours");
    tree->m_hBehaviors2 = tree->AppendItem(root, "Behaviour curves");

    CDrawRect filled(CRect{0, 0, 10, 10});
    // Brush and line colours differ, so the two zone folders can be told apart: the sample folder
    // has to show 0x2080F0 and the curve folder 0x102030 for this one zone.
    filled.m_bBrush = 1;
    filled.m_LogBrush = tZoneBrush{kBrushSolid, 0x2080F0, 0};
    filled.m_bPen = 0;
    filled.m_LogPen.LineColor = 0x102030;
    // Here the line colour is the wrong answer: under the curve folder a combined zone shows its
    // background, 0x30C030.
    CDrawBoolean combined(CRect{0, 0, 10, 10});
    combined.m_LogBrush.BkgColor = 0x30C030;
    combined.m_LogPen.LineColor = 0x0000FF;
    CDrawBoolean choice(CRect{0, 0, 10, 10});
    choice.m_nOperation = CDrawBoolean::kChoice;
    choice.m_LogBrush.BkgColor = 0x30C030;
    CBehavior grooming;
    grooming.m_Color = 0x4060A0;
    CDrawRect removed(CRect{0, 0, 10, 10});
    removed.m_LogPen.LineColor = 0x0000FF;
    CBehavior removedBehavior;
    removedBehavior.m_Color = 0x0000FF;
    // The owner's objects: the removed ones are no longer among them.
    tree->m_isLiveZone = [&](const CDrawObj* zone) { return zone != &removed; };
    // Both predicates compare addresses and never look inside the object, so they could also
    // answer for a pointer whose object is gone.
    tree->m_isLiveBehavior = [&](const CBehavior* behavior) { return behavior != &removedBehavior; };

    // One item to draw: the folder it hangs under, the function that attaches its data, and the
    // two pixels expected.
    struct Case
    {
        const char* what;
        wxTreeItemId parent;
        std::function<void(const wxTreeItemId&)> data;
        // The colour at the box's centre and at its top edge; -1 for the background.
        long centre;
        long top;
    };
    const COLORREF none = 0xFFFFFF;
    // The inner lambda copies n and the tree pointer, since it runs long after number() has
    // returned and a reference to n would dangle.
    auto number = [&](int n) { return [=](const wxTreeItemId& item) { tree->SetItemNumber(item, n); }; };
    // Records count from 1 here while the array counts from 0: style(1) reads m_Styles[0], which
    // is 0x100040.
    const auto style = [&](int record) { return long(options.m_Styles[std::size_t(record - 1)].nColor); };
    // Item numbers do not follow the order of the style records: number 2 uses record 1, number 15
    // record 3, number 4 record 6. A line crosses the centre and leaves the top edge white, so -1
    // for top separates a line from a filled box.
    const Case cases[] = {
        {"centre trace: a line", root, number(2), style(1), -1},
        {"temporary trace", root, number(3), style(2), -1},
        {"head trace", root, number(15), style(3), -1},
        {"head temporary trace", root, number(16), style(4), -1},
        {"centre: a box", root, number(6), style(5), style(5)},
        {"blobs", root, number(4), style(6), -1},
        {"speed curve", root, number(7), style(7), -1},
        {"raw speed curve", root, number(8), style(8), -1},
        {"head: a box", root, number(14), style(9), style(9)},
        {"animal colour", root, number(5), 0x0000C0, 0x0000C0},
        {"activity colour", root, number(10), 0x00C000, 0x00C000},
        {"detection colour", root, number(13), 0xC00000, 0xC00000},
        {"zone fill colour", root, number(18), 0x808000, 0x808000},
        {"unknown number", root, number(9), -1, -1},
        {"no data", root, [](const wxTreeItemId&) {}, -1, -1},
        {"zone by its sample", tree->m_hZonesSample, [&](auto& item) { tree->SetItemZone(item, &filled); },
         0x2080F0, 0x2080F0},
        {"zone by its line colour", tree->m_hZonesColor,
         [&](auto& item) { tree->SetItemZone(item, &filled); }, 0x102030, 0x102030},
        {"combined zone by its background", tree->m_hZonesColor,
         [&](auto& item) { tree->SetItemZone(item, &combined); }, 0x30C030, 0x30C030},
        {"choice zone: nothing", tree->m_hZonesColor, [&](auto& item) { tree->SetItemZone(item, &choice); },
         -1, -1},
        {"behaviour", tree->m_hBehaviors1, [&](auto& item) { tree->SetItemBehavior(item, &grooming); },
         0x4060A0, 0x4060A0},
        {"behaviour, second folder", tree->m_hBehaviors2,
         [&](auto& item) { tree->SetItemBehavior(item, &grooming); }, 0x4060A0, 0x4060A0},
        {"a number under a zone folder is no zone", tree->m_hZonesColor, number(5), -1, -1},
        {"a zone its owner no longer has: nothing", tree->m_hZonesColor,
         [&](auto& item) { tree->SetItemZone(item, &removed); }, -1, -1},
        {"a behaviour its owner no longer has: nothing", tree->m_hBehaviors1,
         [&](auto& item) { tree->SetItemBehavior(item, &removedBehavior); }, -1, -1},
    };
    // With text that ends at x = 8 the box runs from 8 + 10 = 18 to 8 + 30 = 38, and in a row 20
    // high from y = 2 to y = 18. The 48 by 24 image below therefore holds it with a margin.
    const wxRect box = CColorTreeCtrl::GetSampleBox(wxRect(0, 0, 40, 20), 0, 8);
    ASSERT_EQ(box, wxRect(18, 2, 20, 16)) << "10 to 30 pixels past the text, 2 inside the row";
    for (const Case& c : cases)
    {
        const wxTreeItemId item = tree->AppendItem(c.parent, c.what);
        c.data(item);
        // A fresh white image for each case, so that an undrawn pixel equals none and nothing is
        // left over from the case before.
        cv::Mat image(24, 48, CV_8UC3, cv::Scalar(255, 255, 255));
        {
            platform::MatCanvas canvas(image);
            tree->DrawSample(canvas, item, box);
        }
        // For this box the centre is (28, 10) and the top probe (28, 3), one row below the box's
        // upper edge.
        const cv::Point centre(box.x + box.width / 2, box.y + box.height / 2);
        const cv::Point top(centre.x, box.y + 1);
        EXPECT_EQ(image.at<cv::Vec3b>(centre), Pixel(c.centre < 0 ? none : COLORREF(c.centre))) << c.what;
        EXPECT_EQ(image.at<cv::Vec3b>(top), Pixel(c.top < 0 ? none : COLORREF(c.top))) << c.what;
        // Two pixels left of the box, at x = 16: a sample that spills out towards the text is
        // caught here.
        EXPECT_EQ(image.at<cv::Vec3b>(cv::Point(box.x - 2, centre.y)), Pixel(none))
            << c.what << ": inside its box";
    }

    options.m_nZoneFillColor = -1;
    const wxTreeItemId ownColours = tree->AppendItem(root, "zones in their own colours");
    tree->SetItemNumber(ownColours, 18);
    cv::Mat image(24, 48, CV_8UC3, cv::Scalar(255, 255, 255));
    {
        platform::MatCanvas canvas(image);
        tree->DrawSample(canvas, ownColours, box);
    }
    // countNonZero() takes a single channel, so the 3-channel image is first viewed as one channel
    // three times as wide; a single changed byte is enough to fail.
    EXPECT_EQ(cv::countNonZero(image.reshape(1) != 255), 0) << "-1 draws nothing";
    EXPECT_EQ(tree->GetItemNumber(ownColours), 18);
    // An item that carries a number answers null when asked for a zone, so callers can tell the
    // kinds of data apart.
    EXPECT_EQ(tree->GetItemZone(ownColours), nullptr);

    tree->ExpandAll();
    Show();
    SaveScreenshot(frame, "color-tree");
}

} // namespace
