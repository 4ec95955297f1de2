/*
 * Shows the grouping of the tests as a tree with check boxes and hands it back as text together
 * with an order of tests. FillGroupTree reads the text into m_Chains and builds one item for each
 * level, and m_Items leads from an item back to its chain and level. Ticks and moves change
 * m_Chains first and then redraw the items concerned, so the chains, not the tree, are what
 * BuildGroupByText writes. SetSameAsWorkspace switches between the dialog's own grouping and the
 * experiment's and refills the tree each time. The results change only in TransferDataFromWindow.
 */
#include "reports/ui/DlgGroupBy.h"

#include "animals/Field.h"
#include "controls/ReadOnlyCB.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/Experiment.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{

// Positions in the state image list, so they must match the order in which MakeCheckImages adds
// its pictures: the plain box first, the checked one second.
constexpr int kUnchecked = 0;
constexpr int kChecked = 1;

// The tree's check boxes as the toolkit draws them.
wxImageList* MakeCheckImages(wxWindow* window)
{
    const wxSize size = window->FromDIP(wxSize(16, 16));
    auto* images = new wxImageList(size.x, size.y, true);
    for (const int flags : {0, static_cast<int>(wxCONTROL_CHECKED)})
    {
        wxBitmap bitmap(size);
        {
            // The inner block ends the memory DC's life before the bitmap is added to the list: a
            // bitmap still selected into a DC must not be used elsewhere.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            wxRendererNative::Get().DrawCheckBox(window, dc, wxRect(size), flags);
        }
        images->Add(bitmap);
    }
    return images;
}

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

void* Key(const wxTreeItemId& item)
{
    return item.GetID();
}

} // namespace

// The results start as the values passed in, so the getters return the caller's own grouping and
// order until OK is pressed. The protocol only counts in results mode; the other modes keep -1.
CDlgGroupBy::CDlgGroupBy(wxWindow* parent, const CExperiment& experiment, int mode, int idProtocol,
                         const wxString& groupBy, int order)
    : CPositionDialog(parent, IDD, "Group by ...", "GroupBy"), m_Experiment(experiment), m_nMode(mode),
      m_nProtocol(mode == kGroupByResults ? idProtocol : -1), m_strGroupBy(groupBy), m_nOrder(order),
      m_strResult(groupBy), m_nResultOrder(order)
{
    const int gap = FromDIP(8);
    auto* box = new wxStaticBox(this, IDC_ORDER_BOX, " Order of tests ");
    auto* boxSizer = new wxStaticBoxSizer(box, wxHORIZONTAL);
    boxSizer->Add(new wxStaticText(box, IDC_ORDER_LABEL, "Sort the tests by : "), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, gap);
    m_pOrder = new CReadOnlyCB(box, IDC_ORDER, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    boxSizer->Add(m_pOrder, 1, wxALIGN_CENTER_VERTICAL | wxALL, gap);

    auto* groupLabel = new wxStaticText(this, IDC_GROUP_LABEL, "Group by : ");
    m_pSame = new wxCheckBox(this, IDC_SAME_AS_WORKSPACE, "Same as the workspace");
    m_pTree =
        new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(320, 260)),
                       wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_THEME);
    // Assign, unlike Set, gives the tree ownership of the image list, so nothing here deletes it.
    m_pTree->AssignStateImageList(MakeCheckImages(this));
    m_pUp = new wxBitmapButton(this, IDC_UP, ResourceBitmap(518));
    m_pDown = new wxBitmapButton(this, IDC_DOWN, ResourceBitmap(519));

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(m_pUp, 0, wxBOTTOM, gap);
    buttons->Add(m_pDown);
    auto* treeRow = new wxBoxSizer(wxHORIZONTAL);
    treeRow->Add(m_pTree, 1, wxEXPAND);
    treeRow->Add(buttons, 0, wxLEFT, gap);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(boxSizer, 0, wxEXPAND | wxALL, FromDIP(12));
    top->Add(groupLabel, 0, wxLEFT | wxRIGHT, FromDIP(12));
    top->Add(m_pSame, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    top->Add(treeRow, 1, wxEXPAND | wxALL, FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));

    if (m_nMode == kGroupByWorkspace)
    {
        // The workspace's own grouping has nothing to follow.
        m_pSame->Hide();
    }
    else if (m_strGroupBy == "Wks")
    {
        // Unchecking the box then starts from the general grouping and order.
        m_pSame->SetValue(true);
        // Only the working copies are replaced. m_strResult still holds "Wks", and
        // TransferDataFromWindow writes "Wks" again if the box stays checked.
        m_strGroupBy = experiment.m_strGroupBy;
        m_nOrder = experiment.m_nOrderField;
    }

    m_pTree->Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent&) { UpdateMoveButtons(); });
    // A click on a check box selects its item too, so the move buttons speak of the level just
    // clicked. On a protocol item the toggle does nothing, since FindLevel does not know it.
    m_pTree->Bind(wxEVT_TREE_STATE_IMAGE_CLICK,
                  [this](wxTreeEvent& event)
                  {
                      m_pTree->SelectItem(event.GetItem());
                      ToggleCheck(event.GetItem());
                      UpdateMoveButtons();
                  });
    // The levels of a chain are nested in each other, so collapsing one would hide those below it;
    // the tree stays expanded as FillGroupTree leaves it.
    m_pTree->Bind(wxEVT_TREE_ITEM_COLLAPSING, [](wxTreeEvent& event) { event.Veto(); });
    // Space toggles the selected level; other keys are skipped so that the tree keeps its own
    // keyboard navigation.
    m_pTree->Bind(wxEVT_KEY_DOWN,
                  [this](wxKeyEvent& event)
                  {
                      if (event.GetKeyCode() == WXK_SPACE && m_pTree->GetSelection().IsOk())
                          ToggleCheck(m_pTree->GetSelection());
                      else
                          event.Skip();
                  });
    m_pUp->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveUp(); });
    m_pDown->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveDown(); });
    m_pSame->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetSameAsWorkspace(m_pSame->GetValue()); });

    FinishLayout(top);
    if (m_nMode == kGroupByTestsList)
        box->SetLabel(LangString(IDS_ORDER_OF_TESTS_IN_LIST));
    // Fills the tree and the order list for the first time, which is why it comes after the
    // controls are created and the box has its value.
    SetSameAsWorkspace(m_pSame->GetValue());
    SetInitialFocus(m_pTree);
}

