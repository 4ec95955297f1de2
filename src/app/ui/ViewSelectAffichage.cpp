/*
 * Shows the display options of the current experiment as a tree of check boxes in a dockable pane,
 * and edits the styles behind them. A fixed item is known by its kind number, which leads to its
 * text, its flag and its style entry; a zone or behaviour item carries a pointer into the current
 * test instead. FillTree brings the tree in line with the options and the test, so it has to run
 * again once the test's zones or behaviours are replaced. Ticks go through OnCheckChanged, while
 * double clicks and the context menu lead to the modal style dialogs. Both routes write straight
 * into the shared options, zones or behaviours and then post a status message.
 */
#include "app/ui/ViewSelectAffichage.h"

#include "controls/CheckBoxBitmap.h"

#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/DisplayOptions.h"
#include "experiment/TestRecord.h"
#include "experiment/TestViewContext.h"
#include "experiment/ui/ColorTreeCtrl.h"
#include "platform/Settings.h"
#include "platform/ui/MenuIds.h"
#include "protocol/Behavior.h"
#include "protocol/ui/DlgBehavior.h"
#include "zones/DrawRect.h"
#include "zones/ui/DlgDisplay.h"

#include <LangIds.h>

#include <algorithm>
#include <utility>

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace
{

// The sample drawn after each text sits on these spaces.
const wxString kSampleRoom(' ', 13);

// Builds the trace captions: the sort of trace first, then the tracked point in brackets.
wxString Joined(int first, int second)
{
    return wxString::Format("%s ( %s )", LangString(first), LangString(second));
}

// Gives an empty text for a kind without a case. The text does not identify an item, since two
// kinds can share one; use the item's number for that.
wxString KindText(int kind)
{
    using K = CViewSelectAffichage;
    switch (kind)
    {
    case K::kVideo:
        return LangString(IDS_VIDEO);
    case K::kArena:
        return LangString(IDS_ARENA_ITEM);
    case K::kCenterTrace:
        return Joined(IDS_TRACE, IDS_CENTER);
    case K::kCenterTempTrace:
        return Joined(IDS_TEMPORARY_TRACE, IDS_CENTER);
    case K::kBlobs:
        return LangString(IDS_BLOBS);
    case K::kAnimal:
        return LangString(IDS_ANIMAL_COLUMN);
    case K::kCenter:
        return LangString(IDS_CENTER);
    case K::kSpeedCurve:
        return LangString(IDS_SPEED_CURVE);
    case K::kRawSpeedCurve:
        return LangString(IDS_SPEED_CURVE_RAW_DATA);
    case K::kZonesCurve:
        return LangString(IDS_ZONES_CURVE);
    case K::kActivity:
        return LangString(IDS_ACTIVITY);
    case K::kTracking:
        return LangString(IDS_TRACKING);
    case K::kCurves:
        return LangString(IDS_CURVES);
    case K::kDetection:
        return LangString(IDS_DETECTION);
    case K::kHead:
        return LangString(IDS_HEAD);
    case K::kHeadTrace:
        return Joined(IDS_TRACE, IDS_HEAD);
    case K::kHeadTempTrace:
        return Joined(IDS_TEMPORARY_TRACE, IDS_HEAD);
    // The two behaviour groups carry the same text and differ by the branch they hang under.
    case K::kBehaviorsCurves:
    case K::kBehaviorsTracking:
        return LangString(IDS_BEHAVIOURS);
    case K::kZoneOccupancy:
        return LangString(IDS_ZONE_OCCUPANCY);
    default:
        return wxString();
    }
}

// Tells whether switching this kind on must also switch the Tracking group on. The range test
// leans on the order of the enum: a kind placed between kVideo and kCenter counts as part of the
// group without being named here.
bool UnderTracking(int kind)
{
    using K = CViewSelectAffichage;
    return (kind >= K::kVideo && kind <= K::kCenter) || kind == K::kHead || kind == K::kHeadTrace ||
           kind == K::kHeadTempTrace || kind == K::kZoneOccupancy || kind == K::kBehaviorsTracking;
}

// The counterpart for the Curves group, with the same dependence on the enum's order between
// kSpeedCurve and kActivity.
bool UnderCurves(int kind)
{
    using K = CViewSelectAffichage;
    return (kind >= K::kSpeedCurve && kind <= K::kActivity) || kind == K::kBehaviorsCurves;
}

// The items with a style: the dialog's form, and the pen (line and point forms) or the colour.
struct tStyleEntry
{
    int kind;
    int form;
    // Index into the options' m_Styles, or -1 for an entry that has a colour instead.
    int pen;
    // Member of the options that holds the colour, null for a pen entry. Each entry needs a pen or
    // a colour, because EditItemStyle uses the colour untested when there is no pen.
    int tDisplayOptions::*colour;
};

// Looks the kind up in a fixed table and returns null for kinds without a style, such as kVideo,
// kArena or the groups. Callers use that null to leave the kind out of the menu and to refuse the
// dialog.
const tStyleEntry* FindStyleEntry(int kind)
{
    using D = tDisplayOptions;
    using K = CViewSelectAffichage;
    // Static, so that the pointer returned stays valid after the call.
    static constexpr tStyleEntry kEntries[] = {
        {K::kCenter, CDlgDisplay::kKindSize, D::kCenter, nullptr},
        {K::kHead, CDlgDisplay::kKindSize, D::kHead, nullptr},
        {K::kCenterTrace, CDlgDisplay::kKindLine, D::kCenterTrace, nullptr},
        {K::kCenterTempTrace, CDlgDisplay::kKindLine, D::kCenterTmpTrace, nullptr},
        {K::kHeadTrace, CDlgDisplay::kKindLine, D::kHeadTrace, nullptr},
        {K::kHeadTempTrace, CDlgDisplay::kKindLine, D::kHeadTmpTrace, nullptr},
        {K::kBlobs, CDlgDisplay::kKindLine, D::kBlobs, nullptr},
        {K::kSpeedCurve, CDlgDisplay::kKindLine, D::kSpeedCurve, nullptr},
        {K::kRawSpeedCurve, CDlgDisplay::kKindLine, D::kRawSpeedCurve, nullptr},
        {K::kAnimal, CDlgDisplay::kKindColor, -1, &D::m_nAnimalColor},
        {K::kActivity, CDlgDisplay::kKindColor, -1, &D::m_nActivityColor},
        {K::kDetection, CDlgDisplay::kKindColor, -1, &D::m_nDetectionColor},
        {K::kZoneOccupancy, CDlgDisplay::kKindZoneColor, -1, &D::m_nZoneFillColor},
    };
    const auto entry = std::find_if(std::begin(kEntries), std::end(kEntries),
                                    [kind](const auto& e) { return e.kind == kind; });
    return entry == std::end(kEntries) ? nullptr : entry;
}

// The first command of the context menu's style entries: one a kind.
constexpr int kIdStyleFirst = 33192;
// One entry per behaviour of the Tracking group, by its place there.
constexpr int kIdBehaviorFirst = 33222;
// Inclusive, which leaves 101 places for behaviours. The style ids start 30 below the first
// behaviour id, so kinds from 30 upwards would run into this range.
constexpr int kIdBehaviorLast = 33322;

} // namespace

