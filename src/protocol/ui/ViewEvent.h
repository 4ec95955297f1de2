#pragma once

// The editor's tracking page: the flow of the protocol drawn as a start node, events, actions and
// the links between them, with the maximum duration of a run. The drawing becomes the protocol's
// diagram text, events and actions, and is rebuilt from it. User-interface thread only.

#include "protocol/ui/ProtocolPages.h"

#include <functional>
#include <memory>
#include <vector>

class CDlgAction;
class CDlgEvent;
class CDiagramEntity;
class CMyEdit;
class CUMLEditor;
class CUMLEntityContainer;
class wxCheckBox;
class wxChoice;
class wxMenu;
class wxToggleButton;
class wxBitmapToggleButton;

class CViewEvent final : public wxPanel, public IProtocolPage
{
public:
    enum
    {
        IDD = 382,
        IDC_SELECT = 1126,
        IDC_ADD_EVENT = 1012,
        IDC_ADD_ACTION = 1013,
        IDC_ADD_LINK = 1014,
        IDC_MAX_CHECK = 1103,
        IDC_MAX = 1104,
        IDC_MAX_UNIT = 1101,
        IDC_PRESETS = 1577,
        IDM_PRESETS = 607,
        ID_PRESET_IMMEDIATE = 33142,
        ID_PRESET_AFTER_CONDITION = 33144,
        ID_PRESET_CONDITION_AND_DELAY = 33146,
    };

    explicit CViewEvent(const tProtocolPageContext& context);
    ~CViewEvent() override;

    wxWindow* GetWindow() override { return this; }
    void StoreValues() override { SaveToProtocol(m_Protocol); }

    // An empty text keeps the drawing.
    void RebuildFromText(const wxString& text);
    // The links into the nodes' link fields, the drawing into the protocol's flow, and the
    // maximum duration.
    void SaveToProtocol(CProtocol& protocol);
    // The maximum-duration controls from the protocol.
    void LoadMaxDuration(const CProtocol& protocol);
    void OnMaxDurationCheck();
    void OnMaxUnitChanged();

    // The tools: exactly one is checked.
    void OnSelectTool();
    void OnAddEvent();
    void OnAddAction();
    void OnAddLink();
    void LoadPreset(int itemId);
    static wxString PresetText(int itemId);

    CUMLEditor* GetEditor() const { return m_pEditor; }
    CUMLEntityContainer* GetContainer() const;
    int GetNextNodeId() const;
    int GetCheckedTool() const;
    wxCheckBox* GetMaxCheck() const { return m_pMaxCheck; }
    CMyEdit* GetMaxEdit() const { return m_pMax; }
    wxChoice* GetMaxUnit() const { return m_pMaxUnit; }
    // The preset menu as the button opens it.
    std::unique_ptr<wxMenu> MakePresetMenu() const;

private:
    void CheckTool(int id);
    // The property dialogs of the event and action nodes.
    void AttachDialog(CDiagramEntity& object);
    void GiveZonesToEvents();

    CProtocol& m_Protocol;
    CUMLEditor* m_pEditor = nullptr;
    CDlgEvent* m_pEventDialog = nullptr;
    CDlgAction* m_pActionDialog = nullptr;
    std::vector<wxWindow*> m_Tools;
    wxCheckBox* m_pMaxCheck = nullptr;
    CMyEdit* m_pMax = nullptr;
    wxChoice* m_pMaxUnit = nullptr;
};
