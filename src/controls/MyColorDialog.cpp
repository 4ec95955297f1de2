/*
 * Lets the user choose a colour from hexagon cells, a spectrum with a luminance bar, typed numbers
 * or a pixel of the screen. Each picker reports to its page, and the page passes the colour to the
 * dialog's SetNewColor, which holds the one new colour, updates the other page and repaints the
 * sample. Calls in the other direction, such as SetColor and SelectColor, just show a colour and
 * report nothing, which keeps the updates from running in circles. Hue, luminance and saturation
 * all use the range 0 to 255, like the colour bytes. While a screen pixel is being picked, the
 * dialog holds the mouse and takes the keys itself.
 */
#include "controls/MyColorDialog.h"

#include "LangIds.h"

#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "core/Localisation.h"
#include "platform/ui/ScreenPixel.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/notebook.h>
#include <wx/rawbmp.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// Rounds to the nearest step, so 0.5 becomes 128, and clamps what rounding errors push outside the
// range.
int ToByte(double unit)
{
    return std::clamp(int(std::lround(unit * 255)), 0, 255);
}

// Gives one colour channel for a hue t counted in turns, with p as the channel's lowest and q as
// its highest level. It climbs from p to q in the first sixth, stays at q up to one half, falls
// back by two thirds and then rests at p. The callers shift the hue by a third at most, so
// wrapping once is enough.
double HueToRgb(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}
// A picker drawn at each paint and picked from by pressing or dragging the left button; the
// mouse is let go at the release.
template <class Picker>
void BindDragPicker(Picker* picker, void (Picker::*paint)(wxPaintEvent&),
                    void (Picker::*mouse)(wxMouseEvent&))
{
    picker->Bind(wxEVT_PAINT, paint, picker);
    picker->Bind(wxEVT_LEFT_DOWN, mouse, picker);
    // Moves arrive here with no button held as well; the handler itself must ignore those.
    picker->Bind(wxEVT_MOTION, mouse, picker);
    picker->Bind(wxEVT_LEFT_UP,
                 [picker](wxMouseEvent&)
                 {
                     // Releasing a mouse that is not captured is an error in wxWidgets, and a
                     // release can arrive without a press here.
                     if (picker->HasCapture())
                         picker->ReleaseMouse();
                 });
    // wxWidgets requires a window that captures the mouse to handle its loss. There is no drag
    // state to reset, as the handlers ask the event whether the button is down.
    picker->Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
}

} // namespace

