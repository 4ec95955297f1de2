/*
 * Shows the experiment as a tree in a dockable pane, with a small toolbar above it and a context
 * menu. CWorkspaceTree works out the nodes and reaches the wxTreeCtrl through the adapter, while
 * the pane turns clicks into a new current test or a page switch. Toolbar, menu and double click
 * end in OnCommand, and IsCommandEnabled is the one rule both for greying a command and for
 * running it. Work done elsewhere goes out through callbacks that may be unset, so they are tested
 * before use. FillTree rebuilds the items, so item handles kept from before it must not be used
 * afterwards.
 */
#include "app/ui/ViewWorkspace.h"

#include "experiment/Experiment.h"
#include "reports/ui/DlgGroupBy.h"

#include "LangIds.h"
#include "app/ui/AppState.h"
#include "app/ui/ChildView.h"
#include "app/ui/PaneRefresh.h"
#include "controls/ViewTree.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/ProtocolRows.h"
#include "experiment/RecordRows.h"
#include "platform/Settings.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "platform/ui/MenuIds.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <array>

namespace
{

constexpr int kMenuId = 174;
constexpr int kToolBarBitmap = 169;
constexpr int kImagesBitmap = 175;

// Tools and menu entries are created, enabled and renamed under the mapped id, and OnMenu and
// OnUpdateTool turn it back with ToCommand. IsCommandEnabled, OnCommand and the language lookups
// take the unmapped command, so the two kinds of id must not be mixed.
int ToLocalId(int command)
{
    return platform::ToMenuId(command);
}

int ToCommand(int localId)
{
    return platform::FromMenuId(localId);
}

// Cuts a strip of images of one size into the list; a missing bitmap gives empty images, so
// indexes stay right.
void AddStrip(wxImageList& list, int bitmapId, int width, int height, int count)
{
    const wxBitmap strip = platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(bitmapId));
    for (int i = 0; i < count; ++i)
    {
        // Image i needs the strip to reach (i + 1) * width: with images 16 wide, image 3 needs 64
        // pixels, and a strip of 63 gives a blank there while images 0 to 2 are still cut.
        if (strip.IsOk() && strip.GetWidth() >= (i + 1) * width && strip.GetHeight() >= height)
            list.Add(strip.GetSubBitmap(wxRect(i * width, 0, width, height)));
        else
            list.Add(wxBitmap(width, height));
    }
}

// Cuts one image with the same bounds check as AddStrip. The strip is loaded again on every call,
// which is acceptable for the three toolbar buttons but not for long loops.
wxBitmap StripImage(int bitmapId, int index, int width, int height)
{
    const wxBitmap strip = platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(bitmapId));
    if (!strip.IsOk() || strip.GetWidth() < (index + 1) * width || strip.GetHeight() < height)
        return wxBitmap(width, height);
    return strip.GetSubBitmap(wxRect(index * width, 0, width, height));
}

// Carries the workspace's data on a tree item. The tree control owns it and deletes it with the
// item, so it is created with new and never deleted here.
class CItemData : public wxTreeItemData
{
public:
    explicit CItemData(tTreeItemData data) : m_data(data) {}
    tTreeItemData m_data;
};

} // namespace

// The tree control as the workspace's logic sees it.
class CViewWorkspace::CTreeAdapter : public ITestTree
{
public:
    explicit CTreeAdapter(wxTreeCtrl& tree) : m_tree(tree) {}

    // An Item is the control's own item pointer kept as an integer. An invalid wxTreeItemId holds
    // a null pointer, so "no item" becomes 0, and the methods below can test an item with a plain
    // if.
    static Item ToItem(const wxTreeItemId& id) { return reinterpret_cast<Item>(id.GetID()); }
    static wxTreeItemId ToId(Item item) { return wxTreeItemId(reinterpret_cast<void*>(item)); }

