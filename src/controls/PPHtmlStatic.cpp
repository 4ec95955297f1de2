/*
 * Shows marked-up text through an HTML drawer, composed off screen and copied to the window in one
 * step. Setters that change the look store their value and call Redraw, which raises a flag; the
 * next paint lays the text out and keeps its rectangle, against which a press is later tested. The
 * filled background is cached apart from the text and dropped when the colours, the effect or the
 * size change. Mouse moves go to the drawer, which answers with the cursor and the tooltip texts
 * of the link under the point.
 */
#include "controls/PPHtmlStatic.h"

#include "controls/RichToolTip.h"
#include "platform/AppMessage.h"
#include "platform/ui/GcCanvas.h"
#include "platform/ui/Launch.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace
{

platform::Colour ToColour(const wxColour& colour)
{
    return platform::MakeColour(colour.Red(), colour.Green(), colour.Blue());
}

platform::Colour System(wxSystemColour index)
{
    return ToColour(wxSystemSettings::GetColour(index));
}

// The toolkit's colours for the colour names of the markup, by Windows colour index.
platform::Colour SystemColourByIndex(int index)
{
    // The position in the table is the index, so the order must stay: 15 gives the button face, 24
    // the tooltip background. An index outside the table gives 0.
    static const wxSystemColour kColours[] = {
        wxSYS_COLOUR_SCROLLBAR,     wxSYS_COLOUR_DESKTOP,
        wxSYS_COLOUR_ACTIVECAPTION, wxSYS_COLOUR_INACTIVECAPTION,
        wxSYS_COLOUR_MENU,          wxSYS_COLOUR_WINDOW,
        wxSYS_COLOUR_WINDOWFRAME,   wxSYS_COLOUR_MENUTEXT,
        wxSYS_COLOUR_WINDOWTEXT,    wxSYS_COLOUR_CAPTIONTEXT,
        wxSYS_COLOUR_ACTIVEBORDER,  wxSYS_COLOUR_INACTIVEBORDER,
        wxSYS_COLOUR_APPWORKSPACE,  wxSYS_COLOUR_HIGHLIGHT,
        wxSYS_COLOUR_HIGHLIGHTTEXT, wxSYS_COLOUR_BTNFACE,
        wxSYS_COLOUR_BTNSHADOW,     wxSYS_COLOUR_GRAYTEXT,
        wxSYS_COLOUR_BTNTEXT,       wxSYS_COLOUR_INACTIVECAPTIONTEXT,
        wxSYS_COLOUR_BTNHIGHLIGHT,  wxSYS_COLOUR_3DDKSHADOW,
        wxSYS_COLOUR_3DLIGHT,       wxSYS_COLOUR_INFOTEXT,
        wxSYS_COLOUR_INFOBK,
    };
    return index >= 0 && index < int(std::size(kColours)) ? System(kColours[index]) : 0;
}

// Works on its own copy, so the caller's string stays as it was.
wxString Replaced(wxString text, const char* what, const char* with)
{
    text.Replace(what, with);
    return text;
}

} // namespace

CPPHtmlStatic::CPPHtmlStatic(wxWindow* parent, wxWindowID id, const wxString& markup, const wxPoint& pos,
                             const wxSize& size, unsigned staticStyle)
    : m_nStyle(staticStyle)
{
    // Set on the class, not on this drawer; each new control sets the same function again.
    CPPHtmlDrawer::SetSystemColourSource(&SystemColourByIndex);
    Create(parent, id, pos, size, wxFULL_REPAINT_ON_RESIZE | wxBORDER_NONE);
    // No separate erasing of the background: OnPaint covers the whole client area itself, and
    // erasing first would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const platform::Colour face = System(wxSYS_COLOUR_BTNFACE);
    m_crBk[0] = m_crBk[1] = m_crBk[2] = face;
    m_crText = System(wxSYS_COLOUR_WINDOWTEXT);
    m_drawer.SetDisabledColor(System(wxSYS_COLOUR_3DSHADOW));
    m_drawer.SetButtonFace(face);
    m_drawer.SetUrlOpener([](const wxString& url) { return platform::OpenUrl(url); });
    m_drawer.SetLogPixelsY(wxScreenDC().GetPPI().y);
    m_drawer.SetHoverNotify(
        [this](int)
        {
            // The hover look needs no new layout.
            Refresh(false);
        });
    // The two rules differ only in the underline, which takes no room in the line. That is why a
    // hover can be redrawn on the old layout.
    const wxString linkRule = wxString::Format("color:0x%06X; text-decoration:", 0xFF0000);
    m_drawer.SetCssStyle("a:link", linkRule + "none");
    m_drawer.SetCssStyle("a:hover", linkRule + "underline");
    m_drawer.SetEnabled(IsThisEnabled());
    ApplyFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));

    Bind(wxEVT_PAINT, &CPPHtmlStatic::OnPaint, this);
    Bind(wxEVT_SIZE, &CPPHtmlStatic::OnSize, this);
    Bind(wxEVT_MOTION, &CPPHtmlStatic::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CPPHtmlStatic::OnLeave, this);
    Bind(wxEVT_LEFT_DOWN, &CPPHtmlStatic::OnLeftDown, this);
    SetLabel(markup);
}