wxColour ColorRefToColour(COLORREF colour)
{
    return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Works on channels scaled to 0 to 1. Pure green has high 1 and low 0, so l = 0.5, s = 1 and h = 0
// + 2 sixths, which gives hue 85, luminance 128 and saturation 255.
tHls RgbToHls(COLORREF colour)
{
    const double r = GetRValue(colour) / 255.0, g = GetGValue(colour) / 255.0, b = GetBValue(colour) / 255.0;
    const double high = std::max({r, g, b}), low = std::min({r, g, b});
    const double l = (high + low) / 2;
    // A grey has no hue, and the divisions by d below would be by zero; hue and saturation are
    // both reported as 0.
    if (high == low)
        return {0, ToByte(l), 0};
    const double d = high - low;
    const double s = l > 0.5 ? d / (2 - high - low) : d / (high + low);
    double h = 0;
    // The 6 keeps the hue from going negative between blue and red: for RGB(255, 0, 255) it is -1
    // + 6 = 5 sixths of a turn.
    if (high == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (high == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    return {ToByte(h / 6), ToByte(l), ToByte(s)};
}

// Because of rounding this is not an exact inverse of RgbToHls: RGB(0, 255, 0) becomes 85, 128,
// 255, and that comes back as RGB(1, 255, 1). Code that already has the exact RGB value should
// keep it instead of converting back.
COLORREF HlsToRgb(const tHls& hls)
{
    const double h = std::clamp(hls.h, 0, 255) / 255.0;
    const double l = std::clamp(hls.l, 0, 255) / 255.0;
    const double s = std::clamp(hls.s, 0, 255) / 255.0;
    if (s == 0)
        return RGB(ToByte(l), ToByte(l), ToByte(l));
    // q is the highest and p the lowest channel level, with l midway between them; red and blue
    // read the same curve a third of a turn to either side of green.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    return RGB(ToByte(HueToRgb(p, q, h + 1.0 / 3)), ToByte(HueToRgb(p, q, h)),
               ToByte(HueToRgb(p, q, h - 1.0 / 3)));
}

// ---------------------------------------------------------------------------------------------

CHexColorPicker::CHexColorPicker(wxWindow* parent, wxWindowID id, Kind kind)
    : wxWindow(parent, id), m_eKind(kind), m_nRadius(kind == kColors ? 11 : 10)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The hexagons stand on a corner, so their width is √3 times the radius, and rows lie 1.5
    // radii apart so that they interlock.
    const double width = std::sqrt(3.0) * m_nRadius;
    if (kind == kColors)
    {
        // Seven rings round a white centre: the hue turns with the angle, the colours deepen
        // towards the rim.
        constexpr int rings = 6;
        // With radius 11 the width is about 19.05, so the centre is at 124 + 2 = 126 across and 99
        // + 11 + 2 = 112 down, and the minimum size is 252 by 224.
        const wxPoint centre(int(std::lround(width * (rings + 0.5))) + 2,
                             int(1.5 * m_nRadius * rings) + m_nRadius + 2);
        // q counts along a row and r counts the rows, each row being shifted by half a cell. The
        // distance from the centre in cells is the largest of |q|, |r| and |q + r|; dropping those
        // above 6 cuts a hexagon of 127 cells out of the slanted grid.
        for (int r = -rings; r <= rings; ++r)
            for (int q = -rings; q <= rings; ++q)
            {
                const int ring = std::max({std::abs(q), std::abs(r), std::abs(q + r)});
                if (ring > rings)
                    continue;
                const double dx = width * (q + r / 2.0), dy = 1.5 * m_nRadius * r;
                // Screen y grows downwards, so it is negated to make the hue run anticlockwise
                // from the right. The cell q = -1, r = 2 lies straight below the centre: its angle
                // is -0.25, then 0.75, which gives hue 191.
                double angle = std::atan2(-dy, dx) / (2 * std::numbers::pi);
                if (angle < 0)
                    angle += 1;
                // The luminance falls by 25 with each ring, from 205 next to the centre to 80 at
                // the rim, always at full saturation.
                const COLORREF colour =
                    ring == 0 ? RGB(255, 255, 255) : HlsToRgb({ToByte(angle), 230 - 25 * ring, 255});
                m_Cells.push_back({centre + wxPoint(int(std::lround(dx)), int(std::lround(dy))), colour});
            }
        SetMinSize(wxSize(centre.x * 2, centre.y * 2));
    }
    else
    {
        constexpr int greys = 16;
        for (int n = 0; n < greys; ++n)
        {
            // Sixteen even steps: 255 for the first cell, 0 for the last.
            const int grey = 255 - n * 17;
            m_Cells.push_back(
                {wxPoint(int(std::lround(width * (n + 0.5))) + 2, m_nRadius + 2), RGB(grey, grey, grey)});
        }
        SetMinSize(wxSize(int(std::ceil(width * greys)) + 4, 2 * m_nRadius + 4));
    }
    Bind(wxEVT_PAINT, &CHexColorPicker::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CHexColorPicker::OnLeftDown, this);
    Bind(wxEVT_LEFT_DCLICK,
         [this](wxMouseEvent& event)
         {
             // The first press of the double click has already picked the cell through OnLeftDown,
             // so the owner can accept straight away.
             if (CellAt(event.GetPosition()) >= 0 && m_OnDoubleClick)
                 m_OnDoubleClick();
         });
}

// Corners start at 30 degrees and go round in steps of 60, which puts one corner at the top. The
// radius reaches to the corners.
std::vector<wxPoint> CHexColorPicker::Hexagon(const wxPoint& centre) const
{
    std::vector<wxPoint> points;
    for (int n = 0; n < 6; ++n)
    {
        const double angle = (30 + 60 * n) * std::numbers::pi / 180;
        points.emplace_back(centre.x + int(std::lround(m_nRadius * std::cos(angle))),
                            centre.y - int(std::lround(m_nRadius * std::sin(angle))));
    }
    return points;
}

// Marks the cell with exactly this colour and clears the mark when there is none. It does not call
// m_OnPick, so pages can use it to follow a colour chosen elsewhere.
void CHexColorPicker::SelectColor(COLORREF colour)
{
    const auto found =
        std::find_if(m_Cells.begin(), m_Cells.end(), [&](const Cell& c) { return c.colour == colour; });
    const int selected = found == m_Cells.end() ? -1 : int(found - m_Cells.begin());
    if (selected != m_nSelected)
    {
        m_nSelected = selected;
        Refresh();
    }
}

// Takes the nearest centre, not the exact hexagon. The limit of 0.9 radii lies between the
// distance to an edge (about 0.87) and to a corner (1), so points well outside the cells give -1.
int CHexColorPicker::CellAt(const wxPoint& point) const
{
    int best = -1;
    double bestDistance = 0.9 * m_nRadius;
    for (std::size_t n = 0; n < m_Cells.size(); ++n)
    {
        const double distance = std::hypot(point.x - m_Cells[n].centre.x, point.y - m_Cells[n].centre.y);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = int(n);
        }
    }
    return best;
}