    Item GetRootItem() const override { return ToItem(m_tree.GetRootItem()); }
    Item AddRoot(const wxString& text, int image) override
    {
        // A wxTreeCtrl takes a single root, so the old tree must go before a new root is added.
        m_tree.DeleteAllItems();
        return ToItem(m_tree.AddRoot(text, image, image, new CItemData({})));
    }
    Item InsertItem(Item parent, std::size_t before, const wxString& text, int image,
                    tTreeItemData data) override
    {
        const wxTreeItemId owner = ToId(parent);
        // The count covers direct children only. With three children, before = 1 inserts as the
        // second child, while 3 or more appends, so an index past the end is no error.
        if (before == kAppend || before >= m_tree.GetChildrenCount(owner, false))
            return ToItem(m_tree.AppendItem(owner, text, image, image, new CItemData(data)));
        return ToItem(m_tree.InsertItem(owner, before, text, image, image, new CItemData(data)));
    }
    void Delete(Item item) override { m_tree.Delete(ToId(item)); }
    void DeleteAllItems() override { m_tree.DeleteAllItems(); }
    Item GetItemParent(Item item) const override
    {
        return item ? ToItem(m_tree.GetItemParent(ToId(item))) : 0;
    }
    Item GetFirstChild(Item item) const override
    {
        if (!item)
            return 0;
        // The control wants a cookie for walking children with GetNextChild. Callers here go on
        // with GetNextSibling instead, so the cookie is dropped.
        wxTreeItemIdValue cookie;
        return ToItem(m_tree.GetFirstChild(ToId(item), cookie));
    }
    Item GetNextSibling(Item item) const override
    {
        return item ? ToItem(m_tree.GetNextSibling(ToId(item))) : 0;
    }
    wxString GetItemText(Item item) const override
    {
        return item ? m_tree.GetItemText(ToId(item)) : wxString();
    }
    void SetItemText(Item item, const wxString& text) override { m_tree.SetItemText(ToId(item), text); }
    int GetItemImage(Item item) const override { return item ? m_tree.GetItemImage(ToId(item)) : -1; }
    void SetItemImage(Item item, int image) override
    {
        // Items are created with one image for both the normal and the selected icon. Both are
        // changed here, or a selected item would go on showing the old image.
        m_tree.SetItemImage(ToId(item), image, wxTreeItemIcon_Normal);
        m_tree.SetItemImage(ToId(item), image, wxTreeItemIcon_Selected);
    }
    tTreeItemData GetItemData(Item item) const override
    {
        // An absent item, an item without data and data of another class all end as null here and
        // read as a default tTreeItemData.
        const auto* data = item ? dynamic_cast<const CItemData*>(m_tree.GetItemData(ToId(item))) : nullptr;
        return data ? data->m_data : tTreeItemData{};
    }
    bool IsExpanded(Item item) const override { return item && m_tree.IsExpanded(ToId(item)); }
    void Expand(Item item, bool bExpand) override
    {
        if (!item || !m_tree.ItemHasChildren(ToId(item)))
            return;
        if (bExpand)
            m_tree.Expand(ToId(item));
        else
            m_tree.Collapse(ToId(item));
    }
    bool IsBold(Item item) const override { return item && m_tree.IsBold(ToId(item)); }
    void SetItemBold(Item item, bool bBold) override { m_tree.SetItemBold(ToId(item), bBold); }
    Item GetSelection() const override { return ToItem(m_tree.GetSelection()); }
    // The control sends its selection-changing event for this call too, so OnSelChanging can veto
    // it: after SelectItem the selection may still be the old one. Item 0 clears the selection.
    void SelectItem(Item item) override
    {
        if (item)
            m_tree.SelectItem(ToId(item));
        else
            m_tree.UnselectAll();
    }
    Item GetFirstVisibleItem() const override { return ToItem(m_tree.GetFirstVisibleItem()); }
    void SetFirstVisibleItem(Item item) override
    {
        if (item)
            m_tree.ScrollTo(ToId(item));
    }
    void EnsureVisible(Item item) override
    {
        if (item)
            m_tree.EnsureVisible(ToId(item));
    }

private:
    wxTreeCtrl& m_tree;
};

