#pragma once

#include <wx/odcombo.h>

#include <array>

// The fill styles a zone's background may take, drawn as samples in the zone's colour over a
// white-to-black gradient: transparent, solid and the six hatches.
class CStyleBrushCombo : public wxOwnerDrawnComboBox
{
public:
    enum
    {
        STYLE_HOLLOW = 0,
        STYLE_SOLID = 1,
        STYLE_HATCHED = 2
    };
    static constexpr int kMaxItems = 8;

    CStyleBrushCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // Adds the eight entries while the list holds fewer; a further call adds nothing.
    void InitStyles();
    // Hatch 0 to 5 selects its entry, another hatch nothing; solid and hollow their entries.
    void SelectStyle(int brushStyle, int hatch);

    std::array<int, kMaxItems> m_nStyles{};
    std::array<int, kMaxItems> m_nHatches{};
    unsigned m_crColor = 0;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
};

// The line styles of a track: solid, dot, dash, dash-dot, dash-dot-dot of width 1, then solid
// of widths 2 to 5, drawn in the line colour.
class CStylePenCombo : public wxOwnerDrawnComboBox
{
public:
    static constexpr int kMaxItems = 9;

    CStylePenCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    void InitStyles();

    std::array<int, kMaxItems> m_nStyles{};
    std::array<int, kMaxItems> m_nWidths{};
    unsigned m_crColor = 0;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override;
};
