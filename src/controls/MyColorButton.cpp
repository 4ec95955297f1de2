/*
 * Shows a colour on a button and lets the user choose another from a pop-up grid. The button
 * copies its colours and texts into a settings struct each time it opens the pop-up, whose bar
 * draws the entries and finds them under the mouse through the same rectangle functions. A choice
 * travels from the bar's Choose through m_OnChosen to the button, which closes the pop-up, keeps
 * the colour and sends wxEVT_BUTTON. A non-null m_pPopup means the pop-up is open; both ways of
 * closing it clear that pointer and destroy the window once.
 */
#include "controls/MyColorButton.h"

#include "controls/MyColorDialog.h"
#include "core/AppCore.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace
{

// The default runner for the other-colour entry. It blocks until the dialog closes, and an empty
// result means that nothing was chosen.
std::optional<COLORREF> RunColorDialog(wxWindow* parent, COLORREF initial)
{
    CMyColorDialog dialog(initial, parent);
    if (dialog.ShowModal() != IDOK)
        return std::nullopt;
    return dialog.GetColor();
}
} // namespace

// The list is built at the first call and shared by reference afterwards.
const std::vector<tNamedColor>& GetStandardColors()
{
    // Five rows of eight: darkest first, white last.
    static const std::vector<tNamedColor> colors = []
    {
        const COLORREF values[] = {
            RGB(0, 0, 0),       RGB(153, 51, 0),    RGB(51, 51, 0),     RGB(0, 51, 0),
            RGB(0, 51, 102),    RGB(0, 0, 128),     RGB(51, 51, 153),   RGB(51, 51, 51),
            RGB(128, 0, 0),     RGB(255, 102, 0),   RGB(128, 128, 0),   RGB(0, 128, 0),
            RGB(0, 128, 128),   RGB(0, 0, 255),     RGB(102, 102, 153), RGB(128, 128, 128),
            RGB(255, 0, 0),     RGB(255, 153, 0),   RGB(153, 204, 0),   RGB(51, 153, 102),
            RGB(51, 204, 204),  RGB(51, 102, 255),  RGB(128, 0, 128),   RGB(153, 153, 153),
            RGB(255, 0, 255),   RGB(255, 204, 0),   RGB(255, 255, 0),   RGB(0, 255, 0),
            RGB(0, 255, 255),   RGB(0, 204, 255),   RGB(153, 51, 102),  RGB(192, 192, 192),
            RGB(255, 153, 204), RGB(255, 204, 153), RGB(255, 255, 153), RGB(204, 255, 204),
            RGB(204, 255, 255), RGB(153, 204, 255), RGB(204, 153, 255), RGB(255, 255, 255),
        };
        std::vector<tNamedColor> list;
        // The name id follows from the position: the first colour gets 43300, the fortieth 43339.
        // Moving or inserting a colour therefore shifts the names of those after it, unless the
        // language texts move too.
        for (std::size_t n = 0; n < std::size(values); ++n)
            list.push_back({values[n], kStandardColorNames + int(n)});
        return list;
    }();
    return colors;
}

// ---------------------------------------------------------------------------------------------

CMyColorBar::CMyColorBar(wxWindow* parent, const tColorBarSettings& settings)
    : wxWindow(parent, wxID_ANY), m_Settings(settings)
{
    // Rows and GetCellRect divide by the column count, so it must be at least 1, and it must be
    // settled before the size is computed below.
    m_Settings.columns = std::max(m_Settings.columns, 1);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetInitialSize(DoGetBestClientSize());
    Bind(wxEVT_PAINT, &CMyColorBar::OnPaint, this);
    Bind(wxEVT_MOTION, &CMyColorBar::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW,
         [this](wxMouseEvent&)
         {
             m_nHot = kNone;
             Refresh();
         });
    // The choice falls on the entry under the mouse when the button is released.
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) { Choose(HitTest(event.GetPosition())); });
}

// Rounds up, so a partly filled last row counts: with 8 columns, 40 colours make 5 rows, 41 make 6
// and none make 0.
int CMyColorBar::Rows() const
{
    return (int(m_Settings.colors.size()) + m_Settings.columns - 1) / m_Settings.columns;
}

// An entry without text has an empty rectangle, which HitTest cannot hit and OnPaint skips.
wxRect CMyColorBar::GetAutomaticRect() const
{
    if (m_Settings.automaticText.empty())
        return wxRect();
    return wxRect(kMargin, kMargin, m_Settings.columns * (kCell + kGap) - kGap, kRowHeight);
}

