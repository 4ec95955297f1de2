/*
 * Panels docked by a wxAuiManager get a caption menu and caption button tips, and come back to a
 * dock if their first showing would float off the displays. The manager class hit-tests mouse
 * events on the managed window, finds the panel under the pointer and asks it for its tip or menu.
 * The panel looks up its manager and changes its own pane info there; such a change reaches the
 * screen when the manager's Update runs. The manager also skips drawing its decorations when child
 * windows cover the whole area to repaint.
 */
#include "app/ui/MyDockablePane.h"

#include "core/AppCore.h"

#include "LangIds.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/region.h>
#include <wx/utils.h>

CMyDockablePane::CMyDockablePane(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    // The range must span the four pane menu ids, since OnMenuCommand receives nothing outside it.
    Bind(wxEVT_MENU, &CMyDockablePane::OnMenuCommand, this, ID_PANE_FLOATING, ID_PANE_HIDE);
}

wxAuiManager* CMyDockablePane::GetManager() const
{
    return wxAuiManager::GetManager(const_cast<CMyDockablePane*>(this));
}

int CMyDockablePane::CaptionButtonTextId(int button, bool ctrlDown, bool canHideAll)
{
    switch (button)
    {
    case BUTTON_CLOSE:
        return IDS_PANE_CLOSE_TIP;
    case BUTTON_AUTO_HIDE:
        return ctrlDown && canHideAll ? IDS_PANE_AUTO_HIDE_ALL_TIP : IDS_PANE_AUTO_HIDE_TIP;
    case BUTTON_MENU:
        return IDS_PANE_MENU_TIP;
    default:
        return 0;
    }
}

// Returns 0 for a button without a counterpart here, which GetCaptionButtonTip turns into an empty
// tip.
int CMyDockablePane::CaptionButtonFromAui(int auiButton)
{
    switch (auiButton)
    {
    case wxAUI_BUTTON_CLOSE:
        return BUTTON_CLOSE;
    // The toolkit's pin detaches a pane: the nearest it has to hiding one.
    case wxAUI_BUTTON_PIN:
        return BUTTON_AUTO_HIDE;
    case wxAUI_BUTTON_OPTIONS:
        return BUTTON_MENU;
    default:
        return 0;
    }
}

wxString CMyDockablePane::GetCaptionButtonTip(int button, bool ctrlDown) const
{
    const int id = CaptionButtonTextId(button, ctrlDown, m_bHideAllAllowed);
    return id ? LangString(id) : wxString();
}

// The centre is the middle half in each direction, tested by its corners alone. A 400 x 200
// rectangle at (0, 0) gives (100, 50) to (299, 149), so a window may hang over an edge by about a
// quarter of its size and still pass.
bool CMyDockablePane::IsCentreOnScreen(const wxRect& rect,
                                       const std::function<bool(const wxPoint&)>& onDisplay)
{
    const wxRect centre = rect.Deflate(rect.width / 4, rect.height / 4);
    const wxPoint corners[] = {centre.GetTopLeft(), centre.GetTopRight(), centre.GetBottomLeft(),
                               centre.GetBottomRight()};
    for (const wxPoint& corner : corners)
    {
        if (!onDisplay(corner))
            return false;
    }
    return true;
}

// Without a manager the pane is shown as a plain window, and activate is ignored. With delay the
// caller must run the manager's Update, which lets several panes change in one layout pass.
void CMyDockablePane::ShowPane(bool show, bool delay, bool activate)
{
    wxAuiManager* manager = GetManager();
    if (!manager)
    {
        Show(show);
        return;
    }
    manager->GetPane(this).Show(show);
    if (!delay)
        manager->Update();
    if (show && activate)
        SetFocus();
    if (show)
        CheckFirstShow();
}