void CHexColorPicker::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    for (const Cell& cell : m_Cells)
    {
        dc.SetBrush(wxBrush(ColorRefToColour(cell.colour)));
        const std::vector<wxPoint> points = Hexagon(cell.centre);
        dc.DrawPolygon(int(points.size()), points.data());
    }
    // Drawn after all the cells, as neighbours would otherwise paint over the mark. White on top
    // of a wider black line stays visible on dark and light colours alike.
    if (m_nSelected >= 0)
    {
        const std::vector<wxPoint> points = Hexagon(m_Cells[std::size_t(m_nSelected)].centre);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(*wxBLACK, 3));
        dc.DrawPolygon(int(points.size()), points.data());
        dc.SetPen(wxPen(*wxWHITE, 1));
        dc.DrawPolygon(int(points.size()), points.data());
    }
}

void CHexColorPicker::OnLeftDown(wxMouseEvent& event)
{
    const int cell = CellAt(event.GetPosition());
    if (cell < 0)
        return;
    m_nSelected = cell;
    Refresh();
    if (m_OnPick)
        m_OnPick(m_Cells[std::size_t(cell)].colour);
}

// ---------------------------------------------------------------------------------------------

CSpectrumPicker::CSpectrumPicker(wxWindow* parent, const wxSize& size)
    : wxWindow(parent, kId, wxDefaultPosition, size, wxBORDER_SUNKEN)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(size);
    // The sunken border takes part of the window, so the picture is made for the client area and
    // not for the requested size.
    const wxSize inside = GetClientSize();
    m_Spectrum = wxBitmap(inside, 24);
    wxNativePixelData pixels(m_Spectrum);
    wxNativePixelData::Iterator row(pixels);
    for (int y = 0; y < inside.y; ++y)
    {
        // The row iterator stays at the start of its line while p walks along it; OffsetY then
        // steps down by the bitmap's own line length.
        wxNativePixelData::Iterator p = row;
        for (int x = 0; x < inside.x; ++x, ++p)
        {
            // Hue runs from 0 at the left to 255 at the right, saturation from 255 at the top to 0
            // at the bottom, at a fixed luminance of 128. The max() avoids dividing by zero when
            // the area is a single pixel wide or high.
            const COLORREF colour = HlsToRgb(
                {x * 255 / std::max(inside.x - 1, 1), 128, 255 - y * 255 / std::max(inside.y - 1, 1)});
            p.Red() = GetRValue(colour);
            p.Green() = GetGValue(colour);
            p.Blue() = GetBValue(colour);
        }
        row.OffsetY(pixels, 1);
    }
    BindDragPicker(this, &CSpectrumPicker::OnPaint, &CSpectrumPicker::OnMouse);
    Bind(wxEVT_LEFT_DCLICK,
         [this](wxMouseEvent&)
         {
             if (m_OnDoubleClick)
                 m_OnDoubleClick();
         });
}