CPPHtmlStatic::~CPPHtmlStatic() = default;

void CPPHtmlStatic::ApplyFont(const wxFont& font)
{
    // An invalid font leaves the previous body rule in force.
    if (!font.IsOk())
        return;
    wxString rule =
        wxString::Format("font-size:%dpt; color:0x%06X; font-family:%s; font-weight:%d", font.GetPointSize(),
                         System(wxSYS_COLOUR_WINDOWTEXT), font.GetFaceName(), font.GetNumericWeight());
    if (font.GetStyle() == wxFONTSTYLE_ITALIC)
        rule += "; font-style:italic";
    m_drawer.SetCssStyle("body", rule);
}

bool CPPHtmlStatic::SetFont(const wxFont& font)
{
    // The result tells whether the window's own font changed; the body rule and the layout are
    // renewed either way.
    const bool changed = wxWindow::SetFont(font);
    ApplyFont(font);
    Redraw();
    return changed;
}

void CPPHtmlStatic::SetLabel(const wxString& markup)
{
    m_strText = markup;
    m_drawer.ClearErrorLog();
    Redraw();
}

void CPPHtmlStatic::SetBkColors(platform::Colour start, platform::Colour middle, platform::Colour end)
{
    m_crBk[0] = start;
    m_crBk[1] = middle;
    m_crBk[2] = end;
    DropBackground();
    Redraw();
}

void CPPHtmlStatic::SetBkEffect(int effect, int granularity)
{
    // Any negative effect means transparent and is stored as effect 0, so the effect handed to the
    // drawing manager is never negative.
    m_bTransparent = effect < 0;
    m_nBkEffect = std::max(0, effect);
    m_nGranularity = granularity;
    DropBackground();
    Redraw();
}

void CPPHtmlStatic::SetMargins(int x, int y)
{
    m_nMarginX = x;
    m_nMarginY = y;
    Redraw();
}

void CPPHtmlStatic::SetAlignment(unsigned flags)
{
    m_nAlign = flags;
    Redraw();
}

void CPPHtmlStatic::SetFrame(std::optional<wxColour> colour, int width, int height)
{
    m_frame = colour;
    m_nFrameWidth = width;
    m_nFrameHeight = height;
    Redraw();
}

void CPPHtmlStatic::SetRoundCorners(int cornerWidth, int cornerHeight)
{
    m_nCornerWidth = cornerWidth;
    m_nCornerHeight = cornerHeight;
    m_bRounded = true;
    Redraw();
}

void CPPHtmlStatic::SetDefaultTextColor(platform::Colour colour)
{
    m_crText = colour;
    Redraw();
}

void CPPHtmlStatic::SetLinkTarget(wxEvtHandler* target, int message, std::intptr_t param)
{
    m_pLinkTarget = target;
    // A null target also clears the message number, and OnLeftDown sends nothing unless both are
    // set.
    m_nLinkMessage = target ? message : 0;
    m_nLinkParam = param;
}

void CPPHtmlStatic::CreateToolTip()
{
    // Made once and only on request; without it FollowMouse stops after setting the cursor.
    if (m_pToolTip)
        return;
    m_pToolTip = new CRichToolTip(this);
    m_pToolTip->SetMaxWidth(300);
    m_pToolTip->SetDelays(10, 20, 32767);
}