// A null experiment is accepted: the fixed items are still made, all unticked, and FillTree
// returns early.
CViewSelectAffichage::CViewSelectAffichage(wxWindow* parent, wxWindowID id, CTestViewContext* experiment,
                                           wxEvtHandler* notify)
    : CMyDockablePane(parent, id), m_pExperiment(experiment), m_pNotify(notify)
{
    // The tree and its fixed items must exist before FillTree, which updates them and hangs the
    // test's items below them.
    CreateTree();
    Bind(wxEVT_SIZE, &CViewSelectAffichage::OnSize, this);
    FillTree();
}

// Makes the tree, its callbacks and the items that do not depend on a test. It is meant to run
// once; later changes of test go through FillTree.
void CViewSelectAffichage::CreateTree()
{
    // The root is hidden, so Tracking and Curves appear as the top level; wxTR_LINES_AT_ROOT lets
    // them have their own expand buttons.
    m_tree = new CColorTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);
    // The order of the two images matters: index 0 is the empty box and index 1 the ticked one,
    // and SetChecked and IsChecked use these indices as the item's state.
    auto* states = new wxImageList(m_tree->FromDIP(16), m_tree->FromDIP(16), true, 2);
    states->Add(CheckBoxBitmap(m_tree, false));
    states->Add(CheckBoxBitmap(m_tree, true));
    // The Assign form hands the list over to the tree, which deletes it.
    m_tree->AssignStateImageList(states);
    // Measured once the tree has placed its items, which it does as it paints.
    m_tree->Bind(wxEVT_PAINT,
                 [this](wxPaintEvent& event)
                 {
                     // Lets the tree do its own painting; without this the handler would replace
                     // it.
                     event.Skip();
                     // Clearing the flag while reading it gives one measurement per request,
                     // however many paints follow. The fit changes the pane layout, so it is put
                     // off until this paint event is over.
                     if (std::exchange(m_bFitPending, false))
                         CallAfter(&CViewSelectAffichage::FitColumnToItems);
                 });
    // The tree keeps this address, so the options object has to stay in place for as long as the
    // tree uses it.
    m_tree->m_pDisplayOptions = m_pExperiment ? &m_pExperiment->DisplayOptions() : nullptr;
    // The items name the current test's zones and behaviours, which a change of test replaces
    // before the tree is filled again.
    m_tree->m_isLiveZone = [this](const CDrawObj* zone)
    {
        if (!m_pExperiment)
            return false;
        const auto& zones = m_pExperiment->CurrentTestRecord().m_Protocol.m_Zones.GetZones();
        // Compares addresses and never reads through the pointer it is given, so it can be asked
        // about a zone that has already been deleted.
        return std::any_of(zones.begin(), zones.end(), [zone](const auto& z) { return z.get() == zone; });
    };
    m_tree->m_isLiveBehavior = [this](const CBehavior* behavior)
    {
        if (!m_pExperiment)
            return false;
        const auto& items = m_pExperiment->CurrentTestRecord().m_Protocol.m_Behaviors.m_Items;
        return std::any_of(items.begin(), items.end(),
                           [behavior](const auto& b) { return b.get() == behavior; });
    };

    const wxTreeItemId root = m_tree->AddRoot(wxString());
    const wxTreeItemId tracking = Insert(kTracking, root, {});
    // The order of this list is the order on screen. FillTree places the head and behaviour items
    // relative to kCenter and kCenterTrace, so these two must be among them.
    for (int kind :
         {kCenter, kCenterTempTrace, kCenterTrace, kArena, kZoneOccupancy, kBlobs, kAnimal, kVideo})
        Insert(kind, tracking, {});
    const wxTreeItemId curves = Insert(kCurves, root, {});
    for (int kind : {kSpeedCurve, kRawSpeedCurve, kActivity, kZonesCurve, kDetection})
        Insert(kind, curves, {});
    // The tree gets these handles only now, since the items must have been inserted first.
    m_tree->m_hZonesSample = GetItem(kArena);
    m_tree->m_hZonesColor = GetItem(kZonesCurve);

    m_tree->Bind(wxEVT_LEFT_DOWN, &CViewSelectAffichage::OnLeftDown, this);
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CViewSelectAffichage::OnActivated, this);
    m_tree->Bind(wxEVT_CONTEXT_MENU, &CViewSelectAffichage::OnContextMenu, this);
    // Opening and closing share one handler, which tells them apart by the event type.
    m_tree->Bind(wxEVT_TREE_ITEM_EXPANDED, &CViewSelectAffichage::OnExpansion, this);
    m_tree->Bind(wxEVT_TREE_ITEM_COLLAPSED, &CViewSelectAffichage::OnExpansion, this);
}