// The reverse of the mapping in OnMouse, rounded down: with a client width of 201, hue 128 lies at
// 128 * 200 / 255 = 100.
wxPoint CSpectrumPicker::PointOf(int hue, int saturation) const
{
    const wxSize inside = GetClientSize();
    return wxPoint(hue * (inside.x - 1) / 255, (255 - saturation) * (inside.y - 1) / 255);
}

// Moves the marker without calling m_OnPick, so the page can set it while showing a colour from
// another source.
void CSpectrumPicker::SetHueSat(int hue, int saturation)
{
    m_nHue = std::clamp(hue, 0, 255);
    m_nSat = std::clamp(saturation, 0, 255);
    Refresh();
}

void CSpectrumPicker::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(m_Spectrum, 0, 0);
    const wxPoint at = PointOf(m_nHue, m_nSat);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxBLACK, 1));
    dc.DrawCircle(at, 5);
    dc.DrawLine(at.x - 9, at.y, at.x - 5, at.y);
    dc.DrawLine(at.x + 6, at.y, at.x + 10, at.y);
    dc.DrawLine(at.x, at.y - 9, at.x, at.y - 5);
    dc.DrawLine(at.x, at.y + 6, at.x, at.y + 10);
}

void CSpectrumPicker::OnMouse(wxMouseEvent& event)
{
    // Plain moves over the picker must not pick anything.
    if (!event.LeftIsDown() && !event.LeftDown())
        return;
    if (event.LeftDown() && !HasCapture())
        CaptureMouse();
    const wxSize inside = GetClientSize();
    // While the mouse is captured, positions can lie outside the window, even below zero; the
    // clamp then holds the value at the nearest edge.
    const int hue = std::clamp(event.GetX() * 255 / std::max(inside.x - 1, 1), 0, 255);
    const int sat = std::clamp(255 - event.GetY() * 255 / std::max(inside.y - 1, 1), 0, 255);
    SetHueSat(hue, sat);
    if (m_OnPick)
        m_OnPick(hue, sat);
}

// ---------------------------------------------------------------------------------------------

CLuminanceBar::CLuminanceBar(wxWindow* parent, int height) : wxWindow(parent, wxID_ANY)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The 9 pixels beside the bar leave room for the arrow that marks the luminance.
    SetMinSize(wxSize(kBarWidth + 9, height));
    BindDragPicker(this, &CLuminanceBar::OnPaint, &CLuminanceBar::OnMouse);
}

void CLuminanceBar::SetColor(const tHls& hls)
{
    m_Hls = hls;
    Refresh();
}

// The top is 255 and the bottom 0: with a height of 180, y = 90 gives 255 - 128 = 127. Both the
// painting and the mouse use this mapping, so a click takes the shade drawn at that line.
int CLuminanceBar::LuminanceAt(int y) const
{
    const int height = GetClientSize().y;
    return std::clamp(255 - y * 255 / std::max(height - 1, 1), 0, 255);
}

void CLuminanceBar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    const int height = GetClientSize().y;
    for (int y = 0; y < height; ++y)
    {
        dc.SetPen(wxPen(ColorRefToColour(HlsToRgb({m_Hls.h, LuminanceAt(y), m_Hls.s}))));
        dc.DrawLine(0, y, kBarWidth, y);
    }
    dc.SetPen(wxPen(wxColour(120, 120, 120)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, kBarWidth, height);
    // Turns LuminanceAt round, so that the arrow points at the line of the current luminance.
    const int y = (255 - m_Hls.l) * (height - 1) / 255;
    const wxPoint arrow[] = {{kBarWidth + 1, y}, {kBarWidth + 8, y - 5}, {kBarWidth + 8, y + 5}};
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawPolygon(3, arrow);
}

void CLuminanceBar::OnMouse(wxMouseEvent& event)
{
    if (!event.LeftIsDown() && !event.LeftDown())
        return;
    if (event.LeftDown() && !HasCapture())
        CaptureMouse();
    // A drag changes the luminance alone; hue and saturation stay as the page last set them
    // through SetColor.
    m_Hls.l = LuminanceAt(event.GetY());
    Refresh();
    if (m_OnPick)
        m_OnPick(m_Hls.l);
}

// ---------------------------------------------------------------------------------------------