// Asks for a new layout as well as a repaint. A change that leaves the text's measures alone, such
// as the hover, calls Refresh by itself and keeps the prepared text and m_rcText.
void CPPHtmlStatic::Redraw()
{
    m_bLayoutNeeded = true;
    Refresh(false);
}

void CPPHtmlStatic::DropBackground()
{
    // An invalid bitmap is the sign for OnPaint to fill the background again.
    m_background = wxBitmap();
}

void CPPHtmlStatic::DoEnable(bool enable)
{
    wxWindow::DoEnable(enable);
    m_drawer.SetEnabled(enable);
    // A disabled control no longer follows the mouse, so a tip that is already open has to be
    // closed here.
    if (!enable && m_pToolTip)
        m_pToolTip->Deactivate();
    Redraw();
}

wxString CPPHtmlStatic::DecoratedText() const
{
    // This value leaves the colour to the body rule. Any other wraps the markup in a font tag, and
    // a colour named inside the markup still applies to its own part. The constructor sets a
    // colour, so wrapping is the normal case.
    if (m_crText == 0xFFFFFFFF)
        return m_strText;
    return wxString::Format("<font color=0x%06X>", m_crText) + m_strText + "</font>";
}

wxSize CPPHtmlStatic::MeasureText(const wxString& markup, int maxWidth)
{
    // One pixel is enough, as the text is only measured here and not drawn.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    platform::GcCanvas canvas(dc);
    m_drawer.SetMaxWidth(maxWidth);
    platform::SizeD size;
    m_drawer.PrepareOutput(canvas, markup, size);
    // The next paint lays its own text out again.
    m_bLayoutNeeded = true;
    return {static_cast<int>(size.width), static_cast<int>(size.height)};
}

wxSize CPPHtmlStatic::DoGetBestClientSize() const
{
    // Measuring uses the drawer and raises the layout flag, so it cannot be done on a const
    // object.
    auto* self = const_cast<CPPHtmlStatic*>(this);
    // A client width of 200 with margins of 5 leaves 200 - 10 - 1 = 189, the same width OnPaint
    // uses. A control that has no width yet passes 0, as the styles without wrapping do.
    const int width = GetClientSize().x > 0 ? GetClientSize().x - 2 * m_nMarginX - 1 : 0;
    const wxSize text = self->MeasureText(DecoratedText(), (m_nStyle & 0xC) ? 0 : width);
    return {text.x + 2 * m_nMarginX, text.y + 2 * m_nMarginY};
}

void CPPHtmlStatic::OnSize(wxSizeEvent& event)
{
    event.Skip();
    DropBackground();
    Redraw();
}

