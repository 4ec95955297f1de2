#pragma once

// The editor's behaviours page: the behaviours an observer scores by key in the protocol's tests,
// added, edited and deleted in the working protocol. User-interface thread only.

#include "protocol/ui/ProtocolPages.h"

#include <functional>

class CBehavior;
class CDlgBehavior;
class wxBitmapButton;
class wxListCtrl;

class CViewProtBehaviors final : public wxPanel, public IProtocolPage
{
public:
    enum
    {
        IDD = 1480,
        IDC_NEW = 1012,
        IDC_EDIT = 1014,
        IDC_DELETE = 1025,
        IDC_LIST = 1324,
    };

    explicit CViewProtBehaviors(const tProtocolPageContext& context);

    wxWindow* GetWindow() override { return this; }

    void FillList();
    void OnNew();
    void OnEdit();
    void OnDelete();
    void UpdateButtons();

    wxListCtrl* GetList() const { return m_pList; }
    // Runs the behaviour dialog; its modal run unless replaced.
    std::function<int(CDlgBehavior& dialog)> m_runDialog;

private:
    void UpdateRow(long row, const CBehavior& behavior);

    CProtocol& m_Protocol;
    wxListCtrl* m_pList = nullptr;
    wxBitmapButton* m_pEdit = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
};
