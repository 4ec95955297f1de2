/*
 * Shows a protocol's result definitions and filters in two side-by-side lists and edits them
 * through dialogs. Rows carry ids rather than pointers, so each action looks its object up again
 * in the protocol's vectors, which own the objects. Add, edit and copy work on a local value that
 * reaches the protocol only when the dialog returns OK. The buttons that need a selection follow
 * the lists through the update methods, which run after each fill and each selection change.
 */
#include "protocol/ui/ViewProtocolResults.h"

#include "controls/Translate.h"
#include "core/AppCore.h"
#include "experiment/ProtocolRepository.h"
#include "protocol/Protocol.h"
#include "protocol/ui/DlgProtocol.h"
#include "protocol/ui/PageControls.h"
#include "results/ResultTypes.h"
#include "results/ui/DlgFilters.h"
#include "results/ui/DlgReport.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>

namespace
{

// Returns a pointer still owned by the vector, good only until that item is removed. Null means no
// item has the id, which is how the callers meet the -1 that SelectedId gives for an empty
// selection.
template <class T> T* FindById(const std::vector<std::unique_ptr<T>>& items, int id)
{
    for (const auto& item : items)
        if (item->m_Id == id)
            return item.get();
    return nullptr;
}

} // namespace

CViewProtocolResults::CViewProtocolResults(const tProtocolPageContext& context)
    : wxPanel(context.m_pParent, IDD), m_pEditor(context.m_pEditor), m_Protocol(*context.m_pProtocol)
{
    m_runReportDialog = [](CDlgReport& dialog) { return dialog.ShowModal(); };
    m_runFilterDialog = [](CDlgFilters& dialog) { return dialog.ShowModal(); };
    const int gap = FromDIP(7);

    // One half: its four buttons over its list.
    const auto half = [&](int groupId, const wxString& title, const int(&ids)[4], wxListCtrl*& list,
                          int listId, std::initializer_list<tListColumn> columns,
                          wxBitmapButton*(&buttons)[3])
    {
        auto* group = new wxStaticBoxSizer(new wxStaticBox(this, groupId, title), wxVERTICAL);
        wxWindow* box = group->GetStaticBox();
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        const int images[4] = {328, 327, 410, 329};
        for (int i = 0; i < 4; ++i)
        {
            wxBitmapButton* button = MakeImageButton(box, ids[i], images[i]);
            row->Add(button, 0, wxRIGHT, gap);
            // The Add button needs no selection and is not handed back, so the indexes shift by
            // one: edit (i = 1) goes to buttons[0] and delete (i = 3) to buttons[2].
            if (i > 0)
                buttons[i - 1] = button;
        }
        list = MakeReportList(box, listId, columns);
        // The columns scroll: their widths would make the editor as wide as both lists.
        list->SetInitialSize(FromDIP(wxSize(200, 120)));
        group->Add(row, 0, wxALL, gap);
        group->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
        return group;
    };
    wxBitmapButton* reportButtons[3] = {};
    wxBitmapButton* filterButtons[3] = {};
    auto* reports = half(IDC_REPORTS_GROUP, " Reports ",
                         {IDC_ADD_REPORT, IDC_EDIT_REPORT, IDC_COPY_REPORT, IDC_DELETE_REPORT}, m_pReports,
                         IDC_REPORTS, {{IDS_NAME, 200, false}, {IDS_TYPE, 350, false}}, reportButtons);
    auto* filters = half(IDC_FILTERS_GROUP, " Filters ",
                         {IDC_ADD_FILTER, IDC_EDIT_FILTER, IDC_COPY_FILTER, IDC_DELETE_FILTER}, m_pFilters,
                         IDC_FILTERS, {{IDS_NAME, 250, false}}, filterButtons);
    // These members must be set before the first fill below, because filling ends by enabling or
    // disabling the buttons through them.
    m_pEditReport = reportButtons[0];
    m_pCopyReport = reportButtons[1];
    m_pDeleteReport = reportButtons[2];
    m_pEditFilter = filterButtons[0];
    m_pCopyFilter = filterButtons[1];
    m_pDeleteFilter = filterButtons[2];

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(reports, 1, wxEXPAND | wxALL, gap);
    top->Add(filters, 1, wxEXPAND | wxTOP | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    // UpdateButtons, called from here, also reads the filter list, so both lists must exist before
    // either is filled.
    FillReports();
    FillFilters();

    const auto on = [this](int id, void (CViewProtocolResults::*handler)())
    {
        // The buttons are children of the static boxes; their command events travel up to this
        // panel, where the id picks the handler.
        Bind(
            wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);
    };
    on(IDC_ADD_REPORT, &CViewProtocolResults::OnAddReport);
    on(IDC_EDIT_REPORT, &CViewProtocolResults::OnEditReport);
    on(IDC_COPY_REPORT, &CViewProtocolResults::OnCopyReport);
    on(IDC_DELETE_REPORT, &CViewProtocolResults::OnDeleteReport);
    on(IDC_ADD_FILTER, &CViewProtocolResults::OnAddFilter);
    on(IDC_EDIT_FILTER, &CViewProtocolResults::OnEditFilter);
    on(IDC_COPY_FILTER, &CViewProtocolResults::OnCopyFilter);
    on(IDC_DELETE_FILTER, &CViewProtocolResults::OnDeleteFilter);
    for (wxListCtrl* list : {m_pReports, m_pFilters})
    {
        // The flag is captured by value, since the loop variable is gone by the time an event
        // arrives.
        const bool isReports = list == m_pReports;
        const auto update = [this, isReports](wxListEvent&)
        { isReports ? UpdateButtons() : UpdateFilterButtons(); };
        list->Bind(wxEVT_LIST_ITEM_SELECTED, update);
        list->Bind(wxEVT_LIST_ITEM_DESELECTED, update);
        // Activation, a double click or Enter on a row, does the same as the Edit button.
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                   [this, isReports](wxListEvent&) { isReports ? OnEditReport() : OnEditFilter(); });
    }
}