void CPPHtmlStatic::OnPaint(wxPaintEvent&)
{
    wxPaintDC paint(this);
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0)
        return;
    // Filling an effect is kept out of ordinary repaints: the bitmap is made again only after
    // DropBackground or when the size differs.
    if (!m_background.IsOk() || m_background.GetSize() != client)
    {
        m_background = wxBitmap(client);
        wxMemoryDC dc(m_background);
        platform::GcCanvas canvas(dc);
        // Transparent means the parent's background colour, not its picture: whatever the parent
        // paints itself does not show through.
        const platform::Colour under = ToColour(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE);
        if (m_bTransparent)
            m_drawer.GetDrawManager().FillSolid(canvas, 0, 0, client.x, client.y, under);
        else
            m_drawer.GetDrawManager().FillEffect(canvas, m_nBkEffect, 0, 0, client.x, client.y, m_crBk[0],
                                                 m_crBk[1], m_crBk[2], m_nGranularity, 5);
    }

    wxBitmap picture(client);
    {
        // The inner block ends the canvas and then the DC before the picture is copied to the
        // window, because a bitmap should not be drawn while it is still selected into a memory
        // DC.
        wxMemoryDC dc(picture);
        dc.DrawBitmap(m_background, 0, 0);
        platform::GcCanvas canvas(dc);
        if (m_bLayoutNeeded)
        {
            // Lowered before the work, so a request raised during the layout is kept for the next
            // paint.
            m_bLayoutNeeded = false;
            ++m_nLayouts;
            const int available = client.x - 2 * m_nMarginX - 1;
            const bool noWrap = (m_nStyle & 0xC) != 0;
            m_drawer.SetMaxWidth(noWrap ? 0 : available);
            platform::SizeD size;
            m_drawer.PrepareOutput(canvas, DecoratedText(), size);
            int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
            // Without wrapping the rectangle spans at least the free width: at a client width of
            // 200 and margins of 5, a text 80 wide gets 189, and centring then puts x at (200 -
            // 189) / 2 = 5.
            if (noWrap)
                width = std::max(width, available);
            // Cut to the client area, so a centred text that is too large starts at 0 and not at a
            // negative place.
            width = std::min(width, client.x);
            height = std::min(height, client.y);
            // Flags of 15 split into 3 and 12, centred both ways. A part that is 0 falls back to
            // the static style, whose numbers differ: 1 is centred there but left in the flags, so
            // the two must not be mixed.
            unsigned horizontal = m_nAlign & 3, vertical = m_nAlign & 12;
            if (horizontal == 0)
                horizontal = (m_nStyle & 3) == SS_CENTER  ? ALIGN_HCENTER
                             : (m_nStyle & 3) == SS_RIGHT ? ALIGN_RIGHT
                                                          : ALIGN_LEFT;
            if (vertical == 0)
                vertical = (m_nStyle & SS_CENTERIMAGE) ? ALIGN_VCENTER : ALIGN_TOP;
            int x = m_nMarginX, y = m_nMarginY;
            if (horizontal == ALIGN_RIGHT)
                x = client.x - width - m_nMarginX;
            else if (horizontal == ALIGN_HCENTER)
                x = (client.x - width) / 2;
            if (vertical == ALIGN_BOTTOM)
                y = client.y - m_nMarginY - height;
            else if (vertical == ALIGN_VCENTER)
                y = (client.y - height) / 2;
            // Kept for later paints that skip the layout, and for the hit test in OnLeftDown.
            m_rcText = wxRect(x, y, width, height);
        }
        m_nLastPasses = 0;
        if (m_drawer.HasPreparedText())
        {
            const wxRect& r = m_rcText;
            if (!IsThisEnabled())
            {
                // Embossed: the highlight colour one pixel right and down, the shadow in place.
                m_drawer.SetDisabledColor(System(wxSYS_COLOUR_3DHIGHLIGHT));
                m_drawer.DrawPrepared(canvas, r.x + 1, r.y + 1, r.GetRight() + 2, r.GetBottom() + 2);
                // Put back at once, since the second pass below draws with it.
                m_drawer.SetDisabledColor(System(wxSYS_COLOUR_3DSHADOW));
                ++m_nLastPasses;
            }
            // GetRight is the last pixel inside: x 5 and width 100 give 104, so 1 is added for the
            // edge past it. The shifted pass above adds one more for its offset.
            m_drawer.DrawPrepared(canvas, r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1);
            ++m_nLastPasses;
        }
        if (m_bRounded)
        {
            // Outside the rounded rectangle the parent shows.
            const platform::RectD box{-0.5, -0.5, client.x - 0.5, client.y - 0.5};
            canvas.SetPen(0, 1, platform::PS_NULL);
            canvas.SetSolidBrush(ToColour(GetParent() ? GetParent()->GetBackgroundColour() : *wxWHITE));
            // The rectangle and the rounded outline within it leave just the corners to fill. This
            // comes after the text, so text reaching into a corner is covered too.
            canvas.DrawPolyPolygon(
                {platform::Canvas::RectangleRing(box),
                 platform::Canvas::RoundedRectangleRing(box, m_nCornerWidth, m_nCornerHeight, 64)});
        }
        if (m_frame)
        {
            // No brush, so the frame leaves the text and background inside it untouched. It is
            // drawn last and lies over the corners.
            canvas.SetNullBrush();
            canvas.SetPen(ToColour(*m_frame), std::max(1, m_nFrameWidth), platform::PS_INSIDEFRAME);
            if (m_bRounded)
                canvas.DrawRoundedRectangle({0, 0, double(client.x), double(client.y)}, m_nCornerWidth,
                                            m_nCornerHeight);
            else
                canvas.DrawRectangle(0, 0, client.x, client.y);
        }
    }
    paint.DrawBitmap(picture, 0, 0);
}

