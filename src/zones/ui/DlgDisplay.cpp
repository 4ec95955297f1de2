/*
 * Edits the look of one drawn element through the dialog's public fields. The caller sets the kind
 * and the starting values, then calls Create, which builds the controls for any kind but lays out
 * only those the kind needs and hides the rest. StyleItem and ItemStyle translate between a style
 * with its width and a position in the line-style list. TransferDataFromWindow puts the chosen
 * values back into the same fields, leaving alone those the kind doesn't offer.
 */
#include "zones/ui/DlgDisplay.h"

#include "controls/MyColorButton.h"
#include "controls/StyleCombos.h"
#include "core/AppCore.h"
#include "platform/Canvas.h"

#include "LangIds.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <cmath>

CDlgDisplay::CDlgDisplay() = default;

// Only solid lines have items for widths above 1: widths 2 to 5 are items 5 to 8, so solid with
// width 3 is item 6. A solid line of another width, say 7, falls back to item 0, and so does an
// unknown style. The width of a dotted or dashed line is ignored.
int CDlgDisplay::StyleItem(int style, int width)
{
    switch (style)
    {
    case platform::PS_DOT:
        return 1;
    case platform::PS_DASH:
        return 2;
    case platform::PS_DASHDOT:
        return 3;
    case platform::PS_DASHDOTDOT:
        return 4;
    case platform::PS_SOLID:
        return width >= 2 && width <= 5 ? width + 3 : 0;
    default:
        return 0;
    }
}

// The reverse of StyleItem: item 7 gives a solid line of width 4. An item outside 0 to 8 leaves
// both arguments untouched. Going there and back can lose the width: dotted with width 3 is item
// 1, which returns as dotted with width 1.
void CDlgDisplay::ItemStyle(int item, int& style, int& width)
{
    // The order must match the item numbers StyleItem returns.
    static constexpr int kStyles[5] = {platform::PS_SOLID, platform::PS_DOT, platform::PS_DASH,
                                       platform::PS_DASHDOT, platform::PS_DASHDOTDOT};
    if (item >= 0 && item <= 4)
    {
        style = kStyles[item];
        width = 1;
    }
    else if (item >= 5 && item <= 8)
    {
        style = platform::PS_SOLID;
        width = item - 3;
    }
}

