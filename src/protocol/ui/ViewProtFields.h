#pragma once

// The editor's user-fields page: the experiment's fields as they will be once the protocol is
// saved. It edits the editor's copy of the field list; nothing reaches the file before the
// editor saves. User-interface thread only.

#include "protocol/ui/ProtocolPages.h"

#include <functional>

class CDlgField;
class CField;
class wxBitmapButton;
class wxCheckBox;
class wxListCtrl;

class CViewProtFields final : public wxPanel, public IProtocolPage
{
public:
    enum
    {
        IDD = 1480,
        IDC_NEW = 1012,
        IDC_EDIT = 1014,
        IDC_DELETE = 1025,
        IDC_ONLY_THIS_PROTOCOL = 1121,
        IDC_LIST = 1324,
    };

    explicit CViewProtFields(const tProtocolPageContext& context);

    wxWindow* GetWindow() override { return this; }
    void OnShowPage() override { FillList(); }

    void FillList();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void UpdateButtons();
    // The ids a new field and a new choice take: above the file's sequence and every id of the
    // working list.
    int GetNextFieldId() const;
    int GetNextChoiceId() const;
    // The protocol cell of a row.
    wxString ProtocolText(const CField& field) const;

    wxListCtrl* GetList() const { return m_pList; }
    wxCheckBox* GetFilter() const { return m_pFilter; }
    // Runs the field dialog; its modal run unless replaced.
    std::function<int(CDlgField& dialog)> m_runFieldDialog;

private:
    void UpdateRow(long row, CField& field);
    CField* SelectedField() const;
    // New choices of a list field take ids of their own.
    void NumberNewChoices(CField& field) const;
    void NamingRuleChanged();

    CDlgProtocol* m_pEditor;
    CProtocol& m_Protocol;
    wxCheckBox* m_pFilter = nullptr;
    wxListCtrl* m_pList = nullptr;
    wxBitmapButton* m_pEdit = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
};