void CPPHtmlStatic::FollowMouse(const wxPoint& point)
{
    CPPHtmlDrawer::eCursor cursor{};
    const bool onLink = m_drawer.OnSetCursor(point.x, point.y, cursor);
    m_cursor = cursor;
    switch (cursor)
    {
    case CPPHtmlDrawer::eCursor::Hand:
        SetCursor(wxCursor(wxCURSOR_HAND));
        break;
    case CPPHtmlDrawer::eCursor::Arrow:
        SetCursor(wxCursor(wxCURSOR_ARROW));
        break;
    default:
        // The null cursor gives the window back its default one.
        SetCursor(wxNullCursor);
    }
    if (!m_pToolTip)
        return;
    if (!onLink)
    {
        m_pToolTip->Deactivate();
        // Forgetting the point lets the tip open again when the mouse returns to the very same
        // place.
        m_lastTipPoint = {-1, -1};
        return;
    }
    const int icon =
        m_drawer.GetTooltipIcon() >= 0 && m_drawer.GetTooltipIcon() <= 5 ? m_drawer.GetTooltipIcon() : 0;
    const wxString description = Replaced(m_drawer.GetTooltipDescr(), "[nl]", "\n");
    wxString title = m_drawer.GetTooltipTitle();
    // A blank title stands in when there is only an icon; it also keeps the test for an empty tip
    // below from closing it.
    if (icon != 0 && title.empty())
        title = " ";
    if (description.empty() && title.empty())
    {
        m_pToolTip->Deactivate();
        m_lastTipPoint = {-1, -1};
        return;
    }
    // A motion event may repeat the same position; setting the open tip up again would only make
    // it flicker.
    if (m_pToolTip->IsActive() && point == m_lastTipPoint)
        return;
    m_pToolTip->SetTitle(title);
    m_pToolTip->SetIcon(icon);
    // The second of two line break marks; "[nl]" was replaced above, so both end as a new line.
    m_pToolTip->SetDescription(Replaced(description, "[crlf]", "\n"));
    m_pToolTip->Activate(ClientToScreen(point));
    m_lastTipPoint = point;
}

void CPPHtmlStatic::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    if (IsThisEnabled())
        FollowMouse(event.GetPosition());
}

void CPPHtmlStatic::OnLeave(wxMouseEvent& event)
{
    event.Skip();
    CPPHtmlDrawer::eCursor cursor{};
    // A point far outside the text, so that the drawer finds no link there and the hovered one
    // loses its look.
    m_drawer.OnSetCursor(-100000, -100000, cursor);
    if (m_pToolTip)
        m_pToolTip->Deactivate();
    m_lastTipPoint = {-1, -1};
}

void CPPHtmlStatic::OnLeftDown(wxMouseEvent& event)
{
    event.Skip();
    const wxPoint point = event.GetPosition();
    // The rectangle comes from the last layout in OnPaint; before the first paint it is empty and
    // no press counts.
    if (!IsThisEnabled() || !m_rcText.Contains(point))
        return;
    const int index = m_drawer.FindLinkArea(point.x, point.y);
    if (index < 0)
        return;
    // By value: the owner may change the markup while it handles the command.
    const tHyperLink link = m_drawer.GetLinkAreas()[index];
    if (link.sHyperlink.empty())
        return;
    // Type 1 goes to the opener set in the constructor; type 2 is sent to the owner only when its
    // text passes as a command number.
    if (link.nTypeLink == 1)
        m_drawer.OpenLink(link.sHyperlink);
    else if (link.nTypeLink == 2 && m_pLinkTarget && m_nLinkMessage != 0 &&
             CPPHtmlDrawer::IsCommandNumber(link.sHyperlink))
    {
        long number = 0;
        link.sHyperlink.ToLong(&number);
        // A link text of "42" sends both the number 42 and the text. The call stays last: the
        // owner may change this control while handling it, and nothing here is used afterwards.
        platform::SendAppMessage(m_pLinkTarget, m_nLinkMessage, number, m_nLinkParam, link.sHyperlink);
    }
}