CViewWorkspace::CViewWorkspace(wxWindow* parent, wxWindowID id, CAppState& state)
    : CMyDockablePane(parent, id), m_State(state), m_Images(16, 15, true, kTreeImageCount)
{
    // Experiment() returns a reference, so a pane created without an experiment in the state needs
    // one of its own to refer to. It must exist before CWorkspaceTree is built below.
    if (!m_State.m_pExperiment)
        m_pOwnExperiment = std::make_unique<CExperiment>();
    AddStrip(m_Images, kImagesBitmap, 16, 15, kTreeImageCount);

    m_pTree = new CViewTree(this, kTreeId, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_NONE);
    m_pTree->SetImageList(&m_Images);
    // The adapter keeps a reference to the tree, and CWorkspaceTree is built on the adapter, so
    // the three are created in this order.
    m_pAdapter = std::make_unique<CTreeAdapter>(*m_pTree);
    m_pWorkspace = std::make_unique<CWorkspaceTree>(*m_pAdapter, Experiment());
    CreateToolBar();

    // Handlers bound to the tree run before the control's own handling, which happens only if they
    // call Skip. This is how a click can be refused and a double click kept from toggling a node.
    m_pTree->Bind(wxEVT_LEFT_DOWN, &CViewWorkspace::OnTreeLeftDown, this);
    m_pTree->Bind(wxEVT_LEFT_DCLICK, &CViewWorkspace::OnTreeDoubleClick, this);
    m_pTree->Bind(wxEVT_TREE_SEL_CHANGING, &CViewWorkspace::OnSelChanging, this);
    m_pTree->Bind(wxEVT_CONTEXT_MENU, &CViewWorkspace::OnTreeContextMenu, this);
    Bind(wxEVT_MENU, &CViewWorkspace::OnMenu, this);
    Bind(wxEVT_SIZE,
         [this](wxSizeEvent& event)
         {
             event.Skip();
             AdjustLayout();
         });
    Bind(wxEVT_PAINT, &CViewWorkspace::OnPaint, this);
    // The pane has no keyboard handling of its own; the focus is passed on so that the arrow keys
    // work in the tree.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_pTree->SetFocus(); });
    FillTree(false);
    AdjustLayout();
}

CViewWorkspace::~CViewWorkspace()
{
    // The tree holds the image list by pointer; it goes first.
    m_pWorkspace.reset();
    // Released after the CWorkspaceTree that was built on it.
    m_pAdapter.reset();
}

// The experiment of the application state wins whenever it is set. The pane's own one exists only
// if the state had none at construction.
CExperiment& CViewWorkspace::Experiment() const
{
    return m_State.m_pExperiment ? *m_State.m_pExperiment : *m_pOwnExperiment;
}

void CViewWorkspace::CreateToolBar()
{
    m_pToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxTB_HORIZONTAL | wxTB_FLAT | wxTB_NODIVIDER | wxBORDER_NONE);
    m_pToolBar->SetToolBitmapSize(wxSize(16, 16));
    // The order is that of the images in the strip: command i takes the image that starts at x = i
    // * 16. A command added here needs its image at the same place.
    const std::array<int, 3> commands = {ID_NEW_PROTOCOL, ID_NEW_ANIMAL, ID_NEW_TEST};
    for (size_t i = 0; i < commands.size(); ++i)
    {
        // Only the text before the first line break becomes the tip; a text without a break is
        // used whole.
        const wxString tip = LangString(commands[i]).BeforeFirst('\n');
        m_pToolBar->AddTool(ToLocalId(commands[i]), wxString(),
                            StripImage(kToolBarBitmap, static_cast<int>(i), 16, 16), tip);
    }
    m_pToolBar->Realize();
    // The pane, not the frame, decides which buttons are enabled.
    m_pToolBar->Bind(wxEVT_UPDATE_UI, &CViewWorkspace::OnUpdateTool, this);
}

// Places the bar and the tree by hand and leaves a one-pixel border around the tree for the frame
// drawn by OnPaint. With a client area of 200 x 300 and a bar 24 high, the tree gets position (1,
// 25) and size 198 x 274, which leaves columns 0 and 199 and rows 24 and 299 free. The max calls
// keep a very small pane from giving negative sizes, as wxWidgets reads -1 as "default".
void CViewWorkspace::AdjustLayout()
{
    if (!m_pTree || !m_pToolBar)
        return;
    const wxSize client = GetClientSize();
    const int barHeight = m_pToolBar->GetBestSize().y;
    m_pToolBar->SetSize(0, 0, client.x, barHeight);
    m_pTree->SetSize(1, barHeight + 1, std::max(0, client.x - 2), std::max(0, client.y - barHeight - 2));
}