void CMyDockablePane::CheckFirstShow()
{
    if (!m_bFirstShow)
        return;
    // Cleared before the tests below, so a pane that is docked at its first showing is not checked
    // when it floats later.
    m_bFirstShow = false;
    wxAuiManager* manager = GetManager();
    if (!manager)
        return;
    wxAuiPaneInfo& pane = manager->GetPane(this);
    if (!pane.IsOk() || !pane.IsFloating())
        return;
    // After a delayed show the floating frame may not exist yet; the stored position and size
    // stand in for it.
    const wxRect rect = pane.frame ? pane.frame->GetRect() : wxRect(pane.floating_pos, pane.floating_size);
    const bool onScreen =
        IsCentreOnScreen(rect, [](const wxPoint& p) { return wxDisplay::GetFromPoint(p) != wxNOT_FOUND; });
    if (!onScreen)
    {
        pane.Dock();
        // Runs even when ShowPane was asked to delay, so this case lays out at once.
        manager->Update();
    }
}

bool CMyDockablePane::OnBeforeShowPaneMenu(wxMenu& menu)
{
    // Emptied first, so that filling the same menu twice does not double its items.
    while (menu.GetMenuItemCount() > 0)
        menu.Destroy(menu.FindItemByPosition(0));
    menu.AppendCheckItem(ID_PANE_FLOATING, LangString(IDS_PANE_FLOATING));
    menu.AppendCheckItem(ID_PANE_DOCKING, LangString(IDS_PANE_DOCKING));
    menu.AppendCheckItem(ID_PANE_AUTO_HIDE, LangString(IDS_PANE_AUTO_HIDE));
    menu.Append(ID_PANE_HIDE, LangString(IDS_PANE_HIDE));

    wxAuiManager* manager = GetManager();
    if (!manager)
        return true;
    const wxAuiPaneInfo& pane = manager->GetPane(this);
    // One permitted side is enough to offer docking.
    const bool dockable =
        pane.IsTopDockable() || pane.IsBottomDockable() || pane.IsLeftDockable() || pane.IsRightDockable();
    menu.Enable(ID_PANE_FLOATING, pane.IsFloatable());
    // The toolkit has no auto-hidden panes.
    menu.Enable(ID_PANE_AUTO_HIDE, false);
    menu.Check(ID_PANE_FLOATING, pane.IsFloating());
    menu.Check(ID_PANE_DOCKING, pane.IsDocked());
    menu.Enable(ID_PANE_DOCKING, dockable);
    menu.Enable(ID_PANE_HIDE, pane.HasCloseButton());
    return true;
}

// Takes screen coordinates. An OnBeforeShowPaneMenu that returns false keeps the menu from
// opening.
void CMyDockablePane::ShowPaneMenu(const wxPoint& position)
{
    wxMenu menu;
    if (!OnBeforeShowPaneMenu(menu))
        return;
    PopupMenu(&menu, ScreenToClient(position));
}

void CMyDockablePane::OnMenuCommand(wxCommandEvent& event)
{
    wxAuiManager* manager = GetManager();
    if (!manager)
        return;
    wxAuiPaneInfo& pane = manager->GetPane(this);
    switch (event.GetId())
    {
    case ID_PANE_FLOATING:
        pane.Float();
        break;
    case ID_PANE_DOCKING:
        pane.Dock();
        break;
    case ID_PANE_HIDE:
        pane.Hide();
        break;
    // The auto-hide id is inside the bound range and ends here, without a layout pass.
    default:
        return;
    }
    manager->Update();
}

CMyAuiManager::CMyAuiManager(wxWindow* managedWindow, unsigned flags) : wxAuiManager(managedWindow, flags)
{
    // Bound dynamically so that they run before the manager's own mouse handling.
    Bind(wxEVT_MOTION, &CMyAuiManager::OnMotion, this);
    Bind(wxEVT_RIGHT_UP, &CMyAuiManager::OnRightUp, this);
    Bind(wxEVT_AUI_PANE_BUTTON, &CMyAuiManager::OnPaneButton, this);
    Bind(wxEVT_PAINT, &CMyAuiManager::OnPaint, this);
}

