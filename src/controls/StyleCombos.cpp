/*
 * Fills two read-only combo boxes with style entries and draws each entry as a sample of its
 * style. InitStyles adds the entries and records the style of each in arrays indexed by list
 * position; OnDrawItem reads these arrays together with m_crColor. InitStyles must therefore run
 * before a sample can be right or SelectStyle can find an entry. Backgrounds are drawn on the
 * wxDC, the samples through a GcCanvas laid over it.
 */
#include "controls/StyleCombos.h"

#include "core/AppCore.h"
#include "platform/Canvas.h"
#include "platform/ui/GcCanvas.h"

#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/settings.h>

namespace
{
constexpr int kTransparentText = 213;

// Hatch index of each entry from 2 on, and the entry of each hatch.
constexpr int kEntryHatch[8] = {0, 0, 3, 4, 5, 2, 0, 1};
// The inverse of the table above, so the two must change together: entry 2 holds hatch 3, and
// hatch 3 leads back to entry 2.
constexpr int kHatchEntry[6] = {6, 7, 5, 2, 3, 4};

// A selected item gets the highlight colour even where a gradient is asked for. The gradient
// branch leaves the text colour alone, as its caller draws no text.
void FillBackground(wxDC& dc, const wxRect& rect, int flags, bool gradient)
{
    if (flags & wxODCB_PAINTING_SELECTED)
    {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    }
    else if (gradient)
        dc.GradientFillLinear(rect, wxColour(100, 100, 100), *wxWHITE, wxEAST);
    else
    {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    }
}

// Returns null if no graphics context can be made for the dc; the callers then leave out the
// sample and keep the background.
std::unique_ptr<platform::GcCanvas> CanvasOn(wxDC& dc)
{
    std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (!context)
        return nullptr;
    return std::make_unique<platform::GcCanvas>(std::move(context));
}
} // namespace

CStyleBrushCombo::CStyleBrushCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY)
{
}

void CStyleBrushCombo::InitStyles()
{
    // Starting at the current count makes a second call do nothing once the list is full.
    for (int i = int(GetCount()); i < kMaxItems; ++i)
    {
        const int index = Insert(i == 0 ? LangString(kTransparentText) : wxString(), unsigned(i));
        m_nStyles[index] = i == 0 ? STYLE_HOLLOW : i == 1 ? STYLE_SOLID : STYLE_HATCHED;
        m_nHatches[index] = kEntryHatch[i];
    }
}

void CStyleBrushCombo::SelectStyle(int brushStyle, int hatch)
{
    // A style that is neither hatched nor solid ends up at entry 0, the hollow one.
    int entry = 0;
    if (brushStyle == STYLE_HATCHED)
        entry = (hatch >= 0 && hatch <= 5) ? kHatchEntry[hatch] : wxNOT_FOUND;
    else if (brushStyle == STYLE_SOLID)
        entry = 1;
    // Before InitStyles has filled the list, this clears the selection instead of passing an index
    // out of range.
    if (entry >= int(GetCount()))
        entry = wxNOT_FOUND;
    SetSelection(entry);
}

wxCoord CStyleBrushCombo::OnMeasureItem(size_t) const
{
    return FromDIP(20);
}

void CStyleBrushCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    // The item is negative when the control is painted without a selection. The range check
    // protects the array accesses below, and a disabled combo shows no sample.
    if (item < 0 || item >= kMaxItems || !IsEnabled())
        return;
    FillBackground(dc, rect, flags, false);
    const wxRect sample = wxRect(rect).Deflate(2);
    if (m_nStyles[item] != STYLE_HOLLOW)
    {
        dc.GradientFillLinear(sample, *wxWHITE, *wxBLACK, wxEAST);
        if (auto canvas = CanvasOn(dc))
        {
            canvas->SetPen(m_crColor, 1, platform::PS_NULL);
            if (m_nStyles[item] == STYLE_SOLID)
                canvas->SetSolidBrush(m_crColor);
            else
                canvas->SetHatchBrush(m_nHatches[item], m_crColor);
            // wxRect::GetRight is the last pixel inside, while the canvas is given the edge after
            // it: x 2 with width 96 gives 97, passed as 98.
            canvas->DrawRectangle(sample.x, sample.y, sample.GetRight() + 1, sample.GetBottom() + 1);
        }
    }
    const wxString text = GetString(unsigned(item));
    if (!text.empty())
    {
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        dc.DrawLabel(text, rect, wxALIGN_CENTER);
    }
}

CStylePenCombo::CStylePenCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), pos, size, 0, nullptr, wxCB_READONLY)
{
}

void CStylePenCombo::InitStyles()
{
    static constexpr int kStyles[kMaxItems] = {
        platform::PS_SOLID,   platform::PS_DOT,        platform::PS_DASH,
        platform::PS_DASHDOT, platform::PS_DASHDOTDOT, platform::PS_SOLID,
        platform::PS_SOLID,   platform::PS_SOLID,      platform::PS_SOLID};
    // Read in parallel with kStyles: entry 5, for example, is solid with width 2.
    static constexpr int kWidths[kMaxItems] = {1, 1, 1, 1, 1, 2, 3, 4, 5};
    for (int i = int(GetCount()); i < kMaxItems; ++i)
    {
        const int index = Insert(wxString(), unsigned(i));
        m_nStyles[index] = kStyles[i];
        m_nWidths[index] = kWidths[i];
    }
}

wxCoord CStylePenCombo::OnMeasureItem(size_t) const
{
    return FromDIP(16);
}

void CStylePenCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (item < 0 || item >= kMaxItems || !IsEnabled())
        return;
    FillBackground(dc, rect, flags, true);
    if (auto canvas = CanvasOn(dc))
    {
        canvas->SetPen(m_crColor, m_nWidths[item], m_nStyles[item]);
        const double y = rect.y + rect.height / 2.0;
        // Leaves 5 pixels free at both ends: a rectangle at x 0 with width 100 gets a line from 5
        // to 95.
        canvas->DrawLine(rect.x + 5, y, rect.GetRight() + 1 - 5, y);
    }
}
