#pragma once

// Where an arena lies, typed or nudged: position, size and, for a test, its turn. In test mode
// (the current-test pane) it edits the current test's arena adjustment and OK stores it; in
// protocol mode (the arenas page) it places a secondary arena against the main one and tells
// its parent of every change (kMsgArenaPlaced). Every change is applied at once to the layer the
// picture shows and to the engine. User-interface thread only.

#include "protocol/ui/TestAdjustPage.h"
#include "video/ui/PictHost.h"
#include "zones/Geometry.h"

class CAdjustArena;
class CLstZones;
class CMyEdit;
class CMyPict;
class CVideoEngine;
class wxBitmapButton;
class wxButton;
class wxSpinButton;
class wxSpinEvent;
class wxStaticBox;
class wxTextCtrl;

class CViewAdjustArena : public CTestAdjustPage, public IPictCompanion
{
public:
    enum
    {
        IDD = 466,
        IDC_REFERENCE_GROUP = 1000,
        IDC_REF_LEFT = 1215,
        IDC_REF_TOP = 1045,
        IDC_REF_WIDTH = 1046,
        IDC_REF_HEIGHT = 1047,
        IDC_ADJUSTED_GROUP = 1266,
        IDC_LEFT = 1048,
        IDC_TOP = 1049,
        IDC_WIDTH = 1050,
        IDC_HEIGHT = 1051,
        IDC_SPIN_LEFT = 1208,
        IDC_SPIN_TOP = 1210,
        IDC_SPIN_WIDTH = 1209,
        IDC_SPIN_HEIGHT = 1211,
        IDC_SAME_POSITION = 1212,
        IDC_SAME_SIZE = 1213,
        IDC_RESET = 1214,
        IDC_ROTATION_LABEL = 1269,
        IDC_ANGLE = 1052,
        IDC_SPIN_ANGLE = 1216,
        IDC_ANGLE_ZERO = 1217,
        IDC_NAME = 1524,
    };

    CViewAdjustArena(wxWindow* parent, bool testMode);

    bool IsTestMode() const { return m_bTestMode; }
    // The engine and picture shown, the adjustment edited, the arena (-1 the main one) and the
    // layer the adjustment is applied to. None is owned.
    void FillArenas(CVideoEngine* engine, CMyPict* picture, CAdjustArena* adjust, int arenaIndex,
                    CLstZones* zones);
    // The edits from the layer; remember: this is the state on entering; notify: the parent is told.
    void UpdateControls(bool notify, bool remember);
    // The edits into the adjustment, the layer and the engine; quiet: neither the engine nor the
    // parent is told.
    void ApplyValues(bool quiet);
    bool IsPlacementValid(int left, int top, int width, int height, int angle) const;
    // Test mode: OK. False when nothing was stored.
    bool SaveAdjustment() override;
    // Test mode: leaving, asked when something changed. False when the user stays.
    bool QuerySaveAdjustment(bool rememberable);

    // Spins: delta +1 up, -1 down.
    void Spin(int id, int delta);
    void OnSamePosition();
    void OnSameSize();
    void OnAngleZero();
    void OnReset();

    CMyEdit* GetEdit(int id) const;

    // IPictCompanion, in test mode: the edits follow the arena dragged or turned in the picture.
    void OnPictArenaChanged(CMyPict& picture, bool drag) override;
    bool OnPictArenaTurned(CMyPict& picture, int degrees) override;

private:
    void BuildControls();
    void ReadAdjusted(int& left, int& top, int& width, int& height, int& angle) const;
    CRect ReferenceRect() const;
    void SetEdits(int first, const CRect& rect);
    void NotifyParent();
    void OnSize(wxSizeEvent& event);

    bool m_bTestMode;
    int m_nArena = -1;
    CRect m_rcEntered;
    int m_nAngleEntered = 0;
    wxStaticBox* m_pReferenceGroup = nullptr;
    wxStaticBox* m_pAdjustedGroup = nullptr;
    wxTextCtrl* m_pName = nullptr;
    int m_nLastWidth = -1;
};