// The controls are made whatever the kind, because the event handlers and TransferDataFromWindow
// use their pointers without a null check.
bool CDlgDisplay::Create(wxWindow* parent)
{
    if (!CPositionDialog::Create(parent, IDD, m_strCaption, wxString(), wxDEFAULT_DIALOG_STYLE))
        return false;
    const int gap = FromDIP(8);
    m_pColor = new CMyColorButton(this, IDC_COLOR);
    m_pColor->EnableAutomaticButton(LangString(IDS_AUTOMATIC), GetRandomColor());
    m_pColor->EnableOtherButton(LangString(IDS_OTHER));
    m_pColor->SetColumnsNumber(10);
    m_pStyle = new CStylePenCombo(this, IDC_STYLE, wxDefaultPosition, FromDIP(wxSize(140, -1)));
    m_pStyle->InitStyles();
    m_pSize = new wxChoice(this, IDC_SIZE, wxDefaultPosition, FromDIP(wxSize(140, -1)));
    // Item n - 1 stands for size n; the selection below and TransferDataFromWindow rely on that
    // offset.
    for (int n = 1; n <= 10; ++n)
        m_pSize->Append(wxString::Format("%d", n));
    // The slider works in the same 0 to 255 units as m_nTransparency; the percentage exists only
    // in the text beside it.
    m_pAlpha = new wxSlider(this, IDC_ALPHA, 0, 0, 255, wxDefaultPosition, FromDIP(wxSize(160, -1)));
    m_pAlphaText = new wxStaticText(this, IDC_ALPHA_TEXT, "Static");
    m_pZoneColor = new wxCheckBox(this, IDC_ZONE_COLOR, "Use the colour of the zone");

    auto* colorLabel = new wxStaticText(this, IDC_COLOR_LABEL, "Color :");
    auto* styleLabel = new wxStaticText(this, IDC_STYLE_LABEL, "Style :");
    auto* sizeLabel = new wxStaticText(this, IDC_SIZE_LABEL, "Size :");
    auto* alphaLabel = new wxStaticText(this, IDC_ALPHA_LABEL, "Transparency :");

    auto* grid = new wxFlexGridSizer(2, gap, gap);
    grid->AddGrowableCol(1);
    const int centre = wxALIGN_CENTER_VERTICAL;
    const bool zoneKind = m_nKind == kKindZoneColor;
    if (zoneKind)
    {
        // The colour button stands beside the box that replaces it.
        grid->Add(m_pZoneColor, 0, centre);
        grid->Add(m_pColor, 0, centre);
        grid->Add(alphaLabel, 0, centre);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(m_pAlpha, 1, centre);
        row->Add(m_pAlphaText, 0, centre | wxLEFT, gap);
        grid->Add(row, 1, wxEXPAND);
        // A control left out of the grid has to be hidden: it is still a child of the dialog and
        // would otherwise appear at its default position over the others.
        colorLabel->Hide();
    }
    else
    {
        grid->Add(colorLabel, 0, centre);
        grid->Add(m_pColor, 0, centre);
        alphaLabel->Hide();
        m_pAlpha->Hide();
        m_pAlphaText->Hide();
        m_pZoneColor->Hide();
    }
    // The size stands where the style would.
    if (m_nKind == kKindLine)
    {
        grid->Add(styleLabel, 0, centre);
        grid->Add(m_pStyle, 0, centre);
        sizeLabel->Hide();
        m_pSize->Hide();
    }
    else if (m_nKind == kKindSize)
    {
        grid->Add(sizeLabel, 0, centre);
        grid->Add(m_pSize, 0, centre);
        styleLabel->Hide();
        m_pStyle->Hide();
    }
    else
    {
        sizeLabel->Hide();
        m_pSize->Hide();
        styleLabel->Hide();
        m_pStyle->Hide();
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));

    switch (m_nKind)
    {
    case kKindLine:
        m_pStyle->SetSelection(StyleItem(m_nLineStyle, m_nWidth));
        break;
    case kKindSize:
    {
        // A width outside 1 to 10 selects the last item, so a width of 25 is shown as 10 and
        // stored as 10 on OK.
        int item = static_cast<int>(m_pSize->GetCount()) - 1;
        if (m_nWidth >= 1 && m_nWidth <= 10)
            item = m_nWidth - 1;
        m_pSize->SetSelection(item);
        break;
    }
    case kKindZoneColor:
        // kZoneColor is a marker, not a colour to draw, so it never goes to the button. The button
        // gets a fixed colour instead, which is the one in force if the user clears the box.
        if (m_crColor == kZoneColor)
        {
            m_pZoneColor->SetValue(true);
            m_pColor->Enable(false);
            m_pColor->SetColor(0x640000);
        }
        else
            m_pColor->SetColor(m_crColor);
        m_pAlpha->SetValue(m_nTransparency);
        // Setting the slider from code sends no slider event, so the text must be refreshed by
        // hand.
        ShowPercent();
        break;
    default:
        break;
    }
    if (m_nKind != kKindZoneColor)
        m_pColor->SetColor(m_crColor);
    // The style list draws with this colour, so it is copied only after the button has received
    // its own.
    m_pStyle->m_crColor = m_pColor->GetColor();

    m_pColor->Bind(wxEVT_BUTTON,
                   [this](wxCommandEvent&)
                   {
                       m_pStyle->m_crColor = m_pColor->GetColor();
                       // Assigning the field doesn't repaint the list; without the refresh it
                       // would keep the old colour on screen.
                       m_pStyle->Refresh();
                   });
    m_pAlpha->Bind(wxEVT_SLIDER,
                   [this](wxCommandEvent&)
                   {
                       m_nTransparency = m_pAlpha->GetValue();
                       ShowPercent();
                   });
    m_pZoneColor->Bind(wxEVT_CHECKBOX,
                       [this](wxCommandEvent&) { m_pColor->Enable(!m_pZoneColor->GetValue()); });

    FinishLayout(top);
    if (!m_strCaption.empty())
        SetTitle(m_strCaption);
    return true;
}

// Rounds to the nearest whole percent: 128 gives 50.2, shown as 50 %, and 255 gives 100 %.
void CDlgDisplay::ShowPercent()
{
    m_pAlphaText->SetLabel(
        wxString::Format("%d %%", static_cast<int>(std::lround(m_pAlpha->GetValue() * 100.0 / 255.0))));
}

bool CDlgDisplay::TransferDataFromWindow()
{
    // The ticked box wins over the button, whose colour is then ignored.
    if (m_nKind == kKindZoneColor && m_pZoneColor->GetValue())
        m_crColor = kZoneColor;
    else
        m_crColor = m_pColor->GetColor();
    // Create hid the style list for the kinds that don't use it, so for them the line style and
    // width keep the caller's values.
    if (m_nKind != kKindSize && m_pStyle->IsShown() && m_pStyle->GetSelection() != wxNOT_FOUND)
        ItemStyle(m_pStyle->GetSelection(), m_nLineStyle, m_nWidth);
    if (m_nKind == kKindSize && m_pSize->GetSelection() != wxNOT_FOUND)
        m_nWidth = m_pSize->GetSelection() + 1;
    if (m_nKind == kKindZoneColor)
        m_nTransparency = m_pAlpha->GetValue();
    return true;
}