CMyStandardColorsPropertyPage::CMyStandardColorsPropertyPage(wxWindow* parent, CMyColorDialog* dialog)
    : wxPanel(parent, IDD), m_pDialog(dialog)
{
    // The tab's own background, which the pickers clear to.
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    m_pHexagon = new CHexColorPicker(this, IDC_HEXAGON, CHexColorPicker::kColors);
    m_pGreys = new CHexColorPicker(this, IDC_GREYS, CHexColorPicker::kGreys);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, IDC_COLORS_LABEL, "Colors:"), 0, wxALL, FromDIP(6));
    sizer->Add(m_pHexagon, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, FromDIP(6));
    sizer->Add(m_pGreys, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, FromDIP(6));
    SetSizer(sizer);
    for (CHexColorPicker* picker : {m_pHexagon, m_pGreys})
    {
        // The clicked picker has marked its own cell already. The other one marks the same colour
        // if it has it, as with white, which is in both, or else loses its mark. Passing `this`
        // keeps the dialog from sending the colour back to this page.
        picker->m_OnPick = [this, picker](COLORREF colour)
        {
            (picker == m_pHexagon ? m_pGreys : m_pHexagon)->SelectColor(colour);
            m_pDialog->SetNewColor(colour, this);
        };
        picker->m_OnDoubleClick = [this] { m_pDialog->Accept(); };
    }
    TranslateDialog(AppCore().m_LangDb, this, IDD);
}

void CMyStandardColorsPropertyPage::SetColor(COLORREF colour)
{
    m_pHexagon->SelectColor(colour);
    m_pGreys->SelectColor(colour);
}

// ---------------------------------------------------------------------------------------------

CMyCustomColorsPropertyPage::CMyCustomColorsPropertyPage(wxWindow* parent, CMyColorDialog* dialog)
    : wxPanel(parent, IDD), m_pDialog(dialog)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    m_pSpectrum = new CSpectrumPicker(this, FromDIP(wxSize(220, 180)));
    m_pLuminance = new CLuminanceBar(this, m_pSpectrum->GetSize().y);
    auto* pickers = new wxBoxSizer(wxHORIZONTAL);
    pickers->Add(m_pSpectrum);
    pickers->Add(m_pLuminance, 0, wxLEFT, FromDIP(6));

    // In the order of Value, like kEditIds, kLabelIds and the array in ShowValues.
    static const char* const labels[kValueCount] = {
        "Hue:", "Saturation:", "Luminance:", "Red:", "Green:", "Blue:"};
    // Each value takes three of the six columns: label, edit with its spin button, and a spacer.
    // Two values therefore make a row, and the growable column 2 is the space between them.
    auto* values = new wxFlexGridSizer(6, FromDIP(wxSize(4, 6)));
    values->AddGrowableCol(2);
    // Rows: hue beside red, saturation beside green, luminance beside blue.
    const Value order[] = {kHue, kRed, kSat, kGreen, kLum, kBlue};
    for (Value value : order)
    {
        auto* edit = MakeIntRangeEdit(this, kEditIds[value], 48, 0, 255, true);
        auto* spin = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        spin->SetRange(0, 255);
        m_Edits[value] = edit;
        m_Spins[value] = spin;
        values->Add(new wxStaticText(this, kLabelIds[value], labels[value]), 0,
                    wxALIGN_CENTER_VERTICAL | wxLEFT,
                    value == kRed || value == kGreen || value == kBlue ? FromDIP(12) : 0);
        auto* pair = new wxBoxSizer(wxHORIZONTAL);
        pair->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
        pair->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        values->Add(pair, 0, wxALIGN_CENTER_VERTICAL);
        values->AddStretchSpacer();
        edit->Bind(wxEVT_TEXT,
                   [this, value](wxCommandEvent&)
                   {
                       // ShowValues writes into the edits too; without the flag its own text
                       // changes would count as typing and start another round.
                       if (!m_bShowing)
                           OnValueTyped(value);
                   });
        spin->Bind(wxEVT_SPIN,
                   [this, value, spin](wxSpinEvent&)
                   {
                       // OnValueTyped reads the edits and not the spin buttons, so the edit has to
                       // get the new number first.
                       m_Edits[value]->SetIntValue(spin->GetValue());
                       OnValueTyped(value);
                   });
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, IDC_COLORS_LABEL, "Colors:"), 0, wxALL, FromDIP(6));
    sizer->Add(pickers, 0, wxLEFT | wxRIGHT, FromDIP(6));
    sizer->Add(values, 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(sizer);

    m_pSpectrum->m_OnPick = [this](int hue, int saturation)
    {
        // The luminance stays as it was, so moving over the spectrum keeps the brightness set on
        // the bar.
        m_Hls.h = hue;
        m_Hls.s = saturation;
        const COLORREF colour = HlsToRgb(m_Hls);
        ShowValues(colour, m_Hls);
        m_pDialog->SetNewColor(colour, this);
    };
    m_pSpectrum->m_OnDoubleClick = [this] { m_pDialog->Accept(); };
    m_pLuminance->m_OnPick = [this](int luminance)
    {
        m_Hls.l = luminance;
        const COLORREF colour = HlsToRgb(m_Hls);
        ShowValues(colour, m_Hls);
        m_pDialog->SetNewColor(colour, this);
    };
    TranslateDialog(AppCore().m_LangDb, this, IDD);
}

