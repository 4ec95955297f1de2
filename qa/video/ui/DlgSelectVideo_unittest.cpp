/*
 * Tests the dialog that picks a stored video for a test: which videos it lists, what icon and
 * message a choice gets, and whether the choice may be accepted. The constructor takes the
 * experiment's protocol, arena (-1 for the main one) and test, then a video to preselect and the
 * test's own video to keep listed, with -1 for none. Each test stores its videos before building
 * the dialog, which fills its list from them.
 */
#include "video/ui/DlgSelectVideo.h"

#include "VideoDialogsFixture.h"
#include "controls/DialogDriver.h"
#include "controls/PPHtmlStatic.h"
#include "controls/Screenshot.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>

namespace
{

// Names in the order of the list, so that one comparison checks both content and order.
std::vector<wxString> Listed(const CDlgSelectVideo& dlg)
{
    std::vector<wxString> names;
    for (unsigned i = 0; i < dlg.GetList()->GetItemCount(); ++i)
        names.push_back(dlg.GetList()->GetVideo(static_cast<int>(i))->m_Name);
    return names;
}

bool OkEnabled(const CDlgSelectVideo& dlg)
{
    return dlg.GetButton(IDOK)->IsEnabled();
}

// The selection is set from code, so the message and the OK button are brought up to date by hand.
void Choose(CDlgSelectVideo& dlg, int item)
{
    dlg.GetList()->SetSelection(item);
    dlg.UpdateMessage();
}

TEST_F(VideoDialogs, WithoutProtocolEveryVideoIsListedAndNoBoxShows)
{
    // A use is given as protocol, arena and test. Without a protocol there is nothing a video
    // could be free for, so this one is listed as well.
    StoreVideo("one", "/data/one.avi", {{5, -1, 7}});
    StoreVideo("two", "/data/two.avi");
    CDlgSelectVideo dlg(nullptr, m_experiment, -1, -1, -1, -1, -1);
    EXPECT_EQ(Listed(dlg), (std::vector<wxString>{"one", "two"}));
    EXPECT_FALSE(dlg.GetFreeOnlyBox()->IsShown());
    // Nothing is selected yet, and OK needs a selection.
    EXPECT_FALSE(OkEnabled(dlg));
    Choose(dlg, 1);
    EXPECT_TRUE(OkEnabled(dlg));
    EXPECT_FALSE(dlg.GetMessagePanel()->IsShown());
}

TEST_F(VideoDialogs, TheFiltersKeepTheFreeVideosOfTheProtocolsSize)
{
    // Test 8 has taken this video in the arena that test 7 is looking for, so it is not free.
    StoreVideo("used", "/data/used.avi", {{5, -1, 8}});
    StoreVideo("free", "/data/free.avi");
    CVideoFile* wide = StoreVideo("wide", "/data/wide.avi");
    wide->m_Width = 640;
    wide->m_Height = 480;
    CVideoFile* unknown = StoreVideo("unknown size", "/data/unknown.avi");
    // Zero stands for a size not known, which cannot be held against the protocol's.
    unknown->m_Width = 0;
    unknown->m_Height = 0;
    // Test 7 of protocol 5, main arena.
    CDlgSelectVideo dlg(nullptr, m_experiment, 5, -1, 7, -1, -1);
    EXPECT_EQ(dlg.GetFreeOnlyBox()->GetLabel(),
              "Only the videos still free for the arena 'Main' of 'Plus maze'");
    EXPECT_TRUE(dlg.GetFreeOnlyBox()->GetValue());
    // Other sizes are left out, an unknown size is not.
    EXPECT_EQ(Listed(dlg), (std::vector<wxString>{"free", "unknown size"}));

    // Without the free filter the used one shows, with its icon and message, and may not be taken:
    // its test is analysed.
    SetTicked(dlg.GetFreeOnlyBox(), false);
    // Unticking the box brings back "used" but not "wide": the size filter does not depend on the
    // box. The assertion stops here on failure because the lines below go by position.
    ASSERT_EQ(Listed(dlg), (std::vector<wxString>{"used", "free", "unknown size"}));
    // Icon 5 marks the video already used, and -1 means no icon.
    EXPECT_EQ(dlg.GetList()->GetItemIcon(0), 5);
    EXPECT_EQ(dlg.GetList()->GetItemIcon(1), -1);
    Choose(dlg, 0);
    EXPECT_TRUE(dlg.GetMessagePanel()->IsShown());
    // The message is recognised by the resource id in the panel's HTML, not by its wording.
    EXPECT_NE(dlg.GetMessagePanel()->GetLabel().Find("idres=550"), wxNOT_FOUND);
    EXPECT_FALSE(OkEnabled(dlg));
    dlg.Show();
    // Called directly, this goes past the disabled button, so Accept has to refuse the video
    // itself.
    dlg.Accept();
    EXPECT_EQ(dlg.GetSelectedVideo(), nullptr);

    Choose(dlg, 1);
    EXPECT_TRUE(OkEnabled(dlg));
    EXPECT_FALSE(dlg.GetMessagePanel()->IsShown());
    // The same dialog accepts a free video afterwards, so the refusal has left it usable.
    dlg.Accept();
    ASSERT_NE(dlg.GetSelectedVideo(), nullptr);
    EXPECT_EQ(dlg.GetSelectedVideo()->m_Name, "free");
    EXPECT_TRUE(m_ui.Boxes().empty());
}

TEST_F(VideoDialogs, AWarningAllowsTheVideoAndTheKeptVideoStaysListed)
{
    // A protocol that takes videos of any size only warns about another size.
    m_experiment.FindProtocol(5)->m_AllowDifferentSizes = true;
    CVideoFile* wide = StoreVideo("wide", "/data/wide.avi");
    wide->m_Width = 640;
    wide->m_Height = 480;
    CDlgSelectVideo dlg(nullptr, m_experiment, 5, -1, 7, wide->m_Id, -1);
    // The size differs, yet the video passes the filter because the protocol allows other sizes.
    ASSERT_EQ(Listed(dlg), std::vector<wxString>{"wide"});
    EXPECT_EQ(dlg.GetList()->GetSelection(), 0);
    // A warning has icon 4 and leaves OK enabled, unlike the use that blocks the choice.
    EXPECT_EQ(dlg.GetList()->GetItemIcon(0), 4);
    EXPECT_TRUE(OkEnabled(dlg));
    EXPECT_NE(dlg.GetMessagePanel()->GetLabel().Find("idres=357"), wxNOT_FOUND);
    EXPECT_NE(dlg.GetMessage().Find("640"), wxNOT_FOUND) << dlg.GetMessage();
    dlg.Show();
    SaveScreenScreenshot("dlg-select-video-warning");
    dlg.Accept();
    EXPECT_EQ(dlg.GetReturnCode(), IDOK);
    EXPECT_EQ(dlg.GetSelectedVideo(), wide);

    // A pending test 9 uses the video: for test 7 the preselected video starts the filter off.
    AddTest(9, 5, -1, "Mouse 9", false);
    // Written straight into the record; the dialogs built from here on see it.
    wide->m_Uses = {{5, -1, 9}};
    CDlgSelectVideo other(nullptr, m_experiment, 5, -1, 7, wide->m_Id, -1);
    // With the filter on, the preselected video would be missing from its own list.
    EXPECT_FALSE(other.GetFreeOnlyBox()->GetValue());
    EXPECT_EQ(Listed(other), std::vector<wxString>{"wide"});
    EXPECT_EQ(other.GetList()->GetItemIcon(0), 5);
    // The test's own video stays listed with the filter on.
    CDlgSelectVideo kept(nullptr, m_experiment, 5, -1, 9, -1, wide->m_Id);
    EXPECT_TRUE(kept.GetFreeOnlyBox()->GetValue());
    EXPECT_EQ(Listed(kept), std::vector<wxString>{"wide"});
}

TEST_F(VideoDialogs, AnEmptyListSaysSo)
{
    // No video has been stored, so the list is empty whatever the filters say.
    CDlgSelectVideo dlg(nullptr, m_experiment, 5, -1, 7, -1, -1);
    dlg.Show();
    EXPECT_EQ(dlg.GetList()->GetItemCount(), 0u);
    EXPECT_FALSE(OkEnabled(dlg));
    SaveScreenScreenshot("dlg-select-video-empty");
}

} // namespace
