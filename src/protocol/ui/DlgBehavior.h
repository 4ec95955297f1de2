#pragma once

// One behaviour of a protocol: its name, scoring key, key behaviour and colour; and how the
// positions of its occurrences are drawn on the picture. Both edit copies and hand them back on
// OK. User-interface thread only.

#include "controls/PositionDialog.h"
#include "protocol/Behavior.h"

class CMyColorButton;
class CMyEdit;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CDlgBehavior : public CPositionDialog
{
public:
    enum
    {
        IDD = 618,
        IDC_NAME_LABEL = 1229,
        IDC_NAME = 1029,
        IDC_KEY_LABEL = 1583,
        IDC_KEY = 1587,
        IDC_KEY_GROUP = 1584,
        IDC_SIMPLE = 1585,
        IDC_TOGGLE = 1586,
        IDC_COLOR_LABEL = 1269,
        IDC_COLOR = 1012,
    };

    // target: the behaviour OK updates, null for a new one (read back with GetBehavior);
    // behaviors: the protocol's, whose keys are taken.
    CDlgBehavior(wxWindow* parent, const CBehavior& behavior, CBehavior* target,
                 const CBehaviorArray& behaviors);

    const CBehavior& GetBehavior() const { return m_Copy; }
    bool TransferDataFromWindow() override;

    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxChoice* GetKeyCombo() const { return m_pKey; }
    CMyColorButton* GetColorButton() const { return m_pColor; }

private:
    CBehavior m_Copy;
    CBehavior* m_pTarget;
    wxTextCtrl* m_pName = nullptr;
    wxChoice* m_pKey = nullptr;
    wxRadioButton* m_pSimple = nullptr;
    wxRadioButton* m_pToggle = nullptr;
    CMyColorButton* m_pColor = nullptr;
};

class CDlgDisplayBehaviorPos : public CPositionDialog
{
public:
    enum
    {
        IDD = 1481,
        IDC_MODE_LABEL = 1262,
        IDC_MODE = 1635,
        IDC_SIZE_LABEL = 1264,
        IDC_SIZE = 1087,
        IDC_DISTANCE_LABEL = 1263,
        IDC_DISTANCE = 1636,
        IDC_UNIT = 1078,
    };

    // Works on the behaviour itself; Cancel leaves it as it was.
    CDlgDisplayBehaviorPos(wxWindow* parent, CBehavior& behavior);

    bool TransferDataFromWindow() override;
    // The distance shows for the mode of start and end only.
    void OnModeChanged();

    wxChoice* GetModeCombo() const { return m_pMode; }
    wxChoice* GetSizeCombo() const { return m_pSize; }
    wxChoice* GetUnitCombo() const { return m_pUnit; }
    CMyEdit* GetDistanceEdit() const { return m_pDistance; }

private:
    CBehavior& m_Behavior;
    wxChoice* m_pMode = nullptr;
    wxChoice* m_pSize = nullptr;
    wxStaticText* m_pDistanceLabel = nullptr;
    CMyEdit* m_pDistance = nullptr;
    wxChoice* m_pUnit = nullptr;
};