int CMyCustomColorsPropertyPage::ValueOf(Value value) const
{
    // Whatever number the edit holds during typing, the conversions get 0 to 255.
    return std::clamp(m_Edits[value]->GetIntValue(), 0, 255);
}

// Shows a colour that came from outside the page and does not report it to the dialog.
void CMyCustomColorsPropertyPage::SetColor(COLORREF colour)
{
    m_Hls = RgbToHls(colour);
    ShowValues(colour, m_Hls);
}

// Takes both forms of the colour because neither can be rebuilt exactly from the other. The caller
// passes the one the user gave along with the one derived from it.
void CMyCustomColorsPropertyPage::ShowValues(COLORREF colour, const tHls& hls)
{
    m_bShowing = true;
    const int shown[kValueCount] = {
        hls.h, hls.s, hls.l, GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int n = 0; n < kValueCount; ++n)
    {
        // A field that already reads the right number is left alone, so the text and caret of the
        // one being typed in are not disturbed. An empty field is tested separately, as its number
        // may equal the value to show.
        if (m_Edits[std::size_t(n)]->GetIntValue() != shown[n] || m_Edits[std::size_t(n)]->GetText().empty())
            m_Edits[std::size_t(n)]->SetIntValue(shown[n]);
        m_Spins[std::size_t(n)]->SetValue(shown[n]);
    }
    m_pSpectrum->SetHueSat(hls.h, hls.s);
    m_pLuminance->SetColor(hls);
    m_bShowing = false;
}

void CMyCustomColorsPropertyPage::OnValueTyped(Value value)
{
    COLORREF colour = 0;
    // The group that was edited is the source and the other is derived from it. Going through RGB
    // in both cases would lose information: with hue 170 and saturation 0 the colour is a grey,
    // for which RgbToHls gives hue 0.
    if (value == kHue || value == kSat || value == kLum)
    {
        m_Hls = {ValueOf(kHue), ValueOf(kLum), ValueOf(kSat)};
        colour = HlsToRgb(m_Hls);
    }
    else
    {
        colour = RGB(ValueOf(kRed), ValueOf(kGreen), ValueOf(kBlue));
        m_Hls = RgbToHls(colour);
    }
    ShowValues(colour, m_Hls);
    m_pDialog->SetNewColor(colour, this);
}

// ---------------------------------------------------------------------------------------------

