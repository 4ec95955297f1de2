#pragma once

// The experiment page: a header with the experiment's name and file, four summaries
// (generalities, protocols, animals, tests) with their buttons and links, and a notebook with the
// experiment's notes and the to-do list of scheduled tests. Every summary is rebuilt from the
// in-memory experiment. User-interface thread only; the experiment outlives the page.

#include <wx/panel.h>

#include <functional>

class CExperiment;
class CPPHtmlStatic;
class CViewTodo;
class wxBitmapButton;
class wxButton;
class wxNotebook;
class wxStaticBitmap;
class wxStaticBox;
class wxTextCtrl;
class wxThreadEvent;

class CViewExperiment : public wxPanel
{
public:
    enum
    {
        IDD = 322,
        IDC_HEADER = 1019,
        IDC_GENERALITIES = 1125,
        IDC_PROTOCOLS = 1124,
        IDC_ANIMALS = 1068,
        IDC_TESTS = 1067,
        IDC_ANIMALS_LIST = 1012,
        IDC_ADD_ANIMAL = 1076,
        IDC_IMPORT_ANIMALS = 1079,
        IDC_TESTS_LIST = 1013,
        IDC_ADD_TEST = 1077,
        IDC_ADD_TESTS = 1078,
        IDC_ADD_PROTOCOL = 1030,
        IDC_FIELDS = 1031,
        IDC_SETTINGS = 1347,
        IDC_TABS = 1553,
        IDC_NOTES = 1017,
        IDC_TODO = 2525,
        IDC_ANIMALS_BOX = 1065,
        IDC_TESTS_BOX = 1066,
        IDC_PROTOCOLS_BOX = 1219,
        IDC_GENERALITIES_BOX = 1348,
    };

    // What the page opens in the windows around it; a missing hook leaves its button disabled.
    struct tHooks
    {
        std::function<void()> m_ShowAnimalsList;
        std::function<void()> m_ShowTestsList;
        // The animal dialog on a new animal; true on OK.
        std::function<bool()> m_NewAnimal;
        std::function<void()> m_NewProtocol;
        // The test dialog on a new test; the id it was stored under, or -1 on Cancel.
        std::function<int()> m_NewTest;
        std::function<void()> m_CreateMultipleTests;
        std::function<void()> m_ManageFields;
        std::function<void()> m_ImportAnimals;
        std::function<void()> m_EditSettings;
        // Makes the test current and shows the current-test page with its video open.
        std::function<void(int idTest)> m_ShowTest;
    };

    CViewExperiment(wxWindow* parent, wxWindowID id, CExperiment& experiment);

    // Buttons follow the hooks given after construction.
    void SetHooks(const tHooks& hooks);

    void BuildSummaryHtml();
    void TranslateTexts();
    void ShowNotes();
    void SaveNotes();
    void OnSummaryLink(const wxString& code);
    void ShowAnimalsList();
    void ShowTestsList();
    void AddAnimal();
    void AddTest();
    void AddProtocol();
    void CreateMultipleTests();
    void ManageFields();
    void ImportAnimals();
    void ShowTab(int tab);

    // The texts of the summaries as last built, for the owner's tests.
    wxString GetHeaderText() const;
    wxString GetGeneralitiesText() const;
    wxString GetProtocolsText() const;
    wxString GetAnimalsText() const;
    wxString GetTestsText() const;
    wxTextCtrl* GetNotesEdit() const { return m_pNotes; }
    CViewTodo* GetTodo() const { return m_pTodo; }
    wxNotebook* GetTabs() const { return m_pTabs; }
    wxWindow* GetButton(int id) const { return FindWindow(id); }

private:
    void OnAppMessage(wxThreadEvent& event);
    void EnableButtons();

    CExperiment& m_Experiment;
    tHooks m_Hooks;
    CPPHtmlStatic* m_pHeader = nullptr;
    CPPHtmlStatic* m_pGeneralities = nullptr;
    CPPHtmlStatic* m_pProtocols = nullptr;
    CPPHtmlStatic* m_pAnimals = nullptr;
    CPPHtmlStatic* m_pTests = nullptr;
    wxPanel* m_pBody = nullptr;
    wxNotebook* m_pTabs = nullptr;
    wxTextCtrl* m_pNotes = nullptr;
    CViewTodo* m_pTodo = nullptr;
    bool m_bFilling = false;
    bool m_bAnimalsEnabled = false;
    bool m_bTestsEnabled = false;
    // Tests without an animal can still be listed.
    bool m_bTestsListed = false;
};
