/*
 * Tests the page that moves and resizes an arena by typed values and spins. Two zone layers take
 * part: the reference keeps the protocol's arena as drawn, and the layer, copied from it, is what
 * the page changes. CAdjustArena connects the two, and the picture shows the layer. The tests act
 * on the page's controls and read the result from the layer's arena, from the edit fields or from
 * which controls are visible.
 */
#include "protocol/ui/ViewAdjustArena.h"

#include "controls/MyEdit.h"
#include "experiment/Experiment.h"
#include "testlib/GuiPump.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictHost.h"
#include "zones/AdjustArena.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include "ExperimentHost.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace
{

// A protocol of 640 x 480 whose arena is drawn at (10, 10)-(110, 60), and the layer an
// adjustment moves: the editor's or a test's copy.
class AdjustArenaPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // The host is in place, and knows its experiment before the picture is created, so the
        // picture can ask for it from the start.
        SetPictHost(&m_host);
        m_host.m_pExperiment = &m_experiment;
        m_frame = new wxFrame(nullptr, wxID_ANY, "adjust", wxDefaultPosition, wxSize(900, 600));
        m_pict = new CMyPict(m_frame, wxID_ANY, wxPoint(400, 0), wxSize(480, 360));
        m_reference.m_Width = 640;
        m_reference.m_Height = 480;
        auto arena = std::make_unique<CDrawRect>(CRect{10, 10, 110, 60});
        arena->SetArena(true);
        m_reference.AddZone(std::move(arena));
        m_layer.CopyFrom(m_reference);
        // Set after the copy, so that the copy can't overwrite it; the reference itself is not
        // marked.
        m_layer.m_bAdjustable = true;
        m_adjust.SetZoneLayer(&m_reference);
        // Given the same rectangle as the reference arena, so the adjustment starts out without
        // scaling or moving anything.
        m_adjust.ComputeAdjustScale(CRect{10, 10, 110, 60});
        m_pict->m_pZones = &m_layer;
        m_frame->Show();
    }
    void TearDown() override
    {
        // The picture lets go of the layer before its window is destroyed. The host is removed
        // last, after the pump, because events still queued may need it.
        m_pict->m_pZones = nullptr;
        testlib::DestroyNow(m_frame);
        testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
        SetPictHost(nullptr);
    }
    // The page belongs to the frame and dies with it in TearDown, so the callers don't delete it.
    CViewAdjustArena* MakePage(bool testMode)
    {
        auto* page = new CViewAdjustArena(m_frame, testMode);
        page->SetSize(0, 0, 380, 560);
        page->FillArenas(nullptr, m_pict, &m_adjust, -1, &m_layer);
        page->UpdateControls(false, true);
        return page;
    }
    static wxString Shown(CViewAdjustArena& page, int id) { return page.GetEdit(id)->GetValue(); }
    // Read from the adjusted layer, not from the reference, which keeps the size as drawn.
    CRect Arena() const { return m_layer.FindArenaObject()->GetArenaRect(); }

    ExperimentHost m_host;
    CExperiment m_experiment;
    wxFrame* m_frame = nullptr;
    CMyPict* m_pict = nullptr;
    CLstZones m_reference;
    CLstZones m_layer;
    CAdjustArena m_adjust;
};

// Both edge pixels count: from 10 to 110 is 110 - 10 + 1 = 101 wide, and from 10 to 60 is 51 high.
// The other way round, a typed width of 201 puts the right edge at 10 + 201 - 1 = 210, with the
// left edge and the height unchanged.
TEST_F(AdjustArenaPage, SizesAreShownCountingBothEdges)
{
    CViewAdjustArena& page = *MakePage(false);
    EXPECT_EQ("101", Shown(page, CViewAdjustArena::IDC_WIDTH));
    EXPECT_EQ("51", Shown(page, CViewAdjustArena::IDC_HEIGHT));
    EXPECT_EQ("101", Shown(page, CViewAdjustArena::IDC_REF_WIDTH));
    page.GetEdit(CViewAdjustArena::IDC_WIDTH)->ChangeValue("201");
    page.ApplyValues(true);
    EXPECT_EQ((CRect{10, 10, 210, 60}), Arena());
}

