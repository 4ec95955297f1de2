/*
 * Draws and runs a flat command button with a picture and a label. The mouse, key and focus
 * handlers change a few flags and ask for a repaint, and DrawButton derives the whole look from
 * those flags, the checked state winning over the highlight. A click counts when press and release
 * both fall on the button, or when Space or Enter is pressed, and goes out as wxEVT_BUTTON. The
 * mouse is captured between press and release, so a release elsewhere still ends the press.
 */
#include "controls/MyBackstageButton.h"

#include "controls/html/HtmlResources.h"
#include "platform/ui/ImageConvert.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

CMyBackstageButton::CMyBackstageButton(wxWindow* parent, wxWindowID id, const wxString& label,
                                       const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS)
{
    // wxAutoBufferedPaintDC in OnPaint requires this background style, which also stops the system
    // from erasing first and causing flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetLabel(label);
    Bind(wxEVT_PAINT, &CMyBackstageButton::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &CMyBackstageButton::OnMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &CMyBackstageButton::OnMouse, this);
    Bind(wxEVT_MOTION, &CMyBackstageButton::OnMouse, this);
    Bind(wxEVT_LEFT_DOWN, &CMyBackstageButton::OnMouse, this);
    // The second press of a quick pair arrives as a double click instead of a press; without this
    // binding, fast clicking would lose every other click.
    Bind(wxEVT_LEFT_DCLICK, &CMyBackstageButton::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &CMyBackstageButton::OnMouse, this);
    Bind(wxEVT_KEY_DOWN, &CMyBackstageButton::OnKey, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CMyBackstageButton::OnCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) { Refresh(), event.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) { Refresh(), event.Skip(); });
}

void CMyBackstageButton::SetImage(int bitmapId)
{
    SetImage(platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(bitmapId)));
}

void CMyBackstageButton::SetImage(const wxBitmap& bitmap)
{
    m_image = bitmap;
    // The picture's width and height go into the best size, which wxWidgets caches, so the cached
    // value has to be dropped here.
    InvalidateBestSize();
    Refresh();
}

void CMyBackstageButton::SetCheck(bool checked)
{
    if (m_bChecked == checked)
        return;
    m_bChecked = checked;
    Refresh();
}

// A positive m_nTextMargin wins even when there is a picture. Otherwise a picture 32 wide puts the
// text at 8 + 32 + 8 = 48, and no picture puts it at 8.
int CMyBackstageButton::GetTextLeft() const
{
    if (m_nTextMargin > 0)
        return m_nTextMargin;
    return m_image.IsOk() ? kInset + m_image.GetWidth() + kInset : kInset;
}

wxSize CMyBackstageButton::DoGetBestClientSize() const
{
    wxClientDC dc(const_cast<CMyBackstageButton*>(this));
    // Measured in bold because the highlighted label is drawn bold; measured in the normal font,
    // it could be cut off as the mouse enters.
    dc.SetFont(GetFont().Bold());
    const wxSize text = dc.GetMultiLineTextExtent(wxControl::RemoveMnemonics(GetLabel()));
    const int imageHeight = m_image.IsOk() ? m_image.GetHeight() : 0;
    // Room on the right for the pointer drawn while the mouse is over the button.
    return wxSize(GetTextLeft() + text.x + 2 * kInset + 10, std::max(text.y, imageHeight) + 2 * kInset);
}

void CMyBackstageButton::DrawButton(wxDC& dc) const
{
    const wxRect rect(GetClientSize());
    const bool pushed = IsPushed();
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (pushed)
    {
        dc.SetBrush(wxBrush(wxColour(0xE8, 0xF1, 0xFC)));
        dc.SetPen(wxPen(wxColour(0x52, 0x7D, 0xE0)));
        dc.DrawRectangle(rect);
    }
    else if (m_bHighlighted)
    {
        const wxColour edge(9, 83, 181);
        const wxColour middle(89, 155, 244);
        // The second half takes the remainder, so an odd width leaves no gap: 101 is split into 50
        // and 51.
        const int half = rect.width / 2;
        dc.GradientFillLinear(wxRect(rect.x, rect.y, half, rect.height), edge, middle, wxEAST);
        dc.GradientFillLinear(wxRect(rect.x + half, rect.y, rect.width - half, rect.height), middle, edge,
                              wxEAST);
        const int right = rect.GetRight();
        const int mid = rect.y + rect.height / 2;
        // A triangle with its base on the right edge and its tip 10 pixels inside. The clamps keep
        // it within buttons too low for its full height.
        const wxPoint pointer[] = {{right - 10, mid},
                                   {right, std::max(mid - 10, rect.y)},
                                   {right, std::min(mid + 10, rect.GetBottom())}};
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawPolygon(3, pointer);
    }
    else
    {
        const wxWindow* parent = GetParent();
        dc.SetBrush(wxBrush(parent ? parent->GetBackgroundColour() : GetBackgroundColour()));
        dc.DrawRectangle(rect);
    }
    if (m_image.IsOk())
        dc.DrawBitmap(m_image, kInset, (rect.height - m_image.GetHeight()) / 2, true);
    // White bold text belongs to the blue gradient; the pushed look has a pale fill and keeps the
    // normal font and dark text.
    const bool white = m_bHighlighted && !pushed;
    dc.SetFont(white ? GetFont().Bold() : GetFont());
    if (!IsEnabled())
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    else
        dc.SetTextForeground(white ? *wxWHITE : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    const int left = GetTextLeft();
    dc.DrawLabel(wxControl::RemoveMnemonics(GetLabel()),
                 wxRect(left, 0, std::max(rect.width - left, 0), rect.height),
                 wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    if (HasFocus())
    {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(wxRect(rect).Deflate(2));
    }
}

void CMyBackstageButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    DrawButton(dc);
}

void CMyBackstageButton::SetHighlighted(bool highlighted)
{
    // Mouse moves arrive in a stream, so a repaint is asked for just when the state changes.
    if (m_bHighlighted == highlighted)
        return;
    m_bHighlighted = highlighted;
    Refresh();
}

void CMyBackstageButton::Click()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

void CMyBackstageButton::OnMouse(wxMouseEvent& event)
{
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    if (event.Leaving())
        SetHighlighted(false);
    else if (event.Entering() || event.Moving() || event.Dragging())
        SetHighlighted(IsEnabled() && inside);
    else if (event.LeftDown() || event.LeftDClick())
    {
        if (!IsEnabled())
            return;
        SetFocus();
        m_bPressed = true;
        SetHighlighted(inside);
        // With the capture, moves and the release still arrive outside the button. Dragging out
        // clears the highlight, so IsPushed() turns false and an unchecked button looks released.
        if (!HasCapture())
            CaptureMouse();
        Refresh();
    }
    else if (event.LeftUp())
    {
        // Worked out before m_bPressed is cleared. A press that began elsewhere does not count as
        // a click.
        const bool click = m_bPressed && inside;
        m_bPressed = false;
        if (HasCapture())
            ReleaseMouse();
        SetHighlighted(inside);
        Refresh();
        // Sent after the mouse is let go and the flags are settled, since the handler may open a
        // window or change the page.
        if (click)
            Click();
    }
    event.Skip();
}

void CMyBackstageButton::OnKey(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        Click();
        break;
    default:
        event.Skip();
    }
}

void CMyBackstageButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse, so the release may not arrive here; the press ends without a
    // click.
    m_bPressed = false;
    Refresh();
}