void CViewWorkspace::OnPaint(wxPaintEvent&)
{
    // Created before the early return because a paint handler must make its wxPaintDC even when it
    // draws nothing; otherwise the area stays invalid on Windows and the event comes again.
    wxPaintDC dc(this);
    if (!m_pTree)
        return;
    wxRect frame = m_pTree->GetRect();
    frame.Inflate(1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(frame);
}

// Looks at analysis and recording only. OnTreeClick uses it because it judges the edit state by
// itself; selection changes, the context menu and the commands other than expand and collapse ask
// ActivityFlags instead.
bool CViewWorkspace::Busy() const
{
    return m_State.m_nAnalysisState != 0 || m_State.m_nRecordingState != 0;
}

bool CViewWorkspace::ActivityFlags() const
{
    return m_State.IsBusy();
}

// Rebuilds the tree and colours the current test anew. If the highlight were not reset first,
// ApplyCurrentHighlight would recolour a deleted item, or skip the colouring if a new item
// happened to get the old handle. GroupBy passes true for bRegroup after the grouping changed; the
// constructor and SetShowFlags pass false.
void CViewWorkspace::FillTree(bool bRegroup)
{
    // The items the highlight names are about to go.
    m_highlighted = 0;
    m_pTree->Freeze();
    // The stored tree state is handed over as a function, so that Fill decides whether and when it
    // is read.
    m_pWorkspace->Fill(bRegroup, [this] { return ReadTreeStateText(Experiment()); });
    m_pTree->Thaw();
    ApplyCurrentHighlight();
    m_pTree->Refresh();
}

void CViewWorkspace::SetRootText(const wxString& text)
{
    const wxTreeItemId root = m_pTree->GetRootItem();
    if (root.IsOk())
        m_pTree->SetItemText(root, text);
}

// CWorkspaceTree must update its current item first, since ApplyCurrentHighlight asks it which
// item to colour.
void CViewWorkspace::UpdateCurrentTestItem(bool bEnsureVisible)
{
    m_pWorkspace->UpdateCurrentTestItem(bEnsureVisible);
    ApplyCurrentHighlight();
    m_pTree->Refresh();
}

wxColour CViewWorkspace::CurrentTestColour(int appLook)
{
    switch (appLook)
    {
    case 214:
        return wxColour(210, 230, 245);
    case 218:
        return wxColour(157, 174, 211);
    default:
        return wxColour(252, 170, 89);
    }
}

// Moves the colours from the item highlighted last to the current one and remembers it in
// m_highlighted. If both are the same, nothing is touched; if there is no current test, the old
// item is only set back to the default colours.
void CViewWorkspace::ApplyCurrentHighlight()
{
    const ITestTree::Item current = m_pWorkspace->GetCurrentTestItem();
    if (current == m_highlighted)
        return;
    if (m_highlighted)
    {
        m_pTree->SetItemBackgroundColour(CTreeAdapter::ToId(m_highlighted), wxNullColour);
        m_pTree->SetItemTextColour(CTreeAdapter::ToId(m_highlighted), wxNullColour);
    }
    m_highlighted = current;
    if (current)
    {
        // Without a look callback, look 214 and its pale blue are used. The backgrounds are fixed
        // light colours, so the text is fixed to black as well and does not follow the system
        // colour.
        m_pTree->SetItemBackgroundColour(CTreeAdapter::ToId(current),
                                         CurrentTestColour(m_GetAppLook ? m_GetAppLook() : 214));
        m_pTree->SetItemTextColour(CTreeAdapter::ToId(current), *wxBLACK);
    }
}

void CViewWorkspace::SaveTreeState()
{
    CExperiment& experiment = Experiment();
    // While an experiment is closed or still loading, the tree may not show its nodes yet, and
    // saving then could replace the stored state with an incomplete one.
    if (!experiment.IsOpen() || experiment.IsLoading())
        return;
    WriteTreeStateText(experiment, m_pWorkspace->CaptureStateText());
}

// Brings the group nodes and the toolbar tips to the present language. The context menu needs
// nothing here, because BuildContextMenu reads its labels each time it is opened.
void CViewWorkspace::RetranslateGroups()
{
    m_pWorkspace->RetranslateGroups();
    const std::array<int, 3> commands = {ID_NEW_PROTOCOL, ID_NEW_ANIMAL, ID_NEW_TEST};
    for (int command : commands)
        m_pToolBar->SetToolShortHelp(ToLocalId(command), LangString(command).BeforeFirst('\n'));
}

void CViewWorkspace::ExpandAll()
{
    m_pTree->Freeze();
    m_pWorkspace->ExpandAll();
    m_pTree->Thaw();
    m_pTree->Refresh();
}

void CViewWorkspace::CollapseAll()
{
    m_pTree->Freeze();
    m_pWorkspace->CollapseAll();
    m_pTree->Thaw();
    m_pTree->Refresh();
}

void CViewWorkspace::CollapseTests()
{
    m_pTree->Freeze();
    m_pWorkspace->CollapseTests();
    m_pTree->Thaw();
    m_pTree->Refresh();
}

const std::array<bool, 4>& CViewWorkspace::GetShowFlags() const
{
    return m_pWorkspace->m_State.m_Show;
}

// The flags take effect only when the tree is filled again, so they are followed by FillTree; the
// grouping itself stays as it is.
void CViewWorkspace::SetShowFlags(const std::array<bool, 4>& show)
{
    m_pWorkspace->m_State.m_Show = show;
    FillTree(false);
}

bool CViewWorkspace::HasGroupingLevels() const
{
    return m_pWorkspace->HasGroupingLevels();
}

// Gives the live setting of a page and, in name, the key it is stored under. A page without such a
// setting returns null and leaves name alone. The key need not follow the page's name:
// PAGE_RESULTS uses ShowWorkspaceReports.
bool* CViewWorkspace::WorkspaceSettingOfPage(int page, wxString& name)
{
    CAppSettings& s = AppCore().m_Settings;
    switch (page)
    {
    case CChildView::PAGE_EXPERIMENT:
        name = "ShowWorkspaceExperiment";
        return &s.ShowWorkspaceExperiment;
    case CChildView::PAGE_ANIMALS:
        name = "ShowWorkspaceAnimals";
        return &s.ShowWorkspaceAnimals;
    case CChildView::PAGE_TESTS:
        name = "ShowWorkspaceTests";
        return &s.ShowWorkspaceTests;
    case CChildView::PAGE_TEST:
        name = "ShowWorkspaceTest";
        return &s.ShowWorkspaceTest;
    case CChildView::PAGE_RESULTS:
        name = "ShowWorkspaceReports";
        return &s.ShowWorkspaceReports;
    case CChildView::PAGE_VIDEOS:
        name = "ShowWorkspaceVideos";
        return &s.ShowWorkspaceVideos;
    case CChildView::PAGE_VIDEO:
        name = "ShowWorkspaceVideo";
        return &s.ShowWorkspaceVideo;
    default:
        return nullptr;
    }
}

// Changes the setting in memory and writes it to the store in one go, so the two stay equal. Pages
// without a setting are ignored.
void CViewWorkspace::StoreWorkspaceSetting(int page, bool show)
{
    wxString name;
    if (bool* setting = WorkspaceSettingOfPage(page, name))
    {
        *setting = show;
        platform::SettingsStore::Get().WriteInt("Config/Generalities", name, show ? 1 : 0);
    }
}

// Closing the pane is remembered for the given page only; the other pages keep their own setting.
void CViewWorkspace::OnPressCloseButton(int page)
{
    StoreWorkspaceSetting(page, false);
}

wxTreeItemId CViewWorkspace::ToTreeItem(ITestTree::Item item) const
{
    return CTreeAdapter::ToId(item);
}

ITestTree::Item CViewWorkspace::FromTreeItem(const wxTreeItemId& item) const
{
    return CTreeAdapter::ToItem(item);
}

// Decides whether the tree may handle a click, and carries out what the click chooses. False means
// refused. A click beside the items or on an expand button chooses nothing, but is still let
// through, even while a test is edited.
bool CViewWorkspace::OnTreeClick(const wxPoint& point)
{
    if (Busy())
        return false;
    int flags = 0;
    const wxTreeItemId hit = m_pTree->HitTest(point, flags);
    const bool onItem = hit.IsOk() && (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON));
    if (onItem)
    {
        CExperiment& experiment = Experiment();
        const ITestTree::Item item = FromTreeItem(hit);
        const int kind = m_pWorkspace->GetItemKind(item);
        // Read for whatever node was hit; it counts as a test id only together with kItemTest, and
        // a negative one names no test. In the check below, the editing panels are asked last, so
        // they are not disturbed by a click that is refused anyway. Without that callback the
        // click is refused during an edit.
        const int idTest = m_pAdapter->GetItemData(item).m_Id;
        // While a test is edited only another test may be chosen, and only once every editing
        // panel has ended its edit.
        if (m_State.m_nEditState != 0 &&
            (kind != kItemTest || idTest < 0 || idTest == experiment.m_CurrentTest.m_Id ||
             !m_AskEditingPanels || !m_AskEditingPanels()))
            return false;
        const bool available = experiment.IsOpen() && !experiment.IsLoading();
        // Without a page callback the page counts as home, so a click on a test takes the way
        // through m_ShowPage.
        const int page = m_GetPage ? m_GetPage() : CChildView::PAGE_HOME;
        switch (kind)
        {
        case kItemRoot:
            if (available && m_ShowPage)
                m_ShowPage(CChildView::PAGE_EXPERIMENT);
            break;
        case kItemTestsGroup:
            if (available && m_ShowPage)
                m_ShowPage(CChildView::PAGE_TESTS);
            break;
        case kItemTest:
            if (idTest >= 0)
            {
                // Must be taken before SetCurrentTest, which changes the id it is compared with.
                const bool changed = idTest != experiment.m_CurrentTest.m_Id;
                if (changed)
                    experiment.SetCurrentTest(idTest);
                // On the test page only the source has to follow a new test, and a click on the
                // test already current does nothing more. From another page the test page is shown
                // even if the test stays the same.
                if (page == CChildView::PAGE_TEST)
                {
                    if (changed)
                        experiment.OpenCurrentTestSource(true);
                }
                else if (m_ShowPage)
                    m_ShowPage(CChildView::PAGE_TEST);
            }
            break;
        default:
            break;
        }
    }
    // Also reached by clicks that chose nothing. False keeps the tree from scrolling under the
    // mouse.
    UpdateCurrentTestItem(false);
    return true;
}

