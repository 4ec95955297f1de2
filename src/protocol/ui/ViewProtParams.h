#pragma once

// The editor's first page: the protocol's name, head detection, the inactivity threshold, the
// rule that names new tests and the notes. It edits the working protocol; the name typed retitles
// the editor at each keystroke. User-interface thread only.

#include "protocol/ui/ProtocolPages.h"

#include <functional>

class CMyEdit;
class CDlgNameTestAuto;
class wxButton;
class wxChoice;
class wxRadioButton;

class CViewProtParams final : public wxPanel, public IParamsPage
{
public:
    enum
    {
        IDD = 512,
        IDC_NAME_LABEL = 1229,
        IDC_NAME = 1029,
        IDC_DETECTION_GROUP = 1346,
        IDC_HEAD_LABEL = 1342,
        IDC_HEAD_YES = 1337,
        IDC_HEAD_NO = 1338,
        IDC_INACTIVITY_GROUP = 1347,
        IDC_INACTIVITY_LABEL = 1357,
        IDC_INACTIVITY = 1358,
        IDC_INACTIVITY_UNIT = 1359,
        IDC_NAMING_GROUP = 1593,
        IDC_NAMING_LABEL = 1594,
        IDC_NAMING = 1595,
        IDC_NAMING_EDIT = 1596,
        IDC_NOTES_LABEL = 1339,
        IDC_NOTES = 1341,
    };

    explicit CViewProtParams(const tProtocolPageContext& context);

    wxWindow* GetWindow() override { return this; }
    void OnShowPage() override;
    void StoreValues() override;
    wxString GetName() const override;
    void FocusName() override;
    wxTextCtrl* GetNameEdit() const override;
    void UpdateNamingRule() override;
    void SetProtocolInUse(bool inUse) override { m_bInUse = inUse; }

    void OnInactivityUnitChanged();
    void OnHeadDetection(bool on);
    void OnEditNamingRule();

    CMyEdit* GetInactivityEdit() const { return m_pInactivity; }
    wxChoice* GetInactivityUnit() const { return m_pUnit; }
    wxTextCtrl* GetNamingEdit() const { return m_pNaming; }
    wxRadioButton* GetHeadYes() const { return m_pHeadYes; }

    // The beep of a value brought down to its bound, for every page.
    static std::function<void()> s_Beep;
    // Runs the naming dialog; its modal run unless replaced.
    std::function<int(CDlgNameTestAuto& dialog)> m_runNamingDialog;

private:
    void OnNameChanged();

    CDlgProtocol* m_pEditor;
    CProtocol& m_Protocol;
    bool m_bInUse = false;
    wxTextCtrl* m_pName = nullptr;
    wxRadioButton* m_pHeadYes = nullptr;
    wxRadioButton* m_pHeadNo = nullptr;
    CMyEdit* m_pInactivity = nullptr;
    wxChoice* m_pUnit = nullptr;
    wxTextCtrl* m_pNaming = nullptr;
    wxTextCtrl* m_pNotes = nullptr;
};
