/*
 * Checks the editor page that lists a protocol's result definitions and its filters: adding,
 * copying and deleting them, and which buttons a selection enables. Protocols are stored in an
 * experiment, the editor opens one by id, and the page changes the editor's protocol, which
 * reaches the experiment when the dialog is saved. The page's dialogs are replaced by functions
 * that fill in the dialog object and return IDOK or IDCANCEL, so no test waits for a user.
 */
#include "protocol/ui/ViewProtocolResults.h"

#include "PagesFixture.h"
#include "core/AppCore.h"
#include "protocol/ui/PageControls.h"
#include "results/ResultTypes.h"
#include "results/ui/DlgFilters.h"
#include "results/ui/DlgReport.h"

#include "LangIds.h"

#include <wx/listctrl.h>

namespace
{

// Adds to the editor fixture the steps shared by these tests. PageOf shows the page before
// fetching it, and the reference it returns belongs to the dialog, so it must not be used after
// the dialog is gone.
class ResultsPage : public EditorPages
{
protected:
    CViewProtocolResults& PageOf(CDlgProtocol& dialog)
    {
        dialog.ShowPage(CDlgProtocol::kPageReports);
        return *dynamic_cast<CViewProtocolResults*>(dialog.GetPage(CDlgProtocol::kPageReports));
    }
    static void AddResult(CProtocol& protocol, int id, const wxString& name)
    {
        auto definition = std::make_unique<CResultProperties>();
        definition->m_Id = id;
        definition->m_Name = name;
        definition->m_Type = kResultAverageSpeed;
        protocol.m_Results.push_back(std::move(definition));
    }
    static void AddFilter(CProtocol& protocol, int id, const wxString& name)
    {
        CFilter filter;
        filter.m_Id = id;
        filter.m_Name = name;
        filter.m_IdProtocol = protocol.m_Id;
        filter.m_Type = 0;
        filter.m_Formule = "[vt:30] > 100";
        filter.m_IdField1 = -1;
        filter.m_Values1 = ",3,";
        // The local filter ends with this function; the protocol keeps the copy made here.
        AddFilterCopy(protocol.m_Filters, filter);
    }
    static std::vector<int> Ids(const wxListCtrl* list)
    {
        // Rows carry their definition's id as item data, so this gives ids in row order, whatever
        // the columns show.
        std::vector<int> ids;
        for (long row = 0; row < list->GetItemCount(); ++row)
            ids.push_back(int(list->GetItemData(row)));
        return ids;
    }
    static bool Enabled(const CViewProtocolResults& page, int id) { return page.FindWindow(id)->IsEnabled(); }
};

TEST_F(ResultsPage, NewAndCopiedDefinitionsTakeIdsAboveTheWholeExperiment)
{
    StoreProtocol("Other", [](CProtocol& protocol) { AddResult(protocol, 12, "elsewhere"); });
    const int id = StoreProtocol("Maze",
                                 [](CProtocol& protocol)
                                 {
                                     AddResult(protocol, 3, "Distance");
                                     AddResult(protocol, 7, "Visits");
                                 });
    auto dialog = OpenEditor(id);
    CViewProtocolResults& page = PageOf(*dialog);
    // Each id is checked against the whole experiment: 12 in the other protocol is the highest, so
    // the next one here is 13 and not 8.
    EXPECT_EQ((std::vector<int>{3, 7}), Ids(page.GetReports()));
    const CResultProperties& first = *dialog->GetProtocol().m_Results[0];
    EXPECT_EQ(GetResultColumnTitle(first), page.GetReports()->GetItemText(0, 1));

    // A new definition as the dialog leaves it.
    page.m_runReportDialog = [](CDlgReport& report)
    {
        // The definition has no id while the dialog is open; -1 stands in until the page accepts
        // it and numbers it.
        EXPECT_EQ(-1, report.GetResult().m_Id);
        return int(IDOK);
    };
    page.OnAddReport();
    EXPECT_EQ((std::vector<int>{3, 7, 13}), Ids(page.GetReports()));

    // A copy opens without a name.
    SelectRow(page.GetReports(), 0);
    page.UpdateButtons();
    page.m_runReportDialog = [](CDlgReport& report)
    {
        EXPECT_EQ(-1, report.GetResult().m_Id);
        EXPECT_TRUE(report.GetResult().m_Name.empty());
        // TransferDataFromWindow moves the typed name into the result and can refuse it. A refusal
        // is returned as IDCANCEL, so the copy would be missing from the ids checked below.
        report.GetNameEdit()->ChangeValue("Distance again");
        return report.TransferDataFromWindow() ? int(IDOK) : int(IDCANCEL);
    };
    page.OnCopyReport();
    // The copy gets 14 because 13, which is not saved yet, already counts as taken.
    EXPECT_EQ((std::vector<int>{3, 7, 13, 14}), Ids(page.GetReports()));
    EXPECT_EQ("Distance again", dialog->GetProtocol().m_Results[3]->m_Name);

    // Deletion asks nothing and leaves the experiment's copy alone until the protocol is saved.
    SelectRow(page.GetReports(), 1);
    page.UpdateButtons();
    m_ui.Clear();
    page.OnDeleteReport();
    EXPECT_TRUE(m_ui.Boxes().empty());
    // Row 1 was the definition with id 7. The experiment still has its two, 3 and 7, and gets 3,
    // 13 and 14 when the dialog is saved.
    EXPECT_EQ((std::vector<int>{3, 13, 14}), Ids(page.GetReports()));
    EXPECT_EQ(2u, m_experiment.FindProtocol(id)->m_Results.size());
    // Queued before the save, so that a message box opened during it finds an answer.
    m_ui.QueueAnswer(IDOK);
    ASSERT_TRUE(dialog->TransferDataFromWindow());
    std::vector<int> saved;
    // Looks the protocol up again after the save instead of using an earlier result, so the check
    // reads what is stored now.
    for (const auto& definition : m_experiment.FindProtocol(id)->m_Results)
        saved.push_back(definition->m_Id);
    EXPECT_EQ((std::vector<int>{3, 13, 14}), saved);
}

TEST_F(ResultsPage, ACopiedFilterKeepsItsFormulaAndLogicUnderANewIdAndNoName)
{
    StoreProtocol("Other", [](CProtocol& protocol) { AddFilter(protocol, 9, "elsewhere"); });
    const int id = StoreProtocol("Maze", [](CProtocol& protocol) { AddFilter(protocol, 4, "Long runs"); });
    auto dialog = OpenEditor(id);
    CViewProtocolResults& page = PageOf(*dialog);
    ASSERT_EQ((std::vector<int>{4}), Ids(page.GetFilters()));
    SelectRow(page.GetFilters(), 0);
    page.UpdateFilterButtons();
    page.m_runFilterDialog = [](CDlgFilters& filters)
    {
        EXPECT_TRUE(filters.GetNameEdit()->GetValue().empty());
        filters.GetNameEdit()->ChangeValue("Long runs 2");
        return filters.TransferDataFromWindow() ? int(IDOK) : int(IDCANCEL);
    };
    page.OnCopyFilter();
    // A reference to the editor's own array, so it follows the deletion at the end, where its size
    // drops from 2 to 1.
    const CFilterArray& kept = dialog->GetProtocol().m_Filters;
    ASSERT_EQ(2u, kept.size());
    const CFilter& copy = *kept[1];
    // The highest filter id in the experiment is 9, in the other protocol, so the copy gets 10 and
    // not 5. Its protocol id stays that of the protocol being edited.
    EXPECT_EQ(10, copy.m_Id);
    EXPECT_EQ("Long runs 2", copy.m_Name);
    EXPECT_EQ(id, copy.m_IdProtocol);
    EXPECT_EQ(0, copy.m_Type);
    EXPECT_EQ("[vt:30] > 100", copy.m_Formule);
    EXPECT_EQ(-1, copy.m_IdField1);
    EXPECT_EQ((std::vector<int>{4, 10}), Ids(page.GetFilters()));

    SelectRow(page.GetFilters(), 0);
    page.UpdateFilterButtons();
    page.OnDeleteFilter();
    EXPECT_EQ((std::vector<int>{10}), Ids(page.GetFilters()));
    EXPECT_EQ(1u, kept.size());
}

TEST_F(ResultsPage, EditCopyAndDeleteNeedASelectedRowInTheirHalf)
{
    // The result and the filter share the id 1, so a page that mixed up the two lists could enable
    // the wrong half.
    const int id = StoreProtocol("Maze",
                                 [](CProtocol& protocol)
                                 {
                                     AddResult(protocol, 1, "Distance");
                                     AddFilter(protocol, 1, "All");
                                 });
    auto dialog = OpenEditor(id);
    CViewProtocolResults& page = PageOf(*dialog);
    const int reportButtons[] = {CViewProtocolResults::IDC_EDIT_REPORT, CViewProtocolResults::IDC_COPY_REPORT,
                                 CViewProtocolResults::IDC_DELETE_REPORT};
    const int filterButtons[] = {CViewProtocolResults::IDC_EDIT_FILTER, CViewProtocolResults::IDC_COPY_FILTER,
                                 CViewProtocolResults::IDC_DELETE_FILTER};
    for (int button : reportButtons)
        EXPECT_FALSE(Enabled(page, button)) << button;
    for (int button : filterButtons)
        EXPECT_FALSE(Enabled(page, button)) << button;
    SelectRow(page.GetReports(), 0);
    page.UpdateButtons();
    for (int button : reportButtons)
        EXPECT_TRUE(Enabled(page, button)) << button;
    for (int button : filterButtons)
        EXPECT_FALSE(Enabled(page, button)) << button;
    // Adding needs no selection, so this button is enabled while the three other filter buttons
    // are not.
    EXPECT_TRUE(Enabled(page, CViewProtocolResults::IDC_ADD_FILTER));
}

} // namespace