// Adds a fixed item and records it in m_items, where GetItem finds it. An invalid "after" puts the
// item last under its parent; a valid one puts it right behind that sibling.
wxTreeItemId CViewSelectAffichage::Insert(int kind, const wxTreeItemId& parent, const wxTreeItemId& after)
{
    const wxString text = KindText(kind) + kSampleRoom;
    const wxTreeItemId item =
        after.IsOk() ? m_tree->InsertItem(parent, after, text) : m_tree->AppendItem(parent, text);
    // The handlers read this number back to find the item's flag, text and style.
    m_tree->SetItemNumber(item, kind);
    // Without an experiment FlagOf gives null and the box starts empty.
    SetChecked(item, FlagOf(kind) && *FlagOf(kind) != 0);
    m_items[static_cast<std::size_t>(kind)] = item;
    return item;
}

// Maps a kind to its flag inside the live options. The pointer is writable and OnCheckChanged
// stores through it, so a new kind needs a case here before its box can do anything. Null means no
// experiment or no flag for the kind.
int* CViewSelectAffichage::FlagOf(int kind) const
{
    if (!m_pExperiment)
        return nullptr;
    tDisplayOptions& o = m_pExperiment->DisplayOptions();
    switch (kind)
    {
    case kVideo:
        return &o.m_bShowVideo;
    case kArena:
        return &o.m_bShowArena;
    case kCenterTrace:
        return &o.m_bShowCenterTrace;
    case kCenterTempTrace:
        return &o.m_bShowCenterTmpTrace;
    case kBlobs:
        return &o.m_bShowBlobs;
    case kAnimal:
        return &o.m_bShowAnimal;
    case kCenter:
        return &o.m_bShowCenter;
    case kSpeedCurve:
        return &o.m_bShowSpeedCurve;
    case kRawSpeedCurve:
        return &o.m_bShowRawSpeedCurve;
    case kZonesCurve:
        return &o.m_bShowZonesCurve;
    case kActivity:
        return &o.m_bShowActivity;
    case kTracking:
        return &o.m_bShowTracking;
    case kCurves:
        return &o.m_bShowCurves;
    case kDetection:
        return &o.m_bShowDetection;
    case kHead:
        return &o.m_bShowHead;
    case kHeadTrace:
        return &o.m_bShowHeadTrace;
    case kHeadTempTrace:
        return &o.m_bShowHeadTmpTrace;
    case kBehaviorsCurves:
        return &o.m_bShowBehaviorsCurves;
    case kZoneOccupancy:
        return &o.m_bShowZoneFill;
    case kBehaviorsTracking:
        return &o.m_bShowBehaviorsTracking;
    default:
        return nullptr;
    }
}