namespace
{
// The new colour above the starting one.
class ColorSample : public wxWindow
{
public:
    ColorSample(wxWindow* parent, const CMyColorDialog* dialog)
        : wxWindow(parent, CMyColorDialog::IDC_SAMPLE, wxDefaultPosition, parent->FromDIP(wxSize(70, 70))),
          m_pDialog(dialog)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT,
             [this](wxPaintEvent&)
             {
                 wxAutoBufferedPaintDC dc(this);
                 const wxSize size = GetClientSize();
                 dc.SetPen(*wxTRANSPARENT_PEN);
                 // Both colours are read from the dialog at each paint, so a change of colour
                 // needs just a Refresh of this window.
                 dc.SetBrush(wxBrush(ColorRefToColour(m_pDialog->GetColor())));
                 dc.DrawRectangle(0, 0, size.x, size.y / 2);
                 dc.SetBrush(wxBrush(ColorRefToColour(m_pDialog->GetStartColor())));
                 // The lower part takes the remainder, so an odd height leaves no uncovered line:
                 // 71 is split into 35 and 36.
                 dc.DrawRectangle(0, size.y / 2, size.x, size.y - size.y / 2);
                 dc.SetPen(wxPen(wxColour(100, 100, 100)));
                 dc.SetBrush(*wxTRANSPARENT_BRUSH);
                 dc.DrawRectangle(0, 0, size.x, size.y);
             });
    }

private:
    const CMyColorDialog* m_pDialog;
};
} // namespace

CMyColorDialog::CMyColorDialog(COLORREF initial, wxWindow* parent)
    : CPositionDialog(parent, IDD, "Colors", wxString(), wxDEFAULT_DIALOG_STYLE), m_crStart(initial),
      m_crNew(initial)
{
    m_pTabs = new wxNotebook(this, IDC_TABS);
    m_pStandard = new CMyStandardColorsPropertyPage(m_pTabs, this);
    m_pCustom = new CMyCustomColorsPropertyPage(m_pTabs, this);
    wxString standard = "Standard", custom = "Custom";
    GetLangDialogString(AppCore().m_LangDb, standard, CMyStandardColorsPropertyPage::IDD, -1);
    GetLangDialogString(AppCore().m_LangDb, custom, CMyCustomColorsPropertyPage::IDD, -1);
    m_pTabs->AddPage(m_pStandard, standard, true);
    m_pTabs->AddPage(m_pCustom, custom);

    auto* side = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, IDOK, LangString(IDS_BUTTON_OK));
    ok->SetDefault();
    side->Add(ok, 0, wxEXPAND | wxBOTTOM, FromDIP(6));
    side->Add(new wxButton(this, IDCANCEL, LangString(IDS_CANCEL)), 0, wxEXPAND);
    side->AddStretchSpacer();
    side->Add(new wxStaticText(this, IDC_NEW_LABEL, "New"), 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM,
              FromDIP(2));
    m_pSample = new ColorSample(this, this);
    side->Add(m_pSample, 0, wxALIGN_CENTER_HORIZONTAL);
    side->Add(new wxStaticText(this, IDC_CURRENT_LABEL, "Current"), 0, wxALIGN_CENTER_HORIZONTAL | wxTOP,
              FromDIP(2));
    side->AddStretchSpacer();
    auto* select = new wxButton(this, IDC_SELECT, "S&elect...");
    side->Add(select, 0, wxEXPAND);
    select->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { StartPicking(); });

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_pTabs, 1, wxEXPAND | wxALL, FromDIP(10));
    top->Add(side, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, FromDIP(10));

    // Follows the main window's reading direction. The second test covers the case where this
    // dialog is itself the application's top window.
    if (wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; main && main != this)
        SetLayoutDirection(main->GetLayoutDirection());
    // The pages are set directly, since the new colour already equals the initial one and nothing
    // has to be passed between them.
    m_pStandard->SetColor(initial);
    m_pCustom->SetColor(initial);
    Bind(wxEVT_CHAR_HOOK, &CMyColorDialog::OnCharHook, this);
    Bind(wxEVT_MOTION, &CMyColorDialog::OnPickMouse, this);
    Bind(wxEVT_LEFT_DOWN, &CMyColorDialog::OnPickMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &CMyColorDialog::OnPickMouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &CMyColorDialog::OnPickMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST,
         [this](wxMouseCaptureLostEvent&)
         {
             // The pick ends with the last colour read. Once m_bPicking is false, a lost capture
             // has no effect here.
             if (m_bPicking)
                 EndPicking(true, false);
         });
    SetInitialFocus(ok);
    FinishLayout(top);
}

