#pragma once

#include "controls/html/HtmlDrawer.h"

#include <wx/bitmap.h>
#include <wx/window.h>

#include <optional>

class CRichToolTip;

// A static text in the program's HTML subset over a plain, gradient or textured background, with
// link tooltips, the hover look of the link under the mouse, and links that act on the press: an
// href opens in the browser, a msg sends its number to the owner at once (SetLinkTarget). The text
// is laid out at paint; a change of the hovered link only redraws. UI thread only.
class CPPHtmlStatic : public wxWindow
{
public:
    // Static styles: horizontal alignment in the low bits, no wrapping, centred vertically.
    static constexpr unsigned SS_LEFT = 0x0;
    static constexpr unsigned SS_CENTER = 0x1;
    static constexpr unsigned SS_RIGHT = 0x2;
    static constexpr unsigned SS_LEFTNOWORDWRAP = 0xC;
    static constexpr unsigned SS_CENTERIMAGE = 0x200;
    // Alignment flags: bits 0-1 horizontal, 2-3 vertical; 0 takes the static style's.
    static constexpr unsigned ALIGN_LEFT = 1, ALIGN_RIGHT = 2, ALIGN_HCENTER = 3;
    static constexpr unsigned ALIGN_TOP = 4, ALIGN_BOTTOM = 8, ALIGN_VCENTER = 12;
    // The hover notice the drawer sends to its control.
    static constexpr int kHoverMessage = 0x8064;

    CPPHtmlStatic(wxWindow* parent, wxWindowID id, const wxString& markup = wxString(),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  unsigned staticStyle = SS_LEFT);
    ~CPPHtmlStatic() override;

    // The markup; the window's own label is not shown.
    void SetLabel(const wxString& markup) override;
    wxString GetLabel() const override { return m_strText; }
    bool SetFont(const wxFont& font) override;

    void SetBkColors(platform::Colour start, platform::Colour middle, platform::Colour end);
    // A fill effect of the drawing manager (0 solid) and its granularity; -1 transparent.
    void SetBkEffect(int effect, int granularity = 5);
    void SetMargins(int x, int y);
    void SetAlignment(unsigned flags);
    // A frame of that colour and thickness; none without a colour.
    void SetFrame(std::optional<wxColour> colour, int width = 1, int height = 1);
    void SetRoundCorners(int cornerWidth, int cornerHeight);
    // 0xFFFFFFFF: no colour of its own.
    void SetDefaultTextColor(platform::Colour colour);
    // Where a msg link sends its number: message WM_APP + N with the number as wParam and its text,
    // and param as lParam. A null target or message 0 sends nothing.
    void SetLinkTarget(wxEvtHandler* target, int message, std::intptr_t param = 0);
    void CreateToolTip();
    void Redraw();

    CPPHtmlDrawer& GetDrawer() { return m_drawer; }
    // The text's size laid out for the width, measured on the same canvas kind as painting.
    wxSize MeasureText(const wxString& markup, int maxWidth);
    const wxRect& GetTextRect() const { return m_rcText; }
    CRichToolTip* GetToolTipWindow() const { return m_pToolTip; }
    // How often the text was laid out, and how often it was drawn at the last paint.
    int GetLayoutCount() const { return m_nLayouts; }
    int GetLastPaintPasses() const { return m_nLastPasses; }
    // The cursor the mouse over the text asked for last.
    CPPHtmlDrawer::eCursor GetLinkCursor() const { return m_cursor; }

protected:
    bool AcceptsFocus() const override { return false; }
    void DoEnable(bool enable) override;
    wxSize DoGetBestClientSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void FollowMouse(const wxPoint& point);
    void ApplyFont(const wxFont& font);
    void DropBackground();
    wxString DecoratedText() const;

    CPPHtmlDrawer m_drawer;
    wxString m_strText;
    unsigned m_nStyle = 0;
    unsigned m_nAlign = 0;
    int m_nMarginX = 0, m_nMarginY = 0;
    platform::Colour m_crBk[3];
    int m_nBkEffect = 0;
    int m_nGranularity = 5;
    bool m_bTransparent = false;
    platform::Colour m_crText = 0xFFFFFFFF;
    std::optional<wxColour> m_frame;
    int m_nFrameWidth = 1, m_nFrameHeight = 1;
    bool m_bRounded = false;
    int m_nCornerWidth = 0, m_nCornerHeight = 0;
    wxBitmap m_background;
    wxRect m_rcText;
    bool m_bLayoutNeeded = true;
    int m_nLayouts = 0;
    int m_nLastPasses = 0;
    wxEvtHandler* m_pLinkTarget = nullptr;
    int m_nLinkMessage = 0;
    std::intptr_t m_nLinkParam = 0;
    CRichToolTip* m_pToolTip = nullptr;
    wxPoint m_lastTipPoint{-1, -1};
    CPPHtmlDrawer::eCursor m_cursor = CPPHtmlDrawer::eCursor::Unchanged;
};