// An invalid item, such as a head item that is not in the tree at present, counts as unticked.
bool CViewSelectAffichage::IsChecked(const wxTreeItemId& item) const
{
    return item.IsOk() && m_tree->GetItemState(item) == 1;
}

void CViewSelectAffichage::SetChecked(const wxTreeItemId& item, bool checked)
{
    if (item.IsOk())
        m_tree->SetItemState(item, checked ? 1 : 0);
}

// Updates the fixed items in place and rebuilds those that come from the test. It can be called
// repeatedly: groups already present are kept, and their children are made afresh.
void CViewSelectAffichage::FillTree()
{
    // Set before the early returns, so that a tree without an open experiment is measured too.
    m_bFitPending = true;
    if (!m_pExperiment)
        return;
    CTestViewContext& e = *m_pExperiment;
    // While nothing is open or a load is running, the tree keeps its previous content; the current
    // test is not touched.
    if (!e.IsOpen() || e.IsLoading())
        return;
    // Expand and Collapse below raise the same events as the user's clicks. This flag keeps
    // OnExpansion from writing them back into the stored branches.
    m_bFilling = true;
    m_tree->Freeze();
    tDisplayOptions& o = e.DisplayOptions();
    const CTestRecord& test = e.CurrentTestRecord();
    // A negative id means no current test: there is then no protocol, and no zone or behaviour
    // items are made.
    const CProtocol* protocol = test.m_Id >= 0 ? e.FindProtocol(test.m_IdProtocol) : nullptr;

    // The head items come and go with the protocol's head detection, at their own places.
    if (protocol && protocol->m_HeadDetection)
    {
        // The order of the insertions matters, as kHeadTrace is placed behind kHeadTempTrace. The
        // result reads centre, head, centre temporary trace, centre trace, head temporary trace,
        // head trace.
        const wxTreeItemId tracking = GetItem(kTracking);
        if (!GetItem(kHead).IsOk())
            Insert(kHead, tracking, GetItem(kCenter));
        if (!GetItem(kHeadTempTrace).IsOk())
            Insert(kHeadTempTrace, tracking, GetItem(kCenterTrace));
        if (!GetItem(kHeadTrace).IsOk())
            Insert(kHeadTrace, tracking, GetItem(kHeadTempTrace));
    }
    else
        for (int kind : {kHead, kHeadTempTrace, kHeadTrace})
            if (GetItem(kind).IsOk())
            {
                m_tree->Delete(GetItem(kind));
                // The stored handle must be cleared with the item, because GetItem(kind).IsOk() is
                // the test for "is in the tree"; a stale handle would pass it.
                m_items[static_cast<std::size_t>(kind)] = wxTreeItemId();
            }

    for (int kind = 0; kind < kKindCount; ++kind)
        if (GetItem(kind).IsOk() && FlagOf(kind))
            SetChecked(GetItem(kind), *FlagOf(kind) != 0);

    // The old children hold pointers into the test shown before, so they go before new ones are
    // added. The groups themselves stay.
    for (int kind : {kArena, kZonesCurve, kBehaviorsCurves, kBehaviorsTracking})
        if (GetItem(kind).IsOk())
            m_tree->DeleteChildren(GetItem(kind));

    const CLstZones& zones = test.m_Protocol.m_Zones;
    if (test.m_Id >= 0)
    {
        // Both zone groups are filled from this one list and so share their order: the arena
        // object first, then the zones that are neither rulers nor arenas.
        std::vector<CDrawObj*> named;
        if (CDrawObj* arena = zones.FindArenaObject())
            named.push_back(arena);
        for (const auto& zone : zones.GetZones())
            if (!zone->IsRuler() && !zone->IsArena())
                named.push_back(zone.get());
        for (CDrawObj* zone : named)
        {
            const wxTreeItemId item = m_tree->AppendItem(GetItem(kArena), zone->m_Name);
            m_tree->SetItemZone(item, zone);
            SetChecked(item, zone->m_bShow != 0);
        }
        for (CDrawObj* zone : named)
        {
            // Line zones get no item among the curves. The cast gives null for other classes of
            // drawing object, and these are kept.
            const auto* rect = dynamic_cast<const CDrawRect*>(zone);
            if (rect && rect->m_nShape == ZoneKind::Line)
                continue;
            const wxTreeItemId item = m_tree->AppendItem(GetItem(kZonesCurve), zone->m_Name);
            m_tree->SetItemZone(item, zone);
            // A zone has two independent flags: m_bShow for the picture and m_bShow2 for the
            // curves.
            SetChecked(item, zone->m_bShow2 != 0);
        }
    }

    // The protocol has to be found as well, although the behaviours listed come from the test's
    // own copy.
    const bool behaviours = test.m_Id >= 0 && protocol && !test.m_Protocol.m_Behaviors.m_Items.empty();
    if (behaviours)
    {
        if (!GetItem(kBehaviorsCurves).IsOk())
            Insert(kBehaviorsCurves, GetItem(kCurves), {});
        // Goes behind the last trace present: the head trace when there is one, else the centre
        // trace.
        if (!GetItem(kBehaviorsTracking).IsOk())
            Insert(kBehaviorsTracking, GetItem(kTracking),
                   GetItem(kHeadTrace).IsOk() ? GetItem(kHeadTrace) : GetItem(kCenterTrace));
        SetChecked(GetItem(kBehaviorsCurves), o.m_bShowBehaviorsCurves != 0);
        SetChecked(GetItem(kBehaviorsTracking), o.m_bShowBehaviorsTracking != 0);
        for (const auto& behavior : test.m_Protocol.m_Behaviors.m_Items)
        {
            // Each behaviour gets two items with the same pointer but separate flags: m_Visible
            // for its curve and m_ShowPositions for its positions in the tracking picture.
            const wxTreeItemId curve =
                m_tree->AppendItem(GetItem(kBehaviorsCurves), behavior->m_Name + kSampleRoom);
            m_tree->SetItemBehavior(curve, behavior.get());
            SetChecked(curve, behavior->m_Visible != 0);
            const wxTreeItemId track =
                m_tree->AppendItem(GetItem(kBehaviorsTracking), behavior->m_Name + kSampleRoom);
            m_tree->SetItemBehavior(track, behavior.get());
            SetChecked(track, behavior->m_ShowPositions != 0);
        }
    }
    else
        for (int kind : {kBehaviorsCurves, kBehaviorsTracking})
            if (GetItem(kind).IsOk())
            {
                m_tree->Delete(GetItem(kind));
                m_items[static_cast<std::size_t>(kind)] = wxTreeItemId();
            }
    // Handed over at each fill, since the groups may just have been made or removed; a removed
    // group passes an invalid handle.
    m_tree->m_hBehaviors1 = GetItem(kBehaviorsTracking);
    m_tree->m_hBehaviors2 = GetItem(kBehaviorsCurves);

    const auto& branches = o.m_Branches;
    // A group that is absent or has no children is left alone, and its stored flag is kept for a
    // later test that does have children.
    auto expandIf = [this](int kind, int flag)
    {
        if (GetItem(kind).IsOk() && flag && m_tree->ItemHasChildren(GetItem(kind)))
            m_tree->Expand(GetItem(kind));
    };
    expandIf(kArena, branches[tDisplayOptions::kBranchArena]);
    expandIf(kZonesCurve, branches[tDisplayOptions::kBranchZones]);
    expandIf(kBehaviorsCurves, branches[tDisplayOptions::kBranchBehaviorsCurves]);
    expandIf(kBehaviorsTracking, branches[tDisplayOptions::kBranchBehaviorsTracking]);
    // These two groups exist since CreateTree, so their handles need no check. They are also
    // closed when their flag is 0.
    for (auto [kind, branch] : {std::pair{kTracking, tDisplayOptions::kBranchTracking},
                                std::pair{kCurves, tDisplayOptions::kBranchCurves}})
    {
        if (branches[branch])
            m_tree->Expand(GetItem(kind));
        else
            m_tree->Collapse(GetItem(kind));
    }
    m_tree->Thaw();
    m_tree->Refresh();
    // Cleared only after the last Expand or Collapse, so that none of their events is taken for
    // the user's.
    m_bFilling = false;
}