// The meeting point for every change made on the pages. The page that sent the colour is skipped:
// it shows it already, and the custom page would otherwise recompute its hue from the RGB value
// and lose it for greys. Without a sender both pages are updated.
void CMyColorDialog::SetNewColor(COLORREF colour, const wxWindow* from)
{
    m_crNew = colour & 0xFFFFFF;
    if (from != m_pStandard)
        m_pStandard->SetColor(m_crNew);
    if (from != m_pCustom)
        m_pCustom->SetColor(m_crNew);
    m_pSample->Refresh();
}

void CMyColorDialog::StartPicking()
{
    // A second start during a pick would overwrite the remembered colour with one just read from
    // the screen, and Escape could no longer restore the right one.
    if (m_bPicking)
        return;
    m_crBeforePick = m_crNew;
    m_bPicking = true;
    Raise();
    SetCursor(wxCursor(wxCURSOR_CROSS));
    // The dialog holds the mouse, so the moves over the whole screen come to it.
    if (!HasCapture())
        CaptureMouse();
}

// `keep` decides between the colour last read and the one from before the pick. `setPages` also
// shows the result on both pages; without it, just the sample follows and the pages go on showing
// their earlier colour.
void CMyColorDialog::EndPicking(bool keep, bool setPages)
{
    if (!m_bPicking)
        return;
    // Cleared first, so that an event arriving while the mouse is released finds no pick to end.
    m_bPicking = false;
    if (HasCapture())
        ReleaseMouse();
    SetCursor(wxNullCursor);
    if (!keep)
        m_crNew = m_crBeforePick;
    if (setPages)
        SetNewColor(m_crNew);
    m_pSample->Refresh();
}

void CMyColorDialog::OnPickMouse(wxMouseEvent& event)
{
    if (!m_bPicking)
    {
        event.Skip();
        return;
    }
    // With the mouse captured, the position is relative to the dialog even far outside it, so it
    // has to be turned into screen coordinates. If no pixel can be read there, the last colour
    // stays.
    const wxPoint onScreen = ClientToScreen(event.GetPosition());
    if (const auto pixel = platform::ReadScreenPixel(onScreen.x, onScreen.y))
        m_crNew = *pixel;
    m_pSample->Refresh();
    // The colour under the click was read just above. A left click also carries it to the pages,
    // while a right or middle click leaves them as they are.
    if (event.LeftDown())
        EndPicking(true, true);
    else if (event.RightDown() || event.MiddleDown())
        EndPicking(true, false);
}

// Escape during a pick undoes the pick and leaves the dialog open; a second one reaches the base
// class.
void CMyColorDialog::OnEscape()
{
    if (m_bPicking)
        EndPicking(false, false);
    else
        CPositionDialog::OnEscape();
}

bool CMyColorDialog::TakesEnter(wxWindow* focus) const
{
    // While picking, Enter ends the pick instead of closing the dialog.
    return m_bPicking || CPositionDialog::TakesEnter(focus);
}

// Runs before the focused control sees the key, which is how the pick can take the whole keyboard
// and how the copy shortcut works from any field.
void CMyColorDialog::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (m_bPicking)
    {
        // Every other key is swallowed while the mouse picks.
        if (key == WXK_ESCAPE)
            EndPicking(false, false);
        else if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
            EndPicking(true, false);
        return;
    }
    // The modifiers must be Ctrl alone, so combinations such as Ctrl+Shift+C pass through.
    if (event.GetModifiers() == wxMOD_CONTROL && (key == 'C' || key == WXK_INSERT))
    {
        CopyColor();
        return;
    }
    event.Skip();
}

// Describes the new colour, not the starting one; a pure red reads "RGB(255, 0, 0)".
wxString CMyColorDialog::GetColorText() const
{
    return wxString::Format("RGB(%d, %d, %d)", GetRValue(m_crNew), GetGValue(m_crNew), GetBValue(m_crNew));
}

void CMyColorDialog::CopyColor() const
{
    // The locker opens the clipboard and closes it at the end of the statement; if another program
    // holds it, nothing is copied. It offers just operator!, hence the double negation. The
    // clipboard takes ownership of the data object, so it is not deleted here.
    if (wxClipboardLocker lock; !!lock)
        wxTheClipboard->SetData(new wxTextDataObject(GetColorText()));
}