void CViewWorkspace::OnTreeLeftDown(wxMouseEvent& event)
{
    // A refused click never reaches the tree: no selection, no expansion.
    if (OnTreeClick(event.GetPosition()))
        event.Skip();
}

void CViewWorkspace::OnTreeDoubleClick(wxMouseEvent&)
{
    // Never toggles a node: a protocol opens in its editor, an animal in its dialog.
    const int kind = m_pWorkspace->GetItemKind();
    if ((kind == kItemProtocol || kind == kItemAnimal || kind == kItemTestAnimal) &&
        IsCommandEnabled(ID_EDIT_ITEM))
        OnCommand(ID_EDIT_ITEM);
}

// Covers selection by keyboard and by SelectItem, which do not pass through OnTreeLeftDown.
void CViewWorkspace::OnSelChanging(wxTreeEvent& event)
{
    if (ActivityFlags())
        event.Veto();
}

// Besides the state and the selected node, this checks that the callback a command needs is set,
// and OnCommand relies on it when it calls them without a test. A new command with a callback
// needs its check here. For example, ID_NEW_TEST needs an open, loaded and idle experiment with at
// least one animal and one protocol, and m_NewTest.
bool CViewWorkspace::IsCommandEnabled(int command) const
{
    const CExperiment& experiment = Experiment();
    const bool available = experiment.IsOpen() && !experiment.IsLoading();
    int kind = m_pWorkspace->GetItemKind();
    // The node of the tests without an animal is no animal to edit or delete.
    if (kind == kItemTestAnimal && !m_pWorkspace->GetItemAnimal(m_pAdapter->GetSelection()))
        kind = kItemNone;
    switch (command)
    {
    case ID_NEW_ANIMAL:
        return m_NewAnimal && available && !experiment.Protocols().empty() && !ActivityFlags();
    case ID_COPY_ITEM:
        return available && !ActivityFlags() && (kind == kItemProtocol || (kind == kItemTest && m_CopyTest));
    case ID_NEW_TEST:
        return available && !ActivityFlags() && m_NewTest && !experiment.Animals().empty() &&
               !experiment.Protocols().empty();
    case ID_NEW_PROTOCOL:
        return available && !ActivityFlags() && m_NewProtocol != nullptr;
    case ID_EDIT_ITEM:
        if (kind == kItemAnimal || kind == kItemTestAnimal)
            return available && !ActivityFlags() && m_EditAnimal != nullptr;
        return available && !ActivityFlags() && kind == kItemProtocol && m_EditProtocol != nullptr;
    case ID_DELETE_ITEM:
        return available && !ActivityFlags() &&
               (kind == kItemProtocol || kind == kItemTestAnimal || kind == kItemTest || kind == kItemAnimal);
    case ID_EXPAND_ALL:
    case ID_COLLAPSE_ALL:
    case ID_COLLAPSE_TESTS:
        // Expanding and collapsing change only the view, so they stay enabled during other
        // activity, but need grouping levels to act on.
        return available && m_pWorkspace->HasGroupingLevels();
    case ID_GROUP_BY:
        return available && !ActivityFlags();
    default:
        // New animal and test and the edit of others wait for their dialogs.
        return false;
    }
}

