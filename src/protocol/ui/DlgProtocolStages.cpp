// The protocol editor's answers to its stage pages.
#include "core/AppCore.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/ListBoxProtPages.h"
#include "protocol/ui/ViewProtStages.h"

#include "LangIds.h"

#include <wx/textctrl.h>

namespace
{
constexpr int kStageIcon = 4;
constexpr int kAnalysisIcon = 1;

// Packs the four fields into the 64-bit data an entry carries; RebuildStageEntries later unpacks
// the same data to find its way about the list.
std::uint64_t StageEntry(int page, int stage, int icon, int level)
{
    tProtPageEntry entry;
    entry.m_nPage = page;
    entry.m_nStage = stage;
    entry.m_nIcon = icon;
    entry.m_nLevel = level;
    return entry.Pack();
}
} // namespace

// A change from 1 touches one row only: the selected entry takes the text of the stage page's name
// edit. The page test ensures that this happens only while the stage page is current, so another
// page's entry is not renamed.
void CDlgProtocol::OnStagesChanged(int from)
{
    if (from == 0)
        RebuildStageEntries();
    else if (from == 1 && m_nCurPage == kPageStage)
        if (const int selected = m_pPageBox->GetSelection(); selected != wxNOT_FOUND)
            m_pPageBox->SetEntryText(size_t(selected), m_StagePages.m_pStage->GetNameEdit()->GetValue());
}

// Keeps the list up to and including the stages entry and builds the rest anew from the protocol,
// three entries for each stage. With the stages entry at index 4 and two stages, the first stage
// gets 5 to 7 and the second 8 to 10. Whatever stood behind the stages entry is dropped.
void CDlgProtocol::RebuildStageEntries()
{
    CListBoxProtPages& box = *m_pPageBox;
    size_t stages = 0;
    while (stages < box.GetEntryCount() &&
           tProtPageEntry::Unpack(box.GetEntryData(stages)).m_nPage != kPageStages)
        ++stages;
    // The editor lists no stages entry of its own: without one, the stages have no entries.
    if (stages == box.GetEntryCount())
        return;
    const int selected = box.GetSelection();
    // The choice is remembered by page and stage, as indexes shift when stages come or go, and it
    // is read before RemoveEntriesFrom can clear it. Unpacked fields are never negative, so the -1
    // pair matches no entry.
    const tProtPageEntry chosen = selected == wxNOT_FOUND
                                      ? tProtPageEntry{-1, -1, 0, 0}
                                      : tProtPageEntry::Unpack(box.GetEntryData(size_t(selected)));
    box.Freeze();
    box.RemoveEntriesFrom(stages + 1);
    for (const auto& stage : m_Protocol.m_Stages)
    {
        box.AddEntry(stage->m_Name, StageEntry(kPageStage, stage->m_Id, kStageIcon, 1));
        box.AddEntry(LangString(IDS_STAGE_TRIALS_ENTRY),
                     StageEntry(kPageStageTrials, stage->m_Id, kStageIcon, 2));
        box.AddEntry(LangString(IDS_STAGE_ANALYSIS_ENTRY),
                     StageEntry(kPageStageAnalyse, stage->m_Id, kAnalysisIcon, 2));
    }
    // Stays wxNOT_FOUND when the chosen stage is gone, which leaves the list with no selection.
    int reselect = wxNOT_FOUND;
    for (size_t i = 0; i < box.GetEntryCount() && reselect == wxNOT_FOUND; ++i)
    {
        const tProtPageEntry entry = tProtPageEntry::Unpack(box.GetEntryData(i));
        if (entry.m_nPage == chosen.m_nPage && entry.m_nStage == chosen.m_nStage)
            reselect = int(i);
    }
    box.SetSelection(reselect);
    box.Thaw();
}