const CFieldArray* CViewProtocolResults::Fields() const
{
    return m_pEditor ? &m_pEditor->GetFields() : nullptr;
}

int CViewProtocolResults::SelectedId(const wxListCtrl* list)
{
    const long row = SelectedRow(list);
    return row < 0 ? -1 : int(list->GetItemData(row));
}

void CViewProtocolResults::FillReports()
{
    // Freezing holds back repainting while the rows are removed and added again; each Freeze needs
    // its Thaw.
    m_pReports->Freeze();
    m_pReports->DeleteAllItems();
    for (const auto& definition : m_Protocol.m_Results)
    {
        const long row = m_pReports->InsertItem(m_pReports->GetItemCount(), definition->m_Name);
        m_pReports->SetItem(row, 1, GetResultColumnTitle(*definition));
        m_pReports->SetItemData(row, definition->m_Id);
    }
    m_pReports->Thaw();
    // The rebuilt list has no selection, so this turns the edit, copy and delete buttons off.
    UpdateButtons();
}

void CViewProtocolResults::FillFilters()
{
    m_pFilters->Freeze();
    m_pFilters->DeleteAllItems();
    for (const auto& filter : m_Protocol.m_Filters)
        m_pFilters->SetItemData(m_pFilters->InsertItem(m_pFilters->GetItemCount(), filter->m_Name),
                                filter->m_Id);
    m_pFilters->Thaw();
    UpdateFilterButtons();
}

void CViewProtocolResults::UpdateButtons()
{
    // The test is on the object and not just on the row, so a row whose id is no longer in the
    // protocol enables nothing.
    const bool usable = FindById(m_Protocol.m_Results, SelectedId(m_pReports)) != nullptr;
    for (wxBitmapButton* button : {m_pEditReport, m_pCopyReport, m_pDeleteReport})
        button->Enable(usable);
    UpdateFilterButtons();
}

void CViewProtocolResults::UpdateFilterButtons()
{
    const bool usable = FindById(m_Protocol.m_Filters, SelectedId(m_pFilters)) != nullptr;
    for (wxBitmapButton* button : {m_pEditFilter, m_pCopyFilter, m_pDeleteFilter})
        button->Enable(usable);
}

int CViewProtocolResults::NextResultId() const
{
    // This protocol is scanned as well as the editor's protocols, so definitions added here but
    // not yet among those are counted. With 7 as the highest there and 9 here, the new id is 10;
    // with no editor and no definitions it is 1.
    int highest = m_pEditor ? GetMaxResultId(m_pEditor->GetProtocols()) : 0;
    for (const auto& definition : m_Protocol.m_Results)
        highest = std::max(highest, definition->m_Id);
    return highest + 1;
}

