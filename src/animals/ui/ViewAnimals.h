#pragma once

// The animals page: the experiment's animals in the animal list, with the commands that add,
// edit, delete, import and export them, the user fields of animals and the visible columns. The
// list's layout is kept per experiment ("ColumnsListeAnimals" in Infos) and per user in the
// experiment's history. Lives as long as the main window; user-interface thread only.

#include <wx/panel.h>

#include <functional>

class CAnimalListCtrl;
class CExperiment;
class wxMenu;

class CViewAnimals : public wxPanel
{
public:
    enum
    {
        IDC_LIST = 1018,
        // Commands of the page's menus.
        ID_ADD_FIELD = 32924,
        ID_EDIT_FIELD = 32786,
        ID_DELETE_FIELD = 32785,
        ID_MENU_EDIT = 33119,
        ID_MENU_DELETE = 33120,
        ID_MENU_COLUMNS = 33123,
        ID_MENU_EXPORT = 33121,
        ID_MENU_IMPORT = 33328,
        ID_QUICK_ADD = 33002,
        // The menus, by their numbers in the language database.
        IDM_HEADER = 332,
        IDM_LIST = 548,
    };

    CViewAnimals(wxWindow* parent, wxWindowID id, CExperiment& experiment);

    CAnimalListCtrl* GetList() const { return m_pList; }

    void LoadColumnsLayout();
    void SaveColumnsLayout();
    void FillAnimals(bool rebuildColumns, int selectId);
    // withDialog: through the application's new-animal command; else a default animal at once.
    void NewAnimal(bool withDialog);
    void EditSelectedAnimal();
    void DeleteSelectedAnimals();
    void AddUserField();
    // column: a position of the list's header.
    void EditField(int column);
    void DeleteField(int column);
    void ChooseColumns();
    void ImportAnimals();
    void ExportAnimals();
    // The menus as they would open; the caller owns them.
    wxMenu* MakeHeaderMenu(int column) const;
    wxMenu* MakeListMenu() const;

    // The application's new-animal command: the video rests while the dialog runs.
    std::function<void()> m_NewAnimalCommand;
    // The main window's pane refresh (mask, id).
    std::function<void(int mask, int id)> m_RefreshPanes;

private:
    // The field of a header position whose column is a user field's; null for any other.
    class CField* FieldOfColumn(int column) const;
    void OnCommand(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void ExportWorkbook(const wxString& path);
    void OfferToOpen(const wxString& path);

    CExperiment& m_Experiment;
    CAnimalListCtrl* m_pList;
};
