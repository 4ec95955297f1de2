// The protocol editor's answers to its stage pages, on its drawn page list.
#include "PagesFixture.h"
#include "core/AppCore.h"
#include "protocol/ui/ListBoxProtPages.h"
#include "protocol/ui/ViewProtStages.h"
#include "testlib/GuiPump.h"

#include "LangIds.h"

#include <wx/textctrl.h>

namespace
{

struct tShown
{
    wxString text;
    int page, stage, icon, level;
    bool operator==(const tShown&) const = default;
};

std::vector<tShown> Shown(const CListBoxProtPages& box)
{
    std::vector<tShown> shown;
    for (size_t i = 0; i < box.GetEntryCount(); ++i)
    {
        const tProtPageEntry entry = tProtPageEntry::Unpack(box.GetEntryData(i));
        shown.push_back({box.GetEntryText(i), entry.m_nPage, entry.m_nStage, entry.m_nIcon, entry.m_nLevel});
    }
    return shown;
}

void Pump()
{
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
}

using StageEntries = EditorPages;

TEST_F(StageEntries, AddedStagesGetTheirEntriesAfterTheStagesEntryAndTheChosenOneStays)
{
    auto editor = OpenEditor(StoreProtocol("Stages"));
    CListBoxProtPages& box = *editor->GetPageBox();
    const tStagePages& pages = editor->GetStagePages();
    ASSERT_EQ(7u, box.GetEntryCount());
    // The editor lists no stages entry: an added stage gets none.
    pages.m_pStages->OnAddStage();
    Pump();
    EXPECT_EQ(7u, box.GetEntryCount());

    tProtPageEntry stages;
    stages.m_nPage = CDlgProtocol::kPageStages;
    box.AddEntry("Stages", stages.Pack());
    box.AddEntry("left over", stages.Pack() + 1);
    pages.m_pStages->OnAddStage();
    Pump();
    const wxString trials = LangString(IDS_STAGE_TRIALS_ENTRY);
    const wxString analysis = LangString(IDS_STAGE_ANALYSIS_ENTRY);
    const std::vector<tShown> shown = Shown(box);
    ASSERT_EQ(14u, shown.size());
    EXPECT_EQ((tShown{"Stages", 7, 0xFFFF, 0, 0}), shown[7]);
    EXPECT_EQ((std::vector<tShown>{{LangString(IDS_STAGE_DEFAULT), 8, 0, 4, 1},
                                   {trials, 9, 0, 4, 2},
                                   {analysis, 10, 0, 1, 2},
                                   {LangString(IDS_STAGE_NEW), 8, 1, 4, 1},
                                   {trials, 9, 1, 4, 2},
                                   {analysis, 10, 1, 1, 2}}),
              std::vector<tShown>(shown.begin() + 8, shown.end()));

    // The second stage's trials entry stays chosen through the next stage's addition.
    box.SetSelection(12);
    pages.m_pStages->OnAddStage();
    Pump();
    EXPECT_EQ(17u, box.GetEntryCount());
    EXPECT_EQ(12, box.GetSelection());
    box.SetSelection(2);
    pages.m_pStages->OnAddStage();
    Pump();
    EXPECT_EQ(2, box.GetSelection());

    // The name page renames its entry only while it is the page shown, which it never is.
    box.SetSelection(8);
    pages.m_pStage->GetNameEdit()->AppendText("!");
    Pump();
    EXPECT_EQ(LangString(IDS_STAGE_DEFAULT), box.GetEntryText(8));
}

} // namespace