// Cells run left to right, then down. With 8 columns and an automatic entry, the grid starts at 4
// + 24 + 4 = 32, so index 9 (second row, second column) lies at x = 4 + 20 = 24, y = 32 + 20 = 52.
wxRect CMyColorBar::GetCellRect(int index) const
{
    if (index < 0 || index >= int(m_Settings.colors.size()))
        return wxRect();
    const int top = kMargin + (m_Settings.automaticText.empty() ? 0 : kRowHeight + kGap * 2);
    return wxRect(kMargin + (index % m_Settings.columns) * (kCell + kGap),
                  top + (index / m_Settings.columns) * (kCell + kGap), kCell, kCell);
}

wxRect CMyColorBar::GetOtherRect() const
{
    if (m_Settings.otherText.empty())
        return wxRect();
    // The same offset above the grid as in GetCellRect and DoGetBestClientSize; the three must
    // change together. With an automatic entry and 5 rows this is 4 + 28 + 100 + 2 = 134.
    const int top = kMargin + (m_Settings.automaticText.empty() ? 0 : kRowHeight + kGap * 2) +
                    Rows() * (kCell + kGap) + kGap;
    return wxRect(kMargin, top, m_Settings.columns * (kCell + kGap) - kGap, kRowHeight);
}

wxSize CMyColorBar::DoGetBestClientSize() const
{
    const int width = 2 * kMargin + m_Settings.columns * (kCell + kGap) - kGap;
    // Continuing that example, 4 + 28 + 100 + 4 = 136, and the other entry adds 26 to make 162:
    // its bottom edge at 158 plus the margin.
    int height = kMargin + (m_Settings.automaticText.empty() ? 0 : kRowHeight + kGap * 2) +
                 Rows() * (kCell + kGap) + kMargin;
    if (!m_Settings.otherText.empty())
        height += kGap + kRowHeight;
    return wxSize(width, height);
}

// The special entries have negative codes, so a result of 0 or more is an index into the colours.
// A point in a gap or a margin gives kNone.
int CMyColorBar::HitTest(const wxPoint& point) const
{
    if (GetAutomaticRect().Contains(point))
        return kAutomatic;
    if (GetOtherRect().Contains(point))
        return kOther;
    for (int n = 0; n < int(m_Settings.colors.size()); ++n)
        if (GetCellRect(n).Contains(point))
            return n;
    return kNone;
}

wxString CMyColorBar::GetColorName(int index) const
{
    if (index < 0 || index >= int(m_Settings.colors.size()))
        return wxString();
    return LangString(m_Settings.colors[std::size_t(index)].nameId);
}

// Reports a colour through m_OnChosen. kNone, an index out of range and a cancelled dialog all
// leave `chosen` empty, and then nothing is reported.
void CMyColorBar::Choose(int entry)
{
    std::optional<COLORREF> chosen;
    if (entry == kAutomatic)
        chosen = m_Settings.automaticColor;
    else if (entry == kOther)
    {
        const COLORREF initial = m_Settings.current;
        auto run = m_RunDialog ? m_RunDialog : [this](COLORREF c) { return RunColorDialog(this, c); };
        chosen = run(initial);
    }
    else if (entry >= 0 && entry < int(m_Settings.colors.size()))
        chosen = m_Settings.colors[std::size_t(entry)].colour;
    // This stays the last step: the button's callback closes and destroys the pop-up that holds
    // this bar.
    if (chosen && m_OnChosen)
        m_OnChosen(*chosen);
}

void CMyColorBar::OnMotion(wxMouseEvent& event)
{
    const int hot = HitTest(event.GetPosition());
    // Without this check the tooltip would be set again and the bar repainted at each mouse move
    // within one entry.
    if (hot == m_nHot)
        return;
    m_nHot = hot;
    SetToolTip(hot >= 0 ? GetColorName(hot) : wxString());
    Refresh();
}

