#pragma once

// The videos page: the experiment's videos in their list, and the commands of the ribbon's
// videos category and of the list's menu (add a recording, show, edit, delete, columns, import a
// folder). It keeps the list's columns with the experiment and in the user's history.
// User-interface thread.

#include <wx/panel.h>

#include <atomic>
#include <functional>

class CExperiment;
class CVideoListCtrl;
class wxContextMenuEvent;
class wxMenu;

class CViewLstVideos : public wxPanel
{
public:
    enum
    {
        IDC_LIST = 1018,
        IDR_MENU = 548,
        // The list's menu.
        ID_MENU_EDIT = 33119,
        ID_MENU_DELETE = 33120,
        ID_MENU_EXPORT = 33121,
        ID_MENU_COLUMNS = 33123,
        ID_MENU_IMPORT = 33328,
    };
    // The Infos name and history name of the list's columns.
    static constexpr const char* kColumnsKey = "ColumnsListeVideos";

    CViewLstVideos(wxWindow* parent, wxWindowID id, CExperiment& experiment);

    CVideoListCtrl* GetList() const { return m_pList; }

    void AddVideo();
    void EditSelectedVideo();
    void DeleteSelectedVideos();
    void OpenSelectedVideo();
    void ChooseColumns();
    // What the column chooser answered: ",1,3,6," for the ticked ids.
    void ApplyColumnChoice(const wxString& ticked);
    void ExportList();
    // The list as a workbook at path (an .xls name is written as .xlsx); false when not saved.
    bool ExportVideoList(const wxString& path);
    // The list as text lines with the separator.
    bool ExportVideoText(const wxString& path, wxUniChar separator);
    void ImportVideosFromFolder();
    // Imports without asking for the folder (the picker's answer).
    void ImportFolder(const wxString& folder, bool subFolders);
    void SaveColumns();
    void LoadColumns();
    // The text of the progress window while a folder is read.
    static wxString FormatScanText(const wxString& folder, int added);

    // The context menu as built for the list's state, before it is shown.
    wxMenu* BuildContextMenu() const;

    // Installed by the application. Shows the video page (its ribbon category when there is one).
    std::function<void()> m_ShowVideoPage;
    // The column chooser on the list: false when cancelled, else the ticked ids.
    std::function<bool(CVideoListCtrl& list, wxString& ticked)> m_RunColumnChooser;
    // The folder picker with its sub-folder box; false when cancelled.
    std::function<bool(const wxString& start, wxString& folder, bool& subFolders)> m_PickFolder;
    // Runs the folder scan under a progress window; the default runs it under the program's.
    using ScanWork =
        std::function<void(std::atomic<bool>& stop, const std::function<void(const wxString&)>& text)>;
    std::function<void(const wxString& caption, const ScanWork& scan)> m_RunScan;

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCommand(int id);

    CExperiment& m_Experiment;
    CVideoListCtrl* m_pList = nullptr;
};