int CViewProtocolResults::NextFilterId() const
{
    const int experiment = m_pEditor ? GetMaxFilterId(m_pEditor->GetProtocols()) : 0;
    // The same rule as for results: 4 in the experiment and 6 in this protocol give 7.
    return std::max(experiment, GetMaxFilterIdOfArray(m_Protocol.m_Filters)) + 1;
}

bool CViewProtocolResults::RunReport(CResultProperties& definition)
{
    CDlgReport dialog(this, definition, &m_Protocol.m_Zones, &m_Protocol);
    if (m_runReportDialog(dialog) != IDOK)
        return false;
    // The caller's object is overwritten only after OK, so a cancelled dialog leaves it as it was.
    definition = dialog.GetResult();
    return true;
}

bool CViewProtocolResults::RunFilter(CFilter& filter)
{
    // The filter dialog needs the editor's experiment; without an editor, adding, editing and
    // copying a filter end here with no change.
    if (!m_pEditor)
        return false;
    CDlgFilters dialog(this, m_pEditor->GetExperiment(), filter, &m_Protocol, Fields());
    if (m_runFilterDialog(dialog) != IDOK)
        return false;
    filter = dialog.GetFilter();
    return true;
}

void CViewProtocolResults::OnAddReport()
{
    CResultProperties definition;
    if (!RunReport(definition))
        return;
    // The id is taken after OK, so a cancelled dialog uses up no number.
    definition.m_Id = NextResultId();
    m_Protocol.m_Results.push_back(std::make_unique<CResultProperties>(definition));
    FillReports();
}

void CViewProtocolResults::OnEditReport()
{
    CResultProperties* definition = FindById(m_Protocol.m_Results, SelectedId(m_pReports));
    if (!definition)
        return;
    // The dialog gets a copy, and the protocol's own object keeps its address and changes only on
    // OK.
    CResultProperties edited = *definition;
    if (!RunReport(edited))
        return;
    *definition = edited;
    // Only the cells of this row are rewritten, which keeps the selection that a full refill would
    // drop.
    const long row = SelectedRow(m_pReports);
    m_pReports->SetItem(row, 0, definition->m_Name);
    m_pReports->SetItem(row, 1, GetResultColumnTitle(*definition));
}

void CViewProtocolResults::OnCopyReport()
{
    const CResultProperties* source = FindById(m_Protocol.m_Results, SelectedId(m_pReports));
    if (!source)
        return;
    CResultProperties copy = *source;
    // The copy opens without a name and with -1 for its id, so it cannot be taken for its source;
    // the real id follows after OK.
    copy.m_Id = -1;
    copy.m_Name.clear();
    if (!RunReport(copy))
        return;
    copy.m_Id = NextResultId();
    m_Protocol.m_Results.push_back(std::make_unique<CResultProperties>(copy));
    FillReports();
}

void CViewProtocolResults::OnDeleteReport()
{
    // The list is refilled only if something was removed; with no row selected the id passed is
    // -1.
    if (RemoveResultProperties(m_Protocol.m_Results, SelectedId(m_pReports)))
        FillReports();
}

void CViewProtocolResults::OnAddFilter()
{
    CFilter filter;
    // The filter is tied to this protocol before the dialog opens on it.
    filter.m_IdProtocol = m_Protocol.m_Id;
    if (!RunFilter(filter))
        return;
    filter.m_Id = NextFilterId();
    AddFilterCopy(m_Protocol.m_Filters, filter);
    FillFilters();
}

void CViewProtocolResults::OnEditFilter()
{
    CFilter* filter = FindById(m_Protocol.m_Filters, SelectedId(m_pFilters));
    if (!filter)
        return;
    CFilter edited = *filter;
    if (!RunFilter(edited))
        return;
    *filter = edited;
    m_pFilters->SetItemText(SelectedRow(m_pFilters), filter->m_Name);
}

void CViewProtocolResults::OnCopyFilter()
{
    const CFilter* source = FindById(m_Protocol.m_Filters, SelectedId(m_pFilters));
    if (!source)
        return;
    CFilter copy = *source;
    copy.m_Id = -1;
    copy.m_Name.clear();
    // The copy is bound to this protocol whatever protocol id its source carried.
    copy.m_IdProtocol = m_Protocol.m_Id;
    if (!RunFilter(copy))
        return;
    copy.m_Id = NextFilterId();
    AddFilterCopy(m_Protocol.m_Filters, copy);
    FillFilters();
}

void CViewProtocolResults::OnDeleteFilter()
{
    if (DeleteFilterById(m_Protocol.m_Filters, SelectedId(m_pFilters)))
        FillFilters();
}