void CMyColorBar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_MENU)));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_MENUTEXT));
    const wxColour hotFill = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT).ChangeLightness(170);
    const wxColour hotFrame = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    // Draws a full-width entry. With a sample, a square is set 4 pixels inside the left end and
    // the text starts one row height further right; without one the text is centred.
    auto row = [&](const wxRect& rect, const wxString& text, int entry, const COLORREF* sample)
    {
        if (rect.IsEmpty())
            return;
        dc.SetPen(wxPen(m_nHot == entry ? hotFrame : wxColour(160, 160, 160)));
        dc.SetBrush(m_nHot == entry ? wxBrush(hotFill) : *wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        wxRect label = rect;
        if (sample)
        {
            dc.SetPen(wxPen(wxColour(100, 100, 100)));
            dc.SetBrush(wxBrush(ColorRefToColour(*sample)));
            dc.DrawRectangle(rect.x + 4, rect.y + 4, rect.height - 8, rect.height - 8);
            label.x += rect.height;
            label.width -= rect.height;
        }
        dc.DrawLabel(text, label, sample ? wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL : wxALIGN_CENTER);
    };
    row(GetAutomaticRect(), m_Settings.automaticText, kAutomatic, &m_Settings.automaticColor);
    for (int n = 0; n < int(m_Settings.colors.size()); ++n)
    {
        const wxRect cell = GetCellRect(n);
        // Compared by value, so a colour listed twice is marked twice. The current colour keeps
        // its black frame even under the mouse.
        const bool current = m_Settings.colors[std::size_t(n)].colour == m_Settings.current;
        if (m_nHot == n || current)
        {
            dc.SetPen(wxPen(current ? *wxBLACK : hotFrame));
            dc.SetBrush(wxBrush(hotFill));
            // Grown by 2 pixels on each side, the mark fills the gap around the cell but stops
            // short of the neighbouring cells. The colour itself is drawn over it below.
            dc.DrawRectangle(wxRect(cell).Inflate(kGap / 2 + 1));
        }
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.SetBrush(wxBrush(ColorRefToColour(m_Settings.colors[std::size_t(n)].colour)));
        dc.DrawRectangle(wxRect(cell).Deflate(1));
    }
    row(GetOtherRect(), m_Settings.otherText, kOther, nullptr);
}

// ---------------------------------------------------------------------------------------------

CMyColorPopupMenu::CMyColorPopupMenu(wxWindow* parent, const tColorBarSettings& settings)
    : wxPopupTransientWindow(parent, wxBORDER_SIMPLE)
{
    // The bar is a child of the pop-up and is destroyed with it; the pop-up takes its size from
    // the bar.
    m_pBar = new CMyColorBar(this, settings);
    SetClientSize(m_pBar->GetSize());
}

void CMyColorPopupMenu::OnDismiss()
{
    // The callback set by the button destroys this window, so nothing should follow the call.
    if (m_OnDismissed)
        m_OnDismissed();
}

// ---------------------------------------------------------------------------------------------

CMyColorButton::CMyColorButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CMyColorButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN,
         [this](wxMouseEvent&)
         {
             SetFocus();
             // When the pop-up is open, a press on the button first dismisses it, which sets the
             // flag, and then arrives here. The flag is used up by that one press, so the next
             // press opens the pop-up again.
             if (m_bClosedByPress)
                 m_bClosedByPress = false;
             else
                 TogglePopup();
         });
    Bind(wxEVT_KEY_DOWN, &CMyColorButton::OnKey, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) { Refresh(), event.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) { Refresh(), event.Skip(); });
}

CMyColorButton::~CMyColorButton()
{
    if (m_pPopup)
    {
        // The callback captures this button, so it is cut before the pop-up goes; a late dismissal
        // would otherwise call into a destroyed object.
        m_pPopup->m_OnDismissed = nullptr;
        m_pPopup->Destroy();
    }
}

void CMyColorButton::SetColor(COLORREF colour)
{
    // Keeps the three colour bytes and drops the top one, since the bar finds the current colour
    // by comparing whole values. Setting a colour this way sends no event.
    m_Color = colour & 0xFFFFFF;
    Refresh();
}

// Disabling stores an empty text, which the bar takes as no entry. An open pop-up works on its own
// copy of the settings, so the change shows at the next opening.
void CMyColorButton::EnableAutomaticButton(const wxString& text, COLORREF automatic, bool enable)
{
    m_strAutoText = enable ? text : wxString();
    m_ColorAutomatic = automatic;
}

void CMyColorButton::EnableOtherButton(const wxString& text, bool enable)
{
    m_strOtherText = enable ? text : wxString();
}

void CMyColorButton::SetColumnsNumber(int columns)
{
    m_nColumns = std::max(columns, 1);
}