// Subtracts the children's rectangles from a copy of the region and tells whether nothing is left;
// an empty region counts as covered. Top-level children are left out because their rectangles are
// in screen coordinates, transparent ones because the window shows through them.
bool IsCoveredByChildren(const wxRegion& region, const wxWindow& window)
{
    wxRegion left(region);
    for (const wxWindow* child : window.GetChildren())
    {
        if (child->IsShown() && !child->IsTopLevel() && child->GetBackgroundStyle() != wxBG_STYLE_TRANSPARENT)
            left.Subtract(child->GetRect());
    }
    return left.IsEmpty();
}

void CMyAuiManager::OnPaint(wxPaintEvent& event)
{
    // Every repaint of a child (the running video's picture, many times a second) comes here
    // too: the docking's captions and borders are drawn only where a child does not cover them.
    wxWindow* window = GetManagedWindow();
    if (!window || !IsCoveredByChildren(window->GetUpdateRegion(), *window))
    {
        event.Skip();
        return;
    }
    // Draws nothing, but a paint handler must create this object: on Windows it validates the
    // region, and without it paint events would keep coming.
    wxPaintDC dc(window);
}

// Takes client coordinates of the managed window. A caption, or a button with no counterpart here,
// gives the pane with button 0; anything else, or a pane of another class, gives null.
CMyDockablePane* CMyAuiManager::PaneAt(const wxPoint& point, int& button)
{
    button = 0;
    wxAuiDockUIPart* part = HitTest(point.x, point.y);
    if (!part || !part->pane)
        return nullptr;
    auto* pane = dynamic_cast<CMyDockablePane*>(part->pane->window);
    if (!pane)
        return nullptr;
    if (part->type == wxAuiDockUIPart::typePaneButton && part->button)
        button = CMyDockablePane::CaptionButtonFromAui(part->button);
    else if (part->type != wxAuiDockUIPart::typeCaption)
        return nullptr;
    return pane;
}

void CMyAuiManager::OnMotion(wxMouseEvent& event)
{
    // Skipped first, so the manager's own hover and drag handling still runs on every path.
    event.Skip();
    wxWindow* frame = GetManagedWindow();
    if (!frame)
        return;
    int button = 0;
    CMyDockablePane* pane = PaneAt(event.GetPosition(), button);
    const wxString tip =
        pane && button ? pane->GetCaptionButtonTip(button, wxGetKeyState(WXK_CONTROL)) : wxString();
    if (!tip.empty())
    {
        // Setting the tip only when its text changes avoids restarting it at each mouse move.
        if (frame->GetToolTipText() != tip)
            frame->SetToolTip(tip);
        m_bTipShown = true;
    }
    else if (m_bTipShown)
    {
        // Only a tip set here is removed, so one the window got elsewhere survives.
        frame->UnsetToolTip();
        m_bTipShown = false;
    }
}

void CMyAuiManager::OnRightUp(wxMouseEvent& event)
{
    int button = 0;
    wxWindow* frame = GetManagedWindow();
    CMyDockablePane* pane = frame ? PaneAt(event.GetPosition(), button) : nullptr;
    if (!pane)
    {
        event.Skip();
        return;
    }
    pane->ShowPaneMenu(frame->ClientToScreen(event.GetPosition()));
}

void CMyAuiManager::OnPaneButton(wxAuiManagerEvent& event)
{
    auto* pane = event.GetPane() ? dynamic_cast<CMyDockablePane*>(event.GetPane()->window) : nullptr;
    if (pane && event.GetButton() == wxAUI_BUTTON_OPTIONS)
    {
        // Returning without Skip keeps the options button from the manager's default handling;
        // close and pin still reach it.
        pane->ShowPaneMenu(wxGetMousePosition());
        return;
    }
    event.Skip();
}
