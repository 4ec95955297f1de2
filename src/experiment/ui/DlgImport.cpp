/*
 * Lets the user pick another experiment file and tick what to bring into the open one. Browse asks
 * for the path, LoadFile has m_Source prepare a working copy and fills the tree from that copy,
 * and Import hands the ticked ids to a worker behind a progress dialog. The tree itself holds the
 * selection: the state image of a node is its tick, and its item data is the id in the source
 * file. Import works only after a LoadFile that succeeded, and the open experiment takes the
 * result through ApplyImport once the worker has ended.
 */
#include "experiment/ui/DlgImport.h"

#include "controls/CheckBoxBitmap.h"
#include "controls/UPDialog.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "core/Helpers.h"
#include "experiment/ExperimentDb.h"
#include "platform/UiServices.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace
{

// Carries an item's id in the source experiment on its tree node. The tree owns it and deletes it
// with the node, so nobody else may keep or free the pointer.
class CItemId : public wxTreeItemData
{
public:
    explicit CItemId(int id) : m_nId(id) {}
    int m_nId;
};

} // namespace

CDlgImport::CDlgImport(wxWindow* parent, CExperiment& experiment, wxEvtHandler* refreshTarget)
    : CPositionDialog(parent, IDD, "Import from another experiment", "DlgImport"), m_Experiment(experiment),
      m_pRefreshTarget(refreshTarget)
{
    auto* label = new wxStaticText(this, IDC_FILE_LABEL, "Experiment file:");
    m_pPath = new wxTextCtrl(this, IDC_PATH, wxString(), wxDefaultPosition, FromDIP(wxSize(380, -1)),
                             wxTE_READONLY);
    auto* browse = new wxButton(this, IDC_BROWSE, "Browse...");
    m_pTree = new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(460, 360)),
                             wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_FULL_ROW_HIGHLIGHT);
    // The order of the two pictures is the meaning of the state: index 0 is unticked and 1 is
    // ticked, as IsChecked and SetChecked assume. The tree takes ownership of the list through
    // AssignStateImageList.
    auto* states = new wxImageList(FromDIP(16), FromDIP(16));
    states->Add(CheckBoxBitmap(m_pTree, false));
    states->Add(CheckBoxBitmap(m_pTree, true));
    m_pTree->AssignStateImageList(states);
    // The hidden root is the parent of the four category nodes; ToggleItem tells a category from
    // an item by comparing its parent with it.
    const wxTreeItemId hidden = m_pTree->AddRoot(wxString());
    const int rootTexts[ROOT_COUNT] = {IDS_IMPORT_PROTOCOLS, IDS_IMPORT_ANIMAL_FIELDS, IDS_LIST_OF_ANIMALS,
                                       IDS_IMPORT_RECORDED_VIDEOS};
    for (int i = 0; i < ROOT_COUNT; ++i)
    {
        m_Roots[i] = m_pTree->AppendItem(hidden, LangString(rootTexts[i]));
        m_pTree->SetItemState(m_Roots[i], 0);
        m_pTree->SetItemBold(m_Roots[i]);
    }
    // Nothing can be ticked until LoadFile has listed a file and enables the tree again.
    m_pTree->Disable();

    const int border = FromDIP(12);
    auto* file = new wxBoxSizer(wxHORIZONTAL);
    file->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    file->Add(m_pPath, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    file->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(file, 0, wxEXPAND | wxALL, border);
    top->Add(m_pTree, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, border);

    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
    m_pTree->Bind(wxEVT_TREE_STATE_IMAGE_CLICK, [this](wxTreeEvent& event) { ToggleItem(event.GetItem()); });
    m_pTree->Bind(wxEVT_TREE_KEY_DOWN,
                  [this](wxTreeEvent& event)
                  {
                      // Space ticks the focused row as a click would. Other keys are skipped so
                      // that the tree still gets them for moving and expanding.
                      if (event.GetKeyCode() == WXK_SPACE && m_pTree->GetFocusedItem().IsOk())
                          ToggleItem(m_pTree->GetFocusedItem());
                      else
                          event.Skip();
                  });
    FinishLayout(top);
    if (wxButton* ok = GetButton(IDOK))
        ok->Disable();
    // The chooser comes at once, as the command promises.
    CallAfter([this] { Browse(); });
}

