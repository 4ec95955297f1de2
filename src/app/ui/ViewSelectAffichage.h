#pragma once

// The display-options pane: a tree of check boxes in two groups, "Tracking" and "Curves", that
// switch what the current test's picture and curves show. The flags belong to the experiment;
// every change posts the display-option status to the main window, which lays the test's view
// out again. User-interface thread only.

#include "app/ui/MyDockablePane.h"

#include <wx/treebase.h>

#include <array>
#include <functional>
#include <memory>

class CBehavior;
class CColorTreeCtrl;
class CTestViewContext;
class wxContextMenuEvent;
class wxMenu;
class wxTreeEvent;

class CViewSelectAffichage : public CMyDockablePane
{
public:
    // The item kinds, carried as the fixed items' data.
    enum Kind
    {
        kVideo = 0,
        kArena = 1,
        kCenterTrace = 2,
        kCenterTempTrace = 3,
        kBlobs = 4,
        kAnimal = 5,
        kCenter = 6,
        kSpeedCurve = 7,
        kRawSpeedCurve = 8,
        kZonesCurve = 9,
        kActivity = 10,
        kTracking = 11,
        kCurves = 12,
        kDetection = 13,
        kHead = 14,
        kHeadTrace = 15,
        kHeadTempTrace = 16,
        kBehaviorsCurves = 17,
        kZoneOccupancy = 18,
        kBehaviorsTracking = 19,
        kKindCount = 20
    };

    // experiment: not owned, outlives the pane; null: the pane shows its fixed items and nothing
    // changes. notify: gets the display-option status (the main window); may be null.
    CViewSelectAffichage(wxWindow* parent, wxWindowID id, CTestViewContext* experiment, wxEvtHandler* notify);

    // Rebuilds the head items, the zone and behaviour items and every check from the experiment.
    void FillTree();
    // The texts of the items under parent (the roots for an unset id), depth first.
    void TranslateItems(const wxTreeItemId& parent = wxTreeItemId());
    void TranslateItem(const wxTreeItemId& item);
    // The close button: the pane's setting is cleared, then the pane closes.
    void OnPressCloseButton();

    // True while analysing or recording: double clicks are ignored then.
    std::function<bool()> m_isBusy;
    // The video of the main window rests while a style is edited.
    std::function<void()> m_suspendVideo;
    std::function<void()> m_resumeVideo;

    // The style dialog on the item of that kind; true when its values were stored. Kinds without
    // a style do nothing.
    bool EditItemStyle(int kind);
    // How the positions of a behaviour's occurrences are drawn; true when stored.
    bool EditBehaviorDisplay(CBehavior& behavior);
    // The behaviour of the Tracking group's entry at index; null past the last.
    CBehavior* GetTrackedBehavior(int index) const;
    // The context menu: a submenu for Tracking and one for Curves, an entry for each item with
    // a style and for the positions of each tracked behaviour; its commands.
    std::unique_ptr<wxMenu> MakeStyleMenu() const;
    bool OnStyleCommand(int id);

    CColorTreeCtrl* GetTree() const { return m_tree; }
    // The pane width that shows the longest item of the tree, vertical scroll bar included.
    int GetFittingWidth() const;
    // Unset while the item does not exist.
    wxTreeItemId GetItem(int kind) const { return m_items[static_cast<std::size_t>(kind)]; }
    bool IsChecked(const wxTreeItemId& item) const;
    // What a click on the item's check box does.
    void OnCheckChanged(const wxTreeItemId& item, bool state);

private:
    void CreateTree();
    wxTreeItemId Insert(int kind, const wxTreeItemId& parent, const wxTreeItemId& after);
    void SetChecked(const wxTreeItemId& item, bool checked);
    int* FlagOf(int kind) const;
    bool IsNamedItem(const wxTreeItemId& item) const;
    void Changed();
    void OnLeftDown(wxMouseEvent& event);
    void OnActivated(wxTreeEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnExpansion(wxTreeEvent& event);
    void OnSize(wxSizeEvent& event);
    void FitColumnToItems();

    CTestViewContext* m_pExperiment;
    wxEvtHandler* m_pNotify;
    CColorTreeCtrl* m_tree = nullptr;
    std::array<wxTreeItemId, kKindCount> m_items{};
    bool m_bFilling = false;
    // Set when the items change: the next paint widens the docked column to the longest.
    bool m_bFitPending = true;
};
