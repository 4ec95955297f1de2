#pragma once

// The movable zones of the current test: one is chosen, moved (mouse, arrows, X and Y), put back
// at its protocol place, its named positions stored in MovableZones and applied again; OK stores
// the moved places in the test's arena adjustment. Shown by the current-test pane while it is in
// its movable-zone mode. User-interface thread only.

#include "experiment/VideoRows.h"
#include "protocol/ui/TestAdjustPage.h"
#include "video/ui/PictHost.h"

#include <climits>
#include <functional>
#include <vector>

class CAdjustArena;
class CLstZones;
class CMyEdit;
class CMyPict;
class CReadOnlyCB;
class CVideoEngine;
class wxStaticText;

class CViewAdjustZones : public CTestAdjustPage, public IPictCompanion
{
public:
    enum
    {
        IDD = 1479,
        IDC_ZONES = 1098,
        IDC_X = 1048,
        IDC_Y = 1049,
        IDC_SPIN_X = 1208,
        IDC_SPIN_Y = 1210,
        IDC_BACK = 1212,
        IDC_POSITIONS = 1550,
        IDC_SAVE_POSITION = 1551,
        IDC_DELETE_POSITION = 1213,
        IDC_LOCKED = 1631,
    };

    explicit CViewAdjustZones(wxWindow* parent);

    // Entering the mode: the engine, picture, the test's effective adjustment and its layer.
    void Enter(CVideoEngine* engine, CMyPict* picture, CAdjustArena* adjust, CLstZones* zones);
    void SelectMovableZone();
    void UpdateControls();
    void UpdateSavedPositionSelection();
    void OnResetZonePosition();
    void OnSelectSavedPosition();
    void OnSavePosition();
    void OnDeletePosition();
    // Spins: delta +1 up, -1 down, as one step of the zone.
    void Spin(int id, int delta);
    bool SaveAdjustment() override;
    // False when the user stays.
    bool QuerySaveAdjustment(bool rememberable);

    CReadOnlyCB* GetZoneList() const { return m_pZonesList; }
    CReadOnlyCB* GetPositions() const { return m_pPositions; }
    CMyEdit* GetX() const { return m_pX; }
    CMyEdit* GetY() const { return m_pY; }
    bool IsLocked() const;
    const std::vector<tMemoPosObjMovable>& GetSavedPositions() const { return m_Positions; }

    // The name of a new saved position; false cancels. Unset: nothing is asked or saved.
    std::function<bool(wxString& name)> m_askName;

    // IPictCompanion
    void OnPictArenaChanged(CMyPict& picture, bool drag) override;
    void OnPictMovableZoneChosen(CMyPict& picture, CDrawObj* zone) override;

private:
    int GetChosenZoneId() const;
    CDrawObj* GetChosenZone() const;
    void FillSavedPositions();
    void LoadPositions();
    void EnableControls(bool enable);

    wxString m_strEntered;
    std::vector<tMemoPosObjMovable> m_Positions;
    int m_nAppliedX = INT_MIN;
    int m_nAppliedY = INT_MIN;
    CReadOnlyCB* m_pZonesList = nullptr;
    CMyEdit* m_pX = nullptr;
    CMyEdit* m_pY = nullptr;
    CReadOnlyCB* m_pPositions = nullptr;
    wxStaticText* m_pLocked = nullptr;
};
