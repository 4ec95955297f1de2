#pragma once

// The display style of one element drawn over the picture: a line style with its width, a size,
// a colour, or a colour with transparency that may follow the zone's own colour.

#include "controls/PositionDialog.h"
#include "core/Helpers.h"

class CMyColorButton;
class CStylePenCombo;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxStaticText;

class CDlgDisplay : public CPositionDialog
{
public:
    enum
    {
        IDD = 445,
        IDC_COLOR_LABEL = 1269,
        IDC_COLOR = 1012,
        IDC_STYLE_LABEL = 1217,
        IDC_STYLE = 1218,
        IDC_SIZE_LABEL = 1048,
        IDC_SIZE = 1087,
        IDC_ALPHA_LABEL = 1597,
        IDC_ALPHA = 1598,
        IDC_ALPHA_TEXT = 1599,
        IDC_ZONE_COLOR = 1121
    };
    enum
    {
        kKindLine = 0,
        kKindSize = 1,
        kKindColor = 2,
        kKindZoneColor = 3
    };
    // The colour of kind 3 that stands for the zone's own.
    static constexpr COLORREF kZoneColor = 0xFFFFFFFF;

    // The fields are read when the dialog is made: set them first, then call Create.
    CDlgDisplay();
    bool Create(wxWindow* parent);

    int m_nKind = kKindColor;
    int m_nLineStyle = 0;
    int m_nWidth = 1;
    COLORREF m_crColor = 0;
    wxString m_strCaption;
    int m_nTransparency = 0;

    CMyColorButton* GetColorButton() const { return m_pColor; }
    CStylePenCombo* GetStyleList() const { return m_pStyle; }
    wxChoice* GetSizeList() const { return m_pSize; }
    wxSlider* GetSlider() const { return m_pAlpha; }
    wxStaticText* GetPercentText() const { return m_pAlphaText; }
    wxCheckBox* GetZoneColorBox() const { return m_pZoneColor; }

    bool TransferDataFromWindow() override;
    // The line-style item of a style and width; the item's style and width.
    static int StyleItem(int style, int width);
    static void ItemStyle(int item, int& style, int& width);

private:
    void ShowPercent();

    CMyColorButton* m_pColor = nullptr;
    CStylePenCombo* m_pStyle = nullptr;
    wxChoice* m_pSize = nullptr;
    wxSlider* m_pAlpha = nullptr;
    wxStaticText* m_pAlphaText = nullptr;
    wxCheckBox* m_pZoneColor = nullptr;
};