// Walks the tree depth first and renews the texts. An invalid parent means the whole tree; the
// starting item itself is not translated, only what lies below it.
void CViewSelectAffichage::TranslateItems(const wxTreeItemId& parent)
{
    // Another language changes the text widths, so the column has to be measured again.
    m_bFitPending = true;
    const wxTreeItemId from = parent.IsOk() ? parent : m_tree->GetRootItem();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(from, cookie); child.IsOk();
         child = m_tree->GetNextChild(from, cookie))
    {
        TranslateItem(child);
        TranslateItems(child);
    }
}

// True for an item whose text is the name of a zone or behaviour, decided by its parent. The group
// items themselves are not named items.
bool CViewSelectAffichage::IsNamedItem(const wxTreeItemId& item) const
{
    const wxTreeItemId parent = m_tree->GetItemParent(item);
    // The validity check matters: an absent behaviour group has an invalid handle, and two invalid
    // handles compare equal.
    for (int kind : {kArena, kZonesCurve, kBehaviorsCurves, kBehaviorsTracking})
        if (parent.IsOk() && parent == GetItem(kind))
            return true;
    return false;
}

// Zone and behaviour names are the user's and stay as they are; the other texts are built again
// from the kind, with the sample's spaces.
void CViewSelectAffichage::TranslateItem(const wxTreeItemId& item)
{
    if (!item.IsOk() || IsNamedItem(item))
        return;
    const int kind = m_tree->GetItemNumber(item);
    if (kind >= 0 && kind < kKindCount)
        m_tree->SetItemText(item, KindText(kind) + kSampleRoom);
}

