/*
 * Two property dialogs plug into CDiagramPropertyDlg through the same overrides: one builds the
 * controls, one sets their values and one applies them, while the base receives the dialog id.
 * Each keeps its own event or action record as a member and exposes it read-only, next to pointers
 * to its controls. What is shown in CDlgEvent depends on the selected trigger, so its labels are
 * kept as members too and can be hidden together with their fields.
 */
#pragma once

// The property dialogs of the flow's event and action nodes: modeless, each takes its node's
// record when shown and writes it back on OK, then hands the focus back to the diagram.
// User-interface thread only.

#include "diagram/ui/DiagramPropertyDlg.h"
#include "protocol/Action.h"
#include "protocol/MyEvent.h"

class CLstZones;
class CMyEdit;
class wxCheckBox;
class wxChoice;
class wxStaticText;

class CDlgEvent : public CDiagramPropertyDlg
{
public:
    enum
    {
        IDD = 396,
        IDC_TRIGGER_LABEL = 1235,
        IDC_TRIGGER = 1097,
        IDC_ZONE_LABEL = 1102,
        IDC_ZONE = 1098,
        IDC_TIME_LABEL = 1099,
        IDC_DURATION = 1044,
        IDC_UNIT = 1100,
        IDC_COUNT_LABEL = 1105,
        IDC_COUNT = 1106,
        // CDlgAction uses 1121 as well, for its record box, so a control id identifies a control
        // only within its own dialog.
        IDC_ENTRY_AT_START = 1121,
        IDC_EXIT_AT_START = 1688,
    };

    CDlgEvent() : CDiagramPropertyDlg(IDD) {}

    void SetValues() override;
    // The controls of the selected trigger shown, the others hidden.
    void ShowControlsOfType();
    void OnUnitChanged();

    // Returns a reference into the dialog, which stays valid only as long as the dialog does.
    const CMyEvent& GetEvent() const { return m_Event; }
    wxChoice* GetTrigger() const { return m_pTrigger; }
    wxChoice* GetZone() const { return m_pZone; }
    wxChoice* GetUnit() const { return m_pUnit; }
    CMyEdit* GetDuration() const { return m_pDuration; }
    CMyEdit* GetCount() const { return m_pCount; }
    wxCheckBox* GetEntryAtStart() const { return m_pEntryAtStart; }
    wxCheckBox* GetExitAtStart() const { return m_pExitAtStart; }

protected:
    void BuildControls() override;
    bool ApplyValues() override;
    wxString DefaultTitle() const override { return "Event"; }

private:
    const CLstZones* Zones() const;

    CMyEvent m_Event;
    // The control pointers are null until the controls have been built, so nothing may go through
    // the getters before that.
    wxChoice* m_pTrigger = nullptr;
    wxStaticText* m_pZoneLabel = nullptr;
    wxChoice* m_pZone = nullptr;
    wxStaticText* m_pTimeLabel = nullptr;
    CMyEdit* m_pDuration = nullptr;
    wxChoice* m_pUnit = nullptr;
    wxStaticText* m_pCountLabel = nullptr;
    CMyEdit* m_pCount = nullptr;
    wxCheckBox* m_pEntryAtStart = nullptr;
    wxCheckBox* m_pExitAtStart = nullptr;
};

class CDlgAction : public CDiagramPropertyDlg
{
public:
    enum
    {
        IDD = 398,
        IDC_KIND = 1137,
        IDC_RECORD = 1121,
        IDC_FORMAT_LABEL = 1064,
        IDC_FORMAT = 1057,
    };

    CDlgAction() : CDiagramPropertyDlg(IDD) {}

    void SetValues() override;
    void UpdateControls();

    const CAction& GetAction() const { return m_Action; }
    wxChoice* GetKind() const { return m_pKind; }
    wxCheckBox* GetRecord() const { return m_pRecord; }
    wxChoice* GetFormat() const { return m_pFormat; }

protected:
    void BuildControls() override;
    bool ApplyValues() override;
    wxString DefaultTitle() const override { return "Action"; }

private:
    CAction m_Action;
    wxChoice* m_pKind = nullptr;
    wxCheckBox* m_pRecord = nullptr;
    wxStaticText* m_pFormatLabel = nullptr;
    wxChoice* m_pFormat = nullptr;
};