wxSize CMyColorButton::DoGetBestClientSize() const
{
    return FromDIP(wxSize(64, 24));
}

void CMyColorButton::TogglePopup()
{
    if (m_pPopup)
    {
        ClosePopup();
        return;
    }
    // The standard set is stored, so from here on GetPalette returns it as the button's own.
    if (m_Colors.empty())
        m_Colors = GetStandardColors();
    // Filled by position: the order must match the members of tColorBarSettings. Two of them are
    // COLORREF, so swapping the current and the automatic colour would still compile.
    tColorBarSettings settings{m_Colors,      m_nColumns,       m_Color,
                               m_strAutoText, m_ColorAutomatic, m_strOtherText};
    m_pPopup = new CMyColorPopupMenu(this, settings);
    m_pPopup->GetBar()->m_RunDialog = m_RunDialog;
    m_pPopup->GetBar()->m_OnChosen = [this](COLORREF colour)
    {
        // Closed first, so that the pop-up is gone and the button no longer looks pressed when the
        // parent handles the event.
        ClosePopup();
        Chosen(colour);
    };
    m_pPopup->m_OnDismissed = [this]
    {
        // Dismissed by a press outside: on the button itself that press must not reopen it.
        const wxPoint mouse = ScreenToClient(wxGetMousePosition());
        // Set on each dismissal, so a press elsewhere also clears an older mark.
        m_bClosedByPress = wxRect(GetClientSize()).Contains(mouse) && wxGetMouseState().LeftIsDown();
        CMyColorPopupMenu* popup = m_pPopup;
        m_pPopup = nullptr;
        if (popup)
            popup->Destroy();
    };
    // Zero width and the button's height ask for a place right below the button, in line with its
    // left edge.
    m_pPopup->Position(ClientToScreen(wxPoint(0, 0)), wxSize(0, GetSize().y));
    m_pPopup->Popup();
}

// Closes from the button's side. The pointer is cleared first so that a nested call finds nothing
// to close, and the callback is cut so that Dismiss cannot lead into the other closing path and
// destroy the window twice.
void CMyColorButton::ClosePopup()
{
    CMyColorPopupMenu* popup = m_pPopup;
    m_pPopup = nullptr;
    if (!popup)
        return;
    popup->m_OnDismissed = nullptr;
    popup->Dismiss();
    popup->Destroy();
}

void CMyColorButton::Chosen(COLORREF colour)
{
    SetColor(colour);
    // Paints the new colour at once, before a parent's handler that may take long.
    Update();
    wxCommandEvent clicked(wxEVT_BUTTON, GetId());
    clicked.SetEventObject(this);
    ProcessWindowEvent(clicked);
}

void CMyColorButton::OnKey(wxKeyEvent& event)
{
    // Other keys are passed on, so that keyboard navigation and the parent's shortcuts still get
    // them.
    if (event.GetKeyCode() == WXK_SPACE || event.GetKeyCode() == WXK_DOWN)
        TogglePopup();
    else
        event.Skip();
}

void CMyColorButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect(GetClientSize());
    wxRendererNative& renderer = wxRendererNative::Get();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    int flags = m_pPopup ? int(wxCONTROL_PRESSED) : 0;
    if (!IsEnabled())
        flags |= wxCONTROL_DISABLED;
    if (HasFocus())
        flags |= wxCONTROL_FOCUSED;
    renderer.DrawPushButton(this, dc, rect, flags);
    const int arrowWidth = rect.height - 4;
    const wxRect arrow(rect.GetRight() - arrowWidth - 2, rect.y + 2, arrowWidth, rect.height - 4);
    renderer.DrawDropArrow(this, dc, arrow, flags & wxCONTROL_DISABLED);
    // The sample fills what the arrow leaves. At 64 by 24 the arrow starts at 63 - 20 - 2 = 41, so
    // the sample is 41 - 10 = 31 wide and 14 high, ending 4 pixels before the arrow. On a very
    // narrow button it stays 4 wide.
    const wxRect sample(rect.x + 6, rect.y + 5, std::max(arrow.x - rect.x - 10, 4), rect.height - 10);
    dc.SetPen(wxPen(IsEnabled() ? wxColour(64, 64, 64) : wxColour(160, 160, 160)));
    dc.SetBrush(IsEnabled() ? wxBrush(ColorRefToColour(m_Color)) : *wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(sample);
}