// Ticks and style edits end here once the new value is stored. Opening or closing a branch does
// not.
void CViewSelectAffichage::Changed()
{
    platform::PostAppMessage(m_pNotify, kMsgStatus, kStatusDisplayOption, 0);
}

// Stores the new state in the zone, the behaviour or the options, depending on the item's parent,
// then sets the box. A value that is already stored returns early, so no message goes out for it.
void CViewSelectAffichage::OnCheckChanged(const wxTreeItemId& item, bool state)
{
    const wxTreeItemId parent = m_tree->GetItemParent(item);
    const int value = state ? 1 : 0;
    if (parent == GetItem(kArena) || parent == GetItem(kZonesCurve))
    {
        CDrawObj* zone = m_tree->GetItemZone(item);
        if (!zone)
            return;
        const bool picture = parent == GetItem(kArena);
        if ((picture ? zone->m_bShow : zone->m_bShow2) == value)
            return;
        // The experiment is addressed by zone id, with 0 for the picture flag and 1 for the curve
        // flag. It is not tested for null because FillTree makes zone items only when there is
        // one.
        const int id = zone->m_Id;
        m_pExperiment->SetZoneDisplayFlag(id, picture ? 0 : 1, state);
        // The test's copy may not hold the zone the item shows (a zone of another layer).
        (picture ? zone->m_bShow : zone->m_bShow2) = value;
        SetChecked(item, state);
        Changed();
        return;
    }
    if (parent.IsOk() && (parent == GetItem(kBehaviorsCurves) || parent == GetItem(kBehaviorsTracking)))
    {
        // The tree hands the behaviour out as const, but its flags are meant to change here, in
        // the test's own object.
        auto* behavior = const_cast<CBehavior*>(m_tree->GetItemBehavior(item));
        if (!behavior)
            return;
        // A reference, so that the assignment below reaches whichever of the two flags belongs to
        // the group.
        int& flag = parent == GetItem(kBehaviorsCurves) ? behavior->m_Visible : behavior->m_ShowPositions;
        if (flag == value)
            return;
        flag = value;
        SetChecked(item, state);
        Changed();
        return;
    }
    const int kind = m_tree->GetItemNumber(item);
    int* flag = FlagOf(kind);
    if (!flag || *flag == value)
        return;
    *flag = value;
    SetChecked(item, state);
    // A part switched on shows only with its group: the group comes on with it.
    auto turnOn = [this](int group)
    {
        // Not null here, as the part's own flag was found through the same experiment.
        int* groupFlag = FlagOf(group);
        if (*groupFlag == 0)
        {
            *groupFlag = 1;
            SetChecked(GetItem(group), true);
        }
    };
    // Ticking the speed curve while Curves is off sets both flags to 1 and sends one message.
    // Unticking a part leaves its group as it is.
    if (state && UnderTracking(kind))
        turnOn(kTracking);
    else if (state && UnderCurves(kind))
        turnOn(kCurves);
    Changed();
}

void CViewSelectAffichage::OnLeftDown(wxMouseEvent& event)
{
    // Lets the tree handle the click as well, for selection and for the expand buttons.
    event.Skip();
    int flags = 0;
    const wxTreeItemId item = m_tree->HitTest(event.GetPosition(), flags);
    // Only the check box counts: a click on the text selects and toggles nothing.
    if (item.IsOk() && (flags & wxTREE_HITTEST_ONITEMSTATEICON))
        OnCheckChanged(item, !IsChecked(item));
}

// A double click edits the style of a fixed item or the display of a behaviour under Tracking.
// Busy times, clicks on no item and the other named items fall back to the tree's own handling.
void CViewSelectAffichage::OnActivated(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    // Zones and curve behaviours keep the tree's own double click (it opens or closes them).
    if ((m_isBusy && m_isBusy()) || !item.IsOk() || IsNamedItem(item))
    {
        const wxTreeItemId parent = item.IsOk() ? m_tree->GetItemParent(item) : wxTreeItemId();
        // Takes the tracked behaviours back out of the fallback: they are named items, yet they
        // have a dialog, provided the pane is not busy.
        if (!(item.IsOk() && parent == GetItem(kBehaviorsTracking) && !(m_isBusy && m_isBusy())))
        {
            event.Skip();
            return;
        }
    }
    // Taken either way, so that it neither opens nor closes the item.
    if (!IsNamedItem(item))
        EditItemStyle(m_tree->GetItemNumber(item));
    else if (auto* behavior = const_cast<CBehavior*>(m_tree->GetItemBehavior(item)))
        EditBehaviorDisplay(*behavior);
}