TEST_F(AdjustArenaPage, SpinsStopAtOnePixelAndRefuseTheImageEdge)
{
    CViewAdjustArena& page = *MakePage(false);
    // The width starts at 101 pixels, so 120 steps of -1 are more than enough to reach the stop.
    for (int i = 0; i < 120; ++i)
        page.Spin(CViewAdjustArena::IDC_SPIN_WIDTH, -1);
    EXPECT_EQ(1, Arena().Width());
    // Left of the image: refused without a word.
    for (int i = 0; i < 20; ++i)
        page.Spin(CViewAdjustArena::IDC_SPIN_LEFT, -1);
    EXPECT_EQ(0, Arena().left);
    EXPECT_EQ("0", Shown(page, CViewAdjustArena::IDC_LEFT));
}

TEST_F(AdjustArenaPage, SecondaryArenaAsLargeAsTheMainOneShowsNoSizeControls)
{
    CViewAdjustArena& page = *MakePage(false);
    const auto shown = [&page]
    {
        return std::vector<bool>{page.FindWindow(CViewAdjustArena::IDC_SPIN_WIDTH)->IsShown(),
                                 page.FindWindow(CViewAdjustArena::IDC_SPIN_HEIGHT)->IsShown(),
                                 page.FindWindow(CViewAdjustArena::IDC_SAME_SIZE)->IsShown()};
    };
    // The arena is still as large as its reference, so there is no difference in size to act on
    // and the three controls are hidden.
    EXPECT_EQ((std::vector<bool>{false, false, false}), shown());
    EXPECT_FALSE(page.FindWindow(CViewAdjustArena::IDC_ANGLE)->IsShown());
    // A width of 151 against the reference's 101 makes the sizes differ. UpdateControls has to be
    // called for the controls to follow.
    page.GetEdit(CViewAdjustArena::IDC_WIDTH)->ChangeValue("151");
    page.ApplyValues(true);
    page.UpdateControls(false, false);
    EXPECT_EQ((std::vector<bool>{true, true, true}), shown());
}

TEST_F(AdjustArenaPage, TurnsThatPushACornerOutOfTheVideoAreRefused)
{
    // The current test's video is the protocol's size.
    auto video = std::make_unique<CVideoFile>();
    video->m_Id = 5;
    video->m_Width = 640;
    video->m_Height = 480;
    m_experiment.Videos().Put(5, std::move(video));
    // The test's source is the id under which the video was stored just above, which is how the
    // page can find the size to check against.
    m_experiment.m_CurrentTest.m_Id = 1;
    m_experiment.m_CurrentTest.m_Source = 5;
    CViewAdjustArena& page = *MakePage(true);
    struct Case
    {
        CRect rect;
        int angle;
        bool valid;
    };
    // A rectangle of 100 x 50 turned by 45 degrees about its centre reaches about (50 + 25) x 0.71
    // = 53 pixels up and down. Centred at y = 35 it would leave the video at the top; centred at y
    // = 240 it has room. One that fills the whole image can't turn by even 1 degree, and the last
    // goes past x = 639 without turning at all.
    const Case cases[] = {
        {{10, 10, 110, 60}, 0, true}, {{10, 10, 110, 60}, 45, false}, {{270, 215, 370, 265}, 45, true},
        {{0, 0, 639, 479}, 1, false}, {{600, 10, 700, 60}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << " at " << c.angle);
        EXPECT_EQ(c.valid,
                  page.IsPlacementValid(c.rect.left, c.rect.top, c.rect.Width(), c.rect.Height(), c.angle));
    }
}

} // namespace