// The animals level is not a field of the experiment and takes its name from the language strings.
// A field the experiment no longer finds gives an empty text.
wxString CDlgGroupBy::LevelText(const tGroupLevel& level) const
{
    if (level.m_nField == kAnimalsLevel)
        return LangString(IDS_ANIMALS);
    const CField* field = m_Experiment.FindField(level.m_nField);
    return field ? field->m_Name : wxString();
}

void CDlgGroupBy::ShowLevel(const wxTreeItemId& item, const tGroupLevel& level)
{
    m_pTree->SetItemText(item, LevelText(level));
    m_pTree->SetItemState(item, level.m_bActive ? kChecked : kUnchecked);
}

// Rebuilds both the order list and the tree from either the experiment's grouping or the dialog's
// own. m_Chains is read anew here, so edits not yet saved in m_strGroupBy are lost;
// SetSameAsWorkspace saves them before calling.
void CDlgGroupBy::FillGroupTree()
{
    const bool same = m_pSame->GetValue() && m_nMode != kGroupByWorkspace;
    const wxString text = same ? m_Experiment.m_strGroupBy : m_strGroupBy;
    const int order = same ? m_Experiment.m_nOrderField : m_nOrder;

    m_pOrder->Clear();
    m_OrderData.clear();
    // The first choice is taken when none carries the wanted order. m_OrderData runs parallel to
    // the entries, so entry 2 of the list has its value in m_OrderData[2], as SelectedOrder relies
    // on.
    int selected = 0;
    for (const tOrderChoice& choice : GetOrderChoices(m_Experiment))
    {
        if (choice.m_nData == order)
            selected = static_cast<int>(m_OrderData.size());
        m_pOrder->Append(choice.m_strText);
        m_OrderData.push_back(choice.m_nData);
    }
    m_pOrder->SetSelection(selected);

    m_pTree->Freeze();
    m_pTree->DeleteAllItems();
    m_Items.clear();
    m_Chains = ReadGroupChains(m_Experiment, m_nMode, m_nProtocol, text);
    const wxTreeItemId root = m_pTree->AddRoot(wxString());
    for (std::size_t c = 0; c < m_Chains.size(); ++c)
    {
        // Each level becomes the child of the one before it: levels A, B, C give A with the child
        // B, and B with the child C. A chain starts under its protocol's item, or directly under
        // the hidden root in results mode. Move depends on this nesting to find a level's
        // neighbour.
        wxTreeItemId parent = root;
        if (m_nMode != kGroupByResults)
        {
            const CProtocol* protocol = m_Experiment.FindProtocol(m_Chains[c].m_nProtocol);
            parent = m_pTree->AppendItem(root, protocol ? protocol->m_Name : wxString());
        }
        for (std::size_t l = 0; l < m_Chains[c].m_Levels.size(); ++l)
        {
            parent = m_pTree->AppendItem(parent, wxString());
            ShowLevel(parent, m_Chains[c].m_Levels[l]);
            m_Items[Key(parent)] = {c, l};
        }
    }
    m_pTree->ExpandAll();
    m_pTree->Thaw();
    UpdateMoveButtons();
}