// Returns true when the dialog was confirmed. Nothing is copied back here, since the dialog works
// on the behaviour it was given.
bool CViewSelectAffichage::EditBehaviorDisplay(CBehavior& behavior)
{
    if (m_suspendVideo)
        m_suspendVideo();
    CDlgDisplayBehaviorPos dialog(this, behavior);
    const bool stored = dialog.ShowModal() == IDOK;
    if (stored)
    {
        m_tree->Refresh();
        Changed();
    }
    // Runs after Cancel as well as OK, so that each suspension is matched by a resumption.
    if (m_resumeVideo)
        m_resumeVideo();
    return stored;
}

// Finds a behaviour by its place in the Tracking group: index 2 takes two steps from the first
// child. A negative index, an absent group or a place past the end gives null, which also ends the
// loop in MakeStyleMenu.
CBehavior* CViewSelectAffichage::GetTrackedBehavior(int index) const
{
    const wxTreeItemId group = GetItem(kBehaviorsTracking);
    if (!group.IsOk() || index < 0)
        return nullptr;
    wxTreeItemIdValue cookie;
    wxTreeItemId child = m_tree->GetFirstChild(group, cookie);
    for (int i = 0; i < index && child.IsOk(); ++i)
        child = m_tree->GetNextChild(group, cookie);
    return child.IsOk() ? const_cast<CBehavior*>(m_tree->GetItemBehavior(child)) : nullptr;
}

// Copies the style into the dialog and writes it back only on OK. Returns false for an unknown
// kind, a kind without a style, a dialog that cannot be created or a cancelled one.
bool CViewSelectAffichage::EditItemStyle(int kind)
{
    if (!m_pExperiment || kind < 0 || kind >= kKindCount)
        return false;
    const tStyleEntry* entry = FindStyleEntry(kind);
    if (entry == nullptr)
        return false;
    tDisplayOptions& options = m_pExperiment->DisplayOptions();
    // From here on, a null pen means that the entry edits a colour.
    tStyle* pen = entry->pen >= 0 ? &options.m_Styles[static_cast<size_t>(entry->pen)] : nullptr;
    int* colour = entry->colour ? &(options.*entry->colour) : nullptr;
    const int form = entry->form;
    if (m_suspendVideo)
        m_suspendVideo();
    CDlgDisplay dialog;
    dialog.m_nKind = form;
    dialog.m_strCaption = KindText(kind);
    // A colour stored as -1 is shown as kZoneColor; on OK, the zone form turns kZoneColor back
    // into -1.
    if (pen)
    {
        dialog.m_nLineStyle = pen->nStyle;
        dialog.m_nWidth = pen->nWidth;
        dialog.m_crColor = static_cast<COLORREF>(pen->nColor);
    }
    else
        dialog.m_crColor = *colour == -1 ? CDlgDisplay::kZoneColor : static_cast<COLORREF>(*colour);
    // Given to the dialog for all forms, but stored back only for the zone form.
    dialog.m_nTransparency = options.m_nZoneFillTransparency;
    bool stored = false;
    // A failed Create skips the dialog without returning, so the video is still resumed below.
    if (dialog.Create(this) && dialog.ShowModal() == IDOK)
    {
        if (pen)
            *pen = {dialog.m_nLineStyle, dialog.m_nWidth, static_cast<int>(dialog.m_crColor)};
        else if (form == CDlgDisplay::kKindZoneColor)
        {
            *colour = dialog.m_crColor == CDlgDisplay::kZoneColor ? -1 : static_cast<int>(dialog.m_crColor);
            options.m_nZoneFillTransparency = dialog.m_nTransparency;
        }
        else
            *colour = static_cast<int>(dialog.m_crColor);
        stored = true;
        m_tree->Refresh();
        Changed();
    }
    if (m_resumeVideo)
        m_resumeVideo();
    return stored;
}

// Builds one submenu for Tracking and one for Curves from the items now in the tree, so head and
// behaviour entries appear only while their items exist. Ids are the first id of their range plus
// the kind or place, which OnStyleCommand reverses.
std::unique_ptr<wxMenu> CViewSelectAffichage::MakeStyleMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    for (const auto& [root, text] : {std::pair{kTracking, IDS_TRACKING}, std::pair{kCurves, IDS_CURVES}})
    {
        auto* sub = new wxMenu;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_tree->GetFirstChild(GetItem(root), cookie); child.IsOk();
             child = m_tree->GetNextChild(GetItem(root), cookie))
        {
            const int kind = m_tree->GetItemNumber(child);
            // The group stands for its behaviours, one entry each: the third one, i = 2, gets
            // 33224 before conversion to a menu id.
            if (child == GetItem(kBehaviorsTracking))
                for (int i = 0; const CBehavior* behavior = GetTrackedBehavior(i); ++i)
                    sub->Append(platform::ToMenuId(kIdBehaviorFirst + i),
                                FormatLang(IDS_BEHAVIOR_POSITIONS_CAPTION, behavior->m_Name));
            else if (!IsNamedItem(child) && FindStyleEntry(kind) != nullptr)
                sub->Append(platform::ToMenuId(kIdStyleFirst + kind),
                            wxString(m_tree->GetItemText(child)).Trim());
        }
        // The parent menu takes ownership of the submenu.
        menu->AppendSubMenu(sub, LangString(text));
    }
    return menu;
}