// An invalid item counts as unticked, so callers need not test it first.
bool CDlgImport::IsChecked(const wxTreeItemId& item) const
{
    return item.IsOk() && m_pTree->GetItemState(item) == 1;
}

void CDlgImport::SetChecked(const wxTreeItemId& item, bool checked)
{
    m_pTree->SetItemState(item, checked ? 1 : 0);
}

// Keeps categories and items in step. A category passes its new state to its children; an item
// makes its category ticked as long as one sibling is ticked. With three ticked animals, unticking
// one leaves the category ticked, and it clears only when the last one goes.
void CDlgImport::ToggleItem(const wxTreeItemId& item)
{
    if (!item.IsOk() || !m_pTree->IsEnabled())
        return;
    const bool checked = !IsChecked(item);
    SetChecked(item, checked);
    const wxTreeItemId parent = m_pTree->GetItemParent(item);
    const bool isRoot = parent == m_pTree->GetRootItem();
    if (isRoot)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_pTree->GetFirstChild(item, cookie); child.IsOk();
             child = m_pTree->GetNextChild(item, cookie))
            SetChecked(child, checked);
    }
    else
    {
        bool any = false;
        wxTreeItemIdValue cookie;
        // The loop stops at the first ticked child, since one is enough to decide the category's
        // state.
        for (wxTreeItemId child = m_pTree->GetFirstChild(parent, cookie); child.IsOk() && !any;
             child = m_pTree->GetNextChild(parent, cookie))
            any = IsChecked(child);
        SetChecked(parent, any);
    }
    UpdateImportButton();
}

// A category ticked by hand while it has no items must not enable OK, hence the count of its
// direct children beside its tick.
void CDlgImport::UpdateImportButton()
{
    bool some = false;
    for (const wxTreeItemId& root : m_Roots)
        some = some || (IsChecked(root) && m_pTree->GetChildrenCount(root, false) > 0);
    if (wxButton* ok = GetButton(IDOK))
        ok->Enable(some);
}

// Empties the categories but keeps their nodes, since m_Roots goes on pointing at them for the
// next file.
void CDlgImport::ClearTree()
{
    for (const wxTreeItemId& root : m_Roots)
    {
        SetChecked(root, false);
        m_pTree->DeleteChildren(root);
    }
    UpdateImportButton();
}

void CDlgImport::Browse()
{
    platform::FileDialogRequest request;
    request.wildcard = FilterWildcard(IDS_FILTER_EXPERIMENT_FILES);
    std::vector<wxString> paths;
    // A cancelled chooser leaves the file loaded before, and its ticks, as they were.
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
        return;
    LoadFile(paths.front());
}

bool CDlgImport::LoadFile(const wxString& path)
{
    // The old listing goes before the new file is tried, so that a failure cannot leave items of
    // one file under the path of another.
    ClearTree();
    m_pTree->Disable();
    m_pPath->SetValue(path);
    wxString reason;
    bool ok = false;
    {
        // The inner block ends the busy cursor before a message box can appear.
        wxBusyCursor wait;
        const wxString copy = GetAppDataFolder() + "dbimport.mvdb";
        ok = m_Source.Prepare(path, copy, m_Experiment, reason);
    }
    if (!ok)
    {
        m_pPath->Clear();
        platform::Ui().MessageBox(reason, LangString(IDS_ERROR), MB_OK | MB_ICONERROR);
        return false;
    }
    SQLite::Database db;
    OpenExperimentDb(db, &m_Source.GetCopyPath(), true, false, false);
    const tImportListing listing = ListImportItems(db, path, m_Experiment);
    // Both arrays are indexed by Root, so the order of the lists must follow the enum, here and in
    // CheckedItems.
    const std::vector<tImportItem>* lists[ROOT_COUNT] = {&listing.protocols, &listing.animalFields,
                                                         &listing.animals, &listing.videos};
    for (int i = 0; i < ROOT_COUNT; ++i)
    {
        for (const tImportItem& item : *lists[i])
        {
            const wxTreeItemId child =
                m_pTree->AppendItem(m_Roots[i], item.strText, -1, -1, new CItemId(item.nId));
            SetChecked(child, false);
        }
        if (!lists[i]->empty())
            m_pTree->Expand(m_Roots[i]);
    }
    m_pTree->Enable();
    m_pTree->ScrollTo(m_Roots[ROOT_PROTOCOLS]);
    return true;
}