bool CDlgGroupBy::FindLevel(const wxTreeItemId& item, std::size_t& chain, std::size_t& level) const
{
    // An invalid item, such as an empty selection, and a protocol's item both give false, and
    // chain and level are then left untouched.
    const auto it = item.IsOk() ? m_Items.find(Key(item)) : m_Items.end();
    if (it == m_Items.end())
        return false;
    chain = it->second.first;
    level = it->second.second;
    return true;
}

void CDlgGroupBy::UpdateMoveButtons()
{
    std::size_t chain = 0;
    std::size_t level = 0;
    const bool editable = !m_pSame->GetValue() || m_nMode == kGroupByWorkspace;
    // When found is false, the && below keeps m_Chains[chain] from being read, which matters
    // because chain is then still 0 and the list of chains may be empty.
    const bool found = editable && FindLevel(m_pTree->GetSelection(), chain, level);
    m_pUp->Enable(found && CanMoveLevelUp(m_Experiment, m_Chains[chain], level));
    m_pDown->Enable(found && CanMoveLevelDown(m_Experiment, m_Chains[chain], level));
}

// Exchanges a level with its neighbour without moving any tree item: the two levels swap places in
// the chain, and the two items are given each other's text and tick. m_Items therefore stays
// valid.
void CDlgGroupBy::Move(bool up)
{
    std::size_t chain = 0;
    std::size_t level = 0;
    const wxTreeItemId item = m_pTree->GetSelection();
    if (!FindLevel(item, chain, level))
        return;
    tGroupChain& c = m_Chains[chain];
    if (!(up ? CanMoveLevelUp(m_Experiment, c, level) : CanMoveLevelDown(m_Experiment, c, level)))
        return;
    wxTreeItemIdValue cookie;
    const wxTreeItemId other = up ? m_pTree->GetItemParent(item) : m_pTree->GetFirstChild(item, cookie);
    // Level 2 moved up goes to 1, the item's parent; moved down it goes to 3, its first child. The
    // index is unsigned, so the check above must refuse up at level 0 and down at the last level.
    const std::size_t to = up ? level - 1 : level + 1;
    std::swap(c.m_Levels[level], c.m_Levels[to]);
    m_pTree->Freeze();
    ShowLevel(item, c.m_Levels[level]);
    ShowLevel(other, c.m_Levels[to]);
    m_pTree->Thaw();
    // The selection follows the moved level to its new item, so pressing the button again moves
    // the same level on. The focus then returns from the button to the tree.
    m_pTree->SelectItem(other);
    UpdateMoveButtons();
    m_pTree->SetFocus();
}

void CDlgGroupBy::MoveUp()
{
    Move(true);
}

void CDlgGroupBy::MoveDown()
{
    Move(false);
}

void CDlgGroupBy::ToggleCheck(const wxTreeItemId& item)
{
    std::size_t chain = 0;
    std::size_t level = 0;
    // While the workspace's grouping is shown, the ticks are not the dialog's to change.
    if (m_pSame->GetValue() && m_nMode != kGroupByWorkspace)
        return;
    if (!FindLevel(item, chain, level))
        return;
    tGroupLevel& l = m_Chains[chain].m_Levels[level];
    l.m_bActive = !l.m_bActive;
    ShowLevel(item, l);
}

// Gives the value behind the selected entry, or -1 when nothing is selected.
int CDlgGroupBy::SelectedOrder() const
{
    const int selection = m_pOrder->GetSelection();
    return selection >= 0 && selection < static_cast<int>(m_OrderData.size())
               ? m_OrderData[static_cast<std::size_t>(selection)]
               : -1;
}

wxString CDlgGroupBy::BuildGroupByText() const
{
    return WriteGroupChains(m_nMode, m_nProtocol, m_Chains, m_strGroupBy);
}

void CDlgGroupBy::SetSameAsWorkspace(bool same)
{
    if (m_pSame->GetValue() != same)
        m_pSame->SetValue(same);
    // The dialog's own grouping is kept while the box shows the workspace's, so that unchecking
    // brings it back.
    if (same && !m_Chains.empty())
    {
        m_strGroupBy = BuildGroupByText();
        m_nOrder = SelectedOrder();
    }
    const bool editable = !same || m_nMode == kGroupByWorkspace;
    m_pOrder->Enable(editable);
    m_pTree->Enable(editable);
    FillGroupTree();
}

bool CDlgGroupBy::TransferDataFromWindow()
{
    const bool same = m_pSame->GetValue() && m_nMode != kGroupByWorkspace;
    // "Wks" stands for following the workspace and is the mark the constructor looks for. The
    // order returned beside it is the one displayed, which in that case was selected from the
    // experiment's.
    m_strResult = same ? wxString("Wks") : BuildGroupByText();
    m_nResultOrder = SelectedOrder();
    return true;
}
