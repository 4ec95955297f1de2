#pragma once

#include <wx/scrolwin.h>

#include <array>
#include <functional>
#include <vector>

struct CAppState;
class CListBoxRecent;
class CMyBackstageButton;
class CPPHtmlStatic;
class wxThreadEvent;

// What the home page asks of the application: the recent experiments, and opening one. Empty
// ones do nothing (window tests without an application object).
struct tHomeServices
{
    std::function<std::vector<wxString>()> m_RecentFiles;
    std::function<void(const wxString& path)> m_OpenExperiment;
    // Removes the entry from the recent files and stores them.
    std::function<void(const wxString& path)> m_ForgetRecentFile;
    // The maker's web site.
    std::function<void()> m_OpenWebSite;
    // Asks the web site whether a newer version exists.
    std::function<void()> m_CheckForUpdates;
};

// Page 0: a column of big buttons on the left and, beside them, the list of recent experiments
// (mode 0) or the program's information with the web site's and the update check's links (mode 1), with the
// version in a footer. The commands go to the main frame under the ribbon's ids, so that the application's
// handlers run. A window smaller than the form scrolls it. User-interface thread only.
class CViewHome : public wxScrolledWindow
{
public:
    enum
    {
        IDD = 160,
        IDC_TEXT = 1072,
        IDC_NEW = 1061,
        IDC_OPEN = 1002,
        IDC_RECENT = 1003,
        IDC_ABOUT = 1527,
        IDC_SAVE = 1181,
        IDC_CLOSE = 1182,
        IDC_OPTIONS = 1183,
        IDC_QUIT = 1184,
        IDC_HELP = 1012,
        IDC_FOOTER = 1143,
        IDC_RECENT_LIST = 1526
    };
    enum Mode
    {
        MODE_RECENT = 0,
        MODE_INFORMATION = 1
    };
    // The smallest the form takes; a smaller window scrolls it.
    static constexpr int kFormWidth = 760;
    static constexpr int kFormHeight = 620;
    static constexpr int kColumnWidth = 220;
    static constexpr int kMaxPanelWidth = 700;
    static constexpr int kFooterHeight = 44;

    // commandTarget: where the buttons' commands go (the main frame); not owned, outlives the page.
    CViewHome(wxWindow* parent, wxWindowID id, const CAppState& state, wxEvtHandler* commandTarget);

    void SetServices(tHomeServices services) { m_Services = std::move(services); }
    // The buttons' state and the panel for the mode.
    void BuildHtml();
    // The texts of the page in the interface language, then the panel.
    void Retranslate();
    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    // Opens the recent entry, or asks whether a missing one leaves the list.
    void OpenRecent(int index);
    void OnLink(int command);

    CPPHtmlStatic* GetPanel() const { return m_pPanel; }
    CPPHtmlStatic* GetFooter() const { return m_pFooter; }
    CListBoxRecent* GetRecentList() const { return m_pRecent; }
    wxWindow* GetForm() const { return m_pForm; }
    CMyBackstageButton* GetButton(int id) const;

private:
    void LayoutForm();
    void OnSize(wxSizeEvent& event);
    void OnPaintForm(wxPaintEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnAppMessage(wxThreadEvent& event);
    void SendCommand(int commandId);

    const CAppState& m_State;
    wxEvtHandler* m_pCommandTarget;
    tHomeServices m_Services;
    int m_nMode = MODE_RECENT;
    wxWindow* m_pForm = nullptr;
    wxWindow* m_pColumn = nullptr;
    CPPHtmlStatic* m_pPanel = nullptr;
    CPPHtmlStatic* m_pFooter = nullptr;
    CListBoxRecent* m_pRecent = nullptr;
    std::vector<CMyBackstageButton*> m_Buttons;
};