std::unique_ptr<wxMenu> CViewWorkspace::BuildContextMenu() const
{
    CLangDatabase& db = AppCore().m_LangDb;
    const auto text = [&](int item)
    {
        wxString label;
        GetLangMenuString(db, label, kMenuId, item);
        // wxWidgets accepts an empty label only for its stock ids, so a missing translation
        // becomes a blank.
        return label.empty() ? wxString(" ") : label;
    };
    auto menu = std::make_unique<wxMenu>();
    auto* create = new wxMenu;
    for (int command : {ID_NEW_PROTOCOL, ID_NEW_ANIMAL, ID_NEW_TEST})
        create->Append(ToLocalId(command), text(command));
    // The menu takes ownership of the submenu, which is why that one is a plain pointer. Entry -1
    // holds the label of the submenu itself.
    menu->AppendSubMenu(create, text(-1));
    for (int command : {ID_EDIT_ITEM, ID_DELETE_ITEM, ID_COPY_ITEM})
        menu->Append(ToLocalId(command), text(command));
    menu->AppendSeparator();
    // The Exclude entry of the menu has no action here and is left out.
    menu->Append(ToLocalId(ID_GROUP_BY), text(ID_GROUP_BY));
    menu->AppendSeparator();
    for (int command : {ID_EXPAND_ALL, ID_COLLAPSE_ALL, ID_COLLAPSE_TESTS})
        menu->Append(ToLocalId(command), text(command));
    // Runs after the entries are in place; Enable also finds those in the submenu. The result
    // holds for this moment only, so OnMenu checks again before it runs a command.
    for (int command : {ID_NEW_PROTOCOL, ID_NEW_ANIMAL, ID_NEW_TEST, ID_EDIT_ITEM, ID_DELETE_ITEM,
                        ID_COPY_ITEM, ID_GROUP_BY, ID_EXPAND_ALL, ID_COLLAPSE_ALL, ID_COLLAPSE_TESTS})
        menu->Enable(ToLocalId(command), IsCommandEnabled(command));
    return menu;
}