// Collects ids from item nodes only; the tick of a category is not counted. Two protocols and one
// animal ticked give two ids, one id and ticked = 3.
tImportRequest CDlgImport::CheckedItems(int& ticked) const
{
    tImportRequest request;
    std::vector<int>* lists[ROOT_COUNT] = {&request.protocols, &request.animalFields, &request.animals,
                                           &request.videos};
    ticked = 0;
    for (int i = 0; i < ROOT_COUNT; ++i)
    {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_pTree->GetFirstChild(m_Roots[i], cookie); child.IsOk();
             child = m_pTree->GetNextChild(m_Roots[i], cookie))
            if (IsChecked(child))
            {
                // The cast holds because LoadFile gives a CItemId to each node it puts under a
                // category.
                lists[i]->push_back(static_cast<CItemId*>(m_pTree->GetItemData(child))->m_nId);
                ++ticked;
            }
    }
    return request;
}

// Runs on OK; returning false keeps the dialog open with its ticks.
bool CDlgImport::TransferDataFromWindow()
{
    return Import();
}

bool CDlgImport::Import()
{
    // The copy is looked for again because it lies on disk and may have gone since it was listed.
    if (!m_Source.IsReady() || !wxFileName::FileExists(m_Source.GetCopyPath()))
    {
        platform::Ui().MessageBox(LangString(IDS_PLEASE_SELECT_A_VALID_FILE), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    int ticked = 0;
    const tImportRequest request = CheckedItems(ticked);
    if (ticked == 0)
    {
        platform::Ui().MessageBox(LangString(IDS_NOTHING_TO_IMPORT), LangString(IDS_PRODUCT_NAME),
                                  MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Declared before the progress dialog because the worker fills it by reference; it is read
    // only after DoModal has returned.
    tImportResult result;
    CUPDialog dialog(
        this,
        [&](tUPWorkerData* data)
        {
            return ImportExperimentItems(
                m_Source, m_Experiment, request,
                [data](int percent, const wxString& stage)
                {
                    data->SetText(stage);
                    data->SetProgress(percent);
                    // A false return is how the import learns that the user pressed cancel.
                    return !data->IsCancelled();
                },
                result);
        },
        nullptr, LangString(IDS_IMPORT_TITLE));
    dialog.DoModal();
    if (result.bCancelled)
        return false;
    // A partial count is a failure too: 4 imported of 5 selected shows the error and leaves the
    // dialog open, without reaching ApplyImport.
    if (result.nImported == 0 || result.nImported != result.nSelected)
    {
        wxString text = LangString(IDS_MSG_ERROR_OCCURS_NO_ITEM);
        if (!result.strError.empty())
            text += "\n\n" + FormatLang(IDS_IMPORT_FAILED_REASON_FMT, result.strError);
        platform::Ui().MessageBox(text, LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return false;
    }
    wxString text = FormatLang(IDS_ITEM_S_IMPORTED, result.nShown);
    if (result.bFiltersDropped)
        text += "\n\n" + LangString(IDS_FILTERS_NOT_IMPORTED);
    ApplyImport(m_Experiment, result);
    platform::PostAppMessage(m_pRefreshTarget, kMsgRefreshPanes, 0, 0);
    platform::Ui().MessageBox(text, LangString(IDS_PRODUCT_NAME), MB_OK | MB_ICONINFORMATION);
    return true;
}