// Expects an id already converted back by FromMenuId: 33224 opens the behaviour at place 2, and
// 33192 plus a kind opens that kind's style. False means an unknown id, nothing to edit or a
// cancelled dialog.
bool CViewSelectAffichage::OnStyleCommand(int id)
{
    if (id >= kIdBehaviorFirst && id <= kIdBehaviorLast)
    {
        CBehavior* behavior = GetTrackedBehavior(id - kIdBehaviorFirst);
        return behavior && EditBehaviorDisplay(*behavior);
    }
    return id >= kIdStyleFirst && id < kIdStyleFirst + kKindCount && EditItemStyle(id - kIdStyleFirst);
}

void CViewSelectAffichage::OnContextMenu(wxContextMenuEvent& event)
{
    if ((m_isBusy && m_isBusy()) || !m_pExperiment)
        return;
    const std::unique_ptr<wxMenu> menu = MakeStyleMenu();
    m_tree->SetFocus();
    // A menu asked for from the keyboard has no position and keeps the default one. A mouse
    // position is in screen coordinates and must be converted for the popup call.
    const wxPoint at =
        event.GetPosition() == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(event.GetPosition());
    // Waits for the choice and returns it, which lets the menu be a local object; wxID_NONE means
    // it was dismissed.
    const int chosen = GetPopupMenuSelectionFromUser(*menu, at);
    if (chosen != wxID_NONE)
        OnStyleCommand(platform::FromMenuId(chosen));
}

// Remembers which branches the user has open, so that the next FillTree restores them.
void CViewSelectAffichage::OnExpansion(wxTreeEvent& event)
{
    event.Skip();
    if (m_bFilling || !m_pExperiment)
        return;
    const wxTreeItemId item = event.GetItem();
    const bool expanded = event.GetEventType() == wxEVT_TREE_ITEM_EXPANDED;
    auto& branches = m_pExperiment->DisplayOptions().m_Branches;
    for (auto [kind, branch] : {std::pair{kTracking, tDisplayOptions::kBranchTracking},
                                std::pair{kCurves, tDisplayOptions::kBranchCurves},
                                std::pair{kArena, tDisplayOptions::kBranchArena},
                                std::pair{kZonesCurve, tDisplayOptions::kBranchZones},
                                std::pair{kBehaviorsCurves, tDisplayOptions::kBranchBehaviorsCurves},
                                std::pair{kBehaviorsTracking, tDisplayOptions::kBranchBehaviorsTracking}})
        if (GetItem(kind).IsOk() && item == GetItem(kind))
            branches[branch] = expanded ? 1 : 0;
}

// Records the pane as closed in the running settings and in the settings store, then hides it; the
// records are made even when no manager holds the pane.
void CViewSelectAffichage::OnPressCloseButton()
{
    AppCore().m_Settings.ShowPaneDisplayTest = false;
    platform::SettingsStore::Get().WriteInt("Config/Generalities", "ShowPaneDisplayTest", 0);
    if (wxAuiManager* manager = GetManager())
    {
        manager->GetPane(this).Hide();
        // Hide only marks the pane; the manager applies it on Update.
        manager->Update();
    }
}

// The width at which no item is cut off: items, scroll bar and border. With items of 200, a bar of
// 17 and a border of 2 this gives 219. The bar is counted even while hidden, so that its arrival
// covers no text.
int CViewSelectAffichage::GetFittingWidth() const
{
    const int border = m_tree->GetSize().x - m_tree->GetClientSize().x;
    return m_tree->GetFittingWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_tree) +
           std::max(0, border);
}

// Widens the docked column when the items do not fit, and never narrows it. With a fitting width
// of 240 and a client width of 200, the pane's minimum is raised by 40 above its present width for
// one update.
void CViewSelectAffichage::FitColumnToItems()
{
    const int missing = GetFittingWidth() - GetClientSize().x;
    wxAuiManager* manager = GetManager();
    // A floating pane, or one the manager does not know, keeps its size.
    if (missing <= 0 || !manager || !manager->GetPane(this).IsOk() || !manager->GetPane(this).IsDocked())
        return;
    // A docked column grows to its panes' minimum and keeps that width once the minimum is back.
    const wxSize minimum = manager->GetPane(this).min_size;
    manager->GetPane(this).MinSize(wxSize(GetSize().x + missing, minimum.y));
    manager->Update();
    // The old minimum is restored so that the user can still make the column narrower.
    manager->GetPane(this).MinSize(minimum);
    manager->Update();
}

void CViewSelectAffichage::OnSize(wxSizeEvent& event)
{
    event.Skip();
    // Makes the sizer stretch the tree over the pane's new size.
    Layout();
}
