#pragma once

#include "controls/PositionDialog.h"
#include "core/Helpers.h"

#include <wx/panel.h>

#include <array>
#include <functional>
#include <vector>

class CMyEdit;
class wxNotebook;
class wxSpinButton;

// Hue, luminance and saturation, each 0 to 255.
struct tHls
{
    int h = 0;
    int l = 0;
    int s = 0;
    bool operator==(const tHls&) const = default;
};

tHls RgbToHls(COLORREF colour);
wxColour ColorRefToColour(COLORREF colour);
// Values outside 0 to 255 are held to it.
COLORREF HlsToRgb(const tHls& hls);

// A honeycomb of colour cells, or a row of grey cells, to pick from by click.
class CHexColorPicker : public wxWindow
{
public:
    enum Kind
    {
        kColors,
        kGreys
    };
    struct Cell
    {
        wxPoint centre;
        COLORREF colour;
    };

    CHexColorPicker(wxWindow* parent, wxWindowID id, Kind kind);

    const std::vector<Cell>& GetCells() const { return m_Cells; }
    // Selects the cell of that colour; none when no cell has it.
    void SelectColor(COLORREF colour);
    int GetSelectedCell() const { return m_nSelected; }
    int CellAt(const wxPoint& point) const;

    std::function<void(COLORREF)> m_OnPick;
    std::function<void()> m_OnDoubleClick;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    std::vector<wxPoint> Hexagon(const wxPoint& centre) const;

    Kind m_eKind;
    int m_nRadius;
    std::vector<Cell> m_Cells;
    int m_nSelected = -1;
};

// The hue (across) and saturation (up) of a colour at middle luminance.
class CSpectrumPicker : public wxWindow
{
public:
    static constexpr int kId = 1433;
    CSpectrumPicker(wxWindow* parent, const wxSize& size);

    void SetHueSat(int hue, int saturation);
    wxPoint PointOf(int hue, int saturation) const;

    std::function<void(int hue, int saturation)> m_OnPick;
    std::function<void()> m_OnDoubleClick;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    wxBitmap m_Spectrum;
    int m_nHue = 0;
    int m_nSat = 0;
};

// The luminance of the hue and saturation chosen, from white at the top to black at the bottom.
class CLuminanceBar : public wxWindow
{
public:
    static constexpr int kBarWidth = 14;
    CLuminanceBar(wxWindow* parent, int height);

    void SetColor(const tHls& hls);
    int LuminanceAt(int y) const;

    std::function<void(int luminance)> m_OnPick;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    tHls m_Hls;
};

class CMyColorDialog;

// The "Standard" page: the honeycomb and the greys.
class CMyStandardColorsPropertyPage : public wxPanel
{
public:
    static constexpr int IDD = 1462;
    enum
    {
        IDC_COLORS_LABEL = 3300,
        IDC_HEXAGON = 3301,
        IDC_GREYS = 3302
    };
    CMyStandardColorsPropertyPage(wxWindow* parent, CMyColorDialog* dialog);

    void SetColor(COLORREF colour);
    CHexColorPicker* GetHexagon() const { return m_pHexagon; }
    CHexColorPicker* GetGreys() const { return m_pGreys; }

private:
    CMyColorDialog* m_pDialog;
    CHexColorPicker* m_pHexagon;
    CHexColorPicker* m_pGreys;
};

// The "Custom" page: the spectrum, the luminance bar and the six values.
class CMyCustomColorsPropertyPage : public wxPanel
{
public:
    static constexpr int IDD = 1463;
    enum Value
    {
        kHue,
        kSat,
        kLum,
        kRed,
        kGreen,
        kBlue,
        kValueCount
    };
    // Edit ids by value, and their labels.
    static constexpr std::array<int, kValueCount> kEditIds{1469, 1468, 1467, 1464, 1465, 1466};
    static constexpr std::array<int, kValueCount> kLabelIds{3310, 3311, 3312, 3313, 3314, 3315};
    static constexpr int IDC_COLORS_LABEL = 3316;

    CMyCustomColorsPropertyPage(wxWindow* parent, CMyColorDialog* dialog);

    void SetColor(COLORREF colour);
    CMyEdit* GetEdit(Value value) const { return m_Edits[value]; }
    CSpectrumPicker* GetSpectrum() const { return m_pSpectrum; }
    CLuminanceBar* GetLuminanceBar() const { return m_pLuminance; }

private:
    void ShowValues(COLORREF colour, const tHls& hls);
    void OnValueTyped(Value value);
    int ValueOf(Value value) const;

    CMyColorDialog* m_pDialog;
    CSpectrumPicker* m_pSpectrum;
    CLuminanceBar* m_pLuminance;
    std::array<CMyEdit*, kValueCount> m_Edits{};
    std::array<wxSpinButton*, kValueCount> m_Spins{};
    tHls m_Hls;
    bool m_bShowing = false;
};

// The program's colour dialog: a standard and a custom page, the new colour above the starting
// one, and a pick of any pixel of the screen. Ctrl+C copies the new colour as "RGB(r, g, b)".
class CMyColorDialog : public CPositionDialog
{
public:
    static constexpr int IDD = 1461;
    enum
    {
        IDC_TABS = 1470,
        IDC_SELECT = 1482,
        IDC_NEW_LABEL = 3320,
        IDC_CURRENT_LABEL = 3321,
        IDC_SAMPLE = 3322
    };

    CMyColorDialog(COLORREF initial, wxWindow* parent);

    COLORREF GetColor() const { return m_crNew; }
    COLORREF GetStartColor() const { return m_crStart; }
    // A change from a page (or the pick); the other page and the sample follow.
    void SetNewColor(COLORREF colour, const wxWindow* from = nullptr);

    CMyStandardColorsPropertyPage* GetStandardPage() const { return m_pStandard; }
    CMyCustomColorsPropertyPage* GetCustomPage() const { return m_pCustom; }
    wxNotebook* GetTabs() const { return m_pTabs; }

    void StartPicking();
    bool IsPicking() const { return m_bPicking; }
    // The text Ctrl+C puts on the clipboard.
    wxString GetColorText() const;
    void CopyColor() const;

private:
    void EndPicking(bool keep, bool setPages);
    void OnPickMouse(wxMouseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnEscape() override;
    bool TakesEnter(wxWindow* focus) const override;

    COLORREF m_crStart;
    COLORREF m_crNew;
    COLORREF m_crBeforePick = 0;
    bool m_bPicking = false;
    wxNotebook* m_pTabs = nullptr;
    CMyStandardColorsPropertyPage* m_pStandard = nullptr;
    CMyCustomColorsPropertyPage* m_pCustom = nullptr;
    wxWindow* m_pSample = nullptr;
};
