#pragma once

// One event of a report's time segment: what starts it on the start page, or ends it on the end
// page, with its zone, duration or number of times. The time-segment page holds two and shows
// them while the report is computed between two events.

#include "results/ui/UnitCombos.h"

#include <wx/panel.h>

class CMyEdit;
class CMyEvent;
class CProtocol;
class wxCheckBox;
class wxStaticBox;
class wxStaticText;

class CViewReportTimeEvent : public wxPanel
{
public:
    enum
    {
        IDD = 1478,
        IDC_BOX = 1525,
        IDC_TRIGGER = 1097,
        IDC_ZONE_LABEL = 1102,
        IDC_ZONE = 1098,
        IDC_DURATION_LABEL = 1099,
        IDC_DURATION = 1014,
        IDC_UNIT = 1100,
        IDC_COUNT_LABEL = 1105,
        IDC_COUNT = 1106,
        IDC_WORD = 1235,
        IDC_FIRST_ENTRY = 1121,
        IDC_FIRST_EXIT = 1688,
    };
    static constexpr int kMaxCount = 99999;

    CViewReportTimeEvent(wxWindow* parent, const CProtocol* protocol, bool start);

    // The triggers of the ordinary results (mode 1) or of the behaviour results; nothing when
    // the list already holds those.
    void FillTriggerList(bool modeOne);
    void OnTriggerChanged();
    void OnUnitChanged();
    void LoadFromEvent(const CMyEvent& event);
    // Nothing without a trigger chosen. A zone that is gone stands for the main arena.
    void SaveToEvent(CMyEvent& event) const;

    tDataChoice& Trigger() { return m_Trigger; }
    tDataChoice& Zone() { return m_Zone; }
    tDataChoice& Unit() { return m_Unit; }
    CMyEdit* GetDurationEdit() const { return m_pDuration; }
    CMyEdit* GetCountEdit() const { return m_pCount; }
    wxCheckBox* GetFirstEntryCheck() const { return m_pFirstEntry; }
    wxCheckBox* GetFirstExitCheck() const { return m_pFirstExit; }

private:
    void FillZoneCombo(int selectedId);

    const CProtocol* m_pProtocol;
    bool m_bStart;
    // -1 before the first list, else 1 for mode 1's list and 0 for the other.
    int m_nListMode = -1;
    wxStaticBox* m_pBox = nullptr;
    tDataChoice m_Trigger;
    wxStaticText* m_pZoneLabel = nullptr;
    tDataChoice m_Zone;
    wxStaticText* m_pDurationLabel = nullptr;
    CMyEdit* m_pDuration = nullptr;
    tDataChoice m_Unit;
    wxStaticText* m_pCountLabel = nullptr;
    CMyEdit* m_pCount = nullptr;
    wxStaticText* m_pWord = nullptr;
    wxCheckBox* m_pFirstEntry = nullptr;
    wxCheckBox* m_pFirstExit = nullptr;
};