void CViewWorkspace::OnTreeContextMenu(wxContextMenuEvent& event)
{
    const CExperiment& experiment = Experiment();
    if (!experiment.IsOpen() || experiment.IsLoading() || ActivityFlags())
        return;
    wxPoint point = event.GetPosition();
    // A menu opened by keyboard comes without a position. It is then placed under the selected
    // item, or in the tree's top left corner if nothing is selected or the item is out of view.
    if (point == wxDefaultPosition)
    {
        wxRect rect;
        const wxTreeItemId selected = m_pTree->GetSelection();
        point = selected.IsOk() && m_pTree->GetBoundingRect(selected, rect, true) ? rect.GetBottomLeft()
                                                                                  : wxPoint(0, 0);
    }
    else
    {
        point = m_pTree->ScreenToClient(point);
        int flags = 0;
        const wxTreeItemId hit = m_pTree->HitTest(point, flags);
        // The commands work on the selection, so the node under the mouse must be selected before
        // BuildContextMenu decides what is enabled.
        if (hit.IsOk())
            m_pTree->SelectItem(hit);
    }
    m_pTree->SetFocus();
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    // PopupMenu expects coordinates of the pane while point is relative to the tree: with the tree
    // at (1, 25), point (10, 40) becomes (11, 65). The call returns once the menu is closed, so
    // the menu need not live longer.
    PopupMenu(menu.get(), m_pTree->GetPosition() + point);
}

// Tool clicks arrive here as well, since wxWidgets uses one event type for tools and menus. Ids
// that are not enabled here, foreign ones included, are skipped so that a parent window can handle
// them.
void CViewWorkspace::OnMenu(wxCommandEvent& event)
{
    const int command = ToCommand(event.GetId());
    if (!IsCommandEnabled(command))
    {
        event.Skip();
        return;
    }
    OnCommand(command);
}

// wxWidgets asks this again and again in idle time, so the buttons follow the state and the
// selection without being told.
void CViewWorkspace::OnUpdateTool(wxUpdateUIEvent& event)
{
    event.Enable(IsCommandEnabled(ToCommand(event.GetId())));
}

