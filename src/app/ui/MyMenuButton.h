#pragma once

#include <wx/bitmap.h>
#include <wx/button.h>

#include <functional>
#include <memory>

class wxMenu;

// A button that opens a menu and reports the chosen entry as its own click; the entry
// "Refresh auto" carries a bitmap that mirrors the experiment's automatic results refresh.
class CMyMenuButton : public wxButton
{
public:
    static constexpr int ID_REFRESH_AUTO = 33097;

    CMyMenuButton(wxWindow* parent, wxWindowID id, const wxString& label);

    // The menu stays owned by the button.
    void SetMenu(std::unique_ptr<wxMenu> menu) { m_menu = std::move(menu); }
    wxMenu* GetMenu() const { return m_menu.get(); }
    // Bitmaps of "Refresh auto" when the refresh is on and when it is off.
    void SetRefreshBitmaps(const wxBitmap& on, const wxBitmap& off);
    // Reads the experiment's automatic refresh setting.
    void SetRefreshState(std::function<bool()> isAutoRefresh) { m_isAutoRefresh = std::move(isAutoRefresh); }
    // The command of "Refresh auto" in the menu, when the menu numbers it otherwise.
    void SetRefreshEntryId(int id) { m_nRefreshEntryId = id; }
    void SetRightArrow(bool right) { m_bRightArrow = right; }
    void SetStayPressed(bool stay) { m_bStayPressed = stay; }

    int GetMenuResult() const { return m_nMenuResult; }
    bool IsMenuOpen() const { return m_bMenuOpen; }
    // Where the menu opens, in the button's coordinates.
    wxPoint MenuAnchor() const;

    // Prepares the "Refresh auto" entry, tracks the menu and reports the choice; chooser
    // replaces the popup in tests (it returns the command chosen or wxID_NONE).
    void OnShowMenu();
    void SetMenuChooser(std::function<int(wxMenu&, const wxPoint&)> chooser)
    {
        m_chooser = std::move(chooser);
    }

private:
    void PrepareRefreshEntry();

    std::unique_ptr<wxMenu> m_menu;
    wxBitmap m_bmpOn;
    wxBitmap m_bmpOff;
    std::function<bool()> m_isAutoRefresh;
    std::function<int(wxMenu&, const wxPoint&)> m_chooser;
    bool m_bRightArrow = false;
    bool m_bStayPressed = false;
    bool m_bMenuOpen = false;
    int m_nMenuResult = 0;
    int m_nRefreshEntryId = ID_REFRESH_AUTO;
};
