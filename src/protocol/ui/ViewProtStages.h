#pragma once

// The stages of a protocol: their list and the name of one. The editor makes these pages with
// the others and keeps them sized, but never shows them; the stages live in memory only.
// User-interface thread only.

#include "platform/AppMessage.h"

#include <wx/panel.h>

class CPPHtmlStatic;
class CProtocol;
class wxListCtrl;
class wxTextCtrl;

// Told to the parent when the stages change: wParam 0 from the list, 1 from the name.
inline constexpr int kMsgStagesChanged = WM_APP + 27;

class CViewProtStages final : public wxPanel
{
public:
    enum
    {
        IDD = 678,
        IDC_LABEL = 1676,
        IDC_LIST = 1677,
        IDC_ADD = 1012,
        IDC_DELETE = 1025,
    };

    CViewProtStages(wxWindow* parent, CProtocol& protocol);

    void FillList();
    void OnAddStage();
    wxListCtrl* GetList() const { return m_pList; }

private:
    CProtocol& m_Protocol;
    wxListCtrl* m_pList = nullptr;
};

class CViewProtStage final : public wxPanel
{
public:
    enum
    {
        IDD = 1485,
        IDC_NAME_LABEL = 1229,
        IDC_NAME = 1029,
        IDC_DESCRIPTION = 1090,
    };

    CViewProtStage(wxWindow* parent, CProtocol& protocol);

    // The name of the stage of that id, empty for none.
    void ShowStage(int idStage);
    wxTextCtrl* GetNameEdit() const { return m_pName; }

private:
    CProtocol& m_Protocol;
    wxTextCtrl* m_pName = nullptr;
    CPPHtmlStatic* m_pDescription = nullptr;
};