void CViewWorkspace::OnCommand(int command)
{
    if (!IsCommandEnabled(command))
        return;
    CExperiment& experiment = Experiment();
    // Read once before the command runs, because deleting can change the tree and with it the
    // selection.
    const ITestTree::Item selected = m_pAdapter->GetSelection();
    const int kind = m_pWorkspace->GetItemKind(selected);
    const int id = m_pAdapter->GetItemData(selected).m_Id;
    switch (command)
    {
    case ID_NEW_ANIMAL:
        m_NewAnimal();
        break;
    case ID_DELETE_ITEM:
        // The check above leaves only protocol, test and the two animal kinds, so the last branch
        // is the animal one.
        if (kind == kItemProtocol)
            experiment.DeleteProtocol(id);
        else if (kind == kItemTest)
            experiment.DeleteTest(id);
        else if (const CAnimal* animal = m_pWorkspace->GetItemAnimal(selected))
            experiment.DeleteAnimal(*animal);
        break;
    case ID_COPY_ITEM:
        if (kind == kItemTest)
            m_CopyTest(id);
        else
            CopyProtocol(id);
        break;
    case ID_NEW_PROTOCOL:
        m_NewProtocol();
        break;
    case ID_EDIT_ITEM:
        if (kind == kItemProtocol)
            m_EditProtocol(id);
        else if (CAnimal* animal = m_pWorkspace->GetItemAnimal(selected))
            m_EditAnimal(*animal);
        break;
    case ID_NEW_TEST:
    {
        // The animal of the selected node is offered to the new test; -1 stands for none.
        const CAnimal* animal = m_pWorkspace->GetItemAnimal(selected);
        m_NewTest(animal ? animal->m_Id : -1);
        break;
    }
    case ID_GROUP_BY:
        GroupBy();
        break;
    case ID_EXPAND_ALL:
        ExpandAll();
        break;
    case ID_COLLAPSE_ALL:
        CollapseAll();
        break;
    case ID_COLLAPSE_TESTS:
        CollapseTests();
        break;
    default:
        break;
    }
}

// Asks for a new grouping, saves it, refills this tree and then tells the other panes. Cancelling,
// or confirming the same grouping and order, changes nothing.
void CViewWorkspace::GroupBy()
{
    CExperiment& experiment = Experiment();
    if (!experiment.IsOpen() || experiment.IsLoading())
        return;
    CDlgGroupBy dialog(this, experiment, kGroupByWorkspace, -1, experiment.m_strGroupBy,
                       experiment.m_nOrderField);
    if (dialog.ShowModal() != IDOK)
        return;
    if (dialog.GetGroupBy() == experiment.m_strGroupBy && dialog.GetOrder() == experiment.m_nOrderField)
        return;
    // A read-only experiment is regrouped on screen only.
    experiment.SaveGroupByGeneral(dialog.GetGroupBy(), dialog.GetOrder(), !experiment.IsReadOnly());
    FillTree(true);
    // The lists that group as the workspace does follow it.
    if (experiment.m_Shell.m_PostMessage)
        experiment.m_Shell.m_PostMessage(kMsgRefreshPanes, kRefreshGrouping, 0);
}

// Reads the protocol afresh from the database and copies that, so the object held by the
// experiment is not altered by the copying. A failure at any step returns before the experiment's
// fields are touched.
void CViewWorkspace::CopyProtocol(int idProtocol)
{
    CExperiment& experiment = Experiment();
    wxBusyCursor wait;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, true, false))
        return;
    CProtocol protocol;
    bool loaded = false;
    {
        // The inner block ends the read transaction before the copy runs on the same connection.
        SQLite::Transaction read(db);
        if (read)
            loaded = LoadProtocolRow(db, protocol, idProtocol);
        // The report stands first so that it runs even when nothing was loaded; the other way
        // round, && would skip it and the read error would stay silent.
        loaded = ReportExperimentReadError(read) && loaded;
    }
    if (!loaded)
        return;
    const size_t filtersBefore = protocol.m_Filters.size();
    // Owns the new fields until the copy has succeeded; on failure they are freed with it.
    std::vector<std::unique_ptr<CField>> copiedFields;
    tProtocolCopyContext context;
    context.m_pProtocols = &experiment.Protocols().Edit();
    context.m_pFields = &experiment.Fields().All();
    context.m_MarkResultsOutOfDate = [&experiment] { experiment.SetResultsOutOfDate(); };
    context.m_CopyProtocolFields = [&](SQLite::Database& copyDb, int from, int to)
    { CopyProtocolFields(copyDb, experiment, copiedFields, from, to); };
    // The :: is needed, as the plain name would find this method instead of the free function.
    if (!::CopyProtocol(db, protocol, context))
        return;
    // The copies of the fields join the experiment only once the copy is committed.
    for (auto& field : copiedFields)
        experiment.Fields().Add(std::move(field));
    // Posted after the fields were added, so panes that refresh on it find them.
    if (experiment.m_Shell.m_PostMessage)
        experiment.m_Shell.m_PostMessage(kMsgRefreshPanes, 1, protocol.m_Id);
    // The copy can leave filters out: with 3 before and 2 after, the user is told; with equal
    // counts nothing is shown.
    if (protocol.m_Filters.size() < filtersBefore)
        platform::Ui().MessageBox(LangString(IDS_MSG_COPY_FILTERS_LEFT_OUT), LangString(IDS_INFORMATION),
                                  MB_OK | MB_ICONINFORMATION);
}
