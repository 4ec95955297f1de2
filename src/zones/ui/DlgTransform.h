#pragma once

// Chooses a numeric transformation of one zone: enlarge or shrink it by a distance, turn it by an
// angle, or mirror it. The dialog checks that the zone can take it and gives the distance in pixels;
// the caller applies it.

#include "controls/PositionDialog.h"

class CDrawObj;
class CMyEdit;
class wxChoice;
class wxStaticText;

// The choices the dialog offers again at its next opening, until the zones page is made again.
struct tTransformSettings
{
    enum
    {
        kEnlarge = 0,
        kShrink = 1,
        kTurn = 2,
        kMirrorVertical = 3,
        kMirrorHorizontal = 4
    };
    int m_nOperation = kEnlarge;
    // 0 pixels, 1 millimetres, 2 centimetres.
    int m_nUnit = 1;
    int m_nDistance = 10;
    int m_nAngle = 45;
    // 1 positive, 0 the angle negated.
    int m_nDirection = 1;

    void Reset() { *this = tTransformSettings(); }
};
tTransformSettings& TransformSettings();

class CDlgTransform : public CPositionDialog
{
public:
    enum
    {
        IDD = 612,
        IDC_OPERATION = 1137,
        IDC_VALUE_LABEL = 1102,
        IDC_DISTANCE = 1106,
        IDC_UNIT = 1078,
        IDC_ANGLE = 1107,
        IDC_DIRECTION = 1079,
        IDC_DEGREES = 1639,
        IDC_RESOLUTION = 1053
    };

    // scale: millimetres per pixel, 0 or less without a usable ruler.
    CDlgTransform(wxWindow* parent, CDrawObj* zone, double scale);

    // The distance in pixels of an enlarge or shrink, after OK.
    int m_nPixels = 0;

    // Shows the dialog modally; cancelled at once without a zone.
    int ShowModal() override;
    bool TransferDataFromWindow() override;

    wxChoice* GetOperationList() const { return m_pOperation; }
    CMyEdit* GetDistanceEdit() const { return m_pDistance; }
    CMyEdit* GetAngleEdit() const { return m_pAngle; }
    wxChoice* GetUnitList() const { return m_pUnit; }
    wxChoice* GetDirectionList() const { return m_pDirection; }
    wxStaticText* GetResolutionText() const { return m_pResolution; }
    // The operation of the selected item; -1 without selection.
    int GetSelectedOperation() const;
    void ShowOperationControls();

private:
    CDrawObj* m_pZone;
    double m_dScale;
    bool m_bQuarterTurns = false;

    wxChoice* m_pOperation = nullptr;
    wxStaticText* m_pValueLabel = nullptr;
    CMyEdit* m_pDistance = nullptr;
    wxChoice* m_pUnit = nullptr;
    CMyEdit* m_pAngle = nullptr;
    wxChoice* m_pDirection = nullptr;
    wxStaticText* m_pDegrees = nullptr;
    wxStaticText* m_pResolution = nullptr;
};

// The scale as the resolution texts print it: two, four or six decimals by its size.
wxString FormatRulerScale(double scale);
