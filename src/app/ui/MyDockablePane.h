#pragma once

#include <wx/aui/framemanager.h>
#include <wx/panel.h>

#include <functional>

class wxMenu;

// Base of the main frame's docking panes: caption texts in the interface language, a caption
// menu without the tabbed choice, and a floating pane saved off-screen docked at its first show.
// The pane must be added to a CMyAuiManager, which routes the caption's tooltips and menu here.
class CMyDockablePane : public wxPanel
{
public:
    // Caption buttons as the panes know them.
    enum CaptionButton
    {
        BUTTON_CLOSE = 1,
        BUTTON_AUTO_HIDE = 2,
        BUTTON_MENU = 3
    };
    // Commands of the caption menu.
    enum
    {
        ID_PANE_FLOATING = 0x7F00,
        ID_PANE_DOCKING,
        ID_PANE_AUTO_HIDE,
        ID_PANE_HIDE
    };

    CMyDockablePane(wxWindow* parent, wxWindowID id = wxID_ANY);

    void ShowPane(bool show, bool delay, bool activate);
    // Fills the caption menu: floating, docking, auto-hide, hide, enabled and checked as the
    // pane's state allows.
    virtual bool OnBeforeShowPaneMenu(wxMenu& menu);
    void ShowPaneMenu(const wxPoint& position);
    // The tooltip of a caption button; empty when the button has none of ours.
    virtual wxString GetCaptionButtonTip(int button, bool ctrlDown) const;

    // The text id of a caption button's tooltip, 0 for none.
    static int CaptionButtonTextId(int button, bool ctrlDown, bool canHideAll);
    // The toolkit's caption button ids as the panes number them; 0 for others.
    static int CaptionButtonFromAui(int auiButton);
    // True when the four corners of the rectangle's central half lie on a display.
    static bool IsCentreOnScreen(const wxRect& rect, const std::function<bool(const wxPoint&)>& onDisplay);

    // Whether Ctrl on the auto-hide button acts on every pane of the frame.
    void SetHideAllAllowed(bool allowed) { m_bHideAllAllowed = allowed; }
    bool IsFirstShowPending() const { return m_bFirstShow; }

protected:
    wxAuiManager* GetManager() const;
    void CheckFirstShow();

private:
    void OnMenuCommand(wxCommandEvent& event);

    bool m_bFirstShow = true;
    bool m_bHideAllAllowed = false;
};

// Base of the task panes (the current-test and current-video panes).
class CMyTasksPane : public CMyDockablePane
{
public:
    using CMyDockablePane::CMyDockablePane;
};

// The frame's pane manager: shows the tooltips of our panes' caption buttons and opens their
// caption menu on a right click of the caption or on the options button.
class wxRegion;

class CMyAuiManager : public wxAuiManager
{
public:
    explicit CMyAuiManager(wxWindow* managedWindow = nullptr, unsigned flags = wxAUI_MGR_DEFAULT);

    // The pane of ours under a point of the managed window, and the caption button there (0 when
    // the point is on the caption but on no button of ours); null elsewhere.
    CMyDockablePane* PaneAt(const wxPoint& point, int& button);

private:
    void OnMotion(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnPaneButton(wxAuiManagerEvent& event);
    void OnPaint(wxPaintEvent& event);

    bool m_bTipShown = false;
};

// Whether the shown, opaque children of window hide all of region (in its client coordinates).
bool IsCoveredByChildren(const wxRegion& region, const wxWindow& window);
